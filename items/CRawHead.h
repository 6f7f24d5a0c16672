#pragma once
// Common base of rests, raw notes and notes: the rhythm fields with their tick arithmetic (480 ticks to the
// quarter), the marks kept behind the fixed fields, and the link marks to slurs and other spanners.

#include "items/NoteRecord.h"
#include "score/CBarItem.h"

class CPartBoxes;
class CPoint;
class CRect;
class CStaff;

class CRawHead : public CBarItem {
public:
    CRawHead() = default;

    /// Rhythm fields
    BYTE GetValueCode() const { return LoadU8(Rec() + NoteRecord::kValue) >> NoteRecord::kValueShift; }
    void SetValueCode(BYTE code);
    BYTE GetDots() const { return LoadU8(Rec() + NoteRecord::kShape) >> NoteRecord::kDotsShift; }
    void SetDots(BYTE dots);
    bool IsHalfLength() const { return (LoadU8(Rec() + NoteRecord::kValue) & NoteRecord::kHalfLength) != 0; }
    bool IsGrace() const { return (LoadU8(Rec() + NoteRecord::kShape) & NoteRecord::kGrace) != 0; }
    BYTE GetTupletCount() const { return LoadU8(Rec() + NoteRecord::kTupletCount); }
    BYTE GetTupletNormal() const { return LoadU8(Rec() + NoteRecord::kTupletNormal); }
    void SetTuplet(BYTE count, BYTE normal);
    int GetMarkCount() const;
    void SetMarkCount(int count);

    /// Virtual operations added by the note-head base (slot order)
    // Dots 0 -> 1 -> 2 -> 3 -> 0, the other shape bits kept.
    virtual void CycleDots();
    // Appends a copy of a mark record through the current track measure (a record standing alone cannot grow);
    // answers the item at its new address. A full list (7), a code a rest cannot carry, a damaged mark size or a
    // buffer that cannot grow leave the item unchanged.
    virtual CRawHead* AddMark(const BYTE* mark);
    // Removes mark i (nothing for an index outside the marks); the record shrinks by the mark's size in the
    // measure that holds it, current or not. Answers the item at its new address (the buffer may move).
    virtual CRawHead* RemoveMark(int16_t i);
    // Draws every mark that is not hidden at the current drawing x.
    virtual void DrawMarks();
    // Draws one mark for an item drawn at x.
    virtual void DrawMark(int32_t x, BYTE* mark);
    // Address of mark i; GetMark(count) is the end of the marks block. The walk stays inside the record.
    virtual BYTE* GetMark(int16_t i);
    virtual void GetMarkRect(int16_t i, CRect* rect);
    // The point where a mark is drawn for an item at x; the side it took goes into the mark's flags.
    virtual CPoint CalcMarkPos(int32_t x, BYTE* mark);
    virtual int16_t GetStemSideLine() { return GetPartLine(0); }
    virtual int16_t GetHeadSideLine() { return GetPartLine(0); }
    // The line where a slur or pedal attaches above or below the item.
    virtual int16_t GetAttachLine(bool above, int16_t mode);
    // Fills a new mark record (MarkRecord::kLargestSize bytes) with the defaults of a code; false when the
    // palette's sub-choice names no mark.
    virtual bool InitMark(BYTE* mark, int code, int subChoice);
    // Whether a point hits a mark (hidden ones too); a hit records the mark's index and the ornaments tool. Each
    // mark is hit where the item's drawing inks it (a hairline given the staff's stem margin across); a hidden
    // mark, which draws nothing, where it would stand.
    virtual BOOL HitTestMarks(int32_t x, int32_t y);
    // Start time plus the notated duration, in ticks.
    virtual double GetEndTime();
    // Notated duration in ticks, from the value byte alone.
    virtual double GetDuration();
    virtual int16_t GetFlagCount();
    virtual void SetBeamed(BOOL beamed);
    virtual void SetSlurEndMark(BOOL) {}
    virtual void SetSlurStartMark(BOOL) {}
    virtual void SetSpanEndMark(BOOL) {}
    virtual void SetSpanStartMark(BOOL) {}
    virtual BOOL HasSlurEndMark() { return FALSE; }
    virtual BOOL HasSlurStartMark() { return FALSE; }
    virtual BOOL HasSpanEndMark() { return FALSE; }
    virtual BOOL HasSpanStartMark() { return FALSE; }

    // Length in ticks of a note-value code (the double whole for code 0); 0 for codes beyond the table.
    static int GetValueTicks(int code);

    // Moves the item to a position with the slurs, spanners, tuplets and beams attached to it.
    void MoveToPos(uint16_t pos) override;

    /// Measuring: the boxes the hit tests read come from drawing the item
    // Draws the item into the measuring pass in progress (nothing reaches the page), so that the boxes of its parts
    // are where its drawing puts them; false when there is nothing to draw with (no artist, measure or staff).
    bool MeasureParts();
    // The marks against the boxes of a measuring pass the item has drawn into (MeasureParts).
    BOOL HitTestMarks(const CPartBoxes& boxes, int32_t x, int32_t y);

    /// Drawing helpers
    // The staff the item's part at a staff offset is drawn on (the current staff moved that many records), or
    // the current staff when there is no such staff.
    static CStaff* StaffAtOffset(int offset);
    // The x of the item's position in the current measure.
    int32_t GetItemX();
    // y of a line on the current staff.
    static int32_t LineY(int line);

protected:
    // Stored offset of the first mark record.
    int GetFirstMarkOffset() const;
    // Helpers for the link bits of the kinds that keep a link byte at the given stored offset.
    void SetLinkBit(int offset, BYTE bit, BOOL on);
    BOOL HasLinkBit(int offset, BYTE bit) const { return (LoadU8(Rec() + offset) & bit) != 0; }
};
