// The expression library as a person meets it: the program starts with the expressions file of the user's
// Libraries folder, the Expressions tool's palette lists its entries, and the one chosen there is placed where the
// person clicks on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "items/ExpressionRecord.h"
#include "score/ItemTypes.h"
#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kExpressionsToolButton = 919;
// The pop-up of the Expressions tool: one column of a scroll cell, sixteen entries and a scroll cell.
constexpr int kPopupRows = 18;
constexpr int kEntries = 8;
constexpr int kChosenEntry = 5;
// The floating palette's buttons: a scroll button, then entry i as button id 2401 + i.
constexpr int kFirstEntryButton = 2401;
constexpr int kEntryButton = kFirstEntryButton + kChosenEntry;
// The Expression dialog's text field.
constexpr int kTextField = 7;
constexpr const char* kEditedText = "con fuoco";
// An expressions file: its header and entry chunk header, then 128-byte entries with their text at 16.
constexpr size_t kEntriesAt = 4 + 2 + 4 + 2 + 2 + 4;
constexpr size_t kEntrySize = 128;
constexpr size_t kEntryText = 16;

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

std::vector<uint64_t> TopWindowIds(driver::ScenarioDriver& screen)
{
    std::vector<uint64_t> ids;
    for (const TopWindow& window : screen.TopWindows())
        ids.push_back(window.id);
    return ids;
}

// A visible top-level window not among `before` that `fits`; none when it never came.
std::optional<TopWindow> WaitForNewWindow(Person& person, const std::vector<uint64_t>& before,
                                          const std::function<bool(const TopWindow&)>& fits, const char* what,
                                          Bound bound = kReaction)
{
    driver::ScenarioDriver& screen = person.Screen();
    std::optional<TopWindow> found;
    screen.WaitUntil(
        [&] {
            for (const TopWindow& window : screen.TopWindows())
                if (std::find(before.begin(), before.end(), window.id) == before.end() && !window.rect.Empty() &&
                    fits(window) && person.IsVisible(window.id))
                    found = window;
            return found.has_value();
        },
        bound, what);
    return found;
}

// The child once it stands still: the same place in ten readings running (a window just shown may still be
// placed and laid out); none when it never settled.
std::optional<Control> SettledChild(Person& person, uint64_t window, int id)
{
    std::optional<Control> last;
    int same = 0;
    person.Screen().WaitUntil(
        [&] {
            const std::optional<Control> now = person.ChildWithId(window, id);
            const bool still = now && last && now->rect.left == last->rect.left &&
                               now->rect.top == last->rect.top && now->rect.right == last->rect.right &&
                               now->rect.bottom == last->rect.bottom;
            same = still ? same + 1 : 0;
            last = now;
            return same >= 10;
        },
        kReaction, "the palette's button to settle");
    return same >= 10 ? last : std::nullopt;
}

// Presses the tool bar button and holds it until its pop-up shows under it; none (and the button released) when
// none came.
std::optional<TopWindow> HoldForPopup(Person& person, const Control& button)
{
    driver::ScenarioDriver& screen = person.Screen();
    const std::vector<uint64_t> before = TopWindowIds(screen);
    screen.MoveTo(button.rect.CenterX(), button.rect.CenterY());
    screen.Press();
    const std::optional<TopWindow> popup = WaitForNewWindow(
        person, before,
        [&](const TopWindow& window) {
            return std::abs(window.rect.left - button.rect.left) <= 2 &&
                   std::abs(window.rect.top - button.rect.bottom) <= 2;
        },
        "the expressions pop-up");
    if (!popup)
        screen.Release();
    return popup;
}

