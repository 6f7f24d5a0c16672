// The document's native file: its header, title blocks, allotment table, engraving settings, font map, printer
// settings and paper, read and written around the score's own chunks (score/CScoreChunks.cpp). It needs nothing of
// the document's code above the model but the score window's place, which the document answers through
// GetFramePlacement.
#include "score/CVesDoc.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "draw/CFontArray.h"
#include "draw/CFontMap.h"
#include "draw/CurrentContext.h"
#include "draw/FontRefs.h"
#include "foundation/AppCursor.h"
#include "foundation/ChunkIo.h"
#include "foundation/ErrorCode.h"
#include "foundation/RecordIo.h"
#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "platform/core/MulDiv.h"
#include "platform/file/CFile.h"
#include "platform/mem/GlobalMemory.h"
#include "score/CScore.h"
#include "score/ContextScope.h"
#include "score/PageRecord.h"
#include "score/ViewScale.h"

namespace {

const DWORD kHeaderTag = MakeTag("VEP1");
const DWORD kOldContainerTag = MakeTag("VEDC");
const DWORD kTitleTag = MakeTag("TITL");
const DWORD kAllotTag = MakeTag("ALOT");
const DWORD kEngravingTag = MakeTag("ENGR");
const DWORD kFontMapTag = MakeTag("FMAP");
const DWORD kPrinterTag = MakeTag("RPNT");
const DWORD kPaperTag = MakeTag("PAPR");

// The paper chunk: width, height, left, top, right and bottom margin, i32 twips each.
constexpr uint32_t kPaperSize = 24;

constexpr int32_t kScaledMargin = 720;

// The eight blocks: kind and alignment.
constexpr int16_t kTitleBlocks[TitleBlockRecord::kBlockCount][2] = {
    { 0, 1 }, { 1, 0 }, { 2, 2 }, { 3, 1 }, { 4, 0 }, { 4, 2 }, { 5, 1 }, { 5, 2 },
};

void SetDefaultHeader(BYTE* header)
{
    std::memset(header, 0, DocHeaderRecord::kSize);
    StoreI16(header + DocHeaderRecord::kWriterVersion, DocHeaderRecord::kThisVersion);
    StoreI16(header + DocHeaderRecord::kReaderVersion, DocHeaderRecord::kThisReaderVersion);
    StoreI16(header + DocHeaderRecord::kZoom, 100);
    StoreI16(header + DocHeaderRecord::kPageScale, 100);
}

// Puts the zoom back on every path out of a save.
class ZoomRestorer {
public:
    ZoomRestorer(CVesDoc& doc, int16_t zoom) : m_doc(doc), m_zoom(zoom) {}
    ~ZoomRestorer() { m_doc.SetZoom(m_zoom); }
    ZoomRestorer(const ZoomRestorer&) = delete;
    ZoomRestorer& operator=(const ZoomRestorer&) = delete;

private:
    CVesDoc& m_doc;
    int16_t m_zoom;
};

// The paper a document takes from its printer: the printer's page with margins of 720 twips, brought back from a
// page scale other than 100 %.
CPaper PrinterPaper(const CPrinterSetup& printer, int16_t scale)
{
    CPaper metrics;
    printer.GetPaperMetrics(metrics);
    if (scale <= 0) {
        scale = 100;
    }
    CPaper paper;
    paper.SetSize(MulDiv(metrics.GetWidthTwips(), 100, scale), MulDiv(metrics.GetHeightTwips(), 100, scale));
    const int32_t margin = MulDiv(kScaledMargin, 100, scale);
    paper.SetMargins(margin, margin, margin, margin);
    return paper;
}

// A paper a page record can hold at the zoom, with margins that leave a printable area.
bool IsKeepablePaper(const CPaper& paper, int zoom)
{
    const RECT& m = paper.GetMargins();
    const int64_t width = paper.GetWidthTwips();
    const int64_t height = paper.GetHeightTwips();
    return width > 0 && height > 0 && m.left >= 0 && m.top >= 0 && m.right >= 0 && m.bottom >= 0 &&
           int64_t { m.left } + m.right < width && int64_t { m.top } + m.bottom < height &&
           TwipsToPixelsAt(paper.GetWidthTwips(), zoom) <= PageRecord::kMaxPixels &&
           TwipsToPixelsAt(paper.GetHeightTwips(), zoom) <= PageRecord::kMaxPixels;
}

void ReadPaperChunk(CFile& file, CPaper& paper, int zoom)
{
    const ChunkHead head = ReadChunkHead(file);
    if (head.length < kPaperSize) {
        ThrowUserError(kErrNotReadable);
    }
    BYTE b[kPaperSize];
    ReadExact(&file, b, kPaperSize);
    SkipBytes(&file, head.length - kPaperSize);
    paper.SetSize(LoadI32(b), LoadI32(b + 4));
    RECT m { LoadI32(b + 8), LoadI32(b + 12), LoadI32(b + 16), LoadI32(b + 20) };
    // Margins that meet or pass each other (the page dialog once let them) leave no room: they are drawn back to
    // leave some, so the score still opens.
    const auto leaveRoom = [](LONG& a, LONG& b, int32_t side) {
        if (a >= 0 && b >= 0 && side > 0 && int64_t { a } + b >= side) {
            a = std::min<LONG>(a, (side - 1) / 2);
            b = std::min<LONG>(b, (side - 1) / 2);
        }
    };
    leaveRoom(m.left, m.right, paper.GetWidthTwips());
    leaveRoom(m.top, m.bottom, paper.GetHeightTwips());
    paper.SetMargins(m.left, m.top, m.right, m.bottom);
    if (!IsKeepablePaper(paper, zoom)) {
        ThrowUserError(kErrNotReadable);
    }
}

void WritePaperChunk(CFile& file, const CPaper& paper)
{
    BYTE b[kPaperSize];
    const RECT& m = paper.GetMargins();
    StoreI32(b, paper.GetWidthTwips());
    StoreI32(b + 4, paper.GetHeightTwips());
    StoreI32(b + 8, m.left);
    StoreI32(b + 12, m.top);
    StoreI32(b + 16, m.right);
    StoreI32(b + 20, m.bottom);
    WriteChunkHead(file, kPaperTag, kPaperSize);
    file.Write(b, kPaperSize);
}

} // namespace

