#include "score/CTranscriber.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "draw/CurrentContext.h"
#include "foundation/ErrorCode.h"
#include "items/BeamEngine.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/PitchSpelling.h"
#include "score/BusyProgress.h"
#include "score/CBar.h"
#include "score/CMeter.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"
#include "score/TranscriberHeads.h"

namespace {

// Whether the voice has a note in the measure, and whether any other voice has.
std::pair<bool, bool> NotesOfVoiceAndOthers(CTrkBar* trkBar, BYTE voice)
{
    std::pair<bool, bool> found { false, false };
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->IsNoteOrRaw()) {
            (item->GetVoice() == voice ? found.first : found.second) = true;
        }
    }
    return found;
}

} // namespace

CTranscriber& GetTranscriber()
{
    static CTranscriber engine;
    return engine;
}

void CTranscriber::Init(CScore* score, int16_t grid, BYTE allNotes, BYTE autoBeam, BYTE multiVoice)
{
    m_score = score;
    // A grid below two ticks cannot be halved; the sixteenth stands in.
    m_grid = grid >= 2 ? grid : 120;
    m_halfGridLess1 = static_cast<int16_t>(m_grid / 2 - 1);
    m_grid2 = m_grid;
    m_allNotes = allNotes;
    m_autoBeam = autoBeam;
    m_multiVoice = multiVoice;
    m_lastBar = -1;
    m_trkBar = nullptr;
    m_continuation.clear();
    m_extend.clear();
}

int16_t CTranscriber::GridFromCode(int code)
{
    if (code < 2 || code > 7) {
        code = 5;
    }
    return static_cast<int16_t>(3840 >> code);
}

int32_t CTranscriber::Quantize(int32_t ticks) const
{
    const int32_t t = ticks + m_halfGridLess1 + 1;
    return t - t % m_grid;
}

bool CTranscriber::ToTranscribe(CBarItem* item) const
{
    return item->GetType() == kRawNoteItem && !item->IsRemoved() &&
           (m_allNotes != 0 || (item->GetFlags() & BarItemRecord::kSelected) != 0);
}

CTrkBar* CTranscriber::NextTrkBar(CTrkBar* trkBar) const
{
    return trkBar->IsLastBar() ? nullptr : trkBar->GetLaterTrkBar(1);
}

CTranscriber::MeterInfo CTranscriber::ReadMeter(const CBar* bar, bool carried)
{
    MeterInfo m;
    if (bar == nullptr) {
        return m;
    }
    const BYTE* meter = bar->Meter();
    const int numerator = LoadU8(meter + MeterRecord::kNumerator);
    const int denominator = LoadU8(meter + MeterRecord::kDenominator);
    const int32_t unit = LoadU16(meter + MeterRecord::kUnitTicks);
    m.barLength = std::max<int32_t>(1, bar->GetBarLength());
    m.denominator = denominator;
    m.beat = bar->GetBeatLength() > 0 ? bar->GetBeatLength() : std::max<int32_t>(unit, 1);
    m.compound = denominator >= 8 && numerator % 3 == 0;
    m.oddEighths = denominator >= 8 && numerator % 2 == 1;
    // Compound time groups three of the meter's units (a dotted quarter in 6/8), whatever its pulses say.
    m.group = m.compound ? (carried ? 720 : 3 * std::max<int32_t>(unit, 1)) : m.beat;
    if (m.compound) {
        m.beat = m.group / 3;
    }
    return m;
}

