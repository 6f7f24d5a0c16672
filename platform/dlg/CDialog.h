#pragma once
// The framework's dialog: a CWnd over a dialog window made from a template, modal (DoModal runs a nested loop
// of the pump until EndDialog, or until the window goes with its owner) or modeless (Create). OnInitDialog,
// OnOK and OnCancel are the hooks; DoDataExchange moves values between members and controls (UpdateData), so
// that a cancelled dialog leaves its members as they were given. Tests answer modal dialogs with a responder.

#include <functional>
#include <optional>
#include <vector>

#include "platform/app/CWnd.h"
#include "platform/core/CString.h"
#include "platform/dlg/DialogTemplate.h"
#include "platform/dlg/DialogWindow.h"

class CDialog;

// Moves values between a dialog's members and its controls: into the controls, or out of them with validation.
// A failed validation (Fail) shows the control in question and ends the exchange (UpdateData answers FALSE).
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

    // The control of the id (remembered for Fail); null when the dialog has none.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Gives the last prepared control the focus (selecting an edit field's text) and ends the exchange.
    [[noreturn]] void Fail();

    // Exchanges out of the controls note a member's value before they change it, so that a failed validation
    // puts every member back: UpdateData that fails changes nothing.
    template <class T> void KeepForUndo(T& member)
    {
        m_undo.push_back([&member, old = member] { member = old; });
    }
    void UndoChanges();

private:
    HWND m_hWndLastControl { nullptr };
    bool m_bEditLastControl { false };
    std::vector<std::function<void()>> m_undo;
};

// An integer field: written as decimal text; read back with a message and Fail when the text is no integer.
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, CString& value);
// A check box's state (BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE) with a BOOL or int member.
void DDX_Check(CDataExchange* dx, int id, int& value);
// Reading back: a value outside min..max gets the message and Fail.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
// Binds a control object to the dialog's control of the id (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// What a test responder is shown of a modal dialog that waits for its user: the dialog, its template id (0 for
// a template given in code) and the turn, counted from 0 each time the dialog has nothing left to do.
struct DialogTurn {
    CDialog* dialog { nullptr };
    HWND hwnd { nullptr };
    UINT templateId { 0 };
    int turn { 0 };
};
// Acts as the user on the dialog: sets values (SetDlgItemText, CheckDlgButton ...), queues scripted input, or
// presses a button (PressDialogButton). A dialog still open after a great many turns is cancelled.
using DialogResponder = std::function<void(const DialogTurn&)>;
// Installs the responder for every modal dialog (empty to remove); answers the one it replaces. Without one,
// a modal dialog that no user can answer (a headless run) is cancelled once its scripted input has run out.
DialogResponder SetDialogResponder(DialogResponder responder);
// Test support: a click on the dialog's button of the id, as the user makes it (the button's BN_CLICKED).
void PressDialogButton(HWND dialog, int id);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCSTR templateName, CWnd* parent = nullptr);

    // The template (a numbered resource name) and the help id; may be set before DoModal or Create.
    LPCSTR m_lpszTemplateName { nullptr };
    UINT m_nIDHelp { 0 };
    CWnd* m_pParentWnd { nullptr };

    /// Running
    // Runs the dialog modally: IDOK, IDCANCEL or what EndDialog was given; -1 when the template is missing, the
    // dialog could not be made or its window went away (its owner was destroyed).
    virtual INT_PTR DoModal();
    // Makes the dialog modeless.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create(LPCSTR templateName, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
    // A template given in code, used by DoModal instead of the registered one.
    void InitModalIndirect(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
    void EndDialog(int result);

    /// Hooks
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Into the controls (FALSE) or out of them with validation (TRUE); FALSE when a validation failed.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    /// Controls and keyboard
    void MapDialogRect(LPRECT rect) const;
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    int GetDlgItemText(int id, LPSTR buffer, int size) const;
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemText(int id, LPCSTR text);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int first, int last, int check);
    int GetCheckedRadioButton(int first, int last) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    virtual void DoDataExchange(CDataExchange* dx);
    const CCommandMap* GetCommandMap() const override;

    int m_nModalResult { -1 };

private:
    BOOL CreateFromTemplate(const DialogTemplate& dialogTemplate, HWND parent);
    HWND OwnerForModal() const;
    UINT TemplateId() const;
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT HandleKickIdle(WPARAM wParam, LPARAM lParam);

    std::optional<DialogTemplate> m_indirect;
    bool m_modalRunning { false };
    int m_turn { 0 };
};
