// The note pane's tools driven by a scripted mouse and keys on the virtual clock, in the Graphic window: the draw
// tool's new notes and its time, pitch, length and copy drags, the select tool's hold-or-move start, rubber bands
// and selection drags, the scrub line's sound and the automatic scrolling of a held drag. Every edit is checked as
// one undo step that gives back the same file bytes. (Escape and Delete during a drag, and the eraser, run the
// document's Erase Item command: their tests stand with the editor's document's.)
#include "tests/views/NoteToolsFixture.h"

namespace notetools {

TEST_F(NoteTools, TheDrawToolPlacesMovesLengthensAndCopiesNotesEachAsOneUndoStep)
{
    // A: 60 at 960, a quarter, velocity 90, voice 1; B: 67 at 2880, 300 ticks, velocity 80.
    const std::vector<std::pair<int, Bytes>> score { { 0, Raw(960, 60, 480, 90, 1) }, { 1, Raw(960, 67, 300, 80) } };
    // A head reads as pitch@time/length, velocity and voice, with a trailing * when it is
    // selected. Times count from the start of the score: B lies at 960 in measure 1, which starts
    // at 1920, so it shows as 2880.
    const std::string a = "60@960/480 v90 c1", b = "67@2880/300 v80 c0";
    struct Case {
        const char* name;
        Spot from, to;
        bool ctrl;
        int32_t grid;
        std::vector<std::string> heads; // after the drop
    } cases[] = {
        { "a click on empty space: the cursor's voice, the view's length and velocity, the snapped time",
          Spot { 1524, 64 }, Spot { 1524, 64 }, false, 120, { a, "64@1560/480 v100 c2", b } },
        { "the first third moves in time only", Spot { 963, 60 }, Spot { 1443, 62 }, false, 120, { "60@1440/480 v90 c1", b } },
        { "the last third with grid 480: 480", Spot { 3150, 67 }, Spot { 2980, 67 }, false, 480, { a, "67@2880/480 v80 c0" } },
        { "the last third with grid 480: 960", Spot { 3150, 67 }, Spot { 3700, 67 }, false, 480, { a, "67@2880/960 v80 c0" } },
        { "a Ctrl drag copies in the note's voice", Spot { 963, 60 }, Spot { 1443, 60 }, true, 120,
          { a, "60@1440/480 v90 c1", b } },
    };
    // Every case opens the score afresh, so voice, grid, file bytes and step count have to be set
    // or read after Open. The thirds come from the note's length: A spans 960 to 1440, so its
    // first third ends at 1120, and B spans 2880 to 3180, so its last third starts at 3080. A
    // press at 3150 therefore changes the length; let go at 2980 it gives a whole grid step of
    // 480, at 3700 it gives 960.
    for (const Case& c : cases) {
        Open(4, score);
        doc->GetCursor().voice = 2;
        ruler->SetGrid(c.grid);
        const Bytes before = File();
        const int steps = Steps();
        DragIn(At(c.from), At(c.to), c.ctrl);
        EXPECT_EQ(Heads(), c.heads) << c.name;
        // The tool takes the mouse capture for a drag; one left behind would send later clicks to
        // this pane.
        EXPECT_EQ(CWnd::GetCapture(), nullptr) << c.name;
        ExpectOneUndoStep(before, steps, c.name);
    }

    // A drag of the last third to the note's start or left of it leaves the length alone: no step.
    Open(4, score);
    ruler->SetGrid(480);
    const int steps = Steps();
    // The wait separates this press from the one before, which could otherwise count as a double
    // click. 1400 is in A's last third (1280 to 1440), and the drop at 700 is left of its start at
    // 960.
    ScriptedInput().Wait(1000).Drag(notes->m_hWnd, At(1400, 60), At(700, 60), 4).Run();
    EXPECT_EQ(Heads(), (std::vector<std::string> { a, b }));
    EXPECT_EQ(Steps(), steps);

    // On a percussion track a click places a 60-tick note.
    Open(4, {});
    doc->GetScore()->GetTrack(0)->SetStaffKind(TrackRecord::kPercussionStaff);
    // The staff kind was changed in the score directly, so the pane has to be told before the
    // click.
    notes->OnTrackChanged();
    notes->SetVelocity(100);
    ScriptedInput().Wait(1000).Click(notes->m_hWnd, X(480), Y(38)).Run();
    EXPECT_EQ(Heads(), (std::vector<std::string> { "38@480/60 v100 c0" }));
}

TEST_F(NoteTools, APitchDragSoundsEachPitchAndStopsItBeforeTheNext)
{
    MidiEngineScope engine { { "Synth" }, {} };
    Open(4, { { 0, Raw(960, 60, 480, 90, 1) } }, engine.Port("Synth"));
    const Bytes before = File();
    const int steps = Steps();
    // 1200 is in the middle third of the note (1120 to 1280). Three steps from 60 to 63 visit 61,
    // 62 and 63 in turn, and the sideways move of 200 ticks must leave the time at 960.
    ScriptedInput().Wait(1000).Drag(notes->m_hWnd, At(1200, 60), At(1400, 63), 3).Run();
    EXPECT_EQ(Heads(), (std::vector<std::string> { "63@960/480 v90 c1" })) << "the middle moves in pitch only";
    const std::vector<Sent> expected { On(60, 90), Off(60), On(61, 90), Off(61), On(62, 90), Off(62), On(63, 90),
                                       Off(63) };
    std::vector<Sent> sent = NotesSent(MidiEngineScope::Sends());
    // Clears the low four bits of the status byte, so that 0x91 compares as 0x90 and the test does
    // not depend on the channel.
    for (Sent& s : sent)
        s.bytes[0] &= 0xF0; // the voice's channel
    EXPECT_EQ(sent, expected);
    ExpectOneUndoStep(before, steps, "pitch drag");
}

TEST_F(NoteTools, LengthsPastSixteenBitsAreKeptAndPassOnToTheNextNote)
{
    Open(24, { { 0, Raw(0, 60, 480) } });
    // A quarter is 480 ticks, so 4 pixels a quarter put the drop at 36000 only 300 pixels from the
    // start. 36000 is more than a signed 16-bit value can hold (32767).
    ruler->SetPixelsPerQuarter(4); // 120 ticks a pixel
    ruler->SetGrid(480);
    const Bytes before = File();
    const int steps = Steps();
    ScriptedInput().Wait(1000).Drag(notes->m_hWnd, POINT { X(400), Y(60) }, POINT { X(36000), Y(60) }, 6).Run();
    EXPECT_EQ(Heads(), (std::vector<std::string> { "60@0/36000 v90 c0" }));
    EXPECT_EQ(notes->GetNewNoteLength(), 36000);
    ExpectOneUndoStep(before, steps, "a long length");
    // 38400 is the start of measure 20. The new note takes the full 36000 ticks and so ends at
    // 74400, beyond the 46080 ticks of the 24 measures, without being cut.
    ScriptedInput().Wait(1000).Click(notes->m_hWnd, X(38400), Y(64)).Run();
    EXPECT_EQ(Heads().back(), "64@38400/36000 v90 c0") << "the next note copies the length and velocity";
}

TEST_F(NoteTools, ADraggedNoteHeldLeftOfThePaneScrollsAQuarterEachHundredMilliseconds)
{
    struct Case {
        std::vector<DWORD> waits;
        int32_t origin;
    } cases[] = { { {}, 4800 - 480 }, { { 100, 100, 100 }, 4800 - 4 * 480 }, { { 50, 50 }, 4800 - 2 * 480 } };
    // Leaving the pane scrolls one quarter at once and then one for each full 100 ms held. From
    // 4800, three waits of 100 make four steps and give 2880; two waits of 50 add up to one
    // interval, so two steps give 3840.
    for (const Case& c : cases) {
        Open(8, { { 2, Raw(1440, 60, 480) } });
        // The column shows ten quarters on.
        notes->OnScroll(MAKEWORD(SB_THUMBPOSITION, 0xFF), 10, TRUE);
        // The low byte carries the horizontal scroll code, and 0xFF in the high byte means no
        // vertical scroll. Calling OnScroll on one pane does not move the other, so both are set
        // to the same origin.
        ruler->OnScroll(MAKEWORD(SB_THUMBPOSITION, 0xFF), 10, TRUE);
        wintest::PumpPending();
        // The note starts at 3840 + 1440 = 5280, so 5283 is in its first third and the drag moves
        // it in time. The pointer then goes 20 pixels left of the pane.
        ScriptedInput().Wait(1000).MoveTo(notes->m_hWnd, X(5283), Y(60)).Press().MoveTo(notes->m_hWnd, -20, Y(60));
        for (DWORD ms : c.waits)
            ScriptedInput().Wait(ms);
        // Escape ends the drag before the button comes up. The two waits after that would scroll
        // further if the timer were still running.
        ScriptedInput().Key(VK_ESCAPE).Release().Wait(100).Wait(100).Run();
        EXPECT_EQ(notes->GetOrigin(), c.origin) << c.waits.size() << " waits";
        EXPECT_EQ(ruler->GetOrigin(), notes->GetOrigin()) << "the ruler scrolls with the pane";
    }
}

TEST_F(NoteTools, ASelectedNoteStartsADragWhenHeldATenthOfASecondOrMovedThirtyPixels)
{
    struct Case {
        DWORD wait;
        int dx;
        bool dragging;
    } cases[] = { { 100, 0, true }, { 99, 0, false }, { 0, 29, false }, { 0, 30, true } };
    Open(4, { { 0, Raw(960, 60, 480) } });
    notes->SetSelectTool();
    ScriptedInput().Wait(1000).Click(notes->m_hWnd, X(1200), Y(60)).Run();
    ASSERT_EQ(Heads(), (std::vector<std::string> { "60@960/480 v90 c0*" }));
    // Both limits are tried from each side: 99 and 100 ms without moving, 29 and 30 pixels without
    // waiting.
    for (const Case& c : cases) {
        ScriptedInput().Wait(1000).MoveTo(notes->m_hWnd, X(1200), Y(60)).Press();
        if (c.wait > 0)
            ScriptedInput().Wait(c.wait);
        if (c.dx > 0)
            ScriptedInput().MoveTo(notes->m_hWnd, X(1200) + c.dx, Y(60));
        // Runs the script with the button still down, because the state has to be read before the
        // release.
        ScriptedInput().Run();
        EXPECT_EQ(SelectTool()->GetState() == CPianoRollToolSelect::kDragging, c.dragging) << c.wait << " " << c.dx;
        // Escape gives the drag up and leaves the note selected where it was, which the next case
        // relies on.
        ScriptedInput().Key(VK_ESCAPE).Release().Run();
        EXPECT_EQ(SelectTool()->GetState(), CPianoRollToolSelect::kIdle);
    }
    EXPECT_EQ(Heads(), (std::vector<std::string> { "60@960/480 v90 c0*" })) << "nothing moved";
    EXPECT_EQ(Steps(), 0);
}

TEST_F(NoteTools, RubberBandsSelectWholeRowsAndCtrlTurnsHeadsOver)
{
    const std::vector<std::pair<int, Bytes>> score { { 0, Raw(960, 60, 240) }, { 0, Raw(1000, 62, 240) },
                                                     { 0, Raw(1040, 64, 240) } };
    struct Case {
        const char* name;
        bool preselect60;
        bool ctrl;
        Spot from, to;
        std::vector<std::string> heads;
    } cases[] = {
        { "rows cut in half by the band's edges do not count", false, false, Spot { 900, 64 }, Spot { 1600, 60 },
          { "60@960/240 v90 c0", "62@1000/240 v90 c0*", "64@1040/240 v90 c0" } },
        { "a plain band clears the old selection", true, false, Spot { 990, 63 }, Spot { 1600, 59 },
          { "60@960/240 v90 c0", "62@1000/240 v90 c0*", "64@1040/240 v90 c0" } },
        { "a Ctrl band turns the heads over", true, true, Spot { 900, 63 }, Spot { 1600, 59 },
          { "60@960/240 v90 c0", "62@1000/240 v90 c0*", "64@1040/240 v90 c0" } },
        { "a head that ends after the band is left out", false, false, Spot { 900, 65 }, Spot { 1250, 59 },
          { "60@960/240 v90 c0*", "62@1000/240 v90 c0*", "64@1040/240 v90 c0" } },
    };
    // The band's corners lie in the middle of a row, so the row at either edge is only half
    // covered. From 64 to 60 the whole rows are 63, 62 and 61, which leaves just the 62. Time
    // counts by the whole head too: a band from 990 misses the 60 that starts at 960, and one that
    // ends at 1250 misses the 64 that ends at 1280.
    for (const Case& c : cases) {
        Open(4, score);
        notes->SetSelectTool();
        if (c.preselect60)
            ScriptedInput().Wait(1000).Click(notes->m_hWnd, X(1000), Y(60)).Run();
        DragIn(At(c.from), At(c.to), c.ctrl);
        EXPECT_EQ(Heads(), c.heads) << c.name;
        EXPECT_EQ(Steps(), 0) << c.name << ": selecting is no edit";
    }
}

TEST_F(NoteTools, DraggingTheSelectionMovesItsHeadsInTimeAndPitchAsOneStep)
{
    // Two notes in measure 4 (7680 and 8160), shown from 3840 at 16 ticks a pixel.
    const std::vector<std::pair<int, Bytes>> score { { 4, Raw(0, 60, 240) }, { 4, Raw(480, 64, 240) },
                                                     { 1, Raw(0, 67, 240) } };
    struct Case {
        const char* name;
        int32_t dt; // ticks the pointer moves
        int rows;   // rows down
        std::vector<std::string> heads;
    } cases[] = {
        { "one row down and no grid step", 24, 1,
          { "67@1920/240 v90 c0", "59@7680/240 v90 c0*", "63@8160/240 v90 c0*" } },
        { "two measures left", -3840, 0, { "67@1920/240 v90 c0", "60@3840/240 v90 c0*", "64@4320/240 v90 c0*" } },
        { "two measures right", 3840, 0,
          { "67@1920/240 v90 c0", "60@11520/240 v90 c0*", "64@12000/240 v90 c0*" } },
    };
    for (const Case& c : cases) {
        Open(8, score);
        // 480 / 30 gives 16 ticks a pixel, so a move of 3840 ticks is 240 pixels while one of 24
        // ticks is a single pixel.
        ruler->SetPixelsPerQuarter(30);
        notes->SetOrigin(3840);
        notes->SetSelectTool();
        wintest::PumpPending();
        CRect client;
        notes->GetClientRect(&client);
        ASSERT_GT(client.Width(), X(12500)) << "the pane shows both places";
        // A band round the two notes, then the selection carried from the first.
        ScriptedInput().Wait(1000).Drag(notes->m_hWnd, At(7600, 66), At(8500, 58), 3).Run();
        // Read after the band, so that the bytes and the step count measure the drag alone.
        const Bytes before = File();
        const int steps = Steps();
        const POINT from = At(7700, 60);
        // The 100 ms hold starts the drag. The first case moves a single pixel sideways and one
        // row down, so it cannot count on the 30-pixel limit.
        ScriptedInput().Wait(1000).MoveTo(notes->m_hWnd, from.x, from.y).Press().Wait(100).Run();
        ASSERT_EQ(SelectTool()->GetState(), CPianoRollToolSelect::kDragging) << c.name;
        ScriptedInput().MoveTo(notes->m_hWnd, from.x + notes->TicksToPixels(c.dt) / 2, from.y + c.rows * notes->RowsToPixels(1))
            .MoveTo(notes->m_hWnd, from.x + notes->TicksToPixels(c.dt), from.y + c.rows * notes->RowsToPixels(1))
            .Release().Run();
        EXPECT_EQ(Heads(), c.heads) << c.name;
        // Only the play offsets moved: the notation keeps both notes in measure 4, and the roll frames a note
        // that plays outside it in green (the unmoved note in measure 1 keeps its black frame).
        int inMeasure4 = 0;
        for (CBarItem* item : doc->GetScore()->GetTrackBar(0, 4)->LiveItems())
            inMeasure4 += item->IsNoteOrRaw() ? 1 : 0;
        EXPECT_EQ(inMeasure4, 2) << c.name;
        // A shift of a whole measure (1920 ticks) or more takes the first note out of measure 4;
        // the 24-tick case leaves it at 7680. From there the other two cases put it at 11520 or
        // 3840, where its frame is looked for.
        const bool displaced = c.dt >= 1920 || c.dt <= -1920;
        const int32_t moved = !displaced ? 7680 : c.dt > 0 ? 11520 : 3840;
        const int pitch = c.rows != 0 ? 59 : 60;
        notes->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const int top = notes->RowsToPixels(notes->GetTopPitch() - pitch);
        // The row's top line, 2 pixels in, is the frame. 4 pixels in and 3 down is the fill, since
        // a head of 240 ticks is 15 pixels wide here.
        const COLORREF frame = GetWindowImagePixel(notes->m_hWnd, X(moved) + 2, top);
        EXPECT_EQ(frame, displaced ? RGB(0, 176, 0) : RGB(0, 0, 0)) << c.name;
        EXPECT_EQ(GetWindowImagePixel(notes->m_hWnd, X(moved) + 4, top + 3), RGB(255, 0, 0))
            << c.name << ": still shown selected inside the frame";
        ExpectOneUndoStep(before, steps, c.name);
    }
}

TEST_F(NoteTools, ASelectionDragHoldsEveryHeadsOffsetWithinSixteenBits)
{
    // A head 32700 ticks after its item's time at the start of the score; dragged a measure right it stops where
    // its offset is largest.
    Open(24, { { 0, Raw(0, 60, 240, 90, 0, 32700) } });
    ruler->SetPixelsPerQuarter(2); // 240 ticks a pixel
    notes->SetSelectTool();
    wintest::PumpPending();
    // At 240 ticks a pixel the head is one pixel wide, so the press has to fall between 32700 and
    // 32940.
    ScriptedInput().Wait(1000).Click(notes->m_hWnd, X(32710), Y(60)).Run();
    ASSERT_EQ(Heads(), (std::vector<std::string> { "60@32700/240 v90 c0*" }));
    ScriptedInput().Wait(1000).MoveTo(notes->m_hWnd, X(32710), Y(60)).Press().Wait(100).Run();
    // The full move would give 32700 + 1920 = 34620. The offset stops at 32767, the largest signed
    // 16-bit value, instead of wrapping to a negative one. The move is 8 pixels, so the hold above
    // is what starts the drag.
    ScriptedInput().MoveTo(notes->m_hWnd, X(32710 + 1920), Y(60)).Release().Run();
    EXPECT_EQ(Heads(), (std::vector<std::string> { "60@32767/240 v90 c0*" }));
}

TEST_F(NoteTools, TheScrubLineSoundsAChordAsItEntersAndSilencesItAsItLeavesOrIsLetGo)
{
    MidiEngineScope engine { { "Synth" }, {} };
    Open(4, { { 0, Note({ .type = kRawNoteItem, .time = 960,
                          .heads = { { .key = 60, .playLength = 480, .velocity = 70 },
                                     { .key = 64, .playLength = 480, .velocity = 71 },
                                     { .key = 67, .playLength = 480, .velocity = 72 } } }) } },
         engine.Port("Synth"));
    notes->SetScrubTool();
    // The list of sends keeps growing through the test, so every comparison below repeats what was
    // sent before. The status byte loses its channel bits here.
    const auto sent = [] {
        std::vector<Sent> out = NotesSent(MidiEngineScope::Sends());
        for (Sent& s : out)
            s.bytes[0] &= 0xF0;
        return out;
    };
    // The chord sounds from 960 to 1440. The press at 600 is left of it and silent; reaching 1000
    // starts all three heads, each at its own velocity.
    ScriptedInput().Wait(1000).MoveTo(notes->m_hWnd, X(600), Y(70)).Press().MoveTo(notes->m_hWnd, X(1000), Y(70))
        .Run();
    EXPECT_EQ(sent(), (std::vector<Sent> { On(60, 70), On(64, 71), On(67, 72) }));
    // 1200 is still inside the chord and must not strike it again; 1600 is past its end and sends
    // the three note-offs.
    ScriptedInput().MoveTo(notes->m_hWnd, X(1200), Y(70)).MoveTo(notes->m_hWnd, X(1600), Y(70)).Release().Run();
    EXPECT_EQ(sent(), (std::vector<Sent> { On(60, 70), On(64, 71), On(67, 72), Off(60), Off(64), Off(67) }));
    ScriptedInput().Wait(1000).MoveTo(notes->m_hWnd, X(1100), Y(70)).Press().Release().Run();
    EXPECT_EQ(sent(), (std::vector<Sent> { On(60, 70), On(64, 71), On(67, 72), Off(60), Off(64), Off(67), On(60, 70),
                                           On(64, 71), On(67, 72), Off(60), Off(64), Off(67) }))
        << "the release stops what the press started";
    EXPECT_EQ(Steps(), 0);
}

} // namespace notetools
