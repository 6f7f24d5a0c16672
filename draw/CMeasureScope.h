#pragma once
// Lets layout code measure items as they will be drawn when nothing is being drawn: for the scope's life an
// artist is current (a measuring one of its own when none is) and an information context stands as the drawing
// context when none does, so that symbol and text widths come from the fonts rather than answering 0. Whatever
// was current before comes back when the scope ends. Without a window system (a headless run) it does nothing.

#include <memory>

#include "platform/gdi/CDC.h"

class CArtist;

class CMeasureScope {
public:
    // zoom: the document zoom an artist of the scope's own measures at.
    explicit CMeasureScope(int zoom);
    ~CMeasureScope();
    CMeasureScope(const CMeasureScope&) = delete;
    CMeasureScope& operator=(const CMeasureScope&) = delete;

private:
    std::unique_ptr<CArtist> m_artist;
    CArtist* m_previous { nullptr };
    CDC m_info;
    bool m_pushed { false };
};
