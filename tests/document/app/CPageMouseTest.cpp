// The page pane's mouse on a real score window: the cursor and the note-entry marker over a staff, the hit
// results kept when the first bar-part test finds nothing, clicks through a recording factory (an activation
// click, a click while playing, the tools' objects), the hand scroll with Shift+Alt, and the right-click menu.
#include "tests/app/ScoreWindowSupport.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "edit/CTrackDlg.h"
#include "foundation/CurrentTool.h"
#include "foundation/ModifierKeys.h"
#include "items/ItemShared.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/mem/GlobalMemory.h"
#include "platform/win/Input.h"
#include "platform/win/ScriptedInput.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/TransportState.h"
#include "tests/support/RecordingToolFactory.h"

using namespace scorewin;

namespace {

// Clicks go to a recording factory, so a test can check which tool class a click asks for. Tool,
// modifier keys and transport state are shared by the whole program, so they are saved or reset
// around each test.
class PageMouse : public ScoreWindowTest {
protected:
    void SetUp() override
    {
        ScoreWindowTest::SetUp();
        m_tool = CurrentTool();
        m_keys = GetModifierKeys();
        // Set after the base class is ready; the tests that need real tool objects take it out
        // again.
        SetToolFactory(&factory);
    }
    void TearDown() override
    {
        // The factory is a member of the fixture, so the program must let go of it before the
        // fixture is destroyed.
        SetToolFactory(nullptr);
        CurrentTool() = m_tool;
        GetModifierKeys() = m_keys;
        SetTransportState(0);
        SetPopupMenuResponder(nullptr);
        ScoreWindowTest::TearDown();
    }
    // A two-track document of two pages; the first page's pane and the staves' places.
    CPagePane* OpenPane()
    {
        auto source = PagesDocument(2, 2);
        doc = Open(*source, 2, 100, 200, 200);
        pane = doc->GetView()->GetPagePane(0);
        doc->SetCursorBar(0, FALSE);
        doc->SetCurrentPane();
        // Paints at once, so snapshots and mouse tests start from a finished page with no paint
        // waiting.
        pane->UpdateWindow();
        CStaffArray* staves = doc->GetScore()->GetLine(0)->GetStaffArray();
        first = staves->GetStaff(0);
        second = staves->GetStaff(1);
        RECT client;
        pane->GetClientRect(&client);
        // The middle of the pane, used with a staff's reference height as a point clear of the
        // clef and the barline.
        midX = client.right / 2;
        return pane;
    }
    // Sets all three fields each time, so a cell or entry mode from an earlier step cannot stay
    // behind.
    void UseTool(uint16_t tool, int16_t cell = 0, int16_t entryMode = 0)
    {
        CurrentTool().tool = tool;
        CurrentTool().paletteCell = cell;
        CurrentTool().entryMode = entryMode;
    }
    int ShownCursor() { return CursorResourceId(GetCursor()); }

