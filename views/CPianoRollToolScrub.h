#pragma once
// The piano roll's scrub line: pressed and dragged across the pane, a vertical time line sounds the notes under it
// as it enters them and silences them as it leaves; the release takes the line away and stops every note.

#include "views/CPianoRollTool.h"

class CPianoRollToolScrub : public CPianoRollTool {
public:
    static constexpr int kCursor = 203;
    CPianoRollToolScrub();

    void OnLButtonDown(CWnd* view, UINT flags, CPoint point) override;
    void OnMouseMove(CWnd* view, UINT flags, CPoint point) override;
    void OnLButtonUp(CWnd* view, UINT flags, CPoint point) override;

private:
    int32_t m_nLineX { kNoLine };
};
