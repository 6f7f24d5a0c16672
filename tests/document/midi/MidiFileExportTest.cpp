// Writing a score as a Standard MIDI File: the file read back event by event holds what playing the score sends,
// track by track, with a tempo track from the measures, and the writer's byte forms (deltas, SysEx, escapes).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <sstream>
#include <tuple>
#include <vector>

#include "document/CScoreWindowDoc.h"
#include "items/ExpressionRecord.h"
#include "items/NoteRecord.h"
#include "midi/CMidi.h"
#include "midi/CMidiFile.h"
#include "midi/CMidiFileWriter.h"
#include "midi/CMidiImport.h"
#include "midi/CMidiRedirect.h"
#include "midi/CScorePlayer.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/MeterRecord.h"
#include "score/TrackRecord.h"
#include "score/TransportState.h"
#include "tests/support/ExportTest.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/PlayedScores.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/SmfReader.h"

namespace {

using fixture::Bytes;
using fixture::MidiEngineScope;
using fixture::SmfEvent;
using fixture::SmfFile;
using namespace fixture::play;

class MidiExport : public fixture::ExportTest {
public:
    // `bars` measures of 4/4 at 120 on `tracks` tracks; track t plays on "Synth A", channel t.
    void Build(int bars, int tracks = 1)
    {
        fixture::ScoreBuilder builder(*score);
        for (int t = 0; t < tracks; ++t) {
            builder.AddTrack(t == 0 ? "Lead" : "", engine.Port("Synth A"), static_cast<int16_t>(t));
        }
        builder.AddPage();
        builder.AddLine(0, bars);
        builder.Finish();
        for (int b = 0; b < bars; ++b) {
            score->GetBar(b)->SetMeter(4, 4);
            score->GetBar(b)->SetTempo(120);
        }
    }
    void WholeNotes(int bars, int track = 0)
    {
        for (int b = 0; b < bars; ++b) {
            fixture::AddTrackItems(*score, track, b, { MakeNote({ .key = static_cast<BYTE>(60 + b) }) });
        }
    }
    void AddJumper(int bar, BYTE kind, BYTE passes = 0, int16_t target = 0)
    {
        fixture::AddBarItem(*score->GetBar(bar), Jumper(kind, passes, target));
    }

    // The channel messages of playing the score from its start on the virtual clock, by channel; the messages
    // sent at once at the start count at tick 0.
    std::vector<std::vector<SmfEvent>> Played(int channels)
    {
        VirtualMidiClearLog();
        CScorePlayer& player = GetThePlayer();
        SetTransportState(kTransportPlaying);
        player.Start(score, 0, 0);
        player.ChaseControllers(false);
        EXPECT_TRUE(GetMidi()->StartPlayback());
        for (int i = 0; i < 400 && !player.IsDone(); ++i) {
            MidiEngineScope::Advance(500);
        }
        EXPECT_TRUE(player.IsDone());
        const std::vector<MidiEngineScope::Sent> sent = MidiEngineScope::Sends();
        GetMidi()->StopPlayback();
        SetTransportState(kTransportStopped);
        std::vector<std::vector<SmfEvent>> byChannel(static_cast<size_t>(channels));
        for (const MidiEngineScope::Sent& s : sent) {
            const BYTE status = s.bytes.empty() ? 0 : s.bytes[0];
            if (status >= 0x80 && status < 0xF0 && (status & 0x0F) < channels) {
                byChannel[status & 0x0F].push_back({ std::max<int64_t>(s.tick, 0), s.bytes });
            }
        }
        return byChannel;
    }
    SmfFile Export(int expected = CMidiFileWriter::kDone)
    {
        std::ostringstream out;
        CMidiFileWriter writer;
        EXPECT_EQ(writer.Write(out, score, false), expected);
        const std::string bytes = out.str();
        return fixture::ReadSmf(Bytes(bytes.begin(), bytes.end()));
    }
    void Reset()
    {
        doc = std::make_unique<CScoreWindowDoc>();
        score = doc->GetScore();
    }

