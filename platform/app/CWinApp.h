#pragma once
// The application object: start-up (InitInstance), the message loop with idle processing as the framework
// runs it (idle passes with a growing count until OnIdle answers FALSE, started again by input), exit, the
// command line with its shell command, document templates, the recent-file list and the profile.

#include <string>
#include <vector>

#include "platform/app/CCmdTarget.h"
#include "platform/core/CString.h"
#include "platform/gdi/CDC.h"
#include "platform/mem/GlobalMemory.h"
#include "platform/win/WinMessages.h"

class CDocTemplate;
class CDocument;
class CPrintDialog;
class CWnd;
struct PRINTDLG;

// Framework command ids.
constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_CLOSE = 57602;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 57604;
constexpr UINT ID_FILE_PAGE_SETUP = 57605;
constexpr UINT ID_FILE_PRINT_SETUP = 57606;
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_FILE_PRINT_DIRECT = 57608;
constexpr UINT ID_FILE_MRU_FILE1 = 57616;
constexpr UINT ID_FILE_MRU_LAST = 57631;
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_WINDOW_NEW = 57648;
constexpr UINT ID_WINDOW_CASCADE = 57650;
constexpr UINT ID_WINDOW_TILE_HORZ = 57651;
constexpr UINT ID_NEXT_PANE = 57680;
constexpr UINT ID_HELP_INDEX = 57666;
constexpr UINT ID_HELP_FINDER = 57667;
constexpr UINT ID_HELP_USING = 57668;
constexpr UINT ID_CONTEXT_HELP = 57669;
constexpr UINT ID_HELP = 57670;
constexpr UINT ID_DEFAULT_HELP = 57671;

// What the command line asks for.
class CCommandLineInfo : public CObject {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing = -1 };

    CCommandLineInfo() = default;
    ~CCommandLineInfo() override = default;

    // One argument: flag is TRUE for "/x" or "-x" (param then holds "x"); last marks the final argument.
    virtual void ParseParam(const char* param, BOOL flag, BOOL last);

    BOOL m_bShowSplash { TRUE };
    BOOL m_bRunEmbedded { FALSE };
    BOOL m_bRunAutomated { FALSE };
    int m_nShellCommand { FileNew };
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;
};

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread() = default;

    virtual BOOL InitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL PumpMessage();
    // Idle work of pass count (0, 1, 2 ... since the last input); TRUE asks for another pass.
    virtual BOOL OnIdle(LONG count);
    virtual BOOL IsIdleMessage(MSG* msg);
    virtual int ExitInstance();
    CWnd* GetMainWnd() const { return m_pMainWnd; }

    CWnd* m_pMainWnd { nullptr };
    // Milliseconds between the idle loop's wake-ups while nothing else happens (caret blink, play follow).
    UINT m_nIdleWakeUp { 100 };

protected:
    MSG m_msgCur {};
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG count) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo) override;

    /// Documents
    void AddDocTemplate(CDocTemplate* docTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& position) const;
    virtual CDocument* OpenDocumentFile(LPCSTR path);
    // Asks to save every changed document; FALSE when the person says no to closing. The program adds what else it
    // keeps changed (libraries).
    virtual BOOL SaveAllModified();
    void CloseAllDocuments(BOOL endSession);
    int GetOpenDocumentCount();

    /// Commands of the application
    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    // The printer set-up dialog over the application's printer; Cancel keeps the printer as it was.
    void OnFilePrintSetup();
    // Help commands: the program has no help file; they say so.
    void OnHelp();
    void OnHelpFinder();
    void OnContextHelp();
    BOOL OnOpenRecentFile(UINT id);
    void OnUpdateRecentFileMenu(CCmdUI* ui);

    /// Command line
    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    // The arguments ParseCommandLine reads (the program's own arguments, without its name).
    std::vector<std::string> m_arguments;

    /// Profile: values under HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>.
    void SetRegistryKey(LPCSTR key);
    void LoadStdProfileSettings(UINT maxRecentFiles = 4);
    void SaveStdProfileSettings();
    UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue);
    BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
    CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = nullptr);
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
    BOOL GetProfileBinary(LPCSTR section, LPCSTR entry, std::vector<BYTE>& data);
    BOOL WriteProfileBinary(LPCSTR section, LPCSTR entry, const BYTE* data, UINT size);

    /// Printing. The default printer writes PDF files; m_strPrintFile names the next job's file (empty:
    /// "brevano-print.pdf" in the temporary folder).
    /// The application's printer is a settings and a names block (null until first needed, then the default
    /// printer's); the application owns the blocks it holds and frees them when they are replaced or it ends.
    virtual BOOL CreatePrinterDC(CDC& dc);
    // Makes the default printer's blocks when there are none and lends the blocks in pd (they stay the
    // application's); FALSE when no printer can be had.
    BOOL GetPrinterDeviceDefaults(PRINTDLG* pd);
    // Makes the given blocks the application's printer; freeOld frees the ones held before.
    void SelectPrinter(HGLOBAL devNames, HGLOBAL devMode, BOOL freeOld = TRUE);
    // Runs a print or print set-up dialog over the application's printer and keeps what the user chose
    // (on Cancel, the printer as it was); the dialog is left holding no blocks. IDOK or IDCANCEL.
    INT_PTR DoPrintDialog(CPrintDialog* dialog);
    CString m_strPrintFile;
    // The printer's page, in its dots, for a printer without a settings block.
    PrinterPageSetup m_printerSetup;
    HGLOBAL m_hDevMode { nullptr };
    HGLOBAL m_hDevNames { nullptr };

    /// Recent files: newest first, at most the number given to LoadStdProfileSettings.
    virtual void AddToRecentFileList(LPCSTR path);
    const std::vector<std::string>& RecentFiles() const { return m_recentFiles; }

    // Names replaceable at run time; the program keeps its own copies.
    CString m_strAppName;
    CString m_strRegistryKey;
    CString m_strProfileName;
    LPCSTR m_pszAppName { nullptr };
    LPCSTR m_pszRegistryKey { nullptr };
    LPCSTR m_pszProfileName { nullptr };
    int m_nCmdShow { 1 };

protected:
    const CCommandMap* GetCommandMap() const override;

private:
    std::vector<CDocTemplate*> m_templates;
    std::vector<std::string> m_recentFiles;
    UINT m_maxRecentFiles { 0 };
    CString m_strLastOpenDir;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// Runs the application object: InitInstance, then Run (or ExitInstance when start-up failed).
int AfxWinMain(CWinApp* app, int argc, char** argv);
