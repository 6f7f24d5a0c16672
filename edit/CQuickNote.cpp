/*
 * Turns a click into a note or rest as one undoable edit. EnterFromSettings fills the click's
 * location from the current tool and hands it to EnterAt, which backs up the track measure, works
 * out the pitch on a temporary note and lets the measure enter the item from the location. The
 * location thus carries results as well as input: pitch and accidental are written back into it on
 * the way. If the entry fails, the edit is undone.
 */
#include "edit/CQuickNote.h"

#include <algorithm>
#include <cstring>

#include "draw/CurrentContext.h"
#include "foundation/CurrentTool.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "items/NoteDurations.h"
#include "items/NoteRecord.h"
#include "score/CClickLocation.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreItem.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemFactory.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"

namespace {

constexpr BYTE kQuickNoteLocationPitchFixed = 0x08;
constexpr BYTE kQuickNoteLocationGrace = 0x80;

} // namespace

// Changes the measure as well as the note, since it may delete a rest; a caller that wants to take
// this back must have backed the measure up beforehand.
bool CQuickNote::TakePitchFromMeasure(CTrkBar* trkBar, CRawNote* note, uint16_t position)
{
    CTrack* track = trkBar != nullptr ? trkBar->GetTrack() : nullptr;
    if (track == nullptr || note == nullptr || track->IsTablature()) {
        return false;
    }
    int16_t clef = 0;
    int16_t key = 0;
    trkBar->GetClefAndKeyInForce(note->GetPos(), &clef, &key);
    const int line = note->GetPartLine(0);
    note->SetHeadKey(0, track->StaffPosToPitch(line, clef, key));
    CBarItem* lastRest = nullptr;
    CRawNote* lastNote = nullptr;
    for (CBarItem* rec : trkBar->LiveItems()) {
        // Only the note's own voice counts. The rest kept is the last one listed, wherever it
        // stands; the note is the last one listed before the position.
        if (rec->GetVoice() != note->GetVoice()) {
            continue;
        }
        if (rec->GetType() == kRestItem) {
            lastRest = rec;
        } else if (rec->GetType() == kNoteItem && rec->GetPos() < position) {
            lastNote = static_cast<CRawNote*>(rec);
        }
    }
    bool restDeleted = false;
    // A rest at time 0 with value code 0 stays if another rest of the voice follows it in the
    // list.
    if (lastRest != nullptr && lastRest->GetTime() == 0 && static_cast<CRest*>(lastRest)->GetValueCode() == 0) {
        lastRest->Delete();
        restDeleted = true;
    }
    if (GetPreferences().GetDragChromatically() && lastNote != nullptr) {
        for (int h = 0; h < lastNote->GetHeadCount(); ++h) {
            // The earlier note's pitch replaces the one from clef and key, so an alteration on
            // this line carries on.
            if (lastNote->GetHeadLine(h) == line) {
                note->SetHeadAccidentalCode(0, lastNote->GetHeadAccidental(h));
                note->SetHeadKey(0, lastNote->GetHeadKey(h));
                break;
            }
        }
    }
    // The head shape depends on the pitch, so it is chosen once the pitch is final.
    if (track->IsPercussion()) {
        note->SetHeadShape(0, static_cast<int16_t>(track->GetHeadForPitch(note->GetHeadKey(0), -1)));
    }
    return restDeleted;
}

