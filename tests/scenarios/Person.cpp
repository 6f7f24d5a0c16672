#include "tests/scenarios/Person.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"

namespace fs = std::filesystem;

namespace scenario {

namespace {

// The notes tool's button on the main tool bar (its control id is the tool's).
constexpr int kNotesToolButton = 903;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A menu item as a person reads it: an ampersand shown in the item is no part of its name.
std::string ItemNameOf(std::string text)
{
    std::erase(text, '&');
    return text;
}

// An item name as a scenario gives it: exact, or a beginning followed by "*".
bool NameMatches(const std::string& shown, const std::string& name)
{
    if (!name.empty() && name.back() == '*')
        return shown.rfind(name.substr(0, name.size() - 1), 0) == 0;
    return shown == name;
}

std::optional<Control> MenuItem(driver::ScenarioDriver& screen, uint64_t menu, const std::string& name)
{
    for (const Control& c : screen.Children(menu))
        if (c.className == "menu item" && NameMatches(ItemNameOf(c.text), name))
            return c;
    return std::nullopt;
}

} // namespace

bool ChooseFromToolPopup(Person& person, const Control& button, int columns, int rows, int cell)
{
    driver::ScenarioDriver& screen = person.Screen();
    std::vector<uint64_t> before;
    for (const TopWindow& window : screen.TopWindows())
        before.push_back(window.id);
    screen.MoveTo(button.rect.CenterX(), button.rect.CenterY());
    screen.Press();
    std::optional<TopWindow> popup;
    const bool shown = screen.WaitUntil(
        [&] {
            for (const TopWindow& window : screen.TopWindows())
                // The grid opens at the button's lower left corner (a tip would stand beside the pointer).
                if (std::find(before.begin(), before.end(), window.id) == before.end() && !window.rect.Empty() &&
                    std::abs(window.rect.left - button.rect.left) <= 2 &&
                    std::abs(window.rect.top - button.rect.bottom) <= 2 && person.IsVisible(window.id))
                    popup = window;
            return popup.has_value();
        },
        kReaction, "the tool's palette to pop up");
    if (!shown) {
        screen.Release();
        return false;
    }
    const int width = popup->rect.Width() / columns;
    const int height = popup->rect.Height() / rows;
    // The cell lights up under the pointer before the press ends over it (a cell already lit stays as it is).
    const Picture unlit = person.Look(popup->rect);
    screen.MoveTo(popup->rect.left + (cell / rows) * width + width / 2,
                  popup->rect.top + (cell % rows) * height + height / 2);
    screen.WaitUntil([&] { return person.Look(popup->rect) != unlit; }, Polls(300), "the cell to light up");
    screen.Release();
    return person.WaitUntilGone(popup->id);
}

std::optional<TopWindow> Person::Frame()
{
    for (const TopWindow& w : m_screen.TopWindows())
        if (Contains(w.title, "Brevano") && !m_screen.MenuBar(w.id).empty())
            return w;
    return std::nullopt;
}

std::optional<Control> Person::MenuBarItem(const std::string& name)
{
    const std::optional<TopWindow> frame = Frame();
    std::optional<Control> found;
    if (frame)
        for (const Control& item : m_screen.MenuBar(frame->id))
            if (item.text == name)
                found = item;
    return found;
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

bool Person::AnswerFileDialog(uint64_t dialog, const std::string& typed)
{
    if (!m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == dialog; }, kReaction,
                            "the file dialog to take the keys") ||
        (!typed.empty() && !m_screen.Type(typed)))
        return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!m_screen.Key("Return"))
            return false;
        if (m_screen.WaitUntil([&] { return !IsVisible(dialog) || m_screen.ActiveWindow() != dialog; }, Polls(300),
                               "the file dialog to take its Return"))
            break;
    }
    // A question the dialog asks (a file to replace) has the keys now: it is the caller's to answer.
    return WaitUntilGone(dialog);
}

