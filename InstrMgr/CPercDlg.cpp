/*
 * Edits a percussion record in a grid with one row per drum note. EditPercussion copies the
 * caller's record into the dialog and copies it back only if RunModal succeeds, so a dismissed
 * dialog leaves the caller's bytes alone. InitItems sets up the grid first; after that a click
 * runs through OnItemHit to ClickGrid, which opens the chooser for the column hit and stores the
 * result in the dialog's own record. DrawRow reads the same bytes, so each change ends by
 * invalidating the grid.
 */
#include "InstrMgr/CPercDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "InstrMgr/CDrumLib.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawHelpers.h"
#include "edit/CPopup.h"
#include "foundation/InputState.h"
#include "foundation/ProgramResources.h"
#include "items/PitchSpelling.h"
#include "midi/PatchNames.h"
#include "platform/core/LittleEndian.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "score/CPreferences.h"

namespace {

constexpr const char* kPercDlgResourceName = "drum-dialog.txt";
constexpr int16_t kPercDlgColumnWidths[CPercDlg::kColumns] = { 18, 38, 140, 34, 32, 38 };
constexpr UINT kPercDlgFirstTitle = 3800;
constexpr UINT kPercDlgHandleStrip = 107;
constexpr int kPercDlgHandleImage = 10;
constexpr int kPercDlgImageSize = 16;
constexpr int kPercDlgSeeThrough = 13;
// MIDI key numbers run from 0 to 127.
constexpr int kPercDlgHighestKey = 127;

} // namespace

// The whole of m_record is filled from the pointer, so a caller has to pass a complete record or
// null.
CPercDlg::CPercDlg(const BYTE* record) : CStdDlg(kTemplateId)
{
    RegisterTemplate();
    if (record != nullptr)
        std::memcpy(m_record, record, sizeof m_record);
}

bool CPercDlg::RegisterTemplate()
{
    return RegisterDialogFile(kPercDlgResourceName, { kTemplateId });
}

RECT CPercDlg::GetCellRect(int row, int column) const
{
    return m_grid.GetCellRect(row, column);
}

void CPercDlg::MoveNote(int from, int to)
{
    if (from < 0 || from >= kRows || to < 0 || to >= kRows || from == to)
        return;
    // The shift below overwrites the place the note came from, so its bytes are set aside first.
    BYTE moved[InstRecord::kDrumSize];
    std::memcpy(moved, Note(from), sizeof moved);
    // Moving note 2 to 5 shifts notes 3, 4 and 5 down to 2, 3 and 4; moving 5 to 2 shifts 2, 3 and
    // 4 up to 3, 4 and 5. Source and target overlap, which memmove allows and memcpy does not.
    if (from < to)
        std::memmove(Note(from), Note(from + 1), static_cast<size_t>(to - from) * InstRecord::kDrumSize);
    else
        std::memmove(Note(to + 1), Note(to), static_cast<size_t>(from - to) * InstRecord::kDrumSize);
    std::memcpy(Note(to), moved, sizeof moved);
}

void CPercDlg::InitItems()
{
    m_row = 0;
    m_column = 0;
    // The name field may fill all its bytes without a terminator; the extra zeroed byte supplies
    // one.
    char name[InstRecord::kNameSize + 1] {};
    std::memcpy(name, m_record + InstRecord::kName, InstRecord::kNameSize);
    SetItemText(kName, name);
    RECT area {};
    GetItemRect(kGrid, &area);
    area.top += kRowHeight;
    m_grid.InitAt(this, kGrid, area, kScroll, kColumns, kRows, kPercDlgColumnWidths[1], kRowHeight);
    // Title numbers count from column 1: it takes 3800, and column 5 takes 3800 + 5 - 1 = 3804.
    // The name column alone is passed -1 instead of 0.
    for (int c = kPitchColumn; c < kColumns; ++c)
        m_grid.SetColumn(c, c == kNameColumn ? -1 : 0, static_cast<int>(kPercDlgFirstTitle) + c - 1, 0);
    m_grid.AttachRows(kPercDlgColumnWidths);
}

