// The track measure's beam passes: finding the beam over a note, laying marked beams out again and beaming a
// voice by the meter.
#include <algorithm>

#include "draw/CurrentContext.h"
#include "items/BeamEngine.h"
#include "items/CBeam.h"
#include "items/CRawHead.h"
#include "items/CTuplet.h"
#include "items/NoteRecord.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ContextScope.h"
#include "score/ItemTypes.h"

// Searches this measure first, then one measure further back per round, up to 255 back. Returns
// null for a null note, when the score's start or a missing measure is reached, or when no beam
// covers the note. barsBack is optional and is written only on success, so a caller must not read
// it after a null result.
CBarItem* CTrkBar::FindBeam(CBarItem* note, int16_t* barsBack)
{
    if (note == nullptr) {
        return nullptr;
    }
    for (int back = 0; back < 256; ++back) {
        CTrkBar* tb = this;
        if (back > 0) {
            const int measure = GetMeasure() - back;
            if (measure < 0) {
                return nullptr;
            }
            CScore* score = FindScore();
            tb = score != nullptr ? score->GetTrackBar(GetTrackIndex(), measure) : nullptr;
            if (tb == nullptr) {
                return nullptr;
            }
        }
        for (CBarItem* item : tb->LiveItems()) {
            if (item->GetType() != kBeamItem) {
                continue;
            }
            CBeam* beam = static_cast<CBeam*>(item);
            // A beam from an earlier measure counts only if it reaches this far: one found two
            // measures back with an end bar of 1 stops a measure short and is skipped.
            if (beam->GetEndBar() >= back && beam->CoversNote(note, back)) {
                if (barsBack != nullptr) {
                    *barsBack = static_cast<int16_t>(back);
                }
                // The beam may belong to an earlier measure, so its owner is left in the current
                // context along with the returned pointer.
                Current().foundTrkBar = tb;
                return beam;
            }
        }
        // Only a note marked as lying after its beam's measure looks further back.
        if (!(LoadU8(note->Rec() + NoteRecord::kShape) & NoteRecord::kBeamContinues)) {
            return nullptr;
        }
    }
    return nullptr;
}

// Null or an item of another type comes back unchanged; for a beam the result is whatever
// LayoutBeam returns, which callers should use in place of the argument.
CBarItem* CTrkBar::RegroupBeam(CBarItem* beam)
{
    if (beam == nullptr || beam->GetType() != kBeamItem) {
        return beam;
    }
    CContextScope scope;
    SetContext();
    return GetBeamEngine().LayoutBeam(static_cast<CBeam*>(beam), 0);
}

// Works in three passes: marked beams and tuplets are handled and their voices noted, tuplets are
// rebuilt once per noted voice, and finally beam flags without a beam are dropped. The last pass
// needs the beams already laid out, since it asks FindBeam about them.
void CTrkBar::UpdateMarkedItems()
{
    CContextScope scope;
    SetContext();
    bool voices[8] = {};
    for (CBarItem* item : LiveItems()) {
        const BYTE type = item->GetType();
        if ((type == kBeamItem || type == kTupletItem) && (item->GetKindByte() & BeamRecord::kRegroup)) {
            voices[item->GetVoice() & 7] = true;
            if (type == kBeamItem) {
                GetBeamEngine().LayoutBeam(static_cast<CBeam*>(item), 3);
            } else {
                // A tuplet's mark is cleared here because its real work waits for RebuildTuplets,
                // which doesn't touch the mark.
                item->SetKindByte(item->GetKindByte() & ~BeamRecord::kRegroup);
            }
        }
    }
    for (BYTE voice = 0; voice < 8; ++voice) {
        if (voices[voice]) {
            RebuildTuplets(voice);
        }
    }
    for (CBarItem* item : LiveItems()) {
        const BYTE t = item->GetType();
        if ((t == kNoteItem || t == kRestItem || t == kRawNoteItem) &&
            (LoadU8(item->Rec() + NoteRecord::kShape) & NoteRecord::kBeamed) && FindBeam(item) == nullptr) {
            BYTE* shape = item->Rec() + NoteRecord::kShape;
            // Both bits go together, and only after the search, because FindBeam reads
            // kBeamContinues to decide whether to look in earlier measures.
            StoreU8(shape, LoadU8(shape) & ~(NoteRecord::kBeamed | NoteRecord::kBeamContinues));
            item->Layout();
        }
    }
}

bool CTrkBar::AutoBeamVoice(BYTE voice, int32_t from)
{
    CContextScope scope;
    SetContext();
    BeamEngine& engine = GetBeamEngine();
    // GroupRange is given only a voice and a time range, so the engine must be told the measure
    // first.
    engine.Begin(this, true, 0);
    return engine.GroupRange(voice, from, 32767);
}

namespace {

bool IsRhythmRecord(const CBarItem* item)
{
    const BYTE t = item->GetType();
    return t == kNoteItem || t == kRestItem || t == kRawNoteItem;
}

} // namespace

