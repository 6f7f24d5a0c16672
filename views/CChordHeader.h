#pragma once
// The chord palette's top strip: the "Root:" and "Bass:" labels before the letter and accidental panes (its child
// panes), and the box that shows the chord the palette has chosen. A plain pane, so that its children paint and
// take the mouse over it.

#include "edit/CPane.h"

class CChordWnd;

class CChordHeader : public CPane {
public:
    static constexpr RECT kNameBox { 294, 6, 394, 50 };

    CChordHeader() = default;

    BOOL CreateHeader(CChordWnd* window);
    // Repaints the chord-name box alone.
    void RedrawNameBox();

    // Stores the palette's choice, then draws the labels and the chosen chord.
    void DrawFace();
    void DrawPane(const RECT& update) override;

private:
    CChordWnd* m_window { nullptr };
};
