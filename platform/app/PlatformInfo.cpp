#include "platform/app/PlatformInfo.h"

#include <QGuiApplication>
#include <QStringList>

#include "platform/app/WidgetApplication.h"
#include "platform/app/WindowedParts.h"
#include "platform/font/FontService.h"
#include "platform/shell/VersionInfo.h"
#include "platform/win/WindowTable.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {
std::unique_ptr<QGuiApplication> g_guiApp;
bool g_startedBefore = false;
} // namespace

std::string OffscreenPluginFolder(const std::string& programFolder)
{
#ifdef BREVANO_OFFSCREEN_PLUGIN
    if (programFolder.empty())
        return {};
    const std::filesystem::path folder = std::filesystem::path(programFolder) / "print-plugins";
    // The link is followed: one left dangling by a moved toolkit would leave the print without a platform.
    std::error_code error;
    if (!std::filesystem::is_regular_file(folder / "platforms" / BREVANO_OFFSCREEN_PLUGIN, error))
        return {};
    return folder.string();
#else
    (void)programFolder;
    return {};
#endif
}

bool StartPlatformGui(int& argc, char** argv, bool withoutWindows)
{
    if (g_guiApp)
        return true;
    // A windowed run takes its windowed parts from the module beside the program, before anything can need them.
    if (!withoutWindows && !LoadWindowedPartsOrReport())
        return false;
    // Without a display the program still starts; it runs on the offscreen platform. So does a run that shows no
    // window: connecting to the display and loading its libraries was a large part of a short print, and the
    // offscreen platform measures and draws fonts the same way.
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!std::getenv("QT_QPA_PLATFORM") && (withoutWindows || !display))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A print reads the font configuration without the library's pass over its templates. Only at the process's
    // first start: a GUI side started before has matched fonts with a configuration of its own.
    if (withoutWindows && !g_startedBefore)
        ReadFontConfiguration();
    g_startedBefore = true;
    // Choosing the platform, the toolkit reads the metadata of every installed platform plug-in (eight here). A
    // print on the offscreen platform searches only the folder beside the program that holds that one plug-in; the
    // pictures a print reads are of formats the toolkit has built in, so it wants no other plug-in.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (withoutWindows && platform && std::strcmp(platform, "offscreen") == 0) {
        const std::string plugins = OffscreenPluginFolder(std::filesystem::path(ProgramPath()).parent_path().string());
        if (!plugins.empty())
            QCoreApplication::setLibraryPaths({ QString::fromStdString(plugins) });
    }
    // Without windows there are no widgets either: their part of the application (styles, palettes) is not made.
    if (withoutWindows)
        g_guiApp = std::make_unique<QGuiApplication>(argc, argv);
    else
        g_guiApp.reset(MakeWidgetApplication(argc, argv));
    return g_guiApp != nullptr;
}

void StopPlatformGui()
{
    if (!g_guiApp)
        return;
    // The fonts go with the GUI side: nothing measured or loaded through it may be used by a later one.
    ForgetLoadedFonts();
    // A run that never loaded the windowed parts has no screen to forget.
    if (WindowedPartsPresent())
        winimpl::ScreenForgetApplication();
    g_guiApp.reset();
}

void EndProcessNow(int code)
{
#if defined(__SANITIZE_ADDRESS__)
    // The leak check needs the font configuration the GUI side holds handed back, as at a normal end: the
    // sanitizers' builds take everything down and exit as usual.
    StopPlatformGui();
    std::exit(code);
#else
    std::fflush(nullptr);
    std::_Exit(code);
#endif
}

std::string PlatformGuiName()
{
    if (!g_guiApp)
        return {};
    return QGuiApplication::platformName().toStdString();
}
