// Writes the library files shipped with the program (resources/libraries/) through the library classes themselves,
// so a shipped file is always one the program would save. Run by hand after a change to a default library, with the
// folder as argument; the files it writes are kept in the repository:
//   cmake --build build --target brevano_make_libraries && build/brevano_make_libraries resources/libraries
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "InstrMgr/CAllotLib.h"
#include "InstrMgr/CExprLib.h"
#include "draw/AppFontTable.h"
#include "draw/DrawSettings.h"
#include "platform/app/PlatformInfo.h"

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

// The built-in expression texts, each in the default text font at 12 points; the font chunk names that face, so
// the file reads the same on a machine that numbers its fonts otherwise.
bool WriteExpressions(const std::filesystem::path& folder)
{
    CExprLib expressions;
    expressions.AddBuiltInEntries();
    return SaveLibrary(expressions, folder, "Expressions");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    // Fonts are named in library files by the program's font table, which the display's fonts make.
    int qtArgc = 1;
    if (!StartPlatformGui(qtArgc, argv))
        return 1;
    CreateAppFontTable();
    CollectAppFonts();
    InitDrawDefaults();
    int failures = 0;
    // The medium spacing is the built-in table.
    CAllotLib allotments;
    if (!SaveLibrary(allotments, folder, "Medium Allotments"))
        ++failures;
    if (!WriteExpressions(folder))
        ++failures;
    DestroyAppFontTable();
    StopPlatformGui();
    return failures == 0 ? 0 : 1;
}
