#pragma once
// A chord-library entry's suffix (type 14): the chord's tones as semitones above its lowest tone, the root's
// place among them, and the text elements written after the root name, each with its own offsets and font.

#include <string>

#include "items/SuffixRecord.h"
#include "platform/core/CRect.h"
#include "score/CScoreItem.h"

class CSuffix : public CScoreItem {
public:
    // An empty suffix: no tones, no elements, room for one element.
    CSuffix();

    /// Text elements (counts never reach past the record)
    int GetElementCount() const;
    // Address of element i; null outside the elements.
    BYTE* GetElement(int i);
    // Appends an element with the advance a new element gets; the record's owner has made room for 14 more
    // bytes behind it. Answers the element.
    BYTE* AddElement();
    // Removes element i; the later elements move down and the record shrinks by 14 bytes.
    void RemoveElement(int i);
    void ClearElements() { StoreU8(Rec() + SuffixRecord::kElementCount, 0); }

    /// Tones
    uint16_t GetCode() const { return LoadU16(Rec() + SuffixRecord::kCode); }
    int GetToneCount() const;
    int GetInterval(int i) const;
    // Copies the tones (room for 12) and answers their count.
    int GetIntervals(int8_t* tones) const;
    int GetRootOffset() const { return LoadU8(Rec() + SuffixRecord::kRootOffset) % 12; }
    bool HasRootOffset() const { return GetRootOffset() != 0; }
    // Stores the root offset as a pitch class 0-11.
    void SetRootOffset(int offset);
    // Sets the tones (at most 12, each stored as its distance from the first), the chord code the chord
    // library gives them and the root's offset above the first tone.
    void SetChord(int rootPitch, int count, const int* tones);

    /// Text layout through the current artist at its zoom (offsets in twentieths of a point)
    // Draws the elements from (x, y), each in its own font after its advance; answers the right edge reached
    // (x + 1 when nothing is drawn).
    int DrawText(int x, int y);
    // The widest running total of advances and text widths.
    int GetTextWidth();
    // Element n's box relative to the suffix's origin; empty for an element the record does not hold.
    void MeasureText(int n, RECT* rect);
    // Moves every element showing a text piece by dy; a piece drawn with the music font gets the default music
    // face, others leave the music face for `textFace`.
    void AdjustElements(int piece, int dy, int16_t textFace);

private:
    // Selects element i's font at the zoom and answers its text.
    std::string SelectElement(int i);
};
