// The Lyrics window driven as its user drives it: lines inserted, named, typed in two fonts, switched between,
// applied onto the notes and deleted (with the items of later lines following their lines), the controls'
// state, and a screenshot under a real X server.
#include "tests/edit/LyricWindowFixture.h"

#include <filesystem>

#include "tests/support/XServerRun.h"

namespace {

std::filesystem::path LyricWindowShotPath()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "lyrics-window.png";
}

TEST_F(LyricWindow, WithoutADocumentOnlyCloseAndHelpAct)
{
    m_wnd.Show();
    EXPECT_EQ(TabCount(), 0);
    for (int id : { CLyricWnd::kInsert, CLyricWnd::kDelete, CLyricWnd::kApply, CLyricWnd::kName, CLyricWnd::kMeasure,
                    CLyricWnd::kText }) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Enabled(id));
    }
    EXPECT_TRUE(Enabled(IDCANCEL));
    EXPECT_TRUE(Enabled(CLyricWnd::kHelp));
    Click(CLyricWnd::kInsert);
    EXPECT_EQ(m_wnd.GetCurrentLine(), -1);
}

TEST_F(LyricWindow, InsertNameSwitchApplyAndDelete)
{
    m_wnd.SetDocument(m_doc.get());
    m_wnd.Show();
    EXPECT_TRUE(Enabled(CLyricWnd::kInsert));
    EXPECT_FALSE(Enabled(CLyricWnd::kDelete));

    Click(CLyricWnd::kInsert);
    ASSERT_EQ(LineCount(), 1);
    EXPECT_EQ(TabText(0), "Lyrics 1");
    EXPECT_EQ(Text(CLyricWnd::kName), "Lyrics 1");
    EXPECT_TRUE(Enabled(CLyricWnd::kDelete));
    Type(CLyricWnd::kName, "Verse one");
    m_wnd.GetTextField()->SetText("Hel-lo world");

    // Inserting stores the line being left: name, settings and syllables.
    Click(CLyricWnd::kInsert);
    ASSERT_EQ(LineCount(), 2);
    EXPECT_EQ(m_wnd.GetCurrentLine(), 1);
    EXPECT_EQ(TabText(0), "Verse one");
    EXPECT_EQ(TabText(1), "Lyrics 2");
    CLyricLine* first = Score().GetLyricLine(0);
    EXPECT_STREQ(first->GetName(), "Verse one");
    EXPECT_EQ(first->GetTextLength() >= 12, true);
    ASSERT_EQ(first->GetSyllableCount(), 4); // Hel, -, lo, world
    for (int j : { 0, 2, 3 }) {
        SCOPED_TRACE(j);
        EXPECT_GT(LoadI16(first->GetSyllable(j) + SyllableRecord::kWidth), 0);
    }
    EXPECT_EQ(m_wnd.GetTextField()->GetText(), "");

    m_wnd.GetTextField()->SetText("la la la la");
    Type(CLyricWnd::kMeasure, "2");
    Type(CLyricWnd::kVerse, "2");

    // Back to the first line: its text, name and settings come again; the second line was stored on the way.
    PickTab(0);
    EXPECT_EQ(m_wnd.GetCurrentLine(), 0);
    EXPECT_EQ(Text(CLyricWnd::kName), "Verse one");
    EXPECT_EQ(m_wnd.GetTextField()->GetText(), "Hel-lo world");
    EXPECT_EQ(Text(CLyricWnd::kMeasure), "1");
    CLyricLine* second = Score().GetLyricLine(1);
    EXPECT_EQ(LoadI16(second->Rec() + LyricLineRecord::kFirstBar), 1);
    EXPECT_EQ(LoadI8(second->Rec() + LyricLineRecord::kVerse), 1);
    EXPECT_EQ(second->GetSyllableCount(), 4);

    Click(CLyricWnd::kApply);
    EXPECT_EQ(Placed(), (Placements { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 } }));
    PickTab(1);
    EXPECT_EQ(Text(CLyricWnd::kMeasure), "2");
    Click(CLyricWnd::kApply);
    EXPECT_EQ(Placed(),
              (Placements { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 } }));

    // With two lines present the next is number 3; put after the first line, it moves the second line's items up.
    PickTab(0);
    Click(CLyricWnd::kInsert);
    EXPECT_EQ(LineCount(), 3);
    EXPECT_EQ(m_wnd.GetCurrentLine(), 1);
    EXPECT_EQ(TabText(1), "Lyrics 3");
    EXPECT_EQ(TabText(2), "Lyrics 2");
    EXPECT_EQ(Placed(),
              (Placements { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 2, 0 }, { 2, 1 }, { 2, 2 }, { 2, 3 } }));
    Click(CLyricWnd::kDelete);
    EXPECT_EQ(Placed(),
              (Placements { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 } }));
    Click(CLyricWnd::kInsert);
    EXPECT_EQ(TabText(2), "Lyrics 3");
    EXPECT_EQ(LineCount(), 3);

    // Deleting the first line removes its items and moves the items of the later line down to its new index.
    PickTab(0);
    Click(CLyricWnd::kDelete);
    ASSERT_EQ(LineCount(), 2);
    EXPECT_EQ(TabCount(), 2);
    EXPECT_EQ(TabText(0), "Lyrics 2");
    EXPECT_STREQ(Score().GetLyricLine(0)->GetName(), "Lyrics 2");
    EXPECT_EQ(m_wnd.GetCurrentLine(), 0);
    EXPECT_EQ(m_wnd.GetTextField()->GetText(), "la la la la");
    EXPECT_EQ(Placed(), (Placements { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 } }));

    // Undo gives the line and its items back, the later line's items with their old index.
    m_doc->UndoTask();
    EXPECT_EQ(LineCount(), 3);
    EXPECT_STREQ(Score().GetLyricLine(0)->GetName(), "Verse one");
    EXPECT_EQ(Placed(),
              (Placements { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 } }));
}

