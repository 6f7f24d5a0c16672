// The task base: what a task takes at its start, undo copies made once each, undo exchanging them with the score so
// that a second undo redoes the task, failed copies leaving an undo that changes nothing, and the redraw list.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/ResString.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/mem/GlobalMemory.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CScoreTask.h"
#include "score/CTaskHistory.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/RepaintRecorder.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"

namespace {

using fixture::Bytes;
using fixture::CheckScoreInvariants;

// A score of three tracks and seven measures with one rest in each track measure. The rest's time
// is 10 * track + measure, so a test can tell where contents came from: 12 is track 1, measure 2.
class ScoreTask : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStringTable();
        // Answers any message box with OK at once, so a test never waits for a user.
        SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
        // Tests that loop call SetUp again for a fresh score, and this assignment destroys the
        // previous document. A task made on that document must be gone by then, which is why those
        // loops declare theirs inside the body.
        m_doc = std::make_unique<CVesDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        ASSERT_TRUE(Score().BuildStructure(7, 3));
        m_doc->LayoutAllPages(FALSE);
        for (int t = 0; t < 3; ++t) {
            for (int b = 0; b < 7; ++b) {
                fixture::AddTrackItems(
                    Score(), t, b, { fixture::Note({ .type = kRestItem, .time = static_cast<int16_t>(10 * t + b) }) });
            }
        }
    }
    void TearDown() override
    {
        SetMessageBoxResponder({});
        // Switches off simulated allocation failures, so that none carries over into the next
        // test.
        SetAllocFailure(0, 0);
    }

    CScore& Score() { return *m_doc->GetScore(); }
    Bytes Saved() { return fixture::SaveToBytes(*m_doc); }
    // The time of the first item of a track measure: its tag.
    int Tag(int track, int bar)
    {
        CBarItem* first = Score().GetTrackBar(track, bar)->GetItemBuffer();
        // Gives -1 both for a track measure without a buffer and for one that holds only its end
        // record.
        return first != nullptr && !first->IsEndRecord() ? first->GetSignedTime() : -1;
    }

    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(ScoreTask, StartingTakesTheCursorAndTheCountsAndBecomesCurrent)
{
    m_doc->GetCursor().bar = 4;
    m_doc->GetCursor().track = 1;
    m_doc->GetCursor().page = 0;
    {
        CScoreTask task;
        task.Init(m_doc.get(), 34010);
        EXPECT_EQ(task.GetCommandID(), 34010u);
        EXPECT_EQ(m_doc->GetCurrentTask(), &task);
        EXPECT_EQ(task.GetSavedCursor().bar, 4);
        EXPECT_TRUE(task.IsUndoable());
        EXPECT_TRUE(task.IsBackupValid());
        EXPECT_FALSE(task.IsRedrawAll());
        // Init by itself copies no measures; that is left to the Backup calls.
        EXPECT_EQ(task.GetSavedBars(), nullptr);
    }
    // The end of the block destroyed the task, and with that the document stopped pointing to it.
    EXPECT_EQ(m_doc->GetCurrentTask(), nullptr);
}

// The second backup call succeeds but doesn't replace the first copy. The copy still begins with
// 10 * 1 + 2 = 12 and has two records, the rest and the end record, though the live measure has
// gained an item with time -5.
TEST_F(ScoreTask, AMeasureIsSavedOnceWithItsStateBeforeTheTask)
{
    CScoreTask task;
    task.Init(m_doc.get(), 1);
    ASSERT_TRUE(task.BackupTrackBar(1, 2));
    fixture::AddTrackItems(Score(), 1, 2, { fixture::Note({ .type = kRestItem, .time = -5 }) });
    ASSERT_TRUE(task.BackupTrackBar(1, 2));
    CTrkBar* saved = task.GetSavedTrkBars(1)->GetTrkBar(2);
    EXPECT_EQ(saved->GetItemBuffer()->GetSignedTime(), 12);
    EXPECT_EQ(saved->CountRecords(), 2);
    // Untouched track measures stay empty copies.
    EXPECT_EQ(task.GetSavedTrkBars(1)->GetTrkBar(3)->GetItemBuffer(), nullptr);
}

TEST_F(ScoreTask, EveryTrackOfTheScoreIsSavedAndReversedRangesArePutInOrder)
{
    ASSERT_TRUE(Score().BuildStructure(7, 20));
    CScoreTask task;
    task.Init(m_doc.get(), 1);
    // The range runs backwards from track 63, measure 5 to track 0, measure 0, and reaches past
    // the last track. It is saved as tracks 0 to 19, measures 0 to 5, so measure 6 and the slots
    // from track 20 on stay empty.
    ASSERT_TRUE(task.BackupTrackBars(63, 5, 0, 0));
    for (int t = 0; t < 20; ++t) {
        ASSERT_NE(task.GetSavedTrkBars(t), nullptr) << t;
        for (int b = 0; b <= 5; ++b) {
            EXPECT_NE(task.GetSavedTrkBars(t)->GetTrkBar(b)->GetItemBuffer(), nullptr) << t << " " << b;
        }
        EXPECT_EQ(task.GetSavedTrkBars(t)->GetTrkBar(6)->GetItemBuffer(), nullptr) << t;
    }
    for (int t = 20; t < 64; ++t) {
        EXPECT_EQ(task.GetSavedTrkBars(t), nullptr) << t;
    }
    // A track or measure outside the score needs no copy.
    EXPECT_TRUE(task.BackupTrackBar(40, 1));
    EXPECT_TRUE(task.BackupTrackBar(1, 99));
}

