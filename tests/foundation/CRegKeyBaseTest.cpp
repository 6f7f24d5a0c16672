/*
 * Exercises CRegKeyBase, which opens one registry key from a base path, an optional sub-key, a
 * mode and a root selector, and then reads and writes typed values in it. The helpers PutValue,
 * ValueOf and KeyExists reach the store without going through the class, so writes are compared
 * with the stored bytes, and reads are tried on values of the wrong type, size or termination.
 * Where stored results matter, the key object usually sits in an inner scope so that it is closed
 * first. A read that cannot be satisfied gives the default, or 0 bytes with the buffer untouched
 * for binary data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/CRegKeyBase.h"
#include "platform/core/CString.h"
#include "tests/foundation/RegistryScratch.h"

namespace {

constexpr const char* kBase = "Software\\Talvenor Dorir Software\\Talvenor Brevano\\1.0";

class CRegKeyBaseTest : public RegistryScratch {};

// Builds the bytes of a text value. Without the zero it yields a form the registry permits but
// SetString does not write, which readers must cope with.
std::vector<BYTE> StoredText(const char* s, bool withZero = true)
{
    std::vector<BYTE> b(s, s + std::strlen(s));
    if (withZero)
        b.push_back(0);
    return b;
}

} // namespace

TEST_F(CRegKeyBaseTest, RootSelectorsPickTheRootOrLeaveTheObjectClosed)
{
    struct Case {
        int32_t selector;
        HKEY root; // null: the object stays closed
    };
    const Case cases[] = {
        {-1, HKEY_LOCAL_MACHINE},
        {-2, HKEY_CURRENT_USER},
        {-3, HKEY_CLASSES_ROOT},
        {0, nullptr},
        {-4, nullptr},
        {1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("selector " + std::to_string(c.selector));
        // Each selector gets a section of its own, so a value written by one case cannot satisfy
        // the check of another.
        std::string section = "Sel" + std::to_string(c.selector);
        std::string path = std::string(kBase) + "\\" + section;
        {
            CRegKeyBase key(kBase, section.c_str(), 1, c.selector);
            EXPECT_EQ(key.IsOpen() != FALSE, c.root != nullptr);
            // For an unknown selector these calls run on a closed object and must do nothing,
            // without failing in any visible way.
            key.SetDword("D", 5);
            key.SetString("S", "text");
            key.SetBinary("B", "abcd", 4);
        }
        // All three roots are searched, so a value that lands under the wrong one is noticed as
        // well. When c.root is null, no root may hold it.
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT})
            EXPECT_EQ(ValueOf(path.c_str(), "D", root).first == REG_DWORD, root == c.root);
        if (c.root)
            continue;
        CRegKeyBase key(kBase, section.c_str(), 1, c.selector);
        // Reads on a closed object fall back: the given number, the default text with its length
        // 3, and 0 bytes with the record left at 9.
        EXPECT_EQ(key.GetDword("D", 77), 77u);
        char buffer[8] = "xxxxxxx";
        EXPECT_EQ(key.GetString("S", "def", buffer, sizeof buffer), 3);
        EXPECT_STREQ(buffer, "def");
        BYTE record[4] = {9, 9, 9, 9};
        EXPECT_EQ(key.GetBinary("B", record, 4), 0u);
        EXPECT_EQ(record[0], 9);
    }
}

TEST_F(CRegKeyBaseTest, SubKeyIsAppendedWithOneBackslash)
{
    struct Case {
        const char* what;
        const char* subKey;
        std::string expectedPath;
    };
    // A null and an empty sub-key both mean the base key itself, with no backslash added at the
    // end.
    const Case cases[] = {
        {"null sub-key", nullptr, kBase},
        {"empty sub-key", "", kBase},
        {"section", "Preferences", std::string(kBase) + "\\Preferences"},
        {"nested section", "MIDI\\Ports", std::string(kBase) + "\\MIDI\\Ports"},
    };
    DWORD n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            CRegKeyBase key(kBase, c.subKey, 1, -2);
            ASSERT_TRUE(key.IsOpen());
            // The number changes with each case. The first two write to the same path, so a fixed
            // number left by the first would hide a failure of the second.
            key.SetDword("Marker", ++n);
        }
        auto [type, data] = ValueOf(c.expectedPath.c_str(), "Marker");
        EXPECT_EQ(type, REG_DWORD);
        // Numbers are stored low byte first, and n stays small enough to fit in that byte.
        EXPECT_EQ(data, (std::vector<BYTE>{static_cast<BYTE>(n), 0, 0, 0}));
    }
}

TEST_F(CRegKeyBaseTest, OnlyModeOneCreatesAMissingKey)
{
    struct Case {
        int32_t mode;
        bool opens;
    };
    // Modes 0, 2 and -1 open only what exists; 1 also creates.
    const Case cases[] = {{0, false}, {2, false}, {-1, false}, {1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        std::string section = "Mode" + std::to_string(c.mode);
        std::string path = std::string(kBase) + "\\" + section;
        {
            CRegKeyBase key(kBase, section.c_str(), c.mode, -2);
            EXPECT_EQ(key.IsOpen() != FALSE, c.opens);
        }
        // A failed open must not leave an empty key behind, so the store is asked directly.
        EXPECT_EQ(KeyExists(HKEY_CURRENT_USER, path.c_str()), c.opens);
        // Once the key exists every mode opens it.
        PutValue(path.c_str(), "v", REG_DWORD, {1, 0, 0, 0});
        CRegKeyBase again(kBase, section.c_str(), c.mode, -2);
        EXPECT_TRUE(again.IsOpen());
        EXPECT_EQ(again.GetDword("v", 0), 1u);
    }
}

TEST_F(CRegKeyBaseTest, SettingsSurviveAReopenOfTheStore)
{
    std::vector<BYTE> placement(44);
    // The bytes fall from 0xF0 to 0xC5 without repeating, so a shifted or swapped byte would show
    // in the comparison.
    for (size_t i = 0; i < placement.size(); ++i)
        placement[i] = static_cast<BYTE>(0xF0 - i);
    {
        CRegKeyBase key(kBase, nullptr, 1, -2);
        key.SetBinary("WindowPlacement", placement.data(), 44);
        CRegKeyBase prefs(kBase, "Preferences", 1, -2);
        prefs.SetString("Font 1", "Times New Roman");
        prefs.SetString("Empty", "");
        prefs.SetDword("Count", 0xFEDCBA98u);
    }
    // Both keys are closed by the end of the scope above, so what is read below has to come from
    // the store and not from a live object.
    ReloadRegistryStore();

    // Read back with mode 0, as the window placement is.
    CRegKeyBase key(kBase, nullptr, 0, -2);
    ASSERT_TRUE(key.IsOpen());
    std::vector<BYTE> read(44);
    EXPECT_EQ(key.GetBinary("WindowPlacement", read.data(), 44), 44u);
    EXPECT_EQ(read, placement);

    CRegKeyBase prefs(kBase, "Preferences", 0, -2);
    char buffer[32];
    // The returned length leaves out the terminating zero: 15 for "Times New Roman". A stored
    // empty text counts as a value, so "Empty" gives 0 and not the default.
    EXPECT_EQ(prefs.GetString("Font 1", "default", buffer, sizeof buffer), 15);
    EXPECT_STREQ(buffer, "Times New Roman");
    EXPECT_EQ(prefs.GetString("Empty", "default", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(prefs.GetDword("Count", 0), 0xFEDCBA98u);

    // The stored forms: text counts its terminating zero, numbers are 4 little-endian bytes.
    std::string path = std::string(kBase) + "\\Preferences";
    EXPECT_EQ(ValueOf(path.c_str(), "Font 1").second, StoredText("Times New Roman"));
    EXPECT_EQ(ValueOf(path.c_str(), "Count").second, (std::vector<BYTE>{0x98, 0xBA, 0xDC, 0xFE}));
}

TEST_F(CRegKeyBaseTest, WrongTypesAndSizesGiveTheDefaultAndLeaveBuffersUntouched)
{
    std::string path = std::string(kBase) + "\\Types";
    // Planting the values also creates the key, which mode 0 below would not do.
    PutValue(path.c_str(), "Text", REG_SZ, StoredText("12"));
    PutValue(path.c_str(), "Number", REG_DWORD, {1, 0, 0, 0});
    PutValue(path.c_str(), "Binary4", REG_BINARY, {1, 0, 0, 0});
    PutValue(path.c_str(), "Binary40", REG_BINARY, std::vector<BYTE>(40, 1));
    PutValue(path.c_str(), "Binary48", REG_BINARY, std::vector<BYTE>(48, 1));
    PutValue(path.c_str(), "ShortNumber", REG_DWORD, {1, 2});
    PutValue(path.c_str(), "Text44", REG_SZ, std::vector<BYTE>(44, 'a'));
    CRegKeyBase key(kBase, "Types", 0, -2);
    ASSERT_TRUE(key.IsOpen());

    struct DwordCase {
        const char* name;
        DWORD expected;
    };
    // Both the type and the size have to fit: "Binary4" has four bytes but is not a number, and
    // "ShortNumber" is typed as a number but has only two bytes.
    const DwordCase dwords[] = {
        {"Text", 555}, {"Binary4", 555}, {"ShortNumber", 555}, {"Missing", 555}, {"Number", 1},
    };
    for (const DwordCase& c : dwords)
        EXPECT_EQ(key.GetDword(c.name, 555), c.expected) << c.name;

    const char* notText[] = {"Number", "Binary4", "Missing"};
    for (const char* name : notText) {
        char buffer[16] = "previous";
        EXPECT_EQ(key.GetString(name, "dflt", buffer, sizeof buffer), 4) << name;
        EXPECT_STREQ(buffer, "dflt") << name;
    }

    struct BinaryCase {
        const char* name;
        DWORD expectedBytes;
        DWORD result;
    };
    // A record is accepted only if it is binary and has exactly the expected size; it is neither
    // cut nor padded.
    const BinaryCase binaries[] = {
        {"Binary40", 44, 0}, // a shorter record than expected
        {"Binary48", 44, 0}, // a longer one
        {"Text44", 44, 0},   // the right size but text
        {"Number", 4, 0},    // the right size but a number
        {"Missing", 44, 0},  {"Binary4", 4, 4},
    };
    for (const BinaryCase& c : binaries) {
        // At 64 bytes the buffer is larger than any stored record, so even an oversized copy would
        // stay inside it and show up against the 0xCC fill.
        std::vector<BYTE> buffer(64, 0xCC);
        EXPECT_EQ(key.GetBinary(c.name, buffer.data(), c.expectedBytes), c.result) << c.name;
        if (c.result == 0)
            EXPECT_EQ(buffer, std::vector<BYTE>(64, 0xCC)) << c.name << ": buffer touched";
        else
            EXPECT_EQ(buffer[0], 1) << c.name;
    }
}

TEST_F(CRegKeyBaseTest, GetStringAlwaysTerminatesInsideTheBuffer)
{
    std::string path = std::string(kBase) + "\\Strings";
    struct Case {
        const char* what;
        std::vector<BYTE> stored; // empty type means: no value
        // False means that no value is planted, and the default applies. An empty vector with true
        // is a value of zero length, which reads as empty text instead.
        bool exists;
        const char* defaultText;
        int32_t bufferSize;
        int32_t length;
        const char* expected;
    };
    // Stored text is given whole or not at all: "abcdefg" with its zero fills 8 bytes, but
    // "abcdefgh" needs 9 and yields the default. The default itself may be cut, so "a long
    // default" becomes the 7 characters "a long ". With a buffer of one byte, "abc" does not fit
    // and only the zero of the default does, hence length 0.
    const Case cases[] = {
        { "fits", StoredText("abc"), true, "dflt", 8, 3, "abc" },
        { "fills the buffer with its zero", StoredText("abcdefg"), true, "dflt", 8, 7, "abcdefg" },
        { "one byte too long", StoredText("abcdefgh"), true, "dflt", 8, 4, "dflt" },
        { "zero-length value", {}, true, "dflt", 8, 0, "" },
        { "empty text", StoredText(""), true, "dflt", 8, 0, "" },
        { "stored without its zero, room left", StoredText("abc", false), true, "dflt", 8, 3, "abc" },
        { "stored without its zero, no room left", StoredText("abcdefgh", false), true, "dflt", 8, 4, "dflt" },
        { "missing, default longer than the buffer", {}, false, "a long default", 8, 7, "a long " },
        { "missing, null default", {}, false, nullptr, 8, 0, "" },
        { "buffer of one byte", StoredText("abc"), true, "dflt", 1, 0, "" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "S" + std::to_string(++n);
        if (c.exists)
            PutValue(path.c_str(), name.c_str(), REG_SZ, c.stored);
        CRegKeyBase key(kBase, "Strings", 0, -2);
        ASSERT_TRUE(key.IsOpen());
        // The function is told bufferSize only, so the four extra bytes reveal any write past that
        // limit.
        std::vector<char> buffer(static_cast<size_t>(c.bufferSize) + 4, '#'); // the tail must stay '#'
        EXPECT_EQ(key.GetString(name.c_str(), c.defaultText, buffer.data(), c.bufferSize), c.length);
        EXPECT_STREQ(buffer.data(), c.expected);
        EXPECT_EQ(std::string(buffer.end() - 4, buffer.end()), "####");
    }
}

TEST_F(CRegKeyBaseTest, TheDefaultMayBeTheCallersOwnBuffer)
{
    std::string path = std::string(kBase) + "\\Alias";
    // The four bytes are the letters ABCD. If the value were copied into the buffer before its
    // type was checked, "keep" would be overwritten and the default lost.
    PutValue(path.c_str(), "Number", REG_DWORD, {0x41, 0x42, 0x43, 0x44});
    CRegKeyBase key(kBase, "Alias", 0, -2);
    char buffer[16] = "keep me";
    // Source and destination of the default are the same memory here, so the text must survive
    // being copied onto itself; 7 is the length of "keep me".
    EXPECT_EQ(key.GetString("Number", buffer, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "keep me");
}

TEST_F(CRegKeyBaseTest, GetCStringReadsTextOfAnyLength)
{
    std::string path = std::string(kBase) + "\\Long";
    // GetCString takes no buffer size, so the text must come back whole at whatever length is
    // stored.
    const std::string longText(5000, 'x');
    PutValue(path.c_str(), "Long", REG_SZ, StoredText(longText.c_str()));
    PutValue(path.c_str(), "Empty", REG_SZ, {});
    PutValue(path.c_str(), "Unterminated", REG_SZ, StoredText("abc", false));
    PutValue(path.c_str(), "Number", REG_DWORD, {1, 0, 0, 0});
    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"Long", longText}, {"Empty", ""}, {"Unterminated", "abc"}, {"Number", "dflt"}, {"Missing", "dflt"},
    };
    // The second pass names a key that does not exist, and mode 0 does not create it. The object
    // stays closed, and every name gives the default, including those present under "Long".
    for (bool open : {true, false}) {
        CRegKeyBase key(kBase, open ? "Long" : "Absent", 0, -2);
        ASSERT_EQ(key.IsOpen() != FALSE, open);
        for (const Case& c : cases) {
            // The old content must be replaced in every case, whether by the value, the default or
            // empty text.
            CString text("previous");
            key.GetCString(c.name, "dflt", text);
            EXPECT_EQ(std::string(static_cast<const char*>(text)), open ? c.expected : "dflt")
                << c.name << (open ? "" : " on a closed key");
        }
    }
    CRegKeyBase key(kBase, "Long", 0, -2);
    CString text("previous");
    key.GetCString("Missing", nullptr, text);
    EXPECT_EQ(text.GetLength(), 0) << "a null default reads as empty";
}
