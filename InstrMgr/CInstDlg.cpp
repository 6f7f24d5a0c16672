/*
 * Shows an instrument library as a table of 13 columns and edits it in place. Entry gives a
 * pointer into the library's byte record for a row, so a change takes effect at once and is
 * followed by MarkChanged. A click goes from OnItemHit to OnCellClick, which notes the cell in
 * m_row and m_column. It then changes the record directly, opens a menu, or opens an editor that
 * works on the noted cell later. Numbers come back through ApplyValue, names through ApplyEdit.
 * m_selected is separate from the noted cell: it is the row that Insert and Delete work on, or -1.
 */
#include "InstrMgr/CInstDlg.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <string>

#include "InstrMgr/CInstLib.h"
#include "InstrMgr/CPercDlg.h"
#include "InstrMgr/MidiPickers.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "edit/CEditBox.h"
#include "edit/CNumeric.h"
#include "edit/CPopup.h"
#include "foundation/InputState.h"
#include "foundation/ModifierKeys.h"
#include "foundation/ProgramResources.h"
#include "foundation/ResString.h"
#include "foundation/Ticks.h"
#include "items/KeyClefTables.h"
#include "items/PitchSpelling.h"
#include "midi/PatchNames.h"
#include "platform/core/LittleEndian.h"
#include "platform/win/Window.h"
#include "score/CDevices.h"
#include "score/CPreferences.h"
#include "score/PatchRecord.h"

namespace {

constexpr const char* kInstDlgResourceName = "library-table-dialogs.txt";
constexpr int kInstDlgHeaderHeight = 16;
constexpr int kGroupHeight = 14;
constexpr int kHighestKey = 127;
constexpr int kClefKinds = 14;
constexpr int kGreyText = 8;
constexpr int kHoldTicks = 6;
constexpr UINT kHandleStrip = 107;
constexpr int kHandleImage = 10;
constexpr int kTransparent = 13;
constexpr int kPatchCount = 128;
constexpr int kInstDlgTab = 9;
constexpr int kInstDlgEnter = 13;
constexpr int kKeypadEnter = 3;

// One width per column, in column order. The percussion dot in the title line is placed from this
// table too.
constexpr int16_t kInstDlgWidths[CInstDlg::kColumns] = { 19, 132, 22, 30, 17, 24, 160, 30, 28, 28, 34, 30, 34 };

// The groups of the title line: first and last column.
struct Group {
    int first;
    int last;
};
// The order matches the title strings, since DrawGroupTitles adds the group's index to the first
// string's id. Column 0, the handle, belongs to no group.
constexpr Group kGroups[] = { { 1, 3 }, { 4, 5 }, { 6, 7 }, { 8, 10 }, { 11, 12 } };

int16_t Field(const BYTE* entry, int offset)
{
    return LoadI16(entry + offset);
}

// Reads up to the first zero and at most size - 1 characters, so a field without a terminator does
// not run into the next one.
std::string Text(const BYTE* entry, int offset, int size)
{
    const char* text = reinterpret_cast<const char*>(entry + offset);
    return std::string(text, strnlen(text, static_cast<size_t>(size) - 1));
}

// The whole field is zeroed first, so no rest of a longer old text stays behind. length must be
// below size for the stored text to end in a zero.
void StoreText(BYTE* entry, int offset, int size, const char* text, int length)
{
    std::memset(entry + offset, 0, static_cast<size_t>(size));
    std::memcpy(entry + offset, text, std::min<size_t>(std::strlen(text), static_cast<size_t>(length)));
}

// The range as the table shows and edits it: a damaged low or high is held so that low stays below high.
struct HeldRange {
    int low;
    int high;
};
HeldRange RangeOf(const BYTE* entry)
{
    // Low stops at 126 to leave room for a high above it. A stored 60 to 50 is held as 60 to 61,
    // and a low of 200 as 126 with high 127.
    const int low = std::clamp<int>(Field(entry, InstRecord::kLowNote), 0, kHighestKey - 1);
    return { low, std::clamp<int>(Field(entry, InstRecord::kHighNote), low + 1, kHighestKey) };
}

int HeldClef(int clef)
{
    return clef >= 0 && clef < kClefKinds ? clef : 0;
}

// The patch the row sends: the patch value when it is a program, else the 4-byte code as the patch-selection
// record keeps it; -1 for none.
int32_t RowPatch(const BYTE* entry)
{
    // A program value from 0 to 127 wins, whatever the selection kind says.
    const int value = Field(entry, InstRecord::kPatch);
    if (value >= 0 && value < kPatchCount)
        return value;
    if (Field(entry, InstRecord::kSelectionKind) != InstRecord::kCodeSelection)
        return -1;
    const uint32_t code = LoadU32(entry + InstRecord::kPatchCode);
    return code == 0xFFFFFFFFu ? -1 : static_cast<int32_t>(code);
}

void DrawClef(const RECT& cell, int clef)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return;
    artist->PushFont();
    FontSpec music = GetDefaultFonts().music;
    music.size = 14;
    artist->SetFontSpec(music);
    const int middle = (cell.top + cell.bottom) / 2;
    // The glyph moves up 2 pixels from the cell's middle for each step of the clef's staff line.
    // An unknown clef is held to 0 before it reaches the tables.
    artist->DrawChar(cell.left + 6, middle - 2 * GetClefStaffLine(HeldClef(clef)), GetClefGlyph(HeldClef(clef)));
    artist->PopFont();
}

