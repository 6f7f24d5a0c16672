// The rectangles of a staff kept while the pages are filled: they answer for the staff wherever its system stands,
// and never once what the measuring reads has changed.
#include <gtest/gtest.h>

#include <vector>

#include "draw/CurrentContext.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CStaffRectCache.h"
#include "score/CVesDoc.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::HeadSpec;
using fixture::Note;

bool SameRects(const std::vector<RECT>& a, const std::vector<RECT>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom) {
            return false;
        }
    }
    return true;
}

std::vector<RECT> Fresh(const CLine& line, int staff)
{
    std::vector<RECT> rects;
    line.CollectRects(staff, &rects, nullptr);
    return rects;
}

} // namespace

TEST(StaffRectCache, KeptRectanglesFollowTheStaffAndGoWhenWhatTheyReadChanges)
{
    StartDrawingTest();
    CVesDoc doc;
    CScore& score = *doc.GetScore();
    ASSERT_TRUE(score.BuildStructure(1, 2));
    doc.LayoutAllPages(FALSE);
    fixture::AddTrackItems(score, 1, 0,
                           { Note({ .time = 0, .pos = 100, .heads = { HeadSpec { .line = -6 } } }),
                             Note({ .time = 960, .pos = 500, .heads = { HeadSpec { .line = 8 } } }) });
    CLine& line = *score.GetLine(0);
    CStaff& staff = *line.GetStaff(1);
    CStaffRectCache cache;
    ASSERT_EQ(CStaffRectCache::Active(), &cache);
    std::vector<RECT> kept;
    EXPECT_FALSE(cache.Find(line, 1, &kept)) << "nothing kept yet";
    cache.Keep(line, 1, Fresh(line, 1));

    // The system lower on the page, the staff farther from the one above: the kept rectangles stand where a fresh
    // measurement puts them.
    line.SetTop(static_cast<int16_t>(line.GetTop() + 700));
    staff.SetGap(static_cast<int16_t>(staff.GetGap() + 300));
    line.CalcStaffPositions();
    ASSERT_TRUE(cache.Find(line, 1, &kept));
    EXPECT_TRUE(SameRects(kept, Fresh(line, 1)));

    // A verse line lowered, or a measure made wider: measured again.
    struct Change {
        const char* name;
        void (*apply)(CScore&);
    };
    const Change changes[] = {
        { "voice offset", [](CScore& s) { s.GetLine(0)->GetStaff(1)->SetVoiceOffset(0, 240); } },
        { "measure width", [](CScore& s) { s.GetBar(0)->SetWidth(static_cast<int16_t>(s.GetBar(0)->GetWidth() - 40)); } },
    };
    for (const Change& change : changes) {
        cache.Keep(line, 1, Fresh(line, 1));
        change.apply(score);
        EXPECT_FALSE(cache.Find(line, 1, &kept)) << change.name;
    }
    Current() = CurrentContext {};
}
