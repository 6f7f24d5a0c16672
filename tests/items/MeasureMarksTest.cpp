// The marks of measures on the page: clef changes, key changes (with their naturals and courtesy changes), beat
// charts, chord symbols and bar numbers over a twelve-measure score of two systems, drawn through the recording
// artist as exact calls, hit, dragged and edited, and the whole page written out as a picture to look at.
#include "tests/items/ItemPageTest.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "InstrMgr/CChordLib.h"
#include "edit/CKeySigDlg.h"
#include "edit/CKeySigTask.h"
#include "foundation/CurrentTool.h"
#include "foundation/ResString.h"
#include "items/CBarNumber.h"
#include "items/CBeatChart.h"
#include "items/CChord.h"
#include "items/CClef.h"
#include "items/CKeySig.h"
#include "items/CRawNote.h"
#include "items/CSuffix.h"
#include "items/ItemShared.h"
#include "items/KeyClefTables.h"
#include "items/TextRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/LineRecord.h"
#include "score/ScorePages.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/RecordingArtist.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;

Bytes PlacedClefBytes(BYTE kind, uint16_t pos, int16_t xOffset = 0)
{
    Bytes b = fixture::Item({ .type = kClefItem, .pos = pos, .subtype = kind });
    StoreI8(b.data() + ClefRecord::kLine, static_cast<int8_t>(GetClefStaffLine(kind)));
    StoreI16(b.data() + ClefRecord::kXOffset, xOffset);
    return b;
}

Bytes KeyBytes(int previous, int key, int clef, int cancellation, BYTE options = 0)
{
    Bytes b = fixture::Item({ .type = kKeySigItem });
    b[KeySigRecord::kKey] = static_cast<BYTE>(key);
    b[KeySigRecord::kPrevious] = static_cast<BYTE>(previous);
    b[KeySigRecord::kSounding] = static_cast<BYTE>(key);
    b[KeySigRecord::kOptions] = static_cast<BYTE>(options | (cancellation << KeySigRecord::kCancelShift));
    b[KeySigRecord::kClef] = static_cast<BYTE>(clef);
    return b;
}

Bytes PlacedChordBytes(uint16_t pos, int rootStep, uint16_t code, int bassStep = -1, int16_t yOffset = 0)
{
    Bytes b = fixture::Item({ .type = kChordItem, .pos = pos });
    b[ChordRecord::kRootStep] = static_cast<BYTE>(rootStep);
    StoreI16(b.data() + ChordRecord::kEntry, static_cast<int16_t>(code));
    StoreI16(b.data() + ChordRecord::kYOffset, yOffset);
    if (bassStep >= 0) {
        b[ChordRecord::kBits] = ChordRecord::kHasBass;
        b[ChordRecord::kBassStep] = static_cast<BYTE>(bassStep);
    }
    return b;
}

Bytes BarNumberBytes(int mode, BYTE options = 0, int16_t interval = 0, int first = 'A')
{
    Bytes b = fixture::Item({ .type = kBarNumberItem });
    b[BarNumberRecord::kOptions] = options;
    b[BarNumberRecord::kMode] = static_cast<BYTE>(mode);
    b[BarNumberRecord::kFirstLetter] = static_cast<BYTE>(first);
    StoreI16(b.data() + BarNumberRecord::kYOffset, -600);
    StoreI16(b.data() + BarNumberRecord::kInterval, interval);
    StoreI16(b.data() + BarNumberRecord::kFont + FontSpecRecord::kPoints, 10);
    StoreI16(b.data() + BarNumberRecord::kFrame + TextRecord::kFrameMarginX - TextRecord::kFrameReserved, 30);
    StoreI16(b.data() + BarNumberRecord::kFrame + TextRecord::kFrameMarginY - TextRecord::kFrameReserved, 20);
    StoreI16(b.data() + BarNumberRecord::kFrame + TextRecord::kFrameLineWidth - TextRecord::kFrameReserved, 20);
    return b;
}

