/*
 * Builds, finds and decodes library files as raw bytes, and drives the program's library dialogs
 * through a Person. A scenario prepares its files before the run, works the dialogs while the
 * program is up, then reads back what the program saved. The byte helpers report failure by an
 * empty result, while the dialog helpers record fatal test failures or return false. Dialog steps
 * wait for a visible state before the next input, because the program reacts in its own time.
 */
#include "tests/scenarios/LibraryFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "tests/support/ScoreBuilders.h"

namespace fs = std::filesystem;

namespace scenario {

// A file that cannot be opened gives an empty vector, because the stream iterator is then at its
// end from the start.
Bytes ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // the function returns. Existing content is replaced.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

fs::path ShippedLibrary(const std::string& name)
{
    // Climbs from the executable's folder towards the root, so the nearest match wins. The root is
    // its own parent, which ends the loop before the root itself is tried.
    for (fs::path dir = fs::canonical("/proc/self/exe").parent_path(); dir != dir.parent_path();
         dir = dir.parent_path())
        if (fs::exists(dir / "resources" / "libraries" / name))
            return dir / "resources" / "libraries" / name;
    return {};
}

Bytes WideAllotmentTable()
{
    const int builtIn[8][4] = { { 120, 120, 120, 0 }, { 80, 100, 70, 0 }, { 60, 80, 50, 0 }, { 40, 60, 35, 0 },
                                { 30, 40, 30, 0 },    { 25, 30, 25, 0 },  { 20, 25, 20, 0 }, { 0, 0, 0, 0 } };
    Bytes table;
    for (const auto& row : builtIn)
        for (int value : row) {
            // Each value is doubled and stored low byte first: 120 becomes 240, written as F0 00.
            // The 32 values make the 64 bytes that AllotmentLibraryFile announces.
            table.push_back(static_cast<unsigned char>((value * 2) & 0xFF));
            table.push_back(static_cast<unsigned char>((value * 2) >> 8));
        }
    return table;
}

Bytes AllotmentLibraryFile(const Bytes& table, bool damaged)
{
    Bytes file = { 'V', 'A', 'T', 'L', 16, 0, 'A', 'R', 'R', 'Y', 64, 0 };
    if (damaged) {
        // The file ends right after this 18-byte start, with no table behind the count of 2.
        file.insert(file.end(), { 2, 0, 0, 0, 0, 0 });
        return file;
    }
    file.insert(file.end(), { 1, 0, 64, 0, 0, 0 });
    file.insert(file.end(), table.begin(), table.end());
    return file;
}

Bytes SavedAllotmentTable(const fs::path& score)
{
    const Bytes file = ReadBytes(score);
    // Takes the first top-level chunk long enough for 8 leading bytes plus the 64-byte table; the
    // result leaves those 8 out, so it compares directly with WideAllotmentTable.
    for (const fixture::ChunkSpan& span : fixture::WalkDocument(file))
        if (span.tag == "ALOT" && span.depth == 0 && span.size >= 8 + 64)
            return Bytes(file.begin() + static_cast<long>(span.offset) + 8,
                         file.begin() + static_cast<long>(span.offset) + 8 + 64);
    return {};
}

// The element codes of a chord library file's entry (records after the 44-byte header, each 44 bytes and 14 per
// element); empty when the file holds no such entry.
std::vector<int> ChordElementCodes(const Bytes& file, int entry)
{
    size_t at = 44;
    for (int i = 0; at + 44 <= file.size(); ++i) {
        const size_t size = static_cast<size_t>(file[at] | (file[at + 1] << 8));
        const int count = file[at + 7];
        // A size under 44, zero included, would stall or misalign the walk, and one past the end
        // would leave the file, so either ends the search.
        if (size < 44 || at + size > file.size())
            return {};
        if (i == entry) {
            std::vector<int> codes;
            for (int e = 0; e < count; ++e)
                codes.push_back(file[at + 44 + 14 * static_cast<size_t>(e) + 10]);
            return codes;
        }
        at += size;
    }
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
    ASSERT_TRUE(person.ChooseMenu({ "File", "Load Library..." }));
    const std::optional<TopWindow> dialog = person.WaitForWindowOfClass("QFileDialog");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(person.AnswerFileDialog(dialog->id, name));
}

bool ShowsInk(Person& person, const ScreenRect& area)
{
    for (const uint32_t pixel : person.Look(area).pixels)
        if ((pixel & 0xFFFFFF) == 0)
            return true;
    return false;
}

bool ClickUntil(Person& person, int x, int y, const std::function<bool()>& done, const char* what)
{
    // Each attempt clicks before testing `done`, so at least one click is made even if the
    // condition already holds.
    for (int attempt = 0; attempt < 3; ++attempt) {
        person.Screen().Click(x, y);
        if (person.Screen().WaitUntil(done, Polls(300), what))
            return true;
    }
    return false;
}

// The results come back through references because ASSERT macros need a void function. A failed
// step returns only from here, so callers check both optionals before using them.
void OpenLibraryTable(Person& person, const std::string& item, const std::string& title,
                      std::optional<TopWindow>& dialog, std::optional<Control>& table)
{
    constexpr int kTable = 6;
    driver::ScenarioDriver& screen = person.Screen();
    ASSERT_TRUE(
        screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction, "the first score window"));
    ASSERT_TRUE(person.ChooseMenu({ "File", "Edit Library", item }));
    dialog = person.WaitForWindowTitled(title);
    ASSERT_TRUE(dialog) << title;
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == dialog->id; }, kReaction,
                                 "the dialog to take the mouse"));
    table = person.ChildWithId(dialog->id, kTable);
    ASSERT_TRUE(table) << "the table";
}

ScreenRect FirstInstrumentName(const Control& table)
{
    // After the 19-pixel handle column.
    return { table.rect.left + 22, table.rect.top + 2, table.rect.left + 148, table.rect.top + 13 };
}

void AppendToFirstInstrumentName(Person& person, const TopWindow& dialog, const Control& table,
                                 const std::string& text)
{
    driver::ScenarioDriver& screen = person.Screen();
    const ScreenRect name = FirstInstrumentName(table);
    // The name must be drawn before the click, or the click could land on a table not yet showing
    // its rows.
    ASSERT_TRUE(screen.WaitUntil([&] { return ShowsInk(person, name); }, kReaction, "the first name"));
    ASSERT_TRUE(ClickUntil(
        person, name.CenterX(), name.CenterY(),
        [&] { return person.ChildrenOfClass(dialog.id, "Edit").size() == 1; }, "the name's editor"))
        << "the name's editor";
    ASSERT_TRUE(screen.Type(text));
    ASSERT_TRUE(screen.Key("Return"));
    // Waiting for the editor to go means the caller's next click, such as OK, comes after the edit
    // has ended.
    ASSERT_TRUE(screen.WaitUntil([&] { return person.ChildrenOfClass(dialog.id, "Edit").empty(); }, kReaction,
                                 "the editor to close"));
}

} // namespace scenario
