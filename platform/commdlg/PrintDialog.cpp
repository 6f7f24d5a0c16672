/*
 * Answers print requests through a responder or a built-in dialog, and keeps the outcome in two
 * global memory blocks: a settings record and a block of printer names. PrintDlg reads the
 * settings into a PrintSetupChoice, gets an answer, checks it and only then writes it back. Page
 * geometry and printer contexts are worked out from the same blocks, so a caller can keep them and
 * make a context later. CPrintDialog wraps a request and frees its two blocks when it goes.
 */
#include "platform/commdlg/PrintDialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/app/CWnd.h"
#include "platform/commdlg/DevModeRecord.h"
#include "platform/commdlg/GuiHost.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/Ansi.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/mem/GlobalMemory.h"
#include "platform/win/MessageQueue.h"

namespace {

// The platform's printer writes PDF files.
constexpr const char* kPdfPrinter = "PDF";
constexpr const char* kPdfDriver = "PDF";
constexpr const char* kPdfPort = "FILE:";
// Stands in for a resolution the record lacks or gives as zero or less, and is written into new
// records.
constexpr int kDefaultDpi = 600;

// Sizes are for the upright sheet; landscape swaps the two sides only when the page is measured.
struct Paper {
    short code;
    const char* name;
    int width;  // tenths of a millimetre
    int length; // tenths of a millimetre
};
// Feeds both the dialog's paper list and the check in Acceptable, so a row added here is offered
// and accepted at once.
constexpr Paper kPapers[] = {
    { DMPAPER_LETTER, "Letter", 2159, 2794 },   { DMPAPER_LEGAL, "Legal", 2159, 3556 },
    { DMPAPER_TABLOID, "Tabloid", 2794, 4318 }, { DMPAPER_A3, "A3", 2970, 4200 },
    { DMPAPER_A4, "A4", 2100, 2970 },           { DMPAPER_A5, "A5", 1480, 2100 },
};

// Null for a code outside the table: Acceptable then refuses the answer, WriteChoice leaves the
// stored dimensions alone, and PrinterSetupOfDevMode turns to the record's own width and length.
const Paper* FindPaper(short code)
{
    for (const Paper& p : kPapers)
        if (p.code == code)
            return &p;
    return nullptr;
}

std::mutex g_printDialogResponderLock;
PrintSetupResponder g_printDialogResponder;

// A locked view of a block, given back when it goes.
class Locked {
public:
    explicit Locked(HGLOBAL block) : m_block(block), m_bytes(static_cast<BYTE*>(GlobalLock(block))) {}
    // A failed lock left m_bytes null, so there is nothing to unlock and the lock count stays
    // balanced.
    ~Locked()
    {
        if (m_bytes)
            GlobalUnlock(m_block);
    }
    // A copy would unlock the block a second time for a single lock.
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    BYTE* Bytes() const { return m_bytes; }
    size_t Size() const { return m_bytes ? GlobalSize(m_block) : 0; }

private:
    HGLOBAL m_block;
    BYTE* m_bytes;
};

// The settings a block holds; false for a block that is no settings record.
bool ReadChoice(HGLOBAL devMode, PrintSetupChoice& out)
{
    using namespace DevModeRecord;
    Locked view(devMode);
    const BYTE* b = view.Bytes();
    if (!b || view.Size() < kMinimumSize)
        return false;
    const size_t size = LoadU16(b + kSize), extra = LoadU16(b + kDriverExtra);
    // The record states its own length and that of the driver's data behind it, and both must fit:
    // 200 + 100 bytes claimed in a 256-byte block are refused. A larger block is fine.
    if (size < kMinimumSize || size + extra > view.Size())
        return false;
    // The name must end inside its fixed field, since its length is taken from the position of the
    // zero.
    const void* end = std::memchr(b + kDeviceName, 0, kDeviceNameSize);
    if (!end)
        return false;
    // All checks are passed by here, so a refused record leaves out unchanged.
    out.printer.assign(reinterpret_cast<const char*>(b + kDeviceName),
                       static_cast<const BYTE*>(end) - (b + kDeviceName));
    // A value counts only when its bit is set: a stored 5 copies with DM_COPIES clear is read as
    // 1.
    const DWORD fields = LoadU32(b + kFields);
    out.orientation = (fields & DM_ORIENTATION) ? LoadI16(b + kOrientation) : DMORIENT_PORTRAIT;
    out.paperSize = (fields & DM_PAPERSIZE) ? LoadI16(b + kPaperSize) : DMPAPER_LETTER;
    out.copies = (fields & DM_COPIES) ? LoadI16(b + kCopies) : 1;
    return true;
}

// Writes the chosen settings into the record; its other bytes stay as they are.
void WriteChoice(HGLOBAL devMode, const PrintSetupChoice& c)
{
    using namespace DevModeRecord;
    Locked view(devMode);
    BYTE* b = view.Bytes();
    if (!b || view.Size() < kMinimumSize)
        return;
    // Clearing the whole field removes the tail of a longer old name. As the copy stops one byte
    // short of the field, the name also keeps its ending zero.
    std::memset(b + kDeviceName, 0, kDeviceNameSize);
    std::memcpy(b + kDeviceName, c.printer.c_str(), std::min(c.printer.size(), kDeviceNameSize - 1));
    // Bits already set are kept, so the resolution in the record stays in force, while the three
    // values written here become visible to ReadChoice.
    StoreU32(b + kFields, LoadU32(b + kFields) | DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES);
    StoreI16(b + kOrientation, c.orientation);
    StoreI16(b + kPaperSize, c.paperSize);
    if (const Paper* p = FindPaper(c.paperSize)) {
        StoreI16(b + kPaperWidth, static_cast<int16_t>(p->width));
        StoreI16(b + kPaperLength, static_cast<int16_t>(p->length));
    }
    StoreI16(b + kCopies, c.copies);
}

// Reads the string whose byte offset is stored in the given header field. A missing block, an
// offset past its end and a string with no zero before the end all give an empty name.
std::string NameAt(HGLOBAL devNames, size_t offsetField)
{
    Locked view(devNames);
    const BYTE* b = view.Bytes();
    if (!b || view.Size() < DevNamesRecord::kHeaderSize)
        return std::string();
    const size_t at = LoadU16(b + offsetField);
    if (at >= view.Size())
        return std::string();
    // The search covers only what is left of the block: a string at byte 20 of a 30-byte block
    // must end within 10 bytes.
    const void* end = std::memchr(b + at, 0, view.Size() - at);
    return end ? std::string(reinterpret_cast<const char*>(b + at), static_cast<const BYTE*>(end) - (b + at))
               : std::string();
}

// The platform's own set-up dialog, shown where a user can see it.
const char kSetupTemplate[] = R"(
dialog 0 "Print Setup" 0 0 220 142
    style popup caption sysmenu modalframe center
    label       -1   7   9  40  8 "&Printer:"
    combo     1000  50   7 163 60 "" dropdownlist
    groupbox    -1   7  26  90 44 "Orientation"
    autoradio 1001  14  38  76 10 "P&ortrait" group tabstop
    autoradio 1002  14  52  76 10 "&Landscape"
    label       -1 105  28  60  8 "Paper &size:"
    combo     1003 105  38 108 80 "" dropdownlist
    label       -1 105  58  40  8 "&Copies:"
    edit      1004 150  56  30 12 "" number
    groupbox  1009   7  74 206 42 "Print range"
    autoradio 1005  14  86  50 10 "&All pages" group tabstop
    autoradio 1006  14 100  36 10 "Pa&ges"
    edit      1007  52  99  30 12 "" number
    label     1010  86 101  12  8 "to"
    edit      1008 100  99  30 12 "" number
    defbutton    1 110 122  50 14 "OK" group
    button       2 163 122  50 14 "Cancel"
end
)";

