#pragma once
// The rest (type 128): its own line and staff offset on top of the rhythm fields and marks it shares with notes.

#include "items/CRawHead.h"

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
};
