// The score document's command handler and its menus: which ids reach DoCommand through the command map, what
// each menu item's state is as the transport, printing, a text edit and the selection change, the show options
// and zoom steps, and the history cleared by Tracks Transposed.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "document/CScoreWindowDoc.h"
#include "document/DocCommandTable.h"
#include "edit/CAddMeterTask.h"
#include "edit/CEraseTask.h"
#include "edit/CFlipTask.h"
#include "edit/CPageLayoutDlg.h"
#include "edit/CPageLayoutTask.h"
#include "edit/CProgressDlg.h"
#include "edit/CStemTask.h"
#include "edit/CTransposeTask.h"
#include "edit/CVisibleTask.h"
#include "foundation/ResString.h"
#include "items/CRawNote.h"
#include "items/ItemShared.h"
#include "platform/app/CCmdUI.h"
#include "platform/app/CWnd.h"
#include "platform/app/PlatformInfo.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/Ansi.h"
#include "platform/dlg/CDialog.h"
#include "platform/file/FilePath.h"
#include "platform/file/SafeSave.h"
#include "platform/mem/GlobalMemory.h"
#include "platform/win/ScriptedInput.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreTask.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ScoreHeader.h"
#include "score/TrackRecord.h"
#include "score/TransportState.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/CommandRoundTrip.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MenuItemState.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"
#include "tests/support/SmfReader.h"

namespace {

// A menu item as an update handler leaves it.
using MenuItem = fixture::MenuItemState;

// Holds one document and records the message boxes, so a test can expect a certain message or
// none. The document does not exist until a test calls Build, and a second call replaces it with a
// new one.
class DocumentCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStringTable();
        SetMessageBoxResponder(RecordMessages(m_messages));
    }
    void TearDown() override
    {
        SetMessageBoxResponder({});
        // The transport state belongs to the program and not to the document, so a test that ends
        // while playing would otherwise leave the menus of the next test switched off.
        SetTransportState(kTransportStopped);
    }

    // 7 measures on `tracks` tracks, three measures a system; with systemsPerPage the score takes several pages.
    void Build(int tracks, int systemsPerPage = 0)
    {
        m_doc = std::make_unique<CScoreWindowDoc>();
        // The engraving values go in before the structure is built and laid out. Seven measures at
        // three a system make systems of 3, 3 and 1, and with one system a page that gives several
        // pages.
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        if (systemsPerPage > 0) {
            m_doc->GetEngraving().Set(EngravingRecord::kSystemsPerPage, static_cast<int16_t>(systemsPerPage));
        }
        ASSERT_TRUE(m_doc->GetScore()->BuildStructure(7, static_cast<int16_t>(tracks)));
        m_doc->LayoutAllPages(FALSE);
        for (int t = 0; t < tracks; ++t) {
            for (int b = 0; b < 7; ++b) {
                fixture::AddTrackItems(*m_doc->GetScore(), t, b,
                                       { fixture::Note({ .type = kRestItem, .time = 960, .pos = 600, .value = 3 }) });
            }
        }
        // The one note stands on track 1 in measure 2, counted from 0, so Build needs at least two
        // tracks. SelectNote and the tests of selected notes rely on this place.
        fixture::AddTrackItems(*m_doc->GetScore(), 1, 2, { fixture::Note({ .time = 0, .pos = 100, .value = 2 }) });
    }
    // Selects every note of measure 2 on the track and fails if there is none. On a track other
    // than 1 the test has to add a note there first.
    void SelectNote(int track = 1)
    {
        CTrkBar* bar = m_doc->GetScore()->GetTrackBar(track, 2);
        for (CBarItem* item : fixture::Records(*bar)) {
            if (item->GetType() == kNoteItem) {
                m_doc->GetSelection()->SelectItem(item, CSelect::kWholeItem, bar);
            }
        }
        ASSERT_FALSE(m_doc->GetSelection()->IsEmpty());
    }
    // The state the document's map gives the item, as a menu would show it.
    MenuItem Update(UINT id)
    {
        MenuItem item(id);
        // TRUE asks for an item that no handler answers to be disabled, so an id missing from the
        // document's map shows up as off and not as a leftover enabled state.
        item.DoUpdate(m_doc.get(), TRUE);
        return item;
    }
    bool Enabled(UINT id) { return Update(id).enabled; }

    std::unique_ptr<CScoreWindowDoc> m_doc;
    std::vector<std::string> m_messages;
};