// The minor seventh (tones 0 3 7 10): the minor quality written "m" and a raised "7".
uint16_t MinorSeventhCode()
{
    CChordLib& library = GetChordLib();
    const int8_t tones[] = { 0, 3, 7, 10 };
    const uint16_t code = CChordLib::MakeChordCode(0, tones, 4);
    if (library.FindChord(code) >= 0) {
        return code;
    }
    alignas(8) BYTE memory[ItemRecord::kObjectWord + SuffixRecord::kStoredSize + 2 * SuffixRecord::Element::kSize] {};
    auto* suffix = new (memory) CSuffix;
    const int chord[] = { 0, 3, 7, 10 };
    suffix->SetChord(0, 4, chord);
    const int pieces[] = { 1, 16 };
    for (int piece : pieces) {
        BYTE* e = suffix->AddElement();
        StoreI16(e + SuffixRecord::Element::kYOffset, static_cast<int16_t>(library.GetElementRise(piece)));
        FontSpec { GetDefaultFonts().text.face, 14, 0, 0 }.Store(e + SuffixRecord::Element::kFont);
        e[SuffixRecord::Element::kPiece] = static_cast<BYTE>(piece);
    }
    library.SetStyleChoice(1, 2); // "m"
    library.AddEntry(suffix);
    return code;
}

// Twelve measures on two systems of six, two tracks: the score the measure marks stand on.
class MeasureMarks : public ItemPageTest {
protected:
    void SetUp() override
    {
        ItemPageTest::SetUp();
        ASSERT_EQ(Score().GetLine(1)->GetFirstBar(), kSystemBars);
    }
    void TearDown() override
    {
        CurrentTool().tool = kToolSelect;
        ItemPageTest::TearDown();
    }

    // The first live item of a kind in a track measure.
    template <class T> T* Find(int track, int bar, BYTE type)
    {
        for (CBarItem* rec : TrkBar(track, bar)->LiveItems()) {
            if (rec->GetType() == type) {
                return static_cast<T*>(rec);
            }
        }
        return nullptr;
    }
    // Makes the track measure current and draws the item's own shape through the recorder.
    void DrawIn(CBarItem* item, int track, int bar)
    {
        TrkBar(track, bar)->SetContext();
        Draw(item);
    }
    std::vector<RecordingArtist::Call> Symbols() const { return m_recorder.CallsOf("DrawSymbol"); }
};

TEST_F(MeasureMarks, ClefGlyphsEndAtTheirPositionOnTheirLineAtEachZoom)
{
    const int glyphs[14] = { 128, 129, 130, 130, 130, 130, 130, 133, 135, 134, 136, 131, 132, 137 };
    for (int zoom : { 100, 200 }) {
        for (int kind = 0; kind < 14; ++kind) {
            Empty(0, 1);
            fixture::AddTrackItems(Score(), 0, 1, { PlacedClefBytes(static_cast<BYTE>(kind), 512, -60) });
            LayOut(zoom);
            CClef* clef = Find<CClef>(0, 1, kClefItem);
            ASSERT_NE(clef, nullptr);
            DrawIn(clef, 0, 1);
            const CStaff* staff = Staff(0, 1);
            const int width = staff->GetPenWidth() * 3 / 10; // the recorder's music-symbol width
            const int32_t end = Bar(1)->PosToX(512) - staff->UnitsToPixels(60);
            const int32_t y = staff->GetReferenceY() - GetClefStaffLine(kind) * staff->GetSpace() / 2;
            ASSERT_EQ(Symbols().size(), 1u) << kind;
            EXPECT_EQ(Symbols()[0].args, (std::vector<int> { end - width, y, glyphs[kind] })) << kind << " @" << zoom;

            CRect rect;
            clef->GetRect(&rect);
            const int space = staff->GetSpace();
            EXPECT_EQ(rect, CRect(end - width, y + space - 2 * space - (kind == 0 ? space / 3 : 0), end, y + space))
                << kind << " @" << zoom;
        }
    }
}

struct KeyCase {
    const char* name;
    int previous, key, clef, cancellation;
    bool before;
    // (glyph, staff position, x in half spaces) of every symbol the item draws.
    std::vector<std::vector<int>> symbols;
};

