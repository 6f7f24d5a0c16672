// The number editor: dragging with its acceleration and waits (on the virtual clock), typing digits, points,
// signs and pitch names, what it shows, and the one active entry of the program.
#include "tests/app/AppTestSupport.h"

#include <string>
#include <vector>

#include "edit/CNumeric.h"
#include "edit/CNumericPane.h"
#include "foundation/Ticks.h"
#include "items/PitchSpelling.h"
#include "score/CPreferences.h"

using namespace apptest;

namespace {

// Records every value change and the 60-per-second clock at it.
class RecordingNumeric : public CNumeric {
public:
    std::vector<int> values;
    std::vector<DWORD> times;
    // The base class runs first and the stored value is recorded, not the one passed in, so the
    // effect of limits and rounding shows in the list.
    void SetValue(int16_t value) override
    {
        CNumeric::SetValue(value);
        values.push_back(m_value);
        times.push_back(GetTicks60());
    }
};

class NumericTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The editor may depend on preferences, so they are reset to keep one test's settings from
        // reaching the next.
        GetPreferences().SetDefaults();
        m_window = MakeTop(100, 100, 200, 120);
    }
    // The active entry can still point at an editor that was a local of the finished test, so the
    // pointer is cleared before the rest of the teardown runs.
    void TearDown() override
    {
        g_activeNumeric = nullptr;
        AppTest::TearDown();
    }

    // Presses at the middle of the window, moves dy from there at each poll (the editor puts the pointer back),
    // releases and drags the editor. Answers the waits after each change, in ticks.
    std::vector<int> Drag(RecordingNumeric& numeric, const std::vector<int>& moves)
    {
        ScriptedInput().MoveTo(m_window, 50, 50).Press();
        // Two steps play the move and the press, and the pump delivers them, so the button is
        // already down when tracking starts. The moves queued below are left for the editor's own
        // polls.
        ScriptedInput().RunStep();
        ScriptedInput().RunStep();
        wintest::PumpPending();
        // Each target is measured from the middle rather than from the last position, because the
        // pointer is put back after every poll; two moves of -1 are two separate pixels up.
        for (int dy : moves)
            ScriptedInput().MoveTo(m_window, 50, 50 + dy);
        ScriptedInput().Release();
        DWORD end = 0;
        {
            ClockTender tender;
            numeric.Track();
            // Read as soon as tracking returns, while the tender is still in scope, so the last
            // wait ends with the drag itself.
            end = GetTicks60();
        }
        std::vector<int> waits;
        // A wait is the time to the next change, and for the last change the time to the end of
        // the drag. Changes at ticks 0, 10 and 20 with an end at 28 give 10, 10 and 8.
        for (size_t i = 0; i < numeric.times.size(); ++i)
            waits.push_back(
                static_cast<int>((i + 1 < numeric.times.size() ? numeric.times[i + 1] : end) - numeric.times[i]));
        return waits;
    }

    HWND m_window { nullptr };
};

// One drag: the editor's settings, the pointer moves, and the values and waits they must produce.
struct DragCase {
    const char* name;
    int16_t min, max, value;
    int16_t decimals;
    bool doubling;
    std::vector<int> moves; // pixels per poll, negative up
    std::vector<int> values;
    std::vector<int> waits; // empty: not checked
};