TEST_F(DocumentCommands, EveryMenuIdOfAScoreWindowReachesTheDocument)
{
    Build(2);
    for (UINT id : { 165u,   2600u,  4327u,  4906u,  32800u, 32803u, 32872u, 33000u, 33014u, 34000u, 35000u, 35907u,
                     36000u, 36014u, 36300u, 38000u, 38013u, 57606u, 57607u, 57632u, 57634u, 57637u, 57639u, 57644u }) {
        // With a handler info passed in, OnCmdMsg tells who would handle the id and does not run
        // it. That is how this list can include commands that would open dialogs, touch files or
        // change the score.
        CCmdHandlerInfo info;
        EXPECT_TRUE(m_doc->OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << id;
        EXPECT_EQ(info.pTarget, m_doc.get()) << id;
    }
    // The program-wide options and the windows stay with the application.
    for (UINT id : { 36100u, 36401u, 37000u, 2500u }) {
        CCmdHandlerInfo info;
        EXPECT_FALSE(m_doc->OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << id;
    }
}

TEST_F(DocumentCommands, MenuItemsAreEnabledWhenTheyApplyAndTheProgramCarriesThemOut)
{
    Build(2);
    struct Case {
        UINT id;
        bool enabled;
    };
    // A stopped transport, one page, no selection, cursor on measure 0.
    for (const Case& c : {
             Case { 33000, true },  // Insert Page
             Case { 33001, false }, // Delete Page: a one-page score
             Case { 33010, true },  // Redraw Page
             Case { 33012, true },  // Font Map
             Case { 33013, true },  // Title Page
             Case { 33011, true },  // Allotment
             Case { 33002, true },  // Layout Page
             Case { 34000, true },  // Insert measures
             Case { 34001, true },  Case { 34004, true }, // Set Key
             Case { 34005, true },  Case { 34006, true }, Case { 34007, true },
             Case { 34008, true },  Case { 34009, true },                        // Rebar
             Case { 35300, false },                                              // Tie: no selection
             Case { 35902, true },                                               // a voice without a selection
             Case { 4906, true },   Case { 36003, true }, Case { 36006, true },  // Incorrect Rhythms
             Case { 36302, true },  Case { 38007, true }, Case { 38012, true }, // the percentage dialog
             Case { 32800, false },                                              // Revert: never saved
             Case { 32802, true },                                               // Export
             Case { 57603, true },  Case { 57607, true }, Case { 57642, true },  // Select All
             Case { 57637, false },                                              // Paste: nothing copied
             Case { 165, true },
         }) {
        EXPECT_EQ(Enabled(c.id), c.enabled) << c.id;
    }
    // The Measures commands want the cursor in the score.
    m_doc->GetCursor().bar = 7;
    for (UINT id : { 34000u, 34001u, 34004u }) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    m_doc->GetCursor().bar = 6;
    EXPECT_TRUE(Enabled(34000));
    // Revert wants a file as well as changes.
    m_doc->SetModified(true);
    // The document is modified but has no path yet, so there is no file to go back to and Revert
    // stays off.
    EXPECT_FALSE(Enabled(32800));
    // The path need not exist: only the state of the menu item is asked for, and nothing opens the
    // file.
    m_doc->SetPathName("/tmp/never-read.bvs", FALSE);
    m_doc->SetModified(true);
    EXPECT_TRUE(Enabled(32800));
}

TEST_F(DocumentCommands, PlayingRecordingPrintingAndATextEditTurnTheMenusOff)
{
    // With one system a page the seven measures take more than one page, which Delete Page needs
    // to be enabled at all.
    Build(2, 1);
    ASSERT_GT(m_doc->GetScore()->GetPageCount(), 1);
    EXPECT_TRUE(Enabled(33001)) << "Delete Page with several pages";
    struct Case {
        UINT id;
        bool playing, recording, printing;
    };
    // Each id: enabled while playing, while recording, while printing.
    for (const Case& c : {
             Case { 33000, false, false, false },
             Case { 34000, false, false, false },
             Case { 57603, false, false, true }, // Save: printing does not stop the File menu
             Case { 57607, false, false, true },
             Case { 36003, false, false, false },
             Case { 36301, true, true, true }, // the play styles stay on
             Case { 36304, true, true, true },
             Case { 35902, true, true, false },   // voices: no selection
             Case { 57642, false, false, false }, // Select All
             Case { 38003, true, true, false },
         }) {
        // State 1 is playing and 2 is recording. Both columns are checked before printing is
        // switched on, so no two causes for a disabled item overlap.
        for (int state : { 1, 2 }) {
            SetTransportState(static_cast<int16_t>(state));
            EXPECT_EQ(Enabled(c.id), state == 1 ? c.playing : c.recording) << c.id << " transport " << state;
        }
        // The transport is stopped before printing starts; otherwise an item could be off because
        // of the transport and the printing column would prove nothing.
        SetTransportState(kTransportStopped);
        m_doc->SetPrinting(true);
        EXPECT_EQ(Enabled(c.id), c.printing) << c.id << " printing";
        m_doc->SetPrinting(false);
        // With nothing running every id of the table must be on again, which shows that the states
        // above were what turned it off.
        EXPECT_TRUE(Enabled(c.id)) << c.id << " stopped";
    }
    // A voice command with a selection while the transport runs.
    SelectNote();
    // Without a selection a voice command just sets the cursor's voice and stays on during
    // playing, as the table shows. With one it would move notes, which the running transport
    // forbids.
    SetTransportState(kTransportPlaying);
    EXPECT_FALSE(Enabled(35902));
}

TEST_F(DocumentCommands, AnOpenTextEditTakesTheEditKeysAndTurnsTheScoreMenusOff)
{
    Build(2);
    // Puts one step into the history, so an Undo that went to the score instead of the text would
    // be seen as the position falling from 1 to 0.
    ASSERT_NE(CreateUndoTask(m_doc.get(), 34011, 1, 2, 2), nullptr);
    CWnd editor;
    // The document keeps a pointer to this local window, so it has to be taken away again before
    // the test ends.
    m_doc->SetTextEditor(&editor);
    m_doc->DoCommand(57643);
    EXPECT_EQ(m_doc->GetHistory().GetPosition(), 1) << "Ctrl+Z went to the text, not the history";
    for (UINT id : { 33000u, 34000u, 35902u, 36003u, 36301u, 32800u, 57603u, 57642u }) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    EXPECT_TRUE(Enabled(57634)) << "Copy is the text's";
    m_doc->SetTextEditor(nullptr);
    // The same command id now reaches the history, because no text editor is open any more.
    m_doc->DoCommand(57643);
    EXPECT_EQ(m_doc->GetHistory().GetPosition(), 0);
}

// The same ids are asked for without a selection, with one note selected and while playing, so an
// enabled state can be traced to the selection and not to a fixed setting.
TEST_F(DocumentCommands, NotesCommandsFollowTheKindsSelected)
{
    Build(2);
    // Nothing selected: only the voices.
    for (UINT id : { 35400u, 35200u, 35300u, 35301u, 35303u, 35100u }) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    SelectNote();
    // The commands with a task in the program follow the notes selected; the others wait for theirs.
    for (const auto& [id, enabled] : std::vector<std::pair<UINT, bool>> { { 35200, true },
                                                                          { 35205, true },
                                                                          { 35300, true },
                                                                          { 35301, true },
                                                                          { 35302, true },
                                                                          { 35303, true },
                                                                          { 35307, true },
                                                                          { 35304, true },
                                                                          { 35100, true },
                                                                          { 35101, true },
                                                                          { 35400, true },
                                                                          { 35000, true },
                                                                          { 35800, true },
                                                                          { 35801, true },
                                                                          { 35802, false },
                                                                          { 35902, true },
                                                                          { 4906, false } }) {
        // Two ids stay off although a note is selected: 35802, which also needs a tablature track,
        // and 4906, which switches all voices on for the cursor and has no meaning for a
        // selection.
        EXPECT_EQ(Enabled(id), enabled) << id;
    }
    SetTransportState(kTransportPlaying);
    EXPECT_FALSE(Enabled(35300));
}

TEST_F(DocumentCommands, TheCommandRowsNameTheirTaskArgumentAndSettings)
{
    using namespace DocCommandFlags;
    // One task class serves several commands, and the argument tells them apart. Some rows pass a
    // small number, as 35602 and 35603 do with -1 and 1 for the two directions of a track move;
    // others pass the command id itself, as 35302 does.
    struct Case {
        UINT id;
        const char* taskClass;
        int32_t argument;
        unsigned flags;
    };
    for (const Case& c : {
             Case { 35300, "CAddTieTask", 0, kNeedsSelection },
             Case { 4006, "CAddTieTask", 1, kNeedsSelection },
             Case { 35302, "CAddOttavaTask", 35302, kNeedsSelection },
             Case { 4109, "CAddOttavaTask", 4109, 0 },
             Case { 1106, "CAddTupletTask", -1, kNeedsSelection },
             Case { 33000, "CAddPageTask", 1, kRedrawAll },
             Case { 33001, "CAddPageTask", 0, kRedrawAll },
             Case { 34000, "CAddBarTask", 1, kRedrawAll },
             Case { 4007, "CAddMarkTask", 0, kNeedsSelection | kPaletteValueOption },
             Case { 4200, "CAddAcciTask", -1, kNeedsSelection },
             Case { 4324, "CAddGroupTask", 2, kNeedsSelection },
             Case { 34004, "CKeySigTask", 34004, kTaskDialog },
             Case { 4111, "CSymbolTask", 4111, kTaskDialog },
             Case { 35000, "CTransposeTask", 1, kRedrawAll },
             Case { 4908, "CDurationTask", -2, 0 },
             Case { 4909, "CDurationTask", -1, 0 },
             Case { 1003, "CDurationTask", 3, kNeedsSelection | kKeepSelection },
             Case { 34010, "CMultiBarTask", 34010, kRedrawAll },
             Case { 4108, "CMultiBarTask", 4108, 0 },
             Case { 34009, "CRebarTask", 0, 0 },
             Case { 35602, "CMoveTrackTask", -1, kNeedsSelection | kKeepSelection },
             Case { 35603, "CMoveTrackTask", 1, kNeedsSelection | kKeepSelection },
             Case { 4206, "CTrackTask", 0, kRedrawAll },
             Case { 4312, "CTrackTask", 1, kRedrawAll },
             Case { 33007, "CSetupTrackTask", 0, kRedrawAll },
             Case { 35900, "CVoiceTask", 0, kNeedsSelection },
             Case { 35907, "CVoiceTask", 7, kNeedsSelection },
             Case { 1020, "CGraceTask", 0, kNeedsSelection },
             Case { 35709, "CGraceTask", 0, 0 },
             Case { 1530, "CNudgeTask", 1530, kNeedsSelection | kKeepSelection },
             Case { 1531, "CNudgeTask", 1531, kNeedsSelection | kKeepSelection },
             Case { 1532, "CNudgeTask", 1532, kNeedsSelection | kKeepSelection },
             Case { 1533, "CNudgeTask", 1533, kNeedsSelection | kKeepSelection },
             Case { 35800, "CNotateTask", 0, kNeedsSelection | kKeepSelection },
             Case { 35801, "CNoteToRawTask", 0, kNeedsSelection | kKeepSelection },
             Case { 35802, "CTablatureTask", 0, kNeedsSelection },
         }) {
        // Looked up in the table alone, without a document, so a wrong row is found here and not
        // through the odd behaviour of some command.
        const DocCommandRow* row = FindDocCommandRow(c.id);
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_STREQ(row->taskClass, c.taskClass) << c.id;
        EXPECT_EQ(row->argument, c.argument) << c.id;
        EXPECT_EQ(row->commandId, c.id) << c.id;
        // The flags are compared as a whole, so an extra flag is a failure just as a missing one
        // is.
        EXPECT_EQ(row->flags, c.flags) << c.id;
    }
}

TEST_F(DocumentCommands, SelectionBoundAndUnwiredCommandsChangeNothing)
{
    Build(2);
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    // Selection-bound rows without a selection, the rhythm check (it moves only the cursor), and ids whose engine or
    // task is not part of the program.
    for (UINT id : { 35300u, 35301u, 35302u, 35303u, 4007u, 4310u, 35800u, 35801u, 35700u, 35708u, 33011u, 36006u,
                     35602u, 35603u }) {
        // All ids run on the same document. Bytes and history are compared after each one, so the
        // message names the command that made the first change.
        m_doc->DoCommand(id);
        EXPECT_EQ(fixture::SaveToBytes(*m_doc), before) << id;
        EXPECT_EQ(m_doc->GetHistory().GetCount(), 0) << id;
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(DocumentCommands, CommandsWithNothingToDoLeaveTheHistoryAndTheModifiedMarkAsTheyWere)
{
    // Some of the commands open their dialog first.
    static int argc = 1;
    static char name[] = "document_tests";
    static char* argv[] = { name, nullptr };
    // The command line is kept in static variables so that it still exists if the GUI refers to it
    // after this test has ended.
    ASSERT_TRUE(StartPlatformGui(argc, argv));
    Build(2);
    // The multi-measure rest is part of the score before the reference bytes are taken, so the
    // eraser case finds it without changing anything first.
    fixture::AddTrackItems(*m_doc->GetScore(), 0, 4, { fixture::Item({ .type = kMultiRestItem }) });
    // One step already made and the document saved since: a command that changes nothing adds no step after it and
    // does not mark the document modified again.
    ASSERT_NE(CreateUndoTask(m_doc.get(), 34010, 0, 5, 5), nullptr);
    // Track 1's note laid out, as an entered note is: a stem command that finds it as asked has nothing to redo.
    CTrkBar* noteBar = m_doc->GetScore()->GetTrackBar(1, 2);
    // The bar's context is set before its notes are laid out, and both happen before the reference
    // bytes are saved, because the layout may change what is saved.
    noteBar->SetContext();
    for (CBarItem* item : fixture::Records(*noteBar)) {
        if (item->GetType() == kNoteItem) {
            static_cast<CRawNote*>(item)->Layout();
        }
    }
    // Cleared after the preparation, so a modified mark found later can come from nothing but the
    // command under test.
    m_doc->SetModified(false);
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    struct Case {
        const char* what;
        UINT id;
        // What the command finds: the hit item, the selection, the cursor.
        std::function<void(CVesDoc&)> setUp {};
    };
    // The eraser over the multi-measure rest of track 0's measure 4, whose record the fixture holds from the start.
    const auto overMultiRest = [](CVesDoc& doc) {
        // Cursor and hit item are set together, as a click on the rest would leave them. The hit
        // state is shared by the program and points straight at the item in the score.
        doc.GetCursor().track = 0;
        doc.GetCursor().bar = 4;
        for (CBarItem* item : fixture::Records(*doc.GetScore()->GetTrackBar(0, 4))) {
            if (item->GetType() == kMultiRestItem) {
                GetHitState().item = item;
            }
        }
        ASSERT_NE(GetHitState().item, nullptr);
    };
    // The note of track 1's measure 2, whose stem points down, shown at the default height.
    const auto selectNote = [this](CVesDoc&) { SelectNote(); };
    // The stem height setting is put at the default before the note is selected, so both Reset
    // Stem Height and Set Stem Height find the note already as they would make it.
    const auto noteAtDefaultHeight = [this](CVesDoc&) {
        StemHeightSetting() = CStemTask::kDefaultHeight;
        SelectNote();
    };
    // The page layout choices outlive the dialog, so they are kept here and put back at the end
    // for the tests that follow.
    const CPageLayoutDlg::Settings layoutChoices = CPageLayoutDlg::Current();
    const auto neitherCount = [](CVesDoc&) {
        // With both counts switched off the dialog is confirmed but asks for nothing, which must
        // not count as a change of the layout.
        CPageLayoutDlg::Current() = { .systemsOn = false, .systems = 4, .barsOn = false, .bars = 4 };
    };
    const auto cursorOnMeasure3 = [](CVesDoc& doc) {
        doc.GetCursor().track = 0;
        doc.GetCursor().bar = 3;
    };
    // The dialogs (Transpose, Layout Page, Set Meter) are taken as they open: the choices already in force.
    const DialogResponder oldDialogs =
        SetDialogResponder([](const DialogTurn& turn) { PressDialogButton(turn.hwnd, IDOK); });
    for (const Case& c : {
             Case { "Erase Item on a multi-measure rest", CEraseTask::kCommand, overMultiRest },
             Case { "Delete Bracket on an empty slot", CEraseBracketTask::kCommand,
                    [](CVesDoc&) { GetHitState().part = 1; } },
             Case { "Add Parentheses", 4322 },
             Case { "Brace", 4323 },
             Case { "Bracket", 4324 },
             Case { "Add Dot", 4004 },
             Case { "Sharp", 1022 },
             Case { "Flat", 1023 },
             Case { "Natural", 1024 },
             Case { "an accidental of the palette", 4000 },
             Case { "Delete Accidental", 4200 },
             Case { "Flip with nothing selected", CFlipTask::kFlipCommand },
             Case { "Stem Down on a note whose stem points down", CFlipTask::kStemDownCommand, selectNote },
             Case { "Show Stem on a note whose stem shows", CStemTask::kShowCommand, selectNote },
             Case { "Reset Stem Height on a note of the default height", CStemTask::kResetHeightCommand,
                    noteAtDefaultHeight },
             Case { "Set Stem Height to the note's height", CStemTask::kSetHeightCommand, noteAtDefaultHeight },
             Case { "Make Visible on a note shown", CVisibleTask::kShowCommand, selectNote },
             Case { "Make Invisible with nothing selected", CVisibleTask::kHideCommand },
             Case { "Transpose with nothing selected", CTransposeTask::kCommand },
             Case { "Set Meter with the measure's own meter", CAddMeterTask::kCommand, cursorOnMeasure3 },
             Case { "Layout Page with neither count chosen", CPageLayoutTask::kCommand, neitherCount },
         }) {
        // Each case starts without a hit item and without a selection, so what one case sets up
        // cannot make the next command do something.
        GetHitState() = HitState {};
        m_doc->GetSelection()->Clear();
        if (c.setUp) {
            c.setUp(*m_doc);
        }
        m_doc->DoCommand(c.id);
        // Cleared at once, since the hit state may still point at an item of this document.
        GetHitState() = HitState {};
        // The one step is the one made before the loop. A count of 2 would mean that the command
        // had added an empty step, which the user would have to undo without seeing any effect.
        EXPECT_EQ(m_doc->GetHistory().GetCount(), 1) << c.what;
        EXPECT_FALSE(m_doc->IsModified()) << c.what;
        EXPECT_EQ(fixture::SaveToBytes(*m_doc), before) << c.what;
    }
    // SetDialogResponder returned the responder that was there before, and that one is put back
    // here.
    SetDialogResponder(oldDialogs);
    CPageLayoutDlg::Current() = layoutChoices;
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(DocumentCommands, TheCommandsThatWaitedForTheirPieceAreWired)
{
    Build(2);
    SelectNote();
    // Wired and enabled are separate questions: 35802 has its task here, yet it is off for a note
    // in a score without a tablature track.
    for (UINT id : { 32803u, 35802u }) {
        EXPECT_TRUE(CScoreWindowDoc::IsCommandWired(id)) << id;
    }
    // Extract Parts needs nothing but a score; Notes to Tablature also wants a tablature track below.
    EXPECT_TRUE(Enabled(32803));
}

TEST_F(DocumentCommands, TheViewMenuTicksTheZoomInUse)
{
    Build(2);
    struct Case {
        int16_t zoom;
        // The inner loop looks at all nine items for each zoom, so an item that keeps its tick
        // from the zoom before is caught as well.
        UINT ticked; // the one zoom item ticked
    };
    const UINT items[] = { 38000, 38001, 38002, 38003, 38013, 38010, 38011, 38009, 38012 };
    // 120 and 10 have no item of their own, so the tick goes to 38012, the percentage dialog.
    for (const Case& c : { Case { 250, 38000 }, Case { 100, 38003 }, Case { 75, 38013 }, Case { 70, 38010 },
                           Case { 50, 38011 }, Case { 120, 38012 }, Case { 10, 38012 } }) {
        m_doc->SetZoom(c.zoom);
        for (UINT id : items) {
            EXPECT_EQ(Update(id).checked, id == c.ticked ? 1 : 0) << c.zoom << " " << id;
        }
    }
}

TEST_F(DocumentCommands, TrackSettingsChangedRecomputesWhichTracksPlay)
{
    Build(3);
    CScore* score = m_doc->GetScore();
    struct Case {
        const char* name;
        std::vector<BYTE> marks; // per track: muted and soloed bits
        std::vector<bool> plays;
    };
    // Without a solo a track plays unless it is muted. As soon as one track is soloed the unmarked
    // ones fall silent, and a mute beats the track's own solo: in the last case track 0 is
    // unmarked, track 1 has both marks and only track 2 plays.
    const Case cases[] = {
        { "no marks", { 0, 0, 0 }, { true, true, true } },
        { "one muted", { TrackRecord::kMuted, 0, 0 }, { false, true, true } },
        { "one soloed", { 0, TrackRecord::kSoloed, 0 }, { false, true, false } },
        { "soloed and muted", { 0, TrackRecord::kSoloed | TrackRecord::kMuted, TrackRecord::kSoloed },
          { false, false, true } },
    };
    std::vector<std::pair<int, int>> hints;
    // The notifier belongs to the class and not to this document. It writes into a local vector,
    // so it is removed before the test ends.
    CVesDoc::SetToolWindowNotifier([&](int kind, int hint) { hints.emplace_back(kind, hint); });
    for (const Case& c : cases) {
        hints.clear();
        for (int t = 0; t < 3; ++t) {
            CTrack* track = score->GetTrack(t);
            track->SetStaffFlag(TrackRecord::kMuted, (c.marks[t] & TrackRecord::kMuted) != 0);
            track->SetStaffFlag(TrackRecord::kSoloed, (c.marks[t] & TrackRecord::kSoloed) != 0);
            // Every track starts with the opposite of the expected flag, so the command has to
            // write all of them; a flag it skipped would show as wrong.
            track->SetStaffFlag(TrackRecord::kPlays, !c.plays[t]);
        }
        m_doc->SetModified(false);
        m_doc->DoCommand(4321);
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(score->GetTrack(t)->Plays(), c.plays[t]) << c.name << " track " << t;
        }
        EXPECT_TRUE(m_doc->IsModified()) << c.name;
        // The track list (kind 4) and the piano roll hear of it; the chord palette (kind 0) does not.
        EXPECT_EQ(hints, (std::vector<std::pair<int, int>> { { 4, 4321 }, { CVesDoc::kGraphicWindow, 4321 } }))
            << c.name;
    }
    CVesDoc::SetToolWindowNotifier({});
}

TEST_F(DocumentCommands, PastedThruSettingsTellTheTrackListAndTheGraphicWindow)
{
    Build(2);
    const CPreferences::Thru saved = GetPreferences().GetThru();
    CPreferences::Thru thru = saved;
    CTrack* track = m_doc->GetScore()->GetTrack(m_doc->GetCursor().track);
    // Port, channel and patch are each made different from the track's own, so there is something
    // to paste. The channel wraps within 0 to 15: a track on channel 15 gets 0.
    thru.port = static_cast<int16_t>(track->GetVoiceDevice(0) + 1);
    thru.channel = static_cast<int16_t>((track->GetVoiceChannel(0) + 1) % 16);
    thru.patch = track->GetVoicePatch(0) + 1;
    GetPreferences().SetThru(thru);
    std::vector<std::pair<int, int>> hints;
    CVesDoc::SetToolWindowNotifier([&](int kind, int hint) { hints.emplace_back(kind, hint); });
    m_doc->DoCommand(4309);
    CVesDoc::SetToolWindowNotifier({});
    // The preferences are shared by all tests, so they are put back before the checks. None of the
    // checks below reads them.
    GetPreferences().SetThru(saved);
    // The patch shows that the settings arrived in the track; the hints below show that the
    // windows were told as well.
    EXPECT_EQ(track->GetVoicePatch(0), thru.patch);
    // The track list is tool window 4; 0 is the chord palette, which shows no track settings.
    const std::vector<std::pair<int, int>> expected { { 4, 4321 }, { CVesDoc::kGraphicWindow, 4321 } };
    EXPECT_EQ(hints, expected);
}

TEST_F(DocumentCommands, PastedThruSettingsWithoutAPatchKeepTheVoicesOwn)
{
    // After a start the thru has no patch (-1); a take's start pastes the thru settings, and must not take the
    // track's instrument away.
    Build(2);
    const CPreferences::Thru saved = GetPreferences().GetThru();
    CTrack* track = m_doc->GetScore()->GetTrack(m_doc->GetCursor().track);
    track->SetVoicePatch(0, 73);
    CPreferences::Thru thru = saved;
    // Port and channel are taken from the track itself, so the missing patch is the single
    // difference. If -1 were pasted like a real patch, both the patch and the modified mark would
    // show it.
    thru.port = track->GetVoiceDevice(0);
    thru.channel = track->GetVoiceChannel(0);
    thru.patch = -1;
    GetPreferences().SetThru(thru);
    m_doc->SetModified(false);
    m_doc->DoCommand(4309);
    EXPECT_EQ(track->GetVoicePatch(0), 73);
    EXPECT_FALSE(m_doc->IsModified()) << "nothing changed";
    // Now the channel differs while the patch is still missing, so the command has to change one
    // setting and leave the other alone.
    thru.channel = static_cast<int16_t>((thru.channel + 1) % 16);
    GetPreferences().SetThru(thru);
    m_doc->DoCommand(4309);
    GetPreferences().SetThru(saved);
    EXPECT_EQ(track->GetVoiceChannel(0), thru.channel);
    EXPECT_EQ(track->GetVoicePatch(0), 73) << "the channel follows the thru, the patch stays";
}

TEST_F(DocumentCommands, VoiceCommandsSetTheCurrentVoiceWithoutASelectionAndMoveASelection)
{
    Build(2);
    // The last digit is the voice: 35902 gives voice 2. Without a selection this moves the cursor
    // to another voice and nothing else, so no undo step is made.
    m_doc->DoCommand(35902);
    EXPECT_EQ(m_doc->GetCursor().voice, 2);
    EXPECT_FALSE(m_doc->GetCursor().allVoices);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    m_doc->DoCommand(4906);
    EXPECT_TRUE(m_doc->GetCursor().allVoices);
    // Choosing a single voice also ends the all-voices state that 4906 switched on, and the check
    // after 35903 relies on that.
    m_doc->DoCommand(35901);
    SelectNote();
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    // With a selection 4906 is disabled in the menu, and sent directly it changes neither the
    // notes nor the history.
    m_doc->DoCommand(4906);
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    // With a selection the voice command moves it and leaves the cursor's voice alone.
    m_doc->GetCursor().voice = 0;
    m_doc->DoCommand(35903);
    EXPECT_FALSE(m_doc->GetCursor().allVoices);
    EXPECT_EQ(m_doc->GetCursor().voice, 0);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 1);
}

TEST_F(DocumentCommands, ShowOptionsToggleAndCheckTheirFlags)
{
    Build(2);
    // The pointer is taken once and read again after the commands, so it shows the header as the
    // commands leave it.
    const BYTE* header = m_doc->GetScore()->Header();
    struct Case {
        UINT id;
        int headerByte; // -1: kept with the open document
    };
    for (const Case& c :
         { Case { 36002, -1 }, Case { 36003, ScoreHeader::kShowMargin }, Case { 36004, ScoreHeader::kShowRulers },
           Case { 36005, -1 }, Case { 36009, ScoreHeader::kFilledRests }, Case { 36010, ScoreHeader::kSeparations },
           Case { 36304, ScoreHeader::kPlayRepeats } }) {
        // The first state is read and not assumed, so the test holds whatever the default of an
        // option is: one command must flip it and a second must bring it back.
        const int before = Update(c.id).checked;
        m_doc->DoCommand(c.id);
        EXPECT_EQ(Update(c.id).checked, 1 - before) << c.id;
        if (c.headerByte >= 0) {
            // The command has run once here, so the byte must be the opposite of the first state:
            // unticked before means nonzero now.
            EXPECT_EQ(header[c.headerByte] != 0, before == 0) << c.id;
        }
        m_doc->DoCommand(c.id);
        EXPECT_EQ(Update(c.id).checked, before) << c.id;
    }
    // The position displays exclude each other; a second switch turns the one that is on off.
    m_doc->DoCommand(36011);
    m_doc->DoCommand(36012);
    EXPECT_EQ(Update(36011).checked, 0);
    EXPECT_EQ(Update(36012).checked, 1);
    m_doc->DoCommand(36013);
    EXPECT_EQ(Update(36012).checked, 0);
    EXPECT_EQ(Update(36013).checked, 1);
    m_doc->DoCommand(36013);
    EXPECT_EQ(Update(36013).checked, 0);
    // The play styles are one value.
    m_doc->DoCommand(36302);
    // The three play styles share one header byte, and 36302 stores 1 there. Choosing one
    // therefore takes the tick from the others, unlike the options above, which each have their
    // own flag.
    EXPECT_EQ(header[ScoreHeader::kPlayStyle], 1);
    EXPECT_EQ(Update(36302).checked, 1);
    EXPECT_EQ(Update(36301).checked, 0);
    m_doc->DoCommand(36303);
    EXPECT_EQ(Update(36303).checked, 1);
    EXPECT_EQ(Update(36302).checked, 0);
}

TEST_F(DocumentCommands, TracksTransposedClearsTheHistoryAndMarksTheDocument)
{
    Build(2);
    // The step exists so that there is something to lose: Undo is enabled before the switch and
    // must be disabled after it.
    ASSERT_NE(CreateUndoTask(m_doc.get(), 34011, 1, 2, 2), nullptr);
    ASSERT_TRUE(Enabled(57643));
    // Cleared so that the modified mark checked below comes from the switch itself and not from
    // building the score.
    m_doc->SetModified(false);
    m_doc->DoCommand(36008);
    EXPECT_TRUE(m_doc->GetScore()->IsShownTransposed());
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    EXPECT_TRUE(m_doc->IsModified());
    EXPECT_FALSE(Enabled(57643));
    EXPECT_EQ(Update(36008).checked, 1);
}

TEST_F(DocumentCommands, TracksTransposedTwiceGivesTheSavedBytesBack)
{
    // No transposition, one upward and one downward. At 0 the switch must not respell the notes
    // either.
    for (int16_t interval : { 0, 2, -3 }) {
        Build(2);
        // The interval is written straight into the track's record, so the score is laid out again
        // before the first switch.
        StoreI16(m_doc->GetScore()->GetTrack(1)->Rec() + TrackRecord::kTransposition, interval);
        m_doc->LayoutAllPages(FALSE);
        // Once shown both ways the built notes carry the dot offsets and accidental places the program works out.
        m_doc->DoCommand(36008);
        m_doc->DoCommand(36008);
        // The reference is taken after one switch there and back, so the comparison covers the
        // second pair and not the values that are worked out the first time.
        const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
        m_doc->DoCommand(36008);
        m_doc->DoCommand(36008);
        const fixture::Bytes after = fixture::SaveToBytes(*m_doc);
        EXPECT_EQ(after, before) << interval;
    }
}

TEST_F(DocumentCommands, TracksTransposedTwiceKeepsTheSpellingOfANonTransposingTrack)
{
    // The notes entered and saved by the program, the first of them a sharp spelt as entered.
    const std::filesystem::path stored = std::filesystem::path(BREVANO_SCENARIO_SCORES) / "command-table.brv";
    std::ifstream in(stored, std::ios::binary);
    ASSERT_TRUE(in.good()) << stored;
    const fixture::Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    // Build provides the document into which the stored score is then read.
    Build(2);
    fixture::ReadFromBytes(*m_doc, bytes);
    // Saved again after reading, so the comparison is between two saves by the same code and does
    // not depend on how the file itself was written. Here the very first pair of switches must
    // already give the bytes back.
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    m_doc->DoCommand(36008);
    m_doc->DoCommand(36008);
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
}

TEST_F(DocumentCommands, ZoomStepsMoveAlongTheirListsAndStopAtItsEnds)
{
    Build(2);
    // 38007 steps up and 38008 steps down. 50 goes up to 75 and 150 to 200, while 50 and 200 are
    // the ends. 70 and 250 stay where they are in both directions.
    struct Case {
        int16_t from;
        UINT id;
        int16_t to;
    };
    for (const Case& c :
         { Case { 50, 38007, 75 }, Case { 70, 38007, 70 }, Case { 200, 38007, 200 }, Case { 250, 38007, 250 },
           Case { 150, 38007, 200 }, Case { 50, 38008, 50 }, Case { 70, 38008, 70 }, Case { 200, 38008, 150 },
           Case { 250, 38008, 250 }, Case { 75, 38008, 50 } }) {
        m_doc->SetZoom(c.from);
        m_doc->DoCommand(c.id);
        EXPECT_EQ(m_doc->GetZoom(), c.to) << c.from << " " << c.id;
    }
    // The item for 70 sets the zoom directly, although the steps do not lead there.
    m_doc->DoCommand(38010);
    EXPECT_EQ(m_doc->GetZoom(), 70);
}

TEST_F(DocumentCommands, PageCommandsMoveTheCursorWithinTheScore)
{
    Build(2, 1);
    // The last page is worked out from the layout, so the test does not depend on how many pages
    // the systems take.
    const int last = m_doc->GetScore()->GetPageCount() - 1;
    ASSERT_GT(last, 0);
    m_doc->DoCommand(4328);
    EXPECT_EQ(m_doc->GetCursor().page, 0) << "no page before the first";
    m_doc->DoCommand(166);
    EXPECT_EQ(m_doc->GetCursor().page, last);
    // Going to the last page also moves the cursor to a measure, here the last one of the seven,
    // number 6. The first page likewise gives measure 0.
    EXPECT_EQ(m_doc->GetCursor().bar, 6);
    m_doc->DoCommand(4327);
    EXPECT_EQ(m_doc->GetCursor().page, last) << "no page after the last";
    m_doc->DoCommand(165);
    EXPECT_EQ(m_doc->GetCursor().page, 0);
    EXPECT_EQ(m_doc->GetCursor().bar, 0);
    m_doc->DoCommand(4327);
    EXPECT_EQ(m_doc->GetCursor().page, 1);
}

} // namespace

namespace {

TEST_F(DocumentCommands, AMeasureSavedWithoutItemsIsSavedOnceAndComesBackWithout)
{
    Build(2);
    CScore& score = *m_doc->GetScore();
    // Leaves the measure with no item array at all, which is not the same as an empty array; the
    // backup has to remember that difference.
    score.GetBar(3)->FreeItems(true);
    ASSERT_EQ(score.GetBar(3)->GetItems(), nullptr);
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    auto task = std::make_unique<CScoreTask>();
    task->Init(m_doc.get(), 34006);
    // The first save of the measure records that it had no items. This is the state Undo must
    // return to.
    ASSERT_TRUE(task->BackupBar(3));
    // The measure gets an item array with a tempo mark, then is saved a second time.
    ASSERT_TRUE(score.GetBar(3)->TakeOwnCopyOfItems(score.GetBar(2)));
    fixture::AddBarItem(*score.GetBar(3), fixture::Tempo(0, 140));
    // The second save of the same measure within one task must not replace the first. If it did,
    // Undo would bring back the tempo mark instead of the measure without items.
    ASSERT_TRUE(task->BackupBar(3));
    const fixture::Bytes after = fixture::SaveToBytes(*m_doc);
    ASSERT_NE(after, before);
    // The task passes to the document here, so the test must not use its own pointer any more.
    m_doc->AddUndoTask(std::move(task));
    m_doc->UndoTask();
    // Undo must take the array away again; an empty one left behind would not be the measure as it
    // was.
    EXPECT_EQ(score.GetBar(3)->GetItems(), nullptr);
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
    m_doc->RedoTask();
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), after);
}

} // namespace

