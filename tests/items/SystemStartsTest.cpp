// What a system shows at its start on each visible staff (clef, key signature, time signature) and the time
// signature of a measure that shows its meter, drawn through the recording artist and kept inside the room the
// layout reserves for them; and the page with both, written as a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/CValueScope.h"
#include "items/CKeySig.h"
#include "items/KeyClefTables.h"
#include "items/KeySigSymbols.h"
#include "platform/core/MulDiv.h"
#include "score/CMeter.h"
#include "score/ScorePages.h"
#include "score/StaffRecord.h"
#include "tests/items/ItemPageTest.h"
#include "tests/support/PagePictures.h"

namespace {

constexpr int kTwoSharps = 9;
constexpr int kThreeFlats = 3;
constexpr int kBassClef = 1;
constexpr int kPercussionClef = 12;
constexpr int kTablatureClef = 13;
constexpr BYTE kShowAll = StaffRecord::kShowClef | StaffRecord::kShowKey | StaffRecord::kShowTime;

bool IsTimeGlyph(int glyph)
{
    return glyph >= CStaff::kTimeDigitGlyph && glyph <= CStaff::kCutTimeGlyph;
}

void SetMeter(CBar* bar, int numerator, int denominator, BYTE signs)
{
    CMeter meter(bar->Meter());
    meter.SetNumerator(numerator);
    meter.SetDenominator(denominator);
    meter.SetPulses(numerator);
    meter.SetSigns(signs);
    meter.Recalc();
}

// System 0: treble and bass in D major, 3/4, a change to three flats and 6/8 in its third measure. System 1: a
// percussion staff showing clef and time over a hidden staff, its first measure and a measure under a
// multi-measure rest set to show their meter, 12/8 in its third measure.
class SystemStarts : public ItemPageTest {
protected:
    void SetUp() override
    {
        ItemPageTest::SetUp();
        for (int l = 0; l < 2; ++l) {
            for (int t = 0; t < 2; ++t) {
                StoreU8(Score().GetLine(l)->GetStaff(t)->Rec() + StaffRecord::kShowFlags,
                        StaffRecord::kShowDefault | kShowAll);
            }
        }
        for (int t = 0; t < 2; ++t) {
            Staff(t, 0)->SetKey(kTwoSharps);
        }
        Staff(1, 0)->SetClef(kBassClef);
        SetMeter(Bar(0), 3, 4, 0);
        SetMeter(Bar(2), 6, 8, 0);
        Bar(2)->SetFlagsB(Bar(2)->GetFlagsB() | BarRecord::kShowMeter);
        for (int t = 0; t < 2; ++t) {
            Empty(t, 2);
            TrkBar(t, 2)->SetContext();
            ASSERT_NE(TrkBar(t, 2)->SetKeySignature(kThreeFlats, 0, false, kCancelAll, false), nullptr);
        }
        Score().UpdateSignatures(0, TRUE);

        Staff(0, kSystemBars)->SetClef(kPercussionClef);
        StoreU8(Staff(0, kSystemBars)->Rec() + StaffRecord::kShowFlags,
                StaffRecord::kShowDefault | StaffRecord::kShowClef | StaffRecord::kShowTime);
        Staff(1, kSystemBars)->SetVisible(false);
        SetMeter(Bar(8), 12, 8, 0);
        Bar(8)->SetFlagsB(Bar(8)->GetFlagsB() | BarRecord::kShowMeter);
        Bar(10)->SetFlagsB(Bar(10)->GetFlagsB() | BarRecord::kShowMeter);
        Bar(kSystemBars)->SetFlagsB(Bar(kSystemBars)->GetFlagsB() | BarRecord::kShowMeter);
        Bar(10)->SetHidden(true);
        LayOut(100);
    }

