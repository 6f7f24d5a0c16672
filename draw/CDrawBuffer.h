#pragma once
// An off-screen buffer over a rectangle of the current drawing context: drawing between Begin and End goes into
// a bitmap with the same coordinates, and End puts the result on the context in one step, merged or inverted
// (inverting twice restores the screen, which drag feedback relies on).

#include "platform/core/CRect.h"
#include "platform/gdi/CDC.h"

class CDrawBuffer {
public:
    // How End combines the buffer with the context.
    static constexpr int kMergeCopy = 0;
    static constexpr int kInvert = 1;
    static constexpr int kMergePaint = 2;

    CDrawBuffer() = default;
    ~CDrawBuffer();
    CDrawBuffer(const CDrawBuffer&) = delete;
    CDrawBuffer& operator=(const CDrawBuffer&) = delete;

    // Makes a bitmap of the rectangle's size the current drawing context, filled with its background colour, with
    // the font of the context it replaces; false, with nothing changed, when no bitmap can be made.
    bool Begin(const RECT& rect);
    // Copies the buffer to the context that was current before Begin (MERGECOPY, inverted SRCINVERT, or
    // MERGEPAINT) and makes that context current again.
    void End(int mode);

private:
    void Release();

    CRect m_rect;
    HBITMAP m_bitmap { nullptr };
    HGDIOBJ m_oldBitmap { nullptr };
    HGDIOBJ m_oldFont { nullptr };
    CDC m_memDC;
    CDC* m_target { nullptr };
};
