#pragma once
// The fonts the program can name: the installed families, the faces the editor's stored documents ask for
// ("MS Sans Serif", "Times New Roman", "Courier New", ...) with the installed family that stands for each, and
// the music face "Merlune", which draws its 8-bit codes with a SMuFL font through the music glyph table.

#include "platform/gdi/GdiTypes.h"

#include <string>
#include <vector>

// The face name of the program's music font.
constexpr const char* kMusicFaceName = "Merlune";

// True for the music face (exact, case-sensitive name).
bool IsMusicFace(const char* faceName);

// True when fonts can be measured: the GUI side of the platform is started (a headless run has none).
bool CanMeasureFonts();

// Reads the system's font configuration (its rules, font folders and caches) and makes it the one fonts are found
// and matched with, as the font library does at the first font named, but without its pass over the folder of
// configuration templates, which only describes them to configuration tools and changes no match: a third of the
// library's reading. For a start that draws at once, before anything in the process has named a font (it would
// replace a configuration already in use). False when the files do not read or name no cache folder: the library
// then reads them its own way, with its own warnings and stand-ins, at the first font named.
bool ReadFontConfiguration();

// The installed family that draws a face: the face itself when installed, its substitute from the table, or a
// family of the same kind (serif, sans serif, fixed) for a face the table does not know. Never empty.
std::string ResolveFontFamily(const char* faceName);

// Makes the SMuFL font behind the music face available; false when its file cannot be loaded (the music face
// then draws nothing). Safe to call again; the GUI side of the platform must be started.
bool LoadMusicFont();
// Full path of the SMuFL font file the music face uses.
std::string MusicFontFile();
// Forgets the loaded music font and every measurement, as the GUI side that holds the fonts ends; a GUI side started
// again loads and measures afresh.
void ForgetLoadedFonts();

// One face as font enumeration reports it.
struct FontFaceInfo {
    std::string faceName;
    int fontType { TRUETYPE_FONTTYPE };
    BYTE charSet { ANSI_CHARSET };
    BYTE pitchAndFamily { VARIABLE_PITCH | FF_DONTCARE };
};

// Every face the program can select: the installed families, the substituted names and the music face, each
// once, in no particular order.
std::vector<FontFaceInfo> ListFontFaces();

// Font enumeration the platform way: calls proc once per family (face == null or empty) or once for the named
// face when it can be selected; stops when proc answers 0 and answers the last value proc gave (1 when none ran).
using FONTENUMPROC = int (*)(const LOGFONT* logFont, const TEXTMETRIC* metric, DWORD fontType, LPARAM data);
int EnumFontFamilies(HDC dc, const char* face, FONTENUMPROC proc, LPARAM data);
