#pragma once
// A print job of a score's pages, with or without a score window: every page at 100 % whatever the zoom (which
// comes back afterwards), pages larger than the printer's sheet printed tile by tile, each sheet drawn through a
// printer surface at the printer's resolution. The score view hands its printing steps to it; a print from the
// command line runs the whole job without any window.

#include <cstdint>

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"

class CDC;
class CVesDoc;
struct CPrintInfo;

class CScorePrint {
public:
    // One sheet of a print job: the score page (0-based) and where the sheet's tile lies on it (points).
    struct Sheet {
        int page { 0 };
        POINT origin {};
    };

    void SetDocument(CVesDoc* doc) { m_doc = doc; }

    // The job's page range and the printer's page of the document; before the print dialog runs.
    void Prepare(CPrintInfo* info);
    // The job starts: the zoom goes to 100 % and the sheets per page are counted (tiles only on paper).
    void Begin(CPrintInfo* info);
    // The next sheet of a job: the page, its tile's origin; holds the job's page back while tiles of the page
    // are left.
    Sheet NextSheet(CPrintInfo* info);
    // Draws the job's next sheet on the printer.
    void PrintSheet(CDC* dc, CPrintInfo* info);
    // The job ended: the zoom the score had comes back.
    void End();
    int GetPagesPerSheet() const { return m_pagesPerSheet; }

    // The print command without a window: the document printed on the application's printer without asking.
    // FALSE when the printer could not be made or refused the job.
    static BOOL PrintDirect(CVesDoc& doc);
    // The same job on a PDF file of the document printer's page instead of the application's printer: the pages a
    // person gets from the PDF printer. FALSE when the file could not be made or refused the job.
    static BOOL PrintToPdf(CVesDoc& doc, const char* path);

private:
    // Runs the prepared job on a printer context: every sheet between the job's pages.
    BOOL Run(CDC& dc, CPrintInfo& info);

    CVesDoc* m_doc { nullptr };
    int16_t m_pagesPerSheet { 1 };
    int16_t m_sheetCounter { 0 };
};
