// The "Graphic" window as its controller makes it inside a main frame: the six panes, the zoom buttons placed
// beside the shared scroll bars (and hidden when there is no room), the pitch-row zoom, resizing, the tool keys, the
// caption, Close hiding it, the hints it sends at idle time and the document's hints it repaints for; and the
// keyboard pane, which sounds the key pressed and selects the shown track's notes by pitch.
#include "tests/app/AppTestSupport.h"

#include <memory>
#include <vector>

#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "platform/app/CMDIFrameWnd.h"
#include "platform/app/CToolBar.h"
#include "platform/commdlg/MessageBox.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/ScoreBuilders.h"
#include "views/CEmptyPaneView.h"
#include "views/CGraphicWindow.h"
#include "views/CPianoRollLabelView.h"
#include "views/CPianoRollView.h"
#include "views/CPianoRollViewFrame.h"
#include "views/CTimeRulerView.h"
#include "views/PianoRollFonts.h"

using namespace apptest;

namespace {

using fixture::MidiEngineScope;
using fixture::Note;
using Sent = MidiEngineScope::Sent;

constexpr BYTE kItemSelected = 0x01;

class GraphicWindow : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->Create(nullptr, "Brevano", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 760)));
        ASSERT_TRUE(window.Create(main));
        frame = window.GetFrame();
        ASSERT_NE(frame, nullptr);
        notes = frame->GetNoteView();
        keys = frame->GetLabelView();
        ruler = frame->GetTimeRuler();
        ASSERT_NE(notes, nullptr);
        ASSERT_NE(keys, nullptr);
        ASSERT_NE(ruler, nullptr);
        window.Show();
        wintest::PumpPending();
    }
    void TearDown() override
    {
        window.Destroy();
        if (IsWindow(main->m_hWnd))
            main->DestroyWindow();
        doc.reset();
        SetMessageBoxResponder({});
        AppTest::TearDown();
    }
    // A titled score of 4/4 measures on two tracks, given to the window.
    void MakeDocument(int bars = 4)
    {
        doc = std::make_unique<CVesDoc>();
        ASSERT_TRUE(doc->GetScore()->BuildStructure(bars, 2));
        doc->LayoutAllPages(FALSE);
        doc->SetTitle("Sonata.brv");
        window.SetDocument(doc.get());
    }
    CRect ChildRect(CWnd* parent, HWND child)
    {
        RECT r {};
        ::GetWindowRect(child, &r);
        parent->ScreenToClient(&r);
        return CRect(r);
    }
    CRect PaneRect(CWnd* pane) { return ChildRect(&frame->GetSplitter(), pane->m_hWnd); }
    CString Caption()
    {
        CString text;
        frame->GetWindowText(text);
        return text;
    }
    // Every head's pitch of the shown track's selected heads, in the order walked.
    std::vector<int> SelectedPitches()
    {
        std::vector<int> out;
        CScore* score = doc->GetScore();
        for (int bar = 0; bar < score->GetBarCount(); ++bar)
            for (CBarItem* item : score->GetTrackBar(0, bar)->LiveItems())
                if (item->IsNoteOrRaw() && (item->GetFlags() & kItemSelected) != 0)
                    for (int h = 0; h < item->GetPartCount(); ++h)
                        if (static_cast<CRawNote*>(item)->IsHeadSelected(h))
                            out.push_back(static_cast<CRawNote*>(item)->GetHeadKey(h));
        return out;
    }
    int KeyY(int pitch) { return notes->RowsToPixels(keys->GetTopPitch() - pitch) + notes->RowsToPixels(1) / 2; }

    CMDIFrameWnd* main { nullptr };
    CGraphicWindow window;
    CPianoRollViewFrame* frame { nullptr };
    CPianoRollView* notes { nullptr };
    CPianoRollLabelView* keys { nullptr };
    CTimeRulerView* ruler { nullptr };
    std::unique_ptr<CVesDoc> doc;
};

} // namespace

