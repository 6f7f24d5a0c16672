/*
 * Turns presses, typing, control commands, scrolling and a timer into calls of the dialog's item
 * hooks, with a drawing context pushed while they run. Control commands go through HitItem, which
 * ends a running numeric edit and sets m_resultCode before OnItemHit; OnCommand then lets the
 * dialog close only if that code is IDOK or IDCANCEL. m_inItemHit holds back the change notices of
 * text the dialog sets itself. The other methods reach controls by id: numeric fields with limits,
 * combo boxes, and lists and boxes the dialog draws itself.
 */
#include "edit/CStdDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "draw/AppFontTable.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "draw/DrawHelpers.h"
#include "edit/CEditBox.h"
#include "edit/CNumeric.h"
#include "foundation/ClickCount.h"
#include "foundation/InputState.h"
#include "foundation/NumberText.h"
#include "foundation/Scaling.h"
#include "items/PitchSpelling.h"
#include "platform/app/CPaintDC.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CEdit.h"
#include "platform/dlg/CScrollBar.h"
#include "platform/dlg/DrawItem.h"
#include "platform/gdi/CDC.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "score/CPreferences.h"

namespace {

constexpr int kFieldTextSize = 33;
constexpr int kStdDlgBoxFill = 12;
constexpr UINT kTimerId = 1;
constexpr UINT kSelEndOk = 9;
constexpr LPARAM kExtendedKeyBit = 1 << 24;
constexpr LPARAM kArrowScanBit = 1 << 22;

// The dialog's client context made the drawing context for the scope's life.
class DialogDrawScope {
public:
    explicit DialogDrawScope(CWnd* wnd) : m_dc(wnd) { PushDrawDC(&m_dc); }
    ~DialogDrawScope() { PopDrawDC(); }
    DialogDrawScope(const DialogDrawScope&) = delete;
    DialogDrawScope& operator=(const DialogDrawScope&) = delete;

private:
    CClientDC m_dc;
};

int StdDlgPitchStyle()
{
    return GetPreferences().GetNameStyle();
}

// std::clamp requires an ordered range, so an upper limit below the lower one is raised to it: 5
// in the range 10 to 0 gives 10.
int16_t StdDlgClamp16(int32_t value, int16_t min, int16_t max)
{
    return static_cast<int16_t>(std::clamp<int32_t>(value, min, std::max(min, max)));
}

} // namespace

CStdDlg::CStdDlg() = default;

CStdDlg::CStdDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

// A field is detached from its window before it is deleted, because the window would otherwise go
// on sending messages to a dead object. The numeric edit ends first, while the fields still exist.
CStdDlg::~CStdDlg()
{
    EndNumericEdit();
    for (int i = m_fieldCount - 1; i >= 0; --i) {
        CDlgEdit* field = m_fields[static_cast<size_t>(i)];
        if (field != nullptr && field->m_hWnd != nullptr)
            field->UnsubclassWindow();
        delete field;
        m_fields[static_cast<size_t>(i)] = nullptr;
    }
    m_fieldCount = 0;
}

// Runs a dialog whose template is chosen at the call instead of in the constructor. The mouse
// capture is let go so the dialog gets the mouse, and the PopDrawDC after DoModal pairs with
// SaveDrawState; a new exit in between has to keep that pair.
BOOL CStdDlg::RunModal(UINT templateId)
{
    ::ReleaseCapture();
    SaveDrawState();
    m_pParentWnd = nullptr;
    m_lpszTemplateName = MAKEINTRESOURCE(templateId);
    m_nIDHelp = templateId;
    const INT_PTR result = DoModal();
    EndNumericEdit();
    PopDrawDC();
    return result == IDOK ? TRUE : FALSE;
}

// The code is set before the handler runs, so OnItemHit can overrule it: CRepeatDlg sets 0 to
// refuse OK. The numeric edit is ended first so that it is over when the handler reads the fields.
void CStdDlg::HitItem(int id)
{
    DialogDrawScope scope(this);
    ReadModifierKeys();
    m_resultCode = static_cast<int16_t>(id);
    EndNumericEdit();
    OnItemHit(id);
}

// Used for change notices. A handler that sets another field's text raises a further notice, and
// the guard drops it instead of running a hit within a hit.
void CStdDlg::TriggerItem(int id)
{
    if (m_inItemHit)
        return;
    m_inItemHit = true;
    HitItem(id);
    m_inItemHit = false;
}

void CStdDlg::EndNumericEdit()
{
    if (CDlgNumeric* numeric = m_activeNumeric) {
        // A list dialog's editor deletes itself at its end; the field editor stays with the dialog.
        numeric->EndEdit();
    }
    // Cleared without looking at the editor again, which may have deleted itself. A second call
    // finds null and does no harm.
    m_activeNumeric = nullptr;
    g_activeNumeric = nullptr;
}

