// The glissando task: it joins the first and the last selected note of the walk, marks their heads, writes the
// record with the real distance in measures and leaves nothing selected; one note adds nothing.
#include <gtest/gtest.h>

#include <vector>

#include "edit/CGlissTask.h"
#include "items/CGlissando.h"
#include "items/CRawNote.h"
#include "score/CSelect.h"
#include "tests/items/SpannerTestSupport.h"

namespace {

using fixture::Bytes;
using fixture::Note;

// Builds short scores on track 0, selects notes or single heads through the document's selection,
// runs the glissando task over them and checks what it leaves behind. SelectHead and Run drive the
// task; Glissandos then reads the measure back. The record is compared byte for byte, so a field
// the task should have left at zero is checked too. Marks on the heads and the emptied selection
// are checked separately, because they live outside the glissando record.
class GlissTask : public SpannerScore {
protected:
    // Reaches only the first note of the measure; later notes have to be passed to the selection
    // directly.
    void SelectHead(int bar, int head)
    {
        CTrkBar* trkBar = Score().GetTrackBar(0, bar);
        auto* note = First<CRawNote>(0, bar, kNoteItem);
        m_doc->GetSelection()->SelectItem(note, static_cast<int16_t>(head), trkBar);
    }
    std::vector<CBarItem*> Glissandos(int bar)
    {
        std::vector<CBarItem*> found;
        for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(0, bar))) {
            if (rec->IsGlissando()) {
                found.push_back(rec);
            }
        }
        return found;
    }
    // The wavy choice goes in twice, to the constructor and as the command, and both must agree.
    // Begin hands the task its document, so it comes before Execute.
    void Run(bool wavy)
    {
        CGlissTask task(wavy);
        task.Begin(m_doc.get(), wavy ? CGlissTask::kWavyCommand : CGlissTask::kStraightCommand, 0);
        task.Execute();
    }
};

TEST_F(GlissTask, OneSelectedNoteAddsNothing)
{
    Add(0, 0, { Note({ .pos = 100, .heads = { { .line = 0, .key = 71 } } }) });
    SelectHead(0, 0);
    Run(false);
    EXPECT_TRUE(Glissandos(0).empty());
    EXPECT_EQ(m_doc->GetSelection()->GetItemCount(), 0);
}

