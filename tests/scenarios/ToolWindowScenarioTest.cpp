// Scenarios with a tool window open beside the score: a measures dialog used while it floats must leave the
// program free to go on (a new score opens).
#include <gtest/gtest.h>

#include <functional>

#include "tests/scenarios/RunScenario.h"

namespace scenario {
namespace {

struct ToolWindowCase {
    const char* name;
    const char* openKeys;    // the chord that opens the tool window
    const char* toolTitle;   // its title
    const char* menuItem;    // the Measures item that opens the dialog
    const char* dialogTitle; // the dialog's title
    std::function<bool(Person&, uint64_t dialog)> change; // what the person changes in the dialog
};

void PrintTo(const ToolWindowCase& c, std::ostream* out)
{
    *out << c.name;
}

// 3/4 typed into the meter's two figures.
bool ThreeFour(Person& person, uint64_t dialog)
{
    const std::optional<Control> beats = person.ChildWithId(dialog, 6);
    const std::optional<Control> unit = person.ChildWithId(dialog, 7);
    return beats && unit && person.TypeInto(dialog, *beats, "3") && person.TypeInto(dialog, *unit, "4");
}

// One step along the key's scroll bar: a click on its lower arrow.
bool AnotherKey(Person& person, uint64_t dialog)
{
    const std::optional<Control> keys = person.ChildWithId(dialog, 14);
    if (!keys)
        return false;
    person.Screen().Click(keys->rect.CenterX(), keys->rect.bottom - keys->rect.Width() / 2);
    return true;
}

class ToolWindowScenario : public ::testing::TestWithParam<ToolWindowCase> {};

TEST_P(ToolWindowScenario, AMeasuresDialogUsedBesideIt_LeavesTheProgramFreeForANewScore)
{
    const ToolWindowCase& c = GetParam();
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        ASSERT_TRUE(screen.Key(c.openKeys));
        ASSERT_TRUE(person.WaitForWindowTitled(c.toolTitle));
        const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(panes.front());
        int left = 0;
        int right = 0;
        ASSERT_TRUE(staff && staff->MeasureBeforeLast(&left, &right))
            << (staff ? staff->barlineColumns.size() : 0) << " barlines";
        // A click on the page: in a measure of the first staff, between two of its lines.
        screen.Click((left + right) / 2, staff->lineRows[1] + staff->Space() / 2);

        ASSERT_TRUE(person.ChooseMenu({ "Measures", c.menuItem }));
        const std::optional<TopWindow> dialog = person.WaitForWindowTitled(c.dialogTitle);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(c.change(person, dialog->id));
        // A person whose click went unnoticed (the window manager still busy with the dialog) clicks OK again.
        bool closed = false;
        for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
            ASSERT_TRUE(person.ClickChild(dialog->id, "OK") || attempt > 0);
            closed = person.WaitUntilGone(dialog->id, Polls(1000));
        }
        person.SaveFrameShot(std::string("scenario-tool-window-") + c.name + ".png");
        ASSERT_TRUE(closed) << "the program does not go on after the dialog's OK";

        ASSERT_TRUE(screen.Key("Ctrl+N"));
        EXPECT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 2; }, kReaction,
                                     "a second score window"));
        // The new score draws: the second window lies over most of the first, so each page pane's place on the
        // screen shows the new page's staff lines.
        EXPECT_TRUE(screen.WaitUntil(
            [&] {
                const std::vector<Control> now = person.PagePanes();
                if (now.size() != 2)
                    return false;
                for (const Control& pane : now)
                    if (DarkLineRows(person.Look(pane.rect), 40).size() < 5)
                        return false;
                return true;
            },
            kReaction, "staff lines on the second score's page"));
        EXPECT_TRUE(person.SaveFrameShot(std::string("scenario-tool-window-") + c.name + ".png"));
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

INSTANTIATE_TEST_SUITE_P(Windows, ToolWindowScenario,
                         ::testing::Values(ToolWindowCase { "StepInputAndMeter", "Ctrl+Shift+E", "Step Input",
                                                            "Set Meter...", "Set Meter", ThreeFour },
                                           ToolWindowCase { "LyricsAndKey", "Ctrl+Shift+L", "Lyrics", "Set Key...",
                                                            "Set Key Signature", AnotherKey }),
                         [](const ::testing::TestParamInfo<ToolWindowCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace scenario
