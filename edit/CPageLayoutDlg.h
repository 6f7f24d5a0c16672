#pragma once
// The Layout Page dialog: systems per page and measures per system, each with a check that says whether it is set,
// and whether the settings go to every page after the current one too. What the user last confirmed is kept for
// as long as the program runs; the first time, the values come from the document's defaults and every check is on.

#include <cstdint>

#include "edit/CStdDlg.h"

class CVesDoc;

class CPageLayoutDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 239;
    static constexpr int kSystemsCheck = 3;
    static constexpr int kSystems = 4;
    static constexpr int kBarsCheck = 5;
    static constexpr int kBars = 6;
    static constexpr int kAllRemaining = 7;
    static constexpr int16_t kMaxSystems = 64;
    static constexpr int16_t kMaxBars = 16;

    struct Settings {
        bool systemsOn { false };
        int16_t systems { 0 };
        bool barsOn { false };
        int16_t bars { 0 };
        bool allRemaining { false };
    };
    // The program's settings (all zero until the dialog first opens).
    static Settings& Current();

    explicit CPageLayoutDlg(const CVesDoc* doc);

    void InitItems() override;
    void OnItemHit(int id) override;

private:
    const CVesDoc* m_doc;
};