namespace {

TEST_F(DocumentCommands, ATaskAlreadyInTheHistoryStaysThereWhenSomethingFailsAfterIt)
{
    Build(2);
    SelectNote();
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    // Throws from a window's update, at a point where the command has done its work and its step
    // is in the history. The exception has to stop inside DoCommand, since nothing here catches
    // it.
    CVesDoc::SetToolWindowNotifier([](int, int) { throw std::runtime_error("tool window"); });
    m_doc->DoCommand(57632);
    // Removed before Undo and Redo, which may notify the windows as well and would then throw into
    // the test.
    CVesDoc::SetToolWindowNotifier({});
    // The step must still be there after the exception. If it were dropped, the score would stay
    // changed with no way back.
    ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
    const fixture::Bytes after = fixture::SaveToBytes(*m_doc);
    EXPECT_NE(after, before);
    EXPECT_TRUE(m_messages.empty()) << "the command did happen";
    m_doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
    m_doc->RedoTask();
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), after);
}

} // namespace

namespace {

TEST_F(DocumentCommands, SwapTracksExchangesTwoTracksAsOneUndoableStep)
{
    Build(3);
    CScore& score = *m_doc->GetScore();
    // The names make the exchange visible, and they are written before the reference bytes so that
    // Undo has to bring them back as well.
    score.GetTrack(1)->SetName("Upper");
    score.GetTrack(2)->SetName("Lower");
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    ASSERT_TRUE(m_doc->SwapTracks(1, 2));
    const auto name = [&](int track) {
        char text[64] {};
        score.GetTrack(track)->GetName(text, sizeof text, true);
        return std::string(text);
    };
    EXPECT_EQ(name(1), "Lower");
    EXPECT_EQ(name(2), "Upper");
    // The note of track 1's third measure went with its track.
    const auto hasNote = [&](int track) {
        for (CBarItem* item : score.GetTrackBar(track, 2)->LiveItems()) {
            if (item->GetType() == kNoteItem) {
                return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(hasNote(1));
    EXPECT_TRUE(hasNote(2));
    // The check answers with a description of what it finds, so an empty text means that the
    // score's structure holds after the exchange.
    EXPECT_EQ(fixture::CheckScoreInvariants(score), "");
    const fixture::Bytes after = fixture::SaveToBytes(*m_doc);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 1);
    m_doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
    m_doc->RedoTask();
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), after);
    // A track cannot change places with itself, and in a score of three tracks number 3 is the
    // first that does not exist.
    EXPECT_FALSE(m_doc->SwapTracks(1, 1));
    EXPECT_FALSE(m_doc->SwapTracks(0, 3));
}

TEST_F(DocumentCommands, SwapTracksIsRefusedWhileANoteStandsOnEitherStaff)
{
    Build(3);
    fixture::NoteSpec crossing { .time = 0, .pos = 100, .value = 2 };
    // The second head has a staff offset of 1, so the note belongs to track 0 but reaches down to
    // the staff of track 1. Moving either of the two alone would pull the note apart.
    crossing.heads = { fixture::HeadSpec { .line = 0 }, fixture::HeadSpec { .line = 2, .staffOffset = 1 } };
    fixture::AddTrackItems(*m_doc->GetScore(), 0, 4, { fixture::Note(crossing) });
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    EXPECT_FALSE(m_doc->SwapTracks(1, 2)) << "a head of track 0 is drawn on track 1's staff";
    EXPECT_FALSE(m_doc->SwapTracks(0, 2)) << "the note itself is on track 0";
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    // The refusal is an answer to the caller and not a failure, so no message box appears.
    EXPECT_TRUE(m_messages.empty());
    // Tracks the note does not touch change places.
    Build(4);
    fixture::AddTrackItems(*m_doc->GetScore(), 0, 4, { fixture::Note(crossing) });
    // With four tracks, 2 and 3 are both clear of the note on tracks 0 and 1, so its presence
    // alone does not block the swap.
    EXPECT_TRUE(m_doc->SwapTracks(2, 3));
}

TEST_F(DocumentCommands, MoveTrackShiftsTheTracksBetweenAsOneUndoableStep)
{
    // Joins the one-letter names from the first track to the last, so the order of the whole score
    // can be compared as a single word.
    const auto names = [&] {
        std::string order;
        for (int t = 0; t < m_doc->GetScore()->GetTrackCount(); ++t) {
            char text[64] {};
            m_doc->GetScore()->GetTrack(t)->GetName(text, sizeof text, true);
            order += text;
        }
        return order;
    };
    struct Case {
        int from;
        int to;
        const char* order;
    };
    // The second number is the place the track has afterwards. From ABCD, moving 0 to 3 gives
    // BCDA, 3 to 1 gives ADBC and 1 to 2 gives ACBD; the tracks in between close up by one place.
    for (const Case& c : { Case { 0, 3, "BCDA" }, Case { 3, 1, "ADBC" }, Case { 1, 2, "ACBD" } }) {
        Build(4);
        for (int t = 0; t < 4; ++t) {
            const char name[2] = { static_cast<char>('A' + t), 0 };
            m_doc->GetScore()->GetTrack(t)->SetName(name);
        }
        const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
        ASSERT_TRUE(m_doc->MoveTrack(c.from, c.to)) << c.order;
        EXPECT_EQ(names(), c.order);
        // The staves keep their places on every system: each lies below the one before it.
        for (int l = 0; l < m_doc->GetScore()->GetLineCount(); ++l) {
            CLine* line = m_doc->GetScore()->GetLine(l);
            // Starts at 1 because each staff is compared with the one above it. Staves that had
            // moved along with their tracks would lie in the wrong order here.
            for (int s = 1; s < line->GetStaffCount(); ++s) {
                RECT above, below;
                line->GetStaff(s - 1)->GetStaffRect(above);
                line->GetStaff(s)->GetStaffRect(below);
                EXPECT_GT(below.top, above.bottom) << c.order << " system " << l << " staff " << s;
            }
        }
        EXPECT_EQ(fixture::CheckScoreInvariants(*m_doc->GetScore()), "") << c.order;
        EXPECT_EQ(m_doc->GetHistory().GetCount(), 1) << c.order;
        const fixture::Bytes after = fixture::SaveToBytes(*m_doc);
        m_doc->UndoTask();
        EXPECT_EQ(fixture::SaveToBytes(*m_doc), before) << c.order;
        m_doc->RedoTask();
        EXPECT_EQ(fixture::SaveToBytes(*m_doc), after) << c.order;
    }
    // A note of track 2 with a head on track 3's staff: a move reaching either is refused.
    Build(4);
    fixture::NoteSpec crossing { .time = 0, .pos = 100, .value = 2 };
    crossing.heads = { fixture::HeadSpec { .line = 0 }, fixture::HeadSpec { .line = 2, .staffOffset = 1 } };
    fixture::AddTrackItems(*m_doc->GetScore(), 2, 4, { fixture::Note(crossing) });
    // Moving track 0 to place 2 shifts tracks 1 and 2 up by one, so the crossing note would be
    // affected although its track is not the one named.
    EXPECT_FALSE(m_doc->MoveTrack(0, 2)) << "track 2 moves";
    EXPECT_FALSE(m_doc->MoveTrack(3, 0)) << "track 3 moves";
    // This move touches tracks 0 and 1 and ends above the crossing note, so it is allowed.
    EXPECT_TRUE(m_doc->MoveTrack(0, 1));
}

TEST_F(DocumentCommands, AnAbandonedSwapTellsTheUserOnceAndChangesNothing)
{
    Build(3);
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    // Fails the first allocation and a long run after it, so the swap cannot get through by trying
    // again, and undoing its work has to manage without new memory.
    SetAllocFailure(0, 100000);
    const BOOL swapped = m_doc->SwapTracks(1, 2);
    SetAllocFailure(0, 0);
    EXPECT_FALSE(swapped);
    // Many allocations may fail on the way, but the user is told once.
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
}

} // namespace

