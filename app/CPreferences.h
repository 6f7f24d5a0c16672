#pragma once
// The program's one preferences block: a 4564-byte settings record read by many subsystems and kept whole in
// the registry. Fields are read and written at their block offsets; the block as a whole is what is stored.
// Loading, saving and the Preferences sheet join it with the application shell.

#include <array>
#include <cstdint>

#include "draw/FontSpec.h"

#include "platform/core/WinTypes.h"

class CPreferences {
public:
    static constexpr int kBlockSize = 4564;
    static constexpr WORD kBlockVersion = 256;
    static constexpr int kEngravingOffset = 4356;

    // Note-naming styles.
    enum NameStyle : int { kLetterNames = 0, kGermanNames = 1, kSolfegeNames = 2 };

    CPreferences() { SetDefaults(); }

    // Fills the block with the program's defaults (size, version and the listed defaults, zeros elsewhere).
    void SetDefaults();

    BYTE* GetBlock() { return m_block.data(); }
    const BYTE* GetBlock() const { return m_block.data(); }

    // The default engraving settings: the record that is current while no document is active.
    BYTE* GetEngraving() { return m_block.data() + kEngravingOffset; }

    /// Note entry and dragging
    bool GetDragChromatically() const;
    void SetDragChromatically(bool on);
    // Default distance of a new accidental from its head, in steps of 5 staff units.
    int GetAccidentalDistance() const;
    void SetAccidentalDistance(int distance);
    // "Play &Notes While Inserting/Dragging".
    bool GetPlayNotes() const;
    void SetPlayNotes(bool on);
    // The note velocity of a dynamic mark 0-15.
    int GetDynamicVelocity(int mark) const;
    // "AutoBeam" of the Options menu: edits that re-time notes beam their voice again by the meter.
    bool GetAutoBeam() const;
    void SetAutoBeam(bool on);
    // "&Skip Tied Notes in Lyrics": syllables pass over runs of tied notes.
    bool GetSkipTiedInLyrics() const;
    void SetSkipTiedInLyrics(bool on);

    /// Fonts
    // The text-style fonts 0-12 ("BarText" ... "MultiRest") as stored; another index gives the no-font spec.
    static constexpr int kTextStyleCount = 13;
    static constexpr int kTablatureStyle = 8;
    static constexpr int kMultiRestStyle = 12;
    FontSpec GetTextStyleFont(int index) const;
    void SetTextStyleFont(int index, const FontSpec& font);
    // The marks' fonts and settings (docs/preferences.md): the fingering-number font of string numbers, the
    // text-mark font and character, and the wavy symbol of jazz lines.
    FontSpec GetFingeringFont() const;
    void SetFingeringFont(const FontSpec& font);
    FontSpec GetTextMarkFont() const;
    void SetTextMarkFont(const FontSpec& font);
    BYTE GetTextMarkChar() const;
    void SetTextMarkChar(BYTE ch);
    BYTE GetJazzWavySymbol() const;

    /// Layout defaults (twips): the default engraving record's spacing
    int16_t GetStaffDistance() const;
    int16_t GetSystemDistance() const;
    int16_t GetGroupDistance() const;

    /// Page overflow: when a re-wrap leaves systems below a page's bottom, move systems on to the next page
    /// (set) or enlarge the page height (clear).
    bool GetPageOverflowMoves() const;
    void SetPageOverflowMoves(bool on);

    /// Devices
    // Whether voices whose port this machine lacks move to the remapping port and channel when a file is opened.
    bool GetRemapUnknown() const;
    void SetRemapUnknown(bool on);
    int16_t GetRemapPort() const;
    int16_t GetRemapChannel() const;
    void SetRemapTarget(int16_t port, int16_t channel);
    // The four settings that name an output port: both metronome clicks, the globally selected port and the
    // remapping port (index 0-3).
    static constexpr int kDefaultDeviceCount = 4;
    int16_t GetDefaultDevice(int index) const;
    void SetDefaultDevice(int index, int16_t port);

    /// MIDI: metronome clicks (0 accented, 1 unaccented) and keyboard thru
    struct Click {
        int16_t note;
        int16_t velocity;
        int16_t duration; // engine ticks
        int16_t port;
        int16_t channel;
    };
    Click GetClick(int which) const;
    void SetClick(int which, const Click& click);
    bool GetMetronomeInRecord() const;
    bool GetMetronomeInPlay() const;
    void SetMetronome(bool inRecord, bool inPlay);
    struct Thru {
        bool on;
        bool follow; // the second thru flag
        int16_t port;
        int16_t channel;
        int32_t patch;
        int16_t transposition;
    };
    Thru GetThru() const;
    void SetThru(const Thru& thru);

    /// Note names
    // Middle C is C3 (0), C4 (1) or C5 (2): the number added to the octave of a written pitch name.
    int GetOctaveOffset() const;
    void SetOctaveOffset(int offset);
    int GetNameStyle() const;
    void SetNameStyle(int style);
    bool IsGermanNames() const { return GetNameStyle() == kGermanNames; }
    // Typed note names are read as typed instead of upper-cased.
    bool GetKeepNameCase() const;
    void SetKeepNameCase(bool on);

private:
    std::array<BYTE, kBlockSize> m_block {};
};

// The global preferences block, at its defaults until the application loads it.
CPreferences& GetPreferences();

// Fields of an engraving settings record (a document's "ENGR" block, or the preferences' default one), all i16;
// distances in 1/120 staff space, thicknesses in 1/20 point.
namespace EngravingRecord {
constexpr int kBarsPerSystem = 0;
constexpr int kSystemsPerPage = 2;
constexpr int kStaffSpacing = 4;
constexpr int kSystemSpacing = 6;
constexpr int kGroupSpacing = 8;
constexpr int kBarlineThickness = 16;
constexpr int kBeamGap = 18;
constexpr int kBeamThickness = 20;
constexpr int kStemThickness = 22;
constexpr int kNoteSize = 22; // passed to the drawing surface's note metrics
constexpr int kStaffLineThickness = 24;
constexpr int kBarlineToClef = 34;
constexpr int kBarlineToFirst = 36; // the plain start gap of a measure
constexpr int kClefToNote = 38;
constexpr int kClefToOther = 40;
constexpr int kKeyToMeter = 42;    // the key gap of a measure that shows its meter
constexpr int kKeyToOther = 44;    // the key gap of a measure without a meter
constexpr int kMeterToOther = 46;  // the meter gap
constexpr int kAccidentalGap = 64; // added to every accidental distance, in steps of 5 staff units
constexpr int kSize = 100;
} // namespace EngravingRecord

// The engraving settings in force: the active document's record, or the preferences' one while no document
// is active. Setting null returns to the preferences' record.
BYTE* GetCurrentEngraving();
void SetCurrentEngraving(BYTE* record);
// The accidental gap of the engraving settings in force.
int GetAccidentalGap();
