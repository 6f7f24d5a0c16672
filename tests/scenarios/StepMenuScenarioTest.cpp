// The Step Input window's Options menu, used with the window open on notes entered by its keys: Tie Previous Two
// Notes, Duplicate previous and Duplicate Previous to End each change the saved score and one Undo gives its bytes
// back; Force Stems Down makes the next note entered keep its stem down where it would point up, Force Stems Up
// its stem up where it would point down; Force Accidentals to Sharps and to Flats write the same key as a sharp and
// as a flat.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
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

constexpr int kStepOptionsButton = 3;
constexpr int kStepBeatLabel = 31;
constexpr int kStepTickLabel = 32;
constexpr uint8_t kStepStemUp = 0x01;
constexpr int kStepPitchLabel = 33;
constexpr int kStepSharp = 1;
constexpr int kStepFlat = 2;

std::vector<uint8_t> StepFileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The stems of the file's notes, in file order: true for one pointing up.
std::vector<bool> SavedStemsUp(const fs::path& file)
{
    std::vector<bool> up;
    for (const std::vector<uint8_t>& note : SavedTrackItems(file, kNoteItem))
        if (note.size() > static_cast<size_t>(NoteRecord::kStem))
            up.push_back((note[NoteRecord::kStem] & kStepStemUp) != 0);
    return up;
}

class StepMenuPerson {
public:
    explicit StepMenuPerson(Person& person) : m_person(person), m_screen(person.Screen()) {}

    // A new score, its measure before the last clicked in its first beat with the Step Input window open.
    bool Start()
    {
        std::vector<Control> panes;
        if (!m_screen.WaitUntil([&] { return (panes = m_person.PagePanes()).size() == 1; }, kReaction,
                                "the first score's page"))
            return false;
        m_pane = panes.front();
        const std::optional<StaffOnScreen> staff = m_person.WaitForFirstStaff(m_pane);
        int left = 0;
        int right = 0;
        if (!staff || !staff->MeasureBeforeLast(&left, &right) || !m_screen.Key("Ctrl+Shift+E"))
            return false;
        m_step = m_person.WaitForWindowTitled("Step Input");
        m_frame = m_person.Frame();
        if (!m_step || !m_frame)
            return false;
        m_screen.Click(left + (right - left) / 6, staff->lineRows[2]);
        return m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == m_frame->id; }, kReaction,
                                  "the score's window forward after the click") &&
               m_screen.WaitUntil([&] { return Shows(kStepBeatLabel, "1") && Shows(kStepTickLabel, "0"); },
                                  kReaction, "the step at the measure's first beat");
    }

    // The window takes the keys: its menu command brings it forward, "d" (the pitch D, in the octave of the pitch
    // before) shows they arrive.
    bool TakeKeys(const std::string& shown = "D4")
    {
        if (!m_screen.Key("Ctrl+Shift+E"))
            return false;
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (!m_screen.Key("d"))
                return false;
            if (m_screen.WaitUntil([&] { return Shows(kStepPitchLabel, shown); }, Polls(300), "the pitch D shown"))
                return true;
        }
        return false;
    }

    // A key that changes the pitch shown, and the pitch it shows then.
    bool ChangePitch(const std::string& key, const std::string& shown)
    {
        return m_screen.Key(key) &&
               m_screen.WaitUntil([&] { return Shows(kStepPitchLabel, shown); }, kReaction, "the pitch " + shown);
    }

    // Return enters the pitch: the cursor moves on, wherever it goes (the next measure, past a full one).
    bool Enter()
    {
        const std::optional<Control> beat = m_person.ChildWithId(m_step->id, kStepBeatLabel);
        const std::optional<Control> tick = m_person.ChildWithId(m_step->id, kStepTickLabel);
        if (!beat || !tick || !m_screen.Key("Return"))
            return false;
        return m_screen.WaitUntil([&] { return !Shows(kStepBeatLabel, beat->text) || !Shows(kStepTickLabel, tick->text); },
                                  kReaction, "the cursor to move on");
    }

    // Return enters the pitch as a quarter: the cursor a beat on.
    bool EnterQuarter(int beatAfter)
    {
        return m_screen.Key("Return") &&
               m_screen.WaitUntil(
                   [&] { return Shows(kStepBeatLabel, std::to_string(beatAfter)) && Shows(kStepTickLabel, "0"); },
                   kReaction, "the cursor a beat on");
    }

    // The Options button clicked, its pop-up's item clicked by name.
    bool ChooseOption(const std::string& name)
    {
        const std::optional<Control> button = m_person.ChildWithId(m_step->id, kStepOptionsButton);
        if (!button)
            return false;
        m_screen.Click(button->rect.CenterX(), button->rect.CenterY());
        std::optional<Control> item;
        m_screen.WaitUntil(
            [&] {
                for (const TopWindow& w : m_screen.TopWindows())
                    if (w.className == "QMenu")
                        for (const Control& c : m_screen.Children(w.id)) {
                            std::string text = c.text;
                            std::erase(text, '&');
                            if (c.className == "menu item" && text == name && c.enabled)
                                item = c;
                        }
                return item.has_value();
            },
            kReaction, "the Options menu's \"" + name + "\"");
        if (!item)
            return false;
        m_screen.Click(item->rect.CenterX(), item->rect.CenterY());
        return m_screen.WaitUntil([&] { return !m_person.WindowOfClass("QMenu"); }, kReaction,
                                  "the Options menu to close");
    }

    bool ShowsModified()
    {
        const std::optional<TopWindow> frame = m_person.Frame();
        return frame && frame->title.find('*') != std::string::npos;
    }

    // Chooses an edit of the menu and judges it: saved bytes that differ from `before`, and one Undo (Ctrl+Z on the
    // score's window) that gives them back. Empty when so, else what went wrong.
    std::string JudgeEdit(const std::string& name, const std::vector<uint8_t>& before, const std::string& file)
    {
        if (!ChooseOption(name))
            return name + ": the menu item could not be chosen";
        const fs::path changed = m_person.SaveAs(file);
        if (changed.empty())
            return name + ": no file saved after it";
        if (StepFileBytes(changed) == before)
            return name + ": the saved bytes did not change";
        if (!m_person.ChooseMenu({ "Edit", "Undo*" }))
            return name + ": Edit > Undo not available after it";
        const fs::path undone = m_person.SaveAs(file + "-undone");
        if (undone.empty() || StepFileBytes(undone) != before)
            return name + ": one Undo did not give the bytes back";
        return {};
    }

    fs::path SaveAs(const std::string& name) { return m_person.SaveAs(name); }
    bool Key(const std::string& key) { return m_screen.Key(key); }