// The text cut to the width with "...", at the baseline.
void DrawCut(int x, int y, int width, const std::string& text, bool grey = false)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return;
    // The text is shortened in this local buffer, so the caller's string stays whole. Anything
    // past 127 characters is dropped before the width is looked at.
    char shown[128];
    std::snprintf(shown, sizeof shown, "%s", text.c_str());
    EllipsizeText(shown, sizeof shown, width);
    if (grey)
        artist->SetTextColorIndex(kGreyText);
    artist->DrawTextLeft(x, y, shown);
    if (grey)
        artist->SetTextColorIndex(CArtist::kBlack);
}

std::string Number(int value)
{
    return std::to_string(value);
}

std::string PitchName(int key)
{
    std::string name;
    FormatPitchWithOctave(std::clamp(key, 0, kHighestKey), 0, GetPreferences().GetNameStyle(), name);
    return name;
}

} // namespace

CInstDlg::CInstDlg()
{
    RegisterTemplates();
}

bool CInstDlg::RegisterTemplates()
{
    return RegisterDialogFile(kInstDlgResourceName, { kTemplateId });
}

/// Rows and cells

BYTE* CInstDlg::Entry(int row) const
{
    CLibrary* library = Library();
    return library != nullptr && row >= 0 && row < library->GetCount() ? library->GetEntry(row) : nullptr;
}

int CInstDlg::RowCount() const
{
    return Library() != nullptr ? Library()->GetCount() : 0;
}

void CInstDlg::MarkChanged()
{
    if (Library() != nullptr)
        Library()->SetModified(true);
}

RECT CInstDlg::GetCellRect(int row, int column) const
{
    RECT cell {};
    m_grid.GetCellRect(row, column, &cell);
    return cell;
}

void CInstDlg::RedrawTable()
{
    if (m_hWnd == nullptr)
        return;
    // The group titles stand above the table's own item.
    RECT area = m_grid.m_list.rect;
    // Stretches the area up by 16 + 14 = 30 pixels to take in the column and group titles, and
    // right by the room of the scroll bar.
    area.top -= kInstDlgHeaderHeight + kGroupHeight;
    area.right += m_grid.m_scrollRoom;
    ::InvalidateRect(m_hWnd, &area, TRUE);
    if (HWND item = ::GetDlgItem(m_hWnd, kTable))
        ::InvalidateRect(item, nullptr, TRUE);
}

POINT CInstDlg::ClickScreenPoint() const
{
    // Converts a copy: the menus want screen coordinates, while InUpperHalf needs the stored point
    // in the dialog's own.
    POINT point = m_clickPoint;
    if (m_hWnd != nullptr)
        ::ClientToScreen(m_hWnd, &point);
    return point;
}

bool CInstDlg::InUpperHalf(int row) const
{
    const RECT cell = GetCellRect(row, 0);
    return m_clickPoint.y < (cell.top + cell.bottom) / 2;
}

/// Set-up

void CInstDlg::InitItems()
{
    SetupColumns();
    m_row = 0;
    m_column = 0;
    m_selected = -1;
    m_namePart = 1;
    ShowTitle(kTitle);
    EnableRowButtons();
}

void CInstDlg::SetupColumns()
{
    m_grid.Init(this, kTable, kScroll, kColumns, RowCount(), kInstDlgWidths[0], kRowHeight, TRUE, kInstDlgHeaderHeight);
    for (int c = 1; c < kColumns; ++c) {
        // Column 4 has a dot in its title place instead of a word.
        const int title = c == kPercussionColumn ? 0 : kFirstColumnTitle + c - 1;
        m_grid.SetColumn(c, c == kNameColumn || c == kOutputColumn ? -1 : 0, title, 0);
    }
    m_grid.FitColumns(kInstDlgWidths);
    InitUserList(m_grid.m_list, 0);
}

/// Items

