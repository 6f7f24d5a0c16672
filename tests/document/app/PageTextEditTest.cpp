// Typing texts in place on a real score window through the program's own tool factory: a click with the Text tool
// opens the editor, and ending the edit (a click elsewhere, the pane ending it) keeps the text in the score as one
// undo step; an existing text edited in place is replaced, not kept twice.
#include <gtest/gtest.h>

#include "app/CPagePane.h"
#include "app/CToolFactory.h"
#include "app/CVesView.h"
#include "edit/CTextEdit.h"
#include "foundation/CurrentTool.h"
#include "items/CText.h"
#include "platform/commdlg/MessageBox.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "tests/app/ScoreWindowSupport.h"

using namespace scorewin;

namespace {

class PageTextEdit : public ScoreWindowTest {
protected:
    void SetUp() override
    {
        ScoreWindowTest::SetUp();
        m_tool = CurrentTool();
        SetToolFactory(nullptr);
        auto source = PagesDocument(1, 1);
        doc = Open(*source, 2, 100);
        ASSERT_NE(doc, nullptr);
        pane = doc->GetView()->GetPagePane(0);
        doc->SetCursorBar(0, FALSE);
        doc->SetCurrentPane();
        pane->UpdateWindow();
        CTrkBar* trkBar = TrackBar();
        trkBar->SetContext();
        CBar* bar = doc->GetScore()->GetBar(0);
        CStaff* staff = bar->GetLine()->GetStaff(0);
        // Above the staff, a third into the measure: a click there hits nothing.
        typeAt = POINT { bar->PosToX(300), staff->GetReferenceY() - 60 };
        RECT client;
        pane->GetClientRect(&client);
        elsewhere = POINT { 4, client.bottom - 4 };
    }
    void TearDown() override
    {
        CurrentTool() = m_tool;
        ScoreWindowTest::TearDown();
    }
    CTrkBar* TrackBar() { return doc->GetScore()->GetTrackBar(0, 0); }
    void ClickAt(POINT p)
    {
        pane->OnMouseOver(p.x, p.y, 0);
        pane->OnClick(p.x, p.y, 0);
    }
    CTextEdit* Editor() { return dynamic_cast<CTextEdit*>(doc->GetTextEditor()); }
    // The texts of the track measure, live ones; and how many records are there at all (removed ones too).
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (CBarItem* item : TrackBar()->LiveItems())
            if (item->GetType() == kTextItem)
                texts.emplace_back(reinterpret_cast<const char*>(static_cast<CText*>(item)->GetText()));
        return texts;
    }
    bool HoldsRemovedRecords()
    {
        CBarItem* removed = TrackBar()->NextRemovedRecord(TrackBar()->GetItemBuffer());
        return removed != nullptr && !removed->IsEndRecord();
    }
    // A text typed at typeAt with the Text tool, ended as `end` ends it.
    enum class Ending { kClickElsewhere, kPaneEndsIt };
    void TypeText(const char* text, Ending end)
    {
        CurrentTool().tool = kToolText;
        CurrentTool().paletteCell = 0;
        ClickAt(typeAt);
        ASSERT_TRUE(pane->HasTextTask());
        ASSERT_NE(Editor(), nullptr);
        Editor()->SetText(text);
        if (end == Ending::kClickElsewhere)
            ClickAt(elsewhere);
        else
            pane->EndTextEdit();
    }

    CRecordingVesDoc* doc { nullptr };
    CPagePane* pane { nullptr };
    POINT typeAt {};
    POINT elsewhere {};

private:
    CurrentToolRecord m_tool;
};

