#pragma once
// Image lists: equal-sized images kept side by side in one strip, with a colour that stands for "transparent"
// when the list is masked; images are added from bitmaps, replaced, removed and drawn through a device context.
// Trees, tabs and palettes take their pictures from them. The framework's CImageList over them.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win/WinDefs.h"

struct ImageListObject;
using HIMAGELIST = ImageListObject*;

// Creation flags.
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

// Drawing styles.
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_MASK = 0x0010;
constexpr UINT ILD_BLEND25 = 0x0002;
constexpr UINT ILD_BLEND50 = 0x0004;
constexpr UINT ILD_SELECTED = ILD_BLEND50;
constexpr UINT ILD_FOCUS = ILD_BLEND25;

constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// A null answer for a size below 1 or too large.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Adds the images of a bitmap as wide as a whole number of images (a strip); the mask bitmap (may be null)
// marks transparent pixels white. Answers the first new index, -1 on a fault.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// The same with every pixel of the mask colour transparent.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
// A list of the picture strip resource of the id cut into images cx wide (as high as the picture), every pixel
// of the mask colour transparent (CLR_NONE: none). Null when there is no such picture or it is narrower than cx.
HIMAGELIST ImageList_LoadBitmap(UINT bitmapId, int cx, int grow, COLORREF maskColor);
BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
// Icons and cursors: the picture of the icon, scaled to the list's size, with its transparent pixels (alpha 0);
// index -1 adds it. Answers the index, -1 when the icon has no picture to give.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon)
{
    return ImageList_ReplaceIcon(list, -1, icon);
}
// Where icon and cursor pictures come from (the window layer that loads them): 0xAARRGGBB rows. Installs the
// source (empty to remove) and answers the one it replaces; without one no icon has a picture.
using IconPictureSource = std::function<bool(HICON icon, std::vector<uint32_t>& pixels, int& width, int& height)>;
IconPictureSource SetIconPictureSource(IconPictureSource source);
// index -1 removes every image.
BOOL ImageList_Remove(HIMAGELIST list, int index);
// Draws the image at (x, y) on the context: transparent pixels of a masked list are left alone; ILD_SELECTED
// and ILD_FOCUS blend the image with the highlight colour.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
// The image's pixels as 0xAARRGGBB rows, alpha 0 where it is transparent.
BOOL ImageList_GetPixels(HIMAGELIST list, int index, std::vector<uint32_t>& pixels, int& width, int& height);

// Dragging an image over a window (one drag at a time): the image is drawn on the window, in its window
// coordinates, over a copy of what it covers, which comes back when the image moves or leaves.
BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int hotX, int hotY);
BOOL ImageList_DragEnter(HWND lock, int x, int y);
BOOL ImageList_DragMove(int x, int y);
BOOL ImageList_DragLeave(HWND lock);
void ImageList_EndDrag();
BOOL ImageList_DragShowNolock(BOOL show);
// A cursor picture drawn with the drag image, its hot spot at the drag image's point.
BOOL ImageList_SetDragCursorImage(HIMAGELIST list, int index, int hotX, int hotY);

class CImageList {
public:
    CImageList() = default;
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    HIMAGELIST m_hImageList { nullptr };
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // From a picture strip resource, as ImageList_LoadBitmap.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF maskColor);
    BOOL DeleteImageList();
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();

    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    int Add(CBitmap* image, CBitmap* mask);
    int Add(CBitmap* image, COLORREF maskColor);
    BOOL Replace(int index, CBitmap* image, CBitmap* mask);
    BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
    BOOL Draw(CDC* dc, int index, POINT at, UINT style) const;
    BOOL BeginDrag(int index, POINT hotSpot) { return ImageList_BeginDrag(m_hImageList, index, hotSpot.x, hotSpot.y); }
    static BOOL DragEnter(HWND lock, POINT at) { return ImageList_DragEnter(lock, at.x, at.y); }
    static BOOL DragMove(POINT at) { return ImageList_DragMove(at.x, at.y); }
    static BOOL DragLeave(HWND lock) { return ImageList_DragLeave(lock); }
    static void EndDrag() { ImageList_EndDrag(); }
    COLORREF SetBkColor(COLORREF color) { return ImageList_SetBkColor(m_hImageList, color); }
    COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
};
