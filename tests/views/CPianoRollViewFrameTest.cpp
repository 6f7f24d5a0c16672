// The "Graphic" window as its controller makes it inside a main frame: the six panes, the zoom buttons placed
// beside the shared scroll bars (and hidden when there is no room), the pitch-row zoom, resizing, the tool keys, the
// caption, Close hiding it, the hints it sends at idle time and the document's hints it repaints for; and the
// keyboard pane, which sounds the key pressed and selects the shown track's notes by pitch.
#include "tests/views/GraphicWindowHost.h"

#include <memory>
#include <string>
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
#include "views/CControllerLabelView.h"
#include "views/CControllerView.h"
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

// The bit in an item's flags that marks it selected. The helpers below test it with &, since the
// flags can hold other bits as well.
constexpr BYTE kFrameItemSelected = 0x01;

// Works on the frame, panes and controller that the host sets up. No score is attached at first,
// so tests of the empty state run before MakeDocument or without it.
class GraphicWindow : public GraphicWindowHost {
protected:
    // A titled score of 4/4 measures on two tracks, given to the window.
    void MakeDocument(int bars = 4)
    {
        // The title and layout are finished before SetDocument, so the window takes up a complete
        // score. It receives a bare pointer, and the fixture goes on owning the document.
        doc = CVesDoc::Make();
        ASSERT_TRUE(doc->GetScore()->BuildStructure(bars, 2));
        doc->LayoutAllPages(FALSE);
        doc->SetTitle("Sonata.brv");
        window.SetDocument(doc.get());
    }
    CRect ChildRect(CWnd* parent, HWND child)
    {
        // Window rectangles come in screen coordinates. Turning them into the parent's client
        // coordinates lets panes, bars and buttons of one parent be compared directly.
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
                if (item->IsNoteOrRaw() && (item->GetFlags() & kFrameItemSelected) != 0)
                    for (int h = 0; h < item->GetPartCount(); ++h)
                        if (static_cast<CRawNote*>(item)->IsHeadSelected(h))
                            out.push_back(static_cast<CRawNote*>(item)->GetHeadKey(h));
        return out;
    }
    // Every selected head ("t<track> <pitch>@<time>") and data item ("t<track> data@<time>"), times in the score.
    std::vector<std::string> Selected()
    {
        std::vector<std::string> out;
        CScore* score = doc->GetScore();
        for (int track = 0; track < score->GetTrackCount(); ++track)
            for (int bar = 0; bar < score->GetBarCount(); ++bar)
                for (CBarItem* item : score->GetTrackBar(track, bar)->LiveItems()) {
                    const std::string at = "t" + std::to_string(track) + " ";
                    const int32_t start = score->GetBarStartTime(bar);
                    // A data item has no heads, so its own flag decides. Its time counts from the
                    // measure, hence the start added to it: a controller at 480 in measure 1 shows
                    // as 2400.
                    if (item->IsData() && (item->GetFlags() & kFrameItemSelected) != 0)
                        out.push_back(at + "data@" + std::to_string(start + item->GetTime()));
                    // Asks the heads alone and not the item's bit, unlike SelectedPitches, so a
                    // head selected in an unmarked item would also show up here.
                    if (item->IsNoteOrRaw())
                        for (int h = 0; h < item->GetPartCount(); ++h)
                            if (static_cast<CRawNote*>(item)->IsHeadSelected(h))
                                out.push_back(at + std::to_string(static_cast<CRawNote*>(item)->GetHeadKey(h)) +
                                              "@" + std::to_string(start + item->GetPartStart(h)));
                }
        return out;
    }
    // The middle of a key's row in pixels. With 66 at the top, pitch 60 lies six rows down plus
    // half a row. The row height comes from the note pane and the top pitch from the keyboard, so
    // both need the same row scale.
    int KeyY(int pitch) { return notes->RowsToPixels(keys->GetTopPitch() - pitch) + notes->RowsToPixels(1) / 2; }
};

} // namespace

