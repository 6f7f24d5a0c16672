#pragma once
// A note with one or more heads (a chord): the raw note of a performance that is not yet notated, and through
// CNote every notated note. Holds the head-level operations that both share.

#include "draw/CPartBoxes.h"
#include "items/CRawHead.h"

struct CClickLocation;
struct CDragState;
class CRect;
class CTrack;

class CRawNote : public CRawHead {
public:
    // A raw note with one head and no marks.
    CRawNote();

    // Heads that the record holds (never more than fit inside it). Inline: walks ask it for every note they pass.
    int GetHeadCount() const
    {
        const int fit = (GetSize() - ItemRecord::kObjectWord - NoteRecord::kHeads) / NoteRecord::kHeadSize;
        const int count = LoadU8(Rec() + NoteRecord::kHeadCount);
        return count < fit ? count : (fit > 0 ? fit : 0);
    }
    void SetHeadCount(int count) { StoreU8(Rec() + NoteRecord::kHeadCount, static_cast<BYTE>(count)); }
    // Head entry i (16 bytes).
    BYTE* GetHead(int i) { return Rec() + NoteRecord::kHeads + NoteRecord::kHeadSize * i; }
    BYTE GetHeadTies(int i) const { return LoadU8(GetHead(i) + HeadRecord::kTies); }
    void SetHeadTies(int i, BYTE ties);
    void SetHeadScale(int i, BYTE percent);
    const BYTE* GetHead(int i) const { return Rec() + NoteRecord::kHeads + NoteRecord::kHeadSize * i; }
    // The head's own line byte and staff offset.
    int16_t GetHeadLine(int i) const { return LoadI8(GetHead(i) + HeadRecord::kLine); }
    int16_t GetHeadStaffOffset(int i) const
    {
        return SignExtend3(LoadU8(GetHead(i) + HeadRecord::kTrill) >> HeadRecord::kStaffOffsetShift);
    }
    bool IsFixedLine() const { return (LoadU8(Rec() + NoteRecord::kShape) & NoteRecord::kFixedLine) != 0; }
    bool IsStemUp() const { return (LoadU8(Rec() + NoteRecord::kStem) & 1) != 0; }
    void SetStemUp(bool up);
    bool IsBeamed() const { return (LoadU8(Rec() + NoteRecord::kShape) & NoteRecord::kBeamed) != 0; }
    BYTE GetNoteFlags() const { return LoadU8(Rec() + NoteRecord::kNoteFlags); }

    /// Head fields
    int GetHeadShape(int i) const { return LoadU8(GetHead(i) + HeadRecord::kShape) >> HeadRecord::kShapeShift; }
    bool IsHeadHidden(int i) const { return (LoadU8(GetHead(i) + HeadRecord::kShape) & HeadRecord::kHidden) != 0; }
    bool IsHeadSelected(int i) const;
    bool IsFretHead(int i) const;
    BYTE GetHeadKey(int i) const { return LoadU8(GetHead(i) + HeadRecord::kKey); }
    void SetHeadKey(int i, int pitch);
    int GetHeadAccidental(int i) const
    {
        return LoadU8(GetHead(i) + HeadRecord::kAccidental) >> HeadRecord::kAccCodeShift;
    }
    void SetHeadAccidentalCode(int i, int code);
    bool IsHeadAccidentalShown(int i) const;
    void SetHeadAccidentalShown(int i, bool shown);
    bool IsHeadAccidentalInParens(int i) const;
    int GetHeadAccDistance(int i) const { return LoadU8(GetHead(i) + HeadRecord::kAccDistance); }
    // Stores a distance, kept within the byte.
    void SetHeadAccDistance(int i, int distance);
    int GetHeadDotOffset(int i) const { return SignExtend2(LoadU8(GetHead(i) + HeadRecord::kAccidental)); }
    void SetHeadDotOffset(int i, int offset);
    // Side of the stem: 0 normal, -1 left, +1 right.
    int GetHeadSide(int i) const;
    void SetHeadSide(int i, int side);

