// The expression library as a person meets it: the program starts with the expressions file of the user's
// Libraries folder, the Expressions tool's palette lists its entries, and the one chosen there is placed where the
// person clicks on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "items/ExpressionRecord.h"
#include "score/ItemTypes.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

using Bytes = std::vector<unsigned char>;

constexpr int kExpressionsToolButton = 919;
// The pop-up of the Expressions tool: one column of a scroll cell, sixteen entries and a scroll cell.
constexpr int kPopupRows = 18;
constexpr int kEntries = 8;
constexpr int kChosenEntry = 5;

void AppendI16(Bytes& bytes, int value)
{
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void AppendI32(Bytes& bytes, long value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
}

void AppendText(Bytes& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

std::string EntryText(int i)
{
    return "sotto voce " + std::to_string(i);
}

// An expressions library of its own texts, each in the file's font 0, Times New Roman, at 14 points.
Bytes ExpressionsFile()
{
    Bytes file;
    AppendText(file, "VEEL");
    AppendI16(file, 16);
    AppendText(file, "ARRY");
    AppendI16(file, 128);
    AppendI16(file, kEntries);
    AppendI32(file, 128L * kEntries);
    for (int i = 0; i < kEntries; ++i) {
        Bytes entry(128, 0);
        entry[10] = 0; // font 0 of the file's table
        entry[12] = 14;
        const std::string text = EntryText(i);
        std::memcpy(entry.data() + 16, text.data(), text.size());
        file.insert(file.end(), entry.begin(), entry.end());
    }
    AppendText(file, "FNTS");
    AppendI16(file, 34);
    AppendI16(file, 1);
    AppendI32(file, 34);
    Bytes font(34, 0);
    std::memcpy(font.data() + 2, "Times New Roman", 15);
    file.insert(file.end(), font.begin(), font.end());
    return file;
}

struct SavedExpression {
    std::string text;
    int options { 0 };
};

std::vector<SavedExpression> SavedExpressions(const fs::path& file)
{
    std::vector<SavedExpression> found;
    for (const std::vector<uint8_t>& record : SavedTrackItems(file, kExpressionItem)) {
        SavedExpression e;
        if (record.size() > static_cast<size_t>(ExpressionRecord::kText))
            e.text = std::string(reinterpret_cast<const char*>(record.data() + ExpressionRecord::kText),
                                 strnlen(reinterpret_cast<const char*>(record.data() + ExpressionRecord::kText),
                                         record.size() - ExpressionRecord::kText));
        if (record.size() > static_cast<size_t>(ExpressionRecord::kOptions))
            e.options = record[ExpressionRecord::kOptions];
        found.push_back(e);
    }
    return found;
}

// Holds the tool bar button until its pop-up shows under it, then releases over the cell; false when none came.
bool ChooseFromPopup(Person& person, const Control& button, int rows, int cell)
{
    driver::ScenarioDriver& screen = person.Screen();
    std::vector<uint64_t> before;
    for (const TopWindow& window : screen.TopWindows())
        before.push_back(window.id);
    screen.MoveTo(button.rect.CenterX(), button.rect.CenterY());
    screen.Press();
    std::optional<TopWindow> popup;
    const bool shown = screen.WaitUntil(
        [&] {
            for (const TopWindow& window : screen.TopWindows())
                if (std::find(before.begin(), before.end(), window.id) == before.end() && !window.rect.Empty() &&
                    std::abs(window.rect.left - button.rect.left) <= 2 &&
                    std::abs(window.rect.top - button.rect.bottom) <= 2 && person.IsVisible(window.id))
                    popup = window;
            return popup.has_value();
        },
        kReaction, "the expressions pop-up");
    if (!shown) {
        screen.Release();
        return false;
    }
    const int height = popup->rect.Height() / rows;
    const Picture unlit = person.Look(popup->rect);
    screen.MoveTo(popup->rect.CenterX(), popup->rect.top + cell * height + height / 2);
    screen.WaitUntil([&] { return person.Look(popup->rect) != unlit; }, Polls(300), "the cell to light up");
    person.SaveFrameShot("scenario-expression-popup.png");
    screen.Release();
    return person.WaitUntilGone(popup->id);
}

TEST(ExpressionLibraryScenario, AnEntryOfTheUsersExpressionsLibraryChosenInThePaletteIsPlacedAndUndoTakesItAway)
{
    fs::path placed;
    fs::path undone;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            std::vector<Control> panes;
            ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                         "the first score's page"));
            const Control pane = panes.front();
            const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(pane);
            ASSERT_TRUE(staff);
            int left = 0;
            int right = 0;
            ASSERT_TRUE(staff->MeasureBeforeLast(&left, &right));

            const std::optional<TopWindow> frame = person.Frame();
            ASSERT_TRUE(frame);
            const std::optional<Control> tool = person.ChildWithId(frame->id, kExpressionsToolButton);
            ASSERT_TRUE(tool) << "the main tool bar's Expressions button";
            // Cell 0 scrolls; entry i is cell i + 1.
            ASSERT_TRUE(ChooseFromPopup(person, *tool, kPopupRows, kChosenEntry + 1));

            const Picture before = person.Look(pane.rect);
            screen.Click((left + right) / 2, staff->lineRows[0] - 2 * staff->Space());
            ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(pane.rect) != before; }, kReaction,
                                         "the expression on the page"));
            ASSERT_TRUE(screen.WaitUntil(
                [&] { return person.Frame() && person.Frame()->title.find('*') != std::string::npos; }, kReaction,
                "the score to show it was changed"));
            person.SaveFrameShot("scenario-library-expression-placed.png");
            placed = person.SaveAs("with-library-expression");
            ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
            ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(pane.rect) == before; }, kReaction,
                                         "the page as it was before the expression"));
            undone = person.SaveAs("after-undo");
        },
        [&](const fs::path& folder) {
            const fs::path libraries = folder / "data" / "brevano" / "Libraries";
            fs::create_directories(libraries);
            const Bytes bytes = ExpressionsFile();
            std::ofstream(libraries / "Expressions.lib", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(placed.empty());
    ASSERT_FALSE(undone.empty());
    const std::vector<SavedExpression> expressions = SavedExpressions(placed);
    ASSERT_EQ(expressions.size(), 1u) << "one expression in " << placed;
    EXPECT_EQ(expressions.front().text, EntryText(kChosenEntry));
    EXPECT_NE(expressions.front().options & ExpressionRecord::kPrinted, 0) << "flag bit 1";
    EXPECT_TRUE(SavedExpressions(undone).empty()) << "Undo leaves no expression in " << undone;
}

} // namespace
} // namespace scenario
