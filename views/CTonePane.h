#pragma once
// One row of the chord palette's top strip: the root or bass letter (C ... B, and H with German note names) or
// its accidental (sharp, flat). A click or a key chooses a cell; in every pane but the root letters choosing the
// chosen cell again clears it.

#include <cstdint>

#include "edit/CCmdBtn.h"

class CChordWnd;

class CTonePane : public CCmdBtn {
public:
    static constexpr UINT kRootStep = 23000;
    static constexpr UINT kBassStep = 23001;
    static constexpr UINT kRootAccidental = 23002;
    static constexpr UINT kBassAccidental = 23003;
    static constexpr int kCellSpacing = 22;
    // Letter cells without the German H.
    static constexpr int kLetterCells = 7;
    static constexpr int kHCell = 7;
    static constexpr int kAccidentalCells = 2;
    static constexpr int16_t kNone = -1;

    CTonePane() = default;

    // The pane in the window's strip with its control id and first selection.
    BOOL CreatePane(CChordWnd* window, CWnd* parent, UINT id, const RECT& rect, int16_t selection);
    // Chooses an entry as the rules of the pane say; with redraw the cells that change are repainted.
    void SetSelection(int16_t entry, BOOL redraw);
    int16_t GetSelection() const { return m_selection; }
    // Clears the pane whatever it holds.
    void ClearSelection(BOOL redraw);
    bool IsStepPane() const { return GetCommandId() == kRootStep || GetCommandId() == kBassStep; }
    // Cells the pane shows now (the H only with German note names).
    int GetCellCount() const;
    // Cell i's rectangle in the pane.
    static RECT GetCellRect(int cell);

    void DrawPane(const RECT& update) override;
    void OnClick(int x, int y, UINT flags) override;

private:
    void RedrawCell(int cell);

    CChordWnd* m_window { nullptr };
    int16_t m_selection { kNone };
};