int CTranscriber::Transcribe(uint16_t track, int16_t first, int16_t last, int16_t voice)
{
    if (m_score == nullptr || track >= m_score->GetTrackCount() || m_score->GetBarCount() <= 0) {
        return kDone;
    }
    m_track = track;
    m_voice = static_cast<int16_t>(std::clamp<int>(voice, 0, 7));
    last = static_cast<int16_t>(std::min<int>(last, m_score->GetBarCount() - 1));
    first = static_cast<int16_t>(std::max<int>(first, 0));
    if (first > last) {
        return kDone;
    }
    // Pass B's voices carry from measure to measure; pass C starts its own in every measure.
    for (VoiceRecord& v : m_assignVoices) {
        v = VoiceRecord {};
    }
    if (!m_multiVoice) {
        m_assignVoices[m_voice].end = 1;
    }
    m_readyNext = first;
    m_readyLast = last;
    m_readyBarStart = 0;
    m_readyFailed = false;
    m_readying = true;
    const int result = NotateRange(first, last);
    m_readying = false;
    return result;
}

int CTranscriber::NotateRange(int16_t first, int16_t last)
{
    // Pass C: note values, ties, rests and beams; WriteNote raises m_lastBar as tied pieces reach later measures.
    // Passes A and B stay a few measures ahead, and further where a note reaches (see ReadyThrough); the range may
    // grow while they run, when a note is carried out of its last measure.
    m_lastBar = last;
    for (int m = first;; ++m) {
        // Passes A and B run a batch of measures at a time: run measure by measure beside pass C, the code of all
        // three passes did not stay in the instruction cache.
        if (m + kReadyAhead >= m_readyNext && !ReadyThrough(m + kReadyAhead + kReadyBatch)) {
            return kNoMemory;
        }
        if (m > std::max<int>(m_lastBar, m_readyLast) || m >= m_score->GetBarCount()) {
            return kDone;
        }
        if (!StepProgress()) {
            return kCancelled;
        }
        m_trkBar = m_score->GetTrackBar(m_track, m);
        m_trkBar->SetContext();
        for (VoiceRecord& v : m_voices) {
            v = VoiceRecord {};
        }
        m_voices[m_voice].end = 1;
        bool used[8] = {};
        for (int v = m_voice; v < 8; ++v) {
            if (m_voices[v].end == 0 || (!m_multiVoice && v != m_voice)) {
                continue;
            }
            used[v] = true;
            if (!NotateVoice(m_trkBar, static_cast<BYTE>(v)) || !ExtendLongNotes(m_trkBar, static_cast<BYTE>(v))) {
                return kNoMemory;
            }
            // NotateVoice has taken the voice's plain rests away; the rests of tuplet slots stay. A voice without a
            // note in a measure where another voice plays gets no rests: its measure-long rest would stand out of
            // the staff among the other voice's notes. A measure where nothing plays still takes its rest.
            if (const auto [mine, others] = NotesOfVoiceAndOthers(m_trkBar, static_cast<BYTE>(v)); !mine && others) {
                continue;
            }
            if (!m_trkBar->FillRests(static_cast<BYTE>(v), false)) {
                return kNoMemory;
            }
        }
        if (m_readyFailed) {
            return kNoMemory;
        }
        if (m_autoBeam) {
            for (int v = m_voice; v < 8; ++v) {
                if (used[v]) {
                    BeamEngine& beams = GetBeamEngine();
                    beams.Begin(m_trkBar, true, 0);
                    if (!beams.GroupRange(static_cast<BYTE>(v), 0, 32767)) {
                        return kNoMemory;
                    }
                }
            }
        }
        UpdateBusyCursor();
        m_trkBar->PurgeDeleted();
        m_trkBar->RecalcTimes();
        if (m_multiVoice) {
            m_trkBar->AutoStemVoices();
        }
        // The voices were written one after the other, each rest placed for what stood in the measure then; the
        // rests keep clear of the other voices' stems as they now point.
        m_trkBar->PlaceRests();
    }
}

