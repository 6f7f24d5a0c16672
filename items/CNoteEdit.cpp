// The note's editing operations: everything attached to a note or one of its heads follows the edit.
#include <algorithm>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/BeamRecord.h"
#include "items/CBeam.h"
#include "items/CItemLinks.h"
#include "items/CNote.h"
#include "items/CNoteMark.h"
#include "items/CTieType.h"
#include "items/ItemShared.h"
#include "items/NoteRecord.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemEditing.h"
#include "score/ItemTypes.h"

namespace {

// Gives the whole byte as a snapshot, so callers can clear single bits with ClearHeadTie while
// they go on testing the bits the head started with.
BYTE HeadTies(CRawNote* note, int head)
{
    return LoadU8(note->GetHead(head) + HeadRecord::kTies);
}

void ClearHeadTie(CRawNote* note, int head, BYTE bit)
{
    note->SetHeadTies(head, static_cast<BYTE>(note->GetHeadTies(head) & ~bit));
}

// Spanners ending at (kind 0) or starting at (kind 1) the note, pedals, hairpins and barres left out.
std::vector<CBarItem*> MovableSpanners(CTrkBar* trkBar, CBarItem* note, int16_t kind)
{
    std::vector<CBarItem*> found = trkBar->CollectAttached(note, kind);
    // The callers cast what is left to CTieType and shift its lines, so the kinds whose lines do
    // not follow a note are dropped first.
    std::erase_if(found, [](CBarItem* item) { return item->IsPedal() || item->IsCresc() || item->IsBarre(); });
    return found;
}

// An item linked to the note may lie in an earlier measure than the note's, which the edit changing the note need
// not have saved: that measure is saved (in the document's current task) before the item changes.
void SaveHolder(CTrkBar* own, CTrkBar* holder)
{
    // The note's own measure is left to the edit in progress. A null holder means there is nothing
    // to save.
    if (holder == nullptr || holder == own) {
        return;
    }
    CScore* score = holder->FindScore();
    if (CVesDoc* doc = score != nullptr ? score->GetDocument() : nullptr) {
        doc->BackupTrackBar(holder->GetMeasure(), holder->GetTrackIndex());
    }
}

} // namespace

// Moves the note in time and takes along the ties, glissandos, lyrics and dynamics tied to its
// position. The base class changes the position last, so the searches here still run with the note
// at its old place. Without a current track measure only the note itself moves.
void CNote::MoveToPos(uint16_t pos)
{
    CTrkBar* trkBar = Current().trkBar;
    if (trkBar != nullptr && trkBar->GetItemBuffer() != nullptr) {
        const uint16_t old = GetPos();
        for (int h = 0; h < GetHeadCount(); ++h) {
            const BYTE ties = HeadTies(this, h);
            // Each row joins a tie bit, the search for its span and which end of the span sits on
            // this note. A span ending here gets a new end position, one starting here a new start
            // position.
            const struct {
                BYTE bit;
                CTieType* (CTrkBar::*find)(CRawNote*, int16_t);
                bool end;
            } ends[] = { { HeadRecord::kTieEnds, &CTrkBar::FindTieTo, true },
                         { HeadRecord::kTieStarts, &CTrkBar::FindTieFrom, false },
                         { HeadRecord::kGlissEnds, &CTrkBar::FindGlissTo, true },
                         { HeadRecord::kGlissStarts, &CTrkBar::FindGlissFrom, false } };
            for (const auto& e : ends) {
                if ((ties & e.bit) == 0) {
                    continue;
                }
                // The search also leaves the measure holding the span in Current().foundTrkBar,
                // which has to be read before another search replaces it.
                CTieType* span = (trkBar->*e.find)(this, static_cast<int16_t>(h));
                if (span == nullptr) {
                    // The bit is set but no span answers to it, so the mark is stale and is
                    // dropped.
                    ClearHeadTie(this, h, e.bit);
                } else if (e.end) {
                    SaveHolder(trkBar, Current().foundTrkBar);
                    span->SetEndPos(pos);
                } else {
                    span->SetPos(pos);
                }
            }
        }
        // Lyrics and dynamics hold no reference to the note. They belong to it by sharing its
        // voice and position, so they are matched against the old position and would be left
        // behind if it changed first.
        for (CBarItem* rec : trkBar->LiveItems()) {
            if ((rec->GetType() == kLyricItem || rec->GetType() == kDynamicItem) && rec->GetVoice() == GetVoice() &&
                rec->GetPos() == old) {
                rec->SetPos(pos);
            }
        }
    }
    CRawHead::MoveToPos(pos);
}

