/*
 * Runs the tablature dialog on a caller's settings, which change only on OK. InitItems clamps the
 * settings into the fields and shrinks the window to the strings in use; OnItemHit switches the
 * position mode and, on OK, reads the fields back. Choose does not register the template, so
 * RegisterTabDialog has to come first.
 */
#include "edit/CTabDlg.h"

#include <algorithm>

#include "foundation/ProgramResources.h"
#include "platform/commdlg/MessageBox.h"

bool RegisterTabDialog()
{
    return RegisterDialogFile("tablature-dialog.txt", { CTabDlg::kTemplate });
}

CTabDlg::CTabDlg(TablatureSettings& settings) : CStdDlg(kTemplate), m_settings(settings) {}

TablatureSettings& CTabDlg::LastConfirmed()
{
    // One object for the whole run. Choose updates only the finger span and carry-links setting in
    // it.
    static TablatureSettings settings;
    return settings;
}

bool CTabDlg::Choose(TablatureSettings& settings)
{
    CTabDlg dialog(settings);
    if (dialog.DoModal() != IDOK) {
        return false;
    }
    // By now the OK branch of OnItemHit has written the fields into settings, so these are the
    // confirmed values.
    LastConfirmed().fingerSpan = settings.fingerSpan;
    LastConfirmed().carryLinks = settings.carryLinks;
    return true;
}

void CTabDlg::InitItems()
{
    const int strings = std::clamp<int>(m_settings.stringCount, 0, TablatureSettings::kMaxStrings);
    for (int s = 0; s < strings; ++s) {
        SetItemValue(kFirstTuning + s, kPitchField, m_settings.tuning[static_cast<size_t>(s)], 0, 127, FALSE);
    }
    HideAbsentStrings();
    // Positions are stored from 0 and shown from 1: position 4 with a largest of 11 appears as 5
    // in a range of 1 to 12. A negative largest position counts as 0, leaving 1 as the one choice.
    const auto largest = static_cast<int16_t>(std::max<int>(m_settings.largestPosition, 0));
    SetItemValue(kPosition, 0, static_cast<int16_t>(std::clamp<int>(m_settings.position, 0, largest) + 1), 1,
                 static_cast<int16_t>(largest + 1), FALSE);
    SetItemValue(kFingerSpan, 0, static_cast<int16_t>(std::clamp<int>(m_settings.fingerSpan, kMinSpan, kMaxSpan)),
                 kMinSpan, kMaxSpan, FALSE);
    SetItemValue(kCapo, 0, static_cast<int16_t>(std::clamp<int>(m_settings.capo, 0, kMaxCapo)), 0, kMaxCapo, FALSE);
    CheckItem(kCarryLinks, m_settings.carryLinks != 0 ? TRUE : FALSE);
    // The hand position follows the notes unless the user fixes it here.
    ChoosePositionMode(true);
}

void CTabDlg::HideAbsentStrings()
{
    const int strings = std::clamp<int>(m_settings.stringCount, 0, TablatureSettings::kMaxStrings);
    if (strings >= TablatureSettings::kMaxStrings) {
        return;
    }
    RECT first {};
    RECT second {};
    GetItemRect(kFirstTuning, &first);
    GetItemRect(kFirstTuning + 1, &second);
    // The distance between the first two tuning fields is taken as the height of every row. With
    // rows 20 apart and two strings absent, the group and the window each lose 40.
    const int rowHeight = second.top - first.top;
    for (int s = strings; s < TablatureSettings::kMaxStrings; ++s) {
        HideItem(kFirstTuning + s);
        HideItem(kFirstLabel + s);
    }
    const int shrink = rowHeight * (TablatureSettings::kMaxStrings - strings);
    RECT group {};
    GetItemRect(kTuningGroup, &group);
    group.bottom -= shrink;
    MoveItem(kTuningGroup, group);
    RECT window {};
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.right - window.left, window.bottom - window.top - shrink,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTabDlg::ChoosePositionMode(bool floating)
{
    // CheckRadioButton clears the whole id range before checking one, so no other button's id may
    // lie between these two.
    CheckRadioButton(kFloating, kFixed, floating ? kFloating : kFixed);
    EnableItem(kPosition, floating ? FALSE : TRUE);
}

void CTabDlg::OnItemHit(int id)
{
    if (id == kFloating || id == kFixed) {
        // The mode is set first because a disabled field cannot take the focus.
        ChoosePositionMode(id == kFloating);
        if (id == kFixed) {
            FocusItemSelectAll(kPosition);
        }
    } else if (id == IDOK) {
        // Back to counting from 0. The field is read in floating mode too, though it is disabled
        // then.
        m_settings.position = static_cast<int16_t>(GetItemValue(kPosition) - 1);
        m_settings.floating = IsItemChecked(kFloating) ? 1 : 0;
        m_settings.fingerSpan = GetItemValue(kFingerSpan);
        m_settings.capo = GetItemValue(kCapo);
        m_settings.carryLinks = IsItemChecked(kCarryLinks) ? 1 : 0;
        const int strings = std::clamp<int>(m_settings.stringCount, 0, TablatureSettings::kMaxStrings);
        for (int s = 0; s < strings; ++s) {
            // A field that reads as no pitch keeps the string's tuning.
            if (const int pitch = GetItemPitch(kFirstTuning + s); pitch >= 0 && pitch <= 127) {
                m_settings.tuning[static_cast<size_t>(s)] = static_cast<BYTE>(pitch);
            }
        }
    }
    // Called last, so the settings are complete before the base handles OK.
    CStdDlg::OnItemHit(id);
}
