/*
 * Runs a palette of tool buttons that can float, dock or pop up from the main tool bar. A choice,
 * made by command, by index or in the pop-up, ends in SelectButton, unless the main bar takes the
 * pop-up's choice. SelectButton moves the check mark and passes the tool to the main bar or,
 * without one, to ActivateTool, which writes the shared current-tool record. Mouse presses record
 * the click count and modifier keys first, because later steps read them from shared state.
 */
#include "app/CToolBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/CMainToolBar.h"
#include "edit/CNumeric.h"
#include "edit/PaletteResources.h"
#include "foundation/ClickCount.h"
#include "foundation/CmdUpdate.h"
#include "foundation/CurrentTool.h"
#include "foundation/InputState.h"
#include "platform/app/CFrameWnd.h"
#include "platform/res/StringTable.h"
#include "platform/win/Window.h"

namespace {

// The tool tip of command 2108 has a string of its own.
constexpr UINT kToolBoxPercussionClef1 = 2108;
constexpr UINT kPercussionClefTip = 2109;

} // namespace

// At least one column is kept, since CreateBox divides by the number.
CToolBox::CToolBox(UINT firstId, uint16_t toolId, int16_t columns)
    : m_firstId(firstId), m_columns(std::max<int16_t>(1, columns)), m_toolId(toolId)
{
}

BOOL CToolBox::CreateBox(CFrameWnd* parent, const RECT& floating, UINT firstId, uint16_t toolId, int16_t columns)
{
    if (parent == nullptr || !EnsurePaletteResources())
        return FALSE;
    m_firstId = firstId;
    m_columns = std::max<int16_t>(1, columns);
    m_toolId = toolId;
    m_scrollOffset = 0;
    // Stays null without a main bar; SelectButton then has no picture to update.
    m_mainButton = m_mainBar != nullptr ? m_mainBar->GetToolButton(toolId) : nullptr;

    if (!CreateEx(parent, 0, kStyle, CRect(3, 3, 3, 3), NextControlId()))
        return FALSE;
    SetBorders(3, 3, 3, 3);
    if (!LoadToolBar(firstId))
        return FALSE;

    m_buttonCount = static_cast<int16_t>(m_buttons.size());
    std::string title;
    // The string named by the tool id holds a prompt and a title split by a line break; the part
    // after the break becomes the caption, or the whole string if there is none.
    if (LoadStringResource(toolId, title)) {
        const size_t newline = title.find('\n');
        if (newline != std::string::npos)
            title = title.substr(newline + 1);
        SetWindowText(title.c_str());
    }

    EnableDocking(CBRS_ALIGN_ANY);
    ShowWindow(SW_HIDE);
    // Fewer buttons than columns still make one row.
    m_rows = static_cast<int16_t>(std::max(1, m_buttonCount / m_columns));
    // The notes palette's columns are its groups (values, rests, accidentals, each ending in a dot button), as its
    // pop-up shows them: it is laid out column by column, so floating it keeps them.
    if (m_toolId == kToolNotes)
        SetColumnLayout(m_rows);
    SetRows(m_rows);
    // A palette is a grid: every row holds its number of columns.
    for (int i = 0; i < m_buttonCount; ++i) {
        // The wrap flag ends a row. With 10 buttons in 4 columns it is set on indexes 3 and 7; the
        // last button never gets it, so a full last row is not followed by an empty one.
        Button& b = m_buttons[static_cast<size_t>(i)];
        b.state =
            ((i + 1) % m_columns == 0 && i + 1 < m_buttonCount) ? (b.state | TBSTATE_WRAP) : (b.state & ~TBSTATE_WRAP);
    }
    CalcDynamicLayout(floating.right - floating.left + 12, LM_HORZ | LM_COMMIT);
    parent->FloatControlBar(this, CPoint(floating.left, floating.top), CBRS_ALIGN_TOP);
    parent->RecalcLayout();
    return TRUE;
}

/// Buttons

void CToolBox::CheckButton(int index, BOOL state)
{
    // An index out of range is ignored, so callers can pass on the negative answer CommandToIndex
    // gives for an id that is not on the bar.
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return;
    const UINT style = GetButtonStyle(index);
    SetButtonStyle(index, state ? (style | TBBS_CHECKED) : (style & ~TBBS_CHECKED));
}

void CToolBox::UncheckAll()
{
    for (int i = 0; i < static_cast<int>(m_buttons.size()); ++i)
        CheckButton(i, FALSE);
}

