/*
 * Gives the fuzz targets a headless program to run in, and checks to run on documents. The setup
 * steps sit in function-local statics, so they run once per process however many inputs follow.
 * SetUpProgram has to come before the first drawing, because it chooses the platform the window
 * system starts on. Documents go to bytes and back through memory files; a refusal there is an
 * ordinary result, while a broken promise ends in Fail.
 */
#include "tests/fuzz/FuzzTarget.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/FloorLinks.h"
#include "draw/AppFontTable.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "draw/DrawSettings.h"
#include "foundation/ResString.h"
#include "platform/app/PlatformInfo.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "platform/file/CFile.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/registry/Registry.h"
#include "score/CDevices.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/ScorePages.h"

namespace fuzz {

namespace {

std::string g_scratch;

void RemoveScratch()
{
    std::error_code ignored;
    // This runs at exit, where an escaping exception would end the process through terminate, so
    // the overload that reports by error code is used.
    std::filesystem::remove_all(g_scratch, ignored);
}

} // namespace

void StartDrawing()
{
    static const bool started = [] {
        // Static because argc and argv must outlive this call: Qt's application object goes on
        // referring to them.
        static int argc = 1;
        static char name[] = "fuzz_target";
        static char* argv[] = { name, nullptr };
        if (!StartPlatformGui(argc, argv)) {
            Fail("the window system did not start");
        }
        CreateAppFontTable();
        CollectAppFonts();
        InitDrawDefaults();
        return true;
    }();
    (void)started;
}

void ShowScore(CVesDoc& doc)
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
            // The inner scope destroys the artist before its DC is deleted, and the saved context
            // is put back before that, so Current() does not keep a pointer to a dead artist.
            CArtist artist;
            const CurrentContext saved = Current();
            Current().artist = &artist;
            PushDrawDC(&dc);
            artist.SetOrigin(page.left, page.top);
            DrawScorePage(doc, p, page);
            PopDrawDC();
            Current() = saved;
        }
        // The DC goes before the bitmap it draws on, since GDI does not delete a bitmap that a DC
        // still holds.
        dc.DeleteDC();
        DeleteObject(bitmap);
    }
    // The window system ends before what it made while drawing is torn down at exit, so it is told to end once
    // the first drawing has made those.
    static const bool stopsAtExit = std::atexit(StopPlatformGui) == 0;
    (void)stopsAtExit;
}

Bytes SaveDocument(CVesDoc& doc)
{
    return Written([&](CFile& file) { doc.WriteNative(file); });
}

void CheckSavedFileReopens(CVesDoc& doc)
{
    const Bytes saved = SaveDocument(doc);
    CVesDoc reopened;
    if (!ReadOrRefuse(saved, [&](CFile& file) { reopened.ReadNative(file); })) {
        Fail("the program refused a file it saved itself");
    }
    if (SaveDocument(reopened) != saved) {
        Fail("a saved file, opened and saved again, gave other bytes");
    }
}

const char* ScratchFolder()
{
    if (g_scratch.empty()) {
        // Memory-backed where there is such a place: targets may write a file for every input.
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/brevano-fuzz-XXXXXX";
        // mkdtemp writes the unique name over the X's in place, so it needs a writable buffer.
        // g_scratch is set only once the folder exists, because an empty g_scratch means that none
        // has been made.
        if (mkdtemp(pattern.data()) == nullptr) {
            Fail("no scratch folder");
        }
        g_scratch = pattern;
        std::atexit(RemoveScratch);
    }
    return g_scratch.c_str();
}

Bytes Written(const std::function<void(CFile&)>& write)
{
    CMemFile file;
    write(file);
    return file.Data();
}

bool ReadOrRefuse(const Bytes& bytes, const std::function<void(CFile&)>& read)
{
    CMemFile file(bytes);
    try {
        read(file);
    } catch (const CUserException&) {
        return false;
    } catch (const CMemoryException&) {
        return false;
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

void SetUpProgram()
{
    static const bool done = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ConnectFloors();
        RegisterStringTable();
        SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
        const std::string settings = std::string(ScratchFolder()) + "/settings";
        std::filesystem::create_directories(settings);
        SetRegistryStoreFolder(settings);
        CDevices& ports = MidiOutPorts();
        // Emptied first, so that the targets see the same two ports whatever the list held before.
        ports.RemoveAll();
        ports.AddPort(1, 0, 0xFFFF, "Synth A");
        ports.AddPort(2, 0, 0xFFFF, "Synth B");
        return true;
    }();
    (void)done;
}

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::fflush(stderr);
    // Aborts instead of throwing, so no handler on the way out can take the failure for a refusal.
    std::abort();
}

} // namespace fuzz
