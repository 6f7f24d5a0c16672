// Recording from a played keyboard through the transport: Record on a document, input injected on a virtual
// device while the virtual clock runs, the record pass behind the play position, and Stop.
#include "app/CStepWnd.h"
#include "app/CTransport.h"
#include "document/CScoreWindowDoc.h"
#include "items/CBeatChart.h"
#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "midi/CMidi.h"
#include "midi/CMidiIn.h"
#include "midi/CScorePlayer.h"
#include "midi/CTapeDeck.h"
#include "midi/EngineLinks.h"
#include "midi/PlayPosition.h"
#include "midi/RecordOptions.h"
#include "platform/core/LittleEndian.h"
#include "platform/kernel/Kernel.h"
#include "platform/midi/VirtualMidi.h"
#include "score/CBar.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/TrackRecord.h"
#include "score/TransportState.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/PlayedScores.h"
#include "tests/support/ScoreBuilders.h"
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using fixture::MidiEngineScope;

class Recording : public ::testing::Test {
public:
    void SetUp() override
    {
        GetPreferences().SetDefaults();
        RecordOptions options = GetRecordOptions(GetPreferences());
        options.autoTranscribe = false;
        options.splitOn = false;
        SetRecordOptions(GetPreferences(), options);
        SetCountOff(0);
        m_savedEngine = GetTransportEngine();
        InstallTapeDeck();
        GetTapeDeck().SetDocument(doc.get());
    }
    void TearDown() override
    {
        if (GetTransportState() != kTransportStopped) {
            doc->DoCommand(CTapeDeck::kStop);
        }
        TheTransport().SetPunch(false, {}, {});
        GetTapeDeck().SetDocument(nullptr);
        SetTransportEngine(m_savedEngine);
    }

    static void SetCountOff(int16_t bars)
    {
        StoreI16(GetPreferences().GetBlock() + PrefField::kCount, bars);
        GetPreferences().SetMetronome(bars > 0, false);
    }
    // `bars` measures of 4/4 at `tempo` on one treble track (and a bass one below with `split`).
    void Build(int bars, int tempo = 120, bool split = false)
    {
        fixture::ScoreBuilder builder(*score);
        builder.AddTrack("Upper", engine.Port("Synth"), 0);
        if (split) {
            builder.AddTrack("Lower", engine.Port("Synth"), 1);
        }
        builder.AddPage();
        builder.AddLine(0, bars);
        builder.Finish();
        // The score is whole: the keyboard's keys are taken, as once File > New has built one.
        GetMidi()->SetInputCapture(TRUE);
        if (split) {
            score->GetTrack(1)->SetClef(1);
        }
        for (int b = 0; b < bars; ++b) {
            score->GetBar(b)->SetMeter(4, 4);
            score->GetBar(b)->SetTempo(static_cast<int16_t>(tempo));
        }
    }
    // Moves the clock to `ms` after the start, the input polls and the engine's timer run.
    static void At(DWORD ms)
    {
        const DWORD now = GetTickCount() - s_start;
        if (ms > now) {
            MidiEngineScope::Advance(ms - now);
        }
        ASSERT_TRUE(WaitForVirtualClockWaiters(2));
    }
    static void Key(BYTE key, BYTE velocity) { ASSERT_TRUE(VirtualMidiInject(0, 0x90, key, velocity)); }
    // A key pressed at `ms` and released `length` ms later.
    static void Play(BYTE key, DWORD ms, DWORD length)
    {
        At(ms);
        Key(key, 90);
        At(ms + length);
        Key(key, 0);
    }
    static void SetAutoTranscribe(bool on)
    {
        RecordOptions options = GetRecordOptions(GetPreferences());
        options.autoTranscribe = on;
        SetRecordOptions(GetPreferences(), options);
    }
    // The times of the slots of a measure's beat chart.
    std::vector<int> SlotTimes(int bar)
    {
        std::vector<int> times;
        const CBeatChart* chart = score->GetBar(bar)->GetBeatChart();
        for (int i = 0; chart != nullptr && i < chart->GetCount(); ++i) {
            times.push_back(chart->GetSlotTime(i));
        }
        return times;
    }
    void Record()
    {
        s_start = GetTickCount();
        ASSERT_TRUE(doc->DoCommand(CTapeDeck::kRecord));
        ASSERT_EQ(GetTransportState(), kTransportRecording);
    }

