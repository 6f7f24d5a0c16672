// The track measure's searches for the items linked to a note or rest.
#include <algorithm>
#include <cstdlib>

#include "draw/CurrentContext.h"
#include "items/CRawHead.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/OttavaRecord.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"

// Looks up the items that belong to a note or rest, and the notes that belong to an item, by
// walking the records of a track measure and comparing voice, position and, where heads matter,
// line and staff offset. An item is kept in the measure where it starts, so a search from its far
// end goes back through earlier measures, while one for its end note goes forward by the item's
// end bar count. The single-result searches leave the measure that held the match in
// Current().foundTrkBar; a failed search does not reset it, so test the returned pointer first.
// CollectAttached gathers several items at once, and ClearStaleLinks uses those lists to drop
// marks on a note that no item backs up.
template <class Match> CBarItem* CTrkBar::FindFirst(Match match)
{
    for (CBarItem* rec : LiveItems()) {
        if (match(rec)) {
            Current().foundTrkBar = this;
            return rec;
        }
    }
    return nullptr;
}

// With no score or document there is nothing to back up into, and that counts as success. Only a
// refused backup returns false, and the caller must then leave the measure unchanged.
bool CTrkBar::SaveBeforeChangeFromOutside()
{
    CScore* score = FindScore();
    CVesDoc* doc = score != nullptr ? score->GetDocument() : nullptr;
    if (doc == nullptr) {
        return true;
    }
    // Saving measures what it saved, which sets the context; the callers go on reading theirs.
    CContextScope context;
    return doc->BackupTrackBar(GetMeasure(), GetTrackIndex()) != FALSE;
}

// With end equal to 1 the note is the start of the tie or glissando; any other value makes it the
// end. The search covers this measure only, and continued says whether the item must run past the
// measure it starts in. It is not a pure lookup, since a match may have its pair identifier
// rewritten.
CTieType* CTrkBar::FindLinkedItem(CRawNote* note, int16_t head, BYTE type, int16_t end, bool continued)
{
    // The head index is checked before the head's bytes are read below, and item types other than
    // tie and glissando have no head to match.
    if (head < 0 || head >= note->GetHeadCount() || (type != kTieItem && type != kGlissandoItem)) {
        return nullptr;
    }
    const BYTE* entry = note->GetHead(head);
    const int16_t line = LoadI8(entry + HeadRecord::kLine);
    const int16_t staffOffset = note->GetHeadStaffOffset(head);
    // Only the low seven bits of the key byte identify the pair: a stored 188 (0xBC) gives 60
    // (0x3C).
    const BYTE pairId = LoadU8(entry + HeadRecord::kKey) & 0x7F;
    const uint16_t pos = note->GetPos();
    const BYTE voice = note->GetVoice();
    // A tie is first looked for among those whose pair identifier is the head's or not yet known.
    const int passes = type == kTieItem ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const bool strict = type == kTieItem && pass == 0;
        CBarItem* found = FindFirst([&](CBarItem* rec) {
            if (rec->GetType() != type || rec->GetVoice() != voice) {
                return false;
            }
            auto* span = static_cast<CTieType*>(rec);
            // For a head with identifier 60 the first pass takes ties holding 60 or 0 and passes
            // over one holding 62. The second pass would accept that one, so a tie whose
            // identifier no longer agrees is still found by its place.
            if (strict && span->GetPairId() != pairId && span->GetPairId() != 0) {
                return false;
            }
            if (end == 1) {
                return span->GetPos() == pos && span->GetStartLine() == line &&
                       span->GetStartStaffOffset() == staffOffset;
            }
            return span->GetEndPos() == pos && span->GetEndLine() == line && (span->GetEndBar() != 0) == continued;
        });
        if (found != nullptr) {
            auto* span = static_cast<CTieType*>(found);
            // The tie or glissando looked up from the note it ends on may lie in the measure before.
            if (span->GetPairId() != pairId && SaveBeforeChangeFromOutside()) {
                // The identifier is brought into line with the head, so the strict pass finds this
                // tie next time. If the backup fails the item is still returned, with its old
                // identifier.
                span->SetPairId(pairId);
            }
            return span;
        }
    }
    return nullptr;
}