void CStdDlg::DrawUserItem(int id)
{
    RECT rect {};
    GetItemRect(id, &rect);
    if (CArtist* artist = Current().artist)
        artist->DrawRect(rect);
}

/// Start and commands

BOOL CStdDlg::OnInitDialog()
{
    // InitItems fills the fields, which raises change notices; with the guard up none of them
    // counts as typing.
    m_inItemHit = true;
    CDialog::OnInitDialog();
    CenterWindow();
    {
        DialogDrawScope scope(this);
        InitItems();
    }
    // OnCommand hands control commands to HitItem only from here on; those sent during the set-up
    // go straight to CDialog.
    m_itemsReady = 1;
    m_timerId = SetTimer(kTimerId, kTimerPeriod);
    m_inItemHit = false;
    // FALSE tells Windows to leave the focus alone, so a field focused in InitItems keeps it.
    return FALSE;
}

// Sorts commands in a fixed order: text changes, lost focus, commands while a cell editor is open,
// and last the real item hits. Each earlier case returns, so only the last one can reach HitItem
// directly.
BOOL CStdDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(static_cast<DWORD>(wParam));
    const UINT code = HIWORD(static_cast<DWORD>(wParam));
    if (lParam != 0 && code == EN_CHANGE) {
        // Typing in any field is an item hit; the in-place cell editor's text is the dialog's own business.
        if (m_editBox == nullptr || reinterpret_cast<HWND>(lParam) != m_editBox->m_hWnd)
            TriggerItem(id);
        return TRUE;
    }
    if (lParam != 0 && code == EN_KILLFOCUS) {
        OnItemKillFocus(id);
        return TRUE;
    }
    // With a cell editor open no item is hit. OK and Cancel end the editor first, so it is gone
    // before CDialog can close the window.
    if (m_editBox != nullptr) {
        if (id == IDOK || id == IDCANCEL) {
            DialogDrawScope scope(this);
            EndNumericEdit();
        }
        return CDialog::OnCommand(wParam, lParam);
    }
    // A command sent while another is being handled goes to the base class and starts no second
    // hit.
    if (m_inCommand)
        return CDialog::OnCommand(wParam, lParam);
    m_inCommand = true;
    // Drops the notice code from the high word: id 5 with code 9 arrives as 0x90005 and would fail
    // the 0x8000 test below, while plain 5 passes.
    if (code == kSelEndOk)
        wParam = static_cast<WPARAM>(id);
    if (m_itemsReady != 0 && lParam != 0 && wParam < 0x8000) {
        HitItem(id);
        if (m_resultCode != IDOK && m_resultCode != IDCANCEL) {
            m_inCommand = false;
            return TRUE;
        }
        // The base class gets the code the handler left, not the control's id, so any item can
        // close the dialog by setting IDOK or IDCANCEL.
        wParam = static_cast<WPARAM>(m_resultCode);
    }
    m_inCommand = false;
    return CDialog::OnCommand(wParam, lParam);
}

/// Keys and clicks

HWND CStdDlg::ChildUnder(POINT client) const
{
    RECT area {};
    GetClientRect(&area);
    if (!::PtInRect(&area, client))
        return nullptr;
    // The children are walked from the top of the z-order down, so the first match is the one
    // seen. Hidden and transparent windows let the point through to what lies below; a point on no
    // child belongs to the dialog itself.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child) || (::GetWindowLong(child, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0)
            continue;
        RECT rect {};
        ::GetWindowRect(child, &rect);
        POINT screen = client;
        ::ClientToScreen(m_hWnd, &screen);
        if (::PtInRect(&rect, screen))
            return child;
    }
    return m_hWnd;
}

