#pragma once
// Print set-up: the printer, the paper, the orientation and the copies, kept as a settings record (DEVMODE) and a
// names record (DEVNAMES) in movable global blocks, as the program stores and restores them. The platform's
// printer writes PDF files; it is the one printer there is. PrintDlg answers the defaults or lets the user change
// the settings (a responder in tests; headless runs without one cancel at once); on Cancel the blocks stay as
// they were. The framework's CPrintDialog over it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"
#include "platform/gdi/CDC.h"

class CWnd;

// Flags.
constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_COLLATE = 0x00000010;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_NOWARNING = 0x00000080;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNIC = 0x00000200;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_SHOWHELP = 0x00000800;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;
constexpr DWORD PD_DISABLEPRINTTOFILE = 0x00080000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;

// Settings record fields and values.
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_YRESOLUTION = 0x00002000;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_TABLOID = 3;
constexpr short DMPAPER_LEGAL = 5;
constexpr short DMPAPER_A3 = 8;
constexpr short DMPAPER_A4 = 9;
constexpr short DMPAPER_A5 = 11;

struct PRINTDLG {
    DWORD lStructSize { sizeof(PRINTDLG) };
    HWND hwndOwner { nullptr };
    HGLOBAL hDevMode { nullptr };
    HGLOBAL hDevNames { nullptr };
    HDC hDC { nullptr };
    DWORD Flags { 0 };
    WORD nFromPage { 0 };
    WORD nToPage { 0 };
    WORD nMinPage { 0 };
    WORD nMaxPage { 0 };
    WORD nCopies { 1 };
    LPARAM lCustData { 0 };
};

// Runs the print set-up (or the print dialog): TRUE with the blocks made or changed as the user chose; FALSE on
// Cancel and for a settings block that is no settings record, with everything given left as it was. With
// PD_RETURNDEFAULT it makes the default printer's blocks without asking anyone. With PD_RETURNDC or PD_RETURNIC
// a TRUE answer also puts a printer context for the chosen settings in hDC (the caller deletes it; one held
// there before is left to its owner).
BOOL PrintDlg(PRINTDLG* request);

// A printer context for the printer the names record names, with the page its settings record describes (the
// printer's defaults without one); its pages go to PrintOutputPath(). Null for an unknown printer or a damaged
// record. The caller deletes it.
HDC CreatePrinterDCOfRecords(HGLOBAL devNames, HGLOBAL devMode);
// The PDF file printer contexts made here write: $TMPDIR (or /tmp) /brevano-print.pdf.
std::string PrintOutputPath();

// The printers there are, by device name; the first is the default.
std::vector<std::string> PrinterNames();
// The device name a names record holds (empty for a damaged one), and whether a name is the PDF printer's.
std::string PrinterNameOfDevNames(HGLOBAL devNames);
bool IsPdfPrinterName(const std::string& name);
// A settings record and a names record for a printer of that name; null when there is none (or memory runs out).
HGLOBAL MakeDevMode(const char* deviceName);
HGLOBAL MakeDevNames(const char* deviceName);
// The page the settings describe, in the printer's dots (the paper turned for landscape).
BOOL PrinterSetupOfDevMode(HGLOBAL devMode, PrinterPageSetup& setup);

// What a responder is shown and answers.
struct PrintSetupChoice {
    std::string printer;
    short orientation { DMORIENT_PORTRAIT };
    short paperSize { DMPAPER_LETTER };
    short copies { 1 };
    // The print dialog's page range (not the set-up's): every page, or fromPage..toPage within the request's
    // nMinPage..nMaxPage.
    bool pageRange { false };
    WORD fromPage { 0 };
    WORD toPage { 0 };
};
struct PrintSetupRequest {
    HWND owner { nullptr };
    DWORD flags { 0 };
    std::vector<std::string> printers;
    PrintSetupChoice current;
    // The document's pages, for the print dialog's range (a last page below the first: not known).
    WORD minPage { 0 };
    WORD maxPage { 0 };
};
// Test support: the responder answers every print set-up in place of the user (nothing for Cancel). Installs it
// (empty to remove) and answers the one it replaces.
using PrintSetupResponder = std::function<std::optional<PrintSetupChoice>(const PrintSetupRequest&)>;
PrintSetupResponder SetPrintSetupResponder(PrintSetupResponder responder);
// The platform's own set-up dialog (the print dialog, with its page range, unless the request's flags hold
// PD_PRINTSETUP), shown when no responder answers; nothing for Cancel.
std::optional<PrintSetupChoice> RunPrintSetupDialog(const PrintSetupRequest& request);

// The framework's print dialog; the blocks it holds belong to it (freed when it goes).
class CPrintDialog {
public:
    explicit CPrintDialog(BOOL printSetupOnly, DWORD flags = 0, CWnd* parent = nullptr);
    ~CPrintDialog();
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    PRINTDLG m_pd;

    // IDOK or IDCANCEL.
    INT_PTR DoModal();
    // Makes the default printer's blocks in place of the ones held.
    BOOL GetDefaults();
    CString GetDeviceName() const;
    CString GetDriverName() const;
    CString GetPortName() const;
    int GetCopies() const;
    short GetOrientation() const;
    short GetPaperSize() const;
    // The context the dialog made (asked for with PD_RETURNDC), or null.
    HDC GetPrinterDC() const;
    // Makes a printer context for the records held, keeps it in m_pd.hDC and answers it (null on a fault);
    // the caller deletes it.
    HDC CreatePrinterDC();
};
