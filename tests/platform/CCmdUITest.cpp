#include <gtest/gtest.h>

#include "platform/app/CCmdUI.h"

// The base object has no menu: it reads no text, clears the caller's buffer and notes an enable call.
TEST(CCmdUI, BaseObjectKnowsNoMenuAndNotesEnable)
{
    CCmdUI ui;
    EXPECT_FALSE(ui.HasMenu());
    EXPECT_FALSE(ui.IsPopup());
    char buffer[4] = "abc";
    EXPECT_FALSE(ui.GetMenuText(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(ui.GetMenuText(nullptr, 0));
    EXPECT_FALSE(ui.m_bEnableChanged);
    ui.Enable(FALSE);
    EXPECT_TRUE(ui.m_bEnableChanged);
}
