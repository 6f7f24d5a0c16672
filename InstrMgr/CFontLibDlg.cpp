/*
 * Edits character redirections through two owner-drawn panes, a scroll bar and two number fields.
 * The panes turn mouse and paint messages into calls on the dialog. An edit of one code reads its
 * entry from the map, changes it, writes it back with SetEntry and invalidates the panes that show
 * it, so painting follows later through DrawItem. The first shown cell and the selection are
 * static, so a dialog opened later starts where the last one ended, once InitItems has fitted them
 * to the strip. EditMap is the usual way in and puts a working copy between the dialog and the
 * caller's map.
 */
#include "InstrMgr/CFontLibDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "InstrMgr/CFontLib.h"
#include "draw/CArtist.h"
#include "draw/CFontMap.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawSettings.h"
#include "edit/CSymbolDlg.h"
#include "foundation/CValueScope.h"
#include "foundation/ClickCount.h"
#include "foundation/ProgramResources.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CEdit.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WinDefs.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

namespace {

constexpr int kCellSize = 24;    // points of the strip's characters
constexpr int kPreviewSize = 72; // points of the preview's characters
constexpr int kChooserSize = 36; // points the character chooser starts with
constexpr int kCharLift = 40;    // a cell's character stands this far above its half's bottom
constexpr int kSelectedFill = 10;
constexpr int kSelectedText = 11;
constexpr int kPreviewColor = 6;

// Draws through a fresh artist onto a control's context for the scope's life.
// The members end in reverse: the context is popped while the artist is still current.
class PaneScope {
public:
    // Members start in declaration order: the artist exists before its address becomes the current
    // one, and it is current before the context is pushed. Reordering the declarations would break
    // this.
    explicit PaneScope(CDC& dc) : m_current(Current().artist, &m_artist), m_dc(&dc) {}
    CArtist& Artist() { return m_artist; }

private:
    CArtist m_artist;
    CValueScope<CArtist*> m_current;
    CDrawDCScope m_dc;
};

int MusicFace()
{
    return GetDefaultFonts().music.face;
}

} // namespace

// Both places are indexes, not codes: index 0 is code 32 and index 223 is code 255. Add kFirstCode
// before asking the map for an entry.
int CFontLibDlg::s_firstIndex = 0;
int CFontLibDlg::s_selected = -1;

/// The panes

void CFontMapPane::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (drawItem == nullptr || drawItem->hDC == nullptr) {
        return;
    }
    CDC dc;
    dc.Attach(drawItem->hDC);
    if (m_strip) {
        m_dialog.DrawStrip(dc, drawItem->rcItem);
    } else {
        m_dialog.DrawPreview(dc, drawItem->rcItem);
    }
    // The context belongs to the sender of the draw request, so the handle is taken back before
    // the wrapper ends.
    dc.Detach();
}

void CFontMapPane::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_strip) {
        // The dialog hands a person's second press on as a press with the click count 2.
        if (g_clickCount == 2) {
            m_dialog.DoubleClickStrip(point);
        } else {
            m_dialog.ClickStrip(point);
        }
    } else {
        m_dragging = true;
        m_last = point;
        // Capture keeps the moves and the release coming to the pane when the pointer leaves it
        // during a drag.
        SetCapture();
    }
    CStatic::OnLButtonDown(flags, point);
}

void CFontMapPane::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_dragging) {
        m_dragging = false;
        ::ReleaseCapture();
    }
    CStatic::OnLButtonUp(flags, point);
}

void CFontMapPane::OnLButtonDblClk(UINT flags, CPoint point)
{
    // A double-click message takes the same path as a press with click count 2. On the preview it
    // starts no drag.
    if (m_strip) {
        m_dialog.DoubleClickStrip(point);
    }
    CStatic::OnLButtonDblClk(flags, point);
}

void CFontMapPane::OnMouseMove(UINT flags, CPoint point)
{
    // The button state is tested as well as m_dragging, so a release that went unseen does not
    // leave the preview following a free pointer. A move message with an unchanged position is no
    // step.
    if (m_dragging && (flags & MK_LBUTTON) != 0 && (point.x != m_last.x || point.y != m_last.y)) {
        m_dialog.DragPreview(point.x - m_last.x, point.y - m_last.y);
        m_last = point;
    }
    CStatic::OnMouseMove(flags, point);
}

/// The dialog

CFontLibDlg::CFontLibDlg(CFontMap& map, CWnd* parent) : m_map(map)
{
    m_lpszTemplateName = MAKEINTRESOURCE(kTemplateId);
    m_nIDHelp = kTemplateId;
    m_pParentWnd = parent;
    RegisterTemplate();
}

