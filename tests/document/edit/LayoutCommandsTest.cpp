// The layout commands run through the document: measures wrapped between systems and systems moved between pages,
// each one Undo step that gives the file back byte for byte, or none when nothing changes.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "draw/CurrentContext.h"
#include "edit/CEngraverDlg.h"
#include "edit/COptimizeDlg.h"
#include "edit/CPageLayoutDlg.h"
#include "edit/CPageSizeDlg.h"
#include "edit/CRepeatDlg.h"
#include "edit/CRepeatTask.h"
#include "foundation/CValueScope.h"
#include "foundation/ResString.h"
#include "foundation/Scaling.h"
#include "items/CMultiRest.h"
#include "items/CTextJumper.h"
#include "items/JumperRecord.h"
#include "items/MultiRestRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/CDialog.h"
#include "platform/dlg/CStatic.h"
#include "platform/mem/GlobalMemory.h"
#include "platform/win/ScriptedInput.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CEngraverSettings.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/PageRecord.h"
#include "score/ScorePages.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/support/CommandRoundTrip.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"

using namespace wintest;
using fixture::Bytes;

namespace {

class LayoutCommands : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        CPageLayoutDlg::Current() = {};
        SetMessageBoxResponder(RecordMessages(m_messages));
    }
    void TearDown() override
    {
        SetDialogResponder({});
        SetMessageBoxResponder({});
        SetAllocFailure(0, 0);
        m_doc.reset();
        WinTest::TearDown();
    }

    // A score of `bars` measures with a rest each, three to a system and two systems to a page.
    void Build(int bars, int cursorBar = 0)
    {
        m_doc = std::make_unique<CScoreWindowDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        m_doc->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 2);
        ASSERT_TRUE(Score().BuildStructure(bars, 2));
        m_doc->LayoutAllPages(TRUE);
        for (int t = 0; t < 2; ++t) {
            for (int b = 0; b < bars; ++b) {
                fixture::AddTrackItems(Score(), t, b,
                                       { fixture::Note({ .type = kRestItem, .time = 0, .pos = 100, .value = 1 }) });
            }
        }
        SetCursor(cursorBar);
    }
    void SetCursor(int bar)
    {
        m_doc->GetCursor().bar = static_cast<int16_t>(bar);
        m_doc->GetCursor().page = Score().GetLine(Score().GetBar(bar)->GetLineIndex())->GetPageIndex();
    }
    // Measures first..first+span-1 stand as one multi-measure rest (their system already holds all of them).
    void MakeRest(int first, int span)
    {
        Score().GetBar(first)->SetMultiSpan(static_cast<int16_t>(span));
        for (int b = first + 1; b < first + span; ++b) {
            Score().GetBar(b)->SetHidden(true);
        }
        Score().UpdateSignatures(0, TRUE);
        m_doc->LayoutAllPages(TRUE);
    }
    CScore& Score() { return *m_doc->GetScore(); }
    // Runs a command, answering its dialog: fields typed, then buttons pressed in order.
    void Run(UINT command, std::vector<std::pair<int, std::string>> typed, std::vector<int> pressed)
    {
        SetDialogResponder([&](const DialogTurn& t) {
            for (const auto& [id, text] : typed) {
                SetDlgItemText(t.hwnd, id, text.c_str());
            }
            for (int id : pressed) {
                PressDialogButton(t.hwnd, id);
            }
        });
        m_doc->DoCommand(command);
        SetDialogResponder({});
    }
    std::vector<int> SystemCounts()
    {
        std::vector<int> counts;
        for (int s = 0; s < Score().GetLineCount(); ++s) {
            counts.push_back(Score().GetLine(s)->GetBarCount());
        }
        return counts;
    }
    std::vector<int> PageCounts()
    {
        std::vector<int> counts;
        for (int p = 0; p < Score().GetPageCount(); ++p) {
            counts.push_back(Score().GetPage(p)->GetLineCount());
        }
        return counts;
    }
    Bytes Save() { return fixture::SaveToBytes(*m_doc); }
    void ExpectSound(const std::string& name) { EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "") << name; }
    // No system break falls inside a multi-measure rest.
    void ExpectRestsWhole(const std::string& name)
    {
        for (int s = 0; s < Score().GetLineCount(); ++s) {
            const CLine* line = Score().GetLine(s);
            const int end = line->GetFirstBar() + line->GetBarCount();
            for (int b = line->GetFirstBar(); b < end; ++b) {
                EXPECT_LE(b + std::max<int>(Score().GetBar(b)->GetMultiSpan(), 1), end) << name << " system " << s;
            }
            if (line->GetBarCount() > 0) {
                EXPECT_FALSE(Score().GetBar(line->GetFirstBar())->IsHidden()) << name << " system " << s;
            }
        }
    }
    // Undo gives the file before back, Redo the file after; a command that changed nothing left no step.
    void ExpectUndoRedo(const Bytes& before, int historyBefore, bool changed, const std::string& name)
    {
        const Bytes after = Save();
        if (!changed) {
            EXPECT_EQ(after, before) << name;
            EXPECT_EQ(m_doc->GetHistory().GetCount(), historyBefore) << name << ": no undo step";
            return;
        }
        ASSERT_NE(before, after) << name;
        EXPECT_EQ(m_doc->GetHistory().GetCount(), historyBefore + 1) << name;
        m_doc->DoCommand(57643);
        EXPECT_EQ(Save(), before) << name << " undone";
        ExpectSound(name + " undone");
        m_doc->DoCommand(57644);
        EXPECT_EQ(Save(), after) << name << " redone";
        ExpectSound(name + " redone");
    }

    std::unique_ptr<CVesDoc> m_doc;
    std::vector<std::string> m_messages;
};

constexpr UINT kWrapLeft = 34002;
constexpr UINT kWrapRight = 34003;
constexpr UINT kIncrease = 33004;
constexpr UINT kDecrease = 33005;

