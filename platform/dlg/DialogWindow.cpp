/*
 * Creates dialog windows from templates and gives them their standard behaviour: default button,
 * focus, mnemonics and keyboard. CreateDialogIndirectParam makes the window, DialogClassProc
 * stores its DialogState during WM_NCCREATE, and FinishDialogCreation then adds the controls and
 * sends WM_INITDIALOG. After that each message goes first to the dialog's own procedure and, if
 * that answers zero, to DefDlgProc. A message loop passes its messages through IsDialogMessage.
 * Window procedures may destroy a dialog at almost any call, so state is looked up by handle and
 * again after such calls.
 */
#include "platform/dlg/DialogWindow.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/commdlg/MessageBox.h"
#include "platform/core/Ansi.h"
#include "platform/core/MulDiv.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CEdit.h"
#include "platform/dlg/CListBox.h"
#include "platform/dlg/ControlWindow.h"
#include "platform/gdi/CDC.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace {

// What the dialog manager keeps for each dialog window.
struct DialogState {
    // An own copy, because the one behind DialogCreateParams need not outlive the creating call.
    DialogTemplate dialogTemplate;
    DLGPROC proc { nullptr };
    LPARAM param { 0 };
    HFONT font { nullptr }; // owned
    // Pixel width and height of the dialog units, measured from font. The value here is what
    // remains when measuring fails.
    SIZE base { 6, 13 };
    // Id of the default button, 0 for none.
    int defId { 0 };
    // Control that gets the focus when the dialog itself receives it. It may have been destroyed
    // or disabled since, so it is checked on use.
    HWND savedFocus { nullptr };
    INT_PTR result { 0 };
    // Set by EndDialog, which leaves the window alive.
    bool ended { false };
    bool controlsMade { false };
};

// An entry lives from WM_NCCREATE to WM_NCDESTROY of its window. There is no lock, so this code
// belongs on the thread that runs the dialogs.
std::map<HWND, std::unique_ptr<DialogState>> g_dialogs;

// Null for a window that is no dialog or has been destroyed. The pointer dies with the window, so
// look it up again after running foreign code.
DialogState* StateOf(HWND hwnd)
{
    auto it = g_dialogs.find(hwnd);
    return it == g_dialogs.end() ? nullptr : it->second.get();
}

HFONT MakeDialogFont(int pointSize, const char* faceName)
{
    LOGFONT lf;
    // Points to pixels at 96 per inch: 8 points are 10.67, rounded to 11. The minus sign asks for
    // the height of the characters without the internal leading.
    lf.lfHeight = -MulDiv(std::max(1, pointSize), 96, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    AnsiCopyN(lf.lfFaceName, faceName && *faceName ? faceName : "MS Sans Serif", LF_FACESIZE);
    return CreateFontIndirect(&lf);
}

// Answers 6 by 13 when there is no font, no display context or no usable measure; width and height
// are replaced only together.
SIZE MeasureBaseUnits(HFONT font)
{
    SIZE base { 6, 13 };
    CDC dc;
    if (!font || !dc.CreateIC("DISPLAY", nullptr, nullptr, nullptr))
        return base;
    HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(font));
    TEXTMETRIC tm;
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const CSize extent = dc.GetTextExtent(letters, 52);
    if (dc.GetTextMetrics(&tm) && tm.tmHeight > 0 && extent.cx > 0) {
        // The average width of the letters, rounded, as the dialog units are defined.
        base.cx = (extent.cx / 26 + 1) / 2;
        base.cy = tm.tmHeight;
    }
    // The font must leave the context before the caller deletes it, as DialogBaseUnitsOf does
    // right away.
    dc.SelectObject(old);
    return base;
}

