#pragma once
// The Hide/Show Staves dialog: one row per track with a Show tick, painted on or off by dragging over the ticks
// (the last shown track cannot be unticked), AutoHide, and how many systems from the cursor's take the setting.

#include <array>
#include <cstdint>

#include "edit/CDlgGrid.h"
#include "edit/CStdDlg.h"

class CVesDoc;

class COptimizeDlg : public CStdDlg {
public:
    static constexpr UINT kTemplate = 242;
    static constexpr int kList = 3;
    static constexpr int kScroll = 4;
    static constexpr int kAutoHide = 5;
    static constexpr int kCount = 6;
    static constexpr int kRowHeight = 18;
    static constexpr UINT kTrackTitle = 3860;
    static constexpr UINT kShowTitle = 3861;

    COptimizeDlg(const CVesDoc* doc, int16_t* count, int16_t* autoHide, std::array<BYTE, 64>* visible);

    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;
    void DrawRow(int row, int column) override;

    const CDlgGrid& Grid() const { return m_grid; }

private:
    void Paint();
    int ShownCount() const;

    const CVesDoc* m_doc;
    int16_t* m_count;
    int16_t* m_autoHide;
    std::array<BYTE, 64>* m_visible;
    CDlgGrid m_grid;
    int m_tracks { 0 };
};
