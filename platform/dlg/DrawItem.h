#pragma once
// The records of owner-drawn controls: WM_DRAWITEM asks the parent to draw an item through the given device
// context (our own, over the control's image); WM_MEASUREITEM asks for an item's height.

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win/WinDefs.h"

// Control types.
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;

// What to draw.
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;

// The item's state.
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_DEFAULT = 0x0020;
constexpr UINT ODS_NOACCEL = 0x0100;
constexpr UINT ODS_NOFOCUSRECT = 0x0200;

struct DRAWITEMSTRUCT {
    UINT CtlType { 0 };
    UINT CtlID { 0 };
    UINT itemID { 0 };
    UINT itemAction { 0 };
    UINT itemState { 0 };
    HWND hwndItem { nullptr };
    HDC hDC { nullptr };
    RECT rcItem;
    ULONG_PTR itemData { 0 };
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

struct MEASUREITEMSTRUCT {
    UINT CtlType { 0 };
    UINT CtlID { 0 };
    UINT itemID { 0 };
    UINT itemWidth { 0 };
    UINT itemHeight { 0 };
    ULONG_PTR itemData { 0 };
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// Test support: the colour the screen shows at a client point of a child window, with what its parent and children
// show there (CLR_INVALID without a window system or outside its top-level window).
COLORREF GetShownPixel(HWND hwnd, int x, int y);
