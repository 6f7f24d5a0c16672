// Assign Instruments over two virtual output ports, answered by a scripted user: a row per port and channel, the
// instrument list following the selected rows, a click assigning every selected row, Cancel putting back the map
// the dialog opened with, OK writing INSTRMAP.INI only with its box checked (and saying so when it cannot), and
// the line between the lists for visible and scrolled-out rows.
#include "tests/app/AppTestSupport.h"

#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "InstrMgr/CAssignInstrumentsDlg.h"
#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CLibrary.h"
#include "InstrMgr/CListBoxPairLine.h"
#include "InstrMgr/CNameMgr.h"
#include "InstrMgr/InstrumentDefinitions.h"
#include "InstrMgr/InstrumentFile.h"
#include "midi/CMidi.h"
#include "midi/CMidiOutPorts.h"
#include "platform/app/CWinApp.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CListBox.h"
#include "platform/file/SafeSave.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/ScriptedInput.h"
#include "platform/win/Window.h"
#include "score/CDevices.h"
#include "score/CPreferences.h"
#include "tests/InstrMgr/DefinitionsDump.h"
#include "tests/support/MessageLog.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/ProgramFiles.h"

namespace fs = std::filesystem;
using namespace apptest;

namespace {

using AssignDlg = CAssignInstrumentsDlg;

const char* const kAssignDefinitions = ".Patch Names\n[General MIDI]\n0=Grand\n.Note Names\n[Kit]\n38=Snare\n"
                                       ".Instrument Definitions\n[M0]\n[M1]\n[Drums]\nKey[*,*]=Kit\nDrum[*,*]=1\n";

CInstrument* Instrument(const char* name)
{
    CInstrument* instrument = nullptr;
    EXPECT_TRUE(FindInstrument(GetInstrumentList(), name, &instrument)) << name;
    return instrument;
}

std::string Assigned(int port, int channel)
{
    std::string name;
    NameMgr().GetAssignedInstrumentName(port, channel, &name);
    return name;
}

std::string RowText(HWND list, int row)
{
    char text[128] = "";
    ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    return text;
}

std::vector<int> SelectedRows(HWND list)
{
    std::vector<int> rows(64);
    rows.resize(
        static_cast<size_t>(::SendMessage(list, LB_GETSELITEMS, rows.size(), reinterpret_cast<LPARAM>(rows.data()))));
    return rows;
}

// The chosen instrument's name, "" for none.
std::string ChosenInstrument(HWND dlg)
{
    const HWND list = ::GetDlgItem(dlg, AssignDlg::kInstruments);
    const int row = static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0));
    return row < 0 ? std::string() : RowText(list, row);
}

