/*
 * Exercises the registry calls against a store kept as one text file per root key. The fixture
 * points the store at a fresh folder; its helpers create, open, set and get through the API, while
 * StoreText and WriteStore go straight to the file, so a test can compare what memory answers with
 * what the disk holds. ReloadRegistryStore links the two sides: after it, answers come from the
 * file. The later tests damage the file, make writes fail and move the store's folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"

namespace fs = std::filesystem;

namespace {

// Each test keeps its store in a folder of its own, removed afterwards.
class RegistryTest : public ::testing::Test {
protected:
    // An unset or empty XDG_CONFIG_HOME falls back to the temporary directory. The parent has to
    // exist first, as mkdtemp creates just the last folder of the path.
    void SetUp() override
    {
        const char* base = std::getenv("XDG_CONFIG_HOME");
        fs::path parent = base && base[0] ? fs::path(base) : fs::temp_directory_path();
        fs::create_directories(parent);
        std::string pattern = (parent / "registry-test-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so pattern holds the real folder name
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        SetRegistryStoreFolder(m_folder.string());
    }
    // The store is pointed away from the folder before the folder goes. The error_code form of
    // remove_all reports a failure there instead of throwing out of the teardown.
    void TearDown() override
    {
        SetRegistryStoreFolder(std::string());
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }

    // Reads the file itself, not the store in memory. A missing file gives an empty string.
    std::string StoreText(const char* file = "HKEY_CURRENT_USER.txt")
    {
        std::ifstream in(m_folder / file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // reload reads it. Without the reload the store would go on answering from memory.
    void WriteStore(const std::string& text, const char* file = "HKEY_CURRENT_USER.txt")
    {
        std::ofstream(m_folder / file, std::ios::binary) << text;
        ReloadRegistryStore();
    }

    HKEY Create(const char* path, HKEY root = HKEY_CURRENT_USER)
    {
        HKEY key = nullptr;
        EXPECT_EQ(
            RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS)
            << path;
        return key;
    }
    // Answers null when the key cannot be opened; pass error to learn why. The caller closes the
    // key.
    HKEY Open(const char* path, LONG* error = nullptr, HKEY root = HKEY_CURRENT_USER)
    {
        HKEY key = nullptr;
        LONG r = RegOpenKeyEx(root, path, 0, KEY_READ, &key);
        if (error)
            *error = r;
        return key;
    }
    // The length is the vector's own, so a REG_SZ is stored exactly as given, with or without a
    // closing zero. An empty vector sets a value of no bytes.
    static LONG Set(HKEY key, const char* name, DWORD type, const std::vector<BYTE>& data)
    {
        return RegSetValueEx(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
    }
    // The value's type and bytes, or an empty type of 0xFFFFFFFF when it cannot be read.
    static std::pair<DWORD, std::vector<BYTE>> Get(HKEY key, const char* name)
    {
        DWORD type = 0, size = 0;
        // The first query passes no buffer and just asks for the size; the second fetches that
        // many bytes into a buffer made to fit.
        if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return {0xFFFFFFFFu, {}};
        std::vector<BYTE> data(size);
        EXPECT_EQ(RegQueryValueEx(key, name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        return {type, data};
    }
    // withZero appends the terminating zero that a REG_SZ normally carries: "Brevano" becomes 8
    // bytes.
    static std::vector<BYTE> Bytes(const char* text, bool withZero = true)
    {
        std::vector<BYTE> b(text, text + std::strlen(text));
        if (withZero)
            b.push_back(0);
        return b;
    }

    fs::path m_folder;
};

struct StoredValue {
    const char* what;
    std::string name;
    DWORD type;
    std::vector<BYTE> data;
};

// Values that are hard to carry through a text file. The reopen test compares them byte for byte,
// and the random-damage test uses them to fill the store it then breaks.
std::vector<StoredValue> AwkwardValues()
{
    // 7 shares no factor with 256, so the first 256 bytes already hold each byte value once; index
    // 37 gives 259, stored as 3.
    std::vector<BYTE> block(4564);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<BYTE>(i * 7);
    // The odd text holds a literal %22 beside a real quote, so an escape that left the percent
    // sign alone would read back as a quote. It also has a zero in the middle, which a reader
    // stopping at the first zero would cut short. The dword bytes are in little-endian order,
    // 0x12345678.
    return {
        {"text", "Font 1", REG_SZ, {'T', 'i', 'm', 'e', 's', 0}},
        {"empty text", "Empty", REG_SZ, {0}},
        {"text of no bytes", "NoBytes", REG_SZ, {}},
        {"text without its zero", "Unterminated", REG_SZ, {'a', 'b'}},
        {"text with quotes, percent, newline, 8-bit",
         "Odd \"%\n\xE9 name",
         REG_SZ,
         {'"', '%', '2', '2', '\n', 0xE9, 0, 'x', 0}},
        {"dword", "MaxInPort", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {"dword of 3 bytes", "ShortDword", REG_DWORD, {1, 2, 3}},
        {"binary record", "General", REG_BINARY, block},
        {"binary of no bytes", "NoData", REG_BINARY, {}},
        {"other type", "Other", 7, {9, 8}},
        {"unnamed value", "", REG_SZ, {'d', 0}},
    };
}

} // namespace

TEST_F(RegistryTest, ValuesOfEveryKindSurviveAReopenOfTheStore)
{
    HKEY key = Create("Software\\Brevano Test\\Section");
    for (const StoredValue& v : AwkwardValues())
        ASSERT_EQ(Set(key, v.name.c_str(), v.type, v.data), ERROR_SUCCESS) << v.what;
    RegCloseKey(key);

    // Drops what is in memory, so the values compared below have been through the file.
    ReloadRegistryStore();
    key = Open("Software\\Brevano Test\\Section");
    ASSERT_NE(key, nullptr);
    for (const StoredValue& v : AwkwardValues()) {
        auto [type, data] = Get(key, v.name.c_str());
        EXPECT_EQ(type, v.type) << v.what;
        EXPECT_EQ(data, v.data) << v.what;
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, NamesAreCaseInsensitiveAndKeepTheirSpelling)
{
    HKEY key = Create("Software\\Talvenor\\Preferences");
    ASSERT_EQ(Set(key, "MaxInPort", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);
    RegCloseKey(key);
    ReloadRegistryStore();

    key = Open("SOFTWARE\\talvenor\\pReferences");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(Get(key, "MAXINPORT").second, (std::vector<BYTE>{3, 0, 0, 0}));
    // A write under another spelling replaces the value and keeps the first spelling.
    ASSERT_EQ(Set(key, "maxinport", REG_DWORD, {4, 0, 0, 0}), ERROR_SUCCESS);
    EXPECT_EQ(Get(key, "MaxInPort").second, (std::vector<BYTE>{4, 0, 0, 0}));
    RegCloseKey(key);

    // The answers above come from a fold of the names; the file shows which spelling was kept. The
    // bytes 4, 0, 0, 0 appear there as the decimal 4, and the absent "maxinport" rules out a
    // second entry beside the first.
    std::string text = StoreText();
    EXPECT_NE(text.find("key \"Software\\Talvenor\\Preferences\""), std::string::npos) << text;
    EXPECT_NE(text.find("dword \"MaxInPort\" 4"), std::string::npos) << text;
    EXPECT_EQ(text.find("maxinport"), std::string::npos) << text;

    // Windows-1252 letters fold too: "CAF\xC9" and "caf\xE9" name one value.
    key = Create("Software\\Talvenor");
    ASSERT_EQ(Set(key, "CAF\xC9", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, "caf\xE9", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
    EXPECT_EQ(Get(key, "Caf\xC9").second, (std::vector<BYTE>{2, 0, 0, 0}));
    RegCloseKey(key);
}

TEST_F(RegistryTest, QueryAnswersSizesAndRefusesSmallBuffers)
{
    HKEY key = Create("Software\\Q");
    ASSERT_EQ(Set(key, "Name", REG_SZ, Bytes("Brevano")), ERROR_SUCCESS); // 8 bytes with the zero

    // capacity goes in through the size argument and sizeAfter comes out of it: the stored size,
    // even when the buffer was too small, so a caller can allocate and ask again.
    struct Case {
        const char* what;
        bool withData;
        DWORD capacity;
        LONG result;
        DWORD sizeAfter;
        bool copied;
    };
    const Case cases[] = {
        {"size query", false, 0, ERROR_SUCCESS, 8, false},
        {"buffer one byte short", true, 7, ERROR_MORE_DATA, 8, false},
        {"empty buffer", true, 0, ERROR_MORE_DATA, 8, false},
        {"exact buffer", true, 8, ERROR_SUCCESS, 8, true},
        {"larger buffer", true, 20, ERROR_SUCCESS, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fill byte 0xAA shows what was written: a refused query must leave all 20 bytes, and
        // a successful one must leave the last, well past the 8 copied.
        std::vector<BYTE> buffer(20, 0xAA);
        DWORD type = 0, size = c.capacity;
        EXPECT_EQ(RegQueryValueEx(key, "name", nullptr, &type, c.withData ? buffer.data() : nullptr, &size), c.result);
        EXPECT_EQ(size, c.sizeAfter);
        // The type is reported in each case, the refused ones included.
        EXPECT_EQ(type, REG_SZ);
        if (c.copied)
            EXPECT_STREQ(reinterpret_cast<char*>(buffer.data()), "Brevano");
        else
            EXPECT_EQ(buffer, std::vector<BYTE>(20, 0xAA)) << "nothing written into a buffer that is too small";
        EXPECT_EQ(buffer[19], 0xAA);
    }

    BYTE buffer[4];
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, nullptr, buffer, &size), ERROR_FILE_NOT_FOUND);
    // A buffer without a size pointer is refused, since nothing says how much it can hold.
    EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, OpenCreateAndKeyPaths)
{
    LONG error = 0;
    EXPECT_EQ(Open("Software\\Missing", &error), nullptr);
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);

    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    // The same path in other letter case finds the existing key, and the disposition is what tells
    // the caller so.
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_CURRENT_USER, "software\\a\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);

    // A created key without values survives a reopen, and so do its parents.
    ReloadRegistryStore();
    // Only the deepest path was created by name; the two above it came into being on the way.
    for (const char* path : {"Software\\A\\B", "Software\\A", "Software"}) {
        key = Open(path, &error);
        EXPECT_EQ(error, ERROR_SUCCESS) << path;
        RegCloseKey(key);
    }

    // A null or empty sub-key opens the key itself; sub-keys open relative to an open key.
    HKEY a = Open("Software\\A");
    // The value is written through the second handle and read through the first further down,
    // which shows that both lead to one key.
    for (const char* sub : {static_cast<const char*>(nullptr), ""}) {
        HKEY same = nullptr;
        ASSERT_EQ(RegOpenKeyEx(a, sub, 0, KEY_READ, &same), ERROR_SUCCESS);
        ASSERT_EQ(Set(same, "v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
        RegCloseKey(same);
    }
    HKEY b = nullptr;
    ASSERT_EQ(RegOpenKeyEx(a, "B", 0, KEY_READ, &b), ERROR_SUCCESS);
    RegCloseKey(b);
    EXPECT_EQ(Get(a, "v").first, REG_DWORD);
    RegCloseKey(a);

    // Each path has an empty part: in the middle, at the end, at the start. Create and open both
    // refuse it, so no key with an empty name can arise.
    for (const char* bad : {"Software\\\\A", "Software\\A\\", "\\Software"}) {
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, bad, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_BAD_PATHNAME)
            << bad;
        // The variable still held a closed handle from the loop above, so null here means that a
        // failed create clears its output.
        EXPECT_EQ(key, nullptr);
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, bad, 0, KEY_READ, &key), ERROR_BAD_PATHNAME) << bad;
    }
}

TEST_F(RegistryTest, RootKeysAreSeparateStores)
{
    HKEY user = Create("Software\\X");
    HKEY machine = Create("Software\\X", HKEY_LOCAL_MACHINE);
    ASSERT_EQ(Set(user, "v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    // The same path under another root does not see the value.
    EXPECT_EQ(Get(machine, "v").first, 0xFFFFFFFFu);
    RegCloseKey(user);
    RegCloseKey(machine);
    EXPECT_TRUE(fs::exists(m_folder / "HKEY_CURRENT_USER.txt"));
    EXPECT_TRUE(fs::exists(m_folder / "HKEY_LOCAL_MACHINE.txt"));
    // Nothing touched this root, so no file was made for it.
    EXPECT_FALSE(fs::exists(m_folder / "HKEY_CLASSES_ROOT.txt"));
}

TEST_F(RegistryTest, DeletingValuesAndKeys)
{
    HKEY key = Create("Software\\D");
    HKEY child = Create("Software\\D\\Child\\Grandchild");
    ASSERT_EQ(Set(key, "v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, "V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, "v"), ERROR_FILE_NOT_FOUND);

    // Deletion does not cascade: the grandchild has to go first, then the child.
    EXPECT_EQ(RegDeleteKey(key, "Child"), ERROR_ACCESS_DENIED) << "a key with sub-keys stays";
    // A path removes just its last key. Child stays, and is deleted by its own call below.
    EXPECT_EQ(RegDeleteKey(key, "Child\\grandchild"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(key, "Child\\Grandchild"), ERROR_FILE_NOT_FOUND);
    // The handle to the deleted key is refused, not followed.
    EXPECT_EQ(Set(child, "v", REG_DWORD, {1, 0, 0, 0}), ERROR_KEY_DELETED);
    EXPECT_EQ(Get(child, "v").first, 0xFFFFFFFFu);
    RegCloseKey(child);
    EXPECT_EQ(RegDeleteKey(key, "Child"), ERROR_SUCCESS);

    // Confirms that the deletions reached the file and not just memory.
    ReloadRegistryStore();
    LONG error = 0;
    Open("Software\\D\\Child", &error);
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesAreCheckedAndPredefinedKeysNeverClose)
{
    HKEY key = Create("Software\\H");
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A closed handle is remembered as invalid: a second close, a write and a query are all
    // refused.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Set(key, "v", REG_DWORD, {1, 0, 0, 0}), ERROR_INVALID_HANDLE);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    // Closing a predefined key reports success but has no effect, as the open through it just
    // below shows.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    HKEY again = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\H", 0, KEY_READ, &again), ERROR_SUCCESS);
    RegCloseKey(again);
    // Null data with a length of 4 is refused before anything is stored. Null with a length of 0
    // is another matter: it is how a value of no bytes can arrive.
    EXPECT_EQ(RegSetValueEx(HKEY_CURRENT_USER, "v", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, EveryChangeReplacesTheFileWhole)
{
    HKEY key = Create("Software\\W");
    for (DWORD i = 0; i < 5; ++i) {
        BYTE v[4] = {static_cast<BYTE>(i), 0, 0, 0};
        ASSERT_EQ(RegSetValueEx(key, "Count", 0, REG_DWORD, v, 4), ERROR_SUCCESS);
        // Only the store itself is left: the temporary file was renamed over it.
        std::vector<std::string> files;
        // The whole folder is compared after each write, so a leftover temporary file would show
        // up as an extra name.
        for (const auto& entry : fs::directory_iterator(m_folder))
            files.push_back(entry.path().filename().string());
        EXPECT_EQ(files, std::vector<std::string>{"HKEY_CURRENT_USER.txt"});
        EXPECT_NE(StoreText().find("dword \"Count\" " + std::to_string(i)), std::string::npos);
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, AValueSetToWhatItHoldsLeavesTheFileAlone)
{
    HKEY key = Create("Software\\Same");
    ASSERT_EQ(Set(key, "File1", REG_SZ, Bytes("/home/a.brv")), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, "Count", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, "Empty", REG_BINARY, {}), ERROR_SUCCESS);
    // A line only this test writes, the store in memory untouched: it stays as long as the file is not written.
    const std::string marked = StoreText() + "# not written since\n";
    // Written behind the store's back and without a reload. Any write by the store replaces the
    // file from memory and so wipes the mark.
    std::ofstream(m_folder / "HKEY_CURRENT_USER.txt", std::ios::binary) << marked;

    EXPECT_EQ(Set(key, "File1", REG_SZ, Bytes("/home/a.brv")), ERROR_SUCCESS);
    // The name in other letters still means the same value, so this too counts as no change.
    EXPECT_EQ(Set(key, "FILE1", REG_SZ, Bytes("/home/a.brv")), ERROR_SUCCESS);
    EXPECT_EQ(Set(key, "Count", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);
    EXPECT_EQ(Set(key, "Empty", REG_BINARY, {}), ERROR_SUCCESS);
    EXPECT_EQ(StoreText(), marked);

    // Anything else is a change, written at once.
    const struct {
        const char* what;
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
    } changes[] = {
        {"the same bytes as another type", "Count", REG_BINARY, {3, 0, 0, 0}},
        {"other bytes", "File1", REG_SZ, Bytes("/home/b.brv")},
        {"one byte more", "File1", REG_SZ, Bytes("/home/b.brvx")},
        {"bytes for none", "Empty", REG_BINARY, {0}},
        {"a new value", "File2", REG_SZ, Bytes("/home/a.brv")},
    };
    // The entries build on one another: "one byte more" is measured against the /home/b.brv that
    // the entry before it stored, so their order matters.
    for (const auto& change : changes) {
        std::ofstream(m_folder / "HKEY_CURRENT_USER.txt", std::ios::binary) << StoreText() << "# marked\n";
        EXPECT_EQ(Set(key, change.name, change.type, change.data), ERROR_SUCCESS) << change.what;
        EXPECT_EQ(StoreText().find("# marked"), std::string::npos) << change.what;
        ReloadRegistryStore();
        RegCloseKey(key);
        key = Open("Software\\Same");
        ASSERT_NE(key, nullptr);
        // Read after a reload and through a new handle, so type and bytes come from the file.
        EXPECT_EQ(Get(key, change.name), std::make_pair(change.type, change.data)) << change.what;
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, AFailedWriteChangesNothing)
{
    HKEY key = Create("Software\\F");
    ASSERT_EQ(Set(key, "Kept", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    RegCloseKey(key);
    // A store folder below a plain file cannot be written.
    std::ofstream(m_folder / "plain") << "x";
    // A plain file stands where a folder would be needed, so the store's folder cannot be created,
    // whatever the permissions of the user running the test.
    std::string copy = (m_folder / "plain" / "store").string();
    SetRegistryStoreFolder(copy);
    HKEY created = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr),
              ERROR_WRITE_FAULT);
    EXPECT_EQ(RegSetValueEx(HKEY_CURRENT_USER, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>("abcd"), 4),
              ERROR_WRITE_FAULT);
    // A write that failed has to be undone in memory too; otherwise the value would be readable
    // until the program ended and then be gone.
    EXPECT_EQ(Get(HKEY_CURRENT_USER, "v").first, 0xFFFFFFFFu) << "the refused value is not kept in memory";

    // Going back to the first folder shows that the failures left the earlier store as it was.
    SetRegistryStoreFolder(m_folder.string());
    key = Open("Software\\F");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(Get(key, "Kept").first, REG_DWORD);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ADamagedStoreIsReadAsFarAsItIsSound)
{
    struct Case {
        const char* what;
        std::string line;
    };
    // Each line breaks one rule of the format. Bad5 promises 4 bytes and gives 3, Bad6 promises 2
    // and gives 3, and Bad9 is 2^32, one more than a DWORD holds. The explicit length of 12 keeps
    // the zero byte inside the line of binary bytes.
    const Case damaged[] = {
        {"unknown keyword", "  colour \"Bad1\" 3"},
        {"open quote", "  string \"Bad2\" \"no end"},
        {"bad escape", "  string \"Bad3\" \"%G1\""},
        {"escape cut short", "  string \"Bad4\" \"%4\""},
        {"hex shorter than its count", "  binary \"Bad5\" 4 0a0b0c"},
        {"hex longer than its count", "  binary \"Bad6\" 2 0a0b0c"},
        {"hex with a non-digit", "  binary \"Bad7\" 2 0a0x"},
        {"huge count", "  binary \"Bad8\" 99999999999 00"},
        {"dword too large", "  dword \"Bad9\" 4294967296"},
        {"dword not a number", "  dword \"Bad10\" 12a"},
        {"missing field", "  dword \"Bad11\""},
        {"extra field", "  dword \"Bad12\" 1 2"},
        {"binary bytes", std::string("\x01\x02\0\xff garbage", 12)},
        {"raw without count", "  raw 7 \"Bad13\" 0a0b"},
    };
    // Sound values stand before and after the damage under the same key, so reading must resume on
    // the next line after each bad one.
    std::string text = "# store\nkey \"Software\\S\"\n  dword \"Before\" 1\n";
    for (const Case& c : damaged)
        text += c.line + "\n";
    text += "  string \"After\" \"still here\"\n";
    text += "key \"Software\\\\Broken\"\n  dword \"UnderBrokenKey\" 5\n"; // values of a bad key line are dropped
    text += "key \"Software\\T\"\n  dword \"Last\" 7";                    // the file ends without a newline
    WriteStore(text);

    HKEY s = Open("Software\\S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Get(s, "Before").second, (std::vector<BYTE>{1, 0, 0, 0}));
    EXPECT_EQ(Get(s, "After").second, Bytes("still here"));
    // One of the 14 damaged lines has no name to look up, so the numbers end at 13.
    for (int i = 1; i <= 13; ++i) {
        std::string name = "Bad" + std::to_string(i);
        EXPECT_EQ(Get(s, name.c_str()).first, 0xFFFFFFFFu) << name;
    }
    // The rejected key line must also end the key before it, or this value would land in
    // Software\S.
    EXPECT_EQ(Get(s, "UnderBrokenKey").first, 0xFFFFFFFFu);
    HKEY t = Open("Software\\T");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Get(t, "Last").second, (std::vector<BYTE>{7, 0, 0, 0}));

    // The first write keeps the damaged original beside the store, then rewrites the store from what was sound.
    ASSERT_EQ(Set(t, "New", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
    // The copy holds the damaged text byte for byte, so what could not be read is still there to
    // be recovered by hand.
    EXPECT_EQ(StoreText("HKEY_CURRENT_USER.txt.damaged"), text);
    EXPECT_EQ(StoreText().find("Bad"), std::string::npos);
    RegCloseKey(s);
    RegCloseKey(t);
}

TEST_F(RegistryTest, RandomlyDamagedStoresNeverCrash)
{
    HKEY key = Create("Software\\Fuzz\\Key");
    for (const StoredValue& v : AwkwardValues())
        ASSERT_EQ(Set(key, v.name.c_str(), v.type, v.data), ERROR_SUCCESS) << v.what;
    RegCloseKey(key);
    const std::string original = StoreText();

    // The fixed seed gives the same 300 damaged texts on each run, so a failing round can be
    // repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round) {
        std::string text = original;
        int edits = 1 + static_cast<int>(random() % 8);
        // Stops when a cut has emptied the text, as the remainder by a size of zero is undefined.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            size_t at = random() % text.size();
            // One of three kinds of damage: a byte replaced, a run of 1 to 40 bytes removed, or
            // the rest of the file cut off. Near the end, erase removes just what is there.
            switch (random() % 3) {
            case 0:
                text[at] = static_cast<char>(random());
                break;
            case 1:
                text.erase(at, 1 + random() % 40);
                break;
            default:
                text.resize(at);
                break;
            }
        }
        WriteStore(text);
        HKEY k = Open("Software\\Fuzz\\Key");
        // The damage may have taken the key line itself, so a null key is a fair outcome here.
        if (k) {
            // Lost or altered values are accepted. Get still expects its second query to succeed
            // whenever the first one did.
            for (const StoredValue& v : AwkwardValues())
                Get(k, v.name.c_str());
            RegCloseKey(k);
        }
    }
}

TEST_F(RegistryTest, TheStandardPlaceFollowsTheConfigHome)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied now, because setenv may invalidate the pointer getenv returned. Later on, saved is
    // just compared with null.
    std::string savedValue = saved ? saved : "";
    // An empty folder name means the standard place, which is worked out from the environment.
    SetRegistryStoreFolder(std::string());
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(GetRegistryStoreFolder(), "/somewhere/config/brevano/registry");
    // A relative path is passed over, and the place falls back to .config below HOME. Without a
    // HOME there is nothing to compare with.
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    if (!home.empty()) {
        EXPECT_EQ(GetRegistryStoreFolder(), home + "/.config/brevano/registry");
    }
    // SetUp reads this variable for the tests that follow, so it is put back as it was, unset
    // included.
    if (saved)
        setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    SetRegistryStoreFolder(m_folder.string());
    EXPECT_EQ(GetRegistryStoreFolder(), m_folder.string());
}
