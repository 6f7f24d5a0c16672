// Building a score's structure, and adding and removing measures, systems and pages: the structure rules hold after
// every step, measures and their track measures move together, and what is removed is freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "items/CRest.h"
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
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"

namespace {

using fixture::CheckScoreInvariants;

// A document whose new scores take `perSystem` measures a system and `perPage` systems a page.
std::unique_ptr<CVesDoc> NewUnbuiltDocument(int perSystem, int perPage)
{
    auto doc = std::make_unique<CVesDoc>();
    // The settings must be in place before BuildStructure or BuildNewScore runs, since those calls
    // break the measures into systems and pages by them; until then the score has no measures.
    doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, static_cast<int16_t>(perSystem));
    doc->GetEngraving().Set(EngravingRecord::kSystemsPerPage, static_cast<int16_t>(perPage));
    return doc;
}

// Gives one entry per system in score order, so a test can compare the whole division with a
// literal list; a score without systems gives an empty list.
std::vector<int> BarsPerSystem(const CScore& score)
{
    std::vector<int> counts;
    for (int l = 0; l < score.GetLineCount(); ++l) {
        counts.push_back(score.GetLine(l)->GetBarCount());
    }
    return counts;
}

// The page counterpart of BarsPerSystem: one entry per page, so the entries add up to the number
// of systems.
std::vector<int> SystemsPerPage(const CScore& score)
{
    std::vector<int> counts;
    for (int p = 0; p < score.GetPageCount(); ++p) {
        counts.push_back(score.GetPage(p)->GetLineCount());
    }
    return counts;
}

// One row of input and the division expected from it. The entries of `systems` add up to `bars`,
// and the entries of `pages` add up to the number of systems: 10 measures at 4 a system give 4, 4,
// 2, and those three systems fit one page, so `pages` is 3.
struct BuildCase {
    const char* name;
    int bars;
    int tracks;
    int perSystem;
    int perPage;
    std::vector<int> systems;
    std::vector<int> pages;
};

TEST(ScoreStructure, NewScoresAreBrokenIntoSystemsAndPagesBySettingsAndTrackCount)
{
    // A last system or page takes what is left over: 30 measures at 3 a system make 10 systems,
    // and at 4 a page those fall into 4, 4, 2. The rows with 6, 12 and 20 tracks also allow 4
    // systems a page but expect 2 or 1, because the track count lowers the setting. A setting of
    // zero counts as one, and a score without tracks is still divided.
    const BuildCase cases[] = {
        { "ten measures, four a system", 10, 2, 4, 4, { 4, 4, 2 }, { 3 } },
        { "thirty measures over three pages", 30, 1, 3, 4, { 3, 3, 3, 3, 3, 3, 3, 3, 3, 3 }, { 4, 4, 2 } },
        { "six tracks: two systems a page", 8, 6, 2, 4, { 2, 2, 2, 2 }, { 2, 2 } },
        { "twelve tracks: one system a page", 6, 12, 2, 4, { 2, 2, 2 }, { 1, 1, 1 } },
        { "twenty tracks: one system a page", 4, 20, 2, 4, { 2, 2 }, { 1, 1 } },
        { "no tracks", 5, 0, 2, 4, { 2, 2, 1 }, { 3 } },
        { "no measures per system counts one", 3, 1, 0, 4, { 1, 1, 1 }, { 3 } },
        { "no systems per page counts one", 4, 1, 2, 0, { 2, 2 }, { 1, 1 } },
        { "sixty-four tracks", 2, 64, 2, 4, { 2 }, { 1 } },
    };
    for (const BuildCase& c : cases) {
        auto doc = NewUnbuiltDocument(c.perSystem, c.perPage);
        CScore& score = *doc->GetScore();
        ASSERT_TRUE(score.BuildStructure(c.bars, c.tracks)) << c.name;
        EXPECT_EQ(CheckScoreInvariants(score), "") << c.name;
        EXPECT_EQ(score.GetTrackCount(), c.tracks) << c.name;
        EXPECT_EQ(score.GetBarCount(), c.bars) << c.name;
        EXPECT_EQ(BarsPerSystem(score), c.systems) << c.name;
        EXPECT_EQ(SystemsPerPage(score), c.pages) << c.name;
        // With a single track, record 0 is also the last one, so the two expectations below would
        // contradict each other.
        if (c.tracks > 1) {
            EXPECT_TRUE(score.GetTrack(c.tracks - 1)->IsLastRecord()) << c.name;
            EXPECT_FALSE(score.GetTrack(0)->IsLastRecord()) << c.name;
        }
    }
}