bool CFontLibDlg::RegisterTemplate()
{
    return RegisterDialogFile("fontmap.txt", { kTemplateId });
}

void CFontLibDlg::ResetPlace()
{
    s_firstIndex = 0;
    s_selected = -1;
}

void CFontLibDlg::InitItems()
{
    // The panes need their windows first, because the strip's width decides the number of cells.
    m_strip.SubclassDlgItem(kStrip, this);
    m_preview.SubclassDlgItem(kPreview, this);
    RECT strip;
    m_strip.GetClientRect(&strip);
    // Whole cells count: a strip 550 wide holds 550 / 54 = 10, and the 10 pixels left over belong
    // to no cell. At least one cell is assumed even in a narrower strip.
    m_cells = std::max<int>((strip.right - strip.left) / kCellWidth, 1);
    // The index may come from an earlier dialog whose strip held fewer cells, so it is fitted to
    // this one.
    s_firstIndex = std::clamp(s_firstIndex, 0, kCodeCount - m_cells);
    if (s_selected >= kCodeCount) {
        s_selected = -1;
    }
    // The thumb reaches the last first index, where the strip ends with code 255.
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMin = 0;
    info.nPage = static_cast<UINT>(std::max(m_cells - 1, 0));
    // Windows stops the thumb at nMax - (nPage - 1). With 10 cells the page is 9 and nMax is 214 +
    // 8 = 222, so the thumb ends at 214, and indexes 214 to 223 fill the strip.
    info.nMax = kCodeCount - m_cells + std::max(static_cast<int>(info.nPage) - 1, 0);
    info.nPos = s_firstIndex;
    ::SetScrollInfo(GetDlgItem(kScroll)->m_hWnd, SB_CTL, &info, TRUE);
    ShowOffsets();
    // Without the program's map library there is nothing to load from or save to.
    if (m_library == nullptr) {
        for (int id : { kLoad, kSave, kSaveAs }) {
            EnableItem(id, FALSE);
        }
    }
}

// The base acts first and the switch follows. For OK this means the offset fields must still be
// readable after the base has handled it.
void CFontLibDlg::OnItemHit(int id)
{
    // Save and Save As write the map being edited: the library takes its entries before the base saves it. A save
    // that did not happen (a Save As cancelled) puts the library back, or OK would offer to save it again.
    std::unique_ptr<CLibrary> unsaved;
    if ((id == kSave || id == kSaveAs) && m_library != nullptr) {
        unsaved = m_library->Clone();
        m_library->TakeFromMap(m_map);
    }
    CLibDlg::OnItemHit(id);
    // The modified flag tells the two outcomes apart: a library still modified after the base ran
    // was not saved.
    if (unsaved && m_library->IsModified()) {
        unsaved->CopyTo(*m_library);
    }
    switch (id) {
    case kXOffset:
    case kYOffset:
        StoreOffset(id);
        break;
    case IDOK:
        if (s_selected >= 0) {
            StoreOffset(kXOffset);
            StoreOffset(kYOffset);
        }
        break;
    case kClearAll:
        // Zeroes the entry table in one go, which clears redirections, faces and offsets together.
        // The bytes in front of kEntries keep their values.
        std::memset(m_map.Bytes() + CFontMap::kEntries, 0, CFontMap::kEntryCount * CFontMap::kEntrySize);
        ShowOffsets();
        Redraw(kStrip);
        Redraw(kPreview);
        break;
    case kLoad:
        // The chosen file goes into the library, and its map into the one being edited.
        if (m_library != nullptr && LoadFromFile()) {
            m_library->CopyToMap(m_map);
            ShowOffsets();
            Redraw(kPreview);
            Redraw(kStrip);
        }
        break;
    default:
        break;
    }
}

BOOL CFontLibDlg::OnKey(UINT key, UINT)
{
    // FALSE leaves the key to the focused control, TRUE uses it up. RemoveRedirection relies on
    // this test for a selected code.
    if ((key != 8 && key != 0x7F) || s_selected < 0) {
        return FALSE;
    }
    const HWND typedIn = KeyWindow();
    // With no key window the id becomes 0, which is neither offset field, so the redirection is
    // removed.
    const int focused = typedIn != nullptr ? ::GetDlgCtrlID(typedIn) : 0;
    if (focused == kXOffset || focused == kYOffset) {
        return FALSE;
    }
    RemoveRedirection();
    return TRUE;
}

