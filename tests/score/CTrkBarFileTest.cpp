// A track measure in its file form: the 20-byte record and its item list, byte for byte.
#include <gtest/gtest.h>

#include <typeinfo>

#include "foundation/ErrorCode.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "items/CTuplet.h"
#include "platform/file/CFile.h"
#include "platform/mem/GlobalMemory.h"
#include "score/CBlockIdTable.h"
#include "score/CTrkBar.h"
#include "tests/support/ItemBuilders.h"

namespace {

using fixture::Bytes;

// Track 1, measure 3: a clef, a tuplet bracket over three triplet eighths, a controller, a two-head note with a
// staccato and a trill mark, a pitch bend, a rest with a mark, a one-head note, and the end record.
const Bytes kMeasureFile = {
    // track measure record: size 20, type 4, measure 3, last-record flag, track 1, byte count 246 (as the
    // 4-byte object word gives it: 214 stored bytes + 4 x 8 records), block and address 0
    0x14,
    0x00,
    0x04,
    0x00,
    0x03,
    0x00,
    0x04,
    0x01,
    0xF6,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    // item list: 214 bytes of stored records
    0xD6,
    0x00,
    0x00,
    0x00,
    // clef: 14 bytes, time 0, position 0, kind 0, line 2
    0x0E,
    0x00,
    0x12,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x02,
    0x00,
    0x00,
    // tuplet: 38 bytes, position 100, upward, lines 8 and 8, end position 500, offsets, bracket, height 120, 3:2
    0x26,
    0x00,
    0x1F,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x64,
    0x00,
    0x01,
    0x00,
    0x08,
    0x00,
    0x08,
    0x00,
    0x00,
    0x00,
    0xF4,
    0x01,
    0x00,
    0x00,
    0x88,
    0xFF,
    0x7C,
    0x00,
    0x88,
    0xFF,
    0x01,
    0x00,
    0x78,
    0x00,
    0x03,
    0x02,
    0x00,
    0x00,
    0x97,
    0xFF,
    // controller 7 = 100 at time 0
    0x0A,
    0x00,
    0xAB,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x07,
    0x64,
    // note: 74 bytes = 18 + 2 heads x 16 + marks of 8 and 16; triplet eighth at position 100, stem up
    0x4A,
    0x00,
    0x90,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x64,
    0x00,
    0x03,
    0x02,
    0x10,
    0x44,
    0x01,
    0x00,
    0x00,
    0x02,
    // head 0: line -2, key 60, velocity 100, play length 160
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0xFE,
    0x00,
    0x3C,
    0x64,
    0x00,
    0xA0,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    // head 1: a tie starts here, line 2, key 67, play length 160, starts 5 ticks late
    0x00,
    0x08,
    0x00,
    0x00,
    0x00,
    0x02,
    0x00,
    0x43,
    0x64,
    0x00,
    0xA0,
    0x00,
    0x00,
    0x00,
    0x05,
    0x00,
    // staccato mark (8 bytes), trill mark (16 bytes, line end at 240)
    0x08,
    0x00,
    0x18,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x10,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0xF0,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    // pitch bend 0 (data 0, 64) at time 160
    0x0A,
    0x00,
    0xAE,
    0x00,
    0x00,
    0x00,
    0xA0,
    0x00,
    0x00,
    0x40,
    // rest: 24 bytes, triplet eighth at time 160, position 300, line 1, one 8-byte mark
    0x18,
    0x00,
    0x80,
    0x00,
    0x00,
    0x00,
    0xA0,
    0x00,
    0x2C,
    0x01,
    0x03,
    0x02,
    0x10,
    0x42,
    0x01,
    0x00,
    0x08,
    0x00,
    0x19,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    // note: 34 bytes, triplet eighth at time 320, position 500, the tie ends at its head (line 2, key 67)
    0x22,
    0x00,
    0x90,
    0x00,
    0x00,
    0x00,
    0x40,
    0x01,
    0xF4,
    0x01,
    0x03,
    0x02,
    0x10,
    0x40,
    0x00,
    0x00,
    0x00,
    0x01,
    0x00,
    0x04,
    0x00,
    0x00,
    0x00,
    0x02,
    0x00,
    0x43,
    0x64,
    0x00,
    0xA0,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    // end record
    0x0A,
    0x00,
    0xFF,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
    0x00,
};

void Head(BYTE* head, BYTE ties, int8_t line, BYTE key, int16_t startOffset)
{
    head[1] = ties;
    head[5] = static_cast<BYTE>(line);
    head[7] = key;
    head[8] = 100;
    StoreI32(head + 10, 160);
    StoreI16(head + 14, startOffset);
}

// A new note record has room for one head; the code that creates it fills it in.
void TripletEighth(CRawHead* item, uint16_t pos)
{
    if (item->IsNote()) {
        static_cast<CNote*>(item)->SetHeadCount(1);
    }
    item->SetPos(pos);
    item->SetTuplet(3, 2);
    item->Rec()[12] = 0x10;
    item->SetValueCode(4);
}

// Builds the measure through the track measure's own operations.
void BuildMeasure(CTrkBar& bar)
{
    ASSERT_TRUE(bar.InitEmpty(1, 3));
    CBarItem* clef = bar.AddNewItem(kClefItem, 0);
    clef->Rec()[11] = 2;

    auto* tuplet = static_cast<CTuplet*>(bar.AddNewItem(kTupletItem, 0));
    tuplet->SetPos(100);
    tuplet->Rec()[10] = 1;
    tuplet->SetStartLine(8);
    tuplet->SetEndLine(8);
    tuplet->SetEnd(0, 500);
    tuplet->SetYOffset(-120);
    tuplet->SetEndXOffset(124);
    tuplet->SetEndYOffset(-120);
    tuplet->Rec()[28] = 1;
    StoreI16(tuplet->Rec() + 30, 120);
    tuplet->Rec()[32] = 3;
    tuplet->Rec()[33] = 2;
    StoreI16(tuplet->Rec() + 36, -105);

    CBarItem* controller = bar.AddNewItem(kControllerItem, 0);
    controller->Rec()[8] = 7;
    controller->Rec()[9] = 100;

    auto* note = static_cast<CNote*>(bar.AddNewItem(kNoteItem, 0));
    TripletEighth(note, 100);
    note->Rec()[14] = 1;
    Head(note->GetHead(0), 0, -2, 60, 0);
    // Marks first, so adding the second head has to move them.
    note = static_cast<CNote*>(bar.ResizeItem(note, 24));
    ASSERT_NE(note, nullptr);
    BYTE* mark = note->GetMark(0);
    StoreI16(mark, 8);
    mark[2] = 24;
    StoreI16(mark + 8, 16);
    StoreI16(mark + 16, 240);
    note->SetMarkCount(2);
    BYTE second[16] = {};
    Head(second, 0x08, 2, 67, 5);
    ASSERT_NE(bar.AddHeads(note, 1, second), nullptr);

    CBarItem* bend = bar.AddNewItem(kPitchBendItem, 160);
    bend->Rec()[9] = 64;

    auto* rest = static_cast<CRest*>(bar.AddNewItem(kRestItem, 160));
    TripletEighth(rest, 300);
    rest->SetLine(1);
    rest = static_cast<CRest*>(bar.ResizeItem(rest, 8));
    StoreI16(rest->GetMark(0), 8);
    rest->GetMark(0)[2] = 25;
    rest->SetMarkCount(1);

    auto* last = static_cast<CNote*>(bar.AddNewItem(kNoteItem, 320));
    TripletEighth(last, 500);
    Head(last->GetHead(0), 0x04, 2, 67, 0);
}

TEST(TrkBarFile, AMeasureWritesTheBytesOfItsHandBuiltFixtureAndReadsBackEqual)
{
    alignas(8) BYTE built[64] = {};
    auto* bar = new (built) CTrkBar;
    BuildMeasure(*bar);
    ASSERT_FALSE(HasFatalFailure());
    const Bytes before(reinterpret_cast<BYTE*>(bar->GetItemBuffer()),
                       reinterpret_cast<BYTE*>(bar->GetItemBuffer()) + bar->GetByteCount());
    bar->SortItems();
    EXPECT_EQ(Bytes(reinterpret_cast<BYTE*>(bar->GetItemBuffer()),
                    reinterpret_cast<BYTE*>(bar->GetItemBuffer()) + bar->GetByteCount()),
              before)
        << "the measure was built in order";

    CMemFile out;
    bar->Write(&out);
    EXPECT_EQ(out.Data(), kMeasureFile);

    alignas(8) BYTE readBack[64] = {};
    auto* copy = new (readBack) CTrkBar;
    CMemFile in(kMeasureFile);
    copy->Read(&in);
    EXPECT_EQ(in.GetPosition(), kMeasureFile.size());
    EXPECT_EQ(copy->GetByteCount(), 214u + 8 * ItemRecord::kObjectWord) << "the byte count is what was read";
    EXPECT_EQ(copy->GetMeasure(), 3);
    EXPECT_EQ(copy->GetTrackIndex(), 1);
    const auto a = fixture::Records(*bar);
    const auto b = fixture::Records(*copy);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(typeid(*a[i]), typeid(*b[i])) << "record " << i;
        EXPECT_EQ(fixture::StoredBytesOf(a[i]), fixture::StoredBytesOf(b[i])) << "record " << i;
    }
    // The two-head note with its marks has the size the size rule gives.
    auto* note = static_cast<CNote*>(b[3]);
    EXPECT_EQ(note->GetSize(), 74 + ItemRecord::kObjectWord);
    EXPECT_EQ(note->CalcSize(), note->GetSize());
    EXPECT_EQ(note->GetHeadCount(), 2);

