#pragma once
// The Chord Library dialog: the chord kinds chord symbols can name. The chord being built (its notes picked on a
// keyboard picture or played on a MIDI keyboard, its upper root, its suffix composed of elements from a palette
// and placed by dragging or with the arrow keys) goes into the library with Insert and Replace; the library strip
// selects, reorders and (on the trash) deletes entries. The library is edited in place; the base puts it back on
// Cancel and saves it on OK when auto-save is on. Entry 0 is the plain triad: never moved, thrown away or chosen
// for Insert and Replace.

#include <cstdint>

#include "InstrMgr/CLibDlg.h"
#include "draw/FontSpec.h"

class CChordLib;
class CSuffix;

class CChordDlg : public CLibDlg {
public:
    static constexpr UINT kTemplateId = 275;
    static constexpr int kSuffixBox = 5;
    static constexpr int kPalette = 6;
    static constexpr int kStrip = 7;
    static constexpr int kStripScroll = 8;
    static constexpr int kShowAxis = 9;
    static constexpr int kInsert = 10;
    static constexpr int kReplace = 11;
    static constexpr int kClearAll = 12;
    static constexpr int kTitle = 16;
    static constexpr int kUpperRoot = 17;
    static constexpr int kFont = 18;
    static constexpr int kKeyboard = 19;
    static constexpr int kRootFont = 20;
    static constexpr int kAcciFont = 22;
    static constexpr int kTrash = 23;
    static constexpr UINT kKeyboardBitmap = 2606;
    static constexpr UINT kTrashBitmap = 2607;
    static constexpr UINT kSuffixExists = 10001;

    // The suffix being edited lives in a buffer of this size: room for this many elements.
    static constexpr int kBufferSize = 1024;
    static constexpr int kMaxElements = 69;
    // The palette: one cell per element code, the last for symbols of any font.
    static constexpr int kPaletteCells = 33;
    static constexpr int kSymbolCell = 32;
    static constexpr int kPaletteColumns = 11;
    static constexpr int kPaletteCellSize = 26;
    // The library strip.
    static constexpr int kStripCells = 6;
    static constexpr int kStripCellWidth = 66;
    static constexpr int kStripHeight = 66;
    static constexpr int kBoxHeight = 78;
    // The keyboard picture: four octaves from C two octaves below middle C.
    static constexpr int kLowestKey = 36;
    static constexpr int kHighestKey = 83;
    static constexpr int kOctaveWidth = 70;
    static constexpr int kKeyboardWidth = 4 * kOctaveWidth + 1;
    static constexpr int kKeyboardHeight = 60;
    static constexpr int kBlackKeyDepth = 40;
    static constexpr int kTrashSize = 32;
    static constexpr int kMaxPitches = 16;
    // Arrow keys move an element one point (twentieths of a point); a dragged pixel moves it as far.
    static constexpr int kStep = 20;

    // What the dialog keeps from one opening to the next while the program runs.
    struct Remembered {
        FontSpec elementFont { -1, 12, 0, 0 };
        FontSpec symbolFont { -1, 12, 0, 0 };
        int symbolCharacter { 'M' };
        bool showAxis { true };
    };
    static Remembered& GetRemembered();

    CChordDlg();
    // The template, registered from the program's resources the first time; false when it is missing.
    static bool RegisterTemplate();

    /// The keyboard picture (points from its top-left corner)
    // The key a click hits: black keys over their upper part, white keys below it and between the black ones;
    // -1 off the keys.
    static int KeyAt(int x, int y);
    // Where a pitch's mark sits, the pitch folded into the picture's four octaves: the mark's top-left corner, and
    // whether it is on a black key.
    static POINT MarkAt(int pitch, bool* onBlackKey);

    /// State, for what shows it
    CSuffix& GetSuffix() const { return *m_suffix; }
    int GetSelectedIndex() const { return m_selected; }
    int GetSelectedElement() const { return m_element; }
    int GetPaletteCell() const { return m_paletteCell; }
    int GetLowestPitch() const { return m_lowest; }
    int GetUpperRootPitch() const { return m_upperRoot; }
    int GetFirstVisible() const { return m_firstVisible; }
    const FontSpec& GetElementFont() const { return m_elementFont; }
    // Rectangles in the dialog's client area: a palette cell, the strip's visible cell (0-5), the trash.
    RECT GetPaletteCellRect(int cell) const;
    RECT GetStripCellRect(int visibleCell) const;
    // The suffix's origin (left end of its baseline) in the Chord Suffix box.
    POINT GetSuffixOrigin() const;
    // Element i's rectangle in the dialog's client area (empty for none).
    RECT GetElementRect(int i) const;

    void InitItems() override;
    void OnItemHit(int id) override;
    void DrawUserItem(int id) override;
    BOOL OnKey(UINT key, UINT keyData) override;
    // Played chords, the Insert and Replace buttons, the strip's scroll bar, then the base's Save button.
    void OnTimerTick() override;
    int GetScrollPage(int id) override;
    void SetScrollPos(int id, int16_t pos) override;

private:
    CChordLib& Library() const;
    RECT ItemRect(int id) const;
    POINT PressPoint() const;
    void Redraw(int id);

    // The current suffix: an empty record, or a copy of entry index.
    void MakeEmptySuffix();
    void TakeEntry(int index);
    void SetChordPitches(int count, int* pitches, int root);
    bool CanInsert() const;
    void UpdateEntryButtons();
    void UpdateScrollBar();
    void ScrollToSelection();

    /// Drawing
    void DrawSuffixBox();
    // The root's letter and accidental glyph, ending at right.
    void DrawRootName(int right, int y, int pitchClass);
    void DrawPalette();
    void DrawStrip();
    void DrawKeyboard();
    void DrawUpperRoot();
    void DrawTrash();
    // Lights the trash (inverted) while a dragged element or cell is over it.
    void InvertTrash(bool on);

    /// Clicks and keys
    void ClickSuffixBox();
    void ClickPalette();
    void ClickStrip();
    void ClickKeyboard();
    void ClickUpperRoot();
    void ChooseStyle(int quality);
    // Follows a held press with an inverted outline of the rectangle, the trash lit while under the pointer;
    // answers where the press ended (client coordinates).
    POINT DragOutline(RECT outline);
    void AddElement(int code);
    void DeleteElement(int index);
    void MoveElement(UINT key, bool followers);
    void TogglePitch(int pitch);
    void PlayChord(int count, const int* pitches);
    void SelectStripIndex(int index);
    void MoveEntry(int from, int target);

    /// Buttons
    void Insert();
    void Replace();
    void ClearAll();
    void ChooseElementFont(bool spread);
    void ChooseLibraryFont(int id);

    alignas(8) BYTE m_buffer[kBufferSize] {};
    CSuffix* m_suffix { nullptr };
    int16_t m_selected { 1 };
    int16_t m_element { -1 };
    int16_t m_paletteCell { 0 };
    int16_t m_lowest { 60 };
    uint8_t m_upperRoot { 60 };
    int16_t m_firstVisible { 0 };
    FontSpec m_elementFont {};
    RECT m_cells[kPaletteCells] {};
    bool m_trashLit { false };
};