    RecordingToolFactory factory;
    CVesDoc* doc { nullptr };
    CPagePane* pane { nullptr };
    CStaff* first { nullptr };
    CStaff* second { nullptr };
    int midX { 0 };

private:
    CurrentToolRecord m_tool;
    ModifierKeys m_keys;
};

TEST_F(PageMouse, CursorFollowsToolAndPlaceOverTheStaff)
{
    OpenPane();
    const int ref = first->GetReferenceY();
    const int space = first->GetSpace();
    ASSERT_GT(space, 0);
    // Heights grow downward, so subtracting moves up. Four spaces either way leaves the staff.
    const int above = ref - 4 * space;
    const int below = ref + 4 * space;
    // The border between the staves is taken as halfway between their reference heights. With
    // references at 100 and 200 and a space of 5, the point at 120 is well before 150.
    ASSERT_LT(below, (ref + second->GetReferenceY()) / 2) << "the point is nearer the first staff";
    struct Row {
        const char* what;
        uint16_t tool;
        int16_t entryMode;
        bool shiftAlt;
        int y;
        int cursor;
    };
    // The notes tool shows a different cursor above, below and on the staff (508, 507, 501), and
    // on the staff it shares 501 with the clefs tool.
    const Row rows[] = {
        { "eraser", kToolEraser, 0, false, ref, 503 },
        { "scale", kToolScale, 0, false, ref, 504 },
        { "notes above the staff", kToolNotes, kEntryRest, false, above, 508 },
        { "notes below the staff", kToolNotes, kEntryRest, false, below, 507 },
        { "notes on the staff", kToolNotes, kEntryRest, false, ref, 501 },
        { "clefs on the staff", kToolClefs, 0, false, ref, 501 },
        { "selection tool with Shift+Alt", kToolSelect, 0, true, ref, 511 },
    };
    for (const Row& row : rows) {
        UseTool(row.tool, 0, row.entryMode);
        GetModifierKeys().shift = GetModifierKeys().alt = row.shiftAlt;
        pane->OnMouseOver(midX, row.y, 0);
        EXPECT_EQ(ShownCursor(), row.cursor) << row.what;
    }
    // The last row leaves Shift and Alt set, which would give the selection tool its scroll cursor
    // again.
    GetModifierKeys() = ModifierKeys {};
    UseTool(kToolSelect);
    pane->OnMouseOver(midX, ref, 0);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));

    // The eraser had cursor 503 at this same point in the first row, so the arrow here can only
    // come from the transport state.
    SetTransportState(1);
    UseTool(kToolEraser);
    pane->OnMouseOver(midX, ref, 0);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW)) << "while playing";
}

TEST_F(PageMouse, EntryMarkerOnlyWithTheNotesToolAndGoneWithoutATrace)
{
    OpenPane();
    // The page without a marker; later snapshots must equal it pixel for pixel once the marker is
    // gone.
    const std::vector<COLORREF> page = Snapshot(pane);
    const int above = first->GetReferenceY() - 5 * first->GetSpace();

    UseTool(kToolClefs);
    pane->OnMouseOver(midX, above, 0);
    // -1 means no marker is shown; otherwise the value is the index of the bar it stands in.
    EXPECT_EQ(pane->GetEntryMarkerBar(), -1);
    EXPECT_EQ(Snapshot(pane), page);

    UseTool(kToolNotes, 0, kEntryRest);
    pane->OnMouseOver(midX, above, 0);
    EXPECT_EQ(pane->GetEntryMarkerBar(), 0);
    const std::vector<COLORREF> marked = Snapshot(pane);
    EXPECT_NE(marked, page);
    // The same point again keeps the marker as it is.
    pane->OnMouseOver(midX, above, 0);
    EXPECT_EQ(Snapshot(pane), marked);
    // Another point moves it; another tool takes it away and leaves the page as it was.
    pane->OnMouseOver(midX + 20, above, 0);
    EXPECT_NE(Snapshot(pane), marked);
    UseTool(kToolSelect);
    pane->OnMouseOver(midX + 20, above, 0);
    EXPECT_EQ(pane->GetEntryMarkerBar(), -1);
    EXPECT_EQ(Snapshot(pane), page);

    // Quick entry over the staff shows the marker too; far from every staff nothing shows.
    UseTool(kToolNotes, 0, kToolNotes);
    pane->OnMouseOver(midX, first->GetReferenceY(), 0);
    EXPECT_EQ(pane->GetEntryMarkerBar(), 0);
    UseTool(kToolNotes, 0, kEntryRest);
    const int far = first->GetReferenceY() - 12 * first->GetSpace();
    // Twelve spaces up can fall above the pane: a reference of 50 and a space of 5 give -10. The
    // check is then skipped.
    if (far >= 0) {
        pane->OnMouseOver(midX, far, 0);
        EXPECT_EQ(pane->GetEntryMarkerBar(), -1);
        EXPECT_EQ(Snapshot(pane), page);
    }
}