    MidiEngineScope engine { { "Synth A" }, {} };
    std::unique_ptr<CVesDoc> doc { std::make_unique<CScoreWindowDoc>() };
    CScore* score { doc->GetScore() };
};

TEST_F(MidiExport, EachTrackHoldsWhatPlayingTheScoreSends)
{
    struct Case {
        const char* name;
        int tracks;
        std::function<void(MidiExport&)> setUp;
    };
    const std::vector<Case> cases {
        { "a repeat", 1,
          [](MidiExport& x) {
              x.Build(3);
              x.WholeNotes(3);
              x.AddJumper(1, kJumperRepeat, 1, 0);
          } },
        { "D.S. al Coda", 1,
          [](MidiExport& x) {
              x.Build(6);
              x.WholeNotes(6);
              x.AddJumper(1, 0);
              x.AddJumper(2, 2, 0, 4);
              x.AddJumper(3, 3, 0, 1);
              x.AddJumper(4, 1);
          } },
        { "a repeat inside the last ending ends", 1,
          [](MidiExport& x) {
              x.Build(3);
              x.WholeNotes(3);
              x.AddJumper(1, 9, 1, 1);
              x.AddJumper(1, kJumperRepeat, 1, 0);
              x.score->GetBar(1)->SetBarlines(0, 3);
              x.AddJumper(2, 10, 2, 1);
              x.AddJumper(2, kJumperRepeat, 1, 0);
              x.score->GetBar(2)->SetBarlines(0, 3);
          } },
        { "two tracks with patches, dynamics, controllers, trills and endings", 2,
          [](MidiExport& x) {
              x.Build(4, 2);
              for (int v = 0; v < 8; ++v) {
                  x.score->GetTrack(0)->SetVoiceVolume(v, 90);
                  x.score->GetTrack(1)->SetVoicePatch(v, (1 << 24) | (2 << 16) | 40);
              }
              x.WholeNotes(4, 0);
              fixture::AddTrackItems(*x.score, 0, 1, { Dynamic(960, 13, 110), Controller(480, 10, 30) });
              fixture::AddTrackItems(
                  *x.score, 1, 0,
                  { MakeNote({ .key = 72, .length = 480, .value = kQuarter, .trillRate = 3, .trillStep = 1 }),
                    MakeNote({ .time = 1440,
                               .key = 74,
                               .length = 1000,
                               .value = kQuarter,
                               .ties = HeadRecord::kTieStarts }) });
              fixture::AddTrackItems(
                  *x.score, 1, 1,
                  { MakeNote({ .key = 74, .length = 300, .value = kQuarter, .ties = HeadRecord::kTieEnds }) });
              fixture::AddTrackItems(*x.score, 1, 3, { MakeNote({ .time = 960, .key = 50, .length = 960 }) });
              x.AddJumper(1, 9, 1, 1);
              x.AddJumper(1, kJumperRepeat, 1, 0);
              x.score->GetBar(1)->SetBarlines(0, 3);
              x.AddJumper(2, 10, 2, 1);
              fixture::AddBarItem(*x.score->GetBar(2), fixture::Tempo(480, 90));
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        c.setUp(*this);
        const Bytes before = fixture::SaveToBytes(*doc);
        const SmfFile file = Export();
        ASSERT_EQ(file.error, "");
        EXPECT_EQ(file.format, 1);
        EXPECT_EQ(file.division, 480);
        ASSERT_EQ(file.declaredTracks, 1 + c.tracks);
        ASSERT_EQ(static_cast<int>(file.tracks.size()), 1 + c.tracks);
        // The repeats' pass counters are as they were: the score saves the same bytes.
        EXPECT_EQ(fixture::SaveToBytes(*doc), before);
        EXPECT_EQ(GetThePlayer().GetScore(), nullptr);
        const std::vector<std::vector<SmfEvent>> played = Played(c.tracks);
        for (int t = 0; t < c.tracks; ++t) {
            SCOPED_TRACE(t);
            EXPECT_FALSE(played[static_cast<size_t>(t)].empty());
            EXPECT_EQ(fixture::ChannelEvents(file.tracks[static_cast<size_t>(t) + 1]), played[static_cast<size_t>(t)]);
        }
    }
}

// The notes of a track chunk: key, start, length and velocity, in order.
std::vector<std::array<int64_t, 4>> ChunkNotes(const std::vector<SmfEvent>& track)
{
    std::vector<std::array<int64_t, 4>> notes;
    std::vector<std::array<int64_t, 3>> held; // channel and key, start, velocity
    for (const SmfEvent& e : fixture::ChannelEvents(track)) {
        const int kind = e.bytes[0] & 0xF0;
        const int key = (e.bytes[0] & 0x0F) << 8 | e.bytes[1];
        if (kind == 0x90 && e.bytes[2] != 0) {
            held.push_back({ key, e.tick, e.bytes[2] });
        } else if (kind == 0x80 || kind == 0x90) {
            auto it = std::find_if(held.begin(), held.end(), [key](const auto& h) { return h[0] == key; });
            if (it != held.end()) {
                notes.push_back({ key & 0xFF, (*it)[1], e.tick - (*it)[1], (*it)[2] });
                held.erase(it);
            }
        }
    }
    std::sort(notes.begin(), notes.end(),
              [](const auto& a, const auto& b) { return std::tie(a[1], a[0]) < std::tie(b[1], b[0]); });
    return notes;
}

TEST_F(MidiExport, AnExportedScoreImportsWithTheSameNotes)
{
    // Two tracks: a chord, eighths, a dotted quarter, a note tied over the barline and one played short; a low
    // line of half notes; a 3/4 measure and a tempo change.
    Build(4, 2);
    score->GetBar(2)->SetMeter(3, 4);
    fixture::AddBarItem(*score->GetBar(1), fixture::Tempo(0, 96));
    fixture::AddTrackItems(*score, 0, 0,
                           { MakeNote({ .key = 72, .length = 480, .value = kQuarter }),
                             MakeNote({ .key = 76, .length = 480, .value = kQuarter }),
                             MakeNote({ .time = 480, .key = 74, .length = 240, .value = kEighth }),
                             MakeNote({ .time = 720, .key = 71, .length = 240, .value = kEighth }),
                             MakeNote({ .time = 960, .key = 69, .length = 720, .value = kQuarter }),
                             MakeNote({ .time = 1680, .key = 67, .length = 240, .value = kEighth }) });
    fixture::AddTrackItems(
        *score, 0, 1,
        { MakeNote({ .time = 960, .key = 79, .length = 1440, .value = kHalf, .ties = HeadRecord::kTieStarts }) });
    fixture::AddTrackItems(*score, 0, 2,
                           { MakeNote({ .key = 79, .length = 480, .value = kQuarter, .ties = HeadRecord::kTieEnds }),
                             MakeNote({ .time = 480, .key = 77, .length = 300, .value = kHalf }) });
    for (int b = 0; b < 4; ++b) {
        fixture::AddTrackItems(*score, 1, b,
                               { MakeNote({ .key = static_cast<BYTE>(40 + b), .length = 960, .value = kHalf }),
                                 MakeNote({ .time = 960,
                                            .key = static_cast<BYTE>(45 - b),
                                            .length = b == 2 ? 480 : 960,
                                            .value = b == 2 ? kQuarter : kHalf }) });
    }
    std::ostringstream first;
    ASSERT_EQ(CMidiFileWriter().Write(first, score, false), CMidiFileWriter::kDone);
    const std::string bytes = first.str();
    const SmfFile exported = fixture::ReadSmf(Bytes(bytes.begin(), bytes.end()));
    ASSERT_EQ(exported.error, "");
    ASSERT_EQ(exported.tracks.size(), 3u);

    // Imported as the dialog proposes (every row transcribed), then written again.
    CMidiFile file;
    file.SetImage(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
    ImportState state;
    ASSERT_EQ(CMidiImport::Scan(file, &state), 0);
    ASSERT_EQ(state.rows.size(), 2u);
    Reset();
    ASSERT_EQ(CMidiImport::Convert(file, state, doc.get()), 0);
    ASSERT_EQ(score->GetTrackCount(), 2);
    const SmfFile again = Export();
    ASSERT_EQ(again.error, "");
    ASSERT_EQ(again.tracks.size(), 3u);
    for (size_t t = 1; t < 3; ++t) {
        SCOPED_TRACE(t);
        const auto notes = ChunkNotes(exported.tracks[t]);
        EXPECT_EQ(notes.size(), 8u) << "the tied note plays once";
        EXPECT_EQ(ChunkNotes(again.tracks[t]), notes);
    }
}

TEST_F(MidiExport, TracksThatPlayGetAChunkWithTheirNamesAndKey)
{
    Build(2, 3);
    WholeNotes(2, 0);
    WholeNotes(2, 1);
    WholeNotes(2, 2);
    score->GetTrack(1)->SetStaffFlag(TrackRecord::kMuted, true);
    // Two flats on the third track's staff.
    score->GetLine(0)->GetStaff(2)->SetKey(2);
    const SmfFile file = Export();
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.declaredTracks, 3);
    ASSERT_EQ(file.tracks.size(), 3u);
    auto text = [](BYTE type, const std::string& s) {
        std::vector<BYTE> bytes { 0xFF, type };
        bytes.insert(bytes.end(), s.begin(), s.end());
        return SmfEvent { 0, bytes };
    };
    const std::vector<SmfEvent>& lead = file.tracks[1];
    ASSERT_GE(lead.size(), 2u);
    EXPECT_EQ(lead[0], text(0x03, "Lead"));
    EXPECT_EQ(lead[1], text(0x04, "Synth A"));
    EXPECT_EQ(lead.back(), (SmfEvent { 3840, { 0xFF, 0x2F } })) << "the end follows the last note-off at once";
    EXPECT_EQ(lead[lead.size() - 2], (SmfEvent { 3840, { 0x80, 0x3D, 0x40 } }));
    const std::vector<SmfEvent>& third = file.tracks[2];
    ASSERT_GE(third.size(), 3u);
    EXPECT_EQ(third[0], text(0x03, "Track 3"));
    const auto key = std::find_if(third.begin(), third.end(),
                                  [](const SmfEvent& e) { return e.bytes[0] == 0xFF && e.bytes[1] == 0x59; });
    ASSERT_NE(key, third.end());
    EXPECT_EQ(*key, (SmfEvent { 0, { 0xFF, 0x59, 0xFE, 0x00 } }));
    for (const SmfEvent& e : fixture::ChannelEvents(third)) {
        EXPECT_EQ(e.bytes[0] & 0x0F, 2) << "the muted track's channel is not heard: " << testing::PrintToString(e);
    }
}

TEST_F(MidiExport, TheTempoTrackFollowsMetersAndTempos)
{
    Build(5);
    // Measure 0: a tempo expression at its second beat. Measure 1: a tempo mark in its middle. Measure 2: the same
    // tempo and a new meter, 6/8 in two beats. Measure 3: only the tempo changes. Measure 4: a tempo of 0, which the
    // engine's range makes 10.
    Bytes expression =
        fixture::Item({ .type = kExpressionItem, .time = 480, .storedSize = ExpressionRecord::kFixedSize });
    expression[ExpressionRecord::kFlags] = ExpressionRecord::kTempoChange << ExpressionRecord::kKindShift;
    StoreI16(expression.data() + ExpressionRecord::kValue, 150);
    fixture::AddBarItem(*score->GetBar(0), expression);
    fixture::AddBarItem(*score->GetBar(1), fixture::Tempo(960, 90));
    score->GetBar(2)->SetMeter(6, 8);
    StoreU16(score->GetBar(2)->Meter() + MeterRecord::kBeatLength, 720);
    score->GetBar(2)->SetTempo(90);
    score->GetBar(3)->SetMeter(6, 8);
    StoreU16(score->GetBar(3)->Meter() + MeterRecord::kBeatLength, 720);
    score->GetBar(3)->SetTempo(100);
    score->GetBar(4)->SetMeter(6, 8);
    StoreU16(score->GetBar(4)->Meter() + MeterRecord::kBeatLength, 720);
    score->GetBar(4)->SetTempo(0);
    const SmfFile file = Export();
    ASSERT_EQ(file.error, "");
    ASSERT_FALSE(file.tracks.empty());
    const std::vector<SmfEvent> expected {
        { 0, { 0xFF, 0x58, 0x04, 0x02, 0x18, 0x08 } },
        { 0, { 0xFF, 0x51, 0x07, 0xA1, 0x20 } },
        { 480, { 0xFF, 0x51, 0x06, 0x1A, 0x80 } },
        { 1920, { 0xFF, 0x51, 0x07, 0xA1, 0x20 } },
        { 2880, { 0xFF, 0x51, 0x0A, 0x2C, 0x2A } },
        { 3840, { 0xFF, 0x58, 0x06, 0x03, 0x24, 0x08 } },
        { 5280, { 0xFF, 0x51, 0x09, 0x27, 0xC0 } },
        { 6720, { 0xFF, 0x51, 0x5B, 0x8D, 0x80 } },
        { 8159, { 0xFF, 0x2F } },
    };
    EXPECT_EQ(file.tracks[0], expected);
}

TEST(MidiFileWriter, MessagesBecomeEventsAFileCanCarry)
{
    struct Case {
        const char* name;
        std::function<void(CMidiRedirect&)> send;
        Bytes written;
    };
    const BYTE sysEx[] = { 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7 };
    const BYTE openSysEx[] = { 0xF0, 0x43, 0x10 };
    const BYTE songSelect[] = { 0xF3, 0x05 };
    const std::vector<Case> cases {
        { "a note", [](CMidiRedirect& r) { r.SendShort(3, 0x91, 60, 100); }, { 0x00, 0x91, 0x3C, 0x64 } },
        { "a program change has one data byte",
          [](CMidiRedirect& r) { r.SendShort(0, 0xC2, 7, 0); },
          { 0x00, 0xC2, 0x07 } },
        { "a banked patch goes as bank selects and the program",
          [](CMidiRedirect& r) { r.SelectPatch(0, 1, (2 << 24) | (3 << 16) | 5, FALSE); },
          { 0x00, 0xB1, 0x00, 0x02, 0x00, 0xB1, 0x20, 0x03, 0x00, 0xC1, 0x05 } },
        { "a SysEx message",
          [&](CMidiRedirect& r) { r.SendBytes(0, sysEx, 6); },
          { 0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7 } },
        { "a SysEx message without its end is closed",
          [&](CMidiRedirect& r) { r.SendBytes(0, openSysEx, 3); },
          { 0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7 } },
        { "another system message is escaped",
          [&](CMidiRedirect& r) { r.SendBytes(0, songSelect, 2); },
          { 0x00, 0xF7, 0x02, 0xF3, 0x05 } },
        { "sharps and flats",
          [](CMidiRedirect& r) { r.SendKeySignature(0, 3), r.SendKeySignature(0, 10); },
          { 0x00, 0xFF, 0x59, 0x02, 0xFD, 0x00, 0x00, 0xFF, 0x59, 0x02, 0x03, 0x00 } },
        { "clock, tempo and channel resets have no place in a file",
          [](CMidiRedirect& r) {
              r.SendClock(0), r.SendSongPosition(0, 4), r.SendRealTime(0, 0xFA), r.SetTempo(90), r.ResetChannel(0, 0);
          },
          {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMidiFileWriter writer;
        CMidiRedirect redirect(&writer);
        c.send(redirect);
        EXPECT_EQ(writer.GetTrackBuffer(), c.written);
    }
}

TEST(MidiFileWriter, DeltaTimesAreVariableLengthAndNeverNegative)
{
    CMidiFileWriter writer;
    const BYTE note[] = { 0x90, 0x40, 0x50 };
    writer.time = 0x0FFFFFFF;
    writer.WriteBytes(note, 3);
    writer.time = 0x0FFFFFFF - 10;
    writer.WriteBytes(note, 3);
    writer.time = 0x0FFFFFFF + 0x80;
    writer.WriteBytes(note, 3);
    const Bytes expected { 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x40, 0x50, 0x00,
                           0x90, 0x40, 0x50, 0x81, 0x00, 0x90, 0x40, 0x50 };
    EXPECT_EQ(writer.GetTrackBuffer(), expected);
}

} // namespace