void CPercDlg::OnItemHit(int id)
{
    CStdDlg::OnItemHit(id);
    if (id == kGrid)
        ClickGrid();
}

void CPercDlg::ClickGrid()
{
    // The grid is hit while its press is handled: the press's own point (the pointer may have moved on since).
    const DWORD pressed = ::GetMessagePos();
    // These macros keep the sign, which matters on a monitor left of or above the primary one,
    // where screen coordinates are negative.
    POINT point { GET_X_LPARAM(pressed), GET_Y_LPARAM(pressed) };
    ScreenToClient(&point);
    int row = 0;
    int column = 0;
    m_grid.HitTest(point, &row, &column, nullptr);
    // Hits outside the rows in view, past the last note or beside the columns end here, before the
    // row is used to reach into the record.
    if (row < m_grid.m_list.topRow || row >= m_grid.m_list.topRow + m_grid.m_list.visibleRows || row >= kRows ||
        column < 0 || column >= kColumns)
        return;
    m_row = static_cast<int16_t>(row);
    m_column = static_cast<int16_t>(column);
    BYTE* note = Note(row);
    const int16_t port = LoadI16(m_record + InstRecord::kDevice);
    const int16_t channel = static_cast<int16_t>(
        std::clamp<int>(LoadI16(m_record + InstRecord::kChannel), 0, InstRecord::kChannels - 1));
    const RECT cell = GetCellRect(row, column);
    // Most choosers open at the lower left corner of the cell, in screen coordinates.
    POINT below { cell.left, cell.bottom };
    ClientToScreen(&below);
    // What the record holds, within range (a file may hold anything).
    int head = note[InstRecord::kDrumHead] < DrumRecord::kHeads ? note[InstRecord::kDrumHead] : 0;
    // A key that is too high is cut to 127, while a head or voice out of range falls back to 0.
    int key = std::min<int>(note[InstRecord::kDrumKey], kPercDlgHighestKey);
    // Positions are stored as signed bytes: 0xFE is read as -2, not 254, before the limits are
    // applied.
    int position = std::clamp<int>(static_cast<signed char>(note[InstRecord::kDrumPosition]),
                                   DrumRecord::kLowestPosition, DrumRecord::kHighestPosition);
    int voice = note[InstRecord::kDrumVoice] < DrumRecord::kVoices ? note[InstRecord::kDrumVoice] : 0;
    bool changed = false;
    switch (column) {
    case kHandleColumn: {
        const int target = m_grid.TrackRowDrag(row);
        if (target != row && target >= 0 && target < kRows) {
            MoveNote(row, target);
            m_row = static_cast<int16_t>(target);
            m_grid.Invalidate();
        }
        // Leaves before the write-back below: after the move, note points at a row that now holds
        // a different note, and the values read above belong to the old one.
        return;
    }
    case kPitchColumn:
    case kNameColumn: {
        const CDrumLib* drums = GetDrumLibrary();
        // Head, key, position and voice all go to the chooser, since picking a drum may settle the
        // four together. Without a drum library the click changes nothing.
        changed = drums != nullptr && drums->ChooseDrum(below.x, below.y, port, channel, 0, head, key, position, voice);
        break;
    }
    case kHeadColumn:
        changed = ChooseDrumHead(below.x, below.y, head) != FALSE;
        break;
    case kPositionColumn: {
        // This chooser opens at the press itself, so the point is turned back from client to
        // screen coordinates.
        POINT pressed = point;
        ClientToScreen(&pressed);
        changed = ChooseStaffPosition(pressed.x, pressed.y, position) != FALSE;
        break;
    }
    default: {
        CNumMenu menu;
        // The menu works on an int16_t, so the voice passes through chosen and back.
        int16_t chosen = static_cast<int16_t>(voice);
        changed = menu.Choose(below.x, below.y, 1, DrumRecord::kVoices, chosen, FALSE) != FALSE;
        voice = chosen;
        break;
    }
    }
    if (!changed)
        return;
    // Values are limited once more before they are narrowed to bytes; the step through signed char
    // stores -2 as 0xFE, the form read above.
    note[InstRecord::kDrumPosition] = static_cast<BYTE>(static_cast<signed char>(
        std::clamp(position, DrumRecord::kLowestPosition, DrumRecord::kHighestPosition)));
    note[InstRecord::kDrumHead] = static_cast<BYTE>(std::clamp(head, 0, DrumRecord::kHeads - 1));
    note[InstRecord::kDrumKey] = static_cast<BYTE>(std::clamp(key, 0, kPercDlgHighestKey));
    note[InstRecord::kDrumVoice] = static_cast<BYTE>(std::clamp(voice, 0, DrumRecord::kVoices - 1));
    m_grid.Invalidate();
}

