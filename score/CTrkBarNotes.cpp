// The track measure's passes over its notes: the clef and key in force, the accidentals a measure needs, the
// re-layout of a voice, and setting a key change with the re-spelling it brings.
#include <algorithm>
#include <map>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/CKeySig.h"
#include "items/CRawNote.h"
#include "items/KeyClefTables.h"
#include "items/PitchSpelling.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

namespace {

// Cross-staff heads reach at most this many staves up or down.
constexpr int kStaffReach = 2;

int TrkBarNotesFloorMod(int a, int b)
{
    const int r = a % b;
    return r < 0 ? r + b : r;
}

// An alteration as a pitch difference folded into -6..5.
int FoldAlteration(int difference)
{
    return TrkBarNotesFloorMod(difference + 6, 12) - 6;
}

// The code that writes an alteration of the natural letter: natural, sharp, flat, double sharp, double flat.
int CodeForAlteration(int alteration)
{
    switch (alteration) {
    case 0:
        return kAccNatural;
    case 1:
        return kAccSharp;
    case -1:
        return kAccFlat;
    case 2:
        return kAccDoubleSharp;
    default:
        return kAccDoubleFlat;
    }
}

struct HeadEntry {
    CRawNote* note;
    int head;
    uint16_t time;
    int track;
    int order;
};

} // namespace

namespace {
thread_local CTrkBar::StartClefKeyCache* g_startClefKeyCache = nullptr;
}

CTrkBar::StartClefKeyCache::StartClefKeyCache(const CScore* score) : m_score(score), m_outer(g_startClefKeyCache)
{
    g_startClefKeyCache = this;
}

CTrkBar::StartClefKeyCache::~StartClefKeyCache()
{
    g_startClefKeyCache = m_outer;
}

void CTrkBar::GetTrackStartClefAndKey(int16_t* clef, int16_t* key) const
{
    *clef = 0;
    *key = 0;
    CScore* score = FindScore();
    const int track = GetTrackIndex();
    if (score == nullptr || track >= score->GetTrackCount()) {
        return;
    }
    *clef = score->GetTrack(track)->GetDisplayClef();
    if (score->GetLineCount() > 0) {
        if (CStaff* staff = score->GetLine(0)->GetStaff(track)) {
            *clef = staff->GetClef();
            *key = staff->GetKey();
        }
    }
}

void CTrkBar::GetStartClefAndKey(int16_t* clef, int16_t* key) const
{
    StartClefAndKey(clef, key, nullptr);
}

void CTrkBar::StartClefAndKey(int16_t* clef, int16_t* key, bool* changesHere) const
{
    if (changesHere != nullptr)
        *changesHere = true;
    // The track's start is read only where it is needed: the table, once made, answers every measure.
    int16_t c = 0;
    int16_t k = 0;
    CScore* score = FindScore();
    const int track = GetTrackIndex();
    const int measure = GetMeasure();
    StartClefKeyCache* cache = g_startClefKeyCache;
    if (cache != nullptr && score != nullptr && cache->m_score == score && track >= 0 &&
        track < score->GetTrackCount() && measure >= 0 && measure < score->GetBarCount()) {
        if (cache->m_tracks.size() <= static_cast<size_t>(track)) {
            cache->m_tracks.resize(static_cast<size_t>(track) + 1);
        }
        std::vector<StartClefKeyCache::Entry>& starts = cache->m_tracks[static_cast<size_t>(track)];
        if (starts.empty()) {
            // Each measure's start: the last clef and key of the measures before it, carried forward.
            GetTrackStartClefAndKey(&c, &k);
            starts.reserve(static_cast<size_t>(score->GetBarCount()));
            for (int m = 0; m < score->GetBarCount(); ++m) {
                int16_t barClef = -1;
                int16_t barKey = -1;
                score->GetTrackBar(track, m)->GetClefAndKeyAt(0xFFFF, &barClef, &barKey);
                starts.push_back({ c, k, barClef >= 0 || barKey >= 0 });
                c = barClef >= 0 ? barClef : c;
                k = barKey >= 0 ? barKey : k;
            }
        }
        const StartClefKeyCache::Entry& start = starts[static_cast<size_t>(measure)];
        c = start.clef;
        k = start.key;
        if (changesHere != nullptr)
            *changesHere = start.changesHere;
    } else if (score != nullptr && track < score->GetTrackCount()) {
        GetTrackStartClefAndKey(&c, &k);
        bool clefFound = false;
        bool keyFound = false;
        for (int m = measure - 1; m >= 0 && !(clefFound && keyFound); --m) {
            CTrkBar* bar = score->GetTrackBar(track, m);
            int16_t barClef = -1;
            int16_t barKey = -1;
            bar->GetClefAndKeyAt(0xFFFF, &barClef, &barKey);
            if (!clefFound && barClef >= 0) {
                c = barClef;
                clefFound = true;
            }
            if (!keyFound && barKey >= 0) {
                k = barKey;
                keyFound = true;
            }
        }
    }
    // A damaged record keeps the spelling inside the tables.
    if (clef != nullptr)
        *clef = IsValidClefKind(c) ? c : 0;
    if (key != nullptr)
        *key = IsValidKey(k) ? k : 0;
}

