/*
 * Edits a meter in a modal dialog that works on a static copy of the caller's bytes. Run copies
 * the meter in, InitItems and FillFields show it, and the copy goes back only after IDOK. Presets
 * and the display boxes change the copy at once, while typed figures and groups reach it only
 * through Validate. CMeter objects are short-lived views on that copy, so a change made through
 * one is seen by the next.
 */
#include "edit/CMeterDlg.h"

#include <cstring>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawHelpers.h"
#include "edit/MeasureDialogs.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CRect.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "score/CMeter.h"

namespace {
constexpr UINT kMeterDlgLeftKey = 0x1C;
constexpr UINT kMeterDlgRightKey = 0x1D;
} // namespace

// The array is zeroed on first use and shared by every CMeterDlg, so Run has to load it before a
// dialog reads it.
std::array<BYTE, MeterRecord::kSize>& CMeterDlg::Record()
{
    static std::array<BYTE, MeterRecord::kSize> record {};
    return record;
}

CMeterDlg::CMeterDlg() : CStdDlg(kTemplate) {}

// The meter must point to at least MeterRecord::kSize bytes. On a result other than IDOK the
// caller's meter and pickup stay as they were. A null pickup starts the choice at 0 and stores
// nothing back.
BOOL CMeterDlg::Run(BYTE* meter, int* pickup)
{
    std::memcpy(Record().data(), meter, MeterRecord::kSize);
    CMeterDlg dialog;
    dialog.m_pickup = pickup != nullptr ? *pickup : 0;
    if (dialog.DoModal() != IDOK) {
        return FALSE;
    }
    std::memcpy(meter, Record().data(), MeterRecord::kSize);
    if (pickup != nullptr) {
        *pickup = dialog.m_pickup;
    }
    return TRUE;
}

void CMeterDlg::InitItems()
{
    AddUserItem(kPresets, FALSE);
    RECT strip {};
    GetItemRect(kPresets, &strip);
    strip.right = strip.left + CMeter::kPresetCount * kCellSize;
    strip.bottom = strip.top + kCellSize;
    MoveItem(kPresets, strip);
    CheckItem(kPickup, m_pickup != 0 ? TRUE : FALSE);
    m_preset = CMeter(Record().data()).FindPreset();
    FillFields();
    FocusItemSelectAll(kNumerator);
}

void CMeterDlg::FillFields()
{
    // A hit on the numerator or denominator clears the common and cut time signs, so without this
    // flag showing a preset could undo part of it.
    m_filling = true;
    CMeter meter(Record().data());
    const int16_t numerator = static_cast<int16_t>(meter.GetNumerator());
    SetItemValue(kNumerator, 0, numerator, 1, 99, FALSE);
    SetItemValue(kDenominator, 0, static_cast<int16_t>(meter.GetDenominator()), 1, 64, FALSE);
    // The upper limit is at least 1, so a numerator below 1 does not turn the range backwards.
    SetItemValue(kPulses, 0, static_cast<int16_t>(meter.GetPulses()), 1, numerator < 1 ? 1 : numerator, FALSE);
    CheckItem(kShow, (meter.GetDisplay() & CMeter::kShow) ? TRUE : FALSE);
    CheckItem(kParentheses, (meter.GetDisplay() & CMeter::kParentheses) ? TRUE : FALSE);
    CheckItem(kBeforeBreaks, (meter.GetDisplay() & CMeter::kShowBeforeBreaks) ? TRUE : FALSE);
    SetItemValue(kFirstGroup, 0, static_cast<int16_t>(meter.GetGroup(0)), 1, 32, FALSE);
    for (int id = kFirstGroup + 1; id <= kLastGroup; ++id) {
        SetItemValue(id, 0, static_cast<int16_t>(meter.GetGroup(id - kFirstGroup)), 0, 32, TRUE);
    }
    m_filling = false;
}