bool CTranscriber::ReadyThrough(int measure)
{
    while (m_readying && m_readyNext <= std::min(measure, m_readyLast)) {
        const auto m = static_cast<int16_t>(m_readyNext);
        // Pass A: snap, carry, tuplets, chords.
        m_trkBar = m_score->GetTrackBar(m_track, m);
        m_trkBar->SetContext();
        bool carried = false;
        if (!SnapAndCarry(m_trkBar, &carried)) {
            return false;
        }
        // A note carried out of the range's last measure is transcribed there too, so that it does not stay raw.
        if (carried && m == m_readyLast && m + 1 < m_score->GetBarCount()) {
            ++m_readyLast;
        }
        if (!DetectTuplets(m_trkBar)) {
            return false;
        }
        OrderChordNotes(m_trkBar);
        if (!BuildChords(m_trkBar)) {
            return false;
        }
        // Pass B: voices, from the measure's start in the range.
        if (m_multiVoice) {
            m_trkBar->SetContext();
            AssignVoices(m_trkBar);
        }
        m_readyBarStart += m_score->GetBar(m)->GetBarLength();
        ++m_readyNext;
    }
    return true;
}

CTrkBar* CTranscriber::NextReadyTrkBar(CTrkBar* trkBar)
{
    CTrkBar* next = NextTrkBar(trkBar);
    if (next == nullptr || !m_readying || next->GetMeasure() < m_readyNext) {
        return next;
    }
    // Pass C is in the middle of a measure: what it holds stays as it was.
    CTrkBar* const notating = m_trkBar;
    const CurrentContext context = Current();
    if (!ReadyThrough(next->GetMeasure())) {
        m_readyFailed = true;
    }
    m_trkBar = notating;
    Current() = context;
    return NextTrkBar(trkBar);
}

/// Pass A

bool CTranscriber::SnapAndCarry(CTrkBar* trkBar, bool* carriedIntoNext)
{
    *carriedIntoNext = false;
    const int32_t barLength = trkBar->GetBarLength();
    const bool lastBar = trkBar->IsLastBar();
    // The measure stays where it is while its notes are snapped: its place is found once.
    const CBar* bar = trkBar->GetBar();
    bool voicesFound[8] = {};
    for (CBarItem* item : trkBar->LiveItems()) {
        const BYTE type = item->GetType();
        if (type == kNoteItem || type == kRestItem || type == kRawNoteItem) {
            voicesFound[item->GetVoice()] = true;
        }
    }
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->GetVoice() != m_voice) {
            continue;
        }
        if (item->GetType() == kTieItem) {
            if (item->GetFlags() & BarItemRecord::kPartSelected) {
                const int32_t t = std::max<int32_t>(0, Quantize(item->GetTime()));
                item->SetTime(static_cast<uint16_t>(t));
            }
            continue;
        }
        if (item->GetType() != kRawNoteItem || !ToTranscribe(item)) {
            continue;
        }
        auto* note = static_cast<CRawNote*>(item);
        const int32_t oldTime = note->GetSignedTime();
        int32_t rounded = Quantize(oldTime + transcriber::HeadOnset(note, 0));
        rounded = std::max<int32_t>(rounded, 0);
        transcriber::ShiftOnsets(note, oldTime - rounded);
        if (rounded < barLength || lastBar) {
            note->SetTime(static_cast<uint16_t>(rounded));
            note->SetPos(static_cast<uint16_t>(bar != nullptr ? bar->TimeToPos(static_cast<int16_t>(rounded)) : 0));
            continue;
        }
        // Carried into the next measure: the copy keeps every head's performed start.
        CTrkBar* next = NextTrkBar(trkBar);
        if (next == nullptr) {
            note->SetTime(static_cast<uint16_t>(std::min<int32_t>(rounded, barLength)));
            continue;
        }
        if (auto* tie = trkBar->FindTieFrom(note, 0)) {
            tie->Delete();
        }
        note->SetTime(static_cast<uint16_t>(rounded - barLength));
        note->SetPos(static_cast<uint16_t>(next->TimeToPos(static_cast<int16_t>(rounded - barLength))));
        const uint32_t offset = transcriber::OffsetOf(trkBar, note);
        CBarItem* copy = next->InsertItem(note);
        note = static_cast<CRawNote*>(transcriber::AtOffset(trkBar, offset));
        if (copy == nullptr) {
            note->SetTime(static_cast<uint16_t>(oldTime));
            transcriber::ShiftOnsets(note, rounded - oldTime);
            return false;
        }
        copy->SetFlags(static_cast<BYTE>(copy->GetFlags() | BarItemRecord::kSelected));
        note->SetFlags(static_cast<BYTE>((note->GetFlags() | BarItemRecord::kRemoved) & ~BarItemRecord::kSelected));
        *carriedIntoNext = true;
    }
    int count = 0;
    for (bool found : voicesFound) {
        count += found ? 1 : 0;
    }
    transcriber::SetVoiceCount(trkBar, count);
    trkBar->SortItems();
    return true;
}

