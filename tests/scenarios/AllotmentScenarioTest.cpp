// Scenarios of the Allotment Table dialog as a person uses it: opened from File > Edit Library (the table new
// scores copy) and from Score (the score's own table), a cell clicked and a value typed, OK, and what the saved
// files then hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/support/ScoreBuilders.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kGrid = 5;
constexpr int kRowHeight = 18;
constexpr int kColumnWidth = 40;

int ValueAt(const Bytes& bytes, size_t offset)
{
    if (offset + 2 > bytes.size())
        return -1;
    return static_cast<int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Where a table holds the value of a duration class (1 whole ... 7 sixty-fourth) in a row (0 plain, 1 dotted,
// 2 triplet).
size_t TableOffset(int durationClass, int row)
{
    return static_cast<size_t>(((durationClass - 1) * 4 + row) * 2);
}

// The screen rectangle of a cell of the grid.
ScreenRect CellArea(const Control& grid, int durationClass, int row)
{
    const int left = grid.rect.left + (durationClass - 1) * kColumnWidth;
    const int top = grid.rect.top + row * kRowHeight;
    return ScreenRect { left + 2, top + 2, left + kColumnWidth - 2, top + kRowHeight - 2 };
}

// Whether the cell shows the number editor: its value on the highlight (dark blue) instead of white.
bool EditorShown(Person& person, const ScreenRect& cell)
{
    const Picture picture = person.Look(cell);
    for (const uint32_t pixel : picture.pixels) {
        const unsigned r = (pixel >> 16) & 0xFF;
        const unsigned g = (pixel >> 8) & 0xFF;
        const unsigned b = pixel & 0xFF;
        if (b >= 96 && r < 64 && g < 64)
            return true;
    }
    return false;
}

// Whether the cell shows its value: dark text on white.
bool ValueShown(Person& person, const ScreenRect& cell)
{
    const Picture picture = person.Look(cell);
    bool white = false;
    bool dark = false;
    for (const uint32_t pixel : picture.pixels) {
        white = white || (pixel & 0xFFFFFF) == 0xFFFFFF;
        dark = dark || (pixel & 0xFFFFFF) == 0;
    }
    return white && dark;
}

// In the open Allotment Table dialog: a click on the cell of a duration class and row, the value typed once the
// editor shows, and the right arrow (which puts the value in and moves the editor on). Answers the dialog.
std::optional<TopWindow> TypeValue(Person& person, int durationClass, int row, const std::string& typed)
{
    driver::ScenarioDriver& screen = person.Screen();
    const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Allotment Table");
    EXPECT_TRUE(dialog) << "the Allotment Table dialog";
    if (!dialog || !screen.WaitUntil([&] { return screen.ActiveWindow() == dialog->id; }, kReaction,
                                     "the dialog to take the keys"))
        return std::nullopt;
    const std::optional<Control> grid = person.ChildWithId(dialog->id, kGrid);
    EXPECT_TRUE(grid) << "the grid";
    if (!grid)
        return std::nullopt;
    const ScreenRect cell = CellArea(*grid, durationClass, row);
    if (!screen.WaitUntil([&] { return ValueShown(person, cell); }, kReaction, "the grid's values"))
        return std::nullopt;
    // A click that the program took before it was ready for it leaves the cell as it was: the person clicks again.
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        screen.Click(cell.CenterX(), cell.CenterY());
        shown = screen.WaitUntil([&] { return EditorShown(person, cell); }, Polls(100), "the cell's editor");
    }
    EXPECT_TRUE(shown) << "the cell's editor";
    if (!shown || !screen.Type(typed) || !screen.Key("Right"))
        return std::nullopt;
    const ScreenRect next = CellArea(*grid, durationClass % 7 + 1, durationClass == 7 ? (row + 1) % 3 : row);
    if (!screen.WaitUntil([&] { return EditorShown(person, next) && !EditorShown(person, cell); }, kReaction,
                          "the editor in the next cell"))
        return std::nullopt;
    return dialog;
}

// The main window takes the keys again once a dialog has gone.
void BackToTheFrame(Person& person)
{
    driver::ScenarioDriver& screen = person.Screen();
    const std::optional<TopWindow> frame = person.Frame();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == frame->id; }, kReaction,
                                 "the main window to take the keys again"));
}