// Undo exchanges the saved state with the live one, so the same call serves as redo. Each case
// must come back byte for byte in both directions, with the score's invariants intact.
TEST_F(ScoreTask, UndoThenUndoAgainGivesTheStateBeforeAndAfterTheTask)
{
    struct Case {
        const char* name;
        void (*edit)(CScore&);
    };
    const Case cases[] = {
        { "a measure added", [](CScore& s) { ASSERT_NE(s.AddBar(2), nullptr); } },
        { "a measure deleted", [](CScore& s) { s.DeleteBar(5); } },
        { "a page inserted", [](CScore& s) { ASSERT_TRUE(s.InsertPage(0, FALSE)); } },
        { "items changed",
          [](CScore& s) {
              fixture::AddTrackItems(s, 2, 6, { fixture::Note({ .time = 480 }) });
              s.GetBar(1)->SetMeter(3, 4);
          } },
    };
    for (const Case& c : cases) {
        SetUp();
        const Bytes before = Saved();
        auto task = std::make_unique<CScoreTask>();
        task->Init(m_doc.get(), 1);
        // Layout, measures and tracks are all saved before the edit, since the cases differ in
        // which of them they change.
        ASSERT_TRUE(task->BackupLayout()) << c.name;
        ASSERT_TRUE(task->BackupBars(0, Score().GetBarCount() - 1)) << c.name;
        ASSERT_TRUE(task->BackupTracks(0, Score().GetTrackCount() - 1)) << c.name;
        c.edit(Score());
        // Undoing lays the pages out again: the state compared is the laid-out one a view would show.
        m_doc->LayoutAllPages(FALSE);
        const Bytes after = Saved();
        // An edit that changed nothing would make the comparisons below pass without proving
        // anything.
        ASSERT_FALSE(before == after) << c.name;
        task->Undo();
        EXPECT_TRUE(Saved() == before) << c.name;
        EXPECT_EQ(CheckScoreInvariants(Score()), "") << c.name;
        task->Undo();
        EXPECT_TRUE(Saved() == after) << c.name;
        EXPECT_EQ(CheckScoreInvariants(Score()), "") << c.name;
    }
}

// Undo touches only what was saved. Measure 1 goes back to its rest and end record, 2 records,
// while measure 4 keeps the added note, 3 records, with its rest still first.
TEST_F(ScoreTask, AMeasureTheTaskNeverSavedKeepsItsContentsThroughUndo)
{
    CScoreTask task;
    task.Init(m_doc.get(), 1);
    ASSERT_TRUE(task.BackupTrackBar(0, 1));
    fixture::AddTrackItems(Score(), 0, 1, { fixture::Note({ .time = 900 }) });
    fixture::AddTrackItems(Score(), 0, 4, { fixture::Note({ .time = 900 }) });
    task.Undo();
    EXPECT_EQ(Score().GetTrackBar(0, 1)->CountRecords(), 2);
    EXPECT_EQ(Score().GetTrackBar(0, 4)->CountRecords(), 3);
    EXPECT_EQ(Tag(0, 4), 4);
}

// The task took the cursor at measure 2, so undo brings it back there although it had moved on to
// measure 6 in the meantime.
TEST_F(ScoreTask, TheCursorComesBackButKeepsItsPage)
{
    m_doc->GetCursor().bar = 2;
    CScoreTask task;
    task.Init(m_doc.get(), 1);
    ASSERT_TRUE(task.BackupLayout());
    m_doc->GetCursor().bar = 6;
    m_doc->GetCursor().page = 0;
    task.Undo();
    EXPECT_EQ(m_doc->GetCursor().bar, 2);
    EXPECT_EQ(m_doc->GetCursor().page, 0);
}

// One failed copy makes the whole backup invalid, and undo then leaves the edit in place instead
// of restoring part of the score.
TEST_F(ScoreTask, ATaskWhoseCopiesFailedUndoesNothing)
{
    bool failed = false;
    // Lets one more allocation through on each round until the failure falls inside BackupRegion.
    // Rounds in which the backup still succeeds are passed over, and the check after the loop
    // makes sure that a failure was met within 40 rounds.
    for (int skip = 0; skip < 40 && !failed; ++skip) {
        SetUp();
        const Bytes before = Saved();
        CScoreTask task;
        task.Init(m_doc.get(), 1);
        SetAllocFailure(skip, 1);
        const BOOL saved = task.BackupRegion(0, 0, 2, 6);
        // Switched off before anything else allocates, so only the backup can fail.
        SetAllocFailure(0, 0);
        if (saved) {
            continue;
        }
        failed = true;
        EXPECT_FALSE(task.IsBackupValid());
        fixture::AddTrackItems(Score(), 1, 1, { fixture::Note({ .time = 700 }) });
        const Bytes changed = Saved();
        task.Undo();
        EXPECT_TRUE(Saved() == changed) << "failure after " << skip;
        EXPECT_FALSE(changed == before);
    }
    EXPECT_TRUE(failed);
}