// Selects exactly these rows, as the user's selection would be reported.
void SelectRows(HWND dlg, const std::vector<int>& rows)
{
    const HWND list = ::GetDlgItem(dlg, AssignDlg::kPortChannels);
    ::SendMessage(list, LB_SETSEL, FALSE, -1);
    for (int row : rows)
        ::SendMessage(list, LB_SETSEL, TRUE, row);
    ::SendMessage(dlg, WM_COMMAND, MAKEWPARAM(AssignDlg::kPortChannels, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// A click on the instrument of that name in the right list (it must be in view).
void ClickInstrument(HWND dlg, const std::string& name)
{
    const HWND list = ::GetDlgItem(dlg, AssignDlg::kInstruments);
    const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        if (RowText(list, row) != name)
            continue;
        RECT r {};
        ::SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        ScriptedInput().Click(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2).Wait(1000);
        return;
    }
    ADD_FAILURE() << "no instrument " << name;
}

class AssignInstrumentsDlgTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(AssignDlg::RegisterTemplate());
        m_dir = fs::temp_directory_path() / ("brevano-assign-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "user");
        SetLibraryFolders((m_dir / "user").string(), (m_dir / "shipped").string());
        m_engine = std::make_unique<fixture::MidiEngineScope>(std::vector<std::string> { "Alpha", "Beta" },
                                                              std::vector<std::string> {});
        MidiOutPorts().RemoveAll();
        MidiOutPortTable().OpenByName("Alpha");
        MidiOutPortTable().OpenByName("Beta");
        m_definitions = std::make_unique<DefinitionsScope>();
        ReadInstrumentDefinitionsText(kAssignDefinitions);
        m_previousMessages = SetMessageBoxResponder(RecordMessages(m_messages));
    }
    void TearDown() override
    {
        SetDialogResponder({});
        SetMessageBoxResponder(m_previousMessages);
        ScriptedInput().Clear();
        m_definitions.reset();
        m_engine.reset();
        SetLibraryFolders({}, {});
        fs::remove_all(m_dir);
        AppTest::TearDown();
    }

    // Runs the dialog; each step answers one turn (scripted input it queues runs before the next turn), and the
    // turn after the last presses `end`.
    int Run(std::vector<std::function<void(HWND)>> steps, int end, int port = 0, int channel = 0)
    {
        SetDialogResponder([steps, end](const DialogTurn& t) {
            if (t.turn < static_cast<int>(steps.size()))
                steps[static_cast<size_t>(t.turn)](t.hwnd);
            else
                PressDialogButton(t.hwnd, end);
        });
        return RunAssignInstrumentsDlg(port, channel, nullptr) ? IDOK : IDCANCEL;
    }

    fs::path MapPath() const { return m_dir / "user" / "INSTRMAP.INI"; }

    fs::path m_dir;
    std::unique_ptr<fixture::MidiEngineScope> m_engine;
    std::unique_ptr<DefinitionsScope> m_definitions;
    std::vector<std::string> m_messages;
    MessageBoxResponder m_previousMessages;
};

TEST_F(AssignInstrumentsDlgTest, EveryOutputPortsChannelsAreRowsAndTheGivenPairIsSelected)
{
    std::vector<std::string> rows, instruments;
    std::vector<int> selected;
    std::string chosen;
    bool defineEnabled = true;
    UINT saveBox = 0;
    EXPECT_EQ(Run({ [&](HWND dlg) {
                      const HWND left = ::GetDlgItem(dlg, AssignDlg::kPortChannels);
                      for (int i = 0; i < ::SendMessage(left, LB_GETCOUNT, 0, 0); ++i)
                          rows.push_back(RowText(left, i));
                      const HWND right = ::GetDlgItem(dlg, AssignDlg::kInstruments);
                      for (int i = 0; i < ::SendMessage(right, LB_GETCOUNT, 0, 0); ++i)
                          instruments.push_back(RowText(right, i));
                      selected = SelectedRows(left);
                      chosen = ChosenInstrument(dlg);
                      defineEnabled = ::IsWindowEnabled(::GetDlgItem(dlg, AssignDlg::kDefine));
                      saveBox = static_cast<UINT>(
                          ::SendMessage(::GetDlgItem(dlg, AssignDlg::kSaveChanges), BM_GETCHECK, 0, 0));
                  } },
                  IDCANCEL, 1, 9),
              IDCANCEL);
    ASSERT_EQ(rows.size(), 32u);
    EXPECT_EQ(rows[0], "1: Alpha / 1");
    EXPECT_EQ(rows[15], "1: Alpha / 16");
    EXPECT_EQ(rows[16], "2: Beta / 1");
    EXPECT_EQ(rows[31], "2: Beta / 16");
    EXPECT_EQ(instruments, (std::vector<std::string> { "<default>", "Drums", "M0", "M1" }));
    EXPECT_EQ(selected, std::vector<int> { 25 });
    EXPECT_EQ(chosen, "<default>");
    EXPECT_TRUE(defineEnabled) << "the definitions editor opens while there are rows";
    EXPECT_EQ(saveBox, static_cast<UINT>(BST_CHECKED));
}

TEST_F(AssignInstrumentsDlgTest, RowsSharingAnInstrumentChooseItAndDifferingRowsChooseNone)
{
    NameMgr().AssignInstrument(0, 0, Instrument("M0"));
    NameMgr().AssignInstrument(1, 1, Instrument("M0"));
    NameMgr().AssignInstrument(0, 2, Instrument("Drums"));
    const struct {
        std::vector<int> rows;
        const char* chosen;
    } cases[] = {
        { { 0, 17 }, "M0" }, { { 0, 2 }, "" },   { { 1, 3, 31 }, "<default>" },
        { { 1, 0 }, "" },    { { 2 }, "Drums" }, { {}, "" },
    };
    std::vector<std::string> seen;
    EXPECT_EQ(Run({ [&](HWND dlg) {
                      for (const auto& c : cases) {
                          SelectRows(dlg, c.rows);
                          seen.push_back(ChosenInstrument(dlg));
                      }
                  } },
                  IDCANCEL),
              IDCANCEL);
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], cases[i].chosen) << "case " << i;
}

