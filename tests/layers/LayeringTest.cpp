// The source folders are floors: a file includes headers of its own floor and of the floors below, never of a
// floor above, except for the few includes named with their reason in upward-includes.txt beside this file. The
// floors and what each holds are described in docs/architecture.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Bottom to top; folders on one floor use each other freely (the model's score and items call each other).
const std::map<std::string, int>& Floors()
{
    static const std::map<std::string, int> floors {
        { "platform", 0 }, { "foundation", 1 }, { "draw", 2 }, { "score", 3 }, { "items", 3 }, { "edit", 4 },
        { "midi", 5 }, { "InstrMgr", 6 }, { "app", 7 }, { "views", 8 }, { "document", 9 },
    };
    return floors;
}

int FloorOf(const std::string& path)
{
    const auto slash = path.find('/');
    if (slash == std::string::npos) {
        return -1;
    }
    const auto it = Floors().find(path.substr(0, slash));
    return it == Floors().end() ? -1 : it->second;
}

// Source file (path from the tree's root) -> the quoted includes it names, in order.
using Includes = std::map<std::string, std::vector<std::string>>;

// The project headers a file includes, in order, as paths from the tree's root. Quoted and angled includes both
// count, so a floor cannot be reached by spelling an include another way: an angled one counts when it names a
// floor's folder, a quoted one that does not is taken relative to the including file ("../score/CBar.h" from
// app/ is score/CBar.h). Anything else (the standard library, the toolkit) is left out.
std::vector<std::string> ProjectIncludes(const std::string& file, const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // "# include" then "<name>" or "\"name\"", spaces allowed between; a hand parse, as a regex per line is
        // slow in the sanitized build.
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] != '#') {
            continue;
        }
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line.compare(at, 7, "include") != 0) {
            continue;
        }
        at = line.find_first_not_of(" \t", at + 7);
        if (at == std::string::npos || (line[at] != '<' && line[at] != '"')) {
            continue;
        }
        const char open = line[at];
        const size_t end = line.find(open == '<' ? '>' : '"', at + 1);
        if (end == std::string::npos) {
            continue;
        }
        const std::string named = line.substr(at + 1, end - at - 1);
        if (FloorOf(named) >= 0) {
            found.push_back(named);
            continue;
        }
        if (open == '<') {
            continue;
        }
        const std::string resolved = (fs::path(file).parent_path() / named).lexically_normal().generic_string();
        found.push_back(resolved);
    }
    return found;
}

// Source file (path from the tree's root) -> its text.
using Sources = std::map<std::string, std::string>;

Sources ReadSources(const fs::path& root)
{
    Sources sources;
    for (const auto& [folder, floor] : Floors()) {
        (void)floor;
        if (!fs::is_directory(root / folder)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) {
                continue;
            }
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            sources[fs::relative(entry.path(), root).generic_string()] = text.str();
        }
    }
    return sources;
}

Includes IncludesOf(const Sources& sources)
{
    Includes tree;
    for (const auto& [file, text] : sources) {
        tree[file] = ProjectIncludes(file, text);
    }
    return tree;
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The floors whose headers define a class or struct of each name (a forward declaration defines none).
std::map<std::string, std::set<int>> ClassFloors(const Sources& sources)
{
    std::map<std::string, std::set<int>> floors;
    for (const auto& [file, text] : sources) {
        if (file.size() < 2 || file.compare(file.size() - 2, 2, ".h") != 0) {
            continue;
        }
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            size_t at = line.find_first_not_of(" \t");
            if (at == std::string::npos) {
                continue;
            }
            if (line.compare(at, 6, "class ") == 0) {
                at += 6;
            } else if (line.compare(at, 7, "struct ") == 0) {
                at += 7;
            } else {
                continue;
            }
            at = line.find_first_not_of(' ', at);
            size_t end = at;
            while (end < line.size() && IsNameChar(line[end])) {
                ++end;
            }
            if (end == at) {
                continue;
            }
            const std::string name = line.substr(at, end - at);
            size_t next = line.find_first_not_of(' ', end);
            if (next != std::string::npos && line.compare(next, 5, "final") == 0) {
                next = line.find_first_not_of(' ', next + 5);
            }
            const bool base = next != std::string::npos && line[next] == ':' && line.compare(next, 2, "::") != 0;
            if (next == std::string::npos || base || line[next] == '{') {
                floors[name].insert(FloorOf(file));
            }
        }
    }
    return floors;
}