// Shifts one head by delta staff lines along with what hangs on it. Ties and glissandos follow
// their own head, while the beam, spanners and tuplets follow head 0 only, so shifting a chord
// head by head moves them once. With spanners false, those ending here stay and those starting
// here still move. A head index out of range does nothing.
void CNote::ShiftLine(int16_t i, int16_t delta, bool spanners)
{
    if (i < 0 || i >= GetHeadCount()) {
        return;
    }
    CTrkBar* trkBar = Current().trkBar;
    if (trkBar != nullptr && trkBar->GetItemBuffer() != nullptr) {
        if (i == 0 && (LoadU8(Rec() + NoteRecord::kShape) & NoteRecord::kBeamed) != 0) {
            for (CBarItem* item : trkBar->CollectAttached(this, CTrkBar::kBeams)) {
                auto* beam = static_cast<CBeam*>(item);
                // Only a note at either end of the beam moves a beam line; one in the middle
                // changes neither. A beam with a staff offset keeps its lines but is still
                // regrouped below.
                if (!beam->HasStaffOffset()) {
                    if (beam->GetPos() == GetPos()) {
                        beam->SetStartLine(static_cast<int16_t>(beam->GetStartLine() + delta));
                    } else if (beam->GetEndPos() == GetPos()) {
                        beam->SetEndLine(static_cast<int16_t>(beam->GetEndLine() + delta));
                    }
                }
                beam->MarkRegroup();
                const BYTE flags = beam->GetBeamFlags();
                // The flag is worked out again from both staff offsets: equal offsets set it,
                // different ones clear it, and the other flags stay.
                beam->SetBeamFlags(static_cast<BYTE>(beam->GetStartStaffOffset() == beam->GetEndStaffOffset()
                                                         ? flags | BeamRecord::kOneStaff
                                                         : flags & ~BeamRecord::kOneStaff));
            }
        }
        // Read before the base class shifts the head, so this is the old line, the one a tie still
        // in step with the head starts on.
        const int16_t line = GetHeadLine(i);
        const BYTE ties = HeadTies(this, i);
        if (ties & HeadRecord::kTieStarts) {
            CTieType* tie = trkBar->FindTieFrom(this, i);
            if (tie == nullptr) {
                ClearHeadTie(this, i, HeadRecord::kTieStarts);
            } else if (tie->GetStartLine() == line) {
                tie->SetPairId(static_cast<BYTE>(GetHeadKey(i) & 0x7F));
                tie->SetStartLine(static_cast<int16_t>(tie->GetStartLine() + delta));
                tie->SetEndLine(static_cast<int16_t>(tie->GetEndLine() + delta));
            }
        }
        if (ties & HeadRecord::kGlissStarts) {
            if (CTieType* gliss = trkBar->FindGlissFrom(this, i)) {
                // Unlike a tie, a glissando joins two independent lines, so only the end at this
                // head moves.
                gliss->SetStartLine(static_cast<int16_t>(gliss->GetStartLine() + delta));
            } else {
                ClearHeadTie(this, i, HeadRecord::kGlissStarts);
            }
        }
        if (ties & HeadRecord::kGlissEnds) {
            if (CTieType* gliss = trkBar->FindGlissTo(this, i)) {
                SaveHolder(trkBar, Current().foundTrkBar);
                gliss->SetPairId(static_cast<BYTE>(GetHeadKey(i) & 0x7F));
                gliss->SetEndLine(static_cast<int16_t>(gliss->GetEndLine() + delta));
            } else {
                ClearHeadTie(this, i, HeadRecord::kGlissEnds);
            }
        }
        if (i == 0) {
            // Spanners ending here are looked for back through every earlier measure of the track.
            const std::vector<CBarItem*> ending =
                spanners ? MovableSpanners(trkBar, this, CTrkBar::kSpannersEnding) : std::vector<CBarItem*> {};
            for (CBarItem* span : ending) {
                // The end bar counts measures from the one holding the spanner to the one where it
                // ends. For a note in measure 7 and an end bar of 2, the holder is measure 5,
                // which is saved before its end line changes. Zero means the spanner lies in the
                // note's own measure.
                if (span->GetEndBar() > 0 && trkBar->GetMeasure() >= span->GetEndBar()) {
                    if (CScore* score = trkBar->FindScore()) {
                        SaveHolder(trkBar, score->GetTrackBar(trkBar->GetTrackIndex(),
                                                              trkBar->GetMeasure() - span->GetEndBar()));
                    }
                }
                auto* two = static_cast<CTieType*>(span);
                two->SetEndLine(static_cast<int16_t>(two->GetEndLine() + delta));
            }
            for (CBarItem* span : MovableSpanners(trkBar, this, CTrkBar::kSpannersStarting)) {
                auto* two = static_cast<CTieType*>(span);
                two->SetStartLine(static_cast<int16_t>(two->GetStartLine() + delta));
            }
            for (CBarItem* tuplet : trkBar->CollectAttached(this, CTrkBar::kTuplets)) {
                // A tuplet has no line to shift here; it is only marked to be laid out again
                // around the moved note.
                tuplet->SetKindByte(tuplet->GetKindByte() | NoteRecord::kNeedsLayout);
            }
        }
    }
    // Comes last because the steps above compare with the head's old line.
    CRawNote::ShiftLine(i, delta);
}

