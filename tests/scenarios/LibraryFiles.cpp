#include "tests/scenarios/LibraryFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

namespace fs = std::filesystem;

namespace scenario {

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

fs::path ShippedLibrary(const std::string& name)
{
    for (fs::path dir = fs::canonical("/proc/self/exe").parent_path(); dir != dir.parent_path();
         dir = dir.parent_path())
        if (fs::exists(dir / "resources" / "libraries" / name))
            return dir / "resources" / "libraries" / name;
    return {};
}

fs::path UserLibraries(const fs::path& folder)
{
    const fs::path libraries = folder / "data" / "brevano" / "Libraries";
    fs::create_directories(libraries);
    return libraries;
}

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

} // namespace scenario
