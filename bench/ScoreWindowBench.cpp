// How fast a score window shows a large score: a dense score of 500 measures on 8 tracks (notes, chords, beams,
// ties and marks in every measure) opened from its file, laid out, and its first page drawn into the page pane's
// image at 100 %; then the view scrolled down by one window with the repaint that follows; then a note entered with
// the notes tool on the first page, with the measure laid out again and the page repainted. The targets are one
// opening under 50 ms, and one scroll and one note entry each inside a frame (16 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/CPagePane.h"
#include "app/CVesView.h"
#include "app/CVesWnd.h"
#include "bench/BenchMain.h"
#include "document/CScoreWindowDoc.h"
#include "draw/AppFontTable.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "foundation/CurrentTool.h"
#include "foundation/ProgramResources.h"
#include "items/BeamRecord.h"
#include "platform/app/CDocTemplate.h"
#include "platform/app/CMDIFrameWnd.h"
#include "platform/app/CWinApp.h"
#include "platform/app/PlatformInfo.h"
#include "platform/kernel/Kernel.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ScriptedInput.h"
#include "platform/win/WinMessages.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

namespace {

constexpr int kMeasures = 500;
constexpr int kTracks = 8;

// A beam of one primary segment joining the eighths at two positions of its own measure.
fixture::Bytes EighthsBeam(int16_t time, uint16_t from, uint16_t to)
{
    fixture::Bytes beam =
        fixture::Item({ .type = kBeamItem, .time = time, .pos = from, .storedSize = BeamRecord::kStoredSize });
    StoreU8(beam.data() + BeamRecord::kSegmentCount, 1);
    BYTE* primary = beam.data() + BeamRecord::kSegments;
    StoreU16(primary + BeamSegment::kStartPos, from);
    StoreU16(primary + BeamSegment::kEndPos, to);
    return beam;
}

// Every track measure: a chord with a mark, two beamed eighths, a tied quarter and a rest.
std::vector<fixture::Bytes> DenseMeasure()
{
    using fixture::Note;
    return {
        Note({ .time = 0,
               .pos = 0,
               .value = 3,
               .heads = { { .key = 60 }, { .line = 2, .key = 64 }, { .line = 4, .key = 67 } },
               .marks = { fixture::MarkSpec {} } }),
        Note({ .time = 480, .pos = 256, .value = 4, .beamed = true, .heads = { { .line = 1, .key = 62 } } }),
        Note({ .time = 720, .pos = 384, .value = 4, .beamed = true, .heads = { { .line = 3, .key = 65 } } }),
        EighthsBeam(480, 256, 384),
        Note({ .time = 960, .pos = 512, .value = 3, .heads = { { .line = 2, .key = 64, .tieBits = 1 } } }),
        fixture::Span({ .type = kTieItem, .pos = 512, .startLine = 2, .endLine = 2, .endPos = 768, .pairId = 64 }),
        Note({ .time = 1440, .pos = 768, .value = 3, .heads = { { .line = 2, .key = 64 } } }),
        Note({ .type = kRestItem, .time = 1920, .pos = 900, .value = 3 }),
    };
}

std::string DenseScoreFile()
{
    static std::string path;
    if (!path.empty())
        return path;
    CScoreWindowDoc doc;
    doc.GetEngraving().Set(EngravingRecord::kBarsPerSystem, 4);
    doc.GetEngraving().Set(EngravingRecord::kSystemsPerPage, 1);
    doc.GetScore()->BuildStructure(kMeasures, kTracks);
    const std::vector<fixture::Bytes> measure = DenseMeasure();
    for (int t = 0; t < kTracks; ++t)
        for (int b = 0; b < kMeasures; ++b)
            fixture::AddTrackItems(*doc.GetScore(), t, b, measure);
    doc.GetScore()->RecalcLayout();
    doc.LayoutAllPages(FALSE);
    const fixture::Bytes bytes = fixture::SaveToBytes(doc);
    path = (std::filesystem::temp_directory_path() / "brevano-dense-score.brv").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

class CBenchApp : public CWinApp {
public:
    CBenchApp() : CWinApp("Brevano Bench") {}
    CMultiDocTemplate* docTemplate { nullptr };
    BOOL InitInstance() override
    {
        docTemplate =
            new CMultiDocTemplate(293, RUNTIME_CLASS(CVesDoc), RUNTIME_CLASS(CVesWnd), RUNTIME_CLASS(CVesView));
        AddDocTemplate(docTemplate);
        auto* frame = new CMDIFrameWnd;
        if (!frame->LoadFrame(128)) {
            delete frame;
            return FALSE;
        }
        m_pMainWnd = frame;
        frame->MoveWindow(0, 0, 1000, 800);
        frame->ShowWindow(SW_SHOW);
        return TRUE;
    }
};

// The window system, the program's resources and fonts, and an artist as the drawing surface, once.
CBenchApp& App()
{
    static std::unique_ptr<CBenchApp> app;
    static CArtist artist;
    if (!app) {
        static int argc = 1;
        static char name[] = "brevano_bench";
        static char* argv[] = { name, nullptr };
        StartPlatformGui(argc, argv);
        InstallProgramResources();
        CreateAppFontTable();
        CollectAppFonts();
        InitDrawDefaults();
        Current().artist = &artist;
        RegisterMenuResource(128, "POPUP &File\n    57600 &New\n");
        RegisterMenuResource(293, "POPUP &File\n    57600 &New\n");
        app = std::make_unique<CBenchApp>();
        app->InitInstance();
        // The windows go, and the window system stops, before the program's statics are destroyed.
        AddBenchCleanup([] {
            if (app->m_pMainWnd != nullptr)
                app->m_pMainWnd->DestroyWindow();
            app.reset();
            Current().artist = nullptr;
            StopPlatformGui();
        });
    }
    return *app;
}

void PumpAll()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Opening: the file read, the score laid out, the window and its tiles made and the first page drawn.
void OpenDenseScore(benchmark::State& state)
{
    CBenchApp& app = App();
    const std::string path = DenseScoreFile();
    for (auto _ : state) {
        auto* doc = static_cast<CVesDoc*>(app.docTemplate->OpenDocumentFile(path.c_str()));
        if (doc == nullptr) {
            state.SkipWithError("the score did not open");
            break;
        }
        doc->GetView()->GetPagePane(0)->UpdateWindow();
        state.PauseTiming();
        doc->OnCloseDocument();
        PumpAll();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenDenseScore)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dense score opened in a score window of 900 by 700 with everything it shows drawn; null (the benchmark
// skipped) when it does not open.
CVesDoc* OpenInWindow(benchmark::State& state)
{
    auto* doc = static_cast<CVesDoc*>(App().docTemplate->OpenDocumentFile(DenseScoreFile().c_str()));
    if (doc == nullptr) {
        state.SkipWithError("the score did not open");
        return nullptr;
    }
    doc->GetFrame()->MoveWindow(0, 0, 900, 700);
    PumpAll();
    return doc;
}

// One window down with the repaint of what it shows.
void ScrollOneScreen(benchmark::State& state)
{
    CVesDoc* doc = OpenInWindow(state);
    if (doc == nullptr)
        return;
    CVesView* view = doc->GetView();
    for (auto _ : state) {
        if (view->GetScrollPosition().y >= view->GetScrollLimit(SB_VERT)) {
            state.PauseTiming();
            view->ScrollToPosition(POINT { 0, 0 });
            PumpAll();
            state.ResumeTiming();
        }
        view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
        PumpAll();
    }
    doc->OnCloseDocument();
    PumpAll();
}
BENCHMARK(ScrollOneScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// A click of the notes tool on the first page (the second measure's first staff, on the middle line between the
// chord and the beamed eighths): the note entered, its measure laid out again and the page repainted. Undo takes it
// back outside the timing, so every click enters the same note into the same measure.
void EnterNote(benchmark::State& state)
{
    CVesDoc* doc = OpenInWindow(state);
    if (doc == nullptr)
        return;
    const CurrentToolRecord tool = CurrentTool();
    CurrentTool() = CurrentToolRecord {};
    CurrentTool().tool = kToolNotes;
    CurrentTool().entryMode = kToolNotes;
    CScore& score = *doc->GetScore();
    constexpr int kBar = 1;
    score.GetTrackBar(0, kBar)->SetContext();
    const CBar* bar = score.GetBar(kBar);
    const POINT at { bar->PosToX(128), bar->GetLine()->GetStaff(0)->StaffPosToY(0) };
    HWND pane = doc->GetView()->GetPagePane(0)->m_hWnd;
    for (auto _ : state) {
        ScriptedInput().Click(pane, at.x, at.y);
        ScriptedInput().Run();
        state.PauseTiming();
        if (doc->GetUndoTask() == nullptr) {
            state.SkipWithError("the click entered no note");
            break;
        }
        doc->UndoTask();
        PumpAll();
        state.ResumeTiming();
    }
    CurrentTool() = tool;
    doc->OnCloseDocument();
    PumpAll();
}
BENCHMARK(EnterNote)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