// Takes one head off the note after removing the ties and glissandos joined to it. If it is the
// only head, the spanners go too and tuplets are checked for being empty. All this applies only
// when the current measure holds this record; otherwise just the head is removed.
void CNote::RemoveHead(int16_t i)
{
    if (i < 0 || i >= GetHeadCount()) {
        return;
    }
    CTrkBar* trkBar = Current().trkBar;
    if (trkBar != nullptr && trkBar->GetItemBuffer() != nullptr && trkBar->HoldsRecord(this)) {
        SetStemLength(0);
        // The tie bits are read once here, since the blocks below clear them one after another.
        // Each bit is cleared whether or not its span was found.
        const BYTE ties = HeadTies(this, i);
        if (ties & HeadRecord::kTieStarts) {
            if (CTieType* tie = trkBar->FindTieFrom(this, i)) {
                tie->Delete();
            }
            ClearHeadTie(this, i, HeadRecord::kTieStarts);
        }
        if (ties & HeadRecord::kTieEnds) {
            if (CTieType* tie = trkBar->FindTieTo(this, i)) {
                // A tie from the measure before is deleted there: it clears its start note's mark in that measure.
                CTrkBar* holder = Current().foundTrkBar;
                // The holding measure is saved first and then made current, so that Delete works
                // on the measure where the tie's record lies.
                CContextScope context;
                if (holder != nullptr && holder != trkBar) {
                    SaveHolder(trkBar, holder);
                    holder->SetContext();
                }
                tie->Delete();
            }
            ClearHeadTie(this, i, HeadRecord::kTieEnds);
            // The trill that ran on through the tie ends with it.
            BYTE* link = Rec() + NoteRecord::kNoteLink;
            // The high four bits hold the trill rate written by SetTrill and the low four
            // something else that must survive: 0x35 becomes 0x05.
            StoreU8(link, LoadU8(link) & 0x0F);
        }
        if (LoadU8(Rec() + NoteRecord::kShape) & NoteRecord::kBeamed) {
            for (CBarItem* item : trkBar->CollectAttached(this, CTrkBar::kBeams)) {
                auto* beam = static_cast<CBeam*>(item);
                // A tremolo beam goes when a head is removed from one of its notes, even if other
                // heads remain. An ordinary beam stays and is only regrouped.
                if (beam->IsTremolo()) {
                    beam->Delete();
                } else {
                    beam->MarkRegroup();
                }
            }
        }
        if (ties & HeadRecord::kGlissEnds) {
            if (CTieType* gliss = trkBar->FindGlissTo(this, i)) {
                gliss->Delete();
            }
            ClearHeadTie(this, i, HeadRecord::kGlissEnds);
        }
        if (ties & HeadRecord::kGlissStarts) {
            if (CTieType* gliss = trkBar->FindGlissFrom(this, i)) {
                gliss->Delete();
            }
            ClearHeadTie(this, i, HeadRecord::kGlissStarts);
        }
        // With its last head the note itself disappears, so spanners at both ends are deleted
        // without the filter of MovableSpanners: pedals, hairpins and barres go as well.
        if (GetHeadCount() == 1) {
            for (int16_t kind : { CTrkBar::kSpannersEnding, CTrkBar::kSpannersStarting }) {
                for (CBarItem* span : trkBar->CollectAttached(this, kind)) {
                    span->Delete();
                }
            }
            // Collected while the note still counts as present, before the flag below hides it.
            const std::vector<CBarItem*> tuplets = trkBar->CollectAttached(this, CTrkBar::kTuplets);
            // Asked with the note gone: a tuplet that then holds no note goes too.
            const BYTE flags = GetFlags();
            SetFlags(flags | BarItemRecord::kRemoved);
            for (CBarItem* tuplet : tuplets) {
                tuplet->SetKindByte(tuplet->GetKindByte() | NoteRecord::kNeedsLayout);
                static_cast<CTieType*>(tuplet)->RemoveIfEmpty(TRUE);
            }
            // The flag was only set for the question above. The real removal is left to the base
            // class call at the end.
            SetFlags(flags);
            trkBar->ClearStaleLinks(this);
        }
    }
    CRawNote::RemoveHead(i);
}

