/*
 * Shows the values of one spacing table as a grid and lets the user edit them one cell at a time.
 * A click or an arrow key picks the cell, OpenEditor puts a number editor over it, and the editor
 * hands its result to ApplyValue, which writes straight into the library's entry. The finished
 * cell is remembered and drawn later by RedrawApplied. The cell in edit is shared state: an open
 * editor must end before it changes, because ApplyValue stores to whichever cell it names.
 */
#include "InstrMgr/CAllotDlg.h"

#include <algorithm>
#include <cstdio>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "edit/CNumeric.h"
#include "foundation/InputState.h"
#include "foundation/ProgramResources.h"
#include "platform/core/LittleEndian.h"
#include "score/AllotTable.h"

namespace {

constexpr const char* kResourceName = "allotment-dialog.txt";
constexpr UINT kLeftKey = 0x1C;
constexpr UINT kRightKey = 0x1D;
constexpr UINT kUpKey = 0x1E;
constexpr UINT kDownKey = 0x1F;
constexpr int kStripImageWidth = 16;

// Where a cell's value lies in the table: class column + 1, value row (plain, dotted, triplet).
int CellOffset(int row, int column)
{
    // Each class takes four 16-bit values, of which the grid shows three. Row 1, column 2 gives (2
    // * 4 + 1) * 2 = 18, the dotted value of class 3.
    return (column * 4 + row) * 2;
}

} // namespace

CAllotDlg::CAllotDlg()
{
    RegisterTemplate();
}

bool CAllotDlg::RegisterTemplate()
{
    return RegisterDialogFile(kResourceName, { kTemplateId });
}

int CAllotDlg::FromHundredths(int hundredths)
{
    // The division rounds down, so the loop steps up until the shown value is no smaller than the
    // one asked for. For 26 it starts at 5, which shows 25, and ends at 6, which shows 30.
    int value = hundredths * 20 / 100;
    while (ToHundredths(value) < hundredths)
        ++value;
    return value;
}

std::string CAllotDlg::FormatSpaces(int value)
{
    const int hundredths = ToHundredths(value);
    char text[16];
    // The sign is printed apart from the digits because -25 / 100 is 0 and would lose it. A stored
    // -5 becomes "-0.25".
    std::snprintf(text, sizeof text, "%s%d.%02d", hundredths < 0 ? "-" : "", std::abs(hundredths) / 100,
                  std::abs(hundredths) % 100);
    return text;
}

// Null when no library is being edited or its records are not 64 bytes long. Callers must test for
// this before they use a cell offset.
BYTE* CAllotDlg::Table() const
{
    CLibrary* library = GetEditedLibrary();
    return library != nullptr && library->GetEntrySize() == kAllotTableSize ? library->GetEntry(0) : nullptr;
}

int CAllotDlg::CellValue(int row, int column) const
{
    const BYTE* table = Table();
    return table != nullptr ? LoadI16(table + CellOffset(row, column)) : 0;
}

RECT CAllotDlg::GetCellRect(int row, int column) const
{
    return m_grid.GetCellRect(row, column);
}

void CAllotDlg::InitItems()
{
    m_row = 0;
    // Column -1 means that no cell is chosen, which keeps OnKey and OpenEditor idle until the
    // first click.
    m_column = -1;
    // The placeholder holds the three rows exactly, whatever the dialog font makes of its size.
    RECT area {};
    GetItemRect(kGrid, &area);
    area.bottom = area.top + kRows * kRowHeight;
    m_grid.InitAt(this, kGrid, area, 0, kColumns, kRows, kColumnWidth, kRowHeight);
    for (int c = 0; c < kColumns; ++c)
        m_grid.SetColumn(c, (kColumnWidth - kStripImageWidth) / 2, c + 1, kHeaderStrip);
    m_grid.AttachRows(nullptr);
    PlaceLabels();
    ShowTitle(kTitle);
}

void CAllotDlg::PlaceLabels()
{
    // Each row's label stands level with its row, the caption under the grid.
    for (int r = 0; r < kRows; ++r) {
        RECT label {};
        GetItemRect(kFirstRowLabel + r, &label);
        const RECT cell = GetCellRect(r, 0);
        const int height = label.bottom - label.top;
        // Centres the label on its row. A cell from 40 to 58 and a label 12 high give (40 + 58 -
        // 12) / 2 = 43.
        label.top = (cell.top + cell.bottom - height) / 2;
        label.bottom = label.top + height;
        MoveItem(kFirstRowLabel + r, label);
    }
    RECT caption {};
    GetItemRect(kCaption, &caption);
    const int height = caption.bottom - caption.top;
    caption.left = m_grid.m_list.rect.left;
    caption.right = m_grid.m_list.rect.right;
    caption.top = m_grid.m_list.rect.bottom + 4;
    caption.bottom = caption.top + height;
    MoveItem(kCaption, caption);
}

