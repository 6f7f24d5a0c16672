// The wait box of a long recording's transcription at Stop: a take recorded through the transport on the virtual
// MIDI device and clock, with the program's windows and resources in place.
#include "tests/app/AppTestSupport.h"

#include <memory>

#include "app/CPreferences.h"
#include "app/EngineLinks.h"
#include "app/RecordOptions.h"
#include "midi/CMidi.h"
#include "midi/CTapeDeck.h"
#include "midi/TransportState.h"
#include "platform/core/LittleEndian.h"
#include "platform/kernel/Kernel.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/ScoreBuilders.h"

using namespace apptest;

namespace {

using fixture::MidiEngineScope;

class RecordWaitBox : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        GetPreferences().SetDefaults();
        RecordOptions options = GetRecordOptions(GetPreferences());
        options.autoTranscribe = true;
        options.splitOn = false;
        SetRecordOptions(GetPreferences(), options);
        StoreI16(GetPreferences().GetBlock() + PrefField::kCount, 0);
        GetPreferences().SetMetronome(false, false);
        m_savedEngine = GetTransportEngine();
        InstallTapeDeck();
    }
    void TearDown() override
    {
        GetTapeDeck().SetDocument(nullptr);
        SetTransportEngine(m_savedEngine);
        AppTest::TearDown();
    }

    MidiEngineScope engine { { "Synth" }, { "Keys" } };

private:
    TransportEngine m_savedEngine;
};

// Shown only when the stop bar lies more than 64 bars after the start bar. The score has one bar at 240 (1000 ms):
// the record pass appends the rest as the take runs past its end.
TEST_F(RecordWaitBox, ShowsForMoreThanSixtyFourBars)
{
    for (const int stopBar : { 64, 65 }) {
        SCOPED_TRACE(stopBar);
        auto doc = std::make_unique<CVesDoc>();
        CScore* score = doc->GetScore();
        fixture::ScoreBuilder builder(*score);
        builder.AddTrack("Keys", engine.Port("Synth"), 0);
        builder.AddPage();
        builder.AddLine(0, 1);
        builder.Finish();
        score->GetBar(0)->SetMeter(4, 4);
        score->GetBar(0)->SetTempo(240);
        GetTapeDeck().SetDocument(doc.get());
        ASSERT_TRUE(doc->DoCommand(CTapeDeck::kRecord));
        for (int bar = 1; bar <= stopBar; ++bar) {
            MidiEngineScope::Advance(1000);
            ASSERT_TRUE(WaitForVirtualClockWaiters(2));
            GetTapeDeck().OnIdleRecord();
        }
        MidiEngineScope::Advance(500);
        ASSERT_TRUE(doc->DoCommand(CTapeDeck::kStop));
        EXPECT_EQ(GetTransportState(), kTransportStopped);
        EXPECT_EQ(score->GetBarCount(), stopBar + 1);
        EXPECT_EQ(GetTapeDeck().ShowedWaitBox(), stopBar == 65);
        GetTapeDeck().SetDocument(nullptr);
    }
}

} // namespace
