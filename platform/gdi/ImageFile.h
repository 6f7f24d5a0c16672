#pragma once
// Writing a bitmap out as a picture file, so that what the program drew can be looked at outside it.

#include "platform/gdi/GdiTypes.h"

// Writes the bitmap's pixels to path as a PNG file; false when the bitmap is not live or the file cannot be
// written.
bool SaveBitmapAsPng(HBITMAP bitmap, const char* path);

// Reads a PNG file into a new bitmap of its size; null when the file cannot be read as a picture.
HBITMAP LoadBitmapFromPng(const char* path);

// Loading a picture file the window system's way: only bitmaps from a file (LR_LOADFROMFILE) are offered, read
// as a BMP file into a new bitmap of its size (LR_CREATEDIBSECTION or not, the bitmap is the same); null when
// the file is missing, is no BMP file, or another kind of image is asked for. The caller deletes the bitmap.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
HANDLE LoadImage(LPVOID instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
