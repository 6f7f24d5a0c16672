// The Font Map dialog as the map library's dialog, driven by responders: Save As writes the map being edited and
// makes Save write to the file chosen, Load brings a file's map into the dialog, OK hands the map over and Cancel
// leaves both the map and the library as they were; without the library the buttons stay disabled.
#include "tests/app/AppTestSupport.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "InstrMgr/CFontLib.h"
#include "InstrMgr/CFontLibDlg.h"
#include "draw/CFontMap.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/core/LittleEndian.h"
#include "platform/win/WinMessages.h"
#include "score/CPreferences.h"
#include "tests/support/MessageLog.h"

namespace fs = std::filesystem;
using namespace apptest;

namespace {

using Bytes = std::vector<BYTE>;

// Reads in binary so that no byte is changed on the way. A file that can't be opened gives an
// empty vector, not an error, so a test has to check the size before it indexes into the result.
Bytes FontMapFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where code's entry starts in a map library file: magic, version and the entry chunk's head come first.
constexpr size_t EntryOffset(int code)
{
    // 18 bytes come before the entry of code 0. EntryOffset(256) is therefore the first byte after
    // the entries of codes 0 to 255, which makes it usable as a lower bound for the file's size.
    return 18 + static_cast<size_t>(code) * CFontMap::kEntrySize;
}

// Gives each test an empty library registered as the program's font map library, scratch folders
// for its files and a log of message boxes. The registrations are global and point into this
// object, so TearDown has to take them back before the fixture goes away.
class FontMapLibraryDlgTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CFontLibDlg::ResetPlace();
        ASSERT_TRUE(CFontLibDlg::RegisterTemplate());
        // The process number keeps test programs that run at the same time out of each other's
        // folders.
        m_dir = fs::temp_directory_path() / ("brevano-fontmapdlg-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "user");
        fs::create_directories(m_dir / "shipped");
        SetLibraryFolders((m_dir / "user").string(), (m_dir / "shipped").string());
        m_previousBoxes = SetMessageBoxResponder(RecordMessages(m_messages));
        GetPreferences().SetDefaults();
        SetLibrary(LibraryKind::kFontMap, &m_library);
        // An empty record means that no file is known yet, which is why Save starts out disabled.
        GetLibraryRecord(LibraryKind::kFontMap) = CFileRecord {};
    }
    void TearDown() override
    {
        // The responders go first: they hold references to local variables of a test body that has
        // already ended.
        SetDialogResponder({});
        SetFileDialogResponder({});
        SetMessageBoxResponder(m_previousBoxes);
        SetLibrary(LibraryKind::kFontMap, nullptr);
        GetLibraryRecord(LibraryKind::kFontMap) = CFileRecord {};
        GetPreferences().SetDefaults();
        SetLibraryFolders({}, {});
        CFontLibDlg::ResetPlace();
        fs::remove_all(m_dir);
        AppTest::TearDown();
    }

    // Runs the Font Map command's dialog on m_map; each step answers one turn, the last one's turn presses `end`.
    bool Run(std::vector<std::function<void(HWND)>> steps, int end)
    {
        // The steps are captured by value because the responder stays set after Run has returned.
        // With two steps, turn 0 runs the first and leaves the dialog open; turn 1 runs the second
        // and then presses the end button.
        SetDialogResponder([steps, end](const DialogTurn& t) {
            if (t.turn < static_cast<int>(steps.size()))
                steps[static_cast<size_t>(t.turn)](t.hwnd);
            // Holds for turns after the last step too, so a dialog that is still open gets the
            // button again. With no steps at all, turn 0 presses it.
            if (t.turn + 1 >= static_cast<int>(steps.size()))
                PressDialogButton(t.hwnd, end);
        });
        return CFontLibDlg::EditMap(&m_map);
    }
    // The file dialogs answer with this file of the user's folder.
    fs::path Answer(const std::string& name)
    {
        const fs::path path = m_dir / "user" / name;
        // Captures a copy of the path, as the responder is called long after this method's local
        // is gone.
        SetFileDialogResponder([path](const FileDialogRequest&) { return std::optional<std::string>(path.string()); });
        return path;
    }
    // Selects strip cell k and types its offsets.
    static void TypeOffsets(HWND dialog, int k, const char* x, const char* y)
    {
        ::SendMessage(::GetDlgItem(dialog, CFontLibDlg::kStrip), WM_LBUTTONDOWN, MK_LBUTTON,
                      MAKELPARAM(k * CFontLibDlg::kCellWidth + 10, 20));
        ::SetDlgItemText(dialog, CFontLibDlg::kXOffset, x);
        ::SetDlgItemText(dialog, CFontLibDlg::kYOffset, y);
    }
    static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != 0; }

    fs::path m_dir;
    CFontLib m_library;
    CFontMap m_map;
    std::vector<std::string> m_messages;
    MessageBoxResponder m_previousBoxes;
};

