// A person opens a MIDI file of two named tracks through File > Open and the Import File dialog, and saves the
// score it makes: every system's barlines run through both staves, the staves show the file's names (whole on the
// first system, abbreviated on the others) and the score is titled by the file's name.
// A file of six named tracks opens with two systems on each page but the last, on paper of its size, each system
// opening with a line through its staves.
// A piano's two hands, named as such, open braced, the right hand's line held under its melody in a voice of its
// own.
// A sung track's words stand under its notes, each syllable on the note it came with, and its measures make room
// for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "items/CLyric.h"
#include "items/CRawNote.h"
#include "items/LyricRecord.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CLyricArray.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTitleBlock.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/StaffRecord.h"
#include "score/TrackRecord.h"
#include "tests/scenarios/ImportedFile.h"
#include "tests/support/MidiFileBuilder.h"
#include "tests/support/ScoreBuilders.h"

namespace scenario {
namespace {

namespace fs = std::filesystem;

// Twenty measures of 4/4: a flute and a cello playing whole notes, named by the file, which has no title.
std::vector<uint8_t> Duet()
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920 * 20);
    auto part = [](const char* name, int channel, int key) {
        MidiTrackBytes track;
        track.Meta(0, 0x03, name);
        for (int m = 0; m < 20; ++m) {
            track.NoteOn(0, channel, key + m % 5, 80).NoteOff(1920, channel, key + m % 5);
        }
        return track.End();
    };
    return MidiImage(1, 480, { tempo, part("Flute", 0, 72), part("Cello", 1, 43) });
}

// Opens `file` (written from `midi`) through File > Open, takes a picture of the window, saves the score through
// Save As and reads the saved score into `doc`. With `staffShown` the first staff must be found on the page; else
// any ink on the page will do before the picture (whole notes on staves close together read as no staff to the
// staff finder), and the saved score is what is checked.
void ImportSaveAndRead(const char* file, const std::vector<uint8_t>& midi, const char* picture, bool staffShown,
                       CVesDoc& doc)
{
    const fs::path saved = ImportAndSave(file, midi, picture, staffShown);
    ASSERT_FALSE(saved.empty());
    std::ifstream in(saved, std::ios::binary);
    const fixture::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fixture::ReadFromBytes(doc, bytes);
}

TEST(ImportedNamesScenario, TwoNamedTracks_MakeJoinedSystemsWithTheirNamesAndTheFilesNameAsTitle)
{
    CVesDoc doc;
    ImportSaveAndRead("evening_duet.mid", Duet(), "scenario-imported-names.png", true, doc);
    if (HasFatalFailure()) {
        return;
    }
    CScore& score = *doc.GetScore();
    ASSERT_EQ(score.GetTrackCount(), 2);
    ASSERT_GE(score.GetLineCount(), 2) << "the measures fill more than one system";
    EXPECT_EQ(doc.GetTitleBlock(0).GetText(0), "evening duet");
    // Both are instruments of the shipped library, whose abbreviations they take.
    const char* const shortNames[2] = { "Fl.", "Vc." };
    for (int t = 0; t < 2; ++t) {
        const BYTE flags = score.GetTrack(t)->GetStaffFlags();
        EXPECT_NE(flags & TrackRecord::kShowName, 0) << "track " << t;
        EXPECT_NE(flags & TrackRecord::kShowShortName, 0) << "track " << t;
        char shortName[64] {};
        score.GetTrack(t)->GetShortName(shortName, sizeof shortName);
        EXPECT_STREQ(shortName, shortNames[t]);
    }
    for (int l = 0; l < score.GetLineCount(); ++l) {
        CLine* line = score.GetLine(l);
        EXPECT_NE(line->GetStaff(0)->GetStaffFlags() & StaffRecord::kJoinBarlines, 0) << "system " << l;
        EXPECT_EQ(line->GetStaff(1)->GetStaffFlags() & StaffRecord::kJoinBarlines, 0) << "system " << l;
        EXPECT_GT(line->GetLeftIndent(), 0) << "system " << l << " keeps room for the names";
    }
    // The names the first system shows are longer than the abbreviations, and no wider than they need.
    EXPECT_GT(score.GetLine(0)->GetLeftIndent(), score.GetLine(1)->GetLeftIndent());
    EXPECT_LT(score.GetLine(0)->GetLeftIndent(), 2160);
}

