// The score document as the program opens it. A refused file must leave the open document as it was; a file that
// opens is shown as the score window shows it (laid out, its first pages drawn), and must then save, open again
// and save again to the same bytes.
#include <algorithm>
#include <cstdlib>

#include "draw/AppFontTable.h"
#include "draw/CArtist.h"
#include "draw/DrawContext.h"
#include "draw/DrawSettings.h"
#include "draw/ScorePages.h"
#include "platform/app/PlatformInfo.h"
#include "platform/file/CFile.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/CurrentContext.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// The window system (headless) and the program's fonts, as at start.
void StartDrawing()
{
    static const bool started = [] {
        static int argc = 1;
        static char name[] = "fuzz_document";
        static char* argv[] = { name, nullptr };
        if (!StartPlatformGui(argc, argv)) {
            fuzz::Fail("the window system did not start");
        }
        CreateAppFontTable();
        CollectAppFonts();
        InitDrawDefaults();
        return true;
    }();
    (void)started;
}

// Lays the score out at the document's zoom and draws its first pages onto an image, as the score window does.
void Show(CVesDoc& doc)
{
    StartDrawing();
    LayOutForZoom(doc, doc.GetZoom());
    CScore* score = doc.GetScore();
    for (int p = 0; p < std::min<int>(score->GetPageCount(), 2); ++p) {
        RECT page;
        score->GetPage(p)->GetPageRect(page);
        // A window's worth of the page is enough to draw every system that meets it.
        HBITMAP bitmap = CreateImageBitmap(320, 240);
        CDC dc;
        dc.Attach(CreateImageDC(bitmap));
        {
            CArtist artist;
            const CurrentContext saved = Current();
            Current().artist = &artist;
            PushDrawDC(&dc);
            artist.SetOrigin(page.left, page.top);
            DrawScorePage(doc, p, page);
            PopDrawDC();
            Current() = saved;
        }
        dc.DeleteDC();
        DeleteObject(bitmap);
    }
    // The window system ends before what it made while drawing is torn down at exit, so it is told to end once
    // the first drawing has made those.
    static const bool stopsAtExit = std::atexit(StopPlatformGui) == 0;
    (void)stopsAtExit;
}

fuzz::Bytes Save(CVesDoc& doc)
{
    return fuzz::Written([&](CFile& file) { doc.WriteNative(file); });
}

// True when the bytes opened; a refusal is the reader's own exception.
bool Open(CVesDoc& doc, const fuzz::Bytes& bytes)
{
    return fuzz::ReadOrRefuse(bytes, [&](CFile& file) { doc.ReadNative(file); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpProgram();
    CVesDoc doc;
    doc.GetTitleBlock(0).SetText(0, "The open score");
    const fuzz::Bytes before = Save(doc);
    if (!Open(doc, fuzz::Bytes(data, data + size))) {
        if (Save(doc) != before) {
            fuzz::Fail("a refused file changed the open document");
        }
        return 0;
    }
    Show(doc);
    const fuzz::Bytes saved = Save(doc);
    CVesDoc reopened;
    if (!Open(reopened, saved)) {
        fuzz::Fail("the program refused a file it saved itself");
    }
    if (Save(reopened) != saved) {
        fuzz::Fail("a saved file, opened and saved again, gave other bytes");
    }
    return 0;
}
