#pragma once
// Score windows as the program opens them: a main frame with the score document template (the document, the
// score window and the score view), documents opened from files the test builders write, and helpers that read
// the view's tiles and a window's pixels.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/CPagePane.h"
#include "app/CVesView.h"
#include "app/CVesWnd.h"
#include "document/CScoreWindowDoc.h"
#include "edit/CDragTask.h"
#include "foundation/ModifierKeys.h"
#include "platform/app/CDocTemplate.h"
#include "platform/app/CMDIFrameWnd.h"
#include "platform/app/CPaintDC.h"
#include "platform/app/CWinApp.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ScriptedInput.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/RecordingVesDoc.h"
#include "tests/support/ScoreBuilders.h"

namespace scorewin {

class CTestScoreApp : public CWinApp {
public:
    CTestScoreApp() : CWinApp("Brevano Score Test") {}
    CMultiDocTemplate* docTemplate { nullptr };

    BOOL InitInstance() override
    {
        docTemplate = new CMultiDocTemplate(293, RUNTIME_CLASS(CRecordingVesDoc), RUNTIME_CLASS(CVesWnd),
                                            RUNTIME_CLASS(CVesView));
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

// Every pixel of a window's image, row by row: what two moments of a window are compared by.
inline std::vector<COLORREF> Snapshot(CWnd* wnd)
{
    RECT r;
    wnd->GetClientRect(&r);
    CClientDC dc(wnd);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x)
            pixels.push_back(dc.GetPixel(x, y));
    return pixels;
}

// A document of `pages` pages of one system of one measure each.
inline std::unique_ptr<CVesDoc> PagesDocument(int pages, int tracks = 1)
{
    auto doc = std::make_unique<CScoreWindowDoc>();
    doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 1);
    doc->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 1);
    if (pages > 0)
        doc->GetScore()->BuildStructure(pages, tracks);
    return doc;
}

class ScoreWindowTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        RegisterMenuResource(128, "POPUP &File\n    57600 &New\n");
        RegisterMenuResource(293, "POPUP &File\n    57600 &New\n");
        app = std::make_unique<CTestScoreApp>();
        ASSERT_TRUE(app->InitInstance());
        main = static_cast<CMDIFrameWnd*>(app->m_pMainWnd);
    }
    void TearDown() override
    {
        if (app->m_pMainWnd != nullptr)
            app->m_pMainWnd->DestroyWindow();
        app.reset();
        for (const std::string& path : m_files)
            std::remove(path.c_str());
        AppTest::TearDown();
    }

    // Writes the document to a file and opens it as the program does; the opened document. The paper (points,
    // 0 keeps the default) is then given to it as a page set-up does, since the paper comes from the printer.
    CRecordingVesDoc* Open(CVesDoc& source, int arrangement = 2, int zoom = 100, int paperWidth = 0,
                           int paperHeight = 0)
    {
        // Named after the test: test programs run side by side share the temporary folder.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string path = ::testing::TempDir() + "score-window-" + test->test_suite_name() + "-" + test->name() +
                                 "-" + std::to_string(m_files.size()) + ".brv";
        // Opened small when its paper follows, so that no tile is made at a size it will not keep.
        if (paperWidth > 0)
            source.SetZoom(10);
        const fixture::Bytes bytes = fixture::SaveToBytes(source);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        m_files.push_back(path);
        auto* doc = static_cast<CRecordingVesDoc*>(app->docTemplate->OpenDocumentFile(path.c_str()));
        if (doc == nullptr)
            return nullptr;
        // A window of a size the tests can count on.
        doc->GetFrame()->MoveWindow(0, 0, 900, 700);
        doc->GetFrame()->RecalcLayout();
        if (paperWidth > 0) {
            doc->GetPaper().SetSize(paperWidth * 20, paperHeight * 20);
            doc->UpdatePageRects(TRUE, TRUE);
        }
        if (doc->GetArrangement() != arrangement)
            doc->DoCommand(static_cast<UINT>(38004 + arrangement));
        if (doc->GetZoom() != zoom)
            doc->SetZoom(static_cast<int16_t>(zoom), TRUE);
        apptest::Pump();
        return doc;
    }
    static CVesWnd* FrameOf(CVesDoc* doc) { return doc->GetFrame(); }
    // Sizes the score window so that its view's client area is about w x h.
    static void SizeView(CVesDoc* doc, int w, int h)
    {
        doc->GetFrame()->MoveWindow(0, 0, w + 60, h + 80);
        doc->GetFrame()->RecalcLayout();
        apptest::Pump();
    }
    // The pane's place in the view's client coordinates.
    static RECT PaneRect(CVesView* view, CPagePane* pane)
    {
        RECT r;
        pane->GetWindowRect(&r);
        view->ScreenToClient(&r);
        return r;
    }
    static COLORREF PixelOf(CWnd* wnd, int x, int y)
    {
        CClientDC dc(wnd);
        return dc.GetPixel(x, y);
    }

    std::unique_ptr<CTestScoreApp> app;
    CMDIFrameWnd* main { nullptr };
    std::vector<std::string> m_files;
};

// Presses at from, moves through path and releases at its last point, with a task already begun run by the pane's
// own mouse loop as a press on the pane runs it; then the held keys are let go and the views brought up to date.
inline void TrackOnPane(CPagePane* pane, CDragTask& task, POINT from, const std::vector<POINT>& path)
{
    ScriptedInput().MoveTo(pane->m_hWnd, from.x, from.y).Press();
    ScriptedInput().RunStep();
    ScriptedInput().RunStep();
    for (const POINT& p : path) {
        ScriptedInput().MoveTo(pane->m_hWnd, p.x, p.y);
    }
    ScriptedInput().Release();
    RECT clip;
    pane->GetLocalRect(&clip);
    pane->TrackMouseTask(task, from, clip);
    // The press started this task here: the pane's own click handling stays out of it.
    MSG msg;
    while (PeekMessage(&msg, pane->m_hWnd, WM_LBUTTONDOWN, WM_LBUTTONUP, PM_REMOVE)) {
    }
    wintest::PumpPending();
    GetModifierKeys() = ModifierKeys {};
    task.UpdateViews();
}

} // namespace scorewin