// "file:line Class::Member" for each function defined in a source file above every floor whose headers define
// its class: a header of a lower floor would then declare what only a higher one can link.
std::vector<std::string> MembersDefinedAboveTheirClass(const Sources& sources)
{
    const auto classes = ClassFloors(sources);
    std::vector<std::string> found;
    for (const auto& [file, text] : sources) {
        if (file.size() < 4 || file.compare(file.size() - 4, 4, ".cpp") != 0) {
            continue;
        }
        const int floor = FloorOf(file);
        std::istringstream lines(text);
        std::string line;
        int number = 0;
        while (std::getline(lines, line)) {
            ++number;
            // A definition starts at the line's start; statements, comments and directives do not.
            if (line.empty() || std::string(" \t#/{}").find(line[0]) != std::string::npos) {
                continue;
            }
            // The first "Class::Member (" before any "=" or "(": the defined function (a qualified return type
            // such as std::string comes before it).
            const size_t stop = line.find_first_of("=(");
            if (stop == std::string::npos) {
                continue;
            }
            for (size_t colons = line.find("::"); colons < stop; colons = line.find("::", colons + 2)) {
                size_t start = colons;
                while (start > 0 && IsNameChar(line[start - 1])) {
                    --start;
                }
                size_t end = colons + 2;
                if (end < line.size() && line[end] == '~') {
                    ++end;
                }
                while (end < line.size() && IsNameChar(line[end])) {
                    ++end;
                }
                const size_t open = line.find_first_not_of(' ', end);
                if (start == colons || end == colons + 2 || open != stop) {
                    continue;
                }
                const auto it = classes.find(line.substr(start, colons - start));
                if (it != classes.end() && *it->second.rbegin() < floor) {
                    found.push_back(file + ":" + std::to_string(number) + " " + line.substr(start, end - start));
                }
                break;
            }
        }
    }
    return found;
}

struct Upward {
    std::string file;
    std::string header;
    bool operator<(const Upward& o) const { return std::tie(file, header) < std::tie(o.file, o.header); }
    bool operator==(const Upward& o) const { return file == o.file && header == o.header; }
};

std::vector<Upward> UpwardIncludes(const Includes& tree)
{
    std::vector<Upward> up;
    for (const auto& [file, includes] : tree) {
        const int floor = FloorOf(file);
        for (const auto& header : includes) {
            if (FloorOf(header) > floor) {
                up.push_back({ file, header });
            }
        }
    }
    return up;
}

// "file | included header | why" per line; '#' starts a comment line.
std::map<Upward, std::string> ReadExceptions(const fs::path& path)
{
    std::map<Upward, std::string> named;
    std::ifstream in(path);
    std::string line;
    const auto trim = [](std::string s) {
        s.erase(0, s.find_first_not_of(" \t"));
        s.erase(s.find_last_not_of(" \t\r") + 1);
        return s;
    };
    while (std::getline(in, line)) {
        if (trim(line).empty() || trim(line)[0] == '#') {
            continue;
        }
        const auto a = line.find('|');
        const auto b = a == std::string::npos ? a : line.find('|', a + 1);
        if (b == std::string::npos) {
            ADD_FAILURE() << "not \"file | header | why\": " << line;
            continue;
        }
        named[{ trim(line.substr(0, a)), trim(line.substr(a + 1, b - a - 1)) }] = trim(line.substr(b + 1));
    }
    return named;
}

// Upward includes that no named exception allows.
std::vector<Upward> Unallowed(const Includes& tree, const std::map<Upward, std::string>& named)
{
    std::vector<Upward> bad;
    for (const auto& u : UpwardIncludes(tree)) {
        if (named.count(u) == 0) {
            bad.push_back(u);
        }
    }
    return bad;
}

