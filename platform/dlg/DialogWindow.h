#pragma once
// The dialog manager: dialog windows made from templates (the window, then its controls in template order, which
// is the tab order, then WM_INITDIALOG), the keyboard interface of dialogs (Tab and Shift+Tab between tab stops,
// arrows inside a group, Return for the default button, Escape for Cancel, mnemonics), the default dialog
// procedure, dialog units, and the helpers that address a dialog's controls by id.

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"
#include "platform/dlg/DialogTemplate.h"
#include "platform/win/WinDefs.h"
#include "platform/win/WinMessages.h"

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;

// Dialog messages and the default-button answer.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// WM_GETDLGCODE answers: what a control wants of the keyboard and what kind of control it is.
constexpr UINT DLGC_WANTARROWS = 0x0001;
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
constexpr UINT DLGC_WANTMESSAGE = 0x0004;
constexpr UINT DLGC_HASSETSEL = 0x0008;
constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr UINT DLGC_RADIOBUTTON = 0x0040;
constexpr UINT DLGC_WANTCHARS = 0x0080;
constexpr UINT DLGC_STATIC = 0x0100;
constexpr UINT DLGC_BUTTON = 0x2000;

// Makes the window classes of dialogs and of every control kind (once; safe to call again). Creating a dialog
// or a control through the framework does it first.
void RegisterDialogControlClasses();

// Window class of dialogs.
constexpr const char* kDialogClassName = "BrevanoDialog";

// A dialog procedure: answers TRUE for a message it handled (WM_INITDIALOG: TRUE to have the focus set to the
// first tab stop).
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Makes a modeless dialog from a registered template (or from the given one). Null when the template is missing
// or a control cannot be made (unless DS_NOFAILCREATE).
HWND CreateDialogParam(LPVOID instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParam(LPVOID instance, const DialogTemplate& dialogTemplate, HWND parent, DLGPROC proc,
                               LPARAM param);
inline HWND CreateDialog(LPVOID instance, LPCSTR templateName, HWND parent, DLGPROC proc)
{
    return CreateDialogParam(instance, templateName, parent, proc, 0);
}

// Creation in two steps, for the framework, whose objects make the window themselves: the window of class
// kDialogClassName made with a DialogCreateParams as its creation parameter, then FinishDialogCreation, which
// makes the controls, sends WM_SETFONT and WM_INITDIALOG and shows the dialog when its style says so.
struct DialogCreateParams {
    const DialogTemplate* dialogTemplate { nullptr };
    DLGPROC proc { nullptr };
    LPARAM param { 0 };
};
// The dialog's window rectangle (screen coordinates for a pop-up, parent client coordinates for a child) and the
// style it is made with.
RECT DialogWindowRect(const DialogTemplate& dialogTemplate, HWND parent);
BOOL FinishDialogCreation(HWND dialog);

// Ends a dialog: stores the result, which a modal loop then answers. FALSE for a window that is not a dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);
// Whether EndDialog was called, and the result it stored.
BOOL IsDialogEnded(HWND dialog);
INT_PTR GetDialogResult(HWND dialog);

// Handles the message when it is meant for the dialog or one of its controls: keyboard navigation, the default
// and Cancel buttons, mnemonics; other messages of the dialog are translated and dispatched. Answers whether the
// message was taken.
BOOL IsDialogMessage(HWND dialog, LPMSG msg);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Dialog units: converts a rectangle in the dialog's units to pixels.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
// The base units of the default dialog font: average character width in the low word, height in the high word.
LONG GetDialogBaseUnits();
// The base units of a font given as template font: points and face.
SIZE DialogBaseUnitsOf(int pointSize, const char* faceName);

// Tab stops and groups, in the dialog's child order (wrapping round).
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// Controls by id.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
// The item's text as a decimal number (leading and trailing blanks allowed); translated (when given) says whether
// the text was a number in range.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks the radio button check and unchecks the others of first..last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
