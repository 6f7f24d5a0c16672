/*
 * Keeps the colours, clip, pens and zoom of a drawing surface and applies them to whichever
 * drawing context is current; without one, the context calls are skipped. A pen change reads the
 * selected pen, alters a field and passes the result to SetPenInfo, which selects a pen from a
 * cache. The object first found in a context is remembered as displaced and put back before the
 * artist lets go of that context. TakeSelection and RestoreSelection bracket a switch to another
 * context, so that each context gets its own objects back.
 */
#include "draw/CArtist.h"

#include <algorithm>

#include "draw/DrawContext.h"
#include "draw/DrawSettings.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

namespace {

// System colour indexes start at 0, so -1 cannot be mistaken for one.
constexpr int kSysColor = -1;

struct ColorEntry {
    COLORREF value;
    int system; // system colour index, or kSysColor for a fixed value
};

// The table's entries: fixed values (low byte red) and system colours read when the table is filled.
constexpr ColorEntry kColorTable[CArtist::kColorCount] = {
    { 0xFFFFFF, kSysColor }, { 0x000000, kSysColor }, { 0x0000FF, kSysColor },   { 0x00FF00, kSysColor },
    { 0xFF0000, kSysColor }, { 0x00FFFF, kSysColor }, { 0xC0C0C0, kSysColor },   { 0x808080, kSysColor },
    { 0, COLOR_GRAYTEXT },   { 0x800000, kSysColor }, { 0, COLOR_HIGHLIGHT },    { 0, COLOR_HIGHLIGHTTEXT },
    { 0, COLOR_BTNFACE },    { 0, COLOR_BTNTEXT },    { 0, COLOR_BTNHIGHLIGHT }, { 0, COLOR_BTNSHADOW },
    { 0, COLOR_WINDOWTEXT }, { 0, COLOR_WINDOW },     { 0x000080, kSysColor },   { 0x808000, kSysColor },
    { 0xFF0000, kSysColor },
};

bool ValidColor(int index)
{
    return index >= 0 && index < CArtist::kColorCount;
}

} // namespace

// System colours are read here once; a later change to them shows only after InitColors runs
// again.
CArtist::CArtist()
{
    InitColors();
}

CArtist::~CArtist()
{
    // The path pen was selected on top of the artist's pen, so it is undone first; the other way
    // round would leave a kept pen selected. Everything is deselected before the deletes because
    // GDI does not delete a pen that is still selected.
    if (CDC* dc = DC()) {
        if (m_pathDisplacedPen)
            dc->SelectObject(m_pathDisplacedPen);
        if (m_displacedPen)
            dc->SelectObject(m_displacedPen);
        if (m_displacedFont)
            dc->SelectObject(m_displacedFont);
    }
    DeleteObject(m_pathPen);
    for (const KeptPen& kept : m_keptPens)
        DeleteObject(kept.pen);
    DeleteObject(m_deviceFont);
    ForgetArtistStates(this);
}

CDC* CArtist::DC()
{
    return GetDrawDC();
}

/// Colours

void CArtist::InitColors()
{
    for (int i = 0; i < kColorCount; ++i)
        m_colors[i] = kColorTable[i].system == kSysColor ? kColorTable[i].value : GetSysColor(kColorTable[i].system);
}

// An index outside the table answers black, whereas the setters ignore such an index.
COLORREF CArtist::GetColorValue(int index) const
{
    return ValidColor(index) ? m_colors[index] : m_colors[kBlack];
}

// The printable area is not used here; only the page is kept.
void CArtist::SetPageRect(const RECT&, const RECT& page)
{
    m_pageRect = page;
}

void CArtist::SetColor(int index)
{
    if (!ValidColor(index))
        return;
    // Remembered even without a context, so GetColorIndex and PushColor see the requested colour.
    // Index 6, for example, sets text to 0xC0C0C0 and, if the pen differs, replaces the pen with
    // one of that colour.
    m_colorIndex = static_cast<int16_t>(index);
    CDC* dc = DC();
    if (!dc)
        return;
    dc->SetTextColor(m_colors[index]);
    LOGPEN pen = GetPenInfo();
    if (pen.lopnColor != m_colors[index]) {
        pen.lopnColor = m_colors[index];
        SetPenInfo(pen);
    }
}

void CArtist::SetBkColorIndex(int index)
{
    if (CDC* dc = DC(); dc && ValidColor(index))
        dc->SetBkColor(m_colors[index]);
}

