/*
 * Runs dialogs built from templates, modal or modeless, and moves values between their controls
 * and C++ members. DoModal blocks the owner, creates the window, runs the message loop until
 * EndDialog stores a result, then gives the owner back and destroys the window. UpdateData drives
 * the exchange in both directions through DoDataExchange; a refused value travels as a user
 * exception and rolls the members back. While a modal loop is idle, scripted input or a
 * process-wide responder can answer in place of a user.
 */
#include "platform/dlg/CDialog.h"

#include <mutex>
#include <string>
#include <vector>

#include "platform/commdlg/GuiHost.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CEdit.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ScriptedInput.h"
#include "platform/win/Window.h"

namespace {

// Held only while the responder is copied or swapped, not while it runs, so a responder may itself
// install another one.
std::mutex g_dialogResponderLock;
DialogResponder g_dialogResponder;

// A responder that leaves the dialog open this many times running is not going to answer it.
constexpr int kMaxTurns = 200;

DialogResponder CurrentResponder()
{
    std::lock_guard<std::mutex> lock(g_dialogResponderLock);
    return g_dialogResponder;
}

} // namespace

DialogResponder SetDialogResponder(DialogResponder responder)
{
    std::lock_guard<std::mutex> lock(g_dialogResponderLock);
    // After the swap the parameter holds the previous responder, which the caller can keep and put
    // back later.
    std::swap(g_dialogResponder, responder);
    return responder;
}