void CInstDlg::OnItemHit(int id)
{
    switch (id) {
    case kTable: {
        // The point is kept in a member because the cell handlers use it later, to tell the halves
        // of a row apart and to place their menus.
        GetCursorPosInView(&m_clickPoint);
        int row = 0;
        int column = 0;
        m_grid.HitTest(m_clickPoint, &row, &column, nullptr);
        if (row >= m_grid.m_list.topRow && row < m_grid.m_list.topRow + m_grid.m_list.visibleRows)
            OnCellClick(row, column);
        break;
    }
    case -1:
        ShowTitle(kTitle);
        break;
    case kInsert:
    case kDelete:
    case kClear: {
        if (id == kClear) {
            if (Library() != nullptr)
                Library()->RemoveAllEntries();
            m_selected = -1;
            ForgetFile();
            ShowTitle(kTitle);
        } else if (id == kInsert || m_selected >= 0) {
            // Delete acts only on a selected row: a click that came before the button caught up with a cleared
            // selection removes nothing.
            const int before = RowCount();
            // In an empty table the inserted row becomes the selected one.
            if (before == 0 && id == kInsert)
                m_selected = 0;
            InsertOrDelete(m_selected, id == kInsert);
            // The selection moves to the row above the deleted one: deleting row 3 selects 2.
            // Deleting row 0 keeps 0 while rows remain, and gives -1 when it was the last.
            if (id == kDelete && (m_selected > 0 || before == 1))
                --m_selected;
        }
        AfterRowsChanged();
        MarkChanged();
        EnableRowButtons();
        break;
    }
    case kScroll:
        break;
    default:
        // A hit on another item drops the selection, so that it does not outlast the work on the
        // table. Scrolling keeps it.
        if (m_selected >= 0)
            SelectRow(-1);
        break;
    }
    CLibDlg::OnItemHit(id);
}

// Fits the grid, the scroll bar and the selection to the new row count. It must follow a change in
// the number of rows, before the next drawing.
void CInstDlg::AfterRowsChanged()
{
    const int rows = RowCount();
    m_grid.SetRowCount(rows);
    // With 12 rows and 8 visible the last top row is 4. A table that had been scrolled to 5 is
    // pulled back to it.
    const int last = std::max(0, rows - m_grid.m_list.visibleRows);
    SetScrollRange(kScroll, 0, static_cast<int16_t>(last));
    if (m_grid.m_list.topRow > last) {
        m_grid.m_list.topRow = static_cast<int16_t>(last);
        // Goes past this class's own SetScrollPos, as the top row is already set and the redraw
        // comes at the end.
        CStdDlg::SetScrollPos(kScroll, static_cast<int16_t>(last));
    }
    if (m_selected >= rows)
        m_selected = static_cast<int16_t>(rows - 1);
    RedrawTable();
}

// A negative row counts as row 0. The caller handles the selection and the redraw.
void CInstDlg::InsertOrDelete(int row, BOOL insert)
{
    CLibrary* library = Library();
    if (library == nullptr)
        return;
    const int at = row >= 0 ? row : 0;
    if (!insert) {
        if (at < library->GetCount())
            library->RemoveEntry(at);
        return;
    }
    BYTE record[InstRecord::kSize];
    if (library->GetCount() == 0 || at >= library->GetCount()) {
        CInstLib::InitEntry(record);
    } else {
        // A new row copies the settings of the row it is inserted before and starts with blank
        // names. InitEntry's defaults serve when there is no row to copy.
        library->GetEntryCopy(at, record);
        std::memset(record + InstRecord::kName, 0, InstRecord::kNameSize);
        std::memset(record + InstRecord::kShortName, 0, InstRecord::kShortNameSize);
    }
    library->InsertEntry(std::min(at, library->GetCount()), record);
}

void CInstDlg::OnTimerTick()
{
    // The buttons are checked again on each tick, so they catch up with changes of the table that
    // did not go through SelectRow.
    CLibDlg::OnTimerTick();
    EnableRowButtons();
}

void CInstDlg::EnableRowButtons()
{
    const int rows = RowCount();
    // Insert needs a row to insert before, except in an empty table.
    EnableItem(kInsert, m_selected >= 0 || rows == 0 ? TRUE : FALSE);
    EnableItem(kDelete, m_selected >= 0 && rows > 0 ? TRUE : FALSE);
}

void CInstDlg::SelectRow(int row)
{
    m_selected = static_cast<int16_t>(row);
    EnableRowButtons();
    RedrawTable();
}

/// Clicks

void CInstDlg::ClickHandle(int row, bool dragging)
{
    if (!dragging) {
        SelectRow(row);
        return;
    }
    const int target = m_grid.TrackRowDrag(row);
    if (target == row) {
        SelectRow(row);
        return;
    }
    CLibrary* library = Library();
    if (library == nullptr || target < 0 || target >= library->GetCount())
        return;
    const int size = library->GetEntrySize();
    std::string moved(static_cast<size_t>(size), '\0');
    // The record is copied out first, because removing the row takes it from the library.
    library->GetEntryCopy(row, moved.data());
    library->RemoveEntry(row);
    // The target counts in the table without the moved row: moving row 2 to 5 removes it, closes
    // the gap and makes it row 5. The last old index is still valid and appends.
    library->InsertEntry(target, moved.data());
    m_row = static_cast<int16_t>(target);
    // The selection is a row number and would now point at a different instrument.
    m_selected = -1;
    MarkChanged();
    EnableRowButtons();
    RedrawTable();
}