void CTrkBar::GetClefAndKeyInForce(uint16_t pos, int16_t* clef, int16_t* key) const
{
    int16_t c = 0;
    int16_t k = 0;
    // A measure without a clef or key signature of its own (as the table knows) keeps what it starts with.
    bool changesHere = true;
    StartClefAndKey(&c, &k, &changesHere);
    if (changesHere)
        GetClefAndKeyAt(pos, &c, &k);
    if (clef != nullptr)
        *clef = IsValidClefKind(c) ? c : 0;
    if (key != nullptr)
        *key = IsValidKey(k) ? k : 0;
}

void CTrkBar::UpdateAccidentals()
{
    CScore* score = FindScore();
    if (score == nullptr || GetItemBuffer() == nullptr)
        return;
    const int track = GetTrackIndex();
    const int measure = GetMeasure();
    const int trackCount = score->GetTrackCount();
    // The staves this track's heads are on.
    std::vector<int> staves { track };
    for (CBarItem* rec : LiveItems()) {
        if (rec->GetType() != kNoteItem)
            continue;
        auto* note = static_cast<CRawNote*>(rec);
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            const int staff = track + note->GetHeadStaffOffset(h);
            if (staff >= 0 && staff < trackCount && std::find(staves.begin(), staves.end(), staff) == staves.end())
                staves.push_back(staff);
        }
    }
    std::vector<CBarItem*> changed;
    // The other tracks whose measures are saved.
    std::vector<int> saved;
    for (int staff : staves) {
        CTrack* staffTrack = score->GetTrack(staff);
        if (!staffTrack->IsNormalStaff())
            continue;
        CTrkBar* staffBar = score->GetTrackBar(staff, measure);
        // Every head that lands on this staff, from this track and the tracks whose heads can reach it.
        std::vector<HeadEntry> heads;
        for (int t = std::max(staff - kStaffReach, 0); t <= std::min(staff + kStaffReach, trackCount - 1); ++t) {
            CTrkBar* bar = score->GetTrackBar(t, measure);
            int order = 0;
            for (CBarItem* rec : bar->LiveItems()) {
                if (rec->GetType() != kNoteItem)
                    continue;
                auto* note = static_cast<CRawNote*>(rec);
                if (note->GetNoteFlags() & NoteRecord::kFretHeads)
                    continue;
                for (int h = 0; h < note->GetHeadCount(); ++h)
                    if (t + note->GetHeadStaffOffset(h) == staff && !note->IsHeadHidden(h))
                        heads.push_back(HeadEntry { note, h, note->GetTime(), t, order++ });
            }
        }
        std::stable_sort(heads.begin(), heads.end(), [](const HeadEntry& a, const HeadEntry& b) {
            return a.time != b.time ? a.time < b.time : a.track != b.track ? a.track < b.track : a.order < b.order;
        });
        // The alteration each line has taken in the measure so far; a clef or key change starts afresh.
        std::map<int, int> lineAlterations;
        int16_t lastClef = -1;
        int16_t lastKey = -1;
        for (const HeadEntry& e : heads) {
            int16_t clef = 0;
            int16_t key = 0;
            staffBar->GetClefAndKeyInForce(e.note->GetPos(), &clef, &key);
            if (clef != lastClef || key != lastKey)
                lineAlterations.clear();
            lastClef = clef;
            lastKey = key;
            CRawNote* note = e.note;
            const int h = e.head;
            const int line = note->GetHeadLine(h);
            const int natural = GetNaturalPitchAt(line, clef);
            const int alteration = FoldAlteration(note->GetHeadKey(h) - natural);
            if (alteration < -2 || alteration > 2)
                continue;
            const int letter = TrkBarNotesFloorMod(line - GetClefMiddleCStep(clef), 7);
            const int keyAlteration = GetAccidentalAlteration(GetDegreeAccidental(letter, key));
            const auto found = lineAlterations.find(line);
            const int prevailing = found != lineAlterations.end() ? found->second : keyAlteration;
            const BYTE before = LoadU8(note->GetHead(h) + HeadRecord::kAccidental);
            const bool kept = (before & HeadRecord::kAccKept) != 0;
            const bool tiedIn = (LoadU8(note->GetHead(h) + HeadRecord::kTies) & HeadRecord::kTieEnds) != 0;
            bool shown = false;
            int code = alteration == keyAlteration ? kAccNone : CodeForAlteration(alteration);
            if (kept) {
                shown = (before & HeadRecord::kAccShown) != 0;
                code = CodeForAlteration(alteration);
                lineAlterations[line] = alteration;
            } else if (tiedIn) {
                // The end of a tie repeats its start: it shows nothing and leaves the line as it was.
            } else if (alteration != prevailing) {
                shown = true;
                code = CodeForAlteration(alteration);
                lineAlterations[line] = alteration;
            }
            // A head of another track drawn on this staff lies in that track's measure, which the edit calling the
            // update may not have saved: it is saved (in the document's current task) before the head changes.
            if (e.track != track && std::find(saved.begin(), saved.end(), e.track) == saved.end()) {
                if (!score->GetTrackBar(e.track, measure)->SaveBeforeChangeFromOutside())
                    continue;
                saved.push_back(e.track);
            }
            note->SetHeadAccidentalCode(h, code);
            note->SetHeadAccidentalShown(h, shown);
            if (LoadU8(note->GetHead(h) + HeadRecord::kAccidental) != before &&
                std::find(changed.begin(), changed.end(), note) == changed.end())
                changed.push_back(note);
        }
    }
    // The accidental columns follow the accidentals now shown.
    for (CBarItem* note : changed)
        note->Layout();
}

