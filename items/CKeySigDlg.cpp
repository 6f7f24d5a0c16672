/*
 * Runs the Set Key dialog on a working copy of the choices and copies it back only on OK, so
 * leaving it any other way changes nothing. The key is the exception among the controls: scrolling
 * writes it to the copy at once and ShowKey refreshes the bar, the name and the preview from it,
 * while the boxes and radio buttons are read when OK is pressed. RegisterTemplate has to succeed
 * before a dialog is created, because the constructor names the template.
 */
#include "items/CKeySigDlg.h"

#include <algorithm>
#include <string>

#include "app/CPreferences.h"
#include "foundation/EmbeddedResources.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CScrollBar.h"
#include "platform/dlg/DialogTemplate.h"
#include "platform/win/WinDefs.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

namespace {
constexpr const char* kResourceName = "keysig-dialog.txt";
}

CKeySigDlg::CKeySigDlg(KeySigChoices& choices, CWnd* parent)
    : CDialog(kTemplate, parent), m_choices(choices), m_working(choices)
{
}

bool CKeySigDlg::RegisterTemplate()
{
    // Later calls end here, so the resource is registered once.
    if (FindDialogTemplate(kTemplate))
        return true;
    const EmbeddedResource* resource = FindEmbeddedResource(kResourceName);
    return resource != nullptr && RegisterDialogResources(reinterpret_cast<const char*>(resource->data));
}

BOOL CKeySigDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The range has to be set before ShowKey places the thumb within it.
    HWND bar = ::GetDlgItem(m_hWnd, kKeyBar);
    ::SetScrollRange(bar, SB_CTL, 0, CKeySigTask::kScrollMax, FALSE);
    CheckDlgButton(kAllStaves, m_working.allStaves ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kTranspose, m_working.transpose ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(kUp, kDown, m_working.up ? kUp : kDown);
    // The mode is added to the first button's id, so the three cancellation buttons need
    // consecutive ids in mode order. The clamp keeps a stray mode from naming some other control.
    CheckRadioButton(kCancelNone, kCancelChanged, kCancelNone + std::clamp(m_working.cancellation, 0, 2));
    CheckRadioButton(kBefore, kAfter, m_working.beforeBarline ? kBefore : kAfter);
    CheckDlgButton(kWarning, m_working.warning ? BST_CHECKED : BST_UNCHECKED);
    // This reads the Transpose box, so it has to follow the line that checks it.
    EnableDirection();
    ShowKey();
    return TRUE;
}

void CKeySigDlg::OnOK()
{
    m_working.allStaves = IsDlgButtonChecked(kAllStaves) == BST_CHECKED;
    m_working.transpose = IsDlgButtonChecked(kTranspose) == BST_CHECKED;
    // With neither button checked the result is 0, which differs from kDown and so counts as up.
    m_working.up = GetCheckedRadioButton(kUp, kDown) != kDown;
    const int cancel = GetCheckedRadioButton(kCancelNone, kCancelChanged);
    // No checked button also gives 0 here, which is below the first id and falls back to mode 0.
    m_working.cancellation = cancel >= kCancelNone ? cancel - kCancelNone : 0;
    m_working.beforeBarline = GetCheckedRadioButton(kBefore, kAfter) == kBefore;
    m_working.warning = IsDlgButtonChecked(kWarning) == BST_CHECKED;
    m_choices = m_working;
    CDialog::OnOK();
}

BOOL CKeySigDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The box has already toggled when the click arrives, so its new state can be read. The
    // message still goes on to the base class.
    if (LOWORD(static_cast<DWORD>(wParam)) == kTranspose && HIWORD(static_cast<DWORD>(wParam)) == BN_CLICKED)
        EnableDirection();
    return CDialog::OnCommand(wParam, lParam);
}

void CKeySigDlg::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (bar == nullptr || bar->m_hWnd != ::GetDlgItem(m_hWnd, kKeyBar)) {
        CDialog::OnVScroll(code, pos, bar);
        return;
    }
    // The position comes from the key, not from the bar, so both always start in step. From key 0
    // at position 7, a page up reaches 0, which is key 14.
    int at = CKeySigTask::ScrollPosForKey(m_working.key);
    switch (code) {
    case SB_LINEUP:
        --at;
        break;
    case SB_LINEDOWN:
        ++at;
        break;
    case SB_PAGEUP:
        at -= 7;
        break;
    case SB_PAGEDOWN:
        at += 7;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        at = static_cast<int>(pos);
        break;
    case SB_TOP:
        at = 0;
        break;
    case SB_BOTTOM:
        at = CKeySigTask::kScrollMax;
        break;
    default:
        // Other codes, such as the end of a scroll, leave the key alone and redraw nothing.
        return;
    }
    // Steps past either end stop there: a page down from position 10 gives 17, held at 14.
    m_working.key = CKeySigTask::KeyForScrollPos(std::clamp(at, 0, CKeySigTask::kScrollMax));
    ShowKey();
}

void CKeySigDlg::ShowKey()
{
    ::SetScrollPos(::GetDlgItem(m_hWnd, kKeyBar), SB_CTL, CKeySigTask::ScrollPosForKey(m_working.key), TRUE);
    const std::string names = CKeySigTask::FormatKeyNames(m_working.key, GetPreferences().GetNameStyle());
    SetDlgItemText(kKeyName, names.c_str());
    // The preview's staff is drawn by the staff drawing of the drawing layer; it is asked to draw again.
    ::InvalidateRect(::GetDlgItem(m_hWnd, kPreview), nullptr, TRUE);
}

void CKeySigDlg::EnableDirection()
{
    const BOOL on = IsDlgButtonChecked(kTranspose) == BST_CHECKED;
    ::EnableWindow(::GetDlgItem(m_hWnd, kUp), on);
    ::EnableWindow(::GetDlgItem(m_hWnd, kDown), on);
}