void CNote::CycleDots()
{
    // The dots have to change first, as the duration read below depends on them.
    CRawHead::CycleDots();
    // A whole-measure value lasts its own measure, which need not be the current one.
    if (CTrkBar* own = HoldingTrkBar(this)) {
        own->SetContext();
    }
    const auto length = static_cast<int32_t>(GetDuration());
    for (int h = 0; h < GetHeadCount(); ++h) {
        // Every head gets the note's new full duration, replacing whatever play length it had.
        StoreI32(GetHead(h) + HeadRecord::kPlayLength, length);
    }
    Layout();
}

// Adds a mark and gives a new trill its starting interval and rate. The caller must go on with the
// returned head, since the record can move as it grows. A null mark or a note already full of
// marks changes nothing and gives back this note.
CRawHead* CNote::AddMark(const BYTE* mark)
{
    if (mark == nullptr || GetMarkCount() >= NoteRecord::kMaxMarks) {
        return this;
    }
    // The mark may lie in this very record, which moves as it grows.
    const int code = LoadU8(mark + MarkRecord::kCode);
    CRawHead* result = CRawHead::AddMark(mark);
    if (result != nullptr && result->GetType() == kNoteItem &&
        (code == CNoteMark::kMajorTrill || code == CNoteMark::kMinorTrill)) {
        auto* note = static_cast<CNote*>(result);
        // Read from the returned note, as this may no longer point at the record.
        const int value = note->GetValueCode();
        // A major trill starts with a fixed interval of 1. A minor one passes 0, which makes
        // SetTrill work the interval out for each head. The rate is 3 for value codes up to 5,
        // then grows with the code: 6 gives 4 and 7 gives 5.
        note->SetTrill(static_cast<int16_t>(code == CNoteMark::kMajorTrill ? 1 : 0),
                       static_cast<int16_t>(value <= 5 ? 3 : value - 2), false);
    }
    return result;
}

