// The Chord Library dialog driven by a scripted user: how it opens, the keyboard picture and played chords, the
// entries (Insert, Replace, Clear All, Enter, moving and throwing away cells), the suffix elements (palette,
// dragging, Backspace, arrows, a full suffix), spellings and fonts spread over the library, and what Cancel and OK
// leave behind.
#include "tests/app/AppTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "InstrMgr/CChordDlg.h"
#include "InstrMgr/CChordLib.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawSettings.h"
#include "items/CSuffix.h"
#include "midi/CMidi.h"
#include "midi/CMidiIn.h"
#include "platform/app/CPaintDC.h"
#include "platform/commdlg/FontDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/MulDiv.h"
#include "platform/kernel/Kernel.h"
#include "platform/midi/VirtualMidi.h"
#include "platform/win/Menu.h"
#include "platform/win/ScriptedInput.h"
#include "score/CPreferences.h"
#include "tests/InstrMgr/ChordDlgFixture.h"
#include "tests/InstrMgr/LibraryTestSupport.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/RecordingArtist.h"

namespace fs = std::filesystem;

namespace {

using librarytest::Bytes;
using librarytest::Saved;
using chorddlgtest::ChordDlgTest;
using chorddlgtest::Turn;

// Integer division drops a half pixel, so a rectangle from 10 to 15 gives 12. That is still inside
// the rectangle as long as it is not empty.
POINT Centre(const RECT& rect)
{
    return POINT { (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 };
}

// The answer is in the dialog's client coordinates, because the clicks and drags in this document
// are sent to t.hwnd. It can therefore be mixed freely with the strip, palette and element
// rectangles the dialog itself returns.
RECT ItemRect(const DialogTurn& t, int id)
{
    RECT rect {};
    ::GetWindowRect(::GetDlgItem(t.hwnd, id), &rect);
    // GetWindowRect reports screen coordinates and ScreenToClient converts one point at a time, so
    // the two corners go through separately and are put together again as a rectangle.
    POINT corners[2] = { { rect.left, rect.top }, { rect.right, rect.bottom } };
    ::ScreenToClient(t.hwnd, &corners[0]);
    ::ScreenToClient(t.hwnd, &corners[1]);
    return RECT { corners[0].x, corners[0].y, corners[1].x, corners[1].y };
}

// IsWindowEnabled returns a BOOL that is only promised to be nonzero, hence the comparison with
// FALSE instead of a cast.
bool Enabled(const DialogTurn& t, int id)
{
    return ::IsWindowEnabled(::GetDlgItem(t.hwnd, id)) != FALSE;
}

// A click that no later click at the same place joins into a double click.
void Click(const DialogTurn& t, POINT at)
{
    ScriptedInput().Click(t.hwnd, at.x, at.y).Wait(1);
}

// The wait after it separates this double click from the next input, so two of them in a row on
// the same palette cell count as two double clicks and not as one longer run of clicks.
void DoubleClick(const DialogTurn& t, POINT at)
{
    ScriptedInput().DoubleClick(t.hwnd, at.x, at.y).Wait(1);
}

// Goes through the mouse at the button's centre instead of sending a command, so a disabled button
// is tested as a user would meet it.
void ClickButton(const DialogTurn& t, int id)
{
    Click(t, Centre(ItemRect(t, id)));
}

// Where a click on the keyboard picture toggles the pitch: low on a white key, high on a black one.
POINT KeyPoint(const DialogTurn& t, int pitch)
{
    // Left edges of the twelve keys within one octave, in pixels, starting at C. White keys are
    // ten pixels apart and the black ones start between them, so the list rises with the pitch but
    // not evenly.
    constexpr int kKeyX[12] = { 0, 7, 10, 19, 20, 30, 37, 40, 48, 50, 59, 60 };
    constexpr bool kBlack[12] = { false, true, false, true, false, false, true, false, true, false, true, false };
    const RECT keys = ItemRect(t, CChordDlg::kKeyboard);
    const int pc = pitch % 12;
    // Whole octaves above the lowest key come first, then the key's place in its octave. Pitch 61
    // with the lowest key at 36 is two octaves up, and at 70 pixels an octave x is 140 + 7 = 147
    // from the left edge. The pitch class may be taken as pitch % 12 because the lowest key is
    // itself a C.
    const int x = keys.left + (pitch - CChordDlg::kLowestKey) / 12 * CChordDlg::kOctaveWidth + kKeyX[pc];
    // Black keys end at y 40, so y 20 hits a black key and y 50 falls below all of them, where
    // only white keys answer. The 3 and 5 pixels to the right keep the click off the key's left
    // edge.
    return kBlack[pc] ? POINT { x + 3, keys.top + 20 } : POINT { x + 5, keys.top + 50 };
}

// The chord's absolute pitches as the dialog holds them.
std::vector<int> Pitches(CChordDlg& dlg)
{
    // Room for twelve tones, the most a suffix record stores. The tones are distances from the
    // lowest pitch, so { 0, 4, 7 } over a lowest pitch of 60 becomes 60, 64, 67.
    int8_t tones[12] {};
    const int n = dlg.GetSuffix().GetIntervals(tones);
    std::vector<int> pitches;
    for (int i = 0; i < n; ++i)
        pitches.push_back(dlg.GetLowestPitch() + tones[i]);
    return pitches;
}

// Clicks the keys that turn the chord into these pitches.
void SetPitches(const DialogTurn& t, CChordDlg& dlg, const std::vector<int>& wanted)
{
    // Unwanted notes are switched off before missing ones are switched on. A chord stores at most
    // twelve notes, so adding first could lose a note for lack of room.
    for (int p : Pitches(dlg))
        if (std::find(wanted.begin(), wanted.end(), p) == wanted.end())
            Click(t, KeyPoint(t, p));
    // The result does not depend on whether the clicks above have already run: they touch only
    // pitches that are not wanted, and the loop below asks only about wanted ones. From { 64, 67 }
    // to the twelve pitches 64 to 75 this gives ten clicks. The new chord can be relied on from
    // the next turn on, not straight after the call.
    const std::vector<int> now = Pitches(dlg);
    for (int p : wanted)
        if (std::find(now.begin(), now.end(), p) == now.end())
            Click(t, KeyPoint(t, p));
}

// An element's rectangle as the dialog measures it, on the dialog's own context.
RECT ElementRect(const DialogTurn& t, CChordDlg& dlg, int i)
{
    // Measuring needs a device context, and the scope makes this one current for drawing code
    // while GetElementRect runs. The scope is declared after the context, so it is destroyed first
    // and does not outlive it.
    CClientDC dc(CWnd::FromHandle(t.hwnd));
    CDrawDCScope scope(&dc);
    return dlg.GetElementRect(i);
}

// A copy by value of what the tests compare in one suffix element. It stays usable after the
// element is deleted, the suffix is replaced or the dialog is closed, which a pointer into the
// record would not.
struct ElementFields {
    int advance;
    int offset;
    FontSpec font;
    int code;
};

// Takes a non-const suffix because it goes through GetElement for a writable pointer, but it only
// reads. The index must be below GetElementCount(). The fields are loaded from byte positions in
// the record, with sign for advance and offset, since both can be negative.
ElementFields Fields(CSuffix& suffix, int i)
{
    BYTE* e = suffix.GetElement(i);
    return { LoadI16(e + SuffixRecord::Element::kXAdvance), LoadI16(e + SuffixRecord::Element::kYOffset),
             FontSpec::Load(e + SuffixRecord::Element::kFont), LoadU8(e + SuffixRecord::Element::kPiece) };
}

// The chord codes in library order with entry 0 first. Comparing two of these lists shows
// insertions, removals and moves at once, but not a change to an entry's elements, for which the
// tests compare saved bytes or fields.
std::vector<uint16_t> Codes(const CChordLib& library)
{
    std::vector<uint16_t> codes;
    for (int i = 0; i < library.GetCount(); ++i)
        codes.push_back(library.GetEntry(i)->GetCode());
    return codes;
}

// Notes played together and released on the virtual keyboard, then one tick of the dialog's timer.
void Play(const std::vector<int>& pitches)
{
    // All note-ons (0x90, velocity 90) go in before the first note-off (0x80), so the notes
    // overlap and count as one chord. Sending on and off note by note would play a melody instead.
    for (int p : pitches)
        VirtualMidiInject(0, 0x90, static_cast<BYTE>(p), 90);
    for (int p : pitches)
        VirtualMidiInject(0, 0x80, static_cast<BYTE>(p), 0);
    // The clock is virtual, so nothing the dialog's timer does happens until it is moved on by one
    // period here.
    fixture::MidiEngineScope::Advance(CStdDlg::kTimerPeriod);
    WaitForVirtualClockWaiters(1);
}

// A suffix record with room for many elements, built on the stack.
struct SuffixBuffer {
    // The object is built inside this array with placement new, so the array must be aligned for
    // it, be declared before the pointer that uses it, and be large enough for each element added
    // later. The pointer refers to this very object: a copied SuffixBuffer would still point into
    // the original's memory.
    alignas(8) BYTE memory[2048] {};
    CSuffix* suffix { new (memory) CSuffix };

    // The tones are distances from the chord's root, lowest first, and must not be empty because
    // tones[0] is read. They are passed by value since SetChord takes a pointer to them.
    SuffixBuffer(std::vector<int> tones, int root)
    {
        // The size counts the object word as well as the record, and here it describes a record
        // without elements. It has to be set before Add is called, as the elements follow the
        // fixed part.
        suffix->SetSize(static_cast<int16_t>(ItemRecord::kObjectWord + SuffixRecord::kElements));
        suffix->SetChord(tones[0] + root, static_cast<int>(tones.size()), tones.data());
    }
    // Appends one element and fills in its four fields. Advance and offset are stored as 16-bit
    // values and the code as one byte. The font is the default text face at size 12, so a test
    // that needs a music glyph's font stores it over this one afterwards.
    void Add(int code, int advance, int offset)
    {
        BYTE* e = suffix->AddElement();
        StoreI16(e + SuffixRecord::Element::kXAdvance, static_cast<int16_t>(advance));
        StoreI16(e + SuffixRecord::Element::kYOffset, static_cast<int16_t>(offset));
        FontSpec { GetDefaultFonts().text.face, 12, 0, 0 }.Store(e + SuffixRecord::Element::kFont);
        e[SuffixRecord::Element::kPiece] = static_cast<BYTE>(code);
    }
};

// Tests the static hit test alone, without opening a dialog.
TEST(ChordDlgKeyboard, ClicksFindBlackKeysAboveAndWhiteKeysBelowAndBetweenThem)
{
    struct Case {
        int x, y, pitch;
    };
    // An octave is 70 pixels wide, so x 69 is still B (47) and x 70 the next C (48). Black keys
    // win above y 40: at x 19, y 39 gives the black 39 and y 40 the white 38. At x 15 no black key
    // is in the way, so even y 10 gives the white 38. The picture covers x 0 to 279 and y 0 to 59,
    // and everything beyond gives -1.
    const Case cases[] = {
        { 0, 50, 36 },   { 8, 10, 37 },  { 8, 45, 36 },   { 15, 10, 38 }, { 19, 39, 39 },   { 19, 40, 38 },
        { 69, 50, 47 },  { 70, 50, 48 }, { 140, 50, 60 }, { 147, 5, 61 }, { 209, 5, 71 },   { 279, 59, 83 },
        { 280, 10, -1 }, { -1, 5, -1 },  { 10, 60, -1 },  { 30, 30, 40 }, { 36, 30, 41 },  { 37, 30, 42 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CChordDlg::KeyAt(c.x, c.y), c.pitch) << c.x << "," << c.y;
}

TEST(ChordDlgKeyboard, MarksFoldPitchesOutsideThePictureIntoIt)
{
    struct Case {
        int pitch;
        POINT at;
        bool black;
    };
    // The picture shows pitches 36 to 83, and others are moved by whole octaves until they fit.
    // Pitch 30 becomes 42, whose key starts at x 37. Pitch 127 becomes 79, a G in the fourth
    // octave: 210 + 40 + 3 = 253. White marks sit 3 pixels into the key at y 44, black ones at the
    // key's left edge at y 24.
    const Case cases[] = {
        { 60, { 143, 44 }, false }, { 61, { 147, 24 }, true }, { 36, { 3, 44 }, false },
        { 83, { 273, 44 }, false }, { 30, { 37, 24 }, true },  { 35, { 63, 44 }, false },
        { 96, { 213, 44 }, false }, { 127, { 253, 44 }, false },
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if MarkAt leaves the
        // flag untouched.
        bool black = !c.black;
        const POINT at = CChordDlg::MarkAt(c.pitch, &black);
        EXPECT_EQ(at.x, c.at.x) << c.pitch;
        EXPECT_EQ(at.y, c.at.y) << c.pitch;
        EXPECT_EQ(black, c.black) << c.pitch;
    }
}

TEST_F(ChordDlgTest, OpensOnANewChordOverThePlainTriadAndOnEntryOneOfAShippedLibrary)
{
    // The starting values of the first three fields are ones the plain triad's run must not leave
    // behind, so a turn that was not run shows up as a failure.
    struct Seen {
        int selected { -1 };
        int elements { -1 };
        bool insert { true };
        bool replace { true };
        bool sameAsEntryOne { false };
    };
    // Builds a turn that writes into the given Seen. Both arguments are captured by reference, so
    // they must live until Run returns.
    auto look = [](Seen& seen, const CChordLib& library) {
        return [&seen, &library](const DialogTurn& t, CChordDlg& dlg) {
            seen.selected = dlg.GetSelectedIndex();
            seen.elements = dlg.GetSuffix().GetElementCount();
            seen.insert = Enabled(t, CChordDlg::kInsert);
            seen.replace = Enabled(t, CChordDlg::kReplace);
            const CSuffix* one = library.GetEntry(1);
            // The sizes are compared first so that memcmp does not read past the shorter record.
            // The object word is taken off because the comparison starts at the record, while the
            // size includes that word.
            seen.sameAsEntryOne = one != nullptr && one->GetSize() == dlg.GetSuffix().GetSize() &&
                                  std::memcmp(one->Rec(), dlg.GetSuffix().Rec(),
                                              static_cast<size_t>(one->GetSize() - ItemRecord::kObjectWord)) == 0;
        };
    };
    Seen triad;
    EXPECT_FALSE(Run({ look(triad, *m_library) }, IDCANCEL));
    // With entry 0 as the only entry, the count is 1, so index 1 lies just past the end. A
    // selection equal to the count is how the dialog marks a chord that is not in the library yet.
    EXPECT_EQ(triad.selected, 1) << "a new chord: the selection is the entry count";
    EXPECT_EQ(triad.elements, 0);
    EXPECT_FALSE(triad.insert);
    EXPECT_FALSE(triad.replace);

    LoadShipped();
    Seen shipped;
    EXPECT_FALSE(Run({ look(shipped, *m_library) }, IDCANCEL));
    EXPECT_EQ(shipped.selected, 1);
    EXPECT_TRUE(shipped.sameAsEntryOne);
    EXPECT_GT(shipped.elements, 0);
    EXPECT_TRUE(shipped.insert);
    EXPECT_TRUE(shipped.replace);
}

TEST_F(ChordDlgTest, KeyboardClicksToggleNotesAndTheLowestOneLeadsTheChord)
{
    // One element is added to these lists at the start of each turn after the first. A turn
    // therefore records what the previous turn's clicks did before it queues its own.
    std::vector<std::vector<int>> chords;
    std::vector<int> lowest;
    std::vector<int> upperRoot;
    uint16_t code = 0;
    auto note = [&](const DialogTurn& t, CChordDlg& dlg) {
        chords.push_back(Pitches(dlg));
        lowest.push_back(dlg.GetLowestPitch());
        upperRoot.push_back(dlg.GetUpperRootPitch());
        code = dlg.GetSuffix().GetCode();
        (void)t;
    };
    Run({ [&](const DialogTurn& t, CChordDlg&) {
             // Clicked out of order on purpose. The chord must still come out as 60, 64, 67 with
             // 60 leading, so the lowest pitch is updated when a lower note arrives after a higher
             // one.
             for (int p : { 64, 60, 67 })
                 Click(t, KeyPoint(t, p));
         },
          [&](const DialogTurn& t, CChordDlg& dlg) {
              note(t, dlg);
              Click(t, KeyPoint(t, 55));
          },
          [&](const DialogTurn& t, CChordDlg& dlg) {
              note(t, dlg);
              Click(t, KeyPoint(t, 55));
          },
          [&](const DialogTurn& t, CChordDlg& dlg) {
              note(t, dlg);
              Click(t, KeyPoint(t, 60));
          },
          [&](const DialogTurn& t, CChordDlg& dlg) {
              note(t, dlg);
              // Twelve semitones from the lowest fill the record; a thirteenth is not stored.
              SetPitches(t, dlg, { 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75 });
          },
          [&](const DialogTurn& t, CChordDlg& dlg) {
              note(t, dlg);
              // The chord now holds the twelve semitones 64 to 75, and 76 would be the thirteenth.
              // The next turn must find twelve notes with 75 still on top.
              Click(t, KeyPoint(t, 76));
          },
          note },
        IDCANCEL);
    ASSERT_EQ(chords.size(), 6u);
    EXPECT_EQ(chords[0], (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ(lowest[0], 60);
    EXPECT_EQ(chords[1], (std::vector<int> { 55, 60, 64, 67 }));
    EXPECT_EQ(lowest[1], 55);
    EXPECT_EQ(upperRoot[1], 55);
    EXPECT_EQ(chords[2], (std::vector<int> { 60, 64, 67 })) << "the lowest toggled off: the next leads";
    EXPECT_EQ(upperRoot[2], 60);
    EXPECT_EQ(chords[3], (std::vector<int> { 64, 67 }));
    EXPECT_EQ(lowest[3], 64);
    EXPECT_EQ(chords[4].size(), 12u);
    EXPECT_EQ(chords[5].size(), 12u) << "the thirteenth pitch is not stored";
    EXPECT_EQ(chords[5].back(), 75);
    EXPECT_EQ(m_library->GetCount(), 1) << "nothing went into the library";
    // The value kept is the one from the last turn, so this also shows that the refused note left
    // the code alone. The temporary vector lives to the end of the full expression, which keeps
    // its data valid during the call.
    EXPECT_EQ(code, CChordLib::MakeChordCode(64, std::vector<int8_t> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }.data(), 12));
}

TEST_F(ChordDlgTest, PlayedChordsSelectTheirEntryOrProposeANewChord)
{
    // The root offset is counted from the lowest note played. For 60, 64, 67, 72 the top note
    // doubles the lowest, and with no matching entry the second tone becomes the root: 64 - 60 =
    // 4, so the upper root is 64. With a matching entry, or without a doubled top, the offset is 0
    // and the lowest note is the root.
    struct Case {
        const char* what;
        bool withDoubledTriad;
        std::vector<int> played;
        int selected; // -1: the entry count (a new chord)
        int rootOffset;
        int upperRoot;
    };
    const Case cases[] = {
        { "C E G C without its entry: the second tone is the root", false, { 60, 64, 67, 72 }, -1, 4, 64 },
        { "C E G C with its entry", true, { 60, 64, 67, 72 }, 1, 0, 60 },
        { "D F A: no top doubling, the lowest is the root", false, { 62, 65, 69 }, -1, 0, 62 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh engine for each case, so notes from one case cannot reach the next. The devices
        // have to be reset after it is created, so that the program opens this engine's ports.
        fixture::MidiEngineScope engine { { "Synth" }, { "Keys" } };
        GetMidi()->ResetDevices(FALSE);
        // The assignment destroys the previous library, so the new one must be registered right
        // after it, before anything can look up the old pointer. m_library keeps the ownership.
        m_library = std::make_unique<CChordLib>();
        SetLibrary(LibraryKind::kChord, m_library.get());
        if (c.withDoubledTriad) {
            SuffixBuffer doubled({ 0, 4, 7, 12 }, 0);
            doubled.Add(16, 20, 0);
            m_library->AddEntry(doubled.suffix);
            // The code has one bit for each tone above the lowest: bits 0, 4, 7 and 12 make 0x0001
            // + 0x0010 + 0x0080 + 0x1000 = 0x1091. The plain triad without the doubled note is
            // 0x0091.
            ASSERT_EQ(m_library->GetEntry(1)->GetCode(), 0x1091);
        }
        // Starts at -2 because -1 already has a meaning in the table.
        int selected = -2;
        int offset = -1;
        int upper = -1;
        int elements = -1;
        int turn = 0;
        // The first turn lets one timer tick pass with nothing played, the second plays the chord,
        // and the third reads the result and closes the dialog. The locals are captured by
        // reference, so the responder is taken away again before the loop body ends.
        SetDialogResponder([&](const DialogTurn& t) {
            auto& dlg = *static_cast<CChordDlg*>(t.dialog);
            switch (++turn) {
            case 1:
                fixture::MidiEngineScope::Advance(CStdDlg::kTimerPeriod);
                return;
            case 2:
                Play(c.played);
                return;
            default:
                selected = dlg.GetSelectedIndex();
                offset = dlg.GetSuffix().GetRootOffset();
                upper = dlg.GetUpperRootPitch();
                elements = dlg.GetSuffix().GetElementCount();
                PressDialogButton(t.hwnd, IDCANCEL);
                return;
            }
        });
        m_library->Edit();
        // The selected index is 1 in all three cases: the count of a library holding only the
        // plain triad, or the real entry 1. The element count checked below tells them apart,
        // since a proposed chord has none and the entry has one.
        EXPECT_EQ(selected, c.selected < 0 ? m_library->GetCount() : c.selected);
        EXPECT_EQ(offset, c.rootOffset);
        EXPECT_EQ(upper, c.upperRoot);
        EXPECT_EQ(elements, c.withDoubledTriad ? 1 : 0);
        SetDialogResponder({});
    }
}

TEST_F(ChordDlgTest, AKnownChordScrollsTheStripToItsEntryAndASingleNoteTogglesItsKey)
{
    LoadShipped();
    ASSERT_GT(m_library->GetCount(), 20);
    int8_t tones[12] {};
    const int n = m_library->GetEntry(20)->GetIntervals(tones);
    fixture::MidiEngineScope engine { { "Synth" }, { "Keys" } };
    GetMidi()->ResetDevices(FALSE);
    // Played before the dialog opened: not an answer to it.
    VirtualMidiInject(0, 0x90, 50, 90);
    VirtualMidiInject(0, 0x80, 50, 0);
    // One poll period delivers the early note to the MIDI input before the dialog exists. The
    // first timer tick inside the dialog must then leave the selection and the chord as they
    // opened, which the second turn records.
    fixture::MidiEngineScope::Advance(CMidiIn::kPollPeriodMs);
    WaitForVirtualClockWaiters(1);
    std::vector<int> seen;
    int turn = 0;
    SetDialogResponder([&](const DialogTurn& t) {
        auto& dlg = *static_cast<CChordDlg*>(t.dialog);
        switch (++turn) {
        case 1:
            fixture::MidiEngineScope::Advance(CStdDlg::kTimerPeriod);
            return;
        case 2: {
            seen.push_back(dlg.GetSelectedIndex());
            seen.push_back(static_cast<int>(Pitches(dlg).size()));
            std::vector<int> pitches;
            // The entry's tones are laid over 48, not over the pitch it was stored with. Finding
            // entry 20 therefore shows that a chord is recognised by its intervals and not by its
            // absolute pitches.
            for (int i = 0; i < n; ++i)
                pitches.push_back(48 + tones[i]);
            Play(pitches);
            return;
        }
        case 3:
            seen.push_back(dlg.GetSelectedIndex());
            seen.push_back(dlg.GetFirstVisible());
            seen.push_back(dlg.GetLowestPitch());
            Play({ 47 });
            return;
        default:
            seen.push_back(dlg.GetLowestPitch());
            seen.push_back(static_cast<int>(Pitches(dlg).size()));
            PressDialogButton(t.hwnd, IDCANCEL);
            return;
        }
    });
    m_library->Edit();
    SetDialogResponder({});
    int8_t first[12] {};
    const int firstCount = m_library->GetEntry(1)->GetIntervals(first);
    // In order: entry 1 with its own notes after the idle tick; then entry 20, shown in the last
    // visible cell, with 48 lowest; then the single 47, which joins below the chord instead of
    // replacing it, so it leads and the chord has one note more.
    EXPECT_EQ(seen, (std::vector<int> { 1, firstCount, 20, 20 - CChordDlg::kStripCells + 1, 48, 47, n + 1 }));
}

TEST_F(ChordDlgTest, InsertAndReplaceRefuseACodeTheLibraryHoldsElsewhere)
{
    LoadShipped();
    // The whole library as it would be saved. Comparing bytes catches changes in elements and
    // fonts too, which a list of codes would miss.
    const Bytes before = Saved(*m_library);
    int8_t tones[12] {};
    const int n = m_library->GetEntry(1)->GetIntervals(tones);
    std::vector<int> entryOne;
    for (int i = 0; i < n; ++i)
        entryOne.push_back(60 + tones[i]);
    Run({ // Entry 1 as it opened: its code is its own, and Insert refuses it.
          [&](const DialogTurn& t, CChordDlg&) { ClickButton(t, CChordDlg::kInsert); },
          // Entry 2 given entry 1's notes: Replace refuses them.
          [&](const DialogTurn& t, CChordDlg& dlg) {
              // Clicking a cell makes its entry the current one. The notes are changed only in the
              // next turn, because SetPitches needs the chord that this click brings in.
              Click(t, Centre(dlg.GetStripCellRect(2)));
          },
          [&](const DialogTurn& t, CChordDlg& dlg) { SetPitches(t, dlg, entryOne); },
          [&](const DialogTurn& t, CChordDlg&) { ClickButton(t, CChordDlg::kReplace); } },
        IDOK);
    EXPECT_EQ(m_messages, (std::vector<std::string> { "A suffix with these pitches already exists!",
                                                      "A suffix with these pitches already exists!" }));
    // The dialog was left with OK, so nothing was put back on closing. Equal bytes therefore mean
    // that both refusals really left the library untouched.
    EXPECT_EQ(Saved(*m_library), before);
    EXPECT_FALSE(m_library->IsModified());
}

TEST_F(ChordDlgTest, InsertGoesBeforeTheSelectionReplaceOverwritesAndClearAllKeepsThePlainTriad)
{
    LoadShipped();
    const std::vector<uint16_t> codes = Codes(*m_library);
    // Entry 3's notes with a low B added: a chord the library does not hold.
    int8_t tones[12] {};
    const int n = m_library->GetEntry(3)->GetIntervals(tones);
    // The lowest note leads a chord, so the added 59 shifts the intervals of all the others: tones
    // 0, 4, 7 over 60 would become 0, 1, 5, 8 over 59.
    std::vector<int> changed { 59 };
    for (int i = 0; i < n; ++i)
        changed.push_back(60 + tones[i]);
    struct Seen {
        int selected;
        int count;
    };
    std::vector<Seen> seen;
    uint16_t newCode = 0;
    auto look = [&](const DialogTurn&, CChordDlg& dlg) {
        seen.push_back({ dlg.GetSelectedIndex(), m_library->GetCount() });
    };
    Run({ [&](const DialogTurn& t, CChordDlg& dlg) { Click(t, Centre(dlg.GetStripCellRect(3))); },
          [&](const DialogTurn& t, CChordDlg& dlg) { SetPitches(t, dlg, changed); },
          [&](const DialogTurn& t, CChordDlg& dlg) {
              // Read before the click is queued, while the suffix is still the edited one. After
              // Insert the selection moves on and the suffix may be another entry's. The second
              // run makes the same edits and so expects the same code.
              newCode = dlg.GetSuffix().GetCode();
              ClickButton(t, CChordDlg::kInsert);
          },
          [&](const DialogTurn& t, CChordDlg& dlg) {
              look(t, dlg);
              // Entry 5 takes the new notes in place.
              Click(t, Centre(dlg.GetStripCellRect(5)));
          },
          [&](const DialogTurn& t, CChordDlg& dlg) { SetPitches(t, dlg, { 59, 60, 61 }); },
          [&](const DialogTurn& t, CChordDlg&) { ClickButton(t, CChordDlg::kReplace); } },
        IDCANCEL);
    ASSERT_EQ(seen.size(), 1u);
    // The new chord takes index 3 and pushes the old entry 3 to index 4, where the selection
    // follows it.
    EXPECT_EQ(seen[0].selected, 4) << "the entry after the inserted one";
    EXPECT_EQ(seen[0].count, static_cast<int>(codes.size()) + 1);
    EXPECT_EQ(Codes(*m_library), codes) << "Cancel put the library back";

    std::vector<uint16_t> inserted;
    std::vector<uint16_t> replaced;
    // The same edits again, but with Clear All at the end and closed with OK, so that the outcome
    // is kept and can be checked after the dialog is gone.
    Run({ [&](const DialogTurn& t, CChordDlg& dlg) { Click(t, Centre(dlg.GetStripCellRect(3))); },
          [&](const DialogTurn& t, CChordDlg& dlg) { SetPitches(t, dlg, changed); },
          [&](const DialogTurn& t, CChordDlg&) { ClickButton(t, CChordDlg::kInsert); },
          [&](const DialogTurn& t, CChordDlg& dlg) {
              inserted = Codes(*m_library);
              Click(t, Centre(dlg.GetStripCellRect(5)));
          },
          [&](const DialogTurn& t, CChordDlg& dlg) { SetPitches(t, dlg, { 59, 60, 61 }); },
          [&](const DialogTurn& t, CChordDlg&) { ClickButton(t, CChordDlg::kReplace); },
          [&](const DialogTurn& t, CChordDlg&) {
              replaced = Codes(*m_library);
              ClickButton(t, CChordDlg::kClearAll);
          } },
        IDOK);
    std::vector<uint16_t> expected = codes;
    // Index 3 is filled first and index 5 overwritten below, in the order the user worked. Entry 5
    // of the grown library was entry 4 before the insertion, so swapping the two steps would
    // expect the wrong entry to be replaced.
    expected.insert(expected.begin() + 3, newCode);
    EXPECT_EQ(inserted, expected);
    // 59, 60, 61 as distances from the lowest.
    const int8_t cluster[] = { 0, 1, 2 };
    expected[5] = CChordLib::MakeChordCode(0, cluster, 3);
    EXPECT_EQ(replaced, expected);
    ASSERT_EQ(m_library->GetCount(), 1) << "Clear All keeps entry 0";
    EXPECT_EQ(m_library->GetEntry(0)->GetCode(), 0x0091);
    EXPECT_TRUE(m_library->IsModified());
}

TEST_F(ChordDlgTest, EnterInsertsOnlyWhileInsertCouldBeClicked)
{
    LoadShipped();
    const int count = m_library->GetCount();
    int afterEntryZero = -1;
    int afterEntryThree = -1;
    bool open = false;
    Run({ [&](const DialogTurn& t, CChordDlg& dlg) { Click(t, Centre(dlg.GetStripCellRect(0))); },
          // The plain triad's copy given an element and other notes: still nothing to put before entry 0.
          [&](const DialogTurn& t, CChordDlg& dlg) {
              // Adds an element and gives the suffix new notes, so being a copy of entry 0 is the
              // only reason left for Insert to be refused.
              DoubleClick(t, Centre(dlg.GetPaletteCellRect(16)));
              SetPitches(t, dlg, { 60, 63, 66, 69, 71 });
          },
          [&](const DialogTurn&, CChordDlg&) { ScriptedInput().Key(VK_RETURN); },
          [&](const DialogTurn& t, CChordDlg& dlg) {
              afterEntryZero = m_library->GetCount();
              Click(t, Centre(dlg.GetStripCellRect(3)));
          },
          [&](const DialogTurn& t, CChordDlg& dlg) { SetPitches(t, dlg, { 60, 63, 66, 69, 71 }); },
          [&](const DialogTurn&, CChordDlg&) { ScriptedInput().Key(VK_RETURN); },
          [&](const DialogTurn&, CChordDlg&) {
              afterEntryThree = m_library->GetCount();
              // This turn only comes if the dialog survived the Enter before it, so reaching this
              // line is the proof that it stayed open.
              open = true;
          } },
        IDCANCEL);
    EXPECT_EQ(afterEntryZero, count) << "nothing goes in before the plain triad";
    EXPECT_EQ(afterEntryThree, count + 1);
    EXPECT_TRUE(open) << "Enter does not close the dialog";
}

TEST_F(ChordDlgTest, LibraryCellsMoveOnTheStripAndTheTrashTakesThemButNeverEntryZero)
{
    LoadShipped();
    const std::vector<uint16_t> c = Codes(*m_library);
    struct Case {
        const char* what;
        int from, to; // visible cells; -1: the trash
        std::vector<int> order;
        int selected;
    };
    // A cell is dropped before the target, and indices close up once it has left its old place.
    // Dragging 2 onto 5 puts it in front of entry 5, which has moved down to index 4, and the
    // dropped entry takes that index with 5 after it. Throwing away entry 3 leaves the selection
    // at index 3, now the old entry 4.
    const Case cases[] = {
        { "entry 5 onto entry 2", 5, 2, { 0, 1, 5, 2, 3, 4 }, 2 },
        { "entry 2 onto entry 5: the moved entry stays selected", 2, 5, { 0, 1, 3, 4, 2, 5 }, 4 },
        { "entry 3 on the trash", 3, -1, { 0, 1, 2, 4, 5, 6 }, 3 },
        { "entry 0 does not move", 0, 4, { 0, 1, 2, 3, 4, 5 }, 0 },
        { "entry 0 is not thrown away", 0, -1, { 0, 1, 2, 3, 4, 5 }, 0 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<uint16_t> codes;
        int selected = -1;
        Run({ [&](const DialogTurn& t, CChordDlg& dlg) {
                 const POINT to = k.to < 0 ? Centre(ItemRect(t, CChordDlg::kTrash)) : Centre(dlg.GetStripCellRect(k.to));
                 ScriptedInput().Drag(t.hwnd, Centre(dlg.GetStripCellRect(k.from)), to, 6).Wait(1);
             },
              [&](const DialogTurn&, CChordDlg& dlg) {
                  codes = Codes(*m_library);
                  selected = dlg.GetSelectedIndex();
              } },
            IDCANCEL);
        ASSERT_GE(codes.size(), k.order.size());
        // Compares only the first six entries by where they came from; the size check below covers
        // the rest of the library.
        for (size_t i = 0; i < k.order.size(); ++i)
            EXPECT_EQ(codes[i], c[static_cast<size_t>(k.order[i])]) << i;
        EXPECT_EQ(codes.size(), c.size() - (k.to < 0 && k.from != 0 ? 1 : 0));
        EXPECT_EQ(selected, k.selected);
        // Also needed for the next case, which starts from the same library and expects the
        // original order.
        EXPECT_EQ(Codes(*m_library), c) << "Cancel put it back";
    }
}

TEST_F(ChordDlgTest, PaletteElementsGetTheirRiseFontAndAWiderAdvanceAfterAGlyph)
{
    std::vector<ElementFields> fields;
    int selected = -2;
    Run({ [&](const DialogTurn& t, CChordDlg& dlg) {
             // "7", the sharp and "7" again by double clicks, then "(" dragged from the palette into the box.
             for (int cell : { 16, 29, 16 })
                 DoubleClick(t, Centre(dlg.GetPaletteCellRect(cell)));
             ScriptedInput().Drag(t.hwnd, Centre(dlg.GetPaletteCellRect(25)), Centre(ItemRect(t, CChordDlg::kSuffixBox)), 5)
                 .Wait(1);
             // Dropped anywhere else, a palette cell adds nothing.
             ScriptedInput().Drag(t.hwnd, Centre(dlg.GetPaletteCellRect(26)), Centre(ItemRect(t, CChordDlg::kKeyboard)), 5)
                 .Wait(1);
         },
          [&](const DialogTurn&, CChordDlg& dlg) {
              for (int i = 0; i < dlg.GetSuffix().GetElementCount(); ++i)
                  fields.push_back(Fields(dlg.GetSuffix(), i));
              selected = dlg.GetSelectedElement();
          } },
        IDCANCEL);
    ASSERT_EQ(fields.size(), 4u);
    const FontSpec text { GetDefaultFonts().text.face, 12, 0, 0 };
    // The root font's height in twentieths of a point, the unit of the offsets. Negative offsets
    // go up. For a root font of size 24, s is 480, so text rises by 120 and an accidental by 240.
    const int s = m_library->GetRootFont().size * 20;
    EXPECT_EQ(fields[0].code, 16);
    EXPECT_EQ(fields[0].advance, 20);
    EXPECT_EQ(fields[0].offset, -s / 4);
    EXPECT_EQ(fields[0].font, text);
    EXPECT_EQ(fields[1].code, 29);
    EXPECT_EQ(fields[1].advance, 20);
    EXPECT_EQ(fields[1].offset, -s / 2);
    EXPECT_EQ(fields[1].font, m_library->GetAccidentalFont()) << "an accidental takes the library's accidental font";
    // One unit more than the usual 20 because the element before it is the sharp. The "(" that
    // follows this text element is back at 20.
    EXPECT_EQ(fields[2].advance, 21) << "after a music glyph";
    EXPECT_EQ(fields[3].code, 25);
    EXPECT_EQ(fields[3].advance, 20);
    EXPECT_EQ(selected, 3) << "the element added is selected";
}

TEST_F(ChordDlgTest, DraggedElementsMoveTwentyUnitsAPixelAndGoBackWhenDroppedOutside)
{
    // The library gets this as entry 1, which is what the dialog opens on. The middle element is
    // the one dragged, so it has a neighbour on both sides.
    SuffixBuffer minor({ 0, 3, 7 }, 0);
    minor.Add(1, 20, 0);
    minor.Add(16, 20, -70);
    minor.Add(17, 20, -70);
    m_library->AddEntry(minor.suffix);
    struct Case {
        const char* what;
        bool shift;
        std::vector<POINT> moves; // from the element's centre
        bool outside;             // then on to the keyboard picture
        int advance, offset, count;
    };
    // Twenty units a pixel: 3 pixels right and 2 up add 60 to the advance and take 40 off the
    // offset. With Shift the first movement fixes the axis, so the later 4 pixels up, or 5 to the
    // right, are ignored. Moves are measured from where the button went down and do not add up: {
    // 0, 3 } then { 5, 4 } gives 4 * 20 = 80, not 140.
    const Case cases[] = {
        { "by (3, -2)", false, { { 3, -2 } }, false, 20 + 60, -70 - 40, 3 },
        { "with Shift the first direction stays", true, { { 2, 0 }, { 2, -4 } }, false, 20 + 40, -70, 3 },
        { "with Shift, first upward", true, { { 0, 3 }, { 5, 4 } }, false, 20, -70 + 80, 3 },
        { "dropped outside the box and off the trash", false, { { 3, -2 } }, true, 20, -70, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElementFields moved {};
        int count = -1;
        Run({ [&](const DialogTurn& t, CChordDlg& dlg) {
                 // Taken once before the button goes down, so all moves are relative to the same
                 // point even though the element travels with the mouse.
                 const POINT at = Centre(ElementRect(t, dlg, 1));
                 if (c.shift)
                     ScriptedInput().KeyDown(VK_SHIFT);
                 ScriptedInput().MoveTo(t.hwnd, at.x, at.y).Press();
                 for (const POINT& m : c.moves)
                     ScriptedInput().MoveTo(t.hwnd, at.x + m.x, at.y + m.y);
                 if (c.outside) {
                     const POINT away = Centre(ItemRect(t, CChordDlg::kKeyboard));
                     ScriptedInput().MoveTo(t.hwnd, away.x, away.y);
                 }
                 ScriptedInput().Release();
                 if (c.shift)
                     ScriptedInput().KeyUp(VK_SHIFT);
                 ScriptedInput().Wait(1);
             },
              [&](const DialogTurn&, CChordDlg& dlg) {
                  moved = Fields(dlg.GetSuffix(), 1);
                  count = dlg.GetSuffix().GetElementCount();
              } },
            IDCANCEL);
        EXPECT_EQ(moved.advance, c.advance);
        EXPECT_EQ(moved.offset, c.offset);
        EXPECT_EQ(count, c.count);
    }
}

TEST_F(ChordDlgTest, DeletedElementsPullTheirFollowersBackToTheOrigin)
{
    // The second element's large negative advance is held up only by the first one. Once that is
    // deleted, the second would start far to the left of the origin and has to be pulled back.
    SuffixBuffer minor({ 0, 3, 7 }, 0);
    minor.Add(17, 20, 0);
    minor.Add(16, -400, 0);
    minor.Add(11, 20, 0);
    m_library->AddEntry(minor.suffix);
    std::vector<ElementFields> afterBackspace;
    std::vector<ElementFields> afterTrash;
    Run({ [&](const DialogTurn& t, CChordDlg& dlg) { Click(t, Centre(ElementRect(t, dlg, 0))); },
          [&](const DialogTurn&, CChordDlg&) { ScriptedInput().Key(VK_BACK).Wait(1); },
          [&](const DialogTurn& t, CChordDlg& dlg) {
              for (int i = 0; i < dlg.GetSuffix().GetElementCount(); ++i)
                  afterBackspace.push_back(Fields(dlg.GetSuffix(), i));
              ScriptedInput()
                  .Drag(t.hwnd, Centre(ElementRect(t, dlg, 1)), Centre(ItemRect(t, CChordDlg::kTrash)), 6)
                  .Wait(1);
          },
          [&](const DialogTurn&, CChordDlg& dlg) {
              for (int i = 0; i < dlg.GetSuffix().GetElementCount(); ++i)
                  afterTrash.push_back(Fields(dlg.GetSuffix(), i));
          } },
        IDCANCEL);
    // The smallest advance whose pixels at full size are not left of the origin.
    int least = -400;
    // -400 is 20 pixels left of the origin at 100 percent. The loop climbs one unit at a time to
    // the first advance that no longer rounds to a negative pixel, using MulDiv so that the
    // expected value follows its rounding.
    while (MulDiv(least, 100, 2000) < 0)
        ++least;
    ASSERT_EQ(afterBackspace.size(), 2u);
    EXPECT_EQ(afterBackspace[0].code, 16);
    EXPECT_EQ(afterBackspace[0].advance, least);
    EXPECT_EQ(afterBackspace[1].advance, 20) << "an element that starts right of the origin stays";
    ASSERT_EQ(afterTrash.size(), 1u);
    EXPECT_EQ(afterTrash[0].code, 16);
}

TEST_F(ChordDlgTest, ArrowsMoveTheSelectedElementAPointAndWithCtrlItsFollowersToo)
{
    SuffixBuffer minor({ 0, 3, 7 }, 0);
    minor.Add(1, 20, 0);
    minor.Add(16, 20, -70);
    minor.Add(17, 20, -70);
    m_library->AddEntry(minor.suffix);
    std::vector<ElementFields> fields;
    Run({ [&](const DialogTurn& t, CChordDlg& dlg) { Click(t, Centre(ElementRect(t, dlg, 1))); },
          [&](const DialogTurn&, CChordDlg&) {
              // Two steps right and one left leave 20 units, and one step up takes 20 off the
              // offset. The three steps down with Ctrl then add 60 to this element and to the one
              // after it, while the first element stays put.
              ScriptedInput().Key(VK_RIGHT).Key(VK_RIGHT).Key(VK_UP).Key(VK_LEFT);
              ScriptedInput().KeyDown(VK_CONTROL).Key(VK_DOWN).Key(VK_DOWN).Key(VK_DOWN).KeyUp(VK_CONTROL);
          },
          [&](const DialogTurn&, CChordDlg& dlg) {
              for (int i = 0; i < dlg.GetSuffix().GetElementCount(); ++i)
                  fields.push_back(Fields(dlg.GetSuffix(), i));
          } },
        IDCANCEL);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].advance, 20);
    EXPECT_EQ(fields[0].offset, 0);
    EXPECT_EQ(fields[1].advance, 20 + 20);
    // -30 in all: one step up alone, then three down together with the follower, which skipped the
    // step up and so ends at -10.
    EXPECT_EQ(fields[1].offset, -70 - 20 + 60);
    EXPECT_EQ(fields[2].advance, 20) << "without Ctrl the follower's advance stays";
    EXPECT_EQ(fields[2].offset, -70 + 60) << "with Ctrl the follower moved down too";
}

TEST_F(ChordDlgTest, ASuffixOfSixtyNineElementsRefusesTheSeventiethWithABeep)
{
    SuffixBuffer full({ 0, 4, 7, 11 }, 0);
    // Fills the suffix to the limit with codes 11 to 18 in turn. The entry is built directly
    // because reaching the limit through the palette would take as many double clicks.
    for (int i = 0; i < CChordDlg::kMaxElements; ++i)
        full.Add(11 + i % 8, 20, 0);
    ASSERT_NE(m_library->AddEntry(full.suffix), nullptr);
    int count = -1;
    Run({ [&](const DialogTurn& t, CChordDlg& dlg) { DoubleClick(t, Centre(dlg.GetPaletteCellRect(16))); },
          [&](const DialogTurn&, CChordDlg& dlg) { count = dlg.GetSuffix().GetElementCount(); } },
        IDCANCEL);
    EXPECT_EQ(count, CChordDlg::kMaxElements);
    // Exactly one beep: the double click counts as a single attempt to add.
    EXPECT_EQ(m_beeps, std::vector<UINT> { MB_ICONEXCLAMATION });
}

TEST_F(ChordDlgTest, SpellingsChosenWithAltMoveEveryMajorElementAndMarkTheLibraryChanged)
{
    LoadShipped();
    // The entries' major elements and the current suffix's, by (entry, element); -1 is the current suffix.
    auto majors = [this](CChordDlg* dlg) {
        // Library entries first, then the current suffix, both in index order. The three lists
        // taken later can be compared index by index only because no turn in between adds, removes
        // or moves an entry or element.
        std::vector<ElementFields> found;
        for (int e = 0; e < m_library->GetCount(); ++e)
            for (int i = 0; i < m_library->GetEntry(e)->GetElementCount(); ++i)
                if (Fields(*m_library->GetEntry(e), i).code == 0)
                    found.push_back(Fields(*m_library->GetEntry(e), i));
        if (dlg != nullptr)
            for (int i = 0; i < dlg->GetSuffix().GetElementCount(); ++i)
                if (Fields(dlg->GetSuffix(), i).code == 0)
                    found.push_back(Fields(dlg->GetSuffix(), i));
        return found;
    };
    std::vector<ElementFields> before;
    std::vector<ElementFields> triangle;
    std::vector<ElementFields> letter;
    bool modified = false;
    // The menu choices in the order they are used. Each menu takes one off the front, so the
    // script must open exactly two.
    std::vector<UINT> answers { 7, 6 }; // "^", then "M"
    SetPopupMenuResponder([&](HMENU, POINT) {
        const UINT answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    auto altClick = [](const DialogTurn& t, POINT at) {
        ScriptedInput().KeyDown(VK_MENU);
        ScriptedInput().Click(t.hwnd, at.x, at.y);
        ScriptedInput().KeyUp(VK_MENU).Wait(1);
    };
    Run({ [&](const DialogTurn& t, CChordDlg& dlg) { DoubleClick(t, Centre(dlg.GetPaletteCellRect(0))); },
          [&](const DialogTurn& t, CChordDlg& dlg) {
              before = majors(&dlg);
              altClick(t, Centre(dlg.GetPaletteCellRect(0)));
          },
          [&](const DialogTurn& t, CChordDlg& dlg) {
              triangle = majors(&dlg);
              // Asked while the dialog is still open, since Cancel puts the library back
              // afterwards.
              modified = m_library->IsModified();
              altClick(t, Centre(dlg.GetPaletteCellRect(0)));
          },
          [&](const DialogTurn&, CChordDlg& dlg) { letter = majors(&dlg); } },
        IDCANCEL);
    ASSERT_GE(before.size(), 2u) << "the shipped major sevenths and the element added";
    ASSERT_EQ(triangle.size(), before.size());
    ASSERT_EQ(letter.size(), before.size());
    const int third = -(m_library->GetRootFont().size * 20) / 3;
    const int16_t music = GetDefaultFonts().defaultMusic.face;
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        // An element moves by the new spelling's rise minus the old one's, here a third of the
        // root font's height less 0 for the letter. Its own offset survives the change, which is
        // why going back to "M" restores the earlier value exactly.
        EXPECT_EQ(triangle[i].offset, before[i].offset + third - 0);
        EXPECT_EQ(triangle[i].font.face, music);
        EXPECT_EQ(letter[i].offset, before[i].offset);
        EXPECT_EQ(letter[i].font.face, GetDefaultFonts().text.face);
    }
    EXPECT_TRUE(modified) << "the spelling is saved with the library";
}

TEST_F(ChordDlgTest, FontWithCtrlSpreadsOverTextsOrOverGlyphSizesAndFontButtonsMarkTheLibraryChanged)
{
    SuffixBuffer entry({ 0, 4, 7, 10 }, 0);
    entry.Add(16, 20, 0);
    entry.Add(30, 20, 0);
    entry.Add(1, 20, 0);
    // Replaces the text font that Add stored, so the middle element is a music glyph between two
    // text elements.
    FontSpec { GetDefaultFonts().defaultMusic.face, 16, 0, 0 }.Store(entry.suffix->GetElement(1) +
                                                                     SuffixRecord::Element::kFont);
    m_library->AddEntry(entry.suffix);
    m_library->AddEntry(entry.suffix);
    // One answer for each font dialog in the script: text, glyph, root font. The sizes are in
    // tenths of a point, so 180 ends up as 18 in the element.
    std::vector<FontChoice> choices { FontChoice { "Times New Roman", 180 }, FontChoice { "Times New Roman", 220 },
                                      FontChoice { "Times New Roman", 200 } };
    SetFontDialogResponder([&](const FontDialogRequest&) -> std::optional<FontChoice> {
        const FontChoice choice = choices.front();
        choices.erase(choices.begin());
        return choice;
    });
    // Ctrl is held around the click to spread the chosen font over the library instead of changing
    // only the selected element.
    auto ctrlClick = [](const DialogTurn& t, int id) {
        ScriptedInput().KeyDown(VK_CONTROL);
        ClickButton(t, id);
        ScriptedInput().KeyUp(VK_CONTROL).Wait(1);
    };
    std::vector<ElementFields> afterText;
    std::vector<ElementFields> afterGlyph;
    bool modifiedByRoot = false;
    Run({ [&](const DialogTurn& t, CChordDlg& dlg) { Click(t, Centre(ElementRect(t, dlg, 0))); },
          [&](const DialogTurn& t, CChordDlg&) { ctrlClick(t, CChordDlg::kFont); },
          [&](const DialogTurn& t, CChordDlg& dlg) {
              // Reads the library's entries and not the dialog's suffix, as the point is whether
              // the change reached both copies.
              for (int e = 1; e < 3; ++e)
                  for (int i = 0; i < 3; ++i)
                      afterText.push_back(Fields(*m_library->GetEntry(e), i));
              Click(t, Centre(ElementRect(t, dlg, 1)));
          },
          [&](const DialogTurn& t, CChordDlg&) { ctrlClick(t, CChordDlg::kFont); },
          [&](const DialogTurn& t, CChordDlg&) {
              for (int e = 1; e < 3; ++e)
                  for (int i = 0; i < 3; ++i)
                      afterGlyph.push_back(Fields(*m_library->GetEntry(e), i));
              // The spread fonts have already marked the library as changed. Clearing the flag
              // makes sure that the next turn sees only what the root font button did.
              m_library->SetModified(false);
              ClickButton(t, CChordDlg::kRootFont);
          },
          [&](const DialogTurn&, CChordDlg&) { modifiedByRoot = m_library->IsModified(); } },
        IDCANCEL);
    ASSERT_EQ(afterText.size(), 6u);
    for (int e = 0; e < 2; ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(afterText[static_cast<size_t>(3 * e)].font.size, 18) << "the 7";
        EXPECT_EQ(afterText[static_cast<size_t>(3 * e + 1)].font.size, 16) << "the flat glyph";
        EXPECT_EQ(afterText[static_cast<size_t>(3 * e + 2)].font.size, 18) << "the minor quality";
        EXPECT_EQ(afterGlyph[static_cast<size_t>(3 * e)].font.size, 18);
        EXPECT_EQ(afterGlyph[static_cast<size_t>(3 * e + 1)].font.size, 22) << "only the glyphs' size";
        // The dialog answered with a text face, but a glyph keeps its music face and takes only
        // the size; in another face its code would draw something else.
        EXPECT_EQ(afterGlyph[static_cast<size_t>(3 * e + 1)].font.face, GetDefaultFonts().defaultMusic.face);
        EXPECT_EQ(afterGlyph[static_cast<size_t>(3 * e + 2)].font.size, 18);
    }
    EXPECT_TRUE(modifiedByRoot) << "a root font chosen is a change to save";
    EXPECT_EQ(m_library->GetCount(), 3);
}

TEST_F(ChordDlgTest, CancelPutsEveryChangeBackAndOkSavesTheLibraryAndTheSymbolsShowIt)
{
    LoadShipped();
    const Bytes before = Saved(*m_library);
    SetPopupMenuResponder([](HMENU, POINT) { return UINT { 2 }; });
    SetFontDialogResponder([](const FontDialogRequest&) -> std::optional<FontChoice> {
        return FontChoice { "Arial", 160 };
    });
    // Kept as a list because the OK run below reuses the first two turns. The dialog opens on
    // entry 1, so those two add an element to that entry and write it back; its notes stay the
    // same, and Replace accepts a code that belongs to the entry itself.
    const std::vector<Turn> edits {
        [&](const DialogTurn& t, CChordDlg& dlg) { DoubleClick(t, Centre(dlg.GetPaletteCellRect(17))); },
        [&](const DialogTurn& t, CChordDlg&) { ClickButton(t, CChordDlg::kReplace); },
        [&](const DialogTurn& t, CChordDlg& dlg) {
            ScriptedInput().Drag(t.hwnd, Centre(dlg.GetStripCellRect(4)), Centre(dlg.GetStripCellRect(2)), 6).Wait(1);
        },
        [&](const DialogTurn& t, CChordDlg& dlg) {
            ScriptedInput().KeyDown(VK_MENU);
            ScriptedInput().Click(t.hwnd, Centre(dlg.GetPaletteCellRect(1)).x, Centre(dlg.GetPaletteCellRect(1)).y);
            ScriptedInput().KeyUp(VK_MENU).Wait(1);
        },
        [&](const DialogTurn& t, CChordDlg&) { ClickButton(t, CChordDlg::kAcciFont); },
        [&](const DialogTurn& t, CChordDlg&) { ClickButton(t, CChordDlg::kClearAll); },
    };
    EXPECT_FALSE(Run(edits, IDCANCEL));
    // Covers the order of entries, elements, spellings and fonts at once, and the entries that
    // Clear All removed.
    EXPECT_EQ(Saved(*m_library), before) << "byte for byte";

    // OK with auto-save: entry 1 gets a "9" and the file holds it; a chord symbol of entry 1 draws it.
    GetPreferences().SetAutoSaveLibraries(true);
    // A reference to the registered record, so the path and title set here are the ones the dialog
    // saves under. Both are fixed arrays, and the sizeof limits keep the copies inside them.
    CFileRecord& record = GetLibraryRecord(LibraryKind::kChord);
    const std::string path = (m_dir / "user" / "Mine.lib").string();
    std::snprintf(record.m_path, sizeof record.m_path, "%s", path.c_str());
    std::snprintf(record.m_title, sizeof record.m_title, "Mine");
    // Stays valid across the edit, because the code comes from the notes and not from the
    // elements. The same number finds the symbol before and after.
    const uint16_t code = m_library->GetEntry(1)->GetCode();
    // Draws the chord symbol through a recording artist and joins the texts it drew, each followed
    // by a bar. Called before and after the edit, it shows what a score would display without
    // comparing pixels.
    auto drawn = [&] {
        RecordingArtist recorder;
        TestImage image { 200, 60 };
        ArtistScope scope { recorder, image.DC() };
        m_library->DrawChordSymbol(10, 40, 0, 0, 0, 0, false, false, code);
        std::string texts;
        for (const auto& call : recorder.CallsOf("DrawTextLeft"))
            texts += call.text + "|";
        return texts;
    };
    const std::string symbolBefore = drawn();
    EXPECT_TRUE(Run({ edits[0], edits[1] }, IDOK));
    ASSERT_TRUE(fs::exists(path));
    CChordLib reread;
    // Loading works on a copy, so the registered record is left as the dialog saved it.
    CFileRecord readRecord = record;
    ASSERT_TRUE(reread.Load(readRecord));
    ASSERT_GT(reread.GetCount(), 1);
    const CSuffix* saved = reread.GetEntry(1);
    ASSERT_GT(saved->GetElementCount(), 0);
    // Fields asks for a non-const suffix but only reads it, so casting away const changes nothing.
    // The new element was appended, so it is the last one in the entry.
    EXPECT_EQ(Fields(*const_cast<CSuffix*>(saved), saved->GetElementCount() - 1).code, 17);
    EXPECT_FALSE(m_library->IsModified());
    const std::string symbolAfter = drawn();
    // The new text must come at the very end with everything before it unchanged, so this also
    // checks that the existing elements are drawn as before.
    EXPECT_EQ(symbolAfter, symbolBefore + "9|") << symbolBefore;
}

} // namespace