TEST_F(MeasureMarks, KeyChangesDrawTheirNaturalsAndAccidentalsInEachClef)
{
    const KeyCase cases[] = {
        { "2 to 3 sharps, only changed", 9, 10, 0, 2, false, { { 33, 4, 0 }, { 33, 1, 2 }, { 33, 5, 4 } } },
        // Cancelling all counts the two sharps as naturals, but the sharps stay: none is drawn.
        { "2 to 3 sharps, all", 9, 10, 0, 1, false, { { 33, 4, 0 }, { 33, 1, 2 }, { 33, 5, 4 } } },
        { "2 to 3 sharps, all, bass", 9, 10, 1, 1, false, { { 33, 2, 0 }, { 33, -1, 2 }, { 33, 3, 4 } } },
        { "3 to 1 sharp, all, alto", 10, 8, 2, 1, false, { { 35, 3, 0 }, { 35, 0, 2 }, { 35, 4, 4 }, { 33, 3, 7 } } },
        { "3 to 1 sharp, only changed, alto", 10, 8, 2, 2, false, { { 35, 0, 0 }, { 35, 4, 2 }, { 33, 3, 5 } } },
        { "3 flats to C, all", 3, 0, 0, 1, false, { { 35, 0, 0 }, { 35, 3, 2 }, { 35, -1, 4 } } },
        { "3 flats to C, all, bass", 3, 0, 1, 1, false, { { 35, -2, 0 }, { 35, 1, 2 }, { 35, -3, 4 } } },
        { "3 flats to C, all, alto", 3, 0, 2, 1, false, { { 35, -1, 0 }, { 35, 2, 2 }, { 35, -2, 4 } } },
        // Before the barline the item draws the new accidentals only; the measure before draws the naturals.
        { "2 to 3 sharps, all, before", 9, 10, 0, 1, true, { { 33, 4, 0 }, { 33, 1, 2 }, { 33, 5, 4 } } },
        { "3 flats to C, all, before", 3, 0, 0, 1, true, {} },
    };
    for (int zoom : { 100, 200 }) {
        for (const KeyCase& c : cases) {
            Empty(0, 2);
            fixture::AddTrackItems(
                Score(), 0, 2,
                { KeyBytes(c.previous, c.key, c.clef, c.cancellation, c.before ? KeySigRecord::kBeforeBarline : 0) });
            LayOut(zoom);
            CKeySig* sig = Find<CKeySig>(0, 2, kKeySigItem);
            ASSERT_NE(sig, nullptr);
            DrawIn(sig, 0, 2);
            const CStaff* staff = Staff(0, 2);
            const int space = staff->GetSpace();
            // The signature starts a space (120 units) right of the plain barline.
            const int32_t x = Bar(2)->GetLeft() + staff->UnitsToPixels(120);
            std::vector<std::vector<int>> drawn;
            for (const auto& call : Symbols()) {
                const int steps = 2 * (staff->GetReferenceY() - call.args[1]) / space;
                EXPECT_EQ(staff->StaffPosToY(steps), call.args[1]) << c.name;
                EXPECT_EQ((call.args[0] - x) * 2 % space, 0) << c.name << ": on a half-space step";
                drawn.push_back({ call.args[2], steps, (call.args[0] - x) * 2 / space });
            }
            EXPECT_EQ(drawn, c.symbols) << c.name << " @" << zoom;
        }
    }
    // The naturals the changes count (and the staff keeps room for).
    struct Count {
        int previous, key, cancellation, naturals;
    };
    const Count counts[] = { { 9, 10, 2, 0 }, { 9, 10, 1, 2 }, { 3, 0, 1, 3 }, { 9, 10, 0, 0 } };
    for (const Count& c : counts) {
        fixture::ItemFixture item(KeyBytes(c.previous, c.key, 0, c.cancellation));
        EXPECT_EQ(item.As<CKeySig>()->GetNaturalCount(), c.naturals) << c.previous << " to " << c.key;
    }
}

