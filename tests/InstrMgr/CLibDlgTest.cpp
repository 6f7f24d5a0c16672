// The library dialog base driven by responders: Cancel puts entries, fonts and the modified flag back; OK saves a
// changed library (only then, only with the preference on) to the working record, which Save As changes; Save is
// enabled by the timer once there is a file; a save that fails at any step keeps the old file; the shown title
// is cut to its field; the drawing surface runs at 100 % while the dialog is open.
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

#include "InstrMgr/CLibDlg.h"
#include "InstrMgr/CLibrary.h"
#include "draw/CFontArray.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/dlg/DialogTemplate.h"
#include "platform/file/SafeSave.h"
#include "score/CPreferences.h"
#include "tests/InstrMgr/LibraryTestSupport.h"

namespace fs = std::filesystem;
using namespace apptest;

namespace {

using namespace librarytest;

// The same number as in the dialog line of kTemplateText. Run passes it to EditLibrary, which
// finds the template by it, so both must change together.
constexpr UINT kTemplate = 61520;
// The id of the label "Title" below, which TitledDlg fills and the Save As test reads back.
constexpr int kTitleItem = 6;

// Ids 1 and 2 are the standard IDOK and IDCANCEL. The two save buttons must carry the ids that
// CLibDlg::kSaveAs and CLibDlg::kSave name, because the tests press and look up buttons by those
// constants.
constexpr char kTemplateText[] = R"(
dialog 61520 "Library Dialog Test" 0 0 200 80
    font 8 "MS Sans Serif"
    style popup caption sysmenu modalframe
    label         7  10  10  30  10 "Name:"
    label         6  40  10 150  10 "Title"
    defbutton     1  10  56  40  14 "OK"
    button        2  55  56  40  14 "Cancel"
    button        3 100  56  45  14 "Save &As..."
    button        4 150  56  40  14 "&Save"
end
)";

// Shows the title in its item whenever the base says it changed.
class TitledDlg : public CLibDlg {
public:
    // One entry per change reported, so a test can check how often the title changed as well as
    // its text.
    std::vector<std::string> titlesShown;

    // The base handles the hit first, so the title is read after its own work is done. The id -1
    // belongs to no control of the template; it is the base's notice that the title changed.
    void OnItemHit(int id) override
    {
        CLibDlg::OnItemHit(id);
        if (id == -1) {
            ShowTitle(kTitleItem);
            titlesShown.push_back(GetShownTitle());
        }
    }
};

// Joins the raw bytes of the entries in index order, so one comparison notices a changed value, a
// changed order and a changed count.
Bytes JoinedEntries(const CLibrary& library)
{
    Bytes bytes;
    for (int i = 0; i < library.GetCount(); ++i)
        bytes.insert(bytes.end(), library.GetEntry(i), library.GetEntry(i) + library.GetEntrySize());
    return bytes;
}

// Gives one string per font, number first, such as "3 Serif Face", so that a change of either the
// number or the face shows up in a comparison.
std::vector<std::string> DlgFaces(const CLibrary& library)
{
    std::vector<std::string> faces;
    for (int i = 0; i < library.GetFonts()->GetCount(); ++i) {
        // One byte longer than the longest face and zeroed, so a face that fills the field still
        // ends in a null.
        char face[FontRecord::kFaceSize + 1] = {};
        library.GetFonts()->GetFaceName(i, face, sizeof face);
        faces.push_back(std::to_string(library.GetFonts()->GetFontNumber(i)) + " " + face);
    }
    return faces;
}

// snprintf cuts a text too long for its field and still ends it with a null, so a long title or
// path cannot run into the next member.
void SetRecord(CFileRecord& record, const std::string& title, const std::string& path)
{
    std::snprintf(record.m_title, sizeof record.m_title, "%s", title.c_str());
    std::snprintf(record.m_path, sizeof record.m_path, "%s", path.c_str());
}

class LibDlgTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        std::string error;
        ASSERT_TRUE(RegisterDialogResources(kTemplateText, &error)) << error;
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        m_dir = fs::temp_directory_path() / ("brevano-libdlg-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left; the tests count files
        // and compare bytes, so leftovers would mislead them.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "user");
        fs::create_directories(m_dir / "shipped");
        SetLibraryFolders((m_dir / "user").string(), (m_dir / "shipped").string());
        GetPreferences().SetDefaults();
        // Gives entries { 1, 1, 1, 1 }, { 2, 2, 2, 2 } and { 3, 3, 3, 3 }, so each can be told
        // from its neighbours after inserts and removals.
        for (BYTE b = 1; b <= 3; ++b) {
            const BYTE entry[4] = { b, b, b, b };
            m_library.AddEntry(entry);
        }
        m_library.GetFonts()->AddFont(3, "Serif Face");
    }
    // Responders, preferences and library folders outlive a test, and some responders hold
    // references to a test's locals, so all are put back before the base tears down.
    void TearDown() override
    {
        SetDialogResponder({});
        SetFileDialogResponder({});
        SetSaveStepResponder({});
        GetPreferences().SetDefaults();
        SetLibraryFolders({}, {});
        fs::remove_all(m_dir);
        AppTest::TearDown();
    }

    // Runs the dialog; each step answers one turn, and the turn of the last presses `end`.
    BOOL Run(CLibDlg& dlg, std::vector<std::function<void(const DialogTurn&)>> steps, int end)
    {
        // The steps and the end button are captured by value because the responder stays installed
        // after Run returns, when the arguments are gone.
        SetDialogResponder([steps, end](const DialogTurn& t) {
            if (t.turn < static_cast<int>(steps.size()))
                steps[static_cast<size_t>(t.turn)](t);
            // With two steps, turn 0 runs only the first, and turn 1 runs the second and then
            // presses `end`. With one step, turn 0 does both. Turns after the last step press
            // `end` again, so a dialog that stayed open is still asked to close.
            if (t.turn + 1 >= static_cast<int>(steps.size()))
                PressDialogButton(t.hwnd, end);
        });
        return dlg.EditLibrary(m_library, kTemplate, m_record);
    }
    // Save As answers with this name in the user's folder.
    void AnswerSaveAs(const std::string& name)
    {
        // Built here and copied into the responder, which is called long after this function has
        // returned.
        const std::string path = (m_dir / "user" / name).string();
        SetFileDialogResponder([path](const FileDialogRequest&) { return std::optional<std::string>(path); });
    }
    // A saved library file named title in the user's folder, which m_record names.
    fs::path KeptFile(const std::string& title)
    {
        // The path is a plain file name, which Save places in the user's folder. The title is
        // filled in too, because a record without one makes Save ask for a name.
        SetRecord(m_record, title, title + ".lib");
        EXPECT_TRUE(m_library.Save(m_record, FALSE));
        return m_dir / "user" / (title + ".lib");
    }
    // Changes entry 1 to what it never held before (9, 10, ...).
    void Edit()
    {
        // The increment follows the read, so the value just written is m_nextValue - 1; the
        // failed-save test relies on that.
        const BYTE value = m_nextValue++;
        const BYTE changed[4] = { value, value, value, value };
        m_library.SetEntry(1, changed);
        m_library.SetModified(true);
    }
    static bool SaveEnabled(HWND dialog) { return ::IsWindowEnabled(::GetDlgItem(dialog, CLibDlg::kSave)) != 0; }

    fs::path m_dir;
    FontedLibrary m_library;
    CFileRecord m_record {};
    // Starts above the 1 to 3 of the set-up and the 7 of the Cancel test, so an edit always
    // differs from what was there. The longest test makes eight edits, 9 to 16.
    BYTE m_nextValue { 9 };
    RecordedMessages m_recorded;
};

TEST_F(LibDlgTest, CancelPutsBackEntriesFontsAndTheFlag)
{
    // Both starting values are needed: with one alone, a dialog that simply set the flag to a
    // constant on Cancel would pass.
    for (const bool modifiedAtOpening : { false, true }) {
        SCOPED_TRACE(modifiedAtOpening);
        m_library.SetModified(modifiedAtOpening);
        const Bytes entries = JoinedEntries(m_library);
        const std::vector<std::string> faces = DlgFaces(m_library);
        TitledDlg dlg;
        const BOOL ok = Run(dlg, { [&](const DialogTurn&) {
                                const BYTE inserted[4] = { 7, 7, 7, 7 };
                                // From 1, 2, 3 the steps give 7, 1, 2, 3, then 7, 1, 3, then 7, 9,
                                // 3 and last 7, 9, 3, 7 in the first round. Order, values and
                                // count all differ from the start, so a partial restore is
                                // noticed.
                                m_library.InsertEntry(0, inserted);
                                m_library.RemoveEntry(2);
                                Edit();
                                m_library.AddEntry(inserted);
                                m_library.GetFonts()->AddFont(5, "Sans Face");
                                // Comes after Edit, which sets the flag to true, so that the flag
                                // is the opposite of its opening value in both rounds when Cancel
                                // is pressed.
                                m_library.SetModified(!modifiedAtOpening);
                            } },
                            IDCANCEL);
        EXPECT_FALSE(ok);
        EXPECT_EQ(JoinedEntries(m_library), entries);
        EXPECT_EQ(DlgFaces(m_library), faces);
        EXPECT_EQ(m_library.IsModified(), modifiedAtOpening);
    }
}

