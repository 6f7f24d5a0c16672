// The command ids are named once, in foundation/CommandIds.h, and the resources carry the same numbers: a menu
// item, key or bar button whose number has no name, a name whose number no resource carries, or a bare command
// number in the document's code each send a newcomer to the wrong place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Named apart: the test program compiles its files as one unit, beside the other tree checks.
namespace command_ids {
namespace {

struct NamedId {
    std::string name;
    unsigned value = 0;
    bool own = false; // sent by the program itself: no resource carries it
};

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Trim(const std::string& line)
{
    const size_t first = line.find_first_not_of(" \t\r");
    const size_t last = line.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

bool ReadNumber(const std::string& text, unsigned& value)
{
    if (text.empty() || text.size() > 6)
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    value = static_cast<unsigned>(std::stoul(text));
    return true;
}

// The header's "constexpr UINT kName = 123;" lines; those inside "inline namespace Own" are the program's own.
std::vector<NamedId> ParseHeader(const std::string& text)
{
    std::vector<NamedId> ids;
    std::istringstream in(text);
    std::string line;
    bool own = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.rfind("inline namespace Own", 0) == 0)
            own = true;
        else if (line.rfind("} // namespace Own", 0) == 0)
            own = false;
        const std::string prefix = "constexpr UINT ";
        if (line.rfind(prefix, 0) != 0)
            continue;
        const size_t equals = line.find(" = ");
        const size_t semicolon = line.find(';');
        NamedId id;
        id.name = line.substr(prefix.size(), equals - prefix.size());
        id.own = own;
        if (equals == std::string::npos || semicolon == std::string::npos ||
            !ReadNumber(line.substr(equals + 3, semicolon - equals - 3), id.value))
            ADD_FAILURE() << "not read: " << line;
        ids.push_back(id);
    }
    return ids;
}

struct NamedRange {
    std::string name;
    unsigned first = 0;
    unsigned last = 0;
};

// The header's "constexpr IdRange kName { 900, 920 };" lines.
std::vector<NamedRange> ParseRanges(const std::string& text)
{
    std::vector<NamedRange> ranges;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        const std::string prefix = "constexpr IdRange ";
        if (line.rfind(prefix, 0) != 0)
            continue;
        const size_t open = line.find(" { ");
        const size_t comma = line.find(", ");
        const size_t close = line.find(" };");
        NamedRange range;
        range.name = line.substr(prefix.size(), open - prefix.size());
        if (open == std::string::npos || comma == std::string::npos || close == std::string::npos ||
            !ReadNumber(line.substr(open + 3, comma - open - 3), range.first) ||
            !ReadNumber(line.substr(comma + 2, close - comma - 2), range.last) || range.first > range.last)
            ADD_FAILURE() << "not read: " << line;
        ranges.push_back(range);
    }
    return ranges;
}

// The ids of a menu text: the number that opens each item line ("    57643 &Undo\tCtrl+Z").
void MenuIds(const std::string& text, std::set<unsigned>& ids)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        unsigned value = 0;
        if (!line.empty() && line[0] != '#' && line.rfind("MENU", 0) != 0 &&
            ReadNumber(line.substr(0, line.find(' ')), value))
            ids.insert(value);
    }
}

// The menu lines the code keeps as string literals (the Edit pop-up shared by the score's menus).
void MenuIdsInCode(const std::string& source, std::set<unsigned>& ids)
{
    std::string text;
    for (size_t quote = source.find('"'); quote != std::string::npos; quote = source.find('"', quote + 1)) {
        const size_t end = source.find('"', quote + 1);
        if (end == std::string::npos)
            break;
        text += source.substr(quote + 1, end - quote - 1) + "\n";
        quote = end;
    }
    MenuIds(text, ids);
}

