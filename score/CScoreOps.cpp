// Operations that change the whole score or one track across all measures.

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/CommandIds.h"
#include "items/CJumper.h"
#include "items/CKeySig.h"
#include "items/CLyricLine.h"
#include "items/OttavaRecord.h"
#include "items/PitchSpelling.h"
#include "platform/core/LittleEndian.h"
#include "score/BusyProgress.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CDevices.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CLyricArray.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CScoreTask.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CUndoTaskScope.h"
#include "score/CVesDoc.h"
#include "score/InstrumentChoice.h"
#include "score/ItemFactory.h"
#include "score/PlaybackControl.h"
#include "score/RandomSource.h"
#include "score/ScoreHeader.h"
#include "score/StaffRecord.h"
#include "score/TrackRecord.h"
#include "score/TransportState.h"
#include "score/TrkBarRecord.h"

namespace {

// The repeat linking keeps this many open marks of each kind; further ones are not linked.
constexpr size_t kLinkStackDepth = 16;
// The undo step of an instrument applied to a track.
constexpr uint32_t kApplyInstrumentCommand = Cmd::kCopyThruSettings;
// Staff kinds.
constexpr BYTE kPercussionStaff = 1;
// The channel index percussion plays on, never handed out to other instruments.
constexpr int16_t kScoreOpsPercussionChannel = 9;
// Channel indices run from 0 to 15; the search for a free channel in ApplyInstrument tries each of
// them in turn.
constexpr int kScoreOpsChannels = 16;
// A new score's tracks and the indent of its first system, which leaves room for the long staff names.
constexpr int kNewScoreTracks = 2;
constexpr int16_t kNewScoreIndent = 2160;
// A bracket that moves in when an inner one is removed ends at most this far left of the system (twips).
constexpr int kLowestBracketOffset = -120;

// Last in, first out, so a closing mark pairs with the nearest open one before it.
template <class T> class LinkStack {
public:
    void Push(T value)
    {
        // A push on a full stack is dropped without notice: after 17 pushes the first Pop gives
        // the 16th value.
        if (m_items.size() < kLinkStackDepth) {
            m_items.push_back(value);
        }
    }
    bool Pop(T* value)
    {
        // On an empty stack the target is left untouched, so callers must test the result before
        // they use it.
        if (m_items.empty()) {
            return false;
        }
        *value = m_items.back();
        m_items.pop_back();
        return true;
    }

private:
    std::vector<T> m_items;
};

// Exchanges two records of one array in place.
void SwapRecords(void* a, void* b, size_t size)
{
    // The bytes are exchanged as they are, for whole records as well as for single fields. The two
    // ranges must not overlap, as memcpy does not allow it.
    std::vector<BYTE> scratch(size);
    std::memcpy(scratch.data(), a, size);
    std::memcpy(a, b, size);
    std::memcpy(b, scratch.data(), size);
}

// Adds a track at the end: its record, a track measure for every measure and a staff on every system.
bool AppendTrack(CScore& score)
{
    // The old count is the index of the new track, and it is used for the record, the track
    // measures and the staves alike.
    const int t = score.GetTrackCount();
    if (t >= ScoreHeader::kMaxTracks) {
        return false;
    }
    auto* track = static_cast<CTrack*>(score.GetTrackArray()->NewElement(t));
    if (track == nullptr) {
        return false;
    }
    track->SetDefaults();
    // The counts are brought up to date before the loops below address the new track by its index.
    score.SyncCounts();
    for (int b = 0; b < score.GetBarCount(); ++b) {
        if (!score.InsertTrackBar(t, b)) {
            return false;
        }
    }
    for (int l = 0; l < score.GetLineCount(); ++l) {
        CStaff* staff = score.GetLine(l)->AddStaff();
        if (staff == nullptr) {
            return false;
        }
        staff->SetClef(score.GetTrack(t)->GetDisplayClef());
    }
    return true;
}

// Works in the reverse order of AppendTrack in that the track record goes last, after its measures
// and staves. With no tracks it does nothing.
void RemoveLastTrack(CScore& score)
{
    const int t = score.GetTrackCount() - 1;
    if (t < 0) {
        return;
    }
    CTrkBarArray* list = score.GetTrkBarArray(t);
    // Taken from the end, so that no remaining measure changes its index during the loop.
    while (list->GetCount() > 0) {
        score.RemoveTrackBar(t, list->GetCount() - 1);
    }
    for (int l = 0; l < score.GetLineCount(); ++l) {
        CLine* line = score.GetLine(l);
        CStaffArray* staves = line->GetStaffArray();
        // A system with too few staves has none for this track and is passed over.
        if (staves != nullptr && staves->GetCount() > t) {
            // Destroy comes before RemoveAt, which takes the staff's record out of the array.
            staves->GetStaff(t)->Destroy();
            staves->RemoveAt(t);
            staves->Renumber();
            line->SyncStaffCount();
        }
    }
    score.GetTrackArray()->RemoveAt(t);
    score.GetTrackArray()->Renumber();
    score.SyncCounts();
}

// Transposes the written notes, key signatures and staff keys of a track by semitones.
void TransposeTrack(CScore& score, int t, int semitones, bool shown)
{
    // Clef and key are running values: they start from the track and its first system and follow
    // each change met in the measures, so every note is moved in the context it was written in.
    CTrack* track = score.GetTrack(t);
    int clef = track->GetClef();
    int key = 0;
    if (score.GetLineCount() > 0) {
        if (CStaff* staff = score.GetLine(0)->GetStaff(t)) {
            key = staff->GetKey();
        }
    }
    // Kept apart because key has moved on to the last signature by the time the staves are given
    // their keys.
    const int startKey = key;
    for (int b = 0; b < score.GetBarCount(); ++b) {
        CTrkBar* trkBar = score.GetTrackBar(t, b);
        // The notes lay themselves out again on their staff.
        trkBar->SetContext();
        for (CBarItem* rec : trkBar->LiveItems()) {
            if (rec->IsClef()) {
                clef = LoadU8(rec->Rec() + BarItemRecord::kSubtype);
            } else if (rec->IsKeySig()) {
                auto* sig = static_cast<CKeySig*>(rec);
                // key keeps the signature's value from before the change. The notes after it need
                // that old key as well as the new one, which is worked out from it for each note.
                key = sig->GetKey();
                sig->SetValue(static_cast<int16_t>(TransposeKey(key, semitones)));
            } else if (semitones != 0) {
                // A track that does not transpose keeps its notes as they are spelt.
                rec->TransposeSemitones(static_cast<int16_t>(key), static_cast<int16_t>(TransposeKey(key, semitones)),
                                        static_cast<int16_t>(clef), static_cast<int16_t>(semitones));
            }
        }
    }
    // The staves take the clef that belongs to the state being entered, not the one being left.
    const BYTE displayClef = shown ? track->GetTransposedClef() : track->GetClef();
    for (int l = 0; l < score.GetLineCount(); ++l) {
        if (CStaff* staff = score.GetLine(l)->GetStaff(t)) {
            staff->SetClef(displayClef);
            staff->SetKey(static_cast<BYTE>(TransposeKey(l == 0 ? startKey : staff->GetKey(), semitones)));
        }
    }
}

// The chooser lives in a function so that it is constructed on first use, whatever the order in
// which other static objects start up.
InstrumentChooser& Chooser()
{
    static InstrumentChooser chooser;
    return chooser;
}

} // namespace