// Where tuplets overlap, buffer order decides: last false gives the first one covering the note,
// last true the final one. A tuplet from 100 to 300 that ends in this measure covers a note at 200
// but not one at 400.
CTieType* CTrkBar::FindTuplet(CBarItem* note, bool last)
{
    const int pos = note->GetPos();
    const BYTE voice = note->GetVoice();
    CTieType* result = nullptr;
    for (CBarItem* rec : LiveItems()) {
        if (!rec->IsTuplet() || rec->GetVoice() != voice) {
            continue;
        }
        // A tuplet that runs on into a later measure covers the rest of this one.
        const bool covers = rec->GetPos() <= pos && (rec->GetEndBar() != 0 || pos <= rec->GetEndPos());
        if (covers) {
            result = static_cast<CTieType*>(rec);
            if (!last) {
                break;
            }
        }
    }
    if (result != nullptr) {
        Current().foundTrkBar = this;
    }
    return result;
}

// Starts just after the item in this measure and goes on through the later ones. For notes and
// rests, grace items lead only to grace items and normal ones to normal ones. The measure number
// is written only when something is found.
CBarItem* CTrkBar::FindNextOfType(CBarItem* item, int16_t* barOut)
{
    const BYTE type = item->GetType();
    const BYTE voice = item->GetVoice();
    const bool headed = item->IsNoteRestOrRaw();
    const bool grace = headed && static_cast<CRawHead*>(item)->IsGrace();
    int after = item->GetPos();
    // The following track measures of the track follow this one in its array, up to the last one.
    for (CTrkBar* bar = this; bar != nullptr; bar = static_cast<CTrkBar*>(bar->GetNext())) {
        CBarItem* found = bar->FindFirst([&](CBarItem* rec) {
            // The comparison is strict, so neither the item itself nor another at its position is
            // returned. The type test comes first and makes the cast to CRawHead valid, as the
            // record then has the same type as the item.
            return rec->GetType() == type && rec->GetVoice() == voice && rec->GetPos() > after &&
                   (!headed || static_cast<CRawHead*>(rec)->IsGrace() == grace);
        });
        if (found != nullptr) {
            *barOut = static_cast<int16_t>(bar->GetMeasure());
            return found;
        }
        // Later measures are searched from their beginning: the limit lies below zero, so an item
        // at position 0 passes the strict comparison.
        after = -32767;
    }
    return nullptr;
}

// The reach is lopsided, a quarter of the width to the left and the full width to the right. With
// width 40, a note at 100 answers for positions 90 to 140. The first such note in the buffer wins,
// even if a later one is closer; FindNearestNote compares distances instead.
CBarItem* CTrkBar::FindNoteNearPos(BYTE voice, int16_t pos, int16_t width)
{
    return FindFirst([&](CBarItem* rec) {
        const int itemPos = rec->GetPos();
        return rec->IsNoteOrRest() && rec->GetVoice() == voice && itemPos - width / 4 <= pos && pos <= itemPos + width;
    });
}

CBarItem* CTrkBar::FindItemAt(BYTE voice, uint16_t time, BYTE type)
{
    return FindFirst(
        [&](CBarItem* rec) { return rec->GetType() == type && rec->GetVoice() == voice && rec->GetTime() == time; });
}

CTrkBar* CTrkBar::GetLaterTrkBar(int count)
{
    CTrkBar* bar = this;
    for (int i = 0; i < count && bar != nullptr; ++i) {
        bar = static_cast<CTrkBar*>(bar->GetNext());
    }
    // A negative count never enters the loop and would otherwise return this measure. A count of 0
    // does return it, and one that runs past the last measure gives null.
    return count < 0 ? nullptr : bar;
}

namespace {

// Whether a head of a note carries a tie or glissando mark bit and lies on a line and staff.
int FindMarkedHead(CRawNote* note, int16_t line, int16_t staffOffset, BYTE bit)
{
    for (int h = 0; h < note->GetHeadCount(); ++h) {
        if (note->GetHeadLine(h) == line && note->GetHeadStaffOffset(h) == staffOffset &&
            (LoadU8(note->GetHead(h) + HeadRecord::kTies) & bit) != 0) {
            return h;
        }
    }
    return -1;
}

} // namespace

