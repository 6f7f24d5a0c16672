// The score object and its structure records: construction and destruction, element access, track measures,
// time to measure, the renumbering pass, pages, systems and staves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "draw/CurrentContext.h"
#include "draw/FontRefs.h"
#include "items/TempoRecord.h"
#include "items/TextRecord.h"
#include "platform/mem/GlobalMemory.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ObjectIds.h"
#include "score/ScoreHeader.h"
#include "tests/support/ScoreBuilders.h"

namespace {

// A document with two tracks and one page of two systems of 3 and 2 measures.
class ScoreObject : public ::testing::Test {
protected:
    // Measures 0 to 2 land on system 0 and measures 3 and 4 on system 1, each system with one
    // staff per track. The tests below rely on these indexes.
    void SetUp() override
    {
        fixture::ScoreBuilder builder(Score());
        builder.AddTrack("One");
        builder.AddTrack("Two");
        const int page = builder.AddPage();
        builder.AddLine(page, 3);
        builder.AddLine(page, 2);
        builder.Finish();
    }
    // The current context is global and can hold pointers into m_doc, which dies with the fixture,
    // so it is emptied after each test.
    void TearDown() override { Current() = CurrentContext {}; }
    CScore& Score() { return *m_doc.GetScore(); }

    CVesDoc m_doc;
};

// The counts are taken before the inner block and compared after it, so the score's destructor has
// run by then. Comparing differences keeps the test independent of what else is alive.
TEST(ScoreLifetime, AnEmptyScoreHasItsArraysAndDefaultsAndLeavesNothingBehind)
{
    const int scores = CObjectIds<CScore>::CountInUse();
    const int blocks = GlobalBlockCount();
    {
        CScore score(nullptr);
        EXPECT_EQ(score.GetTrackCount(), 0);
        EXPECT_EQ(score.GetBarCount(), 0);
        EXPECT_EQ(score.Header()[ScoreHeader::kByte4], 1);
        EXPECT_EQ(score.Header()[ScoreHeader::kByte7], 1);
        EXPECT_EQ(score.Header()[ScoreHeader::kByte0], 0);
        for (int t = 0; t < ScoreHeader::kMaxTracks; ++t) {
            ASSERT_NE(score.GetTrkBarArray(t), nullptr) << t;
            EXPECT_EQ(score.GetTrkBarArray(t)->GetRecordSize(), TrkBarRecord::kMemorySize);
        }
        EXPECT_EQ(score.GetTrkBarArray(64), nullptr);
        EXPECT_EQ(score.GetLyricLine(0), nullptr);
        EXPECT_EQ(CObjectIds<CScore>::Get(score.GetId()), &score);
        // Without measures the count has nothing to step over, so a late time still gives 0.
        EXPECT_EQ(score.TimeToBar(5000), 0);
    }
    EXPECT_EQ(CObjectIds<CScore>::CountInUse(), scores);
    EXPECT_EQ(GlobalBlockCount(), blocks);
}

// The fixture's own document is alive throughout, so only the growth is checked: one staff array
// for each system and one item array for each measure of the second document.
TEST_F(ScoreObject, DestroyingADocumentReleasesEveryOwnedArrayAndBuffer)
{
    const int staves = CObjectIds<CStaffArray>::CountInUse();
    const int items = CObjectIds<CItemArray>::CountInUse();
    const int blocks = GlobalBlockCount();
    {
        auto doc = fixture::MakeFixtureDocument();
        EXPECT_EQ(CObjectIds<CStaffArray>::CountInUse(), staves + fixture::kFixtureLines);
        EXPECT_EQ(CObjectIds<CItemArray>::CountInUse(), items + fixture::kFixtureBars);
    }
    EXPECT_EQ(CObjectIds<CStaffArray>::CountInUse(), staves);
    EXPECT_EQ(CObjectIds<CItemArray>::CountInUse(), items);
    EXPECT_EQ(GlobalBlockCount(), blocks);
}

// Each full measure takes 1920 ticks off the time. Past the fifth measure the count goes on at the
// same length: 100000 holds 52 * 1920 = 99840 with 160 left over, so the answer is 52. A caller
// must therefore check the result against the measure count before using it as an index.
TEST_F(ScoreObject, TimeToBarCountsWholeMeasuresAndNeverLeavesTheScore)
{
    struct Case {
        const char* name;
        int32_t time;
        int32_t bars;
    };
    const Case cases[] = {
        { "start", 0, 0 },
        { "inside the first", 1919, 0 },
        { "second", 1920, 1 },
        { "the score's end", 9600, 5 },
        { "far past the end", 100000, 52 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Score().TimeToBar(c.time), c.bars) << c.name;
    }
    // A measure of no length ends the count instead of counting for ever.
    Score().GetBar(1)->SetFlagsB(BarRecord::kPartial);
    // Measure 0 uses up 1920 ticks, then measure 1 takes nothing off the rest, so the count stops
    // at 1.
    Score().GetBar(1)->SetPlayedLength(0);
    EXPECT_EQ(Score().TimeToBar(100000), 1);
}

// The first part checks the links as the builder's Finish leaves them; the second inserts and
// removes a record in one track's list only, and the numbers behind the place must follow.
TEST_F(ScoreObject, RelinkNumbersElementsAndLinksRecordsToTheirOwners)
{
    for (int i = 0; i < Score().GetBarCount(); ++i) {
        CBar* bar = Score().GetBar(i);
        EXPECT_EQ(bar->GetLink(), i);
        EXPECT_EQ(bar->GetScore(), &Score());
        // Only the record of measure 4 may carry the last mark.
        EXPECT_EQ(bar->IsLastRecord(), i == Score().GetBarCount() - 1) << i;
        EXPECT_EQ(bar->GetLineIndex(), i < 3 ? 0 : 1) << i;
        for (int t = 0; t < Score().GetTrackCount(); ++t) {
            EXPECT_EQ(Score().GetTrackBar(t, i)->GetMeasure(), i);
            EXPECT_EQ(Score().GetTrackBar(t, i)->GetTrackIndex(), t);
        }
    }
    EXPECT_EQ(Score().GetLine(1)->GetPage(), Score().GetPage(0));
    EXPECT_EQ(Score().GetLine(1)->GetStaff(1)->GetTrack(), 1);
    EXPECT_EQ(Score().GetPage(0)->GetScore(), &Score());

    // Track measures come and go with their lists renumbered.
    ASSERT_TRUE(Score().InsertTrackBar(1, 2));
    // Track 1 now holds six track measures while the score still has five measures. The removal
    // below brings the two back into step.
    EXPECT_EQ(Score().GetTrkBarArray(1)->GetCount(), 6);
    EXPECT_EQ(Score().GetTrackBar(1, 3)->GetMeasure(), 3);
    EXPECT_EQ(Score().GetTrackBar(1, 2)->CountRecords(), 1) << "a new track measure holds its end record";
    EXPECT_TRUE(Score().RemoveTrackBar(1, 2));
    EXPECT_EQ(Score().GetTrkBarArray(1)->GetCount(), 5);
    // An index past the list also answers true, so the result does not tell whether a record was
    // removed.
    EXPECT_TRUE(Score().RemoveTrackBar(1, 40));
}

// The font callback below captures nothing, so it gathers its numbers through this static vector.
// The vector outlives a test, which is why the test empties it first.
std::vector<int16_t>& FontNumbersMet()
{
    static std::vector<int16_t> numbers;
    return numbers;
}

TEST_F(ScoreObject, ResolvingFontsReachesEveryArrayAndTheHeadersFontRecords)
{
    BYTE* specs = Score().Header() + ScoreHeader::kDefaults;
    const int16_t header[3][2] = { { 21, 12 }, { 22, 10 }, { 23, 0 } }; // number, points; the last is unset
    for (int i = 0; i < 3; ++i) {
        StoreI16(specs + ScoreHeader::kFontSpecSize * i, header[i][0]);
        StoreI16(specs + ScoreHeader::kFontSpecSize * i + ScoreHeader::kFontSpecPoints, header[i][1]);
    }
    fixture::AddPageText(Score(), fixture::PageText(0, "Title", 31));
    fixture::Bytes tempo = fixture::Tempo(0, 100);
    StoreI16(tempo.data() + TempoRecord::kTextFont + FontSpecRecord::kNumber, 41);
    fixture::AddTrackItems(Score(), 1, 2, { tempo });
    FontNumbersMet().clear();
    // The number is noted before it is changed, so the list holds the numbers as they were stored.
    SetFontTranslation([](CFontArray*, int16_t* number) {
        FontNumbersMet().push_back(*number);
        *number = static_cast<int16_t>(*number + 100);
    });
    Score().ResolveFonts();
    // The translation is set globally, so it is taken away before the checks and doesn't act on
    // later documents.
    SetFontTranslation(nullptr);
    const std::vector<int16_t>& met = FontNumbersMet();
    auto metNumber = [&met](int16_t n) { return std::find(met.begin(), met.end(), n) != met.end(); };
    EXPECT_TRUE(metNumber(31)) << "the page texts";
    EXPECT_TRUE(metNumber(41)) << "the tempo mark in a track measure";
    EXPECT_EQ(LoadI16(specs), 121);
    EXPECT_EQ(LoadI16(specs + ScoreHeader::kFontSpecSize), 122);
    EXPECT_EQ(LoadI16(specs + 2 * ScoreHeader::kFontSpecSize), 23) << "an unset font record stays";
}

// The voice stays 2 in the second half: allVoices alone makes voice 1 count as current too.
TEST_F(ScoreObject, CurrentVoiceFollowsTheDocumentsCursor)
{
    m_doc.GetCursor().voice = 2;
    EXPECT_TRUE(Score().IsCurrentVoice(2));
    EXPECT_FALSE(Score().IsCurrentVoice(1));
    m_doc.GetCursor().allVoices = true;
    EXPECT_TRUE(Score().IsCurrentVoice(1));
}

// Plain indexes are clamped to the staves there are, so -5 gives staff 0 and 5 gives staff 1. The
// two visibility constants are looked up instead of clamped.
TEST_F(ScoreObject, SystemsFindTheirStavesByIndexAndVisibility)
{
    CLine* line = Score().GetLine(0);
    struct Case {
        const char* name;
        int index;
        int track;
    };
    const Case cases[] = {
        { "first", 0, 0 },
        { "second", 1, 1 },
        { "negative", -5, 0 },
        { "past the end", 5, 1 },
        { "first visible", LineRecord::kFirstVisible, 1 },
        { "last visible", LineRecord::kLastVisible, 1 },
    };
    // With staff 0 hidden, both the first and the last visible staff are staff 1, while index 0
    // must still answer the hidden one.
    line->GetStaff(0)->SetVisible(false);
    for (const Case& c : cases) {
        ASSERT_NE(line->GetStaff(c.index), nullptr) << c.name;
        EXPECT_EQ(line->GetStaff(c.index)->GetTrack(), c.track) << c.name;
    }
    EXPECT_EQ(line->CountVisibleStaves(), 1);
    line->GetStaff(1)->SetVisible(false);
    // With no staff shown both lookups fall back to 0, so 0 does not prove that a staff is
    // visible. CountVisibleStaves tells the two cases apart.
    EXPECT_EQ(line->GetFirstVisibleStaff(), 0);
    EXPECT_EQ(line->GetLastVisibleStaff(), 0);
    EXPECT_EQ(line->CountVisibleStaves(), 0);

    // An active staff leaves the drawn flag on itself and takes it from the other; -1 gives it
    // back.
    line->SetActiveStaff(1);
    EXPECT_EQ(line->GetStaff(0)->GetStaffFlags() & StaffRecord::kDrawn, 0);
    EXPECT_NE(line->GetStaff(1)->GetStaffFlags() & StaffRecord::kDrawn, 0);
    line->SetActiveStaff(-1);
    EXPECT_NE(line->GetStaff(0)->GetStaffFlags() & StaffRecord::kDrawn, 0);

    // A system without a staff array answers null for every staff.
    line->Destroy();
    for (int index : { 0, -5, 9, LineRecord::kFirstVisible, LineRecord::kLastVisible }) {
        EXPECT_EQ(line->GetStaff(index), nullptr) << index;
    }
    // There is no array left to add to, so the call fails instead of making one.
    EXPECT_EQ(line->AddStaff(), nullptr);
}

// A system owns its staves through a pointer to its array. Copying must fill the target's array
// and leave that pointer alone, or two systems would share one array and release it twice.
TEST_F(ScoreObject, CopyingASystemKeepsTheTargetsOwnStaffArray)
{
    CLine* source = Score().GetLine(0);
    CLine* target = Score().GetLine(1);
    source->GetStaff(1)->SetClef(9);
    CStaffArray* own = target->GetStaffArray();
    ASSERT_TRUE(source->CopyTo(target));
    EXPECT_EQ(target->GetStaffArray(), own);
    EXPECT_NE(target->GetStaffArray(), source->GetStaffArray());
    EXPECT_EQ(target->GetStaff(1)->GetClef(), 9);
    // The target keeps its own number, since its place in the list has not changed.
    EXPECT_EQ(target->GetLink(), 1);
    // Changing the source after the copy shows that the staves were copied and are not shared.
    source->GetStaff(1)->SetClef(3);
    EXPECT_EQ(target->GetStaff(1)->GetClef(), 9);
    EXPECT_EQ(target->GetTotalSize(), target->GetSize() + own->GetByteSize());

    // A whole array copied (as undo keeps one) owns its own staves.
    CLineArray copy;
    ASSERT_TRUE(Score().GetLineArray()->CopyTo(copy));
    EXPECT_NE(copy.GetLine(0)->GetStaffArray(), Score().GetLine(0)->GetStaffArray());
    // The copy was made after the clef became 3, so it holds 3 and not 9.
    EXPECT_EQ(copy.GetLine(0)->GetStaff(1)->GetClef(), 3);
}

// The gap is compared with the preference plus 480, since it depends on a setting and has no fixed
// value.
TEST_F(ScoreObject, ANewStaffTakesItsDefaults)
{
    const CStaff* staff = Score().GetLine(0)->GetStaff(0);
    EXPECT_EQ(staff->GetType(), kStaffItem);
    EXPECT_EQ(staff->GetSpace(), 6);
    EXPECT_EQ(staff->GetPenWidth(), 24);
    EXPECT_EQ(staff->GetThickness(), 1);
    // 0x7C0 has five adjacent bits set, 6 to 10, matching the five lines whose ends are checked
    // below at 2 and -2.
    EXPECT_EQ(staff->GetLineMask(), 0x7C0);
    EXPECT_EQ(staff->GetStaffFlags(), StaffRecord::kVisible | StaffRecord::kDefaultFlag);
    EXPECT_EQ(staff->GetShowFlags(), 0xF0);
    EXPECT_EQ(staff->GetGap(), GetPreferences().GetStaffDistance() + 480);
    EXPECT_EQ(staff->GetVoiceOffset(0), 600);
    EXPECT_EQ(staff->GetVoiceOffset(7), 2280);
    // A five-line staff spans two spaces above and below its reference line.
    EXPECT_EQ(staff->GetTopLine(), 2);
    EXPECT_EQ(staff->GetBottomLine(), -2);

    struct Pen {
        int16_t width;
        BYTE thickness;
    };
    CStaff* writable = Score().GetLine(0)->GetStaff(1);
    // Thickness steps up at pen widths 72 and 136, which lie 64 apart. The cases sit on both sides
    // of each step, so a shift by one shows.
    for (const Pen& p : { Pen { 71, 1 }, Pen { 72, 2 }, Pen { 135, 2 }, Pen { 136, 3 } }) {
        writable->SetPenWidth(p.width);
        EXPECT_EQ(writable->GetThickness(), p.thickness) << p.width;
    }
    int16_t last = -1;
    EXPECT_FALSE(writable->FindBracketEnd(&last));
    writable->SetBracket(2, 7, 0, 100, 0);
    EXPECT_FALSE(writable->FindBracketEnd(&last)) << "a continuation is not a group's start";
    writable->SetBracket(3, 1, 2, 140, 0);
    EXPECT_TRUE(writable->FindBracketEnd(&last));
    // The answer 3 lies beyond this system's two staves, so a caller must clamp it before fetching
    // a staff.
    EXPECT_EQ(last, 3);
}

TEST_F(ScoreObject, ANewSystemTakesItsDefaults)
{
    const CLine* line = Score().GetLine(1);
    EXPECT_EQ(line->GetTop(), 1440);
    EXPECT_EQ(line->GetStartWidth(), 6);
    EXPECT_EQ(line->GetPenWidth(), 24);
    EXPECT_EQ(line->GetStaffCount(), 2);
    // The first system takes measures 0 to 2, so this one starts at 3.
    EXPECT_EQ(line->GetFirstBar(), 3);
    EXPECT_EQ(line->GetBarStartX(), 46);
}

// At 100 % a pixel is 20 twips, so 1440 twips give 72 pixels, and at 150 % they give 108. A part
// of a pixel is dropped: 19 twips give 0.
TEST_F(ScoreObject, PagesConvertTwipsAndPixelsAtTheDocumentsZoom)
{
    const CPage* page = Score().GetPage(0);
    RECT area;
    page->GetAreaRect(area);
    EXPECT_EQ(area.left, 36) << "720 twips of margin at 100 %";
    struct Case {
        int16_t zoom;
        int32_t twips;
        int32_t pixels;
    };
    const Case cases[] = { { 100, 1440, 72 }, { 150, 1440, 108 }, { 100, 19, 0 }, { 100, -20, -1 }, { 50, 1440, 36 } };
    for (const Case& c : cases) {
        m_doc.SetZoom(c.zoom);
        EXPECT_EQ(page->UnitsToPixels(c.twips), c.pixels) << c.zoom << " " << c.twips;
        // Only the way from pixels to twips and back must be exact. The other way may lose twips,
        // as 19 becomes 0 pixels.
        EXPECT_EQ(page->UnitsToPixels(page->PixelsToUnits(c.pixels)), c.pixels) << c.zoom << " " << c.pixels;
    }
    m_doc.SetZoom(100);
    EXPECT_EQ(page->StepUnits(0, 1), 20);
    EXPECT_EQ(page->StepUnits(0, -1), -20);
    // Zero steps return the value as it is; 77 is not rounded to a multiple of 20.
    EXPECT_EQ(page->StepUnits(77, 0), 77);
    // The Y and X forms work from the edges of the page area, so the area's top or left is added
    // to or taken off the distance. Six pixels from the left edge are 6 * 20 = 120 twips.
    EXPECT_EQ(page->UnitsToY(1440), area.top + 72);
    EXPECT_EQ(page->YToUnits(area.top + 72), 1440);
    EXPECT_EQ(page->XToUnits(area.left + 6), 120);
    EXPECT_EQ(page->CountVisibleStaves(), 4);

    RECT bottom;
    Score().GetLine(1)->GetStaff(1)->GetStaffRect(bottom);
    EXPECT_EQ(page->GetContentBottom(), bottom.bottom + 24);
}

// A measure fills the context upwards through its system and page to the score and document.
// Measure 4 must bring system 1, not the first.
TEST_F(ScoreObject, ContextComesFromAMeasureASystemOrAPage)
{
    Score().GetBar(4)->SetContext();
    EXPECT_EQ(Current().bar, Score().GetBar(4));
    EXPECT_EQ(Current().line, Score().GetLine(1));
    EXPECT_EQ(Current().page, Score().GetPage(0));
    EXPECT_EQ(Current().score, &Score());
    EXPECT_EQ(Current().doc, &m_doc);
    EXPECT_EQ(Current().barLength, 1920);
    // Emptied here so that the values checked next can only come from the system's own SetContext.
    Current() = CurrentContext {};
    Score().GetLine(0)->SetContext();
    EXPECT_EQ(Current().line, Score().GetLine(0));
    EXPECT_EQ(Current().doc, &m_doc);
    Score().GetPage(0)->SetCurrentRect();
    RECT page;
    Score().GetPage(0)->GetPageRect(page);
    EXPECT_EQ(Current().pageRect.right, page.right);
}

} // namespace