TEST_F(GraphicWindow, SixPanesWithTheZoomButtonsBesideTheNoteRowAndColumnScrollBars)
{
    EXPECT_NE(frame->GetCornerPane(), nullptr);
    EXPECT_EQ(frame->GetPane(2, 0)->GetRuntimeClass(), RUNTIME_CLASS(CSplitterView)) << "a plain lane pane";
    EXPECT_EQ(notes->GetRowDivisor(), 2);
    CSplitterWndEx& splitter = frame->GetSplitter();
    HWND vertical = ::GetDlgItem(splitter.m_hWnd, 0xEA11);
    HWND horizontal = ::GetDlgItem(splitter.m_hWnd, 0xEA01);
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_TRUE(::IsWindowVisible(vertical));
    EXPECT_TRUE(::IsWindowVisible(horizontal));
    const CRect v = ChildRect(&splitter, vertical), h = ChildRect(&splitter, horizontal);
    const int w = v.Width(), hh = h.Height();
    EXPECT_EQ(w, 18);
    EXPECT_EQ(hh, 18);
    // The note row's bar ends where the row ends less two squares: 102 under it, 101 under that.
    EXPECT_EQ(v.bottom, PaneRect(notes).bottom - 2 * w);
    EXPECT_EQ(ChildRect(&splitter, frame->GetZoomButton(102).m_hWnd), CRect(v.left, v.bottom, v.right, v.bottom + w));
    EXPECT_EQ(ChildRect(&splitter, frame->GetZoomButton(101).m_hWnd),
              CRect(v.left, v.bottom + w, v.right, v.bottom + 2 * w));
    EXPECT_EQ(ChildRect(&splitter, frame->GetZoomButton(104).m_hWnd), CRect(h.right, h.top, h.right + hh, h.bottom));
    EXPECT_EQ(ChildRect(&splitter, frame->GetZoomButton(103).m_hWnd),
              CRect(h.right + hh, h.top, h.right + 2 * hh, h.bottom));
    // The combo boxes lie on the tool bar, empty and disabled: type and controller over the widened gap, grid and
    // track after Snap to Grid.
    CToolBar& bar = frame->GetToolBar();
    CRect snap;
    bar.GetItemRect(6, &snap);
    for (UINT id : { 6021u, 6022u, 6023u, 6024u }) {
        CComboBox& combo = frame->GetCombo(id);
        ASSERT_NE(combo.m_hWnd, nullptr) << id;
        EXPECT_EQ(::GetParent(combo.m_hWnd), bar.m_hWnd) << id;
        EXPECT_FALSE(combo.IsWindowEnabled()) << id;
        EXPECT_EQ(combo.GetCount(), 0) << id;
    }
    EXPECT_LT(ChildRect(&bar, frame->GetCombo(6022).m_hWnd).right, snap.left) << "type and controller before Snap";
    EXPECT_GT(ChildRect(&bar, frame->GetCombo(6024).m_hWnd).left, snap.right);
    EXPECT_GT(ChildRect(&bar, frame->GetCombo(6023).m_hWnd).left,
              ChildRect(&bar, frame->GetCombo(6024).m_hWnd).right);
}

TEST_F(GraphicWindow, ResizingChangesOnlyTheNoteRowAndATooSmallFrameHidesTheZoomButtons)
{
    const int laneBefore = PaneRect(frame->GetPane(2, 1)).Height();
    const int notesBefore = PaneRect(notes).Height();
    CRect r;
    frame->GetWindowRect(&r);
    main->ScreenToClient(&r);
    frame->MoveWindow(r.left, r.top, r.Width(), r.Height() + 60);
    frame->GetSplitter().RecalcLayout();
    EXPECT_EQ(PaneRect(frame->GetPane(2, 1)).Height(), laneBefore);
    EXPECT_EQ(PaneRect(notes).Height(), notesBefore + 60);
    // Too narrow for two squares beside the column's bar and too low for two under the row's bar.
    frame->MoveWindow(r.left, r.top, 120, 130);
    frame->GetSplitter().RecalcLayout();
    for (UINT id : { 101u, 102u, 103u, 104u }) {
        const CRect b = ChildRect(&frame->GetSplitter(), frame->GetZoomButton(id).m_hWnd);
        EXPECT_TRUE(b.right <= 0 && b.bottom <= 0) << id << " out of sight";
    }
}