TEST_F(PageMouse, ABarPartTestThatFindsNothingKeepsTheHitResults)
{
    OpenPane();
    UseTool(kToolSelect);
    // The hit state is shared, while the hover result belongs to the pane. These two values are
    // planted so that any overwriting shows.
    GetHitState().part = 77;
    GetHitState().tool = 905;
    pane->OnMouseOver(midX, first->GetReferenceY(), 0);
    EXPECT_EQ(pane->GetHoverHit().hoverKind, kHoverNothing);
    EXPECT_EQ(GetHitState().part, 77);
    EXPECT_EQ(GetHitState().tool, 905);
}

TEST_F(PageMouse, ClicksMakeTheToolsObjects)
{
    OpenPane();
    const int y = first->GetReferenceY();
    struct Row {
        uint16_t tool;
        int16_t cell;
        int16_t entryMode;
        std::vector<std::string> calls;
    };
    // The entry mode decides between CNoteTool and CQuickNote, and cell 8 of the barlines makes a
    // CDragEnding. The capture and selection tools make no object at this empty place.
    const std::vector<Row> rows = {
        { kToolClefs, 0, 0, { "CClefTool" } },
        { kToolNotes, 0, kEntryRest, { "CNoteTool" } },
        { kToolNotes, 0, kToolNotes, { "CQuickNote" } },
        { kToolBarlines, 8, 0, { "CDragEnding" } },
        { kToolCapture, 0, 0, {} },
        { kToolSelect, 0, 0, {} },
    };
    for (const Row& row : rows) {
        factory.calls.clear();
        UseTool(row.tool, row.cell, row.entryMode);
        // The click acts on what the mouse found, so the mouse is moved over the point first, as
        // it would be in use.
        pane->OnMouseOver(midX, y, 0);
        pane->OnClick(midX, y, 0);
        std::vector<std::string> names;
        for (const auto& call : factory.calls)
            names.push_back(call.className);
        // Comparing whole lists also catches an object made twice or one too many.
        EXPECT_EQ(names, row.calls) << row.tool;
        EXPECT_EQ(CurrentTool().tool, row.tool) << "the tool stays";
        EXPECT_EQ(doc->GetCurrentPane(), pane);
    }
}

TEST_F(PageMouse, TheEraserOnABarlineWithARepeatErasesTheRepeat)
{
    OpenPane();
    CBar* bar = doc->GetScore()->GetBar(0);
    ASSERT_TRUE(bar->AddRepeat());
    // The repeat was added after the layout, so the score is linked again before the barline's
    // place is read.
    doc->GetScore()->Relink();
    UseTool(kToolEraser);
    const int x = bar->GetRight();
    const int y = first->GetReferenceY();
    pane->OnMouseOver(x, y, 0);
    ASSERT_EQ(pane->GetHoverHit().hoverKind, kHoverBarPart);
    // A hit item left from before is not what the eraser is over.
    GetHitState().item = bar->GetFirstItem();
    pane->OnClick(x, y, 0);
    // The repeat is kept in the upper four bits: 0x21 would give 2, and 0 means there is none.
    EXPECT_EQ(bar->GetBarlines() >> 4, 0);
    // A single history entry means one undo brings the repeat back.
    EXPECT_EQ(doc->GetHistory().GetCount(), 1);
    // The planted item belongs to this document, so the shared state must not keep pointing at it.
    GetHitState() = HitState {};
}

TEST_F(PageMouse, WhilePlayingAClickOnlyMovesTheCursorStaff)
{
    OpenPane();
    UseTool(kToolClefs);
    // The mouse finds its place while stopped; playing starts between the move and the click.
    pane->OnMouseOver(midX, second->GetReferenceY(), 0);
    SetTransportState(1);
    const CScoreCursor before = doc->GetCursor();
    pane->OnClick(midX, second->GetReferenceY(), 0);
    EXPECT_TRUE(factory.calls.empty());
    EXPECT_EQ(doc->GetCursor().staff, 1);
    // Only the staff changes; the bar stays where it was.
    EXPECT_EQ(doc->GetCursor().bar, before.bar);

    SetTransportState(2);
    // Aimed at the first staff, so a cursor still on staff 1 shows that the click moved nothing.
    pane->OnClick(midX, first->GetReferenceY(), 0);
    EXPECT_EQ(doc->GetCursor().staff, 1) << "recording moves nothing";
    EXPECT_TRUE(factory.calls.empty());
}

