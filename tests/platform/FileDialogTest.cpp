/*
 * Checks how file dialog requests are parsed, answered and completed, without a person at the
 * screen. A test builds a request, installs a responder that plays the user, and calls
 * RunFileDialog, which turns the answer into a full path or reports a cancel. The fixture gives
 * each test its own folder with one existing file, so that relative answers and existence checks
 * have something real to work on. The responder is shared by the whole process, so it must be
 * removed after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/app/PlatformInfo.h"
#include "platform/commdlg/FileDialog.h"

namespace fs = std::filesystem;

namespace {

// A temporary folder with one existing file, and a responder that is removed after each test.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X characters, so the pattern has to be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/brevano-filedialog-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the test starts.
        std::ofstream(m_dir / "Strings.lib") << "x";
    }
    void TearDown() override
    {
        SetFileDialogResponder({});
        fs::remove_all(m_dir);
    }

    // A request to open an existing .lib file in the test folder; tests change single fields of
    // the copy they get.
    FileDialogRequest OpenRequest() const
    {
        FileDialogRequest request;
        request.title = "Open Library";
        request.filter = "Library Files (*.lib)|*.lib||";
        request.defaultExt = "lib";
        request.initialDir = m_dir.string();
        request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
        return request;
    }

    fs::path m_dir;
};

TEST_F(FileDialogTest, FilterPairs)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // The NUL-separated case gives its length, 24 + 1 + 5 + 2 = 32, because a string built from
    // the bare literal would stop at the first NUL.
    const struct {
        std::string filter;
        Pairs pairs;
    } cases[] = {
        { "Library Files (*.lib)|*.lib||", { { "Library Files (*.lib)", "*.lib" } } },
        { "Brevano Files (*.brv)|*.brv|MIDI Files (*.mid)|*.mid|All Files (*.*)|*.*||",
          { { "Brevano Files (*.brv)", "*.brv" }, { "MIDI Files (*.mid)", "*.mid" }, { "All Files (*.*)", "*.*" } } },
        { std::string("Instrument Files (*.ins)\0*.ins\0\0", 32), { { "Instrument Files (*.ins)", "*.ins" } } },
        { "A|*.a|B", { { "A", "*.a" } } },       // a description without its pattern is dropped
        { "A|*.a||B|*.b|", { { "A", "*.a" } } }, // an empty field ends the list
        { "A|*.a;*.b", { { "A", "*.a;*.b" } } }, // no final separator
        { "", {} },
        { "|", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseFileFilter(c.filter), c.pairs) << c.filter;
}

TEST_F(FileDialogTest, ResponderSeesTheRequestAndChoosesAFile)
{
    std::vector<FileDialogRequest> seen;
    SetFileDialogResponder([&](const FileDialogRequest& request) -> std::optional<std::string> {
        seen.push_back(request);
        return (m_dir / "Strings.lib").string();
    });
    // The starting text shows whether RunFileDialog wrote to path; the failing cases further down
    // rely on it staying as it is.
    std::string path = "unchanged";
    ASSERT_TRUE(RunFileDialog(OpenRequest(), path));
    EXPECT_EQ(path, (m_dir / "Strings.lib").string());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].save);
    EXPECT_EQ(seen[0].title, "Open Library");
    EXPECT_EQ(seen[0].filter, "Library Files (*.lib)|*.lib||");
    EXPECT_EQ(seen[0].defaultExt, "lib");
    EXPECT_EQ(seen[0].initialDir, m_dir.string());
    EXPECT_EQ(seen[0].flags, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
}

TEST_F(FileDialogTest, AnswersAreCompletedAndChecked)
{
    // An answer without a folder is taken relative to initialDir, and one without an extension
    // gets defaultExt: "Strings" becomes Strings.lib in the test folder. The dotted path passes
    // although no folder "sub" exists, so the dots are resolved in the text of the path.
    const struct {
        const char* name;
        bool save;
        std::optional<std::string> answer;
        BOOL result;
        std::string path; // relative to the folder
    } cases[] = {
        { "relative name", false, "Strings.lib", TRUE, "Strings.lib" },
        { "default extension added", false, "Strings", TRUE, "Strings.lib" },
        { "dotted path", false, "./sub/../Strings.lib", TRUE, "Strings.lib" },
        { "missing file", false, "Other.lib", FALSE, "" },
        { "a folder is no file", false, ".", FALSE, "" },
        { "cancel", false, std::nullopt, FALSE, "" },
        { "empty answer", false, "", FALSE, "" },
        { "save a new file", true, "New", TRUE, "New.lib" },
        { "save keeps its extension", true, "New.txt", TRUE, "New.txt" },
        { "save over a file", true, "Strings.lib", TRUE, "Strings.lib" },
    };
    for (const auto& c : cases) {
        SetFileDialogResponder([&](const FileDialogRequest&) { return c.answer; });
        FileDialogRequest request = OpenRequest();
        if (c.save) {
            // Saving drops OFN_FILEMUSTEXIST, so a new name passes. The existing file is accepted
            // too, with no further question put to the responder.
            request.save = true;
            request.flags = OFN_OVERWRITEPROMPT;
        }
        std::string path = "unchanged";
        EXPECT_EQ(RunFileDialog(request, path), c.result) << c.name;
        EXPECT_EQ(path, c.result ? (m_dir / c.path).string() : "unchanged") << c.name;
    }
}

TEST_F(FileDialogTest, OpenWithoutMustExistTakesAnyName)
{
    SetFileDialogResponder([](const FileDialogRequest&) { return std::optional<std::string>("Later.lib"); });
    FileDialogRequest request = OpenRequest();
    // Without OFN_FILEMUSTEXIST an open request accepts a name that is not on disk, and still
    // completes it to a full path.
    request.flags = 0;
    std::string path;
    ASSERT_TRUE(RunFileDialog(request, path));
    EXPECT_EQ(path, (m_dir / "Later.lib").string());
}

TEST_F(FileDialogTest, HeadlessDialogsCancelAtOnce)
{
    std::string path = "unchanged";
    // With no responder installed the dialog must return as cancelled instead of waiting for a
    // user, first before the GUI is started and then while it runs.
    EXPECT_FALSE(RunFileDialog(OpenRequest(), path));
    int argc = 1;
    char name[] = "platform_tests";
    char* argv[] = { name, nullptr };
    ASSERT_TRUE(StartPlatformGui(argc, argv));
    FileDialogRequest save = OpenRequest();
    save.save = true;
    EXPECT_FALSE(RunFileDialog(save, path));
    EXPECT_FALSE(RunFileDialog(OpenRequest(), path));
    StopPlatformGui();
    EXPECT_EQ(path, "unchanged");
}

} // namespace
