// The application: start-up in order, one running copy per settings folder with a later start's file opened by the
// first, the default file, the option and window commands with their check marks, library files by their magic, and
// printing from the command line.
#include "document/CScoreWindowDoc.h"
#include "tests/app/AppTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "InstrMgr/CLibrary.h"
#include "app/CDebugWnd.h"
#include "app/CDesktop.h"
#include "app/CMainToolBar.h"
#include "app/CNoteSize.h"
#include "app/CVesApp.h"
#include "app/CVesWnd.h"
#include "app/ProgramParts.h"
#include "edit/CLyricWnd.h"
#include "edit/CNumeric.h"
#include "edit/CTextEdit.h"
#include "foundation/CommandIds.h"
#include "foundation/CurrentTool.h"
#include "foundation/ModifierKeys.h"
#include "foundation/Profile.h"
#include "platform/app/CCmdUI.h"
#include "platform/app/CDocTemplate.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/midi/MidiBackend.h"
#include "platform/midi/VirtualMidi.h"
#include "platform/registry/Registry.h"
#include "platform/shell/SingleInstance.h"
#include "platform/win/Accelerator.h"
#include "platform/win/Menu.h"
#include "platform/win/ScriptedInput.h"
#include "platform/win/Window.h"
#include "score/CBarItem.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/StaffNameWidth.h"
#include "score/TransportState.h"
#include "tests/support/ScoreBuilders.h"
#include "views/CPianoRollLabelView.h"
#include "views/CPianoRollViewFrame.h"

namespace {

namespace fs = std::filesystem;

// Records what an update handler decided.
class RecordingCmdUI : public CCmdUI {
public:
    // Handlers find out which command is being asked about from m_nID, so it is set before the
    // object is routed.
    explicit RecordingCmdUI(UINT id) { m_nID = id; }
    void Enable(BOOL on) override
    {
        enabled = on != FALSE;
        CCmdUI::Enable(on);
    }
    void SetCheck(int check) override { checked = check; }
    // The starting values show what a handler left alone: a command for which Enable is never
    // called reads as disabled, and a check of -1 means that SetCheck was never called.
    bool enabled { false };
    int checked { -1 };
};

// Linux keeps one entry in this folder for each live thread of the process, so counting the
// entries counts the threads.
int ThreadCount()
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// Start and CloseApp form a pair that a test may run several times, and the settings folder
// survives between the rounds. That is how a test sees what one session left for the next.
// TearDown closes whatever application is still open.
class VesAppTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Each test its own settings folder, so no two running tests count as the same program.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process number is part of the name as well, so the same test run twice at the same
        // time still gets two folders.
        m_dir =
            fs::path(::testing::TempDir()) / ("vesapp-" + std::string(test->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_oldDir = fs::current_path();
        // The folder also becomes the current one, so a DefaultFile.brv written into it is found
        // by the start-up, and the PDF of an untitled score would land there too.
        fs::current_path(m_dir);
        // The store is reloaded after the environment variable is changed. In the other order it
        // would still hold the settings read from the earlier folder.
        setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
        SetRegistryStoreFolder("");
        ReloadRegistryStore();
        SetTransportState(kTransportStopped);
    }
    void TearDown() override
    {
        // The application closes while its settings folder still exists, because closing writes to
        // it. The current folder is changed back before the removal, so the process is never left
        // standing in a deleted folder.
        CloseApp();
        SetTransportState(kTransportStopped);
        fs::current_path(m_oldDir);
        fs::remove_all(m_dir);
        AppTest::TearDown();
    }

    // The result is a full path, which the tests also pass to other processes. One measure to a
    // system and one system to a page make the page count equal the measure count, so 3 gives a
    // three-page score.
    std::string WriteScore(const char* name, int pages = 1)
    {
        // One measure per page.
        auto doc = std::make_unique<CScoreWindowDoc>();
        doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 1);
        doc->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 1);
        doc->GetScore()->BuildStructure(pages, 1);
        const fixture::Bytes bytes = fixture::SaveToBytes(*doc);
        const fs::path path = m_dir / name;
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before anything opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // The arguments have to be in place before InitInstance, which reads them. After a FALSE
    // result, as from a print start, the application object stays alive so that a test can still
    // ask it questions; CloseApp is needed in that case too.
    BOOL Start(std::vector<std::string> args = {})
    {
        app = std::make_unique<CVesApp>();
        app->m_arguments = std::move(args);
        return app->InitInstance();
    }
    // The main window goes first, then ExitInstance runs, then the object is deleted, and a last
    // pump clears the messages left behind. A print start has no main window, and a frame closed
    // by its own command has no handle, so both are checked. A second call finds no application
    // and returns.
    void CloseApp()
    {
        if (!app)
            return;
        if (app->m_pMainWnd != nullptr && app->m_pMainWnd->m_hWnd != nullptr)
            app->m_pMainWnd->DestroyWindow();
        app->ExitInstance();
        app.reset();
        apptest::Pump();
    }
    // The question takes the route of a real menu update, through OnCmdMsg, so the answer may come
    // from any object on the command path and not just from the application.
    RecordingCmdUI Update(UINT id)
    {
        RecordingCmdUI ui(id);
        app->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui;
    }
    // Every template's documents are listed by file name without the folder. A score that was
    // never saved has an empty path and appears as an empty string, which is how the tests
    // recognise a new one.
    std::vector<std::string> OpenTitles()
    {
        std::vector<std::string> titles;
        POSITION t = app->GetFirstDocTemplatePosition();
        while (t != nullptr) {
            CDocTemplate* docTemplate = app->GetNextDocTemplate(t);
            POSITION d = docTemplate->GetFirstDocPosition();
            while (d != nullptr)
                titles.push_back(
                    fs::path(static_cast<const char*>(docTemplate->GetNextDoc(d)->GetPathName())).filename().string());
        }
        return titles;
    }

    std::unique_ptr<CVesApp> app;
    fs::path m_dir;
    fs::path m_oldDir;
};

} // namespace

