#pragma once
// What a person can see of the program on the screen, as the scenario driver reports it: plain values, so a test
// reads them on its own thread.

#include <cstdint>
#include <string>
#include <vector>

namespace driver {

// A rectangle in screen pixels; right and bottom lie outside it.
struct ScreenRect {
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    int CenterX() const { return left + Width() / 2; }
    int CenterY() const { return top + Height() / 2; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// A visible top-level window: its title as the window system shows it (UTF-8), its class (the program's window
// class, or the toolkit's for a native dialog, menu or list), where it lies on the screen.
struct TopWindow {
    uint64_t id { 0 }; // the window system's id
    std::string title;
    std::string className;
    ScreenRect rect;
    bool active { false };
};

// Something inside a window: one of the program's child windows (controls, panes, bars), a native dialog's widget,
// a menu's item or a list's entry.
struct Control {
    int id { 0 }; // the control id, or the place in its menu or list
    int depth { 0 };
    std::string className;
    std::string text; // UTF-8, menu mnemonics left out
    ScreenRect rect;
    bool enabled { true };
    bool focused { false }; // it takes the keys typed into its window
    bool checked { false }; // a menu item that shows its check mark, a check box or radio button marked
};

// Pixels as they are on the screen, 0xAARRGGBB row by row.
// A person looks at the screen at every poll, and a fresh buffer of a pane's size for each look (new pages of
// memory for the address checker's allocator) cost more than the reading: a picture that ends hands its buffer to
// the next grab (TakePixels in ScreenGrab.cpp), also when another picture is moved over it.
struct Picture {
    int width { 0 };
    int height { 0 };
    std::vector<uint32_t> pixels;

    Picture() = default;
    Picture(const Picture&) = default;
    Picture(Picture&&) noexcept = default;
    Picture& operator=(const Picture&) = default;
    Picture& operator=(Picture&& other) noexcept
    {
        width = other.width;
        height = other.height;
        pixels.swap(other.pixels);
        return *this;
    }
    ~Picture();

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
    bool operator==(const Picture& other) const = default;
};

} // namespace driver