TEST(ScoreStructure, ANewScoreFillsOnePageOnTwoTracksWithItsFirstSystemIndented)
{
    struct Case {
        int perSystem;
        int perPage;
        int bars;
    };
    // The measure count is not passed in but follows from the settings: 3 a system times 2 systems
    // make 6, 4 times 4 make 16, and zeros count as one each, which leaves 1 measure.
    for (const Case& c : { Case { 3, 2, 6 }, Case { 4, 4, 16 }, Case { 0, 0, 1 } }) {
        auto doc = NewUnbuiltDocument(c.perSystem, c.perPage);
        // Starts the cursor on a page the new score will not have, so the check for page 0 below
        // proves that BuildNewScore resets it.
        doc->GetCursor().page = 5;
        CScore& score = *doc->GetScore();
        ASSERT_TRUE(score.BuildNewScore()) << c.bars;
        EXPECT_EQ(CheckScoreInvariants(score), "") << c.bars;
        EXPECT_EQ(score.GetBarCount(), c.bars);
        EXPECT_EQ(score.GetTrackCount(), 2);
        EXPECT_EQ(score.GetPageCount(), 1) << c.bars;
        EXPECT_EQ(score.GetLine(0)->GetLeftIndent(), 2160);
        EXPECT_EQ(score.GetLine(0)->GetTop(), GetPreferences().GetSystemDistance());
        EXPECT_EQ(doc->GetCursor().page, 0);
        for (int b = 0; b < score.GetBarCount(); ++b) {
            const CBar* bar = score.GetBar(b);
            // Lead-in, note area and tail must fill the measure's width exactly, which shows that
            // the new measures were given their horizontal layout and not just created.
            EXPECT_EQ(bar->GetLeadIn() + bar->GetNoteAreaWidth() + bar->GetTail(), bar->GetWidth())
                << "measure " << b << " has its margins";
        }
    }
}

TEST(ScoreStructure, MoreThanSixtyFourTracksAreRefusedAndLeaveTheScoreEmpty)
{
    auto doc = NewUnbuiltDocument(4, 4);
    CScore& score = *doc->GetScore();
    // 65 is the first count past the 64 tracks that the table of new scores accepts. All four
    // counts must still be zero afterwards, so a refusal leaves no half-built measures or tracks
    // behind.
    EXPECT_FALSE(score.BuildStructure(4, 65));
    EXPECT_EQ(score.GetTrackCount(), 0);
    EXPECT_EQ(score.GetBarCount(), 0);
    EXPECT_EQ(score.GetLineCount(), 0);
    EXPECT_EQ(score.GetPageCount(), 0);
}

TEST(ScoreStructure, AnExistingScoreIsBroughtToTheWantedCounts)
{
    auto doc = NewUnbuiltDocument(4, 4);
    CScore& score = *doc->GetScore();
    ASSERT_TRUE(score.BuildStructure(6, 2));
    // Lays the pages out first, so the steps below change a score that has already been through
    // layout and not a freshly built one.
    doc->LayoutAllPages(FALSE);
    struct Step {
        int bars;
        int tracks;
    };
    // Every step works on what the one before left, starting from 6 measures on 2 tracks: both
    // counts grow, both shrink, both grow again, then both shrink. Growing and shrinking are thus
    // each tried twice on the same score.
    for (const Step step : { Step { 11, 3 }, Step { 3, 1 }, Step { 9, 5 }, Step { 1, 2 } }) {
        ASSERT_TRUE(score.BuildStructure(step.bars, step.tracks)) << step.bars << " x " << step.tracks;
        EXPECT_EQ(score.GetBarCount(), step.bars);
        EXPECT_EQ(score.GetTrackCount(), step.tracks);
        EXPECT_EQ(CheckScoreInvariants(score), "") << step.bars << " x " << step.tracks;
    }
}

