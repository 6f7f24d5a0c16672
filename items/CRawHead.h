#pragma once
// Common base of rests, raw notes and notes: the rhythm fields with their tick arithmetic (480 ticks to the
// quarter), the marks kept behind the fixed fields, and the link marks to slurs and other spanners.

#include "items/NoteRecord.h"
#include "score/CBarItem.h"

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
    // Address of mark i; GetMark(count) is the end of the marks block. The walk stays inside the record.
    virtual BYTE* GetMark(int16_t i);
    virtual int16_t GetStemSideLine() { return GetPartLine(0); }
    virtual int16_t GetHeadSideLine() { return GetPartLine(0); }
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

protected:
    // Stored offset of the first mark record.
    int GetFirstMarkOffset() const;
    // Helpers for the link bits of the kinds that keep a link byte at the given stored offset.
    void SetLinkBit(int offset, BYTE bit, BOOL on);
    BOOL HasLinkBit(int offset, BYTE bit) const { return (LoadU8(Rec() + offset) & bit) != 0; }
};
