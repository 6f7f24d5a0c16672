/*
 * Keeps image lists as heap objects, each image a separate block of 32-bit pixels, and finds them
 * through a registry that handles are checked against. Bitmaps are cut into images and icons
 * scaled to fit before they enter a list, so drawing only has to walk finished pixels. One drag
 * for the whole program lives in g_drag: BeginDrag copies the image, DragEnter ties it to a
 * window, moves hide and redraw it, and EndDrag clears the state. While it is shown, the covered
 * window pixels are held so that they can be put back. CImageList wraps a handle and destroys the
 * list it holds.
 */
#include "platform/dlg/CImageList.h"

#include <algorithm>
#include <memory>
#include <set>

#include "platform/dlg/ResourceFiles.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"

// The images added here have exactly cx * cy pixels, with pixel (x, y) at y * cx + x. The size is
// set at creation and the drawing code relies on it for its indexes.
struct ImageListObject {
    int cx { 0 };
    int cy { 0 };
    UINT flags { 0 };
    // CLR_NONE leaves transparent pixels undrawn; another colour is painted in their place unless
    // ILD_TRANSPARENT is given.
    COLORREF background { CLR_NONE };
    // Each image as 0xAARRGGBB rows; alpha 0 marks a transparent pixel.
    std::vector<std::vector<uint32_t>> images;
};

namespace {

std::set<HIMAGELIST>& Lists()
{
    // Never destroyed: image lists owned by the program's static bars are freed after every other static.
    static auto* lists = new std::set<HIMAGELIST>;
    return *lists;
}

// The handle is looked up by its pointer value and not dereferenced for the test, so null or a
// handle absent from the registry gives null.
ImageListObject* Valid(HIMAGELIST list)
{
    return list && Lists().count(list) ? list : nullptr;
}

// A COLORREF has red in its lowest byte, the stored pixels have it above green and blue: RGB(255,
// 0, 0), which is 0x000000FF, becomes 0xFFFF0000.
uint32_t Argb(COLORREF c)
{
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
           GetBValue(c);
}

// The images of a strip, transparent where the mask says so.
bool Cut(ImageListObject& list, HBITMAP image, HBITMAP mask, const COLORREF* maskColor,
         std::vector<std::vector<uint32_t>>& out)
{
    const BitmapPixels px = GetBitmapPixels(image);
    // Requiring at least one full image of width means that a successful cut yields at least one
    // image, which ImageList_Replace relies on.
    if (!px.bits || px.width < list.cx)
        return false;
    const BitmapPixels mk = mask ? GetBitmapPixels(mask) : BitmapPixels {};
    // Columns left over at the right are ignored: a strip 100 wide cut at 16 gives 6 images and
    // drops 4 columns.
    const int count = px.width / list.cx;
    const bool masked = (list.flags & ILC_MASK) != 0;
    for (int n = 0; n < count; ++n) {
        // Starts opaque white, which is what remains in the lower rows when the bitmap is shorter
        // than the list's images.
        std::vector<uint32_t> pixels(static_cast<size_t>(list.cx) * static_cast<size_t>(list.cy), 0xFFFFFFFFu);
        for (int y = 0; y < list.cy && y < px.height; ++y) {
            for (int x = 0; x < list.cx; ++x) {
                const int sx = n * list.cx + x;
                // The source's top byte is overwritten, as alpha here only says whether a pixel is
                // drawn.
                uint32_t value = px.bits[y * px.stride + sx] | 0xFF000000u;
                // Without ILC_MASK both the mask colour and the mask bitmap are ignored and the
                // images stay opaque.
                if (masked) {
                    if (maskColor && (value & 0xFFFFFF) == (Argb(*maskColor) & 0xFFFFFF))
                        value = 0;
                    // Pixels beyond the edge of a smaller mask bitmap stay opaque.
                    if (mk.bits && sx < mk.width && y < mk.height &&
                        (mk.bits[y * mk.stride + sx] & 0xFFFFFF) == 0xFFFFFF)
                        value = 0;
                }
                pixels[static_cast<size_t>(y * list.cx + x)] = value;
            }
        }
        out.push_back(std::move(pixels));
    }
    return true;
}

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    // The upper bound also limits the size products: one image has at most 4096 * 4096 = 16777216
    // pixels.
    if (cx < 1 || cy < 1 || cx > 4096 || cy > 4096)
        return nullptr;
    auto* list = new ImageListObject;
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    Lists().insert(list);
    return list;
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    if (!Valid(list))
        return FALSE;
    Lists().erase(list);
    delete list;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    ImageListObject* l = Valid(list);
    return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    ImageListObject* l = Valid(list);
    if (!l)
        return FALSE;
    if (cx)
        *cx = l->cx;
    if (cy)
        *cy = l->cy;
    return TRUE;
}