TEST_F(LibDlgTest, OkSavesOnlyAChangedLibraryAndOnlyWithThePreferenceOn)
{
    struct Case {
        bool changed;
        bool autoSave;
        bool written;
    };
    // The four combinations of the two conditions; only the last, with both true, may write.
    for (const Case c : { Case { false, true, false }, Case { false, false, false }, Case { true, false, false },
                          Case { true, true, true } }) {
        SCOPED_TRACE(std::to_string(c.changed) + " " + std::to_string(c.autoSave));
        // Saves the library as it stands at the start of each round. This also clears the flag
        // left by the round before, where a changed library was not saved.
        const fs::path file = KeptFile("Kept");
        const Bytes before = ReadFileBytes(file);
        GetPreferences().SetAutoSaveLibraries(c.autoSave);
        int steps = 0;
        // Installed after KeptFile, so the save that prepares the file is not counted. Returning 0
        // lets each step go on as usual.
        SetSaveStepResponder([&](SaveStep, int) {
            ++steps;
            return 0;
        });
        TitledDlg dlg;
        EXPECT_TRUE(Run(dlg, { [&](const DialogTurn&) {
                            if (c.changed)
                                Edit();
                        } },
                        IDOK));
        // The responder refers to the local `steps`, which ends with this round.
        SetSaveStepResponder({});
        // The step count also catches a save that wrote identical bytes, which the comparison of
        // the file's contents below cannot see.
        EXPECT_EQ(steps > 0, c.written);
        EXPECT_EQ(ReadFileBytes(file) != before, c.written);
        EXPECT_EQ(m_library.IsModified(), c.changed && !c.written) << "a save clears the flag, nothing else does";
        EXPECT_STREQ(m_record.m_title, "Kept");
    }
}

TEST_F(LibDlgTest, SaveIsEnabledOneTickAfterSaveAsGivesAFile)
{
    AnswerSaveAs("Chosen.lib");
    TitledDlg dlg;
    std::vector<bool> enabled;
    const BOOL ok = Run(dlg,
                        { [&](const DialogTurn& t) {
                             // m_record is still empty on this turn, so there is no file to save
                             // to and the button must be disabled.
                             enabled.push_back(SaveEnabled(t.hwnd));
                             PressDialogButton(t.hwnd, CLibDlg::kSaveAs);
                             // Moves the virtual clock by exactly one timer period, so the timer
                             // has come due before the next turn looks at the button.
                             AdvanceVirtualClock(CStdDlg::kTimerPeriod);
                         },
                          [&](const DialogTurn& t) {
                              enabled.push_back(SaveEnabled(t.hwnd));
                              char shown[64] = {};
                              ::GetDlgItemText(t.hwnd, kTitleItem, shown, sizeof shown);
                              EXPECT_STREQ(shown, "Chosen");
                          } },
                        IDOK);
    EXPECT_TRUE(ok);
    EXPECT_EQ(enabled, (std::vector<bool> { false, true }));
    // One entry means that Save As reported the title once and that neither opening nor OK
    // reported another change.
    EXPECT_EQ(dlg.titlesShown, (std::vector<std::string> { "Chosen" }));
    EXPECT_STREQ(m_record.m_title, "Chosen");
    EXPECT_TRUE(fs::exists(m_dir / "user" / "Chosen.lib"));
}

