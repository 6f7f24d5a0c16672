// Carrying a click plan out: each plan reaches the factory method of its class with its command id and the item
// or record it takes, quick entry makes no task, a factory that cannot allocate makes the click do nothing, and
// the right-click menu's entries are enabled as the selection, caret and clipboard allow.
#include "tests/app/AppTestSupport.h"

#include <string>
#include <vector>

#include "app/CPageClick.h"
#include "foundation/CurrentTool.h"
#include "platform/win/Menu.h"
#include "score/CMouseTask.h"
#include "score/CScoreItem.h"
#include "score/ItemTypes.h"
#include "tests/support/RecordingToolFactory.h"

using namespace apptest;

namespace {

// Renders the most recent factory call as one line, so a table row can state class, command and
// item together, as in "CNoteTool 6620 +item". Only the last call is shown, which is why the tests
// check the number of calls separately.
std::string CallOf(const RecordingToolFactory& factory)
{
    // With no call recorded, calls.back() would be undefined behaviour, so the empty case gets a
    // word of its own that no row expects.
    if (factory.calls.empty())
        return "nothing";
    const auto& call = factory.calls.back();
    return call.className + " " + std::to_string(call.command) + (call.withItem ? " +item" : "");
}

// A type of 0 builds a hit without an item. The bar-item flag is derived from the kind, so a row
// cannot give the two in contradiction.
PageHit Hit(int16_t kind, uint8_t type, int16_t part = kHitHead)
{
    PageHit hit;
    hit.hoverKind = kind;
    hit.hasItem = type != 0;
    hit.itemType = type;
    hit.isBarItem = kind == kHoverBarItem;
    hit.hitPart = part;
    return hit;
}

ClickState ClickTool(uint16_t tool, int16_t cell = 0, int16_t entryMode = 0)
{
    ClickState state;
    state.tool = tool;
    state.cell = cell;
    state.entryMode = entryMode;
    // Two library entries put expression cell 1 inside the library, so the expression row
    // exercises a stored expression and not the dialog for a new one.
    state.expressionLibraryCount = 2;
    return state;
}

// Runs each row through the real decision functions and then through MakeTask, so a row fails if
// either the plan or its hand-over to the factory changes.
TEST(CPageClick, EachPlanReachesItsFactoryMethod)
{
    CScoreItem item;
    CScoreItem bar;
    // Passed on as a bare pointer through the sources, so it has to outlive every MakeTask call in
    // the loop.
    const uint8_t expression[128] = {};
    struct Row {
        PageHit hit;
        ClickState state;
        std::string call;
    };
    // Neighbouring rows show where a cell splits one tool between classes. Dynamics cell 2 gives
    // CDynamicTool and cell 20 gives CCrescTool, both with command 904; barline cell 0 gives
    // CBarlineTool, cell 7 CSymbolTool and cell 8 CDragEnding.
    const std::vector<Row> rows = {
        { Hit(0, 0), ClickTool(kToolNotes, 0, kEntryRest), "CNoteTool 6620 +item" },
        { Hit(0, 0), ClickTool(kToolNotes, 0, kToolNotes), "CQuickNote 0" },
        { Hit(0, 0), ClickTool(kToolDynamics, 2), "CDynamicTool 904" },
        { Hit(0, 0), ClickTool(kToolDynamics, 20), "CCrescTool 904" },
        { Hit(0, 0), ClickTool(kToolGraphics, 1), "CGraphicTool 909 +item" },
        { Hit(0, 0), ClickTool(kToolClefs), "CClefTool 914" },
        { Hit(0, 0), ClickTool(kToolStaves, 9), "CBracketTool 4003" },
        { Hit(0, 0), ClickTool(kToolBarlines, 0), "CBarlineTool 916" },
        { Hit(0, 0), ClickTool(kToolBarlines, 7), "CSymbolTool 4009" },
        { Hit(kHoverBarItem, kNoteItem), ClickTool(kToolGuitar, 232), "CBendTool 918 +item" },
        { Hit(0, 0), ClickTool(kToolExpressions, 1), "CExprTool 919 +item" },
        { Hit(0, 0), ClickTool(kToolChords), "CChordTool 920" },
        { Hit(0, 0), ClickTool(kToolGroups, 13), "CHarpTool 4907 +item" },
        { Hit(0, 0), ClickTool(kToolGroups, 14), "CGroupTool 4323" },
        { Hit(kHoverBarItem, kNoteItem), ClickTool(kToolOrnaments, 1), "CMarkTool 4007 +item" },
        { Hit(kHoverBarPart, kTextItem, 2), ClickTool(kToolSelect), "CDragTask 4900 +item" },
        { Hit(kHoverBracket, kTrackItem), ClickTool(kToolSelect), "CDragBracket 4900 +item" },
        { Hit(kHoverIndicator, kTrackItem), ClickTool(kToolSelect), "CDragIndicator 4900 +item" },
        { Hit(0, 0), ClickTool(kToolBarlines, 8), "CDragEnding 4901 +item" },
        { Hit(kHoverTitle, 0), ClickTool(kToolSelect), "CDragTitleItem#5 4900" },
        { Hit(kHoverBarItem, kTempoItem, 1), ClickTool(kToolSelect), "NewDragTask#1 0 +item" },
        { Hit(kHoverBarPart, kBarItemType, 2), ClickTool(kToolSelect), "NewDragTask#2 0 +item" },
        { Hit(0, 0), ClickTool(kToolText), "CTextTask 0 +item" },
    };
    for (const Row& row : rows) {
        // A fresh recorder for each row keeps earlier calls out of the count checked below.
        RecordingToolFactory factory;
        const ClickPlan plan =
            CPageDispatch::PlanClick(row.hit, row.state, CPageDispatch::SelectInstead(row.hit, row.state));
        // All sources are filled in for every row, whatever the plan needs, so the plan alone
        // decides what reaches the factory. Two values can be recognised in the expected text:
        // block 5 shows up as "CDragTitleItem#5", and hit part 1 or 2 as "NewDragTask#1" or
        // "NewDragTask#2".
        CPageClick::Sources sources;
        sources.item = &item;
        sources.dragObject = &bar;
        sources.hitPart = row.hit.hitPart;
        sources.titleBlock = 5;
        sources.expression = expression;
        const auto task = CPageClick::MakeTask(factory, plan, nullptr, sources);
        EXPECT_EQ(CallOf(factory), row.call) << row.call;
        // Catches a plan that calls a second factory method before the one CallOf shows. As an
        // ASSERT it ends the whole test, so later rows do not run after a failure here.
        ASSERT_EQ(factory.calls.size(), 1u) << row.call;
        // Quick entry is done within the click; everything else leaves a task to track, own drags with 4900.
        if (plan.task == TaskClass::kQuickNote) {
            EXPECT_EQ(task, nullptr);
        } else {
            ASSERT_NE(task, nullptr) << row.call;
            // The recorded call carries command 0 for these drags, so the 4900 has to be read from
            // the finished task.
            if (plan.task == TaskClass::kOwnDrag) {
                EXPECT_EQ(task->GetCommandID(), 4900u);
            }
        }
    }
}

// Covers two ways to end without a task: the factory returns none, or the plan asks for none. The
// null result looks the same for both, and only the call count tells them apart.
TEST(CPageClick, AFactoryThatCannotAllocateLeavesNoTask)
{
    RecordingToolFactory factory;
    factory.makeTasks = false;
    CScoreItem item;
    CPageClick::Sources sources;
    sources.item = &item;
    const ClickPlan plan = CPageDispatch::PlanClick(Hit(0, 0), ClickTool(kToolClefs), false);
    EXPECT_EQ(CPageClick::MakeTask(factory, plan, nullptr, sources), nullptr);
    // The program's own factory makes the clef tool.
    EXPECT_NE(CPageClick::MakeTask(GetToolFactory(), plan, nullptr, sources), nullptr);
    // The quantize tool plans no task at all, so MakeTask must return before it reaches the
    // factory.
    const ClickPlan none = CPageDispatch::PlanClick(Hit(0, 0), ClickTool(kToolQuantize), false);
    EXPECT_EQ(CPageClick::MakeTask(factory, none, nullptr, sources), nullptr);
    // The one call is the failed clef attempt; the quantize plan added nothing.
    EXPECT_EQ(factory.calls.size(), 1u);
}

// The popup responder is shared state outside the fixture, and the test installs one that captures
// its own locals by reference. It is removed after each test so that no later menu can call into
// variables that are gone.
class CPageClickMenu : public AppTest {
protected:
    void TearDown() override
    {
        SetPopupMenuResponder(nullptr);
        AppTest::TearDown();
    }
};

TEST_F(CPageClickMenu, EditMenuEntriesFollowSelectionCaretAndClipboard)
{
    struct Row {
        bool empty, caret, clipboard;
        std::vector<bool> enabled; // Cut, Copy, Paste, Clear
    };
    // Paste needs both a caret and clipboard content: the third row has the clipboard but no caret
    // and keeps Paste disabled. The other three entries depend only on the selection not being
    // empty.
    const std::vector<Row> rows = {
        { true, true, false, { false, false, false, false } },
        { true, true, true, { false, false, true, false } },
        { false, false, true, { true, true, false, true } },
        { false, true, true, { true, true, true, true } },
    };
    for (const Row& row : rows) {
        std::vector<bool> seen;
        std::vector<std::string> texts;
        // Answers the menu in place of a user. It runs inside RunEditMenu, notes the state and
        // text of the four entries, and then picks Copy every time, even when Copy is greyed.
        SetPopupMenuResponder([&](HMENU menu, POINT) -> UINT {
            for (int i = 0; i < 4; ++i) {
                MenuItemInfo info;
                EXPECT_TRUE(GetMenuItemInfoAt(menu, i, &info));
                seen.push_back((info.flags & MF_GRAYED) == 0);
                texts.emplace_back(info.text);
            }
            return PageCommand::kCopy;
        });
        // A disabled entry cannot be chosen.
        EXPECT_EQ(CPageClick::RunEditMenu(nullptr, POINT { 10, 10 }, row.empty, row.caret, row.clipboard),
                  row.enabled[1] ? PageCommand::kCopy : 0u);
        // Can only be compared after RunEditMenu has returned, since the responder fills both
        // vectors while the menu is up.
        EXPECT_EQ(seen, row.enabled);
        EXPECT_EQ(texts, (std::vector<std::string> { "Cut", "Copy", "Paste", "Clear" }));
    }
}

} // namespace
