#pragma once
// Drag tasks on a real score window's page pane, driven by scripted mouse input: a document of one page of
// measures, the pane, a task begun on an item as a press on the pane begins it and run through the pane's mouse
// loop, and a probe that records what the driver hands the item slots.

#include <memory>
#include <vector>

#include "document/CScoreWindowDoc.h"
#include "draw/DrawContext.h"
#include "edit/CDragTask.h"
#include "foundation/CurrentTool.h"
#include "foundation/ModifierKeys.h"
#include "items/ItemShared.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ScriptedInput.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CScoreArray.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "tests/app/ScoreWindowSupport.h"
#include "tests/support/ItemBuilders.h"

namespace dragtest {

using namespace scorewin;

// What the driver handed the item slots of the last probed drag.
struct Probe {
    std::vector<CDragState> moves;
    int begins { 0 };
    int drops { 0 };
    CDragState dropped;
    bool movedPast { false };
    bool undoable { true };
    bool copy { false };
};

class ProbeDrag : public CDragTask {
public:
    explicit ProbeDrag(Probe& probe) : m_probe(probe) {}
    void BeginItemDrag(CDragState* state) override
    {
        ++m_probe.begins;
        CDragTask::BeginItemDrag(state);
    }
    void DragItem(CDragState* state) override
    {
        m_probe.moves.push_back(*state);
        CDragTask::DragItem(state);
    }
    void DropItem(CDragState* state) override
    {
        ++m_probe.drops;
        m_probe.dropped = *state;
        m_probe.movedPast = MovedPastThreshold();
        m_probe.undoable = IsUndoable();
        m_probe.copy = IsCopyDrag();
        CDragTask::DropItem(state);
    }

private:
    Probe& m_probe;
};

class DragTest : public ScoreWindowTest {
protected:
    void SetUp() override
    {
        ScoreWindowTest::SetUp();
        m_tool = CurrentTool();
        m_keys = GetModifierKeys();
        m_hit = GetHitState();
        CurrentTool().tool = kToolSelect;
    }
    void TearDown() override
    {
        CurrentTool() = m_tool;
        GetModifierKeys() = m_keys;
        GetHitState() = m_hit;
        ScriptedInput().Clear();
        ScoreWindowTest::TearDown();
    }
    // Systems of three measures, one a page, on `tracks` tracks, holding the given items in measure 0 of track 0.
    void OpenWith(const std::vector<fixture::Bytes>& items, int tracks = 1, int bars = 3)
    {
        auto source = std::make_unique<CScoreWindowDoc>();
        source->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        source->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 1);
        ASSERT_TRUE(source->GetScore()->BuildStructure(bars, tracks));
        source->LayoutAllPages(FALSE);
        fixture::AddTrackItems(*source->GetScore(), 0, 0, items);
        doc = Open(*source, 2, 100);
        ASSERT_NE(doc, nullptr);
        pane = doc->GetView()->GetPagePane(0);
        doc->SetCursorBar(0, FALSE);
        doc->SetCurrentPane();
        pane->UpdateWindow();
        staff = doc->GetScore()->GetLine(0)->GetStaffArray()->GetStaff(0);
        bar = doc->GetScore()->GetBar(0);
    }
    // The staff and measure again, after an undo exchanged the arrays they live in.
    void Refetch()
    {
        staff = doc->GetScore()->GetLine(0)->GetStaffArray()->GetStaff(0);
        bar = doc->GetScore()->GetBar(0);
    }
    CTrkBar* TrackBar(int b = 0) { return doc->GetScore()->GetTrackBar(0, b); }
    CBarItem* Item(int i) { return fixture::Records(*TrackBar())[static_cast<size_t>(i)]; }
    // A point on an item: the middle of its area.
    POINT On(CBarItem* item)
    {
        TrackBar()->SetContext();
        item->PrepareDraw();
        CRect r;
        item->GetRect(&r);
        return POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    }
    // Presses at from with the keys held, moves through path and releases at its last point, with a drag task
    // begun on the item as a press on the page pane begins it, driven by the pane's mouse loop; then the task goes
    // onto the history when undoable.
    void Drag(CBarItem* item, POINT from, const std::vector<POINT>& path, ModifierKeys keys = {})
    {
        probe = Probe {};
        Run(std::make_unique<ProbeDrag>(probe), item, from, path, keys);
    }
    void Run(std::unique_ptr<CDragTask> task, CBarItem* item, POINT from, const std::vector<POINT>& path,
             ModifierKeys keys = {}, int atBar = 0)
    {
        GetModifierKeys() = keys;
        CScoreCursor& cursor = doc->GetCursor();
        cursor.page = 0;
        cursor.line = 0;
        cursor.staff = 0;
        cursor.bar = static_cast<int16_t>(atBar);
        cursor.track = 0;
        task->Begin(doc, item, 4900);
        Track(std::move(task), from, path);
    }
    // The mouse loop for a task already begun, then the history as for Run.
    void Track(std::unique_ptr<CDragTask> task, POINT from, const std::vector<POINT>& path)
    {
        TrackOnPane(pane, *task, from, path);
        if (task->IsUndoable())
            doc->AddUndoTask(std::move(task));
    }
    int LiveCount(BYTE type)
    {
        int n = 0;
        for (CBarItem* item : fixture::Records(*TrackBar()))
            n += item->GetType() == type ? 1 : 0;
        return n;
    }

    Probe probe;
    CRecordingVesDoc* doc { nullptr };
    CPagePane* pane { nullptr };
    CStaff* staff { nullptr };
    CBar* bar { nullptr };

private:
    CurrentToolRecord m_tool;
    ModifierKeys m_keys;
    HitState m_hit;
};

} // namespace dragtest