// The include circles, counting a header and its source as one class family: each set of two or more families
// every one of which reaches every other through includes.
std::vector<std::vector<std::string>> Circles(const Includes& tree)
{
    const auto family = [](const std::string& path) { return path.substr(0, path.rfind('.')); };
    std::map<std::string, std::set<std::string>> edges;
    for (const auto& [file, includes] : tree) {
        auto& out = edges[family(file)];
        for (const auto& header : includes) {
            if (tree.count(header) != 0 && family(header) != family(file)) {
                out.insert(family(header));
            }
        }
    }
    // Tarjan's strongly connected components, iterative so deep chains cannot overflow the stack.
    std::map<std::string, int> index, low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    std::vector<std::vector<std::string>> circles;
    int next = 0;
    for (const auto& [start, unused] : edges) {
        (void)unused;
        if (index.count(start) != 0) {
            continue;
        }
        std::vector<std::pair<std::string, std::set<std::string>::const_iterator>> work;
        const auto enter = [&](const std::string& v) {
            index[v] = low[v] = next++;
            stack.push_back(v);
            onStack.insert(v);
            work.emplace_back(v, edges[v].cbegin());
        };
        enter(start);
        while (!work.empty()) {
            auto& [v, it] = work.back();
            if (it != edges[v].cend()) {
                const std::string w = *it++;
                if (index.count(w) == 0) {
                    enter(w);
                } else if (onStack.count(w) != 0) {
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            const std::string done = v;
            work.pop_back();
            if (!work.empty()) {
                low[work.back().first] = std::min(low[work.back().first], low[done]);
            }
            if (low[done] == index[done]) {
                std::vector<std::string> component;
                std::string w;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack.erase(w);
                    component.push_back(w);
                } while (w != done);
                if (component.size() > 1) {
                    std::sort(component.begin(), component.end());
                    circles.push_back(component);
                }
            }
        }
    }
    return circles;
}

std::vector<std::string> LargestCircle(std::vector<std::vector<std::string>> circles)
{
    std::vector<std::string> largest;
    for (auto& circle : circles) {
        if (circle.size() > largest.size()) {
            largest = std::move(circle);
        }
    }
    return largest;
}

// Circles whose families stand on more than one floor: a floor below would then need one above to build.
std::vector<std::vector<std::string>> CirclesAcrossFloors(const std::vector<std::vector<std::string>>& circles)
{
    std::vector<std::vector<std::string>> across;
    for (const auto& circle : circles) {
        std::set<int> floors;
        for (const auto& family : circle) {
            floors.insert(FloorOf(family));
        }
        if (floors.size() > 1) {
            across.push_back(circle);
        }
    }
    return across;
}


const fs::path kRoot = BREVANO_SOURCE_DIR;

} // namespace

TEST(Layering, NoFileIncludesAHigherFloorExceptTheNamedOnes)
{
    const Sources sources = ReadSources(kRoot);
    const Includes tree = IncludesOf(sources);
    ASSERT_GT(tree.size(), 500u) << "the source tree was not found at " << kRoot;
    const auto named = ReadExceptions(kRoot / "tests/layers/upward-includes.txt");
    for (const auto& u : Unallowed(tree, named)) {
        ADD_FAILURE() << u.file << " includes " << u.header << " of a higher floor";
    }
    // A named exception that no file makes any more is dropped from the list, so the list stays the true one.
    const auto up = UpwardIncludes(tree);
    for (const auto& [u, why] : named) {
        EXPECT_NE(std::find(up.begin(), up.end(), u), up.end()) << "named but not made: " << u.file << " | " << u.header;
        EXPECT_FALSE(why.empty()) << u.file << " | " << u.header << " gives no reason";
    }
    EXPECT_LE(named.size(), 10u);
    const auto circles = Circles(tree);
    for (const auto& across : CirclesAcrossFloors(circles)) {
        std::string families;
        for (const auto& family : across) {
            families += " " + family;
        }
        ADD_FAILURE() << "an include circle spans floors:" << families;
    }
    for (const auto& definition : MembersDefinedAboveTheirClass(sources)) {
        ADD_FAILURE() << definition << " is defined above the floor of its class";
    }
    const auto circle = LargestCircle(circles);
    std::cout << "upward includes: " << up.size() << "; largest include circle: " << circle.size()
              << " class families\n";
}

TEST(Layering, AnIncludeOfAHigherFloorIsFoundUnlessItIsNamed)
{
    Includes tree {
        { "score/CBar.cpp", { "score/CBar.h", "items/CNote.h", "draw/CArtist.h", "platform/core/CRect.h" } },
        { "items/CNote.cpp", { "items/CNote.h", "score/CBar.h" } },
        { "midi/CMidi.cpp", { "midi/CMidi.h", "edit/CScoreTask.h" } },
        { "foundation/Text.cpp", { "foundation/Text.h", "tests/support/Fixture.h", "QtCore/QString" } },
    };
    EXPECT_TRUE(Unallowed(tree, {}).empty()) << "same floor, lower floors and other folders are allowed";

    tree["score/CBar.cpp"].push_back("app/CVesApp.h");
    tree["draw/CArtist.cpp"] = { "draw/CArtist.h", "score/CScore.h" };
    const auto bad = Unallowed(tree, {});
    EXPECT_EQ(bad, (std::vector<Upward> { { "draw/CArtist.cpp", "score/CScore.h" }, { "score/CBar.cpp", "app/CVesApp.h" } }));

    const std::map<Upward, std::string> named { { { "score/CBar.cpp", "app/CVesApp.h" }, "why" } };
    EXPECT_EQ(Unallowed(tree, named), (std::vector<Upward> { { "draw/CArtist.cpp", "score/CScore.h" } }));
}

