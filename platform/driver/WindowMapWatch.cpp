#include "platform/driver/WindowMapWatch.h"

#include <X11/Xlib.h>

namespace driver {

WindowMapWatch::WindowMapWatch() = default;

WindowMapWatch::~WindowMapWatch()
{
    if (m_display)
        XCloseDisplay(static_cast<Display*>(m_display));
}

bool WindowMapWatch::Start(std::string* error)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        if (error)
            *error = "no X display could be opened";
        return false;
    }
    // Every window made on the screen is a child of the root (or of the window manager's frame, which is).
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    m_display = display;
    return true;
}

int WindowMapWatch::MappedSoFar()
{
    auto* display = static_cast<Display*>(m_display);
    if (!display)
        return 0;
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify)
            ++m_mapped;
    }
    return m_mapped;
}

} // namespace driver
