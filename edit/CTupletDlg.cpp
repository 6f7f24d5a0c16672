/*
 * Edits a shared tuplet settings object through a strip of drawn cells, two check boxes and two
 * number fields. InitItems sizes the strip and fills the items, DrawUserItem paints the cells and
 * marks the chosen one by inverting its frame, and OnItemHit works out the clicked cell from the
 * mouse position. The style, like the check boxes, is written to the settings at once, so it stays
 * changed however the dialog is closed.
 */
#include "edit/CTupletDlg.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "edit/CAddTupletTask.h"
#include "edit/MeasureDialogs.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CRect.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

CTupletDlg::CTupletDlg(CTupletSettings& settings) : CStdDlg(kTemplate), m_settings(settings) {}

void CTupletDlg::InitItems()
{
    RECT strip {};
    GetItemRect(kStyles, &strip);
    // Five cells of 22 make the strip 110 wide and 22 high, whatever size the template gave it;
    // the hit test divides by the same cell size.
    strip.right = strip.left + kStyleCount * kCellSize;
    strip.bottom = strip.top + kCellSize;
    MoveItem(kStyles, strip);
    AddUserItem(kStyles, FALSE);
    CheckItem(kShowSecond, m_settings.showSecond != 0 ? TRUE : FALSE);
    CheckItem(kChangePlayback, m_settings.changePlayback != 0 ? TRUE : FALSE);
    // A stored 0 opens as 1 and a stored 150 as 99, so the field starts within its own limits.
    SetItemValue(kNumber, 0, static_cast<int16_t>(std::clamp<int>(m_settings.number, 1, 99)), 1, 99, FALSE);
    SetItemValue(kRatio, 0, static_cast<int16_t>(std::clamp<int>(m_settings.ratio, 1, 99)), 1, 99, FALSE);
    FocusItemSelectAll(kNumber);
}

void CTupletDlg::GetCellRect(int cell, RECT* rect) const
{
    GetItemRect(kStyles, rect);
    rect->left += cell * kCellSize;
    // The extra pixel makes neighbours share a border line: cell 1 covers offsets 22 to 45, and
    // cell 2 starts at 44.
    rect->right = rect->left + kCellSize + 1;
    rect->bottom = rect->top + kCellSize + 1;
}

// Inverting twice restores the picture, so each mark must be taken off by a second call with the
// same cell. An index outside 0 to 4 draws nothing.
void CTupletDlg::InvertCellFrame(int cell)
{
    if (cell < 0 || cell >= kStyleCount) {
        return;
    }
    RECT rect {};
    GetCellRect(cell, &rect);
    InflateRect(&rect, -2, -2);
    InvertFrame(rect);
}

void CTupletDlg::DrawUserItem(int id)
{
    CArtist* artist = Current().artist;
    if (id != kStyles || artist == nullptr) {
        CStdDlg::DrawUserItem(id);
        return;
    }
    // Samples: number only, bracket, number in a broken bracket, slur-like curve, number with a ratio.
    for (int i = 0; i < kStyleCount; ++i) {
        RECT cell {};
        GetCellRect(i, &cell);
        artist->FrameRect(cell);
        const int left = cell.left + 3;
        const int right = cell.right - 4;
        const int top = cell.top + 3;
        const int mid = (left + right) / 2;
        if (i == 1 || i == 2) {
            artist->MoveTo(left, top + 6);
            artist->LineTo(left, top + 2);
            artist->LineTo(i == 2 ? mid - 3 : right, top + 2);
            artist->MoveTo(i == 2 ? mid + 3 : right, top + 2);
            artist->LineTo(right, top + 2);
            artist->LineTo(right, top + 6);
        } else if (i == 3) {
            artist->MoveTo(left, top + 6);
            artist->LineTo(mid, top + 1);
            artist->LineTo(right, top + 6);
        }
        artist->DrawTextCentered(mid, top + 7, i == 4 ? "3:2" : "3");
    }
    InvertCellFrame(m_settings.bracketStyle);
}

void CTupletDlg::OnItemHit(int id)
{
    switch (id) {
    case kStyles: {
        POINT point {};
        ::GetCursorPos(&point);
        ::ScreenToClient(m_hWnd, &point);
        RECT strip {};
        GetItemRect(kStyles, &strip);
        // Division truncates toward zero, so a point just left of the strip would also give cell
        // 0; the test on point.x rules that out. A click 50 pixels in gives cell 2.
        const int cell = (point.x - strip.left) / kCellSize;
        if (point.x >= strip.left && cell >= 0 && cell < kStyleCount && cell != m_settings.bracketStyle) {
            // The old mark has to come off while bracketStyle still names it. A click on the
            // current cell is skipped, as two inversions would cancel out.
            InvertCellFrame(m_settings.bracketStyle);
            m_settings.bracketStyle = static_cast<uint16_t>(cell);
            InvertCellFrame(cell);
        }
        break;
    }
    case kShowSecond:
        m_settings.showSecond = m_settings.showSecond != 0 ? 0 : 1;
        CheckItem(kShowSecond, m_settings.showSecond != 0 ? TRUE : FALSE);
        break;
    case kChangePlayback:
        m_settings.changePlayback = m_settings.changePlayback != 0 ? 0 : 1;
        CheckItem(kChangePlayback, m_settings.changePlayback != 0 ? TRUE : FALSE);
        break;
    case IDOK:
        m_settings.number = static_cast<uint16_t>(GetItemValue(kNumber));
        m_settings.ratio = static_cast<uint16_t>(GetItemValue(kRatio));
        break;
    default:
        break;
    }
    CStdDlg::OnItemHit(id);
}