// Notes the cell for the editors, which write to m_row and m_column after the click is over. It
// must succeed before a handler uses either.
bool CInstDlg::TakeCellClick(int row, int column)
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= m_grid.m_list.columnCount)
        return false;
    m_row = static_cast<int16_t>(row);
    m_column = static_cast<int16_t>(column);
    if (column != kHandleColumn && m_selected >= 0)
        SelectRow(-1);
    return true;
}

// Cases that finish at once break out to the redraw at the end. Those that return have drawn for
// themselves or opened an editor.
void CInstDlg::OnCellClick(int row, int column)
{
    if (!TakeCellClick(row, column))
        return;
    BYTE* entry = Entry(row);
    const POINT at = ClickScreenPoint();
    switch (column) {
    case kHandleColumn:
        ClickHandle(row, RowCount() > 1);
        return;
    case kNameColumn:
        OpenNameEditor(row, InUpperHalf(row));
        return;
    case kProgramColumn: {
        int16_t program = Field(entry, InstRecord::kGMProgram);
        // Choosing the program that is already stored does not mark the library as changed.
        if (ChooseGMPatch(at.x, at.y, program, TRUE) && program != Field(entry, InstRecord::kGMProgram)) {
            StoreI16(entry + InstRecord::kGMProgram, program);
            MarkChanged();
        }
        break;
    }
    case kClefColumn:
    case kTransposedClefColumn: {
        CClefMenu menu;
        menu.SetFont(GetDefaultFonts().music);
        menu.EnableLastClef(TRUE);
        int16_t clef = Field(entry, column == kClefColumn ? InstRecord::kClef : InstRecord::kTransposedClef);
        if (menu.Choose(at.x, at.y, clef))
            ChooseClef(column, clef);
        break;
    }
    case kPercussionColumn:
        ToggleDrums(entry);
        break;
    case kMapColumn: {
        BYTE before[InstRecord::kSize];
        // Both the filling of the drum notes and the percussion dialog can alter the record, so it
        // is compared as a whole afterwards.
        std::memcpy(before, entry, sizeof before);
        CInstLib::FillDrumNotes(entry, true);
        if (EditPercussion(entry))
            entry[InstRecord::kStaffKind] = 1;
        if (std::memcmp(before, entry, sizeof before) != 0)
            MarkChanged();
        break;
    }
    case kOutputColumn:
        ChooseOutputPatch(entry, InUpperHalf(row));
        break;
    case kKeyPlusColumn:
        OpenNumber(new CDlgNumeric(this, kTable), Field(entry, InstRecord::kKeyPlus), -kMaxSemitones,
                   kMaxSemitones);
        return;
    case kLowColumn:
    case kHighColumn: {
        // The held range keeps the two limits apart: with 40 to 80 stored, the low field accepts 0
        // to 79 and the high field 41 to 127.
        const auto [low, high] = RangeOf(entry);
        auto* field = new CDlgNumeric(this, kTable);
        field->m_pitchNames = true;
        if (column == kLowColumn)
            OpenNumber(field, static_cast<int16_t>(std::min(low, high - 1)), 0, static_cast<int16_t>(high - 1));
        else
            OpenNumber(field, static_cast<int16_t>(high), static_cast<int16_t>(low + 1), kHighestKey);
        return;
    }
    case kVoicesColumn:
        OpenNumber(new CDlgNumeric(this, kTable), Field(entry, InstRecord::kVoiceCount), 1, kMaxVoices);
        return;
    case kStepsColumn:
        OpenNumber(new CDlgNumeric(this, kTable), Field(entry, InstRecord::kTransposition), -kMaxSemitones,
                   kMaxSemitones);
        return;
    default:
        return;
    }
    RedrawTable();
}

void CInstDlg::ChooseClef(int column, int clef)
{
    BYTE* entry = Entry(m_row);
    if (entry == nullptr || clef < 0 || clef >= kClefKinds)
        return;
    if (column == kTransposedClefColumn) {
        StoreI16(entry + InstRecord::kTransposedClef, static_cast<int16_t>(clef));
    } else {
        StoreI16(entry + InstRecord::kClef, static_cast<int16_t>(clef));
        // A percussion clef makes the row a percussion one and is used for the transposed clef as
        // well. Tablature changes the staff kind alone, and other clefs leave the kind as it is.
        if (clef == kPercussionClef || clef == kOtherPercussionClef) {
            entry[InstRecord::kStaffKind] = 1;
            StoreI16(entry + InstRecord::kTransposedClef, static_cast<int16_t>(clef));
        } else if (clef == kTablatureClef) {
            entry[InstRecord::kStaffKind] = 2;
        }
    }
    MarkChanged();
    RedrawTable();
}

