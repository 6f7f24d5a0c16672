#include "app/CScorePrint.h"

#include <algorithm>
#include <string>

#include "draw/CArtist.h"
#include "draw/CFontMap.h"
#include "draw/CPrArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawSettings.h"
#include "foundation/CValueScope.h"
#include "platform/app/CPrintInfo.h"
#include "platform/app/CWinApp.h"
#include "platform/gdi/CDC.h"
#include "platform/kernel/RunPhase.h"
#include "score/CBar.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ScoreHeader.h"
#include "score/ScorePages.h"

void CScorePrint::Prepare(CPrintInfo* info)
{
    m_sheetCounter = 0;
    m_pagesPerSheet = 1;
    CScore* score = m_doc != nullptr ? m_doc->GetScore() : nullptr;
    info->SetMaxPage(static_cast<UINT>(std::max<int>(score != nullptr ? score->GetPageCount() : 1, 1)));
    if (CWinApp* app = AfxGetApp(); app != nullptr && m_doc != nullptr)
        app->m_printerSetup = m_doc->GetPrinterSetup().GetPageSetup();
}

void CScorePrint::Begin(CPrintInfo* info)
{
    if (m_doc == nullptr)
        return;
    m_doc->SetPrintZoom(m_doc->GetZoom());
    if (m_doc->GetZoom() != 100)
        m_doc->SetZoom(100, FALSE);
    m_sheetCounter = 0;
    int across = 1;
    int down = 1;
    m_doc->GetPrintTiles(across, down);
    CScore* score = m_doc->GetScore();
    if (score->Header()[ScoreHeader::kUseTiles] != 0 && !info->m_bPreview) {
        m_pagesPerSheet = static_cast<int16_t>(across * down);
        info->SetMaxPage(static_cast<UINT>(std::max<int>(score->GetPageCount(), 1)));
    } else {
        m_pagesPerSheet = 1;
    }
}

CScorePrint::Sheet CScorePrint::NextSheet(CPrintInfo* info)
{
    Sheet sheet;
    int across = 1;
    int down = 1;
    m_doc->GetPrintTiles(across, down);
    const SIZE printable = m_doc->GetPrinterSetup().GetPageSetup().PrintablePoints();
    // The job's page is the score page; the counter names the tile of it this sheet shows.
    sheet.page = static_cast<int>(info->m_nCurPage) - 1;
    sheet.origin = POINT { (m_sheetCounter % across) * printable.cx, (m_sheetCounter / across) * printable.cy };
    if (++m_sheetCounter >= m_pagesPerSheet)
        m_sheetCounter = 0;
    else
        --info->m_nCurPage;
    return sheet;
}

