// Scenarios that type texts on the page with the Text tool and change them in place, judged by the saved file's
// bytes and by what the screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include "items/TextRecord.h"
#include "score/ItemTypes.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kTextToolButton = 913;
constexpr int kTextSceneSelectionTool = 900;
constexpr int kTextSceneNotesTool = 903;
// The Set Key Signature dialog's key scroll bar and the key's name under its preview.
constexpr int kKeyScrollBar = 14;
constexpr int kKeyName = 15;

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

// The texts kept in the measures themselves (system texts and rehearsal marks), as (kind, characters).
std::vector<std::pair<int, std::string>> SavedSystemTexts(const fs::path& file)
{
    std::vector<std::pair<int, std::string>> texts;
    for (const SavedMeasureItem& item : SavedMeasureItems(file, kTextItem)) {
        if (item.record.size() <= static_cast<size_t>(TextRecord::kText))
            continue;
        const auto* text = reinterpret_cast<const char*>(item.record.data() + TextRecord::kText);
        texts.emplace_back(item.record[TextRecord::kTextFlags] >> TextRecord::kKindShift,
                           std::string(text, strnlen(text, item.record.size() - TextRecord::kText)));
    }
    return texts;
}

// The text palette as its pop-up shows it: two columns of two cells, filled column by column; the system text is
// the second cell.
constexpr int kTextColumns = 2;
constexpr int kTextRows = 2;
constexpr int kSystemTextCell = 1;

// Whether a screen pixel is ink (a thin stem's edge is grey).
bool InkOnScreen(uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 160;
}

// Where a person clicks the head of the only note entered on the middle line of `staff` between `leftX` and
// `rightX`: the rightmost run of ink at least half a space wide just above that line (a stem and the insertion
// cursor are thinner; an accidental stands left of its head). Nothing when no head shows.
std::optional<std::pair<int, int>> HeadOnMiddleLine(const Picture& page, const ScreenRect& where,
                                                    const StaffOnScreen& staff, int leftX, int rightX)
{
    const int space = staff.Space();
    const int y = staff.lineRows[2] - space / 3;
    int run = 0;
    for (int x = rightX - 2; x > leftX; --x) {
        run = InkOnScreen(page.At(x - where.left, y - where.top)) ? run + 1 : 0;
        if (run >= std::max(2, space / 2) && !InkOnScreen(page.At(x - 1 - where.left, y - where.top)))
            return std::pair { x + run / 2, staff.lineRows[2] };
    }
    return std::nullopt;
}