void CTranscriber::OrderChordNotes(CTrkBar* trkBar)
{
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->GetType() == kRawNoteItem) {
            const int delta = item->CalcSize() - item->GetSize();
            if (delta < 0) {
                trkBar->ResizeItem(item, delta);
            }
        }
    }
    bool changed = true;
    while (changed) {
        changed = false;
        CBarItem* prev = nullptr;
        for (CBarItem* item : trkBar->LiveItems()) {
            if (prev != nullptr && prev->GetType() == kRawNoteItem && item->GetType() == kRawNoteItem &&
                prev->GetNext() == item && prev->GetSize() == item->GetSize() && prev->GetTime() == item->GetTime()) {
                auto* a = static_cast<CRawNote*>(prev);
                auto* b = static_cast<CRawNote*>(item);
                if (a->GetHeadCount() == 1 && b->GetHeadCount() == 1 && a->GetHeadKey(0) < b->GetHeadKey(0)) {
                    const int size = a->GetSize();
                    std::vector<BYTE> scratch(reinterpret_cast<BYTE*>(a), reinterpret_cast<BYTE*>(a) + size);
                    std::memcpy(static_cast<void*>(a), b, size);
                    std::memcpy(static_cast<void*>(b), scratch.data(), size);
                    changed = true;
                }
            }
            prev = item;
        }
    }
}

bool CTranscriber::MergeIntoChord(CTrkBar* trkBar, CRawNote** target, CRawNote* source, bool respell)
{
    const int count = source->GetHeadCount();
    const int32_t shift = static_cast<int32_t>(source->GetSignedTime()) - (*target)->GetSignedTime();
    // A note holds at most 255 heads.
    std::array<BYTE, NoteRecord::kHeadSize * 255> heads;
    std::memcpy(heads.data(), source->GetHead(0), static_cast<size_t>(NoteRecord::kHeadSize * count));
    for (int h = 0; h < count; ++h) {
        BYTE* head = heads.data() + NoteRecord::kHeadSize * h;
        StoreI16(head + HeadRecord::kStartOffset,
                 static_cast<int16_t>(transcriber::ClampOffset(LoadI16(head + HeadRecord::kStartOffset) + shift)));
    }
    source->SetFlags(static_cast<BYTE>((source->GetFlags() | BarItemRecord::kRemoved) & ~BarItemRecord::kSelected));
    CRawNote* grown = trkBar->AddHeads(*target, count, heads.data());
    if (grown == nullptr) {
        source->SetFlags(static_cast<BYTE>(source->GetFlags() & ~BarItemRecord::kRemoved));
        return false;
    }
    *target = grown;
    if (respell) {
        RespellChord(trkBar, grown);
    }
    return true;
}