// Scales the selected heads. The note as a whole takes the percentage only when no head was left
// out, and otherwise goes back to 100. Heads store the value in one byte, so percent must stay
// within 0 to 255: 300 would be kept as 44.
void CNote::SetScale(int16_t percent)
{
    bool all = true;
    for (int h = 0; h < GetHeadCount(); ++h) {
        if (IsHeadSelected(h)) {
            SetHeadScale(h, static_cast<BYTE>(percent));
        } else {
            all = false;
        }
    }
    CScoreItem::SetScale(all ? percent : 100);
}

// Opens the trill settings when the last hit was on a trill mark of this note. The hit part is
// then an index into the marks, so it is checked against their count before the mark is read.
void CNote::Edit()
{
    const HitState& hit = GetHitState();
    if (hit.tool != PaletteTool::kOrnaments || hit.part < 0 || hit.part >= GetMarkCount()) {
        return;
    }
    const int code = LoadU8(GetMark(hit.part) + MarkRecord::kCode);
    if (code != CNoteMark::kMajorTrill && code != CNoteMark::kMinorTrill) {
        return;
    }
    // The heads of a chord may hold different intervals, so a chord starts from 0. If that is
    // accepted, SetTrill works out each head's interval separately.
    int16_t interval = GetHeadCount() == 1 ? GetTrillInterval(0) : 0;
    int16_t rate = GetTrillRate();
    int16_t auxiliaryFirst = (GetNoteFlags() & NoteRecord::kTrillFromUpper) != 0 ? 1 : 0;
    // The three values are passed by reference and come back changed. When the answer is false the
    // note stays as it was.
    if (AskTrill(interval, rate, auxiliaryFirst)) {
        SetTrill(interval, rate, auxiliaryFirst != 0);
        Invalidate();
    }
}

int16_t CNote::GetTrillInterval(int head) const
{
    const int bits = LoadU8(GetHead(head) + HeadRecord::kTrill) & HeadRecord::kTrillIntervalMask;
    // The interval is a five-bit signed number from -16 to 15: 15 stays 15, 16 reads as -16 and 31
    // as -1.
    return static_cast<int16_t>(bits >= 16 ? bits - 32 : bits);
}

