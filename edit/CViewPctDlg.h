#pragma once
// "View Percentage": the view's zoom, 10 to 800.

#include <cstdint>

#include "edit/CStdDlg.h"

class CVesDoc;

class CViewPctDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 257;
    static constexpr int kPercent = 3;

    explicit CViewPctDlg(int16_t& percent);

    void InitItems() override;
    void OnItemHit(int id) override;

    // Asks for the document's zoom and sets it (clamped to 10..800); FALSE when cancelled.
    static BOOL Run(CVesDoc* doc);

private:
    int16_t& m_percent;
};
