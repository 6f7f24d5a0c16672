// A task and the document's selection: the copy taken at the start, the selection put back by undo with the marks of
// the measures that come back, a new item selected by the task, and tasks whose undo brings no selection back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "draw/CurrentContext.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CScoreTask.h"
#include "score/CSelect.h"
#include "score/CTaskHistory.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ScoreBuilders.h"

namespace {

constexpr int16_t kWhole = CSelect::kWholeItem;

// Four measures of two tracks, a rest in each track measure; the rests of track 0 measure 1 and track 1 measure 2
// selected.
class TaskSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_doc = std::make_unique<CVesDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
        ASSERT_TRUE(Score().BuildStructure(4, 2));
        m_doc->LayoutAllPages(FALSE);
        for (int t = 0; t < 2; ++t) {
            for (int b = 0; b < 4; ++b) {
                fixture::AddTrackItems(Score(), t, b, { fixture::Note({ .type = kRestItem, .time = 0, .pos = 50 }) });
            }
        }
        Sel().SelectItem(Rest(0, 1), kWhole, Score().GetTrackBar(0, 1));
        Sel().SelectItem(Rest(1, 2), kWhole, Score().GetTrackBar(1, 2));
    }
    void TearDown() override { Current() = CurrentContext {}; }

    CScore& Score() { return *m_doc->GetScore(); }
    CSelect& Sel() { return *m_doc->GetSelection(); }
    std::vector<CBarItem*> Items(int track, int bar) { return fixture::Records(*Score().GetTrackBar(track, bar)); }
    CBarItem* Rest(int track, int bar) { return Items(track, bar).front(); }
    // Where the selected items are, as (track, measure, index) triples.
    std::vector<std::vector<int>> Marked()
    {
        std::vector<std::vector<int>> marked;
        for (int t = 0; t < Score().GetTrackCount(); ++t) {
            for (int b = 0; b < Score().GetBarCount(); ++b) {
                const std::vector<CBarItem*> items = Items(t, b);
                for (size_t i = 0; i < items.size(); ++i) {
                    if (items[i]->IsSelected(kWhole)) {
                        marked.push_back({ t, b, static_cast<int>(i) });
                    }
                }
            }
        }
        return marked;
    }
    // A task that saves the whole score, clears the selection and adds a new, selected dynamic in track 0 measure 3.
    CScoreTask* RunInsertTask(bool clearSaved)
    {
        auto task = std::make_unique<CScoreTask>();
        task->Init(m_doc.get(), 4100);
        EXPECT_TRUE(task->BackupRegion(0, 0, 1, 3));
        if (clearSaved) {
            task->ClearSavedSelection();
        }
        Sel().Clear();
        fixture::AddTrackItems(Score(), 0, 3, { fixture::Item({ .type = kDynamicItem, .time = 960, .pos = 600 }) });
        task->SelectNewItem(Items(0, 3).back(), Score().GetTrackBar(0, 3));
        CScoreTask* result = task.get();
        m_doc->AddUndoTask(std::move(task));
        return result;
    }

    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(TaskSelection, StartingCopiesTheSelection)
{
    CScoreTask task;
    task.Init(m_doc.get(), 4100);
    ASSERT_NE(task.GetSavedSelection(), nullptr);
    EXPECT_NE(task.GetSavedSelection(), m_doc->GetSelection());
    EXPECT_EQ(task.GetSavedSelection()->GetItemCount(), 2);
    EXPECT_EQ(task.GetSavedSelection()->GetRange().firstBar, 1);
    EXPECT_EQ(task.GetSavedSelection()->GetRange().lastBar, 2);
    // The copy stays as it was when the live selection changes.
    Sel().Clear();
    EXPECT_EQ(task.GetSavedSelection()->GetItemCount(), 2);
}

TEST_F(TaskSelection, UndoPutsTheSavedSelectionBackAndRedoLeavesACountThatMatchesTheMarks)
{
    RunInsertTask(false);
    EXPECT_EQ(Sel().GetItemCount(), 1);
    EXPECT_EQ(Sel().GetRange().firstBar, 3);
    EXPECT_EQ(Marked(), (std::vector<std::vector<int>> { { 0, 3, 1 } }));

    ASSERT_TRUE(m_doc->GetHistory().Undo());
    EXPECT_EQ(Items(0, 3).size(), 1u);
    EXPECT_EQ(Sel().GetItemCount(), 2);
    EXPECT_EQ(Sel().GetNoteRestCount(), 2);
    EXPECT_EQ(Sel().GetRange().firstTrack, 0);
    EXPECT_EQ(Sel().GetRange().lastTrack, 1);
    EXPECT_EQ(Sel().GetRange().firstBar, 1);
    EXPECT_EQ(Sel().GetRange().lastBar, 2);
    EXPECT_EQ(Marked(), (std::vector<std::vector<int>> { { 0, 1, 0 }, { 1, 2, 0 } }));

    // Undo cleared the marks of the edited measures before it put them away: the selection that comes back with
    // them counts only what is marked.
    ASSERT_TRUE(m_doc->GetHistory().Redo());
    EXPECT_EQ(Items(0, 3).size(), 2u);
    const size_t marked = Marked().size();
    EXPECT_EQ(Sel().GetItemCount(), static_cast<int32_t>(marked));
    if (marked == 0) {
        EXPECT_EQ(Sel().GetRange().lastBar, -1);
    }
}

TEST_F(TaskSelection, ATaskThatClearsItsSavedSelectionBringsNoneBack)
{
    CScoreTask* task = RunInsertTask(true);
    EXPECT_EQ(task->GetSavedSelection()->GetItemCount(), 0);
    ASSERT_TRUE(m_doc->GetHistory().Undo());
    EXPECT_EQ(Items(0, 3).size(), 1u);
    EXPECT_TRUE(Sel().IsEmpty());
    EXPECT_TRUE(Marked().empty());
}

TEST_F(TaskSelection, ANewItemIsSelectedWhole)
{
    RunInsertTask(false);
    CBarItem* added = Items(0, 3)[1];
    EXPECT_TRUE(added->IsSelected(kWhole));
    EXPECT_EQ(Sel().GetLastTrack(), 0);
    EXPECT_EQ(Sel().GetRange().firstPos, 600);
    EXPECT_EQ(Sel().GetRange().firstTime, 960);
}

} // namespace
