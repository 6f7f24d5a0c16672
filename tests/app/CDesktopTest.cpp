// The main frame's stored placement, read back fit for the screen, and the shell's accelerator text.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>

#include "app/CDesktop.h"
#include "app/PlacementRecord.h"
#include "app/ShellResources.h"
#include "platform/core/LittleEndian.h"
#include "platform/win/Accelerator.h"

namespace {

// The bytes come from CDesktop::RecordOfPlacement itself, so the placement tests feed
// PlacementFromRecord a record of the real layout without spelling that layout out here. Only the
// show command and the normal rectangle are set, so a test may rest on no other member of the
// placement.
std::vector<BYTE> Record(UINT showCmd, RECT normal)
{
    WINDOWPLACEMENT p;
    p.showCmd = showCmd;
    p.rcNormalPosition = normal;
    const auto bytes = CDesktop::RecordOfPlacement(p);
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

} // namespace

TEST(DesktopPlacement, StoredPlacementIsMadeFitForTheScreen)
{
    // The moved corners follow from these two sizes: a left edge of 1900 comes back as 1280 - 32 =
    // 1248 and a top of 1500 as 1024 - 32 = 992, which keeps one icon's width or height of the
    // window on the screen.
    const SIZE screen { 1280, 1024 };
    const SIZE icon { 32, 32 };
    struct Case {
        const char* what;
        UINT showCmd;
        RECT stored;
        UINT shown;
        RECT restored;
    };
    // Only the left and top edges are pulled in. The right and bottom keep their stored values, so
    // "off right" comes back 2700 - 1248 = 1452 wide instead of 800. A maximised window stays
    // maximised, while a minimised one comes back as SW_RESTORE.
    const Case cases[] = {
        { "on screen", SW_SHOWNORMAL, { 10, 20, 810, 620 }, SW_SHOWNORMAL, { 10, 20, 810, 620 } },
        { "off right", SW_SHOWNORMAL, { 1900, 20, 2700, 620 }, SW_SHOWNORMAL, { 1248, 20, 2700, 620 } },
        { "off bottom", SW_SHOWMAXIMIZED, { 10, 1500, 810, 2100 }, SW_SHOWMAXIMIZED, { 10, 992, 810, 2100 } },
        { "minimised", SW_SHOWMINIMIZED, { 10, 20, 810, 620 }, SW_RESTORE, { 10, 20, 810, 620 } },
    };
    for (const Case& c : cases) {
        WINDOWPLACEMENT p;
        // An ASSERT, because p is declared without values and the comparisons below mean something
        // only after the call has filled it.
        ASSERT_TRUE(CDesktop::PlacementFromRecord(Record(c.showCmd, c.stored), screen, icon, p)) << c.what;
        EXPECT_EQ(p.showCmd, c.shown) << c.what;
        EXPECT_EQ(p.rcNormalPosition.left, c.restored.left) << c.what;
        EXPECT_EQ(p.rcNormalPosition.top, c.restored.top) << c.what;
        EXPECT_EQ(p.rcNormalPosition.right, c.restored.right) << c.what;
        EXPECT_EQ(p.rcNormalPosition.bottom, c.restored.bottom) << c.what;
    }
}

TEST(DesktopPlacement, WrongSizesAreIgnored)
{
    const SIZE screen { 1280, 1024 }, icon { 32, 32 };
    WINDOWPLACEMENT p;
    std::vector<BYTE> good = Record(SW_SHOWNORMAL, { 0, 0, 100, 100 });
    std::vector<BYTE> shorter(good.begin(), good.end() - 1);
    std::vector<BYTE> longer = good;
    longer.push_back(0);
    std::vector<BYTE> wrongLength = good;
    // This record keeps its right byte count but states 40 in its own length field, so a check of
    // the vector's size alone would let it through.
    StoreU32(wrongLength.data() + PlacementRecord::kLength, 40);
    for (const auto& record : { shorter, longer, wrongLength, std::vector<BYTE> {} })
        EXPECT_FALSE(CDesktop::PlacementFromRecord(record, screen, icon, p)) << record.size() << " bytes";
}

TEST(ShellAccelerators, KeysOfTheTextForm)
{
    std::vector<ACCEL> table;
    std::string error;
    // Seven lines give six rows, as the comment line adds none. The plus sign both joins modifiers
    // and ends a key's name: in "Alt+Num+" the last one belongs to the key. "Ctrl+\\" is a single
    // backslash once the compiler has read the literal.
    ASSERT_TRUE(ParseAcceleratorText("Ctrl+Shift+D 4400\nAlt+Num+ 34002\nAlt+- 34003\nCtrl+\\ 33009\nF10 38003\n"
                                     "# a comment\nAlt+' 34006\n",
                                     144, table, &error))
        << error;
    // Each row carries FVIRTKEY, so the key is a virtual key code and not a character. For letters
    // the code equals the capital letter, hence the plain 'D'.
    const ACCEL expected[] = {
        { FVIRTKEY | FCONTROL | FSHIFT, 'D', 4400 },
        { FVIRTKEY | FALT, VK_ADD, 34002 },
        { FVIRTKEY | FALT, VK_OEM_MINUS, 34003 },
        { FVIRTKEY | FCONTROL, VK_OEM_5, 33009 },
        { FVIRTKEY, VK_F10, 38003 },
        { FVIRTKEY | FALT, VK_OEM_7, 34006 },
    };
    // The loop below runs to table.size() and indexes expected with it, so unequal sizes must stop
    // the test here.
    ASSERT_EQ(table.size(), std::size(expected));
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].fVirt, expected[i].fVirt) << i;
        EXPECT_EQ(table[i].key, expected[i].key) << i;
        EXPECT_EQ(table[i].cmd, expected[i].cmd) << i;
    }
    for (const char* bad : { "Ctrl+ 1", "Hyper+X 5", "Ctrl+X", "Ctrl+X 70000", "F13 5" }) {
        table.clear();
        EXPECT_FALSE(ParseAcceleratorText(bad, 144, table, &error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << bad;
    }
}

TEST(ShellAccelerators, TheProgramsMenusAndTableRegister)
{
    std::string error;
    EXPECT_TRUE(EnsureShellResources(&error)) << error;
    const std::string score = ShellMenuText(kScoreMenu);
    EXPECT_NE(score.find("57643 &Undo"), std::string::npos) << "the edit commands' own Edit pop-up";
    EXPECT_NE(score.find("35100 &Articulations/Ornaments"), std::string::npos) << "and the Delete pop-up";
    // The doubled backslash is meant: the menu text holds a backslash and a "t" where the tab
    // goes, not a tab character.
    EXPECT_NE(score.find("37004 &Lyrics Window\\tCtrl+Shift+L"), std::string::npos);
    EXPECT_EQ(ShellMenuText(kFrameMenu).find("35000"), std::string::npos) << "no score commands without a score";
}

TEST(ShellAccelerators, EveryKeyTheScoreMenusShowIsInTheFramesTable)
{
    std::string error;
    // The resources have to be registered first, or LoadAccelerators would have no table 144 to
    // find.
    ASSERT_TRUE(EnsureShellResources(&error)) << error;
    HACCEL loaded = LoadAccelerators(nullptr, MAKEINTRESOURCE(144));
    ASSERT_NE(loaded, nullptr);
    // With a null buffer CopyAcceleratorTable answers the number of entries, which sizes the
    // vector for the second call.
    std::vector<ACCEL> table(static_cast<size_t>(CopyAcceleratorTable(loaded, nullptr, 0)));
    CopyAcceleratorTable(loaded, table.data(), static_cast<int>(table.size()));
    DestroyAcceleratorTable(loaded);
    // Each item's key after its tab, read as a table line, must be a row of the table with the item's command.
    // Delete is the score view's own key (it clears through the view), so no table holds it.
    std::istringstream lines(ShellMenuText(kScoreMenu));
    int shown = 0;
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find("\\t");
        std::istringstream words(line);
        UINT command = 0;
        // Lines without a key or without a leading number are passed over. "37004 &Lyrics
        // Window\tCtrl+Shift+L" gives command 37004 and, two characters after the tab mark's
        // start, the keys "Ctrl+Shift+L".
        if (tab == std::string::npos || !(words >> command))
            continue;
        std::string keys = line.substr(tab + 2);
        if (keys == "Delete")
            continue;
        // The menus show the plus key as "+"; the table names the keypad's.
        if (keys.size() > 2 && keys.compare(keys.size() - 2, 2, "++") == 0)
            keys = keys.substr(0, keys.size() - 1) + "Num+";
        std::vector<ACCEL> row;
        // Putting the keys before the command makes a table line, "Ctrl+Shift+L 37004", so the
        // menu's key goes through the same parser and can be compared field by field.
        ASSERT_TRUE(ParseAcceleratorText(keys + " " + std::to_string(command) + "\n", 144, row, &error)) << line;
        ASSERT_EQ(row.size(), 1u);
        const bool found = std::any_of(table.begin(), table.end(), [&](const ACCEL& a) {
            return a.fVirt == row[0].fVirt && a.key == row[0].key && a.cmd == row[0].cmd;
        });
        EXPECT_TRUE(found) << line;
        ++shown;
    }
    // Without this count the test would also pass if no line of the menu text had been recognised
    // as showing a key.
    EXPECT_GT(shown, 20) << "the score menus show their keys";
}

