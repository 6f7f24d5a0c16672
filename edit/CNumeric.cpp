/*
 * Edits a 16-bit number by dragging or typing and turns it into text on screen. Track runs the
 * whole drag in its own loop, while OnChar takes one key at a time and lets TypedValue or
 * TypedPitch work out the result; both hand a changed value to SetValue, which stores and draws
 * it. EndEdit closes an entry, bringing the value into range and clearing g_activeNumeric. The
 * dialog and pane variants override Draw and EndEdit, so the shared code reaches them through
 * virtual calls.
 */
#include "edit/CNumeric.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "draw/DrawSettings.h"
#include "edit/CNumericPane.h"
#include "edit/CStdDlg.h"
#include "foundation/AppCursor.h"
#include "foundation/InputState.h"
#include "foundation/NumberText.h"
#include "foundation/ResString.h"
#include "foundation/Ticks.h"
#include "items/PitchSpelling.h"
#include "platform/dlg/CEdit.h"
#include "platform/win/Input.h"
#include "score/CPreferences.h"
#include "score/PatchNaming.h"

CNumeric* g_activeNumeric = nullptr;

namespace {

constexpr int kFirstNoteNameString = 3000;
constexpr int kNumericHighlightFill = 10;
constexpr int kNumericHighlightText = 11;

int PitchStyle()
{
    return GetPreferences().GetNameStyle();
}

void CopyText(char* buffer, size_t size, const char* text)
{
    if (buffer == nullptr || size == 0)
        return;
    std::snprintf(buffer, size, "%s", text);
}

} // namespace

void EndActiveNumeric()
{
    if (g_activeNumeric != nullptr)
        g_activeNumeric->EndEdit();
    // EndEdit may have deleted the editor, so only the pointer is touched from here on.
    g_activeNumeric = nullptr;
}

CNumeric::~CNumeric()
{
    if (g_activeNumeric == this)
        g_activeNumeric = nullptr;
}

void CNumeric::Init(int16_t value, int16_t min, int16_t max, const RECT& rect, const char* minText)
{
    m_value = value;
    m_original = value;
    m_min = min;
    m_max = max;
    m_rect = rect;
    m_doubling = m_pitchNames = m_tracking = m_moved = m_hasMinText = false;
    m_decimals = 0;
    m_entryState = 0;
    m_leftMargin = 2;
    m_baseline = 3;
    m_align = 1;
    m_font = FontSpec { GetDefaultFonts().label.face, 9, 0, 0 };
    m_minText[0] = 0;
    if (minText != nullptr) {
        m_hasMinText = true;
        CopyText(m_minText, sizeof m_minText, minText);
    }
}

int16_t CNumeric::GetClampedValue() const
{
    // std::clamp needs its bounds in order, so a maximum below the minimum counts as the minimum:
    // with 1 and 0 the answer is 1.
    return std::clamp(m_value, m_min, std::max(m_min, m_max));
}

void CNumeric::FormatValue(char* buffer, size_t size)
{
    m_original = m_value;
    if (m_value == m_min && m_hasMinText) {
        CopyText(buffer, size, m_minText);
    } else if (m_pitchNames) {
        std::string name;
        FormatPitchWithOctave(m_value, 0, PitchStyle(), name);
        CopyText(buffer, size, name.c_str());
    } else if (m_decimals == 1 || m_decimals == 2) {
        FormatFixedPoint(m_value, m_decimals, buffer, size);
    } else {
        std::snprintf(buffer, size, "%d", m_value);
    }
}

void CNumeric::Draw()
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || GetDrawDC() == nullptr)
        return;
    char text[64];
    FormatValue(text, sizeof text);
    artist->PushFont();
    artist->SetFontSpec(m_font);
    RECT fill = m_rect;
    ++fill.right;
    ++fill.bottom;
    artist->FillRectColor(fill, m_tracking ? kNumericHighlightFill : CArtist::kWhite);
    artist->SetTextColorIndex(m_tracking ? kNumericHighlightText : CArtist::kBlack);
    const int width = artist->GetTextWidth(text);
    int x = m_rect.left + m_leftMargin;
    if (m_align == 1)
        x = m_rect.left + (m_rect.right - m_rect.left) / 2 - width / 2;
    else if (m_align == 2)
        x = m_rect.right - width;
    const int y = m_rect.bottom - m_baseline;
    if (m_pitchNames && !(m_value == m_min && m_hasMinText))
        artist->DrawAccidentalText(x, y, text);
    else
        artist->DrawTextLeft(x, y, text);
    artist->SetTextColorIndex(CArtist::kBlack);
    artist->PopFont();
}

