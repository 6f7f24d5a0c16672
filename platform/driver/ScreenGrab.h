#pragma once
// The screen's pixels read straight from the X server through shared memory, on a display connection of this
// object's own: a picture of a page pane is megabytes, and reading it through the toolkit's grab sent it over the
// socket, converted it twice and made the program's GUI thread do it, at every poll of a wait. Used from one
// thread only (the person's).

#include "platform/driver/ScreenFacts.h"

namespace driver {

class ScreenGrab {
public:
    ScreenGrab();
    ~ScreenGrab();
    ScreenGrab(const ScreenGrab&) = delete;
    ScreenGrab& operator=(const ScreenGrab&) = delete;

    // The pixels of `area` as 0xffRRGGBB (parts off the screen black). False, and nothing read, when there is no
    // display, no shared-memory extension or a screen format other than 32 bits a pixel: the caller then reads
    // the screen another way.
    bool Read(const ScreenRect& area, Picture* picture);

private:
    bool Open();
    void Close();

    void* m_display { nullptr };
    bool m_tried { false };
    int m_segment { -1 };
    char* m_memory { nullptr };
    unsigned long m_attached { 0 }; // the server's id of the segment; 0 while none is attached
    int m_screenWidth { 0 };
    int m_screenHeight { 0 };
};

} // namespace driver
