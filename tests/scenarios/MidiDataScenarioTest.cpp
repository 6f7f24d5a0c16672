// A person draws a volume ramp into one measure with Edit > MIDI Data..., sees it in the Graphic window's
// controller lane under the phrase's velocities, and takes it back with one Undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"
#include "tests/support/MidiFileBuilder.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

// Four measures of 4/4, a phrase of quarter notes rising and falling.
std::vector<uint8_t> Phrase()
{
    MidiTrackBytes meter;
    meter.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920 * 4);
    MidiTrackBytes part;
    const int keys[] = { 60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62, 60, 62 };
    int velocity = 50;
    uint32_t gap = 0; // each note played a little short
    for (int key : keys) {
        part.NoteOn(gap, 0, key, velocity).NoteOff(460, 0, key);
        velocity = velocity >= 120 ? 50 : velocity + 10;
        gap = 20;
    }
    return MidiImage(1, 480, { meter, part.End(gap) });
}

std::optional<Control> MidiDataGraphicWindow(Person& person)
{
    if (const std::optional<TopWindow> frame = person.Frame())
        for (const Control& c : person.Screen().Children(frame->id))
            if (c.text.rfind("Graphic : ", 0) == 0)
                return c;
    return std::nullopt;
}

// The panes of the Graphic window, top to bottom in its right column: ruler, notes, lane (the lowest, widest).
std::optional<Control> LanePane(Person& person, const Control& window)
{
    const std::optional<TopWindow> frame = person.Frame();
    if (!frame)
        return std::nullopt;
    std::optional<Control> lane;
    for (const Control& c : person.Screen().Children(frame->id))
        if (c.depth > window.depth && c.rect.left >= window.rect.left && c.rect.right <= window.rect.right &&
            c.rect.top >= window.rect.top && c.rect.bottom <= window.rect.bottom && c.rect.Width() > 200 &&
            c.rect.Height() > 60 && (!lane || c.rect.top > lane->rect.top))
            lane = c;
    return lane;
}

// Columns of the lane holding dark pixels: its bars. The play marker, a dark line the lane's full height, is not
// one of them.
int BarColumns(Person& person, const Control& lane)
{
    const Picture picture = person.Look(lane.rect);
    int columns = 0;
    for (int x = 0; x < picture.width; ++x) {
        int dark = 0;
        for (int y = 0; y < picture.height; ++y)
            if ((picture.At(x, y) & 0xFFFFFF) == 0)
                ++dark;
        if (dark > 0 && dark < picture.height * 9 / 10)
            ++columns;
    }
    return columns;
}

// Drops a combo box's list, once the box is enabled, and picks the first of the texts it shows.
bool ChooseInCombo(Person& person, uint64_t window, int id, const std::vector<std::string>& texts)
{
    std::optional<Control> box;
    if (!person.Screen().WaitUntil(
            [&] { return (box = person.ChildWithId(window, id)).has_value() && box->enabled; }, kReaction,
            "the box enabled"))
        return false;
    person.Screen().Click(box->rect.CenterX(), box->rect.CenterY());
    for (const std::string& text : texts)
        if (person.ChooseListEntry(text))
            return true;
    return false;
}

// Pixels inside a button's edges (two pixels in) that are not the colour most of its inside has: the marks of its
// image. A button whose face was never painted shows none.
int ImageMarks(const Picture& button)
{
    std::map<uint32_t, int> counts;
    for (int y = 2; y + 2 < button.height; ++y)
        for (int x = 2; x + 2 < button.width; ++x)
            ++counts[button.At(x, y) & 0xFFFFFF];
    int most = 0;
    int all = 0;
    for (const auto& [colour, count] : counts) {
        most = std::max(most, count);
        all += count;
    }
    return all - most;
}

