// Scenarios of the score windows, each through the whole program and only by keys, mouse and menus.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"
#include "tests/support/ScoreBuilders.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

// The staff lines a person sees in a page pane: at least five dark rows across its middle.
bool ShowsStaffLines(Person& person, const Control& pane)
{
    // The picture is taken anew on each call, so a wait that polls this sees the page as it is
    // being painted.
    return DarkLineRows(person.Look(pane.rect), 40).size() >= 5;
}

// Writes the frame as it looks now into the picture folder under the given name. A missing frame
// fails the test and ends this helper, but the caller's next statement still runs.
void SaveFrameShot(Person& person, const std::string& name)
{
    const std::optional<TopWindow> frame = person.Frame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(driver::ScenarioDriver::SavePng(person.Look(frame->rect), (PictureFolder() / name).string()));
}

// Closes the one score window, whose score is saved: it closes without asking anything.
void CloseSavedScore(Person& person)
{
    // The score must have been saved by now, with no edit since. A failed assertion here leaves
    // just this helper, so the checks on the run's exit still follow.
    ASSERT_TRUE(person.ChooseMenu({ "File", "Close" }));
    EXPECT_TRUE(person.Screen().WaitUntil([&] { return person.ScoreWindows().empty(); }, kReaction,
                                          "the saved score to close"));
    EXPECT_FALSE(person.WindowOfClass("QMessageBox")) << "closing a saved score asks nothing";
}

TEST(ScoreWindowScenario, ANewScoreAfterTheLastClosedShowsItsStaffLines)
{
    // An ASSERT that fails inside the lambda returns from the lambda, not from the test, so the
    // exit checks after the run are still made.
    const ScenarioRun run = RunScenario({}, [](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                     "the first score window"));
        ASSERT_TRUE(person.ChooseMenu({ "File", "Close" }));
        // Waiting for no window at all makes the single page pane found after Ctrl+N the new
        // score's, not the closed one's.
        ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().empty(); }, kReaction,
                                     "the last score window to close"));
        ASSERT_TRUE(screen.Key("Ctrl+N"));
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the new score's page"));
        // The pane is asked for again at each poll, so a pane laid out anew is looked at where it
        // now stands. Calling front() needs the wait above to have found a pane first.
        EXPECT_TRUE(screen.WaitUntil([&] { return ShowsStaffLines(person, person.PagePanes().front()); },
                                     kReaction, "staff lines on the new page"));
        SaveFrameShot(person, "scenario-new-after-close.png");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

TEST(ScoreWindowScenario, SaveAsAcceptedAsProposedNamesTheFileAndTheFrame)
{
    const ScenarioRun run = RunScenario({}, [](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                     "the first score window"));
        ASSERT_TRUE(person.ChooseMenu({ "File", "Save As..." }));
        const std::optional<TopWindow> dialog = person.WaitForWindowOfClass("QFileDialog");
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(person.AnswerFileDialog(dialog->id, ""));
        std::vector<fs::path> saved;
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                // Each poll lists the folder from scratch, so the list holds what the last poll
                // saw.
                saved.clear();
                // The search relies on the run's current folder holding no .brv file beforehand:
                // an older one would end the wait at once and be taken for the saved score.
                for (const auto& entry : fs::directory_iterator(fs::current_path()))
                    if (entry.path().extension() == ".brv")
                        saved.push_back(entry.path());
                return !saved.empty();
            },
            kReaction, "the saved file"));
        ASSERT_EQ(saved.size(), 1u);
        const std::string name = saved.front().filename().string();
        EXPECT_EQ(name.find('*'), std::string::npos) << name;
        const std::string stem = saved.front().stem().string();
        // The title is searched for the stem, not compared with it, since it may hold other text
        // too. The extension is left out: a file x.brv is looked for as "x".
        EXPECT_TRUE(screen.WaitUntil([&] { return person.Frame() && person.Frame()->title.find(stem) != std::string::npos; },
                                     kReaction, "the frame title to name " + stem))
            << (person.Frame() ? person.Frame()->title : std::string());
        CloseSavedScore(person);
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