// Takes the place of any chooser set before. An empty one makes ChooseInstrument answer false, and
// ApplyInstrument then changes nothing.
void SetInstrumentChooser(InstrumentChooser chooser)
{
    Chooser() = std::move(chooser);
}

// False means either that no chooser is set or that the chooser itself returned false; callers
// cannot tell the two apart.
bool ChooseInstrument(int x, int y, const char* trackName, InstrumentChoice* choice)
{
    return Chooser() ? Chooser()(x, y, trackName, choice) : false;
}

// Brings the score to the given number of measures and tracks. A score that has measures grows or
// shrinks at its end, one element at a time, and keeps the rest; one without measures gets its
// pages, systems, staves and track measures laid out in bulk. False means a bad count or a failed
// allocation step.
bool CScore::BuildStructure(int bars, int tracks)
{
    // The score keeps at most 64 per-track measure lists.
    if (bars < 0 || tracks < 0 || tracks > ScoreHeader::kMaxTracks) {
        return false;
    }
    if (GetBarCount() > 0) {
        while (GetBarCount() < bars) {
            UpdateBusyCursor();
            if (AddBar(GetBarCount()) == nullptr) {
                return false;
            }
        }
        // At least one measure stays even when none is asked for, so this path never leaves the
        // score without measures.
        while (GetBarCount() > std::max(bars, 1)) {
            UpdateBusyCursor();
            DeleteBar(GetBarCount() - 1);
        }
        while (GetTrackCount() < tracks) {
            UpdateBusyCursor();
            if (!AppendTrack(*this)) {
                return false;
            }
        }
        while (GetTrackCount() > tracks) {
            UpdateBusyCursor();
            RemoveLastTrack(*this);
        }
        Relink();
        return true;
    }
    // Settings of no measures per system or no systems per page would divide by nothing: one is the least.
    const int perSystem = std::max<int>(m_doc != nullptr ? m_doc->GetPageSetting(0) : 4, 1);
    const int perPageSetting = std::max<int>(m_doc != nullptr ? m_doc->GetPageSetting(1) : 4, 1);
    // Rounded up, so that a last, partly filled system is counted: 14 measures at 4 to a system
    // give 17 / 4 = 4 systems.
    const int systems = (bars + perSystem - 1) / perSystem;
    // The page setting is cut so that a page holds about 12 staves: 5 tracks allow 2 systems. With
    // more than 12 tracks the division gives 0, which is raised to 1.
    const int perPage = std::min(perPageSetting, std::max(1, 12 / std::max(tracks, 1)));
    const int pages = (systems + perPage - 1) / perPage;

    // Each array grows once to its full count and is numbered once: one element at a time copied the block and
    // renumbered every element for each one added, which took minutes for thousands of measures under the
    // sanitizers.
    const int firstNewTrack = GetTrackCount();
    if (tracks > firstNewTrack && !m_tracks->AppendElements(tracks - firstNewTrack)) {
        return false;
    }
    // Tracks that were there before keep their settings; defaults go to the added ones.
    for (int t = firstNewTrack; t < tracks; ++t) {
        GetTrack(t)->SetDefaults();
    }
    SyncCounts();
    // A score without measures has no pages or systems either; any it had stay in front of the new ones.
    const int firstPage = m_pages->GetCount();
    if (!m_pages->AppendElements(pages)) {
        return false;
    }
    for (int p = 0; p < pages; ++p) {
        CPage* page = m_pages->GetPage(firstPage + p);
        page->Init(this);
        page->SetFirstLine(static_cast<int16_t>(p * perPage));
        // The last page takes what is left: 10 systems at 4 to a page give 4, 4 and 2.
        page->SetLineCount(static_cast<int16_t>(std::min(perPage, systems - p * perPage)));
    }
    const int firstLine = m_lines->GetCount();
    if (!m_lines->AppendElements(systems)) {
        return false;
    }
    for (int l = 0; l < systems; ++l) {
        CLine* line = m_lines->GetLine(firstLine + l);
        if (!line->Init(static_cast<int16_t>(l / perPage), this)) {
            return false;
        }
        line->SetFirstBar(static_cast<int16_t>(l * perSystem));
        // Likewise the last system: 14 measures at 4 to a system give 4, 4, 4 and 2.
        line->SetBarCount(static_cast<int16_t>(std::min(perSystem, bars - l * perSystem)));
        for (int t = 0; t < tracks; ++t) {
            CStaff* staff = m_lines->GetLine(firstLine + l)->AddStaff();
            if (staff == nullptr) {
                return false;
            }
            staff->SetClef(GetTrack(t)->GetDisplayClef());
        }
    }
    if (!m_bars->AppendElements(bars)) {
        return false;
    }
    for (int b = 0; b < bars; ++b) {
        CBar* bar = m_bars->GetBar(b);
        bar->SetScore(this);
        bar->Init();
    }
    SyncCounts();
    for (int t = 0; t < tracks; ++t) {
        CTrkBarArray* list = GetTrkBarArray(t);
        if (list == nullptr || !list->AppendElements(bars)) {
            return false;
        }
        for (int b = 0; b < bars; ++b) {
            UpdateBusyCursor();
            CTrkBar* trkBar = list->GetTrkBar(b);
            // The narrowing to a byte loses nothing, because the track count was checked against
            // kMaxTracks on entry.
            if (!trkBar->InitEmpty(static_cast<BYTE>(t), static_cast<uint16_t>(b))) {
                return false;
            }
        }
    }
    Relink();
    // Staff gaps are worked out last, when every page has its systems and staves and the links
    // between them are made.
    for (int p = 0; p < GetPageCount(); ++p) {
        GetPage(p)->CalcStaffGaps(false);
    }
    return true;
}

