// The Set Key Signature dialog from its template, driven by a responder as its user, and the Set Key task that
// asks it and places the key over the score, undone again.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "edit/CKeySigDlg.h"
#include "edit/CKeySigTask.h"
#include "foundation/ResString.h"
#include "items/CKeySig.h"
#include "items/CRawNote.h"
#include "items/KeyClefTables.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CDialog.h"
#include "platform/dlg/DialogTemplate.h"
#include "platform/mem/GlobalMemory.h"
#include "platform/win/WinDefs.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"

using namespace wintest;

namespace {

// Reads through a 64-byte buffer that starts zeroed, so a control without text gives an empty
// string and a longer text would be cut to 63 characters.
std::string ItemText(HWND dialog, int id)
{
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// Sends the dialog what the scroll bar itself would send: the code in the low word, the position
// in the high word and the bar's handle as lParam. The position matters to the two thumb codes;
// line, page and end codes leave it at 0.
void ScrollKeyBar(HWND dialog, UINT code, int pos = 0)
{
    SendMessage(dialog, WM_VSCROLL, MAKEWPARAM(static_cast<int>(code), pos),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, CKeySigDlg::kKeyBar)));
}

// Gives every test the string table, default preferences, a registered template and fresh choices.
// CKeySigTask::Choices() is shared by all tasks and outlives them, so it is reset before and after
// a test; otherwise one test's key or options would open the next test's dialog.
class KeySigDialog : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        ASSERT_TRUE(CKeySigDlg::RegisterTemplate());
        CKeySigTask::Choices() = KeySigChoices {};
    }
    void TearDown() override
    {
        // The responders capture locals of the test body by reference, and those are gone by now,
        // so the responder must not stay installed.
        SetDialogResponder({});
        CKeySigTask::Choices() = KeySigChoices {};
        WinTest::TearDown();
    }
};

TEST_F(KeySigDialog, TemplateHasTheControlsAndTexts)
{
    const std::optional<DialogTemplate> t = FindDialogTemplate(CKeySigDlg::kTemplate);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->caption, "Set Key Signature");
    const struct {
        int id;
        const char* text;
    } controls[] = {
        { 1, "OK" },
        { 2, "Cancel" },
        { 3, "All &Staves" },
        { 4, "&Transpose" },
        { 5, "&Up" },
        { 6, "&Down" },
        { 7, "&None" },
        { 8, "&All" },
        { 9, "&Only Changed" },
        { 10, "B&efore Barline" },
        { 11, "A&fter Barline" },
        { 12, "&Warning at System Breaks" },
        { 13, "" },
        { 14, "" },
        { 15, "C Major/A Minor" },
        { 57670, "&Help" },
        { -1, "Previous Key Cancellation" },
        { -1, "Show" },
    };
    // Id and text are matched together because the two labels share the id -1 and the id alone
    // could not tell them apart. The order of the items in the template is not checked.
    for (const auto& c : controls) {
        bool found = false;
        for (const DialogItemTemplate& item : t->items)
            found |= item.id == c.id && item.text == c.text;
        EXPECT_TRUE(found) << c.id << " " << c.text;
    }
}