void CScorePrint::PrintSheet(CDC* dc, CPrintInfo* info)
{
    if (m_doc == nullptr || dc == nullptr)
        return;
    const Sheet sheet = NextSheet(info);
    {
        CPrArtist artist;
        CContextScope context;
        CValueScope<CArtist*> current(Current().artist, &artist);
        // The page prints through its own score's map, whichever score is active when the job runs.
        CFontMap* const activeMap = CFontMap::GetCurrent();
        CFontMap::SetCurrent(m_doc->GetFontMap());
        CDrawDCScope scope(dc);
        RECT rect {};
        CScore* score = m_doc->GetScore();
        if (sheet.page >= 0 && sheet.page < score->GetPageCount())
            score->GetPage(sheet.page)->GetPageRect(rect);
        // A page larger than the sheet (made taller to hold a system) printed without tiles is printed smaller, so
        // that all of it is on the sheet: at full size its lower staves would be cut off.
        int dpiX = dc->GetDeviceCaps(LOGPIXELSX);
        int dpiY = dc->GetDeviceCaps(LOGPIXELSY);
        POINT centre {};
        if (m_pagesPerSheet <= 1) {
            // The page's corner is drawn at the paper's: the whole paper is the room it has.
            const SIZE sheetSize = m_doc->GetPrinterSetup().GetPageSetup().PaperPoints();
            const long long pageW = std::max<long long>(rect.right - rect.left, 1);
            const long long pageH = std::max<long long>(rect.bottom - rect.top, 1);
            if (pageW > sheetSize.cx || pageH > sheetSize.cy) {
                // The smaller of the two ratios, as a fraction over the page's own side.
                const bool byWidth = sheetSize.cx * pageH < sheetSize.cy * pageW;
                const long long num = byWidth ? sheetSize.cx : sheetSize.cy;
                const long long den = byWidth ? pageW : pageH;
                dpiX = std::max(static_cast<int>(dpiX * num / den), 1);
                dpiY = std::max(static_cast<int>(dpiY * num / den), 1);
                // Centred along the side with room to spare (page points: the sheet's side at the page's scale).
                if (byWidth)
                    centre.y = static_cast<int>((sheetSize.cy * den / num - pageH) / 2);
                else
                    centre.x = static_cast<int>((sheetSize.cx * den / num - pageW) / 2);
            }
        }
        artist.SetResolution(dpiX, dpiY);
        // Device (0, 0) is the corner of the printable area, that far into the paper; the tile moves it on.
        artist.SetOrigin(artist.PointsX(dc->GetDeviceCaps(PHYSICALOFFSETX)) + sheet.origin.x - centre.x,
                         artist.PointsY(dc->GetDeviceCaps(PHYSICALOFFSETY)) + sheet.origin.y - centre.y);
        DrawScorePage(*m_doc, sheet.page, rect);
        artist.SetResolution(72, 72);
        CFontMap::SetCurrent(activeMap);
    }
    GetDrawFlags().printing = false;
}

void CScorePrint::End()
{
    if (m_doc != nullptr && m_doc->GetPrintZoom() != 100)
        m_doc->SetZoom(m_doc->GetPrintZoom(), TRUE);
}

BOOL CScorePrint::PrintDirect(CVesDoc& doc)
{
    // The steps of the framework's direct print job, with this job's own in the places the view takes.
    RunPhase drawing("drawing");
    CScorePrint job;
    job.SetDocument(&doc);
    CPrintInfo info;
    info.m_bDirect = TRUE;
    job.Prepare(&info);
    CWinApp* app = AfxGetApp();
    if (app == nullptr || !app->GetPrinterDeviceDefaults(nullptr))
        return FALSE;
    CDC dc;
    if (!app->CreatePrinterDC(dc))
        return FALSE;
    return job.Run(dc, info);
}

BOOL CScorePrint::PrintToPdf(CVesDoc& doc, const char* path)
{
    if (path == nullptr)
        return FALSE;
    CScorePrint job;
    job.SetDocument(&doc);
    CPrintInfo info;
    info.m_bDirect = TRUE;
    job.Prepare(&info);
    CDC dc;
    if (!dc.Attach(CreatePdfPrinterDC(path, doc.GetPrinterSetup().GetPageSetup())))
        return FALSE;
    const BOOL printed = job.Run(dc, info);
    dc.DeleteDC();
    return printed;
}

BOOL CScorePrint::Run(CDC& dc, CPrintInfo& info)
{
    if (m_doc == nullptr)
        return FALSE;
    const std::string title = static_cast<const char*>(m_doc->GetTitle());
    if (dc.StartDoc(title.c_str()) <= 0)
        return FALSE;
    Begin(&info);
    // The pages print one after another without a return to the event loop, so the score stays as it is through
    // the job: the measures' look-back for endings carries on from page to page.
    CBar::EndingLookup endings(m_doc->GetScore());
    const UINT last = info.GetToPage();
    for (info.m_nCurPage = info.GetFromPage(); info.m_nCurPage <= last && info.m_bContinuePrinting; ++info.m_nCurPage) {
        GetDrawFlags().printing = true;
        dc.StartPage();
        info.m_rectDraw = CRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        PrintSheet(&dc, &info);
        dc.EndPage();
    }
    GetDrawFlags().printPreview = false;
    GetDrawFlags().printing = false;
    End();
    dc.EndDoc();
    return TRUE;
}
