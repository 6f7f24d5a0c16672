#include "tests/scenarios/Person.h"

namespace scenario {

namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A menu item as a person reads it: an ampersand shown in the item is no part of its name.
std::string ItemName(std::string text)
{
    std::erase(text, '&');
    return text;
}

std::optional<Control> MenuItem(driver::ScenarioDriver& screen, uint64_t menu, const std::string& name)
{
    for (const Control& c : screen.Children(menu))
        if (c.className == "menu item" && ItemName(c.text) == name)
            return c;
    return std::nullopt;
}

} // namespace

std::optional<TopWindow> Person::Frame()
{
    for (const TopWindow& w : m_screen.TopWindows())
        if (Contains(w.title, "Brevano") && !m_screen.MenuBar(w.id).empty())
            return w;
    return std::nullopt;
}

std::optional<TopWindow> Person::WindowTitled(const std::string& title)
{
    for (const TopWindow& w : m_screen.TopWindows())
        if (Contains(w.title, title))
            return w;
    return std::nullopt;
}

std::optional<TopWindow> Person::WindowOfClass(const std::string& className)
{
    for (const TopWindow& w : m_screen.TopWindows())
        if (w.className == className)
            return w;
    return std::nullopt;
}

std::optional<TopWindow> Person::WaitForWindowTitled(const std::string& title, Bound bound)
{
    std::optional<TopWindow> found;
    m_screen.WaitUntil([&] { return (found = WindowTitled(title)).has_value(); }, bound,
                       "a window titled \"" + title + "\"");
    return found;
}

std::optional<TopWindow> Person::WaitForWindowOfClass(const std::string& className, Bound bound)
{
    std::optional<TopWindow> found;
    m_screen.WaitUntil([&] { return (found = WindowOfClass(className)).has_value(); }, bound,
                       "a window of class " + className);
    return found;
}

bool Person::IsVisible(uint64_t window)
{
    for (const TopWindow& w : m_screen.TopWindows())
        if (w.id == window)
            return true;
    return false;
}

bool Person::WaitUntilGone(uint64_t window, Bound bound)
{
    return m_screen.WaitUntil([&] { return !IsVisible(window); }, bound, "a window to close");
}

std::optional<Control> Person::ChildWithText(uint64_t window, const std::string& text, const std::string& className)
{
    for (const Control& c : m_screen.Children(window))
        if (c.text == text && (className.empty() || c.className == className))
            return c;
    return std::nullopt;
}

std::vector<Control> Person::ChildrenOfClass(uint64_t window, const std::string& className)
{
    std::vector<Control> found;
    for (const Control& c : m_screen.Children(window))
        if (c.className == className)
            found.push_back(c);
    return found;
}

bool Person::ClickChild(uint64_t window, const std::string& text, const std::string& className)
{
    const std::optional<Control> child = ChildWithText(window, text, className);
    if (!child)
        return false;
    m_screen.Click(child->rect.CenterX(), child->rect.CenterY());
    return true;
}

bool Person::ChooseMenu(const std::vector<std::string>& path)
{
    const std::optional<TopWindow> frame = Frame();
    if (!frame || path.empty())
        return false;
    std::optional<Control> top;
    for (const Control& item : m_screen.MenuBar(frame->id))
        if (item.text == path.front())
            top = item;
    if (!top)
        return false;
    m_screen.Click(top->rect.CenterX(), top->rect.CenterY());
    for (size_t i = 1; i < path.size(); ++i) {
        std::optional<Control> item;
        const bool shown = m_screen.WaitUntil(
            [&] {
                for (const TopWindow& w : m_screen.TopWindows())
                    if (w.className == "QMenu")
                        if ((item = MenuItem(m_screen, w.id, path[i])).has_value())
                            return true;
                return false;
            },
            kReaction, "the menu item \"" + path[i] + "\"");
        if (!shown || !item->enabled)
            return false;
        if (i + 1 < path.size())
            m_screen.MoveTo(item->rect.CenterX(), item->rect.CenterY());
        else
            m_screen.Click(item->rect.CenterX(), item->rect.CenterY());
    }
    return true;
}

std::vector<Control> Person::ScoreWindows()
{
    std::vector<Control> windows;
    if (const std::optional<TopWindow> frame = Frame())
        for (const Control& c : m_screen.Children(frame->id))
            if (c.text.rfind("Score", 0) == 0)
                windows.push_back(c);
    return windows;
}

std::vector<Control> Person::PagePanes()
{
    std::vector<Control> panes;
    if (const std::optional<TopWindow> frame = Frame())
        for (const Control& c : m_screen.Children(frame->id))
            // The page panes are the large panes of the score windows; the rulers and the corner are narrow.
            if (c.text == "Pane" && c.rect.Width() > 100 && c.rect.Height() > 100)
                panes.push_back(c);
    return panes;
}

std::vector<int> DarkLineRows(const Picture& picture, int minRun)
{
    std::vector<int> rows;
    const int x0 = picture.width / 2 - minRun / 2;
    if (x0 < 0)
        return rows;
    auto dark = [&](int x, int y) {
        const uint32_t p = picture.At(x, y);
        return ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
    };
    bool previous = false;
    for (int y = 0; y < picture.height; ++y) {
        bool run = true;
        for (int x = x0; x < x0 + minRun && run; ++x)
            run = dark(x, y);
        if (run && !previous)
            rows.push_back(y);
        previous = run;
    }
    return rows;
}

} // namespace scenario
