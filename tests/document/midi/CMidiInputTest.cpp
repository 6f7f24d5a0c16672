// Recorded input: song times from each input's own time base with the count-in taken off, what is not queued,
// keyboard thru, and closing the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "document/CScoreWindowDoc.h"
#include "foundation/ResString.h"
#include "midi/CMidi.h"
#include "midi/CMidiIn.h"
#include "midi/CMidiSync.h"
#include "midi/CQueue.h"
#include "midi/QueueRecord.h"
#include "platform/core/LittleEndian.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/MultimediaTimer.h"
#include "score/CPreferences.h"
#include "score/CVesDoc.h"
#include "tests/support/MidiEngineScope.h"

namespace {

using fixture::MidiEngineScope;
using Sent = MidiEngineScope::Sent;

struct Recorded {
    BYTE kind;
    uint32_t time;
    BYTE note;
    bool operator==(const Recorded&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Recorded& r)
{
    return out << "{" << int { r.kind } << " at " << r.time << " note " << int { r.note } << "}";
}

std::vector<Recorded> TakeRecorded()
{
    std::vector<Recorded> taken;
    BYTE record[QueueRecord::kSize];
    while (GetRecordQueue().Get(record)) {
        taken.push_back(
            { record[QueueRecord::kKind], LoadU32(record + QueueRecord::kKindTime) >> 8, record[QueueRecord::kData1] });
    }
    return taken;
}

// Moves the clock on (the engine's timer and the input polls run) until it stands at `tick` at 120 bpm.
void AdvanceToTick(int tick)
{
    const DWORD now = GetTickCount();
    const DWORD target = static_cast<DWORD>((tick * 1000 + 959) / 960);
    MidiEngineScope::Advance(target - now);
    ASSERT_EQ(static_cast<int>(GetMidiSync()->GetPosition()), tick);
}

// Lets the input polls that are due run: every poll and the engine's timer are back asleep.
void LetInputsPoll()
{
    MidiEngineScope::Advance(CMidiIn::kPollPeriodMs);
    ASSERT_TRUE(WaitForVirtualClockWaiters(2)); // the scheduler and the engine's timer
}

TEST(MidiInput, SongTimesCountFromThePlayStartWithTheCountInTakenOff)
{
    MidiEngineScope engine { { "Synth" }, { "Keys" } };
    CMidi& midi = *GetMidi();
    engine.player.barTime = 600;
    midi.SetCountIn(1920);
    ASSERT_TRUE(midi.StartPlayback());
    AdvanceToTick(1000);
    ASSERT_TRUE(VirtualMidiInject(0, 0x91, 60, 90));
    AdvanceToTick(2000);
    ASSERT_TRUE(VirtualMidiInject(0, 0x91, 62, 0));
    LetInputsPoll();
    EXPECT_EQ(TakeRecorded(), (std::vector<Recorded> { { 0x90, 0, 60 }, { 0x80, 680, 62 } }))
        << "1000 lies in the count-in; 2000 - 1920 + 600 = 680";
}

TEST(MidiInput, EachInputKeepsItsOwnTimeBase)
{
    MidiEngineScope engine { { "Synth" }, { "Keys", "Pads" } };
    ASSERT_TRUE(GetMidi()->StartPlayback());
    AdvanceToTick(100);
    ASSERT_TRUE(VirtualMidiInject(0, 0x90, 60, 90));
    AdvanceToTick(200);
    ASSERT_TRUE(VirtualMidiInject(1, 0x90, 70, 90));
    AdvanceToTick(300);
    ASSERT_TRUE(VirtualMidiInject(0, 0x90, 61, 90));
    ASSERT_TRUE(VirtualMidiInject(1, 0x90, 71, 90));
    LetInputsPoll();
    std::vector<Recorded> recorded = TakeRecorded();
    std::sort(recorded.begin(), recorded.end(), [](const Recorded& x, const Recorded& y) { return x.note < y.note; });
    EXPECT_EQ(recorded,
              (std::vector<Recorded> { { 0x90, 100, 60 }, { 0x90, 300, 61 }, { 0x90, 200, 70 }, { 0x90, 300, 71 } }));
}

TEST(MidiInput, NothingIsQueuedWhileSuspendedWithoutCaptureOrClosed)
{
    struct Case {
        const char* name;
        std::function<void(CMidi&)> setUp;
    };
    const std::vector<Case> cases = {
        { "suspended", [](CMidi& midi) { midi.SuspendInput(); } },
        { "capture off", [](CMidi& midi) { midi.SetInputCapture(FALSE); } },
        { "engine closed", [](CMidi& midi) { midi.Close(); } },
    };
    for (const Case& c : cases) {
        MidiEngineScope engine { { "Synth" }, { "Keys" } };
        CMidi& midi = *GetMidi();
        midi.ResetDevices(FALSE);
        ASSERT_TRUE(MidiInDevice(0)->IsStarted()) << c.name;
        // Received and polled as usual: a control case first.
        ASSERT_TRUE(VirtualMidiInject(0, 0x90, 60, 90)) << c.name;
        MidiInDevice(0)->OnSchedule(0);
        ASSERT_EQ(TakeRecorded().size(), 1u) << c.name;
        c.setUp(midi);
        VirtualMidiInject(0, 0x90, 61, 90);
        MidiInDevice(0)->OnSchedule(0);
        EXPECT_TRUE(TakeRecorded().empty()) << c.name;
    }
}

TEST(MidiInput, KeysAreTakenOnceAScoreIsBuiltOrRead)
{
    // A take or the step input hears the keyboard only while a whole score is open: a score being made or read
    // takes none, and one built or read from its file takes them again.
    RegisterStringTable();
    MidiEngineScope engine { { "Synth" }, { "Keys" } };
    CMidi& midi = *GetMidi();
    midi.ResetDevices(FALSE);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("input-capture-" + std::to_string(getpid()) + ".brv");
    const auto heard = [&] {
        VirtualMidiInject(0, 0x90, 60, 90);
        MidiInDevice(0)->OnSchedule(0);
        return !TakeRecorded().empty();
    };
    auto built = std::make_unique<CScoreWindowDoc>();
    EXPECT_FALSE(heard()) << "a score being built";
    ASSERT_TRUE(built->OnNewDocument());
    EXPECT_TRUE(heard()) << "a new score built";
    ASSERT_TRUE(built->OnSaveDocument(path.c_str()));
    CScoreWindowDoc read;
    EXPECT_FALSE(heard()) << "a score being read";
    ASSERT_TRUE(read.OnOpenDocument(path.c_str()));
    EXPECT_TRUE(heard()) << "a score read from its file";
    std::filesystem::remove(path);
}

TEST(MidiInput, ThruEchoesTransposedOnTheThruPortAndChannel)
{
    MidiEngineScope engine { { "Synth A", "Synth B" }, { "Keys" } };
    CMidi& midi = *GetMidi();
    GetPreferences().SetThru(CPreferences::Thru { true, false, engine.Port("Synth B"), 2, -1, 12 });
    midi.ApplyMidiThruSettings();
    VirtualMidiInject(0, 0x90, 60, 90);
    VirtualMidiInject(0, 0x90, 120, 90); // 132 is no note: dropped
    VirtualMidiInject(0, 0xB5, 7, 100);
    EXPECT_EQ(MidiEngineScope::Sends(),
              (std::vector<Sent> { { 1, -1, { 0x92, 72, 90 } }, { 1, -1, { 0xB2, 7, 100 } } }));

    VirtualMidiClearLog();
    GetPreferences().SetThru(CPreferences::Thru { false, false, engine.Port("Synth B"), 2, -1, 12 });
    midi.ApplyMidiThruSettings();
    VirtualMidiInject(0, 0x90, 60, 90);
    EXPECT_TRUE(VirtualMidiSends().empty());
}

TEST(MidiInput, ClosingLeavesNoThreadTimerPollOrOpenDevice)
{
    const int threads = RunningThreads();
    {
        MidiEngineScope engine { { "Synth" }, { "Keys", "Pads" } };
        ASSERT_TRUE(GetMidi()->StartPlayback());
        ASSERT_TRUE(MidiInDevice(0)->IsPolling());
        EXPECT_EQ(ActiveMultimediaTimers(), 1);
        EXPECT_EQ(VirtualMidiOpenCount(), 4) << "the clock, the output and both inputs";
        CloseMidiEngine();
        EXPECT_EQ(ActiveMultimediaTimers(), 0);
        EXPECT_EQ(VirtualMidiOpenCount(), 0);
        EXPECT_EQ(MidiInDeviceCount(), 0);
        EXPECT_EQ(GetMidi(), nullptr);
        EXPECT_FALSE(IsMidiPlaying());
    }
    EXPECT_TRUE(WaitForRunningThreads(threads));
    EXPECT_EQ(RunningThreads(), threads);
}

} // namespace