TEST_F(GraphicWindow, RowZoomStepsThroughTheDivisorsKeepingTheCentrePitch)
{
    CRect client;
    notes->GetClientRect(&client);
    const int half = client.Height() / 2;
    notes->SetTopPitch(90);
    keys->SetTopPitch(90);
    const auto centre = [&] { return notes->GetTopPitch() - half / notes->RowsToPixels(1); };
    const int c = centre();
    for (int expected : { 3, 4, 6, 8, 12 }) {
        frame->OnRowZoomOut();
        EXPECT_EQ(frame->GetRowDivisor(), expected);
        EXPECT_EQ(notes->GetRowDivisor(), expected);
        EXPECT_NEAR(centre(), c, 1) << "the centre pitch stays at divisor " << expected;
        EXPECT_EQ(keys->GetTopPitch(), notes->GetTopPitch()) << "the keyboard follows";
    }
    // Greyed at the ends: the update handlers of the buttons.
    frame->OnRowZoomOut();
    EXPECT_EQ(frame->GetRowDivisor(), 12);
    for (int expected : { 8, 6, 4, 3, 2 }) {
        frame->OnRowZoomIn();
        EXPECT_EQ(frame->GetRowDivisor(), expected);
    }
    // Shift goes to the end at once; the top row never goes past 127.
    notes->SetTopPitch(127);
    ScriptedInput().KeyDown(VK_SHIFT).Run();
    frame->OnRowZoomOut();
    EXPECT_EQ(frame->GetRowDivisor(), 12);
    frame->OnRowZoomIn();
    ScriptedInput().KeyUp(VK_SHIFT).Run();
    EXPECT_EQ(frame->GetRowDivisor(), 2);
    EXPECT_LE(notes->GetTopPitch(), 127);
}

TEST_F(GraphicWindow, ZoomButtonsAreGreyedAtTheEndsOfTheirRanges)
{
    frame->OnUpdateControlBars();
    const struct {
        UINT id;
        bool enabled;
    } start[] = { { 101, false }, { 102, true }, { 103, true }, { 104, true } };
    frame->GetZoomButton(101).SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    for (const auto& c : start) {
        frame->GetZoomButton(c.id).SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        EXPECT_EQ(frame->GetZoomButton(c.id).IsWindowEnabled() != FALSE, c.enabled) << c.id;
    }
    // A press of 103 (each press and repeat step is notification 2) zooms the column in: the notes are drawn again.
    CChkBit& zoomIn = frame->GetZoomButton(103);
    notes->ValidateRect(nullptr);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(103, CChkBit::kClicked), reinterpret_cast<LPARAM>(zoomIn.m_hWnd));
    EXPECT_EQ(ruler->GetPixelsPerQuarter(), 10) << "the click after a press changes nothing";
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(103, CChkBit::kPressed), reinterpret_cast<LPARAM>(zoomIn.m_hWnd));
    EXPECT_EQ(ruler->GetPixelsPerQuarter(), 13);
    RECT update {};
    EXPECT_TRUE(notes->GetUpdateRect(&update)) << "the note pane repaints at the new scale";
    frame->SetRowScale(12);
    ruler->SetPixelsPerQuarter(1);
    for (UINT id : { 102u, 104u }) {
        frame->GetZoomButton(id).SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        EXPECT_FALSE(frame->GetZoomButton(id).IsWindowEnabled()) << id;
    }
}