// Every measure carries an id in its bar-number source field, and every track measure a rest at time = id, so a test
// can see that measures and track measures move together.
class TaggedScore {
public:
    // The tracks must exist before this runs, because Tag puts a rest only into the tracks it
    // finds at that moment.
    explicit TaggedScore(CScore& score) : m_score(score)
    {
        for (int b = 0; b < score.GetBarCount(); ++b) {
            m_ids.push_back(Tag(b));
        }
    }
    // Tags the measures added since (those still carrying -1) with new ids, in order.
    void TagNew()
    {
        // Measures that already have an id are passed over, so a measure keeps its id for good and
        // its rests are not added twice.
        for (int b = 0; b < m_score.GetBarCount(); ++b) {
            if (Id(b) == -1) {
                Tag(b);
            }
        }
    }
    // Reads the field as a signed 16-bit value, so the -1 of a new measure comes back as -1 and
    // not as 65535.
    int16_t Id(int bar) const { return LoadI16(m_score.GetBar(bar)->Rec() + BarRecord::kBarNumberSource); }
    std::vector<int16_t> Ids() const
    {
        std::vector<int16_t> ids;
        for (int b = 0; b < m_score.GetBarCount(); ++b) {
            ids.push_back(Id(b));
        }
        return ids;
    }
    // Empty when every track measure holds the rest of its measure's id.
    std::string CheckTracks() const
    {
        // Looks only at the first item of each track measure and reports the first mismatch, going
        // track by track. A track measure that moved without its measure shows up as a rest whose
        // time is another measure's id.
        for (int t = 0; t < m_score.GetTrackCount(); ++t) {
            for (int b = 0; b < m_score.GetBarCount(); ++b) {
                CBarItem* first = m_score.GetTrackBar(t, b)->GetItemBuffer();
                // The order of the tests matters: the buffer must exist and must not begin with
                // its end record before the item's time can be read.
                if (first == nullptr || first->IsEndRecord() || first->GetSignedTime() != Id(b)) {
                    return "track " + std::to_string(t) + " measure " + std::to_string(b) + " lost its rest";
                }
            }
        }
        return {};
    }

private:
    // Writes the same id to the measure's own record and to a rest in each of its track measures.
    // These are stored apart, so they agree later only if every edit moves both.
    int16_t Tag(int bar)
    {
        const int16_t id = m_next++;
        StoreI16(m_score.GetBar(bar)->Rec() + BarRecord::kBarNumberSource, id);
        for (int t = 0; t < m_score.GetTrackCount(); ++t) {
            fixture::AddTrackItems(m_score, t, bar, { fixture::Note({ .type = kRestItem, .time = id }) });
        }
        return id;
    }

    CScore& m_score;
    std::vector<int16_t> m_ids;
    // Ids start at 1 and only go up, so none can be mistaken for the -1 of an untagged measure.
    int16_t m_next { 1 };
};

TEST(ScoreStructure, ElementsAppendedAtOnceAreBuiltAndNumberedAsOneByOne)
{
    // Appended after elements that were there: every element its class and size, numbered by index, the last one
    // alone flagged; the walk from one track measure to the next stops at the last.
    CTrkBarArray list;
    ASSERT_NE(list.NewElement(0), nullptr);
    // One element is there already, so 40 more make 41, with indexes 0 to 40.
    ASSERT_TRUE(list.AppendElements(40));
    ASSERT_EQ(list.GetCount(), 41);
    for (int i = 0; i < list.GetCount(); ++i) {
        CTrkBar* trkBar = list.GetTrkBar(i);
        EXPECT_EQ(trkBar->GetLink(), i);
        EXPECT_EQ(trkBar->GetSize(), list.GetElementSize());
        // Element 0 was the last one until the append, so this also checks that its flag was taken
        // away when later elements followed it.
        EXPECT_EQ(trkBar->IsLastRecord(), i == 40);
        ASSERT_TRUE(trkBar->InitEmpty(0, static_cast<uint16_t>(i)));
    }
    // The distance counts from the element asked: 40 steps on from element 0 reach the last one,
    // while 41 steps lead past it and give null.
    EXPECT_EQ(list.GetTrkBar(0)->GetLaterTrkBar(40), list.GetTrkBar(40));
    EXPECT_EQ(list.GetTrkBar(0)->GetLaterTrkBar(41), nullptr);
    // Past the array's limit nothing is added.
    EXPECT_FALSE(list.AppendElements(SHRT_MAX));
    EXPECT_EQ(list.GetCount(), 41);
    EXPECT_TRUE(list.GetTrkBar(40)->IsLastRecord());
}