int CFontLibDlg::GetScrollPage(int id)
{
    // A page is one cell less than the strip shows, so paging from index 0 with 10 cells goes to
    // 9, and the former last cell becomes the first.
    return id == kScroll ? std::max(m_cells - 1, 1) : CLibDlg::GetScrollPage(id);
}

int16_t CFontLibDlg::GetScrollMax(int id)
{
    // The bar's range holds a page more than the last first index.
    return id == kScroll ? static_cast<int16_t>(kCodeCount - m_cells) : CLibDlg::GetScrollMax(id);
}

void CFontLibDlg::SetScrollPos(int id, int16_t pos)
{
    if (id != kScroll) {
        CLibDlg::SetScrollPos(id, pos);
        return;
    }
    // Positions outside the range are held at its ends, and a position that changes nothing causes
    // no redraw.
    const int first = std::clamp<int>(pos, 0, kCodeCount - m_cells);
    if (first == s_firstIndex) {
        return;
    }
    s_firstIndex = first;
    CLibDlg::SetScrollPos(kScroll, static_cast<int16_t>(first));
    Redraw(kStrip);
}

void CFontLibDlg::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    CWnd* scroll = GetDlgItem(kScroll);
    // Window handles are compared, not object addresses, as one control can be reached through
    // different wrapper objects.
    if (bar != nullptr && scroll != nullptr && reinterpret_cast<CWnd*>(bar)->m_hWnd == scroll->m_hWnd &&
        (code == SB_LEFT || code == SB_RIGHT)) {
        SetScrollPos(kScroll, static_cast<int16_t>(code == SB_LEFT ? 0 : kCodeCount - m_cells));
        return;
    }
    CLibDlg::OnHScroll(code, pos, bar);
}

bool CFontLibDlg::ChooseCharacter(FontSpec& font, int& character)
{
    return CSymbolDlg::Run(font, character, false);
}

// Without a map the dialog runs on a fresh one, and an OK still answers true though there is
// nowhere to copy the result.
bool CFontLibDlg::EditMap(CFontMap* map)
{
    // The dialog works on a copy: the map changes only on OK.
    CFontMap working;
    if (map != nullptr) {
        working = *map;
    }
    CFontLibDlg dialog(working);
    // The cast gives null both when no library is there and when it is of another class. Either
    // way the dialog runs as a plain modal one.
    auto* library = dynamic_cast<CFontLib*>(GetLibrary(LibraryKind::kFontMap));
    const bool ok = library != nullptr ? dialog.EditWithLibrary(*library, GetLibraryRecord(LibraryKind::kFontMap))
                                       : dialog.DoModal() == IDOK;
    if (!ok) {
        return false;
    }
    if (map != nullptr) {
        *map = working;
    }
    return true;
}

bool CFontLibDlg::EditWithLibrary(CFontLib& library, CFileRecord& record)
{
    // Set just for the run: InitItems and OnItemHit take a null pointer as the sign that there is
    // no library to load from or save to.
    m_library = &library;
    const bool ok = EditLibrary(library, kTemplateId, record) != FALSE;
    m_library = nullptr;
    return ok;
}

// An index outside 0 to 223 leaves the old selection in place.
void CFontLibDlg::Select(int index)
{
    if (index < 0 || index >= kCodeCount) {
        return;
    }
    s_selected = index;
    ShowOffsets();
    Redraw(kStrip);
    Redraw(kPreview);
}

void CFontLibDlg::RemoveRedirection()
{
    // The face and both offsets stay in the entry. ShowOffsets shows 0 while the code is not
    // redirected, and the kept offsets return when a character is chosen for it again.
    FontMapEntry entry = m_map.GetEntry(s_selected + kFirstCode);
    entry.code = 0;
    entry.mapped = 0;
    m_map.SetEntry(s_selected + kFirstCode, entry);
    ShowOffsets();
    Redraw(kStrip);
    Redraw(kPreview);
}

void CFontLibDlg::ShowOffsets()
{
    int dx = 0;
    int dy = 0;
    if (s_selected >= 0) {
        const FontMapEntry entry = m_map.GetEntry(s_selected + kFirstCode);
        if (entry.mapped != 0) {
            dx = entry.dx;
            dy = entry.dy;
        }
    }
    // Filling the fields is no user's edit.
    char text[16];
    std::snprintf(text, sizeof text, "%d", dx);
    SetItemTextQuietly(kXOffset, text);
    std::snprintf(text, sizeof text, "%d", dy);
    SetItemTextQuietly(kYOffset, text);
}

