/*
 * Shows a small progress window for a long operation and polls for Cancel at each step of the bar,
 * since no message loop is there to bring a button click. Opening a dialog also enters it in a
 * global pointer, through which distant code steps it without holding the object; closing or
 * destroying it takes the pointer back. The setters hang on the bar control found on opening, so
 * Open must come first.
 */
#include "edit/CProgressDlg.h"

#include <cstdio>

#include "foundation/InputState.h"
#include "foundation/ProgramResources.h"
#include "foundation/ResString.h"
#include "platform/dlg/CProgressCtrl.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

CProgressDlg* g_progressDlg = nullptr;

namespace {

constexpr const char* kProgressDlgResourceName = "progress-dialogs.txt";

} // namespace

CProgressDlg::~CProgressDlg()
{
    if (g_progressDlg == this) {
        g_progressDlg = nullptr;
    }
}

BOOL CProgressDlg::StepOpenDialog()
{
    return g_progressDlg != nullptr ? g_progressDlg->StepIt() : TRUE;
}

bool CProgressDlg::RegisterTemplates()
{
    return RegisterDialogFile(kProgressDlgResourceName, { kConvertingMidiFile, kConvertingRecording });
}

BOOL CProgressDlg::Open(UINT templateId)
{
    RegisterTemplates();
    if (!Create(templateId, nullptr))
        return FALSE;
    CenterWindow();
    ShowWindow(SW_SHOW);
    // Painted at once: without a message loop the first paint message would be left waiting.
    UpdateWindow();
    g_progressDlg = this;
    m_bar = GetDlgItem(kBar);
    if (m_bar != nullptr) {
        m_bar->SendMessage(PBM_SETSTEP, 1);
        m_bar->SendMessage(PBM_SETPOS, 0);
    }
    return TRUE;
}

void CProgressDlg::Close()
{
    if (m_hWnd != nullptr)
        ShowWindow(SW_HIDE);
    // Only a dialog that is still the current one clears the pointer, so closing an older one
    // leaves a newer one reachable.
    if (g_progressDlg == this) {
        g_progressDlg = nullptr;
    }
}

void CProgressDlg::SetRange(int low, int high)
{
    if (m_bar != nullptr)
        m_bar->SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(low), static_cast<LPARAM>(high));
}

BOOL CProgressDlg::SetPos(int position)
{
    if (m_bar == nullptr)
        return TRUE;
    m_bar->SendMessage(PBM_SETPOS, static_cast<WPARAM>(position));
    return IsCancelPressed() ? FALSE : TRUE;
}

BOOL CProgressDlg::StepIt()
{
    if (m_bar == nullptr)
        return TRUE;
    m_bar->SendMessage(PBM_STEPIT);
    return IsCancelPressed() ? FALSE : TRUE;
}

void CProgressDlg::SetMessage(UINT stringId)
{
    if (m_bar == nullptr)
        return;
    char text[256];
    SetItemText(kMessage, LoadResString(stringId, text, sizeof text));
}

void CProgressDlg::SetStatusInt(int number)
{
    if (m_bar == nullptr)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    SetItemText(kStatus, text);
}

void CProgressDlg::SetStatusText(const char* text)
{
    if (m_bar != nullptr)
        SetItemText(kStatus, text);
}

void CProgressDlg::SetStatusString(UINT stringId)
{
    if (m_bar == nullptr)
        return;
    char text[256];
    SetItemText(kStatus, LoadResString(stringId, text, sizeof text));
}

// Looks at the mouse itself: the button must be down and the cursor on Cancel at the moment of the
// call, so a quick click between two steps goes unnoticed. The rectangle and the cursor are both
// in screen coordinates.
BOOL CProgressDlg::IsCancelPressed()
{
    if (m_bar == nullptr || !IsMouseButtonDown())
        return FALSE;
    CWnd* cancel = GetDlgItem(kCancel);
    if (cancel == nullptr)
        return FALSE;
    RECT rect {};
    cancel->GetWindowRect(&rect);
    POINT cursor {};
    GetCursorPos(&cursor);
    return ::PtInRect(&rect, cursor);
}