TEST_F(LayoutCommands, WrapMovesMeasuresBetweenSystems)
{
    struct Case {
        const char* name;
        int bars;
        int restFirst; // -1: none
        int restSpan;
        int repeat; // times the command runs
        UINT command;
        int cursor;
        std::vector<int> systems;
        std::vector<int> pages;
        bool changed;
    } cases[] = {
        { "left ripples to the end", 12, -1, 0, 1, kWrapLeft, 0, { 4, 3, 3, 2 }, { 2, 2 }, true },
        // The last system already as full as the one before it: the measure pushed through opens a new one.
        { "right opens a system", 12, -1, 0, 1, kWrapRight, 0, { 2, 3, 3, 3, 1 }, { 2, 3 }, true },
        { "right fills the last system", 10, -1, 0, 1, kWrapRight, 3, { 3, 2, 3, 2 }, { 2, 2 }, true },
        { "last system unchanged", 12, -1, 0, 1, kWrapLeft, 10, { 3, 3, 3, 3 }, { 2, 2 }, false },
        { "last system unchanged right", 12, -1, 0, 1, kWrapRight, 10, { 3, 3, 3, 3 }, { 2, 2 }, false },
        // The third Wrap Right finds one visible measure: nothing happens.
        { "one visible measure stays", 12, -1, 0, 3, kWrapRight, 0, { 1, 3, 3, 3, 2 }, { 2, 3 }, false },
        // Emptying the last system deletes it and its page.
        { "left empties the last page", 7, -1, 0, 1, kWrapLeft, 3, { 3, 4 }, { 2 }, true },
        // The rest of measures 3-5 comes to the first system whole.
        { "rest pulled whole", 12, 3, 3, 1, kWrapLeft, 0, { 6, 1, 3, 2 }, { 2, 2 }, true },
        // The rest of measures 1-2 leaves the first system whole.
        { "rest pushed whole", 12, 1, 2, 1, kWrapRight, 0, { 1, 4, 3, 3, 1 }, { 2, 3 }, true },
    };
    for (const Case& c : cases) {
        Build(c.bars, c.cursor);
        if (c.restFirst >= 0) {
            MakeRest(c.restFirst, c.restSpan);
        }
        Bytes before;
        int history = 0;
        for (int i = 0; i < c.repeat; ++i) {
            before = Save();
            history = m_doc->GetHistory().GetCount();
            SetCursor(c.cursor);
            m_doc->DoCommand(c.command);
        }
        EXPECT_EQ(SystemCounts(), c.systems) << c.name;
        EXPECT_EQ(PageCounts(), c.pages) << c.name;
        ExpectSound(c.name);
        ExpectRestsWhole(c.name);
        ExpectUndoRedo(before, history, c.changed, c.name);
    }
}

TEST_F(LayoutCommands, SystemCountOfAPage)
{
    struct Case {
        const char* name;
        int bars;
        int cursor;
        UINT command;
        std::vector<int> pages;
        int barsAfter;
        bool changed;
    } cases[] = {
        { "increase pulls a system up", 12, 0, kIncrease, { 3, 1 }, 12, true },
        { "decrease pushes one on", 12, 0, kDecrease, { 1, 3 }, 12, true },
        // On the last page a new system of three new empty measures.
        { "increase on the last page", 12, 6, kIncrease, { 2, 3 }, 15, true },
        { "decrease on the last page", 12, 6, kDecrease, { 2, 2 }, 12, false },
    };
    for (const Case& c : cases) {
        Build(c.bars, c.cursor);
        const Bytes before = Save();
        const int history = m_doc->GetHistory().GetCount();
        m_doc->DoCommand(c.command);
        EXPECT_EQ(PageCounts(), c.pages) << c.name;
        EXPECT_EQ(Score().GetBarCount(), c.barsAfter) << c.name;
        ExpectSound(c.name);
        ExpectUndoRedo(before, history, c.changed, c.name);
    }
    // The appended measures are empty.
    Build(12, 6);
    m_doc->DoCommand(kIncrease);
    ASSERT_EQ(Score().GetBarCount(), 15);
    EXPECT_EQ(Score().GetLine(Score().GetLineCount() - 1)->GetFirstBar(), 12);
    EXPECT_TRUE(fixture::Records(*Score().GetTrackBar(0, 14)).empty());
}

constexpr UINT kLayoutPage = 33002;

TEST_F(LayoutCommands, LayoutPageDealsMeasuresAndSystemsAgain)
{
    constexpr int kSystemsOff = CPageLayoutDlg::kSystemsCheck;
    constexpr int kBarsOff = CPageLayoutDlg::kBarsCheck;
    constexpr int kThisPageOnly = CPageLayoutDlg::kAllRemaining;
    struct Case {
        const char* name;
        int bars;
        int cursor;
        int restSpan; // a rest from measure 0, or 0
        std::vector<std::pair<int, std::string>> typed;
        std::vector<int> pressed; // the checks toggled (all start on), OK last
        std::vector<int> systems;
        std::vector<int> pages;
        int barsAfter;
    } cases[] = {
        // Nothing set: nothing to do.
        { "both checks off", 12, 0, 0, {}, { kSystemsOff, kBarsOff, IDOK }, { 3, 3, 3, 3 }, { 2, 2 }, 12 },
        { "this page only",
          12,
          0,
          0,
          { { 6, "4" } },
          { kSystemsOff, kThisPageOnly, IDOK },
          { 4, 4, 3, 1 },
          { 2, 2 },
          12 },
        { "all remaining pages",
          12,
          0,
          0,
          { { 6, "2" } },
          { kSystemsOff, IDOK },
          { 2, 2, 2, 2, 2, 2 },
          { 2, 2, 2 },
          12 },
        // The system that opens with a rest of 3 shows 4 measures: 6 records.
        { "rest counts as one",
          12,
          0,
          3,
          { { 6, "4" } },
          { kSystemsOff, kThisPageOnly, IDOK },
          { 6, 4, 2 },
          { 2, 1 },
          12 },
        // Six systems on the last page of two: systems of new empty measures are appended.
        { "last page grows", 12, 6, 0, { { 4, "6" } }, { kBarsOff, IDOK }, { 3, 3, 3, 3, 3, 3, 3, 3 }, { 2, 6 }, 24 },
    };
    for (const Case& c : cases) {
        CPageLayoutDlg::Current() = {};
        Build(c.bars, c.cursor);
        if (c.restSpan > 0) {
            MakeRest(0, c.restSpan);
        }
        const Bytes before = Save();
        const int history = m_doc->GetHistory().GetCount();
        Run(kLayoutPage, c.typed, c.pressed);
        EXPECT_EQ(SystemCounts(), c.systems) << c.name;
        EXPECT_EQ(PageCounts(), c.pages) << c.name;
        EXPECT_EQ(Score().GetBarCount(), c.barsAfter) << c.name;
        ExpectSound(c.name);
        ExpectRestsWhole(c.name);
        if (Save() != before) {
            ExpectUndoRedo(before, history, true, c.name);
        } else {
            // Nothing to do is no step.
            EXPECT_EQ(m_doc->GetHistory().GetCount(), history) << c.name;
        }
    }
}

