// Scenarios that type texts on the page with the Text tool and change them in place, judged by the saved file's
// bytes and by what the screen shows.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "items/TextRecord.h"
#include "score/ItemTypes.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kTextToolButton = 913;

// The texts of the measure texts in a saved file, read from its track measures by the file layout: each text record
// holds its characters, NUL-terminated, behind its fixed part.
std::vector<std::string> SavedMeasureTexts(const fs::path& file)
{
    std::vector<std::string> texts;
    const bool read = VisitSavedTrackItems(file, [&](uint8_t type, size_t item, int size, const SavedBytesAt& at) {
        if (type != kTextItem)
            return;
        const auto* text = reinterpret_cast<const char*>(at(item + TextRecord::kText, 1));
        const size_t room = static_cast<size_t>(size) - TextRecord::kText;
        texts.emplace_back(text, strnlen(text, room));
    });
    return read ? texts : std::vector<std::string> { "(damaged file)" };
}

// The page as the person sees it and a point above the first staff, in the measure before its last.
struct TypingPlace {
    Control pane;
    int x { 0 };
    int y { 0 };
    // Blank paper left of the systems: a click there hits nothing.
    int ElsewhereX() const { return pane.rect.left + 10; }
};

std::optional<TypingPlace> FindTypingPlace(Person& person)
{
    driver::ScenarioDriver& screen = person.Screen();
    std::vector<Control> panes;
    if (!screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction, "the first score's page"))
        return std::nullopt;
    const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(panes.front());
    int left = 0;
    int right = 0;
    if (!staff || !staff->MeasureBeforeLast(&left, &right))
        return std::nullopt;
    return TypingPlace { panes.front(), left + (right - left) / 4, staff->lineRows[0] - 3 * staff->Space() };
}

// The in-place editor the person types into, once it shows `text`.
// The editor holding the text; with the caret asked for, only once it takes the keys (a person sees the caret
// before typing: keys typed earlier went elsewhere on a busy machine).
std::optional<Control> WaitForEditor(Person& person, const std::string& text, Bound bound = kReaction,
                                     bool withCaret = false)
{
    std::optional<Control> editor;
    person.Screen().WaitUntil(
        [&] {
            editor.reset();
            if (const std::optional<TopWindow> frame = person.Frame())
                for (const Control& c : person.Screen().Children(frame->id))
                    if (c.className == "RichEdit" && c.text == text && (!withCaret || c.focused))
                        editor = c;
            return editor.has_value();
        },
        bound, "the text editor on the page");
    return editor;
}

bool EditorGone(Person& person)
{
    return person.Screen().WaitUntil(
        [&] {
            if (const std::optional<TopWindow> frame = person.Frame())
                for (const Control& c : person.Screen().Children(frame->id))
                    if (c.className == "RichEdit")
                        return false;
            return true;
        },
        kReaction, "the text editor to close");
}

// Text tool, a click on the page, "Hello" typed, a click elsewhere.
bool TypeHello(Person& person, const TypingPlace& place, bool keepShot)
{
    driver::ScenarioDriver& screen = person.Screen();
    if (!person.ClickToolButton(kTextToolButton))
        return false;
    screen.Click(place.x, place.y);
    if (!WaitForEditor(person, "", kReaction, true) || !screen.Type("Hello") || !WaitForEditor(person, "Hello"))
        return false;
    // The text-style bar shows while the text is typed, with the typeface of the text in its first box.
    const std::optional<TopWindow> styleBar = person.WaitForWindowTitled("Text Style");
    if (!styleBar || !screen.WaitUntil(
                         [&] {
                             for (const Control& c : screen.Children(styleBar->id))
                                 if (!c.text.empty() && c.rect.Width() > 60)
                                     return true;
                             return false;
                         },
                         kReaction, "the typeface on the text-style bar"))
        return false;
    if (keepShot && !person.SaveFrameShot("text-editing.png"))
        return false;
    screen.Click(place.ElsewhereX(), place.y);
    return EditorGone(person);
}

TEST(TextScenario, TypedTextIsSaved_AndUndoTakesItAway)
{
    fs::path typed;
    fs::path undone;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        const std::optional<TypingPlace> place = FindTypingPlace(person);
        ASSERT_TRUE(place);
        ASSERT_TRUE(TypeHello(person, *place, true));
        typed = person.SaveAs("typed");
        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
        undone = person.SaveAs("undone");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(typed.empty());
    ASSERT_FALSE(undone.empty());
    EXPECT_EQ(SavedMeasureTexts(typed), std::vector<std::string> { "Hello" });
    EXPECT_EQ(SavedMeasureTexts(undone), std::vector<std::string> {});
}