// Undo and Redo of the window's edits leave the window showing the lines as the score holds them, so that closing
// it (which stores the line in hand) writes nothing stale over what came back.
TEST_F(LyricWindow, UndoOfAnEditLeavesTheWindowOnTheRestoredLines)
{
    m_wnd.SetDocument(m_doc.get());
    m_wnd.Show();
    Click(CLyricWnd::kInsert);
    Type(CLyricWnd::kName, "Soprano");
    m_wnd.GetTextField()->SetText("one two");
    Click(CLyricWnd::kInsert);
    m_wnd.GetTextField()->SetText("three four");
    PickTab(0);
    Click(CLyricWnd::kDelete);
    ASSERT_EQ(LineCount(), 1);
    EXPECT_EQ(m_wnd.GetTextField()->GetText(), "three four");

    m_doc->UndoTask();
    EXPECT_EQ(TabCount(), 2);
    EXPECT_EQ(m_wnd.GetCurrentLine(), 0);
    EXPECT_EQ(Text(CLyricWnd::kName), "Soprano");
    EXPECT_EQ(m_wnd.GetTextField()->GetText(), "one two");
    Click(IDCANCEL);
    ASSERT_EQ(LineCount(), 2);
    EXPECT_STREQ(Score().GetLyricLine(0)->GetName(), "Soprano");
    EXPECT_EQ(Score().GetLyricLine(0)->GetSyllableCount(), 2);
    EXPECT_STREQ(Score().GetLyricLine(1)->GetName(), "Lyrics 2");

    // Redo deletes the line again, and the window follows.
    m_wnd.Show();
    m_doc->RedoTask();
    EXPECT_EQ(TabCount(), 1);
    EXPECT_EQ(TabText(0), "Lyrics 2");
    EXPECT_EQ(m_wnd.GetTextField()->GetText(), "three four");
    Click(IDCANCEL);
    ASSERT_EQ(LineCount(), 1);
    EXPECT_STREQ(Score().GetLyricLine(0)->GetName(), "Lyrics 2");
}

// Insert Lyric is a step of the history: Undo takes the new line out and gives the later line's items their index
// back before an earlier Apply is undone, and undoing everything gives the score as it was.
TEST_F(LyricWindow, InsertLyricIsAnUndoStepInItsPlace)
{
    const Bytes start = fixture::SaveToBytes(*m_doc);
    m_wnd.SetDocument(m_doc.get());
    m_wnd.Show();
    Click(CLyricWnd::kInsert);
    m_wnd.GetTextField()->SetText("a b c d");
    Click(CLyricWnd::kApply);
    Click(CLyricWnd::kInsert);
    m_wnd.GetTextField()->SetText("e f g h");
    Type(CLyricWnd::kMeasure, "2");
    Click(CLyricWnd::kApply);
    const Placements both { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 } };
    ASSERT_EQ(Placed(), both);

    // The lines as Insert stores them before it inserts (storing is no step).
    PickTab(0);
    ASSERT_TRUE(m_wnd.StoreLine());
    const Bytes applied = fixture::SaveToBytes(*m_doc);
    Click(CLyricWnd::kInsert);
    ASSERT_EQ(LineCount(), 3);
    const Bytes inserted = fixture::SaveToBytes(*m_doc);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 5);

    m_doc->UndoTask();
    EXPECT_EQ(LineCount(), 2);
    EXPECT_EQ(Placed(), both);
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), applied);
    EXPECT_EQ(TabCount(), 2);
    EXPECT_EQ(m_wnd.GetCurrentLine(), 0);
    m_doc->RedoTask();
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), inserted);
    EXPECT_EQ(TabText(1), "Lyrics 3");
    EXPECT_EQ(m_wnd.GetCurrentLine(), 1);

    // Back past the second Apply: the second line keeps its text, only its items go.
    for (int i = 0; i < 2; ++i) {
        m_doc->UndoTask();
    }
    ASSERT_EQ(LineCount(), 2);
    EXPECT_EQ(Placed(), (Placements { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 } }));
    while (m_doc->GetUndoTask() != nullptr) {
        m_doc->UndoTask();
    }
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), start);
    EXPECT_EQ(TabCount(), 0);
}

