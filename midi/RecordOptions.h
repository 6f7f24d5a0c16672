#pragma once
// The recording options of the preferences block that the Record Options dialog edits and the transport reads.

#include <cstdint>

class CPreferences;

namespace RecordPrefs {
constexpr int kSplitOn = 30;          // u8: split recording over two staves
constexpr int kAutoTranscribe = 31;   // u8
constexpr int kOneVoicePerStaff = 32; // u8: transcription writes one voice per staff
constexpr int kSplitPoint = 33;       // u8: the lowest note of the upper staff
} // namespace RecordPrefs

struct RecordOptions {
    bool oneVoicePerStaff { false };
    bool splitOn { false };
    int16_t splitPoint { 60 };
    bool autoTranscribe { false };
};
RecordOptions GetRecordOptions(const CPreferences& prefs);
void SetRecordOptions(CPreferences& prefs, const RecordOptions& options);