void PressDialogButton(HWND dialog, int id)
{
    // An existing button is clicked, so that its own click handling runs too. Without one, the
    // dialog gets the command directly, which lets a test send IDCANCEL to a dialog that has no
    // such button.
    HWND button = GetDlgItem(dialog, id);
    if (button)
        SendMessage(button, BM_CLICK, 0, 0);
    else
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// ---------------------------------------------------------------------------------------------------------
// Data exchange

HWND CDataExchange::PrepareCtrl(int id)
{
    HWND control = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
    // Remembered even when null: Fail uses the control prepared last to decide where the focus
    // goes.
    m_hWndLastControl = control;
    m_bEditLastControl = false;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND control = PrepareCtrl(id);
    // Has to follow PrepareCtrl, which clears the flag.
    m_bEditLastControl = true;
    return control;
}

void CDataExchange::Fail()
{
    // Focus moves only when reading from the controls. For an edit control the range 0 to -1
    // selects the whole text, so that typing replaces the refused value.
    if (m_bSaveAndValidate && m_hWndLastControl && IsWindow(m_hWndLastControl)) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    // Control does not return to the DDX or DDV routine; the exception ends the whole exchange and
    // is caught in UpdateData.
    AfxThrowUserException();
}

void CDataExchange::UndoChanges()
{
    // Newest first, so that a member changed twice ends at its oldest value: going 1, 2, 3 it is
    // set back to 2 and then to 1.
    for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it)
        (*it)();
    m_undo.clear();
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (!control)
        return;
    if (!dx->m_bSaveAndValidate) {
        ::SetWindowText(control, std::to_string(value).c_str());
        return;
    }
    BOOL ok = FALSE;
    const int read = static_cast<int>(::GetDlgItemInt(dx->m_pDlgWnd->m_hWnd, id, &ok, TRUE));
    // Fail throws, so a text that is no integer leaves the member untouched.
    if (!ok) {
        MessageBox(dx->m_pDlgWnd->m_hWnd, "Enter an integer.", nullptr, MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
    // The old value must be recorded before it is overwritten, or UndoChanges could not bring it
    // back.
    dx->KeepForUndo(value);
    value = read;
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND control = dx->PrepareCtrl(id);
    if (!control)
        return;
    if (!dx->m_bSaveAndValidate) {
        ::SendMessage(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
        return;
    }
    dx->KeepForUndo(value);
    value = static_cast<int>(::SendMessage(control, BM_GETCHECK, 0, 0));
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (!control)
        return;
    if (!dx->m_bSaveAndValidate) {
        ::SetWindowText(control, value);
        return;
    }
    const int length = ::GetWindowTextLength(control);
    // Room for the terminating zero, which the size passed to GetWindowText includes.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, 0);
    ::GetWindowText(control, buffer.data(), length + 1);
    dx->KeepForUndo(value);
    value = CString(buffer.data());
}

// Call it right after the DDX routine for the same value, since Fail returns the focus to the
// control prepared last. Both limits are allowed: with 1 and 10, the values 1 and 10 pass and 11
// is refused. By then the member already holds the bad value, and UpdateData's rollback restores
// it.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue)
{
    if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue))
        return;
    const std::string text =
        "Enter an integer between " + std::to_string(minValue) + " and " + std::to_string(maxValue) + ".";
    MessageBox(dx->m_pDlgWnd->m_hWnd, text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // The exchange runs many times in a dialog's life, but a control is attached once; later
    // passes leave it alone.
    if (control.m_hWnd)
        return;
    HWND item = dx->PrepareCtrl(id);
    if (item)
        control.SubclassWindow(item);
}

// ---------------------------------------------------------------------------------------------------------
// The dialog

IMPLEMENT_DYNAMIC(CDialog, CWnd)

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCE(templateId)), m_nIDHelp(templateId), m_pParentWnd(parent)
{
}

CDialog::CDialog(LPCSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

const CCommandMap* CDialog::GetCommandMap() const
{
    // One map serves every CDialog object; it is built on the first call and linked to the base
    // class's map.
    static const CCommandMap map(CWnd::GetCommandMap(), {
                                                            MapCommand(IDOK, &CDialog::OnOK),
                                                            MapCommand(IDCANCEL, &CDialog::OnCancel),
                                                            MapMessage(WM_INITDIALOG, &CDialog::HandleInitDialog),
                                                            MapMessage(WM_KICKIDLE, &CDialog::HandleKickIdle),
                                                        });
    return &map;
}

// A template given in memory takes precedence over the name. A template named by a string has no
// number and gives 0.
UINT CDialog::TemplateId() const
{
    if (m_indirect)
        return m_indirect->id;
    if (m_lpszTemplateName && IS_INTRESOURCE(m_lpszTemplateName))
        return static_cast<UINT>(reinterpret_cast<uintptr_t>(m_lpszTemplateName));
    return 0;
}

BOOL CDialog::CreateFromTemplate(const DialogTemplate& dialogTemplate, HWND parent)
{
    RegisterDialogControlClasses();
    DialogCreateParams params { &dialogTemplate, nullptr, 0 };
    const RECT r = DialogWindowRect(dialogTemplate, parent);
    if (!CreateEx(dialogTemplate.exStyle, kDialogClassName, dialogTemplate.caption.c_str(),
                  dialogTemplate.style & ~WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                  nullptr, &params))
        return FALSE;
    // The window already exists at this point, so a failure here has to destroy it before
    // reporting FALSE.
    if (!FinishDialogCreation(m_hWnd)) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

HWND CDialog::OwnerForModal() const
{
    // The active window stands in only when no parent was given; a parent object without a window
    // leaves the dialog unowned.
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
    // A modal dialog belongs to a top-level window, never to a control.
    if (owner)
        owner = GetAncestor(owner, GA_ROOT);
    return owner;
}

void CDialog::InitModalIndirect(const DialogTemplate& dialogTemplate, CWnd* parent)
{
    // DoModal prefers this stored copy to a template name. A null parent keeps the one set
    // earlier.
    m_indirect = dialogTemplate;
    if (parent)
        m_pParentWnd = parent;
}

INT_PTR CDialog::DoModal()
{
    // This is a copy, so the style change below does not reach the stored template. An unknown
    // template, or an object that already has a window, gives -1.
    std::optional<DialogTemplate> t = m_indirect ? m_indirect : FindDialogTemplate(m_lpszTemplateName);
    if (!t || m_hWnd)
        return -1;
    // Shown once the loop first waits, so that it appears with its controls filled in.
    t->style &= ~WS_VISIBLE;
    HWND owner = OwnerForModal();
    // Noted before anything is disabled: an owner that was already disabled must stay so
    // afterwards.
    const bool disableOwner = owner && ::IsWindowEnabled(owner);
    // The owner's tool windows wait with it: left enabled, one could take the activation and lie over the dialog.
    const std::vector<HWND> blocked = DisableOwnedWindows(owner);
    if (disableOwner)
        ::EnableWindow(owner, FALSE);
    m_nModalResult = -1;
    if (CreateFromTemplate(*t, owner)) {
        // Set only once the window exists. Until then HandleKickIdle does nothing, and EndDialog
        // does not try to end a loop.
        m_modalRunning = true;
        m_turn = 0;
        const DWORD flags = MLF_SHOWONIDLE | ((t->style & DS_NOIDLEMSG) ? MLF_NOIDLEMSG : 0);
        RunModalLoop(flags);
        m_modalRunning = false;
        // The owner is enabled before the dialog hides, so that activation goes back to it and not to another
        // window (a tool window of the owner's), which the window system would then hand back and forth.
        EnableWindows(blocked);
        if (disableOwner && ::IsWindow(owner))
            ::EnableWindow(owner, TRUE);
        if (m_hWnd)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        else
            m_nModalResult = -1; // the window went away with its owner: no answer
    }
    // Needed when creation failed, because the enabling above was then skipped.
    EnableWindows(blocked);
    if (disableOwner && ::IsWindow(owner) && !::IsWindowEnabled(owner))
        ::EnableWindow(owner, TRUE);
    // Activation goes back only if the dialog is gone or still active; if another window has taken
    // it meanwhile, it is left there.
    if (owner && ::IsWindow(owner) && (!m_hWnd || ::GetActiveWindow() == m_hWnd))
        ::SetActiveWindow(owner);
    // The result is kept in a member, so it outlives the window.
    DestroyWindow();
    return m_nModalResult;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    return Create(MAKEINTRESOURCE(templateId), parent);
}

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent)
{
    m_lpszTemplateName = templateName;
    // Only a numeric template name can serve as help id, and an id already set is kept.
    if (IS_INTRESOURCE(templateName) && m_nIDHelp == 0)
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<uintptr_t>(templateName));
    std::optional<DialogTemplate> t = FindDialogTemplate(templateName);
    if (!t)
        return FALSE;
    return CreateIndirect(*t, parent);
}

BOOL CDialog::CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* parent)
{
    // One object holds one window at a time; a second creation is refused.
    if (m_hWnd)
        return FALSE;
    if (parent)
        m_pParentWnd = parent;
    return CreateFromTemplate(dialogTemplate, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
}

void CDialog::EndDialog(int result)
{
    // Stored before the window check, so the result is kept even without a window. In a modal run
    // this also stops the loop, and DoModal does the hiding and destroying.
    m_nModalResult = result;
    if (!m_hWnd)
        return;
    if (m_modalRunning)
        EndModalLoop(result);
    ::EndDialog(m_hWnd, result);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return OnInitDialog();
}

// Decides who answers a modal dialog when its message queue is empty. TRUE asks the loop for
// another idle turn, FALSE lets it wait for a message.
LRESULT CDialog::HandleKickIdle(WPARAM, LPARAM)
{
    if (!m_modalRunning)
        return FALSE;
    DialogResponder responder = CurrentResponder();
    // A user who can see the dialog answers it: wait for input.
    if (!responder && CanShowDialogs())
        return FALSE;
    // Nobody but the program's own test can answer: scripted input first, then the responder.
    if (!ScriptedInput().IsDone()) {
        ScriptedInput().RunStep();
        return TRUE;
    }
    if (responder && m_turn < kMaxTurns) {
        // The responder sees turn numbers from 0 to 199; if the dialog is still open on the next
        // idle turn, it is cancelled.
        DialogTurn turn { this, m_hWnd, TemplateId(), m_turn++ };
        responder(turn);
        return TRUE;
    }
    // No answer can come: the dialog is cancelled, leaving what it was given as it was.
    EndDialog(IDCANCEL);
    return FALSE;
}

BOOL CDialog::OnInitDialog()
{
    // Copies the members into the controls, so they must have their values before this runs. TRUE
    // leaves the initial focus to the window system.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A refused value keeps the dialog open, with the focus on the control at fault.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// Nothing is exchanged by default; derived classes list their DDX and DDV calls here, and the same
// list serves both directions.
void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    if (!m_hWnd)
        return FALSE;
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        // A value refused: the members read before it go back to what they were.
        dx.UndoChanges();
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (!msg || !m_hWnd)
        return FALSE;
    // Only keyboard messages can be dialog navigation such as Tab, Enter or Escape; the rest go on
    // to normal dispatch.
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST)
        return FALSE;
    // Keys meant for windows outside this dialog must not move its focus or press its buttons.
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd))
        return FALSE;
    return ::IsDialogMessage(m_hWnd, msg);
}