// CreateUndoTask is called before the edit: it saves the measures, puts the step on the history
// and leaves no current task. The edit that follows is then covered by undo and redo.
TEST_F(ScoreTask, UndoStepsOfEditsOutsideATaskGoOnTheHistory)
{
    const Bytes before = Saved();
    CScoreTask* task = CreateUndoTask(m_doc.get(), 4337, 1, 0, 6);
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(task->IsRedrawAll());
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 1);
    EXPECT_TRUE(m_doc->IsModified());
    EXPECT_EQ(m_doc->GetCurrentTask(), nullptr);
    fixture::AddTrackItems(Score(), 1, 3, { fixture::Note({ .time = 240 }) });
    const Bytes after = Saved();
    ASSERT_TRUE(m_doc->GetHistory().Undo());
    EXPECT_TRUE(Saved() == before);
    EXPECT_FALSE(m_doc->GetHistory().CanUndo());
    ASSERT_TRUE(m_doc->GetHistory().Redo());
    EXPECT_TRUE(Saved() == after);
    // A new step drops the redo tail.
    ASSERT_TRUE(m_doc->GetHistory().Undo());
    ASSERT_NE(CreateUndoTask(m_doc.get(), 4337, -1, 0, 0), nullptr);
    // The count is 1 and not 2 because the undone step was dropped when the new one was added.
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 1);
    EXPECT_FALSE(m_doc->GetHistory().CanRedo());
}

// The two rectangles on page 0 become their union, (5, 10, 20, 40). The third has no width and
// adds nothing, so page 2 is the second entry, at index 1.
TEST_F(ScoreTask, RedrawRectanglesAreUnitedPerPage)
{
    CScoreTask task;
    task.Init(m_doc.get(), 1);
    task.AddPageRect(RECT { 10, 10, 20, 20 }, 0);
    task.AddPageRect(RECT { 5, 15, 12, 40 }, 0);
    task.AddPageRect(RECT { 1, 1, 1, 9 }, 0); // empty: ignored
    task.AddPageRect(RECT { 0, 0, 4, 4 }, 2);
    ASSERT_EQ(task.GetRedrawCount(), 2);
    int16_t page = -1;
    RECT rect {};
    task.GetRedrawRect(0, &page, &rect);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.top, 10);
    EXPECT_EQ(rect.right, 20);
    EXPECT_EQ(rect.bottom, 40);
    task.InflateRects(6);
    task.GetRedrawRect(1, &page, &rect);
    EXPECT_EQ(page, 2);
    // Widening isn't cut off at the page's edge: 0 - 6 = -6 on the left, 4 + 6 = 10 at the bottom.
    EXPECT_EQ(rect.left, -6);
    EXPECT_EQ(rect.bottom, 10);
}

// Undo exchanges score contents and brings the cursor back, but the zoom is a setting of the view:
// the 150 chosen after the backup stays.
TEST_F(ScoreTask, UndoAfterAZoomChangeKeepsThePageArrangementAndTheZoom)
{
    m_doc->SetArrangement(1);
    m_doc->GetCursor().bar = 0;
    CScoreTask task;
    task.Init(m_doc.get(), 1);
    ASSERT_TRUE(task.BackupBar(0));
    m_doc->SetZoom(150);
    task.Undo();
    EXPECT_EQ(m_doc->GetArrangement(), 1);
    EXPECT_EQ(m_doc->GetZoom(), 150);
}

TEST_F(ScoreTask, UndoRepaintsItsAreasAtTheZoomInForce)
{
    RepaintRecorder repaint(*m_doc);
    CScoreTask task;
    task.Init(m_doc.get(), 1);
    task.AddPageRect(RECT { 10, 20, 110, 60 }, 0);
    m_doc->SetZoom(200);
    task.Undo();
    // Scaled from the zoom the task ran at, then widened by 6 as every repaint is.
    ASSERT_EQ(repaint.Areas().size(), 1u);
    EXPECT_EQ(repaint.Areas()[0].page, 0);
    // The zoom has doubled since the task ran, so (10, 20, 110, 60) becomes (20, 40, 220, 120),
    // and 6 more on each side gives the expected rectangle.
    EXPECT_EQ(repaint.Areas()[0].rect, CRect(14, 34, 226, 126));

    // Redraw-all repaints every page whole.
    repaint.Clear();
    task.SetRedrawAll(true);
    task.UpdateViews();
    ASSERT_EQ(static_cast<int>(repaint.Areas().size()), m_doc->GetScore()->GetPageCount());
    CRect page;
    m_doc->GetScore()->GetPage(0)->GetPageRect(page);
    // Whole pages are repainted at their exact rectangle, without the extra 6.
    EXPECT_EQ(repaint.Areas()[0].rect, page);
}

} // namespace
