#pragma once
// What a person does often, built on the scenario driver: finding the main frame and dialogs by what they show,
// choosing menu items by their names, pressing buttons by their texts. Everything acts through keys and the mouse
// and finds its points from what the driver reports.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/driver/ScenarioDriver.h"

namespace scenario {

using driver::Bound;
using driver::Control;
using driver::Picture;
using driver::Polls;
using driver::ScreenRect;
using driver::TopWindow;

// The first staff a person sees in a page pane, in screen points: its five line rows, and the columns where its
// barlines (dark from the top line to the bottom one) stand, left to right, one per barline.
struct StaffOnScreen {
    std::vector<int> lineRows;
    std::vector<int> barlineColumns;

    int Space() const { return lineRows[1] - lineRows[0]; }
    // The measure before the last one of the staff's system (its left and right barlines); false when the staff
    // shows fewer than three barlines.
    bool MeasureBeforeLast(int* left, int* right) const;
};
// How long a person waits for the program to react to one step: thirty seconds of polls, answers included (the
// sanitizers and a machine loaded by builds slow it).
constexpr Bound kReaction = Polls(3000);
// How long a person looks for something that must not come (a window a command must not open): the keys and clicks
// of the step have reached the program before the look starts, so what the step opens shows within the first few
// of the program's answers; the look is meant to run out, and is paid for in every run.
constexpr Bound kNothingComes = Polls(20);

class Person {
public:
    explicit Person(driver::ScenarioDriver& screen) : m_screen(screen) {}

    driver::ScenarioDriver& Screen() { return m_screen; }

    // The program's main frame (the window with the menu bar titled by the program), once it is shown.
    std::optional<TopWindow> Frame();
    // The frame's menu-bar item named `name` as the bar stands now (it changes as score windows open and close).
    std::optional<Control> MenuBarItem(const std::string& name);
    // The first visible window whose title contains `title` (or whose class is `className` when given).
    std::optional<TopWindow> WindowTitled(const std::string& title);
    std::optional<TopWindow> WindowOfClass(const std::string& className);
    std::optional<TopWindow> WaitForWindowTitled(const std::string& title, Bound bound = kReaction);
    std::optional<TopWindow> WaitForWindowOfClass(const std::string& className, Bound bound = kReaction);
    bool WaitUntilGone(uint64_t window, Bound bound = kReaction);
    // Types `typed` (nothing: the name the file dialog proposes) into the file dialog `dialog` once it has the keys,
    // and presses Return; true once the dialog has gone. The dialog's completer takes a Return for itself when its
    // list comes up late on a busy machine: while the dialog stays and still has the keys, Return is pressed again.
    bool AnswerFileDialog(uint64_t dialog, const std::string& typed);
    // Clicks the button `text` of `window` until the window has gone: a click that reaches a box in the moment it
    // is mapped, before it takes input, is lost on a busy machine, and the person clicks again.
    bool CloseWith(uint64_t window, const std::string& text);
    bool IsVisible(uint64_t window);

    // The first visible child whose text is `text`, mnemonic marks left out (and class `className` when given).
    std::optional<Control> ChildWithText(uint64_t window, const std::string& text, const std::string& className = {});
    std::vector<Control> ChildrenOfClass(uint64_t window, const std::string& className);
    // The visible child with a control id (a dialog's control, a tool bar's button).
    std::optional<Control> ChildWithId(uint64_t window, int id);
    // Clicks the middle of a child found by its text; false when there is none.
    bool ClickChild(uint64_t window, const std::string& text, const std::string& className = {});

    // Clicks through the frame's menus: {"Measures", "Set Meter..."}; items of sub-menus are reached by hovering.
    // An item named with a trailing "*" is the first whose name begins with what comes before it ("Undo*").
    bool ChooseMenu(const std::vector<std::string>& path);
    // Opens the frame's menus along a path of two or more names and leaves its last item shown, not chosen and not
    // pointed at (so it shows as it is); the item, or nothing when a step fails. CloseMenus closes them again.
    std::optional<Control> ShowMenuItem(const std::vector<std::string>& path);
    bool CloseMenus();
    // Clicks an entry of a dropped list (a combo box's) by its text; false when no list shows it.
    bool ChooseListEntry(const std::string& text);
    // Replaces the text of an edit field of `window`: a click into it, its old text erased with the keys, the new
    // one typed, until the field shows it (at most three tries).
    bool TypeInto(uint64_t window, const Control& field, const std::string& text);

    // The score windows inside the frame (MDI children whose text begins with "Score").
    std::vector<Control> ScoreWindows();
    // The controls inside the frame's child window whose caption begins with `caption` (that window itself in
    // `window`); empty, and `window` unset, while the frame or that window does not show.
    std::vector<Control> InsideFrameWindow(const std::string& caption, std::optional<Control>* window);
    // Clicks the caption of the first score window inside the frame, as a person gives the keys back to the frame
    // after using a floating palette or tool window; false when no score window shows.
    bool ClickScoreCaption();
    // The page panes of the frame's score windows.
    std::vector<Control> PagePanes();
    // With the first score's page shown, opens a MIDI file through File > Open, accepts its Import File dialog as
    // it comes, and answers the imported score's page pane once it shows; nothing when a step fails.
    std::optional<Control> ImportMidiFile(const std::filesystem::path& file);
    // Waits until a page pane shows its first staff with at least three barlines (the page is drawn).
    std::optional<StaffOnScreen> WaitForFirstStaff(const Control& pane);