TEST_F(PageTextEdit, EndingTheEditKeepsTheTextAsOneUndoStep)
{
    for (Ending end : { Ending::kClickElsewhere, Ending::kPaneEndsIt }) {
        SCOPED_TRACE(end == Ending::kClickElsewhere ? "a click elsewhere" : "the pane ends it");
        ASSERT_EQ(doc->GetUndoTask(), nullptr);
        TypeText("Hello", end);
        EXPECT_FALSE(pane->HasTextTask());
        EXPECT_EQ(Editor(), nullptr);
        EXPECT_EQ(Texts(), std::vector<std::string> { "Hello" });
        ASSERT_NE(doc->GetUndoTask(), nullptr);
        EXPECT_EQ(doc->GetUndoTask()->GetCommandID(), 913u);
        doc->UndoTask();
        EXPECT_EQ(Texts(), std::vector<std::string> {});
        EXPECT_EQ(doc->GetUndoTask(), nullptr) << "one step";
        doc->RedoTask();
        EXPECT_EQ(Texts(), std::vector<std::string> { "Hello" });
        doc->UndoTask();
        doc->GetHistory().Clear();
    }
}

TEST_F(PageTextEdit, ANewTextLeftEmptyIsNoStep)
{
    TypeText("", Ending::kPaneEndsIt);
    EXPECT_EQ(Texts(), std::vector<std::string> {});
    EXPECT_EQ(doc->GetUndoTask(), nullptr);
}

TEST_F(PageTextEdit, AnExistingTextEditedInPlaceIsReplaced)
{
    TypeText("Hello", Ending::kPaneEndsIt);
    ASSERT_EQ(Texts().size(), 1u);
    CBarItem* typed = nullptr;
    for (CBarItem* item : TrackBar()->LiveItems())
        typed = item->GetType() == kTextItem ? item : typed;
    ASSERT_NE(typed, nullptr);
    pane->BeginTextEdit(static_cast<CText*>(typed), typeAt);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->GetText(), "Hello");
    Editor()->SetText("Hello again");
    pane->EndTextEdit();
    EXPECT_EQ(Texts(), std::vector<std::string> { "Hello again" });
    EXPECT_FALSE(HoldsRemovedRecords()) << "the old text is gone from the measure, so no file holds it";
    doc->UndoTask();
    EXPECT_EQ(Texts(), std::vector<std::string> { "Hello" });
}

// Closing the score while a text is typed: the text is in the score before the program asks about saving, so the
// question comes and the saved file would hold it.
TEST_F(PageTextEdit, TheSaveQuestionSeesTheTextBeingTyped)
{
    CurrentTool().tool = kToolText;
    ClickAt(typeAt);
    ASSERT_NE(Editor(), nullptr);
    Editor()->SetText("Coda");
    int asked = 0;
    const MessageBoxResponder previous = SetMessageBoxResponder([&](const MessageBoxRequest&) {
        ++asked;
        return IDNO;
    });
    EXPECT_TRUE(doc->SaveModified());
    SetMessageBoxResponder(previous);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(pane->HasTextTask());
    EXPECT_EQ(Texts(), std::vector<std::string> { "Coda" });
}

// A click below the last system: the text belongs to the nearest staff's measure, however far below it stands,
// and shows where it was typed as soon as its edit ends (the repaint is of the text's place only).
TEST_F(PageTextEdit, ATextTypedFarBelowTheLastSystemShowsWhereItWasTyped)
{
    CBar* bar = doc->GetScore()->GetBar(0);
    CStaff* staff = bar->GetLine()->GetStaff(0);
    typeAt = POINT { bar->PosToX(300), staff->GetReferenceY() + 40 * std::max<int>(staff->GetSpace(), 1) };
    RECT client;
    pane->GetClientRect(&client);
    ASSERT_LT(typeAt.y + 40, client.bottom);
    TypeText("Low", Ending::kPaneEndsIt);
    ASSERT_EQ(Texts(), std::vector<std::string> { "Low" });
    pane->UpdateWindow();
    const RECT box { typeAt.x, typeAt.y, typeAt.x + 40, typeAt.y + 24 };
    int ink = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            ink += PixelOf(pane, x, y) != RGB(255, 255, 255);
    EXPECT_GT(ink, 20) << "the text is drawn where it was typed";
}

} // namespace