// Kind 1 goes back to 0. Both other kinds, 0 and 2, become 1 and get their drum notes filled.
void CInstDlg::ToggleDrums(BYTE* entry)
{
    if (entry[InstRecord::kStaffKind] == 1) {
        entry[InstRecord::kStaffKind] = 0;
    } else {
        entry[InstRecord::kStaffKind] = 1;
        CInstLib::FillDrumNotes(entry, true);
    }
    MarkChanged();
}

void CInstDlg::ChooseOutput(int port, int channel, bool alsoFollowing)
{
    BYTE* entry = Entry(m_row);
    if (entry == nullptr)
        return;
    // The later rows are compared with this row's port and channel as they were before the change.
    const int16_t oldPort = Field(entry, InstRecord::kDevice);
    const int16_t oldChannel = Field(entry, InstRecord::kChannel);
    StoreI16(entry + InstRecord::kDevice, static_cast<int16_t>(port));
    StoreI16(entry + InstRecord::kChannel, static_cast<int16_t>(channel));
    if (alsoFollowing) {
        // Rows above stay as they are. If this row goes from port 1, channel 3 to port 2, channel
        // 5, the later rows on port 1, channel 3 go along, and the others do not.
        for (int r = m_row + 1; r < RowCount(); ++r) {
            BYTE* later = Entry(r);
            if (Field(later, InstRecord::kDevice) == oldPort && Field(later, InstRecord::kChannel) == oldChannel) {
                StoreI16(later + InstRecord::kDevice, static_cast<int16_t>(port));
                StoreI16(later + InstRecord::kChannel, static_cast<int16_t>(channel));
            }
        }
    }
    MarkChanged();
    RedrawTable();
}

// Handles three gestures: a press in the upper half chooses the port and channel, a held press in
// the lower half opens the patch menu, and a short click there opens a number field.
void CInstDlg::ChooseOutputPatch(BYTE* entry, bool upper)
{
    const POINT at = ClickScreenPoint();
    int16_t port = Field(entry, InstRecord::kDevice);
    int16_t channel = Field(entry, InstRecord::kChannel);
    if (upper) {
        // Read before the menu opens, as the key may be up again by the time a choice is made.
        const bool alt = GetModifierKeys().alt;
        if (ChoosePort(MidiOutPorts(), at.x, at.y, port, channel, TRUE))
            ChooseOutput(port, channel, alt);
        return;
    }
    // Waits 6 ticks before looking at the button. Without the pause a short click would still
    // count as held and the number field would be out of reach.
    WaitTicks(kHoldTicks);
    if (IsPressHeld()) {
        int32_t patch = RowPatch(entry);
        if (ChoosePatch(at.x, at.y, port, channel, patch, TRUE)) {
            BuildPatchInfo(port, channel, patch, entry + InstRecord::kPatch);
            MarkChanged();
        }
        return;
    }
    const int value = Field(entry, InstRecord::kPatch);
    // A stored value that is no program, such as one belonging to a code, shows as -1. The same
    // number is remembered so that ApplyValue can tell whether the user changed it.
    m_typedPatch = static_cast<int16_t>(value >= -1 && value < kPatchCount ? value : -1);
    OpenNumber(new CPNumeric(this, kTable, port, channel), m_typedPatch, -1, kPatchCount);
}

void CInstDlg::OpenNumber(CDlgNumeric* field, int16_t value, int16_t min, int16_t max)
{
    // The value is held within the limits before it is shown. The rectangle comes from m_row and
    // m_column, so these must already name the cell.
    field->Init(std::clamp(value, min, max), min, max, GetCellRect(m_row, m_column));
    // The editor hands its value to ApplyValue when it ends, then deletes itself.
    m_activeNumeric = field;
    field->Track();
}