TEST(TextScenario, PlayStartedWhileTypingPutsTheTextInFirst)
{
    constexpr int kPlayButton = 2502;
    constexpr int kStopButton = 2501;
    fs::path saved;
    fs::path undone;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        const std::optional<TypingPlace> place = FindTypingPlace(person);
        ASSERT_TRUE(place);
        ASSERT_TRUE(person.ClickToolButton(kTextToolButton));
        screen.Click(place->x, place->y);
        ASSERT_TRUE(WaitForEditor(person, "", kReaction, true));
        ASSERT_TRUE(screen.Type("Hello"));
        ASSERT_TRUE(WaitForEditor(person, "Hello"));
        // The transport bar's Play, with the text still being typed: the text goes in before the score plays,
        // so nothing is left to change the score while it plays.
        ASSERT_TRUE(person.ClickToolButton(kPlayButton));
        ASSERT_TRUE(EditorGone(person)) << "the text was still being typed while the score played";
        const std::optional<Control> stop = person.ChildWithId(person.Frame()->id, kStopButton);
        ASSERT_TRUE(stop);
        screen.Click(stop->rect.CenterX(), stop->rect.CenterY());
        saved = person.SaveAs("played");
        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
        undone = person.SaveAs("undone");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(saved.empty());
    ASSERT_FALSE(undone.empty());
    EXPECT_EQ(SavedMeasureTexts(saved), std::vector<std::string> { "Hello" });
    EXPECT_EQ(SavedMeasureTexts(undone), std::vector<std::string> {}) << "the text is one step to undo";
}

// The point sizes of the single-run measure texts of a saved file (its font record follows the text area).
std::vector<int> SavedSingleRunSizes(const fs::path& file)
{
    std::vector<int> sizes;
    VisitSavedTrackItems(file, [&](uint8_t type, size_t item, int, const SavedBytesAt& at) {
        if (type != kTextItem || (*at(item + TextRecord::kTextFlags, 1) & TextRecord::kSingleRun) == 0)
            return;
        const size_t length = static_cast<size_t>(LoadI16(at(item + TextRecord::kTextLength, 2)));
        sizes.push_back(LoadI16(at(item + TextRecord::kText + length + FontSpecRecord::kPoints, 2)));
    });
    return sizes;
}

// The text-style bar's point-size box.
constexpr int kSizeBox = 2611;

TEST(TextScenario, TextMadeLargerFromTheSizeListsArrow_GrowsItsFieldAndIsSavedAtThatSize)
{
    fs::path saved;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        const std::optional<TypingPlace> place = FindTypingPlace(person);
        ASSERT_TRUE(place);
        ASSERT_TRUE(person.ClickToolButton(kTextToolButton));
        screen.Click(place->x, place->y);
        ASSERT_TRUE(WaitForEditor(person, "", kReaction, true));
        ASSERT_TRUE(screen.Type("Hello"));
        const std::optional<Control> typed = WaitForEditor(person, "Hello");
        ASSERT_TRUE(typed);
        const std::optional<TopWindow> styleBar = person.WaitForWindowTitled("Text Style");
        ASSERT_TRUE(styleBar);
        std::optional<Control> sizes;
        ASSERT_TRUE(screen.WaitUntil(
            [&] { return (sizes = person.ChildWithId(styleBar->id, kSizeBox)).has_value() && !sizes->text.empty(); },
            kReaction, "the size of the text in the size box"));
        // The word selected, as a person sees it highlighted.
        const Picture plain = person.Look(typed->rect);
        ASSERT_TRUE(screen.Key("Shift+Home"));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(typed->rect) != plain; }, kReaction,
                                     "the text to show selected"));
        // The list dropped by its arrow, at the box's right end.
        screen.Click(sizes->rect.right - 4, sizes->rect.CenterY());
        ASSERT_TRUE(person.ChooseListEntry("24"));
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                if (const std::optional<TopWindow> frame = person.Frame())
                    for (const Control& c : screen.Children(frame->id))
                        if (c.className == "RichEdit" && c.rect.Height() > typed->rect.Height())
                            return true;
                return false;
            },
            kReaction, "the text's field to grow with its text"));
        screen.Click(place->ElsewhereX(), place->y);
        ASSERT_TRUE(EditorGone(person));
        saved = person.SaveAs("larger");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(SavedMeasureTexts(saved), std::vector<std::string> { "Hello" });
    EXPECT_EQ(SavedSingleRunSizes(saved), std::vector<int> { 24 });
}

TEST(TextScenario, ADoubleClickOnATextEditsItInPlace)
{
    fs::path saved;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        const std::optional<TypingPlace> place = FindTypingPlace(person);
        ASSERT_TRUE(place);
        ASSERT_TRUE(TypeHello(person, *place, false));
        // The click that ended the edit left the selection tool current; the text stands where it was typed.
        // A double-click the busy program took for two clicks is given again, as a person would.
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            screen.DoubleClick(place->x + 6, place->y + 6);
            opened = WaitForEditor(person, "Hello", Polls(1000)).has_value();
        }
        ASSERT_TRUE(opened);
        ASSERT_TRUE(screen.Key("End"));
        ASSERT_TRUE(screen.Type(" again"));
        ASSERT_TRUE(WaitForEditor(person, "Hello again"));
        screen.Click(place->ElsewhereX(), place->y);
        ASSERT_TRUE(EditorGone(person));
        saved = person.SaveAs("edited");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(SavedMeasureTexts(saved), std::vector<std::string> { "Hello again" });
}

} // namespace
} // namespace scenario