void CNumeric::SetValue(int16_t value)
{
    // Rounds down to a power of two: for 6 the power goes 1, 2, 4 and stops, as 4 is above 6 / 2.
    // Comparing with half the value keeps the doubling inside 16 bits, 16384 being the highest
    // result. Zero and negative values pass unchanged.
    if (m_doubling && value > 0) {
        int16_t power = 1;
        while (power <= value / 2)
            power = static_cast<int16_t>(power * 2);
        value = power;
    }
    m_value = value;
    Draw();
}

void CNumeric::SetRange(int16_t value, int16_t min, int16_t max)
{
    m_value = value;
    m_min = min;
    m_max = max;
}

void CNumeric::EndEdit()
{
    m_tracking = false;
    if (g_activeNumeric == this)
        g_activeNumeric = nullptr;
    // A typed number may stop short of the minimum (its first digits); the entry ends within the range.
    m_value = GetClampedValue();
    Draw();
}

int16_t CNumeric::Track()
{
    g_activeNumeric = this;
    HideMouseCursor();
    m_original = m_value;
    m_moved = false;
    m_entryState = 0;
    int runCount = 0;
    int direction = 0;
    DWORD restDeadline = 0;
    // The pause after each step is longer for a range of up to 20. From the third move in one
    // direction it shrinks by 2 at a time, down to 4.
    int delay = m_max - m_min <= 20 ? 10 : 6;
    const int startSpeed = m_decimals == 2 ? 5 : 10;
    int speed = startSpeed;
    m_tracking = true;
    Draw();
    // The value follows the mouse messages in order, each move counted from the one before (or from the press's
    // point where the pointer was put back): on a busy machine the moves and the release may all be waiting by
    // the time this looks, and the button's state then already tells of the end, or of the next press. The window
    // handling the press keeps the capture it has.
    CHeldPress press(nullptr);
    const POINT start = press.Start();
    POINT from = start;
    bool putBack = false; // the pointer was put back to the start; its move there is on its way
    POINT now {};
    while (press.Next(&now)) {
        // The message that reports the pointer back at the start is no movement of the hand: it
        // only resets the point from which the next move counts. Taken as a move, the jump back
        // would undo the drag.
        if (putBack && now.x == start.x && now.y == start.y) {
            putBack = false;
            from = start;
            continue;
        }
        const int dy = now.y - from.y;
        from = now;
        if (dy == 0) {
            if (GetTicks60() >= restDeadline)
                speed = startSpeed;
        } else {
            m_moved = true;
            const int units = std::max(1, std::abs(dy) / 2);
            const int dir = dy < 0 ? 1 : -1;
            if (dir != direction) {
                runCount = 0;
                direction = dir;
            }
            // Counted in 32 bits: no step may wrap past the 16-bit range before it is held to the field's.
            int32_t value = m_value;
            // A doubling field goes 0, 1, 2, 4 upward and halves downward. With two decimals the
            // value is first cut to a multiple of 5, so a slow move takes 123 to 125 or 115.
            // Otherwise the step is units times speed / 10, which stays at the plain units until
            // speed has grown from 10 to 20.
            if (m_doubling)
                value = dir < 0 ? value / 2 : (value == 0 ? 1 : value * 2);
            else if (m_decimals == 2)
                value = value - value % 5 + dir * std::max(5, units * (speed / 5));
            else
                value += dir * std::max(1, units * (speed / 10));
            value = std::clamp<int32_t>(value, m_min, std::max(m_min, m_max));
            if (++runCount >= 3)
                delay = std::max(4, delay - 2);
            if (value != m_value) {
                SetValue(static_cast<int16_t>(value));
                WaitTicks(delay);
                ++speed;
            }
            restDeadline = GetTicks60() + 10;
        }
        // The hidden pointer goes back to the start, so that a long drag never meets the screen's edge.
        POINT pointer {};
        GetCursorPos(&pointer);
        if (pointer.x != start.x || pointer.y != start.y) {
            SetCursorPos(start.x, start.y);
            putBack = true;
        }
    }
    // An editor made with new deletes itself when its entry ends: nothing of it is read after that.
    const int16_t reached = m_moved ? GetClampedValue() : m_value;
    // A drag ends the entry at once. A press without vertical movement leaves m_tracking and
    // g_activeNumeric set, so the entry stays open for typed keys.
    if (m_moved)
        EndEdit();
    else
        Draw();
    ShowMouseCursor();
    SetCursorPos(start.x, start.y);
    return reached;
}