// The strip is cut into a separate vector first, so a failed cut leaves the list as it was. Adding
// a strip of 4 to a list of 3 answers 3, and the new images are 3 to 6.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    ImageListObject* l = Valid(list);
    std::vector<std::vector<uint32_t>> cut;
    if (!l || !Cut(*l, image, mask, nullptr, cut))
        return -1;
    const int first = static_cast<int>(l->images.size());
    l->images.insert(l->images.end(), cut.begin(), cut.end());
    return first;
}

// Works as ImageList_Add, but the colour takes effect only in a list created with ILC_MASK.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor)
{
    ImageListObject* l = Valid(list);
    std::vector<std::vector<uint32_t>> cut;
    if (!l || !Cut(*l, image, nullptr, &maskColor, cut))
        return -1;
    const int first = static_cast<int>(l->images.size());
    l->images.insert(l->images.end(), cut.begin(), cut.end());
    return first;
}

HIMAGELIST ImageList_LoadBitmap(UINT bitmapId, int cx, int grow, COLORREF maskColor)
{
    HBITMAP strip = LoadBitmapResource(bitmapId);
    if (!strip)
        return nullptr;
    const BitmapPixels px = GetBitmapPixels(strip);
    HIMAGELIST list = nullptr;
    // The list takes its height from the picture, so a strip 96 by 16 with cx 16 gives six images
    // of 16 by 16.
    if (cx >= 1 && px.width >= cx) {
        const bool masked = maskColor != CLR_NONE;
        list = ImageList_Create(cx, px.height, (masked ? ILC_MASK : 0) | ILC_COLOR24, px.width / cx, grow);
        const int first = !list    ? -1
                          : masked ? ImageList_AddMasked(list, strip, maskColor)
                                   : ImageList_Add(list, strip, nullptr);
        if (first < 0) {
            // The list may be null here when its creation failed; ImageList_Destroy answers FALSE
            // to that and does nothing.
            ImageList_Destroy(list);
            list = nullptr;
        }
    }
    // The list holds copies of the pixels, so the strip is released whether or not the list was
    // made.
    DeleteObject(strip);
    return list;
}

BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask)
{
    ImageListObject* l = Valid(list);
    std::vector<std::vector<uint32_t>> cut;
    if (!l || index < 0 || index >= static_cast<int>(l->images.size()) || !Cut(*l, image, mask, nullptr, cut))
        return FALSE;
    // Only the first image of the given bitmap is used, even when it is wide enough for several.
    l->images[static_cast<size_t>(index)] = cut.front();
    return TRUE;
}

namespace {
IconPictureSource g_iconPictures;
} // namespace

IconPictureSource SetIconPictureSource(IconPictureSource source)
{
    // After the swap the parameter holds the previous source, which is what the caller gets back.
    std::swap(g_iconPictures, source);
    return source;
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon)
{
    ImageListObject* l = Valid(list);
    // Index -1 passes the test because it means "add"; other indexes must name an existing image.
    if (!l || !icon || index < -1 || index >= static_cast<int>(l->images.size()))
        return -1;
    std::vector<uint32_t> source;
    int w = 0, h = 0;
    // The program's own pictures unless another source was installed.
    const bool pictured = g_iconPictures ? g_iconPictures(icon, source, w, h) : GetIconPicture(icon, source, w, h);
    // The source must supply all w * h pixels, as the scaling loop reads it without further
    // checks.
    if (!pictured || w < 1 || h < 1 || source.size() < static_cast<size_t>(w) * h)
        return -1;
    // Nearest pixel to the list's size; a list without a mask keeps no transparency.
    std::vector<uint32_t> pixels(static_cast<size_t>(l->cx) * static_cast<size_t>(l->cy));
    const bool masked = (l->flags & ILC_MASK) != 0;
    for (int y = 0; y < l->cy; ++y) {
        for (int x = 0; x < l->cx; ++x) {
            // Integer division maps each target pixel to a source pixel: from a 32 wide icon to a
            // 16 wide list, x = 5 reads column 10 and x = 15 reads column 30, so the index stays
            // below w.
            uint32_t v = source[static_cast<size_t>((y * h / l->cy) * w + x * w / l->cx)];
            // Partly transparent pixels become fully opaque, since drawing tests only for alpha 0.
            // Without a mask, transparent pixels turn white.
            if ((v >> 24) == 0)
                v = masked ? 0 : 0xFFFFFFFFu;
            else
                v |= 0xFF000000u;
            pixels[static_cast<size_t>(y * l->cx + x)] = v;
        }
    }
    if (index == -1) {
        l->images.push_back(std::move(pixels));
        return static_cast<int>(l->images.size()) - 1;
    }
    l->images[static_cast<size_t>(index)] = std::move(pixels);
    return index;
}