TEST_F(KeySigDialog, TheUserChoosesAKeyAndTheOptions)
{
    KeySigChoices choices;
    choices.cancellation = 0;
    // The starting values are the opposite of what is expected below, so a responder that never
    // ran would fail the test instead of passing it.
    struct Seen {
        std::string names;
        int pos { -1 };
        bool directionEnabled { true };
        bool directionEnabledAfter { false };
        std::vector<std::string> scrolled;
    } seen;
    SetDialogResponder([&](const DialogTurn& t) {
        // The dialog is driven to its end in the first turn; a later turn must not repeat the
        // presses, since a second press would switch a check box back.
        if (t.turn != 0)
            return;
        EXPECT_EQ(t.templateId, CKeySigDlg::kTemplate);
        HWND d = t.hwnd;
        seen.names = ItemText(d, CKeySigDlg::kKeyName);
        // The bar runs from seven sharps at 0 through C at 7 to seven flats at 14. Key 9 is D
        // major with two sharps, so the thumb stands at 7 - 2 = 5.
        seen.pos = GetScrollPos(GetDlgItem(d, CKeySigDlg::kKeyBar), SB_CTL);
        seen.directionEnabled = IsWindowEnabled(GetDlgItem(d, CKeySigDlg::kUp)) != FALSE;
        PressDialogButton(d, CKeySigDlg::kTranspose);
        seen.directionEnabledAfter = IsWindowEnabled(GetDlgItem(d, CKeySigDlg::kDown)) != FALSE;
        // Thumb to the top (C sharp), one line down, to the bottom (C flat), then to the middle (C), a page down.
        ScrollKeyBar(d, SB_THUMBPOSITION, 0);
        seen.scrolled.push_back(ItemText(d, CKeySigDlg::kKeyName));
        ScrollKeyBar(d, SB_LINEDOWN);
        seen.scrolled.push_back(ItemText(d, CKeySigDlg::kKeyName));
        ScrollKeyBar(d, SB_BOTTOM);
        seen.scrolled.push_back(ItemText(d, CKeySigDlg::kKeyName));
        // Already at the last position: the bar stops there and does not wrap round to C sharp, so
        // C flat is read twice.
        ScrollKeyBar(d, SB_LINEDOWN);
        seen.scrolled.push_back(ItemText(d, CKeySigDlg::kKeyName));
        ScrollKeyBar(d, SB_THUMBTRACK, 7);
        seen.scrolled.push_back(ItemText(d, CKeySigDlg::kKeyName));
        // From C at position 7 a page up lands on position 0, C sharp. This is the last scroll, so
        // it decides the key that OK stores.
        ScrollKeyBar(d, SB_PAGEUP);
        seen.scrolled.push_back(ItemText(d, CKeySigDlg::kKeyName));
        PressDialogButton(d, CKeySigDlg::kDown);
        PressDialogButton(d, CKeySigDlg::kCancelChanged);
        PressDialogButton(d, CKeySigDlg::kBefore);
        PressDialogButton(d, CKeySigDlg::kAllStaves);
        PressDialogButton(d, CKeySigDlg::kWarning);
        PressDialogButton(d, IDOK);
    });
    CKeySigDlg dialog(choices);
    dialog.SetKey(9);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(seen.names, "D Major/B Minor");
    EXPECT_EQ(seen.pos, 5);
    EXPECT_FALSE(seen.directionEnabled) << "Up and Down wait for Transpose";
    EXPECT_TRUE(seen.directionEnabledAfter);
    const std::vector<std::string> scrolled = { "C# Major/A# Minor", "F# Major/D# Minor", "Cb Major/Ab Minor",
                                                "Cb Major/Ab Minor", "C Major/A Minor",   "C# Major/A# Minor" };
    EXPECT_EQ(seen.scrolled, scrolled);
    // Keys count 0 for C, 1 to 7 for the flats and 8 to 14 for the sharps. Position 0 has seven
    // sharps, so the key is 7 + 7 = 14.
    EXPECT_EQ(choices.key, 14);
    EXPECT_TRUE(choices.transpose);
    EXPECT_FALSE(choices.up);
    EXPECT_EQ(choices.cancellation, 2);
    EXPECT_TRUE(choices.beforeBarline);
    EXPECT_TRUE(choices.allStaves);
    EXPECT_TRUE(choices.warning);
}

