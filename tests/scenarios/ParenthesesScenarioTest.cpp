// The groups palette's parentheses cell on a note head of the second staff, with nothing selected: the head is
// saved with its parentheses, and one Undo gives the file back without them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "items/NoteRecord.h"
#include "score/ItemTypes.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr const char* kParenthesesScore = "score.brv";
constexpr int kParenthesesGroupsTool = 905;
// The groups palette's pop-up: two columns of eight cells, filled column by column; the parentheses are cell 12.
constexpr int kParenthesesColumns = 2;
constexpr int kParenthesesRows = 8;
constexpr int kParenthesesCell = 12;
constexpr uint8_t kHeadParentheses = 0x80;

// How many heads of the file's notes carry parentheses.
int HeadsInParentheses(const fs::path& file)
{
    int count = 0;
    for (const std::vector<uint8_t>& note : SavedTrackItems(file, kNoteItem)) {
        if (note.size() <= static_cast<size_t>(NoteRecord::kHeadCount))
            continue;
        const int heads = note[NoteRecord::kHeadCount];
        for (int h = 0; h < heads; ++h) {
            const size_t at = static_cast<size_t>(NoteRecord::kHeads + h * NoteRecord::kHeadSize + HeadRecord::kTies);
            if (at < note.size() && (note[at] & kHeadParentheses) != 0)
                ++count;
        }
    }
    return count;
}

bool DarkAt(const Picture& picture, int x, int y)
{
    const uint32_t p = picture.At(x, y);
    return ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
}

// The middle of the darkest head-sized box of a staff past its first measure (which holds the clef and meter): a
// filled note head, in screen points; nothing when no box is mostly dark.
std::optional<std::pair<int, int>> FindHead(const Picture& page, const ScreenRect& where, const StaffOnScreen& staff)
{
    const int space = staff.Space();
    const int width = space + space / 4;
    const int height = space * 3 / 4;
    if (staff.barlineColumns.size() < 3 || width < 3 || height < 2)
        return std::nullopt;
    const int left = staff.barlineColumns[1] + 2 - where.left;
    const int right = staff.barlineColumns.back() - 2 - where.left;
    const int top = staff.lineRows[0] - 2 * space - where.top;
    const int bottom = staff.lineRows[4] + 2 * space - where.top;
    int best = 0;
    std::optional<std::pair<int, int>> found;
    for (int y = std::max(top, 0); y + height <= std::min(bottom, page.height); ++y)
        for (int x = std::max(left, 0); x + width <= std::min(right, page.width); ++x) {
            int dark = 0;
            for (int dy = 0; dy < height; ++dy)
                for (int dx = 0; dx < width; ++dx)
                    dark += DarkAt(page, x + dx, y + dy) ? 1 : 0;
            if (dark > best) {
                best = dark;
                found = std::pair { where.left + x + width / 2, where.top + y + height / 2 };
            }
        }
    return best * 10 >= width * height * 6 ? found : std::nullopt;
}

TEST(ParenthesesScenario, TheParenthesesCellOnAHeadOfTheSecondStaff_IsSavedAndOneUndoTakesThemAway)
{
    const fs::path source = SourceFile(fs::path("tests") / "scenarios" / "command-table.brv");
    ASSERT_FALSE(source.empty());
    fs::path placed;
    fs::path undone;
    const ScenarioRun run = RunScenario(
        { kParenthesesScore },
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            std::vector<Control> panes;
            // The score names MIDI ports this machine lacks: the warning is answered as it comes.
            ASSERT_TRUE(screen.WaitUntil(
                [&] {
                    if (const std::optional<TopWindow> box = person.WindowOfClass("QMessageBox"))
                        person.ClickChild(box->id, "OK");
                    return !(panes = person.PagePanes()).empty();
                },
                kReaction, "the score's page"));
            const Control page = panes.front();
            const std::optional<StaffOnScreen> first = person.WaitForFirstStaff(page);
            ASSERT_TRUE(first);
            // The second staff: the first staff of the page below the first one.
            const ScreenRect below { page.rect.left, first->lineRows[4] + 2 * first->Space(), page.rect.right,
                                     page.rect.bottom };
            const Picture lower = person.LookSettled(below);
            const std::optional<StaffOnScreen> second = FirstStaff(lower, below);
            ASSERT_TRUE(second && second->barlineColumns.size() >= 3) << "a second staff under the first";
            const std::optional<std::pair<int, int>> head = FindHead(lower, below, *second);
            ASSERT_TRUE(head) << "a note head on the second staff";
            const std::optional<TopWindow> frame = person.Frame();
            const std::optional<Control> groups =
                frame ? person.ChildWithId(frame->id, kParenthesesGroupsTool) : std::nullopt;
            ASSERT_TRUE(groups) << "the main tool bar's Groups button";
            ASSERT_TRUE(
                ChooseFromToolPopup(person, *groups, kParenthesesColumns, kParenthesesRows, kParenthesesCell));
            screen.Click(head->first, head->second);
            ASSERT_TRUE(screen.WaitUntil(
                [&] { return person.Frame() && person.Frame()->title.find('*') != std::string::npos; }, kReaction,
                "the score to show it was changed"));
            person.SaveFrameShot("scenario-parentheses.png");
            placed = person.SaveAs("with-parentheses");
            ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
            undone = person.SaveAs("parentheses-undone");
        },
        [&](const fs::path& folder) { fs::copy_file(source, folder / kParenthesesScore); });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(placed.empty());
    ASSERT_FALSE(undone.empty());
    EXPECT_EQ(HeadsInParentheses(source), 0) << "the fixture's heads have none";
    EXPECT_EQ(HeadsInParentheses(placed), 1) << "the clicked head in parentheses in " << placed;
    EXPECT_EQ(HeadsInParentheses(undone), 0) << "Undo leaves no parentheses in " << undone;
}

} // namespace
} // namespace scenario
