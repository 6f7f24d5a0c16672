// The structure commands run through the document as the user gives them (their dialogs answered by a responder):
// measures and pages inserted and deleted with the items that span them, the meter, tempo marks and measure
// numbers; each one Undo step that gives the file back byte for byte, and Redo the changed one.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "edit/CAddBarDlg.h"
#include "edit/CAddPageDlg.h"
#include "edit/CBarNumTask.h"
#include "edit/CMeterDlg.h"
#include "edit/CTempoDlg.h"
#include "foundation/ResString.h"
#include "items/BarNumberRecord.h"
#include "items/CBeatChart.h"
#include "items/CPageText.h"
#include "items/CTempo.h"
#include "items/DynamicRecord.h"
#include "items/ItemShared.h"
#include "items/TempoRecord.h"
#include "items/TextRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/CDialog.h"
#include "platform/mem/GlobalMemory.h"
#include "score/BarRecord.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CMeter.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/ScoreHeader.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"

using namespace wintest;
using fixture::Bytes;

namespace {

// What the user does in one dialog: field texts typed, then buttons pressed in order.
struct Answer {
    // Control id and text for each field. Run sets them in the order given, before it presses a
    // button.
    std::vector<std::pair<int, std::string>> typed;
    // Starts as OK alone, so `Answer {}` confirms a dialog with the values it opened with.
    std::vector<int> pressed { IDOK };
};

// The document, the recorded messages and the helpers the tests share. Dialog answers, message
// answers, allocation failures and the mouse hit are set through free functions and not held in
// the fixture, so SetUp and TearDown reset them around each test.
class MeasureCommands : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        GetHitState().item = nullptr;
        // Message boxes are answered by a recorder, so a test can check that a command raised
        // none, or exactly one.
        SetMessageBoxResponder(RecordMessages(m_messages));
    }
    void TearDown() override
    {
        SetDialogResponder({});
        SetMessageBoxResponder({});
        // An assertion that fails while allocations are set to fail leaves the test early. Turning
        // the failures off here keeps them from reaching the rest of the teardown and the next
        // test.
        SetAllocFailure(0, 0);
        // The hit may point at an item of this test's score, so it is cleared before the document
        // that owns the item goes.
        GetHitState().item = nullptr;
        m_doc.reset();
        WinTest::TearDown();
    }

    // A score of `bars` measures, three to a system, on `tracks` tracks, the cursor at a measure.
    void Build(int tracks, int bars, int cursorBar = 0)
    {
        // Replaces any earlier document, so a test can call Build in a loop and start each pass on
        // a fresh score. Pointers into the previous score end here.
        m_doc = std::make_unique<CScoreWindowDoc>();
        // Three measures to a system and two systems to a page make six measures a page: 12
        // measures fill two pages, 18 fill three. The page tests count on this, and the values
        // must be in place before the structure is built from them.
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        m_doc->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 2);
        ASSERT_TRUE(Score().BuildStructure(bars, static_cast<int16_t>(tracks)));
        // Laid out as the program keeps a score after every command.
        m_doc->LayoutAllPages(TRUE);
        // One rest in every track of every measure marks the original measures: a measure inserted
        // later has none, which is how a test tells the two apart.
        for (int t = 0; t < tracks; ++t) {
            for (int b = 0; b < bars; ++b) {
                fixture::AddTrackItems(Score(), t, b,
                                       { fixture::Note({ .type = kRestItem, .time = 0, .pos = 100, .value = 1 }) });
            }
        }
        SetCursor(cursorBar);
    }
    // The measure must exist, because the page is looked up through its system. A page without
    // systems can't be reached this way; a test that needs one sets the cursor's page itself.
    void SetCursor(int bar, int track = 0)
    {
        m_doc->GetCursor().bar = static_cast<int16_t>(bar);
        m_doc->GetCursor().track = static_cast<int16_t>(track);
        m_doc->GetCursor().page = Score().GetLine(Score().GetBar(bar)->GetLineIndex())->GetPageIndex();
    }
    CScore& Score() { return *m_doc->GetScore(); }

    // Runs a command, answering each dialog it opens with the next answer.
    void Run(UINT command, std::vector<Answer> answers)
    {
        size_t next = 0;
        SetDialogResponder([&](const DialogTurn& t) {
            // A dialog beyond the prepared answers is cancelled, so an unexpected one is not
            // confirmed by accident.
            if (next >= answers.size()) {
                PressDialogButton(t.hwnd, IDCANCEL);
                return;
            }
            const Answer& answer = answers[next++];
            for (const auto& [id, text] : answer.typed) {
                SetDlgItemText(t.hwnd, id, text.c_str());
            }
            // Option buttons have to stand before IDOK in the list, since OK ends the dialog.
            for (int id : answer.pressed) {
                PressDialogButton(t.hwnd, id);
            }
        });
        m_doc->DoCommand(command);
        // The responder refers to `next` and `answers` of this call, so it must not outlive it.
        SetDialogResponder({});
    }
    Bytes Save() { return fixture::SaveToBytes(*m_doc); }
    void ExpectSound() { EXPECT_EQ(fixture::CheckScoreInvariants(Score()), ""); }
    // Undo gives the file before back, Redo the file after.
    void ExpectUndoRedo(const Bytes& before, const std::string& name)
    {
        // Call this straight after the command: the state found here is what Redo must give back.
        // The document is left redone, so a test that wants the original again has to undo once
        // more.
        const Bytes after = Save();
        // A command that changed nothing would otherwise pass the comparisons below without
        // proving anything.
        ASSERT_NE(before, after) << name;
        m_doc->DoCommand(57643);
        EXPECT_EQ(Save(), before) << name << " undone";
        ExpectSound();
        m_doc->DoCommand(57644);
        EXPECT_EQ(Save(), after) << name << " redone";
        ExpectSound();
    }
    // Gives the first record of the type in one track's measure, or null. Look a record up again
    // after a command instead of keeping the pointer, since the command may have replaced or
    // deleted it.
    CBarItem* Find(int t, int b, BYTE type)
    {
        for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(t, b))) {
            if (rec->GetType() == type) {
                return rec;
            }
        }
        return nullptr;
    }
    // Tempo marks are kept with the measure, not with a track, so Find does not see them. A
    // measure may have no item array, which gives an empty list, and marks flagged as removed are
    // not counted.
    std::vector<CTempo*> TempoMarks(int b)
    {
        std::vector<CTempo*> marks;
        CItemArray* items = Score().GetBar(b)->GetItems();
        for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
            auto* item = static_cast<CBarItem*>(items->GetAt(i));
            if (item->GetType() == kTempoItem && !item->IsRemoved()) {
                marks.push_back(static_cast<CTempo*>(item));
            }
        }
        return marks;
    }

    // Owns the score and with it every bar, item and record pointer the tests take.
    std::unique_ptr<CVesDoc> m_doc;
    std::vector<std::string> m_messages;
};

