#pragma once
// Writing a bitmap out as a picture file, so that what the program drew can be looked at outside it.

#include "platform/gdi/GdiTypes.h"

// Writes the bitmap's pixels to path as a PNG file; false when the bitmap is not live or the file cannot be
// written.
bool SaveBitmapAsPng(HBITMAP bitmap, const char* path);

// Reads a PNG file into a new bitmap of its size; null when the file cannot be read as a picture.
HBITMAP LoadBitmapFromPng(const char* path);