TEST_F(MeasureMarks, CourtesyNaturalsBeforeTheBarlineAndTheWholeChangeAtASystemEnd)
{
    const BYTE warningBefore = KeySigRecord::kWarning | KeySigRecord::kBeforeBarline;
    fixture::AddTrackItems(Score(), 0, 3, { KeyBytes(3, 0, 0, 1, warningBefore) });
    fixture::AddTrackItems(Score(), 0, kSystemBars, { KeyBytes(3, 0, 0, 1, KeySigRecord::kWarning) });
    Score().UpdateSignatures(0, TRUE);
    LayOut(100);
    const CStaff* staff = Staff(0, 2);
    const int space = staff->GetSpace();
    auto symbolsOf = [&](int bar) {
        m_recorder.Clear();
        Bar(bar)->DrawItems(0);
        std::vector<std::vector<int>> out;
        for (const auto& call : Symbols()) {
            out.push_back({ call.args[2], 2 * (staff->GetReferenceY() - call.args[1]) / space,
                            (call.args[0] - Bar(bar)->GetRight()) * 2 / space });
        }
        return out;
    };
    // On the same system: the three naturals end a space before the barline.
    EXPECT_EQ(symbolsOf(2), (std::vector<std::vector<int>> { { 35, 0, -8 }, { 35, 3, -6 }, { 35, -1, -4 } }));
    // At the system's end the change is drawn whole before the barline (three naturals, ending a space before
    // it).
    EXPECT_EQ(symbolsOf(kSystemBars - 1),
              (std::vector<std::vector<int>> { { 35, 0, -8 }, { 35, 3, -6 }, { 35, -1, -4 } }));
    // A measure whose next one has no warning draws none; the system's end keeps room for the change.
    EXPECT_TRUE(symbolsOf(0).empty());
    EXPECT_EQ(Bar(kSystemBars - 1)->GetCourtesyKeyWidth(), 8 * 60);
    EXPECT_EQ(Bar(2)->GetCourtesyKeyWidth(), 8 * 60);
    EXPECT_EQ(Bar(0)->GetCourtesyKeyWidth(), 0);
}

TEST_F(MeasureMarks, SetKeySignatureGivesTheItemItsWidthAndTheMeasureItsRoom)
{
    TrkBar(0, 4)->SetContext();
    CKeySig* sig = static_cast<CKeySig*>(TrkBar(0, 4)->SetKeySignature(10, 0, false, 1, false));
    ASSERT_NE(sig, nullptr);
    EXPECT_EQ(sig->GetWidth(), 3) << "three sharps, no naturals after C";
    Score().UpdateSignatures(0, TRUE);
    EXPECT_EQ(Bar(4)->GetKeyWidth(), 4 * 120) << "a space from the barline, then the signature";
    LayOut(100);
    TrkBar(0, 4)->SetContext();
    CRect rect;
    sig->GetRect(&rect);
    RECT staff;
    Staff(0, 4)->GetStaffRect(staff);
    const int space = Staff(0, 4)->GetSpace();
    EXPECT_EQ(rect, CRect(Bar(4)->GetLeft() + space, staff.top, Bar(4)->GetLeft() + 4 * space, staff.bottom));
    // Deleting it leaves the measure without room for a key.
    sig->Delete();
    EXPECT_EQ(Find<CKeySig>(0, 4, kKeySigItem), nullptr);
    EXPECT_EQ(Bar(4)->GetKeyWidth(), 0);
}

TEST_F(MeasureMarks, ABeatChartDrawsNothingUnlessItsMeasureShowsIt)
{
    CBarItem::s_suppressPlaceholders = false;
    CBeatChart* chart = Bar(1)->GetBeatChart();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->GetCount(), 4);
    m_recorder.Clear();
    Bar(1)->DrawItems(0);
    EXPECT_TRUE(m_recorder.CallsOf("FrameRect").empty()) << "no placeholder box for the chart";
    EXPECT_TRUE(m_recorder.CallsOf("DrawLine").empty());

    Bar(1)->SetFlagsB(Bar(1)->GetFlagsB() | BarRecord::kShowChart);
    m_recorder.Clear();
    Bar(1)->DrawItems(0);
    const int32_t y = Bar(1)->GetBeatChartY();
    RECT staff;
    Staff(0, 1)->GetStaffRect(staff);
    EXPECT_EQ(y, staff.bottom + 2 * Staff(0, 1)->GetSpace());
    const auto frames = m_recorder.CallsOf("FrameRect");
    ASSERT_EQ(frames.size(), 5u) << "the band and a handle per slot";
    EXPECT_EQ(frames[0].args, (std::vector<int> { Bar(1)->GetLeft(), y - 6, Bar(1)->GetRight() - 2, y + 12 }));
    for (int i = 0; i < 4; ++i) {
        const int x = Bar(1)->PosToX(chart->GetSlotPos(i));
        EXPECT_EQ(frames[1 + i].args, (std::vector<int> { x - 2, y - 2, x + 2, y + 2 }))
            << "slot " << i << " on a beat";
    }
    // A hidden chart staff hides the chart and clears the flag.
    Staff(0, 1)->SetVisible(false);
    EXPECT_EQ(Bar(1)->GetBeatChartY(), 0);
    EXPECT_EQ(Bar(1)->GetFlagsB() & BarRecord::kShowChart, 0);
}

