// The score player on the virtual device and clock: the order measures play in through repeats, endings and jumps,
// the messages of notes, tempo marks, dynamics, ottavas, swing and trills with their ticks, starting mid-score,
// patches, muting, stopping and the event pool's limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "document/CScoreWindowDoc.h"
#include "items/DynamicRecord.h"
#include "items/JumperRecord.h"
#include "items/MidiDataRecord.h"
#include "items/NoteRecord.h"
#include "items/OttavaRecord.h"
#include "midi/CMidi.h"
#include "midi/CScorePlayer.h"
#include "midi/CTapeDeck.h"
#include "midi/EngineLinks.h"
#include "platform/core/LittleEndian.h"
#include "platform/midi/VirtualMidi.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"
#include "score/ScoreHeader.h"
#include "score/TrackRecord.h"
#include "score/TransportState.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/PlayedScores.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;
using fixture::MidiEngineScope;
using Sent = MidiEngineScope::Sent;

using namespace fixture::play;

class ScorePlayer : public ::testing::Test {
public:
    void SetUp() override
    {
        GetPreferences().SetDefaults();
        SetScorePlayer(&player);
    }
    void TearDown() override
    {
        GetMidi()->StopPlayback();
        SetTransportState(kTransportStopped);
    }

    // `bars` measures of 4/4 at 120 on `tracks` tracks, every voice on "Synth A" channel `track`.
    void Build(int bars, int tracks = 1)
    {
        fixture::ScoreBuilder builder(*score);
        for (int t = 0; t < tracks; ++t) {
            builder.AddTrack("T", engine.Port("Synth A"), static_cast<int16_t>(t));
        }
        builder.AddPage();
        builder.AddLine(0, bars);
        builder.Finish();
        for (int b = 0; b < bars; ++b) {
            score->GetBar(b)->SetMeter(4, 4);
            score->GetBar(b)->SetTempo(120);
        }
    }
    // Measure i holds a whole note 60 + i.
    void BuildWholeNotes(int bars)
    {
        Build(bars);
        for (int b = 0; b < bars; ++b) {
            fixture::AddTrackItems(*score, 0, b, { MakeNote({ .key = static_cast<BYTE>(60 + b) }) });
        }
    }
    void AddJumper(int bar, BYTE kind, BYTE passes = 0, int16_t target = 0)
    {
        fixture::AddBarItem(*score->GetBar(bar), Jumper(kind, passes, target));
    }
    void EndRepeat(int bar) { score->GetBar(bar)->SetBarlines(0, 3); }

    // Plays from a measure and position until the piece has ended, then stops.
    std::vector<Sent> Play(int16_t bar = 0, int16_t pos = 0, int limitSeconds = 120)
    {
        SetTransportState(kTransportPlaying);
        player.Start(score, bar, pos);
        player.ChaseControllers(false);
        EXPECT_TRUE(GetMidi()->StartPlayback());
        for (int i = 0; i < limitSeconds * 2 && !player.IsDone(); ++i) {
            MidiEngineScope::Advance(500);
        }
        EXPECT_TRUE(player.IsDone());
        GetMidi()->StopPlayback();
        SetTransportState(kTransportStopped);
        return MidiEngineScope::Sends();
    }
    // The keys struck, less 60: the measure order of a whole-note score->
    static std::vector<int> Order(const std::vector<Sent>& sent)
    {
        std::vector<int> order;
        for (const Sent& s : sent) {
            if (s.bytes.size() == 3 && s.bytes[0] == 0x90 && s.bytes[2] != 0) {
                order.push_back(s.bytes[1] - 60);
            }
        }
        return order;
    }
    // The sends at ticks (not the ones made at once) with a status among those given.
    static std::vector<Sent> Timed(const std::vector<Sent>& sent)
    {
        std::vector<Sent> timed;
        for (const Sent& s : sent) {
            if (s.tick >= 0) {
                timed.push_back(s);
            }
        }
        return timed;
    }

    MidiEngineScope engine { { "Synth A", "Synth B" }, {} };
    CScorePlayer& player { GetThePlayer() };
    // A fresh document and an empty log.
    void Reset()
    {
        doc = std::make_unique<CScoreWindowDoc>();
        score = doc->GetScore();
        VirtualMidiClearLog();
    }

    std::unique_ptr<CVesDoc> doc { std::make_unique<CScoreWindowDoc>() };
    CScore* score { doc->GetScore() };
};