void CToolBox::EnableButton(int index, BOOL state)
{
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return;
    const UINT style = GetButtonStyle(index);
    SetButtonStyle(index, state ? (style & ~TBBS_DISABLED) : (style | TBBS_DISABLED));
}

void CToolBox::PressButton(int index, BOOL state)
{
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return;
    const UINT style = GetButtonStyle(index);
    SetButtonStyle(index, state ? (style | TBBS_PRESSED) : (style & ~TBBS_PRESSED));
}

BOOL CToolBox::IsButtonEnabled(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return FALSE;
    return (GetButtonStyle(index) & TBBS_DISABLED) ? FALSE : TRUE;
}

BOOL CToolBox::IsButtonChecked(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return FALSE;
    return (GetButtonStyle(index) & TBBS_CHECKED) ? TRUE : FALSE;
}

void CToolBox::SetButtonImage(int index, int image)
{
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return;
    m_buttons[static_cast<size_t>(index)].image = image;
    InvalidateButton(index);
    RepaintNow();
}

void CToolBox::RepaintNow()
{
    // UpdateWindow paints before returning, so the change shows even if the caller goes on working
    // without handling messages.
    if (m_hWnd != nullptr) {
        Invalidate();
        UpdateWindow();
    }
}

/// Choosing

void CToolBox::SelectCommand(UINT id)
{
    const int index = CommandToIndex(id);
    if (index >= 0)
        SelectButton(index);
}

void CToolBox::SelectButton(int index)
{
    // The old mark is removed while m_selected still names it; after the assignment it could no
    // longer be found.
    CheckButton(m_selected, FALSE);
    m_selected = static_cast<int16_t>(index);
    CheckButton(index, TRUE);
    RepaintNow();
    // The main bar's button takes the palette index as its image number, so its pictures must
    // follow the palette's order.
    if (m_mainButton != nullptr)
        m_mainButton->SetImage(index);
    if (m_mainBar != nullptr)
        m_mainBar->SetCurrentTool(m_toolId);
    else
        ActivateTool();
}

void CToolBox::ActivateTool()
{
    CurrentToolRecord& tool = CurrentTool();
    // Reset for each tool, as only the guitar case below gives it another value.
    tool.entryMode = 0;
    tool.tool = m_toolId;
    // The plain button index is the default; the cases below move it to the numbering their tool
    // uses. Button 3 becomes cell 18 for articulations, 73 for jazz and 2 for expressions, where
    // button 0 gives -1.
    tool.paletteCell = m_selected;
    CheckButton(m_selected, TRUE);
    switch (m_toolId) {
    case kToolArticulations:
        tool.paletteCell = static_cast<int16_t>(m_selected + 15);
        break;
    case kToolJazz:
        tool.paletteCell = static_cast<int16_t>(m_selected + 70);
        break;
    case kToolExpressions:
        tool.paletteCell = static_cast<int16_t>(m_selected - 1);
        break;
    case kToolGuitar: {
        // Four groups of eight: fingers and strokes, strings, bends, then barre and continuation.
        const int group = std::clamp(m_selected / 8, 0, 3);
        // The cell names the group and the entry mode the place within it: button 19 is in group
        // 2, so the cell is 232 and the mode 3. An index past 31 stays in the last group, with a
        // mode above 7.
        tool.paletteCell = static_cast<int16_t>(230 + group);
        tool.entryMode = static_cast<int16_t>(m_selected - 8 * group);
        break;
    }
    default:
        break;
    }
}

/// Mouse

void CToolBox::OnLButtonDown(UINT flags, CPoint point)
{
    // Must be set before OnBoxClick, as DefaultClick picks the single or double click handler by
    // this count.
    g_clickCount = 1;
    OnBoxClick(point.x, point.y, flags);
}

void CToolBox::OnLButtonDblClk(UINT flags, CPoint point)
{
    g_clickCount = 2;
    OnBoxClick(point.x, point.y, flags);
}

void CToolBox::OnRButtonDown(UINT flags, CPoint point)
{
    ReadModifierKeys(flags);
    EndActiveNumeric();
    g_clickCount = 1;
    OnBoxRightClick(point.x, point.y, flags);
}

void CToolBox::OnBoxClick(int x, int y, UINT flags)
{
    ReadModifierKeys(flags);
    // Ends a number entry still in progress before the click acts.
    EndActiveNumeric();
    DefaultClick(x, y, flags);
}

