/*
 * Edits a library of chord suffixes: the text written after a chord's root, together with the
 * chord's notes. The suffix being edited is a copy in m_buffer, reached through m_suffix, and it
 * enters the library only through Insert or Replace. Clicks arrive in OnItemHit, keys in OnKey and
 * played notes in OnTimerTick; each changes the copy and redraws the items that show it. The notes
 * are kept as intervals above m_lowest, so the two must change together. m_selected names the
 * library cell and may equal the entry count, which means the blank cell after the last entry.
 * m_element is -1 while no element is selected.
 */
#include "InstrMgr/CChordDlg.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "InstrMgr/CChordLib.h"
#include "InstrMgr/CNotePop.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "edit/CSymbolDlg.h"
#include "foundation/CPopupMenu.h"
#include "foundation/ClickCount.h"
#include "foundation/InputState.h"
#include "foundation/Messages.h"
#include "foundation/ModifierKeys.h"
#include "foundation/ProgramResources.h"
#include "items/CSuffix.h"
#include "items/ChordSymbolSpelling.h"
#include "midi/CMidi.h"
#include "midi/CQueue.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/ResourceFiles.h"
#include "platform/gdi/CDC.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "score/CPreferences.h"

namespace {

constexpr const char* kChordDlgResourceName = "chord-dialog.txt";
constexpr UINT kFirstStyleMenu = 139;
constexpr int kQualities = 4;
constexpr UINT kEnterKey = 3;
constexpr UINT kReturnKey = 13;
constexpr UINT kBackspaceKey = 8;
constexpr UINT kChordDlgLeftKey = 0x1C;
constexpr UINT kChordDlgRightKey = 0x1D;
constexpr UINT kChordDlgUpKey = 0x1E;
constexpr UINT kChordDlgDownKey = 0x1F;
constexpr int kSharpGlyph = 0x21;
constexpr int kFlatGlyph = 0x22;
constexpr int kMarkSize = 5;
constexpr int kHandleLeft = 4;
constexpr int kHandleRight = 2;

// Key positions inside an octave, C to B, in pixels; the black keys are the narrow ones.
constexpr int kKeyX[12] = { 0, 7, 10, 19, 20, 30, 37, 40, 48, 50, 59, 60 };
// Goes with kKeyX index by index; KeyAt and MarkAt read both tables, so a change to one must fit
// the other.
constexpr bool kBlack[12] = { false, true, false, true, false, false, true, false, true, false, true, false };
constexpr int kBlackKeyWidth = 7;
constexpr int kWhiteKeyWidth = 10;

CArtist* Artist()
{
    return Current().artist;
}

int PitchClass(int pitch)
{
    // The second remainder is for negative pitches: -1 % 12 is -1 in C++, and adding 12 makes it
    // 11.
    return ((pitch % 12) + 12) % 12;
}

int Piece(const BYTE* element)
{
    return LoadU8(element + SuffixRecord::Element::kPiece);
}

void AddTo(BYTE* element, int offset, int delta)
{
    StoreI16(element + offset, static_cast<int16_t>(LoadI16(element + offset) + delta));
}

// A letter name and the glyph of its accidental (0 for none), as chord roots are written.
struct NoteName {
    std::string letter;
    int glyph { 0 };
    int accidental { kAccNone };
};

NoteName NameOf(const SpelledNote& note)
{
    NoteName name;
    std::string accidental;
    const int style = GetPreferences().IsGermanNames() ? CPreferences::kGermanNames : CPreferences::kLetterNames;
    FormatSpelledName(note.step, note.accidental, style, name.letter, &accidental);
    name.accidental = note.accidental;
    // An accidental written in any way other than "#" or "b" leaves the glyph 0, and then no
    // symbol is drawn or given room.
    name.glyph = accidental == "#" ? kSharpGlyph : accidental == "b" ? kFlatGlyph : 0;
    return name;
}

// An outline drawn and taken away again by inverting its edges.
void InvertOutline(const RECT& rect)
{
    CArtist* artist = Artist();
    if (artist == nullptr || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // The side edges leave out the corners, which the top and bottom edges already cover. A pixel
    // inverted twice would go back to its old colour and leave a hole.
    const RECT edges[] = {
        { rect.left, rect.top, rect.right, rect.top + 1 },
        { rect.left, rect.bottom - 1, rect.right, rect.bottom },
        { rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1 },
        { rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1 },
    };
    for (const RECT& edge : edges)
        artist->InvertRect(edge);
}

// Drawing kept inside a rectangle of the current context while it lives; the context's clip is put back after.
class ClipScope {
public:
    explicit ClipScope(const RECT& rect) : m_dc(GetDrawDC())
    {
        if (m_dc != nullptr) {
            m_saved = m_dc->SaveDC();
            m_dc->IntersectClipRect(&rect);
        }
    }
    // Putting the clip back in the destructor covers early returns as well as the normal end of
    // the block.
    ~ClipScope()
    {
        if (m_dc != nullptr)
            m_dc->RestoreDC(m_saved);
    }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    CDC* m_dc;
    int m_saved { 0 };
};

// The rectangle a frame is drawn round so that it stays within `rect` (frames take in their right and bottom).
RECT Inside(const RECT& rect)
{
    return RECT { rect.left, rect.top, rect.right - 1, rect.bottom - 1 };
}

RECT Offset(RECT rect, int dx, int dy)
{
    ::OffsetRect(&rect, dx, dy);
    return rect;
}

} // namespace

CChordDlg::Remembered& CChordDlg::GetRemembered()
{
    static Remembered remembered;
    return remembered;
}

CChordDlg::CChordDlg()
{
    RegisterTemplate();
    // Gives m_suffix a valid target from the start; it points into m_buffer and is not a separate
    // allocation.
    MakeEmptySuffix();
}

bool CChordDlg::RegisterTemplate()
{
    return RegisterDialogFile(kChordDlgResourceName, { kTemplateId });
}

/// The keyboard picture

int CChordDlg::KeyAt(int x, int y)
{
    if (x < 0 || y < 0 || x >= 4 * kOctaveWidth || y >= kKeyboardHeight)
        return -1;
    const int octave = x / kOctaveWidth;
    const int xo = x % kOctaveWidth;
    // Black keys lie over the white ones, so in the upper part they are tried first. At 8 pixels
    // into an octave a press gives C sharp above kBlackKeyDepth and C below it.
    if (y < kBlackKeyDepth)
        for (int pc = 0; pc < 12; ++pc)
            if (kBlack[pc] && kKeyX[pc] <= xo && xo < kKeyX[pc] + kBlackKeyWidth)
                return kLowestKey + 12 * octave + pc;
    // Neighbouring white keys share their border pixel, and the lower key wins it: 10 pixels in is
    // still C, although D starts there.
    for (int pc = 0; pc < 12; ++pc)
        if (!kBlack[pc] && kKeyX[pc] <= xo && xo <= kKeyX[pc] + kWhiteKeyWidth)
            return kLowestKey + 12 * octave + pc;
    return -1;
}

POINT CChordDlg::MarkAt(int pitch, bool* onBlackKey)
{
    // Pitches off the picture are folded onto it, the low ones into the bottom octave and the high
    // ones down by octaves. Such a mark shows which note sounds, but not its octave.
    if (pitch < kLowestKey)
        pitch = PitchClass(pitch) + kLowestKey;
    while (pitch > kHighestKey)
        pitch -= 12;
    const int pc = PitchClass(pitch);
    // Whole octaves first, then the key's place within one. A pitch 16 above the lowest key lies
    // one octave plus 20 pixels in, on an E.
    const int x = (pitch - kLowestKey) / 12 * kOctaveWidth + kKeyX[pc];
    if (onBlackKey != nullptr)
        *onBlackKey = kBlack[pc];
    // White keys are 10 pixels wide, so 3 more to the right brings the 5-pixel mark near the
    // middle. Marks on black keys sit higher, within the short keys.
    return kBlack[pc] ? POINT { x, 24 } : POINT { x + 3, 44 };
}

/// Geometry

CChordLib& CChordDlg::Library() const
{
    // Holds only while the dialog edits a CChordLib. The pointer is not tested, so nothing here
    // may call this without a library.
    return static_cast<CChordLib&>(*GetEditedLibrary());
}

RECT CChordDlg::ItemRect(int id) const
{
    RECT rect {};
    GetItemRect(id, &rect);
    return rect;
}

POINT CChordDlg::PressPoint() const
{
    // The user items are hit while their press is handled: the press's own point.
    const DWORD at = ::GetMessagePos();
    // The macros keep the sign of the coordinates, which are negative on a monitor to the left of
    // or above the main one.
    POINT point { GET_X_LPARAM(at), GET_Y_LPARAM(at) };
    ::ScreenToClient(m_hWnd, &point);
    return point;
}

RECT CChordDlg::GetPaletteCellRect(int cell) const
{
    const RECT palette = ItemRect(kPalette);
    const int left = palette.left + (cell % kPaletteColumns) * kPaletteCellSize;
    const int top = palette.top + (cell / kPaletteColumns) * kPaletteCellSize;
    return RECT { left, top, left + kPaletteCellSize, top + kPaletteCellSize };
}

RECT CChordDlg::GetStripCellRect(int visibleCell) const
{
    // The argument counts cells from the left edge of the strip, not library entries; callers add
    // or subtract m_firstVisible themselves.
    const RECT strip = ItemRect(kStrip);
    const int left = strip.left + visibleCell * kStripCellWidth;
    return RECT { left, strip.top, left + kStripCellWidth, strip.bottom };
}

POINT CChordDlg::GetSuffixOrigin() const
{
    const RECT box = ItemRect(kSuffixBox);
    // The point where the suffix text starts. The root name ends just left of it, and element
    // rectangles are measured from it, so drawing and hit tests must both use it.
    return POINT { box.left + 24, (box.top + box.bottom) / 2 - 4 };
}

RECT CChordDlg::GetElementRect(int i) const
{
    RECT rect {};
    CArtist* artist = Artist();
    // With no drawing context or a bad index the rectangle is empty, so a hit test against it
    // fails.
    if (artist == nullptr || i < 0 || i >= m_suffix->GetElementCount())
        return rect;
    // Measuring may select the element's own font, so the caller's font is put back afterwards.
    artist->PushFont();
    m_suffix->MeasureText(i, &rect);
    artist->PopFont();
    const POINT origin = GetSuffixOrigin();
    return Offset(rect, origin.x, origin.y);
}

void CChordDlg::Redraw(int id)
{
    CArtist* artist = Artist();
    if (artist == nullptr)
        return;
    // The keyboard is not cleared to white, because its picture is painted over the old marks.
    if (id != kKeyboard)
        artist->FillRectColor(ItemRect(id), CArtist::kWhite);
    DrawUserItem(id);
}

/// The current suffix

void CChordDlg::MakeEmptySuffix()
{
    // Cleared before the object is built in the buffer, so no bytes of the previous suffix remain
    // behind the new one.
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_suffix = new (m_buffer) CSuffix;
    // Exactly its elements long: each element added grows it by one.
    m_suffix->SetSize(static_cast<int16_t>(ItemRecord::kObjectWord + SuffixRecord::kElements));
}

void CChordDlg::TakeEntry(int index)
{
    CSuffix* entry = Library().GetEntry(index);
    MakeEmptySuffix();
    // An index without an entry leaves the empty suffix made just above.
    if (entry == nullptr)
        return;
    // The buffer has room for kMaxElements, so a longer entry is cut here and the size to copy is
    // worked out from the shortened count.
    const int count = std::min(entry->GetElementCount(), kMaxElements);
    const int size = ItemRecord::kObjectWord + SuffixRecord::kElements + SuffixRecord::Element::kSize * count;
    // Copies from the object word on. The part before it stays as the constructor made it, since
    // it belongs to the object in this buffer.
    std::memcpy(m_buffer + ItemRecord::kObjectWord, reinterpret_cast<const BYTE*>(entry) + ItemRecord::kObjectWord,
                static_cast<size_t>(size - ItemRecord::kObjectWord));
    m_suffix->SetSize(static_cast<int16_t>(size));
    // The copy brought the entry's own element count with it, so the possibly smaller count has to
    // be written after it.
    StoreU8(m_suffix->Rec() + SuffixRecord::kElementCount, static_cast<BYTE>(count));
}

void CChordDlg::SetChordPitches(int count, int* pitches, int root)
{
    // Sorts the caller's array in place. TogglePitch and PlayChord both pass local copies.
    std::sort(pitches, pitches + count);
    m_suffix->SetChord(count > 0 ? root : 0, count, pitches);
}

bool CChordDlg::CanInsert() const
{
    // Something must be written, either elements or a bass under another root. Cell 0 is reserved
    // for the plain triad, and a code of 0 cannot be entered.
    return (m_suffix->GetElementCount() > 0 || m_suffix->HasRootOffset()) && m_selected != 0 &&
           m_suffix->GetCode() != 0;
}

void CChordDlg::UpdateEntryButtons()
{
    const int enabled = CanInsert() ? TRUE : FALSE;
    EnableItem(kInsert, enabled);
    EnableItem(kReplace, enabled);
}

void CChordDlg::UpdateScrollBar()
{
    const int count = Library().GetCount();
    // The extra 1 makes room for the blank cell after the last entry. With 5 cells in view, 12
    // entries give 12 - 5 + 1 = 8, which shows cells 8 to 12.
    const int max = std::max(count - kStripCells + 1, 0);
    m_firstVisible = static_cast<int16_t>(std::clamp<int>(m_firstVisible, 0, max));
    SetScrollRange(kStripScroll, 0, static_cast<int16_t>(max));
    // Names the base version on purpose: this class's own SetScrollPos would also redraw the
    // strip, which the callers do themselves when they need it.
    CStdDlg::SetScrollPos(kStripScroll, m_firstVisible);
}

void CChordDlg::ScrollToSelection()
{
    // Scrolls no further than needed: a selection to the left becomes the first cell in view, one
    // to the right becomes the last.
    if (m_selected < m_firstVisible)
        m_firstVisible = m_selected;
    else if (m_selected >= m_firstVisible + kStripCells)
        m_firstVisible = static_cast<int16_t>(m_selected - kStripCells + 1);
    UpdateScrollBar();
}

/// Opening

void CChordDlg::InitItems()
{
    Remembered& remembered = GetRemembered();
    // A negative face means that no font was chosen yet in this run of the program, so the default
    // text face is filled in.
    for (FontSpec* font : { &remembered.elementFont, &remembered.symbolFont })
        if (font->face < 0)
            font->face = GetDefaultFonts().text.face;
    m_elementFont = remembered.elementFont;
    ShowTitle(kTitle);
    m_paletteCell = 0;
    m_element = -1;
    m_firstVisible = 0;
    MakeEmptySuffix();
    // Cell 1 is the first real entry. In a library that holds only the plain triad it is the blank
    // cell, and the suffix stays empty.
    m_selected = 1;
    if (Library().GetCount() > 1)
        TakeEntry(1);
    m_lowest = 60;
    m_upperRoot = 60;
    for (int id : { kSuffixBox, kPalette, kStrip, kUpperRoot })
        AddUserItem(id, TRUE);
    AddUserItem(kKeyboard, FALSE);
    AddUserItem(kTrash, FALSE);
    // The pixel sizes the drawing counts with, whatever the dialog font makes of the template.
    RECT rect = ItemRect(kPalette);
    // The number of rows is rounded up, so a partly filled last row still gets its height. For
    // example, 17 cells in 8 columns need (17 + 7) / 8 = 3 rows.
    MoveItem(kPalette, RECT { rect.left, rect.top, rect.left + kPaletteColumns * kPaletteCellSize,
                              rect.top + (kPaletteCells + kPaletteColumns - 1) / kPaletteColumns * kPaletteCellSize });
    rect = ItemRect(kSuffixBox);
    MoveItem(kSuffixBox, RECT { rect.left, rect.top, rect.right, rect.top + kBoxHeight });
    rect = ItemRect(kStrip);
    MoveItem(kStrip, RECT { rect.left, rect.top, rect.left + kStripCells * kStripCellWidth, rect.top + kStripHeight });
    rect = ItemRect(kKeyboard);
    MoveItem(kKeyboard, RECT { rect.left, rect.top, rect.left + kKeyboardWidth, rect.top + kKeyboardHeight });
    rect = ItemRect(kTrash);
    MoveItem(kTrash, RECT { rect.left, rect.top, rect.left + kTrashSize, rect.top + kTrashSize });
    AttachScrollBar(kStrip, kStripScroll, 0);
    UpdateScrollBar();
    CheckItem(kShowAxis, remembered.showAxis ? TRUE : FALSE);
    // A chord played before the dialog opened is no answer to it: nothing drains the queue meanwhile.
    if (CQueue* queue = GetActiveRecordQueue())
        queue->Flush();
    UpdateEntryButtons();
    // Enabled already when the entries exactly fill the strip, because the blank cell then lies
    // one step out of view.
    EnableItem(kStripScroll, Library().GetCount() >= kStripCells ? TRUE : FALSE);
}

/// Drawing

void CChordDlg::DrawUserItem(int id)
{
    switch (id) {
    case kSuffixBox:
        DrawSuffixBox();
        break;
    case kPalette:
        DrawPalette();
        break;
    case kStrip:
        DrawStrip();
        break;
    case kKeyboard:
        DrawKeyboard();
        break;
    case kUpperRoot:
        DrawUpperRoot();
        break;
    case kTrash:
        DrawTrash();
        break;
    default:
        CLibDlg::DrawUserItem(id);
        break;
    }
}

void CChordDlg::DrawSuffixBox()
{
    CArtist* artist = Artist();
    if (artist == nullptr)
        return;
    const RECT box = ItemRect(kSuffixBox);
    const POINT origin = GetSuffixOrigin();
    artist->PushFont();
    artist->PushColor();
    // A suffix wider than the box is cut at its edge instead of running over the neighbouring
    // items.
    ClipScope clip(box);
    artist->FillRectColor(box, CArtist::kWhite);
    artist->SetColor(CArtist::kBlack);
    artist->FrameRect(Inside(box));
    if (GetRemembered().showAxis) {
        artist->DrawGreyLine(origin.x, box.top, origin.x, box.bottom);
        artist->DrawGreyLine(box.left, origin.y, box.right, origin.y);
    }
    // The root is the bass plus the root offset. With E (64) lowest and an offset of 8 it is 72,
    // so the box shows a C chord over E.
    const int root = PitchClass(m_lowest + m_suffix->GetRootOffset());
    const NoteName rootName = NameOf(SpellPitchInKey(60 + root, 0));
    DrawRootName(origin.x - 1, origin.y, root);
    // DrawText returns where the text ends, and the slash and bass name continue from there.
    int x = m_suffix->DrawText(origin.x, origin.y);
    if (m_suffix->HasRootOffset()) {
        CChordLib& library = Library();
        library.SelectRootFont();
        artist->DrawTextLeft(x, origin.y, "/");
        x += artist->GetTextWidth("/");
        SpelledNote bass = SpellPitchInKey(60 + PitchClass(m_lowest), 0);
        // When root and bass both carry an accidental but of different kinds, the bass is
        // respelled, so that one chord name does not mix sharps and flats.
        if (rootName.accidental != kAccNone && bass.accidental != kAccNone && bass.accidental != rootName.accidental)
            bass = RespellChordNote(bass);
        const NoteName bassName = NameOf(bass);
        // Taken while the root font is selected. The accidental is raised by the height of the
        // letter beside it, not by that of its own font.
        const FontMetrics metrics = artist->GetFontMetrics();
        artist->DrawTextLeft(x, origin.y, bassName.letter.c_str());
        x += artist->GetTextWidth(bassName.letter.c_str());
        if (bassName.glyph != 0) {
            // A flat rises by a fifth of the letter's height and a sharp by half. With ascent 20
            // and descent 5 that is 3 and 7 pixels.
            const int raise = (metrics.ascent - metrics.descent) / (bassName.glyph == kFlatGlyph ? 5 : 2);
            artist->SetScaledFontSpec(library.GetAccidentalFont());
            artist->DrawSymbol(x, origin.y - raise, bassName.glyph);
        }
    }
    if (m_element >= 0) {
        const RECT element = GetElementRect(m_element);
        // The black square is the handle of the selected element. ClickSuffixBox builds the same
        // rectangle for its hit test, so both places must change together.
        artist->FillRectColor(RECT { element.left - kHandleLeft, element.bottom - 2, element.left + kHandleRight,
                                     element.bottom + 4 },
                              CArtist::kBlack);
    }
    artist->PopColor();
    artist->PopFont();
}

void CChordDlg::DrawRootName(int right, int y, int pitchClass)
{
    CArtist* artist = Artist();
    CChordLib& library = Library();
    const NoteName name = NameOf(SpellPitchInKey(60 + pitchClass, 0));
    library.SelectRootFont();
    const FontMetrics metrics = artist->GetFontMetrics();
    // The name is laid out from right to left: the accidental takes its width first, and the
    // letter then ends where the accidental starts.
    int x = right;
    if (name.glyph != 0) {
        artist->SetScaledFontSpec(library.GetAccidentalFont());
        int raise = (metrics.ascent - metrics.descent) / 5;
        if (name.glyph == kSharpGlyph) {
            raise = (metrics.ascent - metrics.descent) / 2;
            --x;
        }
        x -= artist->GetSymbolWidth(name.glyph);
        artist->DrawSymbol(x, y - raise, name.glyph);
        // The accidental's font replaced the root font, which the letter needs again.
        library.SelectRootFont();
    }
    artist->DrawTextRight(x, y, name.letter.c_str());
}

void CChordDlg::DrawPalette()
{
    CArtist* artist = Artist();
    if (artist == nullptr)
        return;
    CChordLib& library = Library();
    const int16_t music = GetDefaultFonts().defaultMusic.face;
    artist->PushFont();
    artist->PushColor();
    for (int cell = 0; cell < kPaletteCells; ++cell) {
        const RECT rect = GetPaletteCellRect(cell);
        // ClickPalette tests presses against these stored rectangles, so the palette must have
        // been drawn before a press can hit a cell.
        m_cells[cell] = rect;
        artist->FillRectColor(rect, CArtist::kWhite);
        artist->SetColor(CArtist::kBlack);
        artist->FrameRect(rect);
        const int centre = (rect.left + rect.right) / 2;
        std::string text = library.GetElementTextFor(cell);
        if (cell == kSymbolCell) {
            // The symbol a double click adds, in its own font.
            const Remembered& remembered = GetRemembered();
            text = std::string(1, static_cast<char>(remembered.symbolCharacter));
            FontSpec font = remembered.symbolFont;
            font.size = 12;
            artist->SetScaledFontSpec(font);
            artist->DrawTextCentered(centre, rect.bottom - 6, text.c_str());
        } else if (library.IsAccidentalElement(cell)) {
            artist->SetScaledFontSpec(FontSpec { music, 16, 0, 0 });
            artist->DrawTextCentered(centre, rect.bottom - 10, text.c_str());
        } else if (library.IsDorirGlyphElement(cell)) {
            artist->SetScaledFontSpec(FontSpec { music, 12, 0, 0 });
            artist->DrawTextCentered(centre, rect.bottom - 6, text.c_str());
        } else {
            artist->SelectLabelFont();
            artist->DrawTextCentered(centre, rect.bottom - 6, text.c_str());
        }
        // The inversion stays one pixel inside the cell, so the frame keeps its colour.
        if (cell == m_paletteCell) {
            RECT inside = rect;
            ::InflateRect(&inside, -1, -1);
            artist->InvertRect(inside);
        }
    }
    artist->PopColor();
    artist->PopFont();
}

void CChordDlg::DrawStrip()
{
    CArtist* artist = Artist();
    if (artist == nullptr)
        return;
    CChordLib& library = Library();
    artist->PushFont();
    artist->PushColor();
    for (int v = 0; v < kStripCells; ++v) {
        const int index = m_firstVisible + v;
        const RECT cell = GetStripCellRect(v);
        artist->FillRectColor(cell, CArtist::kWhite);
        artist->SetColor(CArtist::kBlack);
        artist->FrameRect(Inside(cell));
        const int centreY = (cell.top + cell.bottom) / 2;
        // Cell 0 stands for the plain triad and shows a fixed label in place of an entry. Cells
        // from the entry count on stay white.
        if (index == 0) {
            artist->SelectLabelFont();
            artist->DrawTextCentered((cell.left + cell.right) / 2, centreY + 4, "\"C\"");
        } else if (index < library.GetCount()) {
            ClipScope clip(cell);
            library.DrawChordInBox(60, library.GetEntry(index), cell);
        }
        // Tested for blank cells too, since the selection may stand on the one after the last
        // entry.
        if (index == m_selected) {
            RECT inside = cell;
            ::InflateRect(&inside, -1, -1);
            artist->InvertRect(inside);
        }
    }
    artist->PopColor();
    artist->PopFont();
}

void CChordDlg::DrawKeyboard()
{
    CArtist* artist = Artist();
    if (artist == nullptr)
        return;
    const RECT keys = ItemRect(kKeyboard);
    // The picture lives as long as the program, shared by every opening.
    static const HBITMAP picture = LoadBitmapResource(kKeyboardBitmap);
    // The picture goes down first, because it wipes out the old marks. If it could not be loaded,
    // the marks are still drawn.
    if (picture != nullptr)
        DrawBitmapState(keys.left, keys.top, picture, DSS_NORMAL);
    artist->PushBkColor();
    int8_t tones[SuffixRecord::kMaxTones] {};
    const int count = m_suffix->GetIntervals(tones);
    for (int i = 0; i < count; ++i) {
        bool black = false;
        const POINT at = MarkAt(m_lowest + tones[i], &black);
        // Filled shapes take the background colour.
        artist->SetBkColorIndex(black ? CArtist::kWhite : CArtist::kBlack);
        const int x = keys.left + at.x;
        const int y = keys.top + at.y;
        artist->FillEllipse(RECT { x, y, x + kMarkSize, y + kMarkSize });
    }
    artist->PopBkColor();
}

void CChordDlg::DrawUpperRoot()
{
    CArtist* artist = Artist();
    if (artist == nullptr)
        return;
    const RECT rect = ItemRect(kUpperRoot);
    std::string name;
    std::string accidental;
    FormatRootName(PitchClass(m_lowest + m_suffix->GetRootOffset()), name, accidental);
    name += accidental;
    artist->PushFont();
    artist->PushColor();
    artist->SetColor(CArtist::kBlack);
    artist->FrameRect(Inside(rect));
    artist->SelectLabelFont();
    artist->DrawTextLeft(rect.left + 4, rect.top + 14, name.c_str());
    artist->PopColor();
    artist->PopFont();
}

void CChordDlg::DrawTrash()
{
    const RECT rect = ItemRect(kTrash);
    // The picture lives as long as the program, shared by every opening.
    static const HBITMAP picture = LoadBitmapResource(kTrashBitmap);
    if (picture != nullptr)
        DrawBitmapState(rect.left, rect.top, picture, DSS_NORMAL);
    // The bitmap is painted in its normal state, so a lit trash has to be inverted again after it.
    if (m_trashLit)
        if (CArtist* artist = Artist())
            artist->InvertRect(rect);
}

void CChordDlg::InvertTrash(bool on)
{
    // Inverting twice cancels out, so the flag must match the screen. Calls that change nothing
    // return here, which lets the drag loops call this on each move.
    if (on == m_trashLit)
        return;
    m_trashLit = on;
    if (CArtist* artist = Artist())
        artist->InvertRect(ItemRect(kTrash));
}

/// Hits

void CChordDlg::OnItemHit(int id)
{
    switch (id) {
    case -1:
        ShowTitle(kTitle);
        break;
    case kSuffixBox:
        ClickSuffixBox();
        break;
    case kPalette:
        ClickPalette();
        break;
    case kStrip:
        ClickStrip();
        break;
    case kKeyboard:
        ClickKeyboard();
        break;
    case kUpperRoot:
        ClickUpperRoot();
        break;
    case kShowAxis:
        GetRemembered().showAxis = !GetRemembered().showAxis;
        CheckItem(kShowAxis, GetRemembered().showAxis ? TRUE : FALSE);
        Redraw(kSuffixBox);
        break;
    case kInsert:
        Insert();
        break;
    case kReplace:
        Replace();
        break;
    case kClearAll:
        ClearAll();
        break;
    case kFont:
        // With Ctrl held the chosen font is also spread over the suffix and the whole library.
        ChooseElementFont(GetModifierKeys().ctrl);
        break;
    case kRootFont:
    case kAcciFont:
        ChooseLibraryFont(id);
        break;
    case IDOK:
        // The font for new elements outlives the dialog only when it ends with OK, whereas the
        // axis setting is kept at once.
        GetRemembered().elementFont = m_elementFont;
        break;
    default:
        break;
    }
    // The base class sees each id last, so the work above, such as keeping the font on OK, is done
    // before it reacts.
    CLibDlg::OnItemHit(id);
}

POINT CChordDlg::DragOutline(RECT outline)
{
    CHeldPress press(m_hWnd);
    POINT last = press.Start();
    ::ScreenToClient(m_hWnd, &last);
    const RECT trash = ItemRect(kTrash);
    InvertOutline(outline);
    POINT now {};
    // Runs until the press ends. Each move inverts the old outline away, shifts it by the distance
    // moved and inverts it in at the new place.
    while (press.Next(&now)) {
        ::ScreenToClient(m_hWnd, &now);
        if (now.x == last.x && now.y == last.y)
            continue;
        InvertOutline(outline);
        outline = Offset(outline, now.x - last.x, now.y - last.y);
        InvertOutline(outline);
        InvertTrash(::PtInRect(&trash, now) != FALSE);
        last = now;
    }
    // Takes the last outline off the screen and turns the trash back to normal. The caller gets
    // the release point in client coordinates, which is the press point if nothing moved.
    InvertOutline(outline);
    InvertTrash(false);
    return last;
}

void CChordDlg::ClickPalette()
{
    const POINT at = PressPoint();
    CChordLib& library = Library();
    int cell = -1;
    // Cells without a text cannot be hit, and the search ends at the first match.
    for (int c = 0; c < kPaletteCells && cell < 0; ++c)
        if (::PtInRect(&m_cells[c], at) && !library.GetElementTextFor(c).empty())
            cell = c;
    if (cell < 0)
        return;
    if (cell == kSymbolCell) {
        // A single click on the symbol cell does nothing. A double click asks for the symbol and
        // adds it only when the dialog was confirmed.
        if (g_clickCount != 2)
            return;
        Remembered& remembered = GetRemembered();
        if (CSymbolDlg::Run(remembered.symbolFont, remembered.symbolCharacter, false)) {
            AddElement(kSymbolCell);
            Redraw(kPalette);
        }
        return;
    }
    m_paletteCell = static_cast<int16_t>(cell);
    Redraw(kPalette);
    if (GetModifierKeys().alt) {
        // Only the first four cells have a choice of spelling; Alt on another cell just selects
        // it.
        if (cell < kQualities)
            ChooseStyle(cell);
        return;
    }
    if (g_clickCount == 2) {
        AddElement(cell);
        return;
    }
    const POINT end = DragOutline(m_cells[cell]);
    const RECT box = ItemRect(kSuffixBox);
    // A press adds the element only when it is released over the suffix box, so a plain click
    // merely selects the cell.
    if (::PtInRect(&box, end))
        AddElement(cell);
}

void CChordDlg::ChooseStyle(int quality)
{
    CChordLib& library = Library();
    if (!CChordLib::RegisterStyleMenus())
        return;
    CPopupMenu menu;
    // The four menus have consecutive ids from 139, so quality 2 loads menu 141.
    if (!menu.LoadPopup(kFirstStyleMenu + static_cast<UINT>(quality)))
        return;
    const int current = library.GetStyleChoice(quality);
    menu.CheckItem(current, TRUE);
    POINT corner { m_cells[quality].left, m_cells[quality].top };
    ::ClientToScreen(m_hWnd, &corner);
    const int chosen = menu.Track(corner.x, corner.y);
    if (chosen < 0 || chosen == current)
        return;
    const int delta = library.SetStyleChoice(quality, chosen);
    // The suffix in edit is a copy outside the library, so the delta from the new style has to be
    // applied to it separately.
    m_suffix->AdjustElements(quality, delta, GetDefaultFonts().text.face);
    // The spelling travels with the library's file.
    library.SetModified(true);
    Redraw(kPalette);
    Redraw(kStrip);
    Redraw(kSuffixBox);
}

void CChordDlg::AddElement(int code)
{
    if (m_suffix->GetElementCount() >= kMaxElements) {
        // The suffix's buffer is full.
        BeepWarning();
        return;
    }
    CChordLib& library = Library();
    const Remembered& remembered = GetRemembered();
    const bool symbol = code == kSymbolCell;
    // For a symbol the element stores the character itself, not the number of the palette cell.
    const int piece = symbol ? remembered.symbolCharacter : code;
    FontSpec font = symbol ? remembered.symbolFont : m_elementFont;
    // Accidentals and music glyphs do not take the text font as it is: the first use the library's
    // accidental font whole, the second change only the face and keep size and style.
    if (library.IsAccidentalElement(piece))
        font = library.GetAccidentalFont();
    else if (library.IsDorirGlyphElement(piece))
        font.face = GetDefaultFonts().defaultMusic.face;
    // Read before the element is added, so the same number later serves as the new element's index
    // when it is selected.
    const int count = m_suffix->GetElementCount();
    const bool afterGlyph = count > 0 && library.IsDorirGlyphElement(Piece(m_suffix->GetElement(count - 1)));
    BYTE* element = m_suffix->AddElement();
    // Advances count kStep units to a pixel. After a music glyph the new element starts one unit
    // further on.
    StoreI16(element + SuffixRecord::Element::kXAdvance, static_cast<int16_t>(afterGlyph ? kStep + 1 : kStep));
    StoreI16(element + SuffixRecord::Element::kYOffset, static_cast<int16_t>(library.GetElementRise(piece)));
    font.Store(element + SuffixRecord::Element::kFont);
    StoreU8(element + SuffixRecord::Element::kPiece, static_cast<BYTE>(piece));
    m_element = static_cast<int16_t>(count);
    Redraw(kSuffixBox);
}

void CChordDlg::ClickSuffixBox()
{
    const POINT at = PressPoint();
    const int previous = m_element;
    m_element = -1;
    int hit = -1;
    if (previous >= 0) {
        const RECT element = GetElementRect(previous);
        const RECT handle { element.left - kHandleLeft, element.bottom - 2, element.left + kHandleRight,
                            element.bottom + 4 };
        // The handle of the element selected before is tested first. It sticks out of its element
        // and may lie over a neighbour, which would otherwise take the press.
        if (::PtInRect(&handle, at))
            hit = previous;
    }
    // Where elements overlap, the one with the lower index is taken.
    for (int i = 0; i < m_suffix->GetElementCount() && hit < 0; ++i) {
        const RECT element = GetElementRect(i);
        if (::PtInRect(&element, at))
            hit = i;
    }
    m_element = static_cast<int16_t>(hit);
    Redraw(kSuffixBox);
    if (hit < 0)
        return;
    BYTE* element = m_suffix->GetElement(hit);
    // Kept so that a drop outside the box can put the element back where it was.
    const int16_t oldAdvance = LoadI16(element + SuffixRecord::Element::kXAdvance);
    const int16_t oldOffset = LoadI16(element + SuffixRecord::Element::kYOffset);
    // Shift is read once at the press, so pressing or releasing it during the drag has no effect.
    const bool keepDirection = GetModifierKeys().shift;
    enum class Direction { kEither, kAcross, kUpDown } direction = Direction::kEither;
    const RECT trash = ItemRect(kTrash);
    CHeldPress press(m_hWnd);
    POINT last = press.Start();
    ::ScreenToClient(m_hWnd, &last);
    POINT now {};
    while (press.Next(&now)) {
        ::ScreenToClient(m_hWnd, &now);
        int dx = now.x - last.x;
        int dy = now.y - last.y;
        if (dx == 0 && dy == 0)
            continue;
        if (keepDirection) {
            // The first movement fixes the direction, and sideways wins if both changed. A first
            // step of 2 across and 5 down locks the drag to sideways.
            if (direction == Direction::kEither)
                direction = dx != 0 ? Direction::kAcross : Direction::kUpDown;
            if (direction == Direction::kAcross)
                dy = 0;
            else
                dx = 0;
        }
        // Mouse pixels are turned into the finer units of the record, kStep to a pixel.
        AddTo(element, SuffixRecord::Element::kXAdvance, kStep * dx);
        AddTo(element, SuffixRecord::Element::kYOffset, kStep * dy);
        last = now;
        InvertTrash(false);
        Redraw(kSuffixBox);
        InvertTrash(::PtInRect(&trash, now) != FALSE);
    }
    InvertTrash(false);
    const RECT box = ItemRect(kSuffixBox);
    // The release point decides: the trash deletes the element, anywhere else outside the box
    // restores it, and inside the box it stays. A click that does not move also ends inside, so it
    // can change a text's font too.
    if (::PtInRect(&trash, last)) {
        DeleteElement(hit);
    } else if (!::PtInRect(&box, last)) {
        StoreI16(element + SuffixRecord::Element::kXAdvance, oldAdvance);
        StoreI16(element + SuffixRecord::Element::kYOffset, oldOffset);
    } else {
        // A text placed in the box takes the font new texts get; music glyphs keep the music font and symbols
        // the font they were chosen in.
        const int piece = Piece(element);
        if (piece < kSymbolCell && !Library().IsDorirGlyphElement(piece) &&
            !(FontSpec::Load(element + SuffixRecord::Element::kFont) == m_elementFont))
            m_elementFont.Store(element + SuffixRecord::Element::kFont);
    }
    Redraw(kSuffixBox);
}

void CChordDlg::DeleteElement(int index)
{
    if (index < 0 || index >= m_suffix->GetElementCount())
        return;
    m_suffix->RemoveElement(index);
    const int count = m_suffix->GetElementCount();
    // Deleting the last element selects the one before it. When none are left this gives -1, the
    // value for no selection.
    if (m_element >= count)
        m_element = static_cast<int16_t>(count - 1);
    // What followed the deleted element may now start left of the origin: it moves right until it does not.
    const int originX = GetSuffixOrigin().x;
    // Without a drawing context GetElementRect returns an empty rectangle that would keep looking
    // left of the origin, so the correction is skipped.
    for (int i = index; i < count && Artist() != nullptr; ++i) {
        BYTE* element = m_suffix->GetElement(i);
        for (int left = GetElementRect(i).left - originX; left < 0; left = GetElementRect(i).left - originX) {
            // Jumps by whole pixels until one is left, then goes unit by unit so as not to
            // overshoot. At -5 the first step is 4 * kStep, and from -1 each step is 1.
            const int step = left < -1 ? (-left - 1) * kStep : 1;
            // Stops before the 16-bit advance would overflow, even if the element is still too far
            // left.
            if (LoadI16(element + SuffixRecord::Element::kXAdvance) > INT16_MAX - step)
                break;
            AddTo(element, SuffixRecord::Element::kXAdvance, step);
        }
    }
    Redraw(kSuffixBox);
}

void CChordDlg::MoveElement(UINT key, bool followers)
{
    const int offset = key == kChordDlgLeftKey || key == kChordDlgRightKey ? SuffixRecord::Element::kXAdvance
                                                                           : SuffixRecord::Element::kYOffset;
    // Offsets grow to the right and downwards, so Left and Up subtract. One key press moves by one
    // pixel.
    const int delta = key == kChordDlgLeftKey || key == kChordDlgUpKey ? -kStep : kStep;
    // With Ctrl the change goes to the selected element and to each one after it, otherwise to the
    // selected one alone.
    const int last = followers ? m_suffix->GetElementCount() - 1 : m_element;
    for (int i = m_element; i <= last; ++i)
        AddTo(m_suffix->GetElement(i), offset, delta);
    Redraw(kSuffixBox);
}

BOOL CChordDlg::OnKey(UINT key, UINT keyData)
{
    // Refreshes the modifier state, which the arrow keys read below to tell whether Ctrl is held.
    ReadModifierKeys();
    if (key == kEnterKey || key == kReturnKey) {
        // Enter is Insert, and only while Insert could be clicked: never before the plain triad.
        if (CanInsert())
            Insert();
        // Enter counts as handled even when nothing was inserted, so it does not reach the base
        // class.
        return TRUE;
    }
    // The range test relies on the four arrow codes following one another from 0x1C to 0x1F.
    if (m_element >= 0 && key >= kChordDlgLeftKey && key <= kChordDlgDownKey) {
        MoveElement(key, GetModifierKeys().ctrl);
        return TRUE;
    }
    if (m_element >= 0 && key == kBackspaceKey) {
        DeleteElement(m_element);
        return TRUE;
    }
    return CLibDlg::OnKey(key, keyData);
}

/// The chord's notes

void CChordDlg::ClickKeyboard()
{
    const POINT at = PressPoint();
    const RECT keys = ItemRect(kKeyboard);
    const int pitch = KeyAt(at.x - keys.left, at.y - keys.top);
    // KeyAt gives -1 for a press that meets no key, which changes nothing.
    if (pitch >= 0)
        TogglePitch(pitch);
}

void CChordDlg::TogglePitch(int pitch)
{
    int8_t tones[SuffixRecord::kMaxTones] {};
    // The record holds intervals only; adding m_lowest turns them into pitches, which can be
    // compared with the key pressed.
    int count = m_suffix->GetIntervals(tones);
    int pitches[kMaxPitches + 1] {};
    for (int i = 0; i < count; ++i)
        pitches[i] = m_lowest + tones[i];
    int* found = std::find(pitches, pitches + count, pitch);
    if (found != pitches + count) {
        // Closes the gap left by the pitch that was switched off.
        std::copy(found + 1, pitches + count, found);
        --count;
    } else if (count < kMaxPitches) {
        pitches[count++] = pitch;
    } else {
        // With the chord full a further note is ignored, while notes already in it can still be
        // switched off.
        return;
    }
    std::sort(pitches, pitches + count);
    // Intervals count from the lowest pitch, so m_lowest must follow it before the chord is
    // stored. Switching 60 off in 60, 64, 67 makes 64 both the lowest note and the root. An
    // emptied chord keeps the old m_lowest.
    if (count > 0 && pitches[0] != m_lowest) {
        m_lowest = static_cast<int16_t>(pitches[0]);
        m_upperRoot = static_cast<uint8_t>(pitches[0]);
    }
    SetChordPitches(count, pitches, m_lowest);
    Redraw(kSuffixBox);
    Redraw(kUpperRoot);
    Redraw(kKeyboard);
}

void CChordDlg::PlayChord(int count, const int* played)
{
    CChordLib& library = Library();
    const int previous = m_selected;
    // The comparison with the library uses no more tones than a record can hold. The caller must
    // pass at least two pitches, and played[0] counts as the bottom note.
    const int n = std::min(count, static_cast<int>(SuffixRecord::kMaxTones));
    int pitches[kMaxPitches] {};
    std::copy(played, played + count, pitches);
    int8_t tones[SuffixRecord::kMaxTones] {};
    for (int i = 0; i < n; ++i)
        tones[i] = static_cast<int8_t>(pitches[i] - pitches[0]);
    m_lowest = static_cast<int16_t>(pitches[0]);
    const int found = library.FindChordForTones(tones, n);
    if (found >= 0) {
        // A chord the library knows brings its written suffix with it, and its cell becomes the
        // selection.
        TakeEntry(found);
        m_selected = static_cast<int16_t>(found);
    } else {
        // A top tone doubling the bottom one makes the second tone the root, as in a chord written over its bass.
        const int root = PitchClass(pitches[count - 1]) == PitchClass(pitches[0]) ? pitches[1] : pitches[0];
        // For 55, 60, 64, 67 the top and bottom are both G, so 60 becomes the root and the chord
        // is C over G.
        SetChordPitches(count, pitches, root);
        // An unknown chord belongs in the blank cell after the last entry.
        m_selected = static_cast<int16_t>(library.GetCount());
        // If that cell was selected already, the elements written so far stay and only the notes
        // change. Coming from another cell, they belonged to that entry and are removed, and the
        // record shrinks to match.
        if (m_selected != previous) {
            m_suffix->ClearElements();
            m_suffix->SetSize(static_cast<int16_t>(ItemRecord::kObjectWord + SuffixRecord::kElements));
        }
    }
    m_upperRoot = static_cast<uint8_t>(m_lowest + m_suffix->GetRootOffset());
    // The strip is scrolled and redrawn only when the selection moved. The other items show the
    // notes, so they are redrawn each time.
    if (m_selected != previous) {
        m_element = -1;
        ScrollToSelection();
        Redraw(kStrip);
    }
    Redraw(kSuffixBox);
    Redraw(kUpperRoot);
    Redraw(kKeyboard);
}

void CChordDlg::OnTimerTick()
{
    BYTE chord[kMaxPitches][4] {};
    const int count = CaptureActiveChord(chord);
    // A single note works like a click on its key, and the rest of this tick is skipped. Two or
    // more notes replace the whole chord.
    if (count == 1) {
        TogglePitch(chord[0][1]);
        return;
    }
    if (count > 1) {
        int pitches[kMaxPitches] {};
        for (int i = 0; i < count; ++i)
            pitches[i] = chord[i][1];
        PlayChord(count, pitches);
    } else {
        // Insert and Replace are brought up to date on ticks without notes, so edits made
        // elsewhere in the dialog need not do it themselves.
        UpdateEntryButtons();
    }
    EnableItem(kStripScroll, Library().GetCount() >= kStripCells ? TRUE : FALSE);
    CLibDlg::OnTimerTick();
}

void CChordDlg::ClickUpperRoot()
{
    // A chord of fewer than two tones has no second note to be a root over a bass, so no choice is
    // offered.
    if (m_suffix->GetToneCount() < 2)
        return;
    const RECT item = ItemRect(kUpperRoot);
    POINT below { item.left, item.bottom };
    ::ClientToScreen(m_hWnd, &below);
    int16_t chosen = static_cast<int16_t>(PitchClass(m_lowest + m_suffix->GetRootOffset()));
    CNotePop pop;
    if (!pop.Choose(below.x, below.y, chosen))
        return;
    // Adding 144, twelve octaves, keeps the sum positive before the remainder. For C (0) over a
    // lowest note of 64 it gives 80 % 12 = 8.
    const int offset = (chosen - m_lowest + 144) % 12;
    m_upperRoot = static_cast<uint8_t>(m_lowest + offset);
    m_suffix->SetRootOffset(offset);
    Redraw(kSuffixBox);
    Redraw(kUpperRoot);
}

/// The library strip

int CChordDlg::GetScrollPage(int id)
{
    // A page is one cell short of the strip, so one cell stays in view as a landmark.
    return id == kStripScroll ? kStripCells - 1 : CLibDlg::GetScrollPage(id);
}

void CChordDlg::SetScrollPos(int id, int16_t pos)
{
    CLibDlg::SetScrollPos(id, pos);
    if (id != kStripScroll)
        return;
    // Follows the scroll bar but leaves the selection alone, which may therefore be out of view.
    m_firstVisible = pos;
    Redraw(kStrip);
}

void CChordDlg::ClickStrip()
{
    const POINT at = PressPoint();
    const RECT strip = ItemRect(kStrip);
    const int count = Library().GetCount();
    const int visible = std::clamp<int>((at.x - strip.left) / kStripCellWidth, 0, kStripCells - 1);
    // Presses beyond the blank cell count as presses on it.
    const int index = std::min(m_firstVisible + visible, count);
    const int previous = m_selected;
    m_selected = static_cast<int16_t>(index);
    m_element = -1;
    // The blank cell starts a new chord: an empty suffix on middle C, with nothing to drag.
    if (index == count) {
        MakeEmptySuffix();
        m_lowest = 60;
        m_upperRoot = 60;
        Redraw(kSuffixBox);
        Redraw(kUpperRoot);
        Redraw(kKeyboard);
        if (index != previous)
            Redraw(kStrip);
        return;
    }
    // The plain triad in cell 0 can be selected, but not dragged, so it can be neither moved nor
    // deleted.
    if (index != 0) {
        // Shows the new selection before the drag starts, since DragOutline returns only when the
        // button is released.
        if (index != previous)
            Redraw(kStrip);
        const POINT end = DragOutline(GetStripCellRect(index - m_firstVisible));
        const RECT trash = ItemRect(kTrash);
        if (::PtInRect(&trash, end)) {
            // The selection keeps its number, which now names the next entry. SelectStripIndex
            // below brings it back in range if the last one was removed.
            Library().RemoveEntry(index);
            Library().SetModified(true);
            UpdateScrollBar();
        } else if (::PtInRect(&strip, end)) {
            const int under = m_firstVisible + (end.x - strip.left) / kStripCellWidth;
            // The target is at least 1, so nothing gets in front of the plain triad, and at most
            // the entry count, which means the end. A click without a drag gives the entry itself,
            // and MoveEntry returns at once.
            MoveEntry(index, std::max(std::min(under, count), 1));
        }
    }
    SelectStripIndex(m_selected);
    Redraw(kStrip);
}

void CChordDlg::MoveEntry(int from, int target)
{
    if (target == from)
        return;
    CChordLib& library = Library();
    // The copy goes in before the target first; the old one then lies one further on when it was past the target.
    std::vector<BYTE> copy(static_cast<size_t>(library.GetEntry(from)->GetSize()));
    // Copied out first, so the bytes being inserted do not lie in the library's own storage while
    // that changes.
    std::memcpy(copy.data(), library.GetEntry(from), copy.size());
    if (library.InsertSuffix(target, reinterpret_cast<const CSuffix*>(copy.data())) == nullptr)
        return;
    // Moving 5 to 2 pushes the old entry on to 6, so 6 is removed. Moving 2 to 5 leaves it at 2,
    // and once it is gone the copy slides down to 4.
    library.RemoveEntry(target < from ? from + 1 : from);
    library.SetModified(true);
    // The moved entry stays selected: dropped to the right, it now stands just before the entry dropped on.
    m_selected = static_cast<int16_t>(target < from ? target : target - 1);
}

void CChordDlg::SelectStripIndex(int index)
{
    // Relies on the library keeping at least entry 0; with no entries the upper bound would lie
    // below the lower one.
    m_selected = static_cast<int16_t>(std::clamp(index, 0, Library().GetCount() - 1));
    TakeEntry(m_selected);
    m_lowest = 60;
    m_upperRoot = 60;
    Redraw(kSuffixBox);
    Redraw(kUpperRoot);
    Redraw(kKeyboard);
}

/// Buttons

void CChordDlg::Insert()
{
    CChordLib& library = Library();
    // The code identifies a suffix within the library, so a second one with the same code is
    // refused before anything changes.
    if (library.FindChord(m_suffix->GetCode()) >= 0) {
        ShowMessageRes(kMessageStop, kSuffixExists);
        return;
    }
    const int at = std::min<int>(m_selected, library.GetCount());
    if (library.InsertSuffix(at, m_suffix) == nullptr)
        return;
    library.SetModified(true);
    // The new entry goes in before the selected cell, and the selection moves on to the entry it
    // displaced. Inserting at 2 makes the old entry 2 number 3, now selected and loaded. After an
    // insertion at the end, the blank cell is selected.
    m_selected = static_cast<int16_t>(at + 1);
    if (m_selected < library.GetCount())
        TakeEntry(m_selected);
    else
        MakeEmptySuffix();
    // Runs before UpdateScrollBar, which limits the position to the new entry count.
    if (m_selected >= m_firstVisible + kStripCells)
        m_firstVisible = static_cast<int16_t>(m_selected - kStripCells + 1);
    m_element = -1;
    UpdateScrollBar();
    Redraw(kSuffixBox);
    Redraw(kUpperRoot);
    Redraw(kStrip);
    Redraw(kKeyboard);
}

void CChordDlg::Replace()
{
    CChordLib& library = Library();
    const int existing = library.FindChord(m_suffix->GetCode());
    // Finding the code at the selected entry itself is no clash: that is the entry being replaced,
    // perhaps with only its text changed.
    if (existing >= 0 && existing != m_selected) {
        ShowMessageRes(kMessageStop, kSuffixExists);
        return;
    }
    // The blank cell holds nothing to replace, so the suffix is inserted there instead.
    if (m_selected >= library.GetCount()) {
        Insert();
        return;
    }
    if (library.ReplaceSuffix(m_selected, m_suffix) == nullptr)
        return;
    library.SetModified(true);
    m_element = -1;
    Redraw(kStrip);
    Redraw(kSuffixBox);
}

void CChordDlg::ClearAll()
{
    CChordLib& library = Library();
    MakeEmptySuffix();
    // Entry 1 is removed over and over, because the later ones move down into its place. Entry 0,
    // the plain triad, remains.
    while (library.GetCount() > 1)
        library.RemoveEntry(1);
    m_selected = 1;
    m_element = -1;
    m_firstVisible = 0;
    UpdateScrollBar();
    library.SetModified(true);
    Redraw(kSuffixBox);
    Redraw(kUpperRoot);
    Redraw(kStrip);
    Redraw(kKeyboard);
}

void CChordDlg::ChooseElementFont(bool spread)
{
    BYTE* selected = m_element >= 0 ? m_suffix->GetElement(m_element) : nullptr;
    // With an element selected its font is the one to change, otherwise the font that new elements
    // will get.
    FontSpec font = selected != nullptr ? FontSpec::Load(selected + SuffixRecord::Element::kFont) : m_elementFont;
    if (!ChooseFont(font))
        return;
    if (selected != nullptr)
        font.Store(selected + SuffixRecord::Element::kFont);
    else
        m_elementFont = font;
    if (spread) {
        // Spreading also makes the font the one for new elements, so they match those already
        // changed.
        m_elementFont = font;
        CChordLib& library = Library();
        // A music glyph past the qualities spreads its size to such glyphs; anything else its font to the texts.
        const bool glyphs = selected != nullptr && Piece(selected) >= kQualities &&
                            library.IsDorirGlyphElement(Piece(selected));
        auto apply = [&](CSuffix& suffix) {
            for (int i = 0; i < suffix.GetElementCount(); ++i) {
                BYTE* element = suffix.GetElement(i);
                const int piece = Piece(element);
                const bool glyph = library.IsDorirGlyphElement(piece);
                // Glyphs change size only and keep their music face. The other branch replaces the
                // whole font and leaves glyphs past the qualities alone.
                if (glyphs && piece >= kQualities && glyph)
                    StoreI16(element + SuffixRecord::Element::kFont + FontSpec::kSizeOffset, font.size);
                else if (!glyphs && (piece < kQualities || !glyph))
                    font.Store(element + SuffixRecord::Element::kFont);
            }
        };
        // The suffix in edit is not part of the library, so it is changed here and the entries in
        // the loop below.
        apply(*m_suffix);
        for (int e = 0; e < library.GetCount(); ++e)
            apply(*library.GetEntry(e));
        library.SetModified(true);
        Redraw(kStrip);
    }
    Redraw(kSuffixBox);
}

void CChordDlg::ChooseLibraryFont(int id)
{
    CChordLib& library = Library();
    FontSpec font = id == kRootFont ? library.GetRootFont() : library.GetAccidentalFont();
    // Cancel leaves the library and its modified mark as they were.
    if (!ChooseFont(font))
        return;
    if (id == kRootFont)
        library.SetRootFont(font);
    else
        library.SetAccidentalFont(font);
    // The fonts travel with the library's file: the change is one to save.
    library.SetModified(true);
    Redraw(kSuffixBox);
    Redraw(kStrip);
}