// In the open Allotment Table dialog: the value typed into the cell, then OK. OK saves the changed library before
// the dialog closes; it has no file yet (the scenario's program has no shipped libraries beside it), so the person
// names one in the Save As dialog, and the dialog closes once the library is saved.
void EnterValue(Person& person, int durationClass, int row, const std::string& typed, const std::string& libraryName)
{
    const std::optional<TopWindow> dialog = TypeValue(person, durationClass, row, typed);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
    const std::optional<TopWindow> saveAs = person.WaitForWindowOfClass("QFileDialog");
    ASSERT_TRUE(saveAs) << "the Save As dialog for the library";
    ASSERT_TRUE(person.AnswerFileDialog(saveAs->id, libraryName));
    ASSERT_TRUE(person.WaitUntilGone(dialog->id));
    BackToTheFrame(person);
}

// The "Libraries" folder beside the program, where its shipped libraries are: beside this test program, which
// runs the program. A file a scenario puts there has a name no other scenario uses (they run at the same time) and
// is taken away when the test program that made the object ends it (a later session's, for a scenario of several).
class ShippedFile {
public:
    explicit ShippedFile(const std::string& title)
        : m_title(title),
          m_path(fs::read_symlink("/proc/self/exe").parent_path() / "Libraries" / (m_title + ".lib"))
    {
        fs::create_directories(m_path.parent_path());
    }
    ~ShippedFile() { fs::remove(m_path); }
    ShippedFile(const ShippedFile&) = delete;
    ShippedFile& operator=(const ShippedFile&) = delete;

    const std::string& Title() const { return m_title; }
    const fs::path& Path() const { return m_path; }

private:
    std::string m_title;
    fs::path m_path;
};

// An allotment library file holding the table.
Bytes AllotmentLibrary(const Bytes& table)
{
    Bytes file = { 'V', 'A', 'T', 'L', 16, 0, 'A', 'R', 'R', 'Y', 64, 0, 1, 0, 64, 0, 0, 0 };
    file.insert(file.end(), table.begin(), table.end());
    return file;
}

// The built-in table with the quarter note at `quarter`.
Bytes TableWithQuarter(int quarter)
{
    Bytes table(64, 0);
    const int builtIn[8][4] = { { 120, 120, 120, 0 }, { 80, 100, 70, 0 }, { 60, 80, 50, 0 }, { 40, 60, 35, 0 },
                                { 30, 40, 30, 0 },    { 25, 30, 25, 0 },  { 20, 25, 20, 0 }, { 0, 0, 0, 0 } };
    for (size_t r = 0; r < 8; ++r)
        for (size_t c = 0; c < 4; ++c) {
            const int value = (r == 2 && c == 0) ? quarter : builtIn[r][c];
            table[(r * 4 + c) * 2] = static_cast<unsigned char>(value & 0xFF);
            table[(r * 4 + c) * 2 + 1] = static_cast<unsigned char>(value >> 8);
        }
    return table;
}

// Options > Preferences..., its last page (Libraries), the allotment library chosen by name, OK.
void ChooseDefaultAllotments(Person& person, const std::string& name)
{
    driver::ScenarioDriver& screen = person.Screen();
    ASSERT_TRUE(person.ChooseMenu({ "Options", "Preferences..." }));
    const std::optional<TopWindow> sheet = person.WaitForWindowTitled("Preferences");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == sheet->id; }, kReaction,
                                 "the Preferences sheet to take the keys"));
    ASSERT_TRUE(screen.Key("Ctrl+PageUp"));
    ASSERT_TRUE(screen.WaitUntil(
        [&] { return person.ChildWithText(sheet->id, "AutoSave Changed Libraries").has_value(); }, kReaction,
        "the Libraries page"));
    const std::optional<Control> allotments = person.ChildWithId(sheet->id, 3);
    ASSERT_TRUE(allotments);
    screen.Click(allotments->rect.right - 4, allotments->rect.CenterY());
    ASSERT_TRUE(person.ChooseListEntry(name));
    ASSERT_TRUE(screen.WaitUntil(
        [&] {
            const std::optional<Control> box = person.ChildWithId(sheet->id, 3);
            return box && box->text == name;
        },
        kReaction, "the allotment box to show the choice"));
    ASSERT_TRUE(person.ClickChild(sheet->id, "OK"));
    ASSERT_TRUE(person.WaitUntilGone(sheet->id));
    BackToTheFrame(person);
}