// Takes the number from an open field and stores it by column. Limits are applied again here,
// against the range now in the record: with a high of 60, a low of 70 is stored as 59.
void CInstDlg::ApplyValue(int16_t value)
{
    BYTE* entry = Entry(m_row);
    if (entry == nullptr)
        return;
    int offset = 0;
    int stored = value;
    switch (m_column) {
    case kKeyPlusColumn:
        offset = InstRecord::kKeyPlus;
        stored = std::clamp<int>(value, -kMaxSemitones, kMaxSemitones);
        break;
    case kLowColumn:
        offset = InstRecord::kLowNote;
        stored = std::clamp<int>(value, 0, RangeOf(entry).high - 1);
        break;
    case kHighColumn:
        offset = InstRecord::kHighNote;
        stored = std::clamp<int>(value, RangeOf(entry).low + 1, kHighestKey);
        break;
    case kVoicesColumn:
        offset = InstRecord::kVoiceCount;
        stored = std::clamp<int>(value, 1, kMaxVoices);
        break;
    case kStepsColumn:
        offset = InstRecord::kTransposition;
        stored = std::clamp<int>(value, -kMaxSemitones, kMaxSemitones);
        break;
    case kOutputColumn:
        // Compared with the number the field started with, not with the record. A row with a
        // 4-byte code shows -1, and closing the field unchanged must not wipe out that code.
        if (value != m_typedPatch) {
            m_typedPatch = value;
            // 128 is the field's upper limit but lies past the last program, so it is stored as
            // -1, like no patch.
            BuildPatchInfo(Field(entry, InstRecord::kDevice), Field(entry, InstRecord::kChannel),
                           value < kPatchCount ? value : -1, entry + InstRecord::kPatch);
            MarkChanged();
        }
        RedrawTable();
        return;
    default:
        return;
    }
    // Closing a field without a change leaves the library unmarked.
    if (Field(entry, offset) != stored) {
        StoreI16(entry + offset, static_cast<int16_t>(stored));
        MarkChanged();
    }
    RedrawTable();
}

/// The text editor

void CInstDlg::OpenNameEditor(int row, bool name)
{
    const BYTE* entry = Entry(row);
    if (entry == nullptr)
        return;
    // Remembered for ApplyEdit, which must store into the same part, and for Tab, which opens that
    // part in the next row.
    m_namePart = name ? 1 : 0;
    RECT cell = GetCellRect(row, kNameColumn);
    const int middle = (cell.top + cell.bottom) / 2;
    if (name)
        cell.bottom = middle;
    else
        cell.top = middle;
    const std::string text = name ? Text(entry, InstRecord::kName, InstRecord::kNameSize)
                                  : Text(entry, InstRecord::kShortName, InstRecord::kShortNameSize);
    OpenTextEditor(cell, text.c_str());
}

void CInstDlg::ReopenTextEditor(int row)
{
    if (m_column == kNameColumn)
        OpenNameEditor(row, m_namePart != 0);
}

void CInstDlg::OpenTextEditor(const RECT& rect, const char* text)
{
    // Closing drops the text of an earlier box. Whoever wants to keep it calls ApplyEdit first.
    CloseTextEditor();
    auto* box = new CEditBox;
    CArtist* artist = Current().artist;
    if (artist != nullptr) {
        artist->PushFont();
        // The box is made with the label font selected, the one DrawCell uses for the names.
        artist->SelectLabelFont();
    }
    const BOOL made = box->CreateBox(this, rect, m_grid.m_list.rect);
    // Popped before the result is tested, so a failed box leaves the font stack balanced too.
    if (artist != nullptr)
        artist->PopFont();
    if (!made) {
        delete box;
        return;
    }
    box->SetText(text);
    const int length = static_cast<int>(std::strlen(text));
    box->SetSel(length, length);
    m_editBox = box;
}

void CInstDlg::CloseTextEditor()
{
    CEditBox* box = m_editBox;
    // Cleared before the box goes, so that calls arriving while it closes find no editor.
    m_editBox = nullptr;
    if (box == nullptr)
        return;
    // Close needs a living window. A box whose window is gone is deleted directly.
    if (box->m_hWnd != nullptr && ::IsWindow(box->m_hWnd))
        box->Close();
    else
        delete box;
}

void CInstDlg::ApplyEdit()
{
    BYTE* entry = Entry(m_row);
    if (m_editBox == nullptr || entry == nullptr || m_column != kNameColumn)
        return;
    char text[CEditBox::kTextSize] {};
    m_editBox->GetText(text);
    const bool name = m_namePart != 0;
    const int offset = name ? InstRecord::kName : InstRecord::kShortName;
    const int size = name ? InstRecord::kNameSize : InstRecord::kShortNameSize;
    // The typed text is cut to what the field can hold before the comparison, so leaving a name as
    // it was does not count as a change.
    if (Text(entry, offset, size) == std::string(text).substr(0, static_cast<size_t>(size - 1)))
        return;
    StoreText(entry, offset, size, text, name ? kNameLength : kShortNameLength);
    MarkChanged();
}

void CInstDlg::EndNumericEdit()
{
    CLibDlg::EndNumericEdit();
    // An open text box ends here as well, and its text is stored before it closes.
    if (m_editBox != nullptr) {
        ApplyEdit();
        CloseTextEditor();
        RedrawTable();
    }
}