TEST_F(LayoutCommands, LayoutPageSettings)
{
    Build(18, 0);
    // The first time the dialog shows the document's defaults with every check on; values outside the fields'
    // ranges are taken at the range's ends.
    Run(kLayoutPage, { { CPageLayoutDlg::kSystems, "99" }, { CPageLayoutDlg::kBars, "0" } }, { IDCANCEL });
    EXPECT_TRUE(CPageLayoutDlg::Current().systemsOn);
    EXPECT_EQ(CPageLayoutDlg::Current().systems, 2);
    EXPECT_EQ(CPageLayoutDlg::Current().bars, 3);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    Run(kLayoutPage, { { CPageLayoutDlg::kSystems, "99" }, { CPageLayoutDlg::kBars, "0" } },
        { CPageLayoutDlg::kAllRemaining, IDOK });
    EXPECT_EQ(CPageLayoutDlg::Current().systems, 64);
    EXPECT_EQ(CPageLayoutDlg::Current().bars, 1);
    EXPECT_FALSE(CPageLayoutDlg::Current().allRemaining);
    // Only the current page took the settings; the document's defaults stay.
    EXPECT_EQ(LoadI16(Score().GetPage(0)->Rec() + PageRecord::kPageSetting1), 1);
    EXPECT_EQ(LoadI16(Score().GetPage(0)->Rec() + PageRecord::kPageSetting2), 64);
    if (Score().GetPageCount() > 1) {
        EXPECT_EQ(LoadI16(Score().GetPage(1)->Rec() + PageRecord::kPageSetting1), 3);
    }
    EXPECT_EQ(m_doc->GetPageSetting(0), 3);
    EXPECT_EQ(m_doc->GetPageSetting(1), 2);
    ExpectSound("ranges");
}

// A rest of 300 measures stays on one system: its count does not wrap at 256.
TEST_F(LayoutCommands, LayoutPageKeepsALongRestWhole)
{
    Build(306, 0);
    MakeRest(0, 300);
    ASSERT_TRUE(Score().RewrapFromPage(0));
    ASSERT_EQ(Score().GetLine(0)->GetBarCount(), 300);
    const Bytes before = Save();
    Run(kLayoutPage, { { CPageLayoutDlg::kBars, "4" } }, { CPageLayoutDlg::kSystemsCheck, IDOK });
    EXPECT_EQ(SystemCounts(), (std::vector<int> { 303, 3 }));
    ExpectRestsWhole("long rest");
    ExpectSound("long rest");
    ExpectUndoRedo(before, 0, true, "long rest");
}

constexpr UINT kMultiRest = 34010;

TEST_F(LayoutCommands, MultiMeasureRestsCombineAndDissolve)
{
    Build(12, 0);
    // A note in measure 5 keeps that measure out of any rest.
    fixture::AddTrackItems(Score(), 1, 5, { fixture::Note({ .type = kNoteItem, .time = 0, .pos = 100, .value = 1 }) });
    Bytes before = Save();
    Run(kMultiRest, { { 3, "8" } }, { IDOK });
    EXPECT_EQ(Score().GetBar(0)->GetMultiSpan(), 5);
    for (int b = 1; b < 5; ++b) {
        EXPECT_TRUE(Score().GetBar(b)->IsHidden()) << b;
    }
    EXPECT_EQ(Score().GetBar(5)->GetMultiSpan(), 0);
    EXPECT_FALSE(Score().GetBar(5)->IsHidden());
    EXPECT_FALSE(Score().GetBar(6)->IsHidden());
    ExpectSound("combine");
    ExpectRestsWhole("combine");
    ExpectUndoRedo(before, 0, true, "combine");

    // Measures 6 and 7 made a rest of their own.
    EXPECT_EQ(Score().GetBar(6)->GetMultiSpan(), 2);
    // A count of 1 on the first rest dissolves it: its measures show again and the systems are filled anew.
    before = Save();
    const int history = m_doc->GetHistory().GetCount();
    SetCursor(0);
    Run(kMultiRest, { { 3, "1" } }, { IDOK });
    EXPECT_EQ(Score().GetBar(0)->GetMultiSpan(), 0);
    for (int b = 0; b < 6; ++b) {
        EXPECT_FALSE(Score().GetBar(b)->IsHidden()) << b;
    }
    EXPECT_EQ(Score().GetBar(6)->GetMultiSpan(), 2);
    EXPECT_EQ(SystemCounts(), (std::vector<int> { 3, 3, 4, 2 }));
    ExpectSound("dissolve");
    ExpectRestsWhole("dissolve");
    ExpectUndoRedo(before, history, true, "dissolve");
}

TEST_F(LayoutCommands, MultiMeasureRestCount)
{
    Build(12, 4);
    // Above 999 the dialog stays open (Cancel follows); a count past the end is held to the measures left.
    int turns = 0;
    SetDialogResponder([&](const DialogTurn& t) {
        if (turns++ == 0) {
            SetDlgItemText(t.hwnd, 3, "1000");
            PressDialogButton(t.hwnd, IDOK);
        } else {
            PressDialogButton(t.hwnd, IDCANCEL);
        }
    });
    m_doc->DoCommand(kMultiRest);
    SetDialogResponder({});
    EXPECT_EQ(turns, 2);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    Run(kMultiRest, { { 3, "20" } }, { IDOK });
    EXPECT_EQ(Score().GetBar(4)->GetMultiSpan(), 8);
    EXPECT_TRUE(Score().GetBar(11)->IsHidden());
    ExpectSound("to the end");
    ExpectRestsWhole("to the end");
}

