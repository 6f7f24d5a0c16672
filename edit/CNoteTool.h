#pragma once
// The notes tool's press-drag-release entry: the press makes a provisional note (or rest) of the current note
// settings at the pressed place and sounds it, dragging moves it in time and, for a note, up and down the staff
// with the pitch following, and the release enters it into the measure under the pointer, as a new note or as
// another head of a chord there. Alt at the release enters it on the staff above, Ctrl on the staff below.

#include <cstdint>

#include "edit/CEditTool.h"
#include "score/CClickLocation.h"

class CNoteTool : public CEditTool {
public:
    ~CNoteTool() override;

    void PrepareItem() override;
    void DragItem(CDragState* state) override;
    CBarItem* InsertItem() override;
    // An entry that failed is taken back after the release.
    void OnButtonUp(CPoint current, CPoint previous, CPoint down) override;

    // Lines the pointer may move from the press before the pitch follows it.
    static constexpr int kPitchSlack = 2;

    bool IsNote() const { return m_note; }
    const CClickLocation& GetLocation() const { return m_location; }

private:
    // Lays the measure of the drop out again over all its staves after an entry.
    void RespaceDropMeasure();
    CClickLocation m_location;
    // The line the pitch follows from; kFollowEveryLine once the pointer has left the slack.
    static constexpr int16_t kFollowEveryLine = 32767;
    int16_t m_lastLine { 0 };
    bool m_note { true };
    bool m_sounding { false };
    bool m_failed { false };
};