// Sees the messages of the dialog and its children before they do. Double and right clicks become
// plain left presses, with the number of clicks kept in g_clickCount. Keys go to the active
// numeric editor or else to OnKey, and presses end an open cell editor and hit user items. TRUE
// swallows the message; what is not taken goes on to CDialog.
BOOL CStdDlg::PreTranslateMessage(MSG* msg)
{
    if (msg == nullptr || m_hWnd == nullptr || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
        return CDialog::PreTranslateMessage(msg);
    POINT point = msg->pt;
    ::ScreenToClient(m_hWnd, &point);
    const HWND under = ChildUnder(point);

    switch (msg->message) {
    case WM_LBUTTONDOWN:
        g_clickCount = 1;
        break;
    case WM_LBUTTONDBLCLK:
        g_clickCount = 2;
        msg->message = WM_LBUTTONDOWN;
        break;
    case WM_RBUTTONDOWN:
        // The right button clicks like the left one in these dialogs.
        g_clickCount = 1;
        msg->message = WM_LBUTTONDOWN;
        break;
    default:
        break;
    }

    if (msg->message == WM_KEYDOWN) {
        m_keyWindow = msg->hwnd;
        // The key is translated from a copy and its WM_CHAR is pulled out of the queue again, so
        // the handlers get a character. The original message stays whole for the base class in
        // case none of them wants it.
        MSG copy = *msg;
        ::TranslateMessage(&copy);
        MSG typed {};
        if (::PeekMessage(&typed, msg->hwnd, WM_CHAR, WM_CHAR, PM_REMOVE)) {
            DialogDrawScope scope(this);
            UINT character = static_cast<UINT>(typed.wParam);
            // Enter on the numeric keypad differs from the main one only by the extended bit; it
            // is passed on as 3 so that OnKey can tell them apart.
            if (character == 13 && (typed.lParam & kExtendedKeyBit) != 0)
                character = 3;
            // An active editor has the first claim: a character it refuses goes to the base class
            // and is not offered to OnKey.
            if (g_activeNumeric != nullptr) {
                SetFocus();
                if (g_activeNumeric->OnChar(character, 0))
                    return TRUE;
                return CDialog::PreTranslateMessage(msg);
            }
            if (OnKey(character, LOWORD(static_cast<DWORD>(typed.lParam))))
                return TRUE;
            return CDialog::PreTranslateMessage(msg);
        }
        // These keys yield no character, so they get codes of their own. Bit 22 of lParam is bit 6
        // of the scan code, which the arrows and Delete have set (Up is 0x48), and an open cell
        // editor keeps them for itself.
        if (m_editBox == nullptr && (msg->lParam & kArrowScanBit) != 0 && WantsKeys()) {
            UINT code = 0;
            switch (msg->wParam) {
            case VK_LEFT:
                code = 0x1C;
                break;
            case VK_UP:
                code = 0x1E;
                break;
            case VK_RIGHT:
                code = 0x1D;
                break;
            case VK_DOWN:
                code = 0x1F;
                break;
            case VK_DELETE:
                code = 0x7F;
                break;
            default:
                break;
            }
            if (code != 0) {
                DialogDrawScope scope(this);
                if (OnKey(code, 0))
                    return TRUE;
            }
        }
        return CDialog::PreTranslateMessage(msg);
    }

    if (msg->message == WM_LBUTTONDOWN && under != nullptr) {
        // Ended before the press is acted on, with the code at 0 so that none from an earlier hit
        // is still standing meanwhile.
        if (m_editBox != nullptr) {
            DialogDrawScope scope(this);
            m_resultCode = 0;
            EndNumericEdit();
        }
        // User items are found by their rectangles, in the order they were added, and hidden ones
        // are skipped.
        for (int i = 0; i < m_userItemCount; ++i) {
            const int id = m_userItems[static_cast<size_t>(i)].id;
            HWND item = ::GetDlgItem(m_hWnd, id);
            if (item == nullptr || !::IsWindowVisible(item))
                continue;
            RECT rect {};
            GetItemRect(id, &rect);
            if (!::PtInRect(&rect, point))
                continue;
            // Presses already waiting are thrown away, so quick repeated clicks do not pile up
            // behind a slow handler.
            MSG waiting {};
            while (::PeekMessage(&waiting, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) {
            }
            // The item is hit while its press is handled: a drag it starts follows the mouse messages that
            // came after the press, in order, and from the press's own point.
            ::SendMessage(m_hWnd, WM_COMMAND, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(item));
            // The press has been spent on the item, so the control beneath never receives it.
            return TRUE;
        }
        // A press on the dialog's bare surface hits no item, yet it still ends a numeric edit.
        if (under == m_hWnd && g_clickCount != 0) {
            DialogDrawScope scope(this);
            m_resultCode = 0;
            EndNumericEdit();
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

void CStdDlg::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    DialogDrawScope scope(this);
    m_keyWindow = m_hWnd;
    if (g_activeNumeric != nullptr) {
        g_activeNumeric->OnChar(key, MAKELONG(repeat, flags));
        return;
    }
    if (!OnKey(key, repeat & 0xFFFF))
        CDialog::OnKeyDown(key, repeat, flags);
}

/// Scroll bars

int16_t CStdDlg::GetScrollMin(int id)
{
    int min = 0;
    int max = 0;
    ::GetScrollRange(::GetDlgItem(m_hWnd, id), SB_CTL, &min, &max);
    return static_cast<int16_t>(min);
}

int16_t CStdDlg::GetScrollMax(int id)
{
    int min = 0;
    int max = 0;
    ::GetScrollRange(::GetDlgItem(m_hWnd, id), SB_CTL, &min, &max);
    return static_cast<int16_t>(max);
}

int16_t CStdDlg::GetScrollPos(int id)
{
    return static_cast<int16_t>(::GetScrollPos(::GetDlgItem(m_hWnd, id), SB_CTL));
}

// Windows sets both ends of the range together, so the other end is read back and passed along
// unchanged.
void CStdDlg::SetScrollMin(int id, int16_t min)
{
    ::SetScrollRange(::GetDlgItem(m_hWnd, id), SB_CTL, min, GetScrollMax(id), TRUE);
}

void CStdDlg::SetScrollMax(int id, int16_t max)
{
    ::SetScrollRange(::GetDlgItem(m_hWnd, id), SB_CTL, GetScrollMin(id), max, TRUE);
}

void CStdDlg::SetScrollRange(int id, int16_t min, int16_t max)
{
    ::SetScrollRange(::GetDlgItem(m_hWnd, id), SB_CTL, min, max, TRUE);
}

void CStdDlg::SetScrollPos(int id, int16_t pos)
{
    ::SetScrollPos(::GetDlgItem(m_hWnd, id), SB_CTL, pos, TRUE);
}

// Prepares as HitItem does, then works out the new position in 32 bits so that a step near the
// 16-bit limits cannot wrap before it is clamped: 95 plus a page of 10 in the range 0 to 100 stops
// at 100. SetScrollPos is called only for a position that really differs.
void CStdDlg::OnScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (bar == nullptr || bar->m_hWnd == nullptr)
        return;
    DialogDrawScope scope(this);
    const int id = ::GetDlgCtrlID(bar->m_hWnd);
    m_resultCode = static_cast<int16_t>(id);
    EndNumericEdit();
    const int16_t min = GetScrollMin(id);
    const int16_t max = GetScrollMax(id);
    const int16_t now = GetScrollPos(id);
    int32_t next = now;
    switch (code) {
    case SB_LINEUP:
        next -= GetScrollLine(id);
        break;
    case SB_LINEDOWN:
        next += GetScrollLine(id);
        break;
    case SB_PAGEUP:
        next -= GetScrollPage(id);
        break;
    case SB_PAGEDOWN:
        next += GetScrollPage(id);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The notice carries 16 bits of position; read as signed, they allow ranges that start
        // below zero.
        next = static_cast<int16_t>(pos);
        break;
    default:
        // Other notices, such as the one ending a scroll, move nothing.
        return;
    }
    const int16_t clamped = StdDlgClamp16(next, min, max);
    if (clamped != now)
        SetScrollPos(id, clamped);
}

void CStdDlg::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    OnScroll(code, pos, bar);
}

void CStdDlg::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    OnScroll(code, pos, bar);
}

/// Timer, destruction, drawing

void CStdDlg::OnTimer(UINT_PTR id)
{
    if (id != kTimerId) {
        CDialog::OnTimer(id);
        return;
    }
    DialogDrawScope scope(this);
    OnTimerTick();
}

void CStdDlg::OnDestroy()
{
    if (m_timerId != static_cast<UINT_PTR>(-1)) {
        KillTimer(kTimerId);
        // Marks the timer as gone, so a further call does not try to stop it again.
        m_timerId = static_cast<UINT_PTR>(-1);
    }
    CDialog::OnDestroy();
}

// Draw requests for registered user items are answered here and go no further; requests for other
// controls take the usual way through CDialog.
BOOL CStdDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_DRAWITEM && DrawUserItemMessage(static_cast<int>(wParam))) {
        if (result != nullptr)
            *result = TRUE;
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

bool CStdDlg::DrawUserItemMessage(int id)
{
    for (int i = 0; i < m_userItemCount; ++i) {
        const UserItem& item = m_userItems[static_cast<size_t>(i)];
        if (item.id != id)
            continue;
        HWND control = ::GetDlgItem(m_hWnd, id);
        // A hidden item still counts as handled, which keeps the base class from trying to draw
        // it.
        if (control == nullptr || !::IsWindowVisible(control))
            return true;
        DialogDrawScope scope(this);
        if (item.whiteFill != 0) {
            RECT rect {};
            GetItemRect(id, &rect);
            GetDrawDC()->FillSolidRect(&rect, RGB(255, 255, 255));
        }
        DrawUserItem(id);
        return true;
    }
    return false;
}

/// Control helpers

BOOL CStdDlg::IsItemChecked(int id) const
{
    return IsDlgButtonChecked(id) == BST_CHECKED ? TRUE : FALSE;
}

void CStdDlg::CheckItem(int id, BOOL state)
{
    CheckDlgButton(id, state ? BST_CHECKED : BST_UNCHECKED);
}

void CStdDlg::ToggleItemCheck(int id)
{
    CheckItem(id, !IsItemChecked(id));
}

// Only the low byte of the flag counts: 1 enables the control, while 256 disables it.
void CStdDlg::EnableItem(int id, int flag)
{
    ::EnableWindow(::GetDlgItem(m_hWnd, id), (flag & 0xFF) != 0 ? TRUE : FALSE);
}

void CStdDlg::ShowItem(int id)
{
    ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_SHOW);
}