TEST_F(PageMouse, AClickTellsTheStepInputWhereTheCursorWentButNotWhilePlaying)
{
    OpenPane();
    std::vector<int> hints;
    // Hints for other tool windows are left out, so the list holds only what the Step Input window
    // is told.
    CVesDoc::SetToolWindowNotifier([&hints](int kind, int hint) {
        if (kind == CVesDoc::kStepInputWindow)
            hints.push_back(hint);
    });
    UseTool(kToolSelect);
    const int y = second->GetReferenceY();
    pane->OnMouseOver(midX, y, 0);
    pane->OnClick(midX, y, 0);
    // One click gives exactly one hint.
    EXPECT_EQ(hints, std::vector<int> { CVesDoc::kHintCursorPlaced });
    EXPECT_EQ(doc->GetCursor().staff, 1) << "the hint follows the cursor's placing";
    hints.clear();
    SetTransportState(1);
    pane->OnClick(midX, first->GetReferenceY(), 0);
    EXPECT_TRUE(hints.empty());
    // The notifier refers to the local list and must go before that list does.
    CVesDoc::SetToolWindowNotifier({});
}

TEST_F(PageMouse, AnActivationClickIsSwallowedExceptWithTheSelectionTool)
{
    auto other = PagesDocument(1);
    CVesDoc* b = Open(*other, 2, 100, 200, 200);
    OpenPane();
    // The two frames stand side by side, 0 to 300 and 400 to 700, so the scripted click cannot
    // land on the other document.
    doc->GetFrame()->MoveWindow(0, 0, 300, 300);
    b->GetFrame()->MoveWindow(400, 0, 300, 300);
    // Brings the other document to the front and then clicks into this one, so the frame becomes
    // active by a real click and sets its flag. The ASSERT inside leaves only the lambda, not the
    // test.
    auto activateByClick = [&] {
        main->MDIActivate(b->GetFrame());
        ScriptedInput().Click(doc->GetView()->m_hWnd, 3, 3).Run();
        apptest::Pump();
        ASSERT_TRUE(doc->GetFrame()->WasActivatedByClick());
    };
    const int y = first->GetReferenceY();

    activateByClick();
    // Drops anything recorded by the activating click itself, so only the direct clicks below
    // count.
    factory.calls.clear();
    UseTool(kToolClefs);
    pane->OnMouseOver(midX, y, 0);
    // This click uses up the flag and does nothing else, which is why the same click works the
    // second time.
    pane->OnClick(midX, y, 0);
    EXPECT_TRUE(factory.calls.empty()) << "swallowed";
    EXPECT_FALSE(doc->GetFrame()->WasActivatedByClick());
    pane->OnClick(midX, y, 0);
    EXPECT_EQ(factory.calls.size(), 1u) << "the next click works";

    activateByClick();
    // With no current pane beforehand, finding it set afterwards shows that the click was carried
    // out.
    doc->SetCurrentPanePointer(nullptr);
    UseTool(kToolSelect);
    pane->OnClick(midX, y, 0);
    EXPECT_EQ(doc->GetCurrentPane(), pane) << "the selection tool's click goes on";
    EXPECT_FALSE(doc->GetFrame()->WasActivatedByClick());
}