namespace {

TEST_F(DocumentCommands, SaveAsOffersTheTitleWithoutItsMarkAndTheSavedScoreIsUnmodified)
{
    Build(2);
    m_doc->SetTitle("Score1");
    m_doc->SetModified(true);
    // The star is the mark of a modified document and part of the title, so Save As must take it
    // off before it offers the name.
    ASSERT_STREQ(m_doc->GetTitle(), "Score1*");
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("save-as-" + std::to_string(getpid()));
    // The folder name holds the process id, so runs side by side do not meet; an old folder left
    // under the same id is cleared first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Spår Пьеса: one letter 1252 has, five it lacks.
    const std::string utf8Name = "Sp\xC3\xA5r \xD0\x9F\xD1\x8C\xD0\xB5\xD1\x81\xD0\xB0";
    std::vector<FileDialogRequest> asked;
    SetFileDialogResponder([&](const FileDialogRequest& request) {
        asked.push_back(request);
        // The answer is given in the form the program uses for paths, while the checks below look
        // on the disk under the UTF-8 name. Both must lead to the same file.
        return std::optional<std::string>(ProgramPath((dir / (utf8Name + ".brv")).string()));
    });
    // Without a path DoSave has to ask for one, which is what brings up the file dialog.
    ASSERT_TRUE(m_doc->DoSave(nullptr));
    SetFileDialogResponder({});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].fileName, "Score1");
    const std::filesystem::path onDisk = dir / (utf8Name + ".brv");
    EXPECT_TRUE(std::filesystem::is_regular_file(onDisk));
    EXPECT_EQ(AnsiToUtf8Lossless(static_cast<const char*>(m_doc->GetTitle())), utf8Name + ".brv");
    EXPECT_FALSE(m_doc->IsModified());
    // Closing right after the save asks nothing.
    EXPECT_TRUE(m_doc->SaveModified());
    EXPECT_TRUE(m_messages.empty());
    // The file opens again by the path the document keeps.
    const fixture::Bytes saved = fixture::SaveToBytes(*m_doc);
    CScoreWindowDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(m_doc->GetPathName()));
    EXPECT_EQ(fixture::SaveToBytes(reopened), saved);
    // Save As of a saved score offers its own file in its own folder.
    SetFileDialogResponder([&](const FileDialogRequest& request) {
        asked.push_back(request);
        // An empty answer is a cancelled dialog. DoSave then reports false, and what remains to be
        // checked is what the dialog was offered.
        return std::optional<std::string>();
    });
    m_doc->SetModified(true);
    EXPECT_FALSE(m_doc->DoSave(nullptr));
    SetFileDialogResponder({});
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].initialDir, ProgramPath(dir.string()));
    EXPECT_EQ(AnsiToUtf8Lossless(asked[1].fileName), utf8Name + ".brv");
    std::filesystem::remove_all(dir);
}

