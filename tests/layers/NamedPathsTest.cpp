// The docs and the code's comments name files by their path from the tree's root ("score/CScore.h", or
// "score/CScore" for the pair). When a file moves, every such name must follow it, or a newcomer is sent to a file
// that is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The tree's top folders: a name beginning with one of them is a path.
const std::vector<std::string> kTopFolders { "InstrMgr", "app",   "bench",     "cmake",    "docs",    "document",
                                             "draw",     "edit",  "foundation", "items",   "midi",    "platform",
                                             "resources", "score", "scripts",   "tests",   "views" };

bool Exists(const fs::path& root, const std::string& name)
{
    for (const char* ext : { "", ".h", ".cpp", ".md", ".sh" })
        if (fs::exists(root / (name + ext)))
            return true;
    return false;
}

bool PathChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '/' || c == '-';
}

// The paths named in `text` that do not exist under `root`. A name followed by '<' or '*' is a pattern
// ("resources/bitmap<id>.png"), not a file. Scanned by hand: a regular expression over the whole tree takes
// seconds under the sanitizers.
std::vector<std::string> MissingPaths(const std::string& text, const fs::path& root)
{
    std::vector<std::string> missing;
    // Each '/' is looked at once: the word before it may be a top folder.
    for (size_t slash = text.find('/'); slash != std::string::npos; slash = text.find('/', slash + 1)) {
        size_t begin = slash;
        while (begin > 0 && std::isalnum(static_cast<unsigned char>(text[begin - 1])))
            --begin;
        if (begin > 0 && PathChar(text[begin - 1]))
            continue;
        const std::string folder = text.substr(begin, slash - begin);
        if (std::find(kTopFolders.begin(), kTopFolders.end(), folder) == kTopFolders.end())
            continue;
        size_t end = slash + 1;
        while (end < text.size() && PathChar(text[end]))
            ++end;
        const size_t next = end;
        while (end > slash + 1 && !std::isalnum(static_cast<unsigned char>(text[end - 1])) && text[end - 1] != '_')
            --end;
        if (end == slash + 1 || (next < text.size() && (text[next] == '<' || text[next] == '*')))
            continue;
        const std::string name = text.substr(begin, end - begin);
        if (!Exists(root, name))
            missing.push_back(name);
    }
    return missing;
}

// A source file's comments, each on a line of its own (code may hold a path that is built, not named). Kept to
// one allocation per file: the tree is scanned under the sanitizers.
std::string Comments(const std::string& source)
{
    std::string out;
    out.reserve(source.size());
    bool inBlock = false;
    for (size_t at = 0; at < source.size();) {
        size_t eol = source.find('\n', at);
        if (eol == std::string::npos)
            eol = source.size();
        const std::string_view line(source.data() + at, eol - at);
        size_t from = std::string_view::npos;
        if (inBlock) {
            from = 0;
            inBlock = line.find("*/") == std::string_view::npos;
        } else {
            const size_t slashes = line.find("//");
            const size_t block = line.find("/*");
            if (block != std::string_view::npos && block < slashes) {
                from = block;
                inBlock = line.find("*/", block + 2) == std::string_view::npos;
            } else {
                from = slashes;
            }
        }
        if (from != std::string_view::npos) {
            out.append(line.substr(from));
            out.push_back('\n');
        }
        at = eol + 1;
    }
    return out;
}

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<size_t>(fs::file_size(file)), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

// The program's sources (".h", ".cpp") under the top folders, each with its text.
std::vector<std::pair<fs::path, std::string>> SourceFiles(const fs::path& root)
{
    std::vector<std::pair<fs::path, std::string>> files;
    for (const std::string& folder : kTopFolders) {
        if (folder == "docs" || !fs::is_directory(root / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
                files.emplace_back(entry.path(), Read(entry.path()));
        }
    }
    return files;
}

TEST(NamedPaths, ThePlantedWrongPathIsFound_AndPatternsAndRealFilesPass)
{
    const fs::path root = BREVANO_SOURCE_DIR;
    EXPECT_EQ(MissingPaths("see score/" "NoSuchFile.cpp and score/CScore.h", root),
              std::vector<std::string> { "score/" "NoSuchFile.cpp" });
    EXPECT_EQ(MissingPaths("the pair score/CScore, the folder tests/scenarios/, the strip resources/bitmap<id>.png",
                           root),
              std::vector<std::string> {});
    // Planted names are split so that this file's own comments and strings do not name them.
    EXPECT_EQ(MissingPaths(Comments("int a; // moved to app/" "Gone.h\nconst char* p = \"app/" "Built.h\";\n"), root),
              std::vector<std::string> { "app/" "Gone.h" });
}

TEST(NamedPaths, EveryPathNamedInTheDocsAndTheCommentsExists)
{
    const fs::path root = BREVANO_SOURCE_DIR;
    std::set<std::string> failures;
    auto check = [&](const fs::path& file, const std::string& text) {
        for (const std::string& p : MissingPaths(text, root))
            failures.insert(fs::relative(file, root).generic_string() + ": " + p);
    };
    check(root / "README.md", Read(root / "README.md"));
    for (const auto& entry : fs::directory_iterator(root / "docs"))
        if (entry.path().extension() == ".md")
            check(entry.path(), Read(entry.path()));
    for (const auto& [file, text] : SourceFiles(root))
        check(file, Comments(text));
    EXPECT_TRUE(failures.empty()) << [&] {
        std::string list;
        for (const std::string& f : failures)
            list += "\n  " + f;
        return "paths named but not found:" + list;
    }();
}

// Whether `word` stands in `text` at or after `from` as a whole identifier.
bool HasWord(const std::string& text, const std::string& word, size_t from = 0)
{
    auto identChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = text.find(word, from); at != std::string::npos; at = text.find(word, at + 1))
        if ((at == 0 || !identChar(text[at - 1])) &&
            (at + word.size() == text.size() || !identChar(text[at + word.size()])))
            return true;
    return false;
}