bool CScore::BuildNewScore()
{
    // One system's measures times the systems on a page, 4 by 4 = 16 without a document.
    // BuildStructure may still need a second page: with 8 systems of 4 measures and two tracks, it
    // puts at most 6 systems on a page.
    const int bars =
        (m_doc != nullptr ? m_doc->GetPageSetting(0) : 4) * (m_doc != nullptr ? m_doc->GetPageSetting(1) : 4);
    // A setting of zero would ask for no measures, so one is the least.
    if (!BuildStructure(std::max(bars, 1), kNewScoreTracks)) {
        return false;
    }
    if (GetLineCount() > 0) {
        CLine* first = GetLine(0);
        first->SetLeftIndent(kNewScoreIndent);
        first->SetTop(GetPreferences().GetSystemDistance());
    }
    if (m_doc != nullptr) {
        m_doc->GetCursor().page = 0;
    }
    UpdateSignatures(0, TRUE);
    return true;
}

// Empties one bracket slot on the staves its bracket spans, on every system, and moves the outer
// slots in by one. The given staff must be the one where the bracket starts, since the span is
// read from it.
void CScore::RemoveBracket(int slot, int16_t staff)
{
    if (slot < 0 || slot >= StaffRecord::kBracketCount || staff < 0 || staff >= GetTrackCount()) {
        return;
    }
    for (int l = 0; l < GetLineCount(); ++l) {
        CLine* line = GetLine(l);
        CStaffArray* staves = line->GetStaffArray();
        if (staves == nullptr || staff >= staves->GetCount()) {
            continue;
        }
        CStaff* first = staves->GetStaff(staff);
        // Read before the loop, which overwrites this slot on the first staff it handles.
        const int16_t removedOffset = first->GetBracketOffset(slot);
        // An empty slot holds nothing to remove; the span stops at the last track.
        const int last = first->GetBracketKind(slot) == 0
                             ? staff - 1
                             : std::min<int>(staff + first->GetBracketSpan(slot), GetTrackCount() - 1);
        // The span counts the staves after the first: a bracket on staff 3 with span 2 covers 3 to
        // 5. For an empty slot last lies before staff, and the loop does not run.
        for (int i = staff; i <= std::min<int>(last, staves->GetCount() - 1); ++i) {
            CStaff* s = staves->GetStaff(i);
            for (int k = slot; k < StaffRecord::kBracketCount - 1; ++k) {
                const int16_t offset = s->GetBracketOffset(k + 1);
                // The offset shrinks by that of the removed bracket but never falls below the
                // limit: -300 less -250 gives -50, while -300 less -100 gives -200 and is held at
                // -120. An empty slot's offset is copied unchanged.
                const int16_t moved =
                    s->GetBracketKind(k + 1) == 0
                        ? offset
                        : static_cast<int16_t>(std::max(offset - removedOffset, kLowestBracketOffset));
                s->SetBracket(k, s->GetBracketKind(k + 1), s->GetBracketSpan(k + 1), s->GetBracketWidth(k + 1), moved);
            }
            // The slots were copied inward, so the last one still holds its old bracket and must
            // be cleared.
            s->SetBracket(StaffRecord::kBracketCount - 1, 0, 0, 0, 0);
        }
        line->RecalcIndent();
    }
}