TEST_F(LyricWindow, CloseStoresTheLineAndHides)
{
    m_wnd.SetDocument(m_doc.get());
    m_wnd.Show();
    Click(CLyricWnd::kInsert);
    m_wnd.GetTextField()->SetText("one two");
    Type(CLyricWnd::kName, "Alto");
    Type(CLyricWnd::kVerse, "3");
    Click(IDCANCEL);
    EXPECT_FALSE(m_wnd.IsWindowVisible());
    EXPECT_NE(m_wnd.m_hWnd, nullptr);
    CLyricLine* line = Score().GetLyricLine(0);
    EXPECT_STREQ(line->GetName(), "Alto");
    EXPECT_EQ(line->GetSyllableCount(), 2);
    EXPECT_EQ(LoadI8(line->Rec() + LyricLineRecord::kVerse), 2);
    // Shown again, the stored line comes back.
    m_wnd.Show();
    EXPECT_TRUE(m_wnd.IsWindowVisible());
    EXPECT_EQ(Text(CLyricWnd::kName), "Alto");
    EXPECT_EQ(m_wnd.GetTextField()->GetText(), "one two");
}

// Words typed shorter than the line had: the items of the syllables gone are let go as the line is stored, not by
// whichever edit draws them next (whose Undo would not give them back as they were).
TEST_F(LyricWindow, StoringAShorterLineLetsGoOfTheItemsOfTheSyllablesGone)
{
    m_wnd.SetDocument(m_doc.get());
    m_wnd.Show();
    Click(CLyricWnd::kInsert);
    m_wnd.GetTextField()->SetText("a b c d e f");
    Click(CLyricWnd::kApply);
    ASSERT_EQ(Placed().size(), 6u);
    m_wnd.GetTextField()->SetText("a b");
    Click(IDCANCEL);
    EXPECT_EQ(Placed(), (Placements { { 0, 0 }, { 0, 1 } }));
}

// Every verse the window offers survives a save and a reopening: a line's verse lies where a measure item keeps its
// selection flags, which reading clears.
TEST_F(LyricWindow, EveryVerseOfALineIsReadBackFromTheFile)
{
    m_wnd.SetDocument(m_doc.get());
    m_wnd.Show();
    for (int verse = 1; verse <= 8; ++verse) {
        Click(CLyricWnd::kInsert);
        m_wnd.GetTextField()->SetText("la la");
        Type(CLyricWnd::kVerse, std::to_string(verse).c_str());
    }
    Click(IDCANCEL);
    const Bytes saved = fixture::SaveToBytes(*m_doc);
    CVesDoc reopened;
    fixture::ReadFromBytes(reopened, saved);
    for (int line = 0; line < 8; ++line) {
        CLyricLine* read = reopened.GetScore()->GetLyricLine(line);
        ASSERT_NE(read, nullptr) << line;
        EXPECT_EQ(LoadI8(read->Rec() + LyricLineRecord::kVerse), line) << "the line of verse " << line + 1;
    }
    EXPECT_EQ(fixture::SaveToBytes(reopened), saved);
}

// Apply Lyric hangs every word when a measure the words reach was read without an item array (which a measure
// record allows): the measure is given one for the room its words take.
TEST_F(LyricWindow, ApplyPlacesEveryWordOverAMeasureWithoutAnItemArray)
{
    // The words run from the first measure into the second, which has no array.
    Score().GetBar(1)->FreeItems(true);
    ASSERT_EQ(Score().GetBar(1)->GetItems(), nullptr);
    m_wnd.SetDocument(m_doc.get());
    m_wnd.Show();
    Click(CLyricWnd::kInsert);
    m_wnd.GetTextField()->SetText("a b c d e f g h");
    Click(CLyricWnd::kApply);
    EXPECT_EQ(Placed().size(), 8u);
    EXPECT_NE(Score().GetBar(1)->GetBeatChart(), nullptr);
    const Bytes applied = fixture::SaveToBytes(*m_doc);
    m_doc->UndoTask();
    EXPECT_TRUE(Placed().empty());
    m_doc->RedoTask();
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), applied);
}