// The texts of a message box once it shows, and the box closed with its OK.
std::string ReadAndCloseMessage(Person& person)
{
    driver::ScenarioDriver& screen = person.Screen();
    const std::optional<TopWindow> box = person.WaitForWindowOfClass("QMessageBox");
    EXPECT_TRUE(box) << "a message";
    if (!box)
        return {};
    std::string told;
    for (const Control& c : screen.Children(box->id))
        told += c.text + "\n";
    EXPECT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == box->id; }, kReaction,
                                 "the message to take the keys"));
    EXPECT_TRUE(person.ClickChild(box->id, "OK"));
    EXPECT_TRUE(person.WaitUntilGone(box->id));
    return told;
}

TEST(AllotmentScenario, TheLibraryTableEditedFromTheFileMenuSpacesNewScoresAndIsSaved)
{
    fs::path saved;
    fs::path libraries;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                         "the first score window"));
            ASSERT_TRUE(person.ChooseMenu({ "File", "Edit Library", "Allotment..." }));
            EnterValue(person, 3, 0, "1.01", "Spacing.lib");
            ASSERT_TRUE(screen.Key("Ctrl+N"));
            ASSERT_TRUE(
                screen.WaitUntil([&] { return person.ScoreWindows().size() == 2; }, kReaction, "the new score window"));
            saved = person.SaveAs("Spaced");
        },
        [&](const fs::path& folder) { libraries = folder / "data" / "brevano" / "Libraries"; });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(saved.empty()) << "the new score was not saved";
    // 1.01 spaces is not a twentieth: the quarter note gets the next one up, 1.05 (21).
    const Bytes table = SavedAllotmentTable(saved);
    EXPECT_EQ(ValueAt(table, TableOffset(3, 0)), 21);
    EXPECT_EQ(ValueAt(table, TableOffset(4, 0)), 40) << "the eighth, where the arrow went, is as it was";
    // The library changed and was saved as the dialog closed, into the user's folder.
    const Bytes library = ReadBytes(libraries / "Spacing.lib");
    const size_t entries = 18;
    EXPECT_EQ(ValueAt(library, entries + TableOffset(3, 0)), 21);
}

TEST(AllotmentScenario, TheScoreMenuEditsOnlyTheScoresOwnTable)
{
    fs::path own;
    fs::path fresh;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction, "the first score window"));
        ASSERT_TRUE(person.ChooseMenu({ "Score", "Allotment..." }));
        EnterValue(person, 1, 1, "8", "Own.lib");
        own = person.SaveAs("Own");
        ASSERT_TRUE(screen.Key("Ctrl+N"));
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.ScoreWindows().size() == 2; }, kReaction, "the new score window"));
        fresh = person.SaveAs("Fresh");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(own.empty());
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(ValueAt(SavedAllotmentTable(own), TableOffset(1, 1)), 160) << "the dotted whole note: 8 spaces";
    EXPECT_EQ(ValueAt(SavedAllotmentTable(fresh), TableOffset(1, 1)), 120)
        << "a new score still copies the built-in table";
}

