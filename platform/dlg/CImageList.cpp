#include "platform/dlg/CImageList.h"

#include <algorithm>
#include <memory>
#include <set>

#include "platform/gdi/GdiObjects.h"

struct ImageListObject {
    int cx { 0 };
    int cy { 0 };
    UINT flags { 0 };
    COLORREF background { CLR_NONE };
    // Each image as 0xAARRGGBB rows; alpha 0 marks a transparent pixel.
    std::vector<std::vector<uint32_t>> images;
};

namespace {

std::set<HIMAGELIST>& Lists()
{
    static std::set<HIMAGELIST> lists;
    return lists;
}

ImageListObject* Valid(HIMAGELIST list)
{
    return list && Lists().count(list) ? list : nullptr;
}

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
    if (!px.bits || px.width < list.cx)
        return false;
    const BitmapPixels mk = mask ? GetBitmapPixels(mask) : BitmapPixels {};
    const int count = px.width / list.cx;
    const bool masked = (list.flags & ILC_MASK) != 0;
    for (int n = 0; n < count; ++n) {
        std::vector<uint32_t> pixels(static_cast<size_t>(list.cx) * static_cast<size_t>(list.cy), 0xFFFFFFFFu);
        for (int y = 0; y < list.cy && y < px.height; ++y) {
            for (int x = 0; x < list.cx; ++x) {
                const int sx = n * list.cx + x;
                uint32_t value = px.bits[y * px.stride + sx] | 0xFF000000u;
                if (masked) {
                    if (maskColor && (value & 0xFFFFFF) == (Argb(*maskColor) & 0xFFFFFF))
                        value = 0;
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

BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask)
{
    ImageListObject* l = Valid(list);
    std::vector<std::vector<uint32_t>> cut;
    if (!l || index < 0 || index >= static_cast<int>(l->images.size()) || !Cut(*l, image, mask, nullptr, cut))
        return FALSE;
    l->images[static_cast<size_t>(index)] = cut.front();
    return TRUE;
}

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

CImageList::~CImageList()
{
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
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

BOOL CImageList::Attach(HIMAGELIST list)
{
    if (m_hImageList || !Valid(list))
        return FALSE;
    m_hImageList = list;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST list = m_hImageList;
    m_hImageList = nullptr;
    return list;
}

int CImageList::Add(CBitmap* image, CBitmap* mask)
{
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
