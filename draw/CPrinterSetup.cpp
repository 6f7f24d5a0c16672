#include "draw/CPrinterSetup.h"

#include <cstring>
#include <filesystem>

#include "draw/CPaper.h"
#include "foundation/ChunkIo.h"
#include "foundation/RecordIo.h"
#include "platform/commdlg/DevModeRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/commdlg/PrintDialog.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "platform/mem/GlobalMemory.h"

namespace {

const DWORD kPrinterSetupTag = MakeTag("RPNT");

// Paper of the default printer, Letter at 600 dots per inch, with the quarter-inch strip printers leave.
PrinterPageSetup PdfPage()
{
    PrinterPageSetup page;
    page.dpiX = 600;
    page.dpiY = 600;
    page.paperWidth = 5100;
    page.paperHeight = 6600;
    page.offsetX = 150;
    page.offsetY = 150;
    return page;
}

// Where a measuring context of the printer would write; it never starts a document, so nothing is written.
std::string MeasuringPath()
{
    return (std::filesystem::temp_directory_path() / "printer-metrics.pdf").string();
}

} // namespace

CPrinterSetup::CPrinterSetup() : m_page(PdfPage())
{
    m_dialog =
        std::make_unique<CPrintDialog>(TRUE, PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE);
    m_hasPrinter = m_dialog->GetDefaults() != FALSE;
    m_dialog->m_pd.Flags &= ~PD_RETURNDEFAULT;
    // The default printer is there when a context of it can be made.
    CDC printer;
    m_hasPrinter = m_hasPrinter && printer.Attach(CreatePdfPrinterDC(MeasuringPath().c_str(), m_page)) != FALSE;
}

CPrinterSetup::~CPrinterSetup() = default;
CPrinterSetup::CPrinterSetup(CPrinterSetup&& other) noexcept = default;
CPrinterSetup& CPrinterSetup::operator=(CPrinterSetup&& other) noexcept = default;

void CPrinterSetup::SetBytes(std::vector<BYTE> bytes)
{
    FitSizeFields(bytes);
    m_bytes = std::move(bytes);
}

void CPrinterSetup::FitSizeFields(std::vector<BYTE>& bytes)
{
    const size_t held = bytes.size();
    if (held < DeviceModeRecord::kMinSize || held > kMaxSize) {
        return;
    }
    size_t size = LoadU16(bytes.data() + DevModeRecord::kSize);
    if (size < DeviceModeRecord::kMinSize || size > held) {
        size = DeviceModeRecord::kMinSize;
    }
    // At most kMaxSize bytes, so both parts fit their 16-bit fields.
    StoreU16(bytes.data() + DevModeRecord::kSize, static_cast<uint16_t>(size));
    StoreU16(bytes.data() + DevModeRecord::kDriverExtra, static_cast<uint16_t>(held - size));
}

bool CPrinterSetup::TakePageFrom(HGLOBAL devMode)
{
    PrinterPageSetup page;
    if (!PrinterSetupOfDevMode(devMode, page) || page.dpiX <= 0 || page.dpiY <= 0) {
        return false;
    }
    // The settings name paper and resolution; the printer still cannot print a quarter inch along each edge.
    page.offsetX = page.dpiX / 4;
    page.offsetY = page.dpiY / 4;
    m_page = page;
    return true;
}

void CPrinterSetup::ApplyStoredSettings()
{
    if (!m_dialog) {
        return;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, m_bytes.size());
    if (block == nullptr) {
        return;
    }
    std::memcpy(GlobalLock(block), m_bytes.data(), m_bytes.size());
    GlobalUnlock(block);
    // Settings that describe no page are kept for writing back but not given to the dialog.
    if (!TakePageFrom(block)) {
        GlobalFree(block);
        return;
    }
    if (m_dialog->m_pd.hDevMode != nullptr) {
        GlobalFree(m_dialog->m_pd.hDevMode);
    }
    m_dialog->m_pd.hDevMode = block;
}

bool CPrinterSetup::DoSetupDialog()
{
    if (!m_dialog || m_dialog->DoModal() != IDOK) {
        return false;
    }
    HGLOBAL mode = m_dialog->m_pd.hDevMode;
    if (mode == nullptr || !TakePageFrom(mode)) {
        return true;
    }
    // The chosen settings are what the document stores from now on: the record's own size and its extra bytes.
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(mode));
    const size_t block = GlobalSize(mode);
    const size_t length =
        static_cast<size_t>(LoadU16(bytes + DevModeRecord::kSize)) + LoadU16(bytes + DevModeRecord::kDriverExtra);
    m_bytes.assign(bytes, bytes + (length <= block ? length : block));
    GlobalUnlock(mode);
    FitSizeFields(m_bytes);
    return true;
}