// Replaces one part of the current name and parses the whole again: with C#4 shown, G gives G#4
// and 5 gives C#5. A name that does not parse, or a pitch outside the range, leaves the value as
// it is.
int32_t CNumeric::TypedPitch(UINT key)
{
    std::string name;
    FormatPitchWithOctave(m_value, 0, PitchStyle(), name);
    // The name is its note, its accidental and its octave (digits, maybe after a minus).
    size_t octave = name.size();
    while (octave > 0 && std::isdigit(static_cast<unsigned char>(name[octave - 1])))
        --octave;
    if (octave > 0 && name[octave - 1] == '-')
        --octave;
    const size_t noteEnd = std::min<size_t>(1, octave);
    std::string note = name.substr(0, noteEnd);
    std::string accidental = name.substr(noteEnd, octave - noteEnd);
    std::string octaveText = name.substr(octave);
    // A lower-case letter names the same note as its capital.
    const int letter = std::toupper(static_cast<unsigned char>(key));
    if (letter >= 'A' && letter <= 'G') {
        char text[16];
        // The note strings are indexed from C: 0x43 less 0x3C is 7, and modulo 7 that gives 0,
        // while A, 0x41, gives 5.
        note = LoadResString(static_cast<UINT>(kFirstNoteNameString + (letter - 0x3C) % 7), text, sizeof text);
    } else if (key == '#') {
        accidental.assign(1, '#');
    } else if (key >= '0' && key <= '9') {
        octaveText = std::string(1, static_cast<char>(key));
    } else {
        return m_value;
    }
    const std::string text = note + accidental + octaveText;
    const int pitch = ParsePitchName(text.c_str(), PitchStyle());
    if (pitch < 0 || pitch < m_min || pitch > m_max)
        return m_value;
    return pitch;
}

// m_entryState tells how far the entry has come: 0 is a fresh start, a positive number stands for
// integer digits, -1 means the point was typed, -2 and -3 that one or two decimals followed. With
// one decimal, the keys 1 2 . 5 give 10, 120, 120 and 125, shown as 12.5. A refused key returns
// the value unchanged.
int32_t CNumeric::TypedValue(UINT key)
{
    const int32_t value = m_value;
    if (key == '-')
        return value > m_min ? value - 1 : value;
    if (key == '+')
        return value < m_max ? value + 1 : value;
    if (m_pitchNames)
        return TypedPitch(key);
    const int scale = Scale();
    if (key == '.') {
        if (m_decimals == 0)
            return value;
        m_entryState = -1;
        return value - value % scale;
    }
    if (key >= '0' && key <= '9') {
        const int digit = static_cast<int>(key - '0');
        if (m_min >= 0 && m_max <= 9)
            return digit >= m_min && digit <= m_max ? digit : value;
        int32_t next = value;
        int16_t state = m_entryState;
        if (m_entryState < 0) {
            if (m_decimals == 1 && m_entryState == -1) {
                next = value - value % 10 + digit;
                state = -2;
            } else if (m_decimals == 2 && m_entryState == -1) {
                next = value - value % 100 + digit * 10;
                state = -2;
            } else if (m_decimals == 2 && m_entryState == -2) {
                next = value - value % 10 + digit;
                state = -3;
            } else {
                return value;
            }
            // A result with decimals may be raised to the minimum here. Integer digits may not, as
            // the 1 of 150 is still below a minimum of 20.
            next = std::max<int32_t>(next, m_min);
        } else if (m_entryState == 0) {
            next = digit * scale;
            state = 1;
        } else {
            next = (value / scale * 10 + digit) * scale;
            state = static_cast<int16_t>(m_entryState + 1);
        }
        // Refused before the state moves on, so the next key carries on from the same digits: with
        // a maximum of 127, an 8 after 12 leaves 12.
        if (next > m_max)
            return value;
        m_entryState = state;
        return next;
    }
    if (key == 8) {
        if (m_entryState == 0)
            return m_original;
        // Drops the last integer digit and keeps the scale: with one decimal, 120 becomes 120 / 10
        // / 10 * 10 = 10. If that falls below the minimum, m_original comes back and the next
        // digit starts a new number.
        if (m_entryState > 0) {
            const int32_t next = value / scale / 10 * scale;
            if (next < m_min) {
                m_entryState = 0;
                return m_original;
            }
            --m_entryState;
            return next;
        }
        if (m_entryState == -3) {
            m_entryState = -2;
            return value - value % 10;
        }
        if (m_entryState == -2) {
            m_entryState = -1;
            return value - value % scale;
        }
        // Backspace over the point takes back the point: the integer digits stay as typed.
        m_entryState = static_cast<int16_t>(value / scale != 0 ? 1 : 0);
        return value;
    }
    return value;
}

