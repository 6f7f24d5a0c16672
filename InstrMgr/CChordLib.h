#pragma once
// The chord-symbol library: the chord kinds that chord symbols can name, each a suffix record found by the
// chord code of its tones, and the recognition of played chords. Library files, fonts, drawing and the
// style choices' texts join it with the library framework.

#include <cstdint>

#include "score/CItemArray.h"

class CSuffix;

class CChordLib {
public:
    // The library with its one built-in entry, the plain major triad.
    CChordLib();

    // Code of a set of tones: one bit per pitch class counted from the reference's, bit 12 when the top tone
    // doubles the bottom one. 0 for no tones.
    static uint16_t MakeChordCode(int reference, const int8_t* tones, int count);

    int GetCount() const { return m_entries.GetCount(); }
    CSuffix* GetEntry(int i) const;
    // Appends a copy of a suffix record; null when memory runs out.
    CSuffix* AddEntry(const CSuffix* record);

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

private:
    mutable CItemArray m_entries;
    BYTE m_styleChoices[4] {};
};

// The program's one chord library.
CChordLib& GetChordLib();
