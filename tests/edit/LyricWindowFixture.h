#pragma once
// The Lyrics window on a score of two tracks whose first two measures hold four quarter notes each, with the
// helpers that act on the window as its user does. The document is made through CVesDoc::Make: the editor's where
// the floors are connected, the model's in the editing floor's tests.
#include "tests/draw/ArtistTestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "edit/CLyricWnd.h"
#include "edit/CTextEdit.h"
#include "foundation/ResString.h"
#include "items/CLyric.h"
#include "items/CLyricLine.h"
#include "items/LyricLineRecord.h"
#include "items/LyricRecord.h"
#include "platform/app/PlatformInfo.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CTabCtrl.h"
#include "platform/kernel/Kernel.h"
#include "platform/win/Painting.h"
#include "score/CLyricArray.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ScorePages.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/RecordingArtist.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/XServerRun.h"

namespace {

using fixture::Bytes;

class LyricWindow : public wintest::WinTest {
protected:
    void SetUp() override
    {
        wintest::WinTest::SetUp();
        SetUpFontsOnce();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        CBarItem::s_suppressPlaceholders = true;
        m_doc = CVesDoc::Make();
        ASSERT_TRUE(Score().BuildStructure(12, 2));
        // Four quarter notes in each of the first two measures of the first track.
        for (int bar = 0; bar < 2; ++bar) {
            std::vector<Bytes> notes;
            for (int i = 0; i < 4; ++i) {
                fixture::NoteSpec spec;
                spec.time = static_cast<int16_t>(480 * i);
                spec.pos = 30;
                notes.push_back(fixture::Note(spec));
            }
            fixture::AddTrackItems(Score(), 0, bar, notes);
        }
        m_artist = Current().artist;
        Current() = CurrentContext {};
        Current().artist = &m_recorder;
        Current().doc = m_doc.get();
        Current().score = &Score();
        LayOutForZoom(*m_doc, 100);
        ASSERT_TRUE(m_wnd.Create());
    }
    void TearDown() override
    {
        m_wnd.DestroyWindow();
        CBarItem::s_suppressPlaceholders = false;
        Current() = CurrentContext {};
        Current().artist = m_artist;
        GetPreferences().SetDefaults();
        wintest::WinTest::TearDown();
    }
    CScore& Score() { return *m_doc->GetScore(); }
    HWND Item(int id) { return GetDlgItem(m_wnd.m_hWnd, id); }
    void Click(int id) { SendMessage(m_wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LparamOf(Item(id))); }
    static LPARAM LparamOf(HWND hwnd) { return reinterpret_cast<LPARAM>(hwnd); }
    // Typing into a field is an item hit of its own.
    void Type(int id, const char* text) { SetDlgItemText(m_wnd.m_hWnd, id, text); }
    std::string Text(int id)
    {
        char text[64] = {};
        GetDlgItemText(m_wnd.m_hWnd, id, text, sizeof text);
        return text;
    }
    // The user picks another tab: the control changes and tells the window.
    void PickTab(int index)
    {
        SendMessage(Item(CLyricWnd::kTabs), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
        NMHDR header;
        header.hwndFrom = Item(CLyricWnd::kTabs);
        header.idFrom = CLyricWnd::kTabs;
        header.code = TCN_SELCHANGE;
        SendMessage(m_wnd.m_hWnd, WM_NOTIFY, CLyricWnd::kTabs, reinterpret_cast<LPARAM>(&header));
    }
    void PickCombo(int id, int index)
    {
        SendMessage(Item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessage(m_wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), LparamOf(Item(id)));
    }
    int TabCount() { return static_cast<int>(SendMessage(Item(CLyricWnd::kTabs), TCM_GETITEMCOUNT, 0, 0)); }
    std::string TabText(int index)
    {
        char text[64] = {};
        TCITEM item;
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessage(Item(CLyricWnd::kTabs), TCM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return text;
    }
    bool Enabled(int id) { return IsWindowEnabled(Item(id)) != FALSE; }
    int LineCount() { return Score().GetLyricArray()->GetCount(); }
    // The live lyric items of the first track's first two measures: line and syllable of each.
    std::vector<std::pair<int, int>> Placed()
    {
        std::vector<std::pair<int, int>> out;
        for (int b = 0; b < 2; ++b) {
            for (CBarItem* item : Score().GetTrackBar(0, b)->LiveItems()) {
                if (item->IsLyric() && !item->IsRemoved()) {
                    auto* lyric = static_cast<CLyric*>(item);
                    out.emplace_back(lyric->GetLineIndex(), lyric->GetSyllableIndex());
                }
            }
        }
        return out;
    }

    std::unique_ptr<CVesDoc> m_doc;
    CLyricWnd m_wnd;
    CArtist* m_artist { nullptr };
    TestImage m_image { 64, 64 };
    RecordingArtist m_recorder;
};

using Placements = std::vector<std::pair<int, int>>;

} // namespace
