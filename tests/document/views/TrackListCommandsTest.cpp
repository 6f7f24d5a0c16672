// The track list's edits that reach the document's commands: a mute drag, the modified mark, moving a track, Setup
// Track, a key passed on from the number editor, the patch editor's settings commands, and the hints the score's
// own track commands send.
#include "tests/views/TrackListFixture.h"

#include "document/CScoreWindowDoc.h"

namespace tracklist {

TEST_F(TrackList, DraggingOverMuteCellsSetsEachToTheOppositeOfTheFirstOnce)
{
    MakeDocument(5);
    Track(2)->SetStaffFlag(TrackRecord::kMuted, true);
    doc->GetCursor().track = 4;
    const POINT from = Cell(0, V::kMute), to = Cell(3, V::kMute);
    // Down over four tracks and back up over two of them.
    ScriptedInput().Wait(1000).MoveTo(view->m_hWnd, from.x, from.y).Press();
    for (int row : { 1, 2, 3, 2, 1 })
        ScriptedInput().MoveTo(view->m_hWnd, to.x, Cell(row, V::kMute).y);
    ScriptedInput().Release();
    Pump();
    for (int t = 0; t < 4; ++t)
        EXPECT_TRUE(Track(t)->IsMuted()) << t;
    EXPECT_FALSE(Track(4)->IsMuted());
    EXPECT_EQ(Hints(CVesDoc::kTrackWindow, 4321), 3) << "one 4321 per toggle: track 2 was muted already";
    EXPECT_EQ(doc->GetCursor().track, 4) << "the cursor's track comes back";
    EXPECT_TRUE(doc->IsModified());
    Click(2, V::kSolo);
    EXPECT_TRUE(Track(2)->IsSoloed());
}

// The cells change the track records outside the history: no Undo step, and the modified mark set exactly when the
// file's bytes differ from the last save's (an entry that changed nothing, or a value stepped back, leaves it clear;
// the voices shown apart are kept in the file too).
TEST_F(TrackList, TheModifiedMarkFollowsWhatTheCellsChangedInTheFile)
{
    MakeDocument(2);
    SetVoices(1, 2, false);
    view->RebuildRows();
    const struct {
        const char* what;
        std::function<void()> act;
        bool changes;
    } cases[] = {
        { "a volume editor left as it opened", [&] { ClickForEditor(0, V::kVolume); Key(VK_RETURN); }, false },
        { "a volume typed", [&] { ClickForEditor(0, V::kVolume); Type("77"); Key(VK_RETURN); }, true },
        { "a pan pop-up dismissed", [&] { pick = -1; Hold(0, V::kPan); }, false },
        { "a pan chosen", [&] { pick = 70; Hold(0, V::kPan); }, true },
        { "the stem stepped", [&] { Click(0, V::kStem); }, true },
        { "the stem stepped round to where it was", [&] { for (int i = 0; i < 3; ++i) Click(0, V::kStem); }, false },
        { "a track muted", [&] { Click(1, V::kMute); }, true },
        { "the voices shown apart", [&] { Click(1, V::kExpand); }, true },
    };
    for (const auto& c : cases) {
        doc->RememberSavedContent();
        doc->SetModified(false);
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        c.act();
        EXPECT_EQ(fixture::SaveToBytes(*doc) != before, c.changes) << c.what;
        EXPECT_EQ(doc->IsModified() != FALSE, c.changes) << c.what;
        EXPECT_EQ(doc->GetHistory().GetCount(), 0) << c.what << " makes no Undo step";
    }
}

TEST_F(TrackList, DraggingATrackNumberMovesTheTrackAsOneUndoStep)
{
    MakeDocument(4);
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from = Cell(0, V::kNumber), to = Cell(2, V::kNumber);
    ScriptedInput().Wait(1000).Drag(view->m_hWnd, from, to);
    Pump();
    EXPECT_EQ(Names(), "BCAD");
    EXPECT_EQ(doc->GetHistory().GetCount(), 1);
    EXPECT_EQ(Text(2, V::kName), "A") << "the rows follow";
    const fixture::Bytes after = fixture::SaveToBytes(*doc);
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
    EXPECT_EQ(Text(0, V::kName), "A");
    doc->RedoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), after);
    // Upward past the first row, to the first place.
    ScriptedInput().Wait(1000).Drag(view->m_hWnd, Cell(3, V::kNumber), POINT { from.x, -30 });
    Pump();
    EXPECT_EQ(Names(), "DBCA");
}

