// Which staves the measuring of a staff's items reads: parting the staves of a system keeps a staff's measured
// rectangles only while no staff they read moved by another distance, so a read that goes unnoted leaves a stale
// rectangle behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "draw/CurrentContext.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaffReads.h"
#include "score/CVesDoc.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::HeadSpec;
using fixture::Note;

struct Reads {
    bool all;
    std::vector<int> staves;
};

Reads Measure(const CLine& line, int staff)
{
    const CStaffReads reads(&line);
    std::vector<RECT> rects;
    line.CollectRects(staff, &rects, nullptr);
    std::vector<int> staves = reads.Staves();
    std::sort(staves.begin(), staves.end());
    return { reads.ReadAll(), staves };
}

} // namespace

TEST(StaffReads, AStaffsItemsReadTheirOwnStaffTheStavesTheirHeadsStandOnOrTheWholeSystem)
{
    StartDrawingTest();
    CVesDoc doc;
    CScore& score = *doc.GetScore();
    ASSERT_TRUE(score.BuildStructure(1, 4));
    doc.LayoutAllPages(FALSE);
    // Staff 1: a chord with a head on the staff below; staff 2: plain notes and a rest; staff 3: a note on the staff
    // above.
    fixture::AddTrackItems(score, 1, 0,
                           { Note({ .time = 0, .pos = 100, .heads = { HeadSpec { .line = 0 },
                                                                       HeadSpec { .line = -2, .staffOffset = 1 } } }) });
    fixture::AddTrackItems(score, 2, 0,
                           { Note({ .time = 0, .pos = 100, .heads = { HeadSpec { .line = 1 } } }),
                             Note({ .time = 480, .pos = 300, .heads = { HeadSpec { .line = -3 } } }),
                             Note({ .type = kRestItem, .time = 960, .pos = 500 }) });
    fixture::AddTrackItems(score, 3, 0, { Note({ .time = 0, .pos = 100, .heads = { HeadSpec { .line = 4, .staffOffset = -1 } } }) });
    const CLine& line = *score.GetLine(0);
    ASSERT_EQ(line.GetFirstVisibleStaff(), 0);

    // A staff whose items stand on another must name it (or the whole system); one whose items stand on their own
    // staff alone names only that, so it is kept when another staff moves.
    struct Case {
        int staff;
        bool all;
        std::vector<int> mustRead;
    };
    const Case cases[] = {
        { 0, true, {} },     // the measures' own items stand over the first staff, placed by the system
        { 1, false, { 2 } }, // a head on the staff below
        { 3, false, { 2 } }, // a head on the staff above
    };
    for (const Case& c : cases) {
        const Reads reads = Measure(line, c.staff);
        if (c.all) {
            EXPECT_TRUE(reads.all) << "staff " << c.staff;
            continue;
        }
        for (const int staff : c.mustRead) {
            EXPECT_TRUE(reads.all || std::count(reads.staves.begin(), reads.staves.end(), staff) == 1)
                << "staff " << c.staff << " reads staff " << staff;
        }
    }
    // Notes and a rest on their own staff.
    const Reads plain = Measure(line, 2);
    EXPECT_FALSE(plain.all);
    EXPECT_EQ(plain.staves, std::vector<int> { 2 });
    Current() = CurrentContext {};
}