// Returns false with no note changed if the item can't be added. Both ends of the position range
// are inclusive: with 10 to 30, notes at 10 and at 30 belong.
bool CTrkBar::AddTuplet(const TupletTemplate& t)
{
    CBarItem* item = AddNewItem(kTupletItem, static_cast<int16_t>(t.time));
    if (item == nullptr) {
        return false;
    }
    static_cast<CTuplet*>(item)->InitTuplet(t);
    for (CBarItem* note : LiveItems()) {
        if (IsRhythmRecord(note) && note->GetVoice() == t.voice && note->GetPos() >= t.startPos &&
            note->GetPos() <= t.endPos) {
            BYTE* shape = note->Rec() + NoteRecord::kShape;
            StoreU8(shape, LoadU8(shape) | NoteRecord::kInTuplet);
            static_cast<CRawHead*>(note)->SetTuplet(static_cast<BYTE>(t.first), static_cast<BYTE>(t.second));
        }
    }
    return true;
}

// Clears the tuplet flag across the voice, then sets it again from the tuplets that remain, so a
// note that has left its tuplet loses the flag. The numbers given by SetTuplet aren't rewritten
// here.
void CTrkBar::RebuildTuplets(BYTE voice)
{
    for (CBarItem* item : LiveItems()) {
        if (IsRhythmRecord(item) && item->GetVoice() == voice) {
            BYTE* shape = item->Rec() + NoteRecord::kShape;
            StoreU8(shape, LoadU8(shape) & ~NoteRecord::kInTuplet);
        }
    }
    for (CBarItem* item : LiveItems()) {
        if (item->GetType() != kTupletItem || item->GetVoice() != voice) {
            continue;
        }
        // A tuplet that ends in a later measure takes in every note from its start onward, and its
        // end position is left alone because it doesn't refer to this measure.
        const bool onward = item->GetEndBar() != 0;
        CBarItem* first = nullptr;
        CBarItem* last = nullptr;
        for (CBarItem* note : LiveItems()) {
            if (IsRhythmRecord(note) && note->GetVoice() == voice && note->GetPos() >= item->GetPos() &&
                (onward || note->GetPos() <= item->GetEndPos())) {
                BYTE* shape = note->Rec() + NoteRecord::kShape;
                StoreU8(shape, LoadU8(shape) | NoteRecord::kInTuplet);
                first = first != nullptr ? first : note;
                last = note;
            }
        }
        // A tuplet that no longer covers any note is flagged as removed.
        if (first == nullptr) {
            item->SetFlags(item->GetFlags() | BarItemRecord::kRemoved);
            continue;
        }
        // The tuplet shrinks to its remaining notes: a range of 10 to 30 with notes at 14 and 26
        // becomes 14 to 26. A note later placed at 30 would then fall outside it.
        item->SetPos(first->GetPos());
        item->SetTime(first->GetTime());
        if (!onward) {
            item->SetEndPos(last->GetPos());
        }
    }
}

// Returns a bit mask of the voices in which a note or rest changed time: voices 0 and 2 give 5.
unsigned CTrkBar::RecalcTimes()
{
    // Each voice's notes follow one another and a voice touches only its own items, so one walk keeps the running
    // time of every voice at once.
    constexpr int kVoices = 8;
    int32_t running[kVoices] = {};
    bool afterRaw[kVoices] = {};
    unsigned moved = 0;
    for (CBarItem* item : LiveItems()) {
        const BYTE voice = item->GetVoice();
        // The voice indexes the two arrays, so anything from 8 up must be skipped before they are
        // touched.
        if (!IsRhythmRecord(item) || voice >= kVoices) {
            continue;
        }
        if (item->GetType() == kRawNoteItem) {
            // A raw note keeps its performed time and holds its place in the music: the notes after it keep
            // the room it was given (the notes it was made from) unless those before it now reach past that.
            afterRaw[voice] = true;
            continue;
        }
        if (afterRaw[voice]) {
            // With a running time of 480 and a stored time of 960 the note stays at 960; with a
            // running time of 1200 it moves to 1200.
            running[voice] = std::max<int32_t>(running[voice], item->GetSignedTime());
            afterRaw[voice] = false;
        }
        CRawHead* head = static_cast<CRawHead*>(item);
        const uint16_t time = static_cast<uint16_t>(running[voice]);
        if (item->GetTime() != time) {
            // Items that start at the note follow it.
            const uint16_t pos = item->GetPos();
            // This must come before the note's own SetTime, as linked items are recognised by
            // still sharing its old time.
            for (CBarItem* other : LiveItems()) {
                if (other != item && !IsRhythmRecord(other) && other->GetVoice() == voice &&
                    other->GetTime() == item->GetTime() && other->GetPos() == pos && other->IsNoteLinked()) {
                    other->SetTime(time);
                }
            }
            item->SetTime(time);
            moved |= 1u << voice;
        }
        // A grace note takes no time, so the next note in the voice starts at the same time.
        if (!head->IsGrace()) {
            running[voice] += static_cast<int32_t>(head->GetDuration());
        }
    }
    // Sorting waits until the walk is over, because the running times depend on visiting the items
    // in their existing order.
    SortItems();
    return moved;
}
