// The test programs of the editing floor, the MIDI floor and the libraries cannot call `ConnectShellFloors`, which
// stands on the shell's floor (`ConnectFloors`, on the top floor, begins with it), so their entry points set the
// hooks of their floors and those below with the calls it makes. A hook added to it and not to them would leave
// those tests running unlike the program (a patch without its name, a definition never read), and nothing else
// would tell.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// The floors that set hooks, low to high; a function of a folder not named here stands on the top floor.
const std::map<std::string, int> kHookFloors {
    { "edit", 4 }, { "midi", 5 }, { "InstrMgr", 6 }, { "app", 7 }, { "views", 8 }
};

std::string ReadHookSource(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The body of the function whose definition opens with `head`, braces and all; empty when there is none.
std::string BodyOf(const std::string& text, const std::string& head)
{
    const size_t start = text.find(head);
    const size_t open = start == std::string::npos ? std::string::npos : text.find('{', start);
    if (open == std::string::npos)
        return {};
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
        if (depth == 0)
            return text.substr(open, i - open + 1);
    }
    return {};
}

// The calls of functions without arguments in `body`, in order.
std::vector<std::string> CallsIn(const std::string& body)
{
    static const std::regex call(R"(\b(\w+)\(\);)");
    std::vector<std::string> calls;
    for (auto it = std::sregex_iterator(body.begin(), body.end(), call); it != std::sregex_iterator(); ++it)
        calls.push_back((*it)[1]);
    return calls;
}

// The hooks the function `connect` (defined in `floorLinks`) sets from the floors up to `floor`, in its order.
// `headers` gives each included header's text by its path; a function is of the folder of the header that
// declares it.
std::vector<std::string> HooksUpTo(int floor, const std::string& floorLinks,
                                   const std::map<std::string, std::string>& headers,
                                   const std::string& connect = "ConnectFloors")
{
    std::map<std::string, int> floorOf;
    static const std::regex declared(R"(\bvoid (\w+)\(\);)");
    for (const auto& [path, text] : headers) {
        const auto folder = kHookFloors.find(path.substr(0, path.find('/')));
        if (folder == kHookFloors.end())
            continue;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), declared); it != std::sregex_iterator(); ++it)
            floorOf[(*it)[1]] = folder->second;
    }
    std::vector<std::string> hooks;
    for (const std::string& call : CallsIn(BodyOf(floorLinks, "void " + connect + "()"))) {
        const auto found = floorOf.find(call);
        if (found != floorOf.end() && found->second <= floor)
            hooks.push_back(call);
    }
    return hooks;
}

// The calls a test program's `main` makes, with those of the inline functions `helpers` defines spelled out.
std::vector<std::string> MainCalls(const std::string& main, const std::string& helpers)
{
    std::vector<std::string> calls;
    for (const std::string& call : CallsIn(BodyOf(main, "int main("))) {
        const std::string body = BodyOf(helpers, "inline void " + call + "()");
        if (body.empty()) {
            calls.push_back(call);
        } else {
            for (const std::string& inner : CallsIn(body))
                calls.push_back(inner);
        }
    }
    return calls;
}

// The headers `floorLinks` includes, read from the tree.
std::map<std::string, std::string> IncludedHeaders(const std::filesystem::path& root, const std::string& floorLinks)
{
    static const std::regex include(R"re(#include "([\w/]+\.h)")re");
    std::map<std::string, std::string> headers;
    for (auto it = std::sregex_iterator(floorLinks.begin(), floorLinks.end(), include); it != std::sregex_iterator();
         ++it)
        headers[(*it)[1]] = ReadHookSource(root / (*it)[1].str());
    return headers;
}

} // namespace

TEST(FloorHooks, TheFloorsProgramsSetEveryHookOfTheirFloorsInTheProgramsOrder)
{
    const std::filesystem::path root = BREVANO_SOURCE_DIR;
    // The program sets the floors' hooks up to the shell's first, then the document's own.
    const std::vector<std::string> program = CallsIn(BodyOf(ReadHookSource(root / "document/FloorLinks.cpp"),
                                                            "void ConnectFloors()"));
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.front(), "ConnectShellFloors");
    const std::string floorLinks = ReadHookSource(root / "app/ShellLinks.cpp");
    const auto headers = IncludedHeaders(root, floorLinks);
    const std::string helpers = ReadHookSource(root / "tests/support/MidiFloorHooks.h");
    struct Program {
        const char* main;
        int floor;
        const char* oneOfItsHooks;
    };
    for (const Program& p : { Program { "tests/support/EditFloorTestMain.cpp", 4, "ConnectEditing" },
                              Program { "tests/support/MidiFloorTestMain.cpp", 5, "ConnectPlaybackControl" },
                              Program { "tests/support/InstrMgrFloorTestMain.cpp", 6, "ConnectInstrumentManager" } }) {
        const std::vector<std::string> expected = HooksUpTo(p.floor, floorLinks, headers, "ConnectShellFloors");
        EXPECT_NE(std::find(expected.begin(), expected.end(), p.oneOfItsHooks), expected.end()) << p.main;
        EXPECT_EQ(MainCalls(ReadHookSource(root / p.main), helpers), expected) << p.main;
    }
}

TEST(FloorHooks, AHookAddedToTheProgramIsAskedOfTheProgramsOfItsFloorAndAbove)
{
    const std::string floorLinks = "void ConnectFloors()\n{\n    ConnectEditing();\n    ConnectNewSend();\n"
                                   "    ConnectShelf();\n    ConnectShell();\n}\n";
    const std::map<std::string, std::string> headers { { "edit/ConnectEditing.h", "void ConnectEditing();" },
                                                       { "midi/NewSendLink.h", "void ConnectNewSend();" },
                                                       { "app/ShelfLink.h", "void ConnectShelf();" } };
    EXPECT_EQ(HooksUpTo(4, floorLinks, headers), (std::vector<std::string> { "ConnectEditing" }));
    EXPECT_EQ(HooksUpTo(5, floorLinks, headers), (std::vector<std::string> { "ConnectEditing", "ConnectNewSend" }));
    EXPECT_EQ(HooksUpTo(8, floorLinks, headers),
              (std::vector<std::string> { "ConnectEditing", "ConnectNewSend", "ConnectShelf" }));
    const std::string helpers = "inline void ConnectBelow()\n{\n    ConnectEditing();\n}\n";
    const std::string main = "int main(int argc, char** argv)\n{\n    ConnectBelow();\n    ConnectNewSend();\n"
                             "    return RunTestsHeadless(argc, argv);\n}\n";
    EXPECT_EQ(MainCalls(main, helpers), (std::vector<std::string> { "ConnectEditing", "ConnectNewSend" }));
}
