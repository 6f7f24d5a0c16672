/*
 * Runs the grid in which the drum map is edited in place. InitItems sets the grid up at the
 * remembered scroll position. A press on the grid goes to ClickGrid, which turns the point into a
 * row and column, then changes that key's record through the library or opens the name editor. The
 * editor's text reaches the library only through StoreName, which must run while m_key still names
 * the edited key. Scrolling goes through SetScrollPos, which carries an open editor along with its
 * row.
 */
#include "InstrMgr/CDrumDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "InstrMgr/CDrumLib.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawHelpers.h"
#include "edit/CEditBox.h"
#include "edit/CPopup.h"
#include "foundation/InputState.h"
#include "foundation/ProgramResources.h"
#include "items/PitchSpelling.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "score/CPreferences.h"

namespace {

constexpr const char* kDrumDlgResourceName = "drum-dialog.txt";
// One width for each value of Column, in that order.
constexpr int16_t kColumnWidths[CDrumDlg::kColumns] = { 38, 140, 34, 28, 38 };
constexpr UINT kMarkStrip = 107;
constexpr int kInUseMark = 3;
constexpr int kImageSize = 16;
constexpr int kSeeThrough = 13;
constexpr UINT kTab = 9;
constexpr UINT kReturn = 13;
constexpr UINT kEnter = 3;

} // namespace

CDrumDlg::CDrumDlg()
{
    RegisterTemplate();
}

bool CDrumDlg::RegisterTemplate()
{
    return RegisterDialogFile(kDrumDlgResourceName, { kTemplateId });
}

int16_t& CDrumDlg::RememberedTopRow()
{
    static int16_t top = kFirstTopRow;
    return top;
}

CDrumLib* CDrumDlg::Library() const
{
    // The cast gives null when there is no edited library or it is of another kind, so callers
    // test the result before using it.
    return dynamic_cast<CDrumLib*>(GetEditedLibrary());
}

RECT CDrumDlg::GetCellRect(int row, int column) const
{
    return m_grid.GetCellRect(row, column);
}

void CDrumDlg::InitItems()
{
    m_key = -1;
    // The rows start below the header inside the placeholder.
    RECT area {};
    GetItemRect(kGrid, &area);
    area.top += kRowHeight;
    m_grid.InitAt(this, kGrid, area, kScroll, kColumns, kRows, kColumnWidths[0], kRowHeight);
    for (int c = 0; c < kColumns; ++c)
        m_grid.SetColumn(c, c == kNameColumn ? -1 : 0, static_cast<int>(kFirstTitle) + c, 0);
    // The remembered row is clamped so that the last page stays full: with 20 rows visible the
    // highest top row is 108. The first-time value 85 puts key 42 at the top.
    m_grid.m_list.topRow =
        static_cast<int16_t>(std::clamp<int>(RememberedTopRow(), 0, kRows - m_grid.m_list.visibleRows));
    m_grid.AttachRows(kColumnWidths);
    ShowTitle(kTitle);
}

void CDrumDlg::OnItemHit(int id)
{
    CLibDlg::OnItemHit(id);
    if (id == -1)
        ShowTitle(kTitle);
    else if (id == kGrid)
        ClickGrid();
}

void CDrumDlg::Changed(int row, int column)
{
    if (CDrumLib* library = Library())
        library->SetModified(true);
    RedrawCell(row, column);
}

void CDrumDlg::RedrawCell(int row, int column)
{
    (void)row;
    (void)column;
    // The whole grid is invalidated whichever cell changed.
    m_grid.Invalidate();
}

