// The Set Trill dialog from its template, driven by a responder as its user, and opened by editing a note's
// trill mark; a picture of it under a real X server is left in the build folder.
#include "document/CScoreWindowDoc.h"
#include "tests/app/AppTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "draw/CurrentContext.h"
#include "edit/CTrillDlg.h"
#include "foundation/CValueScope.h"
#include "items/CNote.h"
#include "items/CNoteMark.h"
#include "items/ItemShared.h"
#include "items/NoteRecord.h"
#include "platform/app/PlatformInfo.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/dlg/DialogTemplate.h"
#include "platform/kernel/Kernel.h"
#include "platform/win/Painting.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/XServerRun.h"

using namespace wintest;

namespace {

// Checks the trill dialog on its own and then through a note's mark. The fixture registers the
// dialog's template before each test, since finding, running and creating the dialog all start
// from it. Modal runs are driven by a responder that reads the buttons, presses some and ends with
// one that closes the dialog; the results are then read from the caller's variables or from the
// note. The picture test has no responder: it creates the dialog modeless and pumps messages
// itself.
class TrillDialog : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(CTrillDlg::RegisterTemplate());
    }
    void TearDown() override
    {
        // The responders capture locals of the test body by reference, and those are gone by now,
        // so none may stay installed.
        SetDialogResponder({});
        AppTest::TearDown();
    }
};

TEST_F(TrillDialog, TemplateHasTheGroupsAndButtons)
{
    const std::optional<DialogTemplate> t = FindDialogTemplate(CTrillDlg::kTemplate);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->caption, "Set Trill");
    std::vector<int> ids;
    for (const DialogItemTemplate& item : t->items) {
        if (item.id > 0) {
            ids.push_back(item.id);
        }
    }
    // Compared unsorted, so the order of the items in the template counts too.
    EXPECT_EQ(ids, (std::vector<int> { 3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 2, 57670 }));
}

TEST_F(TrillDialog, ShowsTheSettingsAndOkStoresTheChoice)
{
    struct Case {
        const char* name;
        int16_t interval, rate, auxiliary;
        std::vector<int> shown; // the buttons on at the start
        std::vector<int> clicks;
        int button;
        int16_t newInterval, newRate, newAuxiliary;
    };
    // Interval 0, 1 or 2 lights button 3, 4 or 5, rate 1 to 4 lights 7 to 10, rate 0 lights 11,
    // and a nonzero auxiliary checks 6. So -3, 2, 1 shows 3, 8 and 6, and OK writes the interval
    // back as 0.
    const std::vector<Case> cases = {
        { "no trill", 1, 0, 0, { 4, 11 }, {}, IDOK, 1, 0, 0 },
        { "below 0 shows diatonic", -3, 2, 1, { 3, 8, 6 }, {}, IDOK, 0, 2, 1 },
        { "choices", 0, 3, 0, { 3, 9 }, { 5, 10, 6 }, IDOK, 2, 4, 1 },
        { "don't trill chosen", 2, 4, 0, { 5, 10 }, { 11 }, IDOK, 2, 0, 0 },
        { "cancel keeps all", 0, 1, 1, { 3, 7, 6 }, { 4, 11, 6 }, IDCANCEL, 0, 1, 1 },
    };
    for (const Case& c : cases) {
        int16_t interval = c.interval;
        int16_t rate = c.rate;
        int16_t auxiliary = c.auxiliary;
        // The dialog writes its results into these three variables, so they must outlive it.
        CTrillDlg dialog(interval, rate, auxiliary);
        std::vector<int> shown;
        SetDialogResponder([&](const DialogTurn& t) {
            // Read before any click, so this records the state the dialog opened with.
            for (int id = 3; id <= 11; ++id) {
                if (dialog.IsItemChecked(id)) {
                    shown.push_back(id);
                }
            }
            for (int id : c.clicks) {
                PressDialogButton(t.hwnd, id);
            }
            PressDialogButton(t.hwnd, c.button);
        });
        EXPECT_EQ(dialog.DoModal(), c.button) << c.name;
        std::vector<int> expected = c.shown;
        // The cases list buttons by group, such as 3, 8, 6, while the responder collects them in
        // ascending id.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected) << c.name;
        EXPECT_EQ(interval, c.newInterval) << c.name;
        EXPECT_EQ(rate, c.newRate) << c.name;
        EXPECT_EQ(auxiliary, c.newAuxiliary) << c.name;
    }
}

TEST_F(TrillDialog, EditingATrillMarkOpensItAndOkSetsTheTrill)
{
    auto doc = std::make_unique<CScoreWindowDoc>();
    CScore& score = *doc->GetScore();
    ASSERT_TRUE(score.BuildStructure(1, 1));
    doc->LayoutAllPages(FALSE);
    fixture::AddTrackItems(score, 0, 0,
                           { fixture::Note({ .pos = 100,
                                             .heads = { { .line = -1, .key = 69 } },
                                             .marks = { { .code = 24 }, { .code = CNoteMark::kMajorTrill } } }) });
    CTrkBar* bar = score.GetTrackBar(0, 0);
    bar->SetContext();
    auto* note = static_cast<CNote*>(fixture::Records(*bar).at(0));
    int opened = 0;
    SetDialogResponder([&](const DialogTurn& t) {
        ++opened;
        PressDialogButton(t.hwnd, CTrillDlg::kWholeStep);
        PressDialogButton(t.hwnd, CTrillDlg::kFirstRate + 1);
        PressDialogButton(t.hwnd, IDOK);
    });
    const HitState saved = GetHitState();
    // Another mark, the stem, or a hit that was no mark open nothing.
    for (HitState hit : { HitState { 0, PaletteTool::kOrnaments }, HitState { kStemPart, 0 }, HitState { 1, 0 } }) {
        // The hit needs both the mark's index and the ornaments tool: index 0 is the mark with
        // code 24, index 1 the trill.
        GetHitState() = hit;
        note->Edit();
    }
    EXPECT_EQ(opened, 0);
    GetHitState() = HitState { 1, PaletteTool::kOrnaments };
    note->Edit();
    // The hit state is shared beyond this test, so the earlier one is put back.
    GetHitState() = saved;
    EXPECT_EQ(opened, 1);
    // Rates count from 1, so the button after the first gives 2.
    EXPECT_EQ(note->GetTrillRate(), 2);
    EXPECT_EQ(note->GetTrillInterval(0), 2);
}

TEST_F(TrillDialog, Screenshot)
{
    const std::filesystem::path shot =
        std::filesystem::canonical("/proc/self/exe").parent_path() / "smoke-set-trill.png";
    if (!InsideXServerRun()) {
        // Outside the X server the test runs itself again by name, so this string must match the
        // test's own name.
        RunUnderXServer("TrillDialog.Screenshot", shot);
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    // Waiting for a real window needs time that really passes; the virtual clock returns at the
    // end.
    UseRealClock();
    int16_t interval = 1;
    int16_t rate = 3;
    int16_t auxiliary = 1;
    CTrillDlg dlg(interval, rate, auxiliary);
    ASSERT_TRUE(dlg.Create(CTrillDlg::kTemplate));
    dlg.CenterWindow();
    dlg.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitUntilShownOnScreen(dlg.m_hWnd, 200));
    // No modal loop runs here, so painting waits for these calls; the second round takes in
    // messages that arrive late, before the picture is taken.
    PumpPending();
    WaitUntilShownOnScreen(dlg.m_hWnd, 20);
    PumpPending();
    EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, shot.string().c_str()));
    dlg.DestroyWindow();
    PumpPending();
    UseVirtualClock(0);
}

} // namespace