// Lets the user choose an instrument for track t and applies it to the record, voices, staves and
// notes. The order matters: notes shown transposed go back to concert pitch under the old
// settings, then the new settings are stored, then the notes are placed by the new clefs.
bool CScore::ApplyInstrument(int x, int y, int t)
{
    if (t < 0 || t >= GetTrackCount()) {
        return false;
    }
    char name[TrackRecord::kNameSize + 1] {};
    GetTrack(t)->GetName(name, sizeof name, true);
    InstrumentChoice entry;
    // Without a choice the track stays as it is, and no undo step is made.
    if (!ChooseInstrument(x, y, name, &entry)) {
        return false;
    }
    CUndoTaskScope current(m_doc);
    // The undo step covers the track over all measures and has to exist before the first change.
    // If a document is present and the step cannot be made, nothing is changed.
    if (current.Take(CreateUndoTask(m_doc, kApplyInstrumentCommand, t, 0, GetBarCount() - 1)) == nullptr &&
        m_doc != nullptr) {
        return false;
    }
    CTrack* track = GetTrack(t);
    // Both the score's switch and the track's own flag must be on.
    const bool wasShown = IsShownTransposed() && track->IsShownTransposed();
    // SetTrackTransposed reads the interval and clefs from the track, so it must run while the old
    // values are still there. Later the old shift could no longer be taken back.
    if (wasShown && (entry.transposition != track->GetTransposition() ||
                     entry.transposedClef != track->GetTransposedClef() || entry.clef != track->GetClef())) {
        SetTrackTransposed(t, false);
    }
    track = GetTrack(t);
    // The clef the track's notes are placed by now, before the entry's clef is taken.
    int oldClef = track->GetDisplayClef();
    // The clef on the first system's staff takes precedence over the track's display clef, since
    // it is the one on the page.
    if (GetLineCount() > 0) {
        if (const CStaff* staff = GetLine(0)->GetStaff(t)) {
            oldClef = staff->GetClef();
        }
    }
    BYTE* r = track->Rec();
    // Compared before SetStaffKind overwrites the old kind; the staff look and the drum map depend
    // on the answer below.
    const bool kindChanged = entry.staffKind != track->GetStaffKind();
    track->SetGMProgram(entry.gmProgram);
    track->SetStaffKind(entry.staffKind);
    StoreU8(r + TrackRecord::kLowPitch, entry.rangeLow);
    StoreU8(r + TrackRecord::kHighPitch, entry.rangeHigh);
    StoreI16(r + TrackRecord::kTransposition, entry.transposition);
    StoreU8(r + TrackRecord::kClef, entry.clef);
    StoreU8(r + TrackRecord::kTransposedClef, entry.transposedClef);
    track->SetVoiceCount(entry.voiceCount);
    int16_t channel = entry.channel;
    if (entry.staffKind != kPercussionStaff) {
        // A channel is free if it is not the percussion channel, is enabled on the device, and no
        // other track's first voice uses it there with a different patch. Tracks with the same
        // patch may share one.
        auto isFree = [&](int16_t ch) {
            if (ch == kScoreOpsPercussionChannel || !MidiOutPorts().IsChannelEnabled(entry.device, ch)) {
                return false;
            }
            for (int other = 0; other < GetTrackCount(); ++other) {
                const CTrack* o = GetTrack(other);
                if (other != t && o->GetVoiceDevice(0) == entry.device && o->GetVoiceChannel(0) == ch &&
                    o->GetVoicePatch(0) != entry.patch) {
                    return false;
                }
            }
            return true;
        };
        // The entry's own channel is kept if it is free; otherwise the lowest free one is taken.
        // If all are in use, the entry's channel stays.
        if (!isFree(channel)) {
            for (int16_t ch = 0; ch < kScoreOpsChannels; ++ch) {
                if (isFree(ch)) {
                    channel = ch;
                    break;
                }
            }
        }
    }
    // A program of -1 means that the entry names none, and its patch is used instead.
    const int32_t patch = entry.program == -1 ? entry.patch : entry.program;
    track->SetVoicePatch(-1, patch);
    track->SetVoiceDevice(-1, entry.device);
    track->SetVoiceChannel(-1, channel);
    // Every voice slot is written, including those beyond the entry's voice count, so a voice
    // switched on later has the same transposition.
    for (int v = 0; v < TrackRecord::kVoiceCountMax; ++v) {
        StoreI16(r + TrackRecord::kVoices + TrackRecord::kVoiceSize * v + TrackRecord::Voice::kTranspose,
                 entry.voiceTransposition);
    }
    char own[TrackRecord::kNameSize + 1] {};
    track->GetName(own, sizeof own, true);
    // A name the track already has is kept; the entry's long and short names go together to a
    // track without one.
    if (own[0] == 0) {
        track->SetName(entry.name);
        // The length is bounded by the field, because a short name that fills it need not end in a
        // zero.
        track->SetShortName(std::string(entry.shortName, strnlen(entry.shortName, sizeof entry.shortName)).c_str());
    }
    TakeStaffKindLook(*track, entry.staffKind, kindChanged);
    if (entry.staffKind == kPercussionStaff) {
        TakeDrumEntries(*track, entry);
        track->BuildDrumMap(*this, t);
        // The map is built for every percussion entry, but the notes are put through it only when
        // the track has just become a percussion one.
        if (kindChanged) {
            track->ApplyDrumMap(*this, t);
        }
    }
    for (int l = 0; l < GetLineCount(); ++l) {
        if (CStaff* staff = GetLine(l)->GetStaff(t); staff != nullptr && entry.staffKind != 0) {
            staff->SetClef(GetTrack(t)->GetDisplayClef());
        }
    }
    // True when the transposition was taken back above. A track that stayed shown transposed,
    // because interval and clefs were equal, enters neither branch.
    if (wasShown && !GetTrack(t)->IsShownTransposed()) {
        // Shown transposed again: the notes are placed afresh from their pitches by the new clefs.
        SetTrackTransposed(t, true);
    } else if (!GetTrack(t)->IsShownTransposed() && GetTrack(t)->GetClef() != oldClef) {
        // At concert pitch the staves take the new clef and the notes move to its lines, keeping their pitches.
        const BYTE clef = GetTrack(t)->GetClef();
        for (int l = 0; l < GetLineCount(); ++l) {
            if (CStaff* staff = GetLine(l)->GetStaff(t)) {
                staff->SetClef(clef);
            }
        }
        if (GetBarCount() > 0) {
            GetTrackBar(t, 0)->ApplyClefChange(0, oldClef);
        }
    }
    UpdateSignatures(0, FALSE);
    return true;
}