// The style byte of the multi-measure rest in a track measure; -1 when it holds none.
int RestStyle(CScore& score, int track, int bar)
{
    for (CBarItem* item : score.GetTrackBar(track, bar)->LiveItems()) {
        if (item->IsMultiRest()) {
            return static_cast<CMultiRest*>(item)->GetStyle();
        }
    }
    return -1;
}

constexpr UINT kEditMultiRest = 4108;

TEST_F(LayoutCommands, NewRestsTakeTheLookChosenAndEditingOneChangesOnlyItsLook)
{
    namespace MR = MultiRestRecord;
    Build(12, 0);
    fixture::AddTrackItems(Score(), 1, 5, { fixture::Note({ .type = kNoteItem, .time = 0, .pos = 100, .value = 1 }) });
    // Slanted, with thick ends.
    Run(kMultiRest, { { 3, "5" } }, { 20, 24, IDOK });
    ASSERT_EQ(Score().GetBar(0)->GetMultiSpan(), 5);
    const int made = MR::kJazz | (MR::kThickCaps << MR::kCapsShift);
    EXPECT_EQ(RestStyle(Score(), 0, 0), made);
    EXPECT_EQ(RestStyle(Score(), 1, 0), made);

    m_doc->GetCursor().track = 1;
    Bytes before = Save();
    const int history = m_doc->GetHistory().GetCount();
    bool countShown = true;
    SetDialogResponder([&](const DialogTurn& t) {
        countShown = IsWindowVisible(GetDlgItem(t.hwnd, 3)) != FALSE;
        PressDialogButton(t.hwnd, 21); // the number as a range
        PressDialogButton(t.hwnd, 25); // no ends
        PressDialogButton(t.hwnd, IDOK);
    });
    m_doc->DoCommand(kEditMultiRest);
    SetDialogResponder({});
    EXPECT_FALSE(countShown);
    EXPECT_EQ(RestStyle(Score(), 1, 0), MR::kJazz | MR::kRange | (MR::kNoCaps << MR::kCapsShift));
    EXPECT_EQ(RestStyle(Score(), 0, 0), made) << "the other track's rest";
    EXPECT_EQ(Score().GetBar(0)->GetMultiSpan(), 5);
    for (int b = 1; b < 5; ++b) {
        EXPECT_TRUE(Score().GetBar(b)->IsHidden()) << b;
    }
    ExpectUndoRedo(before, history, true, "edit the look");

    // Cancel, and a cursor on a measure without a rest (no dialog then), change nothing.
    before = Save();
    Run(kEditMultiRest, {}, { 22, IDCANCEL });
    int turns = 0;
    SetDialogResponder([&](const DialogTurn& t) {
        ++turns;
        PressDialogButton(t.hwnd, IDOK);
    });
    SetCursor(6);
    m_doc->DoCommand(kEditMultiRest);
    SetDialogResponder({});
    EXPECT_EQ(turns, 0);
    ExpectUndoRedo(before, history + 1, false, "nothing to edit");
}

TEST_F(LayoutCommands, EngraverSettingsConvertAndKeepWhatIsNotChanged)
{
    namespace ER = EngravingRecord;
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> typed;
        int button;
        // The record's fields afterwards: staff spacing, barline thickness, measures per system, clef to note.
        int16_t staves, barline, bars, clefToNote;
        bool modified;
    } cases[] = {
        // 2.5 spaces shows as 2 and thickness 7 as 1: left alone, they keep their finer values.
        { "unchanged OK", {}, IDOK, 300, 7, 3, 90, true },
        { "cancel", { { 3, "4" } }, IDCANCEL, 300, 7, 3, 90, false },
        { "changed fields", { { 3, "3" }, { 25, "2" }, { 11, "5" }, { 17, "5" } }, IDOK, 360, 10, 5, 150, true },
        // Typed beyond the spin ranges: held to their ends, with no 16-bit overflow.
        { "out of range", { { 3, "500" }, { 25, "-3" }, { 11, "0" } }, IDOK, 12000, 0, 1, 90, true },
    };
    for (const Case& c : cases) {
        Build(6, 0);
        CEngraverSettings& e = m_doc->GetEngraving();
        e.Set(ER::kStaffSpacing, 300);
        e.Set(ER::kBarlineThickness, 7);
        e.Set(ER::kClefToNote, 90);
        m_doc->SetModified(false);
        const std::vector<BYTE> record(e.Bytes(), e.Bytes() + ER::kSize);
        std::vector<std::string> shown;
        SetDialogResponder([&](const DialogTurn& t) {
            char text[16] = {};
            for (int id : { 3, 25, 11, 17 }) {
                GetDlgItemText(t.hwnd, id, text, sizeof text);
                shown.push_back(text);
            }
            for (const auto& [id, value] : c.typed) {
                SetDlgItemText(t.hwnd, id, value.c_str());
            }
            PressDialogButton(t.hwnd, c.button);
        });
        m_doc->DoCommand(CEngraverDlg::kCommand);
        SetDialogResponder({});
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown, (std::vector<std::string> { "2", "1", "3", "3" }));
        EXPECT_EQ(e.Get(ER::kStaffSpacing), c.staves);
        EXPECT_EQ(e.Get(ER::kBarlineThickness), c.barline);
        EXPECT_EQ(e.Get(ER::kBarsPerSystem), c.bars);
        EXPECT_EQ(e.Get(ER::kClefToNote), c.clefToNote);
        EXPECT_EQ(m_doc->IsModified() != FALSE, c.modified);
        if (c.typed.empty() || c.button == IDCANCEL) {
            EXPECT_EQ(std::vector<BYTE>(e.Bytes(), e.Bytes() + ER::kSize), record);
        }
        EXPECT_EQ(m_doc->GetHistory().GetCount(), 0) << "not an undo step";
    }
}

constexpr UINT kHideShow = 33006;

