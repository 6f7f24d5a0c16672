#pragma once
// The Graphic window as its controller makes it inside a main frame, for the tests of its panes and tools: made
// shown before each test, destroyed after it together with the document the test gave it.

#include "tests/app/AppTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/app/CMDIFrameWnd.h"
#include "platform/commdlg/MessageBox.h"
#include "score/CVesDoc.h"
#include "tests/support/ScoreBuilders.h"
#include "views/CGraphicWindow.h"
#include "views/CPianoRollLabelView.h"
#include "views/CPianoRollView.h"
#include "views/CPianoRollViewFrame.h"
#include "views/CTimeRulerView.h"

class GraphicWindowHost : public apptest::AppTest {
protected:
    // The main frame's rectangle.
    virtual CRect MainRect() const { return CRect(0, 0, 1000, 760); }
    void SetUp() override
    {
        AppTest::SetUp();
        SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->Create(nullptr, "Brevano", WS_OVERLAPPEDWINDOW | WS_VISIBLE, MainRect()));
        ASSERT_TRUE(window.Create(main));
        frame = window.GetFrame();
        ASSERT_NE(frame, nullptr);
        notes = frame->GetNoteView();
        keys = frame->GetLabelView();
        ruler = frame->GetTimeRuler();
        ASSERT_NE(notes, nullptr);
        ASSERT_NE(keys, nullptr);
        ASSERT_NE(ruler, nullptr);
        window.Show();
        wintest::PumpPending();
    }
    void TearDown() override
    {
        window.Destroy();
        if (IsWindow(main->m_hWnd))
            main->DestroyWindow();
        doc.reset();
        SetMessageBoxResponder({});
        AppTest::TearDown();
    }

    // The document's saved bytes, and its undo steps.
    std::vector<BYTE> File() { return fixture::SaveToBytes(*doc); }
    int Steps() { return doc->GetHistory().GetCount(); }
    // The edit just made is one step: Undo gives back the file from before, Redo the one after.
    void ExpectOneUndoStep(const std::vector<BYTE>& before, int stepsBefore, const std::string& name)
    {
        const std::vector<BYTE> after = File();
        EXPECT_EQ(Steps(), stepsBefore + 1) << name;
        ASSERT_TRUE(doc->GetHistory().Undo()) << name;
        EXPECT_TRUE(File() == before) << name << ": Undo";
        ASSERT_TRUE(doc->GetHistory().Redo()) << name;
        EXPECT_TRUE(File() == after) << name << ": Redo";
    }

    CMDIFrameWnd* main { nullptr };
    CGraphicWindow window;
    CPianoRollViewFrame* frame { nullptr };
    CPianoRollView* notes { nullptr };
    CPianoRollLabelView* keys { nullptr };
    CTimeRulerView* ruler { nullptr };
    std::unique_ptr<CVesDoc> doc;
};
