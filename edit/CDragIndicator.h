#pragma once
// Dragging one of a staff's line indicators at the left of the staff: the chord-symbol line, the slash-note line
// or a lyric line (which takes the lyric lines below it along). At the drop the new lines go to the same staff of
// later systems too: with Ctrl to the end of the score, with Alt to the end of the page. A press without movement
// is no undo step.

#include <cstdint>

#include "platform/core/CRect.h"

#include "edit/CDragTask.h"

class CLine;
class CStaff;

class CDragIndicator : public CDragTask {
public:
    static constexpr int kChordLine = 0;
    static constexpr int kSlashLine = 1;
    static constexpr int kFirstLyricLine = 2;
    static constexpr int kLastLyricLine = 9;
    static constexpr int kSlashLimit = 32;

    BOOL BackupRegion(int firstTrack, int firstBar, int lastTrack, int lastBar) override;
    void DragItem(CDragState* state) override;
    void DropItem(CDragState* state) override;
    void DrawDragImage(CDragState* state) override;
    // The first outline is drawn inverted: nothing of the page is erased.
    void ShowFeedback() override;

    // The indicator the press is on (the shared hit part).
    static int Indicator();

protected:
    CStaff* Staff() const;
    int16_t m_oldSlashLine { 0 };

private:
    void CopyTo(CLine* line, CStaff* from);
    // Adds the handles of the indicators the drag moves, on a staff of a system, to the page's repaint.
    void AddIndicatorRects(const CLine* line, const CStaff* staff);
    // The handles as the page showed them when the press came: the drag changes the staff in place.
    RECT m_startRects[CDragIndicator::kLastLyricLine + 1] {};
};
