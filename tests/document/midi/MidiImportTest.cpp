// Importing a MIDI file into a document: the rows the scan proposes, the Import File dialog driven as a user
// would, and the score that OK makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "InstrMgr/CDrumLib.h"
#include "InstrMgr/CInstLib.h"
#include "app/CImportFileDlg.h"
#include "document/CScoreWindowDoc.h"
#include "draw/CMeasureScope.h"
#include "edit/CProgressDlg.h"
#include "foundation/ErrorCode.h"
#include "foundation/ResString.h"
#include "items/CData.h"
#include "items/CLyric.h"
#include "items/CLyricLine.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "items/CTempo.h"
#include "items/CTieType.h"
#include "items/LyricLineRecord.h"
#include "items/LyricRecord.h"
#include "midi/CMidiFile.h"
#include "midi/CMidiImport.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/win/ScriptedInput.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CDevices.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CLyricArray.h"
#include "score/CMeter.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemTypes.h"
#include "score/LayoutSettings.h"
#include "score/PortRecord.h"
#include "score/ScoreHeader.h"
#include "score/ScorePages.h"
#include "score/StaffNameWidth.h"
#include "score/StaffRecord.h"
#include "score/TitleBlockRecord.h"
#include "score/TrackRecord.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/MessageLog.h"
#include "tests/support/MidiCorpus.h"
#include "tests/support/MidiFileBuilder.h"
#include "tests/support/ScoreInvariants.h"

using namespace wintest;

namespace {

// A format 1 file: a tempo track in 3/4 with a title and copyright, a "Grand Piano" over five octaves, a low
// "Cello", drums on channel 10 and a track of three channels.
std::vector<uint8_t> Ensemble()
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x03, "Night Song").Meta(0, 0x02, "(c) 2026 Someone; all rights kept").Meta(0, 0x58, { 3, 2, 24, 8 });
    tempo.Meta(0, 0x51, { 0x09, 0x27, 0xC0 }).Meta(0, 0x59, { 2, 0 }); // 100 bpm, D major
    tempo.Meta(1440 + 720, 0x51, { 0x06, 0x1A, 0x80 });                // 150 bpm in the middle of measure 2
    tempo.Meta(720, 0x59, { 0xFE, 0 }).Meta(0, 0x59, { 0xFE, 0 });     // measure 3: B flat major, said twice
    tempo.End(1440 * 2);
    MidiTrackBytes piano;
    piano.Meta(0, 0x03, "Grand Piano").NoteOn(0, 0, 36, 80).NoteOn(0, 0, 84, 90).NoteOff(480, 0, 36).NoteOff(0, 0, 84);
    piano.NoteOn(0, 0, 72, 70).NoteOff(960, 0, 72).NoteOn(0, 0, 40, 60).NoteOff(1440, 0, 40).End();
    MidiTrackBytes cello;
    cello.Meta(0, 0x03, "Cello").Event(0, { 0xC1, 42 }).Event(0, { 0xB1, 7, 99 }).Event(0, { 0xB1, 64, 127 });
    cello.Event(0, { 0xE1, 0x05, 0x50 }).Event(0, { 0xD1, 33 }).Event(0, { 0xA1, 36, 20 });
    for (int k : { 36, 43, 48, 43 }) {
        cello.NoteOn(0, 1, k, 70).NoteOff(720, 1, k);
    }
    cello.Event(0, { 0xC1, 50 }).End(); // a program change at the start of measure 3
    MidiTrackBytes drums;
    for (int i = 0; i < 6; ++i) {
        drums.NoteOn(0, 9, 36 + (i % 2) * 2, 100).NoteOff(240, 9, 36 + (i % 2) * 2);
    }
    drums.End();
    MidiTrackBytes mixed;
    for (int ch : { 2, 3, 4 }) {
        mixed.NoteOn(0, ch, 60 + ch, 64).NoteOff(480, ch, 60 + ch);
    }
    mixed.End();
    return MidiImage(1, 480, { tempo, piano, cello, drums, mixed });
}

// Two tracks of eighth notes over two measures of 4/4, each cycling through its keys.
std::vector<uint8_t> TwoStaves(const std::vector<int>& upperKeys, const std::vector<int>& lowerKeys)
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(3840);
    auto eighths = [](const char* name, int channel, const std::vector<int>& keys) {
        MidiTrackBytes track;
        track.Meta(0, 0x03, name);
        for (int i = 0; i < 16; ++i) {
            const int key = keys[static_cast<size_t>(i) % keys.size()];
            track.NoteOn(0, channel, key, 90).NoteOff(240, channel, key);
        }
        return track.End();
    };
    return MidiImage(1, 480, { tempo, eighths("Upper", 0, upperKeys), eighths("Lower", 1, lowerKeys) });
}

struct TimedNote {
    int start;
    int length;
    int key;
};

// A named track of notes given by absolute start and length (offs before ons at one time).
MidiTrackBytes TimedTrack(const char* name, int channel, const std::vector<TimedNote>& notes)
{
    struct Event {
        int time;
        bool on;
        int key;
    };
    std::vector<Event> events;
    for (const TimedNote& n : notes) {
        events.push_back({ n.start, true, n.key });
        events.push_back({ n.start + n.length, false, n.key });
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.time != b.time ? a.time < b.time : !a.on && b.on; });
    MidiTrackBytes track;
    track.Meta(0, 0x03, name);
    int now = 0;
    for (const Event& e : events) {
        const auto delta = static_cast<uint32_t>(e.time - now);
        now = e.time;
        if (e.on) {
            track.NoteOn(delta, channel, e.key, 80);
        } else {
            track.NoteOff(delta, channel, e.key);
        }
    }
    return track.End();
}

// A piano's right hand over four measures of 4/4: a melody of a quarter, two eighths and two quarters, and under
// it a line of its own held from the second beat to the middle of the fourth; the left hand in half notes.
std::vector<uint8_t> TwoHands(const char* upperName, const char* lowerName)
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(4 * 1920);
    std::vector<TimedNote> right;
    std::vector<TimedNote> left;
    for (int m = 0; m < 4; ++m) {
        const int at = m * 1920;
        right.insert(right.end(), { { at, 480, 76 }, { at + 480, 240, 74 }, { at + 720, 240, 72 },
                                    { at + 960, 480, 71 }, { at + 1440, 480, 79 }, { at + 480, 1200, 64 } });
        left.insert(left.end(), { { at, 960, 43 }, { at + 960, 960, 47 } });
    }
    return MidiImage(1, 480, { tempo, TimedTrack(upperName, 0, right), TimedTrack(lowerName, 1, left) });
}

// One 4/4 measure on one track: each channel in turn (0, 1, ...) plays its key for the given number of quarters
// from the start, then is silent.
std::vector<uint8_t> ChannelsInOneMeasure(const std::vector<std::pair<int, int>>& channels) // key, quarters
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920);
    MidiTrackBytes track;
    track.Meta(0, 0x03, "Voices");
    int wait = 0; // ticks since the last event
    for (int quarter = 0; quarter < 4; ++quarter) {
        std::vector<std::pair<int, int>> playing; // channel, key
        for (size_t ch = 0; ch < channels.size(); ++ch) {
            if (quarter < channels[ch].second) {
                playing.emplace_back(static_cast<int>(ch), channels[ch].first);
            }
        }
        for (const auto& [ch, key] : playing) {
            track.NoteOn(std::exchange(wait, 0), ch, key, 90);
        }
        wait += 480;
        for (const auto& [ch, key] : playing) {
            track.NoteOff(std::exchange(wait, 0), ch, key);
        }
    }
    return MidiImage(1, 480, { tempo, track.End(static_cast<uint32_t>(wait)) });
}

class MidiImportTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        SetMessageBoxResponder(RecordMessages(m_messages));
        m_folder = std::filesystem::temp_directory_path() / ("brevano-import-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        SetDialogResponder({});
        SetMessageBoxResponder({});
        m_doc.reset();
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
        WinTest::TearDown();
    }
    std::string Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::filesystem::path path = m_folder / name;
        WriteBytes(path, bytes);
        return path.string();
    }
    // Opens the file as File > Open does, the dialog answered by `answer` (OK when none).
    BOOL Open(const std::string& path, std::function<void(CImportFileDlg&, HWND)> answer = {})
    {
        m_doc = std::make_unique<CScoreWindowDoc>();
        int turn = 0;
        SetDialogResponder([&](const DialogTurn& t) {
            auto& dialog = *static_cast<CImportFileDlg*>(t.dialog);
            if (turn++ == 0 && answer) {
                answer(dialog, t.hwnd);
                return;
            }
            m_rows = dialog.State().rows;
            PressDialogButton(t.hwnd, IDOK);
        });
        const BOOL opened = m_doc->OnOpenDocument(path.c_str());
        SetDialogResponder({});
        if (opened) {
            m_doc->SetPathName(path.c_str());
        }
        return opened;
    }
    CScore& Score() { return *m_doc->GetScore(); }
    // The track's items of a type (notes, or raw notes not yet notated).
    int Count(int track, int type)
    {
        int count = 0;
        for (int b = 0; b < Score().GetBarCount(); ++b) {
            for (CBarItem* item : Score().GetTrackBar(track, b)->LiveItems()) {
                count += item->GetType() == type ? 1 : 0;
            }
        }
        return count;
    }

    // The rectangles of a staff of the first system and of its items, measured through an artist drawing into
    // an information context, as the page's drawing would place them.
    std::vector<RECT> Extents(int staff)
    {
        CContextScope context;
        CArtist artist;
        CValueScope<CArtist*> current(Current().artist, &artist);
        artist.SetZoom(m_doc->GetZoom());
        CDC info;
        EXPECT_TRUE(info.CreateIC("DISPLAY", nullptr, nullptr, nullptr));
        CDrawDCScope dc(&info);
        std::vector<RECT> rects;
        m_doc->GetScore()->GetLine(0)->CollectRects(staff, &rects, nullptr);
        return rects;
    }

    // The syllables of a line hung on a track whose notes come every 384 ticks: each as the note it stands on
    // (counted from the start) and its text, in the order of the notes. Each stands on a note of its voice.
    std::vector<std::pair<int, std::string>> Sung(int track, int lineIndex)
    {
        std::vector<std::pair<int, std::string>> placed;
        CLyricLine& line = *Score().GetLyricLine(lineIndex);
        for (int b = 0; b < Score().GetBarCount(); ++b) {
            for (CBarItem* item : Score().GetTrackBar(track, b)->LiveItems()) {
                if (!item->IsLyric() || static_cast<CLyric*>(item)->GetLineIndex() != lineIndex) {
                    continue;
                }
                const BYTE* syllable = line.GetSyllable(static_cast<CLyric*>(item)->GetSyllableIndex());
                EXPECT_NE(syllable, nullptr);
                if (syllable == nullptr) {
                    continue;
                }
                const int at = b * 1920 + item->GetTime();
                placed.emplace_back((at + 192) / 384, std::string(reinterpret_cast<const char*>(line.GetText()) +
                                                                      LoadI16(syllable + SyllableRecord::kStart),
                                                                  LoadU8(syllable + SyllableRecord::kLength)));
                bool onANote = false;
                for (CBarItem* note : Score().GetTrackBar(track, b)->LiveItems()) {
                    onANote = onANote || (note->IsNote() && note->GetTime() == item->GetTime() &&
                                          note->GetVoice() == item->GetVoice());
                }
                EXPECT_TRUE(onANote) << placed.back().second;
            }
        }
        std::stable_sort(placed.begin(), placed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        return placed;
    }

    std::unique_ptr<CVesDoc> m_doc;
    std::vector<std::string> m_messages;
    std::vector<ImportRow> m_rows;
    std::filesystem::path m_folder;
};