void CAllotDlg::OnItemHit(int id)
{
    // Draws a cell finished earlier before the hit is handled, since a click in the grid may set a
    // new cell to remember.
    RedrawApplied();
    CLibDlg::OnItemHit(id);
    if (id == -1)
        ShowTitle(kTitle);
    else if (id == kGrid)
        ClickGrid();
}

void CAllotDlg::ClickGrid()
{
    POINT p {};
    GetCursorPosInView(&p);
    int row = 0;
    int column = 0;
    m_grid.HitTest(p, &row, &column, nullptr);
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns)
        return;
    m_row = static_cast<int16_t>(row);
    m_column = static_cast<int16_t>(column);
    OpenEditor();
}

void CAllotDlg::OpenEditor()
{
    if (m_column < 0 || Table() == nullptr)
        return;
    // The editor hands its value to ApplyValue when it ends, then deletes itself.
    auto* editor = new CDlgNumeric(this, kGrid);
    // The stored value is brought into the editor's range before it is shown, so a stored 0 opens
    // as 0.25. The table changes only when ApplyValue runs.
    const int shown = std::clamp(ToHundredths(CellValue(m_row, m_column)), kMinHundredths, kMaxHundredths);
    editor->Init(static_cast<int16_t>(shown), kMinHundredths, kMaxHundredths, GetCellRect(m_row, m_column));
    editor->m_decimals = 2;
    m_activeNumeric = editor;
    editor->Track();
}

void CAllotDlg::ApplyValue(int16_t value)
{
    BYTE* table = Table();
    if (table == nullptr || m_column < 0)
        return;
    const int hundredths = std::clamp<int>(value, kMinHundredths, kMaxHundredths);
    const auto stored = static_cast<int16_t>(FromHundredths(hundredths));
    BYTE* cell = table + CellOffset(m_row, m_column);
    // The library counts as modified only when the stored number differs, so passing through a
    // cell without changing it asks for no save.
    if (LoadI16(cell) != stored) {
        StoreI16(cell, stored);
        GetEditedLibrary()->SetModified(true);
    }
    // Remembered rather than drawn here, because the editor is still ending and draws over the
    // cell last.
    m_appliedRow = m_row;
    m_appliedColumn = m_column;
}

void CAllotDlg::RedrawApplied()
{
    if (m_appliedColumn < 0)
        return;
    DrawRow(m_appliedRow, m_appliedColumn);
    m_appliedColumn = -1;
}

void CAllotDlg::OnTimerTick()
{
    CLibDlg::OnTimerTick();
    // Waits while an editor is active, so the cell is not painted over the text being typed.
    if (g_activeNumeric == nullptr)
        RedrawApplied();
}

BOOL CAllotDlg::OnKey(UINT key, UINT)
{
    // Keys other than the four arrows, and arrows before a cell is chosen, are reported as
    // unhandled.
    if (m_column < 0 || key < kLeftKey || key > kDownKey)
        return FALSE;
    // The value typed so far goes in before the editor moves on.
    EndNumericEdit();
    RedrawApplied();
    // Read after the edit has ended and before the move, since ending it stores the typed value in
    // the cell that m_row and m_column still name.
    int row = m_row;
    int column = m_column;
    switch (key) {
    case kLeftKey:
        if (column > 0) {
            --column;
        } else {
            // Left from the first column goes to the end of the row above. In row 0 it goes to the
            // end of the same row.
            column = kColumns - 1;
            row = std::max(row - 1, 0);
        }
        break;
    case kRightKey:
        if (column < kColumns - 1) {
            ++column;
        } else {
            // Right from the last column goes to the start of the next row, and from the last cell
            // of the grid back to the first.
            column = 0;
            row = row < kRows - 1 ? row + 1 : 0;
        }
        break;
    case kUpKey:
        row = std::max(row - 1, 0);
        break;
    default:
        row = std::min(row + 1, kRows - 1);
        break;
    }
    m_row = static_cast<int16_t>(row);
    m_column = static_cast<int16_t>(column);
    OpenEditor();
    return TRUE;
}

void CAllotDlg::DrawUserItem(int id)
{
    if (id != kGrid) {
        CLibDlg::DrawUserItem(id);
        return;
    }
    m_grid.Draw(TRUE);
}

void CAllotDlg::DrawRow(int row, int column)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || row < 0 || row >= kRows)
        return;
    artist->PushFont();
    artist->SelectLabelFont();
    for (int c = 0; c < kColumns; ++c) {
        // A negative column draws the whole row; otherwise only the cell named is painted.
        if (column >= 0 && c != column)
            continue;
        const RECT cell = GetCellRect(row, c);
        artist->FillRectColor(cell, CArtist::kWhite);
        const std::string text = FormatSpaces(CellValue(row, c));
        artist->DrawTextCentered((cell.left + cell.right) / 2, cell.bottom - 4, text.c_str());
    }
    artist->PopFont();
}