// The numbers a governing item at measure 0 gives the twelve measures, by display mode.
TEST_F(MeasureMarks, BarNumbersByDisplayMode)
{
    struct Case {
        const char* name;
        int mode;
        int16_t interval;
        bool systemOption;
        std::vector<int> shown;
    };
    const Case cases[] = {
        { "mode 0, option off", 0, 0, false, {} },
        { "mode 0, option on", 0, 0, true, { 0, 6 } },
        { "mode 1", 1, 0, false, { 0, 6 } },
        { "mode 2, n = 5", 2, 5, false, { 0, 5, 10 } },
        { "mode 2, n = 0", 2, 0, false, { 0 } },
        { "mode 3", 3, 0, false, {} },
        { "mode 4", 4, 0, false, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
    };
    for (int b = 1; b < kBars; ++b) {
        StoreI16(Bar(b)->Rec() + BarRecord::kBarNumberSource, 0);
    }
    for (const Case& c : cases) {
        if (CItemArray* items = Bar(0)->GetItems()) {
            if (CBarItem* old = Bar(0)->GetBarNumber(true)) {
                old->SetFlags(old->GetFlags() | BarItemRecord::kRemoved);
                Bar(0)->RelinkItems();
            }
            (void)items;
        }
        fixture::AddBarItem(*Bar(0), BarNumberBytes(c.mode, 0, c.interval));
        for (int l = 0; l < 2; ++l) {
            CLine* line = Score().GetLine(l);
            line->SetLineFlags(c.systemOption ? (line->GetLineFlags() | LineRecord::kShowNumbers)
                                              : (line->GetLineFlags() & ~LineRecord::kShowNumbers));
        }
        LayOut(100);
        std::vector<int> shown;
        std::vector<std::string> texts;
        for (int b = 0; b < kBars; ++b) {
            m_recorder.Clear();
            Bar(b)->DrawItems(0);
            for (const auto& call : m_recorder.CallsOf("DrawTextLeft")) {
                shown.push_back(b);
                texts.push_back(call.text);
            }
        }
        EXPECT_EQ(shown, c.shown) << c.name;
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(texts[i], std::to_string(shown[i] + 1)) << c.name;
        }
    }
}

TEST_F(MeasureMarks, BarNumberLettersInBothStyles)
{
    fixture::ItemFixture positional(BarNumberBytes(4, BarNumberRecord::kLetters));
    fixture::ItemFixture repeated(BarNumberBytes(4, BarNumberRecord::kLetters | BarNumberRecord::kRepeatedLetters));
    fixture::ItemFixture lower(BarNumberBytes(4, BarNumberRecord::kLetters, 0, 'c'));
    struct Case {
        int k;
        const char* positional;
        std::string repeated;
    };
    const Case cases[] = {
        { 0, "A", "A" },
        { 25, "Z", "Z" },
        { 26, "AA", "AA" },
        { 27, "AB", "BB" },
        // Every value has letters of its own: 676 follows ZZ's predecessors, it does not repeat 26.
        { 676, "ZA", std::string(27, 'A') },
        { 701, "ZZ", std::string(27, 'Z') },
        { 702, "AAA", std::string(28, 'A') },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(positional.As<CBarNumber>()->FormatNumber(0, c.k), c.positional) << c.k;
        EXPECT_EQ(repeated.As<CBarNumber>()->FormatNumber(0, c.k), c.repeated) << c.k;
    }
    EXPECT_EQ(lower.As<CBarNumber>()->FormatNumber(0, 0), "c");
    EXPECT_EQ(lower.As<CBarNumber>()->FormatNumber(0, 24), "aa");

    // Digits with the number offset, after a prefix of two bytes that has no terminator.
    fixture::ItemFixture digits(BarNumberBytes(4));
    BYTE* r = digits.Item()->Rec();
    StoreI16(r + BarNumberRecord::kNumberOffset, 10);
    r[BarNumberRecord::kPrefix] = 'm';
    r[BarNumberRecord::kPrefix + 1] = '.';
    r[BarNumberRecord::kFont] = 'X'; // the byte after the prefix is not part of it
    EXPECT_EQ(digits.As<CBarNumber>()->FormatNumber(4, 4), "m.15");
}