TEST_F(MidiImportTest, TheScanProposesClefsSplitsAndChannelRows)
{
    const std::vector<uint8_t> image = Ensemble();
    CMidiFile file;
    file.SetImage(image.data(), image.size());
    ImportState state;
    ASSERT_EQ(CMidiImport::Scan(file, &state), kErrNone);
    // The three-channel track turns channel mapping on: one row per channel of each track.
    EXPECT_TRUE(state.mapChannels);
    ASSERT_EQ(state.rows.size(), 6u);
    const struct {
        const char* name;
        int clef;
        int split;
        int channel;
        int fileTrack;
    } expected[] = {
        { "Grand Piano", ImportRow::kClefTreble, 60, 0, 1 },    { "Cello", ImportRow::kClefBass, -1, 1, 2 },
        { "Track 4-10", ImportRow::kClefPercussion, -1, 9, 3 }, { "Track 5-3", ImportRow::kClefTreble, -1, 2, 4 },
        { "Track 5-4", ImportRow::kClefTreble, -1, 3, 4 },      { "Track 5-5", ImportRow::kClefTreble, -1, 4, 4 },
    };
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(state.rows[i].name, expected[i].name) << i;
        EXPECT_EQ(state.rows[i].clef, expected[i].clef) << expected[i].name;
        EXPECT_EQ(state.rows[i].split, expected[i].split) << expected[i].name;
        EXPECT_EQ(state.rows[i].channel, expected[i].channel) << expected[i].name;
        EXPECT_EQ(state.rows[i].fileTrack, expected[i].fileTrack) << expected[i].name;
        EXPECT_EQ(state.rows[i].import, 1) << expected[i].name;
    }
    EXPECT_EQ(state.measureCount, 4);
    // Without mapping: one row per track, named "Track " and its number when it has no name.
    state.mapChannels = false;
    CMidiImport::BuildRows(&state);
    ASSERT_EQ(state.rows.size(), 4u);
    EXPECT_EQ(state.rows[2].name, "Track 3");
    EXPECT_EQ(state.rows[3].name, "Track 4");

    // Format 0: one row read from chunk 0, channels mapped.
    const std::vector<uint8_t> zero = FormatZeroCopy(image);
    CMidiFile zeroFile;
    zeroFile.SetImage(zero.data(), zero.size());
    ASSERT_EQ(CMidiImport::Scan(zeroFile, &state), kErrNone);
    EXPECT_TRUE(state.mapChannels);
    ASSERT_EQ(state.rows.size(), 6u);
    for (const ImportRow& row : state.rows) {
        EXPECT_EQ(row.fileTrack, 0);
    }
}

TEST_F(MidiImportTest, RowsAreCappedAtSixtyFourAndSoAreTheStavesOKMakes)
{
    // 65 tracks of 16 channels each.
    std::vector<MidiTrackBytes> tracks(1, MidiTrackBytes().End());
    for (int t = 0; t < 65; ++t) {
        MidiTrackBytes track;
        for (int ch = 0; ch < 16; ++ch) {
            track.NoteOn(0, ch, 60, 64).NoteOff(10, ch, 60);
        }
        tracks.push_back(track.End());
    }
    const std::vector<uint8_t> image = MidiImage(1, 480, tracks);
    CMidiFile file;
    file.SetImage(image.data(), image.size());
    ImportState state;
    ASSERT_EQ(CMidiImport::Scan(file, &state), kErrNone);
    EXPECT_EQ(state.rows.size(), 64u);
    state.mapChannels = false;
    CMidiImport::BuildRows(&state);
    EXPECT_EQ(state.rows.size(), 64u);
    for (ImportRow& row : state.rows) {
        row.split = 60;
    }
    ASSERT_TRUE(Open(Write("many.mid", image), [](CImportFileDlg& dialog, HWND hwnd) {
        (void)dialog;
        PressDialogButton(hwnd, CImportFileDlg::kMapChannels);
    }));
    EXPECT_EQ(Score().GetTrackCount(), 64);
}

TEST_F(MidiImportTest, OKMakesAStaffPerRowWithItsNotesAndTheSplitRowsTwoBracketedStaves)
{
    ASSERT_TRUE(Open(Write("Night.MID", Ensemble())));
    EXPECT_TRUE(m_messages.empty());
    // Piano (two staves), cello, drums and three channel rows.
    ASSERT_EQ(Score().GetTrackCount(), 7);
    EXPECT_EQ(Score().GetBarCount(), 4);
    char name[64] = {};
    Score().GetTrack(0)->GetName(name, sizeof name);
    EXPECT_STREQ(name, "Grand Piano");
    EXPECT_EQ(Score().GetTrack(1)->GetClef(), 1);
    EXPECT_EQ(Score().GetTrack(2)->GetClef(), 1);
    EXPECT_EQ(Score().GetTrack(3)->GetClef(), 11);
    EXPECT_TRUE(Score().GetTrack(3)->IsPercussion());
    EXPECT_EQ(Score().GetTrack(2)->GetVoiceProgram(0), 42);
    EXPECT_EQ(Score().GetTrack(2)->GetVoiceVolume(0), 99);
    EXPECT_EQ(Score().GetTrack(4)->GetVoiceChannel(0), 2);
    // The cello's other channel messages are MIDI data items where they stand.
    for (int type : { kControllerItem, kPitchBendItem, kChannelPressureItem, kKeyPressureItem, kPatchChangeItem }) {
        EXPECT_EQ(Count(2, type), 1) << "type " << type;
    }
    for (CBarItem* item : Score().GetTrackBar(2, 2)->LiveItems()) {
        if (item->GetType() == kPatchChangeItem) {
            EXPECT_EQ(static_cast<CData*>(item)->GetData1(), 50);
            EXPECT_EQ(item->GetTime(), 0);
        }
    }
    for (CBarItem* item : Score().GetTrackBar(2, 0)->LiveItems()) {
        if (item->GetType() == kPitchBendItem) {
            EXPECT_EQ(static_cast<CData*>(item)->GetData1(), 0x05);
            EXPECT_EQ(static_cast<CData*>(item)->GetData2(), 0x50);
        }
        if (item->GetType() == kControllerItem) {
            EXPECT_EQ(static_cast<CData*>(item)->GetData1(), 64);
            EXPECT_EQ(static_cast<CData*>(item)->GetData2(), 127);
        }
    }
    // The piano's keys below 60 went to its lower staff; every note is notated, the cello's second and fourth
    // notes (starting between beats) as two tied notes each.
    const int notes[7] = { 2, 2, 6, 6, 1, 1, 1 };
    for (int t = 0; t < 7; ++t) {
        EXPECT_EQ(Count(t, kNoteItem), notes[t]) << "track " << t;
        EXPECT_EQ(Count(t, kRawNoteItem), 0) << "track " << t;
    }
    const CStaff* upper = Score().GetLine(0)->GetStaff(0);
    EXPECT_NE(upper->GetStaffFlags() & StaffRecord::kJoinBarlines, 0) << "barlines run through both staves";
    std::vector<std::pair<int, int>> kinds;
    for (int s = 0; s < StaffRecord::kBracketCount; ++s) {
        if (upper->GetBracketKind(s) != 0) {
            kinds.emplace_back(upper->GetBracketKind(s), upper->GetBracketSpan(s));
        }
    }
    EXPECT_EQ(kinds, (std::vector<std::pair<int, int>> { { 3, 6 }, { 1, 1 } }))
        << "the line at the system's start through all seven staves, and the brace";
    EXPECT_EQ(Score().GetBar(0)->GetBarLength(), 1440);
    EXPECT_EQ(Score().GetBar(0)->GetTempo(), 100);
    EXPECT_EQ(Score().GetBar(1)->GetTempo(), 100);
    EXPECT_EQ(Score().GetBar(2)->GetTempo(), 150) << "a change inside a measure holds from the next";
    // A tempo mark for each change where it stands: quarter-note beats in 3/4.
    std::vector<std::pair<int, int>> marks;
    for (int b = 0; b < Score().GetBarCount(); ++b) {
        CItemArray* items = Score().GetBar(b)->GetItems();
        for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
            auto* item = static_cast<CBarItem*>(items->GetAt(i));
            if (item->GetType() == kTempoItem) {
                marks.emplace_back(b, item->GetTime());
                EXPECT_EQ(static_cast<CTempo*>(item)->GetPlaybackTempo(), b == 0 ? 100 : 150);
            }
        }
    }
    EXPECT_EQ(marks, (std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 720 } }));
    EXPECT_EQ(Score().GetBar(3)->GetBarlines() >> 4, 4) << "the last measure ends with the final barline";
    EXPECT_EQ(Score().Header()[ScoreHeader::kPlayStyle], 0) << "imports play as recorded";
    EXPECT_EQ(m_doc->GetTitleBlock(0).GetText(0), "Night Song");
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
    // D major from the start on every staff; B flat major from measure 3 on the staves that show keys.
    EXPECT_EQ(Score().GetLine(0)->GetStaff(0)->GetKey(), 9);
    for (int t = 0; t < 7; ++t) {
        EXPECT_EQ(Count(t, kKeySigItem), t == 3 ? 0 : 1) << "track " << t;
    }

    // The document is new: no path, titled by the file's stem, and Save asks where.
    EXPECT_STREQ(m_doc->GetPathName(), "");
    EXPECT_STREQ(m_doc->GetBaseTitle(), "Night");
    std::vector<FileDialogRequest> asked;
    SetFileDialogResponder([&asked](const FileDialogRequest& request) -> std::optional<std::string> {
        asked.push_back(request);
        return std::nullopt;
    });
    EXPECT_FALSE(m_doc->DoFileSave());
    SetFileDialogResponder({});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].fileName, "Night");
}

