/*
 * Shows the expression records as table rows and edits them mostly in place, through the pointer
 * Entry gives for a row. OnCellClick decides by column: the flag, font, style and playback cells
 * finish within the click, while the text and size cells only open an editor. The result of such
 * an editor arrives later in ApplyEdit or ApplyValue, which find their cell again from m_row and
 * m_column. Font, size and style share one packed FontSpec, so each change loads it, alters one
 * field and stores it back.
 */
#include "InstrMgr/CExpLibDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "InstrMgr/CExprLib.h"
#include "InstrMgr/CMenuBox.h"
#include "InstrMgr/CPlayDlg.h"
#include "InstrMgr/MidiPickers.h"
#include "draw/AppFontTable.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "draw/FontSpec.h"
#include "edit/CEditBox.h"
#include "edit/CNumeric.h"
#include "foundation/CPopupMenu.h"
#include "foundation/EmbeddedResources.h"
#include "foundation/ResString.h"
#include "items/ExpressionDefRecord.h"
#include "platform/core/LittleEndian.h"
#include "platform/win/Menu.h"
#include "platform/win/Window.h"

namespace {

constexpr const char* kMenuResource = "expression-style-menu.txt";
constexpr int kHeaderHeight = 16;
// Indexed by column number, the row handle first, so the order has to follow the ExpressionColumn
// values.
constexpr int16_t kWidths[CExpLibDlg::kExColumns] = { 19, 22, 170, 140, 30, 70, 56 };
constexpr UINT kFirstTitle = 3821; // columns 1-5; the playback column's is 3820
constexpr UINT kPlaybackTitle = 3820;
constexpr UINT kStyleWord = 6400;
constexpr UINT kKindNames = 3830;
// The style menu takes item n for bit n - 1 of the style, so these three flags have to be the
// lowest three bits, in the order of items 1 to 3.
constexpr int kStyleBits = FontSpec::kBold | FontSpec::kItalic | FontSpec::kUnderline;
constexpr int kStyleItems = 4; // Normal, Bold, Italic, Underline

// The parsing runs once, on the first call, and its outcome is kept: after a failure every later
// call returns false without another try.
bool RegisterStyleMenu()
{
    static const bool registered = [] {
        const EmbeddedResource* resource = FindEmbeddedResource(kMenuResource);
        if (resource == nullptr)
            return false;
        const std::string text(reinterpret_cast<const char*>(resource->data), resource->size);
        const size_t header = text.find("MENU ");
        if (header == std::string::npos)
            return false;
        // The menu's items start on the line after the "MENU " header. The npos test has to come
        // before body + 1, which would otherwise wrap to 0 and hand over the whole text, header
        // included.
        const size_t body = text.find('\n', header);
        return body != std::string::npos &&
               RegisterMenuResource(CExpLibDlg::kStyleMenu, text.substr(body + 1).c_str());
    }();
    return registered;
}

// The length is bounded by the field, so a text that fills it without a terminating zero does not
// run on into the bytes behind it.
std::string EntryText(const BYTE* entry)
{
    const char* text = reinterpret_cast<const char*>(entry + ExpressionDefRecord::kText);
    return std::string(text, strnlen(text, ExpressionDefRecord::kTextMax + 1));
}

// The entry's font number held to the program's fonts (the default text font otherwise).
int HeldFace(const BYTE* entry)
{
    const int face = FontSpec::Load(entry + ExpressionDefRecord::kFont).face;
    return face >= 0 && face < GetAppFontCount() ? face : GetDefaultFonts().text.face;
}

} // namespace

/// Pop-ups

int CExpLibDlg::ChooseFont(int x, int y, int current)
{
    CMenuFontBox box;
    const int count = GetAppFontCount();
    if (count <= 0 || !box.AllocItems(count))
        return -1;
    // A current font outside the list becomes -1, so no item starts out selected.
    int16_t item = static_cast<int16_t>(current >= 0 && current < count ? current : -1);
    if (!RunPickerMenu(box, x, y, item) || item < 0 || item >= count)
        return -1;
    return item;
}

int CExpLibDlg::ChooseStyle(int x, int y, int current)
{
    if (!RegisterStyleMenu())
        return -1;
    CPopupMenu menu;
    if (!menu.LoadPopup(kStyleMenu))
        return -1;
    // Other bits are masked off first, so they neither keep "Normal" from being checked nor come
    // back in the result.
    const int style = current & kStyleBits;
    menu.CheckItem(0, style == 0 ? TRUE : FALSE);
    for (int item = 1; item < kStyleItems; ++item)
        menu.CheckItem(item, (style & (1 << (item - 1))) != 0 ? TRUE : FALSE);
    const int chosen = menu.Track(x, y);
    if (chosen < 0 || chosen >= kStyleItems)
        return -1;
    // With style 1, item 2 gives 1 ^ 2 = 3, and choosing item 2 again gives 1. Item 0 clears all
    // three bits.
    return chosen == 0 ? 0 : style ^ (1 << (chosen - 1));
}

