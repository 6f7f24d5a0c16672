// The track list: the rows a score gives (voices shown apart, damaged voice counts, the 512-row table), the texts
// of the cells, clicks by column (stem steps, the expand box), the in-place number editors and the pop-ups behind a
// held press (what they store and send), the Alt run and the shared-channel rule, and the header strip's moves and
// resizes with the grid scrolled. (The edits that reach the document's commands stand with the editor's document's
// tests.)
#include "tests/views/TrackListFixture.h"

namespace tracklist {

TEST_F(TrackList, RowsFollowTheVoicesShownApartAndCellsShowTheVoiceSettings)
{
    MakeDocument(4);
    SetVoices(0, 1, true); // one voice: the expanded mark goes
    SetVoices(1, 2, true);
    SetVoices(2, 4, false);
    SetVoices(3, 4, true);
    Track(1)->SetVoiceVolume(1, 90);
    Track(1)->SetVoiceStemDir(1, 2);
    // Bits 1-4 of a damaged record say 15 voices.
    BYTE* count = Track(3)->Rec() + TrackRecord::kVoiceCount;
    *count = static_cast<BYTE>((*count & ~0x1E) | (15 << 1));
    view->RebuildRows();

    struct RowCase {
        int track;
        bool trackRow;
        int voice; // VoiceOfRow
        const char* name;
        const char* volume;
        const char* voices;
    };
    const RowCase rows[] = {
        { 0, true, -1, "A", "-", "1" },       { 1, true, -2, "B", "", "2" },       { 1, false, 0, "Voice 1", "-", "" },
        { 1, false, 1, "Voice 2", "90", "" }, { 2, true, -1, "C", "-", "4" },      { 3, true, -2, "D", "", "4" },
        { 3, false, 0, "Voice 1", "-", "" },  { 3, false, 1, "Voice 2", "-", "" }, { 3, false, 2, "Voice 3", "-", "" },
        { 3, false, 3, "Voice 4", "-", "" },
    };
    ASSERT_EQ(view->GetRowCount(), static_cast<int>(std::size(rows)));
    for (int r = 0; r < view->GetRowCount(); ++r) {
        const RowCase& c = rows[r];
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(view->TrackOfRow(r), c.track);
        EXPECT_EQ(view->GetRow(r).trackRow != 0, c.trackRow);
        EXPECT_EQ(view->VoiceOfRow(r), c.voice);
        EXPECT_EQ(Text(r, V::kName), c.name);
        EXPECT_EQ(Text(r, V::kVolume), c.volume);
        EXPECT_EQ(Text(r, V::kVoices), c.voices);
        EXPECT_EQ(Text(r, V::kNumber), c.trackRow ? std::to_string(c.track + 1) : "");
    }
    EXPECT_FALSE(Track(0)->IsExpanded()) << "a track of one voice is never shown expanded";
    EXPECT_EQ(Track(3)->GetVoiceCount(), 4) << "a stored count above 4 is read as 4";
    EXPECT_EQ(view->GetContentRect().bottom, 16 * 10);
    EXPECT_EQ(view->GetContentRect().right, 706);
    EXPECT_EQ(view->TrackOfRow(10), CTrackView::kNoTrack);
    EXPECT_EQ(view->TrackOfRow(600), CTrackView::kNoTrack);
}

TEST_F(TrackList, PortsThisMachineLacksAreItalicAndPatchesShowTheirNames)
{
    fixture::MidiEngineScope engine { { "Synth" }, {} };
    MakeDocument(2);
    Track(0)->SetVoiceDevice(-1, engine.Port("Synth"));
    Track(0)->SetVoicePatch(-1, 0);
    Track(1)->SetVoiceDevice(-1, 77);
    view->RebuildRows();
    bool italic = false;
    EXPECT_NE(Text(0, V::kDevice, &italic).find("Synth"), std::string::npos);
    EXPECT_FALSE(italic);
    Text(1, V::kDevice, &italic);
    EXPECT_TRUE(italic) << "an absent port is drawn italic";
    EXPECT_EQ(Text(0, V::kPatch, &italic), "Acoustic grand piano");
    EXPECT_FALSE(italic);
    EXPECT_EQ(Text(1, V::kPatch, &italic), "None");
    EXPECT_TRUE(italic);
    EXPECT_EQ(Text(0, V::kChannel), "1");
}

TEST_F(TrackList, SixtyFourTracksOfFourVoicesStayWithinTheRowTable)
{
    MakeDocument(64, 1);
    EXPECT_EQ(view->GetRowCount(), 64);
    for (int t = 0; t < 64; ++t) {
        // Damaged counts of 15, all shown apart.
        BYTE* count = Track(t)->Rec() + TrackRecord::kVoiceCount;
        *count = static_cast<BYTE>((*count & ~0x1E) | (15 << 1));
        Track(t)->SetStaffFlag(TrackRecord::kExpanded, true);
    }
    view->RebuildRows();
    EXPECT_EQ(view->GetRowCount(), 64 * 5);
    EXPECT_EQ(view->TrackOfRow(64 * 5 - 1), 63);
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

TEST_F(TrackList, AScoreWithoutTracksShowsOneEmptyRowAndIgnoresClicks)
{
    Show();
    EXPECT_EQ(view->GetRowCount(), 0);
    EXPECT_EQ(view->GetContentRect().bottom, 16);
    ScriptedInput().Click(view->m_hWnd, 40, 8);
    Pump();
    EXPECT_EQ(g_activeNumeric, nullptr);
}

TEST_F(TrackList, StemStepsThroughItsThreeDirectionsOnEveryVoiceOfACollapsedTrack)
{
    MakeDocument(2);
    SetVoices(0, 3, false);
    view->RebuildRows();
    for (int expected : { 1, 2, 0 }) {
        Click(0, V::kStem);
        for (int v = 0; v < 8; ++v)
            EXPECT_EQ(Track(0)->GetVoiceStemDir(v), expected) << "voice " << v;
    }
    // On a voice row only that voice steps.
    SetVoices(1, 2, true);
    view->RebuildRows();
    Click(3, V::kStem); // track B's second voice
    EXPECT_EQ(Track(1)->GetVoiceStemDir(1), 1);
    EXPECT_EQ(Track(1)->GetVoiceStemDir(0), 0);
}

TEST_F(TrackList, TheExpandBoxShowsVoicesApartAndVoicesOneCollapses)
{
    MakeDocument(2);
    SetVoices(0, 3, false);
    view->RebuildRows();
    Click(0, V::kExpand);
    EXPECT_TRUE(Track(0)->IsExpanded());
    ASSERT_EQ(view->GetRowCount(), 5);
    ClickForEditor(0, V::kVoices);
    ASSERT_NE(Editor(), nullptr);
    Type("1");
    Key(VK_RETURN);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Track(0)->GetVoiceCount(), 1);
    EXPECT_FALSE(Track(0)->IsExpanded());
    EXPECT_EQ(view->GetRowCount(), 2);
}

TEST_F(TrackList, AQuickClickOpensAnEditorAndAHeldPressThePopUp)
{
    fixture::MidiEngineScope engine { { "Synth" }, {} };
    MakeDocument(2);
    Track(0)->SetVoiceDevice(-1, engine.Port("Synth"));
    Track(0)->SetVoiceVolume(-1, 0);
    Track(0)->SetVoicePan(-1, 0);
    ClickForEditor(0, V::kVolume);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(pops, 0);
    // Typed below 0: no volume.
    Type("-");
    Key(VK_RETURN);
    EXPECT_EQ(Track(0)->GetVoiceVolume(5), -1);
    EXPECT_EQ(Text(0, V::kVolume), "-");
    EXPECT_TRUE(fixture::MidiEngineScope::Sends().empty()) << "no volume is sent";

    ClickForEditor(0, V::kVolume);
    Type("100");
    Key(VK_RETURN);
    ASSERT_EQ(fixture::MidiEngineScope::Sends().size(), 1u);
    EXPECT_EQ(fixture::MidiEngineScope::Sends()[0].bytes, (std::vector<BYTE> { 0xB0, 7, 100 }));
    ClickForEditor(0, V::kVolume);
    Key(VK_RETURN);
    EXPECT_EQ(fixture::MidiEngineScope::Sends().size(), 1u) << "an unchanged value sends nothing";

    // Pan counts from the centre: 5 right of it is 69.
    ClickForEditor(0, V::kPan);
    Type("5");
    Key(VK_RETURN);
    ASSERT_EQ(fixture::MidiEngineScope::Sends().size(), 2u);
    EXPECT_EQ(fixture::MidiEngineScope::Sends()[1].bytes, (std::vector<BYTE> { 0xB0, 10, 69 }));

    pick = 64;
    Hold(0, V::kVolume);
    EXPECT_EQ(pops, 1);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Track(0)->GetVoiceVolume(3), 64);
}