TEST_F(MidiImportTest, DrumsTakeLinesOfTheirOwnOnTheStaff)
{
    // Kick, snare, hi-hats and a high cowbell: spelt by pitch they would sit from far below to above the staff.
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920);
    MidiTrackBytes drums;
    for (int k : { 42, 36, 42, 38, 46, 81, 36, 49 }) {
        drums.NoteOn(0, 9, k, 100).NoteOff(240, 9, k);
    }
    drums.NoteOn(0, 9, 36, 100).NoteOn(0, 9, 49, 100).NoteOff(480, 9, 36).NoteOff(0, 9, 49);
    ASSERT_TRUE(Open(Write("beat.mid", MidiImage(1, 480, { tempo, drums.End() }))));
    ASSERT_EQ(Score().GetTrackCount(), 1);
    CTrack* track = Score().GetTrack(0);
    ASSERT_TRUE(track->IsPercussion());
    // One entry a key, the lowest key lowest, on the five lines then the spaces.
    std::vector<std::pair<int, int>> entries;
    for (int e = 0; e < TrackRecord::kDrumEntries; ++e) {
        if (track->GetDrumPitch(e) != 0) {
            entries.emplace_back(track->GetDrumPitch(e), track->GetDrumStaffPos(e));
        }
    }
    const std::vector<std::pair<int, int>> expected { { 36, -4 }, { 38, -3 }, { 42, -2 },
                                                      { 46, 0 },  { 49, 2 },  { 81, 4 } };
    EXPECT_EQ(entries, expected);
    int heads = 0;
    for (int b = 0; b < Score().GetBarCount(); ++b) {
        for (CBarItem* item : Score().GetTrackBar(0, b)->LiveItems()) {
            if (item->GetType() != kNoteItem) {
                continue;
            }
            auto* note = static_cast<CRawNote*>(item);
            for (int h = 0; h < note->GetHeadCount(); ++h, ++heads) {
                const int entry = track->FindDrumEntry(note->GetHeadKey(h));
                ASSERT_GE(entry, 0);
                EXPECT_EQ(note->GetHeadLine(h), track->GetDrumStaffPos(entry)) << "key " << int(note->GetHeadKey(h));
            }
        }
    }
    EXPECT_EQ(heads, 10);
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");

    // More than 16 keys: the first 16 met have entries, the rest are spelt by pitch.
    MidiTrackBytes many;
    for (int k = 35; k < 55; ++k) {
        many.NoteOn(0, 9, k, 100).NoteOff(96, 9, k);
    }
    ASSERT_TRUE(Open(Write("kit.mid", MidiImage(1, 480, { tempo, many.End() }))));
    track = Score().GetTrack(0);
    std::vector<int> keys;
    for (int e = 0; e < TrackRecord::kDrumEntries; ++e) {
        keys.push_back(track->GetDrumPitch(e));
    }
    std::vector<int> first16(16);
    std::iota(first16.begin(), first16.end(), 35);
    EXPECT_EQ(keys, first16);
    EXPECT_EQ(track->FindDrumEntry(51), -1);
}

TEST_F(MidiImportTest, NamedDrumsTheDrumMapHasInUseStandOnItsLinesWithItsHeads)
{
    // The map puts the snare and the closed hi-hat where a drummer reads them; the cowbell is not in use.
    CDrumLib map;
    map.SetDefaultNames();
    for (int key = 0; key < CDrumLib::kKeys; ++key)
        map.SetInUse(key, false);
    struct Drum {
        int key, position, head;
    };
    const Drum mapped[] = { { 38, 1, 0 }, { 42, 5, 3 }, { 36, -3, 0 } };
    for (const Drum& d : mapped) {
        map.SetInUse(d.key, true);
        map.SetPosition(d.key, d.position);
        map.SetHead(d.key, d.head);
    }
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920);
    MidiTrackBytes drums;
    for (int k : { 36, 42, 38, 56, 36, 42, 38, 56 })
        drums.NoteOn(0, 9, k, 100).NoteOff(240, 9, k);
    SetLibrary(LibraryKind::kDrumMap, &map);
    const BOOL opened = Open(Write("mapped.mid", MidiImage(1, 480, { tempo, drums.End() })));
    SetLibrary(LibraryKind::kDrumMap, nullptr);
    ASSERT_TRUE(opened);
    CTrack* track = Score().GetTrack(0);
    ASSERT_TRUE(track->IsPercussion());
    for (const Drum& d : mapped) {
        const int entry = track->FindDrumEntry(d.key);
        ASSERT_GE(entry, 0) << d.key;
        EXPECT_EQ(track->GetDrumStaffPos(entry), d.position) << d.key;
        EXPECT_EQ(track->GetDrumHead(entry), d.head) << d.key;
    }
    const int cowbell = track->FindDrumEntry(56);
    ASSERT_GE(cowbell, 0);
    for (const Drum& d : mapped)
        EXPECT_NE(track->GetDrumStaffPos(cowbell), d.position) << "a drum the map leaves out takes a free line";
    // Every head stands on its drum's line in its drum's shape.
    int heads = 0;
    for (int b = 0; b < Score().GetBarCount(); ++b)
        for (CBarItem* item : Score().GetTrackBar(0, b)->LiveItems()) {
            if (item->GetType() != kNoteItem)
                continue;
            auto* note = static_cast<CRawNote*>(item);
            for (int h = 0; h < note->GetHeadCount(); ++h, ++heads) {
                const int entry = track->FindDrumEntry(note->GetHeadKey(h));
                ASSERT_GE(entry, 0);
                EXPECT_EQ(note->GetHeadLine(h), track->GetDrumStaffPos(entry)) << int(note->GetHeadKey(h));
                EXPECT_EQ(note->GetHeadShape(h), track->GetDrumHead(entry)) << int(note->GetHeadKey(h));
            }
        }
    EXPECT_EQ(heads, 8);
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

TEST_F(MidiImportTest, ATiedDrumsTieStandsOnItsDrumsLine)
{
    // A kick held over the barline and a crash held five eighths: written as tied notes, spelt by pitch far below
    // and above the staff before the drums take their lines.
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(3840);
    MidiTrackBytes drums;
    drums.NoteOn(0, 9, 49, 100).NoteOff(1200, 9, 49).NoteOn(240, 9, 36, 100).NoteOff(960, 9, 36);
    ASSERT_TRUE(Open(Write("held.mid", MidiImage(1, 480, { tempo, drums.End(1440) }))));
    CTrack* track = Score().GetTrack(0);
    ASSERT_TRUE(track->IsPercussion());
    std::set<int> tied;
    for (int b = 0; b < Score().GetBarCount(); ++b) {
        for (CBarItem* item : Score().GetTrackBar(0, b)->LiveItems()) {
            if (item->GetType() != kTieItem) {
                continue;
            }
            auto* tie = static_cast<CTieType*>(item);
            const int entry = track->FindDrumEntry(tie->GetPairId());
            ASSERT_GE(entry, 0) << int(tie->GetPairId());
            EXPECT_EQ(tie->GetStartLine(), track->GetDrumStaffPos(entry)) << "key " << int(tie->GetPairId());
            EXPECT_EQ(tie->GetEndLine(), track->GetDrumStaffPos(entry)) << "key " << int(tie->GetPairId());
            tied.insert(tie->GetPairId());
        }
    }
    EXPECT_EQ(tied, (std::set<int> { 36, 49 }));
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

TEST_F(MidiImportTest, ADrumVoicesRestsGoIntoItsNotesAndItIsBeamedAgain)
{
    // Short hits (a thirty-second each) in one 4/4 measure: notated, each is a short note with rests after it.
    struct Case {
        const char* name;
        std::vector<int> hits; // ticks
        std::string written;   // the voice in time order: value codes (2 half, 4 eighth), 'r' before a rest's, 't'
                               // after a triplet member's
        bool beamed;
    };
    const Case cases[] = {
        { "eighths", { 0, 240, 480, 720, 960, 1200, 1440, 1680 }, "4 4 4 4 4 4 4 4", true },
        { "beats one and three", { 0, 960 }, "2 2", false },
        // An eighth off the beat and the quarter's rest after it are no one value there: the rest stays.
        { "off the beat", { 0, 240, 960 }, "4 4 r3 2", true },
        // Sixteenth triplets with their rests: a triplet's member takes its own tuplet's rest and the group stays.
        { "triplets", { 0, 160, 320, 480, 960, 1440 }, "4t 4t 4t 3 3 3", true },
    };
    for (const Case& c : cases) {
        MidiTrackBytes tempo;
        tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920);
        MidiTrackBytes drums;
        int at = 0;
        for (int hit : c.hits) {
            drums.NoteOn(hit - at, 9, 36, 100).NoteOn(0, 9, 42, 90).NoteOff(60, 9, 36).NoteOff(0, 9, 42);
            at = hit + 60;
        }
        ASSERT_TRUE(Open(Write("drums.mid", MidiImage(1, 480, { tempo, drums.End(1920 - at) })))) << c.name;
        ASSERT_TRUE(Score().GetTrack(0)->IsPercussion()) << c.name;
        CTrkBar* trkBar = Score().GetTrackBar(0, 0);
        std::string written;
        bool allBeamed = true;
        int beams = 0;
        for (CBarItem* item : trkBar->LiveItems()) {
            beams += item->GetType() == kBeamItem ? 1 : 0;
            if (item->GetType() != kNoteItem && item->GetType() != kRestItem) {
                continue;
            }
            const auto* head = static_cast<CRawHead*>(item);
            written += (written.empty() ? "" : " ") + std::string(item->GetType() == kRestItem ? "r" : "") +
                       std::to_string(head->GetValueCode()) + (head->GetTupletCount() == 3 ? "t" : "");
            if (item->GetType() == kNoteItem && head->GetValueCode() >= 4) {
                allBeamed = allBeamed && static_cast<const CRawNote*>(item)->IsBeamed();
            }
        }
        EXPECT_EQ(written, c.written) << c.name;
        EXPECT_EQ(beams > 0 && allBeamed, c.beamed) << c.name;
        EXPECT_EQ(Count(0, kRawNoteItem), 0) << c.name;
        EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "") << c.name;
    }
}

