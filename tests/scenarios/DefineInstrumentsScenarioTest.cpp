// Defining instruments as a person does it, with one virtual MIDI output: Options > Instruments..., "Define...",
// the first instrument renamed by keys (F2, typing, Enter), Close; the user's MASTER.INS holds the new name, the
// Assign Instruments list shows it and its Cancel button reads "Close". A picture of the editor with both trees
// opened on the shipped MASTER.INS is kept beside the test program.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/scenarios/MidiPortChoice.h"
#include "tests/scenarios/RunScenario.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kAssignCancel = 2;
constexpr int kInstrumentTree = 8802;
constexpr int kNameTree = 8803;

std::string ReadDefinitionsText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The first start asks for an output: the only one is chosen, no input; the instrument assignments that follow
// are left as they are, until the score window shows.
void ChooseTheOutputAndGoOn(Person& person)
{
    ChooseTheOnlyOutput(person);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(person.Screen().WaitUntil(
        [&] {
            if (const std::optional<TopWindow> assign = person.WindowTitled("Assign Instruments"))
                person.ClickChild(assign->id, "Cancel");
            return person.ScoreWindows().size() == 1;
        },
        kReaction, "the first score window"));
}

bool Focused(Person& person, uint64_t window, int id)
{
    const std::optional<Control> control = person.ChildWithId(window, id);
    return control && control->focused;
}

TEST(DefineInstrumentsScenario, AnInstrumentRenamedByKeysIsSavedInTheUsersMasterIns)
{
    setenv("BREVANO_MIDI", "virtual:Synth", 1);
    fs::path libraries;
    std::string cancelText;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            ChooseTheOutputAndGoOn(person);
            if (::testing::Test::HasFatalFailure())
                return;
            ASSERT_TRUE(person.ChooseMenu({ "Options", "Instruments..." }));
            const std::optional<TopWindow> assign = person.WaitForWindowTitled("Assign Instruments");
            ASSERT_TRUE(assign);
            ASSERT_TRUE(person.ClickChild(assign->id, "Define..."));
            const std::optional<TopWindow> editor = person.WaitForWindowTitled("Define Instruments and Names");
            ASSERT_TRUE(editor) << "Define... opens the editor";
            const std::optional<Control> instruments = person.ChildWithId(editor->id, kInstrumentTree);
            ASSERT_TRUE(instruments);
            ASSERT_TRUE(screen.WaitUntil([&] { return Focused(person, editor->id, kInstrumentTree); }, kReaction,
                                         "the instruments tree to have the keys"));

            // Open both trees a little, for the picture: the drum kit's banks and patches, the patch and note lists.
            for (const char* key : { "Down", "Down", "Right", "Down", "Right", "Down", "Right", "Down", "Right" })
                ASSERT_TRUE(screen.Key(key));
            ASSERT_TRUE(screen.Key("Tab"));
            ASSERT_TRUE(screen.WaitUntil([&] { return Focused(person, editor->id, kNameTree); }, kReaction,
                                         "the names tree to have the keys"));
            for (const char* key : { "Home", "Right", "Down", "Down", "Down", "Down", "Right", "Home" })
                ASSERT_TRUE(screen.Key(key));
            driver::ScenarioDriver::SavePng(person.Look(editor->rect),
                                            (PictureFolder() / "define-instruments.png").string());

            // Back in the instruments tree: the first instrument, "General MIDI", renamed.
            ASSERT_TRUE(screen.Key("Shift+Tab"));
            ASSERT_TRUE(screen.WaitUntil([&] { return Focused(person, editor->id, kInstrumentTree); }, kReaction,
                                         "the instruments tree to have the keys again"));
            ASSERT_TRUE(screen.Key("Home"));
            ASSERT_TRUE(screen.Key("Down"));
            ASSERT_TRUE(screen.Key("F2"));
            ASSERT_TRUE(screen.WaitUntil(
                [&] { return person.ChildrenOfClass(editor->id, "Edit").size() == 1; }, kReaction,
                "the label editor"));
            ASSERT_TRUE(screen.Type("Studio Synth"));
            ASSERT_TRUE(screen.Key("Return"));
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ChildrenOfClass(editor->id, "Edit").empty(); },
                                         kReaction, "the label edit to end"));
            ASSERT_TRUE(person.IsVisible(editor->id)) << "Enter ends the edit, not the dialog";
            ASSERT_TRUE(person.ClickChild(editor->id, "Close"));
            ASSERT_TRUE(person.WaitUntilGone(editor->id));
            ASSERT_TRUE(screen.WaitUntil(
                [&] {
                    const std::optional<Control> cancel = person.ChildWithId(assign->id, kAssignCancel);
                    cancelText = cancel ? cancel->text : std::string();
                    return cancelText == "Close";
                },
                kReaction, "Cancel to read Close"));
            ASSERT_TRUE(person.ClickChild(assign->id, "Close"));
            ASSERT_TRUE(person.WaitUntilGone(assign->id));
        },
        [&](const fs::path& folder) { libraries = folder / "data" / "brevano" / "Libraries"; });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_EQ(cancelText, "Close");
    const std::string master = ReadDefinitionsText(libraries / "MASTER.INS");
    EXPECT_NE(master.find("\n[Studio Synth]\n"), std::string::npos) << master.substr(0, 400);
    EXPECT_EQ(master.find("\n[General MIDI]\nPatch"), std::string::npos);
}

} // namespace
} // namespace scenario
