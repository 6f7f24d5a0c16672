// The items attached to a note or rest, and the link flags that outlive them.

#include "items/CRawHead.h"
#include "items/NoteRecord.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

namespace {

bool IsSpanner(BYTE type)
{
    return type == kSlurItem || (type >= kBendItem && type <= kGroupItem);
}

// Whether a range item (tuplet, beam) starting at its position and ending at its end position, or in a later
// measure, holds a position.
bool Covers(CBarItem* rec, uint16_t pos)
{
    return rec->GetPos() <= pos && (rec->GetEndBar() != 0 || pos <= rec->GetEndPos());
}

} // namespace

std::vector<CBarItem*> CTrkBar::CollectAttached(CBarItem* note, int kind)
{
    std::vector<CBarItem*> found;
    if (note == nullptr || GetItemBuffer() == nullptr) {
        return found;
    }
    const uint16_t pos = note->GetPos();
    const BYTE voice = note->GetVoice();
    for (CBarItem* rec = GetItemBuffer(); rec != nullptr && !rec->IsEndRecord(); rec = NextRecord(rec)) {
        if (rec->IsRemoved() || rec->GetVoice() != voice || rec == note) {
            continue;
        }
        const BYTE type = rec->GetType();
        bool match = false;
        switch (kind) {
        case kSpannersEnding:
            match = IsSpanner(type) && rec->GetEndBar() == 0 && rec->GetEndPos() == pos;
            break;
        case kSpannersStarting:
            match = IsSpanner(type) && rec->GetPos() == pos;
            break;
        case kTuplets:
            match = type == kTupletItem && Covers(rec, pos);
            break;
        case kBeams:
            match = type == kBeamItem && Covers(rec, pos);
            break;
        default:
            break;
        }
        if (match) {
            found.push_back(rec);
        }
    }
    // Spanners that started in an earlier measure of the track and end here.
    CScore* score = kind == kSpannersEnding ? FindScore() : nullptr;
    const int measure = GetMeasure();
    for (int m = 0; score != nullptr && m < measure; ++m) {
        CTrkBar* earlier = score->GetTrackBar(GetTrackIndex(), m);
        if (earlier == nullptr || earlier->GetItemBuffer() == nullptr) {
            continue;
        }
        for (CBarItem* rec = earlier->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
             rec = earlier->NextRecord(rec)) {
            if (!rec->IsRemoved() && rec->GetVoice() == voice && IsSpanner(rec->GetType()) &&
                m + rec->GetEndBar() == measure && rec->GetEndPos() == pos) {
                found.push_back(rec);
            }
        }
    }
    return found;
}

void CTrkBar::ClearStaleLinks(CBarItem* note)
{
    if (note == nullptr || !note->IsNoteRestOrRaw()) {
        return;
    }
    auto* head = static_cast<CRawHead*>(note);
    bool slurEnds = false;
    bool spanEnds = false;
    for (CBarItem* rec : CollectAttached(note, kSpannersEnding)) {
        (rec->GetType() == kSlurItem ? slurEnds : spanEnds) = true;
    }
    bool slurStarts = false;
    bool spanStarts = false;
    for (CBarItem* rec : CollectAttached(note, kSpannersStarting)) {
        (rec->GetType() == kSlurItem ? slurStarts : spanStarts) = true;
    }
    if (!slurEnds && head->HasSlurEndMark()) {
        head->SetSlurEndMark(FALSE);
    }
    if (!slurStarts && head->HasSlurStartMark()) {
        head->SetSlurStartMark(FALSE);
    }
    if (!spanEnds && head->HasSpanEndMark()) {
        head->SetSpanEndMark(FALSE);
    }
    if (!spanStarts && head->HasSpanStartMark()) {
        head->SetSpanStartMark(FALSE);
    }
    BYTE* shape = head->Rec() + NoteRecord::kShape;
    if ((LoadU8(shape) & NoteRecord::kInTuplet) && CollectAttached(note, kTuplets).empty()) {
        StoreU8(shape, LoadU8(shape) & ~NoteRecord::kInTuplet);
    }
    // A beam that began in an earlier measure is not in this one: its continuation flag keeps the note beamed.
    if ((LoadU8(shape) & NoteRecord::kBeamed) && !(LoadU8(shape) & NoteRecord::kBeamContinues) &&
        CollectAttached(note, kBeams).empty()) {
        head->SetBeamed(FALSE);
    }
}