void CVesDoc::SetFileDefaults()
{
    SetDefaultHeader(m_header);
    for (size_t i = 0; i < m_titles.size(); ++i) {
        m_titles[i].SetDefaults(kTitleBlocks[i][0], kTitleBlocks[i][1]);
    }
}

void CVesDoc::SetHasAllotTable(bool has)
{
    if (!has) {
        m_allot.reset();
    } else if (!m_allot) {
        m_allot = std::make_unique<std::array<BYTE, kAllotTableSize>>();
        InitAllotTable(m_allot->data());
    }
}

void CVesDoc::InitPageGeometry(BOOL pages)
{
    m_paper = PrinterPaper(m_printer, GetPageScale());
    if (pages) {
        RecalcPageRects();
    }
}

void CVesDoc::ResolveFonts(bool writing)
{
    // Without the program's font table there is nothing to map numbers to: they stay as stored, and so does the
    // score's table of the faces they stand for.
    if (!HasFontTranslation()) {
        return;
    }
    CFontArray* table = m_score->GetFontArray();
    if (writing) {
        table->RemoveAll();
    }
    for (CTitleBlock& block : m_titles) {
        for (int slot = 0; slot < block.GetSlotCount(); ++slot) {
            ResolveFontField(table, block.Font(slot));
        }
    }
    if (m_fontMap) {
        BYTE* map = m_fontMap->Bytes();
        ResolveFontField(table, map + CFontMap::kFontNumber);
        for (int code = 0; code < CFontMap::kEntryCount; ++code) {
            ResolveFontField(table, map + CFontMap::kEntries + CFontMap::kEntrySize * code + CFontMap::kEntryFont);
        }
    }
    m_score->ResolveFonts();
}

void CVesDoc::KeepWindowPlacement()
{
    BOOL maximized = FALSE;
    RECT rect {};
    if (!GetFramePlacement(maximized, rect)) {
        return;
    }
    BYTE* placement = m_header + DocHeaderRecord::kPlacement;
    std::memset(placement, 0, DocHeaderRecord::kPlacementSize);
    StoreRect(m_header + DocHeaderRecord::kNormalRect, rect);
    StoreU16(m_header + DocHeaderRecord::kPlacementFlags, DocHeaderRecord::kPlacementSaved);
    StoreI16(m_header + DocHeaderRecord::kMaximized, maximized ? 1 : 0);
}

