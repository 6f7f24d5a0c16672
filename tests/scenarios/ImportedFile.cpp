#include "tests/scenarios/ImportedFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/scenarios/RunScenario.h"

namespace fs = std::filesystem;

namespace scenario {

fs::path ImportAndSave(const std::string& file, const std::vector<uint8_t>& midi, const std::string& picture,
                       bool staffShown)
{
    fs::path saved;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            const std::optional<Control> page = person.ImportMidiFile(fs::current_path() / file);
            ASSERT_TRUE(page) << "the imported score's page";
            const bool found = person.WaitForFirstStaff(*page).has_value();
            EXPECT_TRUE(found || !staffShown) << "the imported score's page drawn";
            EXPECT_TRUE(person.SaveFrameShot(picture));
            saved = person.SaveAs(fs::path(file).stem().string());
        },
        [&](const fs::path& folder) {
            std::ofstream(folder / file, std::ios::binary)
                .write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    return saved;
}

} // namespace scenario