std::optional<Control> Person::ChildWithText(uint64_t window, const std::string& text, const std::string& className)
{
    for (const Control& c : m_screen.Children(window))
        if ((c.text == text || ItemNameOf(c.text) == text) && (className.empty() || c.className == className))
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

std::optional<Control> Person::ChildWithId(uint64_t window, int id)
{
    for (const Control& c : m_screen.Children(window))
        if (c.id == id)
            return c;
    return std::nullopt;
}

bool Person::ClickChild(uint64_t window, const std::string& text, const std::string& className)
{
    std::optional<Control> child = ChildWithText(window, text, className);
    if (!child)
        return false;
    // A window just shown may still be placed by the window manager (a box centred on its owner): the person aims
    // once the button stands still, seen at the same place twice in a row.
    int still = 0;
    m_screen.WaitUntil(
        [&] {
            const std::optional<Control> now = ChildWithText(window, text, className);
            if (!now)
                return true;
            const bool same = now->rect.left == child->rect.left && now->rect.top == child->rect.top &&
                              now->rect.right == child->rect.right && now->rect.bottom == child->rect.bottom;
            still = same ? still + 1 : 0;
            child = now;
            return still >= 2;
        },
        Polls(300), "the button to stand still");
    m_screen.Click(child->rect.CenterX(), child->rect.CenterY());
    return true;
}

bool Person::CloseWith(uint64_t window, const std::string& text)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!IsVisible(window))
            return true;
        if (!ClickChild(window, text))
            return false;
        if (WaitUntilGone(window, attempt < 2 ? Polls(300) : kReaction))
            return true;
    }
    return false;
}

std::optional<Control> Person::ImportMidiFile(const std::filesystem::path& file)
{
    std::vector<Control> panes;
    if (!m_screen.WaitUntil([&] { return (panes = PagePanes()).size() == 1; }, kReaction, "the first score's page"))
        return std::nullopt;
    const ScreenRect firstPane = panes.front().rect;
    if (!ChooseMenu({ "File", "Open..." }))
        return std::nullopt;
    const std::optional<TopWindow> open = WaitForWindowOfClass("QFileDialog");
    if (!open || !AnswerFileDialog(open->id, file.string()))
        return std::nullopt;
    const std::optional<TopWindow> import = WaitForWindowTitled("Import File");
    if (!import || !ClickChild(import->id, "OK") || !WaitUntilGone(import->id) ||
        !m_screen.WaitUntil([&] { return ScoreWindows().size() == 2; }, kReaction, "the imported score's window"))
        return std::nullopt;
    std::optional<Control> page;
    m_screen.WaitUntil(
        [&] {
            page.reset();
            for (const Control& pane : PagePanes())
                if (pane.rect.left != firstPane.left || pane.rect.top != firstPane.top)
                    page = pane;
            return page.has_value();
        },
        kReaction, "the imported score's page");
    return page;
}

bool Person::ChooseMenu(const std::vector<std::string>& path)
{
    const std::optional<Control> item = OpenMenuTo(path);
    if (!item || !item->enabled)
        return false;
    if (path.size() > 1)
        m_screen.Click(item->rect.CenterX(), item->rect.CenterY());
    return true;
}

std::optional<Control> Person::ShowMenuItem(const std::vector<std::string>& path)
{
    if (path.size() < 2)
        return std::nullopt;
    return OpenMenuTo(path);
}

bool Person::CloseMenus()
{
    auto openMenus = [&] {
        size_t open = 0;
        for (const TopWindow& w : m_screen.TopWindows())
            open += w.className == "QMenu" ? 1 : 0;
        return open;
    };
    // Escape closes one level of open menus at a time: each is watched until one fewer shows.
    for (int i = 0; i < 4 && openMenus() > 0; ++i) {
        const size_t open = openMenus();
        m_screen.Key("Escape");
        m_screen.WaitUntil([&] { return openMenus() < open; }, Polls(50), "a menu to close");
    }
    return openMenus() == 0;
}

