/*
 * Edits the copy of a dynamic directly as the controls are used, with the velocity field as the
 * exception: its number is written to the copy when OK is hit. A kind picked in the pop-up passes
 * through PickKind, which replaces mark and velocity together and then refreshes the glyph and the
 * field. The change-all word belongs to the caller and changes at once, so InitItems saves it
 * before any hit can alter it and Cancel writes it back.
 */
#include "edit/CDynaDlg.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "edit/CPopup.h"
#include "foundation/ProgramResources.h"
#include "items/CDynamic.h"
#include "items/DynamicRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CRect.h"
#include "platform/win/Window.h"
#include "score/CPreferences.h"

CDynaDlg::CDynaDlg(CDynamic* copy, int16_t* changeAll) : CStdDlg(kTemplate), m_copy(copy), m_changeAll(changeAll) {}

bool CDynaDlg::Run()
{
    if (!RegisterDialogFile("dynamic-dialog.txt", { kTemplate })) {
        return false;
    }
    return DoModal() == IDOK;
}

void CDynaDlg::InitItems()
{
    AddUserItem(kGlyph, FALSE);
    SetItemValue(kVelocity, 0, std::clamp<int16_t>(m_copy->GetValue(), 1, 127), 1, 127, FALSE);
    FocusItemSelectAll(kVelocity);
    // The box shows the opposite of the record's silent flag: checked means the mark plays.
    CheckItem(kPlay, m_copy->IsSilent() ? FALSE : TRUE);
    CheckItem(kChangeAll, *m_changeAll != 0 ? TRUE : FALSE);
    m_savedChangeAll = *m_changeAll;
}

void CDynaDlg::PickKind(int kind)
{
    if (kind < 0 || kind >= DynamicRecord::kMarkCount) {
        return;
    }
    m_copy->SetMark(kind);
    m_copy->SetValue(GetPreferences().GetDynamicVelocity(kind));
    ::InvalidateRect(::GetDlgItem(m_hWnd, kGlyph), nullptr, TRUE);
    SetItemValue(kVelocity, 0, std::clamp<int16_t>(m_copy->GetValue(), 1, 127), 1, 127, FALSE);
    FocusItemSelectAll(kVelocity);
}

void CDynaDlg::ChooseKind()
{
    CPopup popup;
    if (!popup.CreatePopup(2, DynamicRecord::kMarkCount, 20, 20, kPopupBitmap, 16)) {
        return;
    }
    RECT rect {};
    ::GetWindowRect(::GetDlgItem(m_hWnd, kGlyph), &rect);
    // The current mark goes in as the starting cell, and the same variable holds the pick
    // afterwards.
    int16_t cell = static_cast<int16_t>(m_copy->GetMark());
    if (popup.Track(rect.left, rect.bottom, cell)) {
        PickKind(cell);
    }
}

void CDynaDlg::OnItemHit(int id)
{
    switch (id) {
    case IDOK: {
        BOOL ok = FALSE;
        const int velocity = GetItemInt(kVelocity, &ok, FALSE);
        if (ok) {
            // The field accepts 0 to 127, but the stored range starts at 1, so a typed 0 is kept
            // as 1.
            m_copy->SetValue(static_cast<int16_t>(std::clamp(velocity, 1, 127)));
        }
        break;
    }
    case kGlyph:
        ChooseKind();
        break;
    case kVelocity: {
        BOOL ok = FALSE;
        const int velocity = GetItemInt(kVelocity, &ok, FALSE);
        EnableItem(IDOK, ok && velocity >= 0 && velocity <= 127 ? TRUE : FALSE);
        break;
    }
    case kPlay:
        m_copy->SetSilent(!m_copy->IsSilent());
        CheckItem(kPlay, m_copy->IsSilent() ? FALSE : TRUE);
        break;
    case kChangeAll:
        *m_changeAll = *m_changeAll != 0 ? 0 : 1;
        CheckItem(kChangeAll, *m_changeAll != 0 ? TRUE : FALSE);
        break;
    case IDCANCEL:
        // A cancelled edit leaves the program's choice as it found it.
        *m_changeAll = m_savedChangeAll;
        break;
    default:
        break;
    }
    // The base class comes last, so on OK the velocity is in the copy before the base handles the
    // hit.
    CStdDlg::OnItemHit(id);
}

void CDynaDlg::DrawUserItem(int id)
{
    CArtist* artist = Current().artist;
    if (id != kGlyph || artist == nullptr) {
        CStdDlg::DrawUserItem(id);
        return;
    }
    RECT rect {};
    GetItemRect(id, &rect);
    InflateRect(&rect, -2, -2);
    artist->FillRectColor(rect, CArtist::kWhite);
    const int glyph = CDynamic::GlyphOf(m_copy->GetMark());
    if (glyph == 0) {
        return;
    }
    artist->PushFont();
    artist->SelectDorirFont(24);
    // Centres the symbol: edges at 10 and 50 with a width of 20 give x = 20.
    const int x = (rect.left + rect.right - artist->GetSymbolWidth(glyph)) / 2;
    artist->DrawSymbol(x, (rect.top + rect.bottom) / 2 + 6, glyph);
    artist->PopFont();
}