void CTranscriber::RespellChord(CTrkBar* trkBar, CRawNote* note)
{
    if (note->IsFixedLine()) {
        return;
    }
    int16_t clef = 0;
    int16_t key = 0;
    trkBar->GetClefAndKeyInForce(note->GetPos(), &clef, &key);
    // One spelling for the whole chord: the key's.
    const int count = note->GetHeadCount();
    for (int h = 0; h < count; ++h) {
        note->SetHeadFromPitch(h, clef, key);
    }
    // Two heads on one line: the upper one is written on the line above (a sharp becomes the next letter's flat).
    for (int h = 0; h < count; ++h) {
        for (int k = 0; k < count; ++k) {
            if (h != k && note->GetHeadLine(h) == note->GetHeadLine(k) && note->GetHeadKey(h) > note->GetHeadKey(k) &&
                note->GetHeadStaffOffset(h) == note->GetHeadStaffOffset(k)) {
                const int line = note->GetHeadLine(h) + 1;
                const int alteration = note->GetHeadKey(h) - GetNaturalPitchAt(line, clef);
                const int accidental = GetWrittenAccidental(line, alteration, clef, key);
                if (accidental >= 0) {
                    StoreI8(note->GetHead(h) + HeadRecord::kLine, static_cast<int8_t>(line));
                    note->SetHeadAccidentalCode(h, accidental);
                }
            }
        }
    }
}

bool CTranscriber::BuildChords(CTrkBar* trkBar)
{
    if (!m_multiVoice) {
        // A merge grows the earlier note and shifts the records behind it, so the walk starts again after each;
        // pairs before the merged chord compare as they did.
        bool merged = true;
        while (merged) {
            merged = false;
            uint32_t prevOffset = UINT32_MAX;
            for (CBarItem* item : trkBar->LiveItems()) {
                if (item->GetVoice() != m_voice || !ToTranscribe(item)) {
                    continue;
                }
                auto* note = static_cast<CRawNote*>(item);
                if (prevOffset != UINT32_MAX) {
                    auto* prev = static_cast<CRawNote*>(transcriber::AtOffset(trkBar, prevOffset));
                    const int32_t start = note->GetSignedTime() + transcriber::HeadOnset(note, 0);
                    const int32_t prevStart = prev->GetSignedTime() + transcriber::HeadOnset(prev, 0);
                    if (std::abs(start - prevStart) < m_halfGridLess1 || note->GetTime() == prev->GetTime()) {
                        // The chord stands at this note's time; the earlier heads keep their performed starts.
                        transcriber::ShiftOnsets(prev,
                                                 static_cast<int32_t>(prev->GetSignedTime()) - note->GetSignedTime());
                        prev->SetTime(note->GetTime());
                        prev->SetPos(note->GetPos());
                        if (!MergeIntoChord(trkBar, &prev, note)) {
                            return false;
                        }
                        merged = true;
                        break;
                    }
                }
                prevOffset = transcriber::OffsetOf(trkBar, note);
            }
        }
        trkBar->SortItems();
        return true;
    }
    // Only notes at one time pair.
    const auto time = [](CRawNote* note) { return static_cast<int32_t>(note->GetTime()); };
    return MergePairs(trkBar, time, [this](CRawNote* target, CRawNote* source) {
        if (source->GetTime() != target->GetTime()) {
            return false;
        }
        const bool sameLength =
            Quantize(transcriber::HeadPlay(target, 0)) == Quantize(transcriber::HeadPlay(source, 0));
        const bool nearEnds =
            std::abs(transcriber::AverageEnd(target) - transcriber::AverageEnd(source)) <= m_halfGridLess1;
        return sameLength || nearEnds;
    });
}

