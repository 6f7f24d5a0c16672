/*
 * Turns two embedded text resources into the registered menus and accelerator table of the main
 * frame. Both texts hold several numbered blocks, and one is cut out by its head line before being
 * read. Menu text has its placeholder lines filled in and is then registered; accelerator lines
 * are parsed into ACCEL entries first. The first failure stops the run and leaves its message in
 * the caller's optional error string.
 */
#include "app/ShellResources.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "edit/EditMenus.h"
#include "foundation/EmbeddedResources.h"
#include "platform/win/Menu.h"
#include "platform/win/WinDefs.h"

namespace {

// A resource that is not found gives an empty string, which the callers report as missing.
std::string ResourceText(const char* name)
{
    const EmbeddedResource* r = FindEmbeddedResource(name);
    return r ? std::string(reinterpret_cast<const char*>(r->data), r->size) : std::string();
}

// The lines between "<head> <id>" and the next head line of the same kind.
std::string Section(const std::string& text, const std::string& head, UINT id)
{
    // The newline belongs to the match, so looking for id 12 does not stop at a head with id 123.
    const std::string start = head + " " + std::to_string(id) + "\n";
    // A head counts only at the start of the text or right after a newline, never in the middle of
    // a line.
    size_t at = text.rfind(start, 0) == 0 ? 0 : text.find("\n" + start);
    if (at == std::string::npos)
        return {};
    if (at != 0)
        ++at;
    const size_t body = at + start.size();
    // Searching from the newline that ends the head line lets an empty section end at once, with
    // length 0, when another head follows directly.
    const size_t next = text.find("\n" + head + " ", body - 1);
    return text.substr(body, next == std::string::npos ? std::string::npos : next + 1 - body);
}

// The key of an accelerator line's last part; 0 when it names none.
WORD KeyOfName(const std::string& name)
{
    if (name.size() == 1) {
        const char c = name[0];
        // Virtual-key codes of letters and digits equal their ASCII capitals and digits, so "s"
        // and "S" give the same key.
        if (std::isalpha(static_cast<unsigned char>(c)))
            return static_cast<WORD>(std::toupper(static_cast<unsigned char>(c)));
        if (std::isdigit(static_cast<unsigned char>(c)))
            return static_cast<WORD>(c);
        switch (c) {
        case ';':
            return VK_OEM_1;
        case '/':
            return VK_OEM_2;
        case '\'':
            return VK_OEM_7;
        case '[':
            return VK_OEM_4;
        case ']':
            return VK_OEM_6;
        case '\\':
            return VK_OEM_5;
        case '=':
            return VK_OEM_PLUS;
        case '-':
            return VK_OEM_MINUS;
        default:
            return 0;
        }
    }
    if (name == "Num+")
        return VK_ADD;
    if (name == "Num-")
        return VK_SUBTRACT;
    if (name.size() >= 2 && name[0] == 'F') {
        char* end = nullptr;
        const long n = std::strtol(name.c_str() + 1, &end, 10);
        // "F5" gives VK_F1 + 4; "F13" or "F5x" falls through to 0.
        if (end && *end == 0 && n >= 1 && n <= 12)
            return static_cast<WORD>(VK_F1 + n - 1);
    }
    return 0;
}

// Strips modifiers from the left until only the key name remains: "Ctrl+Shift+S" sets FCONTROL and
// FSHIFT, then looks up "S". An unknown modifier or key name fails the line.
bool ParseKeys(const std::string& keys, ACCEL& accel)
{
    accel.fVirt = FVIRTKEY;
    std::string rest = keys;
    for (;;) {
        // "Alt++" and "Alt+Num+" end in a '+' that is the key itself.
        const size_t plus = rest.find('+', 1);
        if (plus == std::string::npos || plus + 1 == rest.size())
            break;
        const std::string modifier = rest.substr(0, plus);
        if (modifier == "Ctrl")
            accel.fVirt |= FCONTROL;
        else if (modifier == "Shift")
            accel.fVirt |= FSHIFT;
        else if (modifier == "Alt")
            accel.fVirt |= FALT;
        else
            return false;
        rest = rest.substr(plus + 1);
    }
    accel.key = KeyOfName(rest);
    return accel.key != 0;
}

bool RegisterMenu(UINT id, std::string* error)
{
    const std::string text = ShellMenuText(id);
    if (!text.empty() && RegisterMenuResource(id, text.c_str()))
        return true;
    if (error)
        *error = "shell-menus.txt: menu " + std::to_string(id) + " is missing or damaged";
    return false;
}

bool RegisterAccelerators(std::string* error)
{
    const std::string text = Section(ResourceText("shell-accelerators.txt"), "ACCELERATORS", kFrameAccelerators);
    std::vector<ACCEL> table;
    if (text.empty()) {
        if (error)
            *error = "shell-accelerators.txt: table " + std::to_string(kFrameAccelerators) + " is missing";
        return false;
    }
    if (!ParseAcceleratorText(text, kFrameAccelerators, table, error))
        return false;
    return RegisterAcceleratorResource(kFrameAccelerators, table.data(), static_cast<int>(table.size()));
}

} // namespace

// A missing menu comes back empty, which RegisterMenu takes as an error. Placeholder text is
// inserted as it stands, while other lines get back the newline that getline removed.
std::string ShellMenuText(UINT id)
{
    const std::string section = Section(ResourceText("shell-menus.txt"), "MENU", id);
    std::string out;
    std::istringstream in(section);
    std::string line;
    while (std::getline(in, line)) {
        if (line == "@edit")
            out += GetEditMenuText();
        else if (line == "@notes-delete")
            out += GetNotesDeleteMenuText();
        else
            out += line + "\n";
    }
    return out;
}

// Entries are appended to the table, and those read before a bad line stay in it. Line numbers in
// the message count from the start of the given text, comments and blank lines included.
bool ParseAcceleratorText(const std::string& text, UINT id, std::vector<ACCEL>& table, std::string* error)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        const size_t space = line.rfind(' ');
        ACCEL accel;
        char* end = nullptr;
        // The last space splits keys from command: "Ctrl+S 200" gives "Ctrl+S" and 200. Zero,
        // trailing characters and values above 65535 are refused, since the command must fit a
        // WORD.
        const unsigned long command = space == std::string::npos ? 0 : std::strtoul(line.c_str() + space + 1, &end, 10);
        if (space == std::string::npos || !end || *end || command == 0 || command > 0xFFFF ||
            !ParseKeys(line.substr(0, space), accel)) {
            if (error)
                *error = "accelerators " + std::to_string(id) + ", line " + std::to_string(number) + ": " + line;
            return false;
        }
        accel.cmd = static_cast<WORD>(command);
        table.push_back(accel);
    }
    return true;
}

bool EnsureShellResources(std::string* error)
{
    // Registered on every call: each main frame takes the program's own texts.
    return RegisterMenu(kFrameMenu, error) && RegisterMenu(kScoreMenu, error) && RegisterAccelerators(error);
}
