/*
 * Edits the import rows in m_state, a copy that leaves the caller's own untouched, through a grid
 * of cells. A click passes from OnItemHit to ClickList, which finds the cell and acts by its
 * column: ticks and the clef change at once and along the drag, quantize through a menu, and the
 * split through an entry that reports later to ApplyValue. Cell edits go through SetCellValue,
 * which also holds the limits, and are then drawn by DrawRow. OK is enabled only while some row is
 * to be imported.
 */
#include "app/CImportFileDlg.h"

#include <algorithm>
#include <utility>

#include "app/MidiDialogResources.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "edit/CNumeric.h"
#include "edit/CPopup.h"
#include "foundation/InputState.h"
#include "foundation/ResString.h"
#include "items/PitchSpelling.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CImageList.h"
#include "platform/gdi/CDC.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WinMessages.h"

namespace {
constexpr UINT kClefNames = 3200;
constexpr UINT kColumnTitles = 3220;
// The notes palette's pictures: image n is note value n.
constexpr UINT kNotePictures = 1000;
constexpr int kNotePictureWidth = 16;
// Stands for a row with no split point; 0 cannot, as it is a valid note number.
constexpr int kNoSplit = -1;
} // namespace

CImportFileDlg::CImportFileDlg(const ImportState& state, std::string fileName)
    : CStdDlg(kImportFileDialog), m_state(state), m_fileName(std::move(fileName))
{
    RegisterMidiDialogTemplates();
}

BOOL CImportFileDlg::Run()
{
    return RunModal(kTemplate);
}

void CImportFileDlg::InitItems()
{
    SetItemText(kFileName, m_fileName.c_str());
    CheckItem(kMapChannels, m_state.mapChannels ? TRUE : FALSE);
    m_grid.Init(this, kList, kScroll, kColumnCount, static_cast<int>(m_state.rows.size()), 40, kRowHeight, TRUE,
                kRowHeight);
    // Title strings follow the column order from kColumnTitles on, so a column inserted in the
    // enum shifts the titles of those after it.
    m_grid.SetColumn(kTrackColumn, -1, static_cast<int>(kColumnTitles), 0);
    m_grid.SetColumn(kNameColumn, -1, static_cast<int>(kColumnTitles + 1), 0);
    for (int c = kClefColumn; c < kColumnCount; ++c) {
        m_grid.SetColumn(c, 0, static_cast<int>(kColumnTitles + c), 0);
    }
    const int16_t widths[kColumnCount] = { 54, 150, 44, 52, 40, 50, 60 };
    m_grid.FitColumns(widths);
    InitUserList(m_grid.m_list, 0);
    AddUserItem(kList, TRUE);
    EnableItem(IDOK, m_state.AnyImported() ? 1 : 0);
}