// The command of each accelerator line ("Ctrl+Z 57643").
void AcceleratorIds(const std::string& text, std::set<unsigned>& ids)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        unsigned value = 0;
        if (!line.empty() && line[0] != '#' && line.rfind("ACCELERATORS", 0) != 0 &&
            ReadNumber(line.substr(line.rfind(' ') + 1), value))
            ids.insert(value);
    }
}

// The buttons of each tool bar: numbers and "first-last" ranges between "toolbar ..." and "end".
void ToolBarIds(const std::string& text, std::set<unsigned>& ids)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line.rfind("toolbar", 0) == 0 || line == "end")
            continue;
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            const size_t dash = word.find('-');
            unsigned first = 0, last = 0;
            if (dash == std::string::npos && ReadNumber(word, first))
                ids.insert(first);
            else if (dash != std::string::npos && ReadNumber(word.substr(0, dash), first) &&
                     ReadNumber(word.substr(dash + 1), last))
                for (unsigned id = first; id <= last; ++id)
                    ids.insert(id);
        }
    }
}

// The ids of the string table ("57643<TAB>Undoes the last action\nUndo").
void StringIds(const std::string& text, std::set<unsigned>& ids)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        unsigned value = 0;
        if (!line.empty() && line[0] != '#' && ReadNumber(line.substr(0, line.find('\t')), value))
            ids.insert(value);
    }
}

// The code of a source without its comments, string and character literals, each replaced by a space.
std::string CodeOnly(const std::string& source)
{
    std::string out;
    out.reserve(source.size());
    for (size_t at = 0; at < source.size();) {
        if (source.compare(at, 2, "//") == 0) {
            at = source.find('\n', at);
            if (at == std::string::npos)
                break;
        } else if (source.compare(at, 2, "/*") == 0) {
            const size_t end = source.find("*/", at + 2);
            at = end == std::string::npos ? source.size() : end + 2;
            out += ' ';
        } else if (source[at] == '"' || source[at] == '\'') {
            const char quote = source[at++];
            while (at < source.size() && source[at] != quote)
                at += source[at] == '\\' ? 2 : 1;
            ++at;
            out += ' ';
        } else {
            out += source[at++];
        }
    }
    return out;
}

bool IdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// Calls `each(value, at, end)` for every integer literal of `code` among `values`, standing at [at, end).
template <typename Each>
void ForEachLiteral(const std::string& code, const std::set<unsigned>& values, Each each)
{
    for (size_t at = 0; at < code.size(); ++at) {
        if (!std::isdigit(static_cast<unsigned char>(code[at])) || (at > 0 && IdentChar(code[at - 1])))
            continue;
        size_t end = at;
        while (end < code.size() && IdentChar(code[end]))
            ++end;
        unsigned value = 0;
        if (ReadNumber(code.substr(at, end - at), value) && values.count(value) != 0)
            each(value, at, end);
        at = end;
    }
}

// The integer literals of `code` that are command ids. A number in brackets is a size ("char text[1024]").
std::vector<unsigned> BareCommandNumbers(const std::string& source, const std::set<unsigned>& commands)
{
    const std::string code = CodeOnly(source);
    std::vector<unsigned> found;
    ForEachLiteral(code, commands, [&](unsigned value, size_t at, size_t) {
        if (!(at > 0 && code[at - 1] == '['))
            found.push_back(value);
    });
    return found;
}