    // Clicks a button of the frame's tool bars (a tool's command id) once it is enabled: the tools follow a newly
    // active score on the program's next idle pass, and a click on a grey button is lost. Then waits until the
    // button shows pressed. False when it never is enabled or never shows pressed.
    bool ClickToolButton(int id);
    // With the notes tool of the main tool bar, clicks `count` notes onto the middle line of the first staff's
    // measure before the last, and waits for the frame title's modified mark; false when a step fails.
    bool EnterNotesOnMiddleLine(const Control& pane, int count);
    // A rubber band drawn from one screen point to another with the button held, as a person draws it: the pointer
    // rested at the start first, the button let go once the band's outline shows. False when it never showed.
    bool DragRubberBand(int fromX, int fromY, int toX, int toY);
    // Holds the mouse at a screen point until a list or grid pops up, stands in one place and shows its entries,
    // then goes to one of its `count` entries (they go down `columns` columns, filled column by column) and releases
    // there once that entry has lit up. The pointer comes to the entry in two moves, as a hand does; a list may see
    // them as one on a busy machine, and must light the entry under the pointer either way. The entry is not the
    // list's current one (that one is lit from the start). A list known to open with its left edge at `opensAt` is
    // taken only there (a window may show for a moment before it moves to its place). False when no list comes,
    // the entry does not light or the list does not go.
    bool ChooseFromGridPopup(int x, int y, int count, int columns, int entry, int opensAt = -1);
    // File > Save As accepted as proposed, or under `name` typed into the dialog. The file it made (one not in the
    // current folder before), once it is there; empty when none came.
    std::filesystem::path SaveAs(const std::string& name = {});

    Picture Look(const ScreenRect& area) { return m_screen.Grab(area); }
    // Waits until the area has stopped changing (three looks in a row alike): a window just closed over it is
    // repainted by the program only when the window system says so, a little later. False when it never settles;
    // `settled` gets the last look either way.
    bool WaitUntilSettled(const ScreenRect& area, Picture* settled = nullptr);
    Picture LookSettled(const ScreenRect& area)
    {
        Picture settled;
        WaitUntilSettled(area, &settled);
        return settled;
    }
    // The frame's pixels, kept as a PNG picture beside the test program.
    bool SaveFrameShot(const std::string& fileName);
    // The caption bar of a window inside the frame, as seen on the screen: its row (the widest row of caption colour
    // at or above the window's top) and that row's rightmost caption pixel, where the close box lies. None when no
    // row of caption colour spans half the window.
    std::optional<std::pair<int, int>> CaptionBarOf(const ScreenRect& window);
    // Says on the error stream which windows show and keeps a picture of the screen, the first time a step the
    // person could not take is reported in this run.
    void ReportScreen(const std::string& why);

private:
    // Beyond the distance within which two clicks make a double click.
    static constexpr int kBarClickShift = 4;
    // Opens the menus along the path; its last item as shown (the menu bar's item for a path of one name).
    std::optional<Control> OpenMenuTo(const std::vector<std::string>& path);

    driver::ScenarioDriver& m_screen;
    int m_barClickShift { 0 }; // where the last click on the menu bar landed, from its item's middle
    bool m_reported { false }; // the screen was reported once already
};

// The rows, from the top, in which a horizontal dark run of at least `minRun` pixels crosses the middle of a
// picture: the staff lines a person sees.
std::vector<int> DarkLineRows(const Picture& picture, int minRun);

// Holds a tool bar button until its palette pops up under it, then releases the press over one of its cells
// (cells go down the columns); false when no pop-up came or it stayed.
bool ChooseFromToolPopup(Person& person, const Control& button, int columns, int rows, int cell);

// Whether a menu item's picture shows its tick (dark pixels left of its text).
bool TickShown(const Picture& item);

std::optional<StaffOnScreen> FirstStaff(const Picture& page, const ScreenRect& where);
// The insertion cursor is a thin upright line that blinks and stays where a tool last clicked, also after Undo:
// two pictures are alike when they differ at most in two such lines (the cursor's old and new place), each at most
// two pixels wide and no taller than `tallest`.
bool AlikeButForTheCursor(const Picture& a, const Picture& b, int tallest = 80);

// How much lighter a button's bottom edge is than its top edge: above 0 for a button drawn sunk (pressed), below 0
// for a raised one, 0 for one not drawn yet.
long SunkenEdges(const Picture& button);
bool ShowsPressed(const Picture& button);
bool ShowsRaised(const Picture& button);

} // namespace scenario