TEST_F(DocumentCommands, RevertReadsTheFileAgainAndEmptiesTheHistory)
{
    Build(2);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("revert-" + std::to_string(::getpid()) + ".bvs")).string();
    // The path is set separately after this save, since Revert needs the document to know its
    // file.
    ASSERT_TRUE(m_doc->OnSaveDocument(path.c_str()));
    m_doc->SetPathName(path.c_str(), FALSE);
    const fixture::Bytes saved = fixture::SaveToBytes(*m_doc);
    SelectNote();
    // Removes the selected note, which makes both the change and the undo step that Revert has to
    // throw away.
    m_doc->DoCommand(57632);
    ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
    ASSERT_TRUE(Enabled(32800));
    m_doc->DoCommand(32800);
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), saved);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    EXPECT_FALSE(m_doc->IsModified());
    // The document is the same as its file again, so there is nothing left to go back from.
    EXPECT_FALSE(Enabled(32800));
    // A file that has gone is reported and the score stays.
    std::filesystem::remove(path);
    SelectNote();
    m_doc->DoCommand(57632);
    const fixture::Bytes edited = fixture::SaveToBytes(*m_doc);
    // Emptied here so that the count below covers nothing but the Revert that cannot find its
    // file.
    m_messages.clear();
    m_doc->DoCommand(32800);
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), edited);
    EXPECT_EQ(m_messages.size(), 1u);
    // The failed Revert must leave the step in place, so the user can still undo the edit that is
    // kept.
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 1);
}

} // namespace

