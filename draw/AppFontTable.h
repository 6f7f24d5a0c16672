#pragma once
// The program's font table: every typeface the machine can draw, sorted by face name, so that a font number
// inside the running program is the face's rank in that order. Built once at start-up and emptied at exit;
// device fonts for text drawing are made from its entries.

#include <cstddef>
#include <cstdint>

#include "draw/FontSpec.h"
#include "platform/gdi/GdiTypes.h"

// String-table ids of the faces the program names at start-up.
constexpr UINT kLabelFaceString = 6500;
constexpr UINT kTextFaceString = 6501;
constexpr UINT kMusicFaceString = 6502;
constexpr UINT kSmallLabelFaceString = 6503;
constexpr UINT kDefaultTextFaceString = 6504;

// One face as the font enumeration reported it.
struct TFontLog {
    int16_t fontType { 0 };
    char faceName[LF_FACESIZE] {};
    LOGFONT logFont {};
};

// Creating the table also makes stored font numbers resolve through it (CFontArray::ResolveFont); destroying it
// ends that.
void CreateAppFontTable();
void DestroyAppFontTable();
// Fills the table with every family of the display, then the faces the program names, each once, and sorts it
// by face name.
void CollectAppFonts();

int GetAppFontCount();
// The record of font number i, or null outside the table.
const TFontLog* GetAppFontLog(int i);
// Index of the face with exactly this name (case-sensitive); when absent 0 with zeroIfAbsent, else -1.
int FindAppFont(const char* faceName, bool zeroIfAbsent);
// Copies face i's name into buffer (empty text outside the table); answers the buffer.
char* GetAppFontName(int i, char* buffer, size_t size);

// A device font from face i: height minus the point size, width 0, the escapement (tenths of a degree), weight
// 700 for style bit 1 and 0 otherwise, italic for bit 2, underline for bit 4. Null outside the table.
HFONT CreateAppFont(int i, int pointSize, int escapement, int style);

// Lets the user choose a font for a font spec through the font chooser (screen fonts), starting from the font
// spec's face, size and style when its face is in the table. On OK the font spec gets the chosen size, face (0 for
// a face the table lacks) and style, and the answer is true; Cancel answers false with the font spec as it was.
bool ChooseFontSpec(FontSpec& spec);

// The face that replaces a face this machine lacks when stored font numbers are resolved.
int GetDefaultTextFont();
void SetDefaultTextFont(int number);
