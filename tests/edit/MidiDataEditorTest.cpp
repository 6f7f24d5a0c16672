// Edit > MIDI Data: what the editor changes while it is open is one undo step on OK and gone on Cancel; the editor
// starts zoomed so that the cursor's measure fits its graph.
#include "tests/platform/WinTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CPreferences.h"
#include "edit/CEditData.h"
#include "edit/CEditDataDlg.h"
#include "foundation/ResString.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/win/Window.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/MeterRecord.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/ScoreBuilders.h"

using namespace wintest;
using fixture::Bytes;

namespace {

// The fixture builds a score of 3 measures and 2 tracks with one note at track 1, measure 1, and
// puts the cursor there. Each test goes through Run, which opens the editor by its command and
// lets a callback read or change the dialog and then press OK or Cancel. The callbacks leave what
// they read in the test's local variables, which are checked once Run returns. The dialog and
// message box responders and the editor's ProgramChoices outlive a single dialog, so they are
// reset around each test.
class MidiDataEditor : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        CEditDataDlg::ProgramChoices() = {};
        // Answers a message box with OK, so that none waits for a person.
        SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
        m_doc = std::make_unique<CVesDoc>();
        ASSERT_TRUE(Score().BuildStructure(3, 2));
        m_doc->LayoutAllPages(TRUE);
        fixture::AddTrackItems(Score(), 1, 1, { fixture::Note({ .time = 0, .pos = 100 }) });
        // Track and measure count from 0, so this is the second of each, where the note was added.
        m_doc->GetCursor().track = 1;
        m_doc->GetCursor().bar = 1;
    }
    void TearDown() override
    {
        SetDialogResponder({});
        SetMessageBoxResponder({});
        CEditDataDlg::ProgramChoices() = {};
        // The document goes before the base class takes down what SetUp prepared first.
        m_doc.reset();
        WinTest::TearDown();
    }
    CScore& Score() { return *m_doc->GetScore(); }
    // The responder holds act by reference, which is valid because it is removed before Run
    // returns. The cast makes the test fail if the command opens some other dialog. The callback
    // has to press a button itself, since nothing here closes the editor.
    void Run(std::function<void(CEditDataDlg&, HWND)> act)
    {
        SetDialogResponder([&](const DialogTurn& t) {
            auto* dialog = dynamic_cast<CEditDataDlg*>(t.dialog);
            ASSERT_NE(dialog, nullptr);
            act(*dialog, t.hwnd);
        });
        m_doc->DoCommand(CEditData::kCommand);
        SetDialogResponder({});
    }
    // Stands in for a stroke in the graph: the note moves and the measure's beat count changes.
    void Edit(CEditDataDlg& dialog)
    {
        // Looked up afresh on each call, as Cancel or Undo may have put other records in place.
        // The note is the measure's first record, and its position goes from 100 to 107.
        CBarItem* note = fixture::Records(*Score().GetTrackBar(1, 1)).front();
        note->SetPos(static_cast<uint16_t>(note->GetPos() + 7));
        // The beat count belongs to the measure shared by all tracks, not to the track's own
        // items, so taking the edit back has to restore both places.
        BYTE* meter = Score().GetBar(1)->Meter();
        meter[MeterRecord::kBeats] = static_cast<BYTE>(meter[MeterRecord::kBeats] + 1);
        // The score was changed directly, so the dialog has to be told.
        dialog.MarkChanged();
    }
    Bytes Save() { return fixture::SaveToBytes(*m_doc); }

    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(MidiDataEditor, CancelTakesBackWhatTheEditorChangedAndOkLeavesOneUndoStep)
{
    const Bytes before = Save();
    Run([&](CEditDataDlg& dialog, HWND hwnd) {
        Edit(dialog);
        PressDialogButton(hwnd, IDCANCEL);
    });
    EXPECT_EQ(Save(), before);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);

    Run([&](CEditDataDlg& dialog, HWND hwnd) {
        Edit(dialog);
        PressDialogButton(hwnd, IDOK);
    });
    // The note and the meter changed together, yet the history holds a single entry, and one Undo
    // must bring back the bytes of both.
    ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
    const Bytes after = Save();
    EXPECT_NE(after, before);
    m_doc->UndoTask();
    EXPECT_EQ(Save(), before);
    m_doc->RedoTask();
    EXPECT_EQ(Save(), after);
}

