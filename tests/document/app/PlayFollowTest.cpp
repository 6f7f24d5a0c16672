// A score window following playback: the cursor and the time marker go with the play position, and playback that
// runs past the last measure is stopped from the page pane's idle tick, the channels reset.
#include "tests/app/ScoreWindowSupport.h"

#include <algorithm>
#include <vector>

#include "app/CTransport.h"
#include "midi/CMidi.h"
#include "midi/CTapeDeck.h"
#include "midi/EngineLinks.h"
#include "score/CBar.h"
#include "score/TransportState.h"
#include "tests/support/MidiEngineScope.h"

using namespace scorewin;

namespace {

class PlayFollow : public ScoreWindowTest {};

TEST_F(PlayFollow, TheIdleTickFollowsThePlayPositionAndStopsPastTheEnd)
{
    fixture::MidiEngineScope engine { { "Synth A" }, {} };
    const TransportEngine saved = GetTransportEngine();
    InstallTapeDeck();
    auto source = PagesDocument(2);
    CVesDoc* doc = Open(*source, 2, 100, 200, 200);
    ASSERT_NE(doc, nullptr);
    for (int b = 0; b < doc->GetScore()->GetBarCount(); ++b)
        doc->GetScore()->GetBar(b)->SetTempo(120);
    doc->SetCurrentPane();
    GetTapeDeck().SetDocument(doc);

    EXPECT_TRUE(doc->DoCommand(CTapeDeck::kFromBeginning));
    EXPECT_EQ(GetTransportState(), kTransportPlaying);
    std::vector<int> bars;
    for (int i = 0; i < 40 && GetTransportState() != kTransportStopped; ++i) {
        fixture::MidiEngineScope::Advance(250);
        doc->OnIdle();
        if (GetTransportState() != kTransportStopped && (bars.empty() || bars.back() != doc->GetCursor().bar))
            bars.push_back(doc->GetCursor().bar);
    }
    EXPECT_EQ(GetTransportState(), kTransportStopped);
    EXPECT_EQ(bars, (std::vector<int> { 0, 1 }));
    EXPECT_FALSE(doc->IsTimeMarkerDrawn());
    const std::vector<fixture::MidiEngineScope::Sent> sent = fixture::MidiEngineScope::Sends();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const fixture::MidiEngineScope::Sent& s) {
        return s.bytes.size() == 3 && (s.bytes[0] & 0xF0) == 0xB0 && s.bytes[1] == 0x7B;
    })) << "the channels are reset";
    GetTapeDeck().SetDocument(nullptr);
    SetTransportEngine(saved);
}

// A zoom changes every page's picture, also where the window does not show it: when playback then turns the
// view to the next page, that page shows at the new zoom only, with no part of the old picture left in it.
TEST_F(PlayFollow, FollowingAfterAZoomShowsThePagesAtTheNewZoomOnly)
{
    fixture::MidiEngineScope engine { { "Synth A" }, {} };
    const TransportEngine saved = GetTransportEngine();
    InstallTapeDeck();
    auto source = PagesDocument(2);
    CVesDoc* doc = Open(*source, 2, 100);
    ASSERT_NE(doc, nullptr);
    SizeView(doc, 300, 300);
    for (int b = 0; b < doc->GetScore()->GetBarCount(); ++b)
        doc->GetScore()->GetBar(b)->SetTempo(120);
    CVesView* view = doc->GetView();
    CPagePane* second = view->GetPagePane(1);
    // The second page was seen at 100 %, then the view went back to the first and zoomed out.
    doc->GoToPage(1);
    apptest::Pump();
    doc->GoToPage(0);
    apptest::Pump();
    doc->SetZoom(75, TRUE);
    // The page out of the window is due to be drawn whole at its next showing, not only where its resize uncovered.
    RECT client;
    second->GetClientRect(&client);
    RECT due {};
    second->GetUpdateRect(&due);
    EXPECT_TRUE(::EqualRect(&due, &client));
    apptest::Pump();
    doc->SetCurrentPane();
    GetTapeDeck().SetDocument(doc);

    EXPECT_TRUE(doc->DoCommand(CTapeDeck::kFromBeginning));
    for (int i = 0; i < 40 && doc->GetCursor().bar < 1 && GetTransportState() != kTransportStopped; ++i) {
        fixture::MidiEngineScope::Advance(250);
        doc->OnIdle();
        apptest::Pump();
    }
    ASSERT_EQ(doc->GetCursor().bar, 1);
    ASSERT_TRUE(second->IsShowing()) << "the view turned to the second page";
    doc->DoCommand(CTapeDeck::kStop);
    apptest::Pump();
    const std::vector<COLORREF> shown = Snapshot(second);
    second->Invalidate(TRUE);
    second->UpdateWindow();
    EXPECT_EQ(Snapshot(second), shown);
    GetTapeDeck().SetDocument(nullptr);
    SetTransportEngine(saved);
}

} // namespace
