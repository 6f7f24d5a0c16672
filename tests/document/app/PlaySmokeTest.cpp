// Smoke test under a real X server: a score window following playback, with the time marker at measure 2 (counted
// from 0), beat 3, and Play checked on the transport bar. The screenshot is left in the build folder for people to look
// at. Run normally, the test starts itself again under xvfb-run; it is skipped where xvfb-run is missing.
#include "document/CScoreWindowDoc.h"
#include "tests/app/ScoreWindowSupport.h"

#include <filesystem>
#include <string>

#include "app/CTransport.h"
#include "edit/PaletteResources.h"
#include "foundation/CValueScope.h"
#include "midi/CTapeDeck.h"
#include "midi/EngineLinks.h"
#include "platform/app/PlatformInfo.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/win/Painting.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/TransportState.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/PlayedScores.h"
#include "tests/support/XServerRun.h"

using namespace scorewin;

namespace {

std::filesystem::path PlayShotPath()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "playing-bar2-beat3.png";
}

class PlaySmoke : public ScoreWindowTest {};

} // namespace

TEST_F(PlaySmoke, ScreenshotOfPlaybackAtMeasureTwoBeatThree)
{
    if (!InsideXServerRun()) {
        RunUnderXServer("PlaySmoke.*", PlayShotPath());
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    CValueScope<bool> noPlaceholders(CBarItem::s_suppressPlaceholders, true);
    fixture::MidiEngineScope engine { { "Synth A" }, {} };
    SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
    const TransportEngine saved = GetTransportEngine();
    InstallTapeDeck();
    std::string error;
    ASSERT_TRUE(EnsurePaletteResources(&error)) << error;
    CTransport& transport = TheTransport();
    ASSERT_TRUE(transport.Create(main, RECT { 0, 0, 296, 45 }, CTransport::kResource));
    main->RecalcLayout();

    // The fixture: measure i holds a whole note 60 + i, all four measures on one system.
    auto source = std::make_unique<CScoreWindowDoc>();
    source->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 4);
    CScore* score = source->GetScore();
    ASSERT_TRUE(score->BuildStructure(4, 1));
    for (int b = 0; b < 4; ++b) {
        score->GetBar(b)->SetMeter(4, 4);
        score->GetBar(b)->SetTempo(120);
        fixture::AddTrackItems(*score, 0, b,
                               { fixture::play::MakeNote({ .key = static_cast<BYTE>(60 + b), .pos = 100 }) });
    }
    CVesDoc* doc = Open(*source, 0, 100);
    ASSERT_NE(doc, nullptr);
    doc->GetFrame()->MoveWindow(0, 0, 900, 560);
    doc->GetFrame()->RecalcLayout();
    doc->SetCurrentPane();
    GetTapeDeck().SetDocument(doc);
    ASSERT_TRUE(WaitUntilShownOnScreen(main->m_hWnd, 200));
    for (int i = 0; i < 3; ++i) {
        wintest::PumpPending();
        WaitUntilShownOnScreen(main->m_hWnd, 20);
    }

    doc->SetCursorBar(0, FALSE);
    doc->GetCursor().time = 0;
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kPlay));
    // Measure 2 (counted from 0, as the score counts), its third beat: 960 to 1439 ticks into it.
    for (int i = 0; i < 400; ++i) {
        fixture::MidiEngineScope::Advance(20);
        doc->OnIdle();
        if (doc->GetCursor().bar == 2 && doc->GetCursor().time >= 960)
            break;
    }
    ASSERT_EQ(doc->GetCursor().bar, 2);
    ASSERT_GE(doc->GetCursor().time, 960);
    ASSERT_LT(doc->GetCursor().time, 1440);
    EXPECT_EQ(GetTransportState(), kTransportPlaying);
    EXPECT_TRUE(doc->IsTimeMarkerDrawn());
    EXPECT_TRUE(transport.IsButtonChecked(CTransport::kPlayButton));
    wintest::PumpPending();
    WaitUntilShownOnScreen(main->m_hWnd, 20);
    EXPECT_TRUE(SaveScreenshot(main->m_hWnd, PlayShotPath().c_str()));

    doc->DoCommand(CTapeDeck::kStop);
    EXPECT_EQ(GetTransportState(), kTransportStopped);
    transport.DestroyWindow();
    GetTapeDeck().SetDocument(nullptr);
    SetTransportEngine(saved);
    SetMessageBoxResponder({});
}
