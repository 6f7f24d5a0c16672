#pragma once
// Small drawing helpers that work on the current drawing context and artist: handle hits, parenthesis glyphs,
// text shortened to a width, gradients, 3-D edges and frames, bitmaps in a state, and scrolling part of the
// context.

#include <cstddef>

#include "platform/core/CRect.h"
#include "platform/gdi/GdiTypes.h"

class CDC;

// True when the point lies within the zoomed size of 2 units of the handle point, in x and in y.
bool HitHandle(POINT point, int handleX, int handleY);

// Draws the music face's opening (glyph 40) or closing (glyph 41) parenthesis spanning top to bottom at x, with
// the font saved and restored around it; answers the x after the glyph.
int DrawParenGlyph(int x, int top, int bottom, bool opening);

// Shortens text (a buffer of size bytes) with "..." until its width in the current font is at most width; text
// that fits stays as it is. With no room even for the dots, the text ends empty.
void EllipsizeText(char* text, size_t size, int width);

// Fills the rectangle with a gradient from start to end, per channel: row by row from the top (direction 0) or
// column by column from the left (any other direction). Nothing on displays of fewer than 256 colours.
void FillGradientRect(CDC* dc, const RECT& rect, COLORREF start, COLORREF end, int direction);

// A 3-D edge around the rectangle in the current context: sunken when the flag is set, else raised.
void DrawEdgeRect(const RECT& rect, bool sunken);
// A sunken 3-D edge around (l - 1, t - 1, r + edge width, b + edge height), r widened by the vertical scroll-bar
// width when scroll is set.
void DrawSunkenFrame(int left, int top, int right, int bottom, bool scroll);
// The bitmap at its own size at (x, y), drawn in a state (DSS_NORMAL or DSS_DISABLED).
void DrawBitmapState(int x, int y, HBITMAP bitmap, UINT state);
// Scrolls the rectangle of the current context by (dx, dy) inside itself, answers the uncovered rectangle in
// update and fills it with the background colour.
void ScrollDCArea(const RECT& rect, int dx, int dy, RECT& update);

// Image `index` of the picture strip resource `bitmapId`, cut into 16-pixel-wide images with light grey as the
// see-through colour, at (x, y) of the current context: mode 13 draws it see-through, any other mode on the
// button-face colour. Nothing when the strip or the image is missing.
void DrawStripImage(int x, int y, int bitmapId, int index, int mode);

// A small five-line staff across the cell, clipped to it, with a note head on the staff step (0 the bottom line,
// one step per line and space upward).
void DrawStaffStepPreview(const RECT& cell, int step);