// A jig in 6/8 as a fiddler plays it, each note a little short of its value: the measures come out beamed by the
// dotted quarter, with dotted-quarter rests where a whole beat is silent. The first page is written to
// render/jig-page.png in the build folder for looking at.
TEST_F(MidiImportTest, ASixEightJigIsBeamedAndRestedByTheDottedQuarter)
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x03, "Kitchen Jig").Meta(0, 0x58, { 6, 3, 36, 8 }).End(1440 * 6);
    // Per measure: {key, length in eighths (0: an eighth's silence)}, played 20 ticks short.
    const std::vector<std::vector<std::pair<int, int>>> measures {
        { { 62, 1 }, { 64, 1 }, { 66, 1 }, { 67, 1 }, { 69, 1 }, { 71, 1 } },
        { { 69, 2 }, { 71, 1 }, { 69, 2 }, { 66, 1 } },
        { { 64, 1 }, { 66, 1 }, { 67, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 } },
        { { 62, 3 }, { 0, 1 }, { 0, 1 }, { 0, 1 } },
        { { 0, 1 }, { 0, 1 }, { 0, 1 }, { 69, 1 }, { 69, 1 }, { 69, 1 } },
        { { 71, 1 }, { 69, 1 }, { 67, 1 }, { 62, 3 } },
    };
    MidiTrackBytes tune;
    tune.Meta(0, 0x03, "Fiddle");
    int silence = 0;
    for (const auto& measure : measures) {
        for (const auto& [key, eighths] : measure) {
            if (key == 0) {
                silence += 240 * eighths;
                continue;
            }
            tune.NoteOn(static_cast<uint32_t>(silence), 0, key, 90)
                .NoteOff(static_cast<uint32_t>(240 * eighths - 20), 0, key);
            silence = 20;
        }
    }
    ASSERT_TRUE(Open(Write("jig.mid", MidiImage(1, 480, { tempo, tune.End(static_cast<uint32_t>(silence)) }))));
    ASSERT_EQ(Score().GetBarCount(), 6);
    const char* expected[] = {
        "[8 8 8] [8 8 8]", "4 8 4 8", "[8 8 8] r4.", "4. r4.", "r4. [8 8 8]", "[8 8 8] 4.",
    };
    for (int b = 0; b < 6; ++b) {
        SCOPED_TRACE(b);
        CTrkBar* trkBar = Score().GetTrackBar(0, b);
        std::vector<std::pair<int32_t, int32_t>> beams; // first note's time, end position
        for (CBarItem* item : trkBar->LiveItems()) {
            if (item->GetType() == kBeamItem) {
                beams.emplace_back(item->GetTime(), item->GetEndPos());
            }
        }
        std::string written;
        const char* names[] = { "1", "1", "2", "4", "8", "16", "32", "64" };
        for (CBarItem* item : trkBar->LiveItems()) {
            if (item->GetType() != kNoteItem && item->GetType() != kRestItem) {
                continue;
            }
            const auto* head = static_cast<const CRawHead*>(item);
            const bool rest = item->GetType() == kRestItem;
            bool opens = false;
            bool closes = false;
            for (const auto& [time, end] : beams) {
                opens = opens || (!rest && time == item->GetTime());
                closes = closes || (!rest && end == item->GetPos());
            }
            written += std::string(written.empty() ? "" : " ") + (opens ? "[" : "") + (rest ? "r" : "") +
                       names[head->GetValueCode() & 7] + (head->GetDots() ? "." : "") + (closes ? "]" : "");
        }
        EXPECT_EQ(written, expected[b]);
    }
    EXPECT_EQ(Count(0, kRawNoteItem), 0);
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");

    StartDrawingTest();
    Current() = CurrentContext {};
    Current().doc = m_doc.get();
    Current().score = &Score();
    LayOutForZoom(*m_doc, 100);
    const std::filesystem::path dir = std::filesystem::current_path() / "render";
    std::filesystem::create_directories(dir);
    const auto png = dir / "jig-page.png";
    std::filesystem::remove(png);
    ASSERT_TRUE(SavePageImage(*m_doc, 0, png.string().c_str()));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    Current() = CurrentContext {};
}

TEST_F(MidiImportTest, ShortMeasuresShareSystemsAndTheMeterShowsWhereItChanges)
{
    // Twenty-four measures of four quarters, then 3/4 from measure 13: a staff of plain short measures. The file
    // states its 4/4 again at measure 7, which changes nothing.
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 })
        .Meta(1920 * 6, 0x58, { 4, 2, 24, 8 })
        .Meta(1920 * 6, 0x58, { 3, 2, 24, 8 })
        .End(1440 * 12);
    MidiTrackBytes tune;
    for (int q = 0; q < 4 * 12 + 3 * 12; ++q) {
        tune.NoteOn(0, 0, 60 + q % 12, 80).NoteOff(480, 0, 60 + q % 12);
    }
    ASSERT_TRUE(Open(Write("short.mid", MidiImage(1, 480, { tempo, tune.End() }))));
    CScore& score = Score();
    ASSERT_EQ(score.GetBarCount(), 24);
    EXPECT_LT(score.GetLineCount(), 8);
    for (int l = 0; l < score.GetLineCount(); ++l) {
        const CLine* line = score.GetLine(l);
        if (l + 1 < score.GetLineCount()) {
            EXPECT_GE(line->GetBarCount(), 2) << "system " << l;
        }
        // The first system and a system opening with the change show the meter; the others continue it.
        const int first = line->GetFirstBar();
        const bool change = first == 0 || first == 12;
        EXPECT_EQ(line->GetTimeWidth() > 0, change) << "system " << l << " from measure " << first;
    }
    for (int b = 1; b < score.GetBarCount(); ++b) {
        EXPECT_EQ(score.GetBar(b)->ShowsMeter(), b == 12) << b;
    }
    EXPECT_EQ(fixture::CheckScoreInvariants(score), "");
}

TEST_F(MidiImportTest, AFilesTimeSignaturesShowInFiguresAndAFileWithoutOneKeepsTheNewScoresSign)
{
    struct Case {
        const char* name;
        std::vector<int> signature; // none: the file has no time signature
        int numerator;
        int denominator;
        BYTE signs;
        int width; // the meter's room, in 1/120 staff space
    };
    const std::vector<Case> cases {
        { "none.mid", {}, 4, 4, CMeter::kCommonTime, 180 },
        { "four.mid", { 4, 2, 24, 8 }, 4, 4, 0, 180 },
        { "three.mid", { 3, 2, 24, 8 }, 3, 4, 0, 180 },
        { "twelve.mid", { 12, 3, 36, 8 }, 12, 8, 0, 300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MidiTrackBytes tempo;
        if (!c.signature.empty()) {
            tempo.Meta(0, 0x58, { c.signature[0], c.signature[1], c.signature[2], c.signature[3] });
        }
        const int length = 1920 * c.numerator / c.denominator;
        MidiTrackBytes tune;
        tune.NoteOn(0, 0, 60, 80).NoteOff(length * 2, 0, 60);
        ASSERT_TRUE(Open(Write(c.name, MidiImage(1, 480, { tempo.End(length * 2), tune.End() }))));
        for (int b = 0; b < Score().GetBarCount(); ++b) {
            CMeter meter(Score().GetBar(b)->Meter());
            EXPECT_EQ(meter.GetNumerator(), c.numerator) << b;
            EXPECT_EQ(meter.GetDenominator(), c.denominator) << b;
            EXPECT_EQ(meter.GetSigns() & (CMeter::kCommonTime | CMeter::kCutTime), c.signs) << b;
            EXPECT_EQ(Score().GetBar(b)->GetMeterWidth(), c.width) << b;
        }
    }
}

TEST_F(MidiImportTest, ATracksLyricsBecomeALyricLineOfTheScore)
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920);
    MidiTrackBytes plain;
    plain.NoteOn(0, 0, 60, 80).NoteOff(1920, 0, 60).End();
    MidiTrackBytes sung;
    const char* syllables[] = { "Hap", "py ", "\tday", "to ", "you" };
    for (const char* syllable : syllables) {
        sung.Meta(0, 0x05, syllable).NoteOn(0, 1, 67, 80).NoteOff(384, 1, 67);
    }
    ASSERT_TRUE(Open(Write("sung.mid", MidiImage(1, 480, { tempo, plain.End(), sung.End() }))));
    ASSERT_EQ(Score().GetTrackCount(), 2);
    ASSERT_EQ(Score().GetLyricArray()->GetCount(), 1) << "only the track with lyrics has a line";
    CLyricLine* line = Score().GetLyricLine(0);
    EXPECT_STREQ(line->GetName(), "Lyrics 1");
    EXPECT_EQ(LoadI8(line->Rec() + LyricLineRecord::kTrack), 1);
    // A syllable that goes on ends with the joiner; a control character first is a blank; the last syllable
    // joins nothing.
    EXPECT_STREQ(reinterpret_cast<const char*>(line->GetText()), "Hap-py  day-to you");
    EXPECT_GT(line->GetSyllableCount(), 0);
    // Each syllable stands on the note its event came with (notes cut into tied pieces by the transcription
    // included), a hyphen on the note of the syllable before it; the blank before "day" moves nothing.
    const std::vector<std::pair<int, std::string>> placed = Sung(1, 0);
    const std::vector<std::pair<int, std::string>> expected { { 0, "Hap" }, { 0, "-" }, { 1, "py" }, { 2, "day" },
                                                              { 2, "-" },   { 3, "to" }, { 4, "you" } };
    EXPECT_EQ(placed, expected);
}

