#pragma once
// The bank chooser the pop-up patch lists offer for banks other than the instrument's own: the caller gives the
// entries of its list (item 3) and the entry to select, runs it, and reads the chosen entry back after OK.

#include <cstdint>
#include <string>
#include <vector>

#include "edit/CStdDlg.h"

class CBankDlg : public CStdDlg {
public:
    // The template: a list 3, OK and Cancel.
    static constexpr UINT kTemplate = 291;
    static constexpr int kList = 3;

    CBankDlg();

    void InitItems() override;
    void OnItemHit(int id) override;

    // The list's entries, put in when the dialog opens.
    std::vector<std::string> m_entries;
    // The index of the chosen entry of the list.
    int32_t m_value { 0 };
};
