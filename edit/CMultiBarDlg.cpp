/*
 * Holds the count and the style byte of a multi-measure rest while the user changes them, with a
 * picture that follows. InitItems loads the controls from the members, OnItemHit brings the
 * controls back into the members, and DrawUserItem paints from the members, not from the controls.
 * A changed control therefore has to reach the members before the picture is drawn again. When the
 * dialog ends, the caller reads the result from the members.
 */
#include "edit/CMultiBarDlg.h"

#include <algorithm>
#include <cstdio>

#include "draw/CArtist.h"
#include "draw/CDrawBuffer.h"
#include "draw/CurrentContext.h"
#include "items/MultiRestRecord.h"
#include "platform/commdlg/MessageBox.h"

namespace {

constexpr int kBarlineInset = 30;

} // namespace

// Raising the count and the largest count to at least 1 keeps the count field's range, 1 to
// m_largest, from ever being empty.
CMultiBarDlg::CMultiBarDlg(int count, int bar, int largest, BYTE style, bool editing)
    : CStdDlg(kTemplate), m_count(std::max(count, 1)), m_bar(bar), m_largest(std::clamp(largest, 1, kMaxCount)),
      m_style(style), m_editing(editing)
{
}

void CMultiBarDlg::InitItems()
{
    AddUserItem(kPreview, TRUE);
    CheckItem(kSlanted, (m_style & MultiRestRecord::kJazz) != 0);
    CheckItem(kRange, (m_style & MultiRestRecord::kRange) != 0);
    CheckItem(kBelow, (m_style & MultiRestRecord::kBelow) != 0);
    // A damaged end style (3) shows as none, which is how the rest draws it.
    const int ends =
        std::min((m_style & MultiRestRecord::kCapsMask) >> MultiRestRecord::kCapsShift, MultiRestRecord::kNoCaps);
    for (int i = 0; i <= MultiRestRecord::kNoCaps; ++i) {
        CheckItem(kFirstEnds + i, i == ends);
    }
    // With the count hidden, m_count stays as the constructor set it, and the picture still shows
    // it as its number.
    if (m_editing) {
        for (int id : { kCombineLabel, kCount, kCountLabel }) {
            HideItem(id);
        }
        return;
    }
    SetItemValue(kCount, 0, static_cast<int16_t>(std::min(m_count, m_largest)), 1, static_cast<int16_t>(m_largest),
                 FALSE);
    FocusItemSelectAll(kCount);
}

void CMultiBarDlg::TakeStyle()
{
    const BYTE before = m_style;
    // The shown bits are cleared before they are set again: the ors below can only add bits, so an
    // unchecked box would otherwise keep its old one.
    BYTE style = before & static_cast<BYTE>(~(MultiRestRecord::kJazz | MultiRestRecord::kRange |
                                              MultiRestRecord::kBelow | MultiRestRecord::kCapsMask));
    style |= IsItemChecked(kSlanted) ? MultiRestRecord::kJazz : 0;
    style |= IsItemChecked(kRange) ? MultiRestRecord::kRange : 0;
    style |= IsItemChecked(kBelow) ? MultiRestRecord::kBelow : 0;
    // The mark for "no button checked" is -1 because 0 is itself an end style.
    int ends = -1;
    for (int i = 0; i <= MultiRestRecord::kNoCaps; ++i) {
        ends = IsItemChecked(kFirstEnds + i) ? i : ends;
    }
    // No end button checked keeps the style the rest had.
    style |= ends >= 0 ? static_cast<BYTE>(ends << MultiRestRecord::kCapsShift) : (before & MultiRestRecord::kCapsMask);
    m_style = style;
}