class HideShowStaves : public LayoutCommands {
protected:
    void SetUp() override
    {
        LayoutCommands::SetUp();
        SetMessageBeepRecorder([this](UINT) { ++m_beeps; });
    }
    void TearDown() override
    {
        SetMessageBeepRecorder({});
        LayoutCommands::TearDown();
    }
    // The Show cell of a track's row.
    static POINT ShowCell(const COptimizeDlg& dialog, int track)
    {
        RECT cell {};
        dialog.Grid().GetCellRect(track, 2, &cell);
        return POINT { (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2 };
    }
    // Runs the command: the first turn drags over the Show cells of the tracks given (none: no drag), types the
    // count and ticks AutoHide when asked; the second presses OK.
    void RunHideShow(std::vector<int> tracks, const char* count, bool autoHide)
    {
        int turn = 0;
        SetDialogResponder([&](const DialogTurn& t) {
            auto& dialog = *static_cast<COptimizeDlg*>(t.dialog);
            if (turn++ > 0) {
                PressDialogButton(t.hwnd, IDOK);
                return;
            }
            SetDlgItemText(t.hwnd, COptimizeDlg::kCount, count);
            if (autoHide) {
                PressDialogButton(t.hwnd, COptimizeDlg::kAutoHide);
            }
            m_countRead = dialog.GetItemValue(COptimizeDlg::kCount);
            if (!tracks.empty()) {
                const POINT first = ShowCell(dialog, tracks[0]);
                auto& script = ScriptedInput().MoveTo(t.hwnd, first.x, first.y).Press();
                for (int track : tracks) {
                    const POINT p = ShowCell(dialog, track);
                    script.MoveTo(t.hwnd, p.x, p.y);
                }
                script.Release();
            }
        });
        m_doc->DoCommand(kHideShow);
        SetDialogResponder({});
    }
    std::vector<bool> Shown(int system)
    {
        std::vector<bool> shown;
        const CLine* line = Score().GetLine(system);
        for (int s = 0; s < line->GetStaffCount(); ++s) {
            shown.push_back(line->GetStaff(s)->IsVisible());
        }
        return shown;
    }
    int m_beeps { 0 };
    int m_countRead { 0 };
};

TEST_F(HideShowStaves, TicksSetTheStavesOfTheSystems)
{
    struct Case {
        const char* name;
        int cursor;
        std::vector<int> dragOver;
        const char* count;
        std::vector<std::vector<bool>> systems; // each system's shown staves afterwards
        int beeps;
    } cases[] = {
        { "untick one", 0, { 1 }, "1", { { true, false }, { true, true }, { true, true }, { true, true } }, 0 },
        // The drag hides track 1 and would hide track 2 too: that last tick stays, with one beep.
        { "the last tick stays",
          0,
          { 0, 1, 0 },
          "1",
          { { false, true }, { true, true }, { true, true }, { true, true } },
          1 },
        // From the second-to-last system at most two systems take the setting.
        { "count held to the systems left",
          6,
          { 1 },
          "5",
          { { true, true }, { true, true }, { true, false }, { true, false } },
          0 },
    };
    for (const Case& c : cases) {
        Build(12, c.cursor);
        m_beeps = 0;
        const Bytes before = Save();
        RunHideShow(c.dragOver, c.count, false);
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Score().GetLineCount(), 4);
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(Shown(s), c.systems[static_cast<size_t>(s)]) << "system " << s;
        }
        EXPECT_EQ(m_beeps, c.beeps);
        ExpectSound(c.name);
        ExpectUndoRedo(before, 0, true, c.name);
    }
    EXPECT_EQ(m_countRead, 2) << "the count field's range on the second-to-last system";
}

TEST_F(HideShowStaves, AutoHideFollowsTheMusic)
{
    Build(12, 0);
    // Track 2 holds only a controller change in each measure: no music.
    for (int b = 0; b < 12; ++b) {
        CTrkBar* trkBar = Score().GetTrackBar(1, b);
        for (CBarItem* rec : trkBar->LiveItems()) {
            rec->Delete();
        }
        trkBar->PurgeDeleted();
        fixture::AddTrackItems(Score(), 1, b, { fixture::Item({ .type = kControllerItem, .time = 0, .pos = 100 }) });
    }
    // A note in measure 7 (third system) brings its staff back there.
    fixture::AddTrackItems(Score(), 1, 7, { fixture::Note({ .type = kNoteItem, .time = 0, .pos = 100, .value = 1 }) });
    const Bytes before = Save();
    RunHideShow({}, "4", true);
    // The score's first system keeps every staff.
    EXPECT_EQ(Shown(0), (std::vector<bool> { true, true }));
    EXPECT_EQ(Shown(1), (std::vector<bool> { true, false }));
    EXPECT_EQ(Shown(2), (std::vector<bool> { true, true }));
    EXPECT_EQ(Shown(3), (std::vector<bool> { true, false }));
    ExpectSound("autohide");
    ExpectUndoRedo(before, 0, true, "autohide");
}

constexpr UINT kRespace = 33008;

TEST_F(LayoutCommands, RespaceSpreadsTheLaterPagesOnly)
{
    Build(12, 6); // two pages; the cursor on the second
    // Spacings of their own, which the fixed ones replace.
    for (int p = 0; p < 2; ++p) {
        Score().GetPage(p)->SetDistances(500, 900, 600);
    }
    m_doc->GetEngraving().Set(EngravingRecord::kStaffSpacing, 480);
    m_doc->LayoutAllPages(TRUE);
    auto pageBytes = [&](int p) {
        const BYTE* rec = Score().GetPage(p)->Rec();
        return std::vector<BYTE>(rec, rec + PageRecord::kStoredSize);
    };
    auto tops = [&](int p) {
        std::vector<int> t;
        const CPage* page = Score().GetPage(p);
        for (int s = 0; s < page->GetLineCount(); ++s) {
            t.push_back(Score().GetLine(page->GetFirstLine() + s)->GetTop());
        }
        return t;
    };
    const std::vector<BYTE> firstPage = pageBytes(0);
    const std::vector<int> firstTops = tops(0);
    const std::vector<BYTE> preferences(GetPreferences().GetBlock(),
                                        GetPreferences().GetBlock() + CPreferences::kBlockSize);
    const BYTE* engraving = m_doc->GetEngraving().Bytes();
    const std::vector<BYTE> record(engraving, engraving + EngravingRecord::kSize);
    const Bytes before = Save();
    m_doc->DoCommand(kRespace);
    EXPECT_EQ(pageBytes(0), firstPage);
    EXPECT_EQ(tops(0), firstTops);
    const CPage* second = Score().GetPage(1);
    EXPECT_EQ(second->GetStaffDistance(), 720);
    EXPECT_EQ(second->GetSystemDistance(), 1080);
    EXPECT_EQ(second->GetGroupDistance(), 840);
    EXPECT_EQ(std::vector<BYTE>(GetPreferences().GetBlock(), GetPreferences().GetBlock() + CPreferences::kBlockSize),
              preferences);
    EXPECT_EQ(std::vector<BYTE>(engraving, engraving + EngravingRecord::kSize), record);
    ExpectSound("respace");
    ExpectUndoRedo(before, 0, true, "respace");
}