LRESULT DialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The first place where the handle and the creation parameters are both known. The dialog's
    // procedure is not called for this message; it is stored here and sees those that follow.
    if (message == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        const auto* params = cs ? static_cast<const DialogCreateParams*>(cs->lpCreateParams) : nullptr;
        auto state = std::make_unique<DialogState>();
        if (params && params->dialogTemplate) {
            state->dialogTemplate = *params->dialogTemplate;
            state->proc = params->proc;
            state->param = params->param;
        }
        const DialogTemplate& t = state->dialogTemplate;
        state->font = MakeDialogFont(t.pointSize, t.faceName.c_str());
        state->base = MeasureBaseUnits(state->font);
        // The first default push button of the template becomes the default; the test for 0 keeps
        // later ones from replacing it.
        for (const DialogItemTemplate& item : t.items)
            if (AnsiCompareNoCase(item.className, kButtonClassName) == 0 &&
                (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && state->defId == 0)
                state->defId = item.id;
        g_dialogs[hwnd] = std::move(state);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    if (DialogState* state = StateOf(hwnd); state && state->proc) {
        // A nonzero answer is taken as the result of the message. state must not be used after the
        // call, as the procedure may have destroyed the dialog; DefDlgProc looks it up afresh.
        if (INT_PTR handled = state->proc(hwnd, message, wParam, lParam))
            return handled;
    }
    return DefDlgProc(hwnd, message, wParam, lParam);
}

// The controls of a dialog in tab order; a child dialog that is a control parent (a property page) stands for its
// own controls.
void CollectItems(HWND parent, std::vector<HWND>& out)
{
    // Siblings come in z-order, which for controls made one after another is their order in the
    // template.
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const DWORD ex = static_cast<DWORD>(GetWindowLong(c, GWL_EXSTYLE));
        const DWORD style = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE));
        // A hidden or disabled page is listed as a single item instead, so its controls take no
        // part in tabbing, mnemonics or DeepDlgItem.
        if ((ex & WS_EX_CONTROLPARENT) && (style & WS_VISIBLE) && !(style & WS_DISABLED))
            CollectItems(c, out);
        else
            out.push_back(c);
    }
}

bool CanTakeFocus(HWND c)
{
    const DWORD style = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE));
    if (!(style & WS_VISIBLE) || (style & WS_DISABLED))
        return false;
    // Walks up through the child windows around the control and stops at the first top-level one
    // without testing it. That lets a control of a top-level dialog qualify while the dialog is
    // still hidden, as it is during FinishDialogCreation.
    for (HWND p = GetParent(c); p && (GetWindowLong(p, GWL_STYLE) & WS_CHILD); p = GetParent(p))
        if (!IsWindowVisible(p) || !IsWindowEnabled(p))
            return false;
    return true;
}

// Asks a control which keys it wants for itself. With msg the control can decide on that very key;
// without it, it tells its general nature, such as button or static. A null control answers 0.
UINT DialogCodeOf(HWND c, const MSG* msg = nullptr)
{
    return c ? static_cast<UINT>(SendMessage(c, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)))
             : 0;
}

// Moves the focus to a control as the keyboard interface does: an edit field gets its whole text selected.
void FocusItem(HWND item)
{
    if (!item)
        return;
    if (DialogCodeOf(item) & DLGC_HASSETSEL)
        SendMessage(item, EM_SETSEL, 0, -1);
    SetFocus(item);
}

// Finds a control by id also on shown child pages, unlike GetDlgItem, which looks at direct
// children. With duplicate ids the first in tab order is taken.
HWND DeepDlgItem(HWND dialog, int id)
{
    std::vector<HWND> items;
    CollectItems(dialog, items);
    for (HWND c : items)
        if (GetDlgCtrlID(c) == id)
            return c;
    return nullptr;
}

// The mnemonic character of a text ("&x"), 0 when it has none.
char MnemonicOf(const char* text)
{
    for (const char* p = text; *p; ++p) {
        if (*p != '&')
            continue;
        // "&&" shows a plain ampersand and is skipped as a pair: "R&&D &Find" gives 'F'. A single
        // '&' at the very end gives 0.
        if (p[1] == '&') {
            ++p;
            continue;
        }
        return p[1];
    }
    return 0;
}

