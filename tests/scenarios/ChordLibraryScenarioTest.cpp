// A chord library as a person loads it: File > Load Library..., a chord library file chosen in the dialog, and a
// damaged one that is refused with a word while the program carries on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/scenarios/RunScenario.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

fs::path ShippedChordLibrary()
{
    for (fs::path dir = fs::canonical("/proc/self/exe").parent_path(); dir != dir.parent_path();
         dir = dir.parent_path())
        if (fs::exists(dir / "resources" / "libraries" / "Chord Library (Arial 12pt).lib"))
            return dir / "resources" / "libraries" / "Chord Library (Arial 12pt).lib";
    return {};
}

// File > Load Library..., the file's name typed into the dialog, which opens in the user's library folder.
void LoadLibrary(Person& person, const std::string& name)
{
    driver::ScenarioDriver& screen = person.Screen();
    ASSERT_TRUE(person.ChooseMenu({ "File", "Load Library..." }));
    const std::optional<TopWindow> dialog = person.WaitForWindowOfClass("QFileDialog");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == dialog->id; }, kReaction,
                                 "the open dialog to take the keys"));
    ASSERT_TRUE(screen.Type(name));
    ASSERT_TRUE(screen.Key("Return"));
    ASSERT_TRUE(person.WaitUntilGone(dialog->id));
}

TEST(ChordLibraryScenario, AChordLibraryLoadsFromTheMenuAndOneWithABrokenSuffixIsRefused)
{
    const fs::path shipped = ShippedChordLibrary();
    ASSERT_FALSE(shipped.empty());
    const Bytes chords = ReadBytes(shipped);
    ASSERT_GT(chords.size(), 100u);
    std::string told;
    bool quietAfterGood = false;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                         "the first score window"));
            LoadLibrary(person, "Chords.lib");
            quietAfterGood = !person.WindowOfClass("QMessageBox");

            LoadLibrary(person, "Broken.lib");
            const std::optional<TopWindow> box = person.WaitForWindowOfClass("QMessageBox");
            ASSERT_TRUE(box) << "a damaged chord library is told";
            for (const Control& c : screen.Children(box->id))
                told += c.text + "\n";
            ASSERT_TRUE(person.ClickChild(box->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(box->id));
        },
        [&](const fs::path& folder) {
            const fs::path libraries = folder / "data" / "brevano" / "Libraries";
            fs::create_directories(libraries);
            WriteBytes(libraries / "Chords.lib", chords);
            // The first suffix record (after the 44-byte header) claims size 0.
            Bytes broken = chords;
            broken[44] = 0;
            broken[45] = 0;
            WriteBytes(libraries / "Broken.lib", broken);
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_TRUE(quietAfterGood) << "a whole chord library loads without a word";
    EXPECT_NE(told.find("The specified library is damaged and cannot be loaded."), std::string::npos) << told;
}

} // namespace
} // namespace scenario