// Writes the trill into this note and then into each note tied on after it, so a trill sounds
// through the whole tie. Only the tie bits of head 0 decide whether the chain goes on.
void CNote::SetTrill(int16_t interval, int16_t rate, bool auxiliaryFirst)
{
    CTrkBar* trkBar = Current().trkBar;
    CNote* note = this;
    // The limit ends the walk even if the links between notes should lead back to one already
    // visited.
    for (int guard = 0; note != nullptr && guard < 4096; ++guard) {
        BYTE* link = note->Rec() + NoteRecord::kNoteLink;
        // The rate goes into the high four bits and the low four are kept: rate 5 turns 0x23 into
        // 0x53.
        StoreU8(link, static_cast<BYTE>((LoadU8(link) & 0x0F) | ((rate & 0x0F) << 4)));
        BYTE* flags = note->Rec() + NoteRecord::kNoteFlags;
        StoreU8(flags, static_cast<BYTE>(auxiliaryFirst ? LoadU8(flags) | NoteRecord::kTrillFromUpper
                                                        : LoadU8(flags) & ~NoteRecord::kTrillFromUpper));
        int16_t clef = 0;
        int16_t key = 0;
        CTrack* track = trkBar != nullptr ? trkBar->GetTrack() : nullptr;
        if (trkBar != nullptr) {
            // Asked again for each note, since the clef or key may change between two tied notes.
            trkBar->GetClefAndKeyInForce(note->GetPos(), &clef, &key);
        }
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            int value = interval;
            // Zero means the next staff position above in the clef and key in force. A head of key
            // 64 with 65 above it gets 1. Without a track the head's own key stands in and the
            // result stays 0.
            if (interval == 0) {
                const int above = track != nullptr ? track->StaffPosToPitch(note->GetHeadLine(h) + 1, clef, key)
                                                   : note->GetHeadKey(h);
                value = above - note->GetHeadKey(h);
            }
            BYTE* trill = note->GetHead(h) + HeadRecord::kTrill;
            // The mask wraps a negative interval into the field, so -1 is stored as 31 and
            // GetTrillInterval gives -1 back. The other bits of the byte are kept.
            StoreU8(trill, static_cast<BYTE>((LoadU8(trill) & ~HeadRecord::kTrillIntervalMask) |
                                             (value & HeadRecord::kTrillIntervalMask)));
        }
        if (trkBar == nullptr || note->GetHeadCount() == 0 || (HeadTies(note, 0) & HeadRecord::kTieStarts) == 0) {
            break;
        }
        int16_t bar = 0;
        CBarItem* next = trkBar->FindNextOfType(note, &bar);
        if (next == nullptr || next->GetType() != kNoteItem) {
            break;
        }
        auto* following = static_cast<CNote*>(next);
        // The next note must also be marked as ending a tie; a start mark alone does not carry the
        // trill on.
        if (following->GetHeadCount() == 0 || (HeadTies(following, 0) & HeadRecord::kTieEnds) == 0) {
            break;
        }
        if (CScore* score = trkBar->FindScore(); score != nullptr && bar != trkBar->GetMeasure()) {
            // From here the walk works in the following note's measure, so its clef, key and next
            // neighbour are looked up there.
            trkBar = score->GetTrackBar(trkBar->GetTrackIndex(), bar);
            // The trill runs on through the tie into a measure the edit need not have saved: saved before it
            // changes, so that Undo gives the tied note back without the trill.
            if (CVesDoc* doc = score->GetDocument()) {
                doc->BackupTrackBar(bar, trkBar->GetTrackIndex());
            }
        }
        note = following;
    }
}

