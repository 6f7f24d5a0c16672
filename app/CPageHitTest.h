#pragma once
// What lies under a point of a page, as the page pane's mouse-over asks it: the parts of a measure (barline, beat
// chart, jump marks, bar number, ending, tempo marks), the items of the measures around the point, the page's own
// texts, the title, header and footer blocks, and the brackets, staff names and staff edges of the systems. The
// tests run in a fixed order and the first that finds something wins. Also the clef, key and meter areas a right
// click over nothing edits.

#include <cstdint>

#include "app/CPageDispatch.h"
#include "score/CScoreCursor.h"

class CBar;
class CBarItem;
class CScore;
class CScoreItem;
class CTrkBar;

struct PageHitResult {
    // The decision fields the dispatch reads.
    PageHit hit {};
    // The hover item: the bar item or page text hit, the measure part's item (the measure itself for a barline),
    // the bracket's staff, the track or the staff.
    CScoreItem* item { nullptr };
    // The object whose own drag task the selection tool takes: the ottava pair's start, the measure of a measure
    // part, the track or the staff.
    CScoreItem* dragObject { nullptr };
    // Where the item lies: its measure index, measure and track measure (null for the measure's own items).
    int bar { -1 };
    CBar* barObject { nullptr };
    CTrkBar* trkBar { nullptr };
    // The hit part index of the item (a head, a mark; kWholeItem for the whole item).
    int16_t part { 0 };
    // The eraser's ottava partner: the pair's start piece and its measure.
    CBarItem* partner { nullptr };
    int partnerBar { -1 };
};

class CPageHitTest {
public:
    // Measure parts (hit part codes of a kHoverBarPart hit).
    static constexpr int16_t kBarlinePart = 0;
    static constexpr int16_t kBeatChartPart = 1;
    static constexpr int16_t kJumpPart = 2;
    static constexpr int16_t kBarNumberPart = 3;
    static constexpr int16_t kEndingPart = 4;
    static constexpr int16_t kMeasureItemPart = 5;

    // Runs the tests at (x, y) on the page of `record` (its page field); the record is filled for the point by the
    // score. The first measure-part test leaves the process-wide hit results as they were when it finds nothing.
    static PageHitResult Find(CScore& score, int x, int y, CScoreCursor& record);

    // The staff area of a system's start or of a measure's own key or meter change under the point: 1 clef, 2 key
    // signature, 3 meter, 0 none. `record` is a record the score located for the point.
    static int StaffArea(CScore& score, int x, int y, const CScoreCursor& record);

    // The measure-part test alone: kHoverBarPart with the item and part, or nothing.
    static bool FindBarPart(CScore& score, int x, int y, const CScoreCursor& record, PageHitResult& result);
    // The item tests of one measure: the live items of its track measures, the staff nearest the point first.
    static bool FindItemInBar(CScore& score, int bar, int x, int y, const CScoreCursor& record, PageHitResult& result);
};