    /// Stems
    // The stored stem length adjustment in quarter spaces (-64..63).
    int16_t GetStemAdjustment() const { return static_cast<int16_t>(LoadI8(Rec() + NoteRecord::kStem) >> 1); }
    // Stores the low 7 bits of value as the adjustment, keeping the stem direction.
    void SetStemLength(int16_t value);
    // Stem length in quarter spaces from the heads, the value and the adjustment.
    int16_t CalcStemLength();
    // The stem direction the heads ask for: the head farthest from the middle line decides, then the number of
    // heads above and below it; a balanced chord gets a down stem.
    bool GetAutoStemUp();
    // Mode 1 up, 2 down, 3 the voice's setting, anything else automatic; a fixed-line note keeps its stem. With
    // flipTies the ties starting at the heads are turned to their side; a changed direction marks the beams and
    // tuplets that start or end at the note for layout.
    virtual void SetStemDirection(int16_t mode, BOOL flipTies);

    /// Heads from pitches and lines (clef kind and key of the note's place)
    // Line and accidental of head i from its pitch, as the key spells it.
    void SetHeadFromPitch(int i, int clef, int key);
    // Pitch of head i from its line and a written accidental (0: the key's own).
    void SetHeadFromLine(int i, int accidental, int clef, int key);
    // The accidentals tool: a negative code removes the accidental; a cautionary one is kept and parenthesised.
    void SetHeadAccidental(int16_t i, int16_t accidental, BOOL cautionary);
    void SetHeadAccidentalIn(int i, int accidental, bool cautionary, int clef, int key);
    // Shape 1 hides the head; fret shapes mark the note as a tablature note.
    void SetHeadShape(int16_t i, int16_t shape);
    // Moves head i one step (or one semitone) up or down within the current track's pitch range; answers whether
    // it moved. Percussion heads move by semitones, tablature heads from string to string.
    BOOL MoveHeadTo(int16_t i, int16_t clef, int16_t key, BOOL up, BOOL chromatic);
    // Moves head i to a staff up to two above or below the note's own, spelled in that staff's clef and key; the
    // ties and spanners attached to it follow.
    void MoveHeadStaff(int16_t i, int16_t delta);
    // Fills a newly entered head from the location: from its line and accidental, or from its pitch when the
    // location fixes the pitch; then the voice's stem.
    void PlaceNewHead(int16_t head, const CClickLocation* location, int16_t clef, int16_t key);
    // A raw note of one head made where the user clicked, with the location's value, pitch and settings.
    void InitAtLocation(const CClickLocation* location) override;

    /// Notate As
    // Turns the heads of a performed alternation of two pitches into one note with a trill mark: the two pitches
    // stay (each with the interval to its partner), the other heads go, the trill rate follows the average
    // alternation time. The record is not in a measure buffer and is capacity bytes long (memory form); FALSE,
    // with nothing changed, when there is no alternation or no room for the mark.
    BOOL NotateTrill(int capacity);

    /// Spelling changes of the selected heads
    void Respell() override;
    void Transpose(int16_t amount, int16_t mode) override;
    void TransposeSemitones(int16_t oldKey, int16_t newKey, int16_t clef, int16_t semitones) override;
    void RespellIn(int clef, int key);
    void TransposeIn(int amount, int mode, int clef, int key);
    // Head play time of head i; -32767 asks for the whole item (the truncated average over every head).
    int32_t GetHeadDuration(int16_t i);
    // True when a head on that staff offset starts (or ends) a tie.
    BOOL HasHeadTie(BOOL starts, int16_t staffOffset);

