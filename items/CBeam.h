#pragma once
// A beam (type 16): the line joining a run of notes of one voice, with its secondary beams and hooks as a list of
// segments. The notes carry only their beamed flag; the beam record holds the geometry and draws the stems.

#include <vector>

#include "items/BeamRecord.h"
#include "platform/core/CRect.h"
#include "score/CBarItem.h"

class CRawNote;

class CBeam : public CBarItem {
public:
    // Writes only the type and the size of one segment: the factory builds beams over stored records.
    CBeam();
    // Makes the record a new beam: one primary segment and nothing else.
    void InitNew();

    /// Record fields
    int GetSegmentCount() const { return LoadU8(Rec() + BeamRecord::kSegmentCount); }
    void SetSegmentCount(int n) { StoreU8(Rec() + BeamRecord::kSegmentCount, static_cast<BYTE>(n)); }
    // Segments the record holds: the count, never reaching past the record.
    int SegmentsInRecord() const;
    BYTE* Segment(int i) { return Rec() + BeamRecord::kSegments + BeamRecord::kSegmentSize * i; }
    static int SegmentLevel(const BYTE* segment) { return LoadU8(segment) >> BeamSegment::kLevelShift; }
    BYTE GetBeamFlags() const { return LoadU8(Rec() + BeamRecord::kBeamFlags); }
    void SetBeamFlags(BYTE flags) { StoreU8(Rec() + BeamRecord::kBeamFlags, flags); }
    bool IsTremolo() const { return (GetBeamFlags() & BeamRecord::kTremolo) != 0; }
    bool IsGraceBeam() const { return (GetBeamFlags() & BeamRecord::kGrace) != 0; }
    int16_t GetStartLine() const { return LoadI8(Rec() + BeamRecord::kStartLine); }
    int16_t GetEndLine() const { return LoadI8(Rec() + BeamRecord::kEndLine); }
    void SetStartLine(int line)
    {
        StoreU8(Rec() + BeamRecord::kStartLine, static_cast<BYTE>(static_cast<int8_t>(line)));
    }
    void SetEndLine(int line) { StoreU8(Rec() + BeamRecord::kEndLine, static_cast<BYTE>(static_cast<int8_t>(line))); }
    // Fine offsets of the two ends, 1/120 staff space, positive downward.
    int16_t GetStartFine() { return LoadI16(Segment(0) + BeamSegment::kStartY); }
    int16_t GetEndFine() { return LoadI16(Segment(0) + BeamSegment::kEndY); }
    void SetStartFine(int v) { StoreI16(Segment(0) + BeamSegment::kStartY, static_cast<int16_t>(v)); }
    void SetEndFine(int v) { StoreI16(Segment(0) + BeamSegment::kEndY, static_cast<int16_t>(v)); }
    // The memory size a beam of n segments takes.
    static int16_t SizeFor(int segments);

    // Whether an item of a track measure is one of this beam's notes or rests: live, in its voice, beamed, of its
    // grace kind and inside its extent (trkBar lies `bar` measures after the beam's own).
    bool CoversNote(CBarItem* item, int bar);
    // The entries of a note that moved from old to pos in the measure `bar` measures after the beam's: an entry
    // starting there takes the new start (the primary's also the beam's position), else one ending there the end.
    void MoveEntries(int bar, uint16_t old, uint16_t pos);
    // Toggles feathering at one end and clears that end's y adjustment in every segment.
    void ToggleFeather(bool end);

    /// Operations of the item base
    uint16_t GetPos() override;
    void GetRect(CRect* rect) override;
    // A press on a beam reshapes it through a working copy.
    std::unique_ptr<CMouseTask> NewDragTask(int16_t part) override;
    void DragMove(CDragState* state) override;
    void EndDrag(CDragState* state) override;
    // Nudge: a tremolo beam's secondary segments narrow or widen by a pixel at each end (dx); the line moves to
    // the next offset whose y differs (dy, positive upward as for every item's nudge), both ends alike.
    void MoveBy(int16_t dx, int16_t dy) override;