TEST_F(PageMouse, ShiftAltDragOverNothingScrollsByTheNegatedMovement)
{
    auto source = PagesDocument(6);
    doc = Open(*source, 2, 200, 200, 200);
    SizeView(doc, 300, 300);
    CVesView* view = doc->GetView();
    // Starts away from the top left corner, so the view has room to go back by 30 and 50.
    view->ScrollToPosition(POINT { 100, 300 });
    // Read back rather than assumed, since the view may limit the position it was asked for.
    const CPoint start = view->GetScrollPosition();
    pane = doc->GetCurrentPane() != nullptr ? doc->GetCurrentPane() : view->GetPagePane(0);
    UseTool(kToolClefs);
    // Driven in the view's coordinates: the pane under the mouse moves as the view scrolls.
    POINT from { 100, 100 };
    // Makes sure the press will land on the page pane and not on the space around it.
    ASSERT_EQ(WindowFromPoint([&] {
                  POINT screen = from;
                  view->ClientToScreen(&screen);
                  return screen;
              }()),
              pane->m_hWnd);
    // The keys are pressed through scripted input here, not set in the modifier record, so the
    // whole path of a real drag is used.
    ScriptedInput().KeyDown(VK_SHIFT).KeyDown(VK_MENU).Run();
    apptest::Pump();
    ScriptedInput().Drag(view->m_hWnd, from, POINT { from.x + 30, from.y + 50 }).Run();
    apptest::Pump();
    ScriptedInput().KeyUp(VK_MENU).KeyUp(VK_SHIFT).Run();
    apptest::Pump();
    const CPoint end = view->GetScrollPosition();
    // The page follows the hand: moving the mouse right and down lowers the scroll position. From
    // (100, 300) a drag by (30, 50) ends at (70, 250).
    EXPECT_EQ(end.x, start.x - 30);
    EXPECT_EQ(end.y, start.y - 50);
    // Even with the clefs tool chosen, a Shift+Alt drag makes no tool object.
    EXPECT_TRUE(factory.calls.empty());
}

TEST_F(PageMouse, AShiftAltDragThatHasAllComeBeforeItIsLookedAtScrollsTheWholeWay)
{
    // A busy program: the press, the moves and the release are all waiting when the press is handled, and the
    // pointer already stands where the drag ended.
    auto source = PagesDocument(6);
    doc = Open(*source, 2, 200, 200, 200);
    SizeView(doc, 300, 300);
    CVesView* view = doc->GetView();
    view->ScrollToPosition(POINT { 100, 300 });
    const CPoint start = view->GetScrollPosition();
    UseTool(kToolClefs);
    ScriptedInput().KeyDown(VK_SHIFT).KeyDown(VK_MENU).Run();
    apptest::Pump();
    ScriptedInput().Drag(view->m_hWnd, POINT { 100, 100 }, POINT { 130, 150 });
    // Plays every step without handling messages in between, so the press is first seen when the
    // release is already waiting. Pump below then handles them all.
    while (ScriptedInput().RunStep()) {
    }
    apptest::Pump();
    ScriptedInput().KeyUp(VK_MENU).KeyUp(VK_SHIFT).Run();
    apptest::Pump();
    const CPoint end = view->GetScrollPosition();
    // The distance is the same as for a drag handled step by step, although the pointer no longer
    // stands where the press was.
    EXPECT_EQ(end.x, start.x - 30);
    EXPECT_EQ(end.y, start.y - 50);
    EXPECT_EQ(GetCapture(), nullptr) << "the view gave the capture back";
}

TEST_F(PageMouse, CursorResetsForgetWhatTheMouseFound)
{
    OpenPane();
    UseTool(kToolSelect);
    const int x = doc->GetScore()->GetBar(0)->GetRight();
    const int y = first->GetReferenceY();
    // Both commands forget the hover, but 4307 leaves the time marker on and 4315 turns it off.
    for (UINT id : { 4307u, 4315u }) {
        pane->OnMouseOver(x, y, 0);
        ASSERT_NE(pane->GetHoverHit().hoverKind, kHoverNothing) << "the barline of the first measure";
        // Turned on before each command, so the state afterwards tells the two apart.
        doc->SetTimeMarkerEnabled(true);
        doc->DoCommand(id);
        EXPECT_EQ(pane->GetHoverHit().hoverKind, kHoverNothing) << id;
        EXPECT_EQ(pane->GetHover().barObject, nullptr) << id;
        EXPECT_EQ(doc->IsTimeMarkerEnabled(), id == 4307u) << id;
    }
}

