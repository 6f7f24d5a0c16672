// Marks of notes and rests: where each placement mode and class puts a mark, adding and removing mark records in a
// track measure, the defaults of new marks (sizes, characters, jazz lines, note sides, stacking, tremolo rates),
// and drawing and hit testing hidden and fingering marks.
#include <cstring>

#include "items/CNote.h"
#include "items/CNoteMark.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "platform/core/CRect.h"
#include "tests/items/NoteItemsOnStaff.h"

namespace {

using fixture::Bytes;
using fixture::HeadSpec;
using fixture::MarkSpec;
using fixture::Note;

constexpr uint16_t kMarkedPos = 512;
constexpr int kMarkedHeadWidth = 7;
constexpr int kHalfGlyph = 3; // half of a mark glyph's width in the recording artist's model

// A mark record of a code, offsets and flags, in a buffer large enough for any mark.
struct Mark {
    BYTE bytes[MarkRecord::kLargestSize] {};
    Mark(int code, BYTE flags = 0, int16_t yOffset = 0)
    {
        StoreI16(bytes + MarkRecord::kSize, CNoteMark::GetRecordSize(code));
        StoreU8(bytes + MarkRecord::kCode, static_cast<BYTE>(code));
        StoreU8(bytes + MarkRecord::kFlags, flags);
        StoreI16(bytes + MarkRecord::kYOffset, yOffset);
    }
};

class MarkPlacement : public NoteItemsOnStaff {
protected:
    int32_t Q(int quarters) { return Staff()->QuarterSpacesToPixels(quarters); }
};

TEST_F(MarkPlacement, PlacementByModeClassSideAndCentring)
{
    struct Case {
        const char* name;
        BYTE type;
        BYTE value;
        bool up;
        int headLine;
        int code;
        BYTE flags;
        int16_t yOffset;
        int line;  // where the mark ends up
        int shift; // quarter spaces away from the note beyond the line (class 1: none)
        int dx;    // against the note x
        bool above;
    };
    const Case cases[] = {
        // Class 1 (staccato: head side, centred on the head or, on the stem side, on the stem).
        { "class 1 below off a line moves into the space", kRawNoteItem, 3, false, -2, 24, 0, 0, -3, 0, 0, false },
        { "class 1 flipped above from line 4 goes to 5", kRawNoteItem, 3, false, 4, 24, MarkRecord::kFlipped, 0, 5, 0,
          kMarkedHeadWidth - 1 - kHalfGlyph, true },
        { "class 1 in a space stays", kRawNoteItem, 3, false, 3, 24, MarkRecord::kFlipped, 0, 3, 0,
          kMarkedHeadWidth - 1 - kHalfGlyph, true },
        { "a vertical offset moves it away from the note", kRawNoteItem, 3, false, 3, 24, MarkRecord::kFlipped, 120, 3,
          4, kMarkedHeadWidth - 1 - kHalfGlyph, true },
        // Class 2 (marcato) keeps outside the staff.
        { "class 2 above from line 2 goes to 5", kRawNoteItem, 3, false, 2, 15, MarkRecord::kFlipped, 0, 5, 0, 0,
          true },
        { "class 2 below from line -8 stays", kRawNoteItem, 3, false, -8, 15, 0, 0, -8, 4, 0, false },
        // Mode 2 always above, on the note's attach line.
        { "fermata above a stem-down quarter", kNoteItem, 3, false, 0, 38, 0, 0, 5, -1, 0, true },
        // Mode 3 always below; the inverted fermata hangs below its point.
        { "inverted fermata below a stem-up quarter", kNoteItem, 3, true, 0, 39, 0, 0, -6, -1, 0, false },
        // Mode 4 below, class 0: the stem side of a stem-down quarter, no centring.
        { "arpeggio below at the stem's end", kNoteItem, 3, false, 0, 30, 0, 0, -8, 9, 0, false },
        // Mode 1, stem side, centred on the stem.
        { "tremolo on an up stem", kNoteItem, 3, true, 0, 31, 0, 0, 2, -1, kMarkedHeadWidth - 1 - kHalfGlyph, true },
        { "tremolo on a down stem", kNoteItem, 3, false, 0, 31, 0, 0, -2, 3, -kHalfGlyph, false },
        // A flipped mark whose two glyphs differ swaps its ascent and descent.
        { "sforzando flipped below", kNoteItem, 3, false, 0, 18, MarkRecord::kFlipped, 0, -8, 0, 0, false },
    };
    for (const Case& c : cases) {
        SetUp();
        auto* item = static_cast<CRawHead*>(Add(Note({ .type = c.type,
                                                       .pos = kMarkedPos,
                                                       .value = c.value,
                                                       .stemUp = c.up,
                                                       .heads = { HeadSpec { .line = int8_t(c.headLine) } } })));
        item->PrepareDraw();
        SHORT hw = 0;
        m_artist.CalcNoteMetrics(&hw, nullptr, 12, Staff()->GetPenWidth());
        ASSERT_EQ(hw, kMarkedHeadWidth);
        Mark mark(c.code, c.flags, c.yOffset);
        const CPoint p = item->CalcMarkPos(X(kMarkedPos), mark.bytes);
        const int32_t away = c.above ? -Q(c.shift) : Q(c.shift);
        EXPECT_EQ(p.y, Y(c.line) + away) << c.name;
        EXPECT_EQ(p.x, X(kMarkedPos) + c.dx) << c.name;
        EXPECT_EQ((mark.bytes[MarkRecord::kFlags] & MarkRecord::kPlacedAbove) != 0, c.above) << c.name;
        TearDown();
    }
}

TEST_F(MarkPlacement, JazzLinesHangFromTheStemSideLine)
{
    auto* note = static_cast<CRawHead*>(Add(Note({ .pos = kMarkedPos, .heads = { HeadSpec { .line = 3 } } })));
    note->PrepareDraw();
    Mark lift(70);
    StoreI16(lift.bytes + MarkRecord::kXOffset, 120);
    StoreI16(lift.bytes + MarkRecord::kYOffset, 60);
    EXPECT_EQ(note->CalcMarkPos(X(kMarkedPos), lift.bytes), CPoint(X(kMarkedPos) + 6, Y(3) - 3));
}

// A stored record as memory holds it: its size field counts the object word.
Bytes InMemory(Bytes stored)
{
    StoreI16(stored.data() + ItemRecord::kSize,
             static_cast<int16_t>(LoadI16(stored.data() + ItemRecord::kSize) + ItemRecord::kObjectWord));
    return stored;
}

// Mark records in a track measure: what adding and removing do to the bytes.
class MarkRecords : public ::testing::Test {
protected:
    void TearDown() override { Current() = CurrentContext {}; }
    // The only record of a track measure holding one item, made current.
    CRawHead* Only(fixture::TrkBarFixture& bar)
    {
        Current().trkBar = &bar.Bar();
        return static_cast<CRawHead*>(fixture::Records(bar.Bar()).front());
    }
};

TEST_F(MarkRecords, AddingAMarkAppendsItOrLeavesTheItemUnchanged)
{
    struct Case {
        const char* name;
        Bytes item;
        int code;
        bool added;
    };
    std::vector<MarkSpec> seven(7, MarkSpec { .code = 24 });
    const Case cases[] = {
        { "a note takes a staccato", Note({}), 24, true },
        { "an eighth mark is refused", Note({ .marks = seven }), 25, false },
        { "a rest refuses a staccato", Note({ .type = kRestItem }), 24, false },
        { "a rest takes a fermata", Note({ .type = kRestItem }), 38, true },
        { "and a grand pause", Note({ .type = kRestItem }), 43, true },
        { "but no pedal mark beyond them", Note({ .type = kRestItem }), 44, false },
    };
    for (const Case& c : cases) {
        fixture::TrkBarFixture bar({ c.item });
        CRawHead* item = Only(bar);
        const Bytes before = fixture::StoredBytesOf(item);
        Mark mark(c.code, MarkRecord::kHidden, 33);
        CRawHead* after = item->AddMark(mark.bytes);
        const Bytes now = fixture::StoredBytesOf(after);
        if (!c.added) {
            EXPECT_EQ(now, before) << c.name;
            continue;
        }
        const int size = CNoteMark::GetRecordSize(c.code);
        ASSERT_EQ(now.size(), before.size() + size) << c.name;
        EXPECT_EQ(after->GetMarkCount(), 1) << c.name;
        EXPECT_EQ(std::memcmp(after->GetMark(0), mark.bytes, size), 0) << c.name;
        EXPECT_EQ(after->GetMark(1), after->GetMark(0) + size) << c.name;
    }
}

TEST_F(MarkRecords, AMarkCopiedFromTheItemItselfArrivesWhole)
{
    // The source lies in the buffer that grows, and may move, while the mark is added.
    fixture::TrkBarFixture bar({ Note({ .marks = { MarkSpec { .code = 0, .size = 16 } } }) });
    CRawHead* note = Only(bar);
    StoreI16(note->GetMark(0) + MarkRecord::kTrillEndX, 240);
    for (int i = 1; i < 7; ++i) {
        note = note->AddMark(note->GetMark(0));
    }
    ASSERT_EQ(note->GetMarkCount(), 7);
    for (int i = 1; i < 7; ++i) {
        EXPECT_EQ(std::memcmp(note->GetMark(static_cast<int16_t>(i)), note->GetMark(0), 16), 0) << i;
    }
}

TEST_F(MarkRecords, RemovingAMarkClosesTheGapAndShrinksByItsSize)
{
    fixture::TrkBarFixture bar(
        { Note({ .link = 0x50,
                 .marks = { MarkSpec { .code = 24, .size = 8 }, MarkSpec { .code = 0, .size = 16 },
                            MarkSpec { .code = 25, .size = 8 } } }) });
    CRawHead* note = Only(bar);
    note->RemoveMark(0);
    EXPECT_EQ(fixture::StoredBytesOf(fixture::Records(bar.Bar()).front()),
              InMemory(Note({ .link = 0x50,
                              .marks = { MarkSpec { .code = 0, .size = 16 }, MarkSpec { .code = 25, .size = 8 } } })));
    // Indexes outside the marks change nothing.
    note = Only(bar);
    const Bytes kept = fixture::StoredBytesOf(note);
    note->RemoveMark(2);
    note->RemoveMark(-1);
    EXPECT_EQ(fixture::StoredBytesOf(Only(bar)), kept);
    // A trill takes the note's rate with it.
    Only(bar)->RemoveMark(0);
    EXPECT_EQ(fixture::StoredBytesOf(fixture::Records(bar.Bar()).front()),
              InMemory(Note({ .link = 0x00, .marks = { MarkSpec { .code = 25, .size = 8 } } })));
}

TEST(MarkInit, SizesAndDefaultsByCode)
{
    struct Case {
        int code;
        int size;
    };
    const Case sizes[] = { { 0, 16 },  { 2, 16 },  { 3, 8 },   { 24, 8 },   { 30, 12 },  { 31, 8 }, { 47, 8 },
                           { 70, 14 }, { 81, 14 }, { 89, 14 }, { 240, 16 }, { 250, 16 }, { 253, 8 } };
    for (const Case& c : sizes) {
        EXPECT_EQ(CNoteMark::GetRecordSize(c.code), c.size) << c.code;
    }
    MarkSettings settings;
    settings.fingeringFont = FontSpec { 4, 20, 0, 0 };
    settings.textMarkFont = FontSpec { 5, 14, 1, 0 };
    settings.textMarkChar = 'x';
    settings.defaultTextFace = 2;
    settings.jazzWavy = 6;

    BYTE rec[MarkRecord::kLargestSize];
    std::memset(rec, 0xFF, sizeof rec);
    CNoteMark mark(rec);
    // A right-hand fingering: the letter of its sub-choice in the default text face at size 9.
    ASSERT_TRUE(mark.Init(CNoteMark::kFingeringChoice, 2, settings));
    EXPECT_EQ(mark.GetCode(), CNoteMark::kFingeringLetter);
    EXPECT_EQ(mark.GetSize(), 16);
    EXPECT_EQ(mark.GetWord(MarkRecord::kChar), 'm');
    EXPECT_EQ(mark.GetFont().face, 2);
    EXPECT_EQ(mark.GetFont().size, 9);
    EXPECT_EQ(mark.GetFont().style, 0);
    EXPECT_EQ(mark.GetFlags() & ~MarkRecord::kPlacedAbove, 0);
    // A string number: a text mark with its string glyph in the fingering-number font.
    ASSERT_TRUE(mark.Init(CNoteMark::kStringNumber, 3, settings));
    EXPECT_EQ(mark.GetCode(), CNoteMark::kTextMark);
    EXPECT_EQ(mark.GetWord(MarkRecord::kChar), 223);
    EXPECT_EQ(mark.GetFont().face, 4);
    EXPECT_EQ(mark.GetFont().size, 20);
    ASSERT_TRUE(mark.Init(CNoteMark::kTextMark, 0, settings));
    EXPECT_EQ(mark.GetWord(MarkRecord::kChar), 'x');
    EXPECT_EQ(mark.GetFont().face, 5);
    // Sub-choices past the letters or string glyphs are refused and leave the record as it was.
    const std::vector<BYTE> before(rec, rec + sizeof rec);
    for (const auto& [code, sub] : { std::pair { 230, 8 }, std::pair { 230, -1 }, std::pair { 231, 8 } }) {
        EXPECT_FALSE(mark.Init(code, sub, settings)) << code << " " << sub;
        EXPECT_EQ(std::vector<BYTE>(rec, rec + sizeof rec), before) << code << " " << sub;
    }
    // Jazz marks: line style and ends.
    struct Jazz {
        int code;
        int style;
        int16_t x, y, endX, endY;
    };
    const Jazz jazz[] = {
        { 70, 0, -30, 0, -180, 180 },    { 71, 1, -30, 0, -180, 180 }, { 72, 8, -30, 0, -180, 180 },
        { 73, 0, 150, 0, 180, 180 },     { 75, 8, 150, 0, 180, 180 },  { 79, 1, 180, -60, 0, 0 },
        { 80, 8, -60, -60, -180, -120 }, { 81, 8, -90, 30, 240, 0 },   { 77, 1, 0, 0, 0, 0 },
    };
    for (const Jazz& j : jazz) {
        ASSERT_TRUE(mark.Init(j.code, 0, settings)) << j.code;
        EXPECT_EQ(rec[MarkRecord::kJazzStyle], j.style) << j.code;
        EXPECT_EQ(mark.GetXOffset(), j.x) << j.code;
        EXPECT_EQ(mark.GetYOffset(), j.y) << j.code;
        EXPECT_EQ(mark.GetWord(MarkRecord::kJazzEndX), j.endX) << j.code;
        EXPECT_EQ(mark.GetWord(MarkRecord::kJazzEndY), j.endY) << j.code;
        EXPECT_EQ(mark.GetSize(), 14) << j.code;
    }
}

TEST(MarkInit, DescriptorsByRange)
{
    MarkDesc d;
    ASSERT_TRUE(GetMarkDesc(9, &d));
    EXPECT_EQ(d.above, 243);
    ASSERT_TRUE(GetMarkDesc(39, &d));
    EXPECT_EQ(d.mode, 3);
    EXPECT_EQ(d.above, 179);
    EXPECT_EQ(d.below, 178);
    EXPECT_EQ(d.descent, 6);
    ASSERT_TRUE(GetMarkDesc(247, &d));
    EXPECT_EQ(d.above, 'P');
    ASSERT_TRUE(GetMarkDesc(253, &d));
    EXPECT_EQ(d.mode, 1);
    EXPECT_EQ(d.flags, 3);
    ASSERT_TRUE(GetMarkDesc(72, &d)) << "jazz lines have a descriptor of zeros";
    for (int code : { 48, 69, 82, 239, 248, 249, 254, 255 }) {
        EXPECT_FALSE(GetMarkDesc(code, &d)) << code;
    }
}

TEST_F(MarkPlacement, NoteDefaultsSideStackingTrillsAndTremolos)
{
    // A staccato under a tenuto already below the note stacks one space further.
    auto* note =
        static_cast<CNote*>(Add(Note({ .pos = kMarkedPos, .stemUp = true, .marks = { MarkSpec { .code = 25 } } })));
    Mark staccato(0);
    ASSERT_TRUE(note->InitMark(staccato.bytes, 24, 0));
    EXPECT_EQ(CNoteMark(staccato.bytes).GetYOffset(), 120);
    // Above the note nothing is stacked yet.
    Mark fermata(0);
    ASSERT_TRUE(note->InitMark(fermata.bytes, 38, 0));
    EXPECT_EQ(CNoteMark(fermata.bytes).GetYOffset(), 0);
    EXPECT_FALSE(CNoteMark(fermata.bytes).IsFlipped());
    // Ctrl asks for stems down: a mark above by default flips below.
    GetModifierKeys().ctrl = true;
    ASSERT_TRUE(note->InitMark(fermata.bytes, 38, 0));
    EXPECT_TRUE(CNoteMark(fermata.bytes).IsFlipped());
    GetModifierKeys().ctrl = false;
    // Tremolo strokes set the note's rate.
    for (const auto& [code, rate] :
         { std::pair { 31, 1 }, std::pair { 32, 2 }, std::pair { 33, 4 }, std::pair { 34, 8 } }) {
        Mark tremolo(0);
        ASSERT_TRUE(note->InitMark(tremolo.bytes, code, 0));
        EXPECT_EQ(note->Rec()[NoteRecord::kNoteLink] >> 4, rate) << code;
    }
    // Trills: the major trill's line reaches 240 units; the trill section continues 128 positions on.
    Mark trill(0);
    ASSERT_TRUE(note->InitMark(trill.bytes, 0, 0));
    EXPECT_EQ(CNoteMark(trill.bytes).GetWord(MarkRecord::kTrillEndX), 240);
    EXPECT_EQ(CNoteMark(trill.bytes).GetWord(MarkRecord::kTrillEndPos), kMarkedPos);
    ASSERT_TRUE(note->InitMark(trill.bytes, 2, 0));
    EXPECT_TRUE(CNoteMark(trill.bytes).GetFlags() & MarkRecord::kContinues);
    EXPECT_EQ(CNoteMark(trill.bytes).GetWord(MarkRecord::kTrillEndPos), kMarkedPos + 128);
}

TEST_F(MarkPlacement, FingeringDigitsDrawAtThreeQuartersOfTheStaffsSize)
{
    // At 120 % the digit takes 75 % of that: 90 % of the staff's font size.
    auto* note = static_cast<CRawHead*>(Add(
        Note({ .pos = kMarkedPos, .sizePercent = 120, .marks = { MarkSpec { .code = 9 }, MarkSpec { .code = 24 } } })));
    note->PrepareDraw();
    m_artist.Clear();
    note->DrawMarks();
    const int staffSize = Staff()->GetPenWidth();
    std::vector<int> sizes;
    for (const auto& call : m_artist.Calls()) {
        if (call.op == "SetFont") {
            sizes.push_back(call.args[1]);
        } else if (call.op == "DrawSymbol") {
            sizes.push_back(-call.args[2]);
        }
    }
    EXPECT_EQ(sizes,
              (std::vector<int> { staffSize * 120 / 100, staffSize * 90 / 100, -243, staffSize, -199, staffSize }));
}

TEST_F(MarkPlacement, HiddenMarksAreNotDrawnButStillHit)
{
    auto* rest = static_cast<CRest*>(Add(Note({ .type = kRestItem, .pos = kMarkedPos, .restLine = 0 })));
    Mark fermata(38, MarkRecord::kHidden);
    rest = static_cast<CRest*>(rest->AddMark(fermata.bytes));
    ASSERT_EQ(rest->GetMarkCount(), 1);
    Draw(rest);
    EXPECT_TRUE(Symbols(178).empty());
    CRect r;
    rest->GetMarkRect(0, &r);
    r.NormalizeRect();
    GetHitState() = HitState {};
    EXPECT_TRUE(rest->HitTestMarks((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_EQ(GetHitState().tool, PaletteTool::kOrnaments);
    // Shown, it stands above the rest.
    StoreU8(rest->GetMark(0) + MarkRecord::kFlags, 0);
    Draw(rest);
    ASSERT_EQ(Symbols(178).size(), 1u);
    EXPECT_LT(Symbols(178)[0].args[1], Y(0));
}

TEST_F(MarkPlacement, TrillLinesEndAtTheirPositionOrAtTheSystemsEnd)
{
    struct Case {
        const char* name;
        int16_t endBar;
        bool inSystem;
    };
    const Case cases[] = { { "ending in the next measure of the system", 1, true },
                           { "ending in the next system", 2, false } };
    for (const Case& c : cases) {
        SetUp();
        auto* note = static_cast<CNote*>(Add(Note({ .pos = 100, .marks = { MarkSpec { .code = 0, .size = 16 } } })));
        BYTE* trill = note->GetMark(0);
        StoreU8(trill + MarkRecord::kFlags, MarkRecord::kContinues);
        StoreI16(trill + MarkRecord::kTrillEndBar, c.endBar);
        StoreI16(trill + MarkRecord::kTrillEndPos, 300);
        Draw(note);
        const auto lines = m_artist.CallsOf("DrawGlissando");
        ASSERT_EQ(lines.size(), 1u) << c.name;
        RECT system;
        Score().GetLine(0)->GetLineRect(system);
        const int wave = m_artist.GetSymbolWidth(CArtist::kTrillSegment);
        const int32_t end = c.inSystem ? Score().GetBar(0)->SpanPosToX(1, 300, 0) : system.right - wave;
        EXPECT_EQ(lines[0].args[2], end) << c.name;
        EXPECT_EQ(lines[0].args[1], lines[0].args[3]) << c.name;
        EXPECT_LT(lines[0].args[2], system.right) << c.name;
        TearDown();
    }
}

TEST_F(MarkPlacement, SlursAttachBeyondTheMarksOffTheStaff)
{
    // A note below the staff with a fermata under it: the attach line below moves past the fermata.
    auto* note = static_cast<CNote*>(Add(Note({ .pos = kMarkedPos,
                                                .value = 3,
                                                .stemUp = true,
                                                .heads = { HeadSpec { .line = -6 } },
                                                .marks = { MarkSpec { .code = 39 } } })));
    const int bare = note->CalcAttachLine(false);
    ASSERT_EQ(bare, -8);
    CRect mark;
    note->GetMarkRect(0, &mark);
    mark.NormalizeRect();
    const int below = Staff()->YToStaffPosOffset(mark.bottom, nullptr) - 1;
    ASSERT_LT(below, bare);
    EXPECT_EQ(note->GetAttachLine(false, 0), below);
    // Other modes leave the marks to the caller, except for grace notes.
    EXPECT_EQ(note->GetAttachLine(false, 1), bare);
    EXPECT_EQ(note->GetAttachLine(true, 0), note->CalcAttachLine(true));
}

} // namespace
