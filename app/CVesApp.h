#pragma once
// The application: one running copy per settings folder (a later start hands its command line to the first), the
// program-wide defaults and shared services made at start-up, the main frame, the first score, the active score
// followed at every idle pass, the application-wide commands (options, libraries, bars, tool windows, palettes)
// and a clean exit on every path.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/CShellPart.h"
#include "platform/app/CWinApp.h"

class CArtist;
class CDesktop;
class CSharedInstanceData;
class CVesDoc;

// The program-wide hold-timing flag of the Options menu (not kept in the preferences).
int16_t& HoldTimingFlag();

class CVesApp : public CWinApp {
public:
    // Files a library file can start with.
    enum class LibraryCheck { kLoaded, kRefused, kNoLoader, kNotALibrary };

    CVesApp();
    ~CVesApp() override;

    BOOL InitInstance() override;
    BOOL OnIdle(LONG count) override;
    int ExitInstance() override;
    // Closing the program asks about every changed score, then about every library changed and not saved (OK with
    // "Auto&Save Changed Libraries" off) as about a score: Yes saves it to the user's folder, Cancel keeps the
    // program open, as does a save that fails (saying why).
    BOOL SaveAllModified() override;
    // A floating tool window (the Lyrics window, a palette) keeps the keys it uses, but the program's shortcuts held
    // with Ctrl and Shift, which no field there types, go to the main frame's table first.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Whether a key message comes from a top-level window other than the main frame and is one of those shortcuts.
    bool IsShortcutFromToolWindow(const MSG& msg) const;

    /// Scores
    CVesDoc* GetActiveDoc();
    void SetActiveDoc(CVesDoc* doc);
    // Gives the parts, bars and transport the active window's score when it is not theirs yet.
    void FollowActiveDoc();
    void AddDocument(CDocument* doc);
    void RemoveDocument(CDocument* doc);
    int GetDocumentCount() const { return static_cast<int>(m_documents.size()); }

    /// Commands
    void DoCommand(UINT id);
    BOOL HandleToolKey(UINT character);
    // Opens (or, with a print flag, prints) what a later start of the program named.
    void OnSecondStart(const std::vector<std::string>& args);
    // Reads a library file's first four bytes and hands it to the library of that magic.
    LibraryCheck LoadLibraryFile(const char* path);

    // Every open score laid out again and its panes repainted (what it draws changed outside it).
    void RelayoutOpenScores();

    /// Start-up
    // The single-instance key of a settings folder: copies using other folders never meet.
    static std::string InstanceKey(const std::string& settingsFolder);
    bool IsStartingUp() const { return m_startingUp; }
    // The start-up steps taken, in order.
    const std::vector<std::string>& GetStartupSteps() const { return m_steps; }
    CShellParts& GetParts() { return m_parts; }
    CDesktop* GetDesktop() const { return m_desktop; }
    // The PDF file a print wrote last (empty when none).
    const std::string& GetLastPrintFile() const { return m_lastPrintFile; }
    // The file a score's PDF goes to: beside the score, with ".pdf" for its extension.
    static std::string PdfPathFor(const std::string& scorePath, const std::string& title);
    // Whether a command line (the arguments after the program's name) starts the program only to print: such a
    // start makes no window, so the window system need not be reached.
    static bool IsPrintStart(const std::vector<std::string>& args);

    BOOL CreatePrinterDC(CDC& dc) override;

protected:
    const CCommandMap* GetCommandMap() const override;

private:
    BOOL InitDefaults();
    BOOL CreateMainFrame();
    BOOL OpenDevicesAndWindows();
    BOOL OpenDefaultFile();
    BOOL RunShellCommand(CCommandLineInfo& info);
    BOOL CreateToolBars();
    static void ParseArguments(const std::vector<std::string>& args, CCommandLineInfo& info);
    // Prints the score at path to its PDF without asking and says where on standard output.
    BOOL PrintFromCommandLine(const char* path);
    // A start that only prints: the libraries a score reads and the names of the MIDI ports, no window, no device.
    BOOL StartForPrinting();
    // Opens the score at path as the active score without a window; null when it cannot be opened.
    CVesDoc* OpenWithoutWindow(const char* path);
    void CleanUp();
    void Step(const char* name) { m_steps.emplace_back(name); }

    void OnFileOpen();
    void OnLoadLibrary();
    void OnAppCommand(UINT id);
    void OnUpdateFileCommands(CCmdUI* ui);
    void OnUpdateOptions(CCmdUI* ui);
    void OnUpdateWindows(CCmdUI* ui);
    void OnUpdateNeedsDocument(CCmdUI* ui);
    void OnUpdateRecord(CCmdUI* ui);
    // The expression palette's buttons (2400-2499).
    void OnUpdateExprPalette(CCmdUI* ui);
    void OnAppAbout();
    // After the preferences changed: every score laid out again and its panes repainted.
    void RelayoutAllScores();
    void ToggleBar(UINT id);

    uint32_t m_serial { 0 };
    struct OpenDocument {
        uint32_t serial;
        CDocument* doc;
    };
    std::vector<OpenDocument> m_documents;
    CDocument* m_activeDoc { nullptr };
    bool m_startingUp { false };
    bool m_defaultsMade { false };
    bool m_cleanedUp { false };
    bool m_commandLinePrint { false };
    // The file named on the command line for printing.
    std::string m_commandLineSource;
    bool m_smokeShotTaken { false };
    // The print failed, or a later start could not hand its command line over: the program ends with 1.
    bool m_runFailed { false };
    bool m_printedInPart { false }; // the file printed from the command line was read only in part
    // Started only to print: no window is made and no message box waits for a person.
    bool m_printOnly { false };
    std::unique_ptr<CSharedInstanceData> m_instance;
    bool m_counted { false };
    std::unique_ptr<CArtist> m_artist;
    CArtist* m_previousArtist { nullptr };
    CDesktop* m_desktop { nullptr };
    CShellParts m_parts;
    std::vector<std::string> m_steps;
    std::string m_lastPrintFile;
};

// The running application, or null.
CVesApp* GetVesApp();