    // Track `track` measure by measure: raw notes "key@time/play", notes "N time:value", rests "R time".
    std::string Dump(int track = 0)
    {
        std::ostringstream out;
        for (int b = 0; b < score->GetBarCount(); ++b) {
            out << "|";
            for (CBarItem* item : fixture::Records(*score->GetTrackBar(track, b))) {
                auto* note = item->IsNoteOrRaw() ? static_cast<CRawNote*>(item) : nullptr;
                if (item->GetType() == kRawNoteItem) {
                    out << " " << int(note->GetHeadKey(0)) << "@"
                        << item->GetTime() + LoadI16(note->GetHead(0) + HeadRecord::kStartOffset) << "/"
                        << LoadI32(note->GetHead(0) + HeadRecord::kPlayLength);
                } else if (item->GetType() == kNoteItem) {
                    out << " N" << item->GetTime() << ":" << int(note->GetValueCode());
                    for (int h = 0; h < note->GetHeadCount(); ++h) {
                        out << (h ? "," : " ") << int(note->GetHeadKey(h));
                    }
                } else if (item->GetType() == kRestItem) {
                    out << " R" << item->GetTime();
                } else if (item->GetType() >= kKeyPressureItem && item->GetType() <= kMidiDataItem) {
                    out << " D" << int(item->GetType()) << "@" << item->GetTime();
                }
            }
        }
        return out.str();
    }

    MidiEngineScope engine { { "Synth" }, { "Keys" } };
    std::unique_ptr<CVesDoc> doc { std::make_unique<CScoreWindowDoc>() };
    CScore* score { doc->GetScore() };
    static inline DWORD s_start { 0 };

private:
    TransportEngine m_savedEngine;
};

TEST_F(Recording, CountOffBarsInPunchModeRollFromEarlierBarsAndCountInWhatLiesBeforeTheFirst)
{
    Build(4);
    SetCountOff(2);
    TheTransport().SetPunch(true, { 1, 0 }, { 32767, 32767 });
    // The transport bar puts the cursor at the punch-in measure.
    doc->SetCursorBar(1, FALSE);
    Record();
    EXPECT_EQ(GetTapeDeck().GetStartBar(), 0);
    EXPECT_EQ(GetTapeDeck().GetCountInBars(), 1);
    EXPECT_EQ(doc->GetCursor().bar, 0);
    // A bar of count-in (2000 ms), then bar 0 plays before the punch-in: a note there is not recorded.
    At(2500);
    Key(60, 90);
    At(2700);
    Key(60, 0);
    At(4300);
    Key(62, 90);
    At(4800);
    Key(62, 0);
    At(7000);
    GetTapeDeck().OnIdleRecord();
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kStop));
    EXPECT_EQ(Dump(), "|| 62@288/480||");
}

TEST_F(Recording, PlayedNotesShowAsRawNotesAfterEachPassAndOneUndoTakesTheTakeAway)
{
    Build(4);
    fixture::AddTrackItems(*score, 0, 1, { fixture::play::MakeNote({ .key = 72 }) });
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const int historyBefore = doc->GetHistory().GetCount();
    Record();
    EXPECT_NE(score->GetTrack(0)->GetStaffFlags() & TrackRecord::kRecording, 0);
    At(100);
    Key(60, 90);
    At(600);
    Key(60, 0);
    At(2100);
    Key(64, 90);
    At(2600);
    Key(64, 0);
    At(4100);
    GetTapeDeck().OnIdleRecord();
    // Bars 0 and 1 are behind the play position: recorded, bar 1's note of the score cleared; bar 2 not yet.
    EXPECT_EQ(Dump(), "| 60@96/480| 64@96/480||") << "performed times, not on the grid";
    Key(67, 90);
    At(4600);
    Key(67, 0);
    At(6100);
    GetTapeDeck().OnIdleRecord();
    EXPECT_EQ(Dump(), "| 60@96/480| 64@96/480| 67@96/480|");
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kStop));
    EXPECT_EQ(score->GetTrack(0)->GetStaffFlags() & TrackRecord::kRecording, 0);
    EXPECT_EQ(doc->GetHistory().GetCount(), historyBefore + 1);
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
}

TEST_F(Recording, ACancelledTakeLeavesTheScoreAndNoRedo)
{
    Build(2);
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    Record();
    At(100);
    Key(60, 90);
    At(600);
    Key(60, 0);
    At(2500);
    GetTapeDeck().OnIdleRecord();
    GetTapeDeck().CancelRecording();
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kStop));
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
    EXPECT_EQ(doc->GetRedoTask(), nullptr);
    EXPECT_EQ(doc->GetUndoTask(), nullptr);
}

TEST_F(Recording, AChordHeldAtStopIsKeptToTheStopPoint)
{
    Build(2);
    Record();
    At(100);
    for (BYTE key : { 60, 64, 67 }) {
        Key(key, 90);
    }
    At(2900);
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kStop));
    const std::string dump = Dump();
    EXPECT_EQ(dump.substr(0, dump.find('|', 1)), "| 60@96/2808 64@96/2808 67@96/2808") << dump;
}