BOOL CInstDlg::OnKey(UINT key, UINT keyData)
{
    if (m_editBox == nullptr)
        return CLibDlg::OnKey(key, keyData);
    if (key == kInstDlgTab) {
        // Stores the text while m_row still names the old row.
        ApplyEdit();
        const int rows = RowCount();
        if (rows == 0)
            return TRUE;
        // Goes round at the ends: in 10 rows, Tab on row 9 leads to row 0, and Shift+Tab on row 0
        // to row 9.
        const int row = IsShiftDown() ? (m_row > 0 ? m_row - 1 : rows - 1) : (m_row + 1 < rows ? m_row + 1 : 0);
        // Closed before the scrolling below, which would otherwise move the box along with its old
        // row.
        CloseTextEditor();
        const int top = m_grid.m_list.topRow;
        const int shown = std::max<int>(1, m_grid.m_list.visibleRows);
        // Scrolls just far enough to show the row: with top row 3 and 8 rows shown, going to row
        // 11 makes 11 - 8 + 1 = 4 the top, and row 11 comes last.
        if (row < top)
            SetScrollPos(kScroll, static_cast<int16_t>(row));
        else if (row >= top + shown)
            SetScrollPos(kScroll, static_cast<int16_t>(row - shown + 1));
        m_row = static_cast<int16_t>(row);
        MarkChanged();
        RedrawTable();
        ReopenTextEditor(row);
        return TRUE;
    }
    if (key == kInstDlgEnter || key == kKeypadEnter) {
        ApplyEdit();
        CloseTextEditor();
        RedrawTable();
        return TRUE;
    }
    // Other keys go to the box. The library is marked changed at once, though the text reaches the
    // record later, in ApplyEdit.
    m_editBox->ForwardChar(key, keyData);
    MarkChanged();
    return TRUE;
}

/// Scrolling

int CInstDlg::GetScrollPage(int id)
{
    return id == kScroll ? std::max<int>(m_grid.m_list.visibleRows - 1, 1) : CLibDlg::GetScrollPage(id);
}

void CInstDlg::SetScrollPos(int id, int16_t pos)
{
    CLibDlg::SetScrollPos(id, pos);
    if (id != kScroll)
        return;
    // Read back after the base has set it, so the table follows the position the bar took and not
    // the one asked for.
    const int top = GetScrollPos(id);
    if (top == m_grid.m_list.topRow)
        return;
    // Going from top row 2 to 5 gives minus three row heights, so an open text box moves up with
    // its cell.
    const int dy = (m_grid.m_list.topRow - top) * m_grid.m_list.rowHeight;
    m_grid.m_list.topRow = static_cast<int16_t>(top);
    if (m_editBox != nullptr)
        m_editBox->ScrollBy(dy);
    RedrawTable();
}

/// Drawing

void CInstDlg::DrawUserItem(int id)
{
    if (id != kTable) {
        CLibDlg::DrawUserItem(id);
        return;
    }
    // An open number field is painted last, or the grid would cover it.
    DrawGroupTitles();
    m_grid.Draw(TRUE);
    if (m_activeNumeric != nullptr)
        m_activeNumeric->Draw();
}

void CInstDlg::DrawGroupTitles()
{
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return;
    const int bottom = m_grid.m_list.rect.top - kInstDlgHeaderHeight;
    const int top = bottom - kGroupHeight;
    RECT band { m_grid.m_list.rect.left, top, m_grid.m_list.rect.right, bottom };
    artist->FillRectColor(band, 12);
    artist->PushFont();
    artist->SelectLabelFont();
    artist->SetFontStyle(FontSpec::kBold);
    for (int g = 0; g < static_cast<int>(std::size(kGroups)); ++g) {
        const int left = m_grid.GetColumnLeft(kGroups[g].first);
        // The right edge is the left edge of the following column. For the last group this asks
        // for column 13, one past the end of the table.
        const int right = m_grid.GetColumnLeft(kGroups[g].last + 1);
        artist->SetBlackPen();
        artist->DrawLine(left, top, left, bottom);
        char title[64];
        LoadResString(static_cast<UINT>(kFirstGroupTitle + g), title, sizeof title);
        artist->DrawTextCentered((left + right) / 2, bottom - 3, title);
    }
    artist->PopFont();
    // The percussion column's title: a small filled circle.
    const int left = m_grid.GetColumnLeft(kPercussionColumn);
    const int x = left + kInstDlgWidths[kPercussionColumn] / 2;
    const int y = m_grid.m_list.rect.top - kInstDlgHeaderHeight / 2;
    DrawDot(x, y, true);
}

void CInstDlg::DrawDot(int x, int y, bool filled)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return;
    // Right and bottom edges lie outside the shape, so the dot is 7 pixels wide and centred on x,
    // y.
    const RECT dot { x - 3, y - 3, x + 4, y + 4 };
    if (!filled) {
        artist->DrawOval(dot);
        return;
    }
    // Ellipses are filled with the background colour.
    artist->PushBkColor();
    artist->SetBkColorIndex(CArtist::kBlack);
    artist->FillEllipse(dot);
    artist->PopBkColor();
}