// The start is sought in this measure alone. A tuplet is matched by voice, position and staff
// only, while other items also need the note to carry their start mark.
CBarItem* CTrkBar::FindStartNote(CBarItem* item)
{
    const bool tuplet = item->IsTuplet();
    return FindFirst([&](CBarItem* rec) {
        return rec->IsNoteOrRest() && rec->GetVoice() == item->GetVoice() && rec->GetPos() == item->GetPos() &&
               rec->GetPartStaffOffset(0) == item->GetStartStaffOffset() &&
               (tuplet || item->HasStartMark(rec, 0) != FALSE);
    });
}

CBarItem* CTrkBar::FindEndNote(CBarItem* item)
{
    // The end bar counts measures onward from this one: 0 stays here, 2 goes two measures further.
    // The note returned may therefore lie in another measure's buffer.
    CTrkBar* bar = GetLaterTrkBar(item->GetEndBar());
    if (bar == nullptr) {
        return nullptr;
    }
    const bool tuplet = item->IsTuplet();
    return bar->FindFirst([&](CBarItem* rec) {
        return rec->IsNoteOrRest() && rec->GetVoice() == item->GetVoice() && rec->GetPos() == item->GetEndPos() &&
               rec->GetPartStaffOffset(0) == item->GetEndStaffOffset() && (tuplet || item->HasEndMark(rec, 0) != FALSE);
    });
}

// Ties and glissandos join single heads, so their note is found through the head on the right line
// and staff that carries the matching mark; other items go by the note as a whole. The head output
// is 0 both for those items and on failure, so only the returned note tells whether it means
// anything.
CBarItem* CTrkBar::FindOtherEnd(CBarItem* item, int16_t* head, bool start)
{
    if (head != nullptr) {
        *head = 0;
    }
    if (!item->IsTie() && !item->IsGlissando()) {
        return start ? FindStartNote(item) : FindEndNote(item);
    }
    auto* span = static_cast<CTieType*>(item);
    const bool tie = item->IsTie();
    const BYTE bit = start ? (tie ? HeadRecord::kTieStarts : HeadRecord::kGlissStarts)
                           : (tie ? HeadRecord::kTieEnds : HeadRecord::kGlissEnds);
    const int16_t line = start ? span->GetStartLine() : span->GetEndLine();
    const int16_t staffOffset = start ? span->GetStartStaffOffset() : span->GetEndStaffOffset();
    const uint16_t pos = start ? span->GetPos() : span->GetEndPos();
    CTrkBar* bar = start ? this : GetLaterTrkBar(span->GetEndBar());
    if (bar == nullptr) {
        return nullptr;
    }
    // Set by the matcher for each candidate note. FindFirst stops at the first match, so after a
    // hit this still holds the head of the note returned.
    int found = -1;
    CBarItem* note = bar->FindFirst([&](CBarItem* rec) {
        if (!rec->IsNote() || rec->GetVoice() != span->GetVoice() || rec->GetPos() != pos) {
            return false;
        }
        found = FindMarkedHead(static_cast<CRawNote*>(rec), line, staffOffset, bit);
        return found >= 0;
    });
    if (note != nullptr && head != nullptr) {
        *head = static_cast<int16_t>(found);
    }
    return note;
}

// A tie starting at this note is kept in this measure, so no other measure is searched.
CTieType* CTrkBar::FindTieFrom(CRawNote* note, int16_t head)
{
    return FindLinkedItem(note, head, kTieItem, 1, false);
}

CTieType* CTrkBar::FindGlissFrom(CRawNote* note, int16_t head)
{
    return FindLinkedItem(note, head, kGlissandoItem, 1, false);
}

// Ties that both start and end here are tried first, then those from the measure before that
// continue past its end.
CTieType* CTrkBar::FindTieTo(CRawNote* note, int16_t head)
{
    if (CTieType* tie = FindLinkedItem(note, head, kTieItem, 0, false)) {
        return tie;
    }
    CScore* score = FindScore();
    if (score == nullptr || GetMeasure() == 0) {
        return nullptr;
    }
    CTrkBar* previous = score->GetTrackBar(GetTrackIndex(), GetMeasure() - 1);
    // The call runs on the previous measure, so that is the one backed up if the pair identifier
    // changes, and the one recorded as holding the match.
    return previous != nullptr ? previous->FindLinkedItem(note, head, kTieItem, 0, true) : nullptr;
}

