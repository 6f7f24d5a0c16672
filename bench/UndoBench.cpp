// How long an edit takes on a dense score as the user sees it: a note entered in a measure of a middle system with
// the system laid out again and the recorded areas repainted, then Undo, then Redo, each with its repaint. The
// score is 500 measures of four tracks with four notes in every track measure. Each should stay within one frame
// (16 ms).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/DenseScore.h"
#include "document/CScoreWindowDoc.h"
#include "draw/AppFontTable.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawSettings.h"
#include "foundation/CValueScope.h"
#include "items/CRawNote.h"
#include "platform/app/PlatformInfo.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreTask.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemTypes.h"
#include "score/RepaintTarget.h"
#include "score/ScorePages.h"

namespace {

constexpr int kBars = 500;
constexpr int kQuarter = 480;

// Repaints an area by drawing the page's systems that meet it into a page-sized image, as a page pane does.
class ImageRepaint : public CRepaintTarget {
public:
    explicit ImageRepaint(CVesDoc& doc) : m_doc(doc)
    {
        RECT page;
        doc.GetScore()->GetPage(0)->GetPageRect(page);
        m_origin = page;
        m_bitmap = CreateImageBitmap(page.right - page.left, page.bottom - page.top);
        m_dc.Attach(CreateImageDC(m_bitmap));
    }
    ~ImageRepaint()
    {
        m_dc.DeleteDC();
        DeleteObject(m_bitmap);
    }
    ImageRepaint(const ImageRepaint&) = delete;
    ImageRepaint& operator=(const ImageRepaint&) = delete;

    void RepaintPageRect(const RECT& rect, int page) override
    {
        CContextScope context;
        CArtist artist;
        CValueScope<CArtist*> current(Current().artist, &artist);
        CDrawDCScope dc(&m_dc);
        artist.SetOrigin(m_origin.left, m_origin.top);
        DrawScorePage(m_doc, page, rect);
        ++repaints;
    }
    int repaints { 0 };

private:
    CVesDoc& m_doc;
    RECT m_origin {};
    HBITMAP m_bitmap { nullptr };
    CDC m_dc;
};

std::unique_ptr<CVesDoc> DenseDocument()
{
    static bool gui = [] {
        static int argc = 1;
        static char name[] = "brevano_bench";
        static char* argv[] = { name, nullptr };
        StartPlatformGui(argc, argv);
        CreateAppFontTable();
        CollectAppFonts();
        InitDrawDefaults();
        return true;
    }();
    (void)gui;
    auto doc = std::make_unique<CScoreWindowDoc>();
    doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 4);
    doc->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 2);
    CScore& score = *doc->GetScore();
    BuildDenseScore(score, kBars);
    Current() = CurrentContext {};
    Current().doc = doc.get();
    Current().score = &score;
    for (int p = 0; p < score.GetPageCount(); ++p) {
        score.GetPage(p)->CalcStaffGaps(false);
    }
    LayOutForZoom(*doc, 100);
    return doc;
}

// An entered note as a task: the track measure and its system saved, the note added, the system laid out again
// and its area recorded, repainted, and kept on the history.
void EnterNote(CVesDoc& doc, int track, int bar)
{
    CScore& score = *doc.GetScore();
    auto task = std::make_unique<CScoreTask>();
    task->Init(&doc, 1000);
    task->BackupRegion(track, bar, track, bar);
    CTrkBar* trkBar = score.GetTrackBar(track, bar);
    trkBar->SetContext();
    auto* note = static_cast<CRawNote*>(trkBar->AddNewItem(kNoteItem, kQuarter / 2));
    note = trkBar->AddHeads(note, 1, nullptr);
    note->SetValueCode(4);
    note->SetPos(256);
    note->SetPartLine(0, 3);
    CBar* measure = score.GetBar(bar);
    CLine* line = measure->GetLine();
    line->LayoutBars();
    RECT area;
    line->GetLineRect(area);
    task->AddPageRect(area, line->GetPageIndex());
    task->UpdateViews();
    doc.AddUndoTask(std::move(task));
}

struct Setup {
    std::unique_ptr<CVesDoc> doc = DenseDocument();
    std::unique_ptr<ImageRepaint> target = std::make_unique<ImageRepaint>(*doc);
    int bar = 0;
    Setup()
    {
        doc->SetRepaintTarget(target.get());
        // A measure of the system in the middle of the score.
        const CScore& score = *doc->GetScore();
        bar = score.GetLine(score.GetLineCount() / 2)->GetFirstBar() + 1;
    }
    ~Setup() { doc->SetRepaintTarget(nullptr); }
};

void NoteEntry(benchmark::State& state)
{
    Setup s;
    for (auto _ : state) {
        EnterNote(*s.doc, 1, s.bar);
        state.PauseTiming();
        s.doc->UndoTask();
        s.doc->ClearUndoList();
        state.ResumeTiming();
    }
    state.counters["repaints"] = s.target->repaints;
}
BENCHMARK(NoteEntry)->Unit(benchmark::kMillisecond);

void UndoNoteEntry(benchmark::State& state)
{
    Setup s;
    for (auto _ : state) {
        state.PauseTiming();
        EnterNote(*s.doc, 1, s.bar);
        state.ResumeTiming();
        s.doc->UndoTask();
        state.PauseTiming();
        s.doc->ClearUndoList();
        state.ResumeTiming();
    }
}
BENCHMARK(UndoNoteEntry)->Unit(benchmark::kMillisecond);

void RedoNoteEntry(benchmark::State& state)
{
    Setup s;
    for (auto _ : state) {
        state.PauseTiming();
        EnterNote(*s.doc, 1, s.bar);
        s.doc->UndoTask();
        state.ResumeTiming();
        s.doc->RedoTask();
        state.PauseTiming();
        s.doc->UndoTask();
        s.doc->ClearUndoList();
        state.ResumeTiming();
    }
}
BENCHMARK(RedoNoteEntry)->Unit(benchmark::kMillisecond);

} // namespace