BOOL CNumeric::OnChar(UINT key, UINT)
{
    // All four keys close the entry the same way, keeping what was typed. EndEdit may delete this
    // editor, so no member is read after it.
    if (key == 13 || key == 3 || key == 9 || key == 27) {
        EndEdit();
        return FALSE;
    }
    const int32_t value = TypedValue(key);
    if (value != m_value)
        SetValue(static_cast<int16_t>(value));
    return TRUE;
}

/// In a dialog

CDlgNumeric::~CDlgNumeric()
{
    if (m_dialog != nullptr && m_dialog->m_activeNumeric == this)
        m_dialog->m_activeNumeric = nullptr;
}

// The dialog gets the clamped value first, while the editor still exists. The deletion comes last,
// and callers must not use the pointer afterwards.
void CDlgNumeric::EndEdit()
{
    if (m_dialog != nullptr) {
        m_dialog->ApplyValue(GetClampedValue());
        m_dialog->m_activeNumeric = nullptr;
    }
    CNumeric::EndEdit();
    delete this;
}

void CEditNumeric::Draw()
{
    if (m_dialog == nullptr)
        return;
    char text[64];
    FormatValue(text, sizeof text);
    m_dialog->SetItemTextQuietly(m_id, text);
    if (CWnd* field = m_dialog->GetDlgItem(m_id)) {
        field->SetFocus();
        field->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
        field->UpdateWindow();
    }
}

void CEditNumeric::EndEdit()
{
    if (m_dialog != nullptr && m_dialog->m_activeNumeric == this)
        m_dialog->m_activeNumeric = nullptr;
    // Goes straight to the base: CDlgNumeric::EndEdit would apply the value and delete an editor
    // that the dialog owns.
    CNumeric::EndEdit();
}

// Shows the number alone when the lookup fails or the name is empty; minimum text, pitch names and
// decimals play no part here.
void CPNumeric::FormatValue(char* buffer, size_t size)
{
    m_original = m_value;
    char name[64] = {};
    if (LookupDefinedPatchName(m_port, m_channel, m_value, name, sizeof name) && name[0] != 0)
        std::snprintf(buffer, size, "%d %s", m_value, name);
    else
        std::snprintf(buffer, size, "%d", m_value);
}

/// In a pane

void CPaneNumeric::Draw()
{
    if (m_pane != nullptr)
        m_pane->DrawValue();
}

int16_t CPaneNumeric::Track()
{
    // Runs before the drag reads m_value, so a value that Refresh changes becomes the starting
    // point.
    if (m_pane != nullptr)
        m_pane->Refresh();
    return CNumeric::Track();
}

void CPaneNumeric::SetValue(int16_t value)
{
    // Stores and draws first, so the pane finds the new value in place when it is told.
    CNumeric::SetValue(value);
    if (m_pane != nullptr)
        m_pane->OnValueChanged();
}

void CPaneNumeric::EndEdit()
{
    CNumeric::EndEdit();
    if (m_pane != nullptr)
        m_pane->OnValueEntered();
}