// Answers a dialog that asks for a number of measures or pages in field 3. Button 0 leaves the
// dialog's own choice of place as it is; Count(2, CAddBarDlg::kAfter) types 2, presses kAfter and
// then OK.
Answer Count(int n, int button = 0)
{
    Answer a;
    a.typed = { { 3, std::to_string(n) } };
    a.pressed = button == 0 ? std::vector<int> { IDOK } : std::vector<int> { button, IDOK };
    return a;
}

TEST_F(MeasureCommands, InsertAfterTheLastMeasureAppends)
{
    // The cursor is on index 4, the last of five measures, so the new ones get indexes 5 and 6.
    Build(2, 5, 4);
    Run(34000, { Count(2, CAddBarDlg::kAfter) });
    ASSERT_EQ(Score().GetBarCount(), 7);
    // The old measures keep their rests; the two new ones at the end are empty.
    for (int b = 0; b < 5; ++b) {
        EXPECT_NE(Find(0, b, kRestItem), nullptr) << b;
    }
    // The two new measures are looked at on different tracks, so both tracks and both measures are
    // covered by two checks.
    EXPECT_EQ(Find(0, 5, kRestItem), nullptr);
    EXPECT_EQ(Find(1, 6, kRestItem), nullptr);
    ExpectSound();
}

TEST_F(MeasureCommands, DeletingKeepsAtLeastOneMeasure)
{
    // Deleting 4 of 5 measures from the first one on leaves 5 - 4 = 1; four is the largest count
    // that leaves a measure.
    Build(1, 5, 0);
    Run(34001, { Count(4) });
    EXPECT_EQ(Score().GetBarCount(), 1);
    ExpectSound();
}