TEST_F(GlissTask, ThreeNotesAreJoinedFirstToLast)
{
    struct Case {
        const char* name;
        bool wavy;
        int lastBar;
    };
    for (const Case c : { Case { "straight, two measures on", false, 2 }, Case { "wavy, same measure", true, 0 } }) {
        // GoogleTest calls SetUp once per test, not per case. The explicit call gives the second
        // case a new score; the counts of one glissando and three notes below depend on that.
        SetUp();
        Add(0, 0,
            { Note({ .time = 0, .pos = 100, .heads = { { .line = -2, .key = 64 }, { .line = 2, .key = 71 } } }),
              Note({ .time = 960, .pos = 400, .heads = { { .line = 1, .key = 69 } } }) });
        Add(0, c.lastBar,
            { Note(
                { .time = 1440, .pos = 700, .voice = 0, .heads = { { .line = -1, .key = 62, .staffOffset = 1 } } }) });
        SelectHead(0, 1);
        CTrkBar* bar0 = Score().GetTrackBar(0, 0);
        m_doc->GetSelection()->SelectItem(fixture::Records(*bar0).at(1), 0, bar0);
        CTrkBar* last = Score().GetTrackBar(0, c.lastBar);
        // The last record is the third note in the wavy case, where all notes share measure 0, and
        // the only note of measure 2 in the straight case.
        CBarItem* lastNote = fixture::Records(*last).back();
        m_doc->GetSelection()->SelectItem(lastNote, 0, last);
        Run(c.wavy);

        const std::vector<CBarItem*> found = Glissandos(0);
        ASSERT_EQ(found.size(), 1u) << c.name;
        // Starts from zeros, so each byte not stored below must be zero in the task's record as
        // well.
        Bytes expected(GlissandoRecord::kStoredSize, 0);
        // The size word also counts the object word, which is not part of the stored bytes.
        StoreI16(expected.data() + ItemRecord::kSize, GlissandoRecord::kStoredSize + ItemRecord::kObjectWord);
        expected[ItemRecord::kType] = kGlissandoItem;
        StoreU16(expected.data() + BarItemRecord::kPos, 100);
        // The end staff shift comes from the last head's staffOffset of 1; the style bit is added
        // for the wavy case only.
        expected[SpannerRecord::kFlags] =
            static_cast<BYTE>((c.wavy ? SpannerRecord::kStyle : 0) | (1 << SpannerRecord::kEndStaffShift));
        // The key sits one bit up in its byte: 71 becomes 142, with the lowest bit clear.
        expected[SpannerRecord::kKeyByte] = 71 << 1;
        StoreI16(expected.data() + SpannerRecord::kStartLine, 2);
        StoreI16(expected.data() + SpannerRecord::kEndLine, -1);
        // The walk starts in measure 0, so the distance equals lastBar: 2 for the straight case, 0
        // within one measure.
        StoreI16(expected.data() + SpannerRecord::kEndBar, static_cast<int16_t>(c.lastBar));
        StoreU16(expected.data() + SpannerRecord::kEndPos, 700);
        StoreI16(expected.data() + SpannerRecord::kStartX, 180);
        StoreI16(expected.data() + SpannerRecord::kEndX, -60);
        StoreI16(expected.data() + SpannerRecord::kEndY, 60);
        EXPECT_EQ(fixture::StoredBytesOf(found[0]), expected) << c.name;

        // The chosen heads carry the marks and nothing stays selected.
        std::vector<CBarItem*> notes;
        // Going through the measures in order makes notes[0], notes[1] and notes[2] the first,
        // middle and last note in both cases.
        for (int b : { 0, 1, 2 }) {
            for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(0, b))) {
                if (rec->IsNote()) {
                    notes.push_back(rec);
                }
            }
        }
        ASSERT_EQ(notes.size(), 3u) << c.name;
        // Compares the whole low half of the byte, so a head with any further mark there fails
        // too.
        auto marks = [](CBarItem* n, int h) {
            return LoadU8(static_cast<CRawNote*>(n)->GetHead(h) + HeadRecord::kTies) & 0x0F;
        };
        EXPECT_EQ(marks(notes[0], 0), 0) << c.name;
        EXPECT_EQ(marks(notes[0], 1), HeadRecord::kGlissStarts) << c.name;
        EXPECT_EQ(marks(notes[1], 0), 0) << c.name;
        EXPECT_EQ(marks(notes[2], 0), HeadRecord::kGlissEnds) << c.name;
        for (CBarItem* n : notes) {
            EXPECT_FALSE(n->IsSelected(-32767)) << c.name;
            // A note and its heads carry separate selection marks, so a cleared note does not
            // prove that its heads are cleared.
            for (int h = 0; h < static_cast<CRawNote*>(n)->GetHeadCount(); ++h) {
                EXPECT_FALSE(static_cast<CRawNote*>(n)->IsHeadSelected(h)) << c.name;
            }
        }
        EXPECT_EQ(m_doc->GetSelection()->GetItemCount(), 0) << c.name;
    }
}

TEST_F(GlissTask, ANoteWithoutASelectedHeadUsesItsFirstHead)
{
    Add(0, 0,
        { Note({ .pos = 100, .heads = { { .line = -2, .key = 64 }, { .line = 2, .key = 71 } } }),
          Note({ .time = 960, .pos = 600, .heads = { { .line = 3, .key = 72 } } }) });
    CTrkBar* bar0 = Score().GetTrackBar(0, 0);
    for (CBarItem* rec : fixture::Records(*bar0)) {
        m_doc->GetSelection()->SelectItem(rec, CSelect::kWholeItem, bar0);
        // Selected as a whole, no head marked.
        for (int h = 0; h < static_cast<CRawNote*>(rec)->GetHeadCount(); ++h) {
            // Clears only the selected bit and keeps the rest of the shape byte.
            BYTE* shape = static_cast<CRawNote*>(rec)->GetHead(h) + HeadRecord::kShape;
            StoreU8(shape, static_cast<BYTE>(LoadU8(shape) & ~HeadRecord::kSelected));
        }
        rec->Select();
    }
    Run(false);
    const std::vector<CBarItem*> found = Glissandos(0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(static_cast<CGlissando*>(found[0])->GetStartLine(), -2);
    EXPECT_EQ(static_cast<CGlissando*>(found[0])->GetPairId(), 64);
}

} // namespace