// A mnemonic typed: a button is clicked, a label hands the focus to the control after it.
bool DoMnemonic(HWND dialog, char ch)
{
    // The search starts at the first control each time, so when two controls share a mnemonic the
    // second is not reached.
    std::vector<HWND> items;
    CollectItems(dialog, items);
    for (size_t i = 0; i < items.size(); ++i) {
        HWND c = items[i];
        if (!CanTakeFocus(c) && !(DialogCodeOf(c) & DLGC_STATIC))
            continue;
        char text[256] = {};
        GetWindowText(c, text, sizeof text);
        const char m = MnemonicOf(text);
        if (!m || AnsiToLower(m) != AnsiToLower(ch))
            continue;
        const UINT code = DialogCodeOf(c);
        if (code & DLGC_STATIC) {
            // Passes over further labels up to the next control that can take the focus: with
            // "&Name" before an edit field, 'n' lands in the field.
            for (size_t j = i + 1; j < items.size(); ++j) {
                if (CanTakeFocus(items[j]) && !(DialogCodeOf(items[j]) & DLGC_STATIC)) {
                    FocusItem(items[j]);
                    return true;
                }
            }
            // The character matched a label, so it counts as used even when no control follows.
            return true;
        }
        if (code & DLGC_BUTTON) {
            SetFocus(c);
            SendMessage(c, BM_CLICK, 0, 0);
        } else {
            FocusItem(c);
        }
        return true;
    }
    return false;
}

// Reports a button press to the dialog as WM_COMMAND. button may be null, so Enter and Escape
// still send their command in a dialog without such a button. A disabled button only beeps.
void PressButton(HWND dialog, int id, HWND button)
{
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

} // namespace

void RegisterDialogControlClasses()
{
    // Makes repeated calls cheap, so both creating functions can call this without knowing whether
    // the other did.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    WNDCLASS wc;
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DialogClassProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // The class brush can be a system color index plus one; the one is needed because color 0
    // would look like no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kDialogClassName;
    RegisterClass(&wc);
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterComboBoxClass();
    RegisterListBoxClass();
    RegisterScrollBarClass();
    RegisterSpinButtonClass();
    RegisterProgressClass();
    RegisterTreeViewClass();
    RegisterRichEditClass();
    RegisterTabControlClass();
}

// Gives the units of a font before any dialog window exists, which is when DialogWindowRect needs
// them. It measures as WM_NCCREATE does, so the frame and the controls use the same units. Results
// are kept per size and face, since each measuring creates a font and a display context.
SIZE DialogBaseUnitsOf(int pointSize, const char* faceName)
{
    static std::map<std::pair<int, std::string>, SIZE> cache;
    const auto key = std::make_pair(pointSize, AnsiToUtf8(faceName ? faceName : ""));
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    HFONT font = MakeDialogFont(pointSize, faceName);
    const SIZE base = MeasureBaseUnits(font);
    DeleteObject(font);
    return cache.emplace(key, base).first->second;
}

LONG GetDialogBaseUnits()
{
    const SIZE base = DialogBaseUnitsOf(8, "MS Sans Serif");
    return static_cast<LONG>(MAKELONG(base.cx, base.cy));
}

// Window rectangle in pixels for a template. With units of 6 by 13, a size of 200 by 80 becomes a
// client area of 300 by 130, to which the frame is added.
RECT DialogWindowRect(const DialogTemplate& t, HWND parent)
{
    const SIZE base = DialogBaseUnitsOf(t.pointSize, t.faceName.c_str());
    RECT r { 0, 0, MulDiv(t.cx, base.cx, 4), MulDiv(t.cy, base.cy, 8) };
    AdjustWindowRectEx(&r, t.style, FALSE, t.exStyle);
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    POINT at { MulDiv(t.x, base.cx, 4), MulDiv(t.y, base.cy, 8) };
    // A child's position is relative to its parent's client area already, so it is neither
    // centered nor moved to the screen.
    if (t.style & WS_CHILD)
        return RECT { at.x, at.y, at.x + width, at.y + height };
    if (t.style & DS_CENTER) {
        RECT area;
        if (parent && IsWindowVisible(parent))
            GetWindowRect(parent, &area);
        else
            SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
        // Half of the space left over: an area from 0 to 1000 and a width of 300 put the left edge
        // at 350.
        at.x = (area.left + area.right - width) / 2;
        at.y = (area.top + area.bottom - height) / 2;
    } else if (parent && !(t.style & DS_ABSALIGN)) {
        // Without DS_ABSALIGN the template's position counts from the parent's client area. With
        // it, or without a parent, it is a screen position.
        ClientToScreen(parent, &at);
    }
    return RECT { at.x, at.y, at.x + width, at.y + height };
}

