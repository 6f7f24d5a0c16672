#pragma once
// The note-size palette's picture buttons. A button takes the place of one of the dialog's buttons and shows a
// cell of a picture strip (the note value, the entry mode), with a signed tick difference beside it when the value
// shown is only the nearest one. A click reports the replaced button's id to the dialog as its command; the dialog
// then opens the button's grid of the strip's cells under it (Choose) and sets what was chosen.

#include <cstdint>

#include "app/CPaneBtn.h"
#include "edit/CPopup.h"

// The grid a picture button opens: rows of equal cells across, the first `enabled` of them showing their image of
// the strip, the rest blank and never chosen.
class CNSPopup : public CPopup {
public:
    BOOL Choose(int x, int y, int rows, int count, int enabled, int cellSize, UINT bitmapId, int imageWidth,
                int16_t& cell);
    BOOL IsCellEnabled(int cell) override { return cell < m_enabled ? TRUE : FALSE; }
    int GetCellImage(int cell) override { return cell < m_enabled ? cell : -1; }

private:
    int m_enabled { 0 };
};

class CNSBtn : public CPaneBtn {
public:
    // Creates the button over the dialog's control `replaced` (which is hidden), with its own id.
    BOOL CreateOver(CWnd* dialog, int replaced, UINT buttonId, int bitmapId, int cellWidth, int cellHeight);
    // Shows strip cell `image`, and the difference beside it unless it is 0.
    void SetValue(int image, int32_t difference = 0);
    int GetValue() const { return m_imageIndex; }
    int32_t GetDifference() const { return m_difference; }
    int GetReplacedId() const { return m_replaced; }
    // The grid of `count` cells in `rows` rows (only the first `enabled` offered) under the button, the current
    // cell marked; TRUE with the chosen cell written.
    BOOL Choose(int rows, int count, int enabled, int cellSize, int16_t& cell);
    // The grid, for callers that place it before it opens.
    CNSPopup& GetPopup() { return m_popup; }

    void DrawFace() override;
    void OnClick(int x, int y) override;

private:
    int m_replaced { 0 };
    int32_t m_difference { 0 };
    CNSPopup m_popup;
};