TEST_F(MidiImportTest, WordsOfTheFileSungOnOneNoteGoToVersesUnderIt)
{
    // A verse number sent with the first word, two verses' words on one note (alike or not), and a word sent a
    // little after its note started: every word of the file stands under a note, the second on a note in the
    // second verse.
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920);
    const std::vector<std::vector<const char*>> events { { "1. ", "If " }, { "you're " }, { "ci", "ci" },
                                                         { "ty ", "ty " }, { "take ", "lock " }, { "some " } };
    MidiTrackBytes sung;
    for (size_t n = 0; n < events.size(); ++n) {
        for (const char* text : events[n]) {
            sung.Meta(0, 0x05, text);
        }
        if (n == 5) {
            // After the note has started, nearer to it than to any other.
            sung.NoteOn(0, 0, 67, 80).Meta(24, 0x05, "cash ").NoteOff(360, 0, 67);
        } else {
            sung.NoteOn(0, 0, 67, 80).NoteOff(384, 0, 67);
        }
    }
    ASSERT_TRUE(Open(Write("verses.mid", MidiImage(1, 480, { tempo, sung.End() }))));
    ASSERT_EQ(Score().GetLyricArray()->GetCount(), 2);
    const struct {
        const char* name;
        int verse;
        const char* text;
        std::vector<std::pair<int, std::string>> placed;
    } lines[] = {
        { "Lyrics 1", 0, "1.\xA0If you're ci-ty take some ",
          { { 0, "1.\xA0If" }, { 1, "you're" }, { 2, "ci" }, { 2, "-" }, { 3, "ty" }, { 4, "take" }, { 5, "some" } } },
        { "Lyrics 2", 1, "ci-ty lock cash ", { { 2, "ci" }, { 2, "-" }, { 3, "ty" }, { 4, "lock" }, { 5, "cash" } } },
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CLyricLine* line = Score().GetLyricLine(i);
        EXPECT_STREQ(line->GetName(), lines[i].name);
        EXPECT_EQ(LoadI8(line->Rec() + LyricLineRecord::kVerse), lines[i].verse);
        EXPECT_STREQ(reinterpret_cast<const char*>(line->GetText()), lines[i].text);
        EXPECT_EQ(Sung(0, i), lines[i].placed);
        for (int b = 0; b < Score().GetBarCount(); ++b) {
            for (CBarItem* item : Score().GetTrackBar(0, b)->LiveItems()) {
                if (item->IsLyric() && static_cast<CLyric*>(item)->GetLineIndex() == i) {
                    EXPECT_EQ(static_cast<CLyric*>(item)->GetVerse(), lines[i].verse);
                }
            }
        }
    }
}

TEST_F(MidiImportTest, AMeasureWidensSoItsImportedWordsDoNotTouch)
{
    // Eighths under long words: without the words the measure would be as narrow as its eighths ask. The words
    // are measured in the program's fonts.
    StartDrawingTest();
    auto measureWidth = [&](const std::vector<const char*>& words) {
        MidiTrackBytes tempo;
        tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920);
        MidiTrackBytes sung;
        for (int i = 0; i < 8; ++i) {
            if (!words.empty()) {
                sung.Meta(0, 0x05, words[static_cast<size_t>(i)]);
            }
            sung.NoteOn(0, 0, 67 + (i % 3), 80).NoteOff(240, 0, 67 + (i % 3));
        }
        EXPECT_TRUE(Open(Write("words.mid", MidiImage(1, 480, { tempo, sung.End() }))));
        return static_cast<int>(Score().GetBar(0)->GetNaturalWidth());
    };
    const int bare = measureWidth({});
    const int sung = measureWidth({ "Won-", "der-", "ful-", "ly ", "ex-", "tra-", "or-", "dinary " });
    EXPECT_GT(sung, bare);
    LayOutForZoom(*m_doc, 100);
    // Neighbouring syllables and the hyphens between them do not touch.
    CContextScope context;
    CMeasureScope measuring(m_doc->GetZoom());
    std::vector<RECT> boxes;
    for (CBarItem* item : Score().GetTrackBar(0, 0)->LiveItems()) {
        if (item->IsLyric()) {
            Score().GetTrackBar(0, 0)->SetContext();
            CRect box;
            item->GetRect(&box);
            ASSERT_FALSE(box.IsRectEmpty());
            boxes.push_back(box);
        }
    }
    ASSERT_EQ(boxes.size(), 14u) << "eight syllables and six hyphens";
    std::sort(boxes.begin(), boxes.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
    for (size_t i = 1; i < boxes.size(); ++i) {
        EXPECT_LT(boxes[i - 1].right, boxes[i].left) << "syllable " << i;
    }
}

TEST_F(MidiImportTest, CancelHeldInTheProgressWindowOpensNothing)
{
    // The progress window opens where a probe of its template stands.
    POINT cancelAt {};
    {
        CProgressDlg probe;
        ASSERT_TRUE(probe.Open(CProgressDlg::kConvertingMidiFile));
        RECT r {};
        ::GetWindowRect(::GetDlgItem(probe.m_hWnd, CProgressDlg::kCancel), &r);
        cancelAt = { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
        probe.Close();
        probe.DestroyWindow();
    }
    const std::string path = Write("long.mid", Ensemble());
    m_doc = std::make_unique<CScoreWindowDoc>();
    SetDialogResponder([&](const DialogTurn& t) {
        PressDialogButton(t.hwnd, IDOK);
        ScriptedInput().MoveTo(cancelAt.x, cancelAt.y).Press();
        ScriptedInput().RunStep();
        ScriptedInput().RunStep();
    });
    EXPECT_FALSE(m_doc->OnOpenDocument(path.c_str()));
    SetDialogResponder({});
    ScriptedInput().Release();
    ScriptedInput().RunStep();
    EXPECT_TRUE(m_messages.empty()) << "a cancel is no failure to report";
    EXPECT_EQ(g_progressDlg, nullptr);

    // Without the button held the same file opens.
    ASSERT_TRUE(Open(path));
    EXPECT_EQ(Score().GetTrackCount(), 7);
}

TEST_F(MidiImportTest, ARowThatIsNotTranscribedKeepsItsRawNotesAndOneNotImportedMakesNoStaff)
{
    ASSERT_TRUE(Open(Write("song.mid", Ensemble()), [](CImportFileDlg& dialog, HWND hwnd) {
        const POINT transcribe = dialog.CellCentre(1, CImportFileDlg::kTranscribeColumn);
        const POINT import = dialog.CellCentre(5, CImportFileDlg::kTrackColumn);
        ScriptedInput().Click(hwnd, transcribe.x, transcribe.y).Wait(1000).Click(hwnd, import.x, import.y);
    }));
    ASSERT_EQ(Score().GetTrackCount(), 6);
    EXPECT_EQ(Count(2, kRawNoteItem), 4);
    EXPECT_EQ(Count(2, kNoteItem), 0);
    EXPECT_EQ(Count(0, kNoteItem), 2);
}

TEST_F(MidiImportTest, CancelOpensNothingAndARefusedFileSaysWhy)
{
    EXPECT_FALSE(
        Open(Write("song.mid", Ensemble()), [](CImportFileDlg&, HWND hwnd) { PressDialogButton(hwnd, IDCANCEL); }));
    EXPECT_TRUE(m_messages.empty());

    std::vector<uint8_t> smpte = Ensemble();
    smpte[12] = 0xE7;
    smpte[13] = 0x28;
    for (const auto& bytes : { std::vector<uint8_t> {}, std::vector<uint8_t>(13, 0), smpte }) {
        m_messages.clear();
        EXPECT_FALSE(Open(Write("bad.mid", bytes)));
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], LoadCachedString(10034));
    }
    EXPECT_TRUE(CScoreWindowDoc::IsMidiFileName("/a/b/SONG.Mid"));
    EXPECT_FALSE(CScoreWindowDoc::IsMidiFileName("/a/b/song.midi"));
    EXPECT_FALSE(CScoreWindowDoc::IsMidiFileName(".mid"));
}

TEST_F(MidiImportTest, AFileCutShortGivesTheNotesBeforeTheCutAndSaysWhereItEnds)
{
    // Eight quarter notes of different keys, each held to the next; the file broken off inside the sixth.
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(2 * 1920);
    MidiTrackBytes track;
    for (int n = 0; n < 8; ++n) {
        track.NoteOn(0, 0, 60 + n, 80).NoteOff(480, 0, 60 + n);
    }
    std::vector<uint8_t> whole = MidiImage(1, 480, { tempo, track.End() });
    // From the end: the end-of-track event, the last two notes (a note-on of four bytes with its delta, a note-off
    // of five with its two-byte delta), the sixth note's off and half its on.
    const size_t noteBytes = 4 + 5;
    std::vector<uint8_t> cut(whole.begin(), whole.end() - static_cast<long>(4 + 2 * noteBytes + 5 + 2));

    ASSERT_TRUE(Open(Write("cut.mid", cut)));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("cut.mid is cut short: it ends inside its track 2, after " +
                                 std::to_string(cut.size()) + " bytes"),
              std::string::npos)
        << m_messages[0];
    std::vector<int> keys;
    for (int b = 0; b < Score().GetBarCount(); ++b) {
        for (CBarItem* item : Score().GetTrackBar(0, b)->LiveItems()) {
            if (item->IsNoteOrRaw()) {
                keys.push_back(static_cast<CRawNote*>(item)->GetHeadKey(0));
            }
        }
    }
    EXPECT_EQ(keys, (std::vector<int> { 60, 61, 62, 63, 64 })) << "the notes before the cut, and only those";

    // The whole file says nothing.
    m_messages.clear();
    ASSERT_TRUE(Open(Write("whole.mid", whole)));
    EXPECT_TRUE(m_messages.empty());
    EXPECT_FALSE(CVesDoc::WasLastImportCutShort());
}