TEST_F(LayoutCommands, RepeatCountIsSavedBeforeItChanges)
{
    Build(4, 2);
    alignas(void*) BYTE bytes[256] {};
    auto* repeat = new (bytes) CTextJumper;
    repeat->SetDefaults(kJumperRepeat);
    ASSERT_NE(Score().GetBar(2)->InsertItem(bytes), nullptr);
    // Linked as every repeat of a score is.
    Score().Relink();
    Score().UpdateSignatures(0, TRUE);
    m_doc->LayoutAllPages(TRUE);
    auto count = [&]() -> int {
        CJumper* found = CRepeatTask::FindRepeat(m_doc.get(), &Score());
        return found != nullptr ? LoadU8(found->Rec() + JumperRecord::kPasses) : -1;
    };
    ASSERT_EQ(count(), 1);
    const Bytes before = Save();
    std::vector<std::pair<std::string, bool>> okEnabled;
    SetDialogResponder([&](const DialogTurn& t) {
        for (const char* typed : { "0", "100", "", "3" }) {
            SetDlgItemText(t.hwnd, CRepeatDlg::kCount, typed);
            okEnabled.emplace_back(typed, IsWindowEnabled(GetDlgItem(t.hwnd, IDOK)) != FALSE);
        }
        PressDialogButton(t.hwnd, IDOK);
    });
    m_doc->DoCommand(4110);
    SetDialogResponder({});
    EXPECT_EQ(okEnabled, (std::vector<std::pair<std::string, bool>> {
                             { "0", false }, { "100", false }, { "", false }, { "3", true } }));
    EXPECT_EQ(count(), 3);
    ExpectUndoRedo(before, 0, true, "repeat count");
    m_doc->DoCommand(57643);
    EXPECT_EQ(count(), 1) << "Undo gives the old count back";
}

TEST_F(LayoutCommands, RecalcLayoutIsOneUndoStep)
{
    Build(12, 0);
    // Measures wrapped by hand, which the new layout breaks again.
    SetCursor(0);
    m_doc->DoCommand(kWrapLeft);
    m_doc->DoCommand(kWrapLeft);
    const Bytes before = Save();
    const int history = m_doc->GetHistory().GetCount();
    m_doc->DoCommand(33009);
    ExpectSound("recalc");
    ExpectRestsWhole("recalc");
    int total = 0;
    for (int count : SystemCounts()) {
        total += count;
    }
    EXPECT_EQ(total, 12);
    ExpectUndoRedo(before, history, Save() != before, "recalc");
}

// Printing lays out what an edit left behind as Recalc Layout does, from the first system, as one Undo step; the
// systems a layout command set are the person's and are kept, and a second print lays out nothing more.
TEST_F(LayoutCommands, PrintingLaysOutWhatAnEditLeftAsRecalcLayoutDoes)
{
    constexpr UINT kSelectAllCommand = 57642;
    constexpr UINT kUndoCommand = 57643;
    constexpr UINT kClearCommand = 57632;
    Build(12, 0);
    EXPECT_FALSE(m_doc->IsLayoutStale()) << "a score as built";
    SetCursor(0);
    m_doc->DoCommand(kWrapLeft);
    m_doc->DoCommand(kWrapLeft);
    EXPECT_FALSE(m_doc->IsLayoutStale()) << "measures wrapped by hand";
    const Bytes wrapped = Save();
    const auto wrappedCounts = SystemCounts();
    m_doc->RefreshLayoutForPrinting();
    EXPECT_EQ(Save(), wrapped) << "printing keeps the systems wrapped by hand";

    m_doc->DoCommand(kSelectAllCommand);
    m_doc->DoCommand(kClearCommand);
    ASSERT_TRUE(m_doc->IsLayoutStale()) << "an edit";
    const int history = m_doc->GetHistory().GetCount();
    // The cursor on the last system: the print still lays out the whole score.
    SetCursor(11);
    m_doc->RefreshLayoutForPrinting();
    EXPECT_FALSE(m_doc->IsLayoutStale());
    EXPECT_EQ(m_doc->GetHistory().GetCount(), history + 1) << "one Undo step";
    const Bytes printed = Save();
    EXPECT_NE(SystemCounts(), wrappedCounts) << "the measures wrapped by hand broken again";
    m_doc->RefreshLayoutForPrinting();
    EXPECT_EQ(m_doc->GetHistory().GetCount(), history + 1) << "a second print lays out nothing";

    SetCursor(0);
    m_doc->GetCursor().line = 0;
    m_doc->DoCommand(33009);
    EXPECT_EQ(Save(), printed) << "Recalc Layout from the first system gives the printed layout";
    m_doc->DoCommand(kUndoCommand);
    EXPECT_TRUE(m_doc->IsLayoutStale()) << "an Undo";
}

constexpr UINT kPageDimensions = 33003;

// One turn of the Page Dimensions dialog, its dialog object at hand.
using SizeTurn = std::function<void(CPageSizeDlg& dialog, HWND hwnd)>;

