#pragma once
// The Paste Special dialog: which kinds of the clipboard's material a paste takes. The choices change only on OK.

#include <array>

#include "edit/CStdDlg.h"

class CPasteDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 269;
    static constexpr int kFirstOption = 3; // check boxes 3..8, one per option
    static constexpr int kOptionCount = 6;

    // options: the program's choices, written through as boxes are toggled and put back on Cancel.
    explicit CPasteDlg(std::array<BYTE, kOptionCount>& options);

    // Registers the template when needed and runs the dialog; true on OK.
    bool Run();

    void InitItems() override;
    void OnItemHit(int id) override;

private:
    std::array<BYTE, kOptionCount>& m_options;
    std::array<BYTE, kOptionCount> m_saved {};
};