bool CTranscriber::MergePairs(CTrkBar* trkBar, const std::function<int32_t(CRawNote*)>& key,
                              const std::function<bool(CRawNote*, CRawNote*)>& belong)
{
    // The notes are taken in list order and each joins the first later note that belongs with it. A merge grows one
    // note and removes another, and nothing else changes: a note that found nothing to join finds nothing again
    // unless the grown note lies behind it. So after each merge the notes before the grown one are tried against it
    // alone, then the grown one against those behind it, and the walk goes on where it had stopped. Only notes of
    // one key are asked whether they belong together (the question averages every head of both), so each note is
    // filed by key once, and again only when a merge moves the grown note's key.
    struct Candidate {
        uint32_t offset;
        int32_t key;
        bool live;
    };
    std::vector<Candidate> notes;
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->GetVoice() != m_voice || !ToTranscribe(item)) {
            continue;
        }
        auto* note = static_cast<CRawNote*>(item);
        notes.push_back({ transcriber::OffsetOf(trkBar, note), key(note), true });
    }
    const size_t count = notes.size();
    if (count < 2) {
        return true;
    }
    // A grown note moves every record behind it: the bytes each note has moved by since it was listed, as a
    // running sum over the list (a Fenwick tree), so a merge costs the logarithm of the notes, not their number.
    std::vector<int64_t> moved(count + 1, 0);
    const auto moveFrom = [&](size_t first, int64_t bytes) {
        for (size_t k = first + 1; k <= count; k += k & (~k + 1)) {
            moved[k] += bytes;
        }
    };
    const auto noteAt = [&](size_t i) {
        int64_t shift = 0;
        for (size_t k = i + 1; k > 0; k -= k & (~k + 1)) {
            shift += moved[k];
        }
        return static_cast<CRawNote*>(transcriber::AtOffset(trkBar, static_cast<uint32_t>(notes[i].offset + shift)));
    };
    // The notes in order of key, then of place in the list.
    using Filed = std::pair<int32_t, size_t>;
    std::vector<Filed> byKey;
    byKey.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        byKey.push_back({ notes[i].key, i });
    }
    std::sort(byKey.begin(), byKey.end());
    const auto firstOfKey = [&](int32_t k, size_t from) {
        return std::lower_bound(byKey.begin(), byKey.end(), Filed { k, from });
    };
    // The first live note of `of`'s key behind it that `of` takes in, or none.
    const auto partnerBehind = [&](size_t of) {
        for (auto it = firstOfKey(notes[of].key, of + 1); it != byKey.end() && it->first == notes[of].key; ++it) {
            if (notes[it->second].live && belong(noteAt(of), noteAt(it->second))) {
                return it->second;
            }
        }
        return count;
    };

    // Each grown chord is spelt once, when the merges are done (the notes that grew, while still live).
    std::vector<bool> grew(count, false);
    const auto respellGrown = [&] {
        for (size_t i = 0; i < count; ++i) {
            if (grew[i] && notes[i].live) {
                RespellChord(trkBar, noteAt(i));
            }
        }
    };
    // Every live note before `walked`, the grown one aside, has nothing behind it to join.
    size_t walked = 0;
    size_t grown = count;
    for (;;) {
        size_t target = count;
        size_t source = count;
        if (grown != count) {
            for (auto it = firstOfKey(notes[grown].key, 0);
                 it != byKey.end() && it->second < grown && it->first == notes[grown].key; ++it) {
                if (notes[it->second].live && belong(noteAt(it->second), noteAt(grown))) {
                    target = it->second;
                    source = grown;
                    break;
                }
            }
            if (target == count) {
                source = partnerBehind(grown);
                if (source != count) {
                    target = grown;
                }
            }
        }
        while (target == count && walked < count) {
            if (notes[walked].live && walked != grown) {
                source = partnerBehind(walked);
                if (source != count) {
                    target = walked;
                    break;
                }
            }
            ++walked;
        }
        if (target == count) {
            respellGrown();
            return true;
        }
        CRawNote* into = noteAt(target);
        const int64_t before = into->GetSize();
        if (!MergeIntoChord(trkBar, &into, noteAt(source), false)) {
            respellGrown();
            return false;
        }
        notes[source].live = false;
        grew[target] = true;
        if (target + 1 < count) {
            moveFrom(target + 1, into->GetSize() - before);
        }
        const int32_t newKey = key(into);
        if (newKey != notes[target].key) {
            byKey.erase(firstOfKey(notes[target].key, target));
            notes[target].key = newKey;
            byKey.insert(firstOfKey(newKey, target), Filed { newKey, target });
        }
        grown = target;
    }
}

/// Pass B