void CStdDlg::HideItem(int id)
{
    ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
}

void CStdDlg::SetItemFocus(int id)
{
    ::SetFocus(::GetDlgItem(m_hWnd, id));
}

void CStdDlg::FocusItemSelectAll(int id)
{
    SetItemFocus(id);
    ::SendMessage(::GetDlgItem(m_hWnd, id), EM_SETSEL, 0, static_cast<LPARAM>(-1));
}

// Gives the control's rectangle in the dialog's client coordinates. For an id without a control it
// stays empty, so a hit test against it fails.
void CStdDlg::GetItemRect(int id, RECT* rect) const
{
    *rect = RECT {};
    HWND item = ::GetDlgItem(m_hWnd, id);
    if (item == nullptr)
        return;
    ::GetWindowRect(item, rect);
    POINT corners[2] = { { rect->left, rect->top }, { rect->right, rect->bottom } };
    ::ScreenToClient(m_hWnd, &corners[0]);
    ::ScreenToClient(m_hWnd, &corners[1]);
    *rect = RECT { corners[0].x, corners[0].y, corners[1].x, corners[1].y };
}

// Takes client coordinates, as GetItemRect gives them, and asks for no repaint.
void CStdDlg::MoveItem(int id, const RECT& rect)
{
    ::MoveWindow(::GetDlgItem(m_hWnd, id), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
}

// maxLength leaves out the terminator, so the buffer must hold one byte more: 8 for an array of 9.
void CStdDlg::GetItemText(int id, char* buffer, int maxLength) const
{
    GetDlgItemText(id, buffer, maxLength + 1);
}

void CStdDlg::SetItemText(int id, const char* text)
{
    SetDlgItemText(id, text);
}

// The guard is put back to what it was, not simply cleared, because the call may come from inside
// a hit that still needs it.
void CStdDlg::SetItemTextQuietly(int id, const char* text)
{
    const bool was = m_inItemHit;
    m_inItemHit = true;
    SetDlgItemText(id, text);
    m_inItemHit = was;
}

int CStdDlg::GetItemInt(int id, BOOL* success, BOOL isSigned) const
{
    return static_cast<int>(GetDlgItemInt(id, success, isSigned));
}

void CStdDlg::SetItemInt(int id, int value)
{
    SetDlgItemInt(id, static_cast<UINT>(value), TRUE);
}

int CStdDlg::GetItemPitch(int id) const
{
    char text[9] = {};
    GetItemText(id, text, 8);
    return ParsePitchName(text, StdDlgPitchStyle());
}

// A negative pitch empties the field. Names are written in the style of the preferences, the same
// one GetItemPitch reads them in.
void CStdDlg::SetItemPitch(int id, int pitch)
{
    std::string name;
    if (pitch >= 0)
        FormatPitchWithOctave(pitch, 0, StdDlgPitchStyle(), name);
    SetItemText(id, name.c_str());
}

/// Numeric fields

CDlgEdit* CStdDlg::FindField(int id) const
{
    const int index = FindItemValue(id);
    return index >= 0 ? m_fields[static_cast<size_t>(index)] : nullptr;
}

int CStdDlg::FindItemValue(int id) const
{
    for (int i = 0; i < m_fieldCount; ++i)
        if (m_fields[static_cast<size_t>(i)] != nullptr && m_fields[static_cast<size_t>(i)]->m_id == id)
            return i;
    return -1;
}

// The first call for an id makes its field object and subclasses the control; later calls only
// change kind and limits. Once kMaxFields objects exist a further id still gets its text but no
// limits, and GetItemValue then reads it as a plain number. The value itself is not clamped here.
void CStdDlg::SetItemValue(int id, int16_t kind, int16_t value, int16_t min, int16_t max, BOOL blankAtMin)
{
    CDlgEdit* field = FindField(id);
    if (field == nullptr && m_fieldCount < kMaxFields) {
        field = new CDlgEdit(this, static_cast<int16_t>(id));
        m_fields[static_cast<size_t>(m_fieldCount++)] = field;
        if (HWND control = ::GetDlgItem(m_hWnd, id))
            field->SubclassWindow(control);
    }
    // Stored ahead of the text, because the change notice the text raises may make the dialog read
    // the value back under these limits.
    if (field != nullptr) {
        field->m_kind = kind;
        field->m_min = min;
        field->m_max = max;
        field->m_blankAtMin = blankAtMin ? 1 : 0;
    }
    if (blankAtMin && value == min) {
        SetItemText(id, "");
        return;
    }
    char text[kFieldTextSize] = {};
    switch (kind) {
    case kPitchField:
        SetItemPitch(id, value);
        return;
    case kTenthsField:
    case kHundredthsField:
        // The sign is written once before the magnitude: -15 in tenths is "-1.5".
        FormatFixedPoint(value, kind == kTenthsField ? 1 : 2, text, sizeof text);
        break;
    default:
        std::snprintf(text, sizeof text, "%d", value);
        break;
    }
    SetItemText(id, text);
}

// Reads the text by the field's kind and clamps it to the field's limits. In a plain field from 1
// to 99, "150" gives 99 and letters give 1, so a dialog that must reject bad input has to look at
// the text itself, as CRepeatDlg does.
int16_t CStdDlg::GetItemValue(int id)
{
    char text[kFieldTextSize] = {};
    GetItemText(id, text, kFieldTextSize - 1);
    CDlgEdit* field = FindField(id);
    if (field == nullptr)
        return static_cast<int16_t>(std::atoi(text));
    // The reverse of blankAtMin in SetItemValue: an empty field stands for the minimum.
    if (field->m_blankAtMin && text[0] == 0)
        return field->m_min;
    int32_t value = 0;
    switch (field->m_kind) {
    case kTenthsField:
    case kHundredthsField:
        // A lone point is a fraction being typed; it is completed quietly so that the correction
        // is no new hit.
        if (std::strcmp(text, ".") == 0)
            SetItemTextQuietly(id, "0.");
        value = ParseFixedPoint(text, field->m_kind == kTenthsField ? 1 : 2);
        break;
    case kPitchField:
        value = ParsePitchName(text, StdDlgPitchStyle());
        break;
    default:
        value = std::atoi(text);
        break;
    }
    return StdDlgClamp16(value, field->m_min, field->m_max);
}

// The value is already clamped to the field's own limits, so the test is useful only for bounds
// narrower than those.
BOOL CStdDlg::IsItemValueOutside(int id, int16_t low, int16_t high)
{
    const int16_t value = GetItemValue(id);
    return value < low || value > high ? TRUE : FALSE;
}

void CStdDlg::SetItemMeasure(int id, int32_t twips, int32_t minTwips, int32_t maxTwips)
{
    SetItemValue(id, kHundredthsField, static_cast<int16_t>(TwipsToMeasure(twips)),
                 static_cast<int16_t>(TwipsToMeasure(minTwips)), static_cast<int16_t>(TwipsToMeasure(maxTwips)), FALSE);
}

// The estimate is moved a twip at a time until it converts back to exactly the number shown. The
// result may differ slightly from the twips once set, since several twips can share one shown
// value, but it displays the same.
int32_t CStdDlg::GetItemMeasure(int id)
{
    const int32_t shown = GetItemValue(id);
    int32_t twips = EstimateTwipsFromMeasure(shown);
    while (TwipsToMeasure(twips) < shown)
        ++twips;
    while (TwipsToMeasure(twips) > shown)
        --twips;
    return twips;
}

// Lets a drag change the field's value and tells whether it moved. The running edit is ended first
// because the new editor replaces the old one, which is destroyed with that assignment. The editor
// stays owned by the dialog and active after Track returns.
BOOL CStdDlg::TrackItemValue(int id, int16_t kind, int16_t min, int16_t max, BOOL blankAtMin)
{
    EndNumericEdit();
    RECT rect {};
    GetItemRect(id, &rect);
    const int16_t value = kind == kPitchField ? static_cast<int16_t>(GetItemPitch(id)) : GetItemValue(id);
    m_fieldEditor = std::make_unique<CEditNumeric>(this, static_cast<int16_t>(id));
    CEditNumeric& editor = *m_fieldEditor;
    editor.Init(value, min, max, rect, blankAtMin ? "" : nullptr);
    editor.m_pitchNames = kind == kPitchField;
    editor.m_doubling = kind == kDoublingField;
    editor.m_decimals = kind == kTenthsField ? 1 : kind == kHundredthsField ? 2 : 0;
    m_activeNumeric = &editor;
    // The field's text follows the drag without each step counting as an item hit.
    const bool was = m_inItemHit;
    m_inItemHit = true;
    editor.Track();
    m_inItemHit = was;
    return editor.m_moved ? TRUE : FALSE;
}

// Tells a click from a vertical drag. The press is held in an inner block so that it is let go
// before either the base class or the drag takes over the mouse.
void CDlgEdit::OnLButtonDown(UINT flags, CPoint point)
{
    ReadModifierKeys(flags);
    m_dialog->EndNumericEdit();
    bool vertical = false;
    {
        // The first move of the press decides, in the order the mouse messages came; a release stays for the
        // field, which then takes the click.
        CHeldPress press(nullptr, true);
        const POINT start = press.Start();
        POINT now {};
        while (press.Next(&now)) {
            // A sideways movement first leaves the click to the field (caret and selection).
            if (now.x != start.x)
                break;
            if (now.y != start.y) {
                vertical = true;
                break;
            }
        }
    }
    if (!vertical) {
        CWnd::OnLButtonDown(flags, point);
        return;
    }
    SetCapture();
    const BOOL moved = m_dialog->TrackItemValue(m_id, m_kind, m_min, m_max, m_blankAtMin);
    ::ReleaseCapture();
    m_dialog->m_resultCode = m_id;
    // The steps of the drag raised no hits, so one is reported at the end, and only for a changed
    // value. OnItemHit is called directly because HitItem would end the editor just used.
    if (moved) {
        DialogDrawScope scope(m_dialog);
        m_dialog->OnItemHit(m_id);
    }
}

/// Combo boxes and fonts

int CStdDlg::GetComboSel(int id) const
{
    return static_cast<int>(SendDlgItemMessage(id, CB_GETCURSEL));
}

void CStdDlg::SetComboSel(int id, int index)
{
    SendDlgItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(index));
}