// The responder really changes the key and a check box before it cancels, so unchanged choices
// show that the dialog writes them back on OK and not while the user is still choosing.
TEST_F(KeySigDialog, CancelLeavesTheChoices)
{
    KeySigChoices choices;
    choices.key = 3;
    choices.cancellation = 1;
    SetDialogResponder([&](const DialogTurn& t) {
        ScrollKeyBar(t.hwnd, SB_TOP);
        PressDialogButton(t.hwnd, CKeySigDlg::kAllStaves);
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    CKeySigDlg dialog(choices);
    dialog.SetKey(3);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(choices.key, 3);
    EXPECT_EQ(choices.cancellation, 1);
    EXPECT_FALSE(choices.allStaves);
}

TEST_F(KeySigDialog, TheTaskPlacesTheChosenKeyOnEveryStaffAndIsUndone)
{
    auto doc = std::make_unique<CScoreWindowDoc>();
    CScore& score = *doc->GetScore();
    ASSERT_TRUE(score.BuildStructure(2, 2));
    doc->LayoutAllPages(FALSE);
    fixture::AddTrackItems(score, 0, 1, { fixture::Note({ .heads = { { .line = -6, .key = 60 } } }) });
    // Track 1 already changes to D major in this measure while track 0 has no key change, so one
    // run covers both inserting a key and replacing one.
    fixture::AddTrackItems(score, 1, 1,
                           { fixture::Item({ .type = kKeySigItem, .subtype = 9 }),
                             fixture::Note({ .heads = { { .line = -3, .key = 66 } } }) });
    doc->GetCursor().track = 1;
    doc->GetCursor().bar = 1;
    std::string openedWith;
    SetDialogResponder([&](const DialogTurn& t) {
        openedWith = ItemText(t.hwnd, CKeySigDlg::kKeyName);
        ScrollKeyBar(t.hwnd, SB_THUMBPOSITION, 8); // F major
        PressDialogButton(t.hwnd, CKeySigDlg::kAllStaves);
        PressDialogButton(t.hwnd, CKeySigDlg::kTranspose);
        PressDialogButton(t.hwnd, CKeySigDlg::kUp);
        PressDialogButton(t.hwnd, IDOK);
    });
    CKeySigTask task;
    // Init ties the task to the document before anything else. DoDialog then fills the shared
    // choices and Apply carries them out, so the order of these three calls matters.
    task.Init(doc.get(), CKeySigTask::kCommand);
    ASSERT_TRUE(task.DoDialog());
    EXPECT_EQ(openedWith, "D Major/B Minor") << "the key change already in the cursor's measure";
    ASSERT_TRUE(task.Apply());
    // Searches the measure again at each call, because Apply and Undo change its records and a
    // pointer kept from before could be stale. A null answer means the track has no key change
    // there.
    auto sigOf = [&](int t) -> CKeySig* {
        for (CBarItem* rec : fixture::Records(*score.GetTrackBar(t, 1)))
            if (rec->GetType() == kKeySigItem)
                return static_cast<CKeySig*>(rec);
        return nullptr;
    };
    auto noteOf = [&](int t) -> CRawNote* {
        for (CBarItem* rec : fixture::Records(*score.GetTrackBar(t, 1)))
            if (rec->GetType() == kNoteItem)
                return static_cast<CRawNote*>(rec);
        return nullptr;
    };
    for (int t = 0; t < 2; ++t) {
        ASSERT_NE(sigOf(t), nullptr) << t;
        EXPECT_EQ(sigOf(t)->GetKey(), 1) << t;
        // Two records on track 1 show that the old D major was replaced, not left standing beside
        // the new key.
        EXPECT_EQ(fixture::Records(*score.GetTrackBar(t, 1)).size(), 2u) << t << ": one key change, one note";
    }
    // The change replaced on track 1 cancels nothing any more: both cancel the C major before the measure.
    EXPECT_EQ(sigOf(0)->GetPreviousKey(), 0);
    EXPECT_EQ(sigOf(1)->GetPreviousKey(), 0);
    // C major to F major upward: C moves up a fourth. Track 1's notes were written in the D major being replaced:
    // D major to F major upward moves F sharp to A.
    EXPECT_EQ(noteOf(0)->GetHeadKey(0), 65);
    EXPECT_EQ(noteOf(1)->GetHeadKey(0), 69);
    EXPECT_TRUE(doc->IsModified());
    // Undo is called on the task itself, as this task was never handed to the document's history.
    task.Undo();
    EXPECT_EQ(sigOf(0), nullptr);
    ASSERT_NE(sigOf(1), nullptr);
    EXPECT_EQ(sigOf(1)->GetKey(), 9);
    EXPECT_EQ(noteOf(0)->GetHeadKey(0), 60);
    EXPECT_EQ(noteOf(1)->GetHeadKey(0), 66);
}

// More allocations than one Set Key run over two tracks makes.
constexpr int kAllocationsSwept = 200;

TEST_F(KeySigDialog, ARunOutOfMemoryLeavesEveryKeyAndNoteAsItWasAndAnswersFalse)
{
    // Every pass gets a new, identical document, so a failed run cannot influence the next one and
    // the saved bytes can be compared with a single reference.
    auto build = [] {
        auto doc = std::make_unique<CScoreWindowDoc>();
        CScore& score = *doc->GetScore();
        EXPECT_TRUE(score.BuildStructure(2, 2));
        doc->LayoutAllPages(FALSE);
        for (int t = 0; t < 2; ++t) {
            fixture::AddTrackItems(score, t, 1,
                                   { fixture::Item({ .type = kKeySigItem, .subtype = 9 }),
                                     fixture::Note({ .heads = { { .line = -3, .key = 66 } } }) });
        }
        doc->GetCursor().track = 0;
        doc->GetCursor().bar = 1;
        doc->SetModified(false);
        return doc;
    };
    // The choices are set directly and no dialog is run. Transposing is not asked for, which is
    // why the note must stay at 66 whether the run succeeds or fails.
    CKeySigTask::Choices() = KeySigChoices { .key = 1, .allStaves = true };
    const fixture::Bytes before = fixture::SaveToBytes(*build());
    // The allocation that fails moves on one at a time, through the backup and each track's insert and beyond.
    int failures = 0;
    for (int skip = 0; skip < kAllocationsSwept; ++skip) {
        auto doc = build();
        CKeySigTask task;
        task.Init(doc.get(), CKeySigTask::kCommand);
        // Lets `skip` allocations through and fails the one after them. It is set after the build
        // and Init, so the count starts with Apply's own allocations.
        SetAllocFailure(skip, 1);
        const BOOL ok = task.Apply();
        // Switched off before the checks, which allocate themselves and would otherwise meet a
        // failure that Apply had not used up.
        SetAllocFailure(0, 0);
        for (int t = 0; t < 2; ++t) {
            const auto records = fixture::Records(*doc->GetScore()->GetTrackBar(t, 1));
            ASSERT_EQ(records.size(), 2u) << "allocation " << skip << ", track " << t;
            ASSERT_EQ(records[0]->GetType(), kKeySigItem) << "allocation " << skip << ", track " << t;
            // TRUE means every track took the new key; FALSE that none did.
            EXPECT_EQ(static_cast<CKeySig*>(records[0])->GetKey(), ok ? 1 : 9) << "allocation " << skip;
            EXPECT_EQ(static_cast<CRawNote*>(records[1])->GetHeadKey(0), 66) << "re-spelt, the pitch stays";
        }
        if (!ok) {
            ++failures;
            EXPECT_FALSE(doc->IsModified()) << "allocation " << skip;
            EXPECT_EQ(fixture::SaveToBytes(*doc), before) << "allocation " << skip;
        }
    }
    // Without this the test would also pass if no allocation had failed at all; more than one
    // failure shows that the sweep got beyond the first allocation.
    EXPECT_GT(failures, 1);
}

// Measure 5 does not exist in a score of one measure. Apply is called without the dialog, so it
// has to check the cursor itself.
TEST_F(KeySigDialog, TheTaskRefusesACursorOutsideTheScore)
{
    auto doc = std::make_unique<CScoreWindowDoc>();
    ASSERT_TRUE(doc->GetScore()->BuildStructure(1, 1));
    doc->GetCursor().bar = 5;
    CKeySigTask task;
    task.Init(doc.get(), CKeySigTask::kCommand);
    EXPECT_FALSE(task.Apply());
    EXPECT_FALSE(doc->IsModified());
}

// Sent through DoCommand, so the step is undone by the document's history and not by calling a
// task directly.
constexpr UINT kUndoCommand = 57643;

// Set Key from the menu runs as a document task: one Undo step back to the file's bytes, and a run whose copies
// cannot be made is reported, changes nothing and leaves nothing to undo.
TEST_F(KeySigDialog, TheCommandIsOneUndoStepAndAFailedRunIsReportedAndLeavesNoStep)
{
    auto build = [] {
        // The dialog keeps its choices between runs: each run starts from the same ones.
        CKeySigTask::Choices() = KeySigChoices {};
        auto doc = std::make_unique<CScoreWindowDoc>();
        CScore& score = *doc->GetScore();
        EXPECT_TRUE(score.BuildStructure(2, 2));
        doc->LayoutAllPages(FALSE);
        fixture::AddTrackItems(score, 0, 1, { fixture::Note({ .heads = { { .line = -3, .key = 66 } } }) });
        doc->GetCursor().track = 0;
        doc->GetCursor().bar = 1;
        doc->SetModified(false);
        return doc;
    };
    const fixture::Bytes before = fixture::SaveToBytes(*build());
    std::vector<std::string> messages;
    SetMessageBoxResponder(RecordMessages(messages));
    // The responder holds this by reference and the loop below counts with the same variable.
    // While it is -1 no failure is set, which lets the first run go through.
    int skip = -1;
    SetDialogResponder([&](const DialogTurn& t) {
        ScrollKeyBar(t.hwnd, SB_THUMBPOSITION, 8); // F major
        PressDialogButton(t.hwnd, CKeySigDlg::kAllStaves);
        // Set just before OK, so opening and scrolling the dialog cannot use up the failure; the
        // allocations counted are those made from OK onward.
        if (skip >= 0)
            SetAllocFailure(skip, 1);
        PressDialogButton(t.hwnd, IDOK);
    });
    auto keyAt = [](CVesDoc& doc, int track) {
        for (CBarItem* rec : fixture::Records(*doc.GetScore()->GetTrackBar(track, 1)))
            if (rec->GetType() == kKeySigItem)
                return static_cast<CKeySig*>(rec)->GetKey();
        return -1;
    };

    {
        auto doc = build();
        ASSERT_TRUE(doc->DoCommand(CKeySigTask::kCommand));
        EXPECT_EQ(keyAt(*doc, 0), 1);
        EXPECT_EQ(keyAt(*doc, 1), 1);
        EXPECT_EQ(doc->GetHistory().GetCount(), 1);
        EXPECT_TRUE(doc->IsModified());
        ASSERT_TRUE(doc->DoCommand(kUndoCommand));
        EXPECT_EQ(keyAt(*doc, 0), -1);
        EXPECT_EQ(fixture::SaveToBytes(*doc), before);
        EXPECT_TRUE(messages.empty());
    }

    int failures = 0;
    int successes = 0;
    for (skip = 0; skip < kAllocationsSwept; ++skip) {
        auto doc = build();
        messages.clear();
        const BOOL ran = doc->DoCommand(CKeySigTask::kCommand);
        // A run that makes fewer than `skip` allocations leaves the failure waiting, and it would
        // then strike the checks or the next build.
        SetAllocFailure(0, 0);
        if (ran) {
            ++successes;
            EXPECT_EQ(doc->GetHistory().GetCount(), 1) << "allocation " << skip;
            EXPECT_EQ(keyAt(*doc, 1), 1) << "allocation " << skip;
            EXPECT_TRUE(messages.empty()) << "allocation " << skip;
        } else {
            ++failures;
            // The whole list is compared, so a second message about the same failure would be
            // caught too.
            EXPECT_EQ(messages, (std::vector<std::string> { LoadCachedString(28069) })) << "allocation " << skip;
            EXPECT_EQ(doc->GetHistory().GetCount(), 0) << "allocation " << skip;
            EXPECT_FALSE(doc->IsModified()) << "allocation " << skip;
            EXPECT_EQ(fixture::SaveToBytes(*doc), before) << "allocation " << skip;
        }
    }
    SetMessageBoxResponder({});
    EXPECT_GT(failures, 1);
    // A success shows that the sweep reached past the last allocation the command makes, so all of
    // its failure points were met.
    EXPECT_GT(successes, 0);
}

} // namespace
