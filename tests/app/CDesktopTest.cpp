// The main frame's stored placement, read back fit for the screen, and the shell's accelerator text.
#include <gtest/gtest.h>

#include "app/CDesktop.h"
#include "app/PlacementRecord.h"
#include "app/ShellResources.h"
#include "platform/core/LittleEndian.h"

namespace {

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
    const SIZE screen { 1280, 1024 };
    const SIZE icon { 32, 32 };
    struct Case {
        const char* what;
        UINT showCmd;
        RECT stored;
        UINT shown;
        RECT restored;
    };
    const Case cases[] = {
        { "on screen", SW_SHOWNORMAL, { 10, 20, 810, 620 }, SW_SHOWNORMAL, { 10, 20, 810, 620 } },
        { "off right", SW_SHOWNORMAL, { 1900, 20, 2700, 620 }, SW_SHOWNORMAL, { 1248, 20, 2700, 620 } },
        { "off bottom", SW_SHOWMAXIMIZED, { 10, 1500, 810, 2100 }, SW_SHOWMAXIMIZED, { 10, 992, 810, 2100 } },
        { "minimised", SW_SHOWMINIMIZED, { 10, 20, 810, 620 }, SW_RESTORE, { 10, 20, 810, 620 } },
    };
    for (const Case& c : cases) {
        WINDOWPLACEMENT p;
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
    StoreU32(wrongLength.data() + PlacementRecord::kLength, 40);
    for (const auto& record : { shorter, longer, wrongLength, std::vector<BYTE> {} })
        EXPECT_FALSE(CDesktop::PlacementFromRecord(record, screen, icon, p)) << record.size() << " bytes";
}

TEST(ShellAccelerators, KeysOfTheTextForm)
{
    std::vector<ACCEL> table;
    std::string error;
    ASSERT_TRUE(ParseAcceleratorText("Ctrl+Shift+D 4400\nAlt+Num+ 34002\nAlt+- 34003\nCtrl+\\ 33009\nF10 38003\n"
                                     "# a comment\nAlt+' 34006\n",
                                     144, table, &error))
        << error;
    const ACCEL expected[] = {
        { FVIRTKEY | FCONTROL | FSHIFT, 'D', 4400 },
        { FVIRTKEY | FALT, VK_ADD, 34002 },
        { FVIRTKEY | FALT, VK_OEM_MINUS, 34003 },
        { FVIRTKEY | FCONTROL, VK_OEM_5, 33009 },
        { FVIRTKEY, VK_F10, 38003 },
        { FVIRTKEY | FALT, VK_OEM_7, 34006 },
    };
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
    EXPECT_NE(score.find("37004 &Lyrics Window\\tCtrl+Shift+L"), std::string::npos);
    EXPECT_EQ(ShellMenuText(kFrameMenu).find("35000"), std::string::npos) << "no score commands without a score";
}