TEST_F(NumericTest, DraggingStepsWaitsAndStaysInRange)
{
    // The waits start at 10 for the small range and 6 for the wide one, stay there for two steps,
    // then fall by 2 down to 4. With two decimals 123 is first cut to 120 and then raised by 5 to
    // 125. Six pixels at once count as three units, so 100 becomes 103. At 32767 the further moves
    // record nothing, so three moves leave a single value.
    const DragCase cases[] = {
        { "small range, 1 pixel up each poll",
          0,
          10,
          0,
          0,
          false,
          { -1, -1, -1, -1, -1, -1 },
          { 1, 2, 3, 4, 5, 6 },
          { 10, 10, 8, 6, 4, 4 } },
        { "wide range", 0, 127, 0, 0, false, { -1, -1, -1, -1 }, { 1, 2, 3, 4 }, { 6, 6, 4, 4 } },
        { "reversing restarts the run, keeps the shortened wait",
          0,
          127,
          50,
          0,
          false,
          { -1, -1, -1, 1, 1 },
          { 51, 52, 53, 52, 51 },
          { 6, 6, 4, 4, 4 } },
        { "down is down", 0, 127, 50, 0, false, { 1 }, { 49 }, {} },
        { "two decimals cut to fives then step five", 0, 1000, 123, 2, false, { -1 }, { 125 }, {} },
        { "a larger movement takes more units", 0, 1000, 100, 0, false, { -6 }, { 103 }, {} },
        { "doubling up from 0", 0, 64, 0, 0, true, { -1, -1, -1, -1 }, { 1, 2, 4, 8 }, {} },
        { "doubling down from 1", 0, 64, 1, 0, true, { 1 }, { 0 }, {} },
        { "held at the top without wrapping", 0, 32767, 32766, 0, false, { -1, -1, -1 }, { 32767 }, {} },
        { "held at the bottom of a signed range", -32768, 0, -32767, 0, false, { 1, 1 }, { -32768 }, {} },
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingNumeric numeric;
        numeric.Init(c.value, c.min, c.max, RECT { 0, 0, 40, 16 });
        numeric.m_decimals = c.decimals;
        numeric.m_doubling = c.doubling;
        const std::vector<int> waits = Drag(numeric, c.moves);
        EXPECT_EQ(numeric.values, c.values);
        // Only some cases list waits; the others check the values alone.
        if (!c.waits.empty()) {
            EXPECT_EQ(waits, c.waits);
        }
        EXPECT_TRUE(numeric.m_moved);
        EXPECT_FALSE(numeric.m_tracking) << "a drag that moved ends the entry";
        EXPECT_EQ(g_activeNumeric, nullptr);
    }
}