TEST_F(Recording, StopTranscribesTheTakeWhenAsked)
{
    Build(2);
    RecordOptions options = GetRecordOptions(GetPreferences());
    options.autoTranscribe = true;
    SetRecordOptions(GetPreferences(), options);
    Record();
    // Quarters a little off the beat, then two eighths in bar 1, where the transport stops.
    const DWORD starts[] = { 10, 510, 1000, 1490, 2005, 2500, 2750 };
    const DWORD lengths[] = { 400, 400, 400, 400, 400, 200, 200 };
    const BYTE keys[] = { 60, 62, 64, 65, 67, 69, 71 };
    for (int i = 0; i < 7; ++i) {
        At(starts[i]);
        Key(keys[i], 90);
        At(starts[i] + lengths[i]);
        Key(keys[i], 0);
    }
    At(3100);
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kStop));
    EXPECT_FALSE(GetTapeDeck().ShowedWaitBox());
    EXPECT_EQ(Dump(), "| N0:3 60 N480:3 62 N960:3 64 N1440:3 65| N0:3 67 N480:4 69 N720:4 71 R960");
}

// What the score holds in the voice being recorded is not heard inside the punch range, where the take replaces
// it; before and after the range it plays.
TEST_F(Recording, TheRecordedVoiceIsSilentInsideThePunchRange)
{
    Build(4);
    using fixture::play::kHalf;
    using fixture::play::kQuarter;
    using fixture::play::MakeNote;
    fixture::AddTrackItems(*score, 0, 0, { MakeNote({ .key = 72 }) });
    fixture::AddTrackItems(*score, 0, 1,
                           { MakeNote({ .key = 73, .length = 960, .value = kHalf }),
                             MakeNote({ .time = 960, .key = 74, .length = 960, .value = kHalf }) });
    fixture::AddTrackItems(*score, 0, 2,
                           { MakeNote({ .key = 75, .length = 480, .value = kQuarter }),
                             MakeNote({ .time = 480, .key = 76, .length = 480, .value = kQuarter }),
                             MakeNote({ .time = 960, .key = 77, .length = 960, .value = kHalf }) });
    fixture::AddTrackItems(*score, 0, 3, { MakeNote({ .key = 78 }) });
    // One bar of pre-roll from measure 0; the range runs from the third beat of measure 1 to that of measure 2.
    SetCountOff(1);
    TheTransport().SetPunch(true, { 1, 2 }, { 2, 2 });
    doc->SetCursorBar(1, FALSE);
    Record();
    ASSERT_EQ(GetTapeDeck().GetStartBar(), 0);
    Play(60, 3100, 500);
    At(4000);
    GetTapeDeck().OnIdleRecord();
    At(7900);
    GetTapeDeck().OnIdleRecord();
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kStop));
    std::vector<int> struck;
    for (const MidiEngineScope::Sent& sent : MidiEngineScope::Sends()) {
        // The score's channel 0, not the click's or the thru echo's keys.
        if (sent.bytes.size() == 3 && sent.bytes[0] == 0x90 && sent.bytes[2] != 0 && sent.bytes[1] >= 72) {
            struck.push_back(sent.bytes[1]);
        }
    }
    EXPECT_EQ(struck, (std::vector<int> { 72, 73, 77, 78 }));
    EXPECT_EQ(Dump(), "| N0:1 72| N0:2 73 60@1056/480| N960:2 77| N0:1 78|");
    // Plain playback afterwards marks nothing as recorded: the take sounds.
    TheTransport().SetPunch(false, {}, {});
    VirtualMidiClearLog();
    doc->SetCursorBar(1, FALSE);
    doc->GetCursor().time = 0;
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kPlay));
    At(GetTickCount() - s_start + 1000);
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kStop));
    bool takeSounded = false;
    for (const MidiEngineScope::Sent& sent : MidiEngineScope::Sends()) {
        takeSounded = takeSounded || (sent.bytes.size() == 3 && (sent.bytes[0] & 0xF0) == 0x90 && sent.bytes[1] == 60 &&
                                      sent.bytes[2] != 0);
    }
    EXPECT_TRUE(takeSounded);
}