/// Columns and rows

void CExpLibDlg::SetupColumns()
{
    m_grid.Init(this, kTable, kScroll, kExColumns, RowCount(), kWidths[0], kExRowHeight, TRUE, kHeaderHeight);
    // Column 0, the row handle, gets its width from Init and has no title, so the loop starts at
    // 1.
    for (int c = 1; c < kExColumns; ++c) {
        const int title = static_cast<int>(c == kExPlayback ? kPlaybackTitle : kFirstTitle + static_cast<UINT>(c - 1));
        m_grid.SetColumn(c, c == kExFlag || c == kExSize ? 0 : -1, title, 0);
    }
    m_grid.FitColumns(kWidths);
    InitUserList(m_grid.m_list, 0);
    HideItem(kClear);
}

void CExpLibDlg::InsertOrDelete(int row, BOOL insert)
{
    CLibrary* library = Library();
    if (library == nullptr)
        return;
    // The row may equal the count: an insert there appends, while a delete finds no entry and does
    // nothing.
    const int at = std::clamp(row, 0, library->GetCount());
    if (!insert) {
        if (at < library->GetCount())
            library->RemoveEntry(at);
        return;
    }
    BYTE record[CExprLib::kEntrySize];
    CExprLib::MakeNewEntry(record);
    library->InsertEntry(at, record);
}

void CExpLibDlg::DrawUserItem(int id)
{
    if (id != kTable) {
        CInstDlg::DrawUserItem(id);
        return;
    }
    // The table is painted first and the open number field after it, since the field lies over a
    // cell and would be painted over in the other order.
    m_grid.Draw(TRUE);
    if (m_activeNumeric != nullptr)
        m_activeNumeric->Draw();
}