// Removing one image moves the later ones down by one, so indexes kept by callers shift. Index -1
// succeeds on an empty list too.
BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    ImageListObject* l = Valid(list);
    if (!l || index < -1 || index >= static_cast<int>(l->images.size()))
        return FALSE;
    if (index == -1)
        l->images.clear();
    else
        l->images.erase(l->images.begin() + index);
    return TRUE;
}

// Pixels go to the context one at a time. A transparent pixel is skipped or takes the list's
// background colour; a background filled in this way is blended like the image itself.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
    ImageListObject* l = Valid(list);
    if (!l || !dc || index < 0 || index >= static_cast<int>(l->images.size()))
        return FALSE;
    const std::vector<uint32_t>& pixels = l->images[static_cast<size_t>(index)];
    const bool blend = (style & (ILD_BLEND25 | ILD_BLEND50)) != 0;
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    for (int j = 0; j < l->cy; ++j) {
        for (int i = 0; i < l->cx; ++i) {
            uint32_t v = pixels[static_cast<size_t>(j * l->cx + i)];
            if ((v >> 24) == 0) {
                if (l->background == CLR_NONE || (style & ILD_TRANSPARENT))
                    continue;
                v = Argb(l->background);
            }
            BYTE r = static_cast<BYTE>(v >> 16), g = static_cast<BYTE>(v >> 8), b = static_cast<BYTE>(v);
            if (blend) {
                // Either blend flag gives an even mix: red 200 over a highlight red of 100 gives
                // 150.
                r = static_cast<BYTE>((r + GetRValue(highlight)) / 2);
                g = static_cast<BYTE>((g + GetGValue(highlight)) / 2);
                b = static_cast<BYTE>((b + GetBValue(highlight)) / 2);
            }
            ::SetPixel(dc, x + i, y + j, RGB(r, g, b));
        }
    }
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color)
{
    ImageListObject* l = Valid(list);
    // CLR_NONE is the answer both for an unknown list and for a list that had no background.
    if (!l)
        return CLR_NONE;
    const COLORREF old = l->background;
    l->background = color;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list)
{
    ImageListObject* l = Valid(list);
    return l ? l->background : CLR_NONE;
}

BOOL ImageList_GetPixels(HIMAGELIST list, int index, std::vector<uint32_t>& pixels, int& width, int& height)
{
    ImageListObject* l = Valid(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size()))
        return FALSE;
    pixels = l->images[static_cast<size_t>(index)];
    width = l->cx;
    height = l->cy;
    return TRUE;
}