// Moves a track by exchanging neighbours, so the tracks in between shift by one and keep their
// order: moving A in A B C from 0 to 2 gives B A C, then B C A.
void CScore::MoveTrack(int from, int to)
{
    const int count = GetTrackCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) {
        return;
    }
    const int step = to > from ? 1 : -1;
    for (int a = from; a != to; a += step) {
        const int b = a + step;
        for (int l = 0; l < GetLineCount(); ++l) {
            CStaffArray* staves = GetLine(l)->GetStaffArray();
            // A system without staves for both places is left out, as there is nothing to
            // exchange.
            if (staves == nullptr || staves->GetCount() <= std::max(a, b)) {
                continue;
            }
            BYTE* sa = static_cast<BYTE*>(staves->GetAt(a));
            BYTE* sb = static_cast<BYTE*>(staves->GetAt(b));
            // The whole staff records change places first, and the placement fields are then
            // exchanged a second time, which returns them to their positions.
            SwapRecords(sa, sb, StaffRecord::kMemorySize);
            // The staves keep their places on the system: their vertical placement goes back.
            for (int field : { StaffRecord::kGap, StaffRecord::kReferenceY }) {
                SwapRecords(StoredPart(sa) + field, StoredPart(sb) + field, 2);
            }
            SwapRecords(StoredPart(sa) + StaffRecord::kRect, StoredPart(sb) + StaffRecord::kRect, RectField::kSize);
        }
        SwapRecords(m_tracks->GetAt(a), m_tracks->GetAt(b), TrackRecord::kMemorySize);
        // The lists of track measures change owner slots; the measures themselves are not copied.
        std::swap(m_trkBars[static_cast<size_t>(a)], m_trkBars[static_cast<size_t>(b)]);
    }
    for (int l = 0; l < GetLineCount(); ++l) {
        if (CStaffArray* staves = GetLine(l)->GetStaffArray()) {
            staves->Renumber();
        }
    }
    // The links are made again before the pages are laid out, and the signatures follow when the
    // staves have their final order.
    Relink();
    if (m_doc != nullptr) {
        m_doc->LayoutAllPages(TRUE);
    }
    UpdateSignatures(0, FALSE);
}