// The body of each class, struct, enum or namespace named `owner` in `text`, braces included (a forward
// declaration has none).
std::vector<std::string_view> Bodies(const std::string& text, const std::string& owner)
{
    std::vector<std::string_view> bodies;
    for (const char* kind : { "class ", "struct ", "enum class ", "enum ", "namespace " }) {
        const std::string head = kind + owner;
        for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
            const auto identChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
            if ((at > 0 && identChar(text[at - 1])) ||
                (at + head.size() < text.size() && identChar(text[at + head.size()])))
                continue;
            const size_t open = text.find_first_of("{;", at + head.size());
            if (open == std::string::npos || text[open] != '{')
                continue;
            int depth = 0;
            size_t close = open;
            for (; close < text.size(); ++close) {
                depth += text[close] == '{' ? 1 : text[close] == '}' ? -1 : 0;
                if (depth == 0)
                    break;
            }
            bodies.emplace_back(text.data() + open, close - open);
        }
    }
    return bodies;
}

// The `Class::Member` names in `doc` that the sources do not define: a name is defined when the code says
// Class::Member, or when the body of a class, struct, enum or namespace named Class holds Member.
std::set<std::string> UndefinedMembers(const std::string& doc,
                                       const std::vector<std::pair<fs::path, std::string>>& sources)
{
    auto defined = [&](const std::string& owner, const std::string& member) {
        for (const auto& [file, text] : sources)
            if (HasWord(text, owner + "::" + member))
                return true;
        for (const auto& [file, text] : sources)
            for (std::string_view body : Bodies(text, owner))
                if (HasWord(std::string(body), member))
                    return true;
        return false;
    };
    std::set<std::string> undefined;
    for (size_t tick = doc.find('`'); tick != std::string::npos; tick = doc.find('`', tick + 1)) {
        size_t end = tick + 1;
        while (end < doc.size() && (std::isalnum(static_cast<unsigned char>(doc[end])) || doc[end] == '_'))
            ++end;
        if (end == tick + 1 || doc.compare(end, 2, "::") != 0)
            continue;
        size_t memberEnd = end + 2 + (end + 2 < doc.size() && doc[end + 2] == '~' ? 1 : 0);
        while (memberEnd < doc.size() &&
               (std::isalnum(static_cast<unsigned char>(doc[memberEnd])) || doc[memberEnd] == '_'))
            ++memberEnd;
        const std::string owner = doc.substr(tick + 1, end - tick - 1);
        const std::string member = doc.substr(end + 2, memberEnd - end - 2);
        if (!member.empty() && !std::isdigit(static_cast<unsigned char>(owner[0])) && !defined(owner, member))
            undefined.insert(owner + "::" + member);
    }
    return undefined;
}

TEST(NamedPaths, ThePlantedUndefinedMembersAreFound_AndDefinedOnesPass)
{
    const std::vector<std::pair<fs::path, std::string>> sources {
        { "score/CDevices.h", "class CScore;\n"
                              "class CDevices : public CStdArray {\npublic:\n    BYTE* AddPort(int16_t id);\n};\n"
                              "CDevices& MidiOutPorts();\n" },
        { "document/CVesDoc.cpp", "BOOL CVesDoc::DoCommand(UINT id)\n{\n}\nCVesDoc::~CVesDoc() = default;\n" },
        { "foundation/CommandIds.h", "namespace Cmd {\nconstexpr UINT kRefreshAll = 4332;\n} // namespace Cmd\n" },
    };
    const struct {
        const char* doc;
        bool defined;
    } cases[] = {
        { "`CDevices::AddPort`", true },
        { "`CVesDoc::DoCommand` (defined outside its class)", true },
        { "`CVesDoc::~CVesDoc`", true },
        { "`Cmd::kRefreshAll` of a namespace", true },
        { "`CDevices::NoSuchMember`", false },
        // A free function declared after the class, in its header, is not its member.
        { "`CDevices::MidiOutPorts`", false },
        // A forward declaration has no members.
        { "`CScore::AddPort`", false },
        { "`NoSuchClass::AddPort`", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UndefinedMembers(c.doc, sources).empty(), c.defined) << c.doc;
}

TEST(NamedPaths, EveryClassMemberNamedInTheDocsIsDefined)
{
    const fs::path root = BREVANO_SOURCE_DIR;
    const std::vector<std::pair<fs::path, std::string>> sources = SourceFiles(root);
    std::set<std::string> failures;
    for (const auto& entry : fs::directory_iterator(root / "docs")) {
        if (entry.path().extension() != ".md")
            continue;
        for (const std::string& name : UndefinedMembers(Read(entry.path()), sources))
            failures.insert(entry.path().filename().string() + ": " + name);
    }
    EXPECT_TRUE(failures.empty()) << [&] {
        std::string list;
        for (const std::string& f : failures)
            list += "\n  " + f;
        return "members named but not defined:" + list;
    }();
}

} // namespace