TEST_F(MeasureMarks, DraggingANumberChangesTheMeasuresOwnAdjustment)
{
    for (int anchor : { 0, 2 }) {
        Bar(3)->SetNumberXAdjust(0);
        Bar(3)->SetNumberYAdjust(0);
        fixture::ItemFixture item(BarNumberBytes(4, static_cast<BYTE>(anchor << BarNumberRecord::kAnchorShift)));
        Bar(3)->SetContext();
        CDragState state;
        state.dx = 30;
        state.dy = -12;
        item.Item()->DragMove(&state);
        item.Item()->DragMove(&state);
        EXPECT_EQ(Bar(3)->GetNumberXAdjust(), anchor == 2 ? -60 : 60) << anchor;
        EXPECT_EQ(Bar(3)->GetNumberYAdjust(), -24) << anchor;
        EXPECT_EQ(Bar(4)->GetNumberXAdjust(), 0) << "only the measure dragged in";
    }
    // The adjustment lives in the record's own bytes and keeps its size.
    EXPECT_EQ(LoadI16(Bar(3)->Rec() + 72), -24);
    EXPECT_EQ(Bar(3)->GetSize(), BarRecord::kMemorySize);
}

TEST_F(MeasureMarks, HitsOfEveryKindAreWholeItemHits)
{
    const uint16_t am7 = MinorSeventhCode();
    fixture::AddTrackItems(Score(), 0, 1, { PlacedClefBytes(1, 512), PlacedChordBytes(100, 5, am7, 2) });
    fixture::AddTrackItems(Score(), 1, 2, { KeyBytes(0, 9, 0, 0) });
    fixture::AddBarItem(*Bar(0), BarNumberBytes(1));
    Score().UpdateSignatures(0, TRUE);
    LayOut(100);
    // Items are hit on selected staves.
    for (int l = 0; l < Score().GetLineCount(); ++l) {
        for (int t = 0; t < 2; ++t) {
            CStaff* staff = Score().GetLine(l)->GetStaff(t);
            staff->SetStaffFlags(staff->GetStaffFlags() | StaffRecord::kDrawn);
        }
    }
    struct Case {
        const char* name;
        CBarItem* item;
        int track, bar;
    };
    const Case cases[] = {
        { "clef", Find<CBarItem>(0, 1, kClefItem), 0, 1 },
        { "chord", Find<CBarItem>(0, 1, kChordItem), 0, 1 },
        { "key", Find<CBarItem>(1, 2, kKeySigItem), 1, 2 },
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.item, nullptr) << c.name;
        TrkBar(c.track, c.bar)->SetContext();
        CRect rect;
        c.item->GetRect(&rect);
        ASSERT_FALSE(rect.IsRectEmpty()) << c.name;
        const POINT points[] = { { rect.left, rect.top },
                                 { rect.right - 1, rect.bottom - 1 },
                                 { rect.left - 1, rect.top },
                                 { rect.right, rect.bottom } };
        const bool inside[] = { true, true, false, false };
        for (int i = 0; i < 4; ++i) {
            GetHitState().part = 0;
            EXPECT_EQ(c.item->HitTest(points[i].x, points[i].y) != FALSE, inside[i]) << c.name << " point " << i;
            EXPECT_EQ(GetHitState().part, inside[i] ? kWholeItemPart : 0) << c.name << " point " << i;
        }
    }
    // The number of measure 0 is hit where it is drawn; measure 1 shows none in mode 1.
    Bar(0)->SetContext();
    CBarItem* number = Bar(0)->GetBarNumber();
    number->PrepareDraw();
    CRect rect;
    number->GetRect(&rect);
    EXPECT_TRUE(Bar(0)->HitTestBarNumber(rect.left + 1, rect.top + 1));
    EXPECT_FALSE(Bar(0)->HitTestBarNumber(rect.left + 1, rect.bottom + 3));
    EXPECT_FALSE(Bar(1)->HitTestBarNumber(rect.left + 1, rect.top + 1));
}

