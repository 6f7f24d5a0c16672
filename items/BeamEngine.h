#pragma once
// The beam engine: cuts runs of notes into beams (by the meter's beat groups, or all under one beam), computes a
// beam's line, builds its segment list and lays existing beams out again. One object on the GUI thread; it is not
// re-entrant.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/WinTypes.h"

class CBar;
class CBarItem;
class CBeam;
class CRawNote;
class CTrkBar;

// While set, the add-dot and duration-change work keeps every beam's stem direction as it stands.
inline bool g_fixedStemDirection = false;
// Set while the engine lays out the notes of a beam it has just built.
inline bool g_layingOutBeams = false;

class BeamEngine {
public:
    static constexpr int kMaxMembers = 256;

    struct Member {
        CBarItem* item { nullptr };
        CTrkBar* trkBar { nullptr };
        CBarItem* tuplet { nullptr };
    };

    /// Runs of automatic and manual beams
    // Starts a run on a track measure; fixedBeams > 0 makes tremolo beams with that many beams.
    void Begin(CTrkBar* trkBar, bool automatic, int fixedBeams);
    // Appends a candidate (ignored once kMaxMembers are held).
    void AddNote(CBarItem* item, CTrkBar* trkBar);
    // Beams one voice of the current track measure over a time range (end 32767: to the measure's end) by the
    // meter. False when a record could not be inserted.
    bool GroupRange(BYTE voice, int32_t start, int32_t end);
    // Cuts the candidates into groups and inserts one beam per group; false when a track measure cannot grow.
    bool MakeBeams(bool invalidate);

    /// One beam
    // Lays a beam out again: option bit 0 recomputes its line, bit 1 allows the automatic stem direction.
    // Answers the beam (it may move) or null when it was dissolved or could not grow.
    CBeam* LayoutBeam(CBeam* beam, int options);
    // Computes the stem direction and the two end lines with their fine offsets from the members held.
    void CalcLine(CBeam* beam, CRawNote* first, CRawNote* last, bool allowAuto);
    // Builds the segment list into a beam lying in a work buffer of `capacity` memory bytes; answers the count.
    int BuildSegments(CBeam* beam, int capacity);

    /// Members (for the beam line and the segment builder)
    void ClearMembers() { m_members.clear(); }
    void AddMember(CBarItem* item, CTrkBar* trkBar, CBarItem* tuplet = nullptr);
    const std::vector<Member>& Members() const { return m_members; }
    bool AutoDirection() const { return m_autoDirection; }
    int GetBeamCount(int i) const;

    /// The beat grid of a measure's meter at a time (ticks)
    struct Grid {
        int unit { 240 };
        int level { 1 };
        int index { 0 };
        int groupStart { 0 };
        int groupEnd { 0 };
        int groupLength { 0 };
        int sub16Length { 0 };
        int sub16End { 0 };
        int sub32Length { 0 };
        int sub32End { 0 };
    };
    void SetBeatGrid(const CBar* bar, int time);
    const Grid& GetGrid() const { return m_grid; }
    // The meter's beat-group sizes, its defaults where the stored ones cannot grid (a first size of 0).
    static void GetGroups(const CBar* bar, int groups[4], int* sub16, int* sub32);

private:
    /// The beam line's steps, in the order CalcLine takes them
    struct LineState;
    // The ends' staff offsets and staves, and whether the engine may choose the stem direction.
    void StartLine(LineState& s, bool allowAuto);
    // The highest and lowest positions over all notes and over the inner ones; marks every member beamed.
    void ScanLineNotes(LineState& s);
    static void ChooseDirection(LineState& s);
    static void FlatEnds(LineState& s);
    static void SlantedEnds(LineState& s);
    static bool IsHorizontal(const LineState& s);
    // Both ends on the outermost note's line, with a slight slant where the ends came out equal.
    static void LevelEnds(LineState& s);
    static void CrossStaffEnds(LineState& s);
    static void LimitSlope(LineState& s);
    // Moves the line away from the inner notes until it clears them.
    void ClearInnerNotes(LineState& s);
    static void FineTuneEnds(LineState& s);

    /// The segment builder's steps
    struct RunState;
    struct SegmentState;
    enum class RunStep { kGoOn, kEnd, kBoundary };
    // Points every note's stem at the beam line and marks the heads lying beyond it.
    void SetStemsFromLine(CBeam* beam);
    // One level's segments; false when no member has that many beams.
    bool BuildLevel(SegmentState& st);
    // A segment from member s; answers the run's last member.
    int BuildSegment(SegmentState& st, int s);
    BYTE* OpenSegment(const SegmentState& st, int s);
    void StoreSegmentCount(CBeam* beam, int k) const;
    // The first member in each of the beam's track measures is laid out again.
    void LayOutMembers() const;
    void TakeRunMember(RunState& r, int i) const;
    // Whether the run ends before the member at hand, whatever the level.
    RunStep RunEndsBefore(const RunState& r) const;
    // A secondary run's breaks at tuplets and sub-groups.
    RunStep SecondaryRunStep(RunState& r);
    void StopAtNextTupletGroup(RunState& r) const;
    RunStep TupletRunStep(RunState& r);