TEST_F(ScorePlayer, ARepeatPlaysItsSectionTwiceWithExactTicks)
{
    BuildWholeNotes(3);
    AddJumper(1, kJumperRepeat, 1, 0);
    const std::vector<Sent> sent = Timed(Play());
    const std::vector<Sent> expected {
        { 0, 0, { 0x90, 0x3C, 0x64 } },    { 0, 1920, { 0x80, 0x3C, 0x40 } }, { 0, 1920, { 0x90, 0x3D, 0x64 } },
        { 0, 3840, { 0x80, 0x3D, 0x40 } }, { 0, 3840, { 0x90, 0x3C, 0x64 } }, { 0, 5760, { 0x80, 0x3C, 0x40 } },
        { 0, 5760, { 0x90, 0x3D, 0x64 } }, { 0, 7680, { 0x80, 0x3D, 0x40 } }, { 0, 7680, { 0x90, 0x3E, 0x64 } },
        { 0, 9600, { 0x80, 0x3E, 0x40 } },
    };
    EXPECT_EQ(sent, expected);
}

TEST_F(ScorePlayer, MeasureOrdersThroughRepeatsEndingsAndJumps)
{
    struct Case {
        const char* name;
        int bars;
        std::function<void(ScorePlayer&)> setUp;
        int16_t start;
        std::vector<int> order;
    };
    const std::vector<Case> cases {
        { "repeat twice", 3, [](ScorePlayer& p) { p.AddJumper(1, kJumperRepeat, 2, 0); }, 0, { 0, 1, 0, 1, 0, 1, 2 } },
        { "first and second ending",
          5,
          [](ScorePlayer& p) {
              p.AddJumper(2, 9, 1, 1);
              p.AddJumper(2, kJumperRepeat, 1, 0);
              p.EndRepeat(2);
              p.AddJumper(3, 10, 2, 1);
          },
          0,
          { 0, 1, 2, 0, 1, 3, 4 } },
        { "D.S. al Coda",
          6,
          [](ScorePlayer& p) {
              p.AddJumper(1, 0);
              p.AddJumper(2, 2, 0, 4);
              p.AddJumper(3, 3, 0, 1);
              p.AddJumper(4, 1);
          },
          0,
          { 0, 1, 2, 3, 1, 2, 4, 5 } },
        { "D.C. al Fine",
          4,
          [](ScorePlayer& p) {
              p.AddJumper(1, 7);
              p.AddJumper(3, 6, 0, 0);
          },
          0,
          { 0, 1, 2, 3, 0, 1 } },
        { "D.C. al Fine from measure 2",
          4,
          [](ScorePlayer& p) {
              p.AddJumper(1, 7);
              p.AddJumper(3, 6, 0, 0);
          },
          2,
          { 2, 3, 0, 1 } },
        { "repeat, Fine and D.C.",
          4,
          [](ScorePlayer& p) {
              p.AddJumper(1, kJumperRepeat, 1, 0);
              p.AddJumper(2, 7);
              p.AddJumper(3, 6, 0, 0);
          },
          0,
          { 0, 1, 0, 1, 2, 3, 0, 1, 0, 1, 2 } },
        { "repeats off",
          3,
          [](ScorePlayer& p) {
              p.AddJumper(1, kJumperRepeat, 1, 0);
              p.score->Header()[ScoreHeader::kPlayRepeats] = 0;
          },
          0,
          { 0, 1, 2 } },
        { "target outside the score", 3, [](ScorePlayer& p) { p.AddJumper(1, kJumperRepeat, 1, 40); }, 0, { 0, 1 } },
        // Both endings close with a repeat, which always jumps: the piece ends when a state comes back.
        { "repeat inside the last ending",
          3,
          [](ScorePlayer& p) {
              p.AddJumper(1, 9, 1, 1);
              p.AddJumper(1, kJumperRepeat, 1, 0);
              p.EndRepeat(1);
              p.AddJumper(2, 10, 2, 1);
              p.AddJumper(2, kJumperRepeat, 1, 0);
              p.EndRepeat(2);
          },
          0,
          { 0, 1, 0, 2, 0, 2 } },
        { "To Coda aimed before its D.S.",
          3,
          [](ScorePlayer& p) {
              p.AddJumper(0, 0);
              p.AddJumper(1, 2, 0, 0);
              p.AddJumper(2, 3, 0, 0);
          },
          0,
          { 0, 1, 2, 0, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        BuildWholeNotes(c.bars);
        c.setUp(*this);
        EXPECT_EQ(Order(Play(c.start)), c.order);
        // The pass counters are back at 0, so the file saved after playing is the one before.
        for (int b = 0; b < c.bars; ++b) {
            CItemArray* items = score->GetBar(b)->GetItems();
            for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
                EXPECT_EQ(static_cast<BYTE*>(items->GetAt(i))[ItemRecord::kObjectWord + JumperRecord::kPassCounter], 0);
            }
        }
    }
}

// The sends with the given status byte (the engine's tempo events have status 0).
std::vector<Sent> WithStatus(const std::vector<Sent>& sent, BYTE status)
{
    std::vector<Sent> out;
    for (const Sent& s : sent) {
        if (!s.bytes.empty() && s.bytes[0] == status) {
            out.push_back(s);
        }
    }
    return out;
}

TEST_F(ScorePlayer, TempoMarksChangeTheTempoAfterTheirTicksNotes)
{
    BuildWholeNotes(2);
    fixture::AddBarItem(*score->GetBar(1), fixture::Tempo(0, 60));
    fixture::AddBarItem(*score->GetBar(1), fixture::Tempo(960, 90));
    const std::vector<Sent> sent = Timed(Play());
    const std::vector<Sent> expected { { 0, 1920, { 0x80, 0x3C, 0x40 } },
                                       { 0, 1920, { 0x90, 0x3D, 0x64 } },
                                       { 0, 1920, { 0x00, 0x0F, 0x42, 0x40 } },
                                       { 0, 2880, { 0x00, 0x0A, 0x2C, 0x2A } },
                                       { 0, 3840, { 0x80, 0x3D, 0x40 } } };
    EXPECT_EQ(std::vector<Sent>(sent.begin() + 1, sent.end()), expected);
}

TEST_F(ScorePlayer, DynamicsSetTheVolumeTenTicksEarly)
{
    struct Case {
        const char* name;
        int mark;
        BYTE volume;
        bool playDynamics;
        std::vector<Sent> expected;
    };
    const std::vector<Case> cases {
        { "p", 3, 50, true, { { 0, 950, { 0xB0, 0x07, 0x32 } } } },
        { "Play Dynamics off", 3, 50, false, {} },
        { "kind 13 comes back to the fourth table volume",
          13,
          110,
          true,
          { { 0, 950, { 0xB0, 0x07, 0x6E } }, { 0, 1080, { 0xB0, 0x07, 0x3C } } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        BuildWholeNotes(1);
        GetPreferences().SetFlag(PrefField::kPlayDynamics, c.playDynamics);
        fixture::AddTrackItems(*score, 0, 0, { Dynamic(960, c.mark, c.volume) });
        EXPECT_EQ(WithStatus(Timed(Play()), 0xB0), c.expected);
    }
}

TEST_F(ScorePlayer, AnOttavaShiftsOnlyItsOwnStretchAndAKeyOutOfRangeIsDropped)
{
    Build(2);
    Bytes ottava = fixture::Item({ .type = kOttavaItem, .pos = 0 });
    StoreI16(ottava.data() + OttavaRecord::kTransposition, 12);
    StoreI16(ottava.data() + OttavaRecord::kEndPos, 400);
    ottava[OttavaRecord::kFlags] = OttavaRecord::kStarts | OttavaRecord::kEnds;
    fixture::AddTrackItems(*score, 0, 0,
                           { ottava, MakeNote({ .key = 60, .length = 960, .value = kHalf }),
                             MakeNote({ .time = 0, .key = 120, .length = 960, .value = kHalf }),
                             MakeNote({ .time = 960, .key = 60, .length = 960, .value = kHalf, .pos = 512 }) });
    fixture::AddTrackItems(*score, 0, 1, { MakeNote({ .key = 60 }) });
    const std::vector<Sent> on = WithStatus(Timed(Play()), 0x90);
    const std::vector<Sent> expected { { 0, 0, { 0x90, 0x48, 0x64 } },
                                       { 0, 960, { 0x90, 0x3C, 0x64 } },
                                       { 0, 1920, { 0x90, 0x3C, 0x64 } } };
    EXPECT_EQ(on, expected);
}

TEST_F(ScorePlayer, PlayStylesPlaceEighthsSwungWrittenOrAsRecorded)
{
    struct Case {
        const char* name;
        BYTE style;
        std::vector<Sent> expected;
    };
    const std::vector<Case> cases {
        { "swing",
          1,
          { { 0, 0, { 0x90, 0x3C, 0x64 } },
            { 0, 200, { 0x80, 0x3C, 0x40 } },
            { 0, 302, { 0x90, 0x3E, 0x64 } },
            { 0, 502, { 0x80, 0x3E, 0x40 } } } },
        { "as written",
          2,
          { { 0, 0, { 0x90, 0x3C, 0x64 } },
            { 0, 200, { 0x80, 0x3C, 0x40 } },
            { 0, 240, { 0x90, 0x3E, 0x64 } },
            { 0, 440, { 0x80, 0x3E, 0x40 } } } },
        { "as recorded",
          0,
          { { 0, 0, { 0x90, 0x3C, 0x64 } },
            { 0, 200, { 0x80, 0x3C, 0x40 } },
            { 0, 250, { 0x90, 0x3E, 0x64 } },
            { 0, 450, { 0x80, 0x3E, 0x40 } } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Build(1);
        score->Header()[ScoreHeader::kPlayStyle] = c.style;
        fixture::AddTrackItems(*score, 0, 0,
                               { MakeNote({ .key = 60, .length = 200, .value = kEighth }),
                                 MakeNote({ .time = 240, .key = 62, .length = 200, .value = kEighth, .offset = 10 }) });
        EXPECT_EQ(Timed(Play()), c.expected);
    }
}

TEST_F(ScorePlayer, TrillsPlayAsStrokesOfTheirRate)
{
    struct Case {
        const char* name;
        bool auxFirst;
        bool playTrills;
        std::vector<BYTE> keys;
        std::vector<int64_t> ticks;
        int length;
    };
    const std::vector<Case> cases {
        { "from the note", false, true, { 0x3C, 0x3E, 0x3C, 0x3E }, { 0, 120, 240, 360 }, 119 },
        { "from the auxiliary", true, true, { 0x3E, 0x3C, 0x3E, 0x3C }, { 0, 120, 240, 360 }, 119 },
        { "trills off", false, false, { 0x3C }, { 0 }, 480 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Build(1);
        GetPreferences().SetFlag(PrefField::kPlayTrills, c.playTrills);
        fixture::AddTrackItems(*score, 0, 0,
                               { MakeNote({ .key = 60,
                                            .length = 480,
                                            .value = kQuarter,
                                            .trillRate = 2,
                                            .trillStep = 2,
                                            .auxFirst = c.auxFirst }) });
        const std::vector<Sent> sent = Timed(Play());
        std::vector<Sent> expected;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            expected.push_back({ 0, c.ticks[i], { 0x90, c.keys[i], 0x64 } });
            expected.push_back({ 0, c.ticks[i] + c.length, { 0x80, c.keys[i], 0x40 } });
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Sent& a, const Sent& b) { return a.tick < b.tick; });
        EXPECT_EQ(sent, expected);
    }
}

TEST_F(ScorePlayer, StartingMidMeasureStrikesTheSoundingNoteAndChasesControllers)
{
    Build(3, 2);
    for (int b = 0; b < 3; ++b) {
        fixture::AddTrackItems(*score, 0, b, { MakeNote({ .key = static_cast<BYTE>(60 + b) }) });
    }
    // Track 0: a modulation before the start (chased, its node dropped) and one after it (played at its tick);
    // track 1: a pan before the start, which is chased though track 0's walk has ended.
    fixture::AddTrackItems(*score, 0, 1, { Controller(100, 1, 20), Controller(960, 1, 30) });
    fixture::AddTrackItems(*score, 1, 1, { Controller(0, 10, 20) });
    SetTransportState(kTransportPlaying);
    player.Start(score, 1, 480);
    player.ChaseControllers(false);
    const std::vector<Sent> atOnce = MidiEngineScope::Sends();
    EXPECT_EQ(atOnce, (std::vector<Sent> { { 0, -1, { 0xB0, 0x01, 0x14 } }, { 0, -1, { 0xB1, 0x0A, 0x14 } } }));
    const std::vector<Sent> sent = Timed(Play(1, 480));
    const std::vector<Sent> expected {
        { 0, 0, { 0x90, 0x3D, 0x64 } },    { 0, 480, { 0xB0, 0x01, 0x1E } },  { 0, 1440, { 0x80, 0x3D, 0x40 } },
        { 0, 1440, { 0x90, 0x3E, 0x64 } }, { 0, 3360, { 0x80, 0x3E, 0x40 } },
    };
    EXPECT_EQ(sent, expected);
}

TEST_F(ScorePlayer, PatchesAndVolumesGoOncePerPortAndChannel)
{
    Build(1, 2);
    // Both tracks on channel 0: the first track's patch (bank 2/3, program 5) and volume count.
    for (int v = 0; v < 8; ++v) {
        score->GetTrack(1)->SetVoiceChannel(v, 0);
        score->GetTrack(0)->SetVoicePatch(v, (2 << 24) | (3 << 16) | 5);
        score->GetTrack(1)->SetVoicePatch(v, 7);
        score->GetTrack(0)->SetVoiceVolume(v, 90);
        score->GetTrack(1)->SetVoiceVolume(v, 20);
    }
    SetTransportState(kTransportPlaying);
    player.Start(score, 0, 0);
    const std::vector<Sent> sent = MidiEngineScope::Sends();
    const std::vector<Sent> expected { { 0, -1, { 0xB0, 0x00, 0x02 } },
                                       { 0, -1, { 0xB0, 0x20, 0x03 } },
                                       { 0, -1, { 0xC0, 0x05 } },
                                       { 0, -1, { 0xB0, 0x07, 0x5A } } };
    EXPECT_EQ(sent, expected);
}

TEST_F(ScorePlayer, MutingSilencesAtTheNextTickAndUnmutingStrikesAgain)
{
    BuildWholeNotes(1);
    SetTransportState(kTransportPlaying);
    player.Start(score, 0, 0);
    ASSERT_TRUE(GetMidi()->StartPlayback());
    MidiEngineScope::Advance(300);
    // The score's mute mark reaches the player of this score through the tracks' play flags.
    const int64_t muted = GetMidi()->GetCurrentTick();
    score->GetTrack(0)->SetStaffFlag(TrackRecord::kMuted, true);
    score->UpdatePlayingTracks();
    MidiEngineScope::Advance(300);
    const int64_t unmuted = GetMidi()->GetCurrentTick();
    score->GetTrack(0)->SetStaffFlag(TrackRecord::kMuted, false);
    score->UpdatePlayingTracks();
    MidiEngineScope::Advance(3000);
    const std::vector<Sent> expected {
        { 0, 0, { 0x90, 0x3C, 0x64 } },
        { 0, muted, { 0x80, 0x3C, 0x40 } },
        { 0, unmuted, { 0x90, 0x3C, 0x64 } },
        { 0, 1920, { 0x80, 0x3C, 0x40 } },
    };
    EXPECT_EQ(Timed(MidiEngineScope::Sends()), expected);
}

// While a take runs, the voices it records into are silent inside the punch range and sound outside it; other
// voices of the track sound throughout.
TEST_F(ScorePlayer, TheVoicesBeingRecordedAreSilentInsideThePunchRange)
{
    struct Case {
        const char* name;
        bool recording;
        int16_t cursorVoice;
        bool allVoices;
        PunchRecord punch;
        std::vector<int> struck; // sorted
    };
    const std::vector<Case> cases {
        { "nothing recorded",
          false,
          0,
          false,
          { 0, 1, 0, 63, 3, 0 },
          { 60, 61, 62, 63, 64, 65, 66, 67, 90, 91, 92, 93 } },
        { "whole measures", true, 0, false, { 0, 1, 0, 63, 3, 0 }, { 60, 61, 66, 67, 90, 91, 92, 93 } },
        { "in and out inside measures: the in point counts, the out point not",
          true,
          0,
          false,
          { 0, 1, 960, 63, 2, 960 },
          { 60, 61, 62, 65, 66, 67, 90, 91, 92, 93 } },
        { "all voices", true, 0, true, { 0, 1, 0, 63, 3, 0 }, { 60, 61, 66, 67, 90, 93 } },
        { "another voice over the whole score", true, 1, false, {}, { 60, 61, 62, 63, 64, 65, 66, 67 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Build(4);
        // Each measure: two halves in voice 0 (60 + 2b, 61 + 2b) and a whole note 90 + b in voice 1.
        for (int b = 0; b < 4; ++b) {
            Bytes whole = MakeNote({ .key = static_cast<BYTE>(90 + b) });
            whole[BarItemRecord::kFlags] |= 1 << BarItemRecord::kVoiceShift;
            fixture::AddTrackItems(
                *score, 0, b,
                { MakeNote({ .key = static_cast<BYTE>(60 + 2 * b), .length = 960, .value = kHalf }),
                  MakeNote({ .time = 960, .key = static_cast<BYTE>(61 + 2 * b), .length = 960, .value = kHalf }),
                  whole });
        }
        score->GetTrack(0)->SetStaffFlag(TrackRecord::kRecording, c.recording);
        doc->GetCursor().voice = c.cursorVoice;
        doc->GetCursor().allVoices = c.allVoices;
        SetTransportState(kTransportRecording);
        player.Start(score, c.punch, 0, 0);
        ASSERT_TRUE(GetMidi()->StartPlayback());
        for (int i = 0; i < 40 && !player.IsDone(); ++i) {
            MidiEngineScope::Advance(500);
        }
        EXPECT_TRUE(player.IsDone());
        GetMidi()->StopPlayback();
        SetTransportState(kTransportStopped);
        std::vector<int> struck;
        for (const Sent& s : MidiEngineScope::Sends()) {
            if (s.bytes.size() == 3 && s.bytes[0] == 0x90 && s.bytes[2] != 0) {
                struck.push_back(s.bytes[1]);
            }
        }
        std::sort(struck.begin(), struck.end());
        EXPECT_EQ(struck, c.struck);
    }
}

TEST_F(ScorePlayer, StopSilencesNotesAndResetsChannelsAndPan)
{
    BuildWholeNotes(2);
    fixture::AddTrackItems(*score, 0, 0, { Controller(0, 10, 100) });
    SetTransportState(kTransportPlaying);
    player.Start(score, 0, 0);
    ASSERT_TRUE(GetMidi()->StartPlayback());
    MidiEngineScope::Advance(500);
    VirtualMidiClearLog();
    GetMidi()->StopPlayback();
    const std::vector<Sent> expected {
        { 0, -1, { 0x80, 0x3C, 0x00 } }, { 0, -1, { 0xB0, 0x7B, 0x00 } }, { 0, -1, { 0xE0, 0x00, 0x40 } },
        { 0, -1, { 0xB0, 0x40, 0x00 } }, { 0, -1, { 0xB0, 0x0A, 0x40 } },
    };
    EXPECT_EQ(MidiEngineScope::Sends(), expected);
}

TEST_F(ScorePlayer, NotesAndDynamicsMarkedNotToPlayAreSkipped)
{
    auto silent = [](Bytes b) {
        b[BarItemRecord::kFlags] |= BarItemRecord::kKindFlag;
        return b;
    };
    Build(1);
    Bytes trilled =
        MakeNote({ .time = 960, .key = 64, .length = 480, .value = kQuarter, .trillRate = 2, .trillStep = 2 });
    fixture::AddTrackItems(*score, 0, 0,
                           { MakeNote({ .key = 60, .length = 480, .value = kQuarter }),
                             silent(MakeNote({ .time = 480, .key = 62, .length = 480, .value = kQuarter })),
                             silent(trilled), Dynamic(1440, 3, 50), silent(Dynamic(1440, 13, 110)) });
    const std::vector<Sent> expected { { 0, 0, { 0x90, 0x3C, 0x64 } },
                                       { 0, 480, { 0x80, 0x3C, 0x40 } },
                                       { 0, 1430, { 0xB0, 0x07, 0x32 } } };
    EXPECT_EQ(Timed(Play()), expected);
}

TEST_F(ScorePlayer, ChangedVoicesMoveTheNotesNotYetStruck)
{
    BuildWholeNotes(3);
    SetTransportState(kTransportPlaying);
    player.Start(score, 0, 0);
    ASSERT_TRUE(GetMidi()->StartPlayback());
    MidiEngineScope::Advance(300);
    // Measure 1's note is already waiting in the list; measure 2's is rendered later from the track.
    for (int v = 0; v < 8; ++v) {
        score->GetTrack(0)->SetVoiceDevice(v, engine.Port("Synth B"));
        score->GetTrack(0)->SetVoiceChannel(v, 3);
    }
    player.RefreshTrackVoices(0);
    for (int i = 0; i < 20 && !player.IsDone(); ++i) {
        MidiEngineScope::Advance(500);
    }
    const std::vector<Sent> expected {
        { 0, 0, { 0x90, 0x3C, 0x64 } },    { 0, 1920, { 0x80, 0x3C, 0x40 } }, { 1, 1920, { 0x93, 0x3D, 0x64 } },
        { 1, 3840, { 0x83, 0x3D, 0x40 } }, { 1, 3840, { 0x93, 0x3E, 0x64 } }, { 1, 5760, { 0x83, 0x3E, 0x40 } },
    };
    EXPECT_EQ(Timed(MidiEngineScope::Sends()), expected);
}

TEST_F(ScorePlayer, NextEventTimeFindsTheTracksNextActWithinTheMeasure)
{
    Build(2, 2);
    fixture::AddTrackItems(
        *score, 0, 0,
        { MakeNote({ .time = 480, .key = 60, .length = 240, .value = kEighth }), Controller(1200, 1, 10) });
    fixture::AddTrackItems(*score, 1, 0, { MakeNote({ .time = 100, .key = 62, .length = 100, .value = kEighth }) });
    CScorePlayer own;
    own.Start(score, 0, 0);
    EXPECT_EQ(own.NextEventTime(0), 480) << "track 1's note is not track 0's business";
    EXPECT_EQ(own.NextEventTime(1), 100);
    own.SkipTicks(480);
    EXPECT_EQ(own.GetPlayTime(), 480);
    EXPECT_EQ(own.NextEventTime(0), 480);
    own.RenderAhead(480);
    own.PlayTick();
    EXPECT_EQ(own.NextEventTime(0), 720) << "a sounding note acts next at its end";
    own.SkipTicks(719 - own.GetPlayTime());
    own.PlayTick();
    own.PlayTick();
    EXPECT_EQ(own.NextEventTime(0), 1200);
    own.SkipTicks(1200 - own.GetPlayTime());
    own.PlayTick();
    EXPECT_EQ(own.NextEventTime(0), 1920) << "the measure's end bounds the answer";
    own.SkipTicks(1920 - own.GetPlayTime());
    own.RenderAhead(1920);
    own.PlayTick();
    own.RenderAhead(1921);
    EXPECT_EQ(own.NextEventTime(0), 3840) << "the end of the piece";
    own.SkipTicks(3840 - own.GetPlayTime());
    own.PlayTick();
    EXPECT_TRUE(own.IsDone());
    EXPECT_EQ(own.NextEventTime(0), -32767);
    own.Rewind();
}

TEST_F(ScorePlayer, ATrillLongerThanThePoolPlaysWhole)
{
    // A whole note trilled in 64ths, tied over 20 measures: 1280 strokes for a pool of 1024 nodes.
    Build(20);
    for (int b = 0; b < 20; ++b) {
        BYTE ties = 0;
        if (b > 0) {
            ties |= HeadRecord::kTieEnds;
        }
        if (b < 19) {
            ties |= HeadRecord::kTieStarts;
        }
        fixture::AddTrackItems(*score, 0, b,
                               { MakeNote({ .key = 60, .ties = ties, .trillRate = b == 0 ? 4 : 0, .trillStep = 2 }) });
    }
    const std::vector<Sent> on = WithStatus(Timed(Play(0, 0, 200)), 0x90);
    ASSERT_EQ(on.size(), 1280u);
    EXPECT_EQ(on.back().tick, 1279 * 30);
}

TEST(ScorePlayerPool, AFullListRendersNothingUntilNodesFree)
{
    MidiEngineScope engine { { "Synth A" }, {} };
    CScoreWindowDoc doc;
    CScore* score = doc.GetScore();
    fixture::ScoreBuilder builder(*score);
    builder.AddTrack("T", engine.Port("Synth A"), 0);
    builder.AddPage();
    builder.AddLine(0, 2);
    builder.Finish();
    fixture::AddTrackItems(*score, 0, 1, { MakeNote({ .key = 61 }) });
    CScorePlayer player;
    player.Start(score, 0, 0);
    while (player.EventCount() < CScorePlayer::kPoolSize - 1) {
        ASSERT_NE(player.InsertEvent(1'000'000), nullptr);
    }
    player.RenderAhead(1'000'000);
    EXPECT_EQ(player.EventCount(), CScorePlayer::kPoolSize - 1);
    EXPECT_FALSE(player.HasRoom(1));
}

} // namespace

namespace {

// Play and Stop as the user gives them to a document: through its command handler and keys, the transport bar and
// the tape deck, to the player and the engine.
class Transport : public ScorePlayer {
public:
    void SetUp() override
    {
        ScorePlayer::SetUp();
        m_savedEngine = GetTransportEngine();
        InstallTapeDeck();
        GetTapeDeck().SetDocument(doc.get());
    }
    void TearDown() override
    {
        ScorePlayer::TearDown();
        GetTapeDeck().SetDocument(nullptr);
        SetTransportEngine(m_savedEngine);
    }

private:
    TransportEngine m_savedEngine;
};

TEST_F(Transport, PlayStartsAtTheCursorAndPlayAgainStops)
{
    BuildWholeNotes(3);
    doc->SetCursorBar(1, FALSE);
    doc->GetCursor().time = 960;
    EXPECT_TRUE(doc->DoCommand(CTapeDeck::kPlay));
    EXPECT_EQ(GetTransportState(), kTransportPlaying);
    EXPECT_EQ(GetScorePlayer(), &GetThePlayer());
    MidiEngineScope::Advance(1000);
    // Measure 1's note sounds from the start point; the next measure follows.
    EXPECT_EQ(WithStatus(Timed(MidiEngineScope::Sends()), 0x90),
              (std::vector<Sent> { { 0, 0, { 0x90, 0x3D, 0x64 } }, { 0, 960, { 0x90, 0x3E, 0x64 } } }));
    // Pause changes nothing.
    EXPECT_FALSE(doc->DoCommand(CTapeDeck::kPause));
    EXPECT_EQ(GetTransportState(), kTransportPlaying);
    VirtualMidiClearLog();
    EXPECT_TRUE(doc->DoCommand(CTapeDeck::kPlay));
    EXPECT_EQ(GetTransportState(), kTransportStopped);
    const std::vector<Sent> stop = MidiEngineScope::Sends();
    ASSERT_FALSE(stop.empty());
    EXPECT_EQ(stop.front(), (Sent { 0, -1, { 0x80, 0x3E, 0x00 } }));
    EXPECT_EQ(WithStatus(stop, 0xE0), (std::vector<Sent> { { 0, -1, { 0xE0, 0x00, 0x40 } } }));
}

TEST_F(Transport, KeysPlayFromTheCursorOrTheBeginningAndStop)
{
    BuildWholeNotes(2);
    doc->SetCursorBar(1, FALSE);
    struct Case {
        const char* name;
        bool fromCursorPreference;
        BYTE firstKey;
    };
    for (const Case c :
         { Case { "Space from the cursor", true, 0x3D }, Case { "Space from the beginning", false, 0x3C } }) {
        SCOPED_TRACE(c.name);
        VirtualMidiClearLog();
        GetPreferences().SetFlag(PrefField::kSpaceFromCursor, c.fromCursorPreference);
        doc->SetCursorBar(1, FALSE);
        EXPECT_TRUE(doc->HandleKey(' ', 0));
        EXPECT_EQ(GetTransportState(), kTransportPlaying);
        MidiEngineScope::Advance(200);
        const std::vector<Sent> on = WithStatus(Timed(MidiEngineScope::Sends()), 0x90);
        ASSERT_FALSE(on.empty());
        EXPECT_EQ(on.front().bytes[1], c.firstKey);
        EXPECT_TRUE(doc->HandleKey('\r', 0));
        EXPECT_EQ(GetTransportState(), kTransportStopped);
    }
}

} // namespace

namespace {

TEST_F(Transport, ClosingTheScoreThatPlaysStopsItFirst)
{
    BuildWholeNotes(3);
    EXPECT_TRUE(doc->DoCommand(CTapeDeck::kPlay));
    MidiEngineScope::Advance(500);
    VirtualMidiClearLog();
    doc.reset();
    EXPECT_EQ(GetTransportState(), kTransportStopped);
    EXPECT_EQ(GetTapeDeck().GetDocument(), nullptr);
    // The sounding note was released, and time going on plays nothing more from the freed score.
    EXPECT_FALSE(WithStatus(MidiEngineScope::Sends(), 0x80).empty());
    VirtualMidiClearLog();
    MidiEngineScope::Advance(4000);
    EXPECT_TRUE(WithStatus(Timed(MidiEngineScope::Sends()), 0x90).empty());
}

} // namespace
