// A MIDI file taken in and written out again: every corpus file imported and exported, and the export imported and
// exported once more, gives the same bytes the second time and the file's own notes the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "document/CScoreWindowDoc.h"
#include "foundation/ErrorCode.h"
#include "items/NoteRecord.h"
#include "midi/CMidi.h"
#include "midi/CMidiFile.h"
#include "midi/CMidiFileWriter.h"
#include "midi/CMidiImport.h"
#include "midi/CScorePlayer.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemTypes.h"
#include "score/ScoreHeader.h"
#include "score/TransportState.h"
#include "tests/support/ExportTest.h"
#include "tests/support/MidiCorpus.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/MidiFileBuilder.h"
#include "tests/support/PlayedScores.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/SmfReader.h"

namespace {

using fixture::SmfEvent;
using namespace fixture::play;
using fixture::SmfFile;

// A note as a file plays it: channel, key, on and off ticks, velocity.
using PlayedNote = std::array<int64_t, 5>;

// The notes of every track of a file read strictly, a note-off (or a note-on of velocity 0) releasing the earliest
// held note of its key and channel, a note still held at its track's end released there.
std::vector<PlayedNote> FileNotes(const SmfFile& file)
{
    std::vector<PlayedNote> notes;
    for (const std::vector<SmfEvent>& track : file.tracks) {
        std::vector<std::array<int64_t, 4>> held; // channel, key, on, velocity
        for (const SmfEvent& e : fixture::ChannelEvents(track)) {
            const int kind = e.bytes[0] & 0xF0;
            const int channel = e.bytes[0] & 0x0F;
            if (kind != 0x80 && kind != 0x90) {
                continue;
            }
            if (kind == 0x90 && e.bytes[2] != 0) {
                held.push_back({ channel, e.bytes[1], e.tick, e.bytes[2] });
                continue;
            }
            auto it = std::find_if(held.begin(), held.end(),
                                   [&](const auto& h) { return h[0] == channel && h[1] == e.bytes[1]; });
            if (it != held.end()) {
                notes.push_back({ (*it)[0], (*it)[1], (*it)[2], e.tick, (*it)[3] });
                held.erase(it);
            }
        }
        const int64_t end = track.empty() ? 0 : track.back().tick;
        for (const auto& h : held) {
            notes.push_back({ h[0], h[1], h[2], end, h[3] });
        }
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

// The notes of an image as the import's reader times them (480 ticks a quarter), every channel of every track. A
// note released where it starts is imported a tick long, so that it sounds at all.
std::vector<PlayedNote> ReaderPlayedNotes(const std::vector<uint8_t>& image)
{
    CMidiFile file;
    file.SetImage(image.data(), image.size());
    std::vector<PlayedNote> notes;
    for (int t = 0; t < file.GetTrackCount(); ++t) {
        MidiTrackContent content;
        file.ReadTrack(t, -1, &content);
        for (const MidiNote& n : content.notes) {
            notes.push_back({ n.channel, n.key, n.start, n.start + std::max<int64_t>(n.length, 1), n.velocity });
        }
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

// The notes of one list missing from the other, a few of each, for a failure's message.
std::string Unmatched(const std::vector<PlayedNote>& written, const std::vector<PlayedNote>& expected)
{
    std::vector<PlayedNote> extra;
    std::vector<PlayedNote> missing;
    std::set_difference(written.begin(), written.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    std::set_difference(expected.begin(), expected.end(), written.begin(), written.end(), std::back_inserter(missing));
    std::ostringstream text;
    auto list = [&](const char* what, const std::vector<PlayedNote>& notes) {
        for (size_t i = 0; i < std::min<size_t>(notes.size(), 8); ++i) {
            text << what << " channel " << notes[i][0] << " key " << notes[i][1] << " " << notes[i][2] << "-"
                 << notes[i][3] << " velocity " << notes[i][4] << "\n";
        }
    };
    list("written, not in the file:", extra);
    list("in the file, not written:", missing);
    return text.str();
}

// Where two files first differ: the track and its event, for a failure's message.
std::string FirstDifference(const SmfFile& a, const SmfFile& b)
{
    std::ostringstream text;
    if (a.tracks.size() != b.tracks.size()) {
        text << a.tracks.size() << " tracks against " << b.tracks.size();
        return text.str();
    }
    for (size_t t = 0; t < a.tracks.size(); ++t) {
        const std::vector<SmfEvent>& x = a.tracks[t];
        const std::vector<SmfEvent>& y = b.tracks[t];
        const auto [i, j] = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
        if (i != x.end() || j != y.end()) {
            text << "track " << t << ", event " << (i - x.begin()) << ": "
                 << (i != x.end() ? testing::PrintToString(*i) : std::string("none")) << " against "
                 << (j != y.end() ? testing::PrintToString(*j) : std::string("none"));
            return text.str();
        }
    }
    return "the same events";
}

#if defined(__SANITIZE_ADDRESS__)
#define BREVANO_ROUND_TRIP_SUBSET 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BREVANO_ROUND_TRIP_SUBSET 1
#endif
#endif

// Whether a corpus file takes part. Under the sanitizers the long files cost minutes: every short file and two of
// the long ones (the shortest and the one the import benchmark measures) stand for the rest there.
bool TakesPartInRoundTrip(const std::filesystem::path& file)
{
#ifdef BREVANO_ROUND_TRIP_SUBSET
    const std::string name = file.filename().string();
    return name.rfind("music", 0) != 0 || name == "music004.mid" || name == "music009.mid";
#else
    (void)file;
    return true;
#endif
}

// The choice is this file's alone, also when sources are compiled together.
#undef BREVANO_ROUND_TRIP_SUBSET

class MidiRoundTripTest : public fixture::ExportTest {
protected:
    // Imports an image with the rows the scan proposes, channels mapped to rows of their own and transcription
    // as asked, then plays it as recorded, as an opened import does.
    std::unique_ptr<CVesDoc> Import(const std::vector<uint8_t>& image, bool transcribe)
    {
        CMidiFile file;
        file.SetImage(image.data(), image.size());
        ImportState state;
        EXPECT_EQ(CMidiImport::Scan(file, &state), kErrNone);
        state.mapChannels = true;
        CMidiImport::BuildRows(&state);
        for (ImportRow& row : state.rows) {
            row.transcribe = transcribe ? 1 : 0;
        }
        auto doc = std::make_unique<CScoreWindowDoc>();
        EXPECT_EQ(CMidiImport::Convert(file, state, doc.get()), kErrNone);
        doc->GetScore()->Header()[ScoreHeader::kPlayStyle] = 0;
        return doc;
    }
    static std::vector<uint8_t> Export(CVesDoc& doc)
    {
        std::ostringstream out;
        EXPECT_EQ(CMidiFileWriter().Write(out, doc.GetScore(), false), CMidiFileWriter::kDone);
        const std::string bytes = out.str();
        return { bytes.begin(), bytes.end() };
    }

    fixture::MidiEngineScope engine { { "Synth A" }, {} };
};

TEST_F(MidiRoundTripTest, EveryCorpusFileExportsItsNotesAndReadsBackToTheSameBytes)
{
    const std::vector<std::filesystem::path> files = CorpusFiles();
    if (files.empty()) {
        GTEST_SKIP() << "the MIDI corpus is not installed (scripts/setup.sh installs it)";
    }
    for (const std::filesystem::path& path : files) {
        if (!TakesPartInRoundTrip(path)) {
            continue;
        }
        SCOPED_TRACE(path.filename().string());
        const std::vector<uint8_t> image = ReadBytes(path);
        const std::unique_ptr<CVesDoc> first = Import(image, false);
        const std::vector<uint8_t> e1 = Export(*first);
        const SmfFile written = fixture::ReadSmf(e1);
        ASSERT_EQ(written.error, "");
        const std::vector<PlayedNote> exported = FileNotes(written);
        const std::vector<PlayedNote> read = ReaderPlayedNotes(image);
        EXPECT_EQ(exported.size(), read.size());
        EXPECT_EQ(Unmatched(exported, read), "");

        const std::unique_ptr<CVesDoc> second = Import(e1, false);
        const std::vector<uint8_t> e2 = Export(*second);
        EXPECT_TRUE(e2 == e1) << FirstDifference(fixture::ReadSmf(e2), written);
    }
}

TEST_F(MidiRoundTripTest, AnExportedScoreImportsAndExportsToTheSameBytes)
{
    // Two tracks over five measures, the first two repeated once: 4/4, 4/4, 3/4 with a key change, 3/4 at a slower
    // tempo, 4/4 with a tempo mark inside. The lead has a banked patch, a chord, quarter triplets, a note tied over the
    // barline, a dynamic and a controller; the bass starts in two flats on its own channel and patch.
    auto doc = std::make_unique<CScoreWindowDoc>();
    CScore* score = doc->GetScore();
    fixture::ScoreBuilder builder(*score);
    builder.AddTrack("Lead", engine.Port("Synth A"), 0, (1 << 24) | (2 << 16) | 40);
    builder.AddTrack("Bass", engine.Port("Synth A"), 1, 33);
    builder.AddPage();
    builder.AddLine(0, 5);
    builder.Finish();
    const int meters[] = { 4, 4, 3, 3, 4 };
    for (int b = 0; b < 5; ++b) {
        score->GetBar(b)->SetMeter(static_cast<BYTE>(meters[b]), 4);
        score->GetBar(b)->SetTempo(b == 3 ? 90 : 120);
    }
    score->GetTrack(0)->SetVoiceVolume(-1, 90);
    score->GetLine(0)->GetStaff(1)->SetKey(2);
    fixture::AddBarItem(*score->GetBar(1), Jumper(kJumperRepeat, 1, 0));
    fixture::AddBarItem(*score->GetBar(4), fixture::Tempo(960, 100));
    fixture::AddTrackItems(*score, 0, 0,
                           { MakeNote({ .key = 60, .length = 480, .value = kQuarter }),
                             MakeNote({ .key = 64, .length = 480, .value = kQuarter }),
                             MakeNote({ .time = 480, .key = 67, .length = 320, .value = kQuarter }),
                             MakeNote({ .time = 800, .key = 69, .length = 320, .value = kQuarter }),
                             MakeNote({ .time = 1120, .key = 71, .length = 320, .value = kQuarter }),
                             MakeNote({ .time = 1440, .key = 72, .length = 480, .value = kQuarter }) });
    fixture::AddTrackItems(
        *score, 0, 1,
        { Controller(240, 10, 30), Dynamic(480, 13, 110),
          MakeNote({ .time = 960, .key = 74, .length = 1440, .value = kHalf, .ties = HeadRecord::kTieStarts }) });
    fixture::AddTrackItems(*score, 0, 2,
                           { MakeNote({ .key = 74, .length = 480, .value = kQuarter, .ties = HeadRecord::kTieEnds }),
                             MakeNote({ .time = 480, .key = 76, .length = 960, .value = kHalf }) });
    fixture::AddTrackItems(*score, 0, 4, { MakeNote({ .key = 62, .length = 1920 }) });
    for (int b = 0; b < 5; ++b) {
        fixture::AddTrackItems(
            *score, 1, b,
            { MakeNote({ .key = static_cast<BYTE>(36 + b), .length = 1440 - 480 * (b % 2), .value = kHalf }) });
    }
    {
        CContextScope context;
        Current().doc = doc.get();
        Current().score = score;
        for (int t = 0; t < 2; ++t) {
            ASSERT_NE(score->GetTrackBar(t, 2)->SetKeySignature(9, 0, false, 0, false), nullptr);
        }
    }

    const std::vector<uint8_t> exported = Export(*doc);
    const SmfFile file = fixture::ReadSmf(exported);
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.tracks.size(), 3u);
    // The meters follow the repeat as the tracks do: the 3/4 measure is played after four measures of 4/4.
    const SmfEvent threeFour { 7680, { 0xFF, 0x58, 0x03, 0x02, 0x18, 0x08 } };
    EXPECT_NE(std::find(file.tracks[0].begin(), file.tracks[0].end(), threeFour), file.tracks[0].end());
    EXPECT_EQ(file.tracks[0].back(), (SmfEvent { 12479, { 0xFF, 0x2F } }));
    const std::unique_ptr<CVesDoc> imported = Import(exported, false);
    const std::vector<uint8_t> again = Export(*imported);
    EXPECT_TRUE(again == exported) << FirstDifference(fixture::ReadSmf(again), file);
}

TEST_F(MidiRoundTripTest, BankSelectsAndProgramsAtTheStartAreWrittenBackInTheFilesOrder)
{
    struct Case {
        const char* name;
        std::vector<std::vector<BYTE>> start; // channel messages at time 0 before the note, channel 0
    };
    const std::vector<Case> cases {
        { "a program alone", { { 0xC0, 5 } } },
        { "both bank bytes and a program", { { 0xB0, 0, 2 }, { 0xB0, 32, 3 }, { 0xC0, 5 } } },
        { "the high bank byte and a program", { { 0xB0, 0, 4 }, { 0xC0, 6 } } },
        { "the low bank byte and a program", { { 0xB0, 32, 1 }, { 0xC0, 7 } } },
        { "bank 0 and 0, which a patch cannot tell from none", { { 0xB0, 0, 0 }, { 0xB0, 32, 0 }, { 0xC0, 8 } } },
        { "a bank select after the program", { { 0xC0, 9 }, { 0xB0, 0, 1 } } },
        { "a bank select without a program", { { 0xB0, 0, 3 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MidiTrackBytes tempo;
        tempo.End(1920);
        MidiTrackBytes part;
        std::vector<SmfEvent> expected;
        for (const std::vector<BYTE>& message : c.start) {
            part.Event(0, {});
            for (BYTE b : message) {
                part.Raw({ b });
            }
            expected.push_back({ 0, message });
        }
        part.NoteOn(0, 0, 60, 90).NoteOff(960, 0, 60).End();
        const std::unique_ptr<CVesDoc> doc = Import(MidiImage(1, 480, { tempo, part }), false);
        const SmfFile file = fixture::ReadSmf(Export(*doc));
        ASSERT_EQ(file.error, "");
        ASSERT_EQ(file.tracks.size(), 2u);
        std::vector<SmfEvent> start = fixture::ChannelEvents(file.tracks[1]);
        start.resize(std::min(start.size(), expected.size()));
        EXPECT_EQ(start, expected);
    }
}

} // namespace