namespace {

TEST_F(DocumentCommands, CommandsOnASelectionUndoAndRedoByteForByte)
{
    for (UINT id :
         { 57632u, 57635u, 35300u, 35301u, 35304u, 35305u, 4325u, 35307u, 35902u, 35603u, 34009u, 1020u, 35709u }) {
        // A new score for each command, so that the changes and the history of one cannot carry
        // over to the next.
        Build(3);
        // A second note in the same measure, later than the first, which SelectNote then selects
        // with it. Commands that join notes need at least two.
        fixture::AddTrackItems(*m_doc->GetScore(), 1, 2, { fixture::Note({ .time = 480, .pos = 400, .value = 2 }) });
        SelectNote();
        // The round trip answers with a description of what went wrong, so the empty text is the
        // success.
        EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, id), "");
    }
    // A track far down a large score keeps its measures through Undo and Redo.
    Build(20);
    fixture::AddTrackItems(*m_doc->GetScore(), 18, 2, { fixture::Note({ .time = 0, .pos = 100, .value = 2 }) });
    SelectNote(18);
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, 57632), "");
}

} // namespace

namespace {

// Where the Cancel of an export's progress window stands on screen: a probe of the same template opens there.
void ExportCancelPoint(POINT& at)
{
    // The point comes back through a reference because the test's ASSERT macros can only be used
    // in a function that returns nothing.
    CProgressDlg probe;
    ASSERT_TRUE(probe.Open(CProgressDlg::kWritingMidiFile));
    RECT r {};
    ::GetWindowRect(::GetDlgItem(probe.m_hWnd, CProgressDlg::kCancel), &r);
    // The middle of the button, in screen coordinates, where a small difference in size does no
    // harm.
    at = { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    // The probe must be gone before the export opens its own window, or it would lie over the same
    // place.
    probe.Close();
    probe.DestroyWindow();
}

TEST_F(DocumentCommands, ExportAsksForAFileAndWritesTheScoreThere)
{
    // The progress window needs the GUI.
    static int argc = 1;
    static char name[] = "document_tests";
    static char* argv[] = { name, nullptr };
    ASSERT_TRUE(StartPlatformGui(argc, argv));
    Build(2);
    // The title carries the score's extension, so the suggested name shows that the export swaps
    // it for its own and does not add a second one.
    m_doc->SetTitle("Song.brv");
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("export-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::vector<FileDialogRequest> asked;
    // Empty at first, which the program takes as a cancelled dialog. The responder reads it by
    // reference, so a later assignment changes the answer without installing a new responder.
    std::optional<std::string> answer;
    SetFileDialogResponder([&](const FileDialogRequest& request) {
        asked.push_back(request);
        return answer;
    });
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);

    // Cancelled: nothing is written.
    EXPECT_TRUE(m_doc->DoCommand(32802));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].defaultExt, "mid");
    EXPECT_EQ(asked[0].fileName, "Song.mid");
    EXPECT_EQ(ParseFileFilter(asked[0].filter), (std::vector<std::pair<std::string, std::string>> {
                                                    { "Standard MIDI File - Format 1 (*.mid)", "*.mid" } }));
    EXPECT_TRUE(std::filesystem::is_empty(dir));