void CFontLibDlg::StoreOffset(int id)
{
    if (s_selected < 0) {
        return;
    }
    // A field that holds no number, such as an empty one or a lone minus sign, leaves the stored
    // offset alone.
    BOOL translated = FALSE;
    const int value = static_cast<int>(GetDlgItemInt(id, &translated, TRUE));
    if (!translated) {
        return;
    }
    FontMapEntry entry = m_map.GetEntry(s_selected + kFirstCode);
    // Holds the value within 288 either way: a typed 500 is stored as 288, while the field keeps
    // the typed text.
    const auto clamped = static_cast<int16_t>(std::clamp(value, -kMaxOffset, kMaxOffset));
    (id == kXOffset ? entry.dx : entry.dy) = clamped;
    m_map.SetEntry(s_selected + kFirstCode, entry);
    Redraw(kPreview);
}

void CFontLibDlg::Redraw(int id)
{
    if (CWnd* control = GetDlgItem(id)) {
        control->Invalidate(TRUE);
    }
}

void CFontLibDlg::ClickStrip(CPoint point)
{
    // Integer division rounds toward zero, so without this test x = -10 would land in cell 0.
    if (point.x < 0) {
        return;
    }
    // With the strip starting at index 10, a click at x = 120 falls in cell 120 / 54 = 2 and
    // selects index 12, code 44.
    const int index = s_firstIndex + point.x / kCellWidth;
    if (point.x / kCellWidth < m_cells) {
        Select(index);
    }
}

// Selects the cell, then lets the user choose its replacement. The chooser starts with the present
// replacement or, for a code without one, with the code itself in the music face.
void CFontLibDlg::DoubleClickStrip(CPoint point)
{
    if (point.x < 0 || point.x / kCellWidth >= m_cells) {
        return;
    }
    const int index = s_firstIndex + point.x / kCellWidth;
    Select(index);
    if (s_selected != index) {
        return;
    }
    const int code = index + kFirstCode;
    FontMapEntry entry = m_map.GetEntry(code);
    FontSpec font { static_cast<int16_t>(MusicFace()), kChooserSize, 0, 0 };
    int character = code;
    if (entry.mapped != 0) {
        font.face = entry.face;
        character = entry.code;
    }
    // A cancelled choice and a control character both leave the entry as it was. The selection has
    // already moved by then.
    if (!ChooseCharacter(font, character) || character <= 31) {
        return;
    }
    m_map.SetFont(static_cast<int16_t>(font.face));
    entry.face = static_cast<int16_t>(font.face);
    // The space character stands for "not redirected".
    entry.mapped = character == 32 ? 0 : 1;
    // Code and mapped go to zero together. DrawCell tests the code alone, so a leftover code would
    // still be drawn.
    entry.code = character == 32 ? 0 : static_cast<uint16_t>(character);
    m_map.SetEntry(code, entry);
    // The first cell, code 32, sets the face for the whole map: the chosen face goes into all 224
    // entries, whose own characters, flags and offsets stay.
    if (index == 0) {
        for (int c = kFirstCode; c < kFirstCode + kCodeCount; ++c) {
            FontMapEntry other = m_map.GetEntry(c);
            other.face = static_cast<int16_t>(font.face);
            m_map.SetEntry(c, other);
        }
    }
    ShowOffsets();
    Redraw(kStrip);
    Redraw(kPreview);
}

void CFontLibDlg::DragPreview(int dx, int dy)
{
    if (s_selected < 0) {
        return;
    }
    FontMapEntry entry = m_map.GetEntry(s_selected + kFirstCode);
    // Just the direction counts, not the distance: a move of dx = 7, dy = -3 adds 1 to both
    // offsets.
    const int x = entry.dx + (dx > 0 ? 1 : dx < 0 ? -1 : 0);
    // Up the screen is up the offset.
    const int y = entry.dy + (dy < 0 ? 1 : dy > 0 ? -1 : 0);
    entry.dx = static_cast<int16_t>(std::clamp(x, -kMaxOffset, kMaxOffset));
    entry.dy = static_cast<int16_t>(std::clamp(y, -kMaxOffset, kMaxOffset));
    m_map.SetEntry(s_selected + kFirstCode, entry);
    char text[16];
    // Written from the entry itself, so the fields follow the drag even for a code that is not
    // redirected, where ShowOffsets would put 0.
    std::snprintf(text, sizeof text, "%d", entry.dx);
    SetItemTextQuietly(kXOffset, text);
    std::snprintf(text, sizeof text, "%d", entry.dy);
    SetItemTextQuietly(kYOffset, text);
    Redraw(kPreview);
}

