#include "app/CVesApp.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "InstrMgr/CLibrary.h"
#include "InstrMgr/ExpressionSource.h"
#include "app/CAboutDlg.h"
#include "app/CDebugWnd.h"
#include "app/CDesktop.h"
#include "app/CLibraryPart.h"
#include "app/CMainToolBar.h"
#include "app/CPrefPage.h"
#include "app/CScorePrint.h"
#include "app/CSplashWnd.h"
#include "app/CStatBar.h"
#include "app/CStyleBar.h"
#include "app/CToolBox.h"
#include "app/CTransport.h"
#include "app/CVersionInfo.h"
#include "app/CVesDocTemplate.h"
#include "app/CVesWnd.h"
#include "app/MidiOptions.h"
#include "app/ProgramParts.h"
#include "app/ShellResources.h"
#include "app/SmokeShot.h"
#include "app/ToolBoxSet.h"
#include "draw/AppFontTable.h"
#include "draw/CArtist.h"
#include "draw/CFontMap.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "edit/CNumeric.h"
#include "foundation/CommandIds.h"
#include "foundation/CurrentTool.h"
#include "foundation/ResString.h"
#include "midi/CMidi.h"
#include "midi/PortLists.h"
#include "platform/app/CCmdUI.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/commdlg/PrintDialog.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/kernel/RunPhase.h"
#include "platform/registry/Registry.h"
#include "platform/shell/SingleInstance.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/TransportState.h"

namespace {

constexpr UINT kAppNameString = 144;
constexpr UINT kOpenFilter = 3405;
constexpr UINT kVesAppLibraryFilter = 3501;
constexpr UINT kVesAppLibraryExtension = 3502;
constexpr UINT kDefaultFile = 6612;
constexpr UINT kNotALibrary = 10008;
constexpr UINT kLibraryDamaged = 10015;
constexpr UINT kLibraryKindMissing = 10017;
constexpr const char* kRegistryKey = "Talvenor Dorir Software\\Talvenor Brevano";
constexpr const char* kProfileName = "1.0";

// Preference bytes the Options menu toggles.
constexpr int kAutoBeamPref = 6;
constexpr int kAutoPositionPref = 7;
constexpr int kAutoTranscribePref = 8;
constexpr int kMetricUnitsPref = 15;
constexpr int kClickInRecordPref = 55;
constexpr int kClickInPlayPref = 56;
constexpr int kClickInCountOffPref = 57;
constexpr int kKeyboardThruPref = 144;

// Commands.
constexpr UINT kCmdLoadLibrary = Cmd::kLoadLibrary;
constexpr UINT kCmdFirstEditLibrary = Cmd::kEditAllotment;
constexpr UINT kCmdLastEditLibrary = Cmd::kEditInstruments;
constexpr UINT kCmdAutoBeam = Cmd::kAutoBeam;
constexpr UINT kCmdAutoPosition = Cmd::kAutoPosition;
constexpr UINT kCmdAutoTranscribe = Cmd::kAutoTranscribe;
constexpr UINT kCmdHoldTiming = Cmd::kHoldTiming;
constexpr UINT kCmdUnitsInInches = Cmd::kUnitsInInches;
constexpr UINT kCmdClickInRecord = Cmd::kClickInRecord;
constexpr UINT kCmdClickInPlay = Cmd::kClickInPlay;
constexpr UINT kCmdClickInCountOff = Cmd::kClickInCountOff;
constexpr UINT kCmdPreferences = Cmd::kPreferences;
constexpr LPARAM kPreferencesChangedHint = Cmd::kViewKeyboard;
constexpr UINT kCmdTransportBar = Cmd::kTransport;
constexpr UINT kCmdTracksWindow = Cmd::kTracksWindow;
constexpr UINT kCmdChordsWindow = Cmd::kChordsWindow;
constexpr UINT kCmdLyricsWindow = Cmd::kLyricsWindow;
constexpr UINT kCmdStepInput = Cmd::kStepInput;
constexpr UINT kCmdMainToolBar = Cmd::kMainToolBar;
// The palettes without a button on the main tool bar are shown and hidden from the Window menu.
constexpr UINT kCmdTablaturePalette = Cmd::kTablaturePalette;
constexpr UINT kCmdGuitarPalette = Cmd::kGuitarPalette;
constexpr UINT kCmdGraphicsPalette = Cmd::kGraphicsPalette;

constexpr UINT kCmdStandardToolBar = Cmd::kStandardToolBar;
constexpr UINT kCmdDebugWindow = Cmd::kDebugWindow;
constexpr UINT kCmdVoicePaste = Cmd::kPasteThruSettings;
constexpr UINT kCmdPortsChanged = Cmd::kPortsChanged;
constexpr UINT kCmdVoiceSettingsChanged = Cmd::kVoiceSettingsChanged;
constexpr UINT kCmdToolChangedHint = Cmd::kToolChanged;
constexpr UINT kCmdRebuildAll = Cmd::kRefreshAll;

// The palette a Window menu command shows; null for another command.
CToolBox* PaletteOfCommand(UINT id)
{
    ToolBoxSet* palettes = TheMainToolBar().GetPalettes();
    if (palettes == nullptr)
        return nullptr;
    switch (id) {
    case kCmdTablaturePalette:
        return &palettes->tablature;
    case kCmdGuitarPalette:
        return &palettes->guitar;
    case kCmdGraphicsPalette:
        return &palettes->graphics;
    default:
        return nullptr;
    }
}

int16_t g_holdTiming = 0;

BYTE& Pref(int offset)
{
    return GetPreferences().GetBlock()[offset];
}

void TogglePref(int offset)
{
    Pref(offset) = Pref(offset) ? 0 : 1;
}

bool TransportIdle()
{
    return GetTransportState() == kTransportStopped;
}

std::string String(UINT id)
{
    return LoadCachedString(id);
}

} // namespace