// Whether each tool and zoom button of the editor shows its image now: draw, line and erase; horizontal zoom out
// and in; vertical zoom out and in (grey but drawn). A picture of the frame is kept when one is blank.
bool EditorButtonsShowTheirImages(Person& person, uint64_t editor)
{
    bool all = true;
    for (int id : { 3, 4, 5, 13, 14, 15, 16 }) {
        const std::optional<Control> button = person.ChildWithId(editor, id);
        const int marks = button ? ImageMarks(person.Look(button->rect)) : 0;
        const bool shown = marks >= 6;
        EXPECT_TRUE(shown) << "button " << id << " shows " << marks << " marks";
        all = all && shown;
    }
    if (!all)
        person.SaveFrameShot("scenario-midi-data-blank-button.png");
    return all;
}

TEST(MidiDataScenario, AVolumeRampDrawnInTheEditorShowsInTheLaneAndOneUndoTakesItBack)
{
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            const std::optional<Control> page = person.ImportMidiFile(fs::current_path() / "phrase.mid");
            ASSERT_TRUE(page) << "the imported score's page";
            ASSERT_TRUE(person.WaitForFirstStaff(*page));
            // A note entered in the measure before the last puts the insertion cursor there.
            ASSERT_TRUE(person.EnterNotesOnMiddleLine(*page, 1));

            ASSERT_TRUE(person.ChooseMenu({ "Edit", "MIDI Data..." }));
            const std::optional<TopWindow> editor = person.WaitForWindowTitled("MIDI Data:");
            ASSERT_TRUE(editor);
            ASSERT_TRUE(ChooseInCombo(person, editor->id, 6, { "Control" }));
            const bool controllerChosen = ChooseInCombo(person, editor->id, 7, { "Volume", "7" });
            if (!controllerChosen) {
                const std::optional<Control> box = person.ChildWithId(editor->id, 7);
                screen.Click(box->rect.CenterX(), box->rect.CenterY());
                person.SaveFrameShot("scenario-midi-data-no-controller.png");
            }
            ASSERT_TRUE(controllerChosen);
            const std::optional<Control> line = person.ChildWithId(editor->id, 4);
            ASSERT_TRUE(line) << "the line tool's button";
            // A click that came while the list was closing is clicked again, until the button shows pressed.
            bool pressed = false;
            for (int attempt = 0; attempt < 3 && !pressed; ++attempt) {
                screen.Click(line->rect.CenterX(), line->rect.CenterY());
                pressed = screen.WaitUntil([&] { return ShowsPressed(person.Look(line->rect)); }, Polls(300),
                                           "the line tool's button pressed");
            }
            ASSERT_TRUE(pressed);
            const std::optional<Control> graph = person.ChildWithId(editor->id, 10);
            ASSERT_TRUE(graph);
            // A ramp from low at the measure's start to high at its end.
            const ScreenRect g = graph->rect;
            screen.MoveTo(g.left + g.Width() / 8, g.bottom - g.Height() / 4);
            screen.Press();
            for (int step = 1; step <= 4; ++step)
                screen.MoveTo(g.left + g.Width() / 8 + step * g.Width() * 3 / 16, g.bottom - g.Height() / 4 - step * g.Height() / 8);
            screen.Release();
            ASSERT_TRUE(screen.WaitUntil(
                [&] {
                    const std::optional<Control> ok = person.ChildWithId(editor->id, 1);
                    return ok && ok->enabled;
                },
                kReaction, "OK enabled by the stroke"));
            // Every button painted by now, though the person went on without waiting for the editor to be drawn.
            EXPECT_TRUE(EditorButtonsShowTheirImages(person, editor->id));
            EXPECT_TRUE(person.SaveFrameShot("scenario-midi-data-editor.png"));
            ASSERT_TRUE(person.ClickChild(editor->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(editor->id));

            // The Graphic window's lane shows the phrase's velocities, then controller 7 once it is chosen.
            ASSERT_TRUE(screen.Key("Ctrl+Shift+G"));
            std::optional<Control> window;
            ASSERT_TRUE(screen.WaitUntil([&] { return (window = MidiDataGraphicWindow(person)).has_value(); },
                                         kReaction, "the Graphic window"));
            std::optional<Control> lane;
            ASSERT_TRUE(screen.WaitUntil(
                [&] { return (lane = LanePane(person, *window)) && BarColumns(person, *lane) >= 16; }, kReaction,
                "the velocities drawn in the lane"));
            EXPECT_TRUE(person.SaveFrameShot("scenario-lane-velocities.png"));

            ASSERT_TRUE(ChooseInCombo(person, person.Frame()->id, 6021, { "Control" }));
            const std::optional<Control> controller = person.ChildWithId(person.Frame()->id, 6022);
            ASSERT_TRUE(controller);
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ChildWithId(person.Frame()->id, 6022)->enabled; },
                                         kReaction, "the controller box enabled for Control"));
            ASSERT_TRUE(screen.WaitUntil([&] { return BarColumns(person, *lane) == 0; }, kReaction,
                                         "controller 0 has no events"));
            ASSERT_TRUE(person.TypeInto(person.Frame()->id, *controller, "7"));
            ASSERT_TRUE(screen.Key("Return"));
            int ramp = 0;
            const bool shown = screen.WaitUntil([&] { return (ramp = BarColumns(person, *lane)) >= 10; }, kReaction,
                                                "the volume ramp in the lane");
            if (!shown)
                person.SaveFrameShot("scenario-lane-no-ramp.png");
            ASSERT_TRUE(shown) << ramp;
            EXPECT_TRUE(person.SaveFrameShot("scenario-lane-control7-ramp.png"));

            // One Undo in the score takes the whole stroke back: the Graphic window shown again has no ramp.
            // The score's window is brought forward by a click on its caption, left of the Graphic window.
            std::optional<Control> score;
            for (const Control& c : person.ScoreWindows())
                if (c.text.rfind("Score : phrase", 0) == 0)
                    score = c;
            ASSERT_TRUE(score);
            screen.Click(score->rect.left + 60, score->rect.top + 8);
            const bool undone = person.ChooseMenu({ "Edit", "Undo*" });
            if (!undone)
                person.SaveFrameShot("scenario-midi-data-no-undo.png");
            ASSERT_TRUE(undone);
            ASSERT_TRUE(screen.Key("Ctrl+Shift+G"));
            ASSERT_TRUE(screen.WaitUntil([&] { return (window = MidiDataGraphicWindow(person)).has_value(); },
                                         kReaction, "the Graphic window again"));
            EXPECT_TRUE(screen.WaitUntil(
                [&] { return (lane = LanePane(person, *window)) && BarColumns(person, *lane) == 0; }, kReaction,
                "the ramp gone after Undo"));
        },
        [](const fs::path& folder) {
            const std::vector<uint8_t> bytes = Phrase();
            std::ofstream(folder / "phrase.mid", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

// The values of one controller in a saved score, in the file's order (track by track, measure by measure, by
// time), read by the record layout of a controller item: the controller number and its value.
std::vector<int> SavedControllerValues(const fs::path& file, int controller)
{
    constexpr uint8_t kControllerItem = 171;
    constexpr size_t kNumber = 8, kValue = 9;
    std::vector<int> values;
    for (const std::vector<uint8_t>& record : SavedTrackItems(file, kControllerItem))
        if (record.size() > kValue && record[kNumber] == controller)
            values.push_back(record[kValue]);
    return values;
}

TEST(MidiDataScenario, AVolumeRampDrawnWithTheLineToolInTheLaneShowsUnderThePhraseAndOneUndoTakesItBack)
{
    std::vector<int> drawn, undone;
    bool saved = false;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            const std::optional<Control> page = person.ImportMidiFile(fs::current_path() / "phrase.mid");
            ASSERT_TRUE(page) << "the imported score's page";
            ASSERT_TRUE(person.WaitForFirstStaff(*page));

            ASSERT_TRUE(screen.Key("Ctrl+Shift+G"));
            std::optional<Control> window;
            ASSERT_TRUE(screen.WaitUntil([&] { return (window = MidiDataGraphicWindow(person)).has_value(); },
                                         kReaction, "the Graphic window"));
            std::optional<Control> lane;
            ASSERT_TRUE(screen.WaitUntil(
                [&] { return (lane = LanePane(person, *window)) && BarColumns(person, *lane) >= 16; }, kReaction,
                "the velocities drawn in the lane"));
            ASSERT_TRUE(ChooseInCombo(person, person.Frame()->id, 6021, { "Control" }));
            const std::optional<Control> controller = person.ChildWithId(person.Frame()->id, 6022);
            ASSERT_TRUE(controller);
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ChildWithId(person.Frame()->id, 6022)->enabled; },
                                         kReaction, "the controller box enabled for Control"));
            ASSERT_TRUE(person.TypeInto(person.Frame()->id, *controller, "7"));
            ASSERT_TRUE(screen.Key("Return"));
            ASSERT_TRUE(screen.WaitUntil([&] { return BarColumns(person, *lane) == 0; }, kReaction,
                                         "controller 7 has no events yet"));

            // L: the line tool. A ramp from low at the left to high further right, the inverted line following.
            ASSERT_TRUE(screen.Key("L"));
            // The person sees the line button pressed before drawing: the bar follows on the program's next idle
            // pass, and a picture taken as the ramp shows would otherwise catch the bar before it.
            const std::optional<Control> lineButton = person.ChildWithId(person.Frame()->id, 33194);
            ASSERT_TRUE(lineButton);
            ASSERT_TRUE(screen.WaitUntil([&] { return ShowsPressed(person.Look(lineButton->rect)); }, kReaction,
                                         "the line button pressed"));
            const ScreenRect r = lane->rect;
            screen.MoveTo(r.left + 20, r.bottom - r.Height() / 6);
            screen.Press();
            for (int step = 1; step <= 4; ++step)
                screen.MoveTo(r.left + 20 + step * 60, r.bottom - r.Height() / 6 - step * r.Height() / 6);
            screen.Release();
            int ramp = 0;
            const bool shown = screen.WaitUntil([&] { return (ramp = BarColumns(person, *lane)) >= 100; }, kReaction,
                                                "the volume ramp in the lane");
            EXPECT_TRUE(person.SaveFrameShot("scenario-lane-line-tool-ramp.png"));
            ASSERT_TRUE(shown) << ramp;

            // The score's window brought forward (a click on its caption) and saved: the file holds the ramp. One
            // Undo (Ctrl+Z) takes the whole ramp back, and the score saved again holds none of it.
            std::optional<Control> score;
            for (const Control& c : person.ScoreWindows())
                if (c.text.rfind("Score : phrase", 0) == 0)
                    score = c;
            ASSERT_TRUE(score);
            screen.Click(score->rect.left + 60, score->rect.top + 8);
            const fs::path ramped = person.SaveAs("ramped");
            ASSERT_FALSE(ramped.empty()) << "the score saved with the ramp";
            drawn = SavedControllerValues(ramped, 7);
            ASSERT_TRUE(screen.Key("Ctrl+Z"));
            const fs::path unramped = person.SaveAs("unramped");
            ASSERT_FALSE(unramped.empty()) << "the score saved after Undo";
            undone = SavedControllerValues(unramped, 7);
            saved = true;
            ASSERT_TRUE(screen.Key("Ctrl+Shift+G"));
            ASSERT_TRUE(screen.WaitUntil([&] { return (window = MidiDataGraphicWindow(person)).has_value(); },
                                         kReaction, "the Graphic window again"));
            EXPECT_TRUE(screen.WaitUntil(
                [&] { return (lane = LanePane(person, *window)) && BarColumns(person, *lane) == 0; }, kReaction,
                "the ramp gone after Undo"));
        },
        [](const fs::path& folder) {
            const std::vector<uint8_t> bytes = Phrase();
            std::ofstream(folder / "phrase.mid", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_TRUE(saved);
    // A ramp drawn upwards over some 240 pixels: many values, rising from low to high, each a data byte.
    ASSERT_GE(drawn.size(), 20u);
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end())) << "rising left to right";
    EXPECT_LT(drawn.front() + 40, drawn.back());
    EXPECT_LE(drawn.back(), 127);
    EXPECT_TRUE(undone.empty()) << undone.size() << " controller 7 values left after Undo";
}

} // namespace
} // namespace scenario