// Edits its own copy of the current settings. Read m_choice only after DoModal gave IDOK, because
// a refused OK may already have changed part of it. The control numbers used here must match those
// in kSetupTemplate.
class CPrintSetupDlg : public CDialog {
public:
    explicit CPrintSetupDlg(const PrintSetupRequest& request) : m_choice(request.current), m_request(request) {}
    PrintSetupChoice m_choice;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        for (const std::string& name : m_request.printers)
            SendDlgItemMessage(1000, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        SendDlgItemMessage(1000, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(m_choice.printer.c_str()));
        CheckRadioButton(1001, 1002, m_choice.orientation == DMORIENT_LANDSCAPE ? 1002 : 1001);
        for (const Paper& p : kPapers) {
            // The answer is the new entry's index, and the paper code is attached to that entry.
            // OnOK reads the code back from there, so it does not depend on the order of the list.
            const LRESULT at = SendDlgItemMessage(1003, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.name));
            SendDlgItemMessage(1003, CB_SETITEMDATA, static_cast<WPARAM>(at), p.code);
            if (p.code == m_choice.paperSize)
                SendDlgItemMessage(1003, CB_SETCURSEL, static_cast<WPARAM>(at));
        }
        SetDlgItemInt(1004, static_cast<UINT>(m_choice.copies), FALSE);
        if (SetupOnly()) {
            // The range controls are numbered 1005 to 1010 without a gap, group box and label
            // included, so one loop hides them all.
            for (int id = 1005; id <= 1010; ++id)
                if (CWnd* item = GetDlgItem(id))
                    item->ShowWindow(SW_HIDE);
        } else {
            SetWindowText("Print");
            CheckRadioButton(1005, 1006, m_choice.pageRange ? 1006 : 1005);
            // While all pages are chosen, the boxes show the document's limits as a starting
            // point.
            SetDlgItemInt(1007, m_choice.pageRange ? m_choice.fromPage : m_request.minPage, FALSE);
            SetDlgItemInt(1008, m_choice.pageRange ? m_choice.toPage : m_request.maxPage, FALSE);
        }
        return TRUE;
    }

    // Collects the controls into m_choice and closes the dialog only when copies and page range
    // are valid; an early return leaves it open for the user to correct the entry.
    void OnOK() override
    {
        char name[64] = {};
        GetDlgItemText(1000, name, sizeof name);
        m_choice.printer = name;
        m_choice.orientation = IsDlgButtonChecked(1002) == BST_CHECKED ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        const LRESULT paper = SendDlgItemMessage(1003, CB_GETCURSEL);
        // A negative index means no paper is selected, and the earlier code is kept.
        if (paper >= 0)
            m_choice.paperSize =
                static_cast<short>(SendDlgItemMessage(1003, CB_GETITEMDATA, static_cast<WPARAM>(paper)));
        BOOL ok = FALSE;
        const UINT copies = GetDlgItemInt(1004, &ok, FALSE);
        // Acceptable applies the same limits to every answer; 9999 also fits the short that holds
        // it.
        if (!ok || copies < 1 || copies > 9999) {
            MessageBox(m_hWnd, "Enter a number of copies between 1 and 9999.", nullptr, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        m_choice.copies = static_cast<short>(copies);
        if (!SetupOnly() && !ReadRange())
            return;
        CDialog::OnOK();
    }

private:
    bool SetupOnly() const { return (m_request.flags & PD_PRINTSETUP) != 0; }

    // The pages asked for, within the document's; a wrong range is said and the dialog stays open.
    bool ReadRange()
    {
        // Choosing all pages leaves fromPage and toPage as they were.
        m_choice.pageRange = IsDlgButtonChecked(1006) == BST_CHECKED;
        if (!m_choice.pageRange)
            return true;
        BOOL fromOk = FALSE;
        BOOL toOk = FALSE;
        const UINT from = GetDlgItemInt(1007, &fromOk, FALSE);
        const UINT to = GetDlgItemInt(1008, &toOk, FALSE);
        // A maximum below the minimum means no upper limit: minPage 1 with maxPage 0 allows 1 to
        // 65535. As last never exceeds 0xFFFF, the casts to WORD below lose nothing.
        const UINT last = m_request.maxPage >= m_request.minPage ? m_request.maxPage : 0xFFFF;
        if (!fromOk || !toOk || from < m_request.minPage || to > last || from > to) {
            const std::string text = "Enter pages from " + std::to_string(m_request.minPage) + " to " +
                                     std::to_string(last) + ", the first not after the last.";
            MessageBox(m_hWnd, text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        m_choice.fromPage = static_cast<WORD>(from);
        m_choice.toPage = static_cast<WORD>(to);
        return true;
    }

    PrintSetupRequest m_request;
};

} // namespace

// Gives nothing both on Cancel and when the template cannot be parsed. The parsed templates are
// declared before the dialog and so outlive it.
std::optional<PrintSetupChoice> RunPrintSetupDialog(const PrintSetupRequest& request)
{
    std::vector<DialogTemplate> parsed;
    std::string error;
    if (!ParseDialogTemplates(kSetupTemplate, parsed, error) || parsed.empty())
        return std::nullopt;
    CPrintSetupDlg dialog(request);
    dialog.InitModalIndirect(parsed.front(), CWnd::FromHandle(request.owner));
    if (dialog.DoModal() != IDOK)
        return std::nullopt;
    return dialog.m_choice;
}

namespace {

// Applied to responder and dialog answers alike. The page range is not covered here; PrintDlg
// compares it with the request's own limits.
bool Acceptable(const PrintSetupChoice& c)
{
    const std::vector<std::string> printers = PrinterNames();
    return std::find(printers.begin(), printers.end(), c.printer) != printers.end() &&
           (c.orientation == DMORIENT_PORTRAIT || c.orientation == DMORIENT_LANDSCAPE) && FindPaper(c.paperSize) &&
           c.copies >= 1 && c.copies <= 9999;
}

} // namespace

std::string PrinterNameOfDevNames(HGLOBAL devNames)
{
    return devNames ? NameAt(devNames, DevNamesRecord::kDeviceOffset) : std::string();
}

// The match is exact, case included: "pdf" is not the built-in printer.
bool IsPdfPrinterName(const std::string& name)
{
    return name == kPdfPrinter;
}

namespace {

// The PDF printer is always there: the system's printers are asked for only when another name is given.
bool IsKnownPrinter(const char* name)
{
    if (!name)
        return false;
    if (IsPdfPrinterName(name))
        return true;
    const std::vector<std::string> printers = PrinterNames();
    return std::find(printers.begin(), printers.end(), name) != printers.end();
}

} // namespace

std::vector<std::string> PrinterNames()
{
    // The PDF printer first, the default; then the system's printers.
    std::vector<std::string> names { kPdfPrinter };
    for (std::string& name : SystemPrinterNames())
        if (name != kPdfPrinter)
            names.push_back(std::move(name));
    return names;
}

// Builds a new settings record at 600 dpi; null for an unknown printer or when no memory is given.
// The caller owns the block and must free it with GlobalFree.
HGLOBAL MakeDevMode(const char* deviceName)
{
    using namespace DevModeRecord;
    if (!IsKnownPrinter(deviceName))
        return nullptr;
    // GHND gives zeroed memory, so fields not stored below read as zero.
    HGLOBAL block = GlobalAlloc(GHND, kMinimumSize);
    if (!block)
        return nullptr;
    {
        Locked view(block);
        BYTE* b = view.Bytes();
        StoreU16(b + kSpecVersion, 0x0401);
        StoreU16(b + kDriverVersion, 0x0100);
        StoreU16(b + kSize, static_cast<uint16_t>(kMinimumSize));
        StoreU16(b + kDriverExtra, 0);
        // This store replaces the whole field word, so it must come before WriteChoice, which adds
        // its own bits to it.
        StoreU32(b + kFields, DM_PRINTQUALITY | DM_YRESOLUTION);
        StoreI16(b + kScale, 100);
        StoreI16(b + kPrintQuality, kDefaultDpi);
        StoreI16(b + kYResolution, kDefaultDpi);
    }
    PrintSetupChoice c;
    c.printer = deviceName;
    WriteChoice(block, c);
    return block;
}

// Packs a header and three zero-ended strings into one block the caller must free. For "PDF" and a
// header of H bytes, the driver starts at H, the device at H + 4 and the port at H + 8, H + 14
// bytes in all.
HGLOBAL MakeDevNames(const char* deviceName)
{
    using namespace DevNamesRecord;
    if (!IsKnownPrinter(deviceName))
        return nullptr;
    const std::string driver = kPdfDriver, device = deviceName, port = kPdfPort;
    const size_t driverAt = kHeaderSize, deviceAt = driverAt + driver.size() + 1, portAt = deviceAt + device.size() + 1;
    HGLOBAL block = GlobalAlloc(GHND, portAt + port.size() + 1);
    if (!block)
        return nullptr;
    Locked view(block);
    BYTE* b = view.Bytes();
    StoreU16(b + kDriverOffset, static_cast<uint16_t>(driverAt));
    StoreU16(b + kDeviceOffset, static_cast<uint16_t>(deviceAt));
    StoreU16(b + kOutputOffset, static_cast<uint16_t>(portAt));
    StoreU16(b + kDefault, IsPdfPrinterName(device) ? 1 : 0);
    // The ending zeros are not copied; the zeroed block already has them, and the offsets leave
    // one byte for each.
    std::memcpy(b + driverAt, driver.c_str(), driver.size());
    std::memcpy(b + deviceAt, device.c_str(), device.size());
    std::memcpy(b + portAt, port.c_str(), port.size());
    return block;
}

// Works out the page in pixels from a settings record. setup is written only at the end, so FALSE
// leaves it as it was.
BOOL PrinterSetupOfDevMode(HGLOBAL devMode, PrinterPageSetup& setup)
{
    using namespace DevModeRecord;
    PrintSetupChoice c;
    if (!ReadChoice(devMode, c))
        return FALSE;
    Locked view(devMode);
    const BYTE* b = view.Bytes();
    const DWORD fields = LoadU32(b + kFields);
    const int quality = (fields & DM_PRINTQUALITY) ? LoadI16(b + kPrintQuality) : 0;
    const int yres = (fields & DM_YRESOLUTION) ? LoadI16(b + kYResolution) : 0;
    const int dpiX = quality > 0 ? quality : kDefaultDpi;
    // Without a vertical resolution the horizontal one serves for both: a quality of 300 alone
    // gives 300 by 300.
    const int dpiY = yres > 0 ? yres : dpiX;
    int width = 2159, length = 2794;
    // The table wins over the record's own dimensions. Those count only for an unknown code with
    // both bits set and both values positive; otherwise Letter stays.
    if (const Paper* p = FindPaper(c.paperSize)) {
        width = p->width;
        length = p->length;
    } else if ((fields & DM_PAPERWIDTH) && (fields & DM_PAPERLENGTH) && LoadI16(b + kPaperWidth) > 0 &&
               LoadI16(b + kPaperLength) > 0) {
        width = LoadI16(b + kPaperWidth);
        length = LoadI16(b + kPaperLength);
    }
    // The sides are swapped before scaling, so each is multiplied by the resolution of the axis it
    // ends up on.
    if (c.orientation == DMORIENT_LANDSCAPE)
        std::swap(width, length);
    setup.dpiX = dpiX;
    setup.dpiY = dpiY;
    // An inch is 254 tenths of a millimetre: Letter at 600 dpi gives 2159 * 600 / 254 = 5100 by
    // 6600 pixels. Fractions are dropped, so the 2100 of A4 gives 4960.
    setup.paperWidth = static_cast<int>(static_cast<long long>(width) * dpiX / 254);
    setup.paperHeight = static_cast<int>(static_cast<long long>(length) * dpiY / 254);
    setup.offsetX = 0;
    setup.offsetY = 0;
    return TRUE;
}

PrintSetupResponder SetPrintSetupResponder(PrintSetupResponder responder)
{
    std::lock_guard<std::mutex> lock(g_printDialogResponderLock);
    std::swap(g_printDialogResponder, responder);
    return responder;
}

std::string PrintOutputPath()
{
    // An empty TMPDIR is treated like one that is not set.
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/brevano-print.pdf";
}

HDC CreatePrinterDCOfRecords(HGLOBAL devNames, HGLOBAL devMode)
{
    // Only a missing names block means the PDF printer. A block without a readable name gives an
    // empty one, which must pass the printer check like any other.
    const std::string device = devNames ? NameAt(devNames, DevNamesRecord::kDeviceOffset) : std::string(kPdfPrinter);
    if (!IsKnownPrinter(device.c_str()))
        return nullptr;
    PrinterPageSetup setup;
    if (devMode && !PrinterSetupOfDevMode(devMode, setup))
        return nullptr;
    if (!devMode) {
        // A temporary record supplies the defaults, so both cases use the same geometry code. It
        // is freed before the result is tested, so the early return does not leak it.
        HGLOBAL defaults = MakeDevMode(device.c_str());
        const BOOL made = defaults && PrinterSetupOfDevMode(defaults, setup);
        GlobalFree(defaults);
        if (!made)
            return nullptr;
    }
    if (device != kPdfPrinter)
        return CreateSystemPrinterDC(device.c_str(), setup);
    return CreatePdfPrinterDC(PrintOutputPath().c_str(), setup);
}

namespace {

// A TRUE answer asked to return a context gets one; without it the answer becomes FALSE, the records kept.
BOOL ReturnContext(PRINTDLG* request)
{
    // Either flag leads to the same kind of context; with neither, hDC is not touched.
    if (!(request->Flags & (PD_RETURNDC | PD_RETURNIC)))
        return TRUE;
    request->hDC = CreatePrinterDCOfRecords(request->hDevNames, request->hDevMode);
    return request->hDC != nullptr;
}

} // namespace

// Refusals come before the first change to the request, except that a context that cannot be made
// turns the answer to FALSE at the very end. The blocks may be replaced and the old ones freed, so
// callers must take the handles from the request again afterwards.
BOOL PrintDlg(PRINTDLG* request)
{
    if (!request)
        return FALSE;
    if (request->Flags & PD_RETURNDEFAULT) {
        // Blocks already in the request would be overwritten and lost, so defaults go only into an
        // empty one.
        if (request->hDevMode || request->hDevNames)
            return FALSE;
        // The default is the PDF printer, the first of the list.
        HGLOBAL mode = MakeDevMode(kPdfPrinter);
        HGLOBAL names = MakeDevNames(kPdfPrinter);
        if (!mode || !names) {
            GlobalFree(mode);
            GlobalFree(names);
            return FALSE;
        }
        request->hDevMode = mode;
        request->hDevNames = names;
        return ReturnContext(request);
    }
    PrintSetupRequest asked;
    asked.owner = request->hwndOwner;
    asked.flags = request->Flags;
    asked.printers = PrinterNames();
    // The list is never empty, as PrinterNames starts with the PDF printer. ReadChoice replaces
    // this name when there is a record.
    asked.current.printer = asked.printers.front();
    if (request->hDevMode && !ReadChoice(request->hDevMode, asked.current))
        return FALSE; // a damaged settings record: refused, and kept as it was
    asked.current.pageRange = (request->Flags & PD_PAGENUMS) != 0;
    asked.current.fromPage = request->nFromPage;
    asked.current.toPage = request->nToPage;
    asked.minPage = request->nMinPage;
    asked.maxPage = request->nMaxPage;
    PrintSetupResponder responder;
    {
        std::lock_guard<std::mutex> lock(g_printDialogResponderLock);
        responder = g_printDialogResponder;
    }
    std::optional<PrintSetupChoice> answer;
    if (responder)
        answer = responder(asked);
    else if (CanShowDialogs())
        answer = RunPrintSetupDialog(asked);
    // With neither a responder nor a visible display the answer is still empty, which counts as
    // Cancel.
    if (!answer || !Acceptable(*answer))
        return FALSE;
    const bool setupOnly = (request->Flags & PD_PRINTSETUP) != 0;
    // A page range outside the document's pages, or turned round, is refused like any other wrong value.
    if (!setupOnly && answer->pageRange &&
        (answer->fromPage > answer->toPage || answer->fromPage < request->nMinPage ||
         (request->nMaxPage >= request->nMinPage && answer->toPage > request->nMaxPage)))
        return FALSE;
    // The same printer keeps its record (and the bytes this program does not read); another gets new ones.
    const bool samePrinter = request->hDevMode && answer->printer == asked.current.printer;
    HGLOBAL mode = samePrinter ? request->hDevMode : MakeDevMode(answer->printer.c_str());
    // Both handles may now be the caller's own or new blocks; comparing them with the request
    // tells which. The same printer without a names block gets a new one.
    HGLOBAL names = (samePrinter && request->hDevNames) ? request->hDevNames : MakeDevNames(answer->printer.c_str());
    if (!mode || !names) {
        // Only a block made here is freed; the caller's stay valid after FALSE.
        if (mode != request->hDevMode)
            GlobalFree(mode);
        if (names != request->hDevNames)
            GlobalFree(names);
        return FALSE;
    }
    // This may change the caller's own record in place, so it must follow the last check that can
    // refuse the answer.
    WriteChoice(mode, *answer);
    if (mode != request->hDevMode) {
        GlobalFree(request->hDevMode);
        request->hDevMode = mode;
    }
    if (names != request->hDevNames) {
        GlobalFree(request->hDevNames);
        request->hDevNames = names;
    }
    request->nCopies = static_cast<WORD>(answer->copies);
    if (!setupOnly) {
        // PD_PAGENUMS is both question and answer: it is cleared when all pages are chosen, and
        // the page numbers then stay as they were.
        request->Flags = answer->pageRange ? (request->Flags | PD_PAGENUMS) : (request->Flags & ~PD_PAGENUMS);
        if (answer->pageRange) {
            request->nFromPage = answer->fromPage;
            request->nToPage = answer->toPage;
        }
    }
    return ReturnContext(request);
}

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent)
{
    m_pd.Flags = flags | (printSetupOnly ? PD_PRINTSETUP : 0);
    m_pd.hwndOwner = parent ? parent->m_hWnd : nullptr;
}

// Handles taken from m_pd are no longer valid after this. The context in hDC is left to the
// caller.
CPrintDialog::~CPrintDialog()
{
    GlobalFree(m_pd.hDevMode);
    GlobalFree(m_pd.hDevNames);
}

INT_PTR CPrintDialog::DoModal()
{
    // Every FALSE becomes IDCANCEL, including a context that could not be made after the records
    // were updated.
    return PrintDlg(&m_pd) ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults()
{
    // A separate request is needed because PD_RETURNDEFAULT refuses one that already holds blocks.
    // The old blocks are freed only once the new ones exist.
    PRINTDLG defaults;
    defaults.Flags = PD_RETURNDEFAULT;
    if (!PrintDlg(&defaults))
        return FALSE;
    GlobalFree(m_pd.hDevMode);
    GlobalFree(m_pd.hDevNames);
    m_pd.hDevMode = defaults.hDevMode;
    m_pd.hDevNames = defaults.hDevNames;
    return TRUE;
}

CString CPrintDialog::GetDeviceName() const
{
    return CString(NameAt(m_pd.hDevNames, DevNamesRecord::kDeviceOffset).c_str());
}

CString CPrintDialog::GetDriverName() const
{
    return CString(NameAt(m_pd.hDevNames, DevNamesRecord::kDriverOffset).c_str());
}

CString CPrintDialog::GetPortName() const
{
    return CString(NameAt(m_pd.hDevNames, DevNamesRecord::kOutputOffset).c_str());
}

int CPrintDialog::GetCopies() const
{
    PrintSetupChoice c;
    // A readable record wins over nCopies, even when it lacks DM_COPIES and so counts as 1.
    return ReadChoice(m_pd.hDevMode, c) ? c.copies : m_pd.nCopies;
}

short CPrintDialog::GetOrientation() const
{
    PrintSetupChoice c;
    return ReadChoice(m_pd.hDevMode, c) ? c.orientation : DMORIENT_PORTRAIT;
}

short CPrintDialog::GetPaperSize() const
{
    PrintSetupChoice c;
    return ReadChoice(m_pd.hDevMode, c) ? c.paperSize : DMPAPER_LETTER;
}

HDC CPrintDialog::GetPrinterDC() const
{
    return m_pd.hDC;
}

// Needs no dialog first: a missing block stands for the PDF printer or its default settings. The
// result replaces hDC even when it is null.
HDC CPrintDialog::CreatePrinterDC()
{
    m_pd.hDC = CreatePrinterDCOfRecords(m_pd.hDevNames, m_pd.hDevMode);
    return m_pd.hDC;
}