TEST(ScoreStructure, RandomEditsKeepTheStructureAndMoveMeasuresWithTheirTrackMeasures)
{
    // Fixed seeds make a failure repeatable: the standard prescribes the output of mt19937, and
    // the values are reduced with % and not by a library distribution, whose results may differ
    // between implementations.
    for (const unsigned seed : { 1u, 7u, 42u, 1234u, 99991u }) {
        auto doc = NewUnbuiltDocument(3, 2);
        CScore& score = *doc->GetScore();
        ASSERT_TRUE(score.BuildStructure(7, 2));
        doc->LayoutAllPages(FALSE);
        TaggedScore tags(score);
        // The model is the expected order of ids. Each edit is made to the score and to this list,
        // and the two are compared after the step.
        std::vector<int16_t> model = tags.Ids();
        std::mt19937 random(seed);
        for (int step = 0; step < 60; ++step) {
            const int op = static_cast<int>(random() % 5);
            const int bars = score.GetBarCount();
            std::string what;
            if (op == 0) {
                // The range includes `bars` itself, so a measure can also be added behind the last
                // one.
                const int at = static_cast<int>(random() % static_cast<unsigned>(bars + 1));
                what = "add measure " + std::to_string(at);
                ASSERT_NE(score.AddBar(at), nullptr) << what;
                // The -1 only holds the place. TagNew has to run before the id is read back, and
                // it also gives the new track measures the rests that CheckTracks looks for.
                model.insert(model.begin() + at, -1);
                tags.TagNew();
                model[static_cast<size_t>(at)] = tags.Id(at);
            } else if (op == 1) {
                const int at = static_cast<int>(random() % static_cast<unsigned>(bars));
                what = "delete measure " + std::to_string(at);
                score.DeleteBar(at);
                // `bars` was read before the call. DeleteBar leaves a score's only measure in
                // place, so the model must keep its entry then too.
                if (bars > 1) {
                    model.erase(model.begin() + at);
                }
            } else if (op == 2) {
                const int at = static_cast<int>(random() % static_cast<unsigned>(score.GetPageCount() + 1));
                const bool after = (random() & 1) != 0;
                what = "insert page " + std::to_string(at) + (after ? " after" : " before");
                if (at == 0 && after) {
                    // No page stands before the first one to take the shape of.
                    EXPECT_FALSE(score.InsertPage(at, after)) << what;
                    // The refused insertion uses up this step and skips the checks at the end of
                    // the loop.
                    continue;
                }
                ASSERT_TRUE(score.InsertPage(at, after)) << what;
                // The new measures stand together, and the old ones keep their order around them.
                std::vector<int16_t> ids = tags.Ids();
                // The test does not predict how many measures a page brings. It drops the untagged
                // ones, compares the rest with the model, and only then tags the new ones and
                // takes the score's order as the new model.
                std::vector<int16_t> old;
                std::copy_if(ids.begin(), ids.end(), std::back_inserter(old), [](int16_t id) { return id != -1; });
                EXPECT_EQ(old, model) << what << " seed " << seed;
                tags.TagNew();
                model = tags.Ids();
            } else if (op == 3) {
                const int at = static_cast<int>(random() % static_cast<unsigned>(score.GetLineCount()));
                what = "remove system " + std::to_string(at);
                // The model is left alone on purpose: removing a system must keep its measures and
                // their order, so the comparison of ids below fails if any were lost.
                score.RemoveSystem(at);
            } else {
                what = "append measure";
                ASSERT_NE(score.AppendBar(FALSE), nullptr) << what;
                model.push_back(-1);
                tags.TagNew();
                model.back() = tags.Id(score.GetBarCount() - 1);
            }
            // These checks stop the test at the first failure, because every later step would
            // build on the broken score and hide which edit caused it.
            ASSERT_EQ(CheckScoreInvariants(score), "") << what << " at step " << step << " seed " << seed;
            ASSERT_EQ(tags.Ids(), model) << what << " at step " << step << " seed " << seed;
            ASSERT_EQ(tags.CheckTracks(), "") << what << " at step " << step << " seed " << seed;
            // Edits can take away the page the cursor is on, so its index must stay below the page
            // count; the maximum with 1 still allows page 0 when there is no page.
            ASSERT_LT(doc->GetCursor().page, std::max<int>(score.GetPageCount(), 1)) << what;
        }
    }
}