// Forty measures of six wind players in whole notes, named by the file.
std::vector<uint8_t> Winds()
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920 * 40);
    std::vector<MidiTrackBytes> tracks { tempo };
    const std::pair<const char*, int> players[] = { { "Flute", 76 },    { "Clarinet", 67 }, { "Trumpet", 67 },
                                                    { "Alto Sax", 62 }, { "Trombone", 50 }, { "Tuba", 38 } };
    int channel = 0;
    for (const auto& [name, key] : players) {
        MidiTrackBytes track;
        track.Meta(0, 0x03, name);
        for (int m = 0; m < 40; ++m) {
            track.NoteOn(0, channel, key + m % 5, 80).NoteOff(1920, channel, key + m % 5);
        }
        tracks.push_back(track.End());
        ++channel;
    }
    return MidiImage(1, 480, tracks);
}

TEST(ImportedNamesScenario, SixNamedTracks_OpenWithTwoSystemsAPageOnPaperOfItsSizeEachWithItsSystemLine)
{
    CVesDoc doc;
    ImportSaveAndRead("winds.mid", Winds(), "scenario-imported-winds.png", false, doc);
    if (HasFatalFailure()) {
        return;
    }
    CScore& score = *doc.GetScore();
    ASSERT_EQ(score.GetTrackCount(), 6);
    ASSERT_GE(score.GetPageCount(), 2);
    EXPECT_EQ(doc.GetPaper().GetHeightTwips(), CVesDoc().GetPaper().GetHeightTwips()) << "the paper kept its size";
    for (int p = 0; p + 1 < score.GetPageCount(); ++p) {
        EXPECT_GE(score.GetPage(p)->GetLineCount(), 2) << "page " << p << " holds two systems";
    }
    for (int l = 0; l < score.GetLineCount(); ++l) {
        const CStaff* top = score.GetLine(l)->GetStaff(0);
        bool systemLine = false;
        for (int slot = 0; slot < StaffRecord::kBracketCount; ++slot) {
            systemLine = systemLine || (top->GetBracketKind(slot) == 3 && top->GetBracketSpan(slot) == 5);
        }
        EXPECT_TRUE(systemLine) << "system " << l << " opens with a line through its six staves";
    }
}

// Eight measures of a piano's two hands: over a held inner note, the right hand's melody moves in quarters.
std::vector<uint8_t> Hands()
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920 * 8);
    MidiTrackBytes right;
    right.Meta(0, 0x03, "Piano RH");
    MidiTrackBytes left;
    left.Meta(0, 0x03, "Piano LH");
    for (int m = 0; m < 8; ++m) {
        // The melody's first quarter, then the inner note starts under the second and is held to the measure's end.
        right.NoteOn(0, 0, 76, 80).NoteOff(480, 0, 76);
        right.NoteOn(0, 0, 74, 80).NoteOn(0, 0, 64, 70).NoteOff(480, 0, 74);
        right.NoteOn(0, 0, 72, 80).NoteOff(480, 0, 72).NoteOn(0, 0, 71, 80).NoteOff(480, 0, 71).NoteOff(0, 0, 64);
        left.NoteOn(0, 1, 43, 80).NoteOff(1920, 1, 43);
    }
    return MidiImage(1, 480, { tempo, right.End(), left.End() });
}