// A slur and a crescendo from measure 2 to 4, measure 3 deleted or measures inserted in front of it.
TEST_F(MeasureCommands, ItemsSpanningTheChangedMeasuresAreCutOrDeleted)
{
    struct Case {
        const char* name;
        UINT command;
        // An index from 0, as is the cursor.
        int startBar;
        // Counted from the start measure, not from the start of the score: start 2 with end 2
        // reaches measure 4.
        int endBar;
        int cursor;
        Answer answer;
        // Also relative to the start. Deleting measure 3 turns 2 into 1, so the end is measure 3,
        // the former 4. Inserting two in front of measure 2 turns 3 into 5, so the end moves from
        // 1 + 3 = 4 to 1 + 5 = 6, the same measure under its new index.
        int crescEndBar;
        uint16_t crescEndPos;
    } cases[] = {
        // The crescendo ended past the deleted measure: it ends one measure sooner, at the same place.
        { "delete inside", 34001, 2, 2, 3, Count(1), 1, 500 },
        // Deleting its end measure: it ends at the end of the measure before the deleted ones.
        { "delete the end", 34001, 2, 2, 4, Count(1), 1, 1023 },
        // Inserting two before measure 2 of a crescendo from measure 1: it still ends on its old measure.
        { "insert", 34000, 1, 3, 2, Count(2), 5, 500 },
    };
    for (const Case& c : cases) {
        Build(2, 7, c.cursor);
        // The items go on the second track, so the command has to look beyond the first track for
        // spans to adjust.
        fixture::AddTrackItems(Score(), 1, c.startBar,
                               { fixture::Span({ .type = kSlurItem,
                                                 .time = 0,
                                                 .pos = 200,
                                                 .endBar = static_cast<int16_t>(c.endBar),
                                                 .endPos = 500 }),
                                 fixture::Item({ .type = kCrescItem, .time = 0, .pos = 200 }) });
        CBarItem* cresc = Find(1, c.startBar, kCrescItem);
        ASSERT_NE(cresc, nullptr);
        // The end is set before the bytes are taken, so Undo is also held to restoring the old end
        // measure and position.
        cresc->SetEnd(static_cast<int16_t>(c.endBar), 500);
        const Bytes before = Save();
        Run(c.command, { c.answer });
        // The two kinds are treated differently: in all three cases the slur is deleted, while the
        // crescendo stays with an adjusted end.
        EXPECT_EQ(Find(1, c.startBar, kSlurItem), nullptr) << c.name;
        cresc = Find(1, c.startBar, kCrescItem);
        ASSERT_NE(cresc, nullptr) << c.name;
        EXPECT_EQ(cresc->GetEndBar(), c.crescEndBar) << c.name;
        EXPECT_EQ(cresc->GetEndPos(), c.crescEndPos) << c.name;
        ExpectSound();
        ExpectUndoRedo(before, c.name);
    }
}

TEST_F(MeasureCommands, DeletePageRemovesItsMeasuresAndOwnTexts)
{
    Build(2, 18, 0); // three pages of two systems of three measures
    ASSERT_EQ(Score().GetPageCount(), 3);
    // Adds a text to a page with its placement mode packed into the placement byte. The tests
    // below use mode 0 for a text of that one page and mode 1 for a text shown on every page.
    auto addText = [&](int16_t page, BYTE mode) {
        Bytes text = fixture::PageText(page, "t", 0);
        text[TextRecord::kPagePlacement] = static_cast<BYTE>(mode << TextRecord::kPageModeShift);
        fixture::AddPageText(Score(), text);
    };
    addText(0, 0);
    addText(0, 1); // on every page: stays
    addText(1, 0);
    addText(2, 0); // after the deleted pages: follows them down
    SetCursor(0);
    const Bytes before = Save();
    // Deletes pages 0 and 1, that is 2 * 6 = 12 of the 18 measures. The text of page 0 and the
    // text of page 1 go with them.
    Run(33001, { Count(2) });
    EXPECT_EQ(Score().GetBarCount(), 6);
    EXPECT_EQ(Score().GetPageCount(), 1);
    ASSERT_EQ(Score().GetPageTextCount(), 2);
    // Both remaining texts carry index 0: the one on every page had it from the start, and the one
    // of page 2 moved down by the two deleted pages.
    EXPECT_EQ(LoadI16(Score().GetPageText(0)->Rec() + TextRecord::kPageIndex), 0);
    EXPECT_EQ(LoadI16(Score().GetPageText(1)->Rec() + TextRecord::kPageIndex), 0);
    ExpectSound();
    ExpectUndoRedo(before, "delete two pages");
}