int16_t& HoldTimingFlag()
{
    return g_holdTiming;
}

CVesApp* GetVesApp()
{
    return dynamic_cast<CVesApp*>(AfxGetApp());
}

CVesApp::CVesApp() : CWinApp("Brevano")
{
    AddProgramParts(m_parts);
}

CVesApp::~CVesApp()
{
    CleanUp();
}

std::string CVesApp::InstanceKey(const std::string& settingsFolder)
{
    // FNV-1a of the folder: a short name the shared section can carry.
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : settingsFolder) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char key[40];
    std::snprintf(key, sizeof key, "brevano-%016llx", static_cast<unsigned long long>(hash));
    return key;
}

std::string CVesApp::PdfPathFor(const std::string& scorePath, const std::string& title)
{
    if (scorePath.empty()) {
        std::string name = title.empty() ? std::string("untitled") : title;
        if (!name.empty() && name.back() == '*')
            name.pop_back();
        std::error_code error;
        return (std::filesystem::current_path(error) / (name + ".pdf")).string();
    }
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(scorePath, error);
    if (error)
        path = scorePath;
    path.replace_extension(".pdf");
    return path.string();
}

/// Start-up

BOOL CVesApp::InitInstance()
{
    CCommandLineInfo info;
    m_startingUp = true;
    Step("command line");

    ParseArguments(m_arguments, info);
    m_printOnly = info.m_nShellCommand == CCommandLineInfo::FilePrint;

    // One running copy per settings folder; a later start hands its command line to the first and ends. A print
    // start makes no window and takes no requests, so it runs on its own beside any other copy and does not open the
    // shared section at all: counted in, prints started together handed their files to a first copy that never
    // printed them, and ended as if they had.
    if (!m_printOnly) {
        m_instance = std::make_unique<CSharedInstanceData>(InstanceKey(GetRegistryStoreFolder()).c_str());
        m_counted = true;
        if (m_instance->IncrementCounter() != 0) {
            Step("second instance");
            if (m_instance->HasMainWindow() && m_instance->BringFirstToFront(m_arguments))
                return FALSE;
            std::fprintf(stderr, "Brevano: another copy is starting; try again once its window shows\n");
            m_runFailed = true;
            return FALSE;
        }
    }

    m_strAppName = String(kAppNameString).c_str();
    m_pszAppName = m_strAppName;
    Step("application name");
    RegisterBuildVersion();
    // A print start shows no splash.
    if (info.m_bShowSplash && !m_printOnly)
        ShowSplash(CSplashWnd::kStartupTime);

    if (!InitDefaults())
        return FALSE;

    SetRegistryKey(kRegistryKey);
    m_strProfileName = kProfileName;
    m_pszProfileName = m_strProfileName;
    LoadStdProfileSettings(4);
    Step("profile");

    // The template takes its menu from the registered resources.
    std::string error;
    if (!EnsureShellResources(&error)) {
        std::fprintf(stderr, "Brevano: %s\n", error.c_str());
        return FALSE;
    }
    AddDocTemplate(new CVesDocTemplate);
    Step("document template");

    // A print start makes no window at all and ends once the file is written.
    if (m_printOnly) {
        if (!StartForPrinting())
            return FALSE;
        Step("command");
        RunShellCommand(info);
        return FALSE;
    }

    if (!CreateMainFrame())
        return FALSE;
    m_instance->SetMainWindow(m_pMainWnd->m_hWnd);
    m_instance->SetRequestHandler([this](const std::vector<std::string>& args) { OnSecondStart(args); });

    if (!OpenDevicesAndWindows())
        return FALSE;

    // A file opened now may ask (a MIDI file's Import File dialog) or warn (a damaged file): as before a missing-port
    // warning, the splash goes at once, or the dialog would wait behind it.
    if (info.m_nShellCommand == CCommandLineInfo::FileOpen || info.m_nShellCommand == CCommandLineInfo::FileDDE)
        HideSplash(TRUE);
    if (info.m_nShellCommand == CCommandLineInfo::FileNew && OpenDefaultFile())
        info.m_nShellCommand = CCommandLineInfo::FileNothing;
    Step("command");
    if (!RunShellCommand(info))
        return FALSE;
    HideSplash(FALSE);

    m_pMainWnd->UpdateWindow();
    static_cast<CFrameWnd*>(m_pMainWnd)->LoadBarState(CDesktop::kBarStateSection);
    // A transport bar restored floating was sized before it floated, in its docked layout: floated again where it
    // stands, it takes its floating layout and shows its thru buttons.
    if (CTransport& transport = TheTransport(); transport.m_hWndFloat != nullptr) {
        RECT placed {};
        ::GetWindowRect(transport.m_hWndFloat, &placed);
        transport.Float(POINT { placed.left, placed.top });
    }
    // The text-style bar shows only while a text is edited, whatever the stored state says.
    if (TheStyleBar().m_hWnd != nullptr)
        static_cast<CFrameWnd*>(m_pMainWnd)->ShowControlBar(&TheStyleBar(), FALSE, FALSE);
    m_startingUp = false;
    Step("running");
    return TRUE;
}