TEST_F(AssignInstrumentsDlgTest, AClickOnAnInstrumentAssignsItToEverySelectedRow)
{
    NameMgr().AssignInstrument(0, 3, Instrument("M0"));
    NameMgr().AssignInstrument(1, 0, Instrument("M1"));
    std::string chosenAfter;
    EXPECT_EQ(Run({ [](HWND dlg) {
                       SelectRows(dlg, { 3, 20, 31 });
                       ClickInstrument(dlg, "Drums");
                   },
                    [&](HWND dlg) { chosenAfter = ChosenInstrument(dlg); } },
                  IDOK),
              IDOK);
    EXPECT_EQ(chosenAfter, "Drums");
    EXPECT_EQ(Assigned(0, 3), "Drums");
    EXPECT_EQ(Assigned(1, 4), "Drums");
    EXPECT_EQ(Assigned(1, 15), "Drums");
    // Rows not selected keep theirs.
    EXPECT_EQ(Assigned(1, 0), "M1");
    EXPECT_EQ(Assigned(0, 0), "<default>");
    EXPECT_EQ(Assigned(1, 3), "<default>");
}

TEST_F(AssignInstrumentsDlgTest, CancelPutsBackTheMapTheDialogOpenedWith)
{
    NameMgr().AssignInstrument(0, 0, Instrument("M0"));
    NameMgr().AssignInstrument(1, 5, Instrument("M1"));
    const std::string before = NameMgr().InstrumentMapText();
    // A file that names other pairs is not what Cancel goes back to.
    std::ofstream(MapPath()) << "; Brevano Instrument Assignments.\n0=M1\n512=Drums\n";
    EXPECT_EQ(Run({ [](HWND dlg) {
                       SelectRows(dlg, { 0, 2 });
                       ClickInstrument(dlg, "Drums");
                   },
                    [](HWND dlg) {
                        SelectRows(dlg, { 21 });
                        ClickInstrument(dlg, "M0");
                    } },
                  IDCANCEL),
              IDCANCEL);
    EXPECT_EQ(NameMgr().InstrumentMapText(), before);
    EXPECT_EQ(Assigned(0, 0), "M0");
    EXPECT_EQ(Assigned(0, 2), "<default>") << "a pair no file names goes back as well";
    EXPECT_EQ(Assigned(1, 5), "M1");
    EXPECT_EQ(Assigned(2, 0), "<default>");
}