TEST_F(PageMouse, APressWithNoMoveSinceWhatTheMouseFoundWasForgottenLooksAgain)
{
    // The pointer rests where it was: a cursor reset, or a click with another tool there, forgets what lay under
    // it, and the selection tool's press that follows without a move must still take the barline it presses on.
    OpenPane();
    const int x = doc->GetScore()->GetBar(0)->GetRight();
    const int y = first->GetReferenceY();
    // Two ways to lose the hover while the pointer stays in place; each is followed by the same
    // press.
    const struct {
        const char* how;
        std::function<void()> forget;
    } cases[] = {
        { "a cursor reset", [&] { doc->DoCommand(4307); } },
        { "a click with the clefs tool",
          [&] {
              UseTool(kToolClefs);
              pane->OnClick(x, y, 0);
          } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        UseTool(kToolSelect);
        pane->OnMouseOver(x, y, 0);
        ASSERT_NE(pane->GetHoverHit().hoverKind, kHoverNothing) << "the barline of the first measure";
        c.forget();
        // The second way leaves the clefs tool chosen, so the selection tool is put back before
        // the press.
        UseTool(kToolSelect);
        factory.calls.clear();
        // Cleared so that only an object dragged by the next press can be found.
        factory.dragObject = nullptr;
        // No move comes before this click on purpose: the press itself has to find the barline
        // again.
        pane->OnClick(x, y, 0);
        EXPECT_NE(factory.dragObject, nullptr) << "the press dragged nothing";
    }
}

TEST_F(PageMouse, RightClickOverNothingOffersTheEditMenu)
{
    OpenPane();
    std::vector<UINT> grayed;
    // Stands in for the user at the menu: it notes the disabled ones among the first four items,
    // in order, and returns 0 to choose nothing.
    SetPopupMenuResponder([&](HMENU menu, POINT) -> UINT {
        for (int i = 0; i < 4; ++i) {
            MenuItemInfo info;
            GetMenuItemInfoAt(menu, i, &info);
            if (info.flags & MF_GRAYED)
                grayed.push_back(info.id);
        }
        return 0;
    });
    UseTool(kToolSelect);
    pane->OnMouseOver(midX, first->GetReferenceY(), 0);
    pane->OnRightClick(midX, first->GetReferenceY(), 0);
    // An empty selection and no program clipboard yet: everything is disabled.
    EXPECT_EQ(grayed, (std::vector<UINT> { 57635, 57634, 57637, 57632 }));
}

TEST_F(PageMouse, ARightClickOnAStaffsClefAreaSetsUpThatStaffsTrack)
{
    OpenPane();
    UseTool(kToolSelect);
    // The cursor is on track 0, so a dialog for track 1 can only have got its track from the place
    // clicked.
    doc->GetCursor().track = 0;
    RECT system {};
    doc->GetScore()->GetLine(0)->GetLineRect(system);
    int shown = -1;
    SetDialogResponder([&](const DialogTurn& t) {
        // Another kind of dialog would leave the index at -1. Every dialog is cancelled, so none
        // stays open.
        if (auto* dialog = dynamic_cast<CTrackDlg*>(t.dialog))
            shown = dialog->GetTrackIndex();
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    // Inside the clef, past the staff's left edge (which a press would drag).
    const int x = system.left + 6;
    const int y = second->GetReferenceY();
    pane->OnMouseOver(x, y, 0);
    pane->OnRightClick(x, y, 0);
    SetDialogResponder({});
    EXPECT_EQ(shown, 1) << "the second staff's track";
    EXPECT_EQ(doc->GetHistory().GetCount(), 0) << "cancelled";
}

} // namespace

namespace {

TEST_F(PageMouse, NotesOnAVoiceTheTrackLacksEnterNothingAndSaySo)
{
    OpenPane();
    const int y = first->GetReferenceY();
    std::vector<std::string> shown;
    // The earlier responder is kept and put back at the end of the test.
    const MessageBoxResponder previous = SetMessageBoxResponder([&](const MessageBoxRequest& request) {
        shown.push_back(request.text);
        return IDOK;
    });
    UseTool(kToolNotes, 0, kEntryRest);
    pane->OnMouseOver(midX, y, 0);
    // Voices count from 0, so the voice count itself is the first number the track does not have.
    doc->SetCurrentVoice(doc->GetScore()->GetTrack(0)->GetVoiceCount());
    pane->OnClick(midX, y, 0);
    EXPECT_TRUE(factory.calls.empty());
    ASSERT_EQ(shown.size(), 1u);
    // A search from the end limited to position 0 succeeds only if the message begins with these
    // words.
    EXPECT_EQ(shown[0].rfind("This track does not have the voice", 0), 0u) << shown[0];

    shown.clear();
    doc->SetCurrentVoice(0);
    // The same click with voice 0 makes the note tool, so the voice alone caused the refusal
    // above.
    pane->OnClick(midX, y, 0);
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(factory.calls.size(), 1u);
    EXPECT_EQ(factory.calls[0].className, "CNoteTool");
    SetMessageBoxResponder(previous);
}

TEST_F(PageMouse, AClefClickThatRunsOutOfMemoryLeavesTheScoreAsItWasAndSaysSo)
{
    // The click's allocations are counted first; then runs of them fail in turn (together covering every one): a
    // click that does not complete leaves the score's bytes as they were, and one that ran out says so. The program
    // goes on: a click afterwards places the clef.
    OpenPane();
    // Without the recording factory the click makes the real clef tool, whose allocations are the
    // ones under test.
    SetToolFactory(nullptr);
    const int y = first->GetReferenceY();
    std::vector<std::string> shown;
    const MessageBoxResponder previous = SetMessageBoxResponder([&](const MessageBoxRequest& request) {
        shown.push_back(request.text);
        return IDOK;
    });
    UseTool(kToolClefs, 3);
    const auto click = [&] {
        pane->OnMouseOver(midX, y, 0);
        pane->OnClick(midX, y, 0);
    };
    constexpr int kFar = 1000000;
    // Puts the failure so far off that the click completes, then counts how many allocations are
    // left before it. If 999,800 are left of 1,000,000, the click made 200.
    SetAllocFailure(kFar, 1);
    click();
    int left = 0;
    while (!AllocShouldFail())
        ++left;
    SetAllocFailure(0, 0);
    const int allocations = kFar - left;
    ASSERT_GT(allocations, 0);
    ASSERT_EQ(doc->GetHistory().GetCount(), 1);
    // Undone and cleared, so each round below starts from the score without the clef and with an
    // empty history.
    doc->UndoTask();
    doc->GetHistory().Clear();

    // Keeps the number of rounds small: 200 allocations give runs of 5 and 40 rounds. Fewer than
    // 40 give runs of 1, since a run of 0 would never advance the loop.
    const int run = std::max(1, allocations / 40);
    int refused = 0;
    for (int skip = 0; skip < allocations; skip += run) {
        SCOPED_TRACE(skip);
        // Saved before failures are switched on, so the saving is not hit by them.
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        shown.clear();
        SetAllocFailure(skip, run);
        click();
        // Switched off again before the checks, which allocate memory themselves.
        SetAllocFailure(0, 0);
        for (const std::string& text : shown)
            EXPECT_EQ(text, "Out of memory.");
        // An empty history means the click did not complete, so the score must be unchanged. It
        // counts as refused only if a message was shown.
        if (doc->GetHistory().GetCount() == 0) {
            EXPECT_EQ(fixture::SaveToBytes(*doc), before);
            refused += shown.empty() ? 0 : 1;
        } else {
            // Some failures do not stop the click. The clef is then taken back, so the next round
            // starts from the same score.
            doc->UndoTask();
            doc->GetHistory().Clear();
        }
    }
    // At least one round must have failed with a message, or the loop would have tested nothing.
    EXPECT_GT(refused, 0);
    shown.clear();
    click();
    EXPECT_EQ(doc->GetHistory().GetCount(), 1);
    EXPECT_TRUE(shown.empty());
    SetMessageBoxResponder(previous);
}

} // namespace