/// Drawing

void CFontLibDlg::DrawStrip(CDC& dc, const RECT& rect)
{
    PaneScope scope(dc);
    CArtist& artist = scope.Artist();
    artist.FillRectColor(rect, CArtist::kWhite);
    for (int k = 0; k < m_cells && s_firstIndex + k < kCodeCount; ++k) {
        const RECT cell { rect.left + k * kCellWidth, rect.top, rect.left + (k + 1) * kCellWidth, rect.bottom };
        DrawCell(artist, cell, s_firstIndex + k);
    }
    artist.SetBlackPen();
    // The separators come after the cells, whose white background and fills would otherwise lie
    // over them.
    for (int x = rect.left + kCellWidth; x < rect.right; x += kCellWidth) {
        artist.DrawLine(x, rect.top, x, rect.bottom);
    }
}

// The upper half shows the code in the music font, the lower half its replacement with the
// replacement's number.
void CFontLibDlg::DrawCell(CArtist& artist, const RECT& cell, int index)
{
    const int code = index + kFirstCode;
    const RECT inner { cell.left + 2, cell.top + 2, cell.right - 1, cell.bottom - 1 };
    const int middle = (inner.top + inner.bottom) / 2;
    const RECT upper { inner.left, inner.top, inner.right, middle };
    const RECT lower { inner.left, middle, inner.right, inner.bottom };
    const int centre = (inner.left + inner.right) / 2;
    const char own[2] = { static_cast<char>(code), 0 };
    artist.SetFont(MusicFace(), kCellSize, 0);
    artist.DrawTextCentered(centre, upper.bottom - kCharLift, own);

    const FontMapEntry entry = m_map.GetEntry(code);
    const bool selected = index == s_selected;
    if (selected) {
        // The fill must come before the replacement character and its number, or it would cover
        // them.
        artist.FillRectColor(lower, kSelectedFill);
        artist.SetTextColorIndex(kSelectedText);
    }
    // Code 0 means no replacement, and a code above 255 does not fit the one-byte string, so the
    // lower half stays without a character.
    if (entry.code != 0 && entry.code <= 255) {
        artist.SetFont(entry.face, kCellSize, 0);
        const char mapped[2] = { static_cast<char>(entry.code), 0 };
        artist.DrawTextCentered(centre, lower.bottom - kCharLift, mapped);
    }
    if (entry.code >= 32 && entry.code <= 255) {
        artist.SelectSmallLabelFont();
        char number[8];
        std::snprintf(number, sizeof number, "%d", entry.code);
        artist.DrawTextRight(lower.right - 1, lower.top + artist.GetFontMetrics().ascent, number);
    }
    if (selected) {
        // The artist is shared by the cells of a strip, so the colour is put back before the next
        // one.
        artist.SetTextColorIndex(CArtist::kBlack);
    }
}

void CFontLibDlg::DrawPreview(CDC& dc, const RECT& rect)
{
    PaneScope scope(dc);
    CArtist& artist = scope.Artist();
    artist.FillRectColor(rect, CArtist::kWhite);
    // The grey lines cross at the drawing origin: in a pane 300 by 200 that is x = 100, y = 200 -
    // 80 = 120. They appear even with nothing selected.
    const int x = rect.left + (rect.right - rect.left) / 3;
    const int y = rect.bottom - 2 * (rect.bottom - rect.top) / 5;
    artist.DrawGreyLine(x, rect.top, x, rect.bottom);
    artist.DrawGreyLine(rect.left, y, rect.right, y);
    if (s_selected < 0) {
        return;
    }
    const int code = s_selected + kFirstCode;
    artist.SetFont(MusicFace(), kPreviewSize, 0);
    artist.SetTextColorIndex(kPreviewColor);
    // The original symbol goes down first in its own colour, so that the black replacement lies
    // over it and the shift between them can be seen.
    artist.DrawChar(x, y, code);
    artist.SetTextColorIndex(CArtist::kBlack);
    const FontMapEntry entry = m_map.GetEntry(code);
    if (entry.mapped != 0 && entry.code != 0 && entry.code <= 255) {
        artist.SetFont(entry.face, kPreviewSize, 0);
        // Offsets are scaled by 3/4 and rounded toward zero: dx = 8, dy = 4 moves the character 6
        // right and 3 up, while an offset of 1 moves nothing yet.
        artist.DrawChar(x + 3 * entry.dx / 4, y - 3 * entry.dy / 4, entry.code);
    }
}