TEST_F(TrackList, ADoubleClickOnATrackNumberOpensSetupTrackOnThatTrack)
{
    MakeDocument(3);
    doc->GetCursor().track = 0;
    std::vector<UINT> opened;
    SetDialogResponder([&](const DialogTurn& turn) {
        opened.push_back(turn.templateId);
        PressDialogButton(turn.hwnd, IDCANCEL);
    });
    const POINT at = Cell(2, V::kNumber);
    ScriptedInput().Wait(1000).DoubleClick(view->m_hWnd, at.x, at.y);
    Pump();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(doc->GetCursor().track, 0) << "the cursor's track comes back after the dialog";
}

TEST_F(TrackList, KeyPlusIsHeldToItsRangeAndSpaceEndsTheEntry)
{
    MakeDocument(2);
    Track(1)->SetVoiceTranspose(-1, 40);
    view->RebuildRows();
    ClickForEditor(1, V::kKeyPlus);
    ASSERT_NE(Editor(), nullptr);
    Key(VK_SPACE);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Track(1)->GetVoiceTranspose(0), 36);

    // Dragged up, the value climbs and the entry ends with the drag: the editor is gone and the value stored.
    const POINT at = Cell(0, V::kKeyPlus);
    {
        ClockTender tender;
        ScriptedInput().Wait(1000).Drag(view->m_hWnd, at, POINT { at.x, at.y - 40 }, 8);
        Pump();
    }
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_GT(Track(0)->GetVoiceTranspose(0), 0);
    EXPECT_EQ(Track(0)->GetVoiceTranspose(7), Track(0)->GetVoiceTranspose(0));
}

TEST_F(TrackList, ThePatchEditorKeepsTheVoicesBankBytes)
{
    MakeDocument(2);
    Track(1)->SetVoicePatch(-1, 0x01020000);
    view->RebuildRows();
    ClickForEditor(0, V::kPatch);
    ASSERT_NE(Editor(), nullptr);
    char text[64];
    Editor()->FormatValue(text, sizeof text);
    EXPECT_STREQ(text, "None");
    Type("6");
    Key(VK_RETURN);
    EXPECT_EQ(Track(0)->GetVoicePatch(0), 5);
    EXPECT_EQ(Track(0)->GetVoicePatch(7), 5);

    ClickForEditor(1, V::kPatch);
    Type("6");
    Key(VK_RETURN);
    EXPECT_EQ(Track(1)->GetVoicePatch(0), 0x01020005);
    // An editor left as it opened stores nothing.
    Track(1)->SetVoicePatch(2, 9);
    ClickForEditor(1, V::kPatch);
    Key(VK_RETURN);
    EXPECT_EQ(Track(1)->GetVoicePatch(2), 9);
}

TEST_F(TrackList, HintsRebuildOrRedrawAndTheCaptionNamesTheScore)
{
    MakeDocument(2);
    CString caption;
    wnd->GetWindowText(caption);
    EXPECT_EQ(std::string(static_cast<const char*>(caption)).rfind("Track List : ", 0), 0u);
    SetVoices(1, 3, true);
    EXPECT_EQ(view->GetRowCount(), 2) << "rows wait for the rebuild";
    doc->NotifyToolWindow(CVesDoc::kTrackWindow, CTrackView::kHintRebuild);
    EXPECT_EQ(view->GetRowCount(), 5);
    // The score's own track commands reach the list.
    auto* windowDoc = dynamic_cast<CScoreWindowDoc*>(doc.get());
    ASSERT_NE(windowDoc, nullptr) << "the program's documents are the editor's";
    ASSERT_TRUE(windowDoc->SwapTracks(0, 1));
    EXPECT_EQ(Text(0, V::kName), "B");
    EXPECT_EQ(view->GetRowCount(), 5);
}

} // namespace tracklist