TEST(AllotmentScenario, ALibraryLoadedFromTheShippedFolderIsSavedToTheUsersFolderAndReadFromThereNextTime)
{
    const ShippedFile shipped("Scenario Shipped Spacing");
    const Bytes shippedBytes = AllotmentLibrary(TableWithQuarter(60));
    fs::path userCopy;
    fs::path after;
    const std::function<void(Person&)> edit = [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction, "the first score window"));
        // File > Load Library..., the shipped file by its whole path.
        LoadLibrary(person, shipped.Path().string());
        BackToTheFrame(person);
        EXPECT_FALSE(person.WindowOfClass("QMessageBox")) << "the shipped library loads without a word";
        ASSERT_TRUE(person.ChooseMenu({ "File", "Edit Library", "Allotment..." }));
        const std::optional<TopWindow> dialog = TypeValue(person, 3, 0, "1.5");
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
        ASSERT_TRUE(person.WaitUntilGone(dialog->id));
        BackToTheFrame(person);
        EXPECT_FALSE(person.WindowOfClass("QFileDialog")) << "the library has its name: OK asks for none";
        EXPECT_FALSE(person.WindowOfClass("QMessageBox"));
        // The edit is in the user's copy of the same name; the shipped file is as it was shipped.
        ASSERT_TRUE(screen.WaitUntil(
            [&] { return ValueAt(ReadBytes(userCopy), 18 + TableOffset(3, 0)) == 30; }, kReaction,
            "the user's copy with the edit"));
        EXPECT_EQ(ReadBytes(shipped.Path()), shippedBytes) << "the shipped file is never written";
        ChooseDefaultAllotments(person, shipped.Title());
    };
    // The next start reads the user's copy, which comes before the shipped one.
    const std::function<void(Person&)> startAgain = [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction, "the first score window"));
        EXPECT_FALSE(person.WindowOfClass("QMessageBox"));
        ASSERT_TRUE(screen.Key("Ctrl+N"));
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.ScoreWindows().size() == 2; }, kReaction, "the new score window"));
        after = person.SaveAs("After");
        ASSERT_FALSE(after.empty()) << "the new score was not saved";
        EXPECT_EQ(ValueAt(SavedAllotmentTable(after), TableOffset(3, 0)), 30) << "the edited quarter note";
        EXPECT_EQ(ReadBytes(shipped.Path()), shippedBytes);
    };
    const ScenarioRun run = RunScenarioSessions({}, { edit, startAgain }, [&](const fs::path& folder) {
        WriteBytes(shipped.Path(), shippedBytes);
        userCopy = UserLibraries(folder) / (shipped.Title() + ".lib");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_EQ(ValueAt(ReadBytes(userCopy), 18 + TableOffset(3, 0)), 30);
}

TEST(AllotmentScenario, AnOkWhoseSaveFailsKeepsTheDialogOpenAndSaysWhy)
{
    // The user's folder cannot be written: a file stands where it would be (a folder merely made read-only would
    // not stop a test run with every right).
    fs::path library;
    fs::path userFolder;
    std::string told;
    bool stillOpen = false;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                         "the first score window"));
            LoadLibrary(person, library.string());
            BackToTheFrame(person);
            ASSERT_TRUE(person.ChooseMenu({ "File", "Edit Library", "Allotment..." }));
            const std::optional<TopWindow> dialog = TypeValue(person, 3, 0, "1.5");
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
            told = ReadAndCloseMessage(person);
            stillOpen = person.WindowTitled("Allotment Table").has_value() && person.IsVisible(dialog->id);
            ASSERT_TRUE(stillOpen) << "the dialog stays open with the edit";
            ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == dialog->id; }, kReaction,
                                         "the dialog to take the keys again"));
            ASSERT_TRUE(person.ClickChild(dialog->id, "Cancel"));
            ASSERT_TRUE(person.WaitUntilGone(dialog->id));
            BackToTheFrame(person);
        },
        [&](const fs::path& folder) {
            library = folder / "Locked.lib";
            WriteBytes(library, AllotmentLibrary(TableWithQuarter(60)));
            userFolder = folder / "data" / "brevano" / "Libraries";
            fs::create_directories(userFolder.parent_path());
            WriteBytes(userFolder, Bytes { 'x' });
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_TRUE(stillOpen);
    EXPECT_NE(told.find("The library \"Locked\" was not saved to \"" + (userFolder / "Locked.lib").string()
                        + "\": Not a directory."),
              std::string::npos)
        << told;
    EXPECT_EQ(ReadBytes(library), AllotmentLibrary(TableWithQuarter(60))) << "the file loaded is not written";
}

