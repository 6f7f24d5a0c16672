#pragma once
// The transcription engine: turns the raw notes of one track (performed start times and play lengths) into
// notated notes measure by measure: grid snapping, notes carried over barlines, chords, voices, note values split
// at beats and barlines with ties, and tuplets. Every raw head's performed start and end stay readable from the
// notation: a written head's start is its note's time plus its onset offset, and its tied end is the last tied
// piece's start plus offset plus play length. One engine for the program; `Init` comes before every run.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/WinTypes.h"

class CBar;
class CBarItem;
class CRawNote;
class CScore;
class CTrkBar;

class CTranscriber {
public:
    static constexpr int kDone = 0;
    static constexpr int kCancelled = 1;
    static constexpr int kNoMemory = 100;

    // One piece of a note as SplitDuration cuts it; start is counted from its own measure's start.
    struct Segment {
        int32_t start { 0 };
        int32_t length { 0 };
        CTrkBar* trkBar { nullptr };
        BYTE tiedFromPrevious { 0 };
        BYTE tiedToNext { 0 };
    };

    void Init(CScore* score, int16_t grid, BYTE allNotes, BYTE autoBeam, BYTE multiVoice);
    // 0 done, 1 cancelled through the progress dialog, 100 a record could not be made or grown.
    int Transcribe(uint16_t track, int16_t first, int16_t last, int16_t voice);
    // The nearest grid point, an exact half rounding up (grid 120: 59 gives 0, 60 gives 120).
    int32_t Quantize(int32_t ticks) const;
    // The grid of a stored quantize code (2 half ... 7 sixty-fourth); any other code, as a damaged preference
    // could hold, gives the sixteenth's 120.
    static int16_t GridFromCode(int code);
    // Joins a note with the following note or rest where one plain or dotted value says the same.
    BOOL JoinTiedPair(CBarItem* a, CBarItem* b);

    // The pieces a note from s, with the next onset at n and performed to p (ticks from the start of the track
    // measure's measure, which may lie in later measures), is written as.
    // Reaching into a later measure, it has passes A and B run there first while a transcription is under way.
    void SplitDuration(CTrkBar* trkBar, int32_t s, int32_t n, int32_t p, std::vector<Segment>& segments);

    int16_t GetGrid() const { return m_grid; }
    int16_t GetLastBar() const { return m_lastBar; }

private:
    struct VoiceRecord {
        int32_t start { 0 };
        int32_t end { 0 };
        bool hasLast { false };
        int16_t lastLine { 0 };
    };
    // Notes the engine marked: a tuplet member after an empty slot (continuation), or the last note of a triplet
    // whose performance may run on (extend). Kept here rather than in the records, which carry other flags there.
    // A list stays in measure order and a mark taken off is only flagged, so that a measure finds its own marks by
    // a binary search rather than by reading the marks of every measure of the track (a walk a measure grew as
    // the square of a long track).
    struct NoteMark {
        int16_t measure;
        BYTE voice;
        int32_t time;
        bool cleared { false };
    };
    struct MeterInfo {
        int32_t barLength { 1920 };
        int32_t beat { 480 };
        int32_t group { 480 };
        int denominator { 4 };
        bool compound { false };
        bool oddEighths { false };
    };

    static MeterInfo ReadMeter(const CBar* bar, bool carried);
    bool ToTranscribe(CBarItem* item) const;
    CTrkBar* NextTrkBar(CTrkBar* trkBar) const;
    void JoinTiedFromEarlier(CRawNote* note);

