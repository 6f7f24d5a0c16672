/*
 * Checks that numbers and text written to a named section come back, and that callers keep their
 * default when a value is missing or of the wrong type. Values go in through the profile calls and
 * are then read back, or inspected raw through the helpers of the scratch store. Calling
 * ReloadRegistryStore in between makes the answer come from what was saved, not from memory. Text
 * reads use the caller's buffer both ways: it holds the default on entry and the result on return.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/Profile.h"
#include "tests/foundation/RegistryScratch.h"

namespace {

class ProfileTest : public RegistryScratch {};

// The profile calls take a bare section name, while the raw store helpers need the full key path
// below the root.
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
    // Section and value names match regardless of case.
    EXPECT_EQ(ReadProfileDword("midi input devices", "MAXINPORT", 99), 3u);
    EXPECT_EQ(ValueOf(SectionPath("MIDI Input Devices").c_str(), "MaxInPort").first, REG_DWORD);
    // 0xFFFFFFFF is ValueOf's answer for an unreadable value, so the number was not also written
    // under the machine-wide root.
    EXPECT_EQ(ValueOf(SectionPath("MIDI Input Devices").c_str(), "MaxInPort", HKEY_LOCAL_MACHINE).first, 0xFFFFFFFFu);
}

TEST_F(ProfileTest, ReadingAMissingNumberGivesTheDefaultAndCreatesTheSection)
{
    // Stores the text "7" where a number will be asked for. The read must check the type and give
    // 1234, neither 7 nor the raw bytes.
    PutValue(SectionPath("Kinds").c_str(), "Text", REG_SZ, {'7', 0});
    struct Case {
        const char* section;
        const char* name;
    };
    const Case cases[] = {{"Fresh", "Missing"}, {"Kinds", "Missing"}, {"Kinds", "Text"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ReadProfileDword(c.section, c.name, 1234), 1234u) << c.section << "/" << c.name;
        // Reading has a side effect: the section key exists afterwards, even when no value was
        // found.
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
    // The + 1 takes in the terminator: 15 characters are stored as 16 bytes.
    EXPECT_EQ(data, std::vector<BYTE>(expected, expected + std::strlen(expected) + 1));
}

TEST_F(ProfileTest, TextSurvivesAReopen)
{
    WriteProfileText("Preferences", "Font 2", "Liberation Serif");
    ReloadRegistryStore();
    char buffer[256] = "default";
    ReadProfileText("Preferences", "Font 2", buffer);
    EXPECT_STREQ(buffer, "Liberation Serif");
}

TEST_F(ProfileTest, ReadingMissingTextLeavesTheDefaultAndCreatesTheSection)
{
    char buffer[256] = "Times New Roman";
    ReadProfileText("New Section", "Font 1", buffer);
    EXPECT_STREQ(buffer, "Times New Roman");
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, SectionPath("New Section").c_str()));
}

TEST_F(ProfileTest, ReadProfileTextStaysInsideTheCallersBuffer)
{
    WriteProfileText("Bounds", "Long", std::string(300, 'v').c_str());
    WriteProfileText("Bounds", "Short", "abc");
    WriteProfileDword("Bounds", "Number", 5);
    struct Case {
        const char* what;
        const char* name;
        std::string initial; // the default, written unterminated when it fills the buffer
        int32_t bufferSize;
        std::string expected;
    };
    const Case cases[] = {
        {"value cut to the buffer", "Long", "d", 16, std::string(15, 'v')},
        {"value longer than 256 into a larger buffer", "Long", "d", 400, std::string(300, 'v')},
        {"value that fits", "Short", "d", 16, "abc"},
        {"missing, unterminated default", "Missing", std::string(16, 'q'), 16, std::string(15, 'q')},
        {"number read as text gives the default", "Number", "dflt", 16, "dflt"},
        {"buffer of one byte", "Short", "d", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Four '#' bytes follow the size passed to the call, so an overrun changes them without
        // leaving the vector.
        std::vector<char> buffer(static_cast<size_t>(c.bufferSize) + 4, '#');
        // Copies the default with its terminator if that fits. Sixteen q's fill a 16-byte buffer
        // with no terminator, and the read must then end the text itself, leaving 15 q's.
        std::memcpy(buffer.data(), c.initial.data(), std::min(c.initial.size() + 1, static_cast<size_t>(c.bufferSize)));
        ReadProfileText("Bounds", c.name, buffer.data(), c.bufferSize);
        EXPECT_EQ(std::string(buffer.data()), c.expected);
        EXPECT_EQ(std::string(buffer.end() - 4, buffer.end()), "####") << "written past the buffer";
    }
}

TEST_F(ProfileTest, AnUnopenableSectionWritesNothingAndReadsTheDefault)
{
    // A store below a plain file can be neither read nor written: the section cannot be created.
    std::ofstream(m_folder / "plain") << "x";
    // The writes below return no status, so their failure shows only in the later reads and the
    // missing key.
    SetRegistryStoreFolder((m_folder / "plain" / "store").string());
    WriteProfileDword("Sec", "N", 1);
    WriteProfileText("Sec", "T", "text");
    EXPECT_EQ(ReadProfileDword("Sec", "N", 42), 42u);
    char buffer[16] = "dflt";
    ReadProfileText("Sec", "T", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, SectionPath("Sec").c_str()));
}