TEST_F(TrackList, ArrowsMoveTheEditorToTheRowsThatTakeItWrappingRound)
{
    MakeDocument(3);
    SetVoices(1, 2, true);
    view->RebuildRows(); // rows: A, B, B voice 1, B voice 2, C
    ClickForEditor(0, V::kKeyPlus);
    const struct {
        int key;
        int track;
        int voice;
    } steps[] = { { VK_DOWN, 1, 0 }, { VK_DOWN, 1, 1 }, { VK_DOWN, 2, -1 }, { VK_DOWN, 0, -1 }, { VK_UP, 2, -1 } };
    for (const auto& s : steps) {
        ClockTender tender;
        Key(s.key);
        ASSERT_NE(Editor(), nullptr);
        EXPECT_EQ(Editor()->GetTrack(), s.track);
        EXPECT_EQ(Editor()->GetVoice(), s.voice);
    }
    EndActiveNumeric();
    ClickForEditor(0, V::kVoices);
    ClockTender tender;
    Key(VK_DOWN);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->GetTrack(), 1) << "Voices moves from track row to track row";
    EXPECT_EQ(view->GetRow(1).trackRow, 1);
}

TEST_F(TrackList, AltCarriesAChosenValueOnAndTheSharedChannelRuleFollows)
{
    MakeDocument(4);
    for (int t = 0; t < 4; ++t)
        Track(t)->SetVoiceVolume(-1, 10);
    Track(3)->SetVoiceChannel(-1, 5);
    SetVoices(2, 2, true);
    view->RebuildRows(); // rows: A, B, C, C1, C2, D
    pick = 50;
    // Without Alt: the clicked track, and the voices on its port and channel (all four tracks but D).
    Hold(1, V::kVolume);
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(Track(t)->GetVoiceVolume(1), 50) << t;
    EXPECT_EQ(Track(3)->GetVoiceVolume(0), 10) << "another channel keeps its volume";

    // With Alt, on a track that is not expanded: every voice of the following tracks to the last.
    pick = 70;
    ScriptedInput().KeyDown(VK_MENU);
    Hold(1, V::kVolume);
    ScriptedInput().KeyUp(VK_MENU);
    Pump();
    EXPECT_EQ(Track(3)->GetVoiceVolume(4), 70) << "the run reaches the last track";
    EXPECT_EQ(Track(2)->GetVoiceVolume(1), 70);

    // With Alt on an expanded track's voice row: that voice and the later ones of the track only.
    pick = 30;
    ScriptedInput().KeyDown(VK_MENU);
    Hold(4, V::kVolume); // track C's second voice
    ScriptedInput().KeyUp(VK_MENU);
    Pump();
    EXPECT_EQ(Track(2)->GetVoiceVolume(1), 30);
    EXPECT_EQ(Track(2)->GetVoiceVolume(7), 30);
    EXPECT_EQ(Track(3)->GetVoiceVolume(0), 70);
}