TEST_F(AssignInstrumentsDlgTest, OkWritesTheMapOnlyWithTheBoxChecked)
{
    for (const bool save : { true, false }) {
        fs::remove(MapPath());
        NameMgr().AssignInstrument(0, 1, Instrument("M1"));
        EXPECT_EQ(Run({ [save](HWND dlg) {
                          if (!save)
                              PressDialogButton(dlg, AssignDlg::kSaveChanges);
                          SelectRows(dlg, { 16 });
                          ClickInstrument(dlg, "Drums");
                      } },
                      IDOK),
                  IDOK);
        EXPECT_EQ(Assigned(1, 0), "Drums") << save;
        if (save)
            EXPECT_EQ(ReadAll(MapPath()), "; Brevano Instrument Assignments.\n"
                                          "; We recommend that you do not edit this file by hand.\n"
                                          "1=M1\n256=Drums\n");
        else
            EXPECT_FALSE(fs::exists(MapPath()));
        GetInstrumentAssignments().RemoveAll();
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(AssignInstrumentsDlgTest, AMapThatCannotBeWrittenIsReportedAndTheOldFileKept)
{
    std::ofstream(MapPath()) << "1=M1\n";
    // The disk refuses the new contents.
    const SaveStepResponder previous =
        SetSaveStepResponder([](SaveStep step, int) { return step == SaveStep::write ? ENOSPC : 0; });
    EXPECT_EQ(Run({ [](HWND dlg) {
                      SelectRows(dlg, { 4 });
                      ClickInstrument(dlg, "M0");
                  } },
                  IDOK),
              IDOK);
    SetSaveStepResponder(previous);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("INSTRMAP.INI"), std::string::npos) << m_messages[0];
    EXPECT_EQ(ReadAll(MapPath()), "1=M1\n");
    EXPECT_EQ(Assigned(0, 4), "M0") << "the assignment stays for this run";
}

// The line's ends as drawn: whether the dialog shows the pen's colour on a row of pixels near y, at x.
bool Inked(HWND dlg, int x, int y)
{
    const COLORREF pen = GetSysColor(COLOR_BTNTEXT);
    for (int dy = -1; dy <= 1; ++dy)
        if (GetWindowImagePixel(dlg, x, y + dy) == pen)
            return true;
    return false;
}

struct LineSeen {
    bool found { false };
    CListBoxPairLine::Anchor left, right;
    RECT gap {};
    RECT leftRows {};
    bool leftStub { false };
    bool rightStub { false };
    bool middle { false };
};

LineSeen LookAtLine(HWND dlg)
{
    ::UpdateWindow(dlg);
    LineSeen seen;
    const auto* line = reinterpret_cast<const CListBoxPairLine*>(::GetProp(dlg, CListBoxPairLine::kPropertyName));
    if (line == nullptr)
        return seen;
    seen.gap = line->GetRect();
    const HWND left = ::GetDlgItem(dlg, AssignDlg::kPortChannels);
    const HWND right = ::GetDlgItem(dlg, AssignDlg::kInstruments);
    seen.found =
        CListBoxPairLine::FindAnchor(dlg, left, &seen.left) && CListBoxPairLine::FindAnchor(dlg, right, &seen.right);
    RECT client;
    ::GetClientRect(left, &client);
    POINT corners[2] = { { 0, 0 }, { client.right, client.bottom } };
    ::MapWindowPoints(left, dlg, corners, 2);
    seen.leftRows = RECT { corners[0].x, corners[0].y, corners[1].x, corners[1].y };
    const int middle = seen.gap.left + (seen.gap.right - seen.gap.left) / 2;
    seen.leftStub = Inked(dlg, seen.gap.left + 2, seen.left.y);
    seen.rightStub = Inked(dlg, seen.gap.right - 3, seen.right.y);
    seen.middle = Inked(dlg, middle, (seen.left.y + seen.right.y) / 2);
    return seen;
}

TEST_F(AssignInstrumentsDlgTest, TheLineEndsAtVisibleRowsAndAtTheEdgeForRowsScrolledOut)
{
    NameMgr().AssignInstrument(0, 0, Instrument("M1"));
    LineSeen shown, wheeled, barred, keyed, differing;
    RECT leftBox {};
    bool oldStubAfterWheel = true;
    bool oldStubAfterKeys = true;
    std::vector<int> selectedAfterKeys;
    EXPECT_EQ(Run({ [&](HWND dlg) {
                       shown = LookAtLine(dlg);
                       // The wheel over the left list scrolls row 0 out of view.
                       const HWND left = ::GetDlgItem(dlg, AssignDlg::kPortChannels);
                       ::GetClientRect(left, &leftBox);
                       ScriptedInput().MoveTo(left, leftBox.right / 2, leftBox.bottom / 2).Wheel(-120).Wheel(-120);
                   },
                    [&](HWND dlg) {
                        wheeled = LookAtLine(dlg);
                        oldStubAfterWheel = Inked(dlg, shown.gap.left + 2, shown.left.y);
                        // Back to the top by the list's own bar: its upper arrow, held to the top.
                        const HWND left = ::GetDlgItem(dlg, AssignDlg::kPortChannels);
                        for (int i = 0; i < 8; ++i)
                            ScriptedInput().Click(left, leftBox.right + 8, 3).Wait(1000);
                    },
                    [&](HWND dlg) {
                        barred = LookAtLine(dlg);
                        // Ctrl+End takes the caret to the last row, scrolling, and leaves the selection alone.
                        ::SetFocus(::GetDlgItem(dlg, AssignDlg::kPortChannels));
                        ScriptedInput().KeyDown(VK_CONTROL).Key(VK_END).KeyUp(VK_CONTROL);
                    },
                    [&](HWND dlg) {
                        keyed = LookAtLine(dlg);
                        oldStubAfterKeys = Inked(dlg, shown.gap.left + 2, shown.left.y);
                        selectedAfterKeys = SelectedRows(::GetDlgItem(dlg, AssignDlg::kPortChannels));
                        SelectRows(dlg, { 0, 1 });
                        differing = LookAtLine(dlg);
                    } },
                  IDCANCEL),
              IDCANCEL);

    ASSERT_TRUE(shown.found);
    EXPECT_TRUE(shown.left.visible);
    EXPECT_TRUE(shown.right.visible);
    EXPECT_TRUE(shown.leftStub);
    EXPECT_TRUE(shown.rightStub);
    EXPECT_TRUE(shown.middle);

    ASSERT_TRUE(wheeled.found);
    EXPECT_FALSE(wheeled.left.visible) << "row 0 is scrolled out";
    EXPECT_EQ(wheeled.left.y, wheeled.leftRows.top);
    EXPECT_FALSE(wheeled.leftStub) << "no stub into the list at its edge";
    EXPECT_TRUE(wheeled.rightStub);
    EXPECT_TRUE(wheeled.middle);
    EXPECT_FALSE(oldStubAfterWheel) << "the line follows the wheel";

    ASSERT_TRUE(barred.found);
    EXPECT_TRUE(barred.left.visible) << "the bar brought row 0 back";
    EXPECT_EQ(barred.left.y, shown.left.y);
    EXPECT_TRUE(barred.leftStub);

    ASSERT_TRUE(keyed.found);
    EXPECT_EQ(selectedAfterKeys, std::vector<int> { 0 });
    EXPECT_FALSE(keyed.left.visible) << "the keys scrolled row 0 out";
    EXPECT_FALSE(keyed.leftStub);
    EXPECT_FALSE(oldStubAfterKeys) << "the line follows the keys";

    EXPECT_FALSE(differing.found) << "no instrument is chosen";
    EXPECT_FALSE(differing.leftStub) << "rows with different instruments have no line";
    EXPECT_FALSE(differing.rightStub);
}

// The main window of the engine's command tests: records the commands it is sent.
class CommandWindow : public CWnd {
public:
    std::vector<UINT> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(static_cast<DWORD>(wParam)));
        return TRUE;
    }
};