CTieType* CTrkBar::FindGlissTo(CRawNote* note, int16_t head)
{
    if (CTieType* gliss = FindLinkedItem(note, head, kGlissandoItem, 0, false)) {
        return gliss;
    }
    CScore* score = FindScore();
    if (score == nullptr || GetMeasure() == 0) {
        return nullptr;
    }
    CTrkBar* previous = score->GetTrackBar(GetTrackIndex(), GetMeasure() - 1);
    return previous != nullptr ? previous->FindLinkedItem(note, head, kGlissandoItem, 0, true) : nullptr;
}

// On equal distances the note earlier in the buffer stays: with notes at 100 and 140, position 120
// gives the one at 100. The result is null only when the voice has no live note or rest here.
CBarItem* CTrkBar::FindNearestNote(BYTE voice, int16_t pos)
{
    CBarItem* best = nullptr;
    int bestDistance = 0;
    for (CBarItem* rec = GetItemBuffer(); rec != nullptr && !rec->IsEndRecord(); rec = NextRecord(rec)) {
        if (rec->IsRemoved() || !rec->IsNoteOrRest() || rec->GetVoice() != voice) {
            continue;
        }
        const int distance = std::abs(static_cast<int>(rec->GetPos()) - pos);
        if (best == nullptr || distance < bestDistance) {
            best = rec;
            bestDistance = distance;
        }
    }
    if (best != nullptr) {
        Current().foundTrkBar = this;
    }
    return best;
}

// Partners share both the chain value and the vertical offset. The ottava passed in counts even
// when it is marked removed, while other removed ones do not, and it may itself be the match
// returned.
CBarItem* CTrkBar::FindOttavaPartner(CBarItem* ottava)
{
    const BYTE chain = LoadU8(ottava->Rec() + OttavaRecord::kChain);
    const int16_t offset = LoadI16(ottava->Rec() + OttavaRecord::kYOffset);
    for (CBarItem* rec = GetItemBuffer(); rec != nullptr && !rec->IsEndRecord(); rec = NextRecord(rec)) {
        if (rec->IsOttava() && (!rec->IsRemoved() || rec == ottava) &&
            LoadU8(rec->Rec() + OttavaRecord::kChain) == chain &&
            LoadI16(rec->Rec() + OttavaRecord::kYOffset) == offset) {
            Current().foundTrkBar = this;
            return rec;
        }
    }
    return nullptr;
}

namespace {

// Beam record fields read here: the primary segment's extent.
constexpr int kBeamSegments = 16;
constexpr int kBeamEndBar = kBeamSegments + 3;
constexpr int kBeamStartPos = kBeamSegments + 4;
constexpr int kBeamEndPos = kBeamSegments + 6;
// The fields above take up bytes 19 to 23 of the record, so a beam of at least 32 bytes, not
// counting its object word, can be read without running past its end.
constexpr int kBeamMinSize = kBeamSegments + 16;

bool IsNoteSpanner(const CBarItem* rec)
{
    return rec->IsSlur() || rec->IsBend() || rec->IsBarre() || rec->IsPedal() || rec->IsGroup();
}

} // namespace