TEST_F(GraphicWindow, ToolKeysChooseTheToolAndTheToolBarShowsIt)
{
    EXPECT_EQ(notes->GetToolCommand(), CPianoRollViewFrame::kDrawTool) << "the first tool draws";
    const struct {
        int key;
        bool shift;
        UINT tool;
    } cases[] = { { 'E', false, 33195 }, { 'S', true, 33192 }, { 'L', false, 33194 }, { 'B', true, 33196 },
                  { 'D', false, 33193 } };
    CToolBar& bar = frame->GetToolBar();
    for (const auto& c : cases) {
        if (c.shift)
            ScriptedInput().KeyDown(VK_SHIFT).Run();
        MSG msg {};
        msg.hwnd = notes->m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = static_cast<WPARAM>(c.key);
        EXPECT_TRUE(frame->PreTranslateMessage(&msg)) << c.key;
        wintest::PumpPending();
        if (c.shift)
            ScriptedInput().KeyUp(VK_SHIFT).Run();
        EXPECT_EQ(notes->GetToolCommand(), c.tool) << static_cast<char>(c.key);
        bar.OnUpdateCmdUI(frame, FALSE);
        for (UINT id = 33192; id <= 33196; ++id)
            EXPECT_EQ(bar.SendMessage(TB_ISBUTTONCHECKED, id, 0) != 0, id == c.tool) << id;
    }
    // N toggles Snap to Grid in the ruler.
    MSG msg {};
    msg.hwnd = notes->m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = 'N';
    EXPECT_TRUE(frame->PreTranslateMessage(&msg));
    wintest::PumpPending();
    EXPECT_TRUE(ruler->IsSnapOn());
}

TEST_F(GraphicWindow, CaptionFollowsTheScoreAndCloseOnlyHides)
{
    EXPECT_EQ(std::string(Caption()), "Graphic : ");
    MakeDocument();
    doc->SetModifiedFlag(TRUE);
    window.SetDocument(doc.get());
    EXPECT_EQ(std::string(Caption()), "Graphic : Sonata.brv") << "no modified mark";
    EXPECT_EQ(notes->GetOwner(), doc.get());
    EXPECT_EQ(keys->GetOwner(), doc.get());
    EXPECT_EQ(ruler->GetOwner(), doc.get());
    EXPECT_TRUE(window.IsVisible());
    EXPECT_EQ(main->MDIGetActive(), frame);
    ruler->SetPixelsPerQuarter(22);
    frame->SendMessage(WM_CLOSE, 0, 0);
    wintest::PumpPending();
    ASSERT_TRUE(IsWindow(frame->m_hWnd)) << "Close hides, it does not destroy";
    EXPECT_FALSE(window.IsVisible());
    window.Show();
    EXPECT_TRUE(window.IsVisible());
    EXPECT_EQ(ruler->GetPixelsPerQuarter(), 22) << "the panes and their scale stay";
    window.SetDocument(nullptr);
    EXPECT_EQ(std::string(Caption()), "Graphic : ");
}

TEST_F(GraphicWindow, IdleSendsTheCursorTimeAndTrackOnlyWhenTheyChange)
{
    window.OnIdle();
    EXPECT_EQ(notes->GetMarker(), 0) << "nothing without a score";
    MakeDocument();
    notes->SetTimeMarker(-7);
    window.OnIdle();
    EXPECT_EQ(notes->GetMarker(), -7) << "time 0 and track 0 are what the window last heard";
    doc->GetCursor().bar = 1;
    doc->GetCursor().time = 480;
    window.OnIdle();
    EXPECT_EQ(notes->GetMarker(), 1920 + 480);
    EXPECT_EQ(ruler->GetMarker(), 1920 + 480);
    notes->SetTimeMarker(-7);
    window.OnIdle();
    EXPECT_EQ(notes->GetMarker(), -7) << "no change, no hint";
    doc->GetCursor().track = 1;
    window.OnIdle();
    EXPECT_EQ(notes->GetTrack(), 1) << "32002: the note view shows the new track";
}

