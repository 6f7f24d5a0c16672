#include "score/ScorePages.h"

#include "draw/CArtist.h"
#include "draw/CPrArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawSettings.h"
#include "foundation/CValueScope.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageFile.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"

namespace {

// Makes an artist the current one and its context the drawing context for the scope's life; the current
// context comes back afterwards, as the view does around a paint or a printed page. The members end in reverse:
// the context is popped while the artist is still current, then the current context comes back.
class DrawingScope {
public:
    DrawingScope(CArtist& artist, CDC& dc) : m_artist(Current().artist, &artist), m_dc(&dc) {}

private:
    CContextScope m_context;
    CValueScope<CArtist*> m_artist;
    CDrawDCScope m_dc;
};

} // namespace

void LayOutForZoom(CVesDoc& doc, int zoom)
{
    doc.SetZoom(static_cast<int16_t>(zoom));
    doc.RecalcPageRects();
    CScore* score = doc.GetScore();
    CContextScope context;
    CurrentContext& c = Current();
    c.doc = &doc;
    c.score = score;
    for (int l = 0; l < score->GetLineCount(); ++l) {
        CStaffArray* staves = score->GetLine(l)->GetStaffArray();
        for (int s = 0; staves != nullptr && s < staves->GetCount(); ++s) {
            staves->GetStaff(s)->ScaleToZoom(doc.GetZoom());
        }
    }
    doc.LayoutAllPages(FALSE);
}

void DrawScorePage(CVesDoc& doc, int page, const RECT& area)
{
    CScore* score = doc.GetScore();
    CArtist* artist = Current().artist;
    if (artist == nullptr || page < 0 || page >= score->GetPageCount()) {
        return;
    }
    artist->SetZoom(doc.GetZoom());
    CPage* p = score->GetPage(page);
    p->SetContext();
    p->SetCurrentRect();
    Current().pageRect = area;
    p->Draw();
}

bool SavePageImage(CVesDoc& doc, int page, const char* path)
{
    CScore* score = doc.GetScore();
    if (path == nullptr || page < 0 || page >= score->GetPageCount()) {
        return false;
    }
    RECT rect;
    score->GetPage(page)->GetPageRect(rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) {
        return false;
    }
    HBITMAP bitmap = CreateImageBitmap(width, height);
    if (bitmap == nullptr) {
        return false;
    }
    {
        CDC dc;
        if (!dc.Attach(CreateImageDC(bitmap))) {
            DeleteObject(bitmap);
            return false;
        }
        CArtist artist;
        DrawingScope scope(artist, dc);
        artist.SetOrigin(rect.left, rect.top);
        DrawScorePage(doc, page, rect);
    }
    const bool saved = SaveBitmapAsPng(bitmap, path);
    DeleteObject(bitmap);
    return saved;
}

int PrintScorePages(CVesDoc& doc, CDC& printer, const char* title)
{
    const int zoom = doc.GetZoom();
    DrawFlags& flags = GetDrawFlags();
    // Printed pages are drawn in points: at 100 % a pixel of the layout is a point.
    LayOutForZoom(doc, 100);
    const bool started = printer.StartDoc(title != nullptr ? title : "") > 0;
    int printed = started ? 0 : -1;
    CScore* score = doc.GetScore();
    for (int p = 0; printed >= 0 && p < score->GetPageCount(); ++p) {
        if (printer.StartPage() <= 0) {
            printed = -1;
            break;
        }
        {
            CPrArtist artist;
            artist.SetResolution(printer.GetDeviceCaps(LOGPIXELSX), printer.GetDeviceCaps(LOGPIXELSY));
            DrawingScope scope(artist, printer);
            // Whatever a page changes in the drawing flags ends with the page.
            CValueScope pageFlags(flags);
            flags.printing = true;
            // Device (0, 0) is the corner of the printable area, which lies that far into the paper.
            artist.SetOrigin(artist.PointsX(printer.GetDeviceCaps(PHYSICALOFFSETX)),
                             artist.PointsY(printer.GetDeviceCaps(PHYSICALOFFSETY)));
            RECT rect;
            score->GetPage(p)->GetPageRect(rect);
            DrawScorePage(doc, p, rect);
        }
        if (printer.EndPage() <= 0) {
            printed = -1;
            break;
        }
        ++printed;
    }
    if (printed >= 0) {
        printer.EndDoc();
    } else if (started) {
        printer.AbortDoc();
    }
    LayOutForZoom(doc, zoom);
    return printed;
}

int PrintScoreToPdf(CVesDoc& doc, const char* path)
{
    if (path == nullptr) {
        return -1;
    }
    CDC printer;
    if (!printer.Attach(CreatePdfPrinterDC(path, doc.GetPrinterSetup().GetPageSetup()))) {
        return -1;
    }
    const int printed = PrintScorePages(doc, printer, "Score");
    printer.DeleteDC();
    return printed;
}