TEST_F(MeasureCommands, DeletingAPageWithoutSystemsTakesNoMeasures)
{
    m_doc = std::make_unique<CScoreWindowDoc>();
    fixture::ScoreBuilder builder(Score());
    builder.AddTrack("One");
    const int first = builder.AddPage();
    const int empty = builder.AddPage();
    const int last = builder.AddPage();
    builder.AddLine(first, 3);
    builder.AddLine(last, 3);
    builder.Finish();
    // Makes sure the builder kept the page without systems; the rest of the test depends on it.
    ASSERT_EQ(Score().GetPage(empty)->GetLineCount(), 0);
    // Set directly, since this page has no measure from which SetCursor could find it.
    m_doc->GetCursor().page = static_cast<int16_t>(empty);
    Run(33001, { Count(1) });
    // Both systems of three measures survive, and of the three pages only the empty one is gone.
    EXPECT_EQ(Score().GetBarCount(), 6);
    EXPECT_EQ(Score().GetPageCount(), 2);
    ExpectSound();
}

TEST_F(MeasureCommands, InsertPageAfterPutsTheCursorOnTheNextPage)
{
    Build(2, 12, 1);
    const Bytes before = Save();
    // No place button is pressed, so this runs with the dialog's own choice, which is after the
    // current page.
    Run(33000, { Count(1) });
    ASSERT_EQ(Score().GetPageCount(), 3);
    const CPage* next = Score().GetPage(1);
    ASSERT_GT(next->GetLineCount(), 0);
    // The cursor was on measure 1 of the first page and must now be on the first measure of page
    // 1, the inserted one. That page is filled like the others, so 12 measures become 18.
    EXPECT_EQ(m_doc->GetCursor().bar, Score().GetLine(next->GetFirstLine())->GetFirstBar());
    EXPECT_EQ(Score().GetBarCount(), 18);
    ExpectSound();
    ExpectUndoRedo(before, "insert page");
}

TEST_F(MeasureCommands, AMeterChangeRunsToTheNextChangeOfMeter)
{
    Build(2, 12, 4);
    for (int b = 8; b < 12; ++b) {
        // CMeter works on the measure's own meter bytes, so the preset is written straight into
        // the score. The beat chart is a separate object and is remade to match.
        CMeter meter(Score().GetBar(b)->Meter());
        meter.SetPreset(2); // 2/4 from bar 9 on
        Score().GetBar(b)->MakeBeatChart(2);
    }
    // Runs once all the meters are in and before the bytes are taken, so Undo is compared with a
    // fully linked score.
    Score().Relink();
    const Bytes before = Save();
    Answer threeFour;
    threeFour.typed = { { CMeterDlg::kNumerator, "3" }, { CMeterDlg::kPulses, "3" } };
    Run(34005, { threeFour });
    for (int b = 0; b < 12; ++b) {
        CBar* bar = Score().GetBar(b);
        // Measures 0 to 3 lie before the cursor and keep 4, measures 4 to 7 take the new 3, and
        // measure 8 already had another meter, so the change stops there.
        const int expected = b < 4 ? 4 : b < 8 ? 3 : 2;
        EXPECT_EQ(bar->Meter()[MeterRecord::kNumerator], expected) << b;
        // A quarter is 480 ticks, which gives lengths of 1920, 1440 and 960.
        EXPECT_EQ(bar->GetBarLength(), expected * 480) << b;
        ASSERT_NE(bar->GetBeatChart(), nullptr) << b;
        EXPECT_EQ(bar->GetBeatChart()->GetCount(), expected) << b;
    }
    // Start times follow the new lengths: four measures of 1920, four of 1440.
    EXPECT_EQ(Score().TimeToBar(4 * 1920 + 4 * 1440), 8);
    // The sum is 13440, the first tick of measure 8; one tick earlier still belongs to measure 7.
    EXPECT_EQ(Score().TimeToBar(4 * 1920 + 4 * 1440 - 1), 7);
    // The meter now changes at measure 4, so that measure must be marked to show it.
    EXPECT_NE(Score().GetBar(4)->GetFlagsB() & BarRecord::kShowMeter, 0);
    ExpectSound();
    ExpectUndoRedo(before, "set meter");
}