std::optional<Control> Person::OpenMenuTo(const std::vector<std::string>& path)
{
    if (!Frame() || path.empty())
        return std::nullopt;
    // The bar's item as it stands now: the bar changes when a score window opens or closes, and a place read
    // before that would open another menu.
    auto barItem = [&] { return MenuBarItem(path.front()); };
    std::optional<Control> top = barItem();
    if (!top)
        return std::nullopt;
    auto menuShown = [&] {
        for (const TopWindow& w : m_screen.TopWindows())
            if (w.className == "QMenu")
                return true;
        return false;
    };
    auto itemShown = [&](const std::string& name, std::optional<Control>* item) {
        for (const TopWindow& w : m_screen.TopWindows())
            if (w.className == "QMenu")
                if ((*item = MenuItem(m_screen, w.id, name)).has_value())
                    return true;
        return false;
    };
    // A person's clicks seldom land on the same pixel: two quick ones there would be a double click, which opens
    // no menu.
    auto clickBar = [&] {
        m_barClickShift = m_barClickShift > 0 ? -kBarClickShift : kBarClickShift;
        m_screen.Click(top->rect.CenterX() + m_barClickShift, top->rect.CenterY());
    };
    // A menu that opened without the item sought is another menu than the one meant (the bar changed under the
    // click): the person closes it and opens the menu again from the bar as it now stands.
    std::optional<Control> item;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A menu still closing after an earlier choice would take the click on the bar as the click that closes it.
        if (!m_screen.WaitUntil([&] { return !menuShown(); }, kReaction, "the last menu to close"))
            return std::nullopt;
        if (!(top = barItem()))
            return std::nullopt;
        // A click that only gave the frame back its activation (a dialog or window just closed or opened) opens
        // nothing: a person clicks once more. A menu slow to open may be closed again by that click, so the person
        // goes on until it shows.
        bool opened = false;
        for (int click = 0; click < 4 && !opened; ++click) {
            clickBar();
            opened = m_screen.WaitUntil(menuShown, Polls(kReaction.polls / 4), "the menu to open");
        }
        if (!opened) {
            ReportScreen("the menu " + path.front() + " did not open");
            return std::nullopt;
        }
        if (path.size() == 1)
            return top;
        if (m_screen.WaitUntil([&] { return itemShown(path[1], &item); }, Polls(kReaction.polls / 3),
                               "the menu item \"" + path[1] + "\""))
            break;
        ReportScreen("the menu " + path.front() + " opened without \"" + path[1] + "\"");
        CloseMenus();
    }
    if (!item)
        return std::nullopt;
    for (size_t i = 1; i < path.size(); ++i) {
        if (i > 1 && !m_screen.WaitUntil([&] { return itemShown(path[i], &item); }, kReaction,
                                         "the menu item \"" + path[i] + "\""))
            return std::nullopt;
        if (i + 1 == path.size())
            return item;
        if (!item->enabled)
            return std::nullopt;
        m_screen.MoveTo(item->rect.CenterX(), item->rect.CenterY());
    }
    return top;
}

bool Person::ChooseListEntry(const std::string& text)
{
    std::optional<Control> entry;
    const bool shown = m_screen.WaitUntil(
        [&] {
            for (const TopWindow& w : m_screen.TopWindows())
                for (const Control& c : m_screen.Children(w.id))
                    if (c.className == "list item" && c.text == text)
                        return (entry = c).has_value();
            return false;
        },
        kReaction, "the list entry \"" + text + "\"");
    if (!shown || !entry->enabled)
        return false;
    m_screen.Click(entry->rect.CenterX(), entry->rect.CenterY());
    return true;
}