BOOL CVesApp::InitDefaults()
{
    m_serial = 0;
    m_defaultsMade = true;
    EnsureStringTable();
    CreateAppFontTable();
    CollectAppFonts();
    InitDrawDefaults();
    m_artist = std::make_unique<CArtist>();
    m_previousArtist = Current().artist;
    Current().artist = m_artist.get();
    GetPreferences().SetDefaultFonts(GetDefaultFonts().text.face, GetDefaultFonts().music.face);
    GetPreferences().Load();
    // A print plays nothing: it opens no MIDI device.
    if (!m_printOnly && !OpenMidiEngine())
        return FALSE;
    Step("defaults");
    return TRUE;
}

BOOL CVesApp::CreateMainFrame()
{
    m_desktop = new CDesktop;
    if (!m_desktop->LoadFrame(kFrameMenu)) {
        delete m_desktop;
        m_desktop = nullptr;
        return FALSE;
    }
    m_pMainWnd = m_desktop;
    if (HICON icon = LoadIcon(nullptr, MAKEINTRESOURCE(kFrameIcon)))
        SetWindowIcon(m_desktop->m_hWnd, icon);
    // The frame's own accelerators give way to the program's table.
    if (m_desktop->m_hAccelTable != nullptr)
        DestroyAcceleratorTable(m_desktop->m_hAccelTable);
    m_desktop->m_hAccelTable = LoadAccelerators(nullptr, MAKEINTRESOURCE(kFrameAccelerators));
    if (!m_desktop->RestoreWindowPlacement())
        m_desktop->ShowWindow(m_nCmdShow | SW_SHOWMAXIMIZED);

    if (!CreateToolBars())
        return FALSE;
    if (!m_desktop->GetStatusBar().CreatePanes())
        return FALSE;
    CreateDebugWindow(m_desktop);
    m_desktop->UpdateWindow();
    Step("main frame");
    return TRUE;
}

BOOL CVesApp::CreateToolBars()
{
    CVesToolBar& standard = m_desktop->GetStandardBar();
    CMainToolBar& mainBar = TheMainToolBar();
    if (!standard.Create(m_desktop, CDesktop::kStandardBarId, "Standard Tool Bar") || !mainBar.Create(m_desktop))
        return FALSE;
    m_desktop->DockControlBar(&standard);
    m_desktop->ShowControlBar(&standard, TRUE, FALSE);
    m_desktop->RecalcLayout();
    // The main tool bar stands right of the standard bar, the transport bar right of the main bar.
    RECT r {};
    standard.GetWindowRect(&r);
    OffsetRect(&r, r.right - r.left + 4, 0);
    m_desktop->DockControlBar(&mainBar, 0, &r);
    m_desktop->ShowControlBar(&mainBar, TRUE, FALSE);
    m_desktop->RecalcLayout();
    CTransport& transport = TheTransport();
    mainBar.GetWindowRect(&r);
    OffsetRect(&r, r.right - r.left + 4, 0);
    m_desktop->DockControlBar(&transport, 0, &r);
    m_desktop->ShowControlBar(&transport, TRUE, FALSE);
    m_desktop->RecalcLayout();
    return TRUE;
}

BOOL CVesApp::OpenDevicesAndWindows()
{
    // The parts hear every hint a document passes to a tool window.
    CVesDoc::SetToolWindowNotifier([this](int kind, int hint) { m_parts.OnToolWindowHint(kind, hint); });
    if (!m_parts.CreateAll(m_desktop))
        return FALSE;
    Step("devices and windows");
    return TRUE;
}

BOOL CVesApp::StartForPrinting()
{
    // The libraries are read by the score while it opens and draws; tool windows and the MIDI side are not made.
    m_parts.KeepOnly([](const CShellPart& part) { return dynamic_cast<const CLibraryPart*>(&part) != nullptr; });
    if (!m_parts.CreateAll(nullptr))
        return FALSE;
    // A score checks its tracks' ports against the chosen outputs: their names are enough.
    LoadOutPortNames();
    Step("libraries");
    return TRUE;
}

BOOL CVesApp::OpenDefaultFile()
{
    const std::string name = String(kDefaultFile);
    if (name.empty() || !std::ifstream(name).is_open())
        return FALSE;
    HideSplash(TRUE);
    CDocument* doc = OpenDocumentFile(name.c_str());
    if (doc == nullptr)
        return FALSE;
    doc->SetTitle(nullptr);
    return TRUE;
}

void CVesApp::ParseArguments(const std::vector<std::string>& args, CCommandLineInfo& info)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // "/p" and "-p" are flags; "/home/score.brv" is a file.
        const bool flag = arg.size() > 1 && (arg[0] == '/' || arg[0] == '-') && arg.find('/', 1) == std::string::npos;
        info.ParseParam(flag ? arg.c_str() + 1 : arg.c_str(), flag, i + 1 == args.size());
    }
}

bool CVesApp::IsPrintStart(const std::vector<std::string>& args)
{
    CCommandLineInfo info;
    ParseArguments(args, info);
    return info.m_nShellCommand == CCommandLineInfo::FilePrint;
}

BOOL CVesApp::RunShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FilePrint: {
        // Nobody is there to answer a box: warnings and refusals go to standard error, with the box's default
        // answer.
        const MessageBoxResponder previous = SetMessageBoxResponder([](const MessageBoxRequest& request) {
            std::fprintf(stderr, "Brevano: %s\n", request.text.c_str());
            return MessageBoxDefaultResult(request.type);
        });
        m_runFailed = !PrintFromCommandLine(info.m_strFileName);
        SetMessageBoxResponder(previous);
        // A print start ends once the file is written.
        return FALSE;
    }
    case CCommandLineInfo::FileNothing:
        return TRUE;
    default:
        return ProcessShellCommand(info);
    }
}

