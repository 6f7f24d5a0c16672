#include "draw/CMeasureScope.h"

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "platform/font/FontService.h"

CMeasureScope::CMeasureScope(int zoom)
{
    CurrentContext& c = Current();
    m_previous = c.artist;
    // Without a window system there are no fonts to measure with: items keep the extents they have without them.
    if (!CanMeasureFonts()) {
        return;
    }
    if (c.artist == nullptr) {
        m_artist = std::make_unique<CArtist>();
        m_artist->SetZoom(zoom);
        c.artist = m_artist.get();
    }
    // The drawing context's stack saves the current artist's state, so the artist is made current first.
    if (GetDrawDC() == nullptr && m_info.CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
        PushDrawDC(&m_info);
        m_pushed = true;
    }
}

CMeasureScope::~CMeasureScope()
{
    if (m_pushed) {
        PopDrawDC();
    }
    Current().artist = m_previous;
    m_artist.reset();
    m_info.DeleteDC();
}