    answer = (dir / "score.mid").string();
    EXPECT_TRUE(m_doc->DoCommand(32802));
    std::ifstream in(dir / "score.mid", std::ios::binary);
    const fixture::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const fixture::SmfFile file = fixture::ReadSmf(bytes);
    EXPECT_EQ(file.error, "");
    EXPECT_EQ(file.format, 1);
    // Two score tracks and the tempo track in front of them make three.
    EXPECT_EQ(file.tracks.size(), 3u) << "the tempo track and one per track";
    // Exporting reads the score and must neither change it nor add a step to the history.
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    EXPECT_TRUE(m_messages.empty());

    // Cancel held down in the progress window: the half-written file goes. The window opens where a probe of the
    // same template stands.
    POINT cancelAt {};
    // A failed ASSERT in the helper ends just the helper; this wrapper ends the test too, so it
    // does not go on with a point that was never found.
    ASSERT_NO_FATAL_FAILURE(ExportCancelPoint(cancelAt));
    answer = (dir / "cancelled.mid").string();
    SetFileDialogResponder([&](const FileDialogRequest&) {
        // Pressed while the file is being asked for, before the progress window opens, so the
        // button is already down when Cancel appears under the pointer. The two steps below play
        // the move and the press.
        ScriptedInput().MoveTo(cancelAt.x, cancelAt.y).Press();
        ScriptedInput().RunStep();
        ScriptedInput().RunStep();
        return answer;
    });
    EXPECT_TRUE(m_doc->DoCommand(32802));
    // Let go and played out, so the button is not still held down for the next window or test.
    ScriptedInput().Release();
    ScriptedInput().RunStep();
    EXPECT_FALSE(std::filesystem::exists(dir / "cancelled.mid"));
    EXPECT_TRUE(m_messages.empty());