CVesDoc* CVesApp::OpenWithoutWindow(const char* path)
{
    POSITION position = GetFirstDocTemplatePosition();
    CDocTemplate* docTemplate = GetNextDocTemplate(position);
    CDocument* made = docTemplate != nullptr ? docTemplate->CreateNewDocument() : nullptr;
    auto* doc = CVesDoc::From(made);
    if (doc == nullptr) {
        delete made;
        return nullptr;
    }
    if (!doc->OnOpenDocument(path)) {
        doc->OnCloseDocument();
        return nullptr;
    }
    doc->SetPathName(path);
    // What a score window does when it first shows its score: the score becomes the active one, its pages laid
    // out and its cursor at the start.
    SetActiveDoc(doc);
    doc->UpdatePageRects(TRUE, TRUE);
    doc->ResetCursor();
    return doc;
}

BOOL CVesApp::PrintFromCommandLine(const char* path)
{
    RunPhase::Enter("open");
    // A MIDI file is imported without the dialog, its refusal told on standard error. Started only to print, the
    // program opens the score without a window; a running program opens it in a score window as usual.
    CVesDoc::SetCommandLineImport(true);
    CVesDoc* windowless = m_pMainWnd == nullptr ? OpenWithoutWindow(path) : nullptr;
    CDocument* doc = m_pMainWnd != nullptr ? OpenDocumentFile(path) : windowless;
    CVesDoc::SetCommandLineImport(false);
    if (doc == nullptr) {
        std::fprintf(stderr, "Brevano: %s could not be opened for printing\n", path);
        return FALSE;
    }
    m_commandLineSource = path;
    m_commandLinePrint = true;
    m_lastPrintFile.clear();
    if (windowless != nullptr) {
        CScorePrint::PrintDirect(*windowless);
        windowless->OnCloseDocument();
    } else {
        m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
    }
    m_commandLinePrint = false;
    if (m_lastPrintFile.empty()) {
        std::fprintf(stderr, "Brevano: %s could not be printed\n", path);
        return FALSE;
    }
    m_printedInPart = CVesDoc::WasLastImportCutShort();
    RunPhase::Enter("exit");
    std::printf("Printed %s to %s\n", path, m_lastPrintFile.c_str());
    std::fflush(stdout);
    return TRUE;
}

BOOL CVesApp::CreatePrinterDC(CDC& dc)
{
    const std::string printer = m_hDevNames ? PrinterNameOfDevNames(m_hDevNames) : std::string();
    if (!printer.empty() && !IsPdfPrinterName(printer))
        return CWinApp::CreatePrinterDC(dc);
    // The PDF printer writes beside the score unless the user names another file.
    CVesDoc* doc = GetActiveDoc();
    // A score printed without a window is the active one without a window to find it by.
    if (doc == nullptr && m_commandLinePrint)
        doc = CVesDoc::From(m_activeDoc);
    // An imported score has no path of its own: from the command line its PDF goes beside the file printed.
    std::string source = doc ? static_cast<const char*>(doc->GetPathName()) : "";
    if (source.empty() && m_commandLinePrint) {
        source = m_commandLineSource;
    }
    const std::string offered = PdfPathFor(source, doc ? static_cast<const char*>(doc->GetBaseTitle()) : "");
    std::string path = offered;
    if (!m_commandLinePrint) {
        FileDialogRequest request;
        request.save = true;
        request.owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
        request.title = "Print to PDF";
        request.filter = "PDF Files (*.pdf)|*.pdf||";
        request.defaultExt = "pdf";
        request.initialDir = std::filesystem::path(offered).parent_path().string();
        request.fileName = std::filesystem::path(offered).filename().string();
        request.flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
        if (!RunFileDialog(request, path))
            return FALSE;
    }
    m_strPrintFile = path.c_str();
    if (!CWinApp::CreatePrinterDC(dc))
        return FALSE;
    m_lastPrintFile = path;
    return TRUE;
}

/// Idle and the active score

