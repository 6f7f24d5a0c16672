/*
 * Builds a live track list inside a main frame for a test, drives it with scripted mouse and
 * keyboard input, and reads back cell text, track names and recorded hints. SetUp makes the frame
 * and the window without a score, so a test calls MakeDocument before the helpers that touch
 * tracks or cells. Click, Hold, Type and Key script their input and then pump messages to have it
 * handled. The hooks installed in SetUp write into the fixture's own hints and pops, and TearDown
 * takes them out before the windows go.
 */
#pragma once
// The track list in a main frame on a score of named tracks, with the hints that reach the tool windows and the
// pop-ups behind a held press recorded: the fixture of the list's tests and of those that need the editor's
// document (the track commands, the keys and the settings commands its cells send).

#include "tests/app/AppTestSupport.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InstrMgr/CMenuBox.h"
#include "InstrMgr/MidiPickers.h"
#include "edit/CNumeric.h"
#include "platform/app/CMDIFrameWnd.h"
#include "platform/app/CWinApp.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"
#include "score/TrackRecord.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/ScoreBuilders.h"
#include "views/CTVLabels.h"
#include "views/CTVNumeric.h"
#include "views/CTrackView.h"
#include "views/CTrackWnd.h"

namespace tracklist {

using namespace apptest;

using V = CTrackView;

class TrackList : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
        CTrackView::ResetColumns();
        host = std::make_unique<MainFrameScope>();
        // A failed assertion leaves SetUp early and skips the test body, but GoogleTest still runs
        // TearDown, which therefore uses neither wnd nor view.
        ASSERT_TRUE(host->IsMade());
        wnd = new CTrackWnd;
        ASSERT_TRUE(wnd->CreateTrackList());
        view = wnd->GetView();
        ASSERT_NE(view, nullptr);
        // Wide enough for every column.
        wnd->MoveWindow(0, 0, 900, 400);
        // Hints for other tool windows are just recorded; one for the track window is also passed
        // on, so that the list follows the change.
        CVesDoc::SetToolWindowNotifier([this](int kind, int hint) {
            hints.push_back({ kind, hint });
            if (kind == CVesDoc::kTrackWindow)
                wnd->Refresh(hint);
        });
        // Takes the place of the pop-up menu. A negative pick acts as a cancelled menu and leaves
        // item untouched; another value comes back as the chosen item. Both cases add to pops.
        previousRunner = SetPickerMenuRunner([this](CMenuBox&, int, int, int16_t& item) {
            ++pops;
            if (pick < 0)
                return FALSE;
            item = static_cast<int16_t>(pick);
            return TRUE;
        });
    }
    void TearDown() override
    {
        EndActiveNumeric();
        SetPickerMenuRunner(previousRunner);
        CVesDoc::SetToolWindowNotifier({});
        // The frame goes before the document, because Show gave the track window a bare pointer to
        // doc. The hooks are out by now, as they capture this fixture.
        host.reset();
        doc.reset();
        SetDialogResponder({});
        SetMessageBoxResponder({});
        CTrackView::ResetColumns();
        AppTest::TearDown();
    }
    // A score of `tracks` tracks named A, B, C ..., shown in the window.
    void MakeDocument(int tracks, int bars = 3)
    {
        doc = CVesDoc::Make();
        ASSERT_TRUE(Score().BuildStructure(bars, static_cast<int16_t>(tracks)));
        doc->LayoutAllPages(FALSE);
        for (int t = 0; t < tracks; ++t) {
            // Names repeat after 26 tracks: track 25 is Z and track 26 is A again.
            const char name[2] = { static_cast<char>('A' + t % 26), 0 };
            Track(t)->SetName(name);
        }
        Show();
    }
    void Show()
    {
        wnd->SetDocument(doc.get());
        wnd->ShowWnd();
        view->RebuildRows();
        Pump();
    }
    CScore& Score() { return *doc->GetScore(); }
    CTrack* Track(int t) { return Score().GetTrack(t); }
    void SetVoices(int t, int count, bool expanded)
    {
        Track(t)->SetVoiceCount(count);
        Track(t)->SetStaffFlag(TrackRecord::kExpanded, expanded);
    }
    std::string Text(int row, int kind, bool* italic = nullptr)
    {
        char text[160];
        const bool slanted = view->GetCellText(row, kind, text, sizeof text);
        if (italic)
            *italic = slanted;
        return text;
    }
    std::string Names()
    {
        std::string names;
        for (int t = 0; t < Score().GetTrackCount(); ++t) {
            char name[40];
            Track(t)->GetName(name, sizeof name, true);
            names += name;
        }
        return names;
    }
    // The middle of a cell, in the view's client coordinates.
    POINT Cell(int row, int kind)
    {
        // The scroll position is taken off to get from content to client coordinates. A cell from
        // 100 to 160 with a scroll of 40 gives x = 130 - 40 = 90.
        const RECT cell = view->GetCellRect(row, CTrackView::FindColumn(kind));
        const CPoint scroll = view->GetScrollPosition();
        return POINT { (cell.left + cell.right) / 2 - scroll.x, (cell.top + cell.bottom) / 2 - scroll.y };
    }
    void Click(int row, int kind)
    {
        const POINT at = Cell(row, kind);
        ScriptedInput().Wait(1000).Click(view->m_hWnd, at.x, at.y);
        Pump();
    }
    // A press still held when the grid looks after 8 ticks.
    void Hold(int row, int kind)
    {
        const POINT at = Cell(row, kind);
        ScriptedInput().Wait(1000).MoveTo(view->m_hWnd, at.x, at.y).Press().MoveTo(view->m_hWnd, at.x, at.y + 1);
        ScriptedInput().MoveTo(view->m_hWnd, at.x, at.y).Release();
        ClockTender tender;
        Pump();
    }
    void ClickForEditor(int row, int kind)
    {
        // The tender must exist before Click, which pumps the messages itself.
        ClockTender tender;
        Click(row, kind);
    }
    void Type(const char* text)
    {
        ScriptedInput().Type(text);
        Pump();
    }
    void Key(int vk)
    {
        ScriptedInput().Key(vk);
        Pump();
    }
    // Null when no numeric editor is active or the active one is of another class.
    CTVNumeric* Editor() { return dynamic_cast<CTVNumeric*>(g_activeNumeric); }
    int Hints(int kind, int hint)
    {
        return static_cast<int>(
            std::count_if(hints.begin(), hints.end(), [&](auto h) { return h.first == kind && h.second == hint; }));
    }

    std::unique_ptr<MainFrameScope> host;
    CTrackWnd* wnd { nullptr };
    CTrackView* view { nullptr };
    std::unique_ptr<CVesDoc> doc;
    std::vector<std::pair<int, int>> hints;
    PickerMenuRunner previousRunner;
    int pick { -1 };
    int pops { 0 };
};

} // namespace tracklist