void CPercDlg::DrawUserItem(int id)
{
    if (id == kGrid)
        m_grid.Draw(TRUE);
    else
        CStdDlg::DrawUserItem(id);
}

// A negative column draws the whole row; otherwise just that cell is drawn.
void CPercDlg::DrawRow(int row, int column)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || row < 0 || row >= kRows)
        return;
    const BYTE* note = Note(row);
    const int key = std::min<int>(note[InstRecord::kDrumKey], kPercDlgHighestKey);
    const int16_t port = LoadI16(m_record + InstRecord::kDevice);
    const int16_t channel = static_cast<int16_t>(
        std::clamp<int>(LoadI16(m_record + InstRecord::kChannel), 0, InstRecord::kChannels - 1));
    // Paired with PopFont at the end. The early return comes before this line and the loop leaves
    // cells with continue, so the pair stays balanced.
    artist->PushFont();
    artist->SelectLabelFont();
    for (int c = 0; c < kColumns; ++c) {
        if (column >= 0 && c != column)
            continue;
        const RECT cell = GetCellRect(row, c);
        const int centre = (cell.left + cell.right) / 2;
        const int imageTop = (cell.top + cell.bottom - kPercDlgImageSize) / 2;
        if (c == kHandleColumn) {
            // Drawn before the key is looked at, so an unused row has a handle too and can be
            // dragged like the others.
            DrawStripImage(centre - kPercDlgImageSize / 2, imageTop, static_cast<int>(kPercDlgHandleStrip),
                           kPercDlgHandleImage, kPercDlgSeeThrough);
            continue;
        }
        // A note without a key is an unused place.
        if (key == 0)
            continue;
        switch (c) {
        case kPitchColumn: {
            std::string pitch;
            FormatPitchWithOctave(key, 0, GetPreferences().GetNameStyle(), pitch);
            artist->DrawTextCentered(centre, cell.bottom - 5, pitch.c_str());
            break;
        }
        case kNameColumn: {
            char name[64] {};
            GetNoteName(port, channel, 0, key, name, sizeof name);
            artist->DrawTextLeft(cell.left + 3, cell.bottom - 5, name);
            break;
        }
        case kHeadColumn:
            DrawDrumCell(cell, DrumCell::kHead, note[InstRecord::kDrumHead]);
            break;
        case kPositionColumn:
            // Read as signed, as in ClickGrid, so that positions below zero keep their sign.
            DrawDrumCell(cell, DrumCell::kPosition, static_cast<signed char>(note[InstRecord::kDrumPosition]));
            break;
        default:
            DrawDrumCell(cell, DrumCell::kVoice, note[InstRecord::kDrumVoice]);
            break;
        }
    }
    artist->PopFont();
}

int CPercDlg::GetScrollPage(int id)
{
    return id == kScroll ? m_grid.GetScrollPage() : CStdDlg::GetScrollPage(id);
}

void CPercDlg::SetScrollPos(int id, int16_t pos)
{
    // The bar must have its new position before the grid is told to follow it.
    CStdDlg::SetScrollPos(id, pos);
    if (id == kScroll)
        m_grid.FollowScrollBar();
}

// FALSE stands for a null record as well as for a dialog that was not accepted; in both cases
// nothing is written.
BOOL EditPercussion(BYTE* record)
{
    if (record == nullptr)
        return FALSE;
    CPercDlg dialog(record);
    if (!dialog.RunModal(CPercDlg::kTemplateId))
        return FALSE;
    std::memcpy(record, dialog.GetRecord(), InstRecord::kSize);
    return TRUE;
}