// Reads the fields into locals first and writes the record only when the last one has passed, so a
// bad field leaves the stored meter unchanged.
int CMeterDlg::Validate()
{
    BOOL ok = FALSE;
    const int numerator = GetItemInt(kNumerator, &ok, TRUE);
    if (!ok || numerator < 1 || numerator > 99) {
        return kNumerator;
    }
    const int denominator = GetItemInt(kDenominator, &ok, TRUE);
    if (!ok || !CMeter::IsValidDenominator(denominator)) {
        return kDenominator;
    }
    const int pulses = GetItemInt(kPulses, &ok, TRUE);
    // Pulses must divide the numerator evenly: for 6, the values 1, 2, 3 and 6 pass, while 4
    // leaves a remainder of 2 and is refused.
    if (!ok || pulses < 1 || pulses > numerator || numerator % pulses != 0) {
        return kPulses;
    }
    int groups[CMeter::kGroupCount] = {};
    for (int id = kFirstGroup; id <= kLastGroup; ++id) {
        char text[16] = {};
        GetItemText(id, text, sizeof text - 1);
        int value = 0;
        // A blank later group counts as 0, but the first group is read even when blank because it
        // must hold 1 to 32.
        if (text[0] != 0 || id == kFirstGroup) {
            value = GetItemInt(id, &ok, TRUE);
            if (!ok || value < (id == kFirstGroup ? 1 : 0) || value > 32) {
                return id;
            }
        }
        groups[id - kFirstGroup] = value;
    }
    CMeter meter(Record().data());
    meter.SetNumerator(numerator);
    meter.SetDenominator(denominator);
    meter.SetPulses(pulses);
    for (int i = 0; i < CMeter::kGroupCount; ++i) {
        meter.SetGroup(i, groups[i]);
    }
    meter.Recalc();
    return 0;
}

void CMeterDlg::OnItemHit(int id)
{
    CStdDlg::OnItemHit(id);
    if (m_filling) {
        return;
    }
    CMeter meter(Record().data());
    switch (id) {
    case IDOK: {
        const int bad = Validate();
        if (bad != 0) {
            MessageBeep(MB_ICONEXCLAMATION);
            FocusItemSelectAll(bad);
            // The base class has already handled the OK hit, so the result code is cleared
            // afterwards to keep the dialog open.
            m_resultCode = 0;
        }
        return;
    }
    case kPresets: {
        POINT point {};
        ::GetCursorPos(&point);
        ::ScreenToClient(m_hWnd, &point);
        RECT strip {};
        GetItemRect(kPresets, &strip);
        const int cell = (point.x - strip.left) / kCellSize;
        // Division truncates toward zero, so a point 5 pixels left of the strip also gives cell 0,
        // and the separate left test rejects it. With the strip at 10, x = 60 gives 50 / 22 = cell
        // 2.
        if (point.x >= strip.left && cell < CMeter::kPresetCount) {
            ChoosePreset(cell);
        }
        return;
    }
    case kShow:
        meter.SetDisplay(static_cast<BYTE>(meter.GetDisplay() ^ CMeter::kShow));
        CheckItem(kShow, (meter.GetDisplay() & CMeter::kShow) ? TRUE : FALSE);
        return;
    case kParentheses:
        meter.SetDisplay(static_cast<BYTE>(meter.GetDisplay() ^ CMeter::kParentheses));
        CheckItem(kParentheses, (meter.GetDisplay() & CMeter::kParentheses) ? TRUE : FALSE);
        return;
    case kBeforeBreaks:
        meter.SetDisplay(static_cast<BYTE>(meter.GetDisplay() ^ CMeter::kShowBeforeBreaks));
        CheckItem(kBeforeBreaks, (meter.GetDisplay() & CMeter::kShowBeforeBreaks) ? TRUE : FALSE);
        return;
    case kPickup:
        m_pickup = m_pickup != 0 ? 0 : 1;
        CheckItem(kPickup, m_pickup != 0 ? TRUE : FALSE);
        return;
    case kNumerator: {
        BOOL ok = FALSE;
        int numerator = GetItemInt(kNumerator, &ok, TRUE);
        if (!ok || numerator < 1) {
            numerator = 1;
        }
        if (numerator > 99) {
            numerator = 99;
        }
        m_filling = true;
        // Pulses restart at the new numerator, which always divides itself: typing 7 gives 7 in a
        // range of 1 to 7. For this purpose unreadable or low input counts as 1 and 120 as 99; the
        // numerator field itself is left as typed.
        SetItemValue(kPulses, 0, static_cast<int16_t>(numerator), 1, static_cast<int16_t>(numerator), FALSE);
        m_filling = false;
        [[fallthrough]];
    }
    case kDenominator:
        // Typed figures replace a sign, and are shown.
        meter.SetSigns(static_cast<BYTE>(meter.GetSigns() & ~(CMeter::kCommonTime | CMeter::kCutTime)));
        meter.SetDisplay(static_cast<BYTE>(meter.GetDisplay() | CMeter::kShow));
        CheckItem(kShow, TRUE);
        return;
    default:
        break;
    }
    if (id > kFirstGroup && id <= kLastGroup) {
        BOOL ok = FALSE;
        // The ok flag tells a typed 0 from unreadable text. The zero is blanked, and Validate
        // reads the blank back as 0.
        if (GetItemInt(id, &ok, TRUE) == 0 && ok) {
            m_filling = true;
            SetItemText(id, "");
            m_filling = false;
        }
    }
}