// Holds the tool bar button until its pop-up shows under it, then releases over the cell; false when none came.
bool ChooseFromPopup(Person& person, const Control& button, int rows, int cell)
{
    driver::ScenarioDriver& screen = person.Screen();
    const std::optional<TopWindow> popup = HoldForPopup(person, button);
    if (!popup)
        return false;
    const int height = popup->rect.Height() / rows;
    // The pop-up drawn and standing still first (some ink, the same at two looks in a row), so that a change later
    // is the cell's lighting rather than its first drawing.
    Picture unlit;
    const bool drawn = screen.WaitUntil(
        [&] {
            const Picture now = person.Look(popup->rect);
            const bool dark = std::any_of(now.pixels.begin(), now.pixels.end(), [](uint32_t p) {
                return ((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96;
            });
            const bool still = dark && now == unlit;
            unlit = now;
            return still;
        },
        kReaction, "the expressions pop-up drawn");
    if (!drawn) {
        screen.Release();
        return false;
    }
    screen.MoveTo(popup->rect.CenterX(), popup->rect.top + cell * height + height / 2);
    const bool lit =
        screen.WaitUntil([&] { return person.Look(popup->rect) != unlit; }, kReaction, "the cell to light up");
    person.SaveFrameShot("scenario-expression-popup.png");
    screen.Release();
    return person.WaitUntilGone(popup->id) && lit;
}

// The palette torn off its tool bar button: the pop-up held, the mouse dragged well past its corner and let go
// there. The floating palette once its buttons show; none when it never came.
std::optional<TopWindow> TearOffPalette(Person& person, const Control& button)
{
    driver::ScenarioDriver& screen = person.Screen();
    const std::vector<uint64_t> before = TopWindowIds(screen);
    const std::optional<TopWindow> popup = HoldForPopup(person, button);
    if (!popup)
        return std::nullopt;
    const int x = popup->rect.right + 120;
    const int y = popup->rect.top + 80;
    screen.MoveTo((popup->rect.right + x) / 2, y);
    screen.MoveTo(x, y);
    screen.Release();
    return WaitForNewWindow(
        person, before,
        [&](const TopWindow& window) {
            return window.id != popup->id && person.ChildWithId(window.id, kFirstEntryButton).has_value();
        },
        "the floating expressions palette");
}

// The text of entry `index` in an expressions file as ExpressionsFile lays it out.
std::string TextInFile(const Bytes& file, int index)
{
    const size_t at = kEntriesAt + static_cast<size_t>(index) * kEntrySize + kEntryText;
    if (file.size() < at + kEntrySize - kEntryText)
        return {};
    const char* text = reinterpret_cast<const char*>(file.data() + at);
    return std::string(text, strnlen(text, kEntrySize - kEntryText));
}

TEST(ExpressionLibraryScenario, ADoubleClickInThePaletteEditsAnEntryAndOkSavesTheLibraryEvenUnchanged)
{
    fs::path file;
    const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    bool savedUnchanged = false;
    std::string savedText;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                         "the first score window"));
            const std::optional<TopWindow> frame = person.Frame();
            ASSERT_TRUE(frame);
            const std::optional<Control> tool = person.ChildWithId(frame->id, kExpressionsToolButton);
            ASSERT_TRUE(tool) << "the main tool bar's Expressions button";
            const std::optional<TopWindow> palette = TearOffPalette(person, *tool);
            ASSERT_TRUE(palette);

            // Double click, then OK with the text as it was; then again, with the text changed.
            for (const std::string& typed : { std::string(), std::string(kEditedText) }) {
                const std::vector<uint64_t> before = TopWindowIds(screen);
                const auto isDialog = [](const TopWindow& window) { return window.title == "Expression"; };
                // A double click the palette took before it was ready is lost: the person tries once more.
                std::optional<TopWindow> dialog;
                for (int attempt = 0; attempt < 2 && !dialog; ++attempt) {
                    const std::optional<Control> cell = SettledChild(person, palette->id, kEntryButton);
                    ASSERT_TRUE(cell) << "the palette's button of the entry";
                    screen.DoubleClick(cell->rect.CenterX(), cell->rect.CenterY());
                    dialog = WaitForNewWindow(person, before, isDialog, "the Expression dialog",
                                              attempt == 0 ? Polls(500) : kReaction);
                }
                ASSERT_TRUE(dialog) << "a double click on the palette's cell runs the Expression dialog";
                ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == dialog->id; }, kReaction,
                                             "the dialog to take the keys"));
                const std::optional<Control> text = person.ChildWithId(dialog->id, kTextField);
                ASSERT_TRUE(text);
                EXPECT_EQ(text->text, EntryText(kChosenEntry));
                if (!typed.empty()) {
                    ASSERT_TRUE(person.TypeInto(dialog->id, *text, typed));
                }
                ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
                ASSERT_TRUE(person.WaitUntilGone(dialog->id));
                if (typed.empty()) {
                    savedUnchanged = screen.WaitUntil(
                        [&] {
                            std::error_code error;
                            return fs::last_write_time(file, error) > old && !error;
                        },
                        kReaction, "the library file written");
                } else {
                    screen.WaitUntil([&] { return TextInFile(ReadBytes(file), kChosenEntry) == typed; }, kReaction,
                                     "the library file to hold the new text");
                }
            }
            savedText = TextInFile(ReadBytes(file), kChosenEntry);
        },
        [&](const fs::path& folder) {
            const fs::path libraries = UserLibraries(folder);
            file = libraries / "Expressions.lib";
            const Bytes bytes = ExpressionsFile();
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            fs::last_write_time(file, old);
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_TRUE(savedUnchanged) << "OK with auto-save writes the library even unchanged";
    EXPECT_EQ(savedText, kEditedText);
    const Bytes saved = ReadBytes(file);
    EXPECT_EQ(TextInFile(saved, kChosenEntry - 1), EntryText(kChosenEntry - 1)) << "the entry before as it was";
    EXPECT_EQ(TextInFile(saved, kChosenEntry + 1), EntryText(kChosenEntry + 1)) << "the entry after as it was";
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

            // Where the expression goes: the page above the staff (the caret blinks over the staff itself), looked
            // at with the mouse away from it and once what the closed pop-up covered is drawn again.
            const ScreenRect above { pane.rect.left, pane.rect.top, pane.rect.right, staff->lineRows[0] - 1 };
            const auto away = [&] { screen.MoveTo(frame->rect.left + 5, frame->rect.bottom - 5); };
            away();
            const Picture before = person.LookSettled(above);
            screen.Click((left + right) / 2, staff->lineRows[0] - 2 * staff->Space());
            away();
            ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(above) != before; }, kReaction,
                                         "the expression on the page"));
            ASSERT_TRUE(screen.WaitUntil(
                [&] { return person.Frame() && person.Frame()->title.find('*') != std::string::npos; }, kReaction,
                "the score to show it was changed"));
            person.SaveFrameShot("scenario-library-expression-placed.png");
            placed = person.SaveAs("with-library-expression");
            ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
            away();
            ASSERT_TRUE(screen.WaitUntil([&] { return AlikeButForTheCursor(person.Look(above), before); }, kReaction,
                                         "the page as it was before the expression"));
            undone = person.SaveAs("after-undo");
        },
        [&](const fs::path& folder) {
            const fs::path libraries = UserLibraries(folder);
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
