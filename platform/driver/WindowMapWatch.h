#pragma once
// Counts the windows any program maps on the display from the moment the watch starts, menus and splash screens
// included, so a test can tell that a program showed nothing, not even briefly.

#include <string>

namespace driver {

class WindowMapWatch {
public:
    WindowMapWatch();
    ~WindowMapWatch();
    WindowMapWatch(const WindowMapWatch&) = delete;
    WindowMapWatch& operator=(const WindowMapWatch&) = delete;

    // Starts watching $DISPLAY's screen; false with the reason when there is no display.
    bool Start(std::string* error);
    // The windows mapped since the start, counting what the server has seen up to this call.
    int MappedSoFar();

private:
    void* m_display { nullptr };
    int m_mapped { 0 };
};

} // namespace driver