BOOL CQuickNote::EnterFromSettings(CVesDoc* doc, const CScoreCursor& place, CClickLocation* location)
{
    if (location == nullptr) {
        return FALSE;
    }
    const CurrentToolRecord& tool = CurrentTool();
    location->dots = tool.dots;
    // Both flags are cleared first, so a location used before does not carry old ones along.
    location->flags = static_cast<BYTE>((location->flags & ~(kQuickNoteLocationGrace | kQuickNoteLocationPitchFixed)) |
                                        (tool.grace != 0 ? kQuickNoteLocationGrace : 0));
    // Negative settings become 0 here; a plain cast would turn -1 into 65535.
    location->tupletCount = static_cast<uint16_t>(std::max<int>(tool.tupletNumber, 0));
    location->tupletNormal = static_cast<uint16_t>(std::max<int>(tool.tupletBase, 0));
    location->playLength = static_cast<int16_t>(std::clamp<int32_t>(
        DurationToTicks(tool.noteValue, tool.dots, tool.tupletNumber, tool.tupletBase), INT16_MIN, INT16_MAX));
    // A rest reads its code as the value field less the rests' base, which the setting already holds.
    location->noteValue = static_cast<uint16_t>(std::max<int>(tool.noteValue, 0));
    location->accidental = 0;
    return EnterAt(doc, place, location, tool.entryMode == kToolNotes);
}

BOOL CQuickNote::EnterAt(CVesDoc* doc, const CScoreCursor& place, CClickLocation* location, bool note)
{
    if (doc == nullptr || location == nullptr) {
        return FALSE;
    }
    Init(doc, kUndoName);
    CScore* score = GetScore();
    if (score == nullptr || place.track < 0 || place.track >= score->GetTrackCount() || place.bar < 0 ||
        place.bar >= score->GetBarCount()) {
        return FALSE;
    }
    CTrkBar* trkBar = score->GetTrackBar(place.track, place.bar);
    // The backup has to come before the first change, because a failed entry is taken back with
    // Undo.
    if (!BackupTrackBar(place.track, place.bar)) {
        return FALSE;
    }
    trkBar->SetContext();
    const CStaff* staff = Current().staff;
    const int space = staff != nullptr ? staff->GetSpace() : 0;
    // The area to redraw is measured before the entry alters the measure, with six staff spaces
    // added above and below.
    CRect area;
    if (location->item != nullptr) {
        location->item->GetRect(&area);
        area.InflateRect(8, 6 * space);
    } else {
        // A click between items: the measure's own area.
        trkBar->GetRect(&area);
        area.InflateRect(8, 6 * space);
    }
    BOOL entered = FALSE;
    if (!note) {
        entered = trkBar->EnterRest(location);
    } else {
        // The note in this stack buffer only serves to find the pitch, accidental and sound;
        // EnterNote gets the location, not this object.
        alignas(8) BYTE buffer[NoteRecord::kNewNoteStoredSize + ItemRecord::kObjectWord + 16] {};
        StoreI16(StoredPart(buffer) + ItemRecord::kSize,
                 static_cast<int16_t>(NoteRecord::kNewNoteStoredSize + ItemRecord::kObjectWord));
        auto* made = static_cast<CNote*>(CreateItem(kNoteItem, buffer));
        if (made != nullptr) {
            made->InitAtLocation(location);
            TakePitchFromMeasure(trkBar, made, location->position);
            // Played before the entry, and so even when the entry then fails.
            if (GetPreferences().GetPlayNotes() && trkBar->GetTrack() != nullptr &&
                !trkBar->GetTrack()->IsTablature()) {
                trkBar->GetTrack()->PlayNote(made->GetHeadKey(0), LoadU8(made->GetHead(0) + HeadRecord::kVelocity),
                                             made->GetVoice(), true);
            }
            location->pitch = made->GetHeadKey(0);
            location->accidental = static_cast<uint16_t>(made->GetHeadAccidental(0));
            if (staff != nullptr) {
                const int32_t y = staff->StaffPosToY(location->line);
                // The clicked line may lie outside the area, which is therefore widened to take in
                // one space either side of it.
                area.top = std::min(area.top, y - space);
                area.bottom = std::max(area.bottom, y + space);
            }
            entered = trkBar->EnterNote(location, 1, 0);
        }
    }
    if (!entered) {
        // The measure goes back to what it was, a whole-measure rest taken away for the note included.
        Undo();
        SetChanged(false);
        return FALSE;
    }
    SetChanged(true);
    AddPageRect(area, trkBar->GetPageIndex());
    UpdateViews();
    return TRUE;
}