// The pen and m_colorIndex stay as they are, so PushColor does not save a text colour set this
// way.
void CArtist::SetTextColorIndex(int index)
{
    if (CDC* dc = DC(); dc && ValidColor(index))
        dc->SetTextColor(m_colors[index]);
}

void CArtist::PushColor()
{
    // Deeper pushes are ignored, as the other stacks do.
    if (m_colorStackDepth < kColorStackSize)
        m_colorStack[m_colorStackDepth++] = m_colorIndex;
}

void CArtist::PopColor()
{
    // Going through SetColor brings back the text colour and the pen together.
    if (m_colorStackDepth > 0)
        SetColor(m_colorStack[--m_colorStackDepth]);
}

void CArtist::PushBkColor()
{
    CDC* dc = DC();
    // The actual colour is saved, not a table index, because it is read from the context.
    if (dc && m_bkStackDepth < kBkColorStackSize)
        m_bkStack[m_bkStackDepth++] = dc->GetBkColor();
}

void CArtist::PopBkColor()
{
    if (m_bkStackDepth <= 0)
        return;
    const COLORREF color = m_bkStack[--m_bkStackDepth];
    if (CDC* dc = DC())
        dc->SetBkColor(color);
}

/// Clip and origin

void CArtist::PushClip()
{
    // Only the record is saved; the context's clip stays in force until SetClipRect replaces it.
    m_clipStack.push_back(m_clip);
}

void CArtist::PopClip()
{
    // The default state means unclipped, which is what remains when the stack is empty.
    m_clip = ClipState {};
    if (!m_clipStack.empty()) {
        m_clip = m_clipStack.back();
        m_clipStack.pop_back();
    }
    CDC* dc = DC();
    if (!dc)
        return;
    if (!m_clip.clipped) {
        dc->SelectClipRgn(static_cast<HRGN>(nullptr));
        return;
    }
    // The rectangle is already in device units, as SelectClipRgn expects, so a change of origin
    // since the push does not shift it. The context copies the region, which is why it can be
    // deleted at once.
    const RECT& r = m_clip.device;
    const HRGN region = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    dc->SelectClipRgn(region);
    DeleteObject(region);
}

void CArtist::SetClipRect(const RECT& rect)
{
    CDC* dc = DC();
    if (!dc)
        return;
    // Clip regions are in device units, so the corners are converted first. With a one-to-one
    // mapping, window origin x 10 and viewport origin 0, logical x 30 becomes 20. The new clip
    // replaces the old one and does not intersect with it.
    POINT corners[2] = { { rect.left, rect.top }, { rect.right, rect.bottom } };
    dc->LPtoDP(corners, 2);
    const HRGN region = CreateRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    dc->SelectClipRgn(region);
    DeleteObject(region);
    m_clip = ClipState { true, RECT { corners[0].x, corners[0].y, corners[1].x, corners[1].y } };
}

void CArtist::SetOrigin(int x, int y)
{
    if (CDC* dc = DC())
        dc->SetWindowOrg(x, y);
}

CRect CArtist::GetClipBox()
{
    CRect box;
    if (CDC* dc = DC())
        dc->GetClipBox(&box);
    return box;
}

/// Pens

LOGPEN CArtist::GetPenInfo()
{
    // Zeroed fields mean a solid black pen; with width 1 this is the answer when there is no
    // context.
    LOGPEN pen {};
    pen.lopnWidth.x = 1;
    if (CDC* dc = DC()) {
        const HGDIOBJ current = dc->GetCurrentObject(OBJ_PEN);
        // The artist's own pen answers from what it read back when it made it.
        if (current != nullptr && current == m_pen)
            for (const KeptPen& kept : m_keptPens)
                if (kept.pen == m_pen)
                    return kept.made;
        if (::GetObject(current, sizeof pen, &pen) == 0)
            pen.lopnWidth.x = 1;
    }
    return pen;
}

// Suppose the context came with pen A. The first call selects P1 and records A as displaced; the
// second selects P2 over P1 and still holds A, so A is what goes back later. If no pen can be
// made, A is selected again at once.
void CArtist::SetPenInfo(const LOGPEN& pen)
{
    CDC* dc = DC();
    if (!dc)
        return;
    HPEN next = CachedPen(pen);
    // The pen the artist found stays the one to give back: the new pen takes the place of whichever is selected.
    if (next != nullptr && m_displacedPen != nullptr && dc->SelectObject(next) != nullptr) {
        m_pen = next;
        return;
    }
    if (m_displacedPen) {
        dc->SelectObject(m_displacedPen);
        m_displacedPen = nullptr;
    }
    m_pen = next;
    if (m_pen)
        m_displacedPen = static_cast<HPEN>(dc->SelectObject(m_pen));
}

