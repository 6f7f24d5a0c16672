#pragma once
// The chord-symbol library ("VCSL"): the chord kinds that chord symbols can name, each a suffix record of its own
// length found by the chord code of its tones, and the recognition of played chords. Its file header carries the
// root and accidental fonts and the four style choices after the base's magic and version; its entries and fonts
// name font numbers of its own fonts table.

#include <cstdint>
#include <memory>
#include <string>

#include "InstrMgr/CLibrary.h"
#include "draw/FontSpec.h"
#include "platform/core/CRect.h"

class CSuffix;

class CChordLib : public CLibrary {
public:
    // Header bytes after the base's magic and version.
    static constexpr int kHeaderFieldsSize = 26;
    static constexpr BYTE kChordVersion = 16;

    // The library with its one built-in entry, the plain major triad, and an empty fonts table.
    CChordLib();

    /// The library kind
    // Opens the default chord library the preferences name; without a file the built-in entry stays.
    void LoadDefault() override;
    // Root and accidental fonts and every element's font through the fonts table (emptied first before saving);
    // music-glyph elements and the accidental font take the music font.
    void MapFonts(BOOL beforeSave) override;
    void ReadHeader(CFile& file) override;
    void WriteHeader(CFile& file) const override;
    std::unique_ptr<CLibrary> Clone() const override;
    // Runs the Chord Library dialog on the library; TRUE when it ended with OK.
    BOOL Edit() override;
    bool CanEdit() const override { return true; }

    // Code of a set of tones: one bit per pitch class counted from the reference's, bit 12 when the top tone
    // doubles the bottom one. 0 for no tones.
    static uint16_t MakeChordCode(int reference, const int8_t* tones, int count);

    CSuffix* GetEntry(int i) const;
    // Appends a copy of a suffix record, cut to its elements; null when memory runs out.
    CSuffix* AddEntry(const CSuffix* record);
    // The same copy put before entry index (at the end for the count), or in place of entry index; null when
    // memory runs out or the index is outside the entries.
    CSuffix* InsertSuffix(int index, const CSuffix* record);
    CSuffix* ReplaceSuffix(int index, const CSuffix* record);
    // Shows that a played chord is not in the library (message 10002).
    static void PlayChord(int count, const int* pitches, BOOL show);

    /// Lookups
    // Index of the first entry of a chord code, or -1.
    int FindChord(uint16_t code) const;
    CSuffix* GetChord(uint16_t code) const;
    int FindChordFrom(int reference, const int8_t* tones, int count) const;
    int FindChordForTones(const int8_t* tones, int count) const;
    // Recognises played pitches (lowest first): answers the entry index and its root, bass and code, or -1.
    int RecognizeChord(const int* pitches, int count, int* root, int* bass, uint16_t* code) const;

    // Style choice of a basic quality (0 major, 1 minor, 2 diminished, 3 augmented; above reads augmented).
    int GetStyleChoice(int quality) const;
    // Sets a quality's style choice (the position in its menu) and moves the elements of that quality by the change
    // of their rise, in the music font when the new text is a music glyph; answers the change. Nothing for a
    // quality above 3.
    int SetStyleChoice(int quality, int choice);

    /// Element texts
    // The text an element code draws (at most 31 characters): a quality spelled by its style choice, a fixed
    // text, or the code's own character; first characters standing for music glyphs are turned into them.
    static std::string GetElementText(int code);
    // Registers the spelling menus of the four qualities (139 major ... 142 augmented, each one pop-up of its
    // spellings) from the program's resources, once; false when they are missing.
    static bool RegisterStyleMenus();
    std::string GetElementTextFor(int code) const;
    bool IsAccidentalElement(int code) const;
    // The code's text is drawn with the music font.
    bool IsDorirGlyphElement(int code) const;
    // Vertical offset of a new element of the code, in twentieths of a point (negative upward).
    int GetElementRise(int code) const;

    /// Fonts
    FontSpec GetRootFont() const;
    void SetRootFont(const FontSpec& spec) { m_rootFont = spec; }
    // The accidental font, its face always the music font.
    FontSpec GetAccidentalFont() const;

    /// Drawing through the current artist at its zoom; x and y are the baseline's left end
    void SelectRootFont() const;
    // A letter name (string 3000 + step; German: B flat is "B", B is "H") and its accidental glyph; the x after it.
    int DrawNoteName(int x, int y, int step, int accidental) const;
    // A whole chord symbol: the root, the suffix of the entry with the chord code ("?" when there is none) and,
    // with a bass, "/" and the bass, or the bass centred under a line below the symbol.
    void DrawChordSymbol(int x, int y, int rootStep, int rootAccidental, int bassStep, int bassAccidental, bool hasBass,
                         bool bassUnderLine, uint16_t code) const;
    // One entry drawn as a chord on a lowest pitch, centred in the rectangle (never left of its left edge + 1):
    // the root (lowest pitch + the entry's root offset) spelled in C, the suffix and, with a root offset, "/" and
    // the lowest pitch's name. What the library strip of the dialog and the chord palette show.
    void DrawChordInBox(int lowestPitch, CSuffix* entry, const RECT& rect) const;
    // How far a letter name with its accidental advances, and the width a chord symbol in the slash form (or
    // without a bass) takes, measured as they are drawn.
    int GetNoteNameWidth(int step, int accidental) const;
    int GetChordSymbolWidth(int rootStep, int rootAccidental, int bassStep, int bassAccidental, bool hasBass,
                            uint16_t code) const;

    void SetAccidentalFont(const FontSpec& spec) { m_accidentalFont = spec; }

protected:
    void SwapWith(CLibrary& other) override;

private:
    CChordLib(const CChordLib& other) = default;

    BYTE m_styleChoices[4] {};
    // Face -1 stands for the program's default text font.
    FontSpec m_rootFont { -1, 14, 0, 0 };
    FontSpec m_accidentalFont { -1, 16, 0, 0 };
    // Header bytes nobody reads, written back as they were read.
    BYTE m_reservedByte { 0 };
    BYTE m_reserved[8] {};
};

// The program's chord library: the one the shell made, or before it (and without the shell) a library with the
// built-in entry.
CChordLib& GetChordLib();