void CTranscriber::AssignVoices(CTrkBar* trkBar)
{
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->GetType() != kNoteItem) {
            continue;
        }
        auto* note = static_cast<CRawNote*>(item);
        VoiceRecord& v = m_assignVoices[item->GetVoice()];
        v.start = m_readyBarStart + note->GetSignedTime();
        v.end = m_readyBarStart + static_cast<int32_t>(note->GetEndTime());
        v.hasLast = true;
        v.lastLine = note->GetHeadLine(0);
    }
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->GetVoice() != m_voice || !ToTranscribe(item)) {
            continue;
        }
        auto* note = static_cast<CRawNote*>(item);
        const int32_t onset = m_readyBarStart + note->GetSignedTime();
        const int32_t end = m_readyBarStart + Quantize(note->GetSignedTime() + transcriber::HeadOnset(note, 0) +
                                                       transcriber::HeadPlay(note, 0));
        const int16_t line = note->GetHeadLine(0);
        int chosen = -1;
        for (int v = m_voice; v < 8 && chosen < 0; ++v) {
            const VoiceRecord& r = m_assignVoices[v];
            if (r.start == onset && r.end != 0) {
                continue;
            }
            if (r.end > onset) {
                continue;
            }
            chosen = v;
            if (r.hasLast) {
                int best = std::abs(r.lastLine - line);
                for (int w = v + 1; w < 8 && m_assignVoices[w].end > 0; ++w) {
                    const int distance = std::abs(m_assignVoices[w].lastLine - line);
                    if (m_assignVoices[w].end == onset && m_assignVoices[w].hasLast && distance < best) {
                        best = distance;
                        chosen = w;
                    }
                }
            }
        }
        if (chosen < 0) {
            DebugTrace("Help no voices");
            chosen = 7;
        }
        m_assignVoices[chosen] = VoiceRecord { onset, end, true, line };
        note->SetVoice(static_cast<BYTE>(chosen));
    }
    int count = 0;
    for (int v = m_voice; v < 8; ++v) {
        count += m_assignVoices[v].end > m_readyBarStart ? 1 : 0;
    }
    transcriber::SetVoiceCount(trkBar, std::max(count, 1));
}

void CTranscriber::AddMark(std::vector<NoteMark>& marks, const NoteMark& mark)
{
    // The passes walk the measures in order, so a new mark almost always goes at the end.
    auto at = marks.end();
    if (!marks.empty() && marks.back().measure > mark.measure) {
        at = std::upper_bound(marks.begin(), marks.end(), mark.measure,
                              [](int16_t measure, const NoteMark& m) { return measure < m.measure; });
    }
    marks.insert(at, mark);
}

std::pair<CTranscriber::NoteMark*, CTranscriber::NoteMark*> CTranscriber::MarksOf(std::vector<NoteMark>& marks,
                                                                                  int16_t measure)
{
    const auto first = std::lower_bound(marks.begin(), marks.end(), measure,
                                        [](const NoteMark& m, int16_t measure) { return m.measure < measure; });
    const auto last = std::upper_bound(first, marks.end(), measure,
                                       [](int16_t measure, const NoteMark& m) { return measure < m.measure; });
    return { marks.data() + (first - marks.begin()), marks.data() + (last - marks.begin()) };
}

bool CTranscriber::HasMark(std::vector<NoteMark>& marks, int16_t measure, BYTE voice, int32_t time)
{
    const auto [first, last] = MarksOf(marks, measure);
    return std::any_of(first, last,
                       [&](const NoteMark& m) { return !m.cleared && m.voice == voice && m.time == time; });
}

void CTranscriber::ClearMarks(std::vector<NoteMark>& marks, int16_t measure, BYTE voice, std::optional<int32_t> time)
{
    const auto [first, last] = MarksOf(marks, measure);
    for (NoteMark* m = first; m != last; ++m) {
        if (m->voice == voice && (!time || m->time == *time)) {
            m->cleared = true;
        }
    }
}