TEST_F(MidiImportTest, EachVoiceTakesTheFirstChosenOutputThatTakesItsChannel)
{
    // Two tracks, on channels 1 and 2, or on 1 and 3.
    const auto twoChannels = [](int second) {
        MidiTrackBytes tempo;
        tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920);
        std::vector<MidiTrackBytes> tracks { tempo };
        for (const int channel : { 0, second }) {
            MidiTrackBytes track;
            track.NoteOn(0, channel, 60, 80).NoteOff(1920, channel, 60);
            tracks.push_back(track.End());
        }
        return MidiImage(1, 480, tracks);
    };
    struct Ports {
        ~Ports() { MidiOutPorts().RemoveAll(); }
    } restore;
    // Port 7 takes only channel 1, port 9 only channel 2.
    ASSERT_NE(MidiOutPorts().AddPort(7, PortRecord::kOutput, 0x8000, "Synth A"), nullptr);
    ASSERT_NE(MidiOutPorts().AddPort(9, PortRecord::kOutput, 0x4000, "Synth B"), nullptr);
    const auto voicePorts = [&](int track) {
        std::set<int> ports;
        for (int v = 0; v < 8; ++v) {
            ports.insert(Score().GetTrack(track)->GetVoiceDevice(v));
        }
        return ports;
    };

    ASSERT_TRUE(Open(Write("two.mid", twoChannels(1))));
    EXPECT_EQ(voicePorts(0), (std::set<int> { 7 }));
    EXPECT_EQ(voicePorts(1), (std::set<int> { 9 }));
    EXPECT_TRUE(m_messages.empty());

    // An instrument-name event naming a port of this machine takes the track there, whatever its channel.
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920);
    MidiTrackBytes named;
    named.Meta(0, 0x04, "Synth B").NoteOn(0, 0, 60, 80).NoteOff(1920, 0, 60);
    ASSERT_TRUE(Open(Write("named.mid", MidiImage(1, 480, { tempo, named.End() }))));
    EXPECT_EQ(voicePorts(0), (std::set<int> { 9 }));

    // Channel 3 no chosen output takes: the person is told, as for a score naming absent ports.
    ASSERT_TRUE(Open(Write("three.mid", twoChannels(2))));
    EXPECT_EQ(voicePorts(0), (std::set<int> { 7 }));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], LoadCachedString(10005));
}

TEST_F(MidiImportTest, AddDoubleBarForKeyChangesEndsTheMeasureBeforeAKeyChangeWithADoubleBar)
{
    // G major from the third measure.
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).Meta(2 * 1920, 0x59, { 1, 0 }).End(1920);
    MidiTrackBytes track;
    for (int m = 0; m < 3; ++m) {
        track.NoteOn(0, 0, 67, 80).NoteOff(1920, 0, 67);
    }
    const std::vector<uint8_t> file = MidiImage(1, 480, { tempo, track.End() });
    for (const bool doubleBar : { false, true }) {
        GetPreferences().SetFlag(PrefField::kDoubleBarForKeys, doubleBar);
        ASSERT_TRUE(Open(Write("keys.mid", file)));
        EXPECT_EQ(Score().GetBar(1)->GetBarlines() >> 4, doubleBar ? 1 : 0) << doubleBar;
        EXPECT_EQ(Score().GetBar(0)->GetBarlines() >> 4, 0) << doubleBar;
    }
    GetPreferences().SetFlag(PrefField::kDoubleBarForKeys, false);
}

// An ensemble of named and unnamed tracks over enough measures for several systems.
std::vector<uint8_t> Band(const std::vector<const char*>& names, int measures)
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920 * measures);
    std::vector<MidiTrackBytes> tracks { tempo };
    int channel = 0;
    for (const char* name : names) {
        MidiTrackBytes track;
        if (name != nullptr) {
            track.Meta(0, 0x03, name);
        }
        // A piano's notes reach far up and down, so it is offered as two staves.
        const bool wide = name != nullptr && std::string(name).find("Piano") != std::string::npos;
        for (int m = 0; m < measures; ++m) {
            const int key = wide && m % 2 == 0 ? 40 : wide ? 84 : 60 + channel;
            track.NoteOn(0, channel, key, 80).NoteOff(1920, channel, key);
        }
        tracks.push_back(track.End());
        ++channel;
    }
    return MidiImage(1, 480, tracks);
}

TEST_F(MidiImportTest, SystemsJoinTheirBarlinesGroupOneInstrumentsStavesAndShowTheNamesTheFileGives)
{
    // Names measured as 100 twips a character, so the indents can be checked.
    StaffNameMeasure connected =
        SetStaffNameMeasure([](const char* name, bool) { return static_cast<int32_t>(std::strlen(name)) * 100; });
    const bool opened = Open(Write("band.mid", Band({ "Violin 1", "Violin 2", "Grand Piano", nullptr, "Cello" }, 24)));
    SetStaffNameMeasure(std::move(connected));
    ASSERT_TRUE(opened);
    // Violins, the piano's two staves, the unnamed track and the cello.
    ASSERT_EQ(Score().GetTrackCount(), 6);
    ASSERT_GE(Score().GetLineCount(), 2);
    struct Expected {
        bool shown;
        const char* shortName;
    };
    const Expected names[6] = { { true, "Vio. 1" }, { true, "Vio. 2" }, { true, "Pia." },
                                { false, "" },      { false, "" },       { true, "Cel." } };
    for (int t = 0; t < 6; ++t) {
        const BYTE flags = Score().GetTrack(t)->GetStaffFlags();
        EXPECT_EQ((flags & TrackRecord::kShowName) != 0, names[t].shown) << "track " << t;
        EXPECT_EQ((flags & TrackRecord::kShowShortName) != 0, names[t].shown) << "track " << t;
        if (names[t].shown) {
            char shortName[64] {};
            Score().GetTrack(t)->GetShortName(shortName, sizeof shortName);
            EXPECT_STREQ(shortName, names[t].shortName) << "track " << t;
        }
    }
    auto kinds = [](const CStaff* staff) {
        std::vector<std::pair<int, int>> found;
        for (int s = 0; s < StaffRecord::kBracketCount; ++s) {
            if (staff->GetBracketKind(s) != 0) {
                found.emplace_back(staff->GetBracketKind(s), staff->GetBracketSpan(s));
            }
        }
        return found;
    };
    using Brackets = std::vector<std::pair<int, int>>;
    for (int l = 0; l < Score().GetLineCount(); ++l) {
        SCOPED_TRACE("system " + std::to_string(l));
        CLine* line = Score().GetLine(l);
        for (int s = 0; s < 6; ++s) {
            EXPECT_EQ((line->GetStaff(s)->GetStaffFlags() & StaffRecord::kJoinBarlines) != 0, s < 5) << "staff " << s;
        }
        // The system's start line through all six staves (continued on the others), inside the brackets.
        EXPECT_EQ(kinds(line->GetStaff(0)), (Brackets { { 3, 5 }, { 2, 1 } })) << "the violins bracketed";
        EXPECT_EQ(kinds(line->GetStaff(1)), (Brackets { { 7, 0 } }));
        EXPECT_EQ(kinds(line->GetStaff(2)), (Brackets { { 7, 0 }, { 1, 1 } })) << "the piano braced";
        EXPECT_EQ(kinds(line->GetStaff(5)), Brackets {});
        // The indent holds the widest name shown here (its width and 60 twips), the system line's 100 twips and
        // the brace's 140 outside it.
        const int32_t widest = l == 0 ? 1100 : 600;
        EXPECT_EQ(line->GetLeftIndent(), widest + 60 + 100 + 140);
    }
}

TEST_F(MidiImportTest, ATrackNamedAsAnInstrumentOfTheLibraryTakesItsShortName)
{
    CInstLib instruments;
    ASSERT_TRUE(instruments.LoadBuiltIn());
    SetLibrary(LibraryKind::kInstruments, &instruments);
    const BOOL opened = Open(Write("duo.mid", Band({ "Piano", "Flute", "flute" }, 2)));
    SetLibrary(LibraryKind::kInstruments, nullptr);
    ASSERT_TRUE(opened);
    std::vector<std::string> shortNames;
    for (int t = 0; t < Score().GetTrackCount(); ++t) {
        char text[64] {};
        Score().GetTrack(t)->GetShortName(text, sizeof text);
        shortNames.push_back(text);
    }
    // The piano's lower staff has no name; a name in other case is no instrument's and keeps its abbreviation.
    EXPECT_EQ(shortNames, (std::vector<std::string> { "Pno.", "", "Fl.", "flu." }));
}