void CTrkBar::LayoutNotesFrom(BYTE voice, uint16_t pos)
{
    for (CBarItem* rec : LiveItems())
        if (rec->GetType() == kNoteItem && rec->GetVoice() == voice && rec->GetPos() >= pos)
            rec->Layout();
}

CBarItem* CTrkBar::SetKeySignature(int soundingKey, int direction, bool beforeBarline, int cancellation, bool warning)
{
    CScore* score = FindScore();
    CTrack* track = GetTrack();
    if (score == nullptr || track == nullptr || !IsValidKey(soundingKey))
        return nullptr;
    const int shownKey =
        track->IsShownTransposed() ? TransposeKey(soundingKey, track->GetTransposition()) : soundingKey;
    // The key the change cancels: the one in force where the measure starts.
    int16_t clef = 0;
    int16_t previousKey = 0;
    GetStartClefAndKey(&clef, &previousKey);
    // The notes are written in the key that governed them: a change being replaced here, else the previous key.
    int16_t oldKey = previousKey;
    GetClefAndKeyAt(0, nullptr, &oldKey);
    if (!IsValidKey(oldKey))
        oldKey = previousKey;
    int16_t clefAtStart = clef;
    GetClefAndKeyAt(0, &clefAtStart, nullptr);

    alignas(8) BYTE buffer[KeySigRecord::kStoredSize + ItemRecord::kObjectWord] = {};
    auto* sig = new (buffer) CKeySig;
    sig->SetValue(static_cast<int16_t>(shownKey));
    sig->SetPreviousKey(previousKey);
    sig->SetSoundingKey(soundingKey);
    BYTE options = 0;
    if (beforeBarline)
        options |= KeySigRecord::kBeforeBarline;
    if (warning)
        options |= KeySigRecord::kWarning;
    sig->SetOptions(options);
    sig->SetCancellation(cancellation);
    sig->SetClefKind(clefAtStart);
    sig->SetWidth(sig->CalcWidth());
    // The new key goes in before the old ones are marked removed, so a failed insert leaves the measure as it was.
    CBarItem* inserted = InsertItem(sig);
    if (inserted == nullptr)
        return nullptr;
    for (CBarItem* rec : LiveItems())
        if (rec != inserted && rec->GetType() == kKeySigItem && rec->GetPos() == 0)
            rec->CBarItem::Delete();
    SortItems();

    // The notes that the new key governs, up to the next key change of the track, follow it.
    const int trackIndex = GetTrackIndex();
    bool stop = false;
    for (int m = GetMeasure(); m < score->GetBarCount() && !stop; ++m) {
        CTrkBar* bar = score->GetTrackBar(trackIndex, m);
        bar->SetContext();
        uint16_t end = 0xFFFF;
        for (CBarItem* rec : bar->LiveItems()) {
            if (rec->GetType() != kKeySigItem || (m == GetMeasure() && rec->GetPos() == 0))
                continue;
            static_cast<CKeySig*>(rec)->SetPreviousKey(shownKey);
            end = rec->GetPos();
            stop = true;
            break;
        }
        bool changedNotes = false;
        for (CBarItem* rec : bar->LiveItems()) {
            if (rec->GetType() != kNoteItem || rec->GetPos() >= end)
                continue;
            int16_t noteClef = 0;
            bar->GetClefAndKeyInForce(rec->GetPos(), &noteClef, nullptr);
            rec->TransposeSemitones(oldKey, static_cast<int16_t>(shownKey), noteClef, static_cast<int16_t>(direction));
            // Moved to another pitch the note turns its stem as Transpose turns it; a re-spelling keeps it.
            auto* note = static_cast<CRawNote*>(rec);
            if (direction != 0 && !note->IsFixedLine()) {
                note->SetStemDirection(3, TRUE);
                note->Layout();
            }
            changedNotes = true;
        }
        if (changedNotes) {
            bar->UpdateAccidentals();
            if (direction != 0)
                bar->UpdateMarkedItems();
        }
    }
    SetContext();
    if (GetMeasure() == 0) {
        for (int l = 0; l < score->GetLineCount(); ++l) {
            CLine* line = score->GetLine(l);
            if (line->GetFirstBar() != 0)
                break;
            if (CStaff* staff = line->GetStaff(trackIndex))
                staff->SetKey(static_cast<BYTE>(shownKey));
        }
    }
    // The inserted record moved with the re-spelling of its own measure's notes: find it again.
    for (CBarItem* rec : LiveItems())
        if (rec->GetType() == kKeySigItem && rec->GetPos() == 0)
            return rec;
    return nullptr;
}

