// Erasing the note under the pointer in the piano roll runs the document's Erase Item command: one undo step.
#include "tests/views/PianoRollFixture.h"

namespace pianoroll {

TEST_F(PianoRoll, ErasingUnderThePointerRemovesTheHeadAsOneStep)
{
    MakeDocument();
    ruler.SetPixelsPerQuarter(40);
    fixture::AddTrackItems(Score(), 0, 1, { Note({ .type = kRawNoteItem, .time = 0, .heads = { { .key = 60 } } }) });
    view->SetTopPitch(60);
    const Bytes before = Saved();
    EXPECT_FALSE(view->EraseNoteAt(10, Row() / 2)) << "nothing there";
    EXPECT_TRUE(Saved() == before);
    ASSERT_TRUE(view->EraseNoteAt(160 + 5, Row() / 2));
    EXPECT_EQ(FirstNote(0, 1), nullptr);
    EXPECT_EQ(doc->GetCursor().bar, 1);
    ExpectOneUndoStep(0, before);
}

} // namespace pianoroll
