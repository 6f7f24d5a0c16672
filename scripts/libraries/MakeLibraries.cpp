// Writes the library files shipped with the program (resources/libraries/) through the library classes themselves,
// so a shipped file is always one the program would save. Run by hand after a change to a default library, with the
// folder as argument; the files it writes are kept in the repository:
//   cmake --build build --target brevano_make_libraries && build/brevano_make_libraries resources/libraries
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "InstrMgr/CAllotLib.h"

namespace {

bool SaveLibrary(CLibrary& library, const std::filesystem::path& folder, const char* title)
{
    CFileRecord record;
    const std::string path = (folder / (std::string(title) + ".lib")).string();
    if (path.size() >= sizeof record.m_path)
        return false;
    std::snprintf(record.m_title, sizeof record.m_title, "%s", title);
    std::memcpy(record.m_path, path.c_str(), path.size() + 1);
    if (!library.Save(record, FALSE)) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    // The medium spacing is the built-in table.
    CAllotLib allotments;
    return SaveLibrary(allotments, folder, "Medium Allotments") ? 0 : 1;
}