TEST_F(MeasureMarks, ATrebleClefDraggedOverBassClefNotesMovesTheirHeadsTwelveSteps)
{
    for (int l = 0; l < Score().GetLineCount(); ++l) {
        Score().GetLine(l)->GetStaff(0)->SetClef(1);
    }
    Score().GetTrack(0)->SetClef(1);
    fixture::AddTrackItems(Score(), 0, 1,
                           { fixture::Note({ .time = 0, .pos = 100, .heads = { { .line = -4, .key = 43 } } }),
                             fixture::Note({ .time = 480, .pos = 400, .heads = { { .line = 0, .key = 50 } } }),
                             PlacedClefBytes(0, 900),
                             fixture::Note({ .time = 1800, .pos = 950, .heads = { { .line = -6, .key = 60 } } }) });
    LayOut(100);
    TrkBar(0, 1)->SetContext();
    CClef* clef = Find<CClef>(0, 1, kClefItem);
    CDragState state;
    clef->BeginDrag(&state);
    EXPECT_EQ(state.startPos, 900);
    state.dpos = -850;
    clef->DragMove(&state);
    clef->EndDrag(&state);
    std::vector<int> lines;
    for (CBarItem* rec : TrkBar(0, 1)->LiveItems()) {
        if (rec->IsNote()) {
            lines.push_back(static_cast<CRawNote*>(rec)->GetHeadLine(0));
        }
    }
    // The two notes now under the treble clef sit 12 steps lower; the one that was already under it stays.
    EXPECT_EQ(lines, (std::vector<int> { -16, -12, -6 }));
    clef = Find<CClef>(0, 1, kClefItem);
    ASSERT_NE(clef, nullptr);
    EXPECT_EQ(clef->GetPos(), 50);
    EXPECT_EQ(clef->GetFlags() & BarItemRecord::kRemoved, 0);

    // Elsewhere only with the Scale Tool.
    EXPECT_FALSE(clef->CanDragElsewhere());
    CurrentTool().tool = kToolScale;
    EXPECT_TRUE(clef->CanDragElsewhere());
}

TEST_F(MeasureMarks, AChordDraggedFarStopsAtTheLimit)
{
    fixture::AddTrackItems(Score(), 0, 1, { PlacedChordBytes(500, 0, 0x0091) });
    TrkBar(0, 1)->SetContext();
    CChord* chord = Find<CChord>(0, 1, kChordItem);
    struct Step {
        int16_t dx, dy, dpos;
        uint16_t pos;
        int16_t offset;
    };
    const Step steps[] = {
        { 10, 100, 40, 540, 100 },    { 0, 3000, 0, 540, 2880 },   { 0, 30000, 0, 540, 2880 },
        { 0, -6000, -600, 0, -2880 }, { 0, 0, 2000, 1024, -2880 },
    };
    for (const Step& s : steps) {
        CDragState state;
        state.dx = s.dx;
        state.dy = s.dy;
        state.dpos = s.dpos;
        chord->DragMove(&state);
        EXPECT_EQ(chord->GetPos(), s.pos);
        EXPECT_EQ(chord->GetYOffset(), s.offset);
    }
    // A step moves the symbol by at least one pixel.
    chord->SetYOffset(0);
    LayOut(100);
    TrkBar(0, 1)->SetContext();
    const CStaff* staff = Staff(0, 1);
    const int32_t y = staff->OffsetToY(staff->GetChordLine());
    chord->MoveBy(0, -1);
    EXPECT_EQ(staff->OffsetToY(staff->GetChordLine() + chord->GetYOffset()), y + 1);
}