TEST_F(MidiImportTest, SystemsTheNamesPushOnGoOntoPagesWhereTheyFitAndThePaperKeepsItsSize)
{
    // Seven named staves of a corpus file: with the names the first system holds fewer measures, the layout needs
    // more systems than the score was built with, and a system of seven staves fills a page.
    const auto files = CorpusFiles();
    const auto file = std::find_if(files.begin(), files.end(),
                                   [](const std::filesystem::path& f) { return f.filename() == "busy_schedule.mid"; });
    if (file == files.end()) {
        GTEST_SKIP() << "the MIDI corpus is not installed";
    }
    StaffNameMeasure connected =
        SetStaffNameMeasure([](const char* name, bool) { return static_cast<int32_t>(std::strlen(name)) * 100; });
    const int32_t paperHeight = CScoreWindowDoc().GetPaper().GetHeightTwips();
    const bool opened = Open(file->string());
    SetStaffNameMeasure(std::move(connected));
    ASSERT_TRUE(opened);
    EXPECT_EQ(m_doc->GetPaper().GetHeightTwips(), paperHeight) << "no page ran over";
    for (int p = 0; p < Score().GetPageCount(); ++p) {
        RECT area;
        Score().GetPage(p)->GetAreaRect(area);
        EXPECT_LE(Score().GetPage(p)->GetContentBottom(), area.bottom) << "page " << p;
    }
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

TEST_F(MidiImportTest, SystemsOfSixStavesShareAPageWithTheirStavesCloserAndThePaperKeepsItsSize)
{
    const int32_t paperHeight = CScoreWindowDoc().GetPaper().GetHeightTwips();
    struct Case {
        std::vector<const char*> names;
        bool closer; // whether the pages' staves stand closer than the default spacing
    };
    const Case cases[] = {
        { { "Flute", "Oboe" }, false },
        { { "Flute", "Clarinet", "Trumpet", "Alto Sax", "Trombone", "Tuba" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.names.size()) + " staves");
        ASSERT_TRUE(Open(Write("band.mid", Band(c.names, 60))));
        EXPECT_EQ(m_doc->GetPaper().GetHeightTwips(), paperHeight) << "no page made taller";
        const int32_t spacing = GetLayoutSettings(&Score()).staffDistance;
        ASSERT_GE(Score().GetPageCount(), 2);
        for (int p = 0; p < Score().GetPageCount(); ++p) {
            CPage* page = Score().GetPage(p);
            RECT area;
            page->GetAreaRect(area);
            EXPECT_LE(page->GetContentBottom(), area.bottom) << "page " << p;
            if (p + 1 < Score().GetPageCount()) {
                EXPECT_GE(page->GetLineCount(), 2) << "page " << p << " shares its page";
                // A page whose systems fit as spaced keeps the engraving's spacing; a closer one is its own.
                EXPECT_EQ(page->GetStaffDistance() > 0 && page->GetStaffDistance() < spacing, c.closer)
                    << "page " << p;
            }
            for (int l = page->GetFirstLine(); l < page->GetFirstLine() + page->GetLineCount(); ++l) {
                CLine* line = Score().GetLine(l);
                for (int s = 1; s < line->GetStaffArray()->GetCount(); ++s) {
                    // Never closer than half the engraving's spacing (a staff is 480 twips high).
                    const int gap = line->GetStaff(s)->GetGap();
                    EXPECT_GE(gap, 480 + spacing / 2) << "page " << p << " system " << l << " staff " << s;
                    if (!c.closer) {
                        EXPECT_GE(gap, 480 + spacing) << "page " << p << " system " << l << " staff " << s;
                    }
                }
                if (l > page->GetFirstLine()) {
                    // Systems still read apart: the room between them is wider than between their staves.
                    RECT upper;
                    RECT lower;
                    Score().GetLine(l - 1)->GetLineRect(upper);
                    line->GetLineRect(lower);
                    RECT first;
                    RECT second;
                    line->GetStaff(0)->GetStaffRect(first);
                    line->GetStaff(1)->GetStaffRect(second);
                    EXPECT_GT(lower.top - upper.bottom, second.top - first.bottom) << "system " << l;
                }
            }
        }
        EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
    }
}

TEST_F(MidiImportTest, AFileWithoutATitleIsTitledByItsNameAndANewScorePrintsNoPlaceholder)
{
    ASSERT_TRUE(Open(Write("two_staves.mid", TwoStaves({ 60 }, { 48 }))));
    EXPECT_EQ(m_doc->GetTitleBlock(0).GetText(0), "two staves");

    CScoreWindowDoc fresh;
    ASSERT_TRUE(fresh.OnNewDocument());
    for (int b = 0; b < TitleBlockRecord::kBlockCount; ++b) {
        for (int slot = 0; slot < fresh.GetTitleBlock(b).GetSlotCount(); ++slot) {
            EXPECT_EQ(fresh.GetTitleBlock(b).GetText(slot), "") << "block " << b << " slot " << slot;
        }
    }
}

TEST(MidiImportNames, AStaffsAbbreviationIsItsInstrumentWordCutWithItsNumber)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Grand Piano", "Pia." }, { "Violin 2", "Vio. 2" }, { "Horn in F II", "Horn II" }, { "Bass", "Bass" },
        { "Drums", "Dru." },       { "  Flute  ", "Flu." },  { "3", "3" },               { "", "" },
        { "Staff-1", "Sta. 1" },   { "Flute2", "Flu. 2" },
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(CMidiImport::ShortStaffName(name), expected) << name;
    }
}

TEST_F(MidiImportTest, ItemsOfOneStaffKeepHalfASpaceClearOfTheNextStaffs)
{
    StartDrawingTest();
    struct Case {
        const char* name;
        std::vector<int> upper;
        std::vector<int> lower;
        bool collides; // whether the page's spacing alone would let them meet
    };
    const std::vector<Case> cases {
        // Ledger-line notes far below a bass staff over notes far above a treble staff.
        { "ledgers.mid", { 28, 29, 31, 33 }, { 93, 95, 96, 98 }, true },
        // Notes inside both staves: the page's own spacing stands.
        { "inside.mid", { 48, 50, 52, 53 }, { 65, 67, 69, 71 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(Write(c.name, TwoStaves(c.upper, c.lower))));
        CScore& score = *m_doc->GetScore();
        ASSERT_GE(score.GetLineCount(), 1);
        CLine* line = score.GetLine(0);
        ASSERT_EQ(line->GetFirstVisibleStaff(), 0);
        CStaff* lower = line->GetStaff(1);
        ASSERT_NE(lower, nullptr);
        const std::vector<RECT> upperRects = Extents(0);
        const std::vector<RECT> lowerRects = Extents(1);
        // Notes were measured: more than the staff's own rectangle each, with a width of their own.
        ASSERT_GT(upperRects.size(), 1U);
        ASSERT_GT(lowerRects.size(), 1U);
        int32_t closest = INT32_MAX;
        for (const RECT& up : upperRects) {
            for (const RECT& low : lowerRects) {
                if (up.left < low.right && low.left < up.right) {
                    closest = std::min<int32_t>(closest, low.top - up.bottom);
                }
            }
        }
        EXPECT_GE(closest, lower->HalfSpacesToPixels(1));
        const int32_t pageGap = score.GetPage(0)->GetStaffDistance() + 480;
        if (c.collides) {
            EXPECT_GT(lower->GetGap(), pageGap);
        } else {
            EXPECT_EQ(lower->GetGap(), pageGap);
        }
    }
}

} // namespace

TEST_F(MidiImportTest, AVoicesRestsStandClearOfTheOtherVoiceAndALoneVoicesRestsStayOnTheirLine)
{
    // One 4/4 measure on one staff: each channel plays its key for the given number of quarters, then rests.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> channels; // key, quarters played
        std::vector<int> steps;                    // each voice's rests: steps off the value's usual line
    };
    const Case cases[] = {
        // A rest moves off its line only as far as the other voice's notes during it need: clear of their heads,
        // and of their stems where these point at it. The upper voice's stems point up, the lower's down.
        { "the upper voice rests over a low voice", { { 76, 2 }, { 60, 4 } }, { 0 } },
        { "the lower voice rests on its line under a high voice", { { 76, 4 }, { 60, 2 } }, { 0 } },
        { "the upper voice rests over heads by the middle line", { { 76, 2 }, { 71, 4 } }, { 2 } },
        { "the lower voice rests under heads by the middle line", { { 71, 4 }, { 60, 2 } }, { -4 } },
        { "one voice", { { 67, 2 } }, { 0 } },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Open(Write("voices.mid", ChannelsInOneMeasure(c.channels)))) << c.name;
        ASSERT_EQ(Score().GetTrackCount(), 1) << c.name;
        std::vector<int> steps;
        for (CBarItem* item : Score().GetTrackBar(0, 0)->LiveItems()) {
            if (item->GetType() == kRestItem) {
                const int usual = CRest::GetDefaultLine(static_cast<CRawHead*>(item)->GetValueCode());
                steps.push_back(item->GetPartLine(0) - usual);
            }
        }
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_EQ(Count(0, kRawNoteItem), 0) << c.name;
    }
}

TEST_F(MidiImportTest, TheUpperOfTwoChannelsVoicesStemsUpAndTheLowersDown)
{
    // A track of two channels is one staff of two voices, each channel's notes a voice of its own, whichever
    // channel comes first and wherever on the staff the two voices lie.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> channels; // key, quarters played
    };
    const Case cases[] = {
        { "the upper channel first", { { 76, 4 }, { 60, 4 } } },
        { "the lower channel first", { { 60, 4 }, { 76, 4 } } },
        { "both above the middle line", { { 81, 4 }, { 74, 4 } } },
        { "both below the middle line", { { 62, 4 }, { 55, 4 } } },
        { "the upper voice resting half the measure", { { 76, 2 }, { 60, 4 } } },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Open(Write("stems.mid", ChannelsInOneMeasure(c.channels)))) << c.name;
        ASSERT_EQ(Score().GetTrackCount(), 1) << c.name;
        const int upperKey = std::max(c.channels[0].first, c.channels[1].first);
        std::set<int> voices;
        int notes = 0;
        for (CBarItem* item : Score().GetTrackBar(0, 0)->LiveItems()) {
            if (item->GetType() != kNoteItem) {
                continue;
            }
            auto* note = static_cast<CRawNote*>(item);
            ++notes;
            voices.insert(note->GetVoice());
            const bool upper = note->GetHeadKey(0) == upperKey;
            EXPECT_EQ(note->IsStemUp() != FALSE, upper)
                << c.name << ": a note of the " << (upper ? "upper" : "lower") << " voice at " << note->GetTime();
        }
        EXPECT_EQ(voices.size(), 2u) << c.name;
        EXPECT_EQ(notes, c.channels[0].second + c.channels[1].second) << c.name;
    }
}

TEST_F(MidiImportTest, AMiddleVoicesRestsStayInsideTheStaffWhereThereIsRoom)
{
    // One line played over two measures of 4/4, written in three voices: in each measure an upper and a lower
    // voice sound throughout, and the middle voice plays a quarter on the middle line, then rests a quarter and a
    // half. Its rests move by whole spaces to where they stay a step clear of the others inside the staff; where
    // no such place is, they go out on the side they move less far to.
    struct Case {
        const char* name;
        std::vector<TimedNote> upper;
        std::vector<TimedNote> lower;
        std::vector<int> steps; // the middle voice's rests in the first measure: steps off their usual line
    };
    const Case cases[] = {
        { "room on the usual line", { { 0, 960, 79 }, { 960, 960, 79 } }, { { 0, 1920, 55 } }, { 0, 0 } },
        { "room a space up", { { 0, 960, 86 }, { 960, 960, 86 } }, { { 0, 1920, 65 } }, { 2, 0 } },
        { "no room for the quarter: above the upper voice's whole note",
          { { 0, 1920, 76 } },
          { { 0, 960, 65 }, { 960, 960, 65 } },
          { 8, 0 } },
        { "no room for the quarter: below the lower voice's whole note",
          { { 0, 960, 77 }, { 960, 960, 77 } },
          { { 0, 1920, 65 } },
          { -8, 0 } },
    };
    for (const Case& c : cases) {
        std::vector<TimedNote> notes;
        for (int m = 0; m < 2; ++m) {
            for (const std::vector<TimedNote>* part : { &c.upper, &c.lower }) {
                for (TimedNote n : *part) {
                    n.start += m * 1920;
                    notes.push_back(n);
                }
            }
            notes.push_back({ m * 1920, 480, 71 });
        }
        MidiTrackBytes tempo;
        tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(2 * 1920);
        ASSERT_TRUE(Open(Write("three.mid", MidiImage(1, 480, { tempo, TimedTrack("Voices", 0, notes) })))) << c.name;
        ASSERT_EQ(m_rows.size(), 1u) << c.name;
        ASSERT_EQ(m_rows[0].voices, 1) << c.name << ": offered in voices of their own";
        CTrkBar* trkBar = Score().GetTrackBar(0, 0);
        std::set<int> voices;
        int middle = -1;
        for (CBarItem* item : trkBar->LiveItems()) {
            if (item->GetType() == kNoteItem) {
                voices.insert(item->GetVoice());
                middle = static_cast<CRawNote*>(item)->GetHeadKey(0) == 71 ? item->GetVoice() : middle;
            }
        }
        ASSERT_EQ(voices.size(), 3u) << c.name;
        std::vector<int> steps;
        for (CBarItem* item : trkBar->LiveItems()) {
            if (item->GetType() == kRestItem && item->GetVoice() == middle) {
                const int usual = CRest::GetDefaultLine(static_cast<CRawHead*>(item)->GetValueCode());
                steps.push_back(item->GetPartLine(0) - usual);
            }
        }
        EXPECT_EQ(steps, c.steps) << c.name;
    }
}

