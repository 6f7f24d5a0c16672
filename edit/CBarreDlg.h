#pragma once
// The Barre Settings dialog: the barre's form, brackets, line style, the amount of strings it covers and its fret.
// It works on a copy of the settings; OK, enabled only while the fret lies in 1..31, writes them back.

#include "edit/CStdDlg.h"

struct CBarreSettings;

class CBarreDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 222;
    enum Item : int {
        kTypeFirst = 3,
        kBrackets = 6,
        kSolid = 7,
        kDotted = 9,
        kAmountFirst = 10,
        kAmountLast = 15,
        kFret = 16,
    };

    explicit CBarreDlg(CBarreSettings* settings, CWnd* parent = nullptr);

    // Registers the template from the program's resources and runs the dialog; true when it ended with OK.
    bool Run();

    void InitItems() override;
    void OnItemHit(int id) override;

private:
    CBarreSettings* m_settings;
};