TEST_F(GraphicWindow, OnlyTheRebuildHintRepaintsTheWindow)
{
    MakeDocument();
    wintest::PumpPending();
    for (CWnd* pane : { static_cast<CWnd*>(notes), frame->GetPane(2, 1) }) {
        pane->ValidateRect(nullptr);
        window.Refresh(4314);
        RECT update {};
        EXPECT_FALSE(pane->GetUpdateRect(&update)) << "4314 repaints nothing";
        window.Refresh(4332);
        EXPECT_TRUE(pane->GetUpdateRect(&update)) << "4332 repaints every pane";
    }
}

TEST_F(GraphicWindow, DraggingOverTheKeysSoundsThemAndSelectsTheNotesInTheRange)
{
    MidiEngineScope engine { { "Synth" }, {} };
    MakeDocument();
    doc->GetScore()->GetTrack(0)->SetVoiceDevice(-1, engine.Port("Synth"));
    doc->GetScore()->GetTrack(0)->SetVoiceChannel(-1, 0);
    // A chord 59/60/62 and single notes 64 and 65 on track 0, and a 62 on track 1 that is not shown.
    fixture::AddTrackItems(*doc->GetScore(), 0, 0,
                           { Note({ .type = kRawNoteItem,
                                    .heads = { { .key = 59, .playLength = 240 }, { .key = 60, .playLength = 240 },
                                               { .key = 62, .playLength = 240 } } }),
                             Note({ .type = kRawNoteItem, .time = 480, .heads = { { .key = 64, .playLength = 240 } } }) });
    fixture::AddTrackItems(*doc->GetScore(), 0, 1,
                           { Note({ .type = kRawNoteItem, .heads = { { .key = 65, .playLength = 240 } } }) });
    fixture::AddTrackItems(*doc->GetScore(), 1, 0,
                           { Note({ .type = kRawNoteItem, .heads = { { .key = 62, .playLength = 240 } } }) });
    frame->SetRowScale(2);
    notes->SetTopPitch(66);
    keys->SetTopPitch(66);
    wintest::PumpPending();
    ScriptedInput().Drag(keys->m_hWnd, POINT { 5, KeyY(60) }, POINT { 5, KeyY(64) }, 4).Run();
    EXPECT_EQ(SelectedPitches(), (std::vector<int> { 60, 62, 64 }));
    const std::vector<Sent> sends = MidiEngineScope::Sends();
    const std::vector<Sent> expected { { 0, -1, { 0x90, 60, 100 } }, { 0, -1, { 0x80, 60, 0 } },
                                       { 0, -1, { 0x90, 61, 100 } }, { 0, -1, { 0x80, 61, 0 } },
                                       { 0, -1, { 0x90, 62, 100 } }, { 0, -1, { 0x80, 62, 0 } },
                                       { 0, -1, { 0x90, 63, 100 } }, { 0, -1, { 0x80, 63, 0 } },
                                       { 0, -1, { 0x90, 64, 100 } }, { 0, -1, { 0x80, 64, 0 } } };
    EXPECT_EQ(sends, expected);
    // Shift adds a range; a plain drag starts again; Ctrl turns the range's heads over.
    ScriptedInput().KeyDown(VK_SHIFT).Drag(keys->m_hWnd, POINT { 5, KeyY(59) }, POINT { 5, KeyY(59) }, 1)
        .KeyUp(VK_SHIFT).Run();
    EXPECT_EQ(SelectedPitches(), (std::vector<int> { 59, 60, 62, 64 }));
    ScriptedInput().Drag(keys->m_hWnd, POINT { 5, KeyY(65) }, POINT { 5, KeyY(64) }, 2).Run();
    EXPECT_EQ(SelectedPitches(), (std::vector<int> { 64, 65 }));
    for (const std::vector<int>& after : { std::vector<int> { 59, 60, 62 }, std::vector<int> { 64, 65 } }) {
        ScriptedInput().KeyDown(VK_CONTROL).Drag(keys->m_hWnd, POINT { 5, KeyY(59) }, POINT { 5, KeyY(65) }, 3)
            .KeyUp(VK_CONTROL).Run();
        EXPECT_EQ(SelectedPitches(), after);
    }
}
