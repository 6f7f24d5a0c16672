/*
 * Runs the program from start to exit: it collects the arguments, pumps messages with idle work
 * between them, and opens documents through the registered templates. AfxWinMain drives the order:
 * arguments first, then InitInstance, then Run, whose end calls ExitInstance. The application
 * object owns the templates and the two printer blocks, which the print dialog borrows and
 * CreatePrinterDC turns into a device context. Settings go to the registry under a path built from
 * the registry key and profile name, so SetRegistryKey belongs before the first profile call. The
 * recent-file list is kept in memory, loaded and saved through those same profile calls.
 */
#include "platform/app/CWinApp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/app/CDocTemplate.h"
#include "platform/app/CDocument.h"
#include "platform/app/CFrameWnd.h"
#include "platform/app/CMenu.h"
#include "platform/app/CWnd.h"
#include "platform/app/ListPosition.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/commdlg/PrintDialog.h"
#include "platform/file/FilePath.h"
#include "platform/mem/GlobalMemory.h"
#include "platform/registry/Registry.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {
// Set by the CWinApp constructor and cleared by its destructor; AfxGetApp returns null outside
// that span.
CWinApp* g_app = nullptr;
// Loading and saving share this section name; changing it loses the lists users already have.
constexpr char kRecentSection[] = "Recent File List";
} // namespace

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

int AfxWinMain(CWinApp* app, int argc, char** argv)
{
    if (!app)
        return -1;
    // Filled before InitInstance, since ParseCommandLine reads this list. The loop starts at 1 to
    // leave out the program's own name.
    app->m_arguments.clear();
    // The arguments are the system's UTF-8; the program reads its own text.
    for (int i = 1; i < argc; ++i)
        app->m_arguments.emplace_back(ProgramPath(argv[i] ? argv[i] : ""));
    if (!app->InitInstance()) {
        // Start-up failed: what was made is closed again.
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        // ExitInstance runs on this path too, so a recent-file list already loaded is still
        // written back.
        return app->ExitInstance();
    }
    return app->Run();
}

