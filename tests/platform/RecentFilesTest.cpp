// The recent-file list: one entry per file however its path was spelt, kept in the settings as the disk names the
// file, so a name with letters outside Windows-1252 comes back exactly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/app/CWinApp.h"
#include "platform/file/FilePath.h"
#include "platform/registry/Registry.h"

namespace {

class RecentFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::path(::testing::TempDir()) / ("recent-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder / "scores");
        SetRegistryStoreFolder((m_folder / "registry").string());
        m_savedFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_savedFolder);
        SetRegistryStoreFolder(std::string());
        std::filesystem::remove_all(m_folder);
    }
    // A file in the scores folder, by its name on the disk; answers its program path.
    std::string MakeFile(const std::string& utf8Name)
    {
        const std::filesystem::path path = m_folder / "scores" / utf8Name;
        std::ofstream(path) << "x";
        return ProgramPath(path.string());
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_savedFolder;
};

TEST_F(RecentFiles, OneFileIsListedOnceHoweverItIsSpeltAndComesBackFromTheSettings)
{
    const std::string spar = MakeFile("Sp\xC3\xA5r.brv");                                        // Spår
    const std::string piece = MakeFile("\xD0\x9F\xD1\x8C\xD0\xB5\xD1\x81\xD0\xB0.brv");        // Пьеса
    std::filesystem::create_directory_symlink(m_folder / "scores", m_folder / "linked");
    {
        CWinApp app("Recent Files Test");
        app.SetRegistryKey("Brevano Tests");
        app.LoadStdProfileSettings(4);
        ASSERT_TRUE(app.RecentFiles().empty());
        // The newest spelling of a file takes the place of the older ones.
        app.AddToRecentFileList("linked/Sp\xE5r.brv");            // through a link
        app.AddToRecentFileList("scores/Sp\xE5r.brv");            // relative
        app.AddToRecentFileList("./scores/../scores/Sp\xE5r.brv"); // with dots
        app.AddToRecentFileList(piece.c_str());
        app.AddToRecentFileList(spar.c_str());
        app.AddToRecentFileList(piece.c_str());
        EXPECT_EQ(app.RecentFiles(), (std::vector<std::string> { piece, spar }));
        app.SaveStdProfileSettings();
        // The settings hold the names as the disk has them.
        EXPECT_EQ(std::string(app.GetProfileString("Recent File List", "File1")), NativePath(piece));
        EXPECT_EQ(std::string(app.GetProfileString("Recent File List", "File2")), NativePath(spar));
    }
    CWinApp again("Recent Files Test");
    again.SetRegistryKey("Brevano Tests");
    // A list stored with two spellings of one file lists it once.
    again.WriteProfileString("Recent File List", "File3", "scores/Sp\xC3\xA5r.brv");
    again.LoadStdProfileSettings(4);
    EXPECT_EQ(again.RecentFiles(), (std::vector<std::string> { piece, spar }));
    EXPECT_TRUE(std::filesystem::exists(NativePath(again.RecentFiles()[0])));
}

} // namespace
