// A take that runs past the score's last measure when no measure can be appended: the page pane's idle tick stops
// the transport, and Stop is given while a tick of the engine's timer falls due. The tick renders under the score
// lock and stopping waits for it, so Stop must not be given while that lock is held.
#include "tests/app/ScoreWindowSupport.h"

#include "app/PlayFollow.h"
#include "foundation/ErrorCode.h"
#include "midi/CTapeDeck.h"
#include "midi/EngineLinks.h"
#include "midi/PlayPosition.h"
#include "midi/RecordOptions.h"
#include "platform/core/LittleEndian.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/MultimediaTimer.h"
#include "platform/mem/GlobalMemory.h"
#include "score/CBar.h"
#include "score/CPreferences.h"
#include "score/TransportState.h"
#include "tests/support/MidiEngineScope.h"

using namespace scorewin;

namespace {

class RecordPastTheEnd : public ScoreWindowTest {};

TEST_F(RecordPastTheEnd, ATakeThatCannotAppendAMeasureStopsWithinBoundedTicks)
{
    fixture::MidiEngineScope engine { { "Synth A" }, { "Keys" } };
    RecordOptions options = GetRecordOptions(GetPreferences());
    options.autoTranscribe = false;
    options.splitOn = false;
    SetRecordOptions(GetPreferences(), options);
    StoreI16(GetPreferences().GetBlock() + PrefField::kCount, 0);
    GetPreferences().SetMetronome(false, false);
    const TransportEngine saved = GetTransportEngine();
    InstallTapeDeck();
    // Stop, as the pane gives it, with a timer tick falling due: the tick must run to its end before Stop goes on,
    // or stopping would wait for it for ever. Then the transport is left running and the test fails.
    int stops = 0;
    bool tickRan = true;
    TransportEngine watched = GetTransportEngine();
    watched.command = [inner = watched.command, &stops, &tickRan](unsigned id) {
        if (id == CTapeDeck::kStop && GetTransportState() == kTransportRecording) {
            ++stops;
            SetAllocFailure(0, 0);
            AdvanceVirtualClock(100);
            tickRan = tickRan && WaitForMultimediaTimersIdle();
            if (!tickRan)
                return;
        }
        inner(id);
    };
    SetTransportEngine(watched);

    auto source = PagesDocument(1);
    CVesDoc* doc = Open(*source, 2, 100, 200, 200);
    ASSERT_NE(doc, nullptr);
    CScore* score = doc->GetScore();
    ASSERT_EQ(score->GetBarCount(), 1);
    score->GetBar(0)->SetTempo(240); // a second a measure
    doc->SetCurrentPane();
    CPagePane* pane = doc->GetCurrentPane();
    ASSERT_NE(pane, nullptr);
    GetTapeDeck().SetDocument(doc);
    SetErrorCode(kErrNone);
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kRecord));
    ASSERT_EQ(GetTransportState(), kTransportRecording);

    int steps = 0;
    for (; steps < 12 && tickRan && GetTransportState() != kTransportStopped; ++steps) {
        fixture::MidiEngineScope::Advance(250);
        int32_t measure = 0;
        int32_t tick = 0;
        ::GetPlayPosition(&measure, &tick);
        if (measure >= score->GetBarCount()) {
            // The measures behind the play position recorded while memory lasts; then none can be appended.
            GetTapeDeck().OnIdleRecord();
            SetAllocFailure(0, 1 << 30);
        }
        FollowPlayback(*pane);
        SetAllocFailure(0, 0);
    }
    EXPECT_EQ(GetTransportState(), kTransportStopped) << "after " << steps << " idle ticks";
    EXPECT_LE(steps, 5);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(tickRan) << "Stop was given while the engine's tick waited for the score";
    EXPECT_EQ(GetErrorCode(), kErrOutOfMemory);
    if (GetTransportState() != kTransportStopped) {
        // The tick held back has run by now: the lock went with the pane's idle step.
        SetTransportEngine(saved);
        InstallTapeDeck();
        doc->DoCommand(CTapeDeck::kStop);
    }
    SetErrorCode(kErrNone);
    GetTapeDeck().SetDocument(nullptr);
    SetTransportEngine(saved);
}

} // namespace
