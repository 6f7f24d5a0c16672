#pragma once
// The chord palette in a main frame on a library of its own making, with the hints that reach it recorded: the
// fixture of the palette's tests and of those that need the editor's document (the hints its commands send).

#include "tests/app/AppTestSupport.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "InstrMgr/CChordLib.h"
#include "InstrMgr/CLibrary.h"
#include "edit/CChordTool.h"
#include "foundation/CurrentTool.h"
#include "items/CSuffix.h"
#include "platform/win/ScriptedInput.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/TransportState.h"
#include "views/CChordView.h"
#include "views/CChordWnd.h"
#include "views/CTonePane.h"

namespace chordpalette {

using namespace apptest;

// A library of the built-in triad and `more` chords of their own (a root-offset entry after the second, which the
// grid leaves out).
inline std::unique_ptr<CChordLib> MakeLibrary(int more)
{
    static const std::vector<std::vector<int>> kTones { { 0, 3, 7 },     { 0, 4, 8 },     { 0, 3, 6 },
                                                        { 0, 4, 7, 10 }, { 0, 4, 7, 11 }, { 0, 3, 7, 10 },
                                                        { 0, 5, 7 },     { 0, 2, 7 },     { 0, 4, 7, 9 },
                                                        { 0, 3, 6, 9 },  { 0, 3, 6, 10 }, { 0, 4, 7, 14 } };
    auto library = std::make_unique<CChordLib>();
    auto add = [&](const std::vector<int>& tones, int root) {
        alignas(8) BYTE memory[ItemRecord::kObjectWord + SuffixRecord::kStoredSize] {};
        auto* suffix = new (memory) CSuffix;
        suffix->SetChord(root, static_cast<int>(tones.size()), tones.data());
        library->AddEntry(suffix);
    };
    for (int i = 0; i < more && i < static_cast<int>(kTones.size()); ++i) {
        add(kTones[static_cast<size_t>(i)], 0);
        if (i == 1)
            add({ 0, 3, 8 }, 3);
    }
    return library;
}

class ChordPalette : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        GetPreferences().SetDefaults();
        SetTransportState(kTransportStopped);
        savedChoice = CurrentChordChoice();
        savedTool = CurrentTool();
        UseLibrary(MakeLibrary(9));
        host = std::make_unique<MainFrameScope>();
        ASSERT_TRUE(host->IsMade());
        wnd = new CChordWnd;
        ASSERT_TRUE(wnd->CreatePalette());
        view = wnd->GetView();
        ASSERT_NE(view, nullptr);
        CVesDoc::SetToolWindowNotifier([this](int kind, int hint) {
            hints.push_back({ kind, hint });
            if (kind == CVesDoc::kChordWindow)
                wnd->Refresh(hint);
        });
        wnd->ShowWnd();
        Pump();
    }
    void TearDown() override
    {
        CVesDoc::SetToolWindowNotifier({});
        host.reset();
        doc.reset();
        SetLibrary(LibraryKind::kChord, nullptr);
        library.reset();
        SetTransportState(kTransportStopped);
        GetPreferences().SetDefaults();
        CurrentChordChoice() = savedChoice;
        CurrentTool() = savedTool;
        AppTest::TearDown();
    }
    void UseLibrary(std::unique_ptr<CChordLib> next)
    {
        SetLibrary(LibraryKind::kChord, next.get());
        library = std::move(next);
    }
    // The window's width made so that the grid's client area is `width` pixels wide (before any snapping).
    void SizeGridTo(int width)
    {
        RECT frame {}, client {};
        wnd->GetWindowRect(&frame);
        view->GetClientRect(&client);
        const int border = (frame.right - frame.left) - (client.right - client.left);
        wnd->MoveWindow(0, 0, width + border, frame.bottom - frame.top);
        Pump();
    }
    int GridWidth()
    {
        RECT client {};
        view->GetClientRect(&client);
        return client.right - client.left;
    }
    void Type(const char* keys)
    {
        view->SetFocus();
        ScriptedInput().Type(keys);
        Pump();
    }
    void Key(int vk)
    {
        view->SetFocus();
        ScriptedInput().Key(vk);
        Pump();
    }
    // The middle of a grid cell, in the view's client coordinates.
    POINT CellMiddle(int index)
    {
        const RECT cell = view->GetCellRect(index);
        const CPoint scroll = view->GetScrollPosition();
        return POINT { (cell.left + cell.right) / 2 - scroll.x, (cell.top + cell.bottom) / 2 - scroll.y };
    }
    void ClickCell(int index)
    {
        const POINT at = CellMiddle(index);
        ScriptedInput().Wait(1000).Click(view->m_hWnd, at.x, at.y);
        Pump();
    }
    void ClickPane(UINT id, int cell)
    {
        ScriptedInput().Wait(1000).Click(wnd->GetPane(id).m_hWnd, CTonePane::kCellSpacing * cell + 11, 11);
        Pump();
    }
    uint16_t CodeOfListed(int n) { return library->GetEntry(view->GetEntryIndex(n))->GetCode(); }
    void Select(int index)
    {
        // "]" from no selection walks to any index.
        while (view->GetSelection() != index)
            view->MoveSelection(']');
    }

    std::unique_ptr<CChordLib> library;
    std::unique_ptr<MainFrameScope> host;
    CChordWnd* wnd { nullptr };
    CChordView* view { nullptr };
    std::unique_ptr<CVesDoc> doc;
    std::vector<std::pair<int, int>> hints;
    ChordChoice savedChoice;
    CurrentToolRecord savedTool;
};

} // namespace chordpalette
