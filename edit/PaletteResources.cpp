/*
 * Reads the tool-bar table and the palette dialog templates from embedded text and hands them to
 * the platform's registries. EnsurePaletteResources parses the whole table first, then registers
 * the templates, then loads a picture strip for each bar and registers the bar with it. A static
 * flag set after the last bar makes later calls return at once, while a call that failed leaves it
 * clear, so the next one starts over.
 */
#include "edit/PaletteResources.h"

#include <sstream>

#include "foundation/EmbeddedResources.h"
#include "platform/app/CToolBar.h"
#include "platform/dlg/DialogTemplate.h"
#include "platform/dlg/ResourceFiles.h"
#include "platform/gdi/GdiObjects.h"

namespace {

constexpr const char* kToolBarFile = "toolbars.txt";
constexpr const char* kPaletteDialogFile = "palette-dialogs.txt";

bool ParseNumber(const std::string& word, UINT& value)
{
    // Nine digits stay below 2^32, so std::stoul cannot go out of range and the cast loses
    // nothing. Signs, blanks and empty words are refused here too.
    if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = static_cast<UINT>(std::stoul(word));
    return true;
}

// Gives empty text when the resource is not found.
std::string PaletteResourceText(const char* name)
{
    const EmbeddedResource* r = FindEmbeddedResource(name);
    return r ? std::string(reinterpret_cast<const char*>(r->data), r->size) : std::string();
}

// The tool bars draw from their strips for the program's run; the strips go at its end.
struct StripStore {
    std::vector<HBITMAP> strips;
    ~StripStore()
    {
        for (HBITMAP strip : strips)
            DeleteObject(strip);
    }
};

} // namespace

bool ParseToolBarTable(const char* text, std::vector<ToolBarDefinition>& out, std::string* error)
{
    // Bars collect in a local list that is moved to the caller's only at the end, so a fault on a
    // late line leaves out as it was.
    std::vector<ToolBarDefinition> bars;
    std::istringstream lines(text ? text : "");
    std::string line;
    int number = 0;
    bool open = false;
    // Always answers false, so a fault can be reported and returned in one statement. The number
    // counts blank and comment lines too, which makes it match the text as an editor shows it.
    auto fail = [&](const std::string& what) {
        if (error)
            *error = "toolbars line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        if (word == "toolbar") {
            if (open)
                return fail("\"end\" missing");
            ToolBarDefinition bar;
            std::string id, w, h, extra;
            UINT width = 0, height = 0;
            if (!(words >> id >> w >> h) || (words >> extra) || !ParseNumber(id, bar.id) || !ParseNumber(w, width) ||
                !ParseNumber(h, height) || width == 0 || height == 0 || width > 256 || height > 256)
                return fail("expected \"toolbar <id> <width> <height>\"");
            bar.imageWidth = static_cast<int>(width);
            bar.imageHeight = static_cast<int>(height);
            bars.push_back(bar);
            open = true;
            continue;
        }
        if (!open)
            return fail("a button outside a tool bar");
        // The first word has already been read, so the loop tests at its end. A continue inside it
        // jumps to that test, which fetches the next word of the line.
        do {
            if (word == "end") {
                if (bars.back().buttons.empty())
                    return fail("a tool bar without buttons");
                open = false;
                if (words >> word)
                    return fail("text after \"end\"");
                break;
            }
            if (word == "sep") {
                bars.back().buttons.push_back(ID_SEPARATOR);
                continue;
            }
            // A word is a single command or a range: "100-103" adds 100, 101, 102 and 103. Zero is
            // refused because it is the mark of a gap, and a range holds at most 256 commands.
            const size_t dash = word.find('-');
            UINT first = 0, last = 0;
            if (dash == std::string::npos) {
                if (!ParseNumber(word, first) || first == 0)
                    return fail("not a command: " + word);
                last = first;
            } else if (!ParseNumber(word.substr(0, dash), first) || !ParseNumber(word.substr(dash + 1), last) ||
                       first == 0 || last < first || last - first > 255) {
                return fail("not a range: " + word);
            }
            for (UINT id = first; id <= last; ++id)
                bars.back().buttons.push_back(id);
        } while (words >> word);
    }
    if (open)
        return fail("\"end\" missing");
    out = std::move(bars);
    return true;
}

bool EnsurePaletteResources(std::string* error)
{
    static bool done = false;
    static StripStore store;
    if (done)
        return true;
    std::vector<ToolBarDefinition> bars;
    if (!ParseToolBarTable(PaletteResourceText(kToolBarFile).c_str(), bars, error))
        return false;
    if (!RegisterDialogResources(PaletteResourceText(kPaletteDialogFile).c_str(), error))
        return false;
    for (const ToolBarDefinition& bar : bars) {
        HBITMAP strip = LoadBitmapResource(bar.id);
        if (strip == nullptr) {
            if (error)
                *error = "no picture strip for tool bar " + std::to_string(bar.id);
            return false;
        }
        // Stored before the bar is registered, so the strip has an owner that deletes it at the
        // program's end.
        store.strips.push_back(strip);
        RegisterToolBarResource(bar.id, bar.buttons, CSize(bar.imageWidth, bar.imageHeight), strip);
    }
    done = true;
    return true;
}
