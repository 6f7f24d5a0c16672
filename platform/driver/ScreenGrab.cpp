#include "platform/driver/ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace driver {

namespace {

Display* GrabDisplay(void* display)
{
    return static_cast<Display*>(display);
}

// An attach the server refuses (a server that cannot reach this process's memory) is reported as an X error;
// the default handler would end the process, where the toolkit's grab can serve instead.
bool g_attachRefused = false;
int NoteRefusedAttach(Display*, XErrorEvent*)
{
    g_attachRefused = true;
    return 0;
}

constexpr uint32_t kOpaque = 0xff000000u;

// Writes a picture of width x height from the rows the server wrote (onWidth x onHeight of them, standing at
// left, top in the picture): every pixel opaque, the parts off the screen black. The person reads the screen at
// every poll, and with the address checker's test on every pixel's store this copy was an eighth of a scenario's
// processor time; the bounds are this function's own (written in plain loops, which the checker's
// exemption covers), so it goes unchecked.
__attribute__((no_sanitize("address"))) void WritePicture(uint32_t* out, int width, int height, const char* rows,
                                                         int bytesPerLine, int left, int top, int onWidth,
                                                         int onHeight)
{
    for (int y = 0; y < height; ++y) {
        uint32_t* line = out + static_cast<ptrdiff_t>(y) * width;
        const int from = y - top;
        if (from < 0 || from >= onHeight) {
            for (int x = 0; x < width; ++x)
                line[x] = kOpaque;
            continue;
        }
        const auto* row = reinterpret_cast<const uint32_t*>(rows + static_cast<ptrdiff_t>(from) * bytesPerLine);
        for (int x = 0; x < width; ++x)
            line[x] = x >= left && x < left + onWidth ? row[x - left] | kOpaque : kOpaque;
    }
}

// The buffers of pictures that ended, for the next grabs; a few suffice, as a test holds few pictures at once.
// Made once and never ended, so a picture that ends after the program's statics still finds it.
struct Spares {
    std::mutex mutex;
    std::vector<std::vector<uint32_t>> buffers;
};
Spares& TheSpares()
{
    static Spares* spares = new Spares;
    return *spares;
}
constexpr size_t kSpares = 8;
// Small pictures (a cell, a button) are cheap to make afresh.
constexpr size_t kSpareMinimum = 64 * 1024;

// A buffer of `count` pixels, a spare one where there is one (its pixels are the old picture's until written).
std::vector<uint32_t> TakePixels(size_t count)
{
    std::vector<uint32_t> buffer;
    if (count >= kSpareMinimum) {
        Spares& spares = TheSpares();
        const std::lock_guard<std::mutex> lock(spares.mutex);
        if (!spares.buffers.empty()) {
            buffer = std::move(spares.buffers.back());
            spares.buffers.pop_back();
        }
    }
    buffer.resize(count);
    return buffer;
}

} // namespace

Picture::~Picture()
{
    if (pixels.capacity() < kSpareMinimum)
        return;
    Spares& spares = TheSpares();
    const std::lock_guard<std::mutex> lock(spares.mutex);
    if (spares.buffers.size() < kSpares)
        spares.buffers.push_back(std::move(pixels));
}

ScreenGrab::ScreenGrab() = default;

ScreenGrab::~ScreenGrab()
{
    Close();
}

bool ScreenGrab::Open()
{
    if (m_tried)
        return m_attached != 0;
    m_tried = true;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    m_display = display;
    const int screen = DefaultScreen(display);
    if (!XShmQueryExtension(display) || DefaultDepth(display, screen) != 24) {
        Close();
        return false;
    }
    m_screenWidth = DisplayWidth(display, screen);
    m_screenHeight = DisplayHeight(display, screen);
    // One segment the size of the whole screen at 32 bits a pixel serves every area.
    const size_t bytes = static_cast<size_t>(m_screenWidth) * static_cast<size_t>(m_screenHeight) * 4;
    m_segment = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (m_segment < 0) {
        Close();
        return false;
    }
    void* memory = shmat(m_segment, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        Close();
        return false;
    }
    m_memory = static_cast<char*>(memory);
    XShmSegmentInfo info {};
    info.shmid = m_segment;
    info.shmaddr = m_memory;
    info.readOnly = False;
    g_attachRefused = false;
    XErrorHandler previous = XSetErrorHandler(NoteRefusedAttach);
    const bool attached = XShmAttach(display, &info);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!attached || g_attachRefused) {
        Close();
        return false;
    }
    m_attached = info.shmseg;
    // Marked for removal now: it goes when both this process and the server let go of it, even after a crash.
    shmctl(m_segment, IPC_RMID, nullptr);
    return true;
}

void ScreenGrab::Close()
{
    Display* display = GrabDisplay(m_display);
    if (display && m_attached != 0) {
        XShmSegmentInfo info {};
        info.shmseg = m_attached;
        info.shmid = m_segment;
        info.shmaddr = m_memory;
        XShmDetach(display, &info);
        XSync(display, False);
    }
    m_attached = 0;
    if (m_memory)
        shmdt(m_memory);
    m_memory = nullptr;
    if (m_segment >= 0)
        shmctl(m_segment, IPC_RMID, nullptr);
    m_segment = -1;
    if (display)
        XCloseDisplay(display);
    m_display = nullptr;
}

bool ScreenGrab::Read(const ScreenRect& area, Picture* picture)
{
    if (!Open())
        return false;
    Display* display = GrabDisplay(m_display);
    // Only the part on the screen is read: the server refuses a rectangle that leaves the root window.
    const ScreenRect on { std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, m_screenWidth),
                          std::min(area.bottom, m_screenHeight) };
    picture->width = std::max(area.Width(), 0);
    picture->height = std::max(area.Height(), 0);
    const size_t count = static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height);
    if (on.Empty()) {
        picture->pixels.assign(count, kOpaque);
        return true;
    }
    XShmSegmentInfo info {};
    info.shmseg = m_attached;
    info.shmid = m_segment;
    info.shmaddr = m_memory;
    const int screen = DefaultScreen(display);
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, m_memory, &info,
                                    static_cast<unsigned>(on.Width()), static_cast<unsigned>(on.Height()));
    if (!image)
        return false;
    // Eight bits each of red, green and blue in a little-endian word, as the pictures hold them.
    const bool read = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
                      image->green_mask == 0xff00 && image->blue_mask == 0xff &&
                      XShmGetImage(display, RootWindow(display, screen), image, on.left, on.top, AllPlanes);
    if (read) {
        if (picture->pixels.size() != count)
            picture->pixels = TakePixels(count);
        WritePicture(picture->pixels.data(), picture->width, picture->height, m_memory, image->bytes_per_line,
                     on.left - area.left, on.top - area.top, on.Width(), on.Height());
    }
    // The memory is the segment's, not the image's own.
    image->data = nullptr;
    XDestroyImage(image);
    return read;
}

} // namespace driver