TEST_F(GraphicWindow, SixPanesWithTheZoomButtonsBesideTheNoteRowAndColumnScrollBars)
{
    EXPECT_NE(frame->GetCornerPane(), nullptr);
    EXPECT_NE(frame->GetControllerLabelView(), nullptr) << "the value scale left of the lane";
    EXPECT_NE(frame->GetControllerView(), nullptr);
    EXPECT_EQ(notes->GetRowDivisor(), 2);
    CSplitterWndEx& splitter = frame->GetSplitter();
    // The shared bars are child controls of the splitter, numbered as in MFC: 0xEA10 plus the row
    // for vertical bars and 0xEA00 plus the column for horizontal ones. These two belong to row 1
    // and column 1, the note pane's cell.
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
    // The column's bar has its squares in a line to the right of it, 104 first and then 103, with
    // sides as long as the bar is high.
    EXPECT_EQ(ChildRect(&splitter, frame->GetZoomButton(104).m_hWnd), CRect(h.right, h.top, h.right + hh, h.bottom));
    EXPECT_EQ(ChildRect(&splitter, frame->GetZoomButton(103).m_hWnd),
              CRect(h.right + hh, h.top, h.right + 2 * hh, h.bottom));
    // The combo boxes lie on the tool bar, filled by the lane: type and controller over the widened gap, grid and
    // track after Snap to Grid. Without a score the track box is empty; the controller box waits for Control.
    CToolBar& bar = frame->GetToolBar();
    CRect snap;
    // GetItemRect takes a position in the bar, not a command id; the item at position 6 is Snap to
    // Grid.
    bar.GetItemRect(6, &snap);
    for (UINT id : { 6021u, 6022u, 6023u, 6024u }) {
        CComboBox& combo = frame->GetCombo(id);
        ASSERT_NE(combo.m_hWnd, nullptr) << id;
        EXPECT_EQ(::GetParent(combo.m_hWnd), bar.m_hWnd) << id;
        // 6021 and 6024 have fixed lists of 5 and 11 entries that need no score. The other two are
        // empty at this point and have to be disabled too.
        const bool filled = id == 6021u || id == 6024u;
        EXPECT_EQ(combo.IsWindowEnabled() != FALSE, filled) << id;
        EXPECT_EQ(combo.GetCount(), id == 6021u ? 5 : id == 6024u ? 11 : 0) << id;
    }
    EXPECT_LT(ChildRect(&bar, frame->GetCombo(6022).m_hWnd).right, snap.left) << "type and controller before Snap";
    EXPECT_GT(ChildRect(&bar, frame->GetCombo(6024).m_hWnd).left, snap.right);
    EXPECT_GT(ChildRect(&bar, frame->GetCombo(6023).m_hWnd).left,
              ChildRect(&bar, frame->GetCombo(6024).m_hWnd).right);
    // The bar is long enough to show every box: it is as long as its items.
    CRect barClient;
    bar.GetClientRect(&barClient);
    EXPECT_LE(ChildRect(&bar, frame->GetCombo(6023).m_hWnd).right, barClient.right);
}