TEST_F(LibDlgTest, EditsAfterSaveAsGoToTheChosenFileAndTheOldOneStays)
{
    const fs::path old = KeptFile("Old");
    const Bytes oldBytes = ReadFileBytes(old);
    AnswerSaveAs("New.lib");
    TitledDlg dlg;
    // Save As writes New.lib before the edit, so the edit can reach that file only through the
    // save made by OK. That save needs the automatic save preference, which this test leaves at
    // the default from SetUp.
    EXPECT_TRUE(Run(dlg,
                    { [&](const DialogTurn& t) { PressDialogButton(t.hwnd, CLibDlg::kSaveAs); },
                      [&](const DialogTurn&) { Edit(); } },
                    IDOK));
    EXPECT_EQ(ReadFileBytes(old), oldBytes);
    EXPECT_STREQ(m_record.m_title, "New");
    // A fresh library reads the file from disk, so the comparison is with what was written and not
    // with what is still in memory.
    FontedLibrary reread;
    CFileRecord record {};
    SetRecord(record, "New", "New.lib");
    ASSERT_TRUE(reread.Load(record));
    EXPECT_EQ(JoinedEntries(reread), JoinedEntries(m_library));
    EXPECT_EQ(reread.GetEntry(1)[0], 9) << "the edit made after Save As";
    EXPECT_FALSE(m_library.IsModified());
}

TEST_F(LibDlgTest, CancelAfterSaveAsKeepsTheChosenFileButNotTheEdits)
{
    KeptFile("Old");
    // Taken before the edit: Cancel must go back to the entries at opening, not to those at the
    // time of Save As.
    const Bytes entries = JoinedEntries(m_library);
    AnswerSaveAs("New.lib");
    TitledDlg dlg;
    EXPECT_FALSE(Run(dlg,
                     { [&](const DialogTurn&) { Edit(); },
                       [&](const DialogTurn& t) { PressDialogButton(t.hwnd, CLibDlg::kSaveAs); } },
                     IDCANCEL));
    EXPECT_EQ(JoinedEntries(m_library), entries);
    // Cancel undoes changes to the library only; the record keeps the name chosen while the dialog
    // was open.
    EXPECT_STREQ(m_record.m_title, "New");
    EXPECT_TRUE(fs::exists(m_dir / "user" / "New.lib"));
}

TEST_F(LibDlgTest, ASaveThatFailsAtAnyStepKeepsTheOldFile)
{
    for (const SaveStep failing : { SaveStep::open, SaveStep::write, SaveStep::flush, SaveStep::rename }) {
        // Both ways to save are tried with each failing step, which makes eight rounds.
        for (const int button : { CLibDlg::kSave, IDOK }) {
            SCOPED_TRACE(std::to_string(static_cast<int>(failing)) + " by " + std::to_string(button));
            // Must come before the failing responder is installed, or preparing the file would
            // fail as well.
            const fs::path file = KeptFile("Kept");
            const Bytes before = ReadFileBytes(file);
            // The fixture collects messages over all rounds, so without this the check for exactly
            // one would fail from the second round on.
            m_recorded.messages.clear();
            // A nonzero answer makes that step fail with this error number, whose system text is
            // expected in the message below.
            SetSaveStepResponder([failing](SaveStep step, int) { return step == failing ? EACCES : 0; });
            TitledDlg dlg;
            bool stillOpen = false;
            // The dialog is still there after the failed save, with the edit unsaved; the person then cancels.
            const BOOL ok = Run(dlg,
                                { [&](const DialogTurn& t) {
                                     Edit();
                                     PressDialogButton(t.hwnd, button);
                                 },
                                  [&](const DialogTurn&) {
                                      // Runs only if there is a second turn, that is, if the
                                      // failed save did not close the dialog.
                                      stillOpen = true;
                                      // The flag and the edit are checked here and not after Run,
                                      // because the Cancel that follows puts both back.
                                      EXPECT_TRUE(m_library.IsModified()) << "the changes are still unsaved";
                                      EXPECT_EQ(m_library.GetEntry(1)[0], m_nextValue - 1) << "the edit is kept";
                                  } },
                                IDCANCEL);
            // The next round's KeptFile has to save again without a failure.
            SetSaveStepResponder({});
            EXPECT_FALSE(ok);
            EXPECT_TRUE(stillOpen) << "the dialog stays open after the failed save";
            EXPECT_EQ(ReadFileBytes(file), before);
            EXPECT_STREQ(m_record.m_title, "Kept");
            ASSERT_EQ(m_recorded.messages.size(), 1u) << "the failure is told once";
            EXPECT_EQ(m_recorded.messages[0], "The library \"Kept\" was not saved to \"" + file.string()
                                                  + "\": " + std::strerror(EACCES) + ".");
            int files = 0;
            for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_dir / "user"))
                ++files;
            EXPECT_EQ(files, 1) << "no temporary file is left";
        }
    }
}