// Makes the controls and initializes the dialog, once per window; a second call answers FALSE.
// FALSE also means that a control could not be made or that the dialog was destroyed on the way,
// so the caller must test the handle before destroying it.
BOOL FinishDialogCreation(HWND dialog)
{
    DialogState* state = StateOf(dialog);
    if (!state || state->controlsMade)
        return FALSE;
    state->controlsMade = true;
    RegisterDialogControlClasses();
    // A copy, since creating controls runs window procedures that may destroy the dialog and its
    // state while this loop is still reading the items.
    const DialogTemplate t = state->dialogTemplate;
    const HFONT font = state->font;
    for (const DialogItemTemplate& item : t.items) {
        RECT r { item.x, item.y, item.x + item.cx, item.y + item.cy };
        // Converts the edges, not the size, so neighbours that touch in the template also touch in
        // pixels. With a unit height of 13, y 1 and height 1 give edges 2 and 3, one pixel, where
        // the height alone would round to 2.
        MapDialogRect(dialog, &r);
        // The menu argument carries a child's id as 16 bits, so -1 becomes 0xFFFF. WS_CHILD is
        // added because a template built in code may lack it.
        HWND c = CreateWindowEx(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD, r.left,
                                r.top, r.right - r.left, r.bottom - r.top, dialog,
                                reinterpret_cast<HMENU>(static_cast<uintptr_t>(static_cast<WORD>(item.id))), nullptr,
                                nullptr);
        // Must come before the test of c: once the dialog is gone, DS_NOFAILCREATE must not let
        // the loop continue.
        if (!IsWindow(dialog))
            return FALSE;
        if (!c) {
            if (t.style & DS_NOFAILCREATE)
                continue;
            return FALSE;
        }
        // The controls share the dialog's font, which is deleted only in WM_NCDESTROY, after the
        // child windows are gone.
        SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        const bool combo = AnsiCompareNoCase(item.className, kComboBoxClassName) == 0;
        const bool list = AnsiCompareNoCase(item.className, kListBoxClassName) == 0;
        for (const std::string& entry : item.entries)
            if (combo || list)
                SendMessage(c, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
    // Sent only now, with all controls made and filled, so the procedure can reach them by id.
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    const LRESULT setFocus = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first),
                                         StateOf(dialog) ? StateOf(dialog)->param : 0);
    // The procedure may have destroyed the dialog during WM_INITDIALOG, so the old pointer is not
    // reused.
    state = StateOf(dialog);
    if (!state)
        return FALSE;
    if (setFocus && first) {
        if (IsWindowVisible(dialog))
            FocusItem(first);
        else
            state->savedFocus = first;
    } else if (HWND focus = GetFocus(); focus && IsChild(dialog, focus)) {
        state->savedFocus = focus;
    }
    // WS_VISIBLE was held back at creation so that the dialog appears only when it is complete.
    if (t.style & WS_VISIBLE)
        ShowWindow(dialog, SW_SHOW);
    return IsWindow(dialog);
}