    CMemFile again;
    copy->Write(&again);
    EXPECT_EQ(again.Data(), kMeasureFile);
    bar->Destroy();
    copy->Destroy();
}

TEST(TrkBarFile, AFailedReadFreesTheBufferAndPassesTheFailureOn)
{
    const int blocks = GlobalBlockCount();
    const int ids = CBlockIdTable::CountInUse();
    struct Case {
        const char* name;
        Bytes file;
        bool memory;
    };
    Bytes noEnd = kMeasureFile;
    noEnd.erase(noEnd.end() - 10, noEnd.end());
    StoreU32(noEnd.data() + 20, 204);
    Bytes cut = kMeasureFile;
    cut.erase(cut.begin() + 30, cut.end());
    const Case cases[] = {
        { "list without its end record", noEnd, false },
        { "file cut inside the list", cut, false },
        { "record cut short", Bytes(kMeasureFile.begin(), kMeasureFile.begin() + 12), false },
        { "out of memory", kMeasureFile, true },
    };
    for (const Case& c : cases) {
        alignas(8) BYTE record[64] = {};
        auto* bar = new (record) CTrkBar;
        CMemFile in(c.file);
        if (c.memory) {
            SetAllocFailure(1, 1);
            EXPECT_THROW(bar->Read(&in), CMemoryException) << c.name;
            SetAllocFailure(0, 0);
        } else {
            EXPECT_THROW(bar->Read(&in), CUserException) << c.name;
            EXPECT_EQ(GetErrorCode(), kErrNotReadable) << c.name;
        }
        EXPECT_EQ(bar->GetItemBuffer(), nullptr) << c.name;
        EXPECT_EQ(bar->GetByteCount(), 0u) << c.name;
        EXPECT_EQ(GlobalBlockCount(), blocks) << c.name;
        EXPECT_EQ(CBlockIdTable::CountInUse(), ids) << c.name;
    }
}

} // namespace