HPEN CArtist::CachedPen(const LOGPEN& pen)
{
    // A running count of requests serves as the clock for finding the least recently used pen.
    ++m_penUses;
    for (KeptPen& kept : m_keptPens) {
        // The match is against what was asked for, not what the pen reads back as; otherwise a
        // wide dashed pen that reads as solid would be made anew at every request.
        if (kept.info.lopnStyle == pen.lopnStyle && kept.info.lopnWidth.x == pen.lopnWidth.x &&
            kept.info.lopnColor == pen.lopnColor) {
            kept.lastUse = m_penUses;
            return kept.pen;
        }
    }
    HPEN made = CreatePenIndirect(&pen);
    if (made == nullptr)
        return nullptr;
    // What the pen reads back as (a wide pen draws solid), for GetPenInfo.
    LOGPEN readBack {};
    if (::GetObject(made, sizeof readBack, &readBack) == 0)
        readBack = LOGPEN { PS_SOLID, { 1, 0 }, 0 };
    if (m_keptPens.size() >= kKeptPens) {
        // The least recently used pen that nothing holds selected makes room (a pen another context still holds
        // cannot be deleted); when every one is held, the list grows.
        std::vector<KeptPen*> byAge;
        // These pointers lead into m_keptPens, so nothing may be added to it while they are in
        // use.
        for (KeptPen& kept : m_keptPens)
            byAge.push_back(&kept);
        std::sort(byAge.begin(), byAge.end(), [](const KeptPen* a, const KeptPen* b) { return a->lastUse < b->lastUse; });
        for (KeptPen* old : byAge) {
            // m_pen is skipped because the artist still counts on it; a failed delete moves on to
            // the next oldest pen.
            if (old->pen != m_pen && DeleteObject(old->pen)) {
                *old = KeptPen { pen, readBack, made, m_penUses };
                return made;
            }
        }
    }
    m_keptPens.push_back(KeptPen { pen, readBack, made, m_penUses });
    return made;
}

void CArtist::SetPenWidth(int width)
{
    // Twentieths are rounded with a bias: 33 gives 39 / 20 = 1 pixel, 34 gives 40 / 20 = 2, and
    // the result is at least 1.
    const int pixels = PenPixels(width);
    LOGPEN pen = GetPenInfo();
    if (pen.lopnWidth.x != pixels) {
        pen.lopnWidth.x = pixels;
        SetPenInfo(pen);
    }
}

// Styles 0 to 4 pass through unchanged; 5 or -1, for example, becomes PS_DASH.
void CArtist::SetPenStyle(int style)
{
    // Dash kinds beyond the cosmetic patterns draw their dashes themselves (DrawDashedLine); the pen keeps a
    // visible pattern for the shapes it outlines.
    const UINT penStyle = (style >= 0 && style <= static_cast<int>(PS_DASHDOTDOT)) ? static_cast<UINT>(style) : PS_DASH;
    LOGPEN pen = GetPenInfo();
    if (pen.lopnStyle != penStyle) {
        pen.lopnStyle = penStyle;
        SetPenInfo(pen);
    }
}

// Only the pen changes: the text colour and m_colorIndex stay, so a later PushColor still saves
// the index set before.
void CArtist::SetBlackPen()
{
    LOGPEN pen = GetPenInfo();
    if (pen.lopnColor != m_colors[kBlack]) {
        pen.lopnColor = m_colors[kBlack];
        SetPenInfo(pen);
    }
}

void CArtist::SetGreyPen()
{
    LOGPEN pen = GetPenInfo();
    if (pen.lopnColor != m_colors[kLightGrey]) {
        pen.lopnColor = m_colors[kLightGrey];
        SetPenInfo(pen);
    }
}

void CArtist::ResetPen()
{
    SetDrawMode(R2_COPYPEN);
    LOGPEN pen = GetPenInfo();
    // All three fields are changed in one go, so at most one pen is looked up and selected.
    if (pen.lopnStyle != PS_SOLID || pen.lopnWidth.x != 1 || pen.lopnColor != m_colors[kBlack]) {
        pen.lopnStyle = PS_SOLID;
        pen.lopnWidth.x = 1;
        pen.lopnColor = m_colors[kBlack];
        SetPenInfo(pen);
    }
}

int CArtist::GetPenWidth()
{
    const LOGPEN pen = GetPenInfo();
    // GDI draws a pen of width 0 one pixel wide, so the answer is at least 1.
    return pen.lopnWidth.x > 1 ? pen.lopnWidth.x : 1;
}