TEST_F(MeasureCommands, AMeterChangeReachesAMeasureWithoutItemsOfItsOwn)
{
    // The first measure has its item array; the second, as a file may store it, has none.
    Build(1, 2, 0);
    Score().GetBar(1)->FreeItems(true);
    ASSERT_EQ(Score().GetBar(1)->GetItems(), nullptr);
    ASSERT_NE(Score().GetBar(0)->GetItems(), nullptr);
    const Bytes before = Save();
    Answer threeFour;
    threeFour.typed = { { CMeterDlg::kNumerator, "3" }, { CMeterDlg::kPulses, "3" } };
    Run(34005, { threeFour });
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    for (int b = 0; b < 2; ++b) {
        CBar* bar = Score().GetBar(b);
        EXPECT_EQ(bar->Meter()[MeterRecord::kNumerator], 3) << b;
        EXPECT_EQ(bar->GetBarLength(), 3 * 480) << b;
    }
    ASSERT_NE(Score().GetBar(0)->GetBeatChart(), nullptr);
    EXPECT_EQ(Score().GetBar(0)->GetBeatChart()->GetCount(), 3);
    // The meter is held by the measure itself and can change without an item array. The command
    // must leave the missing array missing, not create one.
    EXPECT_EQ(Score().GetBar(1)->GetItems(), nullptr);
    ExpectSound();
    ExpectUndoRedo(before, "set meter");
}

TEST_F(MeasureCommands, AMeasureThatChangedTheMeterKeepsShowingItsNewMeter)
{
    Build(1, 8, 4);
    for (int b = 4; b < 8; ++b) {
        CMeter(Score().GetBar(b)->Meter()).SetPreset(3);
    }
    // Measure 4 already shows a change of meter before the command runs.
    Score().GetBar(4)->SetFlagsB(BarRecord::kShowMeter);
    Score().Relink();
    Answer twoFour;
    twoFour.typed = { { CMeterDlg::kNumerator, "2" }, { CMeterDlg::kPulses, "2" } };
    Run(34005, { twoFour });
    // Measure 4 still differs from measure 3, now 2 against 4, so the flag has to survive the
    // change. A command that toggled it would hide the meter here.
    EXPECT_NE(Score().GetBar(4)->GetFlagsB() & BarRecord::kShowMeter, 0);
    for (int b = 4; b < 8; ++b) {
        EXPECT_EQ(Score().GetBar(b)->Meter()[MeterRecord::kNumerator], 2) << b;
    }
    EXPECT_EQ(Score().GetBar(3)->Meter()[MeterRecord::kNumerator], 4);
}

TEST_F(MeasureCommands, TheTempoMarkAtTheCursorIsEditedNotDoubled)
{
    Build(1, 4, 1);
    fixture::AddBarItem(*Score().GetBar(1), fixture::Tempo(0, 100));
    Score().GetBar(1)->RelinkItems();
    const Bytes before = Save();
    Answer fast;
    fast.typed = { { CTempoDlg::kNumber, "150" } };
    // The hit is null, so the mark has to be found through the cursor's measure.
    Run(34006, { fast });
    ASSERT_EQ(TempoMarks(1).size(), 1u);
    EXPECT_EQ(TempoMarks(1)[0]->GetValue(), 150);
    ExpectUndoRedo(before, "edit tempo");
}

TEST_F(MeasureCommands, AHiddenTempoMarkShowsOnlyWhenTheDialogIsConfirmed)
{
    Build(1, 4, 1);
    Bytes hidden = fixture::Tempo(0, 100);
    hidden[BarItemRecord::kFlags] |= BarItemRecord::kHidden;
    fixture::AddBarItem(*Score().GetBar(1), hidden);
    Score().GetBar(1)->RelinkItems();
    const Bytes before = Save();
    Run(34006, { Answer { {}, { IDCANCEL } } });
    // The mark was hidden when the dialog opened. Cancelling must leave every byte alone, the
    // hidden flag included.
    EXPECT_EQ(Save(), before);
    Run(34006, { Answer {} });
    ASSERT_EQ(TempoMarks(1).size(), 1u);
    EXPECT_EQ(TempoMarks(1)[0]->GetFlags() & BarItemRecord::kHidden, 0);
}

