#pragma once
// The chord palette's top strip: the "Root:" and "Bass:" labels before the letter and accidental panes, and the
// box that shows the chord the palette has chosen.

#include "app/CPaneBtn.h"

class CChordWnd;

class CChordHeader : public CPaneBtn {
public:
    static constexpr RECT kNameBox { 294, 6, 394, 50 };

    CChordHeader() = default;

    BOOL CreateHeader(CChordWnd* window);
    // Repaints the chord-name box alone.
    void RedrawNameBox();

    void DrawFace() override;

private:
    CChordWnd* m_window { nullptr };
};