TEST_F(MidiDataEditor, TheZoomStepsDownUntilTheMeasureFitsTheGraph)
{
    // Percentage rounded to the nearest whole number: 1920 at 35 gives (67200 + 50) / 100 = 672.
    const auto scaled = [](int length, int zoom) { return (length * zoom + 50) / 100; };
    for (int length : { 480, 1920, 7680, 30000 }) {
        SCOPED_TRACE(length);
        StoreU16(Score().GetBar(1)->Meter() + MeterRecord::kBarLength, static_cast<uint16_t>(length));
        int zoom = 0;
        int width = 0;
        std::string track;
        std::string bar;
        Run([&](CEditDataDlg& dialog, HWND hwnd) {
            zoom = dialog.GetZoomX();
            width = dialog.GetGraphRect().right - dialog.GetGraphRect().left;
            char text[32] = {};
            GetDlgItemText(hwnd, CEditDataDlg::kTrackName, text, sizeof text);
            track = text;
            GetDlgItemText(hwnd, CEditDataDlg::kBarNumber, text, sizeof text);
            bar = text;
            PressDialogButton(hwnd, IDCANCEL);
        });
        ASSERT_GT(width, 0);
        // Together these checks ask for the largest multiple of 5, from 5 to 100, at which the
        // measure fits. In a graph 500 wide, a length of 1920 takes 480 at zoom 25 and 576 at 30,
        // so 25 is right. At 5 the measure may still be too wide, as there is no smaller step, and
        // at 100 there is no larger one to try.
        EXPECT_TRUE(zoom == 5 || scaled(length, zoom) <= width) << zoom;
        EXPECT_TRUE(zoom == 100 || scaled(length, zoom + 5) > width) << zoom;
        EXPECT_EQ(zoom % 5, 0);
        // The cursor's measure 1 is shown to the user counted from 1.
        EXPECT_EQ(bar, "2");
        EXPECT_FALSE(track.empty());
    }
}

TEST_F(MidiDataEditor, TempoDataHasItsOwnRangeAndScale)
{
    for (int kind : { CEditDataDlg::kVelocity, CEditDataDlg::kTempo }) {
        // Set before the editor opens, because the dialog takes its starting kind from these
        // choices.
        CEditDataDlg::ProgramChoices().kind = kind;
        int range = 0;
        int zoomY = 0;
        Run([&](CEditDataDlg& dialog, HWND hwnd) {
            range = dialog.GetRange();
            zoomY = dialog.GetZoomY();
            PressDialogButton(hwnd, IDCANCEL);
        });
        EXPECT_EQ(range, kind == CEditDataDlg::kTempo ? 400 : 128);
        // The two scales keep the heights close: 128 at 150 percent is 192, and 400 at 50 percent
        // is 200.
        EXPECT_EQ(zoomY, kind == CEditDataDlg::kTempo ? 50 : 150);
    }
}

TEST_F(MidiDataEditor, TheControllerListNamesTheControllersOfTheTracksInstrument)
{
    // Opens the editor anew on each call, so the second list reflects the instrument set in
    // between. The texts are copied out before Cancel destroys the combo box.
    const auto controllers = [&] {
        std::vector<std::string> texts;
        Run([&](CEditDataDlg&, HWND hwnd) {
            const HWND combo = GetDlgItem(hwnd, CEditDataDlg::kControllerCombo);
            const int count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                // CB_GETLBTEXT is given no buffer size, so each entry must fit in 64 bytes with
                // its terminator.
                char text[64] = {};
                SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                texts.push_back(text);
            }
            PressDialogButton(hwnd, IDCANCEL);
        });
        return texts;
    };
    std::vector<std::string> texts = controllers();
    // One entry for each MIDI controller number from 0 to 127, so an index into the list is the
    // controller number itself.
    ASSERT_EQ(texts.size(), 128u);
    EXPECT_EQ(texts[7], "7") << "no definitions without the MIDI engine";

    // The shipped definitions, loaded with the engine: their "Standard" controller list.
    fixture::MidiEngineScope engine { { "Synth" }, {} };
    // Track 1 is the cursor's track, whose instrument decides the names the editor lists.
    Score().GetTrack(1)->SetVoiceDevice(-1, engine.Port("Synth"));
    texts = controllers();
    ASSERT_EQ(texts.size(), 128u);
    EXPECT_EQ(texts[7], "Volume");
    EXPECT_EQ(texts[64], "Sustain Pedal");
    EXPECT_EQ(texts[3], "Controller 3");
}

} // namespace