class PageDimensions : public LayoutCommands {
protected:
    void SetUp() override
    {
        LayoutCommands::SetUp();
        SetMetricUnits(FALSE);
        SetMessageBeepRecorder([this](UINT) { ++m_beeps; });
    }
    void TearDown() override
    {
        SetMessageBeepRecorder({});
        SetMetricUnits(FALSE);
        LayoutCommands::TearDown();
    }
    // Answers the dialog turn by turn; a dialog still open after the last answer is cancelled.
    void RunSize(std::vector<SizeTurn> turns)
    {
        size_t next = 0;
        SetDialogResponder([&](const DialogTurn& t) {
            if (next >= turns.size()) {
                PressDialogButton(t.hwnd, IDCANCEL);
                return;
            }
            turns[next++](*static_cast<CPageSizeDlg*>(t.dialog), t.hwnd);
        });
        m_doc->DoCommand(kPageDimensions);
        SetDialogResponder({});
    }
    static std::string Text(HWND hwnd, int id)
    {
        char text[64] = {};
        GetDlgItemText(hwnd, id, text, sizeof text);
        return text;
    }
    static std::vector<std::string> Fields(HWND hwnd)
    {
        std::vector<std::string> texts;
        for (int id = CPageSizeDlg::kWidth; id <= CPageSizeDlg::kBottom; ++id) {
            texts.push_back(Text(hwnd, id));
        }
        return texts;
    }
    static SizeTurn Drag(POINT from, POINT to)
    {
        return [from, to](CPageSizeDlg&, HWND hwnd) {
            ScriptedInput().MoveTo(hwnd, from.x, from.y).Press().MoveTo(hwnd, to.x, to.y).Release();
        };
    }
    int m_beeps { 0 };
};

TEST_F(PageDimensions, FieldsAreKeptInsideTheirLimits)
{
    Build(6, 0);
    const Bytes before = Save();
    const int32_t width = m_doc->GetPaper().GetWidthTwips();
    // A left margin beyond half the page keeps the dialog open on a beep; Cancel then changes nothing.
    bool stillOpen = false;
    RunSize({ [&](CPageSizeDlg&, HWND hwnd) {
                 SetDlgItemText(hwnd, CPageSizeDlg::kLeft, "5.00");
                 PressDialogButton(hwnd, IDOK);
             },
              [&](CPageSizeDlg&, HWND) { stillOpen = true; } });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(m_beeps, 1);
    EXPECT_EQ(Save(), before);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);

    // Units switched twice show the same values again.
    std::vector<std::string> shown, metric, back;
    RunSize({ [&](CPageSizeDlg&, HWND hwnd) {
        shown = Fields(hwnd);
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(CPageSizeDlg::kFirstUnit, STN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(hwnd, CPageSizeDlg::kFirstUnit)));
        metric = Fields(hwnd);
        EXPECT_EQ(Text(hwnd, CPageSizeDlg::kLastUnit), "cm.");
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(CPageSizeDlg::kLastUnit, STN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(hwnd, CPageSizeDlg::kLastUnit)));
        back = Fields(hwnd);
        PressDialogButton(hwnd, IDCANCEL);
    } });
    EXPECT_NE(metric, shown);
    EXPECT_EQ(back, shown);
    EXPECT_EQ(m_doc->GetPaper().GetWidthTwips(), width);
}

// Without its copy of the layout the command ends with the memory message before the dialog: no paper change and
// no undo step.
// Margins that meet leave no room on the page, and the file kept such a page but would not open again: OK keeps the
// dialog open on a beep, whichever pair meets; with room left between them the page is taken and the file reopens.
TEST_F(PageDimensions, MarginsThatMeetAreRefusedAndEveryPageTakenOpensAgain)
{
    struct Case {
        const char* width;
        const char* height;
        const char* left;
        const char* top;
        bool taken;
    };
    const Case cases[] = {
        { "1", "11", "0.50", "0.50", false }, // the seed that found it: a page of 1 inch, the margins of a new score
        { "8.5", "1", "0.50", "0.50", false },
        { "1", "1", "0.49", "0.49", true },
        { "2", "2", "0.50", "0.50", true },
    };
    for (const Case& c : cases) {
        Build(6, 0);
        const Bytes before = Save();
        m_beeps = 0;
        bool stillOpen = false;
        RunSize({ [&](CPageSizeDlg&, HWND hwnd) {
                     SetDlgItemText(hwnd, CPageSizeDlg::kWidth, c.width);
                     SetDlgItemText(hwnd, CPageSizeDlg::kHeight, c.height);
                     for (int id : { CPageSizeDlg::kLeft, CPageSizeDlg::kRight }) {
                         SetDlgItemText(hwnd, id, c.left);
                     }
                     for (int id : { CPageSizeDlg::kTop, CPageSizeDlg::kBottom }) {
                         SetDlgItemText(hwnd, id, c.top);
                     }
                     PressDialogButton(hwnd, IDOK);
                 },
                  [&](CPageSizeDlg&, HWND) { stillOpen = true; } });
        const std::string name = std::string(c.width) + " x " + c.height;
        EXPECT_EQ(stillOpen, !c.taken) << name;
        EXPECT_EQ(m_beeps, c.taken ? 0 : 1) << name;
        const Bytes after = Save();
        EXPECT_EQ(after != before, c.taken) << name;
        CScoreWindowDoc reopened;
        EXPECT_NO_THROW(fixture::ReadFromBytes(reopened, after)) << name;
        EXPECT_EQ(fixture::SaveToBytes(reopened), after) << name;
    }
}

TEST_F(PageDimensions, AFailedLayoutCopyEndsTheCommand)
{
    Build(6, 0);
    const Bytes before = Save();
    bool opened = false;
    SetAllocFailure(0, 1000000);
    RunSize({ [&](CPageSizeDlg&, HWND hwnd) {
        opened = true;
        PressDialogButton(hwnd, IDOK);
    } });
    SetAllocFailure(0, 0);
    EXPECT_FALSE(opened);
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(Save(), before);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
}

