// The piano roll's note tools erasing: Delete during a lengthening drag and the eraser swept across notes, each
// erase the document's Erase Item command.
#include "tests/views/NoteToolsFixture.h"

namespace notetools {

// Each case opens the score afresh, drags, presses the key while the button is still down and only
// then releases. The note covers ticks 960 to 1440, and the place of the press picks the drag:
// empty space starts a new note, 963 by its start moves it in time, 1200 in its middle changes the
// pitch and 1400 near its end changes the length.
TEST_F(NoteTools, EscapeLeavesEverythingAsItWasAndDeleteErasesOnlyALengthenedNote)
{
    const std::vector<std::pair<int, Bytes>> score { { 0, Raw(960, 60, 480) } };
    struct Case {
        const char* name;
        Spot from, to;
        int key;
        std::vector<std::string> heads;
        int steps; // added
    } cases[] = {
        { "Escape in a new note", Spot { 2400, 64 }, Spot { 2800, 66 }, VK_ESCAPE, { "60@960/480 v90 c0" }, 0 },
        { "Escape in a time drag", Spot { 963, 60 }, Spot { 1800, 60 }, VK_ESCAPE, { "60@960/480 v90 c0" }, 0 },
        { "Escape in a pitch drag", Spot { 1200, 60 }, Spot { 1300, 65 }, VK_ESCAPE, { "60@960/480 v90 c0" }, 0 },
        { "Escape in a length drag", Spot { 1400, 60 }, Spot { 2500, 60 }, VK_ESCAPE, { "60@960/480 v90 c0" }, 0 },
        { "Delete in a new note", Spot { 2400, 64 }, Spot { 2800, 66 }, VK_DELETE, { "60@960/480 v90 c0" }, 0 },
        { "Delete in a time drag", Spot { 963, 60 }, Spot { 1800, 60 }, VK_DELETE, { "60@960/480 v90 c0" }, 0 },
        { "Delete in a length drag erases the note", Spot { 1400, 60 }, Spot { 2500, 60 }, VK_DELETE, {}, 1 },
    };
    for (const Case& c : cases) {
        Open(4, score);
        const Bytes before = File();
        const int steps = Steps();
        const POINT from = At(c.from), to = At(c.to);
        // Passing through the midpoint gives the drag two moves, so it is well under way when the
        // key arrives.
        const POINT mid { (from.x + to.x) / 2, (from.y + to.y) / 2 };
        ScriptedInput().Wait(1000).MoveTo(notes->m_hWnd, from.x, from.y).Press()
            .MoveTo(notes->m_hWnd, mid.x, mid.y).MoveTo(notes->m_hWnd, to.x, to.y).Key(c.key)
            .Release().Run();
        EXPECT_EQ(Heads(), c.heads) << c.name;
        EXPECT_EQ(Steps(), steps + c.steps) << c.name;
        EXPECT_EQ(CWnd::GetCapture(), nullptr) << c.name;
        if (c.steps == 0) {
            // Comparing saved bytes also catches changes that the text of the heads would not
            // show.
            EXPECT_TRUE(File() == before) << c.name << ": the same bytes";
        } else {
            CTaskHistory& history = doc->GetHistory();
            EXPECT_EQ(history.GetTask(history.GetCount() - 1)->GetCommandID(), CPianoRollView::kEraseItemCommand)
                << c.name << ": an Erase Item step";
            ASSERT_TRUE(history.Undo());
            EXPECT_TRUE(File() == before) << c.name << ": Undo";
        }
        // The length reached in an abandoned drag must not carry over to notes drawn later.
        EXPECT_EQ(notes->GetNewNoteLength(), 480) << c.name << ": the next note keeps its length";
    }
}

TEST_F(NoteTools, TheEraserSweptAcrossThreeNotesErasesEachAsItsOwnStep)
{
    // Bar 1 starts at tick 1920, so key 60 has notes at 960, 1440 and 1920. The key 62 note shares
    // the last tick and must survive, which shows that the eraser goes by pitch as well as time.
    Open(4, { { 0, Raw(960, 60, 240) }, { 0, Raw(1440, 60, 240) }, { 1, Raw(0, 60, 240) }, { 1, Raw(0, 62, 240) } });
    notes->SetEraseTool();
    const int steps = Steps();
    // The sweep begins at 900, before the first note, and ends at 2300, past the third note's end
    // at 2160.
    ScriptedInput().Wait(1000).Drag(notes->m_hWnd, At(900, 60), At(2300, 60), 28).Run();
    EXPECT_EQ(Heads(), (std::vector<std::string> { "62@1920/240 v90 c0" }));
    EXPECT_EQ(Steps(), steps + 3);
    // The count was taken after the score was opened, so the tasks from that index on are the
    // sweep's own.
    for (int i = steps; i < Steps(); ++i)
        EXPECT_EQ(doc->GetHistory().GetTask(i)->GetCommandID(), CPianoRollView::kEraseItemCommand) << i;
    EXPECT_EQ(CWnd::GetCapture(), nullptr) << "the eraser takes no capture";
}

} // namespace notetools