void CVesDoc::TakeWindowPlacement()
{
    RECT rect {};
    LoadRect(m_header + DocHeaderRecord::kNormalRect, rect);
    const bool saved = (LoadU16(m_header + DocHeaderRecord::kPlacementFlags) & DocHeaderRecord::kPlacementSaved) != 0;
    // A place that is no rectangle, or one no screen has, leaves the window where a new one goes.
    constexpr LONG kFar = 1 << 16;
    if (!saved || rect.right <= rect.left || rect.bottom <= rect.top || rect.left < -kFar || rect.top < -kFar ||
        rect.right > kFar || rect.bottom > kFar) {
        m_windowRect = RECT {};
        m_windowMaximized = false;
        return;
    }
    m_windowRect = rect;
    m_windowMaximized = LoadI16(m_header + DocHeaderRecord::kMaximized) != 0;
}

WORD CVesDoc::ReadNative(CFile& file)
{
    CBusyCursorScope busy;
    SetErrorCode(kErrNone);
    ChunkHead head;
    if (!TryReadChunkHead(file, head)) {
        AfxThrowFileException(CFileException::endOfFile, -1, file.GetFilePath().c_str());
    }
    if (head.tag == kOldContainerTag || head.tag != kHeaderTag) {
        ThrowUserError(kErrNotReadable);
    }
    // Everything is read into new parts first and taken over only once the whole file is in.
    BYTE header[DocHeaderRecord::kSize];
    SetDefaultHeader(header);
    const uint32_t known = head.length < DocHeaderRecord::kSize ? head.length : DocHeaderRecord::kSize;
    ReadExact(&file, header, known);
    SkipBytes(&file, head.length - known);
    if (LoadI16(header + DocHeaderRecord::kReaderVersion) > DocHeaderRecord::kThisVersion) {
        ThrowUserError(kErrNewerVersion);
    }

    // The shared context is put back when a read is abandoned, so it never names a score that is gone.
    CContextScope context;
    auto score = std::make_unique<CScore>(this);
    score->ReadChunks(file);
    UpdateBusyCursor();

    std::array<CTitleBlock, TitleBlockRecord::kBlockCount> titles;
    for (size_t i = 0; i < titles.size(); ++i) {
        titles[i].SetDefaults(kTitleBlocks[i][0], kTitleBlocks[i][1]);
    }
    CEngraverSettings engraving;
    std::array<BYTE, kAllotTableSize> allot {};
    InitAllotTable(allot.data());
    std::unique_ptr<CFontMap> fontMap;
    CPrinterSetup printer;
    bool printerApplied = false;
    // The view percentage is the one the page rectangles are kept at; one outside the view's range is damage.
    int16_t zoom = LoadI16(header + DocHeaderRecord::kZoom);
    if (zoom < kMinZoom || zoom > kMaxZoom) {
        zoom = 100;
    }
    CPaper paper;
    bool paperRead = false;

    ChunkHead chunk;
    while (TryReadChunkHead(file, chunk)) {
        file.Seek(-ChunkHead::kSize, CFile::current);
        if (chunk.tag == kEngravingTag) {
            ReadChunkHead(file);
            const uint32_t take = chunk.length < EngravingRecord::kSize ? chunk.length : EngravingRecord::kSize;
            ReadExact(&file, engraving.Bytes(), take);
            SkipBytes(&file, chunk.length - take);
        } else if (chunk.tag == kPrinterTag) {
            // Only settings that were applied give the page; skipped or foreign ones leave it to the page scale.
            printerApplied = printer.ReadChunk(file) == 0;
        } else if (chunk.tag == kAllotTag) {
            ReadAllotChunk(allot.data(), file);
        } else if (chunk.tag == kFontMapTag) {
            auto map = std::make_unique<CFontMap>();
            map->Read(file);
            fontMap = std::move(map);
        } else if (chunk.tag == kPaperTag) {
            ReadPaperChunk(file, paper, zoom);
            paperRead = true;
        } else if (chunk.tag == kTitleTag) {
            ReadChunkHead(file);
            uint32_t available = chunk.length;
            for (CTitleBlock& block : titles) {
                block.Read(file, available);
            }
            SkipBytes(&file, available);
        } else {
            SkipBytes(&file, ChunkHead::kSize);
            // An unknown chunk cut short is the end of what can be read: what came before it stands.
            if (chunk.length > BytesLeft(&file)) {
                file.SeekToEnd();
                break;
            }
            SkipBytes(&file, chunk.length);
        }
        UpdateBusyCursor();
    }

    // The paper kept with the score is the document's; a file without one takes the printer's page, scaled by
    // the page scale unless stored printer settings were applied.
    const int16_t scale = LoadI16(header + DocHeaderRecord::kPageScale);
    const bool rescale = !paperRead && !printerApplied && scale != 100 && scale > 0;
    if (!paperRead) {
        paper = PrinterPaper(printer, rescale ? scale : 100);
        // A page scaled beyond what a page record holds could be shown but never saved and opened again.
        if (!IsKeepablePaper(paper, zoom)) {
            ThrowUserError(kErrNotReadable);
        }
    }
    StoreI16(header + DocHeaderRecord::kWriterVersion, DocHeaderRecord::kThisVersion);
    StoreI16(header + DocHeaderRecord::kReaderVersion, DocHeaderRecord::kThisReaderVersion);

    // The whole file is in: the document takes the new parts. No task of the old score may run on or be undone
    // into the new one, and the document is as unmodified as after a fresh open. The tasks go before the score
    // they saved copies of.
    m_currentTask = nullptr;
    m_history.Clear();
    std::memcpy(m_header, header, sizeof header);
    m_score = std::move(score);
    m_titles = titles;
    std::memcpy(m_engraving.Bytes(), engraving.Bytes(), EngravingRecord::kSize);
    SetHasAllotTable(true);
    std::memcpy(m_allot->data(), allot.data(), kAllotTableSize);
    // The read score is the current one, so is its map (and a replaced map is never drawn through again).
    m_fontMap = std::move(fontMap);
    CFontMap::SetCurrent(m_fontMap.get());
    m_printer = std::move(printer);
    m_paper = paper;
    m_cursor = CScoreCursor {};
    // Nothing of the new score is selected yet.
    m_selection->Reset();
    SetZoom(zoom);
    // The view-options word the file was saved with is the document's again.
    m_viewOption = LoadI16(header + DocHeaderRecord::kViewOption);
    TakeWindowPlacement();
    ClearDocumentContext();
    CurrentContext& c = Current();
    c.doc = this;
    c.score = m_score.get();
    context.Keep();
    if (rescale) {
        RecalcPageRects();
    }
    ResolveFonts(false);
    if (!m_readingCopy) {
        m_score->FinishRead(m_readingPath.empty() ? nullptr : m_readingPath.c_str());
    }
    SetModified(false);
    return kErrNone;
}

