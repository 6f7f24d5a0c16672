/*
 * Subclasses two list boxes in a dialog and draws a stepped line between their selected rows.
 * Attach measures the gap, hooks both boxes and leaves a pointer to the object in a window
 * property of the dialog; on a scroll the hook reads that property and invalidates the gap. Draw
 * asks FindAnchor for a height at each box and joins the two through the middle of the gap. The
 * gap and the window handles come from Attach, so Draw does nothing before it, and the destructor
 * takes hooks and property away again.
 */
#include "InstrMgr/CListBoxPairLine.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/app/CWnd.h"
#include "platform/dlg/CListBox.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"

namespace {

// Each hooked box's own procedure (GUI thread only).
std::map<HWND, WNDPROC>& PreviousProcedures()
{
    static std::map<HWND, WNDPROC> procedures;
    return procedures;
}

LRESULT PairLineHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto found = PreviousProcedures().find(hwnd);
    const WNDPROC previous = found != PreviousProcedures().end() ? found->second : nullptr;
    const HWND parent = ::GetParent(hwnd);
    // The property goes as soon as one of the two boxes is destroyed, so a later scroll of the
    // other finds no line to redraw.
    if (message == WM_DESTROY) {
        if (parent != nullptr && ::GetProp(parent, CListBoxPairLine::kPropertyName) != nullptr)
            ::RemoveProp(parent, CListBoxPairLine::kPropertyName);
    } else if (message == WM_VSCROLL && parent != nullptr) {
        // Every scrolling by the user (wheel, keys, the bar) reaches the box as WM_VSCROLL; the program's own
        // LB_SETTOPINDEX does not, and its callers redraw the gap themselves.
        if (const auto* line =
                reinterpret_cast<const CListBoxPairLine*>(::GetProp(parent, CListBoxPairLine::kPropertyName))) {
            const RECT gap = line->GetRect();
            ::InvalidateRect(parent, &gap, TRUE);
        }
    }
    const LRESULT result = previous != nullptr ? ::CallWindowProc(previous, hwnd, message, wParam, lParam)
                                               : ::DefWindowProc(hwnd, message, wParam, lParam);
    // WM_NCDESTROY is the last message a window gets, so the entry is erased after the old
    // procedure has had it; a new window given the same handle then meets no stale entry.
    if (message == WM_NCDESTROY)
        PreviousProcedures().erase(hwnd);
    return result;
}

void Hook(HWND box)
{
    // Hooking a box twice would store PairLineHook as its own predecessor, and the next message
    // would call itself without end.
    if (box == nullptr || PreviousProcedures().count(box) != 0)
        return;
    PreviousProcedures()[box] =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtr(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PairLineHook)));
}

void Unhook(HWND box)
{
    if (box == nullptr || !::IsWindow(box))
        return;
    const auto found = PreviousProcedures().find(box);
    if (found == PreviousProcedures().end())
        return;
    if (reinterpret_cast<WNDPROC>(::GetWindowLongPtr(box, GWLP_WNDPROC)) == &PairLineHook)
        ::SetWindowLongPtr(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second));
    PreviousProcedures().erase(found);
}

// A window's client rectangle in the dialog's client coordinates.
RECT ClientIn(HWND dialog, HWND window)
{
    RECT client {};
    ::GetClientRect(window, &client);
    POINT corners[2] = { { client.left, client.top }, { client.right, client.bottom } };
    ::MapWindowPoints(window, dialog, corners, 2);
    return RECT { corners[0].x, corners[0].y, corners[1].x, corners[1].y };
}

} // namespace

CListBoxPairLine::CListBoxPairLine(int penStyle, int penWidth, COLORREF penColour, COLORREF backColour)
    : m_penColour(penColour), m_backColour(backColour), m_penStyle(penStyle), m_penWidth(penWidth)
{
}

CListBoxPairLine::~CListBoxPairLine()
{
    Unhook();
}

void CListBoxPairLine::Unhook()
{
    // The property is removed only while it points at this object, so another line attached to the
    // same dialog since then keeps its own.
    if (m_dialog != nullptr && ::IsWindow(m_dialog) &&
        ::GetProp(m_dialog, kPropertyName) == reinterpret_cast<HANDLE>(this))
        ::RemoveProp(m_dialog, kPropertyName);
    ::Unhook(m_left);
    ::Unhook(m_right);
    m_dialog = m_left = m_right = nullptr;
}