void CDrumDlg::ClickGrid()
{
    CDrumLib* library = Library();
    // The grid is hit while its press is handled: the press's own point (the pointer may have moved on since).
    const DWORD pressed = ::GetMessagePos();
    POINT point { GET_X_LPARAM(pressed), GET_Y_LPARAM(pressed) };
    // GetMessagePos gives screen coordinates, while the cell rectangles are in the dialog's client
    // area.
    ScreenToClient(&point);
    int row = 0;
    int column = 0;
    m_grid.HitTest(point, &row, &column, nullptr);
    // The row is counted from the top of the map, not from the top of the view, so it is checked
    // against the scrolled range before KeyOfRow turns it into a key.
    if (library == nullptr || row < m_grid.m_list.topRow || row >= m_grid.m_list.topRow + m_grid.m_list.visibleRows ||
        row >= kRows || column < 0 || column >= kColumns)
        return;
    const int key = KeyOfRow(row);
    const DrumInfo drum = library->GetDrumInfo(key);
    const RECT cell = GetCellRect(row, column);
    // The choosers take screen coordinates. The head and voice choosers open at the cell's lower
    // left corner, but the position chooser gets the point of the press, so that its drag starts
    // under the pointer.
    POINT below { cell.left, cell.bottom };
    ClientToScreen(&below);
    switch (column) {
    case kPitchColumn:
        // A seventeenth drum is refused without a word.
        if (library->SetInUse(key, !drum.inUse))
            Changed(row, column);
        break;
    case kNameColumn:
        OpenEditor(key, point.x);
        break;
    case kHeadColumn: {
        // The chooser works on a local copy, so a cancelled choice changes neither the record nor
        // the modified flag.
        int head = drum.head;
        if (ChooseDrumHead(below.x, below.y, head)) {
            library->SetHead(key, head);
            Changed(row, column);
        }
        break;
    }
    case kPositionColumn: {
        POINT pressed = point;
        ClientToScreen(&pressed);
        int position = drum.position;
        if (ChooseStaffPosition(pressed.x, pressed.y, position)) {
            library->SetPosition(key, position);
            Changed(row, column);
        }
        break;
    }
    default: {
        CNumMenu menu;
        int16_t voice = static_cast<int16_t>(drum.voice);
        if (menu.Choose(below.x, below.y, 1, DrumRecord::kVoices, voice, FALSE)) {
            library->SetVoice(key, voice);
            Changed(row, column);
        }
        break;
    }
    }
}

/// The name editor

void CDrumDlg::OpenEditor(int key, int caretX)
{
    CDrumLib* library = Library();
    if (library == nullptr || m_hWnd == nullptr)
        return;
    // An open name is stored before m_key changes, because StoreName writes to the key in m_key.
    if (m_editBox != nullptr)
        StoreName(true);
    m_key = static_cast<int16_t>(key);
    const int row = RowOfKey(key);
    // Scrolling comes before GetCellRect, since it moves the cell that the box is laid over.
    ShowRow(row);
    // The inset of 3 pixels puts the box's left edge where DrawRow starts the name, so the caret
    // search below can measure from cell.left.
    RECT cell = GetCellRect(row, kNameColumn);
    ::InflateRect(&cell, -3, -2);
    auto* box = new CEditBox;
    // When no box can be made, m_editBox stays null and GetEditedKey answers -1, although m_key
    // has already changed.
    if (!box->CreateBox(this, cell, m_grid.m_list.rect)) {
        delete box;
        return;
    }
    m_editBox = box;
    const DrumInfo drum = library->GetDrumInfo(key);
    box->SetText(drum.name);
    // The caret goes where the click was: after the characters left of it.
    int caret = static_cast<int>(std::strlen(drum.name));
    if (CArtist* artist = Current().artist) {
        artist->PushFont();
        artist->SelectLabelFont();
        std::string part;
        // Measures longer and longer beginnings of the name and stops before the first character
        // whose right edge lies beyond the click. With characters 7 pixels wide and a click 17
        // pixels in, the edges are 7, 14 and 21, so the caret goes to index 2. A click past the
        // name leaves it at the end.
        for (int i = 0; drum.name[i] != '\0'; ++i) {
            part += drum.name[i];
            if (cell.left + artist->GetTextWidth(part.c_str()) > caretX) {
                caret = i;
                break;
            }
        }
        artist->PopFont();
    }
    box->SetSel(caret, caret);
}

void CDrumDlg::StoreName(bool close)
{
    CEditBox* box = m_editBox;
    CDrumLib* library = Library();
    if (box == nullptr)
        return;
    char text[CEditBox::kTextSize] {};
    box->GetText(text);
    if (library != nullptr) {
        const DrumInfo drum = library->GetDrumInfo(m_key);
        if (std::strcmp(drum.name, text) != 0) {
            library->SetName(m_key, text);
            library->SetModified(true);
        }
    }
    if (close) {
        // Cleared before Close, so that a call back into StoreName while the box closes finds no
        // editor and returns. m_key is kept because the redraw below needs it.
        m_editBox = nullptr;
        box->Close();
        RedrawCell(RowOfKey(m_key), kNameColumn);
    }
}