bool Person::TypeInto(uint64_t window, const Control& field, const std::string& text)
{
    // Keys sent are taken in order once the program gets the processor: on two busy cores that took more than three
    // seconds (seen), so a field is given ten before the person starts the field over.
    constexpr Bound kKeysOnTheirWay = Polls(1000);
    // A person waits for the window to take the keys, types, and looks: keys that reached another window before
    // the window manager gave this one the focus are typed again.
    if (!m_screen.WaitUntil([&] { return m_screen.ActiveWindow() == window; }, kReaction, "the window to take the keys"))
        return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_screen.Click(field.rect.CenterX(), field.rect.CenterY());
        // The caret in the field before any key: on a busy machine keys typed behind a click not yet handled
        // went to the field that had the focus before and emptied it.
        if (!m_screen.WaitUntil(
                [&] {
                    const std::optional<Control> clicked = ChildWithId(window, field.id);
                    return clicked && clicked->focused;
                },
                Polls(300), "the clicked field to take the keys"))
            continue;
        // The line selected from its end to its start and taken away at once: the text the field reports may be
        // shorter than what it holds (an editable list box's line, still being filled), so no count of keys is
        // sure to empty it. The few keys after take the lines above in a field of several lines.
        if (!m_screen.Key("End") || !m_screen.Key("Shift+Home") || !m_screen.Key("BackSpace"))
            return false;
        const std::optional<Control> now = ChildWithId(window, field.id);
        const size_t shown = now ? now->text.size() : field.text.size();
        for (size_t i = 0; i < shown + 4; ++i)
            if (!m_screen.Key("BackSpace"))
                return false;
        // Seen empty first: the old text may equal the new one, and the keys are still on their way.
        if (!m_screen.WaitUntil(
                [&] {
                    const std::optional<Control> emptied = ChildWithId(window, field.id);
                    return emptied && emptied->text.empty();
                },
                kKeysOnTheirWay, "the field to be emptied"))
            continue;
        if (!m_screen.Type(text))
            return false;
        if (m_screen.WaitUntil(
                [&] {
                    const std::optional<Control> typed = ChildWithId(window, field.id);
                    return typed && typed->text == text;
                },
                kKeysOnTheirWay, "the typed text to show in its field"))
            return true;
    }
    return false;
}

bool Person::ClickToolButton(int id)
{
    const std::optional<TopWindow> frame = Frame();
    if (!frame)
        return false;
    std::optional<Control> button;
    if (!m_screen.WaitUntil(
            [&] {
                button = ChildWithId(frame->id, id);
                return button && button->enabled;
            },
            kReaction, "the tool bar's button " + std::to_string(id) + " to be enabled"))
        return false;
    m_screen.Click(button->rect.CenterX(), button->rect.CenterY());
    // A person sees the tool chosen before using it: a click on the page that came first would use the old tool.
    return m_screen.WaitUntil([&] { return ShowsPressed(Look(button->rect)); }, kReaction,
                              "the tool bar's button " + std::to_string(id) + " to show pressed");
}

bool Person::EnterNotesOnMiddleLine(const Control& pane, int count)
{
    if (!ClickToolButton(kNotesToolButton))
        return false;
    const std::optional<StaffOnScreen> staff = WaitForFirstStaff(pane);
    int left = 0;
    int right = 0;
    if (!staff || !staff->MeasureBeforeLast(&left, &right))
        return false;
    // One note at a time, as a person enters them: each click is followed until its note shows on the page.
    for (int i = 1; i <= count; ++i) {
        const Picture before = Look(pane.rect);
        m_screen.Click(left + (right - left) * i / (count + 1), staff->lineRows[2]);
        if (!m_screen.WaitUntil([&] { return Look(pane.rect) != before; }, kReaction, "the entered note on the page"))
            return false;
    }
    return m_screen.WaitUntil([&] { return Frame() && Frame()->title.find('*') != std::string::npos; }, kReaction,
                              "the score to show it was changed");
}