// Gives each jump its target measure and counts chained endings. The first pass goes through the
// measures in order and pairs marks by stacks; the second relies on the ending lengths that the
// first has put in range.
void CScore::LinkRepeats()
{
    struct OpenMark {
        int bar;
        int item;
    };
    LinkStack<int> markers;
    LinkStack<OpenMark> open;
    LinkStack<int> starts;
    const int barCount = GetBarCount();
    // Open marks are kept as measure and item index and looked up when they are paired, instead of
    // holding pointers.
    auto jumperAt = [this](int bar, int item) -> CJumper* {
        CItemArray* items = GetBar(bar)->GetItems();
        return items != nullptr && item < items->GetCount() ? static_cast<CJumper*>(items->GetAt(item)) : nullptr;
    };
    for (int m = 0; m < barCount; ++m) {
        CBar* bar = GetBar(m);
        // The low four bits hold the barline at the start of the measure; the value 2 opens a
        // repeat that a later repeat jumper closes.
        if ((bar->GetBarlines() & 0x0F) == 2) {
            starts.Push(m);
        }
        CItemArray* items = bar->GetItems();
        for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
            auto* item = static_cast<CBarItem*>(items->GetAt(i));
            if (item->IsRemoved() || !item->IsJumper()) {
                continue;
            }
            auto* jumper = static_cast<CJumper*>(item);
            int target = -1;
            switch (jumper->GetKind()) {
            case 0:
                jumper->SetTarget(-1);
                markers.Push(m);
                break;
            case 1: {
                jumper->SetTarget(-1);
                OpenMark mark {};
                // The last mark of kind 2 still open gets this measure as its target. Without one,
                // this mark stays unpaired.
                if (open.Pop(&mark)) {
                    if (CJumper* toCoda = jumperAt(mark.bar, mark.item)) {
                        toCoda->SetTarget(static_cast<int16_t>(m));
                    }
                }
                break;
            }
            case 2:
                // Stays at -1 unless a mark of kind 1 follows and fills it in.
                jumper->SetTarget(-1);
                open.Push(OpenMark { m, i });
                break;
            case 3:
            case 4:
                // Each marker serves one jump, the nearest first: with markers in measures 4 and
                // 10, the first jump after them goes to 10 and the next to 4. Without a marker the
                // target is -1.
                jumper->SetTarget(static_cast<int16_t>(markers.Pop(&target) ? target : -1));
                break;
            case 5:
            case 6:
                jumper->SetTarget(0);
                break;
            case kJumperRepeat:
                // Nested repeats pair from the inside: starts in 2 and 5 with repeats in 7 and 9
                // link 7 to 5 and 9 to 2. A repeat without a start goes back to measure 0.
                jumper->SetTarget(static_cast<int16_t>(starts.Pop(&target) ? target : 0));
                StoreU8(jumper->Rec() + JumperRecord::kPassCounter, 0);
                StoreU8(jumper->Rec() + JumperRecord::kLinkCount, 0);
                break;
            case kJumperFirstEnding:
            case kJumperSecondEnding: {
                // For an ending the target field holds its length in measures, not a measure to
                // jump to. It is kept between 1 and what is left of the score: length 5 in measure
                // 8 of 10 becomes 2.
                const int length = std::max<int>(jumper->GetTarget(), 1);
                jumper->SetTarget(static_cast<int16_t>(std::min(length, barCount - m)));
                break;
            }
            default:
                break;
            }
        }
    }
    // Endings that follow one another directly are counted in the first of them.
    for (int m = 0; m < barCount;) {
        auto* first = static_cast<CJumper*>(GetBar(m)->GetEnding());
        if (first == nullptr) {
            ++m;
            continue;
        }
        int further = 0;
        // Steps over whole endings: from measure 4 with length 2 the next is looked for in measure
        // 6, and if one of length 1 stands there, then in measure 7.
        int next = m + std::max<int>(first->GetTarget(), 1);
        while (next < barCount) {
            auto* ending = static_cast<CJumper*>(GetBar(next)->GetEnding());
            if (ending == nullptr) {
                break;
            }
            ++further;
            next += std::max<int>(ending->GetTarget(), 1);
        }
        const int close = std::min(next, barCount) - 1;
        // The high four bits hold the barline at the end of the measure. A closing repeat, value
        // 3, after the last ending of the chain counts as one more pass.
        if ((GetBar(close)->GetBarlines() >> 4) == 3) {
            ++further;
        }
        first = static_cast<CJumper*>(GetBar(m)->GetEnding());
        // The count has one byte in the record, so it is capped at 255.
        StoreU8(first->Rec() + JumperRecord::kLinkCount, static_cast<BYTE>(std::min(further, 255)));
        // Goes on after the chain, so the later endings in it are not counted as chains of their
        // own.
        m = std::max(next, m + 1);
    }
}