// Collects the items attached to the note for callers that redraw them or work out a measure
// range. The head argument narrows only ties and glissandos; beams, spanners, tuplets, lyrics and
// dynamics are listed in any case. The hit state is put back at the end, so asking does not change
// it for the caller.
void CNote::GetLinks(CItemLinks& links, int16_t head, bool endingHere)
{
    CTrkBar* trkBar = Current().trkBar;
    if (trkBar == nullptr || trkBar->GetItemBuffer() == nullptr) {
        return;
    }
    const HitState saved = GetHitState();
    // Each link is filed under the track measure holding it: a beam or tie may lie in an earlier measure, and the
    // ranges edits save are worked out from these.
    if (LoadU8(Rec() + NoteRecord::kShape) & NoteRecord::kBeamed) {
        if (CBarItem* beam = trkBar->FindBeam(this)) {
            CTrkBar* beamBar = Current().foundTrkBar;
            links.Add(CItemLinks::kBeam, beam, 0, beamBar);
            if (static_cast<CBeam*>(beam)->IsTremolo()) {
                // The tremolo's other beam is the one found while the first is out of the way.
                const BYTE flags = beam->GetFlags();
                beam->SetFlags(flags | BarItemRecord::kRemoved);
                CBarItem* second = trkBar->FindBeam(this);
                beam->SetFlags(flags);
                // The second search has replaced foundTrkBar, so this is the second beam's
                // measure; the first one's was kept in beamBar.
                links.Add(CItemLinks::kBeam, second, 0, Current().foundTrkBar);
            }
        }
    }
    const int16_t ending = endingHere ? CTrkBar::kSpannersEndingHere : CTrkBar::kSpannersEnding;
    for (int16_t kind : { ending, static_cast<int16_t>(CTrkBar::kSpannersStarting) }) {
        for (CBarItem* span : trkBar->CollectAttached(this, kind)) {
            links.Add(CItemLinks::kSpanner, span, 0, trkBar);
        }
    }
    if (LoadU8(Rec() + NoteRecord::kShape) & NoteRecord::kInTuplet) {
        for (CBarItem* rec : trkBar->LiveItems()) {
            // A tuplet counts when it starts at or before the note and either runs into a later
            // measure or ends at or after it. One from 0 to 480 takes in a note at 240 but not one
            // at 500.
            if (rec->GetType() == kTupletItem && rec->GetVoice() == GetVoice() && rec->GetPos() <= GetPos() &&
                (rec->GetEndBar() != 0 || rec->GetEndPos() >= GetPos())) {
                links.Add(CItemLinks::kTuplet, rec, 0, trkBar);
            }
        }
    }
    for (int h = 0; h < GetHeadCount(); ++h) {
        if (head != kAllHeads && head != h) {
            continue;
        }
        const BYTE ties = HeadTies(this, h);
        const struct {
            BYTE bit;
            CTieType* (CTrkBar::*find)(CRawNote*, int16_t);
            int16_t kind;
        } ends[] = { { HeadRecord::kTieEnds, &CTrkBar::FindTieTo, CItemLinks::kTie },
                     { HeadRecord::kTieStarts, &CTrkBar::FindTieFrom, CItemLinks::kTie },
                     { HeadRecord::kGlissEnds, &CTrkBar::FindGlissTo, CItemLinks::kGlissando },
                     { HeadRecord::kGlissStarts, &CTrkBar::FindGlissFrom, CItemLinks::kGlissando } };
        for (const auto& e : ends) {
            if ((ties & e.bit) == 0) {
                continue;
            }
            if (CTieType* span = (trkBar->*e.find)(this, static_cast<int16_t>(h))) {
                links.Add(e.kind, span, static_cast<int16_t>(h), Current().foundTrkBar);
            } else if (!IsHeadSelected(h)) {
                // A mark with no span behind it is dropped, but only on a head that is not
                // selected.
                ClearHeadTie(this, h, e.bit);
            }
        }
    }
    for (CBarItem* rec : trkBar->LiveItems()) {
        if (rec->GetVoice() == GetVoice() && rec->GetPos() == GetPos()) {
            if (rec->GetType() == kLyricItem) {
                links.Add(CItemLinks::kLyric, rec, 0, trkBar);
            } else if (rec->GetType() == kDynamicItem) {
                links.Add(CItemLinks::kDynamic, rec, 0, trkBar);
            }
        }
    }
    GetHitState() = saved;
}

// Redraws what is attached to the note. Each item is invalidated with its holding measure as the
// current one, and the measure that was current at the start is restored afterwards.
void CNote::InvalidateLinks()
{
    CTrkBar* own = Current().trkBar;
    CItemLinks links;
    GetLinks(links, kAllHeads);
    for (const CItemLinks::Link& link : links.GetLinks()) {
        if (link.trkBar != nullptr) {
            link.trkBar->SetContext();
        }
        link.item->Invalidate();
    }
    if (own != nullptr) {
        own->SetContext();
    }
}

// Widens the base class range to take in the measures of everything linked to the note. GetLinks
// works from the current track measure and not from the trkBar given here, so the two should
// agree.
void CNote::GetBarRange(int16_t* first, int16_t* last, CTrkBar* trkBar)
{
    CBarItem::GetBarRange(first, last, trkBar);
    if (trkBar == nullptr || first == nullptr || last == nullptr) {
        return;
    }
    const HitState saved = GetHitState();
    CItemLinks links;
    GetLinks(links, kAllHeads);
    for (const CItemLinks::Link& link : links.GetLinks()) {
        // A tie held in measure 4 with an end bar of 1 stretches a range of 5 to 5 into 4 to 5. A
        // negative end bar counts as 0, so it cannot pull the end back.
        const int bar = link.trkBar != nullptr ? link.trkBar->GetMeasure() : trkBar->GetMeasure();
        *first = static_cast<int16_t>(std::min<int>(*first, bar));
        *last = static_cast<int16_t>(std::max<int>(*last, bar + std::max<int>(link.item->GetEndBar(), 0)));
    }
    GetHitState() = saved;
}