namespace {

// The one drag there can be.
struct Drag {
    std::vector<uint32_t> image; // the drag image with the cursor picture laid over it
    int width { 0 };
    int height { 0 };
    int hotX { 0 };
    int hotY { 0 };
    // Empty until a cursor image is set. It is kept apart from the drag image, and Compose joins
    // the two each time the picture is shown.
    std::vector<uint32_t> cursor;
    int cursorWidth { 0 };
    int cursorHeight { 0 };
    int cursorHotX { 0 };
    int cursorHotY { 0 };
    bool active { false };
    HWND lock { nullptr };
    // True while the picture is on the window, which is also when saved and under describe pixels
    // to be put back.
    bool shown { false };
    // What the caller asked for through ImageList_DragShowNolock; it outlasts moves, while shown
    // tells what is drawn now.
    bool visible { true };
    // Where the hot spot lies, in coordinates of the whole window including its frame, matching
    // GetWindowDC.
    POINT at {};
    // What the image covers: where, and the pixels.
    RECT saved {};
    std::vector<COLORREF> under;
};
Drag g_drag;

// The picture as drawn: the image, then the cursor with its hot spot on the image's.
void Compose(std::vector<uint32_t>& out, int& w, int& h, int& hotX, int& hotY)
{
    // The picture is the smallest box around both parts, measured from the image's corner. For a
    // 16 by 16 image with hot spot (8, 8) and a 32 by 32 cursor with hot spot (10, 0), left is -2,
    // top 0, right 30 and bottom 40, giving 32 by 40 with the hot spot at (10, 8).
    const int left = std::min(0, g_drag.hotX - g_drag.cursorHotX);
    const int top = std::min(0, g_drag.hotY - g_drag.cursorHotY);
    const int right = std::max(g_drag.width, g_drag.hotX - g_drag.cursorHotX + g_drag.cursorWidth);
    const int bottom = std::max(g_drag.height, g_drag.hotY - g_drag.cursorHotY + g_drag.cursorHeight);
    w = right - left;
    h = bottom - top;
    hotX = g_drag.hotX - left;
    hotY = g_drag.hotY - top;
    out.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    // Copies only pixels that are not transparent, so the cursor laid second covers the image just
    // where it has a picture. The box above contains both parts, which keeps the writes inside
    // out.
    auto lay = [&](const std::vector<uint32_t>& src, int sw, int sh, int x0, int y0) {
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                if (uint32_t v = src[static_cast<size_t>(y * sw + x)]; v >> 24)
                    out[static_cast<size_t>((y0 + y) * w + x0 + x)] = v;
    };
    lay(g_drag.image, g_drag.width, g_drag.height, -left, -top);
    if (!g_drag.cursor.empty())
        lay(g_drag.cursor, g_drag.cursorWidth, g_drag.cursorHeight, g_drag.hotX - g_drag.cursorHotX - left,
            g_drag.hotY - g_drag.cursorHotY - top);
}

void HideDrag()
{
    if (!g_drag.shown)
        return;
    // Cleared before the window is tested, so a window that has gone ends the shown state without
    // a restore.
    g_drag.shown = false;
    if (!IsWindow(g_drag.lock))
        return;
    HDC dc = GetWindowDC(g_drag.lock);
    if (!dc)
        return;
    // Walks in the row order in which ShowDrag stored the pixels. The index advances for
    // unreadable ones (CLR_INVALID) too, or the rest would land in the wrong places.
    size_t i = 0;
    for (int y = g_drag.saved.top; y < g_drag.saved.bottom; ++y)
        for (int x = g_drag.saved.left; x < g_drag.saved.right; ++x, ++i)
            if (g_drag.under[i] != CLR_INVALID)
                ::SetPixel(dc, x, y, g_drag.under[i]);
    ReleaseDC(g_drag.lock, dc);
}

void ShowDrag()
{
    // Does nothing when already shown, since saving again would take the drag picture itself for
    // the window's contents.
    if (g_drag.shown || !g_drag.visible || !IsWindow(g_drag.lock))
        return;
    std::vector<uint32_t> picture;
    int w = 0, h = 0, hotX = 0, hotY = 0;
    Compose(picture, w, h, hotX, hotY);
    HDC dc = GetWindowDC(g_drag.lock);
    if (!dc)
        return;
    // With the point at (100, 50), hot spot (10, 8) and a picture 32 by 40, the box runs from (90,
    // 42) to (122, 82).
    g_drag.saved = RECT { g_drag.at.x - hotX, g_drag.at.y - hotY, g_drag.at.x - hotX + w, g_drag.at.y - hotY + h };
    // The whole box is saved before the first pixel is drawn, including places where the picture
    // is transparent.
    g_drag.under.clear();
    for (int y = g_drag.saved.top; y < g_drag.saved.bottom; ++y)
        for (int x = g_drag.saved.left; x < g_drag.saved.right; ++x)
            g_drag.under.push_back(::GetPixel(dc, x, y));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (uint32_t v = picture[static_cast<size_t>(y * w + x)]; v >> 24)
                ::SetPixel(dc, g_drag.saved.left + x, g_drag.saved.top + y,
                           RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v)));
    ReleaseDC(g_drag.lock, dc);
    g_drag.shown = true;
}

} // namespace

// Refused while another drag is active, so ImageList_EndDrag must come between two drags. The
// pixels are copied, so the list may change or be destroyed during the drag.
BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int hotX, int hotY)
{
    ImageListObject* l = Valid(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size()) || g_drag.active)
        return FALSE;
    g_drag = Drag {};
    g_drag.image = l->images[static_cast<size_t>(index)];
    g_drag.width = l->cx;
    g_drag.height = l->cy;
    g_drag.hotX = hotX;
    g_drag.hotY = hotY;
    g_drag.active = true;
    return TRUE;
}

