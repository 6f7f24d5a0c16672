/*
 * Shows the expression library through a window of entries that starts at m_scrollOffset: the
 * first and last buttons page the window, and the buttons between them stand for its entries.
 * Choosing, drawing, tips and the pop-up turn a button into an entry through that same offset, so
 * they stay in step after a page. The chosen button is kept relative to the window and may lie
 * outside it, which CheckButton and PopupPreselection allow for.
 */
#include "app/CExprTools.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <utility>

#include "app/CMainToolBar.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "draw/FontSpec.h"
#include "foundation/ClickCount.h"
#include "foundation/CurrentTool.h"
#include "foundation/InputState.h"
#include "foundation/ResString.h"
#include "foundation/Ticks.h"
#include "items/ExpressionDefRecord.h"
#include "platform/app/CFrameWnd.h"

CExprTools::CExprTools() : CToolBox(2400, kToolExpressions, 1)
{
    m_selected = 1;
}

int CExprTools::EntryOf(int button) const
{
    if (button <= 0 || button >= m_buttonCount - 1)
        return -1;
    return m_scrollOffset + button - 1;
}

// Numbers outside the middle buttons are dropped, so Page can pass a chosen button that has been
// scrolled out of view.
void CExprTools::CheckButton(int index, BOOL state)
{
    if (index > 0 && index < m_buttonCount - 1)
        CToolBox::CheckButton(index, state);
}

void CExprTools::SelectButton(int index)
{
    // A scroll button is not chosen: the call becomes a click just inside it, which runs the
    // paging loop.
    if (index == 0 || index == m_buttonCount - 1) {
        RECT r {};
        GetItemRect(index, &r);
        OnBoxClick(r.left + 16, r.top + 8, 0);
        return;
    }
    CheckButton(m_selected, FALSE);
    m_selected = static_cast<int16_t>(index);
    CheckButton(index, TRUE);
    RepaintNow();
    // The tool is activated first, because the last line adds the offset to the cell already in
    // paletteCell.
    if (m_mainBar != nullptr)
        m_mainBar->SetCurrentTool(kToolExpressions);
    else
        ActivateTool();
    // The palette cell is the library index of the chosen entry.
    CurrentTool().paletteCell = static_cast<int16_t>(CurrentTool().paletteCell + m_scrollOffset);
}

void CExprTools::Page(bool up)
{
    // The last offset is count - kPage, so the final page stays full: with 40 entries the offsets
    // going down are 0, 16 and 24.
    const int count = GetExpressionCount();
    int offset = m_scrollOffset;
    if (up)
        offset = std::max(offset - kPage, 0);
    else
        offset = count <= kPage ? 0 : std::min(offset + kPage, count - kPage);
    if (offset == m_scrollOffset)
        return;
    // The same entry stays chosen, even when it is no longer shown.
    const int selected = m_scrollOffset + m_selected - offset;
    CheckButton(m_selected, FALSE);
    m_scrollOffset = static_cast<int16_t>(offset);
    // With entry 2 chosen at offset 0, m_selected is 3; paging to 16 makes it -13, and paging back
    // makes it 3 again.
    m_selected = static_cast<int16_t>(selected);
    CheckButton(selected, TRUE);
    RepaintNow();
}

void CExprTools::OnBoxClick(int x, int y, UINT flags)
{
    const int hit = HitTest(POINT { x, y });
    if (hit != 0 && hit != m_buttonCount - 1) {
        CToolBox::OnBoxClick(x, y, flags);
        const int entry = m_scrollOffset + m_selected - 1;
        if (g_clickCount == 2 && hit >= 0) {
            const ExpressionSource& source = GetExpressionSource();
            if (source.edit && entry >= 0 && entry < GetExpressionCount() && source.edit(entry))
                RepaintNow();
        }
        return;
    }
    PressButton(hit, TRUE);
    RepaintNow();
    // The page comes before the test of the mouse, so a short click or a call from SelectButton
    // still moves one page.
    do {
        Page(hit == 0);
        WaitTicks(kPageWait);
    } while (IsMouseButtonDown());
    PressButton(hit, FALSE);
    RepaintNow();
}

void CExprTools::DrawItems(CDC* dc)
{
    CToolBar::DrawItems(dc);
    CArtist* artist = Current().artist;
    if (artist == nullptr || dc == nullptr)
        return;
    CDrawDCScope scope(dc);
    artist->PushFont();
    artist->SelectLabelFont();
    for (int i = 1; i < m_buttonCount - 1; ++i) {
        const int entry = EntryOf(i);
        // Entries rise with the buttons, so the first one past the library ends the loop; leaving
        // by break still reaches PopFont.
        if (entry >= GetExpressionCount())
            break;
        RECT r {};
        GetItemRect(i, &r);
        char name[128] {};
        std::snprintf(name, sizeof name, "%s", GetExpressionName(entry).c_str());
        EllipsizeText(name, sizeof name, r.right - r.left - 4);
        artist->DrawTextCentered((r.left + r.right) / 2, r.bottom - 6, name);
    }
    artist->PopFont();
}

bool CExprTools::GetTipText(UINT id, char* buffer, size_t size)
{
    // Both are made int before the subtraction, so an id below m_firstId gives a negative number
    // and goes to the base class.
    const int button = static_cast<int>(id) - static_cast<int>(m_firstId);
    if (button > 0 && button < m_buttonCount - 1) {
        // A middle button's tip is its expression's name, shown in the status bar too; none beyond the library.
        const int entry = EntryOf(button);
        if (entry >= GetExpressionCount())
            return false;
        std::snprintf(buffer, size, "%s", GetExpressionName(entry).c_str());
        if (m_pDockSite != nullptr)
            m_pDockSite->SetMessageText(buffer);
        return buffer[0] != '\0';
    }
    return CToolBox::GetTipText(id, buffer, size);
}

std::unique_ptr<CToolPopup> CExprTools::MakePopup()
{
    return std::make_unique<CExpMenu>(this);
}

int CExprTools::PopupPreselection() const
{
    return (m_selected < 0 || m_selected >= m_buttonCount - 1) ? -1 : m_selected;
}

BOOL CExpMenu::IsCellEnabled(int cell)
{
    const int offset = m_owner != nullptr ? m_owner->GetScrollOffset() : 0;
    if (cell == 0)
        return offset > 0 ? TRUE : FALSE;
    // With 18 cells and 40 entries this holds below offset 24, the last one Page can reach; with
    // ten entries it does not hold at all.
    if (cell == m_count - 1)
        return offset < GetExpressionCount() - (m_count - 2) ? TRUE : FALSE;
    return TRUE;
}

void CExpMenu::DrawCellContent(int cell, const RECT& rect)
{
    CToolPopup::DrawCellContent(cell, rect);
    CArtist* artist = Current().artist;
    if (artist == nullptr || cell <= 0 || cell >= m_count - 1 || m_owner == nullptr)
        return;
    const int entry = m_owner->GetScrollOffset() + cell - 1;
    if (entry >= GetExpressionCount())
        return;
    char name[128] {};
    std::snprintf(name, sizeof name, "%s", GetExpressionName(entry).c_str());
    artist->PushFont();
    artist->SelectLabelFont();
    EllipsizeText(name, sizeof name, rect.right - rect.left - 4);
    artist->DrawTextCentered((rect.left + rect.right) / 2, rect.bottom - 6, name);
    artist->PopFont();
}