namespace {
// Dark pixels in a picture: the ink of text and images.
int DarkPixels(const Picture& picture)
{
    return static_cast<int>(std::count_if(picture.pixels.begin(), picture.pixels.end(), [](uint32_t p) {
        return ((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96;
    }));
}
} // namespace

bool Person::ChooseFromGridPopup(int x, int y, int count, int columns, int entry, int opensAt)
{
    std::vector<uint64_t> before;
    for (const TopWindow& window : m_screen.TopWindows())
        before.push_back(window.id);
    m_screen.MoveTo(x, y);
    m_screen.Press();
    std::optional<TopWindow> list;
    std::optional<TopWindow> last;
    Picture lastLook;
    const bool shown = m_screen.WaitUntil(
        [&] {
            std::optional<TopWindow> seen;
            for (const TopWindow& window : m_screen.TopWindows())
                if (std::find(before.begin(), before.end(), window.id) == before.end() && !window.rect.Empty() &&
                    (opensAt < 0 || std::abs(window.rect.left - opensAt) <= 3) && IsVisible(window.id))
                    seen = window;
            // In one place and drawn: the same entries at two looks in a row, so that a change later is a lighting.
            const Picture look = seen ? Look(seen->rect) : Picture {};
            const bool settled = seen && last && seen->id == last->id && seen->rect.left == last->rect.left &&
                                 seen->rect.top == last->rect.top && seen->rect.right == last->rect.right &&
                                 seen->rect.bottom == last->rect.bottom && DarkPixels(look) > 10 && look == lastLook;
            last = seen;
            lastLook = look;
            if (settled)
                list = seen;
            return settled;
        },
        kReaction, "the pop-up drawn in its place");
    if (!shown) {
        m_screen.Release();
        return false;
    }
    const int rows = (count + columns - 1) / columns;
    const int height = list->rect.Height() / rows;
    const int width = list->rect.Width() / columns;
    const int entryX = list->rect.left + (entry / rows) * width + width / 2;
    const int entryY = list->rect.top + (entry % rows) * height + height / 2;
    // The middle of the entry, where its lighting shows whatever its text; the list stands drawn and still now.
    const ScreenRect middle { entryX - 3, entryY - 2, entryX + 3, entryY + 2 };
    const Picture unlit = Look(middle);
    m_screen.MoveTo(entryX - 4, entryY);
    m_screen.MoveTo(entryX, entryY);
    const bool lit = m_screen.WaitUntil([&] { return Look(middle) != unlit; }, kReaction, "the entry to light up");
    m_screen.Release();
    return WaitUntilGone(list->id) && lit;
}

bool Person::DragRubberBand(int fromX, int fromY, int toX, int toY)
{
    // The page learns what lies under the pointer on its idle pass: a band starts only where it found nothing.
    m_screen.MoveTo(fromX, fromY);
    m_screen.WaitUntil([] { return false; }, Polls(30), "the pointer to rest at the band's start");
    const ScreenRect topEdge { std::min(fromX, toX) + 2, fromY - 1, std::max(fromX, toX) - 2, fromY + 2 };
    const Picture before = Look(topEdge);
    m_screen.Press();
    for (int step = 1; step <= 4; ++step)
        m_screen.MoveTo(fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4);
    // The program follows the band only while the button is held: it is let go once the outline shows.
    const bool shown = m_screen.WaitUntil([&] { return Look(topEdge) != before; }, kReaction, "the band's outline");
    m_screen.Release();
    return shown;
}

fs::path Person::SaveAs(const std::string& name)
{
    const std::vector<fs::path> before = ScoreFilesIn(fs::current_path());
    if (!ChooseMenu({ "File", "Save As..." }))
        return {};
    const std::optional<TopWindow> dialog = WaitForWindowOfClass("QFileDialog");
    // The proposed name is selected in the name field: typing replaces it.
    if (!dialog || !AnswerFileDialog(dialog->id, name))
        return {};
    fs::path saved;
    m_screen.WaitUntil(
        [&] {
            std::error_code error;
            for (const fs::path& file : ScoreFilesIn(fs::current_path()))
                if (std::find(before.begin(), before.end(), file) == before.end() && fs::file_size(file, error) > 0)
                    saved = file;
            return !saved.empty();
        },
        kReaction, "the saved file");
    // Keys typed before the window system gives a window the focus back from the closed dialog go nowhere.
    m_screen.WaitUntil(
        [&] {
            const uint64_t active = m_screen.ActiveWindow();
            return active != 0 && active != dialog->id;
        },
        kReaction, "a window to take the keys after the save dialog");
    return saved;
}

bool Person::WaitUntilSettled(const ScreenRect& area, Picture* settled)
{
    Picture last = Look(area);
    int alike = 1;
    const bool still = m_screen.WaitUntil(
        [&] {
            Picture now = Look(area);
            alike = now == last ? alike + 1 : 1;
            last = std::move(now);
            return alike >= 3;
        },
        kReaction, "the picture to settle");
    if (settled)
        *settled = std::move(last);
    return still;
}

void Person::ReportScreen(const std::string& why)
{
    // Once a run: what follows a first failure mostly repeats it.
    if (m_reported)
        return;
    m_reported = true;
    std::string said = "The screen when " + why + " (active window " + std::to_string(m_screen.ActiveWindow()) + "):\n";
    ScreenRect all { 0, 0, 0, 0 };
    for (const TopWindow& w : m_screen.TopWindows()) {
        said += "  " + std::to_string(w.id) + " " + w.className + " \"" + w.title + "\" " +
                std::to_string(w.rect.left) + "," + std::to_string(w.rect.top) + " " + std::to_string(w.rect.Width()) +
                "x" + std::to_string(w.rect.Height()) + (w.active ? " active" : "") + "\n";
        all.right = std::max(all.right, w.rect.right);
        all.bottom = std::max(all.bottom, w.rect.bottom);
    }
    std::fputs(said.c_str(), stderr);
    if (all.right > 0 && all.bottom > 0)
        driver::ScenarioDriver::SavePng(Look(all), (PictureFolder() / "scenario-gave-up.png").string());
}

std::optional<std::pair<int, int>> Person::CaptionBarOf(const ScreenRect& window)
{
    // The active caption's deep blue.
    const auto isCaption = [](uint32_t p) {
        return ((p >> 16) & 0xFF) < 40 && ((p >> 8) & 0xFF) < 40 && (p & 0xFF) > 100;
    };
    const ScreenRect area { window.left, std::max(0, window.top - 40), window.right, window.top + 40 };
    const Picture picture = Look(area);
    int bestRow = -1, bestRun = 0, bestRight = 0;
    for (int y = 0; y < picture.height; ++y) {
        int run = 0, right = 0;
        for (int x = 0; x < picture.width; ++x)
            if (isCaption(picture.At(x, y))) {
                ++run;
                right = x;
            }
        if (run > bestRun) {
            bestRun = run;
            bestRow = y;
            bestRight = right;
        }
    }
    if (bestRun < window.Width() / 2)
        return std::nullopt;
    return std::make_pair(area.top + bestRow, area.left + bestRight);
}

bool Person::SaveFrameShot(const std::string& fileName)
{
    const std::optional<TopWindow> frame = Frame();
    return frame && driver::ScenarioDriver::SavePng(Look(frame->rect), (PictureFolder() / fileName).string());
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

std::vector<Control> Person::InsideFrameWindow(const std::string& caption, std::optional<Control>* window)
{
    window->reset();
    std::vector<Control> inside;
    const std::optional<TopWindow> frame = Frame();
    if (!frame)
        return inside;
    const std::vector<Control> children = m_screen.Children(frame->id);
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].text.rfind(caption, 0) != 0)
            continue;
        *window = children[i];
        inside.clear();
        for (size_t j = i + 1; j < children.size() && children[j].depth > children[i].depth; ++j)
            inside.push_back(children[j]);
    }
    return inside;
}