TEST_F(LyricWindow, ANameUpToAndBeyondTheFieldsLengthKeepsItsFirst31Characters)
{
    m_wnd.SetDocument(m_doc.get());
    m_wnd.Show();
    Click(CLyricWnd::kInsert);
    for (const size_t length : { size_t { 31 }, size_t { 40 } }) {
        SCOPED_TRACE(length);
        const std::string typed = std::string(length - 1, 'n') + "Z";
        Type(CLyricWnd::kName, typed.c_str());
        ASSERT_TRUE(m_wnd.StoreLine());
        EXPECT_EQ(std::string(Score().GetLyricLine(0)->GetName()), typed.substr(0, LyricLineRecord::kNameCapacity - 1));
    }
}

TEST_F(LyricWindow, ALineInTwoFontsShowsBothAgain)
{
    m_wnd.SetDocument(m_doc.get());
    m_wnd.Show();
    Click(CLyricWnd::kInsert);
    CTextEdit* field = m_wnd.GetTextField();
    field->SetText("Bold plain");
    field->SetSel(0, 4);
    PickCombo(CLyricWnd::kStyle, FontSpec::kBold);
    Click(CLyricWnd::kInsert);
    EXPECT_EQ(field->GetText(), "");
    ASSERT_EQ(field->ReadRuns().size(), 1u);

    PickTab(0);
    EXPECT_EQ(field->GetText(), "Bold plain");
    const std::vector<CTextEdit::Run> runs = field->ReadRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].start, 0);
    EXPECT_EQ(runs[0].spec[FontSpec::kStyleOffset], FontSpec::kBold);
    EXPECT_EQ(runs[1].start, 4);
    EXPECT_EQ(runs[1].spec[FontSpec::kStyleOffset], 0);
    EXPECT_EQ(LoadI16(runs[1].spec + FontSpec::kSizeOffset), CLyricWnd::DefaultFont().size);
    // The stored line keeps both runs.
    EXPECT_EQ(Score().GetLyricLine(0)->GetRunCount(), 2);
}

TEST_F(LyricWindow, ApplyIsDisabledOutsideTheFieldsRanges)
{
    m_wnd.SetDocument(m_doc.get());
    m_wnd.Show();
    Click(CLyricWnd::kInsert);
    m_wnd.GetTextField()->SetText("one two");
    struct Case {
        int field;
        const char* value;
        bool enabled;
    };
    const Case cases[] = {
        { CLyricWnd::kMeasure, "12", true }, { CLyricWnd::kMeasure, "13", false }, { CLyricWnd::kMeasure, "0", false },
        { CLyricWnd::kMeasure, "1", true },  { CLyricWnd::kTrack, "3", false },    { CLyricWnd::kTrack, "2", true },
        { CLyricWnd::kVoice, "5", false },   { CLyricWnd::kVoice, "4", true },     { CLyricWnd::kVerse, "9", false },
        { CLyricWnd::kVerse, "8", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.value);
        Type(c.field, c.value);
        EXPECT_EQ(Enabled(CLyricWnd::kApply), c.enabled);
    }
    // Past the score, nothing is placed even when Apply is forced.
    Type(CLyricWnd::kTrack, "1");
    Type(CLyricWnd::kMeasure, "13");
    m_wnd.OnCommand(CLyricWnd::kItemCommandBase + CLyricWnd::kApply);
    EXPECT_EQ(Placed(), Placements {});
}

TEST_F(LyricWindow, Screenshot)
{
    if (!InsideXServerRun()) {
        RunUnderXServer("LyricWindow.Screenshot", LyricWindowShotPath());
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    UseRealClock();
    m_wnd.SetDocument(m_doc.get());
    m_wnd.Show();
    Click(CLyricWnd::kInsert);
    Type(CLyricWnd::kName, "Soprano");
    CTextEdit* field = m_wnd.GetTextField();
    field->SetText("Hel-lo world, love_ _ you");
    field->SetSel(0, 6);
    PickCombo(CLyricWnd::kStyle, FontSpec::kBold);
    field->SetCaret(0);
    Click(CLyricWnd::kInsert);
    PickTab(0);
    ASSERT_TRUE(WaitUntilShownOnScreen(m_wnd.m_hWnd, 200));
    for (int i = 0; i < 3; ++i) {
        wintest::PumpPending();
        WaitUntilShownOnScreen(m_wnd.m_hWnd, 20);
    }
    EXPECT_TRUE(SaveScreenshot(m_wnd.m_hWnd, LyricWindowShotPath().c_str()));
}

} // namespace