void CTrkBar::ApplyClefChange(uint16_t pos, int oldClef)
{
    CScore* score = FindScore();
    CTrack* track = GetTrack();
    if (score == nullptr || track == nullptr || !track->IsNormalStaff() || !IsValidClefKind(oldClef))
        return;
    int16_t clef = 0;
    GetClefAndKeyInForce(pos, &clef, nullptr);
    const int shift = GetClefStepShift(clef, oldClef);
    const int trackIndex = GetTrackIndex();
    bool stop = false;
    for (int m = GetMeasure(); m < score->GetBarCount() && !stop; ++m) {
        CTrkBar* bar = score->GetTrackBar(trackIndex, m);
        const uint16_t from = m == GetMeasure() ? pos : 0;
        uint16_t end = 0xFFFF;
        for (CBarItem* rec : bar->LiveItems()) {
            if (rec->GetType() == kClefItem && rec->GetPos() >= from) {
                end = rec->GetPos();
                stop = true;
                break;
            }
        }
        bool moved = false;
        for (CBarItem* rec : bar->LiveItems()) {
            if (rec->GetPos() < from || rec->GetPos() >= end)
                continue;
            if (rec->GetType() == kKeySigItem) {
                static_cast<CKeySig*>(rec)->SetClefKind(clef);
                continue;
            }
            if (rec->GetType() != kNoteItem && rec->GetType() != kRawNoteItem)
                continue;
            auto* note = static_cast<CRawNote*>(rec);
            // Notes on the staff's fixed line and fret numbers do not sit by the clef.
            if (shift == 0 || note->IsFixedLine() || (note->GetNoteFlags() & NoteRecord::kFretHeads))
                continue;
            for (int h = 0; h < note->GetHeadCount(); ++h)
                note->SetPartLine(static_cast<int16_t>(h), static_cast<int16_t>(note->GetHeadLine(h) + shift));
            moved = true;
        }
        if (moved) {
            bar->SetContext();
            for (CBarItem* rec : bar->LiveItems())
                if (rec->GetType() == kNoteItem && rec->GetPos() >= from && rec->GetPos() < end)
                    rec->Layout();
            bar->UpdateAccidentals();
        }
    }
    SetContext();
}