TEST_F(LibDlgTest, OkOnAChangedLibraryWithoutAFileStaysOpenWhenNoNameIsGiven)
{
    GetPreferences().SetAutoSaveLibraries(true);
    // An empty answer stands for a file dialog that was cancelled.
    SetFileDialogResponder([](const FileDialogRequest&) { return std::optional<std::string>(); });
    TitledDlg dlg;
    int turns = 0;
    const BOOL ok = Run(dlg,
                        { [&](const DialogTurn& t) {
                             ++turns;
                             Edit();
                             PressDialogButton(t.hwnd, IDOK);
                         },
                          [&](const DialogTurn&) {
                              ++turns;
                              // Changes the answer while the dialog is still open; Run then
                              // presses OK at the end of this same turn.
                              AnswerSaveAs("Named.lib");
                          } },
                        IDOK);
    EXPECT_TRUE(ok) << "the second OK, given a name, saves and closes";
    EXPECT_EQ(turns, 2);
    // The single message comes from the first OK; the second one saves without a word.
    EXPECT_EQ(m_recorded.messages, (std::vector<std::string> { "The library was not saved: no file name was chosen." }));
    EXPECT_STREQ(m_record.m_title, "Named");
    EXPECT_STREQ(m_record.m_path, "Named.lib") << "the record names the user's copy";
    EXPECT_TRUE(fs::exists(m_dir / "user" / "Named.lib"));
    EXPECT_FALSE(m_library.IsModified());
}

TEST_F(LibDlgTest, TheDrawingSurfaceIsFullSizeWhileTheDialogRuns)
{
    // Any zoom other than 100 would do; it makes both the change on opening and the return on
    // closing visible.
    m_artist.SetZoom(150);
    int during = 0;
    TitledDlg dlg;
    Run(dlg, { [&](const DialogTurn&) { during = m_artist.GetZoom(); } }, IDCANCEL);
    EXPECT_EQ(during, 100);
    EXPECT_EQ(m_artist.GetZoom(), 150);
}

// Needs no fixture, since ShortenTitle is static and works on plain text.
TEST(LibDlgTitle, LongTitlesAreCutToTheFieldWithoutSplittingACharacter)
{
    struct Case {
        std::string title;
        std::string shown;
    };
    // The field shows at most 63 bytes: a title of 63 stays whole, while one of 64 becomes 60
    // bytes and three dots, 63 again. After 59 letters the two-byte character fills bytes 60 and
    // 61, so a cut at 60 would split it and it is dropped, leaving 62 bytes. After 58 letters it
    // fills bytes 59 and 60 and is kept.
    const Case cases[] = {
        { "", "" },
        { "Medium Allotments", "Medium Allotments" },
        { std::string(63, 'x'), std::string(63, 'x') },
        { std::string(64, 'x'), std::string(60, 'x') + "..." },
        { std::string(200, 'y'), std::string(60, 'y') + "..." },
        // A two-byte character whose first byte would be the last one kept goes whole.
        { std::string(59, 'b') + "\xC3\xA9" + std::string(10, 'c'), std::string(59, 'b') + "..." },
        { std::string(58, 'b') + "\xC3\xA9" + std::string(10, 'c'), std::string(58, 'b') + "\xC3\xA9..." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The 8 extra bytes lie past the field and, filled with '#', show a write beyond its end.
        char shown[CLibDlg::kShownTitleSize + 8];
        std::memset(shown, '#', sizeof shown);
        CLibDlg::ShortenTitle(c.title.c_str(), shown);
        EXPECT_EQ(std::string(shown), c.shown);
        EXPECT_LT(std::strlen(shown), static_cast<size_t>(CLibDlg::kShownTitleSize));
        EXPECT_EQ(shown[CLibDlg::kShownTitleSize], '#') << "nothing written past the field";
    }
}

} // namespace
