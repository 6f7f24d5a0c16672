// Notes, raw notes and rests over their records: durations, heads, marks and link marks.
#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include "draw/CurrentContext.h"
#include "items/CNote.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "score/ItemFactory.h"
#include "score/ItemList.h"
#include "tests/support/ItemBuilders.h"

namespace {

using fixture::Bytes;
using fixture::HeadSpec;
using fixture::MarkSpec;
using fixture::Note;
using fixture::NoteSpec;

// One record in memory, built by its type code.
struct UnpackedNote {
    // The buffer is larger than the stored bytes because the unpacked record gains the object
    // word. The 0xEE fill leaves a recognisable non-zero pattern wherever unpacking writes
    // nothing, so a read beyond the record does not meet convenient zeros.
    explicit UnpackedNote(const Bytes& stored) : memory(stored.size() + ItemRecord::kObjectWord + 64, 0xEE)
    {
        UnpackItems(stored.data(), memory.data(), 1);
    }
    // The cast checks nothing: T has to suit the type code the record was built with. The pointer
    // looks into memory, so it lasts only as long as this object.
    template <class T> T* As() { return reinterpret_cast<T*>(memory.data()); }
    std::vector<BYTE> memory;
};

TEST(NoteDuration, FollowsValueDotsTupletAndHalfLength)
{
    struct Case {
        const char* name;
        NoteSpec spec;
        double expected;
    };
    // Each value code halves the one before, from 1920 for code 1 to 15 for code 8. Dots add a
    // half, a quarter and an eighth of the base, so a triple-dotted 16th is 120 + 60 + 30 + 15 =
    // 225. Tuplets scale by normal over count: a quintuplet 16th is 120 * 4 / 5 = 96.
    const Case cases[] = {
        { "quarter", { .value = 3 }, 480 },
        { "dotted quarter", { .value = 3, .dots = 1 }, 720 },
        { "double-dotted quarter", { .value = 3, .dots = 2 }, 840 },
        { "triple-dotted quarter", { .value = 3, .dots = 3 }, 900 },
        { "double-dotted eighth", { .value = 4, .dots = 2 }, 420 },
        { "triple-dotted 16th", { .value = 5, .dots = 3 }, 225 },
        { "triplet eighth", { .value = 4, .tupletCount = 3, .tupletNormal = 2 }, 160 },
        { "quintuplet 16th", { .value = 5, .tupletCount = 5, .tupletNormal = 4 }, 96 },
        { "tuplet fields 0/0 leave the value", { .value = 5 }, 120 },
        { "half-length whole", { .value = 1, .halfLength = true }, 960 },
        { "128th", { .value = 8 }, 15 },
        { "whole-measure rest", { .type = kRestItem, .value = 0 }, 1440 },
        { "half of a whole-measure rest", { .type = kRestItem, .value = 0, .halfLength = true }, 720 },
        { "a value beyond the table", { .value = 12 }, 0 },
    };
    // A rest of value 0 takes its length from the current measure, not from the table, so this
    // must be set before any duration is read.
    Current().barLength = 1440; // a 3/4 measure
    for (const Case& c : cases) {
        NoteSpec spec = c.spec;
        // A start other than zero shows that the end time is start plus duration: the plain
        // quarter ends at 580.
        spec.time = 100;
        UnpackedNote b(Note(spec));
        auto* item = b.As<CRawHead>();
        EXPECT_DOUBLE_EQ(item->GetDuration(), c.expected) << c.name;
        EXPECT_DOUBLE_EQ(item->GetEndTime(), 100 + c.expected) << c.name;
    }
    // With a measure length of zero, value 0 falls back to twice the whole note, 2 * 1920. The
    // reset also keeps the 3/4 length out of later tests, since the context is shared.
    Current().barLength = 0;
    UnpackedNote whole(Note({ .type = kRestItem, .value = 0 }));
    EXPECT_DOUBLE_EQ(whole.As<CRawHead>()->GetDuration(), 3840) << "no measure current: the double whole";
}

TEST(NoteRhythm, FlagCountAndDotCycling)
{
    // Indexed by value code: up to the quarter (3) there are no flags, then one more for each
    // halving, so the 128th (8) has five.
    const int flags[] = { 0, 0, 0, 0, 1, 2, 3, 4, 5 };
    for (BYTE code = 0; code <= 8; ++code) {
        UnpackedNote b(Note({ .value = code }));
        EXPECT_EQ(b.As<CNote>()->GetFlagCount(), flags[code]) << int(code);
    }
    UnpackedNote b(Note({ .grace = true, .tupletCount = 3 }));
    auto* note = b.As<CNote>();
    // The mask leaves out the two top bits, the ones cycling the dots may change; the lower six
    // must come through each step unaltered.
    const BYTE shape = note->Rec()[NoteRecord::kShape] & 0x3F;
    // The count wraps from 3 to 0, so the fifth step is back at one dot.
    for (int expected : { 1, 2, 3, 0, 1 }) {
        note->CycleDots();
        EXPECT_EQ(note->GetDots(), expected);
        EXPECT_EQ(note->Rec()[NoteRecord::kShape] & 0x3F, shape) << "other shape bits kept";
    }
}

TEST(NoteMarks, MarksFollowTheHeadsAndWalksStayInsideTheRecord)
{
    // 3 heads and marks of 12 and 8 bytes: 38 + 32 + 20 in the original's memory form, 86 stored.
    UnpackedNote b(Note({ .heads = { {}, {}, {} }, .marks = { { 30, 12 }, { 24, 8 } } }));
    auto* note = b.As<CNote>();
    EXPECT_EQ(note->GetSize(), 86 + ItemRecord::kObjectWord);
    // Marks start behind the 18 fixed bytes and three heads of 16: 18 + 48 = 66. The next lies 12
    // bytes on at 78, and the index after the last mark answers the record's end, 66 + 12 + 8 =
    // 86.
    EXPECT_EQ(note->GetMark(0) - note->Rec(), 66);
    EXPECT_EQ(note->GetMark(1) - note->Rec(), 78);
    EXPECT_EQ(note->GetMark(2) - note->Rec(), 86);
    EXPECT_EQ(note->CalcSize(), 86 + ItemRecord::kObjectWord);
    // A mark whose size runs past the record ends the walk at the record's end.
    StoreI16(note->GetMark(0), 400);
    EXPECT_EQ(note->GetMark(2) - note->Rec(), 86);
    // A size of zero would keep the walk on the same mark, so it too must answer the record's end.
    StoreI16(note->GetMark(0), 0);
    EXPECT_EQ(note->GetMark(5) - note->Rec(), 86);

    UnpackedNote r(Note({ .type = kRestItem, .marks = { { 38, 8 } } }));
    auto* rest = r.As<CRest>();
    // A rest has no heads, so its marks follow directly on 16 fixed bytes.
    EXPECT_EQ(rest->GetMark(0) - rest->Rec(), 16);
    EXPECT_EQ(rest->GetMark(1) - rest->Rec(), 24);
    EXPECT_EQ(rest->CalcSize(), rest->GetSize()) << "a rest's size is not recomputed";
}

TEST(NoteHeads, RemovingHeadsMovesTheRestDownAndTheLastMarksTheNoteRemoved)
{
    // Removing a head lays the note out again; with an up stem the heads stay lowest first.
    UnpackedNote b(Note({ .stemUp = true,
                          .heads = { { .line = 1 }, { .line = 2, .shapeBits = HeadRecord::kSelected }, { .line = 3 } },
                          .marks = { { 24, 8 } } }));
    auto* note = b.As<CNote>();
    // Copied by value, because removing a head moves the marks down by 16 bytes.
    const Bytes mark(note->GetMark(0), note->GetMark(1));
    note->RemoveHead(1);
    EXPECT_EQ(note->GetHeadCount(), 2);
    EXPECT_EQ(note->GetHeadLine(0), 1);
    EXPECT_EQ(note->GetHeadLine(1), 3);
    EXPECT_EQ(Bytes(note->GetMark(0), note->GetMark(1)), mark);
    EXPECT_EQ(note->GetSize(), 18 + 48 + 8 + ItemRecord::kObjectWord) << "the size field waits for CalcSize";
    EXPECT_EQ(note->CalcSize(), 18 + 32 + 8 + ItemRecord::kObjectWord);
    // An index beyond the heads changes nothing.
    note->RemoveHead(5);
    EXPECT_EQ(note->GetHeadCount(), 2);
    // Deleting the note goes down to one head and then sets the removed state, so the record keeps
    // a head.
    note->Delete();
    EXPECT_EQ(note->GetHeadCount(), 1) << "the only head stays";
    EXPECT_TRUE(note->IsRemoved());
}

TEST(NoteHeads, SelectionAndDeletionOfSelectedHeads)
{
    UnpackedNote b(Note({ .heads = { { .line = 1 }, { .line = 2 }, { .line = 3 } } }));
    auto* note = b.As<CNote>();
    note->SelectPart(2);
    EXPECT_TRUE(note->IsSelected(2));
    EXPECT_FALSE(note->IsSelected(1));
    // Part -32767 stands for the note as a whole, which counts as selected once one head is.
    EXPECT_TRUE(note->IsSelected(-32767));
    note->SelectPart(0);
    note->DeleteSelected();
    EXPECT_EQ(note->GetHeadCount(), 1);
    EXPECT_EQ(note->GetHeadLine(0), 2);
    note->SelectPart(-32767);
    note->Deselect();
    EXPECT_FALSE(note->IsSelected(-32767));
    EXPECT_EQ(note->GetHead(0)[HeadRecord::kShape] & HeadRecord::kSelected, 0);
}

TEST(NoteHeads, PartTimesLinesAndTies)
{
    UnpackedNote b(Note({ .time = 100,
                          .stemUp = true,
                          .heads = { { .line = -3, .startOffset = 0, .playLength = 100 },
                                     { .line = 4,
                                       .startOffset = 5,
                                       .staffOffset = -1,
                                       .tieBits = HeadRecord::kTieStarts,
                                       .playLength = 201 } } }));
    auto* note = b.As<CNote>();
    // The offsets 0 and 5 average 2.5, so 100 + 2.5 is cut to 102. The play lengths 100 and 201
    // likewise give 150 from 150.5.
    EXPECT_EQ(note->GetPartStart(-32767), 102) << "average start, truncated";
    EXPECT_EQ(note->GetPartStart(1), 105);
    EXPECT_EQ(note->GetHeadDuration(-32767), 150);
    EXPECT_EQ(note->GetHeadDuration(1), 201);
    EXPECT_EQ(note->GetPartLine(1), 4);
    EXPECT_EQ(note->GetLine(), -3);
    // With the stem up, the stem side is the highest head and the head side the lowest.
    EXPECT_EQ(note->GetStemSideLine(), 4);
    EXPECT_EQ(note->GetHeadSideLine(), -3);
    EXPECT_EQ(note->GetPartStaffOffset(1), -1);
    EXPECT_TRUE(note->HasStaffOffset());
    // Head index -1 asks about all heads together: head 1 starts a tie, head 0 does not.
    EXPECT_TRUE(note->HasHeadTie(TRUE, -1));
    EXPECT_FALSE(note->HasHeadTie(TRUE, 0));
    EXPECT_FALSE(note->HasHeadTie(FALSE, -1));
    EXPECT_EQ(note->GetPartCount(), 2);
    // The shift is relative, -3 - 2 = -5, whereas SetLine below takes the line itself.
    note->ShiftLine(0, -2);
    EXPECT_EQ(note->GetHeadLine(0), -5);
    note->SetLine(7);
    EXPECT_EQ(note->GetHeadLine(0), 7);
}

TEST(NoteHeads, AHeadCountBeyondTheRecordReadsAsTheHeadsThatFit)
{
    UnpackedNote b(Note({ .heads = { {}, {} } }));
    auto* note = b.As<CNote>();
    // The count is limited by the room in the record, so a bad value cannot lead head access past
    // its end.
    note->SetHeadCount(200);
    EXPECT_EQ(note->GetHeadCount(), 2);
}

TEST(LinkMarks, NotesAndRestsKeepThemInTheirOwnLinkByte)
{
    UnpackedNote n(Note({}));
    UnpackedNote r(Note({ .type = kRestItem }));
    for (CRawHead* item : { static_cast<CRawHead*>(n.As<CNote>()), static_cast<CRawHead*>(r.As<CRest>()) }) {
        // The two record types keep the link byte at different offsets, though the setters called
        // are the same.
        const int linkOffset = item->IsRest() ? NoteRecord::kRestLink : NoteRecord::kNoteLink;
        item->SetSlurEndMark(TRUE);
        item->SetSpanStartMark(TRUE);
        // Slur end is bit 0x01 and span start 0x08, together 0x09. The mask ignores the upper
        // half, where a note holds its tremolo rate.
        EXPECT_EQ(item->Rec()[linkOffset] & 0x0F, 0x09) << int(item->GetType());
        EXPECT_TRUE(item->HasSlurEndMark());
        EXPECT_FALSE(item->HasSlurStartMark());
        EXPECT_FALSE(item->HasSpanEndMark());
        EXPECT_TRUE(item->HasSpanStartMark());
        item->SetSlurEndMark(FALSE);
        EXPECT_EQ(item->Rec()[linkOffset] & 0x0F, 0x08) << int(item->GetType());
    }
}

TEST(Rest, LineAndStaffOffset)
{
    UnpackedNote r(Note({ .type = kRestItem, .restLine = -4 }));
    auto* rest = r.As<CRest>();
    // Without heads, a rest answers its own line for whatever part is asked.
    EXPECT_EQ(rest->GetPartLine(3), -4);
    rest->SetStartStaffOffset(-1);
    EXPECT_EQ(rest->GetStartStaffOffset(), -1);
    EXPECT_TRUE(rest->HasStaffOffset());
    rest->SetSlurStartMark(TRUE);
    EXPECT_EQ(rest->GetStartStaffOffset(), -1) << "the link bits leave the staff offset alone";
    // The reverse direction: clearing the staff offset must not clear the slur mark set before.
    rest->SetStartStaffOffset(0);
    EXPECT_FALSE(rest->HasStaffOffset());
    EXPECT_TRUE(rest->HasSlurStartMark());
}

} // namespace