// The modified mark "*" belongs to the frame title only: a score saved after an edit is named without it.
TEST(ScoreWindowScenario, SaveAsAfterAnEditAcceptedAsProposedNamesTheFileWithoutTheModifiedMark)
{
    const ScenarioRun run = RunScenario({}, [](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        // The one note entered is the edit that makes the score modified before it is saved.
        ASSERT_TRUE(person.EnterNotesOnMiddleLine(panes.front(), 1));
        const fs::path saved = person.SaveAs();
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(ScoreFilesIn(fs::current_path()).size(), 1u);
        const std::string name = saved.filename().string();
        EXPECT_EQ(name.find('*'), std::string::npos) << name;
        const std::string stem = saved.stem().string();
        EXPECT_TRUE(screen.WaitUntil(
            [&] {
                // One frame is fetched per poll so that both tests below read the same title. The
                // name alone would not do: the title must also have lost its mark.
                const std::optional<TopWindow> frame = person.Frame();
                return frame && frame->title.find(stem) != std::string::npos && frame->title.find('*') == std::string::npos;
            },
            kReaction, "the frame title to name " + stem + " unmodified"))
            << (person.Frame() ? person.Frame()->title : std::string());
        CloseSavedScore(person);
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

// The Page Dimensions dialog as a person uses it: Score > Page Dimensions..., values typed into its fields, OK, and
// the paper the saved file then keeps.
constexpr int kWidthField = 3;
// Like the width's, these numbers are control ids within the dialog, looked up with ChildWithId.
constexpr int kLeftField = 5;
constexpr int kRightField = 7;

// The fields stand in the order of the values in the chunk, and PaperOf fills them by position, so
// reordering them here would mix up the margins without a compile error.
struct Paper {
    int32_t width { -1 };
    int32_t height { -1 };
    int32_t left { -1 };
    int32_t top { -1 };
    int32_t right { -1 };
    int32_t bottom { -1 };
};

int32_t I32At(const Bytes& bytes, size_t offset)
{
    // The lowest byte comes first: A0 05 00 00 gives 160 + 5 * 256 = 1440. Each byte is widened to
    // unsigned before its shift, so a high top byte never shifts into a signed int's sign bit. The
    // caller must make sure four bytes exist at the offset.
    return static_cast<int32_t>(uint32_t { bytes[offset] } | uint32_t { bytes[offset + 1] } << 8 |
                                uint32_t { bytes[offset + 2] } << 16 | uint32_t { bytes[offset + 3] } << 24);
}

// The paper a saved score keeps in its "PAPR" chunk, in twips.
std::optional<Paper> PaperOf(const fs::path& score)
{
    const Bytes file = ReadBytes(score);
    for (const fixture::ChunkSpan& span : fixture::WalkDocument(file)) {
        // The size counts the 8 bytes skipped below plus six values of 4 bytes, 32 in all; the
        // last value read starts at byte 28 of the chunk. A shorter chunk or a nested one is
        // passed over.
        if (span.tag == "PAPR" && span.depth == 0 && span.size >= 8 + 24) {
            const size_t at = span.offset + 8;
            return Paper { I32At(file, at),      I32At(file, at + 4),  I32At(file, at + 8),
                           I32At(file, at + 12), I32At(file, at + 16), I32At(file, at + 20) };
        }
    }
    return std::nullopt;
}

// A page one inch wide keeps the half-inch margins a new score has, which meet and leave no room for music: OK
// keeps the dialog open. With narrower margins typed the same page is taken, and the saved file keeps it.
TEST(PageDimensionsScenario, MarginsThatLeaveNoRoomAreRefusedAndASmallPageIsKept)
{
    // Declared outside the run because the file is read after the program has ended. If the steps
    // stop early it stays empty, which the check after the run reports.
    fs::path saved;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction, "the first score window"));
        ASSERT_TRUE(person.ChooseMenu({ "Score", "Page Dimensions..." }));
        const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Page Dimensions");
        ASSERT_TRUE(dialog);
        const std::optional<Control> width = person.ChildWithId(dialog->id, kWidthField);
        ASSERT_TRUE(width);
        // One inch is 1440 twips and each half-inch margin 720, so 1440 - 720 - 720 leaves nothing
        // between them.
        ASSERT_TRUE(person.TypeInto(dialog->id, *width, "1"));
        ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
        // What must not come: the dialog going. A short look.
        EXPECT_FALSE(person.WaitUntilGone(dialog->id, kNothingComes)) << "OK with margins that meet closed the dialog";
        // The expectation above does not stop the steps, so without this return they would go on
        // typing into a dialog that is gone.
        if (!person.IsVisible(dialog->id)) {
            return;
        }
        // Two margins of 0.25 inch take 360 twips each, which leaves 720 of the 1440 for music.
        for (int id : { kLeftField, kRightField }) {
            const std::optional<Control> field = person.ChildWithId(dialog->id, id);
            ASSERT_TRUE(field);
            ASSERT_TRUE(person.TypeInto(dialog->id, *field, "0.25"));
        }
        ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
        ASSERT_TRUE(person.WaitUntilGone(dialog->id)) << "OK with room left between the margins";
        saved = person.SaveAs("Small Page");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(saved.empty());
    const std::optional<Paper> paper = PaperOf(saved);
    ASSERT_TRUE(paper) << "the saved score keeps its paper";
    // The typed inches come back as twips: 1 * 1440 = 1440, and 0.25 * 1440 = 360 for each side
    // margin.
    EXPECT_EQ(paper->width, 1440);
    EXPECT_EQ(paper->left, 360);
    EXPECT_EQ(paper->right, 360);
    // Height, top and bottom were not typed, so they are held to a relation, not to fixed values:
    // some room must remain between the margins.
    EXPECT_LT(paper->top + paper->bottom, paper->height);
}

} // namespace
} // namespace scenario