class AssignTestApp : public CWinApp {
public:
    AssignTestApp() : CWinApp("Assign Test") {}
};

TEST_F(AssignInstrumentsDlgTest, TheEnginesCommandPastesTheThruSettingsOnlyAfterOkWhenThruFollowsTracks)
{
    ASSERT_NE(GetMidi(), nullptr);
    const CPreferences::Thru kept = GetPreferences().GetThru();
    const struct {
        bool follow;
        int end;
        std::vector<UINT> sent;
    } cases[] = {
        { true, IDOK, { 4309 } },
        { true, IDCANCEL, {} },
        { false, IDOK, {} },
    };
    for (const auto& c : cases) {
        AssignTestApp app;
        CommandWindow main;
        ASSERT_TRUE(main.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        app.m_pMainWnd = &main;
        CPreferences::Thru thru = kept;
        thru.follow = c.follow;
        GetPreferences().SetThru(thru);
        bool shown = false;
        SetDialogResponder([&](const DialogTurn& t) {
            shown = t.templateId == AssignDlg::kTemplateId;
            PressDialogButton(t.hwnd, c.end);
        });
        GetMidi()->AssignInstruments();
        EXPECT_TRUE(shown);
        EXPECT_EQ(main.commands, c.sent) << c.follow << " " << c.end;
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
    GetPreferences().SetThru(kept);
}

} // namespace
