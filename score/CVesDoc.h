#pragma once
// A score document: the score with its insertion cursor, the title-page, header and footer text blocks, the
// engraving settings, the allotment table, the music-font map, the printer settings and page geometry, and the
// native document file they are saved in. A document whose file is refused stays exactly as it was.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "InstrMgr/AllotTable.h"
#include "app/CEngraverSettings.h"
#include "draw/CPaper.h"
#include "draw/CPrinterSetup.h"
#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"
#include "score/CScoreCursor.h"
#include "score/CTitleBlock.h"
#include "score/DocHeaderRecord.h"

class CFile;
class CFontMap;
class CScore;

class CVesDoc {
public:
    // An empty document: an empty score, the default title blocks, engraving settings from the preferences, a copy
    // of the current allotment table, no font map, zoom and page scale 100.
    CVesDoc();
    ~CVesDoc();
    CVesDoc(const CVesDoc&) = delete;
    CVesDoc& operator=(const CVesDoc&) = delete;

    CScore* GetScore() const { return m_score.get(); }
    CScoreCursor& GetCursor() { return m_cursor; }
    const CScoreCursor& GetCursor() const { return m_cursor; }
    CTitleBlock& GetTitleBlock(int i) { return m_titles[static_cast<size_t>(i)]; }
    BYTE* GetHeader() { return m_header; }
    CEngraverSettings& GetEngraving() { return m_engraving; }
    const CEngraverSettings& GetEngraving() const { return m_engraving; }
    // The document's allotment table (64 bytes), null when it has none.
    BYTE* GetAllotTable() const { return m_allot ? m_allot->data() : nullptr; }
    void SetHasAllotTable(bool has);
    CFontMap* GetFontMap() const { return m_fontMap.get(); }
    // Gives the document a font map (a blank one when it had none); the map.
    CFontMap* MakeFontMap();
    CPrinterSetup& GetPrinterSetup() { return m_printer; }
    CPaper& GetPaper() { return m_paper; }

    /// View and page geometry
    int16_t GetZoom() const { return m_zoom; }
    void SetZoom(int16_t percent) { m_zoom = percent > 0 ? percent : 100; }
    int16_t GetViewOption() const { return m_viewOption; }
    void SetViewOption(int16_t value) { m_viewOption = value; }
    int16_t GetPageScale() const;
    // The page rectangle and its printable area in pixels at the zoom (every page stands at the same place).
    void GetPageGeometry(RECT& page, RECT& area) const;
    // Gives every page of the score the page geometry.
    void RecalcPageRects();
    // Distances (twips) and the two page settings new pages take.
    int16_t GetStaffDistance() const;
    int16_t GetSystemDistance() const;
    int16_t GetGroupDistance() const;
    int16_t GetPageSetting(int i) const;

    /// The native file
    // Reads a document file. Raises CFileException (end of file) for a file shorter than one chunk head, and
    // CUserException with error 101 (not a document file, a damaged one) or 103 (written by a newer version);
    // memory running out raises CMemoryException. On any failure the document is left as it was. Answers 0.
    WORD ReadNative(CFile& file);
    // Writes the document file; answers the error code (0). The zoom goes to 100 % while writing and comes back
    // on every path.
    WORD WriteNative(CFile& file);
    // Opens a file into the document; a refused file is reported to the user and answers FALSE.
    BOOL OnOpenDocument(const char* path);
    // Saves the document into a temporary file beside `path`, then puts it in place of the old file; a failed save
    // is reported, leaves the old file as it was and answers FALSE.
    BOOL OnSaveDocument(const char* path);

private:
    // Maps the font map's and the text blocks' font numbers through the score's font table (writing: the table is
    // rebuilt first). Font numbers stay as stored until the program's font table is there to map them.
    void ResolveFonts(bool writing);
    void ReportReadError(WORD code) const;

    BYTE m_header[DocHeaderRecord::kSize] {};
    std::unique_ptr<CScore> m_score;
    CScoreCursor m_cursor;
    std::array<CTitleBlock, TitleBlockRecord::kBlockCount> m_titles;
    CEngraverSettings m_engraving;
    std::unique_ptr<std::array<BYTE, kAllotTableSize>> m_allot;
    std::unique_ptr<CFontMap> m_fontMap;
    CPrinterSetup m_printer;
    CPaper m_paper;
    int16_t m_zoom { 100 };
    int16_t m_viewOption { 0 };
};