    /// Operations of the bar item
    void DrawShape() override;
    BOOL HitTestHandle(int32_t x, int32_t y) override;
    // Every note and rest it covers, in every measure it spans, loses its beamed flag and is laid out again; the
    // beam is then marked removed.
    void Delete() override;
    int16_t CalcSize() override { return SizeFor(GetSegmentCount()); }
    uint16_t GetEndPos() override { return LoadU16(Rec() + BeamRecord::kSegments + BeamSegment::kEndPos); }
    int16_t GetEndBar() override { return LoadU8(Rec() + BeamRecord::kSegments + BeamSegment::kEndBar); }
    int16_t GetStartStaffOffset() override { return SignExtend3Bits(LoadU8(Rec() + BeamRecord::kStaffByte)); }
    int16_t GetEndStaffOffset() override
    {
        return SignExtend3Bits(LoadU8(Rec() + BeamRecord::kStaffByte) >> BeamRecord::kEndStaffShift);
    }
    void SetPos(uint16_t pos) override;
    void SetEndPos(uint16_t pos) override { StoreU16(Rec() + BeamRecord::kSegments + BeamSegment::kEndPos, pos); }
    void SetStartStaffOffset(int16_t offset) override;
    void SetEndStaffOffset(int16_t offset) override;
    void SetEnd(int16_t endBar, uint16_t endPos) override;
    void Transpose(int16_t, int16_t) override { MarkRegroup(); }
    void TransposeSemitones(int16_t, int16_t, int16_t, int16_t) override { MarkRegroup(); }
    BOOL HasStaffOffset() override { return GetStartStaffOffset() != 0 || GetEndStaffOffset() != 0; }
    // The primary's ends in pixels of the current surface, the context set to the beam's track measure.
    void GetEndPoints(CPoint* start, CPoint* end) override;

    void MarkRegroup() { SetKindByte(GetKindByte() | BeamRecord::kRegroup); }

    // A stem the beam draws: one note or rest it covers, measured on the current system.
    struct Stem {
        CBarItem* item { nullptr };
        int bar { 0 }; // measures after the beam's own
        uint16_t pos { 0 };
        int32_t x { 0 };
        int32_t headY { 0 };
        int32_t beamY { 0 };
        int32_t beyondY { 0 }; // y of the farthest head beyond the beam, 0 when none
        bool hasStem { false };
        int place { 1 }; // 0 first, 1 inner, 2 last
        int farLevels { 0 };
        bool elsewhere { false }; // the note lies on another system than the one drawn
        int size { 0 };           // the note's own font size, 0 when it has the beam's
    };
    // The stem table for drawing (empty when the notes keep their own stems).
    std::vector<Stem> PrepareStems(CPoint start, CPoint end);
    // Where the tuplet numbers the beam shows stand, one rectangle a number, in pixels of the current surface;
    // none when the numbers are hidden.
    void GetTupletNumberRects(std::vector<CRect>* rects);

private:
    static int16_t SignExtend3Bits(int bits) { return static_cast<int16_t>((bits & 4) ? (bits & 7) - 8 : (bits & 7)); }
    struct Metrics {
        int head { 0 };
        int stem { 0 };
        int thickness { 1 };
        int spacing { 2 };
        int space { 8 };
    };
    Metrics PrepareMetrics();
    // The end points and the stem table, measured once more when the stem pass turned an end's direction.
    std::vector<Stem> SettleEnds(CPoint* start, CPoint* end);
    int32_t LineYAt(CPoint start, CPoint end, int32_t x) const;
    // The font size of a note the beam covers, from its own size on its own staff; 0 when it is the beam's.
    int NoteSize(CRawNote* note);
    // The artist's head and stem widths for a note size (0: the beam's own).
    void SelectNoteSize(int size);
    // How far the system drawn lies along the beam's row from the beam's own system.
    int32_t RowShiftHere() const;
    // The highest level of the near-side segments covering a segment's start.
    int NearLevelAt(int segment);
    // A secondary segment's ends in pixels; false when the beam's measure is not in the score.
    bool SegmentLine(int i, const Metrics& m, CPoint start, CPoint end, const std::vector<Stem>& stems, CPoint* from,
                     CPoint* to);
    // A tuplet number: centre x, the beam line's y it hangs on, the side it stands on.
    struct NumberPlace {
        int32_t x;
        int32_t y;
        bool up;
        int number;
    };
    std::vector<NumberPlace> TupletNumberPlaces(const Metrics& m, CPoint start, CPoint end,
                                                const std::vector<Stem>& stems);
    static int32_t TupletNumberBaseline(bool firstUp, int32_t y, int32_t space);
    void DrawTupletNumber(int number, bool firstUp, int32_t x, int32_t y);
    static int32_t FindStemX(const std::vector<Stem>& stems, int bar, uint16_t pos);
};