WORD CVesDoc::WriteNative(CFile& file)
{
    CBusyCursorScope busy;
    ResolveFonts(true);
    StoreI16(m_header + DocHeaderRecord::kViewOption, m_viewOption);
    const int16_t zoom = m_zoom;
    ZoomRestorer restore(*this, zoom);
    // The zoom of the moment is what the file keeps, whatever an earlier file said.
    StoreI16(m_header + DocHeaderRecord::kZoom, zoom);
    if (zoom != 100) {
        SetZoom(100);
    }
    KeepWindowPlacement();
    SetErrorCode(kErrNone);
    WriteChunks(file, true);
    return GetErrorCode();
}

void CVesDoc::WriteChunks(CFile& file, bool prepareScore)
{
    WriteChunkHead(file, kHeaderTag, DocHeaderRecord::kSize);
    file.Write(m_header, DocHeaderRecord::kSize);
    if (prepareScore) {
        m_score->WriteChunks(file);
    } else {
        m_score->WriteContent(file);
    }
    uint32_t titleSize = 0;
    for (const CTitleBlock& block : m_titles) {
        titleSize += block.GetStoredSize();
    }
    WriteChunkHead(file, kTitleTag, titleSize);
    for (const CTitleBlock& block : m_titles) {
        block.Write(file);
    }
    if (m_allot) {
        WriteAllotChunk(m_allot->data(), file);
    }
    WriteChunkHead(file, kEngravingTag, EngravingRecord::kSize);
    file.Write(m_engraving.Bytes(), EngravingRecord::kSize);
    if (m_fontMap) {
        m_fontMap->Write(file);
    }
    m_printer.WriteChunk(file);
    WritePaperChunk(file, m_paper);
}

bool CVesDoc::ContentBytes(std::vector<BYTE>* bytes)
{
    bytes->clear();
    if (!m_score) {
        return false;
    }
    // A look, not an edit: a test's injected memory failure is meant for the edit around it.
    HoldAllocFailure(true);
    try {
        // The bytes are compared with those of a save, and a save first rebuilds the score's font table from the
        // faces in use: a table left by an earlier write (an extracted part) would still list the face of an item
        // undone since, and the score given back by Undo would count as changed.
        ResolveFonts(true);
        CMemFile file;
        WriteChunks(file, false);
        *bytes = std::move(file.Data());
    } catch (...) {
        // Memory ran out (or a record could not be written): no answer, so the edit counts as a change.
        HoldAllocFailure(false);
        bytes->clear();
        return false;
    }
    HoldAllocFailure(false);
    return true;
}