TEST(Layering, TheLargestCircleCountsClassFamiliesThatReachEachOther)
{
    const Includes tree {
        { "score/A.h", { "score/B.h" } }, { "score/A.cpp", { "score/A.h" } },
        { "score/B.h", {} }, { "score/B.cpp", { "score/B.h", "score/C.h" } },
        { "score/C.h", { "score/A.h" } },
        { "score/D.h", { "score/A.h" } },
    };
    EXPECT_EQ(LargestCircle(Circles(tree)), (std::vector<std::string> { "score/A", "score/B", "score/C" }));
}

TEST(Layering, IncludesSpelledWithAnglesOrRelativePathsCountAsTheHeadersTheyName)
{
    const std::string text = "#include <score/CScore.h>\n#include <vector>\n#include \"../document/CVesDoc.h\"\n"
                             "#  include \"CBarItem.h\"\n#include <gtest/gtest.h>\n";
    EXPECT_EQ(ProjectIncludes("items/CNote.cpp", text),
        (std::vector<std::string> { "score/CScore.h", "document/CVesDoc.h", "items/CBarItem.h" }));
    const Includes tree { { "draw/CArtist.cpp", ProjectIncludes("draw/CArtist.cpp", "#include <app/CVesApp.h>\n") },
        { "edit/CTask.cpp", ProjectIncludes("edit/CTask.cpp", "#include \"../views/CTrackView.h\"\n") } };
    EXPECT_EQ(Unallowed(tree, {}),
        (std::vector<Upward> { { "draw/CArtist.cpp", "app/CVesApp.h" }, { "edit/CTask.cpp", "views/CTrackView.h" } }));
}

TEST(Layering, ACircleAcrossTwoFloorsIsFoundAndOneWithinAFloorIsNot)
{
    Includes tree {
        { "score/A.h", { "items/B.h" } }, { "items/B.h", { "score/A.h" } },
        { "edit/C.h", { "edit/D.h" } }, { "edit/D.h", { "edit/C.h" } },
    };
    EXPECT_TRUE(CirclesAcrossFloors(Circles(tree)).empty()) << "score and items share a floor";
    tree["edit/D.h"].push_back("score/A.h");
    tree["score/A.h"].push_back("edit/C.h");
    const auto across = CirclesAcrossFloors(Circles(tree));
    ASSERT_EQ(across.size(), 1u);
    EXPECT_EQ(across[0], (std::vector<std::string> { "edit/C", "edit/D", "items/B", "score/A" }));
}

TEST(Layering, AMemberDefinedAboveItsClassesFloorIsFound)
{
    Sources sources {
        { "score/CVesDoc.h", "class CVesDoc : public CDocument, public IScoreDocument {\n    BOOL Revert();\n};\n" },
        { "score/CVesDoc.cpp", "BOOL CVesDoc::DoCommand(UINT)\n{\n    return FALSE;\n}\n" },
        { "document/Make.cpp", "std::unique_ptr<CVesDoc> CScoreWindowDoc::Make()\n" },
        { "document/CScoreWindowDoc.h", "class CVesDoc;\nclass CScoreWindowDoc final : public CVesDoc {\n};\n" },
        { "document/Menus.cpp",
            "// CVesDoc::Revert() is the model's\n"
            "BOOL CScoreWindowDoc::Revert()\n{\n    CVesDoc::From(doc);\n    return CVesDoc::DoCommand(1);\n}\n"
            "const CVesDoc* doc = CVesDoc::From(other);\n" },
        // A name defined on a higher floor as well is that floor's own.
        { "app/Row.h", "struct Row {\n" },
        { "score/Row.h", "struct Row\n" },
        { "app/Row.cpp", "int Row::Width() const\n" },
    };
    EXPECT_TRUE(MembersDefinedAboveTheirClass(sources).empty())
        << "calls, comments, forward declarations and a name with a class on the same floor are no definitions";

    sources["document/Menus.cpp"] += "void CVesDoc::UpdateFileMenu(CCmdUI* cmdUI)\n{\n}\n";
    sources["edit/Task.cpp"] = "CVesDoc::~CVesDoc ()\n";
    sources["document/Make.cpp"] += "std::unique_ptr<CVesDoc> CVesDoc::Make()\n";
    EXPECT_EQ(MembersDefinedAboveTheirClass(sources),
        (std::vector<std::string> { "document/Make.cpp:2 CVesDoc::Make", "document/Menus.cpp:8 CVesDoc::UpdateFileMenu",
            "edit/Task.cpp:1 CVesDoc::~CVesDoc" }));
}
