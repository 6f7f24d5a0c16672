#pragma once
// The document's printer: whether a default printer exists (here always: the printer that writes PDF files), the
// page it prints on, the paper metrics read from its device capabilities, and the chosen printer's settings as the
// document stores them (the "RPNT" chunk). Stored settings are kept as the bytes they were read as and written
// back unchanged.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"
#include "platform/gdi/CDC.h"

class CFile;
class CPaper;
class CPrintDialog;

// The stored settings record: the printer's device name first (32 bytes), then its own fields; a record shorter
// than the settings block of 156 bytes is never applied.
namespace DeviceModeRecord {
constexpr int kDeviceName = 0;
constexpr int kDeviceNameSize = 32;
constexpr uint32_t kMinSize = 156;
} // namespace DeviceModeRecord

class CPrinterSetup {
public:
    // Larger stored settings than this are not kept: the chunk is skipped.
    static constexpr uint32_t kMaxSize = 65536;
    // The one printer there always is (the device name its settings record carries).
    static constexpr const char* kPdfPrinterName = "PDF";
    static constexpr const char* kPdfDriverName = "PDF";
    static constexpr const char* kPdfPortName = "FILE:";

    // The print-setup dialog is made and asked for the default printer at once.
    CPrinterSetup();
    ~CPrinterSetup();
    CPrinterSetup(CPrinterSetup&& other) noexcept;
    CPrinterSetup& operator=(CPrinterSetup&& other) noexcept;

    bool HasPrinter() const { return m_hasPrinter; }
    // The device name of the current printer.
    const char* GetDeviceName() const { return kPdfPrinterName; }
    // The page the current printer prints on: Letter at 600 dots per inch with a quarter inch it cannot print.
    const PrinterPageSetup& GetPageSetup() const { return m_page; }

    const std::vector<BYTE>& Bytes() const { return m_bytes; }
    // Keeps settings to store; their size fields are made to say what they hold (FitSizeFields).
    void SetBytes(std::vector<BYTE> bytes);
    // Makes the record's own size and its driver's extra bytes add up to the bytes held, so the "RPNT" chunk
    // holds what its fields say: a record size outside 156..held becomes 156, the driver's bytes the rest.
    // Records shorter than 156 bytes or longer than kMaxSize are left alone (they are never kept nor written).
    static void FitSizeFields(std::vector<BYTE>& bytes);

    // Runs the print-setup dialog; true on OK, with the page and the settings to store taken from the user's
    // choice. False when it is cancelled or there is no dialog; nothing changes then.
    bool DoSetupDialog();
    // The dialog's settings record (null without a dialog); ReadChunk puts stored settings of the current
    // printer into it.
    CPrintDialog* GetDialog() const { return m_dialog.get(); }
    // Fills the paper from the printer's device capabilities (size and unprintable margins), or Letter with
    // half-inch margins without a printer.
    void GetPaperMetrics(CPaper& paper) const;

    // Reads an "RPNT" chunk. Settings of a fitting length are kept as read (for writing back) and answer 0 when
    // they name an installed printer, 1 when they name one that is not installed (the current printer stays). A
    // chunk with another tag, one shorter than a settings record or longer than kMaxSize, or one running past
    // the end of the file is skipped and answers -1; nothing is kept from it.
    int ReadChunk(CFile& file);
    // "RPNT", the length of the kept bytes, the bytes; nothing when the document holds no printer settings.
    void WriteChunk(CFile& file) const;
    // Looks for an installed printer of that device name and builds its names block: offsets of the driver,
    // device and port names (u16 each), a default flag (u16 0), then the three names, each zero-terminated.
    bool FindPrinter(const char* name, std::vector<BYTE>* devNames) const;

private:
    // Takes the page from a settings record, keeping the unprintable strip of the printer; false when the record
    // describes no page.
    bool TakePageFrom(HGLOBAL devMode);
    // Stored settings of the current printer become the dialog's and give the page.
    void ApplyStoredSettings();

    std::unique_ptr<CPrintDialog> m_dialog;
    bool m_hasPrinter { false };
    PrinterPageSetup m_page;
    std::vector<BYTE> m_bytes;
};
