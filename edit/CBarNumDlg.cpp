/*
 * Lets the user set a measure number's start, interval, mode, frame and font, and drag a sample to
 * place it. Most changes go straight into the item's record as controls are used, while the start
 * number is written at OK; nothing here restores the record on cancel, so the caller must pass an
 * item it can discard. PlaceSample turns stored offsets into a screen position and DragSample does
 * the reverse, both relying on the geometry from GetPicker.
 */
#include "edit/CBarNumDlg.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/FontSpec.h"
#include "edit/MeasureDialogs.h"
#include "foundation/InputState.h"
#include "items/CBarNumber.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace {
// Offsets are stored in twentieths of a dialog pixel, so PlaceSample divides by this and
// DragSample multiplies.
constexpr int kUnitsPerPixel = 20;
constexpr BYTE kPlaceMask = 3 << BarNumberRecord::kAnchorShift;
} // namespace

CBarNumDlg::CBarNumDlg(CBarNumber* item, int16_t base, int track)
    : CStdDlg(kTemplate), m_item(item), m_base(base), m_track(track)
{
}

// Computed from the control's rectangle at each call. A picker spanning 100 to 300 has its left
// anchor at 116, limits at 132 and 268 and its centre at 200.
CBarNumDlg::Picker CBarNumDlg::GetPicker() const
{
    RECT rect {};
    GetItemRect(kPicker, &rect);
    Picker picker;
    picker.leftAnchor = rect.left + 16;
    picker.leftLimit = rect.left + 32;
    picker.rightLimit = rect.right - 32;
    picker.centre = (rect.left + rect.right) / 2;
    picker.middleY = (rect.top + rect.bottom) / 2;
    return picker;
}

void CBarNumDlg::InitItems()
{
    BYTE* rec = m_item->Rec();
    FontSpec font = FontSpec::Load(rec + BarNumberRecord::kFont);
    // A font size of 0 means none has been set: a default of size 10 is written back, so the
    // record holds a usable font from here on.
    if (font.size == 0) {
        font = FontSpec {};
        font.size = 10;
        font.Store(rec + BarNumberRecord::kFont);
    }
    StoreU8(rec + BarNumberRecord::kStaff, static_cast<BYTE>(std::clamp(m_track, 0, 255)));
    // The record keeps an offset from the base, the dialog shows the resulting number: base 4 and
    // offset 0 show 5. OnItemHit inverts this, so typing 10 stores 10 - 4 - 1 = 5.
    const int start = LoadI16(rec + BarNumberRecord::kNumberOffset) + 1 + m_base;
    SetItemValue(kStart, 0, static_cast<int16_t>(std::clamp(start, 1, 999)), 1, 999, FALSE);
    SetItemValue(kInterval, 0, static_cast<int16_t>(std::clamp<int>(LoadI16(rec + BarNumberRecord::kInterval), 1, 99)),
                 1, 99, FALSE);
    CheckItem(kEnclosure, (m_item->GetOptions() & BarNumberRecord::kFramed) ? TRUE : FALSE);
    const int mode = std::clamp(m_item->GetMode(), 0, 3);
    // The radio buttons' ids must follow one another in the order of the mode values, here and in
    // OnItemHit, where the mode is the id minus kPage.
    CheckRadioButton(kPage, kNone, kPage + mode);
    EnableItem(kInterval, mode == BarNumberRecord::kModeEveryNth ? TRUE : FALSE);
    // The sample goes in front of the picker, so a press on it starts a drag.
    AddUserItem(kSample, FALSE);
    AddUserItem(kPicker, TRUE);
    PlaceSample();
    FocusItemSelectAll(kStart);
}

void CBarNumDlg::PlaceSample()
{
    const BYTE* rec = m_item->Rec();
    const Picker picker = GetPicker();
    const int xOffset = LoadI16(rec + BarNumberRecord::kXOffset) / kUnitsPerPixel;
    const int yOffset = LoadI16(rec + BarNumberRecord::kYOffset) / kUnitsPerPixel;
    RECT sample {};
    GetItemRect(kSample, &sample);
    const int width = sample.right - sample.left;
    const int height = sample.bottom - sample.top;
    int x = picker.leftAnchor + xOffset;
    switch (m_item->GetAnchor()) {
    case 1:
        x = picker.centre + xOffset;
        break;
    case 2:
        // From the right anchor the offset counts leftwards. With a right limit of 268 and a
        // stored offset of 80, or 4 pixels, the centre lies at 268 + 16 - 4 = 280.
        x = picker.rightLimit + 16 - xOffset;
        break;
    default:
        break;
    }
    x -= width / 2;
    const int shape = m_item->GetAlignment();
    x -= shape == 1 ? 2 : shape == 2 ? 6 : 0;
    // An offset of 0 centres the sample on the staff's top line, which DrawUserItem also draws 14
    // pixels below the middle.
    const int y = picker.middleY + yOffset + 14 - height / 2;
    MoveItem(kSample, RECT { x, y, x + width, y + height });
}