HWND CreateDialogIndirectParam(LPVOID, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param)
{
    RegisterDialogControlClasses();
    // Lives on the stack and is read only during CreateWindowEx, where WM_NCCREATE copies it.
    DialogCreateParams params { &t, proc, param };
    const RECT r = DialogWindowRect(t, parent);
    HWND dialog = CreateWindowEx(t.exStyle, kDialogClassName, t.caption.c_str(), t.style & ~WS_VISIBLE, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, parent, nullptr, nullptr, &params);
    if (!dialog)
        return nullptr;
    if (!FinishDialogCreation(dialog)) {
        if (IsWindow(dialog))
            DestroyWindow(dialog);
        return nullptr;
    }
    return dialog;
}

// Answers null when no template of that name is registered, as well as when the creation fails.
HWND CreateDialogParam(LPVOID instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param)
{
    std::optional<DialogTemplate> t = FindDialogTemplate(templateName);
    return t ? CreateDialogIndirectParam(instance, *t, parent, proc, param) : nullptr;
}

// Marks the dialog as finished but neither hides nor destroys it; the loop running it sees this
// through IsDialogEnded. A later call replaces the result.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    DialogState* state = StateOf(dialog);
    if (!state)
        return FALSE;
    state->result = result;
    state->ended = true;
    // Wake a loop waiting for the user.
    PostMessage(dialog, WM_NULL, 0, 0);
    return TRUE;
}

BOOL IsDialogEnded(HWND dialog)
{
    DialogState* state = StateOf(dialog);
    return state && state->ended;
}