TEST_F(PageDimensions, DraggingThePicture)
{
    struct Case {
        const char* name;
        // Where the drag starts, from the picture's rectangles, and how far it goes.
        std::function<POINT(const CPageSizeDlg&)> start;
        POINT by;
        std::function<void(const CPageSizeDlg&, const RECT& margins, int32_t width, int32_t height)> check;
    } cases[] = {
        { "top-left handle past the edge",
          [](const CPageSizeDlg& d) {
              return POINT { d.MarginPicture().left + 4, d.MarginPicture().top + 4 };
          },
          { -400, -400 },
          [](const CPageSizeDlg&, const RECT& m, int32_t, int32_t) {
              EXPECT_EQ(m.left, 0);
              EXPECT_EQ(m.top, 0);
          } },
        { "bottom-right handle too far in",
          [](const CPageSizeDlg& d) {
              return POINT { d.MarginPicture().right - 6, d.MarginPicture().bottom - 6 };
          },
          { -600, -800 },
          [](const CPageSizeDlg& d, const RECT& m, int32_t, int32_t) {
              EXPECT_EQ(m.right, d.GetPageWidth() / 2);
              EXPECT_EQ(m.bottom, d.GetPageHeight() / 2);
          } },
        { "page corner",
          [](const CPageSizeDlg& d) {
              return POINT { d.PagePicture().right + 5, d.PagePicture().bottom + 5 };
          },
          { 10, 20 },
          [](const CPageSizeDlg& d, const RECT&, int32_t width, int32_t height) {
              EXPECT_EQ(d.GetPageWidth(), width + 200);
              EXPECT_EQ(d.GetPageHeight(), height + 400);
          } },
    };
    for (const Case& c : cases) {
        Build(6, 0);
        const Bytes before = Save();
        const int32_t width = m_doc->GetPaper().GetWidthTwips();
        const int32_t height = m_doc->GetPaper().GetHeightTwips();
        RECT margins {};
        RunSize({ [&](CPageSizeDlg& d, HWND hwnd) {
                     const POINT from = c.start(d);
                     Drag(from, POINT { from.x + c.by.x, from.y + c.by.y })(d, hwnd);
                 },
                  [&](CPageSizeDlg& d, HWND hwnd) {
                      margins = d.GetMargins();
                      c.check(d, margins, width, height);
                      PressDialogButton(hwnd, IDOK);
                  } });
        SCOPED_TRACE(c.name);
        const RECT& paper = m_doc->GetPaper().GetMargins();
        EXPECT_EQ(paper.left, margins.left);
        EXPECT_EQ(paper.bottom, margins.bottom);
        ExpectSound(c.name);
        ExpectUndoRedo(before, 0, true, c.name);
    }
    // Moving the picture from inside the page changes no value.
    Build(6, 0);
    std::vector<std::string> before, after;
    RunSize({ [&](CPageSizeDlg& d, HWND hwnd) {
                 before = Fields(hwnd);
                 const RECT page = d.PagePicture();
                 const POINT mid { (page.left + page.right) / 2, (page.top + page.bottom) / 2 };
                 Drag(mid, POINT { mid.x + 7, mid.y + 9 })(d, hwnd);
             },
              [&](CPageSizeDlg&, HWND hwnd) {
                  after = Fields(hwnd);
                  PressDialogButton(hwnd, IDCANCEL);
              } });
    EXPECT_EQ(after, before);
}

// Pictures of the first page before and after a wrap, a layout change and hidden staves, for looking at; each change
// shows.
TEST_F(HideShowStaves, RenderedPagesShowTheNewLayout)
{
    StartDrawingTest();
    Build(12, 0);
    CValueScope<bool> noBoxes(CBarItem::s_suppressPlaceholders, true);
    const std::filesystem::path dir = std::filesystem::current_path() / "render";
    std::filesystem::create_directories(dir);
    auto render = [&](const char* name) {
        Current() = CurrentContext {};
        Current().doc = m_doc.get();
        Current().score = &Score();
        LayOutForZoom(*m_doc, 100);
        const auto file = dir / name;
        std::filesystem::remove(file);
        EXPECT_TRUE(SavePageImage(*m_doc, 0, file.string().c_str()));
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string before = render("layout-before.png");
    SetCursor(0);
    m_doc->DoCommand(kWrapLeft);
    const std::string wrapped = render("layout-after-wrap-left.png");
    Run(kLayoutPage, { { CPageLayoutDlg::kSystems, "3" }, { CPageLayoutDlg::kBars, "2" } },
        { CPageLayoutDlg::kAllRemaining, IDOK });
    const std::string laidOut = render("layout-after-layout-page.png");
    SetCursor(2);
    RunHideShow({ 1 }, "2", false);
    const std::string hidden = render("layout-after-hide-staves.png");
    SetCursor(0);
    m_doc->DoCommand(kRespace);
    render("layout-after-respace.png");
    // Compared as booleans: a failure must not print the pictures.
    EXPECT_TRUE(wrapped != before);
    EXPECT_TRUE(laidOut != wrapped);
    EXPECT_TRUE(hidden != laidOut);
    Current() = CurrentContext {};
    GetDrawMetrics() = DrawMetrics {};
}

} // namespace

// Every command that lays the systems out again stores the measures under a multi-measure rest as the layout after
// its Undo and Redo does: a pixel wide with a note area of a pixel, not one narrower than the measure's margins.
TEST_F(LayoutCommands, MeasuresUnderAMultiRestKeepTheirWidthsThroughUndoAndRedo)
{
    const struct Case {
        const char* name;
        UINT command;
        std::vector<std::pair<int, std::string>> typed;
    } cases[] = {
        { "Insert Page", 33000, {} },
        { "Insert Measures", 34000, {} },
        { "Delete Measures", 34001, {} },
        { "Set Tempo", 34006, {} },
        { "Increase Systems", kIncrease, {} },
        { "Wrap Left", kWrapLeft, {} },
        { "Wrap Right", kWrapRight, {} },
        { "Layout Page", 33002, { { 6, "4" } } },
    };
    for (const Case& c : cases) {
        // Eleven measures, the last three one rest made by its own command.
        Build(11);
        SetCursor(8);
        SetDialogResponder([](const DialogTurn& turn) {
            SetDlgItemText(turn.hwnd, 3, "3");
            PressDialogButton(turn.hwnd, IDOK);
        });
        m_doc->DoCommand(34010);
        ASSERT_EQ(Score().GetBar(8)->GetMultiSpan(), 3);
        m_doc->GetHistory().Clear();
        SetDialogResponder([&c](const DialogTurn& turn) {
            for (const auto& [id, text] : c.typed) {
                SetDlgItemText(turn.hwnd, id, text.c_str());
            }
            PressDialogButton(turn.hwnd, IDOK);
        });
        SetCursor(0);
        EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, c.command), "") << c.name;
        for (int b = 0; b < Score().GetBarCount(); ++b) {
            if (Score().GetBar(b)->IsHidden()) {
                EXPECT_EQ(Score().GetBar(b)->GetNoteAreaWidth(), 1) << c.name << " measure " << b;
            }
        }
        SetDialogResponder({});
    }
}