    /// Operations of the bases answered from the heads
    int16_t GetPartCount() override { return static_cast<int16_t>(GetHeadCount()); }
    void SelectPart(int16_t part) override;
    void DeselectPart(int16_t part) override;
    void Delete() override;
    void DeleteSelected() override;
    // 16 bytes per head beyond the first and every mark, on top of the one-head record.
    int16_t CalcSize() override;
    uint16_t GetPartStart(int16_t part) override;
    int32_t GetPartEnd(int16_t part) override;
    int16_t GetPartLine(int16_t part) override;
    int16_t GetLine() override { return GetPartLine(0); }
    int16_t GetPartStaffOffset(int16_t part) override { return GetHeadStaffOffset(part); }
    void SetPartLine(int16_t part, int16_t line) override;
    void SetLine(int16_t line) override { SetPartLine(0, line); }
    BOOL HasStaffOffset() override;
    BOOL IsSelected(int16_t part) override;
    int16_t GetStemSideLine() override;
    int16_t GetHeadSideLine() override;
    void SetSlurEndMark(BOOL on) override { SetLinkBit(NoteRecord::kNoteLink, NoteRecord::kSlurEnds, on); }
    void SetSlurStartMark(BOOL on) override { SetLinkBit(NoteRecord::kNoteLink, NoteRecord::kSlurStarts, on); }
    void SetSpanEndMark(BOOL on) override { SetLinkBit(NoteRecord::kNoteLink, NoteRecord::kSpanEnds, on); }
    void SetSpanStartMark(BOOL on) override { SetLinkBit(NoteRecord::kNoteLink, NoteRecord::kSpanStarts, on); }
    BOOL HasSlurEndMark() override { return HasLinkBit(NoteRecord::kNoteLink, NoteRecord::kSlurEnds); }
    BOOL HasSlurStartMark() override { return HasLinkBit(NoteRecord::kNoteLink, NoteRecord::kSlurStarts); }
    BOOL HasSpanEndMark() override { return HasLinkBit(NoteRecord::kNoteLink, NoteRecord::kSpanEnds); }
    BOOL HasSpanStartMark() override { return HasLinkBit(NoteRecord::kNoteLink, NoteRecord::kSpanStarts); }

    // Marks the beams and tuplets of the note's voice that start or end at it for the track measure's update pass.
    void MarkAttachedForLayout();
    // After the stem turned: every item linked to a note (pedals aside) is marked for layout and its tuplets follow
    // the stem's new side.
    void MarkLinksForNewStem(bool up);

    /// Drawing, rectangles and hit tests (items/CRawNoteDraw.cpp)
    // One bar per head from its play start to its play end.
    void DrawShape() override;
    int GetPartRect(CRect* rect, int16_t part) override;
    void GetRect(CRect* rect) override { GetPartRect(rect, -32767); }
    BOOL HitTest(int32_t x, int32_t y) override;
    BOOL IntersectsRect(const RECT* rect) override;
    // The heads and their accidentals: a head records its index and the notes tool, an accidental the
    // accidentals tool. Hidden heads are never hit.
    BOOL HitTestHeads(int32_t x, int32_t y);
    // The same against the boxes of a measuring pass the note has drawn into (MeasureParts).
    BOOL HitTestHeads(const CPartBoxes& boxes, int32_t x, int32_t y);
    // The box one part of the note inks as it draws now (empty when the part draws nothing): the box its hit test
    // reads.
    CRect GetPartInk(CPartBoxes::Kind kind, int index = 0);
    // Draws head i's accidental left of x, at y.
    void DrawAccidental(int32_t x, int32_t y, int head);
    // How far the heads' accidentals (when asked) or heads left of the stem reach left of the note, in pixels.
    int32_t GetAccidentalExtent(bool withAccidentals);
    // How far the shown accidentals reach left of the note, in 1/120 staff space at the heads' size; 0 for none.
    int32_t GetAccidentalReach() const;
    // The room an accidental's glyph takes beside its head, in 1/120 staff space at full size: its width in the
    // music font, never less than a space.
    static int32_t AccidentalWidth(int code, bool parens);
    // The chord items' marks: arpeggios, trills with their lines, jazz lines, tremolos between two notes.
    void DrawMark(int32_t x, BYTE* mark) override;
    void GetMarkRect(int16_t i, CRect* rect) override;

    /// Dragging a head (items/CRawNoteDraw.cpp)
    // A press on an accidental drags it, on a mark the mark, on the stem the stem, anywhere else the note.
    std::unique_ptr<CMouseTask> NewDragTask(int16_t part) override;
    void BeginDrag(CDragState* state) override;
    void DragMove(CDragState* state) override;
    void EndDrag(CDragState* state) override;
    // A line change transposes the selected heads a semitone its way; a position change steps the note to the
    // next x in that direction.
    void MoveBy(int16_t dx, int16_t dy) override;

    /// Virtual operations added by the raw note (slot order)
    // Removes head i; the only head marks the item removed instead. The size field is left for CalcSize.
    virtual void RemoveHead(int16_t i);
    // Adds delta to head i's line. A caller that knows the track holds no slur, bend or group passes FALSE for
    // `spanners`: none can end at the note, and the earlier measures are not searched for one.
    virtual void ShiftLine(int16_t i, int16_t delta, bool spanners = true);
};