POINT CImportFileDlg::CellCentre(int row, int column) const
{
    RECT cell {};
    m_grid.GetCellRect(row, column, &cell);
    return POINT { (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2 };
}

int CImportFileDlg::CellValue(const ImportRow& row, int column)
{
    switch (column) {
    case kTrackColumn:
        return row.import;
    case kClefColumn:
        return row.clef;
    case kVoicesColumn:
        return row.voices;
    case kTranscribeColumn:
        return row.transcribe;
    case kSplitColumn:
        return row.split;
    case kQuantizeColumn:
        return row.quantize;
    // The name column has no number to give, and SetCellValue ignores it likewise.
    default:
        return 0;
    }
}

// Serves the columns a plain click steps: the last clef goes back to 0, and the other cells turn
// from any non-zero value to 0 or from 0 to 1.
int CImportFileDlg::NextValue(const ImportRow& row, int column)
{
    if (column == kClefColumn) {
        return (row.clef + 1) % ImportRow::kClefCount;
    }
    return CellValue(row, column) != 0 ? 0 : 1;
}

void CImportFileDlg::SetCellValue(ImportRow& row, int column, int value)
{
    switch (column) {
    case kTrackColumn:
        row.import = static_cast<BYTE>(value != 0);
        break;
    case kClefColumn:
        row.clef = static_cast<BYTE>(std::clamp(value, 0, ImportRow::kClefCount - 1));
        break;
    case kVoicesColumn:
        row.voices = static_cast<BYTE>(value != 0);
        break;
    case kTranscribeColumn:
        row.transcribe = static_cast<BYTE>(value != 0);
        break;
    case kSplitColumn:
        // Any negative value becomes no split, and a high one is cut: -5 is stored as -1 and 200
        // as 127.
        row.split = static_cast<int16_t>(value < 0 ? kNoSplit : std::min(value, 127));
        break;
    case kQuantizeColumn:
        row.quantize = static_cast<BYTE>(value);
        // A chosen value is plain: its modifiers go.
        row.quantizeModifier = 0;
        break;
    default:
        break;
    }
}

// The row must exist, since it is used as an index straight away; DrawRow tests it before calling.
std::string CImportFileDlg::CellText(int row, int column) const
{
    const ImportRow& r = m_state.rows[static_cast<size_t>(row)];
    switch (column) {
    case kTrackColumn:
        return std::to_string(row + 1);
    case kNameColumn:
        return r.name;
    case kClefColumn:
        // A clef number past the last one shows the last clef's name, not some other string.
        return LoadCachedString(kClefNames + std::min<UINT>(r.clef, ImportRow::kClefCount - 1));
    case kVoicesColumn:
        return r.voices != 0 ? "Multiple" : "Single";
    case kSplitColumn: {
        if (r.split < 0) {
            return "-";
        }
        std::string name;
        FormatPitchWithOctave(r.split, 0, 0, name);
        return name;
    }
    case kTranscribeColumn:
        return r.transcribe != 0 ? "Auto" : "Manual";
    default:
        return std::string();
    }
}

void CImportFileDlg::Refresh()
{
    m_grid.SetRowCount(static_cast<int>(m_state.rows.size()));
    // The rebuilt list may be shorter than the old one, so it goes back to the top before it is
    // set up and drawn again.
    m_grid.m_list.topRow = 0;
    InitUserList(m_grid.m_list, 0);
    m_grid.Draw(TRUE);
    EnableItem(IDOK, m_state.AnyImported() ? 1 : 0);
}

void CImportFileDlg::OnItemHit(int id)
{
    if (id == kMapChannels) {
        // The rows are made again for the new choice.
        m_state.mapChannels = !m_state.mapChannels;
        CheckItem(kMapChannels, m_state.mapChannels ? TRUE : FALSE);
        // BuildRows is given the state with the flag already turned, so the order of these steps
        // matters.
        CMidiImport::BuildRows(&m_state);
        Refresh();
        return;
    }
    if (id == kList) {
        ClickList();
        // The click may have ticked the first row to import or unticked the last one.
        EnableItem(IDOK, m_state.AnyImported() ? 1 : 0);
        return;
    }
    CStdDlg::OnItemHit(id);
}

// Alt is not tested here but by the callers. The rows changed include those below the visible part
// of the list.
void CImportFileDlg::GiveRowsBelow(int row, int column, int value)
{
    for (size_t r = static_cast<size_t>(row) + 1; r < m_state.rows.size(); ++r) {
        SetCellValue(m_state.rows[r], column, value);
        DrawRow(static_cast<int>(r), column);
    }
}

void CImportFileDlg::ClickList()
{
    // The press's own point: the pointer may have gone on by now.
    const DWORD pressedAt = ::GetMessagePos();
    // The macros read signed halves, so a point on a screen left of or above the main one stays
    // negative.
    POINT p { GET_X_LPARAM(pressedAt), GET_Y_LPARAM(pressedAt) };
    ScreenToView(&p);
    int row = 0;
    int column = 0;
    m_grid.HitTest(p, &row, &column, nullptr);
    const int rows = static_cast<int>(m_state.rows.size());
    const UserListDescriptor& list = m_grid.m_list;
    // A row counts only if it exists and is in view: with 12 rows, topRow 5 and 10 visible rows,
    // that is 5 to 11.
    auto shown = [&list, rows](int r) {
        return r >= 0 && r < rows && r >= list.topRow && r < list.topRow + list.visibleRows;
    };
    if (!shown(row) || column < 0 || column >= kColumnCount || column == kNameColumn) {
        return;
    }
    const bool alt = IsAltDown() != FALSE;
    ImportRow& clicked = m_state.rows[static_cast<size_t>(row)];
    if (column == kSplitColumn) {
        RECT cell {};
        m_grid.GetCellRect(row, column, &cell);
        // The entry hands its value to ApplyValue when it ends; it deletes itself.
        auto* editor = new CDlgNumeric(this, kList);
        // With no split yet the entry starts from middle C, so that a typed note keeps no accidental of "none".
        editor->Init(clicked.split >= 0 ? clicked.split : 60, kNoSplit, 127, cell, "-");
        editor->m_pitchNames = true;
        // Kept before Track starts, because ApplyValue is handed the number alone and needs the
        // row and the state of Alt at the press.
        m_editRow = row;
        m_editAlt = alt;
        m_activeNumeric = editor;
        editor->Track();
        return;
    }
    if (column == kQuantizeColumn) {
        POINT at = CellCentre(row, column);
        ClientToScreen(&at);
        CQuantizeMenu menu;
        int16_t value = clicked.quantize;
        if (!menu.Choose(at.x, at.y, value)) {
            return;
        }
        // Even choosing the value already shown clears the row's modifier.
        SetCellValue(clicked, column, value);
        DrawRow(row, column);
        if (alt) {
            GiveRowsBelow(row, column, value);
        }
        return;
    }
    // Ticks and the clef: the clicked row's new value goes to every row the pointer passes while held.
    const int value = NextValue(clicked, column);
    SetCellValue(clicked, column, value);
    DrawRow(row, column);
    if (alt) {
        GiveRowsBelow(row, column, value);
    }
    // Every row passed over in the order the moves came, up to the release.
    CHeldPress press(m_hWnd);
    // The column stays the one pressed, even if the pointer strays sideways, and a row already
    // holding the value is passed over without being redrawn.
    while (press.Next(&p)) {
        ScreenToView(&p);
        int over = 0;
        int overColumn = 0;
        m_grid.HitTest(p, &over, &overColumn, nullptr);
        if (!shown(over) || CellValue(m_state.rows[static_cast<size_t>(over)], column) == value) {
            continue;
        }
        SetCellValue(m_state.rows[static_cast<size_t>(over)], column, value);
        DrawRow(over, column);
    }
}

void CImportFileDlg::ApplyValue(int16_t value)
{
    // With no split edit pending m_editRow is -1 and the value is dropped; the upper test covers a
    // list that has become shorter since the press.
    if (m_editRow < 0 || m_editRow >= static_cast<int>(m_state.rows.size())) {
        return;
    }
    SetCellValue(m_state.rows[static_cast<size_t>(m_editRow)], kSplitColumn, value);
    if (m_editAlt) {
        GiveRowsBelow(m_editRow, kSplitColumn, value);
    }
    // The edit is over, so a further call cannot write to the row again.
    m_editRow = -1;
}

void CImportFileDlg::DrawUserItem(int id)
{
    if (id != kList) {
        CStdDlg::DrawUserItem(id);
        return;
    }
    m_grid.Draw(TRUE);
}

// A negative column draws the whole row, any other just that cell.
void CImportFileDlg::DrawRow(int row, int column)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || row < 0 || row >= static_cast<int>(m_state.rows.size())) {
        return;
    }
    const ImportRow& r = m_state.rows[static_cast<size_t>(row)];
    for (int c = 0; c < kColumnCount; ++c) {
        if (column >= 0 && c != column) {
            continue;
        }
        RECT cell {};
        const int centre = m_grid.GetCellRect(row, c, &cell);
        // The cell is wiped first, as the new text may be narrower than what was there.
        artist->FillRectColor(cell, CArtist::kWhite);
        artist->FrameRect(cell);
        const int y = cell.bottom - 4;
        const std::string text = CellText(row, c);
        if (c == kTrackColumn) {
            // The import box, then the row's number.
            const RECT box { cell.left + 4, cell.top + 4, cell.left + 14, cell.top + 14 };
            artist->FrameRect(box);
            if (r.import != 0) {
                artist->DrawLine(box.left + 2, box.top + 5, box.left + 4, box.top + 7);
                artist->DrawLine(box.left + 4, box.top + 7, box.left + 8, box.top + 2);
            }
            artist->DrawTextLeft(cell.left + 20, y, text.c_str());
        } else if (c == kNameColumn) {
            artist->DrawTextLeft(cell.left + 3, y, text.c_str());
        } else if (c == kQuantizeColumn) {
            CImageList pictures;
            if (CDC* dc = GetDrawDC();
                dc != nullptr && pictures.Create(kNotePictures, kNotePictureWidth, 1, RGB(192, 192, 192))) {
                // The picture is 16 wide, so starting 8 left of the centre puts it in the middle.
                pictures.Draw(dc, r.quantize, POINT { centre - kNotePictureWidth / 2, cell.top + 1 }, ILD_NORMAL);
            }
        } else if (c == kSplitColumn && r.split >= 0) {
            // A split note is drawn with its accidental; the "-" of a row without one falls to the
            // plain text below.
            artist->DrawAccidentalText(centre - artist->GetTextWidth(text.c_str()) / 2, y, text.c_str());
        } else {
            artist->DrawTextLeft(centre - artist->GetTextWidth(text.c_str()) / 2, y, text.c_str());
        }
    }
}