// Split recording through the transport: keys below the split point land on the staff below, the others and every
// controller on the recorded one; both are transcribed at Stop and one Undo gives back the bytes from before.
TEST_F(Recording, ASplitTakeGoesOverBothStavesAndOneUndoRestoresThem)
{
    Build(4, 120, true);
    RecordOptions options = GetRecordOptions(GetPreferences());
    options.splitOn = true;
    options.splitPoint = 60;
    options.autoTranscribe = true;
    SetRecordOptions(GetPreferences(), options);
    // The lower staff's note in the first measure is replaced by the take; the last measure is not reached.
    fixture::AddTrackItems(*score, 1, 0, { fixture::play::MakeNote({ .key = 40 }) });
    fixture::AddTrackItems(*score, 1, 3, { fixture::play::MakeNote({ .key = 41 }) });
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const int historyBefore = doc->GetHistory().GetCount();
    Record();
    EXPECT_EQ(GetTapeDeck().GetSplitPoint(), 60);
    for (int t : { 0, 1 }) {
        EXPECT_NE(score->GetTrack(t)->GetStaffFlags() & TrackRecord::kRecording, 0) << t;
    }
    // Quarters: 59 and 60 together on beat 1, 72 on beat 2, 48 on beat 3; a sustain pedal between.
    At(10);
    Key(59, 90);
    Key(60, 90);
    At(400);
    Key(59, 0);
    Key(60, 0);
    Play(72, 505, 400);
    At(950);
    ASSERT_TRUE(VirtualMidiInject(0, 0xB0, 64, 127));
    Play(48, 1000, 400);
    At(2100);
    GetTapeDeck().OnIdleRecord();
    Play(55, 2500, 400);
    At(3100);
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kStop));
    for (int t : { 0, 1 }) {
        EXPECT_EQ(score->GetTrack(t)->GetStaffFlags() & TrackRecord::kRecording, 0) << t;
    }
    EXPECT_EQ(Dump(0), "| N0:3 60 N480:3 72 D171@912 R960| R0||");
    EXPECT_EQ(Dump(1), "| N0:3 59 R480 N960:3 48 R1440| R0 N480:3 55 R960|| N0:1 41");
    EXPECT_EQ(doc->GetHistory().GetCount(), historyBefore + 1);
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
}

// The stop measure is recorded and transcribed like the others, and its beat chart is rebuilt with them: a slot
// for every note time, not only the beats.
TEST_F(Recording, StopRebuildsTheBeatChartsThroughTheStopMeasure)
{
    Build(3);
    SetAutoTranscribe(true);
    Record();
    Play(60, 0, 200);
    Play(62, 250, 200);
    At(2100);
    GetTapeDeck().OnIdleRecord();
    Play(64, 2000 + 750, 200);
    Play(65, 2000 + 1250, 200);
    At(2000 + 1600);
    int32_t stopBar = 0;
    int32_t tick = 0;
    GetPlayPosition(&stopBar, &tick);
    ASSERT_EQ(stopBar, 1);
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kStop));
    EXPECT_EQ(SlotTimes(0), (std::vector<int> { 0, 240, 480, 960, 1440 }));
    EXPECT_EQ(SlotTimes(1), (std::vector<int> { 0, 480, 720, 960, 1200, 1440 }));
}

// With the Step Input window open its queue takes the keys played; while recording they go to the take, and after
// Stop no step waits to be entered. Once stopped, keys make steps again.
TEST_F(Recording, ATakeRecordedWithStepInputOpenHoldsThePlayedNotesAndNoSteps)
{
    Build(2);
    CStepWnd steps;
    steps.Attach(doc.get());
    steps.Open();
    Record();
    Play(60, 100, 500);
    Play(64, 2100, 500);
    At(3000);
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kStop));
    EXPECT_EQ(Dump(), "| 60@96/480| 64@96/480");
    EXPECT_EQ(steps.GetQueue().GetWaitingSteps(), 0);
    const int history = doc->GetHistory().GetCount();
    EXPECT_EQ(steps.DrainStepInput(), 0);
    EXPECT_EQ(doc->GetHistory().GetCount(), history);
    // Stopped, only the input poll waits on the clock.
    for (const BYTE velocity : { 90, 0 }) {
        Key(67, velocity);
        MidiEngineScope::Advance(100);
        ASSERT_TRUE(WaitForVirtualClockWaiters(1));
    }
    EXPECT_EQ(steps.GetQueue().GetWaitingSteps(), 1);
    steps.Close();
}

// The engine's timer thread renders from the score while the record pass appends measures to it (the arrays move
// as they grow); the sanitizers watch the reads.
TEST_F(Recording, RenderingWhileTheRecordPassAppendsMeasures)
{
    Build(1, 240);
    fixture::AddTrackItems(*score, 0, 0, { fixture::play::MakeNote({ .key = 60 }) });
    Record();
    std::atomic<bool> done { false };
    std::thread clock([&] {
        for (int i = 0; i < 400; ++i) {
            MidiEngineScope::Advance(50);
            // The scheduler and the engine's timer back asleep before time moves again.
            WaitForVirtualClockWaiters(2);
        }
        done = true;
    });
    while (!done) {
        GetTapeDeck().OnIdleRecord();
        std::this_thread::yield();
    }
    clock.join();
    GetTapeDeck().OnIdleRecord();
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kStop));
    EXPECT_GE(score->GetBarCount(), 19);
}

} // namespace