// The result goes with the window's state, so read it before the dialog is destroyed. Afterwards
// the answer is 0, like a true result of 0.
INT_PTR GetDialogResult(HWND dialog)
{
    DialogState* state = StateOf(dialog);
    return state ? state->result : 0;
}

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogState* state = StateOf(dialog);
    switch (message) {
    case WM_CLOSE: {
        // The close box is Cancel.
        HWND cancel = DeepDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        // Posts the command instead of destroying the window, so the dialog's procedure decides
        // what closing means. It is sent even when there is no Cancel button, with a null control.
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_GETFONT:
        return state ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_INITDIALOG:
        return TRUE;
    case DM_GETDEFID:
        // The id is in the low word and DC_HASDEFID in the high word, so an answer of 0 means that
        // there is no default button.
        return state && state->defId ? static_cast<LRESULT>(MAKELONG(state->defId, DC_HASDEFID)) : 0;
    case DM_SETDEFID: {
        if (!state)
            return FALSE;
        const int id = static_cast<int>(wParam);
        // Only plain push buttons change their look; a check box or owner-drawn button keeps its
        // type. defId is stored last because the old button is found through it.
        if (HWND old = DeepDlgItem(dialog, state->defId);
            old && id != state->defId && (GetWindowLong(old, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (HWND now = DeepDlgItem(dialog, id); now && (GetWindowLong(now, GWL_STYLE) & BS_TYPEMASK) == BS_PUSHBUTTON)
            SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        state->defId = id;
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        HWND target = nullptr;
        // A nonzero low word of lParam makes wParam the control to go to; otherwise wParam is a
        // direction, nonzero for backwards.
        if (LOWORD(static_cast<DWORD>(lParam)))
            target = reinterpret_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        FocusItem(target);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(static_cast<DWORD>(wParam)) == WA_INACTIVE) {
            // Remembers the control for the next activation, when DefWindowProc gives the focus to
            // the dialog and WM_SETFOCUS passes it on.
            if (HWND focus = GetFocus(); state && focus && IsChild(dialog, focus))
                state->savedFocus = focus;
            return 0;
        }
        return DefWindowProc(dialog, message, wParam, lParam);
    case WM_SETFOCUS: {
        // The dialog keeps the focus itself only if no control can take it. IsWindow comes first,
        // as the saved handle may belong to a destroyed control.
        HWND target = state && IsWindow(state->savedFocus) && IsChild(dialog, state->savedFocus) &&
                              CanTakeFocus(state->savedFocus)
                          ? state->savedFocus
                          : GetNextDlgTabItem(dialog, nullptr, FALSE);
        if (target)
            FocusItem(target);
        return 0;
    }
    // The last message of the window. state points to freed memory after the erase and must not be
    // used below.
    case WM_NCDESTROY: {
        auto it = g_dialogs.find(dialog);
        if (it != g_dialogs.end()) {
            DeleteObject(it->second->font);
            g_dialogs.erase(it);
        }
        return DefWindowProc(dialog, message, wParam, lParam);
    }
    default:
        return DefWindowProc(dialog, message, wParam, lParam);
    }
}

// Uses the units measured for this dialog's own font. For a window that is no dialog it answers
// FALSE and leaves the rectangle alone.
BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    DialogState* state = StateOf(dialog);
    if (!state || !rect)
        return FALSE;
    rect->left = MulDiv(rect->left, state->base.cx, 4);
    rect->right = MulDiv(rect->right, state->base.cx, 4);
    rect->top = MulDiv(rect->top, state->base.cy, 8);
    rect->bottom = MulDiv(rect->bottom, state->base.cy, 8);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> items;
    CollectItems(dialog, items);
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](HWND c) {
                                   // The starting control stays in the list even if it is no tab
                                   // stop, such as a radio button with the focus. Its place is
                                   // needed to find its neighbours.
                                   return c != control &&
                                          (!CanTakeFocus(c) || !(GetWindowLong(c, GWL_STYLE) & WS_TABSTOP));
                               }),
                items.end());
    if (items.empty())
        return nullptr;
    auto it = std::find(items.begin(), items.end(), control);
    // A null or unknown control starts the round: the first tab stop forwards, the last one
    // backwards.
    if (it == items.end())
        return previous ? items.back() : items.front();
    const size_t n = items.size();
    const size_t at = static_cast<size_t>(it - items.begin());
    // Wraps at both ends: of 3 items, forwards from 2 gives 0 and backwards from 0 gives (0 + 3 -
    // 1) % 3 = 2. Adding n keeps the unsigned index from going below zero. A lone control is its
    // own neighbour.
    HWND next = items[previous ? (at + n - 1) % n : (at + 1) % n];
    return next;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> items;
    CollectItems(dialog, items);
    auto it = std::find(items.begin(), items.end(), control);
    if (it == items.end())
        return nullptr;
    // The group: from the item with WS_GROUP at or before the control up to the next one.
    size_t first = static_cast<size_t>(it - items.begin());
    while (first > 0 && !(GetWindowLong(items[first], GWL_STYLE) & WS_GROUP))
        --first;
    // Starts behind the control, so that its own WS_GROUP does not end the group it opens.
    size_t last = static_cast<size_t>(it - items.begin()) + 1;
    while (last < items.size() && !(GetWindowLong(items[last], GWL_STYLE) & WS_GROUP))
        ++last;
    const size_t n = last - first;
    const size_t at = static_cast<size_t>(it - items.begin()) - first;
    // Goes round inside the group: in A, B, C with a new group at D, the control after C is A and
    // the one before A is C. Members that cannot take the focus are passed over, and if no other
    // can, the control itself is the answer.
    for (size_t step = 1; step < n; ++step) {
        HWND c = items[first + (previous ? (at + n - step) % n : (at + step) % n)];
        if (CanTakeFocus(c))
            return c;
    }
    return control;
}