// Appends to the list without clearing it and returns how many were added. Kind 0 takes spanners
// ending at the note from this and all earlier measures, kind 2 only those from this measure, kind
// 1 those starting at it, kind 4 the tuplets and kind 5 the beams covering it. Any other kind adds
// nothing.
int CTrkBar::CollectAttached(CBarItem* note, std::vector<CBarItem*>& items, int16_t kind)
{
    const size_t before = items.size();
    const BYTE voice = note->GetVoice();
    const int pos = note->GetPos();
    auto live = [voice](CBarItem* rec) { return !rec->IsRemoved() && rec->GetVoice() == voice; };
    if (kind == 1 || kind == 4 || kind == 5) {
        // Nothing here changes the buffer: its block is looked up once for the whole walk.
        const CItemBuffer buffer = Buffer();
        BYTE* data = buffer.GetData();
        for (uint32_t offset = 0; buffer.ContainsAt(data, offset);
             offset += static_cast<uint32_t>(RecordSize(data + offset))) {
            auto* rec = reinterpret_cast<CBarItem*>(data + offset);
            if (rec->IsEndRecord()) {
                break;
            }
            if (!live(rec)) {
                continue;
            }
            // Equal positions are not enough: the spanner must lead back to this very record, so
            // its staff and start mark are checked too.
            if (kind == 1 && IsNoteSpanner(rec) && FindStartNote(rec) == note) {
                items.push_back(rec);
            } else if (kind == 4 && rec->IsTuplet() && rec->GetPos() <= pos &&
                       (rec->GetEndBar() != 0 || pos <= rec->GetEndPos())) {
                items.push_back(rec);
            } else if (kind == 5 && rec->IsBeam() && rec->GetSize() - ItemRecord::kObjectWord >= kBeamMinSize) {
                const int start = LoadU16(rec->Rec() + kBeamStartPos);
                const int end = LoadU16(rec->Rec() + kBeamEndPos);
                if (start <= pos && (LoadU8(rec->Rec() + kBeamEndBar) != 0 || pos <= end)) {
                    items.push_back(rec);
                }
            }
        }
    } else if (kind == 0 || kind == 2) {
        // Spanners ending here may start in any earlier measure of the track.
        CScore* score = FindScore();
        const int measure = kind == 0 ? GetMeasure() : 0;
        for (int back = 0; back <= measure; ++back) {
            CTrkBar* bar =
                back == 0 ? this : (score != nullptr ? score->GetTrackBar(GetTrackIndex(), measure - back) : nullptr);
            if (bar == nullptr) {
                break;
            }
            for (CBarItem* rec = bar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
                 rec = bar->NextRecord(rec)) {
                // For a note in measure 5, the step with back at 2 reads measure 3 and keeps only
                // spanners whose end bar is 2. This comparison comes before FindEndNote, which
                // then walks forward from that same measure.
                if (live(rec) && IsNoteSpanner(rec) && rec->GetEndBar() == back && bar->FindEndNote(rec) == note) {
                    items.push_back(rec);
                }
            }
        }
    }
    return static_cast<int>(items.size() - before);
}

// Works in two stages: first it collects the items behind each mark the note carries, then it
// clears the marks for which none was found. It never adds a mark that is absent.
void CTrkBar::ClearStaleLinks(CBarItem* note)
{
    if (!note->IsNoteRestOrRaw()) {
        return;
    }
    auto* head = static_cast<CRawHead*>(note);
    std::vector<CBarItem*> ending;
    std::vector<CBarItem*> starting;
    std::vector<CBarItem*> tuplets;
    std::vector<CBarItem*> beams;
    // Only a link the note claims can be stale: the others are not looked for (the spanners ending here are
    // searched for back through every earlier measure, which made respacing a long track's measures quadratic).
    const BYTE shapeBefore = LoadU8(note->Rec() + NoteRecord::kShape);
    if (head->HasSlurEndMark() || head->HasSpanEndMark()) {
        CollectAttached(note, ending, 0);
    }
    if (head->HasSlurStartMark() || head->HasSpanStartMark()) {
        CollectAttached(note, starting, 1);
    }
    if (shapeBefore & NoteRecord::kInTuplet) {
        CollectAttached(note, tuplets, 4);
    }
    if (shapeBefore & NoteRecord::kBeamed) {
        CollectAttached(note, beams, 5);
    }
    // Slurs and other spanners come back in one list but have separate marks. If a pedal is the
    // only item found, the slur mark is cleared and the span mark stays.
    auto any = [](const std::vector<CBarItem*>& items, bool slur) {
        for (CBarItem* rec : items) {
            if (rec->IsSlur() == slur) {
                return true;
            }
        }
        return false;
    };
    if (head->HasSlurEndMark() && !any(ending, true)) {
        head->SetSlurEndMark(FALSE);
    }
    if (head->HasSlurStartMark() && !any(starting, true)) {
        head->SetSlurStartMark(FALSE);
    }
    if (head->HasSpanEndMark() && !any(ending, false)) {
        head->SetSpanEndMark(FALSE);
    }
    if (head->HasSpanStartMark() && !any(starting, false)) {
        head->SetSpanStartMark(FALSE);
    }
    BYTE* shape = note->Rec() + NoteRecord::kShape;
    // The list is also empty when the note never claimed a tuplet, and clearing the bit then
    // changes nothing. The byte is read afresh rather than taken from shapeBefore, so whatever the
    // calls above may have written to it is kept.
    if (tuplets.empty()) {
        StoreU8(shape, static_cast<BYTE>(LoadU8(shape) & ~NoteRecord::kInTuplet));
    }
    // A beam that began in an earlier measure is not in this one: its continuation flag keeps the note beamed.
    if (beams.empty() && !(LoadU8(shape) & NoteRecord::kBeamContinues)) {
        head->SetBeamed(FALSE);
    }
}