bool CVesApp::IsShortcutFromToolWindow(const MSG& msg) const
{
    if (msg.message != WM_KEYDOWN || m_pMainWnd == nullptr || m_pMainWnd->m_hWnd == nullptr || msg.hwnd == nullptr)
        return false;
    const HWND root = ::GetAncestor(msg.hwnd, GA_ROOT);
    if (root == nullptr || root == m_pMainWnd->m_hWnd)
        return false;
    if (::GetKeyState(VK_CONTROL) >= 0 || ::GetKeyState(VK_SHIFT) >= 0 || ::GetKeyState(VK_MENU) < 0)
        return false;
    // A text field redoes its typing with Ctrl+Shift+Z: that key stays with it.
    const bool textField = (::SendMessage(msg.hwnd, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) != 0;
    return !(textField && msg.wParam == 'Z');
}

BOOL CVesApp::PreTranslateMessage(MSG* msg)
{
    if (msg != nullptr && IsShortcutFromToolWindow(*msg) && m_pMainWnd->PreTranslateMessage(msg))
        return TRUE;
    return CWinApp::PreTranslateMessage(msg);
}

BOOL CVesApp::OnIdle(LONG count)
{
    const BOOL more = CWinApp::OnIdle(count);
    if (count < 0)
        return more;
    FollowActiveDoc();
    CVesDoc* doc = GetActiveDoc();
    m_parts.OnIdle();
    if (doc == nullptr)
        return more;
    doc->OnIdle();
    if (!m_smokeShotTaken && doc->GetFrame() != nullptr && doc->GetFrame()->IsWindowVisible()) {
        if (const std::string shot = SmokeShotPath(); !shot.empty()) {
            m_smokeShotTaken = true;
            WaitUntilShownOnScreen(m_desktop->m_hWnd, 200);
            if (!SaveSmokeShot(m_desktop->m_hWnd, shot))
                std::fprintf(stderr, "Brevano: the picture %s could not be written\n", shot.c_str());
            m_desktop->PostMessage(WM_CLOSE, 0, 0);
        }
    }
    return more;
}

CVesDoc* CVesApp::GetActiveDoc()
{
    if (m_desktop == nullptr || m_desktop->m_hWnd == nullptr)
        return nullptr;
    for (CWnd* w = m_desktop->MDIGetActive(); w != nullptr; w = w->GetNextWindow())
        if (auto* frame = dynamic_cast<CVesWnd*>(w))
            return frame->GetDocument();
    return nullptr;
}

void CVesApp::FollowActiveDoc()
{
    CVesDoc* doc = GetActiveDoc();
    if (doc != m_activeDoc)
        SetActiveDoc(doc);
}

void CVesApp::SetActiveDoc(CVesDoc* doc)
{
    EndActiveNumeric();
    if (m_desktop != nullptr && m_desktop->m_hWnd != nullptr)
        m_desktop->GetStatusBar().SetDocument(doc);
    TheMainToolBar().SetDocument(doc);
    m_parts.SetDocument(doc);
    TheTransport().SetDocument(doc);
    SetDebugDocument(doc);
    if (doc == nullptr) {
        CFontMap::SetCurrent(nullptr);
        SetCurrentEngraving(nullptr);
    } else {
        // Symbols draw through the active score's own map, none when it has none.
        CFontMap::SetCurrent(doc->GetFontMap());
        SetCurrentEngraving(doc->GetEngraving().Bytes());
        Current().doc = doc;
        Current().score = doc->GetScore();
        Current().page = doc->GetScore() ? doc->GetScore()->GetPage(doc->GetCursor().page) : nullptr;
    }
    m_activeDoc = doc;
}

void CVesApp::AddDocument(CDocument* doc)
{
    for (const OpenDocument& open : m_documents)
        if (open.doc == doc)
            return;
    m_documents.push_back({ m_serial++, doc });
}

void CVesApp::RemoveDocument(CDocument* doc)
{
    const size_t before = m_documents.size();
    std::erase_if(m_documents, [doc](const OpenDocument& open) { return open.doc == doc; });
    if (m_documents.size() == before)
        return;
    // The document is already gone: every part lets go of it before a tool window hides (the lyrics window
    // would store its line into the freed score).
    SetActiveDoc(nullptr);
    if (m_documents.empty())
        m_parts.OnLastDocumentClosed();
    if (m_desktop != nullptr && m_desktop->m_hWnd != nullptr)
        m_desktop->GetStatusBar().UpdatePanes();
}

void CVesApp::OnSecondStart(const std::vector<std::string>& args)
{
    CCommandLineInfo info;
    ParseArguments(args, info);
    if (info.m_nShellCommand == CCommandLineInfo::FilePrint)
        PrintFromCommandLine(info.m_strFileName);
    else if (info.m_nShellCommand == CCommandLineInfo::FileOpen)
        OpenDocumentFile(info.m_strFileName);
}

BOOL CVesApp::HandleToolKey(UINT character)
{
    return TheMainToolBar().OnKey(character);
}

/// Exit

void CVesApp::CleanUp()
{
    if (m_cleanedUp)
        return;
    m_cleanedUp = true;
    CVesDoc::SetToolWindowNotifier({});
    if (m_defaultsMade) {
        m_parts.DestroyAll();
        CloseMidiEngine();
        if (Current().artist == m_artist.get())
            Current().artist = m_previousArtist;
        m_artist.reset();
    }
    if (m_counted) {
        m_counted = false;
        if (m_instance->DecrementCounter() < 0)
            m_instance->SetMainWindow(nullptr);
    }
    m_instance.reset();
}

int CVesApp::ExitInstance()
{
    // Preferences are kept only from a start-up that finished; the splash never outlives the program.
    HideSplash(TRUE);
    if (!m_startingUp && m_defaultsMade)
        GetPreferences().Save();
    DestroyDebugWindow();
    // A start-up that ended early still takes down what it made: threads, the MIDI side, the libraries.
    CleanUp();
    const int code = CWinApp::ExitInstance();
    // 1: nothing was printed; 2: a MIDI file cut short was printed as far as it goes.
    return m_runFailed ? 1 : m_printedInPart ? 2 : code;
}

BOOL CVesApp::SaveAllModified()
{
    if (!CWinApp::SaveAllModified())
        return FALSE;
    static const char* const kKindNames[kLibraryKinds] = { "allotment", "chord symbol", "drum map",
                                                           "expression", "instrument", "font map" };
    for (int k = 0; k < kLibraryKinds; ++k) {
        const auto kind = static_cast<LibraryKind>(k);
        CLibrary* library = GetLibrary(kind);
        if (!library || !library->IsModified())
            continue;
        CFileRecord& record = GetLibraryRecord(kind);
        const std::string question = record.m_title[0] != 0
                                         ? std::string("Save changes to the library \"") + record.m_title + "\"?"
                                         : std::string("Save changes to the ") + kKindNames[k] + " library?";
        const HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
        switch (MessageBox(owner, question.c_str(), m_pszAppName, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
        case IDCANCEL:
            return FALSE;
        case IDYES: {
            std::string failure;
            if (!library->Save(record, FALSE, &failure)) {
                if (!failure.empty())
                    MessageBox(owner, failure.c_str(), m_pszAppName, MB_OK | MB_ICONEXCLAMATION);
                return FALSE;
            }
            break;
        }
        default:
            break;
        }
    }
    return TRUE;
}

/// Commands

const CCommandMap* CVesApp::GetCommandMap() const
{
    static const CCommandMap map(
        CWinApp::GetCommandMap(),
        {
            MapCommand(ID_FILE_NEW, &CWinApp::OnFileNew),
            MapCommand(ID_FILE_OPEN, &CVesApp::OnFileOpen),
            MapCommand(ID_FILE_PRINT_SETUP, &CWinApp::OnFilePrintSetup),
            MapCommand(ID_HELP_FINDER, &CWinApp::OnHelpFinder),
            MapUpdate(ID_FILE_NEW, &CVesApp::OnUpdateFileCommands),
            MapUpdate(ID_FILE_OPEN, &CVesApp::OnUpdateFileCommands),
            MapUpdate(ID_APP_EXIT, &CVesApp::OnUpdateFileCommands),
            MapCommand(ID_APP_ABOUT, &CVesApp::OnAppAbout),
            MapCommandRange(kCmdLoadLibrary, kCmdLoadLibrary, &CVesApp::OnAppCommand),
            MapCommandRange(kCmdFirstEditLibrary, kCmdLastEditLibrary, &CVesApp::OnAppCommand),
            MapUpdateRange(kCmdLoadLibrary, kCmdLoadLibrary, &CVesApp::OnUpdateFileCommands),
            MapUpdateRange(kCmdFirstEditLibrary, kCmdLastEditLibrary, &CVesApp::OnUpdateFileCommands),
            MapCommandRange(Cmd::kApplicationOptions.first, Cmd::kApplicationOptions.last, &CVesApp::OnAppCommand),
            MapUpdateRange(Cmd::kApplicationOptions.first, Cmd::kApplicationOptions.last, &CVesApp::OnUpdateOptions),
            MapCommandRange(Cmd::kTransport, Cmd::kStandardToolBar, &CVesApp::OnAppCommand),
            MapUpdateRange(Cmd::kTransport, Cmd::kStandardToolBar, &CVesApp::OnUpdateWindows),
            MapCommandRange(Cmd::kToolButtons.first, Cmd::kToolButtons.last, &CVesApp::OnAppCommand),
            MapUpdateRange(Cmd::kToolsAndEntryModes.first, Cmd::kToolsAndEntryModes.last,
                           &CVesApp::OnUpdateNeedsDocument),
            MapCommandRange(Cmd::kTransportButtons.first, Cmd::kTransportButtons.last, &CVesApp::OnAppCommand),
            MapUpdateRange(Cmd::kRecord, Cmd::kRecord, &CVesApp::OnUpdateRecord),
            MapUpdateRange(Cmd::kStop, Cmd::kPlayFromBeginning, &CVesApp::OnUpdateNeedsDocument),
            MapUpdateRange(Cmd::kExpressionCells.first, Cmd::kExpressionCells.last, &CVesApp::OnUpdateExprPalette),
            MapCommandRange(Cmd::kPaletteCells.first, Cmd::kPaletteCells.last, &CVesApp::OnAppCommand),
            MapCommandRange(kCmdDebugWindow, kCmdDebugWindow, &CVesApp::OnAppCommand),
            // Notifications the bars and tool windows send to the main window.
            MapCommandRange(kCmdVoicePaste, kCmdVoicePaste, &CVesApp::OnAppCommand),
            MapCommandRange(kCmdPortsChanged, kCmdPortsChanged, &CVesApp::OnAppCommand),
            MapCommandRange(kCmdQuantizeChanged, kCmdQuantizeChanged, &CVesApp::OnAppCommand),
            MapCommandRange(kCmdVoiceSettingsChanged, kCmdVoiceSettingsChanged, &CVesApp::OnAppCommand),
            MapCommandRange(kCmdToolChangedHint, kCmdToolChangedHint, &CVesApp::OnAppCommand),
            MapCommandRange(kCmdRebuildAll, kCmdRebuildAll, &CVesApp::OnAppCommand),
        });
    return &map;
}

void CVesApp::OnAppCommand(UINT id)
{
    DoCommand(id);
}

void CVesApp::DoCommand(UINT id)
{
    CVesDoc* doc = GetActiveDoc();
    CMidi* midi = GetMidi();
    switch (id) {
    case Cmd::kRecord:
    case Cmd::kStop:
    case Cmd::kPlay:
    case Cmd::kPlayFromBeginning:
        if (doc != nullptr)
            doc->DoCommand(id);
        return;
    case kCmdVoicePaste:
        if (doc != nullptr)
            doc->DoCommand(id);
        DoCommand(kCmdVoiceSettingsChanged);
        return;
    case kCmdPortsChanged:
    case kCmdVoiceSettingsChanged:
        if (doc != nullptr)
            for (int kind : { 1, 4, 5 })
                doc->NotifyToolWindow(kind, static_cast<int>(id));
        if (midi != nullptr)
            midi->ApplyMidiThruSettings();
        // The thru buttons show the port, channel and patch that changed.
        TheTransport().Refresh(id);
        return;
    case kCmdRebuildAll:
        TheTransport().Refresh(id);
        if (doc != nullptr)
            doc->DoCommand(id);
        return;
    case kCmdToolChangedHint:
        // The page under the mouse takes the new tool's cursor; the status bar shows the tool's state.
        if (doc != nullptr)
            doc->DoCommand(id);
        if (m_desktop != nullptr)
            m_desktop->GetStatusBar().UpdatePanes();
        return;
    case kCmdQuantizeChanged:
        TheMainToolBar().Refresh(id);
        return;
    case kCmdDebugWindow:
        ShowDebugWindow(doc);
        return;
    case kCmdLoadLibrary:
        OnLoadLibrary();
        return;
    case kCmdKeyboardThru:
        TogglePref(kKeyboardThruPref);
        DoMidiOptionCommand(id);
        return;
    case kCmdHoldTiming:
        g_holdTiming = g_holdTiming ? 0 : 1;
        return;
    case kCmdUnitsInInches:
        TogglePref(kMetricUnitsPref);
        return;
    case kCmdClickInRecord:
        TogglePref(kClickInRecordPref);
        return;
    case kCmdClickInPlay:
        TogglePref(kClickInPlayPref);
        return;
    case kCmdClickInCountOff:
        TogglePref(kClickInCountOffPref);
        if (Pref(kClickInCountOffPref))
            Pref(kClickInRecordPref) = 0;
        return;
    case kCmdMetronomeSound:
    case kCmdRecordOptions:
    case kCmdMidiDevices:
    case kCmdInstruments:
        DoMidiOptionCommand(id);
        return;
    case kCmdPreferences:
        if (DoPreferencesSheet())
            RelayoutAllScores();
        return;
    case kCmdTransportBar:
    case kCmdMainToolBar:
    case kCmdStandardToolBar:
        ToggleBar(id);
        return;
    case kCmdTablaturePalette:
    case kCmdGuitarPalette:
    case kCmdGraphicsPalette:
        if (CToolBox* palette = PaletteOfCommand(id)) {
            if (palette->m_hWnd != nullptr && palette->IsVisible())
                HideToolBar(palette);
            else
                ShowToolBar(palette);
        }
        return;
    case kCmdChordsWindow:
        if (CShellPart* lyrics = m_parts.Find(kLyricsPartName))
            lyrics->Hide();
        m_parts.DoCommand(id);
        return;
    case kCmdLyricsWindow:
        if (CShellPart* chords = m_parts.Find(kChordsPartName))
            chords->Hide();
        m_parts.DoCommand(id);
        return;
    default:
        break;
    }
    if ((id >= kCmdFirstEditLibrary && id <= kCmdLastEditLibrary) || (id >= kCmdTracksWindow && id <= kCmdStepInput)) {
        m_parts.DoCommand(id);
        return;
    }
    if (Cmd::kPaletteCells.Holds(id) || Cmd::kTransportButtons.Holds(id)) {
        // With notes selected the value, rest, tuplet and grace cells change them; the tool stays as it is.
        if (CMainToolBar::EditSelection(doc, id))
            return;
        TheMainToolBar().RouteCommand(id);
        return;
    }
    if (doc != nullptr)
        doc->DoCommand(id);
}

void CVesApp::ToggleBar(UINT id)
{
    if (m_desktop == nullptr)
        return;
    CControlBar* bar = id == kCmdTransportBar  ? static_cast<CControlBar*>(&TheTransport())
                       : id == kCmdMainToolBar ? static_cast<CControlBar*>(&TheMainToolBar())
                                               : static_cast<CControlBar*>(&m_desktop->GetStandardBar());
    if (bar->m_hWnd != nullptr)
        m_desktop->ShowControlBar(bar, bar->IsVisible() ? FALSE : TRUE, FALSE);
}

void CVesApp::OnFileOpen()
{
    FileDialogRequest request;
    request.owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    request.filter = String(kOpenFilter);
    request.defaultExt = "brv";
    request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    std::string path;
    if (RunFileDialog(request, path))
        OpenDocumentFile(path.c_str());
}

void CVesApp::OnLoadLibrary()
{
    FileDialogRequest request;
    request.owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    request.initialDir = LibraryDialogFolder();
    request.filter = String(kVesAppLibraryFilter);
    request.defaultExt = String(kVesAppLibraryExtension);
    request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    std::string path;
    if (!RunFileDialog(request, path))
        return;
    UINT message = 0;
    switch (LoadLibraryFile(path.c_str())) {
    case LibraryCheck::kNotALibrary:
        message = kNotALibrary;
        break;
    case LibraryCheck::kNoLoader:
        message = kLibraryKindMissing;
        break;
    case LibraryCheck::kRefused:
        // Files go to the library of their magic, so a refusal is a damaged (or unreadable) file.
        message = kLibraryDamaged;
        break;
    default:
        break;
    }
    if (message != 0)
        MessageBox(request.owner, String(message).c_str(), m_pszAppName, MB_OK | MB_ICONEXCLAMATION);
}

CVesApp::LibraryCheck CVesApp::LoadLibraryFile(const char* path)
{
    char magic[4] {};
    std::ifstream file(path, std::ios::binary);
    // A file shorter than its magic is no library, whatever its first bytes are.
    if (!file.read(magic, sizeof magic))
        return LibraryCheck::kNotALibrary;
    const std::string kind(magic, sizeof magic);
    static const char* const kLibraries[] = { "VEIL", "VEEL", "VDML", "VCSL", "VATL", "FMAP" };
    if (std::find(std::begin(kLibraries), std::end(kLibraries), kind) == std::end(kLibraries))
        return LibraryCheck::kNotALibrary;
    CShellPart* library = m_parts.FindLibrary(kind);
    if (library == nullptr)
        return LibraryCheck::kNoLoader;
    return library->LoadLibraryFile(path) ? LibraryCheck::kLoaded : LibraryCheck::kRefused;
}

/// Update handlers

void CVesApp::OnUpdateFileCommands(CCmdUI* ui)
{
    ui->Enable(TransportIdle());
}

void CVesApp::RelayoutOpenScores()
{
    for (const OpenDocument& open : m_documents)
        if (auto* doc = CVesDoc::From(open.doc)) {
            doc->LayoutAllPages(FALSE);
            doc->RedrawPanes();
        }
}

void CVesApp::RelayoutAllScores()
{
    RelayoutOpenScores();
    if (CVesDoc* active = GetActiveDoc()) {
        active->UpdateAllViews(nullptr, kPreferencesChangedHint);
        // The Graphic window's keyboard is no view of the score: it hears of new octave numbers and names too.
        active->NotifyToolWindow(CVesDoc::kGraphicWindow, static_cast<int>(kPreferencesChangedHint));
    }
}

void CVesApp::OnAppAbout()
{
    DoAboutBox();
}

void CVesApp::OnUpdateOptions(CCmdUI* ui)
{
    const UINT id = ui->m_nID;
    switch (id) {
    case kCmdAutoBeam:
    case kCmdAutoPosition:
    case kCmdAutoTranscribe:
    case kCmdKeyboardThru:
    case kCmdHoldTiming:
    case kCmdUnitsInInches:
    case kCmdClickInRecord:
    case kCmdClickInPlay:
    case kCmdClickInCountOff:
        ui->Enable(TRUE);
        break;
    case kCmdMetronomeSound:
    case kCmdRecordOptions:
    case kCmdMidiDevices:
    case kCmdInstruments:
    case kCmdPreferences:
        ui->Enable(TransportIdle());
        break;
    default:
        ui->Enable(FALSE);
        return;
    }
    switch (id) {
    case kCmdAutoBeam:
        ui->SetCheck(Pref(kAutoBeamPref) ? 1 : 0);
        break;
    case kCmdAutoPosition:
        ui->SetCheck(Pref(kAutoPositionPref) ? 1 : 0);
        break;
    case kCmdAutoTranscribe:
        ui->SetCheck(Pref(kAutoTranscribePref) ? 1 : 0);
        break;
    case kCmdKeyboardThru:
        ui->SetCheck(Pref(kKeyboardThruPref) ? 1 : 0);
        break;
    case kCmdHoldTiming:
        ui->SetCheck(g_holdTiming ? 1 : 0);
        break;
    case kCmdUnitsInInches:
        ui->SetCheck(Pref(kMetricUnitsPref) ? 0 : 1);
        break;
    case kCmdClickInRecord:
        ui->SetCheck(Pref(kClickInRecordPref) ? 1 : 0);
        break;
    case kCmdClickInPlay:
        ui->SetCheck(Pref(kClickInPlayPref) ? 1 : 0);
        break;
    case kCmdClickInCountOff:
        ui->SetCheck(Pref(kClickInCountOffPref) ? 1 : 0);
        break;
    default:
        break;
    }
}

void CVesApp::OnUpdateWindows(CCmdUI* ui)
{
    const UINT id = ui->m_nID;
    if (id == kCmdTransportBar || id == kCmdMainToolBar || id == kCmdStandardToolBar) {
        ui->Enable(TRUE);
        CControlBar* bar = id == kCmdTransportBar  ? static_cast<CControlBar*>(&TheTransport())
                           : id == kCmdMainToolBar ? static_cast<CControlBar*>(&TheMainToolBar())
                           : m_desktop             ? static_cast<CControlBar*>(&m_desktop->GetStandardBar())
                                                   : nullptr;
        ui->SetCheck(bar != nullptr && bar->m_hWnd != nullptr && bar->IsVisible() ? 1 : 0);
        return;
    }
    if (CToolBox* palette = PaletteOfCommand(id)) {
        // A palette picks a tool for a score's pages: usable while a score is open, checked while it shows.
        ui->Enable(palette->m_hWnd != nullptr && !m_documents.empty());
        ui->SetCheck(palette->m_hWnd != nullptr && palette->IsVisible() ? 1 : 0);
        return;
    }
    // A tool window is there once its part is: usable while a score is open, checked while it shows.
    const int checked = m_parts.IsCommandChecked(id);
    ui->Enable(checked >= 0 && !m_documents.empty());
    ui->SetCheck(checked > 0 ? 1 : 0);
}

void CVesApp::OnUpdateExprPalette(CCmdUI* ui)
{
    // The scroll buttons at the ends are offered only where there is more to scroll to.
    const CExprTools& palette = ThePalettes().expressions;
    const int index = static_cast<int>(ui->m_nID - Cmd::kExpressionCells.first);
    const int count = palette.GetButtonCount();
    if (index == 0) {
        ui->Enable(palette.GetScrollOffset() > 0 ? TRUE : FALSE);
    } else if (index == count - 1) {
        ui->Enable(palette.GetScrollOffset() < GetExpressionCount() - (count - 2) ? TRUE : FALSE);
    } else {
        ui->Enable(TRUE);
    }
}

void CVesApp::OnUpdateNeedsDocument(CCmdUI* ui)
{
    ui->Enable(!m_documents.empty());
}

void CVesApp::OnUpdateRecord(CCmdUI* ui)
{
    // Recording needs a score to record into.
    ui->Enable(GetActiveDoc() != nullptr ? TRUE : FALSE);
}