    /// The relayout's steps
    struct OldLine;
    // Fills the member list from the track measures the beam spans.
    void CollectBeamNotes(CBeam* beam, CTrkBar* trkBar);
    void MarkBracketedMembers();
    bool DissolvesOnRelayout(CBeam* beam) const;
    // The line between the first and the last note held, when any is held.
    void RecalcLineOverMembers(CBeam* beam, bool allowAuto);
    // The beam's extent from its members; with keepSlope an end that moved in stays on the old line.
    void SetExtentFromMembers(CBeam* w, const OldLine& old, bool keepSlope);
    // Grows the record in its track measure when the work copy is larger, and copies the work copy in.
    static CBeam* CopyBackRelaidBeam(CBeam* beam, CBeam* w, int16_t oldSize, CTrkBar* trkBar);

    /// The steps of grouping a range
    struct RangeState;
    // Where the range starts: its beat group's start, or a later meter unit or tuplet group.
    void FindRangeStart(RangeState& r);
    void DeleteRangeBeams(RangeState& r);
    // The range's notes leave the beams that started before it; those beams are noted for relayout.
    void LeaveOldBeams(RangeState& r);
    void RelayOldBeams(const RangeState& r);
    // The run's options, track measure and staff again, after a relayout used the engine.
    void RestoreRun(const RangeState& r);
    // Takes the range's notes and rests as candidates; answers whether a tuplet item was marked for rebuilding.
    bool CollectRangeCandidates(const RangeState& r);

    int MeasureOf(int i) const;
    int32_t SpanPos(int i) const;
    int32_t MemberTime(int i) const;
    const CBar* BarOf(int i) const;
    void AdvanceSubGroups(const CBar* bar, int time);

    /// The steps of cutting the candidates into groups and beaming them (MakeBeams)
    struct MeterGroup;
    struct BuiltBeam;
    enum class MeterStep { kJoin, kCut, kStop };
    // A single note's tremolo beams are a tremolo mark on it.
    bool MakeTremoloMark();
    // Each group of each pass (notes, then grace notes) gets a beam built in a work buffer; a group that cannot
    // have one loses its beamed state.
    void BuildGroupBeams(std::vector<BuiltBeam>& built);
    // The group's notes leave the beams they had.
    void LeaveBeamsOfGroup(const std::vector<Member>& group);
    // The built beams go into their track measures, whose times are worked out again; false when one cannot grow.
    bool PlaceBuiltBeams(std::vector<BuiltBeam>& built, bool invalidate);
    bool TakeGroup(int pass, std::vector<Member>& group);
    bool TakeMeterGroup(std::vector<Member>& group);
    // The group's first member: the beat grid at its time and what the others are compared with.
    void OpenMeterGroup(MeterGroup& g, const Member& c);
    // Whether the candidate joins the group, ends it where it last stood whole (cut) or ends it with itself left.
    MeterStep NextMeterStep(MeterGroup& g, const std::vector<Member>& group, const Member& c) const;
    int BuildBeam(CBeam* beam, int capacity, const std::vector<Member>& group);
    // The beam takes the grace and hidden state of its group; answers the group's first and last notes.
    static std::pair<CRawNote*, CRawNote*> MarkBeamFromGroup(CBeam* beam, const std::vector<Member>& group);
    // The members of the beam: the group's, an automatic beam's only from its first note to its last.
    void TakeBeamMembers(const std::vector<Member>& group, const CBarItem* from, const CBarItem* to);
    // A tremolo beam's segments stand apart from the stems (all, or all but the primary one that joins them).
    static void SetTremoloSegments(CBeam* beam, int code, int k);
    int ExtendSegment(int s, int level, BYTE* segment, int* end);
    void MarkFarSide(int s, int e, int level, BYTE* segments, int k, BYTE* segment);
    bool SetHookLeft(int s, bool tupletBoundary);
    // The tuplet number a segment over members s..e shows (0 none).
    int TupletNumberFor(int s, int e, int level, int k, int starterNumber);
    // Whether a tuplet item of the voice starts at member s or ends at member e.
    bool TupletItemAtRun(int s, int e) const;

    CTrkBar* m_trkBar { nullptr };
    bool m_automatic { true };
    int m_fixedBeams { 0 };
    bool m_autoDirection { false };
    int m_staffIndex { 0 };
    std::vector<Member> m_candidates;
    size_t m_cursor { 0 };
    int m_graceMet { 0 };
    std::vector<Member> m_members;
    Grid m_grid;
    // While segments are built: the list, the first note's stem direction and the written length run through.
    BYTE* m_segments { nullptr };
    bool m_referenceUp { true };
    int m_running { 0 };
    // While a run's beams are built: the track measure whose notes were found in two voices or not, and that answer.
    CTrkBar* m_voicesKnownFor { nullptr };
    bool m_twoVoicesKnown { false };
};

BeamEngine& GetBeamEngine();
