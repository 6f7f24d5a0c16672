// The track list: the rows a score gives (voices shown apart, damaged voice counts, the 512-row table), the texts
// of the cells, clicks by column (mute and solo drags, stem steps, the expand box, moving a track, Setup Track),
// the in-place number editors and the pop-ups behind a held press (what they store and send), the Alt run and the
// shared-channel rule, and the header strip's moves and resizes with the grid scrolled.
#include "document/CScoreWindowDoc.h"
#include "tests/app/AppTestSupport.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InstrMgr/CMenuBox.h"
#include "InstrMgr/MidiPickers.h"
#include "edit/CNumeric.h"
#include "platform/app/CMDIFrameWnd.h"
#include "platform/app/CWinApp.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"
#include "score/TrackRecord.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/ScoreBuilders.h"
#include "views/CTVLabels.h"
#include "views/CTVNumeric.h"
#include "views/CTrackView.h"
#include "views/CTrackWnd.h"

using namespace apptest;

namespace {

using V = CTrackView;

class TrackList : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
        CTrackView::ResetColumns();
        host = std::make_unique<MainFrameScope>();
        ASSERT_TRUE(host->IsMade());
        wnd = new CTrackWnd;
        ASSERT_TRUE(wnd->CreateTrackList());
        view = wnd->GetView();
        ASSERT_NE(view, nullptr);
        // Wide enough for every column.
        wnd->MoveWindow(0, 0, 900, 400);
        CVesDoc::SetToolWindowNotifier([this](int kind, int hint) {
            hints.push_back({ kind, hint });
            if (kind == CVesDoc::kTrackWindow)
                wnd->Refresh(hint);
        });
        previousRunner = SetPickerMenuRunner([this](CMenuBox&, int, int, int16_t& item) {
            ++pops;
            if (pick < 0)
                return FALSE;
            item = static_cast<int16_t>(pick);
            return TRUE;
        });
    }
    void TearDown() override
    {
        EndActiveNumeric();
        SetPickerMenuRunner(previousRunner);
        CVesDoc::SetToolWindowNotifier({});
        host.reset();
        doc.reset();
        SetDialogResponder({});
        SetMessageBoxResponder({});
        CTrackView::ResetColumns();
        AppTest::TearDown();
    }
    // A score of `tracks` tracks named A, B, C ..., shown in the window.
    void MakeDocument(int tracks, int bars = 3)
    {
        doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(Score().BuildStructure(bars, static_cast<int16_t>(tracks)));
        doc->LayoutAllPages(FALSE);
        for (int t = 0; t < tracks; ++t) {
            const char name[2] = { static_cast<char>('A' + t % 26), 0 };
            Track(t)->SetName(name);
        }
        Show();
    }
    void Show()
    {
        wnd->SetDocument(doc.get());
        wnd->ShowWnd();
        view->RebuildRows();
        Pump();
    }
    CScore& Score() { return *doc->GetScore(); }
    CTrack* Track(int t) { return Score().GetTrack(t); }
    void SetVoices(int t, int count, bool expanded)
    {
        Track(t)->SetVoiceCount(count);
        Track(t)->SetStaffFlag(TrackRecord::kExpanded, expanded);
    }
    std::string Text(int row, int kind, bool* italic = nullptr)
    {
        char text[160];
        const bool slanted = view->GetCellText(row, kind, text, sizeof text);
        if (italic)
            *italic = slanted;
        return text;
    }
    std::string Names()
    {
        std::string names;
        for (int t = 0; t < Score().GetTrackCount(); ++t) {
            char name[40];
            Track(t)->GetName(name, sizeof name, true);
            names += name;
        }
        return names;
    }
    // The middle of a cell, in the view's client coordinates.
    POINT Cell(int row, int kind)
    {
        const RECT cell = view->GetCellRect(row, CTrackView::FindColumn(kind));
        const CPoint scroll = view->GetScrollPosition();
        return POINT { (cell.left + cell.right) / 2 - scroll.x, (cell.top + cell.bottom) / 2 - scroll.y };
    }
    void Click(int row, int kind)
    {
        const POINT at = Cell(row, kind);
        ScriptedInput().Wait(1000).Click(view->m_hWnd, at.x, at.y);
        Pump();
    }
    // A press still held when the grid looks after 8 ticks.
    void Hold(int row, int kind)
    {
        const POINT at = Cell(row, kind);
        ScriptedInput().Wait(1000).MoveTo(view->m_hWnd, at.x, at.y).Press().MoveTo(view->m_hWnd, at.x, at.y + 1);
        ScriptedInput().MoveTo(view->m_hWnd, at.x, at.y).Release();
        ClockTender tender;
        Pump();
    }
    void ClickForEditor(int row, int kind)
    {
        ClockTender tender;
        Click(row, kind);
    }
    void Type(const char* text)
    {
        ScriptedInput().Type(text);
        Pump();
    }
    void Key(int vk)
    {
        ScriptedInput().Key(vk);
        Pump();
    }
    CTVNumeric* Editor() { return dynamic_cast<CTVNumeric*>(g_activeNumeric); }
    int Hints(int kind, int hint)
    {
        return static_cast<int>(
            std::count_if(hints.begin(), hints.end(), [&](auto h) { return h.first == kind && h.second == hint; }));
    }

    std::unique_ptr<MainFrameScope> host;
    CTrackWnd* wnd { nullptr };
    CTrackView* view { nullptr };
    std::unique_ptr<CScoreWindowDoc> doc;
    std::vector<std::pair<int, int>> hints;
    PickerMenuRunner previousRunner;
    int pick { -1 };
    int pops { 0 };
};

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

