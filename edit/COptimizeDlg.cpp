/*
 * Lets the user choose which tracks to show and for how many systems, writing the choices straight
 * into variables of the caller. InitItems resets these variables and takes the ticks from the
 * system at the cursor; afterwards OnItemHit updates them, with Paint handling a drag over the
 * list. DrawRow draws from the same flags, so a flag has to change before its cell is redrawn.
 * Nothing is held back until OK, so the caller has to check the dialog's result before using the
 * values.
 */
#include "edit/COptimizeDlg.h"

#include <algorithm>
#include <cstdio>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "foundation/InputState.h"
#include "platform/commdlg/MessageBox.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"

namespace {

constexpr int kNumberColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kShowColumn = 2;

} // namespace

COptimizeDlg::COptimizeDlg(const CVesDoc* doc, int16_t* count, int16_t* autoHide, std::array<BYTE, 64>* visible)
    : CStdDlg(kTemplate), m_doc(doc), m_count(count), m_autoHide(autoHide), m_visible(visible)
{
}

void COptimizeDlg::InitItems()
{
    // Every opening starts afresh: one system, no AutoHide, the ticks of the cursor's system.
    *m_count = 1;
    *m_autoHide = 0;
    m_visible->fill(0);
    const CScore* score = m_doc != nullptr ? const_cast<CVesDoc*>(m_doc)->GetScore() : nullptr;
    int systems = 1;
    if (score != nullptr && score->GetLineCount() > 0) {
        const int bar = std::clamp<int>(m_doc->GetCursor().bar, 0, std::max(score->GetBarCount() - 1, 0));
        const int lineIndex = std::clamp<int>(score->GetBar(bar)->GetLineIndex(), 0, score->GetLineCount() - 1);
        const CLine* line = score->GetLine(lineIndex);
        // No more rows than there are flags: of 70 tracks the first 64 are listed. Tracks without
        // a staff in this system keep the 0 from fill.
        m_tracks = std::min<int>(score->GetTrackCount(), static_cast<int>(m_visible->size()));
        for (int t = 0; t < m_tracks && t < line->GetStaffCount(); ++t) {
            (*m_visible)[static_cast<size_t>(t)] = line->GetStaff(t)->IsVisible() ? 1 : 0;
        }
        // The cursor's system counts too: index 2 of 5 leaves 3.
        systems = score->GetLineCount() - lineIndex;
    }
    m_grid.Init(this, kList, kScroll, 3, m_tracks, 40, kRowHeight, TRUE, kRowHeight);
    m_grid.SetColumn(kNumberColumn, 1, 0, 0);
    m_grid.SetColumn(kNameColumn, -1, static_cast<int>(kTrackTitle), 0);
    m_grid.SetColumn(kShowColumn, 0, static_cast<int>(kShowTitle), 0);
    const int16_t widths[] = { 20, 156, 40 };
    m_grid.FitColumns(widths);
    InitUserList(m_grid.m_list, 0);
    AddUserItem(kList, TRUE);
    CheckItem(kAutoHide, FALSE);
    SetItemValue(kCount, 0, 1, 1, static_cast<int16_t>(std::max(systems, 1)), FALSE);
    FocusItemSelectAll(kCount);
}

int COptimizeDlg::ShownCount() const
{
    int shown = 0;
    for (int t = 0; t < m_tracks; ++t) {
        shown += (*m_visible)[static_cast<size_t>(t)] != 0 ? 1 : 0;
    }
    return shown;
}

void COptimizeDlg::Paint()
{
    // The first tick hit decides whether the drag shows or hides; every row passed over takes that state.
    int state = -1;
    bool beeped = false;
    auto visit = [&](POINT p) {
        int row = 0;
        int column = 0;
        m_grid.HitTest(p, &row, &column, nullptr);
        const UserListDescriptor& list = m_grid.m_list;
        // Points outside the Show column, and rows scrolled out of view, change nothing.
        if (column != kShowColumn || row < 0 || row >= m_tracks || row < list.topRow ||
            row >= list.topRow + list.visibleRows) {
            return;
        }
        BYTE& flag = (*m_visible)[static_cast<size_t>(row)];
        if (state < 0) {
            // A ticked first row gives 0, so the drag hides; an empty one gives 1.
            state = flag != 0 ? 0 : 1;
        }
        if (flag == state) {
            return;
        }
        // Set first and counted afterwards: if no track is left shown, the flag goes back to 1.
        // The cell still has its tick on screen, so it needs no redrawing. Dragging down a list of
        // three ticked rows thus clears two, and the beep sounds once per drag however often the
        // last one is passed.
        flag = static_cast<BYTE>(state);
        if (ShownCount() == 0) {
            flag = 1;
            if (!beeped) {
                MessageBeep(MB_OK);
                beeped = true;
            }
            return;
        }
        DrawRow(row, kShowColumn);
    };
    // From the press's own point, every row passed over in the order the moves came, up to the release.
    CHeldPress press(m_hWnd);
    POINT p = press.Start();
    ScreenToView(&p);
    visit(p);
    while (press.Next(&p)) {
        ScreenToView(&p);
        visit(p);
    }
}

void COptimizeDlg::OnItemHit(int id)
{
    if (id == kAutoHide) {
        *m_autoHide = *m_autoHide != 0 ? 0 : 1;
        CheckItem(kAutoHide, *m_autoHide != 0 ? TRUE : FALSE);
    } else if (id == kList) {
        Paint();
    }
    *m_count = GetItemValue(kCount);
    // The count has been read before the base class handles the hit, so it is up to date whatever
    // the base does with the id.
    CStdDlg::OnItemHit(id);
}

void COptimizeDlg::DrawUserItem(int id)
{
    if (id != kList) {
        CStdDlg::DrawUserItem(id);
        return;
    }
    m_grid.Draw(TRUE);
}

void COptimizeDlg::DrawRow(int row, int column)
{
    CArtist* artist = Current().artist;
    const CScore* score = m_doc != nullptr ? const_cast<CVesDoc*>(m_doc)->GetScore() : nullptr;
    if (artist == nullptr || score == nullptr || row < 0 || row >= m_tracks) {
        return;
    }
    for (int c = 0; c < 3; ++c) {
        // A negative column draws the whole row.
        if (column >= 0 && c != column) {
            continue;
        }
        RECT cell {};
        m_grid.GetCellRect(row, c, &cell);
        // Filling first wipes an old tick, so an unticked row needs no drawing of its own.
        artist->FillRectColor(cell, CArtist::kWhite);
        artist->FrameRect(cell);
        const int y = cell.bottom - 4;
        if (c == kNumberColumn) {
            char number[16] = {};
            std::snprintf(number, sizeof number, "%d", row + 1);
            artist->DrawTextRight(cell.right - 3, y, number);
        } else if (c == kNameColumn) {
            char name[64] = {};
            score->GetTrack(row)->GetName(name, sizeof name);
            artist->DrawTextLeft(cell.left + 3, y, name);
        } else if ((*m_visible)[static_cast<size_t>(row)] != 0) {
            // The tick.
            const int mx = (cell.left + cell.right) / 2;
            const int my = (cell.top + cell.bottom) / 2;
            // Two strokes around the middle: with the centre at 50, 20 they run from 45, 20 to 49,
            // 24 and on to 56, 16.
            artist->DrawLine(mx - 5, my, mx - 1, my + 4);
            artist->DrawLine(mx - 1, my + 4, mx + 6, my - 4);
        }
    }
}