// The integer literals of `source` among `bounds` that route commands: an operand of a comparison ("id >= 1000",
// "hint == 32003") or an argument of a call that maps a range ("MapCommandRange(900, 920, ...)").
std::vector<unsigned> BareRangeBounds(const std::string& source, const std::set<unsigned>& bounds)
{
    const std::string code = CodeOnly(source);
    std::vector<unsigned> found;
    auto comparison = [](const std::string& op) {
        return op == "<" || op == "<=" || op == ">" || op == ">=" || op == "==" || op == "!=";
    };
    ForEachLiteral(code, bounds, [&](unsigned value, size_t at, size_t end) {
        // The operator before the literal and the one after it.
        size_t before = at;
        while (before > 0 && code[before - 1] == ' ')
            --before;
        std::string left;
        while (before > 0 && std::strchr("<>=!", code[before - 1]) != nullptr && left.size() < 3)
            left.insert(left.begin(), code[--before]);
        size_t after = end;
        while (after < code.size() && code[after] == ' ')
            ++after;
        std::string right;
        while (after < code.size() && std::strchr("<>=!", code[after]) != nullptr && right.size() < 3)
            right += code[after++];
        // The call whose parentheses hold the literal, if any within the statement.
        std::string callee;
        int depth = 0;
        for (size_t back = at; back > 0; --back) {
            const char c = code[back - 1];
            if (c == ';' || c == '{' || c == '}')
                break;
            if (c == ')')
                ++depth;
            else if (c == '(' && depth-- == 0) {
                size_t name = back - 1;
                while (name > 0 && IdentChar(code[name - 1]))
                    --name;
                callee = code.substr(name, back - 1 - name);
                break;
            }
        }
        const bool mapsRange = callee.size() >= 5 && callee.compare(callee.size() - 5, 5, "Range") == 0;
        if (comparison(left) || comparison(right) || mapsRange)
            found.push_back(value);
    });
    return found;
}

// The folders of the program's code, and the tests' support that stands in for its parts.
const char* const kProgramFolders[] = { "foundation", "draw",  "score",    "items",        "edit", "midi",
                                        "InstrMgr",   "app",   "views",    "document",     "tests/support" };

// Numbers of an own id's value that are something else where they stand.
struct NotAnId {
    const char* file;
    unsigned value;
};
const NotAnId kNotIds[] = {
    { "views/CControllerView.cpp", 32000 }, // the farthest pixel a lane draws to, either way
};

struct Resources {
    std::set<unsigned> menusAndKeys; // every one must have a name
    std::set<unsigned> all;          // menus, keys, bars and strings: a name's number must be one of these
};

Resources ReadResources(const fs::path& root)
{
    Resources r;
    for (const char* menus : { "shell-menus.txt", "page-menus.txt" })
        MenuIds(Read(root / "resources" / menus), r.menusAndKeys);
    MenuIdsInCode(Read(root / "edit" / "EditMenus.cpp"), r.menusAndKeys);
    for (const char* keys : { "shell-accelerators.txt", "graphic-accelerators.txt" })
        AcceleratorIds(Read(root / "resources" / keys), r.menusAndKeys);
    r.all = r.menusAndKeys;
    ToolBarIds(Read(root / "resources" / "toolbars.txt"), r.all);
    StringIds(Read(root / "resources" / "strings.txt"), r.all);
    return r;
}

// What is wrong between the named ids and the resources, one line each.
std::vector<std::string> Mismatches(const std::vector<NamedId>& named, const Resources& resources)
{
    std::vector<std::string> faults;
    std::map<unsigned, std::string> byValue;
    std::set<std::string> names;
    for (const NamedId& id : named) {
        if (!names.insert(id.name).second)
            faults.push_back(id.name + " is named twice");
        if (!byValue.emplace(id.value, id.name).second)
            faults.push_back(std::to_string(id.value) + " has two names: " + byValue[id.value] + ", " + id.name);
        const bool carried = resources.all.count(id.value) != 0;
        if (id.own && carried)
            faults.push_back(id.name + " = " + std::to_string(id.value) +
                             " is carried by a resource: move it out of Own");
        if (!id.own && !carried)
            faults.push_back(id.name + " = " + std::to_string(id.value) + " is in no menu, key, bar or string");
    }
    for (unsigned id : resources.menusAndKeys)
        if (byValue.count(id) == 0)
            faults.push_back(std::to_string(id) + " (a menu item or key) has no name");
    return faults;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += "\n  " + line;
    return out;
}

const fs::path kRoot = BREVANO_SOURCE_DIR;