TEST_F(GraphicWindow, ResizingChangesOnlyTheNoteRowAndATooSmallFrameHidesTheZoomButtons)
{
    const int laneBefore = PaneRect(frame->GetPane(2, 1)).Height();
    const int notesBefore = PaneRect(notes).Height();
    CRect r;
    frame->GetWindowRect(&r);
    main->ScreenToClient(&r);
    // The 60 added pixels must all go to the note row, while the lane in row 2 keeps its height.
    frame->MoveWindow(r.left, r.top, r.Width(), r.Height() + 60);
    frame->GetSplitter().RecalcLayout();
    EXPECT_EQ(PaneRect(frame->GetPane(2, 1)).Height(), laneBefore);
    EXPECT_EQ(PaneRect(notes).Height(), notesBefore + 60);
    // Too narrow for two squares beside the column's bar and too low for two under the row's bar.
    frame->MoveWindow(r.left, r.top, 120, 130);
    frame->GetSplitter().RecalcLayout();
    // The buttons are checked by place and not by visibility: the layout puts them wholly to the
    // left of and above the splitter's client area.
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
    // The pitch half a pane below the top row. With rows 12 pixels high and half = 150 that is 12
    // rows, so a top of 90 gives 78. The division drops the remainder, which is why the check
    // below allows a difference of 1.
    const auto centre = [&] { return notes->GetTopPitch() - half / notes->RowsToPixels(1); };
    const int c = centre();
    // A larger divisor makes lower rows. Zooming out goes from the starting 2 through these
    // values, and the loop further down takes the same way back.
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
    // The key press has to run before the direct call to OnRowZoomOut, so that Shift is down while
    // the handler works. One call then goes from 2 to 12, and one from 12 back to 2.
    ScriptedInput().KeyDown(VK_SHIFT).Run();
    frame->OnRowZoomOut();
    EXPECT_EQ(frame->GetRowDivisor(), 12);
    frame->OnRowZoomIn();
    ScriptedInput().KeyUp(VK_SHIFT).Run();
    EXPECT_EQ(frame->GetRowDivisor(), 2);
    // Keeping the centre would push the top up here. With 75 pixels to the centre, going from
    // 15-pixel to 3-pixel rows would move the top from 127 to 122 + 25 = 147, so it has to stop at
    // 127.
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
        // Sends the idle update directly, so that the enabled state is fresh without an idle loop.
        // 101 starts greyed because the divisor is already 2, the zoomed-in end.
        frame->GetZoomButton(c.id).SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        EXPECT_EQ(frame->GetZoomButton(c.id).IsWindowEnabled() != FALSE, c.enabled) << c.id;
    }
    // A press of 103 (each press and repeat step is notification 2) zooms the column in: the notes are drawn again.
    CChkBit& zoomIn = frame->GetZoomButton(103);
    // Clears what is still waiting to be painted, so that the update region found below can only
    // come from the zoom.
    notes->ValidateRect(nullptr);
    // The high word of wParam is the notification. If both kPressed and kClicked acted, one push
    // of the button would zoom twice.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(103, CChkBit::kClicked), reinterpret_cast<LPARAM>(zoomIn.m_hWnd));
    EXPECT_EQ(ruler->GetPixelsPerQuarter(), 10) << "the click after a press changes nothing";
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(103, CChkBit::kPressed), reinterpret_cast<LPARAM>(zoomIn.m_hWnd));
    EXPECT_EQ(ruler->GetPixelsPerQuarter(), 13);
    RECT update {};
    EXPECT_TRUE(notes->GetUpdateRect(&update)) << "the note pane repaints at the new scale";
    // Puts both scales at their zoomed-out ends, divisor 12 and 1 pixel a quarter, which must grey
    // the two zoom-out buttons 102 and 104.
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
    // The keys are tried with Shift for some tools and without it for others, as the same letter
    // has to work either way.
    for (const auto& c : cases) {
        if (c.shift)
            ScriptedInput().KeyDown(VK_SHIFT).Run();
        MSG msg {};
        msg.hwnd = notes->m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = static_cast<WPARAM>(c.key);
        // TRUE means the frame took the key as a shortcut. The pump after it lets the command run
        // before the tool is read.
        EXPECT_TRUE(frame->PreTranslateMessage(&msg)) << c.key;
        wintest::PumpPending();
        if (c.shift)
            ScriptedInput().KeyUp(VK_SHIFT).Run();
        EXPECT_EQ(notes->GetToolCommand(), c.tool) << static_cast<char>(c.key);
        bar.OnUpdateCmdUI(frame, FALSE);
        // Goes through all five tool buttons, so that an old tool whose button stayed down would
        // be found as well.
        for (UINT id = 33192; id <= 33196; ++id)
            EXPECT_EQ(bar.SendMessage(TB_ISBUTTONCHECKED, id, 0) != 0, id == c.tool) << id;
    }
    // N toggles Snap to Grid in the ruler.
    MSG msg {};
    msg.hwnd = notes->m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = 'N';
    // Snapping has to be off before this key for a toggle to leave it on.
    EXPECT_TRUE(frame->PreTranslateMessage(&msg));
    wintest::PumpPending();
    EXPECT_TRUE(ruler->IsSnapOn());
}

