/*
 * Shows the fields of a tempo mark record in dialog controls and packs the choices back when IDOK
 * arrives. InitItems unpacks the flag bytes into members, and OnItemHit keeps members and controls
 * in step. The number and the text stay in their controls until OK reads them. The two note strips
 * are drawn by DrawUserItem and changed by ClickStrip, and both mark the chosen cells by inverting
 * them.
 */
#include "edit/CTempoDlg.h"

#include <algorithm>
#include <cstring>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawHelpers.h"
#include "draw/FontSpec.h"
#include "edit/MeasureDialogs.h"
#include "items/CTempo.h"
#include "items/TempoRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "score/CPreferences.h"

namespace {
constexpr BYTE kTextBit = 0x01;
constexpr BYTE kMetronomeBit = 0x02;
constexpr BYTE kParenthesesBit = 0x08;
// These two bits belong to the second flag byte and the three above to the mark flags. That is why
// kSecondDotted and kParenthesesBit can share the value 0x08.
constexpr BYTE kNoteEqualsNote = 0x04;
constexpr BYTE kSecondDotted = 0x08;
} // namespace

// The dialog keeps this pointer and goes through it again on each item hit, so the tempo mark must
// outlive the dialog.
CTempoDlg::CTempoDlg(CTempo* tempo) : CStdDlg(kTemplate), m_tempo(tempo) {}

void CTempoDlg::InitItems()
{
    const BYTE* rec = m_tempo->Rec();
    const BYTE flags = LoadU8(rec + TempoRecord::kMarkFlags);
    const BYTE second = LoadU8(rec + TempoRecord::kSecondFlags);
    m_beat.cell = std::clamp((flags >> TempoRecord::kBeatNoteShift) - 1, 0, kDotCell - 1);
    m_beat.dotted = (flags & TempoRecord::kDottedBeat) != 0;
    // The high four bits hold the cell plus one: 0x30 gives 3 and so cell 2. A stored 0 would give
    // -1 and is raised to cell 0; large values stop at 5, the last note cell before the dot.
    m_second.cell = std::clamp((second >> 4) - 1, 0, kDotCell - 1);
    m_second.dotted = (second & kSecondDotted) != 0;
    m_metronome = (flags & kMetronomeBit) != 0;
    m_text = (flags & kTextBit) != 0;
    m_parentheses = (flags & kParenthesesBit) != 0;
    m_asNotes = (second & kNoteEqualsNote) != 0;
    for (int id : { kBeatStrip, kSecondStrip }) {
        AddUserItem(id, FALSE);
        RECT rect {};
        GetItemRect(id, &rect);
        // Each strip is resized to exactly 7 cells of 22, 154 by 22, so that the drawing and the
        // hit test in ClickStrip divide it alike.
        rect.right = rect.left + kCells * kCellSize;
        rect.bottom = rect.top + kCellSize;
        MoveItem(id, rect);
    }
    CheckItem(kMetronome, m_metronome ? TRUE : FALSE);
    CheckItem(kShowText, m_text ? TRUE : FALSE);
    CheckItem(kParentheses, m_parentheses ? TRUE : FALSE);
    CheckRadioButton(kAsNumber, kAsNotes, m_asNotes ? kAsNotes : kAsNumber);
    EnableMetronome();
    char text[TempoRecord::kTextCapacity + 1] = {};
    // The buffer starts zeroed, so a text that fills all 30 bytes still ends properly, as long as
    // kTextCapacity is at least kMaxText.
    std::memcpy(text, rec + TempoRecord::kText, kMaxText);
    SetItemText(kText, text);
    EnableItem(kText, m_text ? TRUE : FALSE);
    const int16_t number =
        std::clamp<int16_t>(LoadI16(rec + TempoRecord::kNumber), TempoRecord::kMinTempo, TempoRecord::kMaxTempo);
    SetItemValue(kNumber, 0, number, TempoRecord::kMinTempo, TempoRecord::kMaxTempo, FALSE);
    SetItemInt(kNumberEcho, number);
    FocusItemSelectAll(kNumber);
}

void CTempoDlg::EnableMetronome()
{
    for (int id : { kParentheses, kAsNumber, kAsNotes }) {
        EnableItem(id, m_metronome ? TRUE : FALSE);
    }
}

