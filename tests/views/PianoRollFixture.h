#pragma once
// The piano roll's note pane in a frame beside its ruler, on a document the test makes: the fixture of the pane's
// tests and of those whose erasing runs the editor's document's command.

#include "tests/app/AppTestSupport.h"

#include <memory>

#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/NoteRecord.h"
#include "platform/app/CFrameWnd.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/win/Painting.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTaskHistory.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/TrackRecord.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"
#include "views/CPianoRollView.h"
#include "views/CTimeRulerView.h"
#include "views/PianoRollFonts.h"

namespace pianoroll {

using namespace apptest;

using fixture::Bytes;
using fixture::Note;
using fixture::NoteSpec;

constexpr COLORREF kTeal = RGB(0, 128, 128);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr BYTE kItemSelected = 0x01;

class PianoRoll : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
        InitPianoRollFonts();
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Roll", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 480)));
        view = new CPianoRollView;
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), frame, 0xE900,
                                 nullptr));
        view->SetRuler(&ruler);
        view->SetRowDivisor(2);
        // The time marker (drawn inverted) out of the way of the pixels read.
        view->SetTimeMarker(-1);
    }
    void TearDown() override
    {
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        SetMessageBoxResponder({});
        AppTest::TearDown();
    }
    // A document of `bars` 4/4 measures on two tracks, shown from the cursor's track 0.
    void MakeDocument(int bars = 4)
    {
        doc = CVesDoc::Make();
        ASSERT_TRUE(Score().BuildStructure(bars, 2));
        doc->LayoutAllPages(FALSE);
        view->SetOwner(doc.get());
        view->OnTrackChanged();
    }
    CScore& Score() { return *doc->GetScore(); }
    Bytes Saved() { return fixture::SaveToBytes(*doc); }
    COLORREF Pixel(int x, int y)
    {
        view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return GetWindowImagePixel(view->m_hWnd, x, y);
    }
    int Row() const { return (2 * PianoRollLineHeight()) / 2; }
    CBarItem* FirstNote(int track, int bar)
    {
        for (CBarItem* item : Score().GetTrackBar(track, bar)->LiveItems())
            if (item->IsNoteOrRaw())
                return item;
        return nullptr;
    }
    // One Undo step was added: undo gives back `before`, redo the state after, the score sound in both.
    void ExpectOneUndoStep(int stepsBefore, const Bytes& before)
    {
        const Bytes after = Saved();
        EXPECT_FALSE(after == before);
        ASSERT_EQ(doc->GetHistory().GetCount(), stepsBefore + 1);
        EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
        ASSERT_TRUE(doc->GetHistory().Undo());
        EXPECT_TRUE(Saved() == before) << "undo restores every byte";
        EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
        ASSERT_TRUE(doc->GetHistory().Redo());
        EXPECT_TRUE(Saved() == after) << "redo brings the edit back";
    }

    CFrameWnd* frame { nullptr };
    CPianoRollView* view { nullptr };
    CTimeRulerView ruler;
    std::unique_ptr<CVesDoc> doc;
};

} // namespace pianoroll