    // A folder that is not there: the user is told, and no file is left.
    answer = (dir / "missing" / "score.mid").string();
    EXPECT_TRUE(m_doc->DoCommand(32802));
    ASSERT_EQ(m_messages.size(), 1u);
    char text[256];
    // Compared with the text from the string table, so the check follows the program's own
    // wording.
    EXPECT_EQ(m_messages[0], LoadResString(10033, text, sizeof text));
    // The export must not create the missing folder to make the path work.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

    SetFileDialogResponder({});
    std::filesystem::remove_all(dir);
}


// Export over a file that is there: the new file is written beside it and takes its place only when whole, so a
// cancel or a failure at any step of the write leaves the old file's bytes; a completed export replaces it.
TEST_F(DocumentCommands, ExportOverAFileKeepsItUntilTheNewOneIsWhole)
{
    static int argc = 1;
    static char name[] = "document_tests";
    static char* argv[] = { name, nullptr };
    ASSERT_TRUE(StartPlatformGui(argc, argv));
    // The pointer away from where a progress window's Cancel stands.
    ScriptedInput().MoveTo(0, 0);
    // Plays the move, so the pointer has really left the place where the earlier export test
    // pressed.
    ScriptedInput().RunStep();
    Build(2);
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / ("export-over-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto contents = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return fixture::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // Counts everything in the folder, so a temporary file left beside the export is found
    // whatever it is called.
    auto filesIn = [&dir] { return std::distance(fs::directory_iterator(dir), fs::directory_iterator {}); };
    const fs::path path = dir / "song.mid";
    // Contents that a real export of this score would not give, so it can be seen whether the old
    // file or a new one is there.
    const fixture::Bytes old { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 1, 0xE0, 'o', 'l', 'd' };
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(old.data()), std::streamsize(old.size()));
    std::string answer = path.string();
    // The responder reads the local answer when it is asked, so pointing it at another file and
    // back takes an assignment and no new responder.
    SetFileDialogResponder([&](const FileDialogRequest&) { return std::optional<std::string>(answer); });

    // The whole export elsewhere, counting its writes.
    int writes = 0;
    // Called at each step of the save. Returning 0 lets the step go on, and an error number makes
    // it fail; here it just counts the writes.
    SetSaveStepResponder([&](SaveStep step, int) {
        writes += step == SaveStep::write ? 1 : 0;
        return 0;
    });
    answer = (dir / "whole.mid").string();
    ASSERT_TRUE(m_doc->DoCommand(32802));
    // Kept as the reference for the last part of the test, where the finished export must have
    // exactly these bytes.
    const fixture::Bytes whole = contents(dir / "whole.mid");
    // Removed so that the folder holds one file again, which the counts below depend on.
    fs::remove(dir / "whole.mid");
    ASSERT_GE(writes, 5) << "the header, then each chunk's header and data";
    answer = path.string();

    char notWritten[256];
    LoadResString(10033, notWritten, sizeof notWritten);
    struct Case {
        SaveStep step;
        int index;
    };
    // Opening, flushing and renaming are failed at their first occurrence. The writes happen
    // several times, so the loop below adds a case for every one that was counted.
    std::vector<Case> cases { { SaveStep::open, 0 }, { SaveStep::flush, 0 }, { SaveStep::rename, 0 } };
    for (int i = 0; i < writes; ++i) {
        cases.push_back({ SaveStep::write, i });
    }
    for (const Case& c : cases) {
        const std::string step = std::to_string(static_cast<int>(c.step)) + "/" + std::to_string(c.index);
        m_messages.clear();
        // Fails the chosen step at the chosen occurrence and lets all others through, so each run
        // breaks in exactly one place.
        SetSaveStepResponder([&](SaveStep at, int index) { return at == c.step && index == c.index ? EIO : 0; });
        // The command counts as handled even when the export fails; the failure is told by the
        // message, not by the return value.
        EXPECT_TRUE(m_doc->DoCommand(32802)) << step;
        EXPECT_EQ(contents(path), old) << step;
        EXPECT_EQ(filesIn(), 1) << step << ": nothing left beside it";
        // Must stop the run here when it fails, because the next check reads the first message.
        ASSERT_EQ(m_messages.size(), 1u) << step;
        EXPECT_EQ(m_messages[0], notWritten) << step;
    }
    // From here on the saving steps work again, so a file that stays unchanged in the next part is
    // the work of Cancel.
    SetSaveStepResponder({});

    // Cancel held down in the progress window, where a probe of the same template puts it.
    POINT cancelAt {};
    ASSERT_NO_FATAL_FAILURE(ExportCancelPoint(cancelAt));
    m_messages.clear();
    SetFileDialogResponder([&](const FileDialogRequest&) {
        ScriptedInput().MoveTo(cancelAt.x, cancelAt.y).Press();
        ScriptedInput().RunStep();
        ScriptedInput().RunStep();
        return std::optional<std::string>(answer);
    });
    EXPECT_TRUE(m_doc->DoCommand(32802));
    ScriptedInput().Release();
    ScriptedInput().RunStep();
    EXPECT_EQ(contents(path), old) << "cancelled";
    EXPECT_EQ(filesIn(), 1);
    // The user asked for the cancel, so unlike a failed write it is not reported.
    EXPECT_TRUE(m_messages.empty());

    SetFileDialogResponder([&](const FileDialogRequest&) { return std::optional<std::string>(answer); });
    EXPECT_TRUE(m_doc->DoCommand(32802));
    // The name, the folder and the old file are the same as in the failed runs, so those kept the
    // old bytes because of the failure and not because the file could not be replaced.
    EXPECT_EQ(contents(path), whole) << "a completed export replaces the file";
    EXPECT_EQ(filesIn(), 1);
    EXPECT_TRUE(m_messages.empty());

    SetFileDialogResponder({});
    fs::remove_all(dir);
}

} // namespace