CPoint CArtist::GetPenPosition()
{
    CDC* dc = DC();
    return dc ? dc->GetCurrentPosition() : CPoint();
}

void CArtist::SetDrawMode(int mode)
{
    if (CDC* dc = DC())
        dc->SetROP2(mode);
}

void CArtist::SetTextBkMode(int mode)
{
    // Only copy mode changes the text background; other modes keep what the context has (transparent, as
    // every pushed context starts).
    if (CDC* dc = DC(); dc && mode == R2_COPYPEN)
        dc->SetBkMode(TRANSPARENT);
}

void CArtist::BeginPenPath(UINT endCap)
{
    CDC* dc = DC();
    // A path pen still in place means a path is under way, so a nested call does nothing.
    if (!dc || m_pathPen)
        return;
    const LOGPEN current = GetPenInfo();
    LOGBRUSH brush {};
    brush.lbStyle = BS_SOLID;
    brush.lbColor = current.lopnColor;
    const DWORD width = static_cast<DWORD>(current.lopnWidth.x > 1 ? current.lopnWidth.x : 1);
    // End caps apply only to geometric pens, so the ordinary pen cannot serve here. If this pen
    // cannot be made, the path is begun with the pen already selected.
    m_pathPen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | (endCap & PS_ENDCAP_MASK), width, &brush, 0, nullptr);
    if (m_pathPen)
        m_pathDisplacedPen = dc->SelectObject(m_pathPen);
    dc->BeginPath();
}

void CArtist::EndPenPath()
{
    CDC* dc = DC();
    if (!dc)
        return;
    dc->EndPath();
    // Stroking uses the pen selected at this moment, so the path pen is deselected only
    // afterwards, and deleted only once deselected.
    dc->StrokePath();
    if (m_pathDisplacedPen)
        dc->SelectObject(m_pathDisplacedPen);
    m_pathDisplacedPen = nullptr;
    DeleteObject(m_pathPen);
    m_pathPen = nullptr;
}

/// Zoom

int CArtist::Scale(int v)
{
    // The product is rounded to the nearest whole number: 3 at zoom 150 is 4.5 and gives 5.
    return MulDiv(v, m_zoom, 100);
}

int CArtist::GetZoom()
{
    return m_zoom;
}

// The upper limit, 0x7FFF or 32767, is the most the 16-bit m_zoom can hold.
void CArtist::SetZoom(int percent)
{
    // A zoom of 0 or less would turn every scaled size into nothing or worse; such a request is ignored.
    if (percent > 0 && percent <= 0x7FFF)
        m_zoom = static_cast<int16_t>(percent);
}

/// Drawing-context changes

ArtistSelection CArtist::TakeSelection()
{
    // The old context keeps its objects selected while the artist forgets them, so the first pen
    // set in the next context records that context's own pen as displaced. The font passes to the
    // caller with the result and must come back through RestoreSelection, as the destructor
    // deletes only m_deviceFont. The pens remain owned by m_keptPens.
    ArtistSelection taken;
    taken.pen = m_pen;
    taken.displacedPen = m_displacedPen;
    taken.font = m_deviceFont;
    taken.displacedFont = m_displacedFont;
    taken.fontSpec = m_font;
    taken.colorIndex = m_colorIndex;
    taken.reselectFont = m_reselectFont;
    m_pen = nullptr;
    m_displacedPen = nullptr;
    m_deviceFont = nullptr;
    m_displacedFont = nullptr;
    // The next context has none of the artist's fonts selected yet.
    m_reselectFont = true;
    return taken;
}

void CArtist::RestoreSelection(const ArtistSelection& saved)
{
    // Must run while the context being left is still current, since its own objects are put back
    // into it here. Only then can the font made for it be deleted; the pen stays in the cache.
    if (CDC* dc = DC()) {
        if (m_displacedPen)
            dc->SelectObject(m_displacedPen);
        if (m_displacedFont)
            dc->SelectObject(m_displacedFont);
    }
    DeleteObject(m_deviceFont);
    m_pen = saved.pen;
    m_displacedPen = saved.displacedPen;
    m_deviceFont = saved.font;
    m_displacedFont = saved.displacedFont;
    m_font = saved.fontSpec;
    m_colorIndex = saved.colorIndex;
    m_reselectFont = saved.reselectFont;
}

void CArtist::DeviceLine(int x1, int y1, int x2, int y2)
{
    if (CDC* dc = DC()) {
        dc->MoveTo(x1, y1);
        // GDI leaves out the end pixel of a line, and the current position moves to x2, y2.
        dc->LineTo(x2, y2);
    }
}