// Needs two turns: the first edits and saves under a new name, the second finds Save enabled and
// uses it. The file is compared at both stages to tell which edit each command wrote.
TEST_F(FontMapLibraryDlgTest, SaveAsWritesTheMapBeingEditedAndSaveThenWritesToThatFile)
{
    const fs::path file = Answer("Harp Map.lib");
    bool loadEnabled = false;
    bool saveBefore = true;
    bool saveAfter = false;
    Bytes afterSaveAs;
    ASSERT_TRUE(Run({ [&](HWND h) {
                         loadEnabled = Enabled(h, CFontLibDlg::kLoad);
                         saveBefore = Enabled(h, CFontLibDlg::kSave);
                         // Strip cell k shows character code 32 + k, so cell 3 is code 35 and cell
                         // 4, edited further down, is code 36.
                         TypeOffsets(h, 3, "12", "-5");
                         PressDialogButton(h, CFontLibDlg::kSaveAs);
                         // Read at once, inside the step, because the later Save writes over the
                         // same file.
                         afterSaveAs = FontMapFileBytes(file);
                         // A later edit goes to the same file by Save, without asking.
                         SetFileDialogResponder({});
                         TypeOffsets(h, 4, "7", "8");
                         // Moves the virtual clock on by one period of the dialog's timer, so
                         // nothing has to wait in real time before the second turn.
                         AdvanceVirtualClock(CStdDlg::kTimerPeriod);
                     },
                      [&](HWND h) {
                          saveAfter = Enabled(h, CFontLibDlg::kSave);
                          PressDialogButton(h, CFontLibDlg::kSave);
                      } },
                    IDOK));
    EXPECT_TRUE(loadEnabled);
    EXPECT_FALSE(saveBefore) << "no file yet";
    EXPECT_TRUE(saveAfter) << "the file Save As chose";
    // An assertion that ends the test, since the lines below read at offsets that a short or
    // absent file would not have.
    ASSERT_GT(afterSaveAs.size(), EntryOffset(256));
    EXPECT_EQ(std::string(afterSaveAs.begin(), afterSaveAs.begin() + 4), "FMAP");
    EXPECT_EQ(LoadI16(afterSaveAs.data() + EntryOffset(35) + CFontMap::kEntryDx), 12);
    EXPECT_EQ(LoadI16(afterSaveAs.data() + EntryOffset(35) + CFontMap::kEntryDy), -5);
    // The second edit was typed after Save As, so it must not be in the first copy of the bytes.
    EXPECT_EQ(LoadI16(afterSaveAs.data() + EntryOffset(36) + CFontMap::kEntryDx), 0);
    const Bytes saved = FontMapFileBytes(file);
    EXPECT_EQ(LoadI16(saved.data() + EntryOffset(36) + CFontMap::kEntryDx), 7);
    EXPECT_EQ(LoadI16(saved.data() + EntryOffset(36) + CFontMap::kEntryDy), 8);
    // The map got both edits, and the program's record names the file.
    EXPECT_EQ(m_map.GetEntry(35).dx, 12);
    EXPECT_EQ(m_map.GetEntry(36).dy, 8);
    EXPECT_STREQ(GetLibraryRecord(LibraryKind::kFontMap).m_title, "Harp Map");
    // Save wrote the last edit, so OK leaves no change open in the library.
    EXPECT_FALSE(m_library.IsModified());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(FontMapLibraryDlgTest, LoadBringsAFileMapIntoTheDialogAndOkOrCancelDecideTheMap)
{
    // A map file whose code 40 is drawn with character 'q', moved right 9.
    CFontLib other;
    CFontMap kept;
    kept.SetEntry(40, FontMapEntry { 1, 0, 'q', 0, 9, 0 });
    other.TakeFromMap(kept);
    CFileRecord record {};
    // The record holds a bare file name. Load finds the map where Answer points, so this save has
    // to land in the user folder set by SetUp.
    std::snprintf(record.m_title, sizeof record.m_title, "Kept");
    std::snprintf(record.m_path, sizeof record.m_path, "Kept.lib");
    ASSERT_TRUE(other.Save(record, FALSE));
    Answer("Kept.lib");

    // Cancel runs first: its check that the library has nothing at code 40 relies on a library
    // into which no OK has yet brought the loaded map.
    for (const int end : { IDCANCEL, IDOK }) {
        SCOPED_TRACE(end);
        m_map.Reset();
        // Code 50 is a marker that the file's map lacks. It tells a map that was replaced from one
        // that was merged.
        m_map.SetEntry(50, FontMapEntry { 1, 0, 'w', 0, 0, 0 });
        const CFontMap before = m_map;
        // Filled from strip cell 8, which is code 40 (32 + 8), the entry the file moves right by
        // 9.
        char shownX[16] = {};
        const bool ok = Run({ [&](HWND h) {
                                 PressDialogButton(h, CFontLibDlg::kLoad);
                                 ::SendMessage(::GetDlgItem(h, CFontLibDlg::kStrip), WM_LBUTTONDOWN, MK_LBUTTON,
                                               MAKELPARAM(8 * CFontLibDlg::kCellWidth + 10, 20));
                                 ::GetDlgItemText(h, CFontLibDlg::kXOffset, shownX, sizeof shownX);
                             } },
                            end);
        EXPECT_STREQ(shownX, "9") << "the loaded map is the one shown";
        EXPECT_EQ(ok, end == IDOK);
        if (end == IDOK) {
            EXPECT_EQ(m_map.GetEntry(40).code, 'q');
            EXPECT_EQ(m_map.GetEntry(40).dx, 9);
            EXPECT_EQ(m_map.GetEntry(50).mapped, 0) << "the whole map was replaced";
        } else {
            // Compares the raw bytes of the whole map, so a change to any entry would be noticed,
            // not just one at code 40 or 50.
            EXPECT_EQ(std::memcmp(m_map.Bytes(), before.Bytes(), CFontMap::kSize), 0);
            // The library is put back as the dialog found it.
            CFontMap fromLibrary;
            m_library.CopyToMap(fromLibrary);
            EXPECT_EQ(fromLibrary.GetEntry(40).mapped, 0);
        }
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(FontMapLibraryDlgTest, ASaveAsCancelledLeavesNothingForOkToSave)
{
    // A precondition: with automatic saving off, OK would have no reason to save, and the single
    // file dialog counted below would prove nothing.
    ASSERT_TRUE(GetPreferences().GetAutoSaveLibraries());
    int fileDialogs = 0;
    // An empty optional is the answer of a user who cancels the file dialog; the counter shows how
    // often the dialog came up.
    SetFileDialogResponder([&](const FileDialogRequest&) {
        ++fileDialogs;
        return std::optional<std::string>();
    });
    ASSERT_TRUE(Run({ [&](HWND h) {
                        TypeOffsets(h, 2, "3", "4");
                        PressDialogButton(h, CFontLibDlg::kSaveAs);
                    } },
                    IDOK));
    EXPECT_EQ(fileDialogs, 1) << "OK asked for a file again";
    EXPECT_FALSE(m_library.IsModified());
    EXPECT_TRUE(fs::is_empty(m_dir / "user"));
    EXPECT_EQ(m_map.GetEntry(34).dx, 3) << "the map keeps the edit";
}

TEST_F(FontMapLibraryDlgTest, WithoutTheLibraryLoadSaveAndSaveAsAreDisabled)
{
    // Takes back the registration made in SetUp. It has to happen before Run opens the dialog,
    // which then finds no library.
    SetLibrary(LibraryKind::kFontMap, nullptr);
    std::vector<bool> enabled;
    ASSERT_TRUE(Run({ [&](HWND h) {
                         for (int id : { CFontLibDlg::kLoad, CFontLibDlg::kSave, CFontLibDlg::kSaveAs })
                             enabled.push_back(Enabled(h, id));
                     } },
                    IDOK));
    // Checks the count as well as the states: a step that never ran would leave the vector empty
    // and fail here.
    EXPECT_EQ(enabled, (std::vector<bool> { false, false, false }));
}

} // namespace
