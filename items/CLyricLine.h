#pragma once
// One lyric line of the score's lyric array: its settings, its text with font runs, and its syllables. The lyric
// items on the notes point into a line by line and syllable index.

#include "items/LyricLineRecord.h"
#include "score/CScoreItem.h"

class CLyricLine : public CScoreItem {
public:
    // Installs the line's own operations over a record; the record keeps its bytes.
    CLyricLine() = default;

    int16_t GetTextLength() const;
    BYTE* GetText() { return Rec() + LyricLineRecord::kText; }
    // The run table behind the text, null when the record has no room for it.
    BYTE* GetRuns();
    int16_t GetRunCount();
    int16_t GetSyllableCount() const { return LoadI16(Rec() + LyricLineRecord::kSyllableCount); }
    // A line with the connector mark joins words with "^" (not drawn) and draws its extenders a little higher.
    bool HasConnectorMark() const { return LoadU8(Rec() + LyricLineRecord::kConnector) != 0; }
    // Syllable entry j, null when it does not lie inside the record.
    BYTE* GetSyllable(int j);
    // Syllable j's width in points at 100 %: the stored one, or measured in its run's font (without a page to draw
    // on) and stored when not measured yet. 0 for a syllable the record does not hold.
    int SyllableWidth(int j);
    // Copies at most 31 characters into the name and terminates it.
    void SetName(const char* text);
    const char* GetName() const { return reinterpret_cast<const char*>(Rec() + LyricLineRecord::kName); }

    // Calls visit for the font number of every run, never past the record's end.
    template <class Visit> void ForEachFontNumber(Visit visit);
    void ResolveFonts(CFontArray* table) override;

private:
    int StoredSize() const { return GetSize() - ItemRecord::kObjectWord; }
};

template <class Visit> void CLyricLine::ForEachFontNumber(Visit visit)
{
    BYTE* runs = GetRuns();
    if (runs == nullptr) {
        return;
    }
    const int runsOffset = static_cast<int>(runs - Rec());
    const int count = LoadI16(runs + LyricLineRecord::kRunCount);
    for (int i = 0; i < count; ++i) {
        const int number =
            runsOffset + LyricLineRecord::kRuns + LyricLineRecord::kRunSize * i + LyricLineRecord::kRunFont;
        // The run count is not trusted: runs end where the record ends.
        if (number + 2 > StoredSize()) {
            break;
        }
        visit(Rec() + number);
    }
}