TEST_F(MeasureCommands, ANewTempoMarkShowsWhatThePreviousOneWasGiven)
{
    Build(1, 4, 1);
    Answer textOnly;
    // The buttons are pressed in this order before OK, and the mark ends with the first of the two
    // low flag bits set and the second clear.
    textOnly.pressed = { CTempoDlg::kShowText, CTempoDlg::kMetronome, IDOK };
    Run(34006, { textOnly });
    ASSERT_EQ(TempoMarks(1).size(), 1u);
    EXPECT_EQ(TempoMarks(1)[0]->Rec()[TempoRecord::kMarkFlags] & 0x03, 0x01);
    SetCursor(2);
    // Only OK is pressed, so the flags checked next are those the dialog opened with for a new
    // mark.
    Run(34006, { Answer {} });
    ASSERT_EQ(TempoMarks(2).size(), 1u);
    EXPECT_EQ(TempoMarks(2)[0]->Rec()[TempoRecord::kMarkFlags] & 0x03, 0x01);
}

TEST_F(MeasureCommands, AStaleHitOfAnotherMeasureIsNotEdited)
{
    Build(1, 4, 1);
    fixture::AddBarItem(*Score().GetBar(2), fixture::Tempo(0, 80));
    Score().GetBar(2)->RelinkItems();
    // The mouse last found the mark of measure 3; the cursor is in measure 2.
    GetHitState().item = TempoMarks(2)[0];
    Answer fast;
    fast.typed = { { CTempoDlg::kNumber, "150" } };
    Run(34006, { fast });
    // Measure 1 had no mark, so the command adds one there, and the mark that was hit keeps its
    // 80.
    ASSERT_EQ(TempoMarks(1).size(), 1u);
    EXPECT_EQ(TempoMarks(1)[0]->GetValue(), 150);
    EXPECT_EQ(TempoMarks(2)[0]->GetValue(), 80);
}

TEST_F(MeasureCommands, ANewMeasureNumberTakesItsDefaultsAndTheFontComesBackWithUndo)
{
    Build(1, 6, 2);
    // The third font entry among the header's defaults. The pointer goes into the header itself
    // and is read again at the end, so the test relies on the header staying in place through Undo
    // and Redo.
    BYTE* scoreFont = Score().Header() + ScoreHeader::kDefaults + 2 * ScoreHeader::kFontSpecSize;
    // A recognisable value, found again at the same offset in the new number's own font; this
    // shows that the number takes its font from the score's defaults.
    StoreI16(scoreFont + 2, 12);
    const Bytes fontBefore(scoreFont, scoreFont + 6);
    const Bytes before = Save();
    Run(34008, { Answer {} });
    CBarItem* number = Score().GetBar(2)->GetBarNumber(true);
    ASSERT_NE(number, nullptr);
    const BYTE* rec = number->Rec();
    EXPECT_EQ(rec[BarNumberRecord::kMode], BarNumberRecord::kModeSystemStart);
    EXPECT_EQ(LoadI16(rec + BarNumberRecord::kYOffset), -480);
    EXPECT_EQ(LoadI16(rec + BarNumberRecord::kInterval), 1);
    EXPECT_EQ(LoadI16(rec + BarNumberRecord::kNumberOffset), 0);
    EXPECT_EQ(LoadI16(rec + BarNumberRecord::kFont + 2), 12);
    ExpectUndoRedo(before, "set numbers");
    // The check above left the command redone, so one more Undo is needed before the font bytes
    // can be compared with the original.
    m_doc->DoCommand(57643);
    EXPECT_EQ(Bytes(scoreFont, scoreFont + 6), fontBefore);
}

TEST_F(MeasureCommands, EditingANumberWhoseMeasureRefersNowhereCancels)
{
    Build(1, 4, 1);
    // -1 means the measure refers to no measure number, so there is nothing to edit.
    ASSERT_EQ(Score().GetBar(1)->GetBarNumberSource(), -1);
    bool opened = false;
    // Uses its own responder instead of Run, because the test must know whether a dialog opened at
    // all.
    SetDialogResponder([&](const DialogTurn& t) {
        opened = true;
        PressDialogButton(t.hwnd, IDOK);
    });
    m_doc->DoCommand(CBarNumTask::kEditCommand);
    SetDialogResponder({});
    EXPECT_FALSE(opened);
    EXPECT_EQ(m_doc->GetUndoTask(), nullptr);
}

TEST_F(MeasureCommands, ANumberTaskWithoutItsMeasureChangesNothingAndIsNoUndoStep)
{
    // A score without measures: the task has no measure to number.
    CScoreWindowDoc empty;
    ASSERT_EQ(empty.GetScore()->GetBarCount(), 0);
    // Driven directly, without the document's command handling, so the task's own answers can be
    // checked. It is declared after the document and is therefore destroyed before it.
    CBarNumTask task;
    task.Begin(&empty, CBarNumTask::kCommand, CBarNumTask::kCommand);
    task.Execute();
    EXPECT_FALSE(task.IsUndoable());
    EXPECT_FALSE(task.IsChanged());
}