void CToolBox::OnBoxRightClick(int x, int y, UINT flags)
{
    CToolBar::OnRButtonDown(flags, CPoint(x, y));
}

void CToolBox::DefaultClick(int x, int y, UINT flags)
{
    if (g_clickCount == 2)
        CToolBar::OnLButtonDblClk(flags, CPoint(x, y));
    else
        CToolBar::OnLButtonDown(flags, CPoint(x, y));
}

/// Tool tips

bool CToolBox::GetTipText(UINT id, char* buffer, size_t size)
{
    std::string text;
    if (!LoadStringResource(id == kToolBoxPercussionClef1 ? kPercussionClefTip : id, text))
        return false;
    // As with the caption, only the text after the line break is the tip; text too long for the
    // buffer is cut.
    const size_t newline = text.find('\n');
    if (newline != std::string::npos)
        text = text.substr(newline + 1);
    std::snprintf(buffer, size, "%s", text.c_str());
    return !text.empty();
}

BOOL CToolBox::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* tip = reinterpret_cast<TOOLTIPTEXT*>(lParam);
    if (tip == nullptr || tip->hdr.code != TTN_NEEDTEXT)
        return CToolBar::OnNotify(wParam, lParam, result);
    // The text goes into the structure's own buffer, emptied first, so a missing string or an id
    // of 0 gives an empty tip.
    tip->szText[0] = '\0';
    tip->lpszText = nullptr;
    if (tip->hdr.idFrom != 0)
        GetTipText(static_cast<UINT>(tip->hdr.idFrom), tip->szText, sizeof tip->szText);
    if (result != nullptr)
        *result = 0;
    return TRUE;
}

/// Pop-up

std::unique_ptr<CToolPopup> CToolBox::MakePopup()
{
    return std::make_unique<CToolPopup>(this);
}

// Shows the palette at a screen point and waits for the outcome: a chosen cell selects its
// command, a tear-off leaves the palette floating, and anything else changes nothing.
void CToolBox::PopUp(POINT screen)
{
    std::unique_ptr<CToolPopup> popup = MakePopup();
    const bool expressions = m_toolId == kToolExpressions;
    // A palette of one row pops up in two.
    const int rows = GetRows() == 1 ? 2 : GetRows();
    if (!popup->CreatePopup(rows, m_buttonCount, expressions ? 55 : 23, expressions ? 21 : 25, m_firstId,
                            expressions ? 48 : 16))
        return;
    popup->m_layout = 0;
    popup->m_pressedStyle = 1;
    popup->m_keepOnTop = 1;
    // Goes in as the preselected cell and is read afterwards as the chosen one; cells and buttons
    // share their numbering.
    int16_t cell = static_cast<int16_t>(PopupPreselection());
    if (popup->Track(screen.x, screen.y, cell)) {
        if (m_mainBar != nullptr)
            m_mainBar->ChooseFromPopUp(this, GetItemID(cell));
        else
            SelectCommand(GetItemID(cell));
    } else if (popup->HasTearOff() && m_pDockSite != nullptr) {
        // Torn off, the palette itself is floated where the pop-up was dropped and shown at once;
        // this needs a frame to dock in.
        const POINT at = popup->GetTearOffPoint();
        m_pDockSite->FloatControlBar(this, CPoint(at.x, at.y), CBRS_ALIGN_TOP);
        m_pDockSite->ShowControlBar(this, TRUE, FALSE);
    }
}

BOOL CToolPopup::IsCellEnabled(int cell)
{
    // Cells follow the state of the owner's buttons; without an owner they are all enabled.
    return m_owner != nullptr ? m_owner->IsButtonEnabled(cell) : TRUE;
}

void CJazzTools::OnBoxClick(int x, int y, UINT flags)
{
    // Overrides the count set by the mouse handler, so a quick second press is handled as another
    // single click and not as a double click.
    g_clickCount = 1;
    CToolBox::OnBoxClick(x, y, flags);
}

namespace {

void ShowBarNow(CControlBar* bar, BOOL show)
{
    if (bar == nullptr || bar->m_hWnd == nullptr)
        return;
    // A bar with no docking frame is left as it is; the last argument asks for the change without
    // delay.
    if (CFrameWnd* frame = bar->GetDockingFrame())
        frame->ShowControlBar(bar, show, FALSE);
}

} // namespace

void ShowToolBar(CControlBar* bar)
{
    ShowBarNow(bar, TRUE);
}

void HideToolBar(CControlBar* bar)
{
    ShowBarNow(bar, FALSE);
}
