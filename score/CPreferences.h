#pragma once
// The program's one preferences block: a 4564-byte settings record read by many subsystems and kept whole in
// the registry. Fields are read and written at their block offsets; the block as a whole is what is stored.
// Loading, saving and the Preferences sheet join it with the application shell.

#include <array>
#include <cstdint>
#include <string>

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

    /// Stored form: the whole block as the binary value "General" of the "Preferences" key, and the face name of
    /// each text-style font as a text value of its style's name, so fonts survive a change of the font list.
    // Takes the stored block when it has exactly the block's size and no newer version (the defaults stay
    // otherwise), then the faces by name; in every case clears the per-session fields and fills empty library
    // names. Always TRUE.
    BOOL Load();
    void Save() const;
    // The registry value names of the text-style fonts, in record order.
    static const char* const kTextStyleNames[];

    // The start-up fonts: the text-style fonts in the text face (sizes and styles of each style; "Meter" in the
    // music face at 24 points) and the further font at 4558.
    void SetDefaultFonts(int16_t textFace, int16_t musicFace);

    /// Flags and small fields by their named offsets (PrefField below)
    bool GetFlag(int offset) const;
    void SetFlag(int offset, bool on);
    BYTE GetByte(int offset) const;
    void SetByte(int offset, BYTE value);

    /// Default libraries: allotment, chord, drum map, expression, instrument (kinds 0-4)
    static constexpr int kLibraryCount = 5;
    static constexpr int kLibraryNameSize = 256;
    static constexpr UINT kLibraryNameStrings = 6640;
    // The stored name, read no further than its field.
    std::string GetLibraryName(int kind) const;
    // Stores the name, cut to its field and terminated.
    void SetLibraryName(int kind, const char* name);

    /// Dynamics: the note velocities of the dynamic marks (entries 0-15)
    static constexpr int kDynamicsCount = 16;
    int16_t GetDynamicVelocity(int index) const;
    void SetDynamicVelocity(int index, int16_t velocity);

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
    // "AutoBeam" of the Options menu: edits that re-time notes beam their voice again by the meter.
    bool GetAutoBeam() const;
    void SetAutoBeam(bool on);
    // "Auto&Save Changed Libraries": a library changed in its dialog is saved to its file when the dialog ends
    // with OK.
    bool GetAutoSaveLibraries() const;
    void SetAutoSaveLibraries(bool on);
    // "&Skip Tied Notes in Lyrics": syllables pass over runs of tied notes.
    bool GetSkipTiedInLyrics() const;
    void SetSkipTiedInLyrics(bool on);

    /// Fonts
    // The text-style fonts 0-12 ("BarText" ... "MultiRest") as stored; another index gives the no-font spec.
    static constexpr int kTextStyleCount = 13;
    static constexpr int kTablatureStyle = 8;
    static constexpr int kMultiRestStyle = 12;
    static constexpr int kTrackNameStyle = 6;
    static constexpr int kTrackAbbreviationStyle = 7;
    FontSpec GetTextStyleFont(int index) const;
    // The style's font to draw or measure with: a style that holds no face (settings stored before any font was
    // chosen, or damaged) gives the default text face, one without a size 12 points.
    FontSpec GetUsableTextStyleFont(int index) const;
    // The font staff names are shown and measured in: the track-name style, or the abbreviation style's.
    FontSpec GetStaffNameFont(bool shortName) const
    {
        return GetUsableTextStyleFont(shortName ? kTrackAbbreviationStyle : kTrackNameStyle);
    }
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
    // What a new tempo mark shows, as the last Set Tempo left it: bit 0 its text, bit 1 its metronome figure.
    BYTE GetTempoShow() const;
    void SetTempoShow(BYTE flags);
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
    // Face numbers of the text-style fonts from their stored face names; an empty name is no font, a face the
    // machine lacks becomes the default text font.
    void ResolveStoredFaces(const std::array<std::string, 13>& faces);

    std::array<BYTE, kBlockSize> m_block {};
};

// Offsets of the block's flags and small fields that the shell and the Preferences pages edit.
namespace PrefField {
constexpr int kAutoBeam = 6;
constexpr int kAutoPosition = 7;
constexpr int kAutoTranscribe = 8;
constexpr int kAutoSaveLibraries = 9;
constexpr int kSkipTiedLyrics = 11;
constexpr int kDoubleBarForKeys = 12;
constexpr int kUnits = 15;
constexpr int kDragChromatically = 16;
constexpr int kMiddleC = 22;
constexpr int kPlayNotes = 23;
constexpr int kPlayDynamics = 24;
constexpr int kPlayTrills = 25;
constexpr int kSpaceFromCursor = 26;
constexpr int kGraceTakesTime = 28; // u8: later notes keep sounding where they did when a note becomes a grace note
constexpr int kClickInRecord = 55;
constexpr int kClickInPlay = 56;
constexpr int kClickInCountOff = 57;
constexpr int kCount = 58; // i16, at least 1
constexpr int kKeyboardThru = 144;
constexpr int kThruFollowsTracks = 145;
constexpr int kSelectedPatch = 150;     // i32
constexpr int kThruTransposition = 154; // u16
constexpr int kRemapUnknown = 190;      // u16
constexpr int kRemapPort = 192;         // u16
constexpr int kRemapChannel = 194;      // u16
constexpr int kActivityMonitor = 196;   // u8
constexpr int kDynamics = 228;          // 16 x u16
constexpr int kLibraryNames = 260;      // 5 x 256 chars
constexpr int kTextStyleFonts = 4456;   // 13 font specs
constexpr int kFurtherFont = 4558;      // font spec
// Record filter: the mode (0 everything, 1 only the flagged kinds, 2 everything but the flagged kinds), then one
// flag byte per kind in the order of RecordFilterKind.
constexpr int kRecordFilterMode = 1600;  // u8
constexpr int kRecordFilterFlags = 1601; // 13 x u8
enum RecordFilterKind : int {
    kFilterNotes = 0,
    kFilterProgramChanges = 1,
    kFilterPitchBends = 2,
    kFilterChannelPressure = 3,
    kFilterKeyPressure = 4,
    kFilterController1 = 5, // then controllers 2, 4, 5, 7, 10, 64 and 65 at 6 to 12
    kRecordFilterKinds = 13,
};
} // namespace PrefField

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
constexpr int kGraceSize = 68;     // size percent of the grace notes the grace command makes
constexpr int kSize = 100;
} // namespace EngravingRecord

// The engraving settings in force: the active document's record, or the preferences' one while no document
// is active. Setting null returns to the preferences' record.
BYTE* GetCurrentEngraving();
void SetCurrentEngraving(BYTE* record);
// The accidental gap of the engraving settings in force.
int GetAccidentalGap();
