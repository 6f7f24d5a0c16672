#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/Profile.h"
#include "tests/foundation/RegistryScratch.h"

namespace {

class ProfileTest : public RegistryScratch {};

std::string SectionPath(const char* section)
{
    return std::string(g_pszRegistryRoot) + "\\" + section;
}

} // namespace

TEST_F(ProfileTest, TheRootIsTheApplicationsOwnKey)
{
    EXPECT_STREQ(g_pszRegistryRoot, "Software\\Talvenor Dorir Software\\Talvenor Brevano\\1.0");
}

TEST_F(ProfileTest, NumbersSurviveAReopenUnderTheUsersSection)
{
    WriteProfileDword("MIDI Input Devices", "MaxInPort", 3);
    ReloadRegistryStore();
    EXPECT_EQ(ReadProfileDword("MIDI Input Devices", "MaxInPort", 99), 3u);
    EXPECT_EQ(ReadProfileDword("midi input devices", "MAXINPORT", 99), 3u);
    EXPECT_EQ(ValueOf(SectionPath("MIDI Input Devices").c_str(), "MaxInPort").first, REG_DWORD);
    EXPECT_EQ(ValueOf(SectionPath("MIDI Input Devices").c_str(), "MaxInPort", HKEY_LOCAL_MACHINE).first, 0xFFFFFFFFu);
}

TEST_F(ProfileTest, ReadingAMissingNumberGivesTheDefaultAndCreatesTheSection)
{
    PutValue(SectionPath("Kinds").c_str(), "Text", REG_SZ, {'7', 0});
    struct Case {
        const char* section;
        const char* name;
    };
    const Case cases[] = {{"Fresh", "Missing"}, {"Kinds", "Missing"}, {"Kinds", "Text"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ReadProfileDword(c.section, c.name, 1234), 1234u) << c.section << "/" << c.name;
        EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, SectionPath(c.section).c_str()));
    }
    ReloadRegistryStore();
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, SectionPath("Fresh").c_str())) << "the created section was saved";
}

TEST_F(ProfileTest, TextIsStoredWithItsTerminatingZero)
{
    WriteProfileText("Preferences", "Font 1", "Times New Roman");
    ReloadRegistryStore();
    auto [type, data] = ValueOf(SectionPath("Preferences").c_str(), "Font 1");
    EXPECT_EQ(type, REG_SZ);
    const char* expected = "Times New Roman";
    EXPECT_EQ(data, std::vector<BYTE>(expected, expected + std::strlen(expected) + 1));
}
