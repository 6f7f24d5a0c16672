#pragma once
// The base of the piano roll's note tools: the gesture's cancel (a button-up with the cancel flags) and the scrub
// sound that the scrub tool plays as its time line crosses notes.

#include <cstdint>

#include "app/CTool.h"

class CPianoRollView;

class CPianoRollTool : public CTool {
public:
    // Button-up flags that end a gesture without its edit: the gesture was cancelled (Escape, lost capture), or
    // Delete was pressed during it.
    static constexpr UINT kCancelFlags = 0xFFFE;
    static constexpr UINT kDeleteFlags = 0xFFFF;
    // An x that stands for no time line.
    static constexpr int32_t kNoLine = INT32_MIN;

    using CTool::CTool;

    static bool IsCancel(UINT flags) { return flags == kCancelFlags || flags == kDeleteFlags; }
    // The tool's own button-up with the cancel flags at (0, 0).
    void CancelTracking(CWnd* view) override;

    // Moves the inverted time line from oldX to newX (either kNoLine) and sounds every head of the shown track the
    // line enters, silencing those it leaves. A tie chain sounds as one note from its first head; the heads that
    // continue a tie are left out.
    static void ScrubTo(CPianoRollView* view, int32_t oldX, int32_t newX);

protected:
    static CPianoRollView* NoteView(CWnd* wnd);
};
