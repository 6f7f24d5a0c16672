#pragma once
// The program's one preferences block: a 4564-byte settings record read by many subsystems and kept whole in
// the registry. Fields are read and written at their block offsets; the block as a whole is what is stored.
// Loading, saving and the Preferences sheet join it with the application shell.

#include <array>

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

// Fields of an engraving settings record (a document's, or the preferences' default one).
namespace EngravingRecord {
constexpr int kNoteSize = 22;      // i16: passed to the drawing surface's note metrics
constexpr int kAccidentalGap = 64; // i16: added to every accidental distance, in steps of 5 staff units
constexpr int kSize = 100;
} // namespace EngravingRecord

// The engraving settings in force: the active document's record, or the preferences' one while no document
// is active. Setting null returns to the preferences' record.
BYTE* GetCurrentEngraving();
void SetCurrentEngraving(BYTE* record);
// The accidental gap of the engraving settings in force.
int GetAccidentalGap();