private:
    bool Shows(int id, const std::string& text)
    {
        const std::optional<Control> label = m_person.ChildWithId(m_step->id, id);
        return label && label->text == text;
    }

    Person& m_person;
    driver::ScenarioDriver& m_screen;
    Control m_pane;
    std::optional<TopWindow> m_step;
    std::optional<TopWindow> m_frame;
};

TEST(StepMenuScenario, TheOptionsMenusEditsChangeTheSavedScoreAndUndoGivesItBack_AndItsForcingsShapeTheNotesEnteredNext)
{
    std::vector<std::string> failures;
    fs::path forced;
    fs::path forcedUp;
    fs::path spelled;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        StepMenuPerson step(person);
        ASSERT_TRUE(step.Start());
        ASSERT_TRUE(step.TakeKeys()) << "the Step Input window does not take the keys";
        for (int beat = 2; beat <= 4; ++beat)
            ASSERT_TRUE(step.EnterQuarter(beat)) << beat;
        const fs::path entered = step.SaveAs("three-quarters");
        ASSERT_FALSE(entered.empty());
        const std::vector<uint8_t> before = StepFileBytes(entered);
        for (const auto& [name, file] : { std::pair<std::string, std::string> { "Tie Previous Two Notes", "tied" },
                                          { "Duplicate previous", "duplicated" },
                                          { "Duplicate Previous to End", "duplicated-to-end" } })
            if (std::string why = step.JudgeEdit(name, before, file); !why.empty())
                failures.push_back(why);
        // D4 lies below the middle line: its stem points up unless forced down.
        ASSERT_TRUE(step.ChooseOption("Force Stems Down"));
        ASSERT_TRUE(step.TakeKeys());
        ASSERT_TRUE(step.EnterQuarter(5));
        forced = step.SaveAs("forced-down");
        // D5 lies above the middle line: its stem points down unless forced up.
        ASSERT_TRUE(step.ChooseOption("Force Stems Up"));
        ASSERT_TRUE(step.TakeKeys());
        ASSERT_TRUE(step.ChangePitch("o", "D5"));
        ASSERT_TRUE(step.Enter());
        forcedUp = step.SaveAs("forced-up");
        // The key a semitone above D5, once forced to a sharp, once to a flat.
        for (const char* option : { "Force Accidentals to Sharps", "Force Accidentals to Flats" }) {
            ASSERT_TRUE(step.ChooseOption(option)) << option;
            ASSERT_TRUE(step.TakeKeys("D5")) << option;
            ASSERT_TRUE(step.Key("Up")) << option;
            ASSERT_TRUE(step.Enter()) << option;
        }
        spelled = step.SaveAs("forced-spellings");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    ASSERT_FALSE(forced.empty());
    const std::vector<bool> stems = SavedStemsUp(forced);
    ASSERT_EQ(stems.size(), 4u) << "three notes entered free, one forced";
    EXPECT_TRUE(stems[0]) << "a D4 entered free points its stem up";
    EXPECT_FALSE(stems[3]) << "the note entered with Force Stems Down points its stem down";

    ASSERT_FALSE(forcedUp.empty());
    const std::vector<bool> up = SavedStemsUp(forcedUp);
    ASSERT_EQ(up.size(), 5u);
    EXPECT_TRUE(up[4]) << "the D5 entered with Force Stems Up points its stem up";
    EXPECT_NE(StepFileBytes(forcedUp), StepFileBytes(forced));

    ASSERT_FALSE(spelled.empty());
    const std::vector<SavedNote> notes = SavedNotes(spelled);
    ASSERT_EQ(notes.size(), 7u);
    const SavedNote& sharp = notes[5];
    const SavedNote& flat = notes[6];
    ASSERT_EQ(sharp.keys.size(), 1u);
    ASSERT_EQ(flat.keys.size(), 1u);
    EXPECT_EQ(sharp.keys[0], flat.keys[0]) << "the same key entered twice";
    EXPECT_EQ(sharp.accidentals, std::vector<int> { kStepSharp }) << "written as a sharp";
    EXPECT_EQ(flat.accidentals, std::vector<int> { kStepFlat }) << "written as a flat";
}

} // namespace
} // namespace scenario