void CMultiBarDlg::OnItemHit(int id)
{
    // One range test covers the three look boxes, 20 to 22, and the end buttons from 23 on, so
    // these ids have to stay consecutive.
    if (id >= kSlanted && id <= kFirstEnds + MultiRestRecord::kNoCaps) {
        TakeStyle();
        DrawUserItem(kPreview);
    } else if (id == IDOK && m_editing) {
        TakeStyle();
    } else if (id == IDOK) {
        char text[16] = {};
        GetItemText(kCount, text, sizeof text - 1);
        const int typed = std::atoi(text);
        // Text that is empty or not a number reads as 0 and is refused like a typed 0 or 1200. The
        // early return skips the base handler, so this OK goes no further.
        if (typed < 1 || typed > kMaxCount) {
            MessageBeep(MB_ICONEXCLAMATION);
            FocusItemSelectAll(kCount);
            m_resultCode = 0;
            return;
        }
        // The field's range keeps the count within the measures that follow.
        m_count = GetItemValue(kCount);
        TakeStyle();
    } else if (id == kCount) {
        m_count = GetItemValue(kCount);
        DrawUserItem(kPreview);
    }
    CStdDlg::OnItemHit(id);
}

void CMultiBarDlg::DrawUserItem(int id)
{
    if (id != kPreview || Current().artist == nullptr) {
        CStdDlg::DrawUserItem(id);
        return;
    }
    RECT area {};
    GetItemRect(kPreview, &area);
    // Drawn off screen and put up in one step, so typing a count does not flicker.
    CDrawBuffer buffer;
    const bool buffered = buffer.Begin(area);
    CArtist* artist = Current().artist;
    artist->FillRectColor(area, CArtist::kWhite);
    const int middle = (area.top + area.bottom) / 2;
    // The record's inset and number distance, a twentieth each in pixels; a huge inset still leaves a bar.
    const int inset = std::clamp(m_inset / 20, 0, std::max((area.right - area.left) / 2 - kBarlineInset - 4, 0));
    // With a distance of 0 the number stands 24 pixels from the bar's middle; the lower limit of
    // -16 still leaves 8. A positive distance moves it away from the bar on either side.
    const int distance = std::clamp(m_distance / 20, -16, 40);
    const int left = area.left + kBarlineInset + inset;
    const int right = area.right - kBarlineInset - inset;
    const bool slanted = (m_style & MultiRestRecord::kJazz) != 0;
    // Seven lines one pixel apart make the thick bar. A slanted one starts 8 pixels lower on the
    // left and ends 8 higher on the right.
    for (int dy = -3; dy <= 3; ++dy) {
        artist->DrawLine(left, middle + dy + (slanted ? 8 : 0), right, middle + dy - (slanted ? 8 : 0));
    }
    char number[32] = {};
    if ((m_style & MultiRestRecord::kRange) != 0) {
        // Measures count from 0 here and from 1 in the picture: m_bar 4 with a count of 3 shows "5
        // - 7".
        std::snprintf(number, sizeof number, "%d - %d", m_bar + 1, m_bar + m_count);
    } else {
        std::snprintf(number, sizeof number, "%d", m_count);
    }
    const bool below = (m_style & MultiRestRecord::kBelow) != 0;
    artist->DrawTextCentered((left + right) / 2, below ? middle + 24 + distance : middle - 24 - distance, number);
    const int caps = (m_style & MultiRestRecord::kCapsMask) >> MultiRestRecord::kCapsShift;
    if (caps != MultiRestRecord::kNoCaps) {
        const int width = caps == MultiRestRecord::kThickCaps ? 4 : 1;
        artist->DrawThickLine(left, middle - 8, left, middle + 8, width);
        artist->DrawThickLine(right, middle - 8, right, middle + 8, width);
    }
    // The barlines stand at the fixed inset, so the gap between them and the rest shows the
    // record's own inset.
    artist->DrawLine(area.left + kBarlineInset, middle - 16, area.left + kBarlineInset, middle + 16);
    artist->DrawLine(area.right - kBarlineInset, middle - 16, area.right - kBarlineInset, middle + 16);
    if (buffered) {
        buffer.End(CDrawBuffer::kMergeCopy);
    }
}