// Selects the whole name after the move, so the caret position 0 given to OpenEditor does not
// matter. The test covers an editor that could not be opened.
void CDrumDlg::MoveEditor(int key)
{
    StoreName(true);
    OpenEditor(key, 0);
    if (m_editBox != nullptr)
        m_editBox->SetSel(0, -1);
}

// Scrolls no further than needed: with 20 rows in view from row 85, asking for row 105 makes 86
// the top row. A row already in view moves nothing.
void CDrumDlg::ShowRow(int row)
{
    const int top = m_grid.m_list.topRow;
    const int visible = m_grid.m_list.visibleRows;
    if (row < top)
        SetScrollPos(kScroll, static_cast<int16_t>(row));
    else if (row >= top + visible)
        SetScrollPos(kScroll, static_cast<int16_t>(row - visible + 1));
}

BOOL CDrumDlg::OnKey(UINT key, UINT keyData)
{
    if (m_editBox == nullptr)
        return CLibDlg::OnKey(key, keyData);
    switch (key) {
    case kReturn:
    case kEnter:
        StoreName(true);
        return TRUE;
    case kTab:
        // Higher keys stand higher in the grid, so going up adds one to the key and going down
        // subtracts one.
        if (IsShiftDown())
            MoveEditor(m_key == kRows - 1 ? 0 : m_key + 1);
        else
            MoveEditor(m_key == 0 ? kRows - 1 : m_key - 1);
        return TRUE;
    default:
        m_editBox->ForwardChar(key, keyData);
        if (CDrumLib* library = Library())
            library->SetModified(true);
        return TRUE;
    }
}

void CDrumDlg::EndNumericEdit()
{
    CLibDlg::EndNumericEdit();
    StoreName(true);
}

/// Drawing and scrolling

void CDrumDlg::DrawUserItem(int id)
{
    if (id == kGrid)
        m_grid.Draw(TRUE);
    else
        CLibDlg::DrawUserItem(id);
}

void CDrumDlg::DrawRow(int row, int column)
{
    CArtist* artist = Current().artist;
    const CDrumLib* library = Library();
    if (artist == nullptr || library == nullptr || row < 0 || row >= kRows)
        return;
    const int key = KeyOfRow(row);
    const DrumInfo drum = library->GetDrumInfo(key);
    artist->PushFont();
    artist->SelectLabelFont();
    for (int c = 0; c < kColumns; ++c) {
        // A negative column draws the whole row, any other just that cell.
        if (column >= 0 && c != column)
            continue;
        const RECT cell = GetCellRect(row, c);
        const int centre = (cell.left + cell.right) / 2;
        const int imageTop = (cell.top + cell.bottom - kImageSize) / 2;
        switch (c) {
        case kPitchColumn: {
            std::string pitch;
            FormatPitchWithOctave(key, 0, GetPreferences().GetNameStyle(), pitch);
            if (drum.inUse)
                DrawStripImage(cell.left, imageTop, static_cast<int>(kMarkStrip), kInUseMark, kSeeThrough);
            // The pitch of a drum in use moves 4 pixels right to make room for the mark.
            artist->DrawTextCentered(centre + (drum.inUse ? 4 : 0), cell.bottom - 5, pitch.c_str());
            break;
        }
        case kNameColumn:
            artist->DrawTextLeft(cell.left + 3, cell.bottom - 5, drum.name);
            break;
        case kHeadColumn:
            DrawDrumCell(cell, DrumCell::kHead, drum.head);
            break;
        case kPositionColumn:
            DrawDrumCell(cell, DrumCell::kPosition, drum.position);
            break;
        default:
            DrawDrumCell(cell, DrumCell::kVoice, drum.voice);
            break;
        }
    }
    artist->PopFont();
}

int CDrumDlg::GetScrollPage(int id)
{
    return id == kScroll ? m_grid.GetScrollPage() : CLibDlg::GetScrollPage(id);
}

void CDrumDlg::SetScrollPos(int id, int16_t pos)
{
    // The base moves the bar first, because FollowScrollBar then brings the grid into line with
    // it. The distance it answers also shifts the open editor, which would otherwise stay behind
    // its cell.
    CLibDlg::SetScrollPos(id, pos);
    if (id != kScroll)
        return;
    const int moved = m_grid.FollowScrollBar();
    if (moved == 0)
        return;
    RememberedTopRow() = m_grid.m_list.topRow;
    if (m_editBox != nullptr)
        m_editBox->ScrollBy(moved);
}
