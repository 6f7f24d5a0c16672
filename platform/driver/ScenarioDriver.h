#pragma once
// The person at the screen, for scenario tests: input goes in through the X server's test extension on a display
// connection of the driver's own (so the window manager gives focus and the toolkit routes it as for a person), and
// what the person looks at is read on the program's GUI thread, from a timer of the driver that fires in every
// event loop (the program's own and native modal dialogs' alike). Only what a person can see can be asked.
//
// Threads: make the driver on the thread that will run the program, before the program makes its application
// object; every other call comes from the person's own thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/driver/ScreenFacts.h"
#include "platform/driver/ScreenGrab.h"
#include "platform/driver/XTestInput.h"

namespace driver {

// Time between two polls, and a bound given as a count of polls.
constexpr int kPollMilliseconds = 10;
struct Bound {
    int polls;
};
constexpr Bound Polls(int count)
{
    return Bound { count };
}
// How long the GUI thread may take to answer one question before it counts as not answering.
constexpr Bound kAnswerBound { 2000 };
// How long a press or a release may take to reach the program before the person goes on anyway (one where none of
// the program's windows is, or over one a modal window blocks, never does).
constexpr Bound kButtonBound { 200 };

class ScenarioDriver {
public:
    ScenarioDriver();
    ~ScenarioDriver();
    ScenarioDriver(const ScenarioDriver&) = delete;
    ScenarioDriver& operator=(const ScenarioDriver&) = delete;

    // Opens the driver's own display connection; false (with the reason in `error`) when there is none or the
    // server lacks the test extension.
    bool OpenInput(std::string* error);

    // Keys: chords by name ("Ctrl+N", "Alt+F", "Return", "Escape", "Ctrl+Shift+E", "F10"), and typed text (UTF-8).
    // A chord or text the keyboard cannot give fails the scenario (false).
    bool Key(const std::string& chord);
    bool Type(const std::string& text);
    // The mouse at screen points; buttons 1 (left), 2 (middle), 3 (right). A press or a release returns once a window
    // of the program was given it (within kButtonBound), as a person's hand lingers between them; a double click
    // once all four of its presses and releases were.
    // Wheel steps: positive away from the person (up), negative towards.
    void MoveTo(int x, int y);
    void Press(int button = 1);
    void Release(int button = 1);
    void Click(int x, int y, int button = 1);
    void DoubleClick(int x, int y);
    void Wheel(int x, int y, int steps);

    // What is on the screen. When the GUI thread does not answer within kAnswerBound the not-answering handler
    // runs (by default: say so on standard error and end the process with a failure).
    bool Answers();
    bool ProgramEnded() const;
    std::vector<TopWindow> TopWindows();
    // Where the window system shows the top-level window `window` now, asked of the window system itself (the
    // program's own record of it may lag behind a move); empty when it has gone.
    std::optional<ScreenRect> WindowSystemPlace(uint64_t window);
    std::vector<Control> Children(uint64_t window);
    std::vector<Control> MenuBar(uint64_t window);
    uint64_t ActiveWindow();
    Picture Grab(const ScreenRect& area);

    // Polls `condition` every kPollMilliseconds, then (after the first few) every four of them, for at most
    // bound.polls times kPollMilliseconds; `what` names what the person waits for,
    // for the report when the program stops answering meanwhile. Polls spent waiting for the GUI thread to answer
    // count against the bound, so a program that answers slowly (busy with itself) cannot stretch a wait.
    bool WaitUntil(const std::function<bool()>& condition, Bound bound, const std::string& what);
    const std::string& WaitingFor() const;
    void SetNotAnsweringHandler(std::function<void(const std::string& waitingFor)> handler);

    static bool SavePng(const Picture& picture, const std::string& path);

    // A glyph of the font file `fontFile` (code point `code`) filled black on white at `pixelSize` pixels to the em,
    // smoothed as a page viewer smooths it and cropped to its ink: what the glyph itself looks like, to compare a
    // picture of the program's output with. Drawn on the GUI thread while the program runs; empty when the file
    // or the glyph cannot be had.
    Picture GlyphPicture(const std::string& fontFile, char32_t code, double pixelSize);

    struct Shared;

private:
    bool Ask(const std::function<void()>& work);
    // Waits until the program's windows were given `count` presses and releases in all (bounded).
    void WaitForButtons(unsigned count);

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<XTestInput> m_input;
    std::unique_ptr<ScreenGrab> m_grab;
    std::string m_waitingFor;
    int m_pollsLeft { 0 }; // of the innermost wait in progress
    std::function<void(const std::string&)> m_notAnswering;
};

} // namespace driver
