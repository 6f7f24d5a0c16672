#pragma once
// What a person does often, built on the scenario driver: finding the main frame and dialogs by what they show,
// choosing menu items by their names, pressing buttons by their texts. Everything acts through keys and the mouse
// and finds its points from what the driver reports.

#include <optional>
#include <string>
#include <vector>

#include "platform/driver/ScenarioDriver.h"

namespace scenario {

using driver::Bound;
using driver::Control;
using driver::Picture;
using driver::Polls;
using driver::ScreenRect;
using driver::TopWindow;

// How long a person waits for the program to react to one step: ten seconds of polls (the sanitizers slow it).
constexpr Bound kReaction = Polls(1000);

class Person {
public:
    explicit Person(driver::ScenarioDriver& screen) : m_screen(screen) {}

    driver::ScenarioDriver& Screen() { return m_screen; }

    // The program's main frame (the window with the menu bar titled by the program), once it is shown.
    std::optional<TopWindow> Frame();
    // The first visible window whose title contains `title` (or whose class is `className` when given).
    std::optional<TopWindow> WindowTitled(const std::string& title);
    std::optional<TopWindow> WindowOfClass(const std::string& className);
    std::optional<TopWindow> WaitForWindowTitled(const std::string& title, Bound bound = kReaction);
    std::optional<TopWindow> WaitForWindowOfClass(const std::string& className, Bound bound = kReaction);
    bool WaitUntilGone(uint64_t window, Bound bound = kReaction);
    bool IsVisible(uint64_t window);

    // The first visible child whose text is `text` (and class `className` when given).
    std::optional<Control> ChildWithText(uint64_t window, const std::string& text, const std::string& className = {});
    std::vector<Control> ChildrenOfClass(uint64_t window, const std::string& className);
    // Clicks the middle of a child found by its text; false when there is none.
    bool ClickChild(uint64_t window, const std::string& text, const std::string& className = {});

    // Clicks through the frame's menus: {"Measures", "Set Meter..."}; items of sub-menus are reached by hovering.
    bool ChooseMenu(const std::vector<std::string>& path);

    // The score windows inside the frame (MDI children whose text begins with "Score").
    std::vector<Control> ScoreWindows();
    // The page panes of the frame's score windows.
    std::vector<Control> PagePanes();

    Picture Look(const ScreenRect& area) { return m_screen.Grab(area); }

private:
    driver::ScenarioDriver& m_screen;
};

// The rows, from the top, in which a horizontal dark run of at least `minRun` pixels crosses the middle of a
// picture: the staff lines a person sees.
std::vector<int> DarkLineRows(const Picture& picture, int minRun);

} // namespace scenario
