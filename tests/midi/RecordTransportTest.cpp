// Recording from a played keyboard through the transport: Record on a document, input injected on a virtual
// device while the virtual clock runs, the record pass behind the play position, and Stop.
#include "app/CPreferences.h"
#include "app/CTransport.h"
#include "app/EngineLinks.h"
#include "app/RecordOptions.h"
#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "midi/CMidi.h"
#include "midi/CMidiIn.h"
#include "midi/CScorePlayer.h"
#include "midi/CTapeDeck.h"
#include "midi/TransportState.h"
#include "platform/core/LittleEndian.h"
#include "platform/kernel/Kernel.h"
#include "platform/midi/VirtualMidi.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/TrackRecord.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/PlayedScores.h"
#include "tests/support/ScoreBuilders.h"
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
                }
            }
        }
        return out.str();
    }

    MidiEngineScope engine { { "Synth" }, { "Keys" } };
    std::unique_ptr<CVesDoc> doc { std::make_unique<CVesDoc>() };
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