void CExpLibDlg::DrawCell(int row, int column)
{
    CArtist* artist = Current().artist;
    const BYTE* entry = Entry(row);
    if (artist == nullptr || entry == nullptr)
        return;
    const RECT cell = GetCellRect(row, column);
    artist->FillRectColor(cell, CArtist::kWhite);
    const int baseline = cell.bottom - 3;
    const int width = cell.right - cell.left - 4;
    const FontSpec font = FontSpec::Load(entry + ExpressionDefRecord::kFont);
    // The style column changes the font's style further down, so each path from here has to reach
    // PopFont; the cases leave by break, not by return.
    artist->PushFont();
    artist->SelectLabelFont();
    // Stays empty for the columns that draw for themselves, which makes the shared text drawing at
    // the end skip them.
    char text[96] {};
    switch (column) {
    case kHandleColumn:
        DrawStripImage(cell.left + 1, (cell.top + cell.bottom) / 2 - 8, 107, 10, 13);
        break;
    case kExFlag:
        DrawDot((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2,
                (entry[ExpressionDefRecord::kOptions] & 1) != 0);
        break;
    case kExText:
        std::snprintf(text, sizeof text, "%s", EntryText(entry).c_str());
        break;
    case kExFont:
        GetAppFontName(HeldFace(entry), text, sizeof text);
        break;
    case kExSize:
        artist->DrawTextCentered((cell.left + cell.right) / 2, baseline, std::to_string(font.size).c_str());
        break;
    case kExStyle:
        LoadResString(kStyleWord, text, sizeof text);
        // Set before the text is shortened and drawn below, so that the word is measured in the
        // style it is shown in.
        artist->SetFontStyle(font.style & kStyleBits);
        break;
    case kExPlayback: {
        const int kind = entry[ExpressionDefRecord::kKind];
        // A stored kind of 4 or more shows the name of kind 0; the record itself is left as it is.
        LoadResString(kKindNames + static_cast<UINT>(kind < kPlaybackKinds ? kind : 0), text, sizeof text);
        break;
    }
    default:
        break;
    }
    if (text[0] != 0) {
        EllipsizeText(text, sizeof text, width);
        artist->DrawTextLeft(cell.left + 2, baseline, text);
    }
    artist->PopFont();
}

/// Clicks

void CExpLibDlg::OnCellClick(int row, int column)
{
    // The code below uses the row's entry without a null test, so it depends on this call
    // accepting only rows that have one.
    if (!TakeCellClick(row, column))
        return;
    BYTE* entry = Entry(row);
    const POINT at = ClickScreenPoint();
    FontSpec font = FontSpec::Load(entry + ExpressionDefRecord::kFont);
    switch (column) {
    case kHandleColumn:
        ClickHandle(row, true);
        return;
    case kExFlag:
        entry[ExpressionDefRecord::kOptions] ^= 1;
        MarkChanged();
        break;
    case kExText:
        OpenTextCell(row, true);
        return;
    case kExFont: {
        const int chosen = ChooseFont(at.x, at.y, HeldFace(entry));
        // The comparison is with the stored number, not the held one. If the stored number lies
        // outside the font table, the menu marks the default text font, and choosing that very
        // item still replaces the bad number.
        if (chosen >= 0 && chosen != font.face) {
            font.face = static_cast<int16_t>(chosen);
            font.Store(entry + ExpressionDefRecord::kFont);
            MarkChanged();
        }
        break;
    }
    case kExSize: {
        // The click ends with the field open; the typed size comes through ApplyValue, which also
        // redraws the table.
        auto* field = new CDlgNumeric(this, kTable);
        OpenNumber(field, font.size, kMinSize, kMaxSize);
        return;
    }
    case kExStyle: {
        const int chosen = ChooseStyle(at.x, at.y, font.style);
        if (chosen >= 0 && chosen != font.style) {
            font.style = static_cast<uint8_t>(chosen);
            font.Store(entry + ExpressionDefRecord::kFont);
            MarkChanged();
        }
        break;
    }
    case kExPlayback: {
        // The dialog works on a copy, so Cancel leaves the entry alone, and the byte comparison
        // keeps an OK without changes from marking the library changed.
        BYTE record[ExpressionDefRecord::kSize];
        std::memcpy(record, entry, sizeof record);
        CPlayDlg dialog;
        if (dialog.Edit(record) && std::memcmp(record, entry, sizeof record) != 0) {
            Library()->SetEntry(row, record);
            MarkChanged();
        }
        break;
    }
    default:
        return;
    }
    RedrawTable();
}

// With atClick the caret goes to the clicked character; otherwise the editor is left as
// OpenTextEditor set it up.
void CExpLibDlg::OpenTextCell(int row, bool atClick)
{
    const BYTE* entry = Entry(row);
    if (entry == nullptr)
        return;
    OpenTextEditor(GetCellRect(row, kExText), EntryText(entry).c_str());
    if (atClick && m_editBox != nullptr) {
        // The click is in the dialog's client coordinates and CharFromPos wants the edit box's
        // own, so the point goes by way of the screen. The low word of the answer is the character
        // index, and equal ends in SetSel place a caret without selecting.
        POINT inBox = ClickPoint();
        ::ClientToScreen(m_hWnd, &inBox);
        ::ScreenToClient(m_editBox->m_hWnd, &inBox);
        const int at = LOWORD(static_cast<DWORD>(m_editBox->CharFromPos(CPoint(inBox.x, inBox.y))));
        m_editBox->SetSel(at, at);
    }
}

// Reopens nothing when the current column is not the text, as the other columns have no text
// editor.
void CExpLibDlg::ReopenTextEditor(int row)
{
    if (m_column == kExText)
        OpenTextCell(row, false);
}

// The value is held to 6-127, so 3 is stored as 6 and 200 as 127. The table is redrawn even when
// the size stays the same.
void CExpLibDlg::ApplyValue(int16_t value)
{
    BYTE* entry = Entry(m_row);
    if (entry == nullptr || m_column != kExSize)
        return;
    FontSpec font = FontSpec::Load(entry + ExpressionDefRecord::kFont);
    const auto size = static_cast<int16_t>(std::clamp<int>(value, kMinSize, kMaxSize));
    if (font.size != size) {
        font.size = size;
        font.Store(entry + ExpressionDefRecord::kFont);
        MarkChanged();
    }
    RedrawTable();
}

// An unchanged text returns early and does not mark the library changed.
void CExpLibDlg::ApplyEdit()
{
    BYTE* entry = Entry(m_row);
    if (m_editBox == nullptr || entry == nullptr || m_column != kExText)
        return;
    char text[CEditBox::kTextSize] {};
    m_editBox->GetText(text);
    if (EntryText(entry) == text)
        return;
    char* field = reinterpret_cast<char*>(entry + ExpressionDefRecord::kText);
    // Clearing the whole field removes the tail of a longer old text. The copy then fills at most
    // kTextMax bytes, so the last byte stays zero as the terminator.
    std::memset(field, 0, ExpressionDefRecord::kTextMax + 1);
    std::memcpy(field, text, std::min<size_t>(std::strlen(text), ExpressionDefRecord::kTextMax));
    MarkChanged();
}
