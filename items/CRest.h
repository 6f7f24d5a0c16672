#pragma once
// The rest (type 128): its own line and staff offset on top of the rhythm fields and marks it shares with notes.

#include "items/CRawHead.h"

class CRect;
struct CClickLocation;
struct CDragState;

class CRest : public CRawHead {
public:
    // A rest without marks.
    CRest();

    // The rest's line, whatever part is asked for.
    int16_t GetPartLine(int16_t) override { return LoadI8(Rec() + NoteRecord::kRestLine); }
    int16_t GetLine() override { return GetPartLine(0); }
    void SetLine(int16_t line) override { StoreI8(Rec() + NoteRecord::kRestLine, static_cast<int8_t>(line)); }
    int16_t GetStartStaffOffset() override;
    void SetStartStaffOffset(int16_t offset) override;
    BOOL HasStaffOffset() override { return GetStartStaffOffset() != 0; }
    void SetSlurEndMark(BOOL on) override { SetLinkBit(NoteRecord::kRestLink, NoteRecord::kSlurEnds, on); }
    void SetSlurStartMark(BOOL on) override { SetLinkBit(NoteRecord::kRestLink, NoteRecord::kSlurStarts, on); }
    void SetSpanEndMark(BOOL on) override { SetLinkBit(NoteRecord::kRestLink, NoteRecord::kSpanEnds, on); }
    void SetSpanStartMark(BOOL on) override { SetLinkBit(NoteRecord::kRestLink, NoteRecord::kSpanStarts, on); }
    BOOL HasSlurEndMark() override { return HasLinkBit(NoteRecord::kRestLink, NoteRecord::kSlurEnds); }
    BOOL HasSlurStartMark() override { return HasLinkBit(NoteRecord::kRestLink, NoteRecord::kSlurStarts); }
    BOOL HasSpanEndMark() override { return HasLinkBit(NoteRecord::kRestLink, NoteRecord::kSpanEnds); }
    BOOL HasSpanStartMark() override { return HasLinkBit(NoteRecord::kRestLink, NoteRecord::kSpanStarts); }

    /// Drawing and hit testing, on the staff at the rest's staff offset
    // The rest glyph (96 + value code), its ledger line, dots and marks.
    void DrawShape() override;
    void GetRect(CRect* rect) override;
    int GetPartRect(CRect* rect, int16_t) override
    {
        GetRect(rect);
        return 1;
    }
    // The rest's glyph, dots and ledger line, where its drawing inks them, record the notes tool; else its marks
    // are tried.
    BOOL HitTest(int32_t x, int32_t y) override;

    /// Creation and deletion
    // A rest of the location's value at the clicked line, or at its value's default line moved off the staff
    // toward a click far above or below.
    void InitAtLocation(const CClickLocation* location) override;
    // A beamed rest's beam is laid out again without it.
    void Delete() override;

    /// Dragging: a horizontal drag moves the position, a vertical one the line, a step per call
    // A press on a mark drags the mark, anywhere else the rest.
    std::unique_ptr<CMouseTask> NewDragTask(int16_t part) override;
    void BeginDrag(CDragState* state) override;
    void DragMove(CDragState* state) override;
    void EndDrag(CDragState* state) override;
    void MoveBy(int16_t dx, int16_t dy) override;

    // The rest glyph of a value code; the whole-measure rest for codes beyond the table.
    static int GetRestGlyph(int code);
    // Default line of a new rest of a value code, and where its dots go against its line.
    static int GetDefaultLine(int code);
    static int GetDotLineOffset(int code);
};