// On a busy machine the drag, its release and what the hand did next may all wait by the time the editor looks:
// the value follows the moves in order up to the release, whatever the button and the pointer say by then.
TEST_F(NumericTest, ADragAllWaitingIsFollowedToItsRelease)
{
    // Each case adds something the hand did after the release. Both leave the pointer at 90, well
    // below the start, so following it would pull the value down.
    const struct {
        const char* what;
        void (*after)(HWND);
    } cases[] = {
        { "the pointer moved on", [](HWND h) { ScriptedInput().MoveTo(h, 50, 90); } },
        { "the next press is held", [](HWND h) { ScriptedInput().MoveTo(h, 50, 90).Press(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingNumeric numeric;
        numeric.Init(100, 0, 1000, RECT { 0, 0, 40, 16 });
        ScriptedInput().MoveTo(m_window, 50, 50).Press();
        ScriptedInput().RunStep();
        ScriptedInput().RunStep();
        wintest::PumpPending();
        ScriptedInput().MoveTo(m_window, 50, 44).Release();
        c.after(m_window);
        // The whole script is played before tracking begins, so the move, the release and what
        // came after are already waiting when the editor first looks.
        while (ScriptedInput().RunStep()) {
        }
        {
            ClockTender tender;
            numeric.Track();
        }
        // From 50 to 44 is six pixels up, three units, so 100 becomes 103. A second value here
        // would mean that the movement after the release was followed.
        EXPECT_EQ(numeric.values, (std::vector<int> { 103 }));
        EXPECT_TRUE(numeric.m_moved);
        EXPECT_FALSE(numeric.m_tracking);
        // The second case still holds the button, so it is released and the queue emptied before
        // the next use of the shared input.
        ScriptedInput().Release().Wait(1000);
        while (ScriptedInput().RunStep()) {
        }
        wintest::PumpPending();
    }
}

TEST_F(NumericTest, AClickWithoutMovementLeavesTheEntryOpenForTyping)
{
    RecordingNumeric numeric;
    numeric.Init(5, 0, 100, RECT { 0, 0, 40, 16 });
    // Two polls at the starting point: a press and release with no movement.
    Drag(numeric, { 0, 0 });
    EXPECT_FALSE(numeric.m_moved);
    EXPECT_TRUE(numeric.m_tracking);
    EXPECT_EQ(g_activeNumeric, &numeric);
    EXPECT_TRUE(numeric.OnChar('7', 0));
    // The first digit starts a new number. Had it been added to the 5 already there, the result
    // would be 57, which is also within the range.
    EXPECT_EQ(numeric.m_value, 7);
    EXPECT_FALSE(numeric.OnChar(3, 0)) << "keypad Return ends the entry and goes on to the window";
    EXPECT_EQ(g_activeNumeric, nullptr);
    EXPECT_FALSE(numeric.m_tracking);
}

TEST_F(NumericTest, DoublingKeepsPowersOfTwo)
{
    CNumeric numeric;
    numeric.Init(1, 0, 64, RECT { 0, 0, 40, 16 });
    numeric.m_doubling = true;
    // A value between two powers goes down to the lower one, so 6 becomes 4 and 63 becomes 32,
    // while 0 is kept as it is.
    const struct {
        int16_t given, stored;
    } cases[] = { { 6, 4 }, { 1, 1 }, { 0, 0 }, { 64, 64 }, { 63, 32 } };
    for (const auto& c : cases) {
        numeric.SetValue(c.given);
        EXPECT_EQ(numeric.m_value, c.stored) << "given " << c.given;
    }
}

// A run of keys typed into one editor, with the value expected after each key, refused ones
// included.
struct TypeCase {
    const char* name;
    int16_t min, max, value;
    int16_t decimals;
    const char* keys;        // '\b' is Backspace
    std::vector<int> values; // after each key
};

TEST_F(NumericTest, TypedKeys)
{
    // A digit that would pass the maximum is dropped and the value stays: 12 followed by 8 would
    // be 128, over 127. With tenths the stored number is ten times the one typed, so "1" gives 10,
    // "12" gives 120 and "12.5" gives 125. A value under the minimum may stand while whole digits
    // are typed, as 20 does with a minimum of 250, and is raised once the fraction digit arrives.
    const TypeCase cases[] = {
        { "digits, a refused one, Backspace", 1, 127, 64, 0, "128\b", { 1, 12, 12, 1 } },
        { "single-digit field", 1, 4, 2, 0, "73", { 2, 3 } },
        { "no digit wraps past the range", 0, 30000, 0, 0, "40000", { 4, 40, 400, 4000, 4000 } },
        { "a field reaching 32767 refuses the next digit",
          0,
          32767,
          0,
          0,
          "327670",
          { 3, 32, 327, 3276, 32767, 32767 } },
        { "tenths", 0, 1000, 57, 1, "12.5", { 10, 120, 120, 125 } },
        { "hundredths", 0, 10000, 0, 2, "3.149", { 300, 300, 310, 314, 314 } },
        { "Backspace over fraction digits", 0, 10000, 0, 2, "3.14\b\b", { 300, 300, 310, 314, 310, 300 } },
        { "a fraction below the minimum is raised to it", 250, 1000, 400, 1, "2.1", { 20, 20, 250 } },
        { "Backspace with nothing typed keeps the value", 0, 100, 42, 0, "\b", { 42 } },
        { "minus and plus stop at the range", 0, 5, 0, 0, "-+++++++", { 0, 1, 2, 3, 4, 5, 5, 5 } },
        { "a point without decimals changes nothing", 0, 100, 42, 0, ".", { 42 } },
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CNumeric numeric;
        numeric.Init(c.value, c.min, c.max, RECT { 0, 0, 40, 16 });
        numeric.m_decimals = c.decimals;
        std::vector<int> seen;
        for (const char* k = c.keys; *k; ++k) {
            // Refused keys are answered with TRUE as well: the editor takes them, so they don't go
            // on to the window.
            EXPECT_TRUE(numeric.OnChar(static_cast<unsigned char>(*k), 0));
            seen.push_back(numeric.m_value);
        }
        EXPECT_EQ(seen, c.values);
    }
}

TEST_F(NumericTest, PitchNamesTypedLetterSharpAndOctave)
{
    CNumeric numeric;
    numeric.Init(64, 0, 127, RECT { 0, 0, 40, 16 });
    numeric.m_pitchNames = true;
    char shown[16];
    numeric.FormatValue(shown, sizeof shown);
    ASSERT_STREQ(shown, "E4");
    // Each key keeps the rest of the name as shown: the note, its accidental, its octave.
    const struct {
        char key;
        const char* name;
    } steps[] = {
        { 'c', "C4" },
        { '#', "C#4" },
        { '5', "C#5" },
        // A lower-case letter names its own note.
        { 'a', "A#5" },
        { '3', "A#3" },
        { 'g', "Gb3" },
        { 'x', "Gb3" },
        { 'E', "E#3" }, // 54 is shown F#3
    };
    for (const auto& s : steps) {
        numeric.OnChar(static_cast<UINT>(s.key), 0);
        // Note numbers are compared, not texts, so the check doesn't depend on which of two
        // spellings the editor would show.
        EXPECT_EQ(numeric.m_value, ParsePitchName(s.name, 0)) << "after " << s.key;
    }
}

TEST_F(NumericTest, TextShown)
{
    // The minimum's text replaces the number only when the value equals the minimum. A null
    // pointer means there is no such text, while an empty one is still used and shows nothing.
    // Hundredths are padded, so 5 reads "0.05".
    const struct {
        const char* name;
        int16_t value, min;
        int16_t decimals;
        const char* minText;
        const char* shown;
    } cases[] = {
        { "integer", 42, 0, 0, nullptr, "42" },
        { "minimum with its text", 0, 0, 0, "Off", "Off" },
        { "minimum, empty text", 0, 0, 0, "", "" },
        { "tenths", 125, 0, 1, nullptr, "12.5" },
        { "negative tenths", -15, -100, 1, nullptr, "-1.5" },
        { "hundredths", 5, 0, 2, nullptr, "0.05" },
    };
    for (const auto& c : cases) {
        CNumeric numeric;
        numeric.Init(c.value, c.min, 1000, RECT { 0, 0, 40, 16 }, c.minText);
        numeric.m_decimals = c.decimals;
        char text[32];
        numeric.FormatValue(text, sizeof text);
        EXPECT_STREQ(text, c.shown) << c.name;
    }
}

TEST_F(NumericTest, APatchNumberWithoutANameShowsItsNumber)
{
    // Built with a null first argument, the patch editor finds no name for 41 and falls back to
    // the plain number.
    CPNumeric patch(nullptr, 0, 0, 1);
    patch.Init(41, 0, 127, RECT { 0, 0, 40, 16 });
    char text[64];
    patch.FormatValue(text, sizeof text);
    EXPECT_STREQ(text, "41");
}

TEST_F(NumericTest, TheEditorDrawsHighlightedWhileTracking)
{
    TestImage image(60, 20);
    // The editor draws into whichever DC was pushed last. The checks below are EXPECTs, which
    // carry on after a failure, so the matching pop at the end is still reached.
    PushDrawDC(&image.DC());
    CNumeric numeric;
    numeric.Init(7, 0, 10, RECT { 2, 2, 50, 18 });
    // Set by hand in place of a real drag, since the drawing only looks at the flag.
    numeric.m_tracking = true;
    numeric.Draw();
    const COLORREF highlight = m_artist.GetColorValue(10);
    // This pixel lies just inside the editor's top left corner, clear of the digit, so it shows
    // the background colour.
    EXPECT_EQ(image.Pixel(3, 3), highlight);
    // No Draw call follows, so the change to white shows that ending the entry repaints the editor
    // by itself.
    numeric.EndEdit();
    EXPECT_EQ(image.Pixel(3, 3), RGB(255, 255, 255));
    EXPECT_FALSE(image.Ink(RECT { 2, 2, 50, 18 }).IsRectEmpty()) << "the value is drawn";
    PopDrawDC();
}

} // namespace

namespace {

// Counts the pane's notifications. The overrides don't call the base class, so nothing but the
// recording happens in them.
class RecordingNumericPane : public CNumericPane {
public:
    std::vector<int> changed;
    int entered { 0 };
    int refreshed { 0 };
    void Refresh() override { ++refreshed; }
    void OnValueChanged() override { changed.push_back(Editor().m_value); }
    void OnValueEntered() override { ++entered; }
};

TEST_F(NumericTest, ANumberPaneDragsAndTakesTypedKeys)
{
    RecordingNumericPane pane;
    ASSERT_TRUE(pane.Create(CWnd::FromHandle(m_window), RECT { 10, 10, 60, 30 }, 3, 0, 20, "Off"));
    EXPECT_EQ(pane.Editor().m_baseline, 14);
    char text[16];
    pane.GetText(text, sizeof text);
    EXPECT_STREQ(text, "3");
    {
        ClockTender tender;
        // Both moves go to the same point. The pointer is put back to 10 after the first, so the
        // second is one more pixel up and the value goes from 3 to 4 and then 5.
        ScriptedInput().MoveTo(pane.m_hWnd, 20, 10).Press().MoveTo(pane.m_hWnd, 20, 9).MoveTo(pane.m_hWnd, 20, 9);
        ScriptedInput().Release().Wait(1000);
        Pump();
    }
    EXPECT_EQ(pane.refreshed, 1);
    EXPECT_EQ(pane.changed, (std::vector<int> { 4, 5 }));
    // Two changes but one entry: the value counts as entered when the drag ends, not at each step.
    EXPECT_EQ(pane.entered, 1);
    EXPECT_EQ(pane.GetValue(), 5);
    // The value is set to the minimum, 0, which brings up the "Off" text given when the pane was
    // created.
    pane.SetValueRange(0, 0, 20);
    pane.GetText(text, sizeof text);
    EXPECT_STREQ(text, "Off");
    ::SendMessage(pane.m_hWnd, WM_CHAR, '9', 0);
    // The key is sent straight to the pane without a click first, and the digit replaces the 0.
    EXPECT_EQ(pane.GetValue(), 9);
}

} // namespace
