// Instrument names as a person meets them: a synthesizer's drum kit on channel 10, given "General MIDI Drums" in
// the user's instrument assignments; once the person has chosen it as the MIDI output, the Metronome Sound dialog
// names the port after the instrument and the click notes after its drums, from the shipped MASTER.INS.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/MidiPortChoice.h"
#include "tests/scenarios/RunScenario.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kDeviceCombo = 4; // the accented click's device and note
constexpr int kNoteCombo = 6;

std::string ChildText(Person& person, uint64_t window, int id)
{
    const std::optional<Control> child = person.ChildWithId(window, id);
    return child ? child->text : std::string("(no control ") + std::to_string(id) + ")";
}

TEST(InstrumentNamesScenario, TheMetronomeDialogNamesTheDrumKitAndItsNotes)
{
    // The program's MIDI driver offers one virtual output.
    setenv("BREVANO_MIDI", "virtual:Drum Kit", 1);
    std::string device, note, chosenNote;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            ChooseTheOnlyOutput(person);
            // Choosing ports may be followed by the instrument assignments; this person keeps theirs.
            ASSERT_TRUE(screen.WaitUntil(
                [&] {
                    if (const std::optional<TopWindow> assign = person.WindowTitled("Assign Instruments"))
                        person.ClickChild(assign->id, "Cancel");
                    return person.ScoreWindows().size() == 1;
                },
                kReaction, "the first score window"));

            ASSERT_TRUE(person.ChooseMenu({ "Options", "Metronome Sound..." }));
            std::optional<TopWindow> dialog = person.WaitForWindowTitled("Metronome");
            ASSERT_TRUE(dialog);
            device = ChildText(person, dialog->id, kDeviceCombo);
            note = ChildText(person, dialog->id, kNoteCombo);
            // Another of the kit's drums for the accented click.
            const std::optional<Control> notes = person.ChildWithId(dialog->id, kNoteCombo);
            ASSERT_TRUE(notes);
            screen.Click(notes->rect.CenterX(), notes->rect.CenterY());
            ASSERT_TRUE(person.ChooseListEntry("Low Wood Block"));
            EXPECT_TRUE(screen.WaitUntil([&] { return ChildText(person, dialog->id, kNoteCombo) == "Low Wood Block"; },
                                         kReaction, "the note box to show the choice"));
            ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(dialog->id));

            // Opened again, it shows the stored click by its drum's name.
            ASSERT_TRUE(person.ChooseMenu({ "Options", "Metronome Sound..." }));
            dialog = person.WaitForWindowTitled("Metronome");
            ASSERT_TRUE(dialog);
            chosenNote = ChildText(person, dialog->id, kNoteCombo);
            EXPECT_TRUE(person.SaveFrameShot("scenario-metronome-drum-names.png"));
            ASSERT_TRUE(person.ClickChild(dialog->id, "Cancel"));
            ASSERT_TRUE(person.WaitUntilGone(dialog->id));
        },
        [](const fs::path& folder) {
            // Port 0, channel 10 (key 0 x 256 + 9): the user's assignment from an earlier session.
            std::ofstream(UserLibraries(folder) / "INSTRMAP.INI") << "; Brevano Instrument Assignments.\n"
                                                                     "9=General MIDI Drums\n";
        });
    unsetenv("BREVANO_MIDI");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_EQ(device, "1 - General MIDI Drums") << "the click's port, on channel 10";
    EXPECT_EQ(note, "Hi Wood Block") << "key 76 on the drum kit";
    EXPECT_EQ(chosenNote, "Low Wood Block");
}

} // namespace
} // namespace scenario