TEST(ImportedNamesScenario, APianosTwoHands_OpenBracedWithTheHeldInnerLineInAVoiceOfItsOwn)
{
    CVesDoc doc;
    ImportSaveAndRead("two_hands.mid", Hands(), "scenario-imported-hands.png", true, doc);
    if (HasFatalFailure()) {
        return;
    }
    CScore& score = *doc.GetScore();
    ASSERT_EQ(score.GetTrackCount(), 2);
    for (int l = 0; l < score.GetLineCount(); ++l) {
        const CStaff* top = score.GetLine(l)->GetStaff(0);
        bool brace = false;
        for (int slot = 0; slot < StaffRecord::kBracketCount; ++slot) {
            brace = brace || (top->GetBracketKind(slot) == 1 && top->GetBracketSpan(slot) == 1);
        }
        EXPECT_TRUE(brace) << "system " << l << " braces the two hands";
    }
    for (int b = 0; b < 8; ++b) {
        int innerVoice = -1;
        int melodyVoice = -1;
        for (CBarItem* item : score.GetTrackBar(0, b)->LiveItems()) {
            if (item->GetType() != kNoteItem) {
                continue;
            }
            auto* note = static_cast<CRawNote*>(item);
            EXPECT_EQ(note->GetHeadCount(), 1) << "measure " << b + 1 << ": no chord of the two lines";
            (note->GetHeadKey(0) == 64 ? innerVoice : melodyVoice) = note->GetVoice();
        }
        EXPECT_GE(innerVoice, 0) << "measure " << b + 1;
        EXPECT_NE(innerVoice, melodyVoice) << "measure " << b + 1;
    }
}

// Two measures of 4/4 sung in eighths, a syllable a note, and a bass line with no words.
std::vector<uint8_t> Song()
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920 * 2);
    MidiTrackBytes voice;
    voice.Meta(0, 0x03, "Voice");
    const char* words[] = { "Won-", "der-", "ful-", "ly ", "ex-", "tra-", "or-", "di-",
                            "na-", "ry ", "morn-", "ings ", "by ", "the ", "sea ", "shore " };
    for (int i = 0; i < 16; ++i) {
        voice.Meta(0, 0x05, words[i]).NoteOn(0, 0, 67 + i % 5, 80).NoteOff(240, 0, 67 + i % 5);
    }
    MidiTrackBytes bass;
    bass.Meta(0, 0x03, "Bass");
    bass.NoteOn(0, 1, 43, 80).NoteOff(1920, 1, 43).NoteOn(0, 1, 38, 80).NoteOff(1920, 1, 38);
    return MidiImage(1, 480, { tempo, voice.End(), bass.End() });
}

TEST(ImportedNamesScenario, ASungTrack_ShowsItsWordsUnderItsNotesWithRoomForThem)
{
    CVesDoc doc;
    ImportSaveAndRead("sea_song.mid", Song(), "scenario-imported-words.png", true, doc);
    if (HasFatalFailure()) {
        return;
    }
    CScore& score = *doc.GetScore();
    ASSERT_EQ(score.GetTrackCount(), 2);
    ASSERT_EQ(score.GetLyricArray()->GetCount(), 1);
    int syllables = 0;
    int hyphens = 0;
    for (int b = 0; b < score.GetBarCount(); ++b) {
        CTrkBar* sung = score.GetTrackBar(0, b);
        for (CBarItem* item : sung->LiveItems()) {
            if (!item->IsLyric()) {
                continue;
            }
            ++((static_cast<CLyric*>(item)->GetLyricFlags() & LyricRecord::kHyphen) != 0 ? hyphens : syllables);
            bool onANote = false;
            for (CBarItem* note : sung->LiveItems()) {
                onANote = onANote || (note->IsNote() && note->GetTime() == item->GetTime());
            }
            EXPECT_TRUE(onANote) << "measure " << b << " time " << item->GetTime();
        }
        for (CBarItem* item : score.GetTrackBar(1, b)->LiveItems()) {
            EXPECT_FALSE(item->IsLyric()) << "the bass has no words";
        }
    }
    EXPECT_EQ(syllables, 16);
    EXPECT_EQ(hyphens, 9) << "one between each two syllables of a word";
    // Eighths alone ask for about 2900 twips a measure; the words ask for more.
    EXPECT_GT(score.GetBar(0)->GetNaturalWidth(), 3500);
}

} // namespace
} // namespace scenario