// Two things a system draws against its first staff and its start, in one run of the program on a new score.
// A system text typed over the lower staff must stay over that staff once the edit ends and when the page is drawn
// again, not show over the upper one by the distance between them. A key change in the first measure of a system
// whose start shows that key is not drawn, and must not stand in the way: a click on the measure's first note takes
// the note, which Delete then clears while the key change stays.
TEST(TextScenario, ASystemTextStaysOverTheLowerStaff_AndAClickTakesTheNoteUnderAKeyTheSystemStartShows)
{
    fs::path saved;
    fs::path withKey;
    fs::path deleted;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        const std::optional<TypingPlace> place = FindTypingPlace(person);
        ASSERT_TRUE(place);
        const Control& pane = place->pane;
        const std::optional<StaffOnScreen> upper = person.WaitForFirstStaff(pane);
        ASSERT_TRUE(upper);
        int left = 0;
        int right = 0;
        ASSERT_TRUE(upper->MeasureBeforeLast(&left, &right));
        // The lower staff of the first system: the first staff found below the upper one, within a few spaces.
        const int space = upper->Space();
        const ScreenRect below { upper->barlineColumns.front(), upper->lineRows[4] + 2 * space,
                                 upper->barlineColumns.back(), upper->lineRows[4] + 14 * space };
        const std::optional<StaffOnScreen> lower = FirstStaff(person.LookSettled(below), below);
        ASSERT_TRUE(lower) << "the system's lower staff";
        const int distance = lower->lineRows[0] - upper->lineRows[0];
        // Where the text is typed, and where it would show if it jumped up to the upper staff.
        const int clickX = left + (right - left) / 4;
        const int clickY = lower->lineRows[0] - 2 * space;
        const ScreenRect typedArea { clickX - space, clickY - space, right - space, lower->lineRows[0] + 2 * space };
        const ScreenRect jumpedArea { typedArea.left, typedArea.top - distance, typedArea.right,
                                      typedArea.bottom - distance };
        const Picture typedBefore = person.LookSettled(typedArea);
        const Picture jumpedBefore = person.LookSettled(jumpedArea);

        const std::optional<TopWindow> frame = person.Frame();
        ASSERT_TRUE(frame);
        const std::optional<Control> tool = person.ChildWithId(frame->id, kTextToolButton);
        ASSERT_TRUE(tool) << "the main tool bar's Text button";
        ASSERT_TRUE(ChooseFromToolPopup(person, *tool, kTextColumns, kTextRows, kSystemTextCell));
        screen.Click(clickX, clickY);
        ASSERT_TRUE(WaitForEditor(person, "", kReaction, true));
        ASSERT_TRUE(screen.Type("Allegro"));
        ASSERT_TRUE(WaitForEditor(person, "Allegro"));
        screen.Click(place->ElsewhereX(), clickY);
        ASSERT_TRUE(EditorGone(person));
        saved = person.SaveAs("system-text");
        EXPECT_TRUE(person.SaveFrameShot("scenario-system-text-typed.png"));
        EXPECT_FALSE(AlikeButForTheCursor(person.LookSettled(typedArea), typedBefore))
            << "the text is not over the staff it was typed over";
        EXPECT_TRUE(AlikeButForTheCursor(person.LookSettled(jumpedArea), jumpedBefore))
            << "the text jumped up by the distance between the staves";

        // The page drawn again shows it where it was typed as well.
        ASSERT_TRUE(person.ChooseMenu({ "Score", "Redraw Page" }));
        EXPECT_TRUE(person.SaveFrameShot("scenario-system-text-redrawn.png"));
        EXPECT_FALSE(AlikeButForTheCursor(person.LookSettled(typedArea), typedBefore))
            << "after Redraw Page the text is not over the staff it was typed over";
        EXPECT_TRUE(AlikeButForTheCursor(person.LookSettled(jumpedArea), jumpedBefore))
            << "after Redraw Page the text shows over the upper staff";

        // The next system's first staff and its first measure (left of its first inner barline).
        const ScreenRect next { pane.rect.left, lower->lineRows[4] + 3 * space, pane.rect.right,
                                lower->lineRows[4] + 23 * space };
        const std::optional<StaffOnScreen> second = FirstStaff(person.LookSettled(next), next);
        ASSERT_TRUE(second && second->barlineColumns.size() >= 3) << "the next system's first staff";
        const int firstInner = second->barlineColumns[second->barlineColumns.size() - 3];
        // The staff's left end: its top line followed leftward from that barline.
        const Picture empty = person.LookSettled(next);
        int staffLeft = firstInner;
        while (staffLeft > next.left &&
               InkOnScreen(empty.At(staffLeft - 1 - next.left, second->lineRows[0] - next.top)))
            --staffLeft;
        // A note entered just right of the clef: at the measure's first beat.
        ASSERT_TRUE(person.ClickToolButton(kTextSceneNotesTool));
        screen.Click(staffLeft + 5 * space, second->lineRows[2]);
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(next) != empty; }, kReaction, "the entered note"));
        // A key change at that measure, where the insertion cursor stands: the system's start shows it.
        ASSERT_TRUE(screen.Key("Ctrl+K"));
        const std::optional<TopWindow> keyDialog = person.WaitForWindowTitled("Set Key Signature");
        ASSERT_TRUE(keyDialog);
        // The key's scroll bar stepped down twice by its lower arrow: the key's name under the preview changes.
        const std::optional<Control> keyBar = person.ChildWithId(keyDialog->id, kKeyScrollBar);
        const std::optional<Control> keyName = person.ChildWithId(keyDialog->id, kKeyName);
        ASSERT_TRUE(keyBar && keyName);
        for (int step = 0; step < 2; ++step) {
            const std::string before = person.ChildWithId(keyDialog->id, kKeyName)->text;
            screen.Click(keyBar->rect.CenterX(), keyBar->rect.bottom - 4);
            ASSERT_TRUE(screen.WaitUntil(
                [&] {
                    const std::optional<Control> name = person.ChildWithId(keyDialog->id, kKeyName);
                    return name && name->text != before;
                },
                kReaction, "the key's name to change"));
        }
        ASSERT_TRUE(screen.Key("Return"));
        ASSERT_TRUE(person.WaitUntilGone(keyDialog->id));
        withKey = person.SaveAs("key-change");
        const Picture shown = person.LookSettled(next);
        const std::optional<std::pair<int, int>> head =
            HeadOnMiddleLine(shown, next, *second, staffLeft + 4 * space, firstInner);
        ASSERT_TRUE(head) << "the entered note's head";

        const std::optional<Control> select = person.ChildWithId(frame->id, kTextSceneSelectionTool);
        ASSERT_TRUE(select);
        screen.Click(select->rect.CenterX(), select->rect.CenterY());
        screen.Click(head->first, head->second);
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.Look(next) != shown; }, kReaction, "the click's choice shown"));
        EXPECT_TRUE(person.SaveFrameShot("scenario-note-under-shown-key.png"));
        ASSERT_TRUE(screen.Key("Delete"));
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.Frame() && person.Frame()->title.find('*') != std::string::npos; },
                             kReaction, "the score to show it was changed"));
        deleted = person.SaveAs("deleted");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(saved.empty());
    const std::vector<std::pair<int, std::string>> expected { { TextRecord::kSystemText, "Allegro" } };
    EXPECT_EQ(SavedSystemTexts(saved), expected);
    ASSERT_FALSE(withKey.empty());
    ASSERT_FALSE(deleted.empty());
    EXPECT_EQ(SavedNoteKeys(withKey).size(), 1u) << withKey;
    const size_t keys = SavedTrackItems(withKey, kKeySigItem).size();
    EXPECT_GE(keys, 1u) << "the key change set";
    EXPECT_EQ(SavedNoteKeys(deleted), std::vector<int> {}) << "the click took something other than the note";
    EXPECT_EQ(SavedTrackItems(deleted, kKeySigItem).size(), keys) << "the key change went instead of the note";
}

} // namespace
} // namespace scenario