void CListBoxPairLine::Attach(CWnd* dialog, CWnd* left, CWnd* right)
{
    if (dialog == nullptr || left == nullptr || right == nullptr)
        return;
    // A repeated Attach lets go of the earlier pair first, or those boxes would stay hooked with
    // their handles forgotten.
    Unhook();
    RECT leftBox {}, rightBox {};
    left->GetWindowRect(&leftBox);
    right->GetWindowRect(&rightBox);
    // With boxes at x 10 to 110 and 150 to 250 the gap runs from 110 to 150, and it is as high as
    // both boxes together. The corners are screen coordinates until ScreenToClient.
    RECT gap { leftBox.right, std::min(leftBox.top, rightBox.top), rightBox.left,
               std::max(leftBox.bottom, rightBox.bottom) };
    dialog->ScreenToClient(&gap);
    m_gap = gap;
    m_dialog = dialog->m_hWnd;
    m_left = left->m_hWnd;
    m_right = right->m_hWnd;
    Hook(m_left);
    Hook(m_right);
    ::SetProp(m_dialog, kPropertyName, reinterpret_cast<HANDLE>(this));
}

bool CListBoxPairLine::FindAnchor(HWND dialog, HWND listBox, Anchor* anchor)
{
    if (dialog == nullptr || listBox == nullptr || anchor == nullptr)
        return false;
    const DWORD style = static_cast<DWORD>(::GetWindowLong(listBox, GWL_STYLE));
    int row = -1;
    RECT item {};
    if (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
        const int count = static_cast<int>(::SendMessage(listBox, LB_GETSELCOUNT, 0, 0));
        if (count <= 0)
            return false;
        std::vector<int> rows(static_cast<size_t>(count));
        const int got = static_cast<int>(
            ::SendMessage(listBox, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rows.data())));
        if (got <= 0)
            return false;
        rows.resize(static_cast<size_t>(got));
        // Row tops count from the top of the box: with rows 16 high and row 4 at the top, selected
        // rows 2, 5 and 9 start at -32, 16 and 80, so row 5 is taken. If all of them start above
        // the top, the last one stays.
        for (int selected : rows) {
            row = selected;
            ::SendMessage(listBox, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
            if (item.top >= 0)
                break;
        }
    } else {
        row = static_cast<int>(::SendMessage(listBox, LB_GETCURSEL, 0, 0));
        if (row < 0)
            return false;
        ::SendMessage(listBox, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    // The rows show in the box's client area; a row whose middle lies outside it is out of view.
    const RECT rows = ClientIn(dialog, listBox);
    const int y = rows.top + item.top + (item.bottom - item.top) / 2;
    anchor->visible = y >= rows.top && y < rows.bottom;
    // The bottom edge is exclusive: for rows from 30 to 110 a selection further down gives 109.
    anchor->y = y < rows.top ? rows.top : y >= rows.bottom ? rows.bottom - 1 : y;
    return true;
}

void CListBoxPairLine::Draw(CDC* dc, CWnd* left, CWnd* right) const
{
    if (dc == nullptr || left == nullptr || right == nullptr || m_dialog == nullptr)
        return;
    Anchor from, to;
    if (!FindAnchor(m_dialog, left->m_hWnd, &from) || !FindAnchor(m_dialog, right->m_hWnd, &to))
        return;
    if (!from.visible && !to.visible)
        return;
    const int middle = m_gap.left + (m_gap.right - m_gap.left) / 2;
    dc->SetBkColor(m_backColour);
    CPen pen(m_penStyle, m_penWidth, m_penColour);
    dc->SelectObject(&pen);
    if (from.visible) {
        dc->MoveTo(m_gap.left, from.y);
        dc->LineTo(middle, from.y);
    } else {
        dc->MoveTo(middle, from.y);
    }
    dc->LineTo(middle, to.y);
    if (to.visible)
        dc->LineTo(m_gap.right, to.y);
    // The pen is a local object, so it must leave the device context before it is destroyed at the
    // end of the function.
    dc->SelectStockObject(BLACK_PEN);
}
