#pragma once
// Base of the records that make up the score's arrays (page, system, staff, track, measure, track measure):
// the array link value and the last-record flag that ends a walk through the array.

#include "score/CScoreItem.h"

class CArrayItem : public CScoreItem {
public:
    CArrayItem();

    uint16_t GetLink() const { return LoadU16(Rec() + ArrayItemRecord::kLink); }
    void SetLink(uint16_t link) { StoreU16(Rec() + ArrayItemRecord::kLink, link); }
    bool IsLastRecord() const { return (LoadU8(Rec() + ArrayItemRecord::kFlags) & ArrayItemRecord::kLastRecord) != 0; }
    void SetLastRecord(bool last);
    // The record that follows in its array, or null after the last one.
    CArrayItem* GetNext();

    // Copies the record but keeps dest's link value and last-record flag.
    BOOL CopyTo(void* dest) override;
};