void CPrinterSetup::GetPaperMetrics(CPaper& paper) const
{
    // Letter with half-inch margins, in points, unless the printer says otherwise.
    int width = 612;
    int height = 792;
    int left = 36;
    int top = 36;
    int right = 36;
    int bottom = 36;
    CDC printer;
    if (m_hasPrinter && printer.Attach(CreatePdfPrinterDC(MeasuringPath().c_str(), m_page))) {
        const int pw = printer.GetDeviceCaps(PHYSICALWIDTH);
        const int ph = printer.GetDeviceCaps(PHYSICALHEIGHT);
        const int ox = printer.GetDeviceCaps(PHYSICALOFFSETX);
        const int oy = printer.GetDeviceCaps(PHYSICALOFFSETY);
        const int hr = printer.GetDeviceCaps(HORZRES);
        const int vr = printer.GetDeviceCaps(VERTRES);
        const int dx = printer.GetDeviceCaps(LOGPIXELSX);
        const int dy = printer.GetDeviceCaps(LOGPIXELSY);
        if (dx > 0 && dy > 0) {
            width = pw * 72 / dx;
            height = ph * 72 / dy;
            top = oy * 72 / dy;
            left = ox * 72 / dx;
            bottom = (ph - oy - vr) * 72 / dy;
            right = (pw - ox - hr) * 72 / dx;
        }
    }
    paper.SetSize(width * 20, height * 20);
    paper.SetMargins(left * 20, top * 20, right * 20, bottom * 20);
}

int CPrinterSetup::ReadChunk(CFile& file)
{
    const ChunkHead head = ReadChunkHead(file);
    const uint64_t left = BytesLeft(&file);
    // Another tag, settings too short to be a settings record or too long for any, and a length beyond the file
    // are not read into memory: the chunk is passed over (to the end of the file when it claims more than is
    // there) and nothing of it is kept.
    if (head.tag != kPrinterSetupTag || head.length < DeviceModeRecord::kMinSize || head.length > kMaxSize ||
        head.length > left) {
        file.Seek(static_cast<LONGLONG>(head.length > left ? left : head.length), CFile::current);
        return -1;
    }
    std::vector<BYTE> bytes(head.length);
    ReadExact(&file, bytes.data(), head.length);
    // Files written before the fields were kept true to the chunk say other sizes; what is held is what counts.
    FitSizeFields(bytes);
    m_bytes = std::move(bytes);
    char name[DeviceModeRecord::kDeviceNameSize + 1] {};
    std::memcpy(name, m_bytes.data() + DeviceModeRecord::kDeviceName, DeviceModeRecord::kDeviceNameSize);
    if (std::strcmp(name, GetDeviceName()) == 0) {
        ApplyStoredSettings();
        return 0;
    }
    return FindPrinter(name, nullptr) ? 0 : 1;
}

void CPrinterSetup::WriteChunk(CFile& file) const
{
    // Settings the reader would pass over are not written either.
    if (m_bytes.size() < DeviceModeRecord::kMinSize || m_bytes.size() > kMaxSize) {
        return;
    }
    WriteChunkHead(file, kPrinterSetupTag, static_cast<uint32_t>(m_bytes.size()));
    file.Write(m_bytes.data(), static_cast<UINT>(m_bytes.size()));
}

bool CPrinterSetup::FindPrinter(const char* name, std::vector<BYTE>* devNames) const
{
    if (!m_hasPrinter || name == nullptr || std::strcmp(name, kPdfPrinterName) != 0) {
        return false;
    }
    if (devNames != nullptr) {
        const size_t driver = std::strlen(kPdfDriverName);
        const size_t device = std::strlen(kPdfPrinterName);
        const size_t port = std::strlen(kPdfPortName);
        std::vector<BYTE> block(device + driver + port + 11, 0);
        const uint16_t driverAt = 8;
        const auto deviceAt = static_cast<uint16_t>(driver + 9);
        const auto portAt = static_cast<uint16_t>(driver + 10 + device);
        StoreU16(block.data() + 0, driverAt);
        StoreU16(block.data() + 2, deviceAt);
        StoreU16(block.data() + 4, portAt);
        StoreU16(block.data() + 6, 0);
        std::memcpy(block.data() + driverAt, kPdfDriverName, driver);
        std::memcpy(block.data() + deviceAt, kPdfPrinterName, device);
        std::memcpy(block.data() + portAt, kPdfPortName, port);
        *devNames = std::move(block);
    }
    return true;
}
