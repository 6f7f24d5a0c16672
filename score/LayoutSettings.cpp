/*
 * Copies the engraving record in force into plain named fields, so the result keeps no pointer
 * into the document or the preferences.
 */
#include "score/LayoutSettings.h"

#include "platform/core/LittleEndian.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"

LayoutSettings GetLayoutSettings(const CScore* score)
{
    const CVesDoc* doc = score != nullptr ? score->GetDocument() : nullptr;
    // A null score and a score without a document both end at the preferences' record.
    const BYTE* record = doc != nullptr ? doc->GetEngraving().Bytes() : GetPreferences().GetEngraving();
    // Each field is a signed 16-bit value at a byte offset into the record.
    auto get = [record](int offset) { return LoadI16(record + offset); };
    LayoutSettings s;
    s.staffDistance = get(EngravingRecord::kStaffSpacing);
    s.systemDistance = get(EngravingRecord::kSystemSpacing);
    s.groupDistance = get(EngravingRecord::kGroupSpacing);
    s.startWidth = get(EngravingRecord::kBarlineToClef);
    s.clefAlone = get(EngravingRecord::kClefToNote);
    s.clefWithOther = get(EngravingRecord::kClefToOther);
    s.keyWithoutTime = get(EngravingRecord::kKeyToOther);
    s.keyWithTime = get(EngravingRecord::kKeyToMeter);
    s.timeGap = get(EngravingRecord::kMeterToOther);
    // A time signature of no width takes no room, its gap included.
    s.noTime = s.timeGap;
    return s;
}