int16_t CTrkBar::FindChangeEnd(BYTE type, uint16_t pos) const
{
    CScore* score = FindScore();
    if (score == nullptr)
        return static_cast<int16_t>(GetMeasure());
    const int trackIndex = GetTrackIndex();
    for (int m = GetMeasure(); m < score->GetBarCount(); ++m) {
        CTrkBar* bar = score->GetTrackBar(trackIndex, m);
        for (CBarItem* rec : bar->LiveItems()) {
            if (rec->GetType() != type)
                continue;
            if (m == GetMeasure() && rec->GetPos() <= pos)
                continue;
            // A change at a measure's start leaves that measure to itself.
            return static_cast<int16_t>(rec->GetPos() == 0 && m > GetMeasure() ? m - 1 : m);
        }
    }
    return static_cast<int16_t>(score->GetBarCount() - 1);
}

namespace {

// Moves every head of a note placed by clef `from` to the lines of clef `to`.
void ShiftForClef(CRawNote* note, int from, int to)
{
    const int shift = GetClefStepShift(to, from);
    if (shift == 0 || note->IsFixedLine() || (note->GetNoteFlags() & NoteRecord::kFretHeads))
        return;
    for (int h = 0; h < note->GetHeadCount(); ++h)
        note->SetPartLine(static_cast<int16_t>(h), static_cast<int16_t>(note->GetHeadLine(h) + shift));
}

bool IsPitchedNote(CBarItem* rec)
{
    return rec->GetType() == kNoteItem || rec->GetType() == kRawNoteItem;
}

} // namespace

CBarItem* CTrkBar::MoveClefChange(CBarItem* clef, uint16_t time, uint16_t pos)
{
    CTrack* track = GetTrack();
    if (clef == nullptr || clef->GetType() != kClefItem || GetItemBuffer() == nullptr)
        return nullptr;
    const bool pitched = track == nullptr || track->IsNormalStaff();
    // The clef in force at each note (by its order in the buffer) before the move, and at the measure's end.
    std::vector<int16_t> before;
    for (CBarItem* rec : LiveItems()) {
        if (IsPitchedNote(rec)) {
            int16_t c = 0;
            GetClefAndKeyInForce(rec->GetPos(), &c, nullptr);
            before.push_back(c);
        }
    }
    int16_t endBefore = 0;
    GetClefAndKeyInForce(0xFFFF, &endBefore, nullptr);
    const int kind = clef->GetValue();
    clef->SetTime(time);
    clef->SetPos(pos);
    SortItems();
    CBarItem* moved = nullptr;
    size_t n = 0;
    for (CBarItem* rec : LiveItems()) {
        if (rec->GetType() == kClefItem && rec->GetPos() == pos && rec->GetValue() == kind)
            moved = rec;
        if (!IsPitchedNote(rec))
            continue;
        int16_t after = 0;
        GetClefAndKeyInForce(rec->GetPos(), &after, nullptr);
        // Sorting keeps notes in their order: the n-th note is the one measured before.
        if (pitched && n < before.size())
            ShiftForClef(static_cast<CRawNote*>(rec), before[n], after);
        ++n;
    }
    for (CBarItem* rec : LiveItems()) {
        if (rec->GetType() == kKeySigItem) {
            int16_t c = 0;
            GetClefAndKeyInForce(rec->GetPos(), &c, nullptr);
            static_cast<CKeySig*>(rec)->SetClefKind(c);
        }
    }
    int16_t endAfter = 0;
    GetClefAndKeyInForce(0xFFFF, &endAfter, nullptr);
    // A different clef at the measure's end carries on into the following measures.
    CScore* score = FindScore();
    if (pitched && endAfter != endBefore && score != nullptr) {
        for (int m = GetMeasure() + 1; m < score->GetBarCount(); ++m) {
            CTrkBar* bar = score->GetTrackBar(GetTrackIndex(), m);
            uint16_t end = 0xFFFF;
            for (CBarItem* rec : bar->LiveItems())
                if (rec->GetType() == kClefItem) {
                    end = rec->GetPos();
                    break;
                }
            for (CBarItem* rec : bar->LiveItems()) {
                if (rec->GetPos() >= end)
                    continue;
                if (IsPitchedNote(rec))
                    ShiftForClef(static_cast<CRawNote*>(rec), endBefore, endAfter);
                else if (rec->GetType() == kKeySigItem)
                    static_cast<CKeySig*>(rec)->SetClefKind(endAfter);
            }
            if (end != 0xFFFF)
                break;
        }
    }
    SetContext();
    for (CBarItem* rec : LiveItems())
        if (rec->GetType() == kNoteItem)
            rec->Layout();
    return moved;
}
