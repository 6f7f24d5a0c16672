// The track measure's note entry: the note or rest a tool or a click made, put into the measure with the
// passes that keep the voice consistent.
#include <algorithm>
#include <cstring>

#include "draw/CurrentContext.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "items/NoteRecord.h"
#include "score/CClickLocation.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ItemFactory.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"

namespace {

// A record of one note or rest built standing alone, to be copied into a measure.
struct LooseRecord {
    alignas(8) BYTE bytes[NoteRecord::kNewNoteStoredSize + ItemRecord::kObjectWord + 16] {};

    CBarItem* Build(BYTE type, int storedSize, const CClickLocation* location)
    {
        std::memset(bytes, 0, sizeof bytes);
        StoreI16(StoredPart(bytes) + ItemRecord::kSize, static_cast<int16_t>(storedSize + ItemRecord::kObjectWord));
        auto* item = static_cast<CBarItem*>(CreateItem(type, bytes));
        if (item != nullptr) {
            item->InitAtLocation(location);
        }
        return item;
    }
};

} // namespace

BOOL CTrkBar::EnterNote(CClickLocation* location, int add, int staffOffset)
{
    if (location == nullptr) {
        return FALSE;
    }
    CTrkBar* target = this;
    if (staffOffset != 0) {
        CScore* score = FindScore();
        const int track = GetTrackIndex() + staffOffset;
        if (score == nullptr || track < 0 || track >= score->GetTrackCount()) {
            return FALSE;
        }
        target = score->GetTrackBar(track, GetMeasure());
    }
    target->SetContext();
    CClickLocation at = *location;
    at.voice &= 7;
    int16_t clef = 0;
    int16_t key = 0;
    target->GetClefAndKeyInForce(at.position, &clef, &key);
    CTrack* track = Current().track;
    if (staffOffset != 0 && track != nullptr && !track->IsTablature()) {
        // The note keeps the pitch it sounded with; its line is the one that pitch has in the other staff's clef.
        at.line = static_cast<int16_t>(track->PitchToStaffPos(at.pitch, clef, key));
    }
    LooseRecord loose;
    auto* made = static_cast<CNote*>(loose.Build(kNoteItem, NoteRecord::kNewNoteStoredSize, &at));
    if (made == nullptr) {
        return FALSE;
    }
    const BYTE voice = static_cast<BYTE>(at.voice);
    CRawNote* chord = nullptr;
    if (add != 0) {
        for (CBarItem* rec : target->LiveItems()) {
            if (rec->GetType() == kNoteItem && rec->GetVoice() == voice && rec->GetTime() == made->GetTime() &&
                static_cast<CRawNote*>(rec)->IsGrace() == made->IsGrace()) {
                chord = static_cast<CRawNote*>(rec);
                break;
            }
        }
    }
    CRawNote* entered = nullptr;
    if (chord != nullptr) {
        for (int h = 0; h < chord->GetHeadCount(); ++h) {
            if (chord->GetHeadLine(h) == at.line && chord->GetHeadKey(h) == made->GetHeadKey(0)) {
                // That head is there already.
                return TRUE;
            }
        }
        entered = target->AddHeads(chord, 1, made->GetHead(0));
    } else {
        entered = static_cast<CRawNote*>(target->InsertItem(made));
    }
    if (entered == nullptr) {
        return FALSE;
    }
    entered->Layout();
    target->RecalcTimes();
    target->RebuildTuplets(voice);
    if (GetPreferences().GetAutoBeam()) {
        target->AutoBeamVoice(voice);
    }
    target->UpdateAccidentals();
    // Automatic spacing would respace the measure here; the measures are spaced when their system is laid out.
    target->InvalidateItems();
    if (target != this) {
        SetContext();
    }
    return TRUE;
}

BOOL CTrkBar::EnterRest(CClickLocation* location)
{
    if (location == nullptr) {
        return FALSE;
    }
    SetContext();
    CClickLocation at = *location;
    at.voice &= 7;
    LooseRecord loose;
    auto* made = static_cast<CRest*>(loose.Build(kRestItem, NoteRecord::kNewRestStoredSize, &at));
    if (made == nullptr || InsertItem(made) == nullptr) {
        return FALSE;
    }
    location->time += made->GetDuration();
    RecalcTimes();
    InvalidateItems();
    return TRUE;
}

BOOL CTrkBar::InsertFromEvent(const CScoreCursor& cursor, CBarItem* item)
{
    if (item == nullptr) {
        return FALSE;
    }
    item->InitAt(static_cast<uint16_t>(cursor.voice & 7), static_cast<uint16_t>(std::max<int>(cursor.time, 0)),
                 cursor.position);
    CBarItem* copy = InsertItem(item);
    if (copy == nullptr) {
        return FALSE;
    }
    copy->SetFlags(static_cast<BYTE>(copy->GetFlags() | BarItemRecord::kPartSelected));
    return TRUE;
}
