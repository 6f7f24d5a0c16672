#include "platform/app/PlatformInfo.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>

namespace {
std::unique_ptr<QApplication> g_app;
}

bool StartPlatformGui(int& argc, char** argv)
{
    if (g_app)
        return true;
    // Without a display the program still starts; it runs on the offscreen platform.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    g_app = std::make_unique<QApplication>(argc, argv);
    return g_app != nullptr;
}

void StopPlatformGui() { g_app.reset(); }

std::string PlatformGuiName()
{
    if (!g_app)
        return {};
    return QGuiApplication::platformName().toStdString();
}
