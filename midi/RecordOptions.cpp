/*
 * Copies the recording options between their bytes in the preferences block and a plain struct; a
 * nonzero flag byte reads as true and is written back as 1.
 */
#include "midi/RecordOptions.h"

#include "platform/core/LittleEndian.h"
#include "score/CPreferences.h"

RecordOptions GetRecordOptions(const CPreferences& prefs)
{
    const BYTE* b = prefs.GetBlock();
    RecordOptions o;
    o.oneVoicePerStaff = LoadU8(b + RecordPrefs::kOneVoicePerStaff) != 0;
    o.splitOn = LoadU8(b + RecordPrefs::kSplitOn) != 0;
    o.splitPoint = LoadU8(b + RecordPrefs::kSplitPoint);
    o.autoTranscribe = LoadU8(b + RecordPrefs::kAutoTranscribe) != 0;
    return o;
}

void SetRecordOptions(CPreferences& prefs, const RecordOptions& options)
{
    BYTE* b = prefs.GetBlock();
    StoreU8(b + RecordPrefs::kOneVoicePerStaff, options.oneVoicePerStaff ? 1 : 0);
    StoreU8(b + RecordPrefs::kSplitOn, options.splitOn ? 1 : 0);
    // Negative values become 0 and others keep their low seven bits, so 130 is stored as 2, not
    // 127.
    StoreU8(b + RecordPrefs::kSplitPoint, static_cast<BYTE>(options.splitPoint < 0 ? 0 : options.splitPoint & 0x7F));
    StoreU8(b + RecordPrefs::kAutoTranscribe, options.autoTranscribe ? 1 : 0);
}