TEST_F(MeasureMarks, EditingAKeySignatureRunsSetKeyAndItsPreviewShowsTheKey)
{
    using namespace wintest;
    ASSERT_TRUE(CKeySigDlg::RegisterTemplate());
    CKeySigTask::Choices() = KeySigChoices {};
    fixture::AddTrackItems(Score(), 1, 3, { KeyBytes(0, 9, 0, 0) });
    TrkBar(1, 3)->SetContext();
    CKeySig* sig = Find<CKeySig>(1, 3, kKeySigItem);
    int opened = -1;
    SetDialogResponder([&](const DialogTurn& t) {
        opened = static_cast<int>(SendMessage(GetDlgItem(t.hwnd, CKeySigDlg::kKeyBar), SBM_GETPOS, 0, 0));
        SendMessage(t.hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 11),
                    reinterpret_cast<LPARAM>(GetDlgItem(t.hwnd, CKeySigDlg::kKeyBar))); // 4 flats
        PressDialogButton(t.hwnd, IDOK);
    });
    sig->Edit();
    SetDialogResponder({});
    EXPECT_EQ(opened, CKeySigTask::ScrollPosForKey(9)) << "the dialog opens on the edited key";
    CKeySig* placed = Find<CKeySig>(1, 3, kKeySigItem);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetKey(), 4);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 1);
    // Edit Measure Number is the document's own command; with no number to edit it changes nothing.
    EXPECT_TRUE(m_doc->DoCommand(4100));
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 1);

    // The preview: more ink right of its clef with seven sharps than with C.
    auto inkOf = [&](int key) {
        CKeySigTask::Choices().key = key;
        int ink = 0;
        SetDialogResponder([&](const DialogTurn& t) {
            CKeySigDlg* dialog = static_cast<CKeySigDlg*>(CWnd::FromHandle(t.hwnd));
            RECT rect {};
            dialog->GetItemRect(CKeySigDlg::kPreview, &rect);
            TestImage image(rect.right + 4, rect.bottom + 4);
            CArtist artist;
            {
                ArtistScope scope(artist, image.DC());
                dialog->DrawUserItem(CKeySigDlg::kPreview);
            }
            const int mid = (rect.left + rect.right) / 2;
            for (int y = rect.top; y < rect.bottom; ++y) {
                for (int x = rect.left + 40; x < mid; ++x) {
                    ink += image.Inked(x, y) ? 1 : 0;
                }
            }
            PressDialogButton(t.hwnd, IDCANCEL);
        });
        CKeySigDlg dialog(CKeySigTask::Choices());
        dialog.SetKey(key);
        dialog.DoModal();
        SetDialogResponder({});
        return ink;
    };
    const int plain = inkOf(0);
    const int sharps = inkOf(14);
    EXPECT_GT(sharps, plain + 50) << plain << " / " << sharps;
    CKeySigTask::Choices() = KeySigChoices {};
}

// The page with all five kinds, written out to look at.
TEST_F(MeasureMarks, ThePageWithEveryKindIsWrittenAsAPicture)
{
    const uint16_t am7 = MinorSeventhCode();
    fixture::AddTrackItems(Score(), 0, 1, { PlacedChordBytes(0, 0, 0x0091), PlacedChordBytes(512, 5, am7, 2) });
    fixture::AddTrackItems(Score(), 0, 2, { PlacedClefBytes(1, 512) });
    fixture::AddTrackItems(Score(), 1, 2, { PlacedChordBytes(300, 3, 0x0091) });
    fixture::AddBarItem(*Bar(0), BarNumberBytes(1, BarNumberRecord::kFramed));
    for (int b = 1; b < kBars; ++b) {
        StoreI16(Bar(b)->Rec() + BarRecord::kBarNumberSource, 0);
    }
    Bar(4)->SetFlagsB(Bar(4)->GetFlagsB() | BarRecord::kShowChart);
    for (int t = 0; t < 2; ++t) {
        TrkBar(t, 3)->SetContext();
        ASSERT_NE(TrkBar(t, 3)->SetKeySignature(9, 0, false, 1, false), nullptr);
        TrkBar(t, kSystemBars)->SetContext();
        ASSERT_NE(TrkBar(t, kSystemBars)->SetKeySignature(3, 0, false, 1, true), nullptr);
    }
    Score().UpdateSignatures(0, TRUE);
    CBarItem::s_suppressPlaceholders = false;
    LayOut(100);
    const std::filesystem::path dir = std::filesystem::current_path() / "render";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "measure-marks.png";
    std::filesystem::remove(file);
    {
        CArtist artist;
        CValueScope<CArtist*> current(Current().artist, &artist);
        ASSERT_TRUE(SavePageImage(*m_doc, 0, file.string().c_str()));
    }
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

} // namespace