    /// Pass A
    bool SnapAndCarry(CTrkBar* trkBar, bool* carriedIntoNext);
    void OrderChordNotes(CTrkBar* trkBar);
    bool BuildChords(CTrkBar* trkBar);
    // Takes the source's heads into the target (`target` follows it when the record moves). The chord is spelt
    // anew unless `respell` is false: a run of merges that spells each grown chord once at its end (the spelling
    // is worked out from the pitches alone, so only the last one counts).
    bool MergeIntoChord(CTrkBar* trkBar, CRawNote** target, CRawNote* source, bool respell = true);
    void RespellChord(CTrkBar* trkBar, CRawNote* note);
    bool DetectTuplets(CTrkBar* trkBar);
    bool MergeNearNotes(CTrkBar* trkBar);
    // One window of a measure the tuplet search looks at (ticks into the measure) and what it found there.
    struct TupletWindow {
        int32_t start { 0 };
        int32_t length { 0 };
        std::vector<uint32_t> taken; // the offsets of the notes to transcribe that start in it, at most 9
        int count { 0 };             // the ratio count:normal their number gives; 0 for none
        int normal { 2 };
        int32_t slot { 0 };      // length / count
        std::vector<int> slotOf; // the slot each taken note sits on
    };
    // The steps of DetectTuplets: the first window the meter gives (0: none is looked for), the window's notes
    // (false when notation already stands there or runs into it), the ratio their number gives, their slots
    // (false when a lone note fits none), whether each sits on its slot, and the tuplet written.
    static int32_t FirstTupletWindow(const MeterInfo& meter);
    // The voice's notes and raw notes to transcribe in list order, read once and again only after a tuplet is
    // written: every window of a measure looks through them, and reading a raw note's onset averages its heads.
    struct TupletCandidate {
        uint32_t offset;
        bool raw;          // a raw note to transcribe; else a written note
        int32_t time;      // the record's time
        double end;        // a written note's end; a raw note's averaged performed end
        int32_t performed; // a raw note's averaged performed onset
        int32_t play;      // a raw note's averaged play length
    };
    void ListTupletCandidates(CTrkBar* trkBar);
    bool GatherTupletNotes(TupletWindow& t) const;
    static void ChooseTupletRatio(const MeterInfo& meter, TupletWindow& t);
    bool AssignTupletSlots(CTrkBar* trkBar, TupletWindow& t) const;
    bool TupletSitsOnSlots(CTrkBar* trkBar, const TupletWindow& t) const;
    bool MakeTuplet(CTrkBar* trkBar, const TupletWindow& t);
    // The tuplet's notes made at their slots (answered as its members), and a rest in each empty slot (`added`
    // when there was one; false when memory runs out).
    std::vector<CBarItem*> WriteTupletNotes(CTrkBar* trkBar, const TupletWindow& t, int32_t value);
    bool FillEmptySlots(CTrkBar* trkBar, const TupletWindow& t, int32_t value, bool* added);
    static CRawNote* TupletNote(CTrkBar* trkBar, const TupletWindow& t, int i);
    static int32_t TupletOnset(CTrkBar* trkBar, const TupletWindow& t, int i);
    // Merges into the earlier note's chord every later note of the voice that `belong` pairs with it, walking
    // again after each merge until none is left; false when memory runs out. Notes whose `key` differs never belong
    // together.
    bool MergePairs(CTrkBar* trkBar, const std::function<int32_t(CRawNote*)>& key,
                    const std::function<bool(CRawNote*, CRawNote*)>& belong);
    /// Pass B
    void AssignVoices(CTrkBar* trkBar);
    /// Passes A and B run a few measures ahead of pass C rather than over the whole range first, so that pass C
    /// reads a measure's records while they are still in the cache (over a long track each pass read it all from
    /// memory). Pass C reads and writes a measure only after passes A and B have done it, as when they ran first
    /// over the whole range: the notation is the same. They keep kReadyAhead measures ahead and, when they fall
    /// that close, go kReadyBatch measures further.
    static constexpr int kReadyAhead = 2;
    static constexpr int kReadyBatch = 16;
    // Pass C over the range, with passes A and B ahead of it.
    int NotateRange(int16_t first, int16_t last);
    // Runs passes A and B on the range's measures up to `measure` that they have not done; false when memory runs
    // out.
    bool ReadyThrough(int measure);
    // The next track measure, passes A and B done there first; pass C's measure and the context stay as they were.
    CTrkBar* NextReadyTrkBar(CTrkBar* trkBar);
    /// Pass C
    bool NotateVoice(CTrkBar* trkBar, BYTE voice);
    bool ExtendLongNotes(CTrkBar* trkBar, BYTE voice);
    int32_t FindNextOnset(CTrkBar* trkBar, BYTE voice, int32_t after, int32_t reach, bool* found);
    // FindNextOnset's look through the measures after this one, while a note performed to `reach` (ticks from
    // this measure's start) reaches past them.
    int32_t FindOnsetAfterMeasure(CTrkBar* trkBar, BYTE voice, int32_t reach, bool* found);
    bool WriteNote(CRawNote* raw, std::vector<Segment>& segments, BYTE voice);
    CRawNote* MakeNote(CTrkBar* trkBar, CRawNote* note, int32_t time, int32_t length);
    bool AddTies(CTrkBar* trkBar, CRawNote* note, const Segment& next);

    // Adds a mark behind the others of its measure.
    static void AddMark(std::vector<NoteMark>& marks, const NoteMark& mark);
    // The marks of one measure, taken off ones among them.
    static std::pair<NoteMark*, NoteMark*> MarksOf(std::vector<NoteMark>& marks, int16_t measure);
    static bool HasMark(std::vector<NoteMark>& marks, int16_t measure, BYTE voice, int32_t time);
    // Takes off the marks of a voice in a measure, or only those at `time` when it is given.
    static void ClearMarks(std::vector<NoteMark>& marks, int16_t measure, BYTE voice,
                           std::optional<int32_t> time = std::nullopt);

    BYTE m_autoBeam { 0 };
    BYTE m_allNotes { 0 };
    BYTE m_multiVoice { 0 };
    uint16_t m_track { 0 };
    int16_t m_voice { 0 };
    int16_t m_grid { 120 };
    int16_t m_halfGridLess1 { 59 };
    int16_t m_grid2 { 120 };
    int16_t m_lastBar { -1 };
    VoiceRecord m_voices[8];
    // Passes A and B: while a transcription runs, the next measure they do, the range's last measure (grown by a
    // carried note), where their next measure starts in the range, pass B's voices, and a memory failure met when
    // pass C had them run further.
    bool m_readying { false };
    int m_readyNext { 0 };
    int m_readyLast { -1 };
    int32_t m_readyBarStart { 0 };
    VoiceRecord m_assignVoices[8];
    bool m_readyFailed { false };
    CScore* m_score { nullptr };
    CTrkBar* m_trkBar { nullptr };
    std::vector<NoteMark> m_continuation;
    std::vector<NoteMark> m_extend;
    std::vector<TupletCandidate> m_tupletCandidates;
    // NotateVoice's copies of the raw notes it writes: their bytes, each copy's start and type, and the copies.
    std::vector<BYTE> m_collectedBytes;
    std::vector<std::pair<size_t, BYTE>> m_collectedStarts;
    std::vector<CRawNote*> m_collected;
    // NotateVoice's sorted onsets of the voice in the measure, and the times of the voice's notes there.
    std::vector<int32_t> m_onsets;
    CTrkBar* m_noteTimesBar { nullptr };
    BYTE m_noteTimesVoice { 0 };
    std::vector<uint16_t> m_noteTimes;
    // WriteNote's match of each written head to its raw head.
    std::vector<int> m_headFrom;
    std::vector<bool> m_rawHeadUsed;
};

// The program's one engine.
CTranscriber& GetTranscriber();