void CTempoDlg::OnItemHit(int id)
{
    CStdDlg::OnItemHit(id);
    BYTE* rec = m_tempo->Rec();
    switch (id) {
    case IDOK: {
        GetPreferences().SetTempoShow(static_cast<BYTE>((m_text ? kTextBit : 0) | (m_metronome ? kMetronomeBit : 0)));
        // Clears just the bits this dialog sets, so other bits of the byte survive.
        BYTE flags = LoadU8(rec + TempoRecord::kMarkFlags) &
                     ~(kTextBit | kMetronomeBit | TempoRecord::kDottedBeat | kParenthesesBit | 0xF0);
        flags |= static_cast<BYTE>((m_beat.cell + 1) << TempoRecord::kBeatNoteShift);
        flags |= (m_text ? kTextBit : 0) | (m_metronome ? kMetronomeBit : 0) |
                 (m_beat.dotted ? TempoRecord::kDottedBeat : 0) | (m_parentheses ? kParenthesesBit : 0);
        StoreU8(rec + TempoRecord::kMarkFlags, flags);
        BYTE second = LoadU8(rec + TempoRecord::kSecondFlags) & ~(kNoteEqualsNote | kSecondDotted | 0xF0);
        // Reverses the unpacking in InitItems: cell 2 with the dot and note = note chosen gives
        // 0x30 | 0x08 | 0x04 = 0x3C.
        second |= static_cast<BYTE>((m_second.cell + 1) << 4);
        second |= (m_asNotes ? kNoteEqualsNote : 0) | (m_second.dotted ? kSecondDotted : 0);
        StoreU8(rec + TempoRecord::kSecondFlags, second);
        m_tempo->SetValue(GetItemValue(kNumber));
        char text[64] = {};
        GetItemText(kText, text, kMaxText);
        // The whole field is zeroed first, or a shorter text would leave the tail of the old one
        // behind it.
        std::memset(rec + TempoRecord::kText, 0, TempoRecord::kTextCapacity);
        std::memcpy(rec + TempoRecord::kText, text, std::min<size_t>(std::strlen(text), kMaxText));
        return;
    }
    case kBeatStrip:
    case kSecondStrip:
        ClickStrip(id);
        return;
    case kNumber: {
        BOOL ok = FALSE;
        const int value = GetItemInt(kNumber, &ok, TRUE);
        // Input that does not read as a number is echoed as 0.
        SetItemInt(kNumberEcho, ok ? value : 0);
        return;
    }
    case kMetronome:
        m_metronome = !m_metronome;
        CheckItem(kMetronome, m_metronome ? TRUE : FALSE);
        EnableMetronome();
        return;
    case kParentheses:
        m_parentheses = !m_parentheses;
        CheckItem(kParentheses, m_parentheses ? TRUE : FALSE);
        return;
    case kAsNumber:
    case kAsNotes:
        m_asNotes = id == kAsNotes;
        CheckRadioButton(kAsNumber, kAsNotes, id);
        return;
    case kShowText:
        m_text = !m_text;
        CheckItem(kShowText, m_text ? TRUE : FALSE);
        EnableItem(kText, m_text ? TRUE : FALSE);
        if (m_text) {
            SetItemFocus(kText);
        }
        return;
    case kTextFont: {
        FontSpec font = FontSpec::Load(rec + TempoRecord::kTextFont);
        if (ChooseFont(font)) {
            font.Store(rec + TempoRecord::kTextFont);
        }
        return;
    }
    case kMetronomeFont: {
        FontSpec font = FontSpec::Load(rec + TempoRecord::kSecondFont);
        if (ChooseFont(font)) {
            font.Store(rec + TempoRecord::kSecondFont);
            // The glyph size is a single byte, so a font size of 300 is stored as 255 and never
            // wraps round.
            StoreU8(rec + TempoRecord::kGlyphSize, static_cast<BYTE>(std::clamp<int>(font.size, 1, 255)));
        }
        return;
    }
    default:
        return;
    }
}

void CTempoDlg::ClickStrip(int id)
{
    POINT point {};
    ::GetCursorPos(&point);
    ::ScreenToClient(m_hWnd, &point);
    RECT strip {};
    GetItemRect(id, &strip);
    // Has to come before the division, which rounds toward zero: a click 5 pixels left of the
    // strip would otherwise count as cell 0.
    if (point.x < strip.left) {
        return;
    }
    // With the strip at 10, a click at 60 gives 50 / 22 = 2.
    const int cell = (point.x - strip.left) / kCellSize;
    if (cell >= kCells) {
        return;
    }
    Strip& state = id == kBeatStrip ? m_beat : m_second;
    if (cell == kDotCell) {
        state.dotted = !state.dotted;
        InvertCell(id, kDotCell);
    } else if (cell != state.cell) {
        // Inverting twice restores the picture, so the old cell is inverted back and the new one
        // inverted. A click on the cell already chosen must do neither, or its highlight would
        // vanish.
        InvertCell(id, state.cell);
        state.cell = cell;
        InvertCell(id, state.cell);
    }
    // A click on any cell of the second strip also switches the mark to note = note, even when the
    // chosen note stays the same.
    if (id == kSecondStrip) {
        m_asNotes = true;
        CheckRadioButton(kAsNumber, kAsNotes, kAsNotes);
    }
}

// Inverts an 18 by 18 area, 2 pixels inside the 22 pixel cell, which leaves the cell frame alone.
// Without a current artist nothing is drawn, but the strip state still holds for the next
// DrawUserItem.
void CTempoDlg::InvertCell(int id, int cell)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr) {
        return;
    }
    RECT rect {};
    GetItemRect(id, &rect);
    rect.left += cell * kCellSize + 2;
    rect.right = rect.left + kCellSize - 4;
    rect.top += 2;
    rect.bottom = rect.top + kCellSize - 4;
    InvertFrame(rect);
}

void CTempoDlg::DrawUserItem(int id)
{
    CArtist* artist = Current().artist;
    if ((id != kBeatStrip && id != kSecondStrip) || artist == nullptr) {
        CStdDlg::DrawUserItem(id);
        return;
    }
    RECT strip {};
    GetItemRect(id, &strip);
    for (int i = 0; i < kCells; ++i) {
        RECT cell { strip.left + i * kCellSize, strip.top, strip.left + (i + 1) * kCellSize, strip.top + kCellSize };
        artist->FrameRect(cell);
        DrawStripImage(cell.left + 2, cell.top + 3, kStripImages, i, 0);
    }
    const Strip& state = id == kBeatStrip ? m_beat : m_second;
    // The highlight goes on after all cells are drawn, taken from the strip state, so a repaint
    // shows the current choice. The dot is inverted separately because it can be on together with
    // any note cell.
    InvertCell(id, state.cell);
    if (state.dotted) {
        InvertCell(id, kDotCell);
    }
}