TEST(ScoreStructure, RemovingTheLastMeasureOrSystemChangesNothing)
{
    auto doc = NewUnbuiltDocument(4, 4);
    CScore& score = *doc->GetScore();
    ASSERT_TRUE(score.BuildStructure(1, 2));
    score.DeleteBar(0);
    EXPECT_EQ(score.GetBarCount(), 1);
    score.RemoveSystem(0);
    EXPECT_EQ(score.GetLineCount(), 1);
    EXPECT_EQ(CheckScoreInvariants(score), "");
}

TEST(ScoreStructure, DeletingTheOnlyMeasureOfTheLastSystemRemovesItAndItsPage)
{
    auto doc = NewUnbuiltDocument(2, 1);
    CScore& score = *doc->GetScore();
    ASSERT_TRUE(score.BuildStructure(5, 1)); // systems 2, 2, 1 on pages of one system each
    ASSERT_EQ(SystemsPerPage(score), (std::vector<int> { 1, 1, 1 }));
    // Puts the cursor on the page that is about to go. Measure 4 is alone in the third system,
    // which is alone on page 2, so one deletion removes all three and the cursor must fall back to
    // page 1.
    doc->GetCursor().page = 2;
    score.DeleteBar(4);
    EXPECT_EQ(BarsPerSystem(score), (std::vector<int> { 2, 2 }));
    EXPECT_EQ(score.GetPageCount(), 2);
    EXPECT_EQ(doc->GetCursor().page, 1);
    EXPECT_EQ(CheckScoreInvariants(score), "");
}

TEST(ScoreStructure, RemovedMeasuresSystemsAndPagesFreeWhatTheyOwn)
{
    auto doc = NewUnbuiltDocument(2, 1);
    CScore& score = *doc->GetScore();
    ASSERT_TRUE(score.BuildStructure(6, 3));
    // The counts are taken after building, so the checks below compare differences and do not
    // depend on how much the build itself allocated.
    const int blocks = GlobalBlockCount();
    const int itemArrays = CObjectIds<CItemArray>::CountInUse();
    const int staffArrays = CObjectIds<CStaffArray>::CountInUse();
    score.DeleteBar(2);
    // The measure's item array and its three track measures' buffers go.
    EXPECT_EQ(CObjectIds<CItemArray>::CountInUse(), itemArrays - 1);
    EXPECT_EQ(GlobalBlockCount(), blocks - 3 - 1);
    score.RemoveSystem(1);
    // The count dates from before DeleteBar, so exactly one array fewer after both calls also
    // shows that deleting the measure freed no system's staves.
    EXPECT_EQ(CObjectIds<CStaffArray>::CountInUse(), staffArrays - 1);
    EXPECT_EQ(CheckScoreInvariants(score), "");
}

TEST(ScoreStructure, AnInsertedMeasureThatRunsOutOfMemoryIsTakenBackWhole)
{
    auto doc = NewUnbuiltDocument(4, 4);
    CScore& score = *doc->GetScore();
    ASSERT_TRUE(score.BuildStructure(4, 3));
    bool inserted = false;
    // Each pass lets one more allocation succeed before the failure, so every allocation InsertBar
    // makes fails once. When `skip` reaches the number it needs, the insertion succeeds and the
    // loop ends; the bound of 200 keeps a call that never succeeds from looping forever.
    for (int skip = 0; skip < 200 && !inserted; ++skip) {
        const int blocks = GlobalBlockCount();
        SetAllocFailure(skip, 1);
        CBar* bar = score.InsertBar(2);
        // Switches the failure off before anything is checked, because a failure that was not used
        // up would otherwise hit a later allocation.
        SetAllocFailure(0, 0);
        if (bar != nullptr) {
            inserted = true;
            // The fifth measure has to be counted by a system before the invariants are checked,
            // so the last system takes it and Relink follows the changed count.
            score.GetLine(score.GetLineCount() - 1)
                ->SetBarCount(static_cast<int16_t>(score.GetLine(score.GetLineCount() - 1)->GetBarCount() + 1));
            score.Relink();
        } else {
            EXPECT_EQ(score.GetBarCount(), 4) << "failure after " << skip;
            EXPECT_EQ(GlobalBlockCount(), blocks) << "failure after " << skip;
        }
        ASSERT_EQ(CheckScoreInvariants(score), "") << "failure after " << skip;
    }
    EXPECT_TRUE(inserted);
}