TEST_F(VesAppTest, StartsUpInOrderWithTheFrameItsBarsAndTheScoreMenu)
{
    const std::string score = WriteScore("named.brv");
    ASSERT_TRUE(Start({ score }));
    EXPECT_EQ(app->GetStartupSteps(), (std::vector<std::string> { "command line", "application name", "defaults",
                                                                  "profile", "document template", "main frame",
                                                                  "devices and windows", "command", "running" }));
    EXPECT_FALSE(app->IsStartingUp());
    ASSERT_NE(app->GetDesktop(), nullptr);
    EXPECT_EQ(app->m_pMainWnd, app->GetDesktop());
    EXPECT_EQ(app->GetDocumentCount(), 1);
    apptest::Pump();
    // An idle pass is run by hand, since no message loop is running here to make one.
    app->OnIdle(0);
    ASSERT_NE(app->GetActiveDoc(), nullptr);
    EXPECT_EQ(CStatBar::Get(), &app->GetDesktop()->GetStatusBar());
    // The score's menu is shown while its window is active; Ctrl+Shift+D and Ctrl+Shift+G are in table 144.
    HMENU menu = GetMenu(app->GetDesktop()->m_hWnd);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 9);
    ACCEL table[128];
    const int n = CopyAcceleratorTable(app->GetDesktop()->m_hAccelTable, table, 128);
    // Flags, key and command must all match, so the same key with other modifiers does not count
    // as found.
    auto has = [&](BYTE virt, WORD key, WORD cmd) {
        for (int i = 0; i < n; ++i)
            if (table[i].fVirt == virt && table[i].key == key && table[i].cmd == cmd)
                return true;
        return false;
    };
    EXPECT_TRUE(has(FVIRTKEY | FCONTROL | FSHIFT, 'D', 4400));
    EXPECT_TRUE(has(FVIRTKEY | FCONTROL | FSHIFT, 'G', 37002));
    EXPECT_TRUE(has(FVIRTKEY | FCONTROL, 'Z', 57643));
    // Accelerators are translated before a window sees the key. Delete, Left, Home or Page Down in
    // this table would therefore never reach a text field or a view.
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(table[i].key != VK_DELETE && table[i].key != VK_LEFT && table[i].key != VK_HOME &&
                    table[i].key != VK_NEXT)
            << "views and text fields take key " << table[i].key;
}

TEST_F(VesAppTest, DefaultFileOpensOnlyWithoutAFileArgument)
{
    const std::string named = WriteScore("named.brv");
    WriteScore("DefaultFile.brv");
    struct Case {
        std::vector<std::string> args;
        bool defaultPresent;
        std::vector<std::string> opened;
    };
    // The default file is written once, before the loop, and the cases run in order: it loses to a
    // named file, then opens by itself, and is deleted before the third start.
    const Case cases[] = {
        { { named }, true, { "named.brv" } },
        { {}, true, { "DefaultFile.brv" } },
        { {}, false, { "" } }, // a new untitled score
    };
    for (const Case& c : cases) {
        if (!c.defaultPresent)
            fs::remove(m_dir / "DefaultFile.brv");
        ASSERT_TRUE(Start(c.args));
        EXPECT_EQ(OpenTitles(), c.opened) << c.args.size() << " arguments";
        CloseApp();
    }
}

