#pragma once
// Notes to Raw: the selected notes become raw notes again, one per head at the head's performed start, a tied
// chain joined into one raw note that plays to the chain's end; their beams, tuplets, ties and other linked items
// go, and selected rests are deleted. It is also the base of the tasks that move notes out of their track
// measures: the region it saves for undo reaches every measure that a selected long note runs into.

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/CommandIds.h"
#include "items/NoteRecord.h"
#include "score/CCruise.h"
#include "score/ItemRecord.h"

class CRawNote;
class CTrkBar;

class CNoteToRawTask : public CCruise {
public:
    static constexpr uint32_t kCommand = Cmd::kNotesToRaw;

    // Clears the voices used, then runs the walk.
    void Execute() override;
    // Saves the track measures of the rectangle, down to the last measure a selected note reaches, plus one.
    BOOL BackupRegion(int firstTrack, int firstBar, int lastTrack, int lastBar) override;
    // The walk, then the measures outside it that lost tied notes or linked items are cleaned up.
    void CruiseSelection() override;
    // Marks a selected note for conversion and deletes a selected rest; records the item's voice.
    void ProcessItem() override;
    // Converts the marked notes of the track measure's voice.
    void EndVoice() override;

protected:
    // The last measure a note of measure `bar` reaches with its end (the average end of its heads).
    int LastMeasureReached(CBarItem* note, int bar) const;
    // Turns one marked note of the current track measure into raw notes; false when a chord's record could not
    // grow to be split.
    bool ConvertNote(CRawNote* note);
    // Deletes the items linked to a note, in rounds when it has more than one link list holds; whether any went.
    bool DeleteLinks(CRawNote* note);
    // Takes the notes tied on from a head into it: the head plays to the chain's end, the tied heads go.
    void AbsorbTieChain(CRawNote* note, int head);
    // Gives a raw note of the current track measure its performed start: one that would start before its measure
    // moves into the measure it starts in, and in the first measure it starts at 0, keeping its end.
    void Place(CRawNote* raw, int32_t time);
    // The track measure of the current track, at or before the current one, whose buffer holds an item.
    CTrkBar* OwnerOf(CBarItem* item, int* bar);
    // Saves a measure of the current track other than the current one for undo and notes it for cleaning up.
    void Touch(int bar);

    BYTE m_noteChanged { 0 };
    std::vector<CTrkBar*> m_touched;
    std::array<uint16_t, 8> m_voiceUsed {};
    // A one-head raw note, the pattern the heads of a chord are split over.
    alignas(void*) std::array<BYTE, ItemRecord::kObjectWord + NoteRecord::kNewNoteStoredSize> m_template {};
};