TEST_F(MidiImportTest, ARowThatHoldsNotesUnderAnotherLineIsOfferedInVoicesOfItsOwn)
{
    struct Case {
        const char* name;
        std::vector<TimedNote> notes;
        int voices;
    };
    std::vector<TimedNote> inner;
    std::vector<TimedNote> chords;
    std::vector<TimedNote> legato;
    std::vector<TimedNote> ringing;
    std::vector<TimedNote> slurred;
    for (int m = 0; m < 4; ++m) {
        const int at = m * 1920;
        inner.insert(inner.end(), { { at, 480, 76 }, { at + 480, 480, 74 }, { at + 960, 480, 72 },
                                    { at + 1440, 480, 71 }, { at + 480, 1200, 64 } });
        // Chords struck together and a chord of a slightly late hand: every note ends with its chord.
        chords.insert(chords.end(), { { at, 960, 60 }, { at, 960, 64 }, { at + 30, 930, 67 },
                                      { at + 960, 960, 62 }, { at + 960, 960, 65 }, { at + 960, 960, 69 } });
        // Each note rings a little into the next, as a legato player's do.
        for (int q = 0; q < 4; ++q) {
            legato.push_back({ at + q * 480, 480 + 60, 60 + q });
        }
        for (int q = 0; q < 4; ++q) {
            ringing.push_back({ at + q * 480, 480, 72 - q });
        }
        // Half notes each held a tick short of a sixteenth into the next.
        slurred.insert(slurred.end(), { { at, 960 + 119, 67 }, { at + 960, 960 + 119, 65 } });
    }
    // One note let ring under the melody once is not a second line.
    ringing[0].length = 1440;
    const std::vector<Case> cases {
        { "a line held under a melody", inner, 1 },
        { "chords", chords, 0 },
        { "a legato melody", legato, 0 },
        { "a legato melody of half notes", slurred, 0 },
        { "one ringing note", ringing, 0 },
    };
    // The same music written at other divisions: the reader times every file at 480 ticks a quarter, so a
    // legato overlap counts as little in a file of 96 or 960 ticks a quarter as in one of 480.
    for (const int division : { 480, 96, 960, 384 }) {
        for (const Case& c : cases) {
            std::vector<TimedNote> notes = c.notes;
            for (TimedNote& n : notes) {
                n.start = n.start * division / 480;
                n.length = n.length * division / 480;
            }
            MidiTrackBytes tempo;
            tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(static_cast<uint32_t>(4 * 4 * division));
            const std::vector<uint8_t> image = MidiImage(1, division, { tempo, TimedTrack("Piano", 0, notes) });
            CMidiFile file;
            file.SetImage(image.data(), image.size());
            ImportState state;
            ASSERT_EQ(CMidiImport::Scan(file, &state), kErrNone) << c.name << " at " << division;
            ASSERT_EQ(state.rows.size(), 1u) << c.name << " at " << division;
            EXPECT_EQ(state.rows[0].voices, c.voices) << c.name << " at " << division;
        }
    }
}

TEST_F(MidiImportTest, APianosHandsAreBracedAndALineHeldUnderTheMelodyIsAVoiceOfItsOwn)
{
    ASSERT_TRUE(Open(Write("hands.mid", TwoHands("Piano RH", "Piano LH"))));
    ASSERT_EQ(Score().GetTrackCount(), 2);
    ASSERT_EQ(m_rows.size(), 2u);
    EXPECT_EQ(m_rows[0].voices, 1) << "the right hand plays two lines";
    EXPECT_EQ(m_rows[1].voices, 0) << "the left hand one";
    LayOutForZoom(*m_doc, 100);
    for (int l = 0; l < Score().GetLineCount(); ++l) {
        SCOPED_TRACE("system " + std::to_string(l));
        CLine* line = Score().GetLine(l);
        const CStaff* upper = line->GetStaff(0);
        int slot = -1;
        for (int s = 0; s < StaffRecord::kBracketCount; ++s) {
            slot = upper->GetBracketKind(s) == 1 ? s : slot;
        }
        ASSERT_GE(slot, 0) << "no brace";
        EXPECT_EQ(upper->GetBracketSpan(slot), 1);
        // The brace stands left of the system's line, within the indent, over both staves.
        const int16_t offset = upper->GetBracketOffset(slot);
        EXPECT_LE(offset + upper->GetBracketWidth(slot), 0);
        EXPECT_GE(-offset, upper->GetBracketWidth(slot));
        EXPECT_LE(-offset, line->GetBracketIndent());
        for (int s = 0; s < StaffRecord::kBracketCount; ++s) {
            if (upper->GetBracketKind(s) == 3) {
                EXPECT_GT(upper->GetBracketOffset(s), offset) << "the system line inside the brace";
            }
        }
    }
    // Every measure: the held note is a note of its own, in another voice than the melody's.
    for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE("measure " + std::to_string(b + 1));
        int heldVoice = -1;
        std::vector<int> melodyVoices;
        for (CBarItem* item : Score().GetTrackBar(0, b)->LiveItems()) {
            if (item->GetType() != kNoteItem) {
                continue;
            }
            auto* note = static_cast<CRawNote*>(item);
            for (int h = 0; h < note->GetHeadCount(); ++h) {
                if (note->GetHeadKey(h) == 64) {
                    EXPECT_EQ(note->GetHeadCount(), 1) << "the held note is a chord head";
                    heldVoice = note->GetVoice();
                } else {
                    melodyVoices.push_back(note->GetVoice());
                }
            }
        }
        ASSERT_GE(heldVoice, 0);
        EXPECT_EQ(melodyVoices.size(), 5u);
        for (int v : melodyVoices) {
            EXPECT_NE(v, heldVoice);
        }
    }
}

TEST_F(MidiImportTest, TwoTracksOfAnotherInstrumentAreNotBraced)
{
    ASSERT_TRUE(Open(Write("two.mid", TwoHands("Violin 1", "Violin 2"))));
    const CStaff* upper = Score().GetLine(0)->GetStaff(0);
    for (int s = 0; s < StaffRecord::kBracketCount; ++s) {
        EXPECT_NE(upper->GetBracketKind(s), 1) << "slot " << s;
    }
}

TEST_F(MidiImportTest, EveryVoiceOfALineHeldUnderTheMelodyFillsItsMeasuresToTheLast)
{
    // Three measures of a melody in quarters; under it one held line, its last note tied into the last measure,
    // where no note of that line starts.
    std::vector<TimedNote> notes;
    for (int m = 0; m < 3; ++m) {
        for (int q = 0; q < 4; ++q) {
            notes.push_back({ m * 1920 + q * 480, 480, 72 - q });
        }
    }
    notes.push_back({ 480, 1200, 64 });
    notes.push_back({ 1920 + 960, 1440, 62 });
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(3 * 1920);
    ASSERT_TRUE(Open(Write("held.mid", MidiImage(1, 480, { tempo, TimedTrack("Piano", 0, notes) }))));
    ASSERT_EQ(m_rows.size(), 1u);
    ASSERT_EQ(m_rows[0].voices, 1);
    ASSERT_EQ(Score().GetBarCount(), 3);
    std::set<int> voices;
    for (int b = 0; b < 3; ++b) {
        CTrkBar* trkBar = Score().GetTrackBar(0, b);
        trkBar->SetContext();
        std::map<int, double> filled;
        for (CBarItem* item : trkBar->LiveItems()) {
            if (item->GetType() == kNoteItem || item->GetType() == kRestItem) {
                filled[item->GetVoice()] += static_cast<CRawHead*>(item)->GetDuration();
                voices.insert(item->GetVoice());
            }
        }
        for (const auto& [voice, ticks] : filled) {
            EXPECT_EQ(ticks, 1920.0) << "measure " << b + 1 << " voice " << voice;
        }
    }
    EXPECT_EQ(voices.size(), 2u) << "the melody and the held line";
}

TEST_F(MidiImportTest, AVoiceSilentForAMeasureGetsNoRestsThere)
{
    // A corpus piano whose right hand is transcribed in several voices: where a further voice has no note in a
    // measure, it gets no measure-long rest (which would stand below the staff, between the hands).
    const auto files = CorpusFiles();
    const auto file = std::find_if(files.begin(), files.end(), [](const std::filesystem::path& f) {
        return f.filename() == "city_blues_redfarn.mid";
    });
    if (file == files.end()) {
        GTEST_SKIP() << "the MIDI corpus is not installed";
    }
    ASSERT_TRUE(Open(file->string()));
    int severalVoices = 0;
    for (int t = 0; t < Score().GetTrackCount(); ++t) {
        for (int b = 0; b < Score().GetBarCount(); ++b) {
            CTrkBar* trkBar = Score().GetTrackBar(t, b);
            trkBar->SetContext();
            bool notes[8] = {};
            bool rests[8] = {};
            for (CBarItem* item : trkBar->LiveItems()) {
                notes[item->GetVoice() & 7] |= item->IsNoteOrRaw() != FALSE;
                rests[item->GetVoice() & 7] |= item->GetType() == kRestItem;
            }
            const int first = static_cast<int>(std::find_if(std::begin(notes), std::end(notes),
                                                            [](bool n) { return n; }) -
                                               std::begin(notes));
            severalVoices += std::count(std::begin(notes), std::end(notes), true) > 1 ? 1 : 0;
            for (int v = first + 1; v < 8; ++v) {
                EXPECT_FALSE(rests[v] && !notes[v]) << "track " << t << " measure " << b + 1 << " voice " << v;
            }
        }
    }
    EXPECT_GT(severalVoices, 0) << "the file is transcribed in several voices";
}