BOOL CMeterDlg::OnKey(UINT key, UINT keyData)
{
    if (key != kMeterDlgLeftKey && key != kMeterDlgRightKey) {
        return CStdDlg::OnKey(key, keyData);
    }
    // With no preset highlighted (-1) either key goes to cell 0. At the ends nothing is applied,
    // but the key still counts as handled.
    int cell = m_preset;
    if (key == kMeterDlgLeftKey) {
        cell = cell <= 0 ? 0 : cell - 1;
    } else {
        cell = cell >= CMeter::kPresetCount - 1 ? CMeter::kPresetCount - 1 : cell + 1;
    }
    if (cell != m_preset) {
        ChoosePreset(cell);
    }
    return TRUE;
}

void CMeterDlg::ChoosePreset(int cell)
{
    // Inverting a frame twice restores it, so the old cell is inverted before m_preset changes and
    // the new one after. Choosing the current cell again skips this but still applies the preset
    // over edited values.
    if (cell != m_preset) {
        InvertCellFrame(m_preset);
        m_preset = cell;
        InvertCellFrame(m_preset);
    }
    CMeter(Record().data()).SetPreset(cell);
    FillFields();
}

void CMeterDlg::GetCellRect(int cell, RECT* rect) const
{
    GetItemRect(kPresets, rect);
    rect->left += cell * kCellSize;
    rect->right = rect->left + kCellSize;
    rect->bottom = rect->top + kCellSize;
}

void CMeterDlg::InvertCellFrame(int cell)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || cell < 0 || cell >= CMeter::kPresetCount) {
        return;
    }
    RECT rect {};
    GetCellRect(cell, &rect);
    InflateRect(&rect, -2, -2);
    InvertFrame(rect);
}

void CMeterDlg::DrawUserItem(int id)
{
    CArtist* artist = Current().artist;
    if (id != kPresets || artist == nullptr) {
        CStdDlg::DrawUserItem(id);
        return;
    }
    for (int i = 0; i < CMeter::kPresetCount; ++i) {
        RECT cell {};
        GetCellRect(i, &cell);
        artist->FrameRect(cell);
        DrawStripImage(cell.left + 2, cell.top + 3, kStripImages, i, 0);
    }
    InvertCellFrame(m_preset);
}
