/*
 * Holds the font faces in one process-wide vector and turns its entries into device fonts or
 * font-chooser settings. CollectAppFonts fills the vector from the enumeration and sorts it,
 * creating the table first if need be; the lookups don't create it and answer as if it were empty.
 * A font number is a position in the sorted vector, so numbers taken before a collection that adds
 * faces may name other faces after it.
 */
#include "draw/AppFontTable.h"

#include "draw/CFontArray.h"
#include "draw/FontRefs.h"
#include "foundation/ResString.h"
#include "platform/commdlg/FontDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/Ansi.h"
#include "platform/font/FontService.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

std::vector<TFontLog>* g_table = nullptr;
int g_defaultTextFont = 0;

std::vector<TFontLog>& Table()
{
    if (!g_table)
        CreateAppFontTable();
    return *g_table;
}

// A face's record as enumeration reports it (16 pixels high, normal weight), once per name.
void AddFace(std::vector<TFontLog>& table, const FontFaceInfo& face)
{
    if (face.faceName.empty())
        return;
    // The comparison is case-sensitive, so names that differ only in case stay separate entries.
    for (const TFontLog& f : table)
        if (std::strncmp(f.faceName, face.faceName.c_str(), LF_FACESIZE) == 0)
            return;
    TFontLog record;
    record.fontType = static_cast<int16_t>(face.fontType);
    lstrcpyn(record.faceName, face.faceName.c_str(), LF_FACESIZE);
    LOGFONT& lf = record.logFont;
    lf = LOGFONT {};
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = face.charSet;
    lf.lfPitchAndFamily = face.pitchAndFamily;
    lstrcpyn(lf.lfFaceName, face.faceName.c_str(), LF_FACESIZE);
    table.push_back(record);
}

// Dictionary order: letters compare regardless of case first, then by case, so the order is stable.
bool FaceBefore(const TFontLog& a, const TFontLog& b)
{
    // "Arial" and "arial" fold to the same text, so the second comparison decides: 'A' (65) goes
    // before 'a' (97).
    const int folded = strcasecmp(a.faceName, b.faceName);
    if (folded != 0)
        return folded < 0;
    return std::strcmp(a.faceName, b.faceName) < 0;
}

} // namespace

void CreateAppFontTable()
{
    if (!g_table)
        g_table = new std::vector<TFontLog>();
    // Stored font numbers are resolved through the document's table and this one from now on.
    SetFontTranslation(&CFontArray::ResolveFont);
}

void DestroyAppFontTable()
{
    // Unhooked before the delete, so that no stored font number is resolved through a table that
    // is gone.
    SetFontTranslation(nullptr);
    delete g_table;
    g_table = nullptr;
}

void CollectAppFonts()
{
    // The names are all the table needs: no face is opened or measured until something draws with it. The faces
    // the program names itself (labels, texts, the music face) are among those listed.
    std::vector<TFontLog>& table = Table();
    for (const FontFaceInfo& face : ListFontFaces())
        AddFace(table, face);
    std::stable_sort(table.begin(), table.end(), FaceBefore);
}

int GetAppFontCount()
{
    return g_table ? static_cast<int>(g_table->size()) : 0;
}

// The pointer leads into the vector: adding or sorting faces, or destroying the table, makes it
// stale.
const TFontLog* GetAppFontLog(int i)
{
    if (!g_table || i < 0 || i >= static_cast<int>(g_table->size()))
        return nullptr;
    return &(*g_table)[static_cast<size_t>(i)];
}

int FindAppFont(const char* faceName, bool zeroIfAbsent)
{
    if (g_table && faceName)
        for (size_t i = 0; i < g_table->size(); ++i)
            if (std::strncmp((*g_table)[i].faceName, faceName, LF_FACESIZE) == 0)
                return static_cast<int>(i);
    return zeroIfAbsent ? 0 : -1;
}

char* GetAppFontName(int i, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return buffer;
    const TFontLog* log = GetAppFontLog(i);
    // strncpy writes no terminator when the name fills the space, so the last byte is set by hand:
    // a buffer of 5 gets "Aria" from "Arial".
    std::strncpy(buffer, log ? log->faceName : "", size - 1);
    buffer[size - 1] = 0;
    return buffer;
}

HFONT CreateAppFont(int i, int pointSize, int escapement, int style)
{
    const TFontLog* log = GetAppFontLog(i);
    if (!log)
        return nullptr;
    LOGFONT lf = log->logFont;
    // A negative height asks for character height instead of cell height. The size goes in
    // unconverted, 12 as -12 units, whatever the device's resolution.
    lf.lfHeight = -pointSize;
    lf.lfWidth = 0;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    lf.lfWeight = (style & 1) ? FW_BOLD : FW_DONTCARE;
    lf.lfItalic = (style & 2) ? 1 : 0;
    lf.lfUnderline = (style & 4) ? 1 : 0;
    return ::CreateFontIndirect(&lf);
}

int GetDefaultTextFont()
{
    return g_defaultTextFont;
}

void SetDefaultTextFont(int number)
{
    g_defaultTextFont = number;
}

bool ChooseFontSpec(FontSpec& spec)
{
    LOGFONT start {};
    DWORD flags = CF_SCREENFONTS | CF_EFFECTS;
    // For a face outside the table the flag stays off, so the chooser opens without a preset font.
    if (const TFontLog* log = GetAppFontLog(spec.face)) {
        start = log->logFont;
        start.lfWeight = (spec.style & FontSpec::kBold) != 0 ? 700 : 0;
        start.lfItalic = (spec.style & FontSpec::kItalic) != 0 ? 1 : 0;
        start.lfUnderline = (spec.style & FontSpec::kUnderline) != 0 ? 1 : 0;
        // Points become pixels at 72 to the inch: size 12 at 96 dots per inch gives -(96 * 12) /
        // 72 = -16.
        start.lfHeight = -(GetDeviceCaps(nullptr, LOGPIXELSY) * spec.size) / 72;
        flags |= CF_INITTOLOGFONTSTRUCT;
    }
    CFontDialog dialog(&start, flags);
    if (dialog.DoModal() != IDOK) {
        return false;
    }
    const CString face = dialog.GetFaceName();
    // The chooser counts in tenths of a point and the division drops the rest: 120 and 125 both
    // give 12.
    spec.size = static_cast<int16_t>(dialog.GetSize() / 10);
    spec.face = static_cast<int16_t>(FindAppFont(face.GetString(), true));
    spec.style =
        static_cast<uint8_t>((dialog.IsBold() ? FontSpec::kBold : 0) | (dialog.IsItalic() ? FontSpec::kItalic : 0) |
                             (dialog.IsUnderline() ? FontSpec::kUnderline : 0));
    return true;
}