BOOL ImageList_SetDragCursorImage(HIMAGELIST list, int index, int hotX, int hotY)
{
    ImageListObject* l = Valid(list);
    if (!g_drag.active || !l || index < 0 || index >= static_cast<int>(l->images.size()))
        return FALSE;
    const bool shown = g_drag.shown;
    // Hidden before the cursor changes, because the new picture can cover a different box; it is
    // drawn again only if it was showing.
    HideDrag();
    g_drag.cursor = l->images[static_cast<size_t>(index)];
    g_drag.cursorWidth = l->cx;
    g_drag.cursorHeight = l->cy;
    g_drag.cursorHotX = hotX;
    g_drag.cursorHotY = hotY;
    if (shown)
        ShowDrag();
    return TRUE;
}

BOOL ImageList_DragEnter(HWND lock, int x, int y)
{
    if (!g_drag.active || !IsWindow(lock))
        return FALSE;
    // Must run before lock changes, as the saved pixels belong to the previous window.
    HideDrag();
    g_drag.lock = lock;
    g_drag.at = POINT { x, y };
    ShowDrag();
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y)
{
    if (!g_drag.active || !g_drag.lock)
        return FALSE;
    // Hiding first lets ShowDrag save the window's own pixels at the new place even where the old
    // and new boxes overlap. While the picture is switched off, the move still records the point.
    HideDrag();
    g_drag.at = POINT { x, y };
    ShowDrag();
    return TRUE;
}

// Only the window that holds the drag can let it go. The drag itself stays active, so it can enter
// another window.
BOOL ImageList_DragLeave(HWND lock)
{
    if (!g_drag.active || lock != g_drag.lock)
        return FALSE;
    HideDrag();
    g_drag.lock = nullptr;
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show)
{
    if (!g_drag.active)
        return FALSE;
    // The wish is kept even with no window entered; ShowDrag then draws nothing until
    // ImageList_DragEnter.
    g_drag.visible = show != FALSE;
    if (g_drag.visible)
        ShowDrag();
    else
        HideDrag();
    return TRUE;
}

void ImageList_EndDrag()
{
    // The window is restored before the reset discards the saved pixels. Calling this with no drag
    // active is harmless.
    HideDrag();
    g_drag = Drag {};
}

CImageList::~CImageList()
{
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    // The old list goes first, so a failed creation leaves the object empty instead of with its
    // former list.
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF maskColor)
{
    DeleteImageList();
    m_hImageList = ImageList_LoadBitmap(bitmapId, cx, grow, maskColor);
    return m_hImageList != nullptr;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    return TRUE;
}

// Takes over ownership: the list is destroyed with this object unless it is detached. An object
// that already holds a list refuses, so that one is not lost.
BOOL CImageList::Attach(HIMAGELIST list)
{
    if (m_hImageList || !Valid(list))
        return FALSE;
    m_hImageList = list;
    return TRUE;
}

// The caller becomes the owner and has to destroy the list; the object is left empty and can be
// used again.
HIMAGELIST CImageList::Detach()
{
    HIMAGELIST list = m_hImageList;
    m_hImageList = nullptr;
    return list;
}

int CImageList::Add(CBitmap* image, CBitmap* mask)
{
    // A missing mask is passed as null, which Cut takes as no mask bitmap.
    return ImageList_Add(m_hImageList, image ? static_cast<HBITMAP>(*image) : nullptr,
                         mask ? static_cast<HBITMAP>(*mask) : nullptr);
}

int CImageList::Add(CBitmap* image, COLORREF maskColor)
{
    return ImageList_AddMasked(m_hImageList, image ? static_cast<HBITMAP>(*image) : nullptr, maskColor);
}

BOOL CImageList::Replace(int index, CBitmap* image, CBitmap* mask)
{
    return ImageList_Replace(m_hImageList, index, image ? static_cast<HBITMAP>(*image) : nullptr,
                             mask ? static_cast<HBITMAP>(*mask) : nullptr);
}

BOOL CImageList::Draw(CDC* dc, int index, POINT at, UINT style) const
{
    return dc ? ImageList_Draw(m_hImageList, index, dc->m_hDC, at.x, at.y, style) : FALSE;
}