    void DrawSystem(int l)
    {
        m_recorder.Clear();
        Score().GetLine(l)->SetContext();
        Score().GetLine(l)->Draw();
    }
    // The music symbols drawn from x0 up to x1, as x, y and glyph.
    std::vector<std::vector<int>> SymbolsBetween(int x0, int x1) const
    {
        std::vector<std::vector<int>> out;
        for (const auto& call : m_recorder.CallsOf("DrawSymbol")) {
            if (call.args[0] >= x0 && call.args[0] < x1) {
                out.push_back(call.args);
            }
        }
        return out;
    }
    // Where a symbol drawn ends on the right, by the recorder's width model at the staff's size.
    int RightOf(const std::vector<int>& symbol, const CStaff* staff)
    {
        m_recorder.SelectDorirFont(staff->GetPenWidth());
        return symbol[0] + m_recorder.GetSymbolWidth(symbol[2]);
    }
    static int Middle(const CStaff* staff)
    {
        RECT r;
        staff->GetStaffRect(r);
        return (r.top + r.bottom) / 2;
    }
    int UnitsX(const CLine* line, int units) const
    {
        RECT r;
        line->GetLineRect(r);
        return r.left + MulDiv(units, line->GetSpace(), 120);
    }
};

TEST_F(SystemStarts, EachStaffShowsClefKeyAndTimeInOrderInsideTheStartWidths)
{
    const CLine* line = Score().GetLine(0);
    const CLine::StartUnits units = line->CalcStartUnits();
    ASSERT_GT(line->GetTimeWidth(), 0);
    const int clefX = UnitsX(line, units.clef);
    const int keyX = UnitsX(line, units.key);
    RECT system;
    line->GetLineRect(system);
    const int timeX = system.left + line->GetHeaderWidth();
    ASSERT_EQ(timeX + line->GetTimeWidth(), line->GetBarStart());
    DrawSystem(0);
    const auto start = SymbolsBetween(system.left, line->GetBarStart());
    ASSERT_EQ(start.size(), 2u * (1 + 2 + 2)) << "per staff a clef, two sharps, then 3 over 4";

    for (int t = 0; t < 2; ++t) {
        const CStaff* staff = line->GetStaff(t);
        const int clef = staff->GetClef();
        const int space = staff->GetSpace();
        const std::vector<std::vector<int>> want = {
            { clefX, staff->StaffPosToY(GetClefStaffLine(clef)), GetClefGlyph(clef) },
            { keyX, staff->StaffPosToY(GetClefSharpPosition(clef, 0)), kKeySigSharpGlyph },
            { keyX + space, staff->StaffPosToY(GetClefSharpPosition(clef, 1)), kKeySigSharpGlyph },
            { timeX, Middle(staff) - space, CStaff::kTimeDigitGlyph + 3 },
            { timeX, Middle(staff) + space, CStaff::kTimeDigitGlyph + 4 },
        };
        const std::vector<std::vector<int>> got(start.begin() + 5 * t, start.begin() + 5 * (t + 1));
        EXPECT_EQ(got, want) << "staff " << t;
        // Nothing runs into what follows it.
        EXPECT_LE(RightOf(got[0], staff), keyX) << t;
        EXPECT_LE(RightOf(got[2], staff), timeX) << t;
        EXPECT_LE(RightOf(got[3], staff), line->GetBarStart()) << t;
    }
}

TEST_F(SystemStarts, AMeasureShowingItsMeterDrawsItAfterItsKeyChange)
{
    const CLine* line = Score().GetLine(0);
    const CBar* bar = Bar(2);
    ASSERT_GT(bar->GetKeyArea(), 0);
    ASSERT_GT(bar->GetMeterArea(), 0);
    DrawSystem(0);
    const auto symbols = SymbolsBetween(bar->GetLeft(), bar->GetRight());
    for (int t = 0; t < 2; ++t) {
        const CStaff* staff = line->GetStaff(t);
        const int space = staff->GetSpace();
        std::vector<std::vector<int>> key;
        std::vector<std::vector<int>> time;
        for (const auto& s : symbols) {
            if (s[1] < staff->StaffPosToY(8) || s[1] > staff->StaffPosToY(-8)) {
                continue;
            }
            if (IsTimeGlyph(s[2])) {
                time.push_back(s);
            } else if (s[2] >= kKeySigSharpGlyph && s[2] <= kKeySigNaturalGlyph) {
                key.push_back(s);
            }
        }
        ASSERT_EQ(key.size(), 2u + 3u) << "two naturals, three flats on staff " << t;
        const int x = bar->GetLeft() + bar->GetKeyArea();
        const std::vector<std::vector<int>> want = {
            { x, Middle(staff) - space, CStaff::kTimeDigitGlyph + 6 },
            { x, Middle(staff) + space, CStaff::kTimeDigitGlyph + 8 },
        };
        EXPECT_EQ(time, want) << t;
        int keyEnd = 0;
        for (const auto& s : key) {
            keyEnd = std::max(keyEnd, RightOf(s, staff));
        }
        EXPECT_LE(keyEnd, x) << t;
        EXPECT_LE(RightOf(time[0], staff), bar->GetLeft() + bar->GetLeadIn()) << t;
    }
    // Measures that do not show their meter draw none.
    for (int b : { 1, 3 }) {
        for (const auto& s : SymbolsBetween(Bar(b)->GetLeft(), Bar(b)->GetRight())) {
            EXPECT_FALSE(IsTimeGlyph(s[2])) << b;
        }
    }
}

TEST_F(SystemStarts, HiddenStavesPercussionClefsTwoDigitFiguresAndCoveredMeasures)
{
    const CLine* line = Score().GetLine(1);
    const CStaff* staff = line->GetStaff(0);
    RECT system;
    line->GetLineRect(system);
    DrawSystem(1);
    // The hidden staff shows nothing; the percussion staff its clef and the sign of the new measure's 4/4.
    const auto start = SymbolsBetween(system.left, line->GetBarStart());
    const int timeX = system.left + line->GetHeaderWidth();
    const std::vector<std::vector<int>> want = {
        { UnitsX(line, line->CalcStartUnits().clef), staff->StaffPosToY(GetClefStaffLine(kPercussionClef)),
          GetClefGlyph(kPercussionClef) },
        { timeX, Middle(staff), CStaff::kCommonTimeGlyph },
    };
    EXPECT_EQ(start, want);
    // The system's first measure shows its meter in the start only.
    for (const auto& s : SymbolsBetween(line->GetBarStart(), Bar(kSystemBars)->GetRight())) {
        EXPECT_FALSE(IsTimeGlyph(s[2]));
    }
    // Twelve over eight: the narrower figure centred on the wider, digit after digit.
    const CBar* bar = Bar(8);
    std::vector<int> glyphs;
    std::vector<int> xs;
    for (const auto& s : SymbolsBetween(bar->GetLeft(), bar->GetRight())) {
        if (!IsTimeGlyph(s[2])) {
            continue;
        }
        glyphs.push_back(s[2] - CStaff::kTimeDigitGlyph);
        xs.push_back(s[0]);
    }
    m_recorder.SelectDorirFont(staff->GetPenWidth());
    const int digit = m_recorder.GetSymbolWidth(CStaff::kTimeDigitGlyph + 1);
    const int x = bar->GetLeft() + line->GetSpace();
    EXPECT_EQ(glyphs, (std::vector<int> { 1, 2, 8 }));
    EXPECT_EQ(xs, (std::vector<int> { x, x + digit, x + digit / 2 }));
    // The measure under the multi-measure rest draws nothing at all.
    for (const auto& call : m_recorder.Calls()) {
        if (call.op == "DrawSymbol") {
            EXPECT_FALSE(call.args[0] >= Bar(10)->GetLeft() && call.args[0] <= Bar(10)->GetRight() + 1);
        }
    }
}

TEST_F(SystemStarts, ASystemWhoseFirstMeasureContinuesTheMeterShowsNone)
{
    // System 1's first measure no longer asks for its meter: the meter goes on from system 0.
    CBar* first = Bar(kSystemBars);
    first->SetFlagsB(first->GetFlagsB() & ~BarRecord::kShowMeter);
    LayOut(100);
    const CLine* line = Score().GetLine(1);
    EXPECT_EQ(line->GetTimeWidth(), 0);
    RECT system;
    line->GetLineRect(system);
    DrawSystem(1);
    const auto start = SymbolsBetween(system.left, line->GetBarStart());
    EXPECT_TRUE(std::none_of(start.begin(), start.end(), [](const auto& s) { return IsTimeGlyph(s[2]); }));
    // Asked for again (a change of meter there), the start shows it and the measure keeps no room of its own.
    first->SetFlagsB(first->GetFlagsB() | BarRecord::kShowMeter);
    LayOut(100);
    EXPECT_GT(line->GetTimeWidth(), 0);
    EXPECT_EQ(first->GetMeterArea(), 0);
    DrawSystem(1);
    const auto again = SymbolsBetween(system.left, line->GetBarStart());
    EXPECT_EQ(std::count_if(again.begin(), again.end(), [](const auto& s) { return IsTimeGlyph(s[2]); }), 1);
    // The score's first measure always shows its meter, with or without the flag.
    Bar(0)->SetFlagsB(Bar(0)->GetFlagsB() & ~BarRecord::kShowMeter);
    LayOut(100);
    EXPECT_GT(Score().GetLine(0)->GetTimeWidth(), 0);
}

TEST_F(SystemStarts, SignsScaledStavesAndATablatureStaffWithoutKeyOrTime)
{
    struct Case {
        const char* name;
        BYTE signs;
        int glyph;
    };
    for (const Case& c : { Case { "common", CMeter::kCommonTime, CStaff::kCommonTimeGlyph },
                           Case { "cut", CMeter::kCutTime, CStaff::kCutTimeGlyph } }) {
        SetMeter(Bar(0), c.signs == CMeter::kCommonTime ? 4 : 2, c.signs == CMeter::kCommonTime ? 4 : 2, c.signs);
        // The lower staff at 75 %, the upper a tablature staff that shows its clef only.
        Staff(1, 0)->SetScale(75, 100);
        Staff(0, 0)->SetClef(kTablatureClef);
        StoreU8(Staff(0, 0)->Rec() + StaffRecord::kShowFlags, StaffRecord::kShowDefault | StaffRecord::kShowClef);
        LayOut(100);
        const CLine* line = Score().GetLine(0);
        const CStaff* small = line->GetStaff(1);
        // A tablature staff gives the system no space: the smaller staff does.
        ASSERT_LT(small->GetSpace(), line->GetStaff(0)->GetSpace()) << c.name;
        ASSERT_EQ(line->GetSpace(), small->GetSpace()) << c.name;
        RECT system;
        line->GetLineRect(system);
        DrawSystem(0);
        const int timeX = system.left + line->GetHeaderWidth();
        std::vector<std::vector<int>> tab;
        std::vector<std::vector<int>> lower;
        for (const auto& s : SymbolsBetween(system.left, line->GetBarStart())) {
            (s[1] <= Middle(line->GetStaff(0)) + 4 * line->GetSpace() ? tab : lower).push_back(s);
        }
        EXPECT_EQ(tab, (std::vector<std::vector<int>> { { UnitsX(line, line->CalcStartUnits().clef),
                                                          line->GetStaff(0)->StaffPosToY(0),
                                                          GetClefGlyph(kTablatureClef) } }))
            << c.name;
        ASSERT_EQ(lower.size(), 1u + 2u + 1u) << c.name;
        EXPECT_EQ(lower.back(), (std::vector<int> { timeX, Middle(small), c.glyph })) << c.name;
        // The lower staff's glyphs are drawn at its own size.
        bool smallFont = false;
        for (const auto& call : m_recorder.CallsOf("SetFont")) {
            smallFont = smallFont || call.args[1] == small->GetPenWidth();
        }
        EXPECT_TRUE(smallFont) << c.name;
    }
}

TEST_F(SystemStarts, ThePageIsWrittenAsAPicture)
{
    for (int zoom : { 100, 200 }) {
        LayOut(zoom);
        const std::filesystem::path file = fixture::SaveLaidOutPagePicture(
            *m_doc, zoom == 100 ? std::string("system-headers.png") : "system-headers-" + std::to_string(zoom) + ".png");
        ASSERT_FALSE(file.empty());
        EXPECT_GT(std::filesystem::file_size(file), 1000u);
    }
}

} // namespace