TEST(ScoreStructure, AnInsertedMeasureTakesItsNeighboursMeter)
{
    auto doc = NewUnbuiltDocument(4, 4);
    CScore& score = *doc->GetScore();
    ASSERT_TRUE(score.BuildStructure(3, 1));
    score.GetBar(0)->SetMeter(3, 4);
    score.GetBar(0)->SetTempo(120);
    score.GetBar(1)->SetMeter(6, 8);
    CBar* first = score.InsertBar(0);
    ASSERT_NE(first, nullptr);
    // A 3/4 measure lasts three quarters of 480, which is 1440. At index 0 there is no measure
    // before it, so meter and tempo come from the one that follows.
    EXPECT_EQ(first->GetBarLength(), 1440);
    EXPECT_EQ(first->GetTempo(), 120);
    // The later of the two measures no longer starts the meter.
    EXPECT_EQ(score.GetBar(1)->Meter()[MeterRecord::kFlags2] & 0x03, 0);
    // The first insertion moved everything up by one, so the 6/8 measure is now at index 2 and
    // index 3 lies right behind it. Six eighths of 240 make 1440 as well.
    CBar* middle = score.InsertBar(3);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(middle->GetBarLength(), 1440); // 6/8 from the measure before it
    EXPECT_EQ(middle->Meter()[MeterRecord::kFlags2] & 0x03, 0);
}

TEST(ScoreStructure, TheFirstSystemOfAScoreHasAStaffPerTrackWithItsDisplayClef)
{
    CVesDoc doc;
    CScore& score = *doc.GetScore();
    fixture::ScoreBuilder builder(score);
    builder.AddTrack("Violin");
    CTrack* viola = builder.AddTrack("Viola");
    viola->SetClef(3);
    // The viola gets two different clefs, 3 and 5, so the staff's clef shows which was used: with
    // the transposed display switched on it must be 5. The violin keeps clef 0.
    StoreU8(viola->Rec() + TrackRecord::kTransposedClef, 5);
    viola->SetStaffFlag(TrackRecord::kShownTransposed, true);
    // The builder has added tracks only, so this call has to make the page as well as the system,
    // which the page count below confirms.
    CLine* line = score.AddSystem(0, TRUE);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetTop(), 2160);
    ASSERT_EQ(line->GetStaffCount(), 2);
    EXPECT_EQ(line->GetStaff(0)->GetClef(), 0);
    EXPECT_EQ(line->GetStaff(1)->GetClef(), 5);
    EXPECT_EQ(score.GetPageCount(), 1);

    // Gives the first system an indent so that the 0 expected of the second proves that the indent
    // is not copied, while the staves are made for it again.
    score.GetLine(0)->SetLeftIndent(900);
    CLine* second = score.AddSystem(0, FALSE);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetLeftIndent(), 0);
    EXPECT_EQ(second->GetStaffCount(), 2);
}

TEST(ScoreStructure, AMeasureBeyondTheSystemsSettingStartsANewSystemAndANewPageWhenFull)
{
    auto doc = NewUnbuiltDocument(2, 4);
    CScore& score = *doc->GetScore();
    ASSERT_TRUE(score.BuildStructure(2, 1));
    doc->LayoutAllPages(FALSE);
    ASSERT_EQ(BarsPerSystem(score), (std::vector<int> { 2 }));
    // The only system already holds its 2 measures, so the third opens a new one, which still
    // finds room on the first page.
    ASSERT_NE(score.AppendBar(FALSE), nullptr);
    EXPECT_EQ(BarsPerSystem(score), (std::vector<int> { 2, 1 }));
    EXPECT_EQ(SystemsPerPage(score), (std::vector<int> { 2 }));
    // Fill the page: further systems go on a new page once the page has no room left.
    for (int i = 0; i < 60; ++i) {
        ASSERT_NE(score.AppendBar(FALSE), nullptr);
    }
    EXPECT_GT(score.GetPageCount(), 1);
    EXPECT_EQ(CheckScoreInvariants(score), "");
    for (int p = 0; p < score.GetPageCount(); ++p) {
        RECT area;
        score.GetPage(p)->GetAreaRect(area);
        // Checks every page, not just the last, so a system placed on a page that could not hold
        // it is found wherever it stands.
        EXPECT_LE(score.GetPage(p)->GetContentHeight(true), area.bottom - area.top) << "page " << p;
    }
}

} // namespace