void CDialog::MapDialogRect(LPRECT rect) const
{
    ::MapDialogRect(m_hWnd, rect);
}

void CDialog::NextDlgCtrl() const
{
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}

void CDialog::PrevDlgCtrl() const
{
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}

// The last argument of 1 says that the first is a window handle; NextDlgCtrl and PrevDlgCtrl pass
// 0 there, which makes it a direction.
void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control)
        ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), 1);
}

void CDialog::SetDefID(UINT id)
{
    ::SendMessage(m_hWnd, DM_SETDEFID, id, 0);
}

DWORD CDialog::GetDefID() const
{
    // The id is in the low word; the high word is DC_HASDEFID when there is a default button, so
    // mask before comparing with an id.
    return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0));
}

int CDialog::GetDlgItemText(int id, LPSTR buffer, int size) const
{
    return static_cast<int>(::GetDlgItemText(m_hWnd, id, buffer, size));
}

int CDialog::GetDlgItemText(int id, CString& text) const
{
    HWND item = ::GetDlgItem(m_hWnd, id);
    // A missing control reads as an empty text and length 0, the same as a control that is empty.
    if (!item) {
        text.Empty();
        return 0;
    }
    const int length = ::GetWindowTextLength(item);
    std::vector<char> buffer(static_cast<size_t>(length) + 1, 0);
    ::GetWindowText(item, buffer.data(), length + 1);
    text = CString(buffer.data());
    return text.GetLength();
}

void CDialog::SetDlgItemText(int id, LPCSTR text)
{
    ::SetDlgItemText(m_hWnd, id, text);
}

UINT CDialog::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}

void CDialog::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    ::SetDlgItemInt(m_hWnd, id, value, isSigned);
}

void CDialog::CheckDlgButton(int id, UINT check)
{
    ::CheckDlgButton(m_hWnd, id, check);
}

UINT CDialog::IsDlgButtonChecked(int id) const
{
    return ::IsDlgButtonChecked(m_hWnd, id);
}

void CDialog::CheckRadioButton(int first, int last, int check)
{
    ::CheckRadioButton(m_hWnd, first, last, check);
}

// Tests each id from first to last, both included, so a group needs consecutive ids. With 10 to 12
// and 11 checked it gives 11; 0 means none is checked.
int CDialog::GetCheckedRadioButton(int first, int last) const
{
    for (int id = first; id <= last; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED)
            return id;
    return 0;
}

LRESULT CDialog::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendDlgItemMessage(m_hWnd, id, message, wParam, lParam);
}