TEST_F(TrackList, AVolumeColumnMovedToTheEndStillEditsVolume)
{
    MakeDocument(2);
    CTrackView::MoveColumn(CTrackView::FindColumn(V::kVolume), V::kColumnCount - 1);
    EXPECT_EQ(CTrackView::Columns()[V::kColumnCount - 1].kind, V::kVolume);
    EXPECT_EQ(CTrackView::Columns()[5].kind, V::kPan) << "the columns between shift by one";
    wnd->Refresh(CTrackView::kHintRebuild);
    Pump();
    view->ScrollToPoint(POINT { 400, 0 });
    ClickForEditor(0, V::kVolume);
    Type("33");
    Key(VK_RETURN);
    EXPECT_EQ(Track(0)->GetVoiceVolume(0), 33);
}

TEST_F(TrackList, HeaderPressesAllowForTheGridsScrollPosition)
{
    MakeDocument(2);
    CTVLabels* labels = view->GetLabels();
    ASSERT_NE(labels, nullptr);
    // The Device column's right edge lies at 16 + 14 + 100 + 16 + 16 + 30 + 30 + 32 + 130 = 384.
    const int deviceEdge = CTrackView::ColumnLeft(CTrackView::FindColumn(V::kDevice) + 1);
    ASSERT_EQ(deviceEdge, 384);
    EXPECT_EQ(labels->ResizeColumnAt(deviceEdge), CTrackView::FindColumn(V::kDevice));
    wnd->MoveWindow(0, 0, 400, 300);
    view->ScrollToPoint(POINT { 100, 0 });
    ASSERT_EQ(view->GetScrollPosition().x, 100);
    EXPECT_EQ(labels->ResizeColumnAt(deviceEdge - 100), CTrackView::FindColumn(V::kDevice))
        << "the edge is where the strip draws it";
    EXPECT_EQ(labels->MoveColumnAt(deviceEdge - 110), CTrackView::FindColumn(V::kDevice));

    // A drag at the drawn edge widens that column.
    const int width = CTrackView::Columns()[static_cast<size_t>(CTrackView::FindColumn(V::kDevice))].width;
    ScriptedInput().Wait(1000).Drag(labels->m_hWnd, POINT { deviceEdge - 100, 8 }, POINT { deviceEdge - 80, 8 });
    Pump();
    EXPECT_EQ(CTrackView::Columns()[static_cast<size_t>(CTrackView::FindColumn(V::kDevice))].width, width + 20);
    // A header is never narrower than its text.
    const int chn = CTrackView::FindColumn(V::kChannel);
    const int chnEdge = CTrackView::ColumnLeft(chn + 1) - 100;
    ScriptedInput().Wait(1000).Drag(labels->m_hWnd, POINT { chnEdge, 8 }, POINT { chnEdge - 60, 8 });
    Pump();
    EXPECT_GT(CTrackView::Columns()[static_cast<size_t>(chn)].width, 4);
    EXPECT_LT(CTrackView::Columns()[static_cast<size_t>(chn)].width, 40);
}

} // namespace tracklist
