// Scenarios for the tools that place an item with one click on the page: the item lands in the saved file, and
// Undo takes it away again.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "items/ExpressionRecord.h"
#include "score/ItemTypes.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kExpressionsToolButton = 919;

// The own texts of the expressions a saved file holds.
std::vector<std::string> SavedExpressionTexts(const fs::path& file)
{
    std::vector<std::string> texts;
    for (const std::vector<uint8_t>& record : SavedTrackItems(file, kExpressionItem)) {
        const size_t at = ExpressionRecord::kText;
        texts.emplace_back(record.size() > at ? std::string(reinterpret_cast<const char*>(record.data() + at),
                                                            strnlen(reinterpret_cast<const char*>(record.data() + at),
                                                                    record.size() - at))
                                              : std::string());
    }
    return texts;
}

TEST(PlacingToolsScenario, AnExpressionPlacedWithTheExpressionsTool_IsSavedAndUndoTakesItAway)
{
    fs::path placed;
    fs::path undone;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(panes.front());
        int left = 0;
        int right = 0;
        ASSERT_TRUE(staff && staff->MeasureBeforeLast(&left, &right));
        const std::optional<TopWindow> frame = person.Frame();
        ASSERT_TRUE(frame);
        const std::optional<Control> tool = person.ChildWithId(frame->id, kExpressionsToolButton);
        ASSERT_TRUE(tool) << "the main tool bar's Expressions button";
        screen.Click(tool->rect.CenterX(), tool->rect.CenterY());
        // Above the staff, where a tempo word goes.
        const Picture before = person.Look(panes.front().rect);
        screen.Click((left + right) / 2, staff->lineRows[0] - 2 * staff->Space());
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(panes.front().rect) != before; }, kReaction,
                                     "the expression on the page"));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Frame() && person.Frame()->title.find('*') != std::string::npos; },
                                     kReaction, "the score to show it was changed"));
        person.SaveFrameShot("scenario-expression-placed.png");
        placed = person.SaveAs("with-expression");
        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(panes.front().rect) == before; }, kReaction,
                                     "the page as it was before the expression"));
        undone = person.SaveAs("after-undo");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(placed.empty());
    ASSERT_FALSE(undone.empty());
    const std::vector<std::string> texts = SavedExpressionTexts(placed);
    ASSERT_EQ(texts.size(), 1u) << "one expression in " << placed;
    // The palette's chosen entry of the built-in library: one of its texts, never an empty one.
    EXPECT_FALSE(texts.front().empty());
    EXPECT_TRUE(SavedExpressionTexts(undone).empty()) << "Undo leaves no expression in " << undone;
}

} // namespace
} // namespace scenario