TEST(AllotmentScenario, ADamagedUsersCopyIsToldByNameAndTheShippedLibraryIsUsed)
{
    const ShippedFile shipped("Scenario Good Spacing");
    const std::function<void(Person&)> choose = [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction, "the first score window"));
        ChooseDefaultAllotments(person, shipped.Title());
    };
    // The next start reads the chosen name: the user's copy is damaged, so the shipped file is read instead.
    const std::function<void(Person&)> startAgain = [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        const std::string told = ReadAndCloseMessage(person);
        EXPECT_NE(told.find("/data/brevano/Libraries/" + shipped.Title()
                            + ".lib\" was not read: it is damaged. The library shipped with the program is used."),
                  std::string::npos)
            << told;
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction, "the first score window"));
        BackToTheFrame(person);
        ASSERT_TRUE(screen.Key("Ctrl+N"));
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.ScoreWindows().size() == 2; }, kReaction, "the new score window"));
        const fs::path after = person.SaveAs("After");
        ASSERT_FALSE(after.empty()) << "the new score was not saved";
        EXPECT_EQ(ValueAt(SavedAllotmentTable(after), TableOffset(3, 0)), 45) << "the shipped library's quarter note";
    };
    const ScenarioRun run = RunScenarioSessions({}, { choose, startAgain }, [&](const fs::path& folder) {
        WriteBytes(shipped.Path(), AllotmentLibrary(TableWithQuarter(45)));
        // The user's copy claims two tables and holds none.
        WriteBytes(UserLibraries(folder) / (shipped.Title() + ".lib"),
                   Bytes { 'V', 'A', 'T', 'L', 16, 0, 'A', 'R', 'R', 'Y', 64, 0, 2, 0, 0, 0, 0, 0 });
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

TEST(AllotmentScenario, ALibraryLeftChangedIsOfferedForSavingWhenTheProgramCloses)
{
    fs::path mine;
    std::string asked;
    bool stayedOpen = false;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                         "the first score window"));
            // "AutoSave Changed Libraries" off on the Libraries page of Preferences.
            ASSERT_TRUE(person.ChooseMenu({ "Options", "Preferences..." }));
            const std::optional<TopWindow> sheet = person.WaitForWindowTitled("Preferences");
            ASSERT_TRUE(sheet);
            ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == sheet->id; }, kReaction,
                                         "the Preferences sheet to take the keys"));
            ASSERT_TRUE(screen.Key("Ctrl+PageUp"));
            ASSERT_TRUE(screen.WaitUntil(
                [&] { return person.ChildWithText(sheet->id, "AutoSave Changed Libraries").has_value(); },
                kReaction, "the Libraries page"));
            ASSERT_TRUE(person.ClickChild(sheet->id, "AutoSave Changed Libraries"));
            ASSERT_TRUE(person.ClickChild(sheet->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(sheet->id));
            BackToTheFrame(person);

            LoadLibrary(person, "Mine.lib");
            BackToTheFrame(person);
            ASSERT_TRUE(person.ChooseMenu({ "File", "Edit Library", "Allotment..." }));
            const std::optional<TopWindow> dialog = TypeValue(person, 3, 0, "1.5");
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(dialog->id));
            BackToTheFrame(person);
            EXPECT_EQ(ValueAt(ReadBytes(mine), 18 + TableOffset(3, 0)), 60) << "OK saved nothing";

            // File > Exit asks about the library; Cancel keeps the program open, Yes saves it and ends it.
            for (const char* answer : { "Cancel", "Yes" }) {
                ASSERT_TRUE(person.ChooseMenu({ "File", "Exit" }));
                const std::optional<TopWindow> box = person.WaitForWindowOfClass("QMessageBox");
                ASSERT_TRUE(box) << "the question about the library";
                asked.clear();
                for (const Control& c : screen.Children(box->id))
                    asked += c.text + "\n";
                ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == box->id; }, kReaction,
                                             "the question to take the keys"));
                ASSERT_TRUE(person.ClickChild(box->id, answer));
                if (std::string(answer) == "Cancel") {
                    ASSERT_TRUE(person.WaitUntilGone(box->id));
                    stayedOpen = person.Frame().has_value();
                    BackToTheFrame(person);
                }
            }
            ASSERT_TRUE(screen.WaitUntil([&] { return screen.ProgramEnded(); }, kReaction, "the program to end"));
        },
        [&](const fs::path& folder) {
            mine = UserLibraries(folder) / "Mine.lib";
            WriteBytes(mine, AllotmentLibrary(TableWithQuarter(60)));
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(stayedOpen) << "Cancel keeps the program open";
    EXPECT_NE(asked.find("Save changes to the library \"Mine\"?"), std::string::npos) << asked;
    EXPECT_EQ(ValueAt(ReadBytes(mine), 18 + TableOffset(3, 0)), 30) << "Yes saved the edit";
}

} // namespace
} // namespace scenario