void CBarNumDlg::DragSample()
{
    RECT picker {};
    GetItemRect(kPicker, &picker);
    RECT outline {};
    GetItemRect(kSample, &outline);
    BYTE* rec = m_item->Rec();
    // From the press's own point, following the moves in the order they came, up to the release.
    CHeldPress press(m_hWnd);
    POINT last = press.Start();
    ::ScreenToClient(m_hWnd, &last);
    // Inverting the same frame twice restores the pixels, so each drawing of the outline is paired
    // with one that erases it, before a move and after the release.
    InvertFrame(outline);
    POINT now {};
    while (press.Next(&now)) {
        ::ScreenToClient(m_hWnd, &now);
        // Moves outside the picker are skipped without updating last, so when the mouse returns
        // the outline makes up the whole distance in one step.
        if ((now.x == last.x && now.y == last.y) || !::PtInRect(&picker, now)) {
            continue;
        }
        InvertFrame(outline);
        const int dx = now.x - last.x;
        const int dy = now.y - last.y;
        outline.left += dx;
        outline.right += dx;
        outline.top += dy;
        outline.bottom += dy;
        // The vertical offset is built up move by move, while the horizontal one waits for the
        // release, since it depends on which anchor applies there.
        StoreI16(rec + BarNumberRecord::kYOffset,
                 static_cast<int16_t>(LoadI16(rec + BarNumberRecord::kYOffset) + kUnitsPerPixel * dy));
        InvertFrame(outline);
        last = now;
    }
    InvertFrame(outline);
    const Picker geometry = GetPicker();
    const int centre = (outline.left + outline.right) / 2;
    // The sample's final centre picks the anchor. With limits 132 and 268 and centre 200, a centre
    // of 150 stays in the middle with 20 * (150 - 200) = -1000; 280 goes to the right with 20 *
    // (284 - 280) = 80; 120 goes to the left with 20 * (120 - 116) = 80.
    int place = 1;
    int xOffset = kUnitsPerPixel * (centre - geometry.centre);
    if (centre > geometry.rightLimit) {
        place = 2;
        xOffset = kUnitsPerPixel * (geometry.rightLimit + 16 - centre);
    } else if (centre < geometry.leftLimit) {
        place = 0;
        xOffset = kUnitsPerPixel * (centre - geometry.leftAnchor);
    }
    StoreI16(rec + BarNumberRecord::kXOffset, static_cast<int16_t>(xOffset));
    // Replaces just the two placement bits, so the frame and other options survive.
    m_item->SetOptions(
        static_cast<BYTE>((m_item->GetOptions() & ~kPlaceMask) | (place << BarNumberRecord::kAnchorShift)));
    PlaceSample();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CBarNumDlg::OnItemHit(int id)
{
    BYTE* rec = m_item->Rec();
    switch (id) {
    case IDOK:
        StoreI16(rec + BarNumberRecord::kNumberOffset, static_cast<int16_t>(GetItemValue(kStart) - m_base - 1));
        StoreI16(rec + BarNumberRecord::kInterval, std::max<int16_t>(GetItemValue(kInterval), 1));
        break;
    case kEnclosure:
        m_item->SetOptions(static_cast<BYTE>(m_item->GetOptions() ^ BarNumberRecord::kFramed));
        CheckItem(kEnclosure, (m_item->GetOptions() & BarNumberRecord::kFramed) ? TRUE : FALSE);
        break;
    case kPage:
    case kSystem:
    case kEveryN:
    case kNone:
        StoreU8(rec + BarNumberRecord::kMode, static_cast<BYTE>(id - kPage));
        EnableItem(kInterval, id == kEveryN ? TRUE : FALSE);
        break;
    case kInterval:
        StoreI16(rec + BarNumberRecord::kInterval, std::max<int16_t>(GetItemValue(kInterval), 1));
        // Typing an interval also selects the every-nth mode, so record and radio buttons agree
        // with the number entered.
        StoreU8(rec + BarNumberRecord::kMode, BarNumberRecord::kModeEveryNth);
        CheckRadioButton(kPage, kNone, kEveryN);
        break;
    case kSample:
        DragSample();
        break;
    case kFont: {
        FontSpec font = FontSpec::Load(rec + BarNumberRecord::kFont);
        if (ChooseFont(font)) {
            font.Store(rec + BarNumberRecord::kFont);
        }
        break;
    }
    default:
        break;
    }
    // The base class comes last, so at OK the record is already filled in when it handles the
    // button.
    CStdDlg::OnItemHit(id);
}

void CBarNumDlg::DrawUserItem(int id)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || (id != kSample && id != kPicker)) {
        CStdDlg::DrawUserItem(id);
        return;
    }
    RECT rect {};
    GetItemRect(id, &rect);
    if (id == kPicker) {
        // A measure of a five-line staff, the limits of left and right placement marked on it.
        const Picker picker = GetPicker();
        // The lines fall at 14, 19, 24, 29 and 34 pixels below the middle, which is why the two
        // vertical lines run from 14 to 34.
        for (int i = 0; i < 5; ++i) {
            const int y = picker.middleY + 14 + i * 5;
            artist->DrawLine(rect.left + 8, y, rect.right - 8, y);
        }
        artist->DrawLine(rect.left + 8, picker.middleY + 14, rect.left + 8, picker.middleY + 34);
        artist->DrawLine(rect.right - 8, picker.middleY + 14, rect.right - 8, picker.middleY + 34);
        artist->FrameRectDotted(RECT { picker.leftLimit, rect.top + 2, picker.rightLimit, rect.bottom - 2 });
        // The sample lies on the picker: drawn with it, so the picker's white does not cover it.
        GetItemRect(kSample, &rect);
    }
    artist->DrawTextCentered((rect.left + rect.right) / 2, rect.bottom - 2, "1");
    if (m_item->GetOptions() & BarNumberRecord::kFramed) {
        artist->FrameRect(rect);
    }
}