TEST_F(GraphicWindow, CaptionFollowsTheScoreAndCloseOnlyHides)
{
    EXPECT_EQ(std::string(Caption()), "Graphic : ");
    MakeDocument();
    doc->SetModifiedFlag(TRUE);
    // Given again after the modified flag is set, so that the caption is made anew while the
    // document counts as changed.
    window.SetDocument(doc.get());
    EXPECT_EQ(std::string(Caption()), "Graphic : Sonata.brv") << "no modified mark";
    EXPECT_EQ(notes->GetOwner(), doc.get());
    EXPECT_EQ(keys->GetOwner(), doc.get());
    EXPECT_EQ(ruler->GetOwner(), doc.get());
    EXPECT_TRUE(window.IsVisible());
    EXPECT_EQ(main->MDIGetActive(), frame);
    // A scale other than the starting 10, so that panes made anew by Show would be noticed.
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
    // -7 is no time in the score. It is overwritten as soon as a hint reaches the pane, so finding
    // it unchanged proves that the idle pass sent none.
    notes->SetTimeMarker(-7);
    window.OnIdle();
    EXPECT_EQ(notes->GetMarker(), -7) << "time 0 and track 0 are what the window last heard";
    // The marker is the measure's start plus the time in it: measure 1 starts at 1920, so 480
    // there gives 2400, in the ruler as in the note pane.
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
    // Lets the painting left over from opening the score finish before any update region is looked
    // at.
    wintest::PumpPending();
    for (CWnd* pane : { static_cast<CWnd*>(notes), frame->GetPane(2, 1) }) {
        // Emptied once for both hints: the first must leave the region empty, so whatever is there
        // after the second came from 4332.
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
    // Channel 0 leaves the low bits of the status byte clear, so the expected bytes are plain 0x90
    // and 0x80.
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
    // Row scale and top pitch are fixed in both panes, because KeyY works out the pointer's place
    // from them.
    frame->SetRowScale(2);
    notes->SetTopPitch(66);
    keys->SetTopPitch(66);
    wintest::PumpPending();
    // Four steps over four rows touch every key from 60 to 64. 61 and 63 sound although no note
    // has them. The chord's 59 stays unselected, which shows that the choice is made by head and
    // not by item.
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
    // Dragged downwards without a modifier: the four heads chosen before are dropped, and the
    // range counts from either end.
    ScriptedInput().Drag(keys->m_hWnd, POINT { 5, KeyY(65) }, POINT { 5, KeyY(64) }, 2).Run();
    EXPECT_EQ(SelectedPitches(), (std::vector<int> { 64, 65 }));
    // The first Ctrl drag finds 64 and 65 selected and swaps them for 59, 60 and 62; the second
    // swaps them back. Three steps from 59 to 65 skip every other row, yet the heads in the
    // skipped rows are turned over too.
    for (const std::vector<int>& after : { std::vector<int> { 59, 60, 62 }, std::vector<int> { 64, 65 } }) {
        ScriptedInput().KeyDown(VK_CONTROL).Drag(keys->m_hWnd, POINT { 5, KeyY(59) }, POINT { 5, KeyY(65) }, 3)
            .KeyUp(VK_CONTROL).Run();
        EXPECT_EQ(SelectedPitches(), after);
    }
}

TEST_F(GraphicWindow, HeldBelowTheKeyboardTheRowScrollsOnePitchEachHundredMilliseconds)
{
    MakeDocument();
    frame->SetRowScale(2);
    wintest::PumpPending();
    CRect client;
    keys->GetClientRect(&client);
    struct Case {
        std::vector<DWORD> waits; // while held below the pane, before the release
        int rows;                 // scrolled: one at once, then one per 100 ms
    } cases[] = { { {}, 1 }, { { 100, 100, 100 }, 4 }, { { 50, 50, 50 }, 2 }, { { 99 }, 1 } };
    // Leaving the pane scrolls one row at once, then one for each full 100 ms: three waits of 50
    // make 150 ms and so 2 rows, while 99 ms adds nothing to the first.
    for (const Case& c : cases) {
        notes->SetTopPitch(90);
        keys->SetTopPitch(90);
        ScriptedInput().MoveTo(keys->m_hWnd, 5, KeyY(80)).Press().MoveTo(keys->m_hWnd, 5, client.bottom + 10);
        for (DWORD ms : c.waits)
            ScriptedInput().Wait(ms);
        // The waits after the release would scroll two more rows if the timer still ran.
        ScriptedInput().Release().Wait(100).Wait(100).Run();
        EXPECT_EQ(keys->GetTopPitch(), 90 - c.rows) << c.waits.size() << " waits";
        EXPECT_EQ(notes->GetTopPitch(), keys->GetTopPitch()) << "the note view scrolls with the keyboard";
        EXPECT_FALSE(keys->IsDragging());
    }
}

TEST_F(GraphicWindow, ADragInTheNumberBandSelectsTheCursorTracksHeadsAndDataOfTheSpanAndAClickNothing)
{
    MakeDocument();
    // Track 0: notes at 0, 480 and 960 and a controller at 480 in the first measure, a note at 1920 + 480; track
    // 1: a note at 480.
    fixture::AddTrackItems(*doc->GetScore(), 0, 0,
                           { Note({ .type = kRawNoteItem, .heads = { { .key = 60, .playLength = 240 } } }),
                             Note({ .type = kRawNoteItem, .time = 480, .heads = { { .key = 62, .playLength = 240 } } }),
                             fixture::Item({ .type = kControllerItem, .time = 480 }),
                             Note({ .type = kRawNoteItem, .time = 960, .heads = { { .key = 64, .playLength = 240 } } }) });
    fixture::AddTrackItems(*doc->GetScore(), 0, 1,
                           { Note({ .type = kRawNoteItem, .time = 480, .heads = { { .key = 65, .playLength = 240 } } }) });
    fixture::AddTrackItems(*doc->GetScore(), 1, 0,
                           { Note({ .type = kRawNoteItem, .time = 480, .heads = { { .key = 67, .playLength = 240 } } }) });
    // 40 pixels a quarter: 12 ticks a pixel; snapped to the 120-tick grid.
    ruler->SetPixelsPerQuarter(40);
    ruler->SetSnap(true);
    wintest::PumpPending();
    // The middle of the second text line, where the number band lies. A y of 2 falls in the band
    // above it.
    const int band = PianoRollLineHeight() + PianoRollLineHeight() / 2;
    struct Case {
        const char* name;
        int track;
        int from, to; // x in the ruler
        std::vector<std::string> selected;
    } cases[] = {
        { "456..996 snaps to 480..960: the end is left out", 0, 38, 83, { "t0 62@480", "t0 data@480" } },
        { "dragged leftwards", 0, 83, 38, { "t0 62@480", "t0 data@480" } },
        { "across the measure line", 0, 75, 210, { "t0 64@960", "t0 65@2400" } },
        { "the cursor's track only", 1, 0, 83, { "t1 67@480" } },
        { "a click", 0, 40, 40, {} },
        { "a click in the top band", 0, 40, 40, { "t0 62@480", "t0 data@480" } },
    };
    // At 12 ticks a pixel, x = 38 is 456 and snaps to 480, and x = 83 is 996 and snaps to 960. The
    // span includes its start but not its end, so the note at 480 is in and the one at 960 is out.
    // x = 210 is 2520, which is on the grid already and takes in the note at 2400.
    for (const Case& c : cases) {
        // Start from a drag that selected something, so that a click is seen to clear it.
        doc->GetCursor().track = 0;
        ScriptedInput().Wait(1000).Drag(ruler->m_hWnd, POINT { 38, band }, POINT { 83, band }, 2).Run();
        ASSERT_EQ(Selected(), (std::vector<std::string> { "t0 62@480", "t0 data@480" }));
        // Set after the first drag, which has to run on track 0 to give the same starting
        // selection in every case.
        doc->GetCursor().track = static_cast<int16_t>(c.track);
        const int y = std::string(c.name) == "a click in the top band" ? 2 : band;
        // Time passes first: two presses close together would make a double click.
        ScriptedInput().Wait(1000).Drag(ruler->m_hWnd, POINT { c.from, y }, POINT { c.to, y }, 3).Run();
        EXPECT_EQ(Selected(), c.selected) << c.name;
        EXPECT_FALSE(ruler->IsSelectingSpan()) << c.name;
        EXPECT_NE(CWnd::GetCapture(), ruler) << c.name;
    }
}

TEST_F(GraphicWindow, HeldRightOfTheRulerTheColumnScrollsAQuarterAtATimeAndTheSpanGrows)
{
    MakeDocument(8);
    fixture::AddTrackItems(*doc->GetScore(), 0, 0,
                           { Note({ .type = kRawNoteItem, .time = 480, .heads = { { .key = 62, .playLength = 240 } } }) });
    fixture::AddTrackItems(*doc->GetScore(), 0, 3,
                           { Note({ .type = kRawNoteItem, .heads = { { .key = 64, .playLength = 240 } } }) });
    ruler->SetPixelsPerQuarter(100);
    wintest::PumpPending();
    CRect client;
    ruler->GetClientRect(&client);
    const int band = PianoRollLineHeight() + PianoRollLineHeight() / 2;
    const int32_t width = ruler->PixelsToTicks(client.Width());
    // Held right of the pane long enough to bring measure 4 (5760) into the span, from 480.
    ASSERT_LT(width, 5760);
    // The division drops a remainder, which the first extra step makes up for; the second carries
    // the end past 5760, as the span leaves its end out. With a width of 2400, 3360 / 480 + 2 = 9
    // steps bring the right edge to 4320 + 2400 = 6720.
    const int steps = (5760 - width) / 480 + 2;
    ScriptedInput().MoveTo(ruler->m_hWnd, ruler->TicksToPixels(480), band).Press().MoveTo(ruler->m_hWnd, client.right + 20, band);
    // Counts from 1 because leaving the pane has already scrolled the first quarter.
    for (int i = 1; i < steps; ++i)
        ScriptedInput().Wait(100);
    ScriptedInput().Release().Run();
    EXPECT_EQ(ruler->GetOrigin(), steps * 480);
    EXPECT_EQ(notes->GetOrigin(), ruler->GetOrigin()) << "the column scrolls together";
    EXPECT_EQ(Selected(), (std::vector<std::string> { "t0 62@480", "t0 64@5760" })) << "the anchor kept its time";
}

TEST_F(GraphicWindow, TheNoteViewScrollsByItsTable)
{
    MakeDocument(4);
    frame->SetRowScale(2);
    wintest::PumpPending();
    CRect client;
    notes->GetClientRect(&client);
    const int rows = notes->PixelsToRows(client.Height());
    const int32_t page = notes->PixelsToTicks(client.Width());
    ASSERT_GT(page, 960);
    ASSERT_LT(rows, 127);
    // A scroll code for one direction carries 0xFF in the other byte, which leaves that direction
    // alone: the low byte is time and the high byte pitch.
    const auto time = [](UINT code) { return MAKEWORD(static_cast<BYTE>(code), 0xFF); };
    const auto pitch = [](UINT code) { return MAKEWORD(0xFF, static_cast<BYTE>(code)); };
    struct Case {
        const char* name;
        int32_t origin;
        int top;
        UINT code;
        UINT pos;
        int32_t origin2;
        int top2;
        bool changed;
    } cases[] = {
        { "line left at 479", 479, 100, time(SB_LINELEFT), 0, 479, 100, false },
        { "line left at 960", 960, 100, time(SB_LINELEFT), 0, 480, 100, true },
        { "line right has no end", 100000, 100, time(SB_LINERIGHT), 0, 100480, 100, true },
        { "page left with less than a page to go", page - 1, 100, time(SB_PAGELEFT), 0, 0, 100, true },
        { "page left", page + 7, 100, time(SB_PAGELEFT), 0, 7, 100, true },
        { "time thumb in quarters", 0, 100, time(SB_THUMBTRACK), 5, 2400, 100, true },
        { "right end: the score's length", 0, 100, time(SB_RIGHT), 0, 4 * 1920, 100, true },
        { "left end", 960, 100, time(SB_LEFT), 0, 0, 100, true },
        { "line up at 127", 0, 127, pitch(SB_LINEUP), 0, 0, 127, false },
        { "line down stops at the rows that fit", 0, rows, pitch(SB_LINEDOWN), 0, 0, rows, false },
        { "line down", 0, rows + 1, pitch(SB_LINEDOWN), 0, 0, rows, true },
        { "page up near the top", 0, 127 - rows + 1, pitch(SB_PAGEUP), 0, 0, 127, true },
        { "page down near the bottom", 0, 2 * rows - 1, pitch(SB_PAGEDOWN), 0, 0, rows, true },
        { "home", 0, 60, pitch(SB_TOP), 0, 0, 127, true },
        { "end", 0, 100, pitch(SB_BOTTOM), 0, 0, rows, true },
        { "pitch thumb", 0, 100, pitch(SB_THUMBTRACK), static_cast<UINT>(rows + 10), 0, 117, true },
        { "a thumb always counts as a change", 0, 127, pitch(SB_THUMBTRACK), static_cast<UINT>(rows), 0, 127, true },
        { "a thumb past the range", 0, 100, pitch(SB_THUMBTRACK), 1000, 0, 127, true },
    };
    // The top pitch runs from rows, where pitch 0 is about to leave the bottom, up to 127. Paging
    // stops at those ends: from 2 * rows - 1 a page down would give rows - 1 and is held at rows.
    // The pitch thumb counts the other way round, top = 127 + rows - position, so rows + 10 gives
    // 117.
    for (const Case& c : cases) {
        notes->SetOrigin(c.origin);
        notes->SetTopPitch(c.top);
        // With FALSE as the last argument OnScroll answers whether it would scroll and leaves the
        // pane where it is. Both calls have to give the same answer.
        EXPECT_EQ(notes->OnScroll(c.code, c.pos, FALSE) != FALSE, c.changed) << c.name << ": asked only";
        EXPECT_EQ(notes->GetOrigin(), c.origin) << c.name << ": asked only";
        EXPECT_EQ(notes->OnScroll(c.code, c.pos, TRUE) != FALSE, c.changed) << c.name;
        EXPECT_EQ(notes->GetOrigin(), c.origin2) << c.name;
        EXPECT_EQ(notes->GetTopPitch(), c.top2) << c.name;
    }
    // The row's bar: top pitch 127 at its minimum, min(127, rows).
    HWND bar = ::GetDlgItem(frame->GetSplitter().m_hWnd, 0xEA11);
    ASSERT_NE(bar, nullptr);
    notes->SetTopPitch(127);
    notes->UpdateVScrollBar();
    int low = 0, high = 0;
    ::GetScrollRange(bar, SB_CTL, &low, &high);
    EXPECT_EQ(low, rows);
    EXPECT_EQ(high, 127);
    // The bar grows downwards while pitch grows upwards, so the highest top pitch belongs to the
    // lowest position.
    EXPECT_EQ(::GetScrollPos(bar, SB_CTL), rows);
    EXPECT_TRUE(::IsWindowEnabled(bar));
}

TEST_F(GraphicWindow, WhenEveryPitchFitsTheRowBarIsOffAndEndKeepsTheTopRowAt127InBothPanes)
{
    MakeDocument();
    CRect r;
    main->GetClientRect(&r);
    frame->MoveWindow(0, 0, 700, r.Height());
    // Divisor 12 gives the lowest rows, which together with the full height of the main window
    // fits more rows than there are pitches.
    frame->SetRowScale(12);
    wintest::PumpPending();
    CRect client;
    notes->GetClientRect(&client);
    ASSERT_GT(notes->PixelsToRows(client.Height()), 128) << "more rows than pitches";
    HWND bar = ::GetDlgItem(frame->GetSplitter().m_hWnd, 0xEA11);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(::IsWindowEnabled(bar));
    // All three keys scroll down and would lower the top row. The lowest top allowed is the number
    // of rows that fit, held to 127, so nothing is left to scroll.
    for (UINT key : { VK_END, VK_NEXT, VK_DOWN }) {
        notes->SetTopPitch(127);
        keys->SetTopPitch(127);
        notes->SendMessage(WM_KEYDOWN, key, 0);
        EXPECT_EQ(notes->GetTopPitch(), 127) << key;
        EXPECT_EQ(keys->GetTopPitch(), 127) << key << ": the keyboard in step";
    }
}

TEST_F(GraphicWindow, AResizeRefreshesTheColumnAndRowBarsAndTheRulersRowBarStaysOff)
{
    MakeDocument();
    CSplitterWndEx& splitter = frame->GetSplitter();
    HWND rulerRow = ::GetDlgItem(splitter.m_hWnd, 0xEA10);
    HWND column = ::GetDlgItem(splitter.m_hWnd, 0xEA01);
    HWND noteRow = ::GetDlgItem(splitter.m_hWnd, 0xEA11);
    ASSERT_NE(rulerRow, nullptr);
    ASSERT_NE(column, nullptr);
    ASSERT_NE(noteRow, nullptr);
    CRect r;
    main->GetClientRect(&r);
    frame->SetRowScale(2);
    // Each size: the column's range is the score plus one pane width in quarters; the note row's bar is on
    // exactly when some pitches do not fit. No scroll or zoom in between: the resize alone must set them.
    for (const int width : { 700, 400, 900 }) {
        for (const int height : { 300, r.Height() }) {
            frame->MoveWindow(0, 0, width, height);
            wintest::PumpPending();
            const CTimeRulerView* ruler = frame->GetTimeRuler();
            CRect client;
            ruler->GetClientRect(&client);
            // Starts at -1, so that a range that was not read cannot pass for a lower end of 0.
            int low = -1, high = -1;
            ::GetScrollRange(column, SB_CTL, &low, &high);
            EXPECT_EQ(low, 0) << width;
            // Four measures are 7680 / 480 = 16 quarters; a pane that shows 2500 ticks adds 5,
            // making 21. The two divisions round down separately, and joining them could come out
            // one higher.
            EXPECT_EQ(high, doc->GetScoreLength() / 480 + ruler->PixelsToTicks(client.Width()) / 480) << width;
            notes->GetClientRect(&client);
            const int rows = std::min(127, notes->PixelsToRows(client.Height()));
            ::GetScrollRange(noteRow, SB_CTL, &low, &high);
            EXPECT_EQ(low, rows) << width << "x" << height;
            // With rows at 127 the range would run from 127 to 127, so the bar has nothing to
            // scroll and is switched off.
            EXPECT_EQ(::IsWindowEnabled(noteRow) != FALSE, rows != 127) << width << "x" << height;
            EXPECT_FALSE(::IsWindowEnabled(rulerRow)) << width << "x" << height;
            ::GetScrollRange(rulerRow, SB_CTL, &low, &high);
            EXPECT_EQ(high, 0);
        }
    }
}

TEST_F(GraphicWindow, TheCaptionAndTrackBoxFollowARenameAnInsertedTrackAndANewTitleAtIdle)
{
    MakeDocument();
    window.OnIdle();
    CComboBox& tracks = frame->GetCombo(6023);
    // Reads the box anew at every call, so the lists before and after the change can be compared.
    auto entries = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < tracks.GetCount(); ++i) {
            CString text;
            tracks.GetLBText(i, text);
            out.emplace_back(static_cast<const char*>(text));
        }
        return out;
    };
    const std::vector<std::string> first = entries();
    ASSERT_EQ(first.size(), 2u);
    // Renaming, inserting and retitling go straight to the score and the document without a hint
    // to the window, so the idle pass has to find the changes itself.
    doc->GetScore()->GetTrack(1)->SetName("Viola");
    ASSERT_TRUE(doc->GetScore()->InsertTracks(0, 0));
    const int count = doc->GetScore()->GetTrackCount();
    ASSERT_GT(count, 2);
    doc->SetTitle("Sonata in G.brv");
    EXPECT_EQ(std::string(Caption()), "Graphic : Sonata.brv") << "nothing before the idle pass";
    window.OnIdle();
    EXPECT_EQ(std::string(Caption()), "Graphic : Sonata in G.brv");
    const std::vector<std::string> now = entries();
    ASSERT_EQ(static_cast<int>(now.size()), count);
    // Viola was the second of two tracks and is the last of the longer list, so this entry shows
    // the new name and its new place together.
    EXPECT_EQ(now.back(), "Viola");
    EXPECT_EQ(tracks.GetCurSel(), doc->GetCursor().track);
}