// The switch for the whole score. Each track has a flag of its own besides, and the two can
// differ.
bool CScore::IsShownTransposed() const
{
    return m_header[ScoreHeader::kTransposed] != 0;
}

// The header is switched first and every track is then brought to the same state; one already in
// it is left alone by SetTrackTransposed. The signatures are updated once, after all tracks.
void CScore::ToggleTracksTransposed()
{
    const bool on = !IsShownTransposed();
    m_header[ScoreHeader::kTransposed] = on ? 1 : 0;
    for (int t = 0; t < GetTrackCount(); ++t) {
        SetTrackTransposed(t, on);
    }
    UpdateSignatures(0, FALSE);
}

void CScore::SetTrackTransposed(int t, bool on)
{
    if (t < 0 || t >= GetTrackCount()) {
        return;
    }
    CTrack* track = GetTrack(t);
    // This test keeps the notes right: a second call with the same state would shift them by the
    // interval again.
    if (track->IsShownTransposed() == on) {
        return;
    }
    track->SetStaffFlag(TrackRecord::kShownTransposed, on);
    // The two directions cancel out: a transposition of 2 moves the notes by 2 when switched on
    // and by -2 when switched off. Signatures are left to the caller.
    const int semitones = on ? track->GetTransposition() : -track->GetTransposition();
    TransposeTrack(*this, t, semitones, on);
}

// Adds an ottava as one item in each measure from startBar to endBar, tied together by a common
// chain number. Returns 1 when all items are in, and 0 on a bad range or a failed insertion.
int CScore::AddOttava(int startBar, uint16_t startPos, int endBar, uint16_t endPos, int track, const OttavaSpec& spec)
{
    if (track < 0 || track >= GetTrackCount() || startBar < 0 || endBar < startBar || endBar >= GetBarCount()) {
        return 0;
    }
    // A chain number no live ottava of the first measure already has.
    auto taken = [this, track, startBar](BYTE chain) {
        CTrkBar* trkBar = GetTrackBar(track, startBar);
        for (CBarItem* rec : trkBar->LiveItems()) {
            if (rec->IsOttava() && LoadU8(rec->Rec() + OttavaRecord::kChain) == chain) {
                return true;
            }
        }
        return false;
    };
    BYTE chain = static_cast<BYTE>(NextRandom() & 0xFF);
    // The number is one byte, so all 256 may be taken in the measure. The limit on tries ends the
    // search even then, and the last number drawn is used.
    for (int tries = 0; taken(chain) && tries < 4096; ++tries) {
        chain = static_cast<BYTE>(NextRandom() & 0xFF);
    }
    static const int16_t kShift[3] = { 12, -12, 24 };
    // Keeps the kind within the shift table: a kind of 5 becomes 2 and shifts by 24 semitones.
    const int kind = std::clamp(spec.kind, 0, 2);
    const int memorySize = GetMemoryItemSize(kOttavaItem, 0);
    for (int b = startBar; b <= endBar; ++b) {
        std::vector<uint64_t> storage(static_cast<size_t>(memorySize + 7) / 8, 0);
        auto* record = reinterpret_cast<BYTE*>(storage.data());
        BYTE* r = StoredPart(record);
        StoreI16(r + ItemRecord::kSize, static_cast<int16_t>(memorySize));
        StoreU8(r + ItemRecord::kType, kOttavaItem);
        auto* item = static_cast<CBarItem*>(CreateItem(kOttavaItem, record));
        CTrkBar* trkBar = GetTrackBar(track, b);
        const CBar* bar = GetBar(b);
        BYTE flags = static_cast<BYTE>(kind << OttavaRecord::kKindShift);
        flags |= spec.dashed ? OttavaRecord::kDashed : 0;
        flags |= spec.longText ? OttavaRecord::kLongText : 0;
        flags |= spec.line ? OttavaRecord::kLine : 0;
        flags |= spec.repeatText ? OttavaRecord::kRepeatText : 0;
        // The flags tell the first and last item of the chain from those between; an ottava within
        // one measure gets both.
        flags |= b == startBar ? OttavaRecord::kStarts : 0;
        flags |= b == endBar ? OttavaRecord::kEnds : 0;
        StoreU8(r + OttavaRecord::kFlags, flags);
        StoreU8(r + OttavaRecord::kChain, chain);
        StoreI16(r + OttavaRecord::kYOffset, spec.yOffset);
        StoreI16(r + OttavaRecord::kContinuationOffset, spec.continuation);
        StoreI16(r + OttavaRecord::kTransposition, kShift[kind]);
        StoreI16(r + OttavaRecord::kEndPos, static_cast<int16_t>(endPos));
        uint16_t time = 0;
        // In the following measures position and time stay 0, so the ottava goes on from their
        // beginning.
        if (b == startBar) {
            item->SetPos(startPos);
            // The ottava starts with the first note or rest of voice 0 at or after its position.
            time = static_cast<uint16_t>(static_cast<int64_t>(startPos) * bar->GetBarLength() / 1024);
            // Until such an item is found, the time is the position scaled from 1024ths of the
            // measure: position 512 in a measure of length 1920 gives 960.
            for (CBarItem* rec : trkBar->LiveItems()) {
                if (rec->IsNoteOrRest() && rec->GetVoice() == 0 && rec->GetPos() >= startPos) {
                    time = rec->GetTime();
                    break;
                }
            }
        }
        item->SetTime(time);
        // In the last measure the end comes from voice 0 before endPos; in each earlier one the
        // ottava runs to the end of the measure.
        const int32_t endTime =
            b == endBar ? trkBar->GetVoiceEndBefore(0, endPos) : static_cast<int32_t>(bar->GetBarLength());
        StoreI16(r + OttavaRecord::kEndTime, static_cast<int16_t>(endTime));
        if (trkBar->InsertItem(item) == nullptr) {
            return 0;
        }
    }
    return 1;
}

