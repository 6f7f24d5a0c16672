// The type-code table, the factory that builds an item class over a record, and the header accessors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/CBarre.h"
#include "items/CBeatChart.h"
#include "items/CBend.h"
#include "items/CChord.h"
#include "items/CClef.h"
#include "items/CCresc.h"
#include "items/CData.h"
#include "items/CDynamic.h"
#include "items/CGlissando.h"
#include "items/CGroup.h"
#include "items/CJumper.h"
#include "items/CKeySig.h"
#include "items/CNote.h"
#include "items/COttava.h"
#include "items/CPageText.h"
#include "items/CPedal.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "items/CSlur.h"
#include "items/CSuffix.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "items/CTie.h"
#include "items/CTuplet.h"
#include "platform/core/CRect.h"
#include "score/CArrayItem.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/ItemFactory.h"
#include "score/ItemRecord.h"

namespace {

// A memory record with a stored size and a type, its other bytes set to a recognisable pattern.
struct Record {
    // The size field takes the whole memory size, object word included, so the default of 96
    // describes an item that fits in the 128 bytes. The fields are stored last because the pattern
    // fill covers the entire buffer.
    explicit Record(BYTE type, int memorySize = 96, BYTE subtype = 0)
    {
        for (size_t i = 0; i < sizeof bytes; ++i) {
            // The cast wraps the value at 256: byte 95 holds 0xFF and byte 96 holds 0x00. No value
            // repeats within 128 bytes, so a byte moved or overwritten shows up in a comparison.
            bytes[i] = static_cast<BYTE>(0xA0 + i);
        }
        StoreI16(StoredPart(bytes) + ItemRecord::kSize, static_cast<int16_t>(memorySize));
        StoreU8(StoredPart(bytes) + ItemRecord::kType, type);
        StoreU8(StoredPart(bytes) + BarItemRecord::kSubtype, subtype);
    }
    // The cast builds nothing. Until CreateItem has run over the buffer, the leading object word
    // still holds pattern bytes, so use the result as an object only after that.
    CScoreItem* Item() { return reinterpret_cast<CScoreItem*>(bytes); }
    alignas(8) BYTE bytes[128];
};

// GetItemName gets no buffer length, so the array has to be large enough for every name. The
// longest one expected here, "Channel Pressure", takes 16 characters and a terminator.
std::string NameOf(CScoreItem* item)
{
    char name[32] = {};
    item->GetItemName(name);
    return name;
}

TEST(ItemTypeTable, SizesAndNamesFollowTheTypeCodeAndSubtype)
{
    // Memory sizes are the defined stored sizes plus this program's object word.
    struct Case {
        BYTE type;
        BYTE subtype;
        // Zero marks a code for which the table has no size.
        int storedSize;
        const char* name;
    };
    // Rows that share a type show where the subtype decides: 11 with 8 is a 20-byte "Repeat", with
    // 9 a 72-byte "Ending" and with 0 a 76-byte "Jumper". Other rows pin the fallbacks: 32 with
    // subtype 200 is a plain "Graphic", 175 and 255 have 10 bytes but only the general name, and
    // 5, 13, 100 and 176 have no size at all.
    const Case cases[] = {
        { 0, 0, 64, "CPage" },
        { 1, 0, 78, "System" },
        { 2, 0, 102, "CStaff" },
        { 3, 0, 400, "CTrack" },
        { 4, 0, 0, "CBarItem" },
        { 8, 0, 108, "Bar" },
        { 9, 0, 20, "Beatchart" },
        { 10, 0, 44, "Bar Number" },
        { 11, 8, 20, "Repeat" },
        { 11, 9, 72, "Ending" },
        { 11, 10, 72, "Ending" },
        { 11, 0, 76, "Jumper" },
        { 11, 7, 76, "Jumper" },
        { 12, 0, 44, "Page Text" },
        { 14, 0, 58, "CSuffix" },
        { 16, 0, 32, "Beam" },
        { 17, 0, 20, "Chord" },
        { 18, 0, 14, "Clef" },
        { 19, 0, 30, "Crescendo" },
        { 19, 1, 30, "Decrescendo" },
        { 19, 4, 30, "Crescendo" },
        { 20, 0, 16, "Dynamic" },
        { 21, 0, 28, "Glissando" },
        { 22, 0, 24, "Symbol" },
        { 23, 0, 20, "Key Signature" },
        { 24, 0, 24, "Lyric" },
        { 25, 0, 22, "Ottava" },
        { 26, 0, 16, "Picture" },
        { 27, 0, 36, "Slur" },
        { 28, 0, 68, "Tempo" },
        { 29, 0, 44, "Text" },
        { 30, 0, 30, "Tie" },
        { 31, 0, 38, "Tuplet" },
        { 32, 0, 34, "GraphicRrect" },
        { 32, 1, 36, "GraphicRnd Rect" },
        { 32, 2, 34, "GraphicOval" },
        { 32, 3, 34, "GraphicLine" },
        { 32, 4, 42, "GraphicCurve" },
        { 32, 5, 34, "Graphic" },
        { 32, 200, 34, "Graphic" },
        { 33, 0, 38, "Bend" },
        { 34, 0, 40, "Barre" },
        { 35, 0, 38, "Pedal" },
        { 36, 0, 38, "Group" },
        { 37, 0, 36, "Expression" },
        { 38, 0, 24, "Harp Pedal" },
        { 39, 0, 16, "CBarItem" },
        { 112, 0, 34, "Raw" },
        { 128, 0, 16, "Rest" },
        { 144, 0, 34, "Note" },
        { 170, 0, 10, "Key Pressure" },
        { 171, 0, 10, "Controller" },
        { 172, 0, 10, "Patch Change" },
        { 173, 0, 10, "Channel Pressure" },
        { 174, 0, 10, "Pitch Bend" },
        { 175, 0, 10, "CBarItem" },
        { 255, 0, 10, "CBarItem" },
        { 5, 0, 0, "CBarItem" },
        { 13, 0, 0, "CBarItem" },
        { 100, 0, 0, "CBarItem" },
        { 176, 0, 0, "CBarItem" },
    };
    for (const Case& c : cases) {
        // The size field says 96 in every round, a value the table never gives, so GetItemSize can
        // pass only by working from the type and subtype.
        Record r(c.type, 96, c.subtype);
        CreateItem(c.type, r.bytes);
        // The object word is added only to a real size. Type 144 gives 34 plus the word, while
        // type 5 stays at 0 and does not become the size of a bare word.
        const int expected = c.storedSize ? c.storedSize + ItemRecord::kObjectWord : 0;
        EXPECT_EQ(GetItemSize(r.bytes), expected) << "type " << int(c.type) << " subtype " << int(c.subtype);
        EXPECT_EQ(NameOf(r.Item()), c.name) << "type " << int(c.type) << " subtype " << int(c.subtype);
    }
}

TEST(ItemFactory, BuildsTheClassOfTheCodeAndKeepsEveryByteButTheObjectWord)
{
    struct Case {
        int16_t code;
        BYTE subtype;
        // A reference, because std::type_info cannot be copied.
        const std::type_info& cls;
    };
    // The last rows cover codes without a class of their own: the end code, the unknown code 77
    // and the track measure code all give a plain CBarItem.
    const Case cases[] = {
        { kNoteItem, 0, typeid(CNote) },       { kRestItem, 0, typeid(CRest) },
        { kRawNoteItem, 0, typeid(CRawNote) }, { kBeatChartItem, 0, typeid(CBeatChart) },
        { kJumperItem, 8, typeid(CJumper) },   { kTempoItem, 0, typeid(CTempo) },
        { kTextItem, 0, typeid(CText) },       { kPageTextItem, 0, typeid(CPageText) },
        { kTieItem, 0, typeid(CTie) },         { kGlissandoItem, 0, typeid(CGlissando) },
        { kTupletItem, 0, typeid(CTuplet) },   { kSlurItem, 0, typeid(CSlur) },
        { kBendItem, 0, typeid(CBend) },       { kBarreItem, 0, typeid(CBarre) },
        { kPedalItem, 0, typeid(CPedal) },     { kGroupItem, 0, typeid(CGroup) },
        { kOttavaItem, 0, typeid(COttava) },   { kPageItem, 0, typeid(CPage) },
        { kBarItemType, 0, typeid(CBar) },     { kLineItem, 0, typeid(CLine) },
        { kStaffItem, 0, typeid(CStaff) },     { kTrackItem, 0, typeid(CTrack) },
        { kClefItem, 0, typeid(CClef) },       { kKeySigItem, 0, typeid(CKeySig) },
        { kChordItem, 0, typeid(CChord) },     { kSuffixItem, 0, typeid(CSuffix) },
        { kDynamicItem, 0, typeid(CDynamic) }, { kCrescItem, 0, typeid(CCresc) },
        { kControllerItem, 0, typeid(CData) }, { kMidiDataItem, 0, typeid(CData) },
        { kEndItem, 0, typeid(CBarItem) },     { 77, 0, typeid(CBarItem) },
        { kTrkBarItem, 0, typeid(CBarItem) },
    };
    for (const Case& c : cases) {
        // The record carries another type byte: the factory sets the code's own.
        Record r(0x55, 90, c.subtype);
        // The copy starts after the object word, which construction overwrites to make the buffer
        // an object of the new class. Index 0 of the copy is therefore the first stored byte, and
        // record offsets apply to it directly.
        std::vector<BYTE> before(r.bytes + ItemRecord::kObjectWord, r.bytes + sizeof r.bytes);
        CScoreItem* item = CreateItem(c.code, r.bytes);
        // The item is built in place. An address other than the buffer's would mean a second
        // object had been made.
        EXPECT_EQ(static_cast<void*>(item), static_cast<void*>(r.bytes)) << c.code;
        EXPECT_EQ(typeid(*item), c.cls) << c.code;
        // The type byte is the one stored byte allowed to change, so the expected copy is
        // corrected here before the comparison. That comparison runs to the end of the buffer and
        // also catches writes beyond the record's 90 bytes.
        before[ItemRecord::kType] = static_cast<BYTE>(c.code);
        EXPECT_EQ(std::vector<BYTE>(r.bytes + ItemRecord::kObjectWord, r.bytes + sizeof r.bytes), before) << c.code;
        // The factory leaves the size field alone: a note keeps 90 here, although its table size
        // is 34 plus the object word.
        EXPECT_EQ(item->GetSize(), 90) << c.code;
    }
}

TEST(ItemFactory, ConvertTypeRebuildsTheSameRecordAsAnotherClass)
{
    Record r(kJumperItem, 28, 8);
    CScoreItem* item = CreateItem(kJumperItem, r.bytes);
    EXPECT_EQ(NameOf(item), "Repeat");
    // Changing the subtype byte is enough to change the name and the table size, with no
    // rebuilding, because both are worked out from the record at each call.
    StoreU8(item->Rec() + BarItemRecord::kSubtype, 9);
    EXPECT_EQ(NameOf(item), "Ending");
    EXPECT_EQ(GetItemSize(item), 72 + ItemRecord::kObjectWord);
    // Conversion builds the new class in the same storage, so item and note share one address. Go
    // on with the returned pointer, since the jumper object no longer exists.
    CScoreItem* note = item->ConvertType(kNoteItem);
    EXPECT_EQ(static_cast<void*>(note), static_cast<void*>(r.bytes));
    EXPECT_EQ(typeid(*note), typeid(CNote));
    EXPECT_EQ(note->GetType(), kNoteItem);
    // The size field still holds the 28 it was created with, through both the subtype change and
    // the conversion. A caller that needs the size of the new kind has to set it separately.
    EXPECT_EQ(note->GetSize(), 28);
}

TEST(ItemHeader, ConstructorsInitAndClear)
{
    alignas(8) BYTE bytes[128] = {};
    // A filler other than zero separates what a constructor writes from what was already there,
    // and it serves as the marker behind the record at the end of the test.
    std::memset(bytes, 0x77, sizeof bytes);
    // Each placement new reuses the same bytes and ends the life of the object before it, so bar
    // and array must not be used after the next one is built.
    auto* bar = new (bytes) CBarItem;
    EXPECT_EQ(bar->GetType(), 0xFF);
    EXPECT_EQ(bar->GetSize(), 10 + ItemRecord::kObjectWord);
    auto* array = new (bytes) CArrayItem;
    EXPECT_EQ(array->GetType(), 0);
    EXPECT_EQ(array->GetSize(), 8 + ItemRecord::kObjectWord);
    EXPECT_EQ((new (bytes) CNote)->GetSize(), 34 + ItemRecord::kObjectWord);
    EXPECT_EQ((new (bytes) CRest)->GetSize(), 16 + ItemRecord::kObjectWord);
    EXPECT_EQ((new (bytes) CTempo)->GetSize(), 68 + ItemRecord::kObjectWord);
    EXPECT_EQ((new (bytes) CPageText)->GetSize(), 44 + ItemRecord::kObjectWord);

    auto* item = new (bytes) CBarItem;
    // Init takes the size from the type: the item was built with 10 stored bytes and now has the
    // 38 of a tuplet, though its class is still CBarItem.
    item->Init(kTupletItem);
    EXPECT_EQ(item->GetType(), kTupletItem);
    EXPECT_EQ(item->GetSize(), 38 + ItemRecord::kObjectWord);
    // Clear zeroes from the end of the header to the end of the stored record. It needs the size
    // field to find that end, so type and size have to survive it.
    item->Clear();
    EXPECT_EQ(item->GetType(), kTupletItem);
    EXPECT_EQ(item->GetSize(), 38 + ItemRecord::kObjectWord);
    for (int i = ItemRecord::kHeaderSize; i < 38; ++i) {
        EXPECT_EQ(item->Rec()[i], 0) << "byte " << i;
    }
    // A tuplet's stored bytes are 0 to 37, so byte 38 is the first one outside. Clearing by the
    // memory size without taking off the object word would reach it.
    EXPECT_EQ(item->Rec()[38], 0x77) << "Clear stays inside the record";
}

TEST(ItemHeader, ScalePercentZeroStandsForHundred)
{
    alignas(8) BYTE bytes[64] = {};
    auto* item = new (bytes) CBarItem;
    EXPECT_EQ(item->GetScale(), 100);
    item->SetScale(50);
    EXPECT_EQ(item->Rec()[ItemRecord::kScale], 50);
    EXPECT_EQ(item->GetScale(), 50);
    // Setting 100 stores 0, so full size has one stored form and a zeroed scale byte already means
    // unscaled.
    item->SetScale(100);
    EXPECT_EQ(item->Rec()[ItemRecord::kScale], 0);
}

TEST(ItemHeader, KindPredicates)
{
    alignas(8) BYTE bytes[64] = {};
    auto* item = new (bytes) CBarItem;
    // Only the type byte changes between calls while the object stays a CBarItem, so the
    // predicates must decide by the stored code and not by the class.
    auto is = [&](BYTE type, bool (CScoreItem::*pred)() const) {
        item->SetType(type);
        return (item->*pred)();
    };
    EXPECT_TRUE(is(12, &CScoreItem::IsText));
    EXPECT_TRUE(is(29, &CScoreItem::IsText));
    EXPECT_FALSE(is(28, &CScoreItem::IsText));
    // 170 is the first data code, and 169 just below it is not one.
    EXPECT_TRUE(is(170, &CScoreItem::IsData));
    EXPECT_FALSE(is(169, &CScoreItem::IsData));
    EXPECT_TRUE(is(112, &CScoreItem::IsNoteOrRaw));
    EXPECT_FALSE(is(128, &CScoreItem::IsNoteOrRaw));
    EXPECT_TRUE(is(128, &CScoreItem::IsNoteRestOrRaw));
    // The linked codes are not one range: 17 and 18 lie between 16 and 19 but are not linked, so
    // the predicate cannot be a simple comparison of bounds.
    for (BYTE t : { 16, 19, 21, 24, 27, 30, 31, 112, 128, 144 }) {
        EXPECT_TRUE(is(t, &CScoreItem::IsNoteLinked)) << int(t);
    }
    for (BYTE t : { 17, 18, 28, 29, 171 }) {
        EXPECT_FALSE(is(t, &CScoreItem::IsNoteLinked)) << int(t);
    }
}

TEST(BarItem, VoiceSelectionAndRemoval)
{
    alignas(8) BYTE bytes[64] = {};
    auto* item = new (bytes) CBarItem;
    // The four flags together make 0x17, the value expected back once the voice has been set.
    item->SetFlags(BarItemRecord::kSelected | BarItemRecord::kRemoved | BarItemRecord::kPartSelected |
                   BarItemRecord::kHidden);
    // Voice shares the flags byte with the other flags and has only the three bits outside 0x1F. 9
    // is 1001 in binary, its low three bits are 001, and the voice reads back as 1.
    item->SetVoice(9);
    EXPECT_EQ(item->GetVoice(), 1);
    EXPECT_EQ(item->GetFlags() & 0x1F, 0x17) << "SetVoice keeps the other flag bits";
    // The part given is 3 while the item's voice is 1, and both marks are cleared all the same.
    // The removed flag must stay, or deselecting would bring a deleted item back.
    item->DeselectPart(3);
    EXPECT_EQ(item->GetFlags() & 0x07, BarItemRecord::kRemoved) << "clears selected and part-selected";
    // The removed flag is still set from the start of the test. Without this reset the check after
    // Delete would pass even if Delete did nothing.
    item->SetFlags(0);
    item->Delete();
    EXPECT_TRUE(item->IsRemoved());
    item->InitAt(2, 480, 512);
    EXPECT_EQ(item->GetVoice(), 2);
    EXPECT_EQ(item->GetTime(), 480);
    EXPECT_EQ(item->GetPos(), 512);
    EXPECT_EQ(item->GetSize(), 10 + ItemRecord::kObjectWord);
}

TEST(BarItem, AnItemWithNothingToDrawHasNoAreaAndIsNeverHit)
{
    alignas(8) BYTE bytes[64] = {};
    auto* item = new (bytes) CBarItem;
    // The rectangle starts with values other than zero, so a null result proves that GetRect wrote
    // to it.
    CRect rect(1, 2, 3, 4);
    item->GetRect(&rect);
    EXPECT_TRUE(rect.IsRectNull());
    // handleHit belongs to the shared context and outlives the call. It is set to 3 first to show
    // that a miss resets it to 0, so that no handle from an earlier hit is left behind.
    Current().handleHit = 3;
    EXPECT_FALSE(item->HitTestHandle(0, 0));
    EXPECT_EQ(Current().handleHit, 0);
    // The marquee surrounds the origin, where a null rectangle would lie. The item must still not
    // count as touched.
    const RECT marquee { -10, -10, 10, 10 };
    EXPECT_FALSE(item->IntersectsRect(&marquee));
    EXPECT_FALSE(item->HitTest(0, 0));
}

TEST(ArrayItem, CopyKeepsTheTargetsLinkAndLastFlagAndGetNextStopsAtTheLast)
{
    // The records lie back to back, each 8 stored bytes plus the object word, because GetNext
    // finds the next record by stepping over the current one's size.
    alignas(8) BYTE bytes[2 * (8 + ItemRecord::kObjectWord)] = {};
    auto* first = new (bytes) CArrayItem;
    auto* second = new (bytes + 8 + ItemRecord::kObjectWord) CArrayItem;
    first->SetLink(5);
    second->SetLink(9);
    // This flag alone ends the walk. Without it GetNext would step from the second record to an
    // address past the buffer.
    second->SetLastRecord(true);
    StoreU8(first->Rec() + 3, 42);
    EXPECT_EQ(first->GetNext(), second);
    EXPECT_EQ(second->GetNext(), nullptr);
    // Link and last flag describe a record's place in its array, so the target keeps its own link
    // 9 and its flag while byte 3 is copied. Copying the flag too would take the end mark off the
    // array.
    first->CopyTo(second);
    EXPECT_EQ(second->GetLink(), 9);
    EXPECT_TRUE(second->IsLastRecord());
    EXPECT_EQ(second->Rec()[3], 42);
}

} // namespace