// Handles one message of a loop for the dialog. TRUE means that it is dealt with, by the keyboard
// interface or by dispatching it here, so the caller must not dispatch it again; FALSE means that
// it belongs to another window. Keys go to the focused control when its dialog code claims them.
// The branches return right after a click or command, as that may have destroyed the dialog.
BOOL IsDialogMessage(HWND dialog, LPMSG msg)
{
    if (!msg || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    const UINT code = key ? DialogCodeOf(msg->hwnd, msg) : 0;
    if (key && !(code & DLGC_WANTMESSAGE)) {
        const bool fromControl = msg->hwnd != dialog;
        if (msg->message == WM_KEYDOWN) {
            switch (msg->wParam) {
            case VK_TAB:
                if (!(code & DLGC_WANTTAB)) {
                    const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
                    FocusItem(GetNextDlgTabItem(dialog, fromControl ? msg->hwnd : nullptr, back));
                    return TRUE;
                }
                break;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
                if (fromControl && !(code & DLGC_WANTARROWS)) {
                    const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                    HWND next = GetNextDlgGroupItem(dialog, msg->hwnd, back);
                    // In a group of one the neighbour is the control itself, and clicking it again
                    // would repeat its action.
                    if (next && next != msg->hwnd) {
                        SetFocus(next);
                        if (DialogCodeOf(next) & DLGC_RADIOBUTTON)
                            SendMessage(next, BM_CLICK, 0, 0);
                    }
                    return TRUE;
                }
                break;
            case VK_RETURN: {
                if (code & DLGC_WANTALLKEYS)
                    break;
                // A push button with the focus is pressed by Enter itself, ahead of the default
                // button.
                if (fromControl && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                    PressButton(dialog, GetDlgCtrlID(msg->hwnd), msg->hwnd);
                    return TRUE;
                }
                const LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
                // Without a default button Enter counts as OK, whether or not the dialog has a
                // button of that id.
                const int id = HIWORD(static_cast<DWORD>(def)) == DC_HASDEFID ? LOWORD(static_cast<DWORD>(def)) : IDOK;
                PressButton(dialog, id, DeepDlgItem(dialog, id));
                return TRUE;
            }
            case VK_ESCAPE:
                if (code & DLGC_WANTALLKEYS)
                    break;
                PressButton(dialog, IDCANCEL, DeepDlgItem(dialog, IDCANCEL));
                return TRUE;
            default:
                break;
            }
        } else if (msg->message == WM_SYSCHAR || !(code & DLGC_WANTCHARS)) {
            const char ch = static_cast<char>(msg->wParam);
            // Leaves out blank and control characters such as Enter and Tab. The unsigned compare
            // keeps accented letters above 127 as possible mnemonics.
            if (static_cast<unsigned char>(ch) > ' ' && DoMnemonic(dialog, ch))
                return TRUE;
        }
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// Answers 0 for a missing control, which cannot be told from a control's own answer of 0.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessage(item, message, wParam, lParam) : 0;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // Leaves an empty string rather than old buffer content when the control is missing.
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowText(item, buffer, size));
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowText(item, text) : FALSE;
}

// Reads the field as a whole number with blanks allowed around it. "12a", "1,000", an empty field
// and an overflow all give 0 with translated FALSE, so translated is the only way to tell them
// from a real 0.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE;
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return 0;
    char text[64] = {};
    GetWindowText(item, text, sizeof text);
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    // In unsigned mode a sign is no digit, so "-5" fails below.
    if (isSigned && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return 0;
    uint64_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        // Tested after each digit, so value stays far below the 64-bit limit however long the text
        // is.
        if (value > 0xFFFFFFFFull)
            return 0;
        ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p)
        return 0;
    // The negative range reaches one further: -2147483648 passes and 2147483648 does not.
    if (isSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return 0;
    if (translated)
        *translated = TRUE;
    // A negative value comes back as its 32-bit pattern: "-5" gives 0xFFFFFFFB, and the caller
    // casts it to int.
    return negative ? static_cast<UINT>(-static_cast<int64_t>(value)) : static_cast<UINT>(value);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // The same bits print differently: 0xFFFFFFFF is "-1" when signed and "4294967295" otherwise.
    const std::string text =
        isSigned ? std::to_string(static_cast<int32_t>(value)) : std::to_string(static_cast<uint32_t>(value));
    return SetDlgItemText(dialog, id, text.c_str());
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return FALSE;
    SendMessage(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    // A missing control reads as 0, which is BST_UNCHECKED.
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

// Checks one button of the ids first to last, both included, and clears the others. The ids must
// be consecutive; gaps are skipped, and a check outside the range clears them all.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    for (int id = first; id <= last; ++id)
        CheckDlgButton(dialog, id, id == check ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}