// Stored verse numbers start at 0, so a highest number of 2 means three verses. A score without
// lyrics has one. The result is also handed to the document, if there is one.
int16_t CScore::CountLyricVerses()
{
    int16_t verses = 1;
    for (int i = 0; m_lyrics != nullptr && i < m_lyrics->GetCount(); ++i) {
        const BYTE* line = StoredPart(m_lyrics->GetAt(i));
        const int16_t verse = static_cast<int16_t>(LoadI8(line + LyricLineRecord::kVerse) + 1);
        verses = std::max(verses, verse);
    }
    if (m_doc != nullptr) {
        m_doc->SetVerseCount(verses);
    }
    return verses;
}

// Must run after mute or solo flags change. The first pass is needed because one soloed track
// silences all tracks that are not soloed.
void CScore::UpdatePlayingTracks()
{
    bool anySolo = false;
    for (int t = 0; t < GetTrackCount(); ++t) {
        anySolo = anySolo || GetTrack(t)->IsSoloed();
    }
    for (int t = 0; t < GetTrackCount(); ++t) {
        CTrack* track = GetTrack(t);
        // Mute wins over solo: a track with both flags does not play.
        const bool plays = !track->IsMuted() && (!anySolo || track->IsSoloed());
        track->SetStaffFlag(TrackRecord::kPlays, plays);
        // While this score plays, a muted track falls silent at the next tick and an unmuted one sounds again.
        if (GetPlayingScore() == this && GetTransportState() != kTransportStopped) {
            SoundPlayingTrack(static_cast<int16_t>(t), plays);
        }
    }
}

// Exchanges two tracks and leaves those between them in place, unlike MoveTrack. Linking and
// layout are not done here.
bool CScore::SwapTracks(int first, int second)
{
    const int count = GetTrackCount();
    if (first == second || first < 0 || second < 0 || first >= count || second >= count) {
        return false;
    }
    // The record bodies change places; the array headers (index, last-record flag) stay with the positions.
    const auto swapBytes = [](BYTE* a, BYTE* b, int from, int to) {
        for (int i = from; i < to; ++i) {
            std::swap(a[i], b[i]);
        }
    };
    swapBytes(GetTrack(first)->Rec(), GetTrack(second)->Rec(), ArrayItemRecord::kHeaderSize, TrackRecord::kStoredSize);
    SwapTrackMeasures(first, second);
    for (int l = 0; l < GetLineCount(); ++l) {
        CLine* line = GetLine(l);
        // A system that lacks a staff for either track is left as it is.
        if (first >= line->GetStaffCount() || second >= line->GetStaffCount()) {
            continue;
        }
        BYTE* a = line->GetStaff(first)->Rec();
        BYTE* b = line->GetStaff(second)->Rec();
        // The staff's look goes with its track; its place on the system (the gap above it, its reference line and
        // rectangle) and the brackets stay with the position, so the staves never come to lie on one another.
        swapBytes(a, b, ArrayItemRecord::kHeaderSize, StaffRecord::kGap);
        // Together with the range before it, this leaves the bytes from kGap to the end of the
        // brackets untouched.
        swapBytes(a, b, StaffRecord::kBrackets + StaffRecord::kBracketCount * StaffRecord::kBracketSize,
                  StaffRecord::kStoredSize);
    }
    return true;
}

// The limit is the size of the list table, not the track count, so slots without a list are
// accepted too.
void CScore::SwapTrackMeasures(int first, int second)
{
    if (first < 0 || second < 0 || first >= ScoreHeader::kMaxTracks || second >= ScoreHeader::kMaxTracks) {
        return;
    }
    std::swap(m_trkBars[static_cast<size_t>(first)], m_trkBars[static_cast<size_t>(second)]);
    for (int t : { first, second }) {
        CTrkBarArray* list = m_trkBars[static_cast<size_t>(t)].get();
        for (int j = 0; list != nullptr && j < list->GetCount(); ++j) {
            // Each track measure stores its track number, which must follow the list to its new
            // slot.
            StoreU8(list->GetTrkBar(j)->Rec() + TrkBarRecord::kTrack, static_cast<BYTE>(t));
        }
    }
}