TEST_F(TrackList, DraggingOverMuteCellsSetsEachToTheOppositeOfTheFirstOnce)
{
    MakeDocument(5);
    Track(2)->SetStaffFlag(TrackRecord::kMuted, true);
    doc->GetCursor().track = 4;
    const POINT from = Cell(0, V::kMute), to = Cell(3, V::kMute);
    // Down over four tracks and back up over two of them.
    ScriptedInput().Wait(1000).MoveTo(view->m_hWnd, from.x, from.y).Press();
    for (int row : { 1, 2, 3, 2, 1 })
        ScriptedInput().MoveTo(view->m_hWnd, to.x, Cell(row, V::kMute).y);
    ScriptedInput().Release();
    Pump();
    for (int t = 0; t < 4; ++t)
        EXPECT_TRUE(Track(t)->IsMuted()) << t;
    EXPECT_FALSE(Track(4)->IsMuted());
    EXPECT_EQ(Hints(CVesDoc::kTrackWindow, 4321), 3) << "one 4321 per toggle: track 2 was muted already";
    EXPECT_EQ(doc->GetCursor().track, 4) << "the cursor's track comes back";
    EXPECT_TRUE(doc->IsModified());
    Click(2, V::kSolo);
    EXPECT_TRUE(Track(2)->IsSoloed());
}

// The cells change the track records outside the history: no Undo step, and the modified mark set exactly when the
// file's bytes differ from the last save's (an entry that changed nothing, or a value stepped back, leaves it clear;
// the voices shown apart are kept in the file too).
TEST_F(TrackList, TheModifiedMarkFollowsWhatTheCellsChangedInTheFile)
{
    MakeDocument(2);
    SetVoices(1, 2, false);
    view->RebuildRows();
    const struct {
        const char* what;
        std::function<void()> act;
        bool changes;
    } cases[] = {
        { "a volume editor left as it opened", [&] { ClickForEditor(0, V::kVolume); Key(VK_RETURN); }, false },
        { "a volume typed", [&] { ClickForEditor(0, V::kVolume); Type("77"); Key(VK_RETURN); }, true },
        { "a pan pop-up dismissed", [&] { pick = -1; Hold(0, V::kPan); }, false },
        { "a pan chosen", [&] { pick = 70; Hold(0, V::kPan); }, true },
        { "the stem stepped", [&] { Click(0, V::kStem); }, true },
        { "the stem stepped round to where it was", [&] { for (int i = 0; i < 3; ++i) Click(0, V::kStem); }, false },
        { "a track muted", [&] { Click(1, V::kMute); }, true },
        { "the voices shown apart", [&] { Click(1, V::kExpand); }, true },
    };
    for (const auto& c : cases) {
        doc->RememberSavedContent();
        doc->SetModified(false);
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        c.act();
        EXPECT_EQ(fixture::SaveToBytes(*doc) != before, c.changes) << c.what;
        EXPECT_EQ(doc->IsModified() != FALSE, c.changes) << c.what;
        EXPECT_EQ(doc->GetHistory().GetCount(), 0) << c.what << " makes no Undo step";
    }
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

TEST_F(TrackList, DraggingATrackNumberMovesTheTrackAsOneUndoStep)
{
    MakeDocument(4);
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from = Cell(0, V::kNumber), to = Cell(2, V::kNumber);
    ScriptedInput().Wait(1000).Drag(view->m_hWnd, from, to);
    Pump();
    EXPECT_EQ(Names(), "BCAD");
    EXPECT_EQ(doc->GetHistory().GetCount(), 1);
    EXPECT_EQ(Text(2, V::kName), "A") << "the rows follow";
    const fixture::Bytes after = fixture::SaveToBytes(*doc);
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
    EXPECT_EQ(Text(0, V::kName), "A");
    doc->RedoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), after);
    // Upward past the first row, to the first place.
    ScriptedInput().Wait(1000).Drag(view->m_hWnd, Cell(3, V::kNumber), POINT { from.x, -30 });
    Pump();
    EXPECT_EQ(Names(), "DBCA");
}

