/*
 * Records what the main frame shows, as a picture and as a text list. SaveSmokeShot takes the
 * picture, then writes the text from DescribeVisibleWindows: the frame's title, the menu titles,
 * the child windows and the status bar's page. A Walk carries the frame and the growing text
 * through the enumeration callback AddWindow.
 */
#include "app/SmokeShot.h"

#include <cstdlib>
#include <fstream>

#include "app/CStatBar.h"
#include "platform/win/Menu.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"
#include "score/CVesDoc.h"

namespace {

// Counts the window itself, so a direct child of the frame gives 1 and is indented by two spaces.
int Depth(HWND frame, HWND hwnd)
{
    int depth = 0;
    for (HWND w = hwnd; w != nullptr && w != frame; w = GetParent(w))
        ++depth;
    return depth;
}

// Hidden windows and those under a hidden parent are not seen.
bool Shown(HWND frame, HWND hwnd)
{
    for (HWND w = hwnd; w != nullptr && w != frame; w = GetParent(w))
        if (!(GetWindowLong(w, GWL_STYLE) & WS_VISIBLE))
            return false;
    return true;
}

struct Walk {
    HWND frame;
    std::string out;
};

BOOL AddWindow(HWND hwnd, LPARAM data)
{
    Walk& walk = *reinterpret_cast<Walk*>(data);
    // A hidden window is skipped with TRUE, since FALSE would end the whole enumeration.
    if (!Shown(walk.frame, hwnd))
        return TRUE;
    char className[64] {};
    GetClassName(hwnd, className, sizeof className);
    std::string text(static_cast<size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
    GetWindowText(hwnd, text.data(), static_cast<int>(text.size()));
    // Drops the terminator's extra byte and any unused tail, which would otherwise land in the
    // list as NULs.
    text.resize(std::char_traits<char>::length(text.c_str()));
    walk.out += std::string(static_cast<size_t>(2 * Depth(walk.frame, hwnd)), ' ') + className + " " +
                std::to_string(GetDlgCtrlID(hwnd)) + " \"" + text + "\"\n";
    return TRUE;
}

} // namespace

std::string SmokeShotPath()
{
    const char* path = std::getenv(kSmokeShotVariable);
    return path != nullptr ? std::string(path) : std::string();
}

std::string DescribeVisibleWindows(HWND frame)
{
    Walk walk { frame, {} };
    char text[256] {};
    GetWindowText(frame, text, sizeof text);
    walk.out = std::string("frame \"") + text + "\"\n";
    if (HMENU menu = GetMenu(frame)) {
        walk.out += "menu";
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char title[64] {};
            GetMenuString(menu, static_cast<UINT>(i), title, sizeof title, MF_BYPOSITION);
            walk.out += std::string(" \"") + title + "\"";
        }
        walk.out += "\n";
    }
    // The enumeration reaches nested children too, so AddWindow needs no recursion; walk outlives
    // the call.
    EnumChildWindows(frame, AddWindow, reinterpret_cast<LPARAM>(&walk));
    // The status bar draws its values itself: say what it shows.
    if (CStatBar* bar = CStatBar::Get(); bar != nullptr && bar->GetDocument() != nullptr)
        walk.out += "status Page: " + std::to_string(bar->GetDocument()->GetCursor().page + 1) + "\n";
    return walk.out;
}

bool SaveSmokeShot(HWND frame, const std::string& pngPath)
{
    // The result is kept rather than returned at once, so the list is written even when the
    // picture fails.
    const bool saved = SaveScreenshot(frame, pngPath.c_str());
    std::ofstream list(pngPath + ".txt");
    list << DescribeVisibleWindows(frame);
    return saved && static_cast<bool>(list);
}
