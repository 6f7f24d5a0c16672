/*
 * Runs the dialog on m_working and hands it to the caller's choices in one assignment when OK is
 * hit. InitItems fills the controls from m_working. A move of the key bar enters through
 * SetScrollPos, which changes the working key and calls ShowKey at once, while the check boxes and
 * radio buttons are read only at OK. ShowKey brings the bar, the names and the preview into line
 * with the key, and DrawUserItem paints the preview from it.
 */
#include "edit/CKeySigDlg.h"

#include <algorithm>
#include <string>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "foundation/ProgramResources.h"
#include "items/KeyClefTables.h"
#include "items/KeySigSymbols.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CScrollBar.h"
#include "platform/win/WinDefs.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "score/CPreferences.h"
#include "score/CStaff.h"

namespace {
constexpr const char* kKeySigDlgResourceName = "keysig-dialog.txt";
}

CKeySigDlg::CKeySigDlg(KeySigChoices& choices, CWnd* parent)
    : CStdDlg(kTemplate, parent), m_choices(choices), m_working(choices)
{
}

bool CKeySigDlg::RegisterTemplate()
{
    return RegisterDialogFile(kKeySigDlgResourceName, { kTemplate });
}

void CKeySigDlg::InitItems()
{
    AddUserItem(kPreview, TRUE);
    SetScrollRange(kKeyBar, 0, CKeySigTask::kScrollMax);
    CheckItem(kAllStaves, m_working.allStaves);
    CheckItem(kTranspose, m_working.transpose);
    CheckRadioButton(kUp, kDown, m_working.up ? kUp : kDown);
    CheckRadioButton(kCancelNone, kCancelChanged, kCancelNone + std::clamp(m_working.cancellation, 0, 2));
    CheckRadioButton(kBefore, kAfter, m_working.beforeBarline ? kBefore : kAfter);
    CheckItem(kWarning, m_working.warning);
    // EnableDirection reads the Transpose check box and not m_working, so the box has to be set
    // before this call.
    EnableDirection();
    ShowKey();
}

void CKeySigDlg::OnItemHit(int id)
{
    CStdDlg::OnItemHit(id);
    if (id == kTranspose) {
        EnableDirection();
        return;
    }
    if (id != IDOK)
        return;
    m_working.allStaves = IsItemChecked(kAllStaves) != FALSE;
    m_working.transpose = IsItemChecked(kTranspose) != FALSE;
    m_working.up = GetCheckedRadioButton(kUp, kDown) != kDown;
    const int cancel = GetCheckedRadioButton(kCancelNone, kCancelChanged);
    // Control ids become choice numbers: kCancelChanged gives 9 - 7 = 2. With no button checked
    // the value lies below kCancelNone and 0 is stored.
    m_working.cancellation = cancel >= kCancelNone ? cancel - kCancelNone : 0;
    m_working.beforeBarline = GetCheckedRadioButton(kBefore, kAfter) == kBefore;
    m_working.warning = IsItemChecked(kWarning) != FALSE;
    m_choices = m_working;
}

int CKeySigDlg::GetScrollPage(int id)
{
    // The bar runs from 0 to 14 with C at 7, so one page from C reaches either end.
    return id == kKeyBar ? 7 : CStdDlg::GetScrollPage(id);
}

void CKeySigDlg::SetScrollPos(int id, int16_t pos)
{
    if (id != kKeyBar) {
        CStdDlg::SetScrollPos(id, pos);
        return;
    }
    m_working.key = CKeySigTask::KeyForScrollPos(std::clamp<int>(pos, 0, CKeySigTask::kScrollMax));
    ShowKey();
}

void CKeySigDlg::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (bar != nullptr && bar->m_hWnd == ::GetDlgItem(m_hWnd, kKeyBar) && (code == SB_TOP || code == SB_BOTTOM)) {
        SetScrollPos(kKeyBar, static_cast<int16_t>(code == SB_TOP ? 0 : CKeySigTask::kScrollMax));
        return;
    }
    CStdDlg::OnVScroll(code, pos, bar);
}

void CKeySigDlg::ShowKey()
{
    // The base version is named on purpose: this class's SetScrollPos calls ShowKey, and the two
    // would call each other without end. Key 2 goes to position 9, which gives key 2 again.
    CStdDlg::SetScrollPos(kKeyBar, static_cast<int16_t>(CKeySigTask::ScrollPosForKey(m_working.key)));
    const std::string names = CKeySigTask::FormatKeyNames(m_working.key, GetPreferences().GetNameStyle());
    SetItemText(kKeyName, names.c_str());
    // The preview's staff is drawn by the staff drawing of the drawing layer; it is asked to draw again.
    ::InvalidateRect(::GetDlgItem(m_hWnd, kPreview), nullptr, TRUE);
}

void CKeySigDlg::EnableDirection()
{
    const BOOL on = IsItemChecked(kTranspose);
    EnableItem(kUp, on);
    EnableItem(kDown, on);
}

void CKeySigDlg::DrawUserItem(int id)
{
    CArtist* artist = Current().artist;
    if (id != kPreview || artist == nullptr) {
        CStdDlg::DrawUserItem(id);
        return;
    }
    RECT rect {};
    GetItemRect(id, &rect);
    constexpr int kMusicSize = 24;
    constexpr int kSpace = kMusicSize / 4;
    // The staff is built in a zeroed local buffer of the record's size, aligned to 8 bytes, so the
    // preview needs no staff of a score and leaves nothing to free.
    alignas(8) BYTE record[StaffRecord::kMemorySize] = {};
    auto* staff = new (record) CStaff;
    staff->SetSpace(kSpace);
    staff->SetReferenceY(static_cast<int16_t>((rect.top + rect.bottom) / 2));
    artist->PushFont();
    artist->SelectDorirFont(kMusicSize);
    const int left = rect.left + kSpace;
    artist->DrawStaffLines(left, staff->GetReferenceY(), rect.right - kSpace, StaffRecord::kFiveLines, kSpace);
    const int clef = GetClefGlyph(0);
    artist->DrawSymbol(left + kSpace / 2, staff->StaffPosToY(GetClefStaffLine(0)), clef);
    const int x = left + kSpace / 2 + artist->GetSymbolWidth(clef) + kSpace;
    staff->DrawKeySignature(x, x, m_working.key, 0, 0, kCancelNone, kDrawNewAccidentals, false);
    artist->PopFont();
}