// Every command, on a small and a large score: one Undo step, the file given back byte for byte.
TEST_F(MeasureCommands, EveryCommandIsOneUndoStep)
{
    Answer meter;
    meter.typed = { { CMeterDlg::kNumerator, "5" }, { CMeterDlg::kPulses, "5" } };
    Answer tempo;
    tempo.typed = { { CTempoDlg::kNumber, "72" } };
    const struct {
        UINT command;
        Answer answer;
    } commands[] = {
        { 34000, Count(2) },  { 34001, Count(2) }, { 33000, Count(1, CAddPageDlg::kBefore) },
        { 33001, Count(1) },  { 34005, meter },    { 34006, tempo },
        { 34008, Answer {} },
    };
    // Each combination starts on a fresh score of two pages with the cursor on measure 4, inside
    // the first page, so there are measures on both sides of the change.
    for (int tracks : { 3, 20 }) {
        for (const auto& c : commands) {
            Build(tracks, 12, 4);
            const Bytes before = Save();
            Run(c.command, { c.answer });
            ExpectSound();
            // Checked first, so the Undo that follows has a step to take back. A single Undo must
            // then restore the file, which proves the command made one step and not several.
            ASSERT_NE(m_doc->GetUndoTask(), nullptr) << c.command;
            ExpectUndoRedo(before, std::to_string(c.command) + " on " + std::to_string(tracks) + " tracks");
        }
    }
}

TEST_F(MeasureCommands, RunningOutOfMemoryLeavesTheScoreAsItWas)
{
    for (UINT command : { 34000u, 34001u, 34005u }) {
        Build(3, 12, 4);
        const Bytes before = Save();
        // The list grows over the whole test, while the count below is meant for one command.
        m_messages.clear();
        // Lets three allocations succeed and then fails the following ones, far more than the
        // command makes, so memory does not come back halfway. Set after Save, which needs memory
        // itself.
        SetAllocFailure(3, 1000000);
        Answer answer =
            command == 34005 ? Answer { { { CMeterDlg::kNumerator, "3" }, { CMeterDlg::kPulses, "3" } } } : Count(2);
        Run(command, { answer });
        // Memory has to work again before the score is saved for the comparison.
        SetAllocFailure(0, 0);
        EXPECT_EQ(Save(), before) << command;
        EXPECT_EQ(m_doc->GetUndoTask(), nullptr) << command;
        // The message is shown while memory still runs out; that it is shown at all is what counts.
        EXPECT_EQ(m_messages.size(), 1u) << command;
    }
}

// Memory runs out from one allocation of the command on, each at a later one in turn: either the score is as
// before and no step is on the history, or the command completed and its Undo gives the score back.
TEST_F(MeasureCommands, RunningOutOfMemoryAnywhereChangesNothingOrCompletes)
{
    Answer meter;
    meter.typed = { { CMeterDlg::kNumerator, "3" }, { CMeterDlg::kPulses, "3" } };
    const struct {
        UINT command;
        Answer answer;
    } commands[] = { { 34000, Count(2) }, { 33001, Count(1) }, { 34005, meter } };
    for (const auto& c : commands) {
        bool completed = false;
        // With skip 0 the first allocation fails, with skip 1 the second, and so on. The first run
        // that completes ends the search; 4000 only bounds it.
        for (int skip = 0; skip < 4000 && !completed; ++skip) {
            SCOPED_TRACE(std::to_string(c.command) + " skip " + std::to_string(skip));
            Build(3, 12, 4);
            const Bytes before = Save();
            SetAllocFailure(skip, 1000000);
            Run(c.command, { c.answer });
            SetAllocFailure(0, 0);
            // A fresh document has no history, so a step on it means that this command completed.
            completed = m_doc->GetUndoTask() != nullptr;
            if (!completed) {
                ASSERT_EQ(Save(), before);
            } else {
                m_doc->DoCommand(57643);
                ASSERT_EQ(Save(), before);
            }
        }
        // Without this, a command that failed at every skip would pass, having shown only that
        // failures leave the score alone.
        EXPECT_TRUE(completed) << c.command;
    }
}

} // namespace