TEST_F(VesAppTest, ASecondStartHandsItsFileToTheFirstAndEnds)
{
    const std::string other = WriteScore("other.brv");
    ASSERT_TRUE(Start());
    ASSERT_EQ(OpenTitles(), std::vector<std::string> { "" });
    // A real second process is needed, since a copy is recognised across processes. It inherits
    // the changed environment and so computes the same settings folder. _exit runs only if the
    // program could not be started, and it ends the child without running the test program's own
    // cleanup.
    const pid_t child = fork();
    if (child == 0) {
        execl(BREVANO_PROGRAM, BREVANO_PROGRAM, other.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The request waits in the box; the first copy's pump takes it in.
    CSharedInstanceData shared(CVesApp::InstanceKey(GetRegistryStoreFolder()).c_str());
    // Both counter calls return the count after the change, less one. With only the first copy
    // counted in, adding this probe gives 1 and removing it gives 0; a second copy that had stayed
    // counted would make them 2 and 1.
    EXPECT_EQ(shared.IncrementCounter(), 1) << "the second copy counted itself out again";
    EXPECT_EQ(shared.DecrementCounter(), 0);
    EXPECT_TRUE(shared.HasMainWindow()) << "the first copy's window stays known";
    // Nothing has been opened until here: the poll fetches the waiting request, and the pump lets
    // the messages it causes be handled.
    shared.PollRequests();
    apptest::Pump();
    EXPECT_EQ(OpenTitles(), (std::vector<std::string> { "", "other.brv" }));
}

// Another copy counted in without a window (a first copy still starting): a print start runs on its own and
// writes its file; a later ordinary start, having nobody to hand its file to, says so and ends with 1.
TEST_F(VesAppTest, APrintStartRunsBesideAnotherCopy_AStartWithNobodyToHandOverToFails)
{
    const std::string printed = WriteScore("beside.brv");
    const std::string other = WriteScore("other.brv");
    // The argument list gets the program's path in front and a null pointer at the end, as execv
    // requires. A child that did not exit normally gives -1, which cannot be confused with an exit
    // code.
    const auto run = [](std::vector<const char*> args) {
        args.insert(args.begin(), BREVANO_PROGRAM);
        args.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            execv(BREVANO_PROGRAM, const_cast<char* const*>(args.data()));
            _exit(127);
        }
        int status = 0;
        return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    CSharedInstanceData shared(CVesApp::InstanceKey(GetRegistryStoreFolder()).c_str());
    // Counting in by hand without registering a window imitates a first copy that is still
    // starting. The result 0 confirms that no other copy was there.
    ASSERT_EQ(shared.IncrementCounter(), 0);
    EXPECT_EQ(run({ "/p", printed.c_str() }), 0);
    EXPECT_TRUE(fs::exists(m_dir / "beside.pdf")) << "the print start printed its own file";
    EXPECT_EQ(run({ other.c_str() }), 1);
    // The value -1 means that the count is back at zero, so both child processes counted
    // themselves out.
    EXPECT_EQ(shared.DecrementCounter(), -1) << "neither counted itself in for good";
}

TEST_F(VesAppTest, OptionAndWindowCommandsSetPreferenceBytesAndCheckMarks)
{
    ASSERT_TRUE(Start());
    BYTE* prefs = GetPreferences().GetBlock();
    struct Case {
        UINT command;
        int offset;
        BYTE before55;
        BYTE start;
        BYTE after;
        BYTE after55;
        int check;
    };
    // Each row sets the byte at offset and byte 55, sends the command, and gives both bytes and
    // the check mark expected afterwards. Most items are checked while their byte is set; 36105 is
    // the other way round. For 36201 the two bytes are the same one, so after and after55 agree.
    const Case cases[] = {
        { 36103, 144, 0, 0, 1, 0, 1 }, { 36105, 15, 0, 0, 1, 0, 0 }, // checked while the byte is clear
        { 36105, 15, 0, 1, 0, 0, 1 },  { 36201, 55, 0, 0, 1, 1, 1 },
        { 36202, 56, 0, 1, 0, 0, 0 },  { 36203, 57, 1, 0, 1, 0, 1 }, // Count Off on clears Click in Record
        { 36203, 57, 1, 1, 0, 1, 0 },                                // off leaves it
    };
    for (const Case& c : cases) {
        // Byte 55 is written first because the 36201 row uses it as its own byte; there the start
        // value has to win.
        prefs[55] = c.before55;
        prefs[c.offset] = c.start;
        app->DoCommand(c.command);
        EXPECT_EQ(prefs[c.offset], c.after) << c.command;
        EXPECT_EQ(prefs[55], c.after55) << c.command;
        const RecordingCmdUI ui = Update(c.command);
        EXPECT_TRUE(ui.enabled) << c.command;
        EXPECT_EQ(ui.checked, c.check) << c.command;
    }
    for (int offset : { 6, 7, 8 }) {
        // These three commands follow their bytes one to one: offset 6 belongs to 36100 and offset
        // 8 to 36102. Only the update handler is tested here, so the byte is set directly.
        prefs[offset] = 1;
        EXPECT_EQ(Update(static_cast<UINT>(36100 + offset - 6)).checked, 1);
        prefs[offset] = 0;
        EXPECT_EQ(Update(static_cast<UINT>(36100 + offset - 6)).checked, 0);
    }
    // The flag lies outside the preference block. The command is sent a second time below so that
    // the flag ends as it began.
    const int16_t hold = HoldTimingFlag();
    app->DoCommand(36104);
    EXPECT_NE(HoldTimingFlag(), hold);
    EXPECT_EQ(Update(36104).checked, HoldTimingFlag() ? 1 : 0);
    app->DoCommand(36104);

    // The bars: each toggles and its Window item follows.
    for (UINT id : { 37000u, 37010u, 37011u }) {
        // The starting state is read, not assumed. The check is 0 or 1, so 1 - before is the
        // opposite state, and the second command must bring the first one back.
        const int before = Update(id).checked;
        app->DoCommand(id);
        EXPECT_EQ(Update(id).checked, 1 - before) << id;
        app->DoCommand(id);
        EXPECT_EQ(Update(id).checked, before) << id;
    }
    // The lyrics window shows on its command and is checked while it shows.
    EXPECT_TRUE(Update(37004).enabled);
    EXPECT_EQ(Update(37004).checked, 0);
    app->DoCommand(37004);
    EXPECT_EQ(Update(37004).checked, 1);
    // So does the Graphic window.
    EXPECT_TRUE(Update(37002).enabled);
    EXPECT_EQ(Update(37002).checked, 0);
    app->DoCommand(37002);
    EXPECT_EQ(Update(37002).checked, 1);
    // So is the track list.
    EXPECT_TRUE(Update(37001).enabled);
    EXPECT_EQ(Update(37001).checked, 0);
    app->DoCommand(37001);
    EXPECT_EQ(Update(37001).checked, 1);
}

TEST_F(VesAppTest, TransportAndMissingScoreDisableTheirCommands)
{
    WriteScore("DefaultFile.brv");
    fs::remove(m_dir / "DefaultFile.brv");
    // No score at all: the command line names nothing and the new score is closed again.
    ASSERT_TRUE(Start());
    apptest::Pump();
    // A start without a file opens a new score, so a frame without any score is reached by closing
    // that one.
    app->CloseAllDocuments(FALSE);
    apptest::Pump();
    ASSERT_EQ(app->GetDocumentCount(), 0);
    for (UINT id = 900; id <= 922; ++id)
        EXPECT_FALSE(Update(id).enabled) << id;
    for (UINT id = 2500; id <= 2504; ++id)
        EXPECT_FALSE(Update(id).enabled) << id;
    EXPECT_FALSE(Update(37004).enabled) << "tool windows need a score";
    EXPECT_TRUE(Update(37000).enabled) << "the bars do not";

    // The list is tested first while stopped, so the refusals that follow can be put down to the
    // playing state alone. TearDown sets the transport back to stopped for the next test.
    const UINT whileIdle[] = { 57600, 57601, 57665, 32801, 36204, 36400, 36401 };
    for (UINT id : whileIdle)
        EXPECT_TRUE(Update(id).enabled) << id;
    SetTransportState(kTransportPlaying);
    for (UINT id : whileIdle)
        EXPECT_FALSE(Update(id).enabled) << id << " while playing";
    EXPECT_TRUE(Update(36103).enabled) << "Keyboard Thru stays";
    EXPECT_FALSE(Update(36601).enabled);
}

TEST_F(VesAppTest, EveryToolWindowAndLibraryEditorIsEnabled)
{
    ASSERT_TRUE(Start());
    apptest::Pump();
    ASSERT_GT(app->GetDocumentCount(), 0);
    // The allotment, chord, drum map, expression and instrument libraries' parts answer their Edit Library items;
    // the tool windows and the other library and device commands are there with a score open.
    for (UINT id : { 32801u, 32810u, 32811u, 32812u, 32814u, 32815u, 36204u, 36400u, 36401u, 36402u, 37001u, 37002u,
                     37003u, 37004u, 37005u })
        EXPECT_TRUE(Update(id).enabled) << id;
    CloseApp();
}

TEST_F(VesAppTest, LibraryFilesGoToTheLibraryOfTheirMagic)
{
    app = std::make_unique<CVesApp>();
    app->m_arguments = {};
    ASSERT_TRUE(app->InitInstance());
    struct Case {
        const char* name;
        std::string bytes;
        CVesApp::LibraryCheck check;
        LibraryKind kind; // the kind whose library holds the file's one entry after a load
    };
    // The binary contents contain zero bytes, so their length of 18 is given explicitly; built
    // from the bare literal, the string would stop at the first zero. The refused files begin with
    // a known magic but have no usable body, while an unknown, cut short or absent magic is no
    // library at all.
    const Case cases[] = {
        { "i.lib", "VEIL-body", CVesApp::LibraryCheck::kRefused, LibraryKind::kInstruments },
        { "inst.lib", std::string("VEIL\x10\0ARRY\x66\x01\x01\0\x66\x01\0\0", 18) + std::string(358, '\0'),
          CVesApp::LibraryCheck::kLoaded, LibraryKind::kInstruments },
        { "e.lib", "VEEL", CVesApp::LibraryCheck::kRefused, LibraryKind::kExpressions },
        { "expr.lib", std::string("VEEL\x10\0ARRY\x80\0\x01\0\x80\0\0\0", 18) + std::string(128, '\0'),
          CVesApp::LibraryCheck::kLoaded, LibraryKind::kExpressions },
        { "d.lib", "VDML..", CVesApp::LibraryCheck::kRefused, LibraryKind::kDrumMap },
        { "drums.lib", std::string("VDML\x10\0ARRY\x10\x14\x01\0\x10\x14\0\0", 18) + std::string(5136, '\0'),
          CVesApp::LibraryCheck::kLoaded, LibraryKind::kDrumMap },
        { "c.lib", "VCSL..", CVesApp::LibraryCheck::kRefused, LibraryKind::kChord },
        { "a.lib", "VATL..", CVesApp::LibraryCheck::kRefused, LibraryKind::kAllotment },
        { "allot.lib", std::string("VATL\x10\0ARRY\x40\0\x01\0\x40\0\0\0", 18) + std::string(64, '\x14'),
          CVesApp::LibraryCheck::kLoaded, LibraryKind::kAllotment },
        { "f.lib", "FMAP..", CVesApp::LibraryCheck::kRefused, LibraryKind::kFontMap },
        { "map.lib", std::string("FMAP\x10\0ARRY\x0a\0\0\x01\0\x0a\0\0", 18) + std::string(2560, '\0'),
          CVesApp::LibraryCheck::kLoaded, LibraryKind::kFontMap },
        { "x.lib", "XXXX..", CVesApp::LibraryCheck::kNotALibrary, LibraryKind::kAllotment },
        { "short.lib", "VEI", CVesApp::LibraryCheck::kNotALibrary, LibraryKind::kAllotment },
        { "empty.lib", "", CVesApp::LibraryCheck::kNotALibrary, LibraryKind::kAllotment },
    };
    for (const Case& c : cases) {
        // The file is closed at the end of the statement, so the load on the next line sees all of
        // it.
        std::ofstream(m_dir / c.name, std::ios::binary) << c.bytes;
        EXPECT_EQ(app->LoadLibraryFile((m_dir / c.name).c_str()), c.check) << c.name;
        if (c.check == CVesApp::LibraryCheck::kLoaded) {
            // A loaded library takes its title from the file name without the extension, so
            // inst.lib becomes "inst". Rows that load nothing never have their kind looked at.
            EXPECT_STREQ(GetLibraryRecord(c.kind).m_title, fs::path(c.name).stem().c_str()) << c.name;
        }
    }
}

TEST_F(VesAppTest, ACommandLinePrintWritesThePdfBesideTheScoreAndLeavesNoThread)
{
    const std::string score = WriteScore("printed.brv", 3);
    // The count is taken before the start, so threads that were already running are not blamed on
    // the application.
    const int threadsBefore = ThreadCount();
    EXPECT_FALSE(Start({ "/p", score })) << "a print start ends once printed";
    // The application object is still there although InitInstance returned FALSE, so the print
    // file's name is asked for before CloseApp.
    EXPECT_EQ(app->GetLastPrintFile(), (m_dir / "printed.pdf").string());
    CloseApp();
    EXPECT_TRUE(fs::exists(m_dir / "printed.pdf"));
    EXPECT_GT(fs::file_size(m_dir / "printed.pdf"), 100u);
    // At most as many is enough, since a thread that was there before may have ended in the
    // meantime.
    EXPECT_LE(ThreadCount(), threadsBefore) << "the MIDI side and its threads were taken down";
}

// What a command writes on standard output.
std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

// The pages of a PDF as grey pictures (pdftoppm), in page order.
std::vector<std::string> PdfPagePictures(const fs::path& pdf, const fs::path& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string command = "pdftoppm -r 50 -gray '" + pdf.string() + "' '" + (folder / "page").string() + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    // A directory is listed in no fixed order. The tool pads its page numbers to equal width, so
    // sorting by name gives the order of the pages.
    std::sort(files.begin(), files.end());
    std::vector<std::string> pages;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        pages.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return pages;
}

// One score is printed twice, first by a running program with its windows and then by a print
// start without any, and the two PDFs are compared page by page as pictures. The ports are chosen
// in the settings beforehand, so both runs know the devices the score names.
TEST_F(VesAppTest, APrintStartMakesNoWindowOpensNoMidiDeviceAndPrintsThePagesAScoreWindowPrints)
{
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    // The fixture's tracks play on ports 1 "Synth A" and 2 "Synth B"; both are chosen, an input is offered.
    UseVirtualMidi({ "Synth 0", "Synth A", "Synth B" }, { "Keys" });
    // The destructor puts the normal MIDI back even when an ASSERT leaves the test early.
    struct BackendScope {
        ~BackendScope() { SetMidiBackend(nullptr); }
    } backend;
    // The device settings are written before the first start, because the application reads them
    // while starting up.
    WriteProfileDword("MIDI Output Devices", "MaxOutPort", 2);
    WriteProfileText("MIDI Output Devices", "0", "Synth A");
    WriteProfileText("MIDI Output Devices", "1", "Synth B");
    WriteProfileDword("MIDI Input Devices", "MaxInPort", 1);
    WriteProfileText("MIDI Input Devices", "0", "Keys");
    std::unique_ptr<CVesDoc> fixtureDoc = fixture::MakeFixtureDocument();
    const fixture::Bytes bytes = fixture::SaveToBytes(*fixtureDoc);
    const fs::path score = m_dir / "fixture.brv";
    std::ofstream(score, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    // A running program prints what a later start names with /p in a score window of its own.
    ASSERT_TRUE(Start());
    app->OnSecondStart({ "/p", score.string() });
    ASSERT_TRUE(fs::exists(m_dir / "fixture.pdf"));
    // Both runs write fixture.pdf beside the score, so the first result is moved out of the way
    // before the second is made.
    fs::rename(m_dir / "fixture.pdf", m_dir / "windowed.pdf");
    CloseApp();

    // The windowed run may have opened devices of its own. Clearing the log leaves only the calls
    // of the print start to be checked.
    VirtualMidiClearLog();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Start({ "/p", score.string() }));
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(app->m_pMainWnd, nullptr) << "no main frame";
    EXPECT_EQ(GetTopWindow(nullptr), nullptr) << "no window of any kind";
    for (const std::string& call : VirtualMidiCalls())
        EXPECT_NE(call.rfind("Open", 0), 0u) << call;
    EXPECT_EQ(messages, "") << "the score's ports are known by name though none was opened";
    CloseApp();
    ASSERT_TRUE(fs::exists(m_dir / "fixture.pdf"));

    const std::vector<std::string> windowed = PdfPagePictures(m_dir / "windowed.pdf", m_dir / "windowed");
    const std::vector<std::string> printed = PdfPagePictures(m_dir / "fixture.pdf", m_dir / "printed");
    // The page count is checked before the comparison. Two failed conversions would give two empty
    // lists, and those would match without comparing anything.
    ASSERT_EQ(windowed.size(), static_cast<size_t>(fixture::kFixturePages));
    ASSERT_EQ(printed.size(), windowed.size());
    for (size_t page = 0; page < printed.size(); ++page)
        EXPECT_TRUE(printed[page] == windowed[page]) << "page " << page + 1 << " differs";

    // Every font is embedded as a font, the music face among them (drawn as outline paths it would list none),
    // and the title is text a reader can find.
    const std::string fonts = CommandOutput("pdffonts '" + (m_dir / "fixture.pdf").string() + "'");
    std::istringstream lines(fonts);
    std::string line;
    int listed = 0;
    bool music = false;
    while (std::getline(lines, line)) {
        // The tool's heading and the dashes under it are skipped; every other line is one font.
        if (line.empty() || line.rfind("name", 0) == 0 || line.rfind("---", 0) == 0)
            continue;
        ++listed;
        music = music || line.find("Bravura") != std::string::npos;
        EXPECT_NE(line.find(" yes "), std::string::npos) << "not embedded: " << line;
    }
    EXPECT_TRUE(music) << fonts;
    EXPECT_GE(listed, 2) << fonts;
    EXPECT_NE(CommandOutput("pdftotext '" + (m_dir / "fixture.pdf").string() + "' -").find("Sonata"),
              std::string::npos);

    // With its ports not chosen the score still says so, as the print command always did.
    WriteProfileDword("MIDI Output Devices", "MaxOutPort", 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Start({ "/p", score.string() }));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("do not exist in the current MIDI setup"), std::string::npos);
}

TEST_F(VesAppTest, PdfFileOfferedBesideTheScore)
{
    struct Case {
        const char* path;
        const char* title;
        std::string pdf;
    };
    // The last extension is replaced, or one is added where there is none. A score without a path
    // takes its title, less the star at the end, in the current folder.
    const Case cases[] = {
        { "/scores/waltz.brv", "waltz.brv", "/scores/waltz.pdf" },
        { "/scores/no-extension", "x", "/scores/no-extension.pdf" },
        { "", "Score1*", (fs::current_path() / "Score1.pdf").string() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVesApp::PdfPathFor(c.path, c.title), c.pdf) << c.path;
}

// The measure is set with the other floors' hooks, before the application starts, so the tests lay staff names out
// as the program does; it is not the application's to take away at exit.
TEST_F(VesAppTest, StaffNamesTakeTheirWidthInTheProgramAndAfterIt)
{
    ASSERT_TRUE(Start());
    const int32_t longName = MeasureStaffName("Violoncello", false);
    const int32_t shortName = MeasureStaffName("Vc.", true);
    // Twelve points (240 twips) of the default face: between a third of an em and an em a letter.
    EXPECT_GT(longName, 11 * 240 / 3);
    EXPECT_LT(longName, 11 * 240);
    EXPECT_GT(shortName, 0);
    EXPECT_LT(shortName, longName);
    EXPECT_EQ(MeasureStaffName("", false), 0);
    CloseApp();
    EXPECT_EQ(MeasureStaffName("Violoncello", false), longName) << "still measured after exit";
}

TEST_F(VesAppTest, PlacementIsKeptAtTheEndOfTheSessionAndAtClose)
{
    ASSERT_TRUE(Start());
    CDesktop* frame = app->GetDesktop();
    // The frame is restored first so that the move sets its normal rectangle, the one a placement
    // record keeps apart from the maximised state.
    frame->ShowWindow(SW_RESTORE);
    frame->MoveWindow(10, 20, 700, 500);
    // When a session ends, a program may be stopped without its windows being closed, so the
    // placement has to be stored on this message already.
    frame->SendMessage(WM_ENDSESSION, TRUE, 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, g_pszRegistryRoot, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    std::vector<BYTE> stored(64);
    DWORD type = 0, size = static_cast<DWORD>(stored.size());
    ASSERT_EQ(RegQueryValueEx(key, "WindowPlacement", nullptr, &type, stored.data(), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    // The buffer is larger than needed. It is cut to the size the registry reported, so the
    // record's reader does not see the unused zeros.
    stored.resize(size);
    WINDOWPLACEMENT placement;
    ASSERT_TRUE(CDesktop::PlacementFromRecord(stored, SIZE { 4000, 4000 }, SIZE { 32, 32 }, placement));
    EXPECT_EQ(placement.rcNormalPosition.left, 10);
    EXPECT_EQ(placement.rcNormalPosition.top, 20);

    // Moved again and closed: the next start comes up where it was left.
    frame->MoveWindow(30, 40, 600, 400);
    frame->SendMessage(WM_CLOSE, 0, 0);
    apptest::Pump();
    EXPECT_EQ(app->m_pMainWnd == nullptr || app->m_pMainWnd->m_hWnd == nullptr, true) << "the frame closed";
    // The frame has already closed itself, so this only runs the exit and deletes the object
    // before the second start.
    CloseApp();
    ASSERT_TRUE(Start());
    RECT r {};
    app->GetDesktop()->GetWindowRect(&r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 600);
}

TEST_F(VesAppTest, TypedCharactersGoToTheNumberBeingEdited)
{
    // Keys are collected instead of edited, and TRUE is returned to say that the character was
    // used.
    class RecordingNumeric : public CNumeric {
    public:
        BOOL OnChar(UINT key, UINT) override
        {
            keys.push_back(key);
            return TRUE;
        }
        std::vector<UINT> keys;
    };
    ASSERT_TRUE(Start());
    RecordingNumeric numeric;
    // The frame passes characters on through this global pointer. It is cleared before the second
    // character, which must then go elsewhere, and it must not keep pointing at a local object
    // once the test is over.
    g_activeNumeric = &numeric;
    app->GetDesktop()->SendMessage(WM_CHAR, '7', 0);
    g_activeNumeric = nullptr;
    app->GetDesktop()->SendMessage(WM_CHAR, '8', 0);
    EXPECT_EQ(numeric.keys, std::vector<UINT> { '7' });
}

TEST_F(VesAppTest, ClosingTheLastScoreHidesTheToolWindows)
{
    ASSERT_TRUE(Start());
    // The window is shown first, since otherwise the unchecked state at the end would prove
    // nothing.
    app->DoCommand(37004);
    ASSERT_EQ(Update(37004).checked, 1);
    app->CloseAllDocuments(FALSE);
    apptest::Pump();
    EXPECT_EQ(app->GetDocumentCount(), 0);
    EXPECT_EQ(Update(37004).checked, 0) << "the lyrics window went with the last score";
    EXPECT_EQ(app->GetActiveDoc(), nullptr);
}

TEST_F(VesAppTest, TheLyricsWindowShownWithALineLetsGoOfTheLastScoreAsItCloses)
{
    // The score is gone before the tool windows hide (quitting closes it the same way): the window must not store
    // its line into it.
    ASSERT_TRUE(Start());
    app->OnIdle(0); // the active score reaches the tool windows
    ASSERT_NE(app->GetActiveDoc(), nullptr);
    app->DoCommand(CLyricWnd::kShowCommand);
    auto* lyrics = dynamic_cast<CLyricWnd*>(CWnd::FromHandlePermanent(::FindWindow(nullptr, "Lyrics")));
    ASSERT_NE(lyrics, nullptr);
    // Inserting creates the line that the field edits. The text put in next is the pending edit
    // that must not be written into a score that is already gone.
    lyrics->OnCommand(CLyricWnd::kItemCommandBase + CLyricWnd::kInsert);
    lyrics->GetTextField()->SetText("la la");
    ASSERT_EQ(lyrics->GetCurrentLine(), 0);
    app->CloseAllDocuments(FALSE);
    apptest::Pump();
    EXPECT_EQ(app->GetDocumentCount(), 0);
    EXPECT_FALSE(lyrics->IsWindowVisible());
    EXPECT_EQ(lyrics->GetDocument(), nullptr);
}

TEST_F(VesAppTest, TheToolWindowsHaveEachScoreAsItsWindowComesForwardWithoutWaitingForIdle)
{
    // On a busy machine the first click on a score can come before any idle pass: a tool window still without the
    // score would drop what the click tells it.
    ASSERT_TRUE(Start());
    // The test never calls OnIdle. The score can therefore reach the window only through the
    // activation itself, both for the new score and for the one brought forward again.
    app->DoCommand(CLyricWnd::kShowCommand);
    auto* lyrics = dynamic_cast<CLyricWnd*>(CWnd::FromHandlePermanent(::FindWindow(nullptr, "Lyrics")));
    ASSERT_NE(lyrics, nullptr);
    CVesDoc* first = app->GetActiveDoc();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(lyrics->GetDocument(), first);
    ASSERT_TRUE(app->OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr));
    CVesDoc* second = app->GetActiveDoc();
    ASSERT_NE(second, nullptr);
    // A second window must really have been added, or the checks after it would compare one score
    // with itself.
    ASSERT_NE(second, first);
    EXPECT_EQ(lyrics->GetDocument(), second) << "a new score";
    app->GetDesktop()->MDIActivate(first->GetFrame());
    ASSERT_EQ(app->GetActiveDoc(), first);
    EXPECT_EQ(lyrics->GetDocument(), first) << "another score's window brought forward";
}

TEST_F(VesAppTest, ADocumentsHintReachesTheStepInputWindowOnlyWhileItIsShown)
{
    ASSERT_TRUE(Start());
    app->OnIdle(0); // the active score reaches the tool windows
    CVesDoc* doc = app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    // The preferences are shared by the whole process, so the old thru settings are kept and put
    // back at the end.
    const CPreferences::Thru saved = GetPreferences().GetThru();
    CPreferences::Thru thru = saved;
    thru.follow = true;
    thru.channel = 0;
    GetPreferences().SetThru(thru);
    const CScoreCursor& cursor = doc->GetCursor();
    // The cursor's voice gets channel 9 while the thru stands at 0, so a hint that was acted on
    // shows as a change. The mask keeps the voice index between 0 and 7.
    doc->GetScore()->GetTrack(cursor.track)->SetVoiceChannel(cursor.voice & 7, 9);
    doc->NotifyToolWindow(CVesDoc::kStepInputWindow, CVesDoc::kHintCursorPlaced);
    EXPECT_EQ(GetPreferences().GetThru().channel, 0) << "a hidden window takes no hints";
    app->DoCommand(37005);
    ASSERT_EQ(Update(37005).checked, 1);
    doc->NotifyToolWindow(CVesDoc::kStepInputWindow, CVesDoc::kHintCursorPlaced);
    EXPECT_EQ(GetPreferences().GetThru().channel, 9) << "the keyboard thru follows the cursor's voice";
    GetPreferences().SetThru(saved);
}

TEST_F(VesAppTest, ThePlainInsertPaletteIsMadeHiddenAtStartAndGoesAtExit)
{
    ASSERT_TRUE(Start());
    EXPECT_NE(app->GetParts().Find(kInsertPalettePartName), nullptr);
    // FindWindow also returns hidden windows, so the palette can be found although it has never
    // been shown.
    HWND hwnd = ::FindWindow(nullptr, "Insert");
    auto* palette = dynamic_cast<CNoteSize*>(CWnd::FromHandlePermanent(hwnd));
    ASSERT_NE(palette, nullptr) << "the palette made from its own template, not the Step Input window";
    EXPECT_EQ(palette->GetTemplateId(), CNoteSize::kInsertTemplate);
    EXPECT_FALSE(palette->IsWindowVisible());
    EXPECT_EQ(palette->GetDurationRuleEntries().front().first, CNoteSize::kConstantGap) << "the plain palette's menu";
    CloseApp();
    // The handle was kept from before the exit, because the palette object must not be used after
    // it.
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(VesAppTest, AWindowTheClientDestroysIsHiddenFirst)
{
    // OnDestroy is the last moment at which the window still exists, so its visibility is recorded
    // there, before the base class finishes.
    struct Child : CWnd {
        bool* shownAtDestroy;
        explicit Child(bool* shown) : shownAtDestroy(shown) {}
        void OnDestroy() override
        {
            *shownAtDestroy = IsWindowVisible() != FALSE;
            CWnd::OnDestroy();
        }
    };
    ASSERT_TRUE(Start());
    CWnd* client = CWnd::FromHandlePermanent(app->GetDesktop()->m_hWndMDIClient);
    ASSERT_EQ(client, &app->GetDesktop()->GetClientWnd()) << "the frame's client is the program's own";
    // Starting from true means that an OnDestroy that never ran fails the test instead of passing
    // it.
    bool shownAtDestroy = true;
    Child child(&shownAtDestroy);
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, RECT { 0, 0, 50, 50 }, client, 1));
    HWND hwnd = child.m_hWnd;
    ASSERT_TRUE(child.IsWindowVisible());
    client->SendMessage(WM_MDIDESTROY, reinterpret_cast<WPARAM>(hwnd), 0);
    EXPECT_FALSE(::IsWindow(hwnd)) << "the client still destroys it";
    EXPECT_FALSE(shownAtDestroy);
}

TEST_F(VesAppTest, NotificationsSentToTheMainWindowReachTheBars)
{
    ASSERT_TRUE(Start());
    // The setting is returned by reference and shared by the process. The old value is put back at
    // the end, and the notification is sent again so that the button follows it.
    const int16_t quantize = QuantizeSetting();
    QuantizeSetting() = 5;
    app->GetDesktop()->SendMessage(WM_COMMAND, 4318, 0);
    EXPECT_EQ(TheMainToolBar().GetToolButton(917)->GetImageIndex(), 5) << "the quantize button shows the new value";
    QuantizeSetting() = quantize;
    app->GetDesktop()->SendMessage(WM_COMMAND, 4318, 0);
}

TEST_F(VesAppTest, PreferencesAreKeptFromAFinishedStartOnlyAndTheShellWindowsAnswerTheirCommands)
{
    // A print start ends during start-up and keeps nothing.
    const std::string score = WriteScore("kept.brv");
    // The flag is changed before the print start, so there is something that could be written by
    // mistake. The missing registry key afterwards shows that nothing was.
    GetPreferences().SetFlag(PrefField::kSkipTiedLyrics, true);
    EXPECT_FALSE(Start({ "/p", score }));
    CloseApp();
    HKEY key = nullptr;
    EXPECT_NE(
        RegOpenKeyEx(HKEY_CURRENT_USER, (std::string(g_pszRegistryRoot) + "\\Preferences").c_str(), 0, KEY_READ, &key),
        ERROR_SUCCESS);

    ASSERT_TRUE(Start({ score }));
    // Start-up read the (absent) stored block over the defaults; a change made while running is saved at exit.
    GetPreferences().SetFlag(PrefField::kSkipTiedLyrics, true);
    EXPECT_TRUE(Update(36601).enabled);
    ASSERT_NE(GetDebugWnd(), nullptr) << "the item list is made with the frame";
    apptest::Pump();
    app->OnIdle(0);
    app->DoCommand(4400);
    EXPECT_TRUE(GetDebugWnd()->IsWindowVisible());
    CloseApp();
    // The flag is cleared in memory first, so that only the stored block can bring it back.
    GetPreferences().SetFlag(PrefField::kSkipTiedLyrics, false);
    ASSERT_TRUE(GetPreferences().Load());
    EXPECT_TRUE(GetPreferences().GetFlag(PrefField::kSkipTiedLyrics));
    // Later tests in this process share the object, so it returns to its defaults.
    GetPreferences() = CPreferences();
}

TEST_F(VesAppTest, TheProgramsCtrlShiftShortcutsReachTheMainFrameFromTheLyricsWindow)
{
    ASSERT_TRUE(Start());
    app->OnIdle(0);
    ASSERT_NE(app->GetActiveDoc(), nullptr);
    app->DoCommand(CLyricWnd::kShowCommand);
    auto* lyrics = dynamic_cast<CLyricWnd*>(CWnd::FromHandlePermanent(::FindWindow(nullptr, "Lyrics")));
    ASSERT_NE(lyrics, nullptr);
    lyrics->OnCommand(CLyricWnd::kItemCommandBase + CLyricWnd::kInsert);
    HWND field = lyrics->GetTextField()->m_hWnd;
    HWND button = ::GetDlgItem(lyrics->m_hWnd, CLyricWnd::kApply);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(button, nullptr);
    // A key message carries only the key itself. The modifiers are read from the keyboard state,
    // which is why each case holds them down with scripted input before asking.
    const auto key = [](HWND to, WPARAM k) {
        MSG msg {};
        msg.hwnd = to;
        msg.message = WM_KEYDOWN;
        msg.wParam = k;
        return msg;
    };
    // Offered means that the main frame should have the key. A text field keeps its own editing
    // keys, such as Ctrl+Shift+Z, which a button leaves free. An additional Alt makes it another
    // shortcut, and windows of the main frame are not tool windows at all.
    struct Case {
        const char* name;
        std::vector<int> held;
        HWND to;
        WPARAM key;
        bool offered;
    } cases[] = {
        { "Ctrl+Shift+G in the text field", { VK_CONTROL, VK_SHIFT }, field, 'G', true },
        { "Ctrl+Shift+Z in the text field: its own redo", { VK_CONTROL, VK_SHIFT }, field, 'Z', false },
        { "Ctrl+Shift+Z on a button", { VK_CONTROL, VK_SHIFT }, button, 'Z', true },
        { "Ctrl+C: the field's copy", { VK_CONTROL }, field, 'C', false },
        { "Ctrl+Alt+Shift+G", { VK_CONTROL, VK_MENU, VK_SHIFT }, field, 'G', false },
        { "Ctrl+Shift+G in the main frame's own windows", { VK_CONTROL, VK_SHIFT },
          app->GetActiveDoc()->GetFrame()->m_hWnd, 'G', false },
    };
    for (const Case& c : cases) {
        for (int k : c.held)
            ScriptedInput().KeyDown(k);
        ScriptedInput().Run();
        EXPECT_EQ(app->IsShortcutFromToolWindow(key(c.to, c.key)), c.offered) << c.name;
        // The keys are released and the script run before the next case, so no modifier is carried
        // over.
        for (int k : c.held)
            ScriptedInput().KeyUp(k);
        ScriptedInput().Run();
    }
    // Through the application's own key handling: the Graphic window shows, and the Lyrics field typed nothing.
    lyrics->GetTextField()->SetText("la");
    ScriptedInput().KeyDown(VK_CONTROL).KeyDown(VK_SHIFT).Run();
    MSG msg = key(field, 'G');
    EXPECT_TRUE(app->PreTranslateMessage(&msg));
    ScriptedInput().KeyUp(VK_SHIFT).KeyUp(VK_CONTROL).Run();
    EXPECT_EQ(Update(37002).checked, 1);
    CString text;
    lyrics->GetTextField()->GetWindowText(text);
    EXPECT_STREQ(text, "la");
}

TEST_F(VesAppTest, AcceptedPreferencesRepaintTheGraphicWindowsKeyboard)
{
    ASSERT_TRUE(Start());
    app->OnIdle(0);
    ASSERT_NE(app->GetActiveDoc(), nullptr);
    app->DoCommand(37002);
    ASSERT_EQ(Update(37002).checked, 1);
    // The Graphic window is one of the frame's MDI children.
    CPianoRollViewFrame* frame = nullptr;
    // The client's children are walked in turn until one turns out to be the Graphic window's
    // frame; the cast gives null for the score windows.
    for (HWND w = ::GetWindow(app->GetDesktop()->m_hWndMDIClient, GW_CHILD); w != nullptr && frame == nullptr;
         w = ::GetWindow(w, GW_HWNDNEXT))
        frame = dynamic_cast<CPianoRollViewFrame*>(CWnd::FromHandlePermanent(w));
    ASSERT_NE(frame, nullptr);
    CPianoRollLabelView* keys = frame->GetLabelView();
    ASSERT_NE(keys, nullptr);
    apptest::Pump();
    // Nothing is left waiting to be painted from here on, so an update region found later can only
    // come from accepting the preferences.
    keys->ValidateRect(nullptr);
    // The command opens a modal dialog and does not return until it closes, so the answer has to
    // be arranged beforehand. OK is pressed on the first turn only.
    SetDialogResponder([](const DialogTurn& t) {
        if (t.turn == 0)
            PressDialogButton(t.hwnd, IDOK);
    });
    app->DoCommand(36601);
    SetDialogResponder({});
    RECT update {};
    EXPECT_TRUE(keys->GetUpdateRect(&update)) << "the keys are drawn again with the names the preferences set";
}

// Alt held for a click on the page and then let go: Notes > Triplet chosen after it makes the triplet, as without
// Alt (with Alt held it only turns the tuplet signs of the notes' beams, and these quarters have none).
TEST_F(VesAppTest, AModifierLetGoAfterAClickIsNotHeldForTheNextMenuCommand)
{
    auto source = std::make_unique<CVesDoc>();
    source->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
    ASSERT_TRUE(source->GetScore()->BuildStructure(2, 1));
    source->LayoutAllPages(FALSE);
    std::vector<fixture::Bytes> quarters;
    // Three quarters are made, at times 0, 480 and 960, which is just enough for one triplet.
    // Their horizontal positions are 100, 260 and 420.
    for (int16_t time = 0; time < 1440; time = static_cast<int16_t>(time + 480)) {
        fixture::NoteSpec note { .time = time, .pos = static_cast<uint16_t>(100 + time / 3), .value = 3 };
        note.heads = { fixture::HeadSpec { .line = 0, .key = 71, .playLength = 480 } };
        quarters.push_back(fixture::Note(note));
    }
    fixture::AddTrackItems(*source->GetScore(), 0, 0, quarters);
    source->LayoutAllPages(FALSE);
    const fixture::Bytes bytes = fixture::SaveToBytes(*source);
    const fs::path path = m_dir / "quarters.brv";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(Start({ path.string() }));
    apptest::Pump();
    app->OnIdle(0);
    CVesDoc* doc = app->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    CWnd* pane = doc->GetPagePaneWindow(0);
    ASSERT_NE(pane, nullptr);
    // The keys go to the score's window, as the frame hands them on to it; the input is taken by the program's own
    // pumping, whose filter sees each message before it is dispatched.
    pane->SetFocus();
    // The pointer goes back where it was for the tests after this one.
    POINT pointer {};
    ::GetCursorPos(&pointer);
    // Run is not called here: the script is only queued, and the pump below takes it in through
    // the application.
    ScriptedInput().KeyDown(VK_MENU).Click(pane->m_hWnd, 4, 4);
    apptest::Pump();
    // This confirms that the click really recorded Alt. Without it the test could pass because Alt
    // was never noticed.
    ASSERT_TRUE(GetModifierKeys().alt) << "the click found Alt held";
    ScriptedInput().KeyUp(VK_MENU);
    apptest::Pump();
    // As the menus send their commands.
    const HWND frame = app->GetDesktop()->m_hWnd;
    ::PostMessage(frame, WM_COMMAND, Cmd::kSelectAll, 0);
    ::PostMessage(frame, WM_COMMAND, Cmd::kTriplet, 0);
    // Posted messages are handled in the order they were sent, so all the notes are selected by
    // the time the triplet command arrives.
    apptest::Pump();
    int tuplets = 0;
    // Only live items of the first measure are counted. A command that still believed Alt was held
    // would have no sign to turn and would leave the count at 0.
    for (CBarItem* item : doc->GetScore()->GetTrackBar(0, 0)->LiveItems())
        tuplets += item->GetType() == kTupletItem ? 1 : 0;
    EXPECT_EQ(tuplets, 1) << "the triplet was made as with Alt held";
    ::SetCursorPos(pointer.x, pointer.y);
}