bool Person::ClickScoreCaption()
{
    const std::vector<Control> scores = ScoreWindows();
    if (scores.empty())
        return false;
    // Right of the window's menu box, on the caption's text row.
    m_screen.Click(scores.front().rect.left + 60, scores.front().rect.top + 6);
    return true;
}

std::optional<StaffOnScreen> Person::WaitForFirstStaff(const Control& pane)
{
    std::optional<StaffOnScreen> staff;
    int left = 0;
    int right = 0;
    m_screen.WaitUntil(
        [&] {
            staff = FirstStaff(Look(pane.rect), pane.rect);
            return staff && staff->MeasureBeforeLast(&left, &right);
        },
        kReaction, "the first staff on the page");
    return staff;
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

namespace {

bool Dark(const Picture& picture, int x, int y)
{
    const uint32_t p = picture.At(x, y);
    return ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
}

} // namespace

bool TickShown(const Picture& item)
{
    // The tick stands left of the item's text, in the first 20 pixels of its row.
    int dark = 0;
    for (int y = 0; y < item.height; ++y)
        for (int x = 0; x < std::min(item.width, 20); ++x)
            dark += Dark(item, x, y) ? 1 : 0;
    return dark >= 6;
}

std::vector<int> DarkLineRows(const Picture& picture, int minRun)
{
    std::vector<int> rows;
    const int x0 = picture.width / 2 - minRun / 2;
    if (x0 < 0)
        return rows;
    auto dark = [&](int x, int y) { return Dark(picture, x, y); };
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

bool StaffOnScreen::MeasureBeforeLast(int* left, int* right) const
{
    const size_t n = barlineColumns.size();
    if (n < 3)
        return false;
    *left = barlineColumns[n - 3];
    *right = barlineColumns[n - 2];
    return true;
}

bool AlikeButForTheCursor(const Picture& a, const Picture& b, int tallest)
{
    if (a.width != b.width || a.height != b.height)
        return false;
    int runs = 0;
    int runWidth = 0;
    for (int x = 0; x < a.width; ++x) {
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < a.height; ++y)
            if (a.At(x, y) != b.At(x, y)) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        if (top < 0) {
            runWidth = 0;
            continue;
        }
        if (bottom - top + 1 > tallest)
            return false;
        if (runWidth++ == 0)
            ++runs;
        if (runWidth > 2 || runs > 2)
            return false;
    }
    return true;
}

std::optional<StaffOnScreen> FirstStaff(const Picture& page, const ScreenRect& where)
{
    const std::vector<int> rows = DarkLineRows(page, 40);
    if (rows.size() < 5 || page.width != where.Width() || page.height != where.Height())
        return std::nullopt;
    StaffOnScreen staff;
    for (int i = 0; i < 5; ++i)
        staff.lineRows.push_back(where.top + rows[static_cast<size_t>(i)]);
    bool previous = false;
    for (int x = 0; x < page.width; ++x) {
        bool across = true;
        for (int y = rows[0]; y <= rows[4] && across; ++y)
            across = Dark(page, x, y);
        // A barline a few pixels wide is one barline.
        if (across && !previous)
            staff.barlineColumns.push_back(where.left + x);
        previous = across;
    }
    return staff;
}

// How much lighter a button's bottom edge is than its top edge: a pressed button is drawn sunk, its top edge dark
// and its bottom edge light (above 0), a raised one the other way round (below 0); a button not drawn yet shows no
// edges (0). The edges are read over the middle half of the button's width.
long SunkenEdges(const Picture& button)
{
    if (button.width < 8 || button.height < 8)
        return 0;
    auto brightness = [&](int y) {
        long sum = 0;
        for (int x = button.width / 4; x < button.width * 3 / 4; ++x) {
            const uint32_t p = button.At(x, y);
            sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        }
        return sum;
    };
    long top = 0;
    long bottom = 0;
    for (int i = 0; i < 3; ++i) {
        top += brightness(i);
        bottom += brightness(button.height - 1 - i);
    }
    return bottom - top;
}

bool ShowsPressed(const Picture& button)
{
    return SunkenEdges(button) > 0;
}

bool ShowsRaised(const Picture& button)
{
    return SunkenEdges(button) < 0;
}

} // namespace scenario