TEST_F(TrackList, ADoubleClickOnATrackNumberOpensSetupTrackOnThatTrack)
{
    MakeDocument(3);
    doc->GetCursor().track = 0;
    std::vector<UINT> opened;
    SetDialogResponder([&](const DialogTurn& turn) {
        opened.push_back(turn.templateId);
        PressDialogButton(turn.hwnd, IDCANCEL);
    });
    const POINT at = Cell(2, V::kNumber);
    ScriptedInput().Wait(1000).DoubleClick(view->m_hWnd, at.x, at.y);
    Pump();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(doc->GetCursor().track, 0) << "the cursor's track comes back after the dialog";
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

TEST_F(TrackList, KeyPlusIsHeldToItsRangeAndSpaceEndsTheEntry)
{
    MakeDocument(2);
    Track(1)->SetVoiceTranspose(-1, 40);
    view->RebuildRows();
    ClickForEditor(1, V::kKeyPlus);
    ASSERT_NE(Editor(), nullptr);
    Key(VK_SPACE);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Track(1)->GetVoiceTranspose(0), 36);

    // Dragged up, the value climbs and the entry ends with the drag: the editor is gone and the value stored.
    const POINT at = Cell(0, V::kKeyPlus);
    {
        ClockTender tender;
        ScriptedInput().Wait(1000).Drag(view->m_hWnd, at, POINT { at.x, at.y - 40 }, 8);
        Pump();
    }
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_GT(Track(0)->GetVoiceTranspose(0), 0);
    EXPECT_EQ(Track(0)->GetVoiceTranspose(7), Track(0)->GetVoiceTranspose(0));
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

TEST_F(TrackList, ThePatchEditorKeepsTheVoicesBankBytes)
{
    MakeDocument(2);
    Track(1)->SetVoicePatch(-1, 0x01020000);
    view->RebuildRows();
    ClickForEditor(0, V::kPatch);
    ASSERT_NE(Editor(), nullptr);
    char text[64];
    Editor()->FormatValue(text, sizeof text);
    EXPECT_STREQ(text, "None");
    Type("6");
    Key(VK_RETURN);
    EXPECT_EQ(Track(0)->GetVoicePatch(0), 5);
    EXPECT_EQ(Track(0)->GetVoicePatch(7), 5);

    ClickForEditor(1, V::kPatch);
    Type("6");
    Key(VK_RETURN);
    EXPECT_EQ(Track(1)->GetVoicePatch(0), 0x01020005);
    // An editor left as it opened stores nothing.
    Track(1)->SetVoicePatch(2, 9);
    ClickForEditor(1, V::kPatch);
    Key(VK_RETURN);
    EXPECT_EQ(Track(1)->GetVoicePatch(2), 9);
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

TEST_F(TrackList, HintsRebuildOrRedrawAndTheCaptionNamesTheScore)
{
    MakeDocument(2);
    CString caption;
    wnd->GetWindowText(caption);
    EXPECT_EQ(std::string(static_cast<const char*>(caption)).rfind("Track List : ", 0), 0u);
    SetVoices(1, 3, true);
    EXPECT_EQ(view->GetRowCount(), 2) << "rows wait for the rebuild";
    doc->NotifyToolWindow(CVesDoc::kTrackWindow, CTrackView::kHintRebuild);
    EXPECT_EQ(view->GetRowCount(), 5);
    // The score's own track commands reach the list.
    ASSERT_TRUE(doc->SwapTracks(0, 1));
    EXPECT_EQ(Text(0, V::kName), "B");
    EXPECT_EQ(view->GetRowCount(), 5);
}

} // namespace