// A negative column draws the whole row. Rows scrolled out of view are skipped.
void CInstDlg::DrawRow(int row, int column)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || Entry(row) == nullptr || row < m_grid.m_list.topRow ||
        row >= m_grid.m_list.topRow + m_grid.m_list.visibleRows)
        return;
    // A selected row is drawn whole, so that its highlight stays even.
    const bool whole = column < 0 || row == m_selected;
    for (int c = 0; c < m_grid.m_list.columnCount; ++c)
        if (whole || c == column)
            DrawCell(row, c);
    if (row == m_selected) {
        // Inverted after the cells are freshly painted. Inverting pixels that are already inverted
        // would take the highlight off again.
        RECT band = GetCellRect(row, 0);
        band.right = GetCellRect(row, m_grid.m_list.columnCount - 1).right;
        artist->InvertRect(band);
    }
}

void CInstDlg::DrawCell(int row, int column)
{
    CArtist* artist = Current().artist;
    const BYTE* entry = Entry(row);
    if (artist == nullptr || entry == nullptr)
        return;
    const RECT cell = GetCellRect(row, column);
    artist->FillRectColor(cell, CArtist::kWhite);
    const int width = cell.right - cell.left - 4;
    // Baselines: two for the cells with two lines of text, one for the centred single values.
    const int upper = cell.top + 11;
    const int lower = cell.bottom - 3;
    const int middle = (cell.top + cell.bottom) / 2 + 4;
    const int centre = (cell.left + cell.right) / 2;
    artist->PushFont();
    artist->SelectLabelFont();
    switch (column) {
    case kHandleColumn:
        DrawStripImage(cell.left + 1, (cell.top + cell.bottom) / 2 - 8, kHandleStrip, kHandleImage, kTransparent);
        break;
    case kNameColumn:
        DrawCut(cell.left + 2, upper, width, Text(entry, InstRecord::kName, InstRecord::kNameSize));
        DrawCut(cell.left + 2, lower, width, Text(entry, InstRecord::kShortName, InstRecord::kShortNameSize));
        break;
    case kProgramColumn: {
        const int program = Field(entry, InstRecord::kGMProgram);
        // Programs are stored from 0 and shown from 1, so a stored 0 reads 1. A value outside 0 to
        // 127 shows a dash.
        artist->DrawTextCentered(centre, middle, program >= 0 && program < kPatchCount ? Number(program + 1).c_str()
                                                                                       : "-");
        break;
    }
    case kClefColumn:
        DrawClef(cell, Field(entry, InstRecord::kClef));
        break;
    case kTransposedClefColumn:
        DrawClef(cell, Field(entry, InstRecord::kTransposedClef));
        break;
    case kPercussionColumn:
        if (entry[InstRecord::kStaffKind] != 0) {
            DrawDot(centre, (cell.top + cell.bottom) / 2, true);
        }
        break;
    case kMapColumn:
        break;
    case kOutputColumn: {
        const int16_t port = Field(entry, InstRecord::kDevice);
        const int16_t channel = Field(entry, InstRecord::kChannel);
        char name[96] {};
        // A channel outside the valid range is passed on as -1 instead of being used as a channel
        // number.
        MidiOutPorts().GetPortChannelName(port, channel >= 0 && channel < InstRecord::kChannels ? channel : -1, name,
                                          sizeof name);
        DrawCut(cell.left + 2, upper, width, name, !MidiOutPorts().HasPort(port));
        std::string patch = Text(entry, InstRecord::kPatchText, InstRecord::kPatchTextSize);
        bool valid = true;
        // The stored patch text comes first, then the name known for the port and channel. Failing
        // both, the General MIDI name or a dash appears in grey.
        if (patch.empty()) {
            char looked[96] {};
            const int32_t value = RowPatch(entry);
            valid = value != -1 && LookupPatchName(port, channel, value, looked, sizeof looked) && looked[0] != 0;
            if (!valid && value >= 0 && value < kPatchCount)
                GetGMPatchName(value, looked, sizeof looked);
            patch = looked[0] != 0 ? looked : "-";
        }
        DrawCut(cell.left + 2, lower, width, patch, !valid);
        break;
    }
    case kKeyPlusColumn:
        artist->DrawTextCentered(centre, middle, Number(Field(entry, InstRecord::kKeyPlus)).c_str());
        break;
    case kLowColumn:
        // Low and high are shown as the number field would offer them, so a damaged range looks
        // the same in the table and in the editor.
        artist->DrawTextCentered(centre, middle, PitchName(RangeOf(entry).low).c_str());
        break;
    case kHighColumn:
        artist->DrawTextCentered(centre, middle, PitchName(RangeOf(entry).high).c_str());
        break;
    case kVoicesColumn:
        artist->DrawTextCentered(centre, middle, Number(Field(entry, InstRecord::kVoiceCount)).c_str());
        break;
    case kStepsColumn:
        artist->DrawTextCentered(centre, middle, Number(Field(entry, InstRecord::kTransposition)).c_str());
        break;
    default:
        break;
    }
    artist->PopFont();
}
