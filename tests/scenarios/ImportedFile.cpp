/*
 * Runs one import from MIDI bytes to a saved score: one callback puts the bytes on disk, the other
 * drives the program and hands the saved path out through a captured variable.
 */
#include "tests/scenarios/ImportedFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/scenarios/RunScenario.h"

namespace fs = std::filesystem;

namespace scenario {

fs::path ImportAndSave(const std::string& file, const std::vector<uint8_t>& midi, const std::string& picture,
                       bool staffShown)
{
    // Stays empty if the page assertion below fails, since that ASSERT returns only from the
    // callback; the exit checks still run and callers test for the empty path.
    fs::path saved;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            const std::optional<Control> page = person.ImportMidiFile(fs::current_path() / file);
            ASSERT_TRUE(page) << "the imported score's page";
            // The page drawn: its first staff found where the file's first system shows one, else any ink on the
            // paper; then still, so the picture shows the whole page.
            driver::ScenarioDriver& screen = person.Screen();
            const bool drawn = screen.WaitUntil(
                [&] {
                    const Picture now = person.Look(page->rect);
                    return staffShown ? FirstStaff(now, page->rect).has_value() : !DarkLineRows(now, 1).empty();
                },
                kReaction, "the imported score's page drawn");
            // Not an ASSERT, so a page that never draws still gets its picture and save.
            EXPECT_TRUE(drawn) << "the imported score's page drawn";
            EXPECT_TRUE(person.WaitUntilSettled(page->rect));
            EXPECT_TRUE(person.SaveFrameShot(picture));
            // "jig.mid" is saved as "jig".
            saved = person.SaveAs(fs::path(file).stem().string());
        },
        [&](const fs::path& folder) {
            // The temporary stream closes when this statement ends, so the bytes are written out
            // before the callback returns; binary mode keeps newline-valued bytes unchanged.
            std::ofstream(folder / file, std::ios::binary)
                .write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    return saved;
}

} // namespace scenario