// ---------------------------------------------------------------------------------------------------------
// Command line

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL)
{
    if (!param)
        return;
    // The flag arrives without its leading slash or dash and is matched in any letter case.
    // Unknown flags are ignored.
    if (flag) {
        if (!strcasecmp(param, "pt"))
            m_nShellCommand = FilePrintTo;
        else if (!strcasecmp(param, "p"))
            m_nShellCommand = FilePrint;
        else if (!strcasecmp(param, "dde"))
            m_nShellCommand = FileDDE;
        else if (!strcasecmp(param, "Unregister") || !strcasecmp(param, "Unregserver"))
            m_nShellCommand = AppUnregister;
        else if (!strcasecmp(param, "Embedding")) {
            m_bRunEmbedded = TRUE;
            m_bShowSplash = FALSE;
        } else if (!strcasecmp(param, "Automation")) {
            m_bRunAutomated = TRUE;
            m_bShowSplash = FALSE;
        }
        return;
    }
    // Plain arguments: the file, then for print-to the printer, driver and port.
    if (m_strFileName.IsEmpty()) {
        // Named the same way whatever folder the program was started in.
        m_strFileName = FullProgramPath(param).c_str();
        // A bare file name turns the default command into an open, but a print flag given earlier
        // is kept: "/p a.txt" stays FilePrint.
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
    } else if (m_nShellCommand == FilePrintTo) {
        if (m_strPrinterName.IsEmpty())
            m_strPrinterName = param;
        else if (m_strDriverName.IsEmpty())
            m_strDriverName = param;
        else if (m_strPortName.IsEmpty())
            m_strPortName = param;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The thread's loop

BOOL CWinThread::InitInstance()
{
    // A plain thread declines to run its loop; CWinApp overrides this with TRUE.
    return FALSE;
}

BOOL CWinThread::PumpMessage()
{
    // GetMessage gives zero for WM_QUIT and leaves that message in m_msgCur, where ExitInstance
    // later finds the exit code.
    if (!GetMessage(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    // A message claimed here, such as an accelerator key, is neither translated nor dispatched.
    if (!PreTranslateMessage(&m_msgCur)) {
        TranslateMessage(&m_msgCur);
        DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg)
{
    HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    if (CWnd::WalkPreTranslateTree(main, msg))
        return TRUE;
    // The main window sees keys meant for other top-level windows (tool windows, modeless boxes) too.
    if (m_pMainWnd && main && msg->hwnd && GetAncestor(msg->hwnd, GA_ROOT) != main)
        return m_pMainWnd->PreTranslateMessage(msg);
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* msg)
{
    return AfxIsIdleMessage(msg);
}

BOOL CWinThread::OnIdle(LONG count)
{
    // Run counts up from 0 in each idle period, so the user interface is updated on the first pass
    // and not on the later ones.
    if (count <= 0 && m_pMainWnd && m_pMainWnd->m_hWnd) {
        // Bring menus-less command interfaces (bars, title) up to date.
        m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        ::SendMessage(m_pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
    }
    // For the counts Run passes, zero and up, this is FALSE: the base class asks for no further
    // idle time.
    return count < 0;
}

int CWinThread::Run()
{
    BOOL idle = TRUE;
    LONG count = 0;
    // A steady wake-up starts idle processing again while nothing else happens.
    UINT_PTR wake = m_nIdleWakeUp ? ::SetTimer(nullptr, 0, m_nIdleWakeUp, nullptr) : 0;
    for (;;) {
        // PM_NOREMOVE only looks, leaving the message for PumpMessage to take. Idle work goes on
        // until a message waits or OnIdle returns FALSE.
        while (idle && !PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(count++))
                idle = FALSE;
        }
        // Drains the queue before idle work may start again. With idle work finished and the queue
        // empty, the thread sleeps inside GetMessage here.
        do {
            if (!PumpMessage()) {
                if (wake)
                    ::KillTimer(nullptr, wake);
                return ExitInstance();
            }
            // Messages that do not count as idle-worthy leave the flag alone, so they cannot set
            // off a fresh round of command updates.
            if (IsIdleMessage(&m_msgCur)) {
                idle = TRUE;
                count = 0;
            }
        } while (PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

int CWinThread::ExitInstance()
{
    return static_cast<int>(m_msgCur.wParam);
}

// ---------------------------------------------------------------------------------------------------------
// The application

CWinApp::CWinApp(LPCSTR appName)
{
    // The object registers itself on construction, so AfxGetApp works before AfxWinMain is
    // entered.
    g_app = this;
    if (appName) {
        m_strAppName = appName;
        // Points into the CString's own buffer; whoever changes m_strAppName must set this pointer
        // again.
        m_pszAppName = m_strAppName;
    }
}

CWinApp::~CWinApp()
{
    // Templates are owned from AddDocTemplate on and must have been made with new.
    for (CDocTemplate* t : m_templates)
        delete t;
    GlobalFree(m_hDevMode);
    GlobalFree(m_hDevNames);
    // If another application object has registered since, its pointer is left in place.
    if (g_app == this)
        g_app = nullptr;
}

const CCommandMap* CWinApp::GetCommandMap() const
{
    // One handler serves the whole range of recent-file ids and is told which was chosen. The
    // update handler is tied to the first id alone, since that one call rebuilds all the items.
    static const CCommandMap map(CWinThread::GetCommandMap(),
                                 {
                                     MapCommand(ID_APP_EXIT, &CWinApp::OnAppExit),
                                     MapCommandEx(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, &CWinApp::OnOpenRecentFile),
                                     MapUpdate(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu),
                                 });
    return &map;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    // Saved here, at the end of the run; with a limit of zero there is no list to write.
    if (m_maxRecentFiles)
        SaveStdProfileSettings();
    return CWinThread::ExitInstance();
}

BOOL CWinApp::OnIdle(LONG count)
{
    // Traced from Run: count 0 does the updates and returns TRUE to get another pass, count 1 gets
    // FALSE from the base class, and idle work ends. A derived class thus sees two passes in a
    // quiet period.
    if (count <= 0) {
        CWinThread::OnIdle(count);
        return TRUE;
    }
    if (count == 1)
        return CWinThread::OnIdle(count);
    return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg)
{
    return CWinThread::PreTranslateMessage(msg);
}

BOOL CWinApp::OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo)
{
    return CWinThread::OnCmdMsg(id, code, extra, handlerInfo);
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    // A template added twice is kept once; a second copy would be deleted twice by the destructor.
    if (docTemplate && std::find(m_templates.begin(), m_templates.end(), docTemplate) == m_templates.end())
        m_templates.push_back(docTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return FirstListPosition(m_templates);
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& position) const
{
    return NextInList(m_templates, position);
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR path)
{
    if (!path || !*path)
        return nullptr;
    // The best match so far. The comparison below is strict, so the template registered first wins
    // a tie, and one that answers noAttempt is not chosen.
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    for (CDocTemplate* t : m_templates) {
        CDocument* open = nullptr;
        CDocTemplate::Confidence c = t->MatchDocType(path, open);
        // Ends the search at once, so the same file is not opened as a second document.
        if (c == CDocTemplate::yesAlreadyOpen && open) {
            // Already open: its window comes to the front.
            POSITION pos = open->GetFirstViewPosition();
            if (CView* view = open->GetNextView(pos))
                if (CFrameWnd* frame = view->GetParentFrame())
                    frame->ActivateFrame();
            return open;
        }
        if (c > bestMatch) {
            bestMatch = c;
            best = t;
        }
    }
    return best ? best->OpenDocumentFile(path) : nullptr;
}

// Stops at the first template that refuses; documents of the templates before it may already be
// saved by then.
BOOL CWinApp::SaveAllModified()
{
    for (CDocTemplate* t : m_templates)
        if (!t->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession)
{
    for (CDocTemplate* t : m_templates)
        t->CloseAllDocuments(endSession);
}

int CWinApp::GetOpenDocumentCount()
{
    int n = 0;
    for (CDocTemplate* t : m_templates) {
        POSITION pos = t->GetFirstDocPosition();
        while (pos && t->GetNextDoc(pos))
            ++n;
    }
    return n;
}

void CWinApp::OnFileNew()
{
    // A null path asks the template for a new, untitled document. The first template registered
    // decides the type.
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    FileDialogRequest request;
    request.owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    // Each template adds a "name|*ext|" pair, so a name "Text" with extension ".txt" gives
    // "Text|*.txt|". Templates lacking either string are left out, and the double bar at the end
    // closes the list.
    for (CDocTemplate* t : m_templates) {
        CString name, ext;
        if (t->GetDocString(name, CDocTemplate::filterName) && t->GetDocString(ext, CDocTemplate::filterExt))
            request.filter += std::string(static_cast<const char*>(name)) + "|*" + static_cast<const char*>(ext) + "|";
    }
    request.filter += "All Files (*.*)|*.*||";
    std::string path;
    if (RunFileDialog(request, path))
        OpenDocumentFile(path.c_str());
}

void CWinApp::OnAppExit()
{
    // Sends WM_CLOSE rather than destroying the window, so leaving by command takes the same path
    // as closing the window.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::OnFilePrintSetup()
{
    CPrintDialog dialog(TRUE, 0, m_pMainWnd);
    DoPrintDialog(&dialog);
}

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLG* pd)
{
    // If either block is missing both are fetched, so that the pair describes one printer.
    // PD_RETURNDEFAULT gets the default printer without showing a dialog.
    if (!m_hDevMode || !m_hDevNames) {
        PRINTDLG defaults;
        defaults.Flags = PD_RETURNDEFAULT;
        if (!PrintDlg(&defaults))
            return FALSE;
        SelectPrinter(defaults.hDevNames, defaults.hDevMode);
    }
    if (pd) {
        // These handles are lent: the application still owns the blocks, and the caller must not
        // free them.
        pd->hDevMode = m_hDevMode;
        pd->hDevNames = m_hDevNames;
    }
    return TRUE;
}

void CWinApp::SelectPrinter(HGLOBAL devNames, HGLOBAL devMode, BOOL freeOld)
{
    // Ownership of the new blocks passes to the application. The comparisons keep a block that is
    // selected again from being freed while still in use; with freeOld false the old blocks are
    // left to the caller.
    if (freeOld) {
        if (m_hDevNames != devNames)
            GlobalFree(m_hDevNames);
        if (m_hDevMode != devMode)
            GlobalFree(m_hDevMode);
    }
    m_hDevNames = devNames;
    m_hDevMode = devMode;
}

INT_PTR CWinApp::DoPrintDialog(CPrintDialog* dialog)
{
    if (!dialog)
        return IDCANCEL;
    GetPrinterDeviceDefaults(nullptr);
    // The dialog works on the application's blocks; a printer chosen anew comes back as new blocks, the old
    // ones already freed by the dialog.
    GlobalFree(dialog->m_pd.hDevMode != m_hDevMode ? dialog->m_pd.hDevMode : nullptr);
    // Blocks the dialog brought along are about to be overwritten, so they are freed first, unless
    // they are the application's own.
    GlobalFree(dialog->m_pd.hDevNames != m_hDevNames ? dialog->m_pd.hDevNames : nullptr);
    dialog->m_pd.hDevMode = m_hDevMode;
    dialog->m_pd.hDevNames = m_hDevNames;
    const INT_PTR result = dialog->DoModal();
    // Taken back whatever the user pressed, since the dialog may have replaced the blocks. Its own
    // fields are then cleared so that each block has a single owner.
    m_hDevMode = dialog->m_pd.hDevMode;
    m_hDevNames = dialog->m_pd.hDevNames;
    dialog->m_pd.hDevMode = nullptr;
    dialog->m_pd.hDevNames = nullptr;
    return result;
}

void CWinApp::OnHelp()
{
    MessageBox(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, "No help is available.", nullptr, MB_OK | MB_ICONINFORMATION);
}

void CWinApp::OnHelpFinder()
{
    OnHelp();
}

void CWinApp::OnContextHelp()
{
    OnHelp();
}

BOOL CWinApp::OnOpenRecentFile(UINT id)
{
    // The subtraction is unsigned: an id below the first wraps to a huge index and fails the range
    // check along with those past the end.
    size_t index = id - ID_FILE_MRU_FILE1;
    if (index >= m_recentFiles.size())
        return FALSE;
    // A copy, because opening a document may reorder the list and would leave a reference pointing
    // at another entry or at freed memory.
    std::string path = m_recentFiles[index];
    if (!OpenDocumentFile(path.c_str())) {
        // A file that cannot be opened any more leaves the list.
        m_recentFiles.erase(m_recentFiles.begin() + static_cast<std::ptrdiff_t>(index));
    }
    return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* ui)
{
    // Without a menu, as for a tool-bar button, there is nothing to rebuild and only the enabled
    // state is set.
    if (!ui->m_pMenu) {
        ui->Enable(!m_recentFiles.empty());
        return;
    }
    // The list's items replace the placeholder, each "&n name".
    CMenu* menu = ui->m_pMenu;
    // The whole range goes, not just the placeholder; otherwise items from the last time the menu
    // was shown would pile up.
    for (UINT id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_LAST; ++id)
        menu->DeleteMenu(id, MF_BYCOMMAND);
    if (m_recentFiles.empty()) {
        // The greyed item carries the first id again, so the next update still finds its way to
        // this handler.
        menu->InsertMenu(ui->m_nIndex, MF_BYPOSITION | MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, "Recent File");
        return;
    }
    for (size_t i = 0; i < m_recentFiles.size(); ++i) {
        std::string path = m_recentFiles[i];
        // Only the part after the last slash is shown: the second entry "/home/a/b.txt" becomes
        // "&2 b.txt".
        size_t slash = path.find_last_of('/');
        std::string text = "&";
        text += std::to_string(i + 1);
        text += ' ';
        text += slash == std::string::npos ? path : path.substr(slash + 1);
        menu->InsertMenu(ui->m_nIndex + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING,
                         ID_FILE_MRU_FILE1 + static_cast<UINT>(i), text.c_str());
    }
    // The update loop goes on after the items added.
    ui->m_nIndex += static_cast<UINT>(m_recentFiles.size()) - 1;
    // Three files inserted at index 5 fill 5 to 7, and the index now stands at 7. The count is
    // read afresh because the menu has changed length under the running loop.
    ui->m_nIndexMax = menu->GetMenuItemCount();
    // Tells the update loop that the enabled state is settled, so it does not grey the item for
    // want of a command handler.
    ui->m_bEnableChanged = TRUE;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    for (size_t i = 0; i < m_arguments.size(); ++i) {
        const std::string& arg = m_arguments[i];
        bool flag = !arg.empty() && (arg[0] == '/' || arg[0] == '-');
        info.ParseParam(flag ? arg.c_str() + 1 : arg.c_str(), flag, i + 1 == m_arguments.size());
    }
}

// TRUE means the program should go on running; FALSE means the caller should end it, which is also
// the answer after a successful print.
BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // A handler in the command map goes first; OnFileNew is the fallback when none takes the
        // command.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
            OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
        // Printing from the command line prints the document and ends the program.
        // Print-to names the printer; one that does not exist prints nothing.
        if (info.m_nShellCommand == CCommandLineInfo::FilePrintTo) {
            HGLOBAL names = MakeDevNames(info.m_strPrinterName);
            HGLOBAL mode = names ? MakeDevMode(info.m_strPrinterName) : nullptr;
            // The settings block is tried only once the names block exists, so this one test
            // catches both failures. The names block is still ours here and must be freed.
            if (!mode) {
                GlobalFree(names);
                return FALSE;
            }
            SelectPrinter(names, mode);
        }
        CDocument* doc = OpenDocumentFile(info.m_strFileName);
        // SendMessage returns once the print command has been handled, so the job is done before
        // the program is told to end.
        if (doc && m_pMainWnd)
            m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
        return FALSE;
    }
    case CCommandLineInfo::AppUnregister:
        return FALSE;
    default:
        return TRUE;
    }
}

void CWinApp::SetRegistryKey(LPCSTR key)
{
    m_strRegistryKey = key ? key : "";
    m_pszRegistryKey = m_strRegistryKey;
    // The profile name defaults to the application's name the first time; a name already set is
    // kept.
    if (!m_pszProfileName) {
        m_strProfileName = m_pszAppName ? m_pszAppName : "";
        m_pszProfileName = m_strProfileName;
    }
}

namespace {
// Key "Key", profile "App" and section "View" give "Software\Key\App\View"; a null or empty
// section names the application's own key.
std::string SectionPath(const CWinApp& app, LPCSTR section)
{
    std::string path = "Software\\";
    path += app.m_pszRegistryKey ? app.m_pszRegistryKey : "";
    path += "\\";
    path += app.m_pszProfileName ? app.m_pszProfileName : (app.m_pszAppName ? app.m_pszAppName : "");
    if (section && *section)
        path += std::string("\\") + section;
    return path;
}

// Writers create the key when it is absent, while readers open it with query rights and leave the
// registry unchanged. The caller closes the key, and null means it could not be opened.
HKEY OpenSection(const CWinApp& app, LPCSTR section, bool create)
{
    HKEY key = nullptr;
    std::string path = SectionPath(app, section);
    LONG r = create ? RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                                     nullptr, &key, nullptr)
                    : RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key);
    return r == ERROR_SUCCESS ? key : nullptr;
}
} // namespace

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue)
{
    HKEY key = OpenSection(*this, section, false);
    if (!key)
        return static_cast<UINT>(defaultValue);
    // On entry size tells the query how much room value has; on return it is the size of the
    // stored data.
    DWORD value = 0, type = 0, size = sizeof value;
    LONG r = RegQueryValueEx(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // A value of another type or length counts as missing. The result is unsigned: a stored -1
    // returns as 0xFFFFFFFF and is -1 again when cast to int.
    return (r == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value) ? value : static_cast<UINT>(defaultValue);
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value)
{
    HKEY key = OpenSection(*this, section, true);
    if (!key)
        return FALSE;
    DWORD v = static_cast<DWORD>(value);
    LONG r = RegSetValueEx(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue)
{
    CString fallback = defaultValue ? defaultValue : "";
    HKEY key = OpenSection(*this, section, false);
    if (!key)
        return fallback;
    DWORD type = 0, size = 0;
    // The first query passes no buffer and fetches just the type and length, so the buffer can be
    // sized for the second.
    if (RegQueryValueEx(key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) {
        RegCloseKey(key);
        return fallback;
    }
    // The extra zero byte ends the text even if the stored string has no terminator.
    std::vector<BYTE> data(size + 1, 0);
    RegQueryValueEx(key, entry, nullptr, &type, data.data(), &size);
    RegCloseKey(key);
    return CString(reinterpret_cast<const char*>(data.data()));
}

BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value)
{
    HKEY key = OpenSection(*this, section, true);
    if (!key)
        return FALSE;
    LONG r;
    // Null deletes the entry, while an empty string is stored as a value of its own.
    if (!value)
        r = RegDeleteValue(key, entry);
    else
        r = RegSetValueEx(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                          static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

BOOL CWinApp::GetProfileBinary(LPCSTR section, LPCSTR entry, std::vector<BYTE>& data)
{
    HKEY key = OpenSection(*this, section, false);
    if (!key)
        return FALSE;
    DWORD type = 0, size = 0;
    // On failure the caller's vector is left as it was; it is replaced only once a binary value
    // has been found.
    if (RegQueryValueEx(key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY) {
        RegCloseKey(key);
        return FALSE;
    }
    data.assign(size, 0);
    RegQueryValueEx(key, entry, nullptr, &type, data.data(), &size);
    RegCloseKey(key);
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCSTR section, LPCSTR entry, const BYTE* data, UINT size)
{
    HKEY key = OpenSection(*this, section, true);
    if (!key)
        return FALSE;
    LONG r = RegSetValueEx(key, entry, 0, REG_BINARY, data, size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

void CWinApp::LoadStdProfileSettings(UINT maxRecentFiles)
{
    // No more files than there are menu ids for; the 1 is added because the first and last ids
    // both count.
    m_maxRecentFiles = std::min<UINT>(maxRecentFiles, ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1 + 1);
    m_recentFiles.clear();
    for (UINT i = 1; i <= m_maxRecentFiles; ++i) {
        std::string entry = "File" + std::to_string(i);
        // Stored as the file system names the file.
        const std::string path = FullProgramPath(ProgramPath(static_cast<const char*>(GetProfileString(kRecentSection, entry.c_str()))));
        // Gaps close up: with File1 and File3 stored, the list has two entries, and the next save
        // renumbers them.
        if (path.empty())
            continue;
        // Two stored names for one file leave the earlier, more recent entry.
        const bool listed = std::any_of(m_recentFiles.begin(), m_recentFiles.end(),
                                        [&](const std::string& other) { return IsSameFile(other, path); });
        if (!listed)
            m_recentFiles.push_back(path);
    }
}

void CWinApp::SaveStdProfileSettings()
{
    // Runs to the limit rather than the list's length, to clear old entries: with a limit of 4 and
    // two files, File1 and File2 are written and File3 and File4 deleted.
    for (UINT i = 1; i <= m_maxRecentFiles; ++i) {
        std::string entry = "File" + std::to_string(i);
        const std::string stored = i <= m_recentFiles.size() ? NativePath(m_recentFiles[i - 1]) : std::string();
        WriteProfileString(kRecentSection, entry.c_str(), i <= m_recentFiles.size() ? stored.c_str() : nullptr);
    }
}

void CWinApp::AddToRecentFileList(LPCSTR path)
{
    if (!path || !*path || m_maxRecentFiles == 0)
        return;
    // One entry per file, however it was spelt when it was opened.
    const std::string full = FullProgramPath(path);
    // Removing before inserting moves a known file to the front: a, b, c with c opened again
    // becomes c, a, b. With a limit of 3, opening d then gives d, c, a.
    m_recentFiles.erase(std::remove_if(m_recentFiles.begin(), m_recentFiles.end(),
                                       [&](const std::string& other) { return IsSameFile(other, full); }),
                        m_recentFiles.end());
    m_recentFiles.insert(m_recentFiles.begin(), full);
    if (m_recentFiles.size() > m_maxRecentFiles)
        m_recentFiles.resize(m_maxRecentFiles);
}

BOOL CWinApp::CreatePrinterDC(CDC& dc)
{
    // The output file for PDF printing: the application's own choice if set, else a fixed name in
    // the temporary folder, so a later job without a chosen file uses the same path.
    std::string path = static_cast<const char*>(m_strPrintFile);
    if (path.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/brevano-print.pdf";
    }
    // A copy, so a chosen printer's paper applies to this job and the application's page setup
    // stays as it was.
    PrinterPageSetup setup = m_printerSetup;
    // A printer chosen in the dialogs prints on its own paper; a settings block that is no settings record is
    // refused rather than printed on a page it does not describe.
    if (m_hDevMode && !PrinterSetupOfDevMode(m_hDevMode, setup))
        return FALSE;
    // A system printer chosen in the dialogs prints through the print service; the PDF printer into the file.
    const std::string device = m_hDevNames ? PrinterNameOfDevNames(m_hDevNames) : std::string();
    // With no printer chosen the device name is empty and the job goes to the PDF file.
    HDC printer = !device.empty() && !IsPdfPrinterName(device) ? CreateSystemPrinterDC(device.c_str(), setup)
                                                               : CreatePdfPrinterDC(path.c_str(), setup);
    // On success the printer context belongs to the caller's dc; FALSE means none could be made or
    // attached.
    return printer ? dc.Attach(printer) : FALSE;
}