TEST(ShellAccelerators, TheEditKeysAreTheFramesTableAndDeleteIsLeftToTheViews)
{
    std::string error;
    ASSERT_TRUE(EnsureShellResources(&error)) << error;
    HACCEL loaded = LoadAccelerators(nullptr, MAKEINTRESOURCE(144));
    ASSERT_NE(loaded, nullptr);
    std::vector<ACCEL> table(static_cast<size_t>(CopyAcceleratorTable(loaded, nullptr, 0)));
    CopyAcceleratorTable(loaded, table.data(), static_cast<int>(table.size()));
    DestroyAcceleratorTable(loaded);
    const BYTE control = FVIRTKEY | FCONTROL;
    struct Case {
        WORD command;
        BYTE modifiers;
        WORD key;
    };
    // Each edit command has exactly its one key; Clear has none there (key 0): Delete reaches it through the view.
    const Case cases[] = { { 57634, control, 'C' },
                           { 57635, control, 'X' },
                           { 57643, control, 'Z' },
                           { 57644, static_cast<BYTE>(control | FSHIFT), 'Z' },
                           { 57632, 0, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::vector<ACCEL> rows;
        // All rows of the command are gathered, not just the first, so a second key bound to the
        // same command fails the size check.
        std::copy_if(table.begin(), table.end(), std::back_inserter(rows),
                     [&](const ACCEL& a) { return a.cmd == c.command; });
        if (c.key == 0) {
            EXPECT_TRUE(rows.empty());
            continue;
        }
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].fVirt, c.modifiers);
        EXPECT_EQ(rows[0].key, c.key);
    }
    // The keys the views and text fields take never reach a command of the table.
    for (const int key : { VK_DELETE, VK_BACK, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_PRIOR, VK_NEXT }) {
        // The flag matters because a row without FVIRTKEY holds a character code: VK_DELETE is
        // 0x2E, which is also the full stop. Modifiers are not looked at, so Ctrl+Left is ruled
        // out as much as Left.
        EXPECT_FALSE(std::any_of(table.begin(), table.end(),
                                 [&](const ACCEL& a) { return (a.fVirt & FVIRTKEY) != 0 && a.key == key; }))
            << key;
    }
}