TEST(CommandIds, EveryMenuItemAndKeyIsNamedOnce_AndEveryNameIsCarriedByAResource)
{
    const std::vector<NamedId> named = ParseHeader(Read(kRoot / "foundation" / "CommandIds.h"));
    ASSERT_GT(named.size(), 200u);
    const std::vector<std::string> faults = Mismatches(named, ReadResources(kRoot));
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

TEST(CommandIds, TheDocumentsCodeHoldsNoBareCommandNumber)
{
    std::set<unsigned> commands = ReadResources(kRoot).menusAndKeys;
    for (const NamedId& id : ParseHeader(Read(kRoot / "foundation" / "CommandIds.h")))
        commands.insert(id.value);
    std::vector<std::string> faults;
    for (const auto& entry : fs::directory_iterator(kRoot / "document"))
        for (unsigned value : BareCommandNumbers(Read(entry.path()), commands))
            faults.push_back(entry.path().filename().string() + ": " + std::to_string(value));
    EXPECT_TRUE(faults.empty()) << "name these through foundation/CommandIds.h:" << Lines(faults);
}

// The numbers the program sends itself (update hints, notifications) are named nowhere but in the header: a bare
// one anywhere in the program, or in the tests' support that stands in for its parts, hides who sends it and who
// listens. The two page numbers are left out: small numbers stand for glyphs and coordinates as well.
TEST(CommandIds, TheProgramsOwnNumbersAreNamedEverywhere)
{
    std::set<unsigned> own;
    for (const NamedId& id : ParseHeader(Read(kRoot / "foundation" / "CommandIds.h")))
        if (id.own && id.value >= 1000)
            own.insert(id.value);
    ASSERT_GT(own.size(), 10u);
    std::vector<std::string> faults;
    for (const char* folder : kProgramFolders)
        for (const auto& entry : fs::recursive_directory_iterator(kRoot / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp") ||
                entry.path() == kRoot / "foundation" / "CommandIds.h")
                continue;
            const std::string file = fs::relative(entry.path(), kRoot).string();
            for (unsigned value : BareCommandNumbers(Read(entry.path()), own)) {
                const bool notAnId = std::any_of(std::begin(kNotIds), std::end(kNotIds), [&](const NotAnId& n) {
                    return file == n.file && value == n.value;
                });
                if (!notAnId)
                    faults.push_back(file + ": " + std::to_string(value));
            }
        }
    EXPECT_TRUE(faults.empty()) << "name these through foundation/CommandIds.h:" << Lines(faults);
}

// The blocks of ids the application and the bars route as one are named in the header as first and last: a bound
// written bare in a comparison or a range's mapping (or one past the last, "id < 2600") would leave a block's
// edge in two places, and moving one would split a block without a word. The routing is the shell's, the tool
// windows' and the document's; below them the same numbers count steps and twips.
TEST(CommandIds, TheRoutedRangesAreNamedWhereCommandsAreRouted)
{
    const std::vector<NamedRange> ranges = ParseRanges(Read(kRoot / "foundation" / "CommandIds.h"));
    ASSERT_GE(ranges.size(), 4u);
    std::set<unsigned> bounds;
    for (const NamedRange& range : ranges)
        bounds.insert({ range.first - 1, range.first, range.last, range.last + 1 });
    std::vector<std::string> faults;
    for (const char* folder : { "app", "views", "document" })
        for (const auto& entry : fs::recursive_directory_iterator(kRoot / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
                continue;
            for (unsigned value : BareRangeBounds(Read(entry.path()), bounds))
                faults.push_back(fs::relative(entry.path(), kRoot).string() + ": " + std::to_string(value));
        }
    EXPECT_TRUE(faults.empty()) << "route these through the ranges of foundation/CommandIds.h:" << Lines(faults);
}

// The checks themselves, on small texts with a planted fault each.
TEST(CommandIds, PlantedFaultsAreFound)
{
    Resources resources;
    MenuIds("MENU 1\nPOPUP &Edit\n    57643 &Undo\\tCtrl+Z\n    SEPARATOR\n", resources.menusAndKeys);
    AcceleratorIds("ACCELERATORS 144\nCtrl+Shift+Z 57644\n", resources.menusAndKeys);
    resources.all = resources.menusAndKeys;
    ToolBarIds("toolbar 1000 16 16\n    1000-1002 sep 1005\nend\n", resources.all);
    StringIds("# a comment\n4327\tGo to the next page\\nNext Page\n", resources.all);
    EXPECT_EQ(resources.all, (std::set<unsigned> { 1000, 1001, 1002, 1005, 4327, 57643, 57644 }));

    const std::vector<NamedId> good = ParseHeader("constexpr UINT kUndo = 57643;\nconstexpr UINT kRedo = 57644;\n"
                                                  "constexpr UINT kHalfNote = 1002;\ninline namespace Own {\n"
                                                  "constexpr UINT kRefreshAll = 4332;\n} // namespace Own\n");
    EXPECT_TRUE(Mismatches(good, resources).empty()) << Lines(Mismatches(good, resources));

    const struct {
        const char* header;
        const char* fault;
    } cases[] = {
        { "constexpr UINT kUndo = 57643;\n", "57644 (a menu item or key) has no name" },
        { "constexpr UINT kUndo = 57643;\nconstexpr UINT kRedo = 57644;\nconstexpr UINT kAgain = 57645;\n",
          "kAgain = 57645 is in no menu, key, bar or string" },
        { "constexpr UINT kUndo = 57643;\nconstexpr UINT kRedo = 57644;\nconstexpr UINT kAgain = 57644;\n",
          "57644 has two names: kRedo, kAgain" },
        { "constexpr UINT kUndo = 57643;\nconstexpr UINT kRedo = 57644;\ninline namespace Own {\n"
          "constexpr UINT kNext = 4327;\n} // namespace Own\n",
          "kNext = 4327 is carried by a resource: move it out of Own" },
    };
    for (const auto& c : cases) {
        const std::vector<std::string> faults = Mismatches(ParseHeader(c.header), resources);
        EXPECT_EQ(faults, std::vector<std::string> { c.fault }) << c.header;
    }

    const std::vector<NamedRange> ranges =
        ParseRanges("constexpr IdRange kPaletteCells { 1000, 2499 };\nconstexpr UINT kUndo = 57643;\n");
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].name, "kPaletteCells");
    EXPECT_EQ(ranges[0].first, 1000u);
    EXPECT_EQ(ranges[0].last, 2499u);
    const std::set<unsigned> bounds { 1000, 2499, 2500 };
    const struct {
        const char* code;
        std::vector<unsigned> found;
    } routed[] = {
        { "if (id >= 1000 && id < 2500) {", { 1000, 2500 } },
        { "if (2499 >= id)", { 2499 } },
        { "MapCommandRange(1000, 2499, &CVesApp::OnAppCommand),", { 1000, 2499 } },
        { "constexpr DWORD kStartupTime = 2500; // ms, not an id", {} },
        { "Wait(ticks * 60 / 1000); x = a[2500]; y = Size(1000, 2499); s << 1000;", {} },
        { "// id >= 1000\nconst char* s = \"id < 2500\";", {} },
    };
    for (const auto& r : routed)
        EXPECT_EQ(BareRangeBounds(r.code, bounds), r.found) << r.code;

    const std::set<unsigned> commands { 1024, 57643 };
    EXPECT_EQ(BareCommandNumbers("case 57643: // Undo, 57643\nchar text[1024];\nx = k57643 + 1.57643;\n"
                                 "const char* s = \"57643\";\n",
                                 commands),
              std::vector<unsigned> { 57643 });
}

} // namespace
} // namespace command_ids
