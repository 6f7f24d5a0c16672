/*
 * Checks the command-update helpers, which take only an id and act on the object last given to
 * BeginCmdUI. A recording object logs each call it receives, and the tests compare that log and
 * the helper's result with a table. BeginCmdUI therefore has to run before any helper, and again
 * for each new object. The last test covers the separate counter that hands out control ids.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/CmdUpdate.h"
#include "platform/app/CCmdUI.h"

namespace {

// A command-update object that records what the helpers did to it, standing in for a menu item.
class RecordingCmdUI : public CCmdUI {
public:
    RecordingCmdUI(UINT id, bool menu, bool popup, std::string menuText = {}) : m_menuText(std::move(menuText))
    {
        m_nID = id;
        m_nIndex = 3;
        // Only the presence of a menu matters to the helpers; the window layer supplies real menus.
        static int menuToken, subMenuToken;
        // The tokens are ints, not menus, so these pointers are good only for null checks and must
        // not be dereferenced.
        m_pMenu = menu ? reinterpret_cast<CMenu*>(&menuToken) : nullptr;
        m_pSubMenu = popup ? reinterpret_cast<CMenu*>(&subMenuToken) : nullptr;
    }

    void Enable(BOOL on) override
    {
        // The base version has to run too: a test reads m_bEnableChanged, which nothing in this
        // class sets.
        CCmdUI::Enable(on);
        log.push_back(on ? "enable" : "disable");
    }
    void SetCheck(int check) override { log.push_back("check " + std::to_string(check)); }
    void SetText(const char* text) override { log.push_back(std::string("text ") + text); }
    void EnablePopupItem(BOOL on) override { log.push_back(on ? "popup enable" : "popup grey"); }
    BOOL GetMenuText(char* buffer, size_t size) const override
    {
        // strncpy adds no terminator when the text fills the space, hence the explicit zero below.
        // `size` must be at least 1, or `size - 1` would wrap around.
        std::strncpy(buffer, m_menuText.c_str(), size - 1);
        buffer[size - 1] = '\0';
        return TRUE;
    }

    std::vector<std::string> log;

private:
    std::string m_menuText;
};

using Log = std::vector<std::string>;

class CmdUpdate : public ::testing::Test {
protected:
    // The tests register local objects, which are gone by the time this runs; clearing the pointer
    // keeps a later helper call from reaching a dead one.
    void TearDown() override { BeginCmdUI(nullptr, -1); }
};

TEST_F(CmdUpdate, BeginAppliesTheDefaultState)
{
    // 1 enables, 0 disables, and -1 leaves the item untouched. The other tests pass -1 so that
    // their logs start empty.
    const struct {
        int defaultState;
        Log log;
        BOOL changed;
    } cases[] = { { 1, { "enable" }, TRUE }, { 0, { "disable" }, TRUE }, { -1, {}, FALSE } };
    for (const auto& c : cases) {
        RecordingCmdUI ui(100, true, false);
        BeginCmdUI(&ui, c.defaultState);
        EXPECT_EQ(ui.log, c.log) << c.defaultState;
        EXPECT_EQ(ui.m_bEnableChanged, c.changed) << c.defaultState;
    }
}

TEST_F(CmdUpdate, HelpersActOnlyOnTheirOwnId)
{
    // Each helper is called once with the item's id and once with another; only the first may act.
    struct Case {
        const char* name;
        bool popup;
        // Lambdas without captures convert to this plain pointer, which gives helpers with
        // different parameters one signature.
        BOOL (*call)(UINT id);
        Log log;
    };
    // Pop-ups take enabling through EnablePopupItem, so they log "popup grey" rather than
    // "disable", and they refuse check and text even when the id matches.
    const Case cases[] = {
        { "enable", false, [](UINT id) { return EnableCmdId(id); }, { "enable" } },
        { "disable", false, [](UINT id) { return DisableCmdId(id); }, { "disable" } },
        { "enable pop-up", true, [](UINT id) { return EnableCmdId(id); }, { "popup enable" } },
        { "disable pop-up", true, [](UINT id) { return DisableCmdId(id); }, { "popup grey" } },
        { "check", false, [](UINT id) { return SetCmdIdCheck(id, 1); }, { "check 1" } },
        { "uncheck", false, [](UINT id) { return SetCmdIdCheck(id, 0); }, { "check 0" } },
        { "check pop-up", true, [](UINT id) { return SetCmdIdCheck(id, 1); }, {} },
        { "text", false, [](UINT id) { return SetCmdIdText(id, "&Undo Insert"); }, { "text &Undo Insert" } },
        { "text pop-up", true, [](UINT id) { return SetCmdIdText(id, "&Undo"); }, {} },
        { "null text", false, [](UINT id) { return SetCmdIdText(id, nullptr); }, {} },
    };
    for (const Case& c : cases) {
        RecordingCmdUI ui(32801, true, c.popup);
        BeginCmdUI(&ui, -1);
        EXPECT_FALSE(c.call(32802)) << c.name;
        EXPECT_TRUE(ui.log.empty()) << c.name;
        // An empty expected log also means an expected FALSE: a helper reports TRUE only when it
        // acted.
        EXPECT_EQ(c.call(32801), c.log.empty() ? FALSE : TRUE) << c.name;
        EXPECT_EQ(ui.log, c.log) << c.name;
    }
}

TEST_F(CmdUpdate, EnableRangeIncludesBothEnds)
{
    const struct {
        UINT id;
        bool enabled;
    } cases[] = { { 999, false }, { 1000, true }, { 1700, true }, { 2499, true }, { 2500, false } };
    for (const auto& c : cases) {
        RecordingCmdUI ui(c.id, false, false);
        BeginCmdUI(&ui, -1);
        EXPECT_EQ(EnableCmdRange(1000, 2499), c.enabled ? TRUE : FALSE) << c.id;
        EXPECT_EQ(ui.log, c.enabled ? Log { "enable" } : Log {}) << c.id;
    }
}

TEST_F(CmdUpdate, MenuTextIsReadOnlyFromAMenuItemWithTheId)
{
    RecordingCmdUI menuItem(57643, true, false, "&Undo Insert Note");
    BeginCmdUI(&menuItem, -1);
    char buffer[8];
    // The sentinel text shows whether a refused call wrote to the buffer.
    std::strcpy(buffer, "keep");
    EXPECT_FALSE(GetCmdIdMenuText(57644, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "keep");
    EXPECT_TRUE(GetCmdIdMenuText(57643, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "&Undo I"); // bounded by the buffer

    // The id matches but there is no menu, so the text this object could supply must not reach the
    // buffer.
    RecordingCmdUI button(57643, false, false, "never read");
    BeginCmdUI(&button, -1);
    std::strcpy(buffer, "keep");
    EXPECT_FALSE(GetCmdIdMenuText(57643, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "keep");
}

TEST_F(CmdUpdate, NothingHappensWithoutAnObjectBeingUpdated)
{
    BeginCmdUI(nullptr, 1);
    char buffer[4] = "abc";
    EXPECT_FALSE(EnableCmdId(0));
    EXPECT_FALSE(DisableCmdId(0));
    // The range spans every UINT value, so FALSE can only come from the missing object.
    EXPECT_FALSE(EnableCmdRange(0, 0xFFFFFFFFu));
    EXPECT_FALSE(SetCmdIdCheck(0, 1));
    EXPECT_FALSE(SetCmdIdText(0, "x"));
    EXPECT_FALSE(GetCmdIdMenuText(0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "abc");
}

TEST(NextControlId, HandsOutDistinctIncreasingIdsInItsRange)
{
    // Other code in the process may already have drawn ids, so only the range of the first one is
    // assumed.
    UINT first = NextControlId();
    EXPECT_GE(first, kFirstControlId);
    EXPECT_LE(first, 0x7FFFu);
    std::set<UINT> seen { first };
    UINT previous = first;
    // Run the counter once around its range: ids stay in range and wrap back to the first id.
    bool wrapped = false;
    // One draw came before the loop, so the total is one more than the range holds and the counter
    // has to wrap.
    for (UINT i = 0; i < 0x8000 - kFirstControlId; ++i) {
        UINT id = NextControlId();
        ASSERT_GE(id, kFirstControlId);
        ASSERT_LE(id, 0x7FFFu);
        if (id < previous) {
            EXPECT_EQ(previous, 0x7FFFu);
            EXPECT_EQ(id, kFirstControlId);
            wrapped = true;
        } else {
            EXPECT_EQ(id, previous + 1);
        }
        seen.insert(id);
        previous = id;
    }
    EXPECT_TRUE(wrapped);
    // With one draw more than there are ids, a full set means that every id came up and just one
    // repeated.
    EXPECT_EQ(seen.size(), size_t { 0x8000 - kFirstControlId });
}

} // namespace