void CStdDlg::ClearCombo(int id)
{
    SendDlgItemMessage(id, CB_RESETCONTENT);
}

void CStdDlg::AddComboString(int id, const char* text)
{
    SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// The message that fetches the text knows no buffer size, so the length is asked for first. A bad
// index or a text that does not fit gives an empty string: with 64 bytes, 63 characters fit and 64
// do not.
void CStdDlg::GetComboString(int id, int index, char* buffer, int size) const
{
    if (buffer == nullptr || size <= 0)
        return;
    buffer[0] = 0;
    const LRESULT length = SendDlgItemMessage(id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
    if (length < 0 || length >= size)
        return;
    SendDlgItemMessage(id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
}

void CStdDlg::DeleteComboString(int id, int index)
{
    if (index == -1)
        ClearCombo(id);
    else
        SendDlgItemMessage(id, CB_DELETESTRING, static_cast<WPARAM>(index));
}

// Sets how far the list drops, since a combo box's height includes its open list. A given
// rectangle is used as it is; a box with exactly one entry is left alone.
void CStdDlg::FitComboDropDown(int id, const RECT* rect)
{
    if (SendDlgItemMessage(id, CB_GETCOUNT) == 1)
        return;
    if (rect != nullptr) {
        MoveItem(id, *rect);
        return;
    }
    RECT box {};
    GetItemRect(id, &box);
    const int count = static_cast<int>(SendDlgItemMessage(id, CB_GETCOUNT));
    const int itemHeight = static_cast<int>(SendDlgItemMessage(id, CB_GETITEMHEIGHT, 0));
    const int fieldHeight = static_cast<int>(SendDlgItemMessage(id, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)));
    // With a field 16 high, items 14 high and 5 entries, the height is 16 + 18 * 5 = 106.
    box.bottom = box.top + fieldHeight + (itemHeight + 4) * count;
    POINT bottom { box.left, box.bottom };
    ::ClientToScreen(m_hWnd, &bottom);
    const int limit = GetSystemMetrics(SM_CYFULLSCREEN);
    // Rows are taken off until the list ends on the screen. The screen and client bottoms shrink
    // together, and the box never loses its whole height.
    while (itemHeight > 0 && bottom.y > limit && box.bottom - itemHeight > box.top) {
        bottom.y -= itemHeight;
        box.bottom -= itemHeight;
    }
    MoveItem(id, box);
}

void CStdDlg::FillFontCombo(int id)
{
    ClearCombo(id);
    char name[64];
    for (int i = 0; i < GetAppFontCount(); ++i)
        AddComboString(id, GetAppFontName(i, name, sizeof name));
}

// Goes from the row's text to the font table, not by row number, so the answer holds even if the
// list is in another order. No selection gives -1.
int CStdDlg::GetComboFont(int id) const
{
    const int index = GetComboSel(id);
    if (index < 0)
        return -1;
    char name[64];
    GetComboString(id, index, name, sizeof name);
    return FindAppFont(name, true);
}

void CStdDlg::SelectComboFont(int id, int fontIndex)
{
    char name[64];
    GetAppFontName(fontIndex, name, sizeof name);
    // The search covers the whole list; a name not found comes back as -1, which clears the
    // selection.
    const LRESULT at =
        SendDlgItemMessage(id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    SetComboSel(id, static_cast<int>(at));
}

int CStdDlg::GetComboFontSize(int id) const
{
    const int index = GetComboSel(id);
    if (index < 0)
        return 0;
    char text[16];
    GetComboString(id, index, text, sizeof text);
    // Sizes below 6, and text that is no number, count as 6; 0 is returned only for no selection.
    return std::max(6, std::atoi(text));
}

// A size missing from the list leaves the selection as it was.
void CStdDlg::SelectComboFontSize(int id, int size)
{
    const int count = static_cast<int>(SendDlgItemMessage(id, CB_GETCOUNT));
    for (int i = 0; i < count; ++i) {
        char text[16];
        GetComboString(id, i, text, sizeof text);
        if (std::atoi(text) == size) {
            SetComboSel(id, i);
            return;
        }
    }
}

// No selection counts as style 0.
int CStdDlg::GetComboFontStyle(int id) const
{
    return std::max(0, GetComboSel(id));
}

void CStdDlg::SelectComboFontStyle(int id, int style)
{
    if (style >= 0 && style <= 3)
        SetComboSel(id, style);
}

BOOL CStdDlg::ChooseFont(FontSpec& font)
{
    return ChooseFontSpec(font) ? TRUE : FALSE;
}

/// User items

void CStdDlg::AddUserItem(int id, BOOL whiteFill)
{
    // An id is entered once and its first fill setting stands, so InitUserList and AttachScrollBar
    // may both add the same list.
    for (int i = 0; i < m_userItemCount; ++i)
        if (m_userItems[static_cast<size_t>(i)].id == id)
            return;
    // Beyond the limit an item is left out, and is then neither drawn nor hit through the table.
    if (m_userItemCount >= kMaxUserItems)
        return;
    m_userItems[static_cast<size_t>(m_userItemCount++)] =
        UserItem { static_cast<int16_t>(id), static_cast<int16_t>(whiteFill ? 1 : 0) };
}

// The shape of the bar in the template tells its direction: wider than high goes below the list,
// anything else to its right. Only the thickness comes from the system; the length follows the
// list.
void CStdDlg::AttachScrollBar(int listId, int scrollBarId, int inset)
{
    RECT list {};
    RECT bar {};
    GetItemRect(listId, &list);
    GetItemRect(scrollBarId, &bar);
    RECT placed {};
    if (bar.right - bar.left > bar.bottom - bar.top) {
        placed = RECT { list.left, list.bottom + 1, list.right, list.bottom + 1 + GetSystemMetrics(SM_CYHSCROLL) };
    } else {
        placed = RECT { list.right + 1, list.top, list.right + 1 + GetSystemMetrics(SM_CXVSCROLL), list.bottom + 1 };
    }
    // An inset of 3 moves the top up by 2, an inset of 1 leaves it; either way the bottom comes up
    // by 1.
    if (inset != 0) {
        placed.top += 1 - inset;
        placed.bottom -= 1;
    }
    MoveItem(scrollBarId, placed);
    AddUserItem(listId, TRUE);
}

// The list is moved before the bar is attached, because AttachScrollBar places the bar by the
// list's rectangle.
void CStdDlg::InitUserList(const UserListDescriptor& list, int inset)
{
    AddUserItem(list.controlId, TRUE);
    MoveItem(list.controlId, list.rect);
    if (list.scrollBarId != 0) {
        AttachScrollBar(list.controlId, list.scrollBarId, inset);
        // The last position is the top row that still fills the list: 20 rows with 8 visible give
        // 0 to 12, and a list that fits gives 0 to 0.
        SetScrollRange(list.scrollBarId, 0, static_cast<int16_t>(std::max(0, list.rowCount - list.visibleRows)));
        SetScrollPos(list.scrollBarId, list.topRow);
    }
}

void CStdDlg::DrawTextBox(int id, int style, const char* text)
{
    DialogDrawScope scope(this);
    RECT box {};
    GetItemRect(id, &box);
    DrawEdgeRect(box, false);
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return;
    RECT inner = box;
    ::InflateRect(&inner, -2, -2);
    artist->FillRectColor(inner, kStdDlgBoxFill);
    // Pushed here and popped at the end, so the label font and style do not reach later drawing.
    artist->PushFont();
    artist->SelectLabelFont();
    artist->SetFontStyle(style);
    // The text is shortened in place, so it works on a copy: null becomes empty and anything past
    // 255 bytes is cut. The width allows 2 units of margin on each side.
    char shown[256];
    std::snprintf(shown, sizeof shown, "%s", text != nullptr ? text : "");
    EllipsizeText(shown, sizeof shown, box.right - box.left - 4);
    artist->DrawTextLeft(box.left + 2, box.bottom - 3, shown);
    artist->PopFont();
}
