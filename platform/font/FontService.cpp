/*
 * Maps the face names that documents and the program use to font families that can draw them, and
 * lists those faces for enumeration. A name goes through the music face, then a fixed substitute
 * table, then the installed families, and last a guess from its spelling, so resolution ends with
 * some family name. The music font is loaded on first need under one lock, and its success or
 * failure is remembered until the loaded fonts are forgotten. Loading or forgetting it also drops
 * the measurements kept by the drawing code, which depend on what names resolve to.
 */
#include "platform/font/FontService.h"

#include "platform/gdi/CDC.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#ifndef BREVANO_FONT_DIR
// Without a folder set by the build, the path is relative to the working directory:
// "./Bravura.otf".
#define BREVANO_FONT_DIR "."
#endif

namespace {

enum class FontServiceKind { Sans, Serif, Mono };

struct Substitute {
    const char* face;
    const char* family;
    // Read only for the pitch and family bits in enumeration; resolving a name uses the family
    // field directly.
    FontServiceKind kind;
};

// Faces stored documents and the program's own defaults name, and the installed families that draw them.
constexpr Substitute kSubstitutes[] = {
    // Sans serif faces.
    { "MS Sans Serif", "Liberation Sans", FontServiceKind::Sans },
    { "MS Shell Dlg", "Liberation Sans", FontServiceKind::Sans },
    { "MS Shell Dlg 2", "Liberation Sans", FontServiceKind::Sans },
    { "Arial", "Liberation Sans", FontServiceKind::Sans },
    { "Helvetica", "Liberation Sans", FontServiceKind::Sans },
    { "Tahoma", "Liberation Sans", FontServiceKind::Sans },
    { "Verdana", "Liberation Sans", FontServiceKind::Sans },
    { "System", "Liberation Sans", FontServiceKind::Sans },
    { "Small Fonts", "Liberation Sans", FontServiceKind::Sans },
    // Serif faces.
    { "Times New Roman", "Liberation Serif", FontServiceKind::Serif },
    { "Times", "Liberation Serif", FontServiceKind::Serif },
    { "MS Serif", "Liberation Serif", FontServiceKind::Serif },
    { "Georgia", "Liberation Serif", FontServiceKind::Serif },
    // Fixed-pitch faces.
    { "Courier New", "Liberation Mono", FontServiceKind::Mono },
    { "Courier", "Liberation Mono", FontServiceKind::Mono },
    { "Fixedsys", "Liberation Mono", FontServiceKind::Mono },
    { "Lucida Console", "Liberation Mono", FontServiceKind::Mono },
};

const char* FamilyOfKind(FontServiceKind kind)
{
    switch (kind) {
    case FontServiceKind::Serif:
        return "Liberation Serif";
    case FontServiceKind::Mono:
        return "Liberation Mono";
    default:
        return "Liberation Sans";
    }
}

// A guess at an unknown face's kind from its name.
FontServiceKind GuessKind(const std::string& face)
{
    std::string lower = face;
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
    // which it does not accept.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Tested first, so that a name such as "Foo Sans Mono" counts as fixed-pitch.
    if (lower.find("mono") != std::string::npos || lower.find("courier") != std::string::npos ||
        lower.find("console") != std::string::npos || lower.find("fixed") != std::string::npos)
        return FontServiceKind::Mono;
    // Must come before the serif test: "Foo Sans Serif" contains "serif" too.
    if (lower.find("sans") != std::string::npos)
        return FontServiceKind::Sans;
    if (lower.find("serif") != std::string::npos || lower.find("roman") != std::string::npos ||
        lower.find("times") != std::string::npos || lower.find("book") != std::string::npos)
        return FontServiceKind::Serif;
    return FontServiceKind::Sans;
}

// Guards the two variables below; an empty family means the font is not loaded.
std::mutex g_musicLock;
QString g_musicFamily;
bool g_musicTried = false;

bool HasGui()
{
    return QGuiApplication::instance() != nullptr;
}

} // namespace

bool CanMeasureFonts()
{
    return HasGui();
}

bool ReadFontConfiguration()
{
    FcConfig* config = FcConfigCreate();
    if (config == nullptr)
        return false;
    bool cached = false;
    if (FcConfigParseAndLoad(config, nullptr, FcTrue)) {
        if (FcStrList* folders = FcConfigGetCacheDirs(config)) {
            // One cache folder is enough; without any, the configuration is not made current.
            cached = FcStrListNext(folders) != nullptr;
            FcStrListDone(folders);
        }
    }
    // Made current, the configuration is held by the library, which releases it as it would its own.
    const bool current = cached && FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
    // Gives up this function's own reference on success and failure alike.
    FcConfigDestroy(config);
    return current;
}

bool IsMusicFace(const char* faceName)
{
    return faceName && std::strcmp(faceName, kMusicFaceName) == 0;
}

std::string MusicFontFile()
{
    return std::string(BREVANO_FONT_DIR) + "/Bravura.otf";
}

bool LoadMusicFont()
{
    {
        // The lock ends with this block, so it is not held while the measurements are dropped.
        std::lock_guard<std::mutex> lock(g_musicLock);
        if (!g_musicFamily.isEmpty())
            return true;
        // A call made before the GUI starts is not counted as a try, so a later one can still load
        // the font.
        if (g_musicTried || !HasGui())
            return false;
        // Set before loading, so a missing or unreadable file is tried once and not at every text
        // drawn.
        g_musicTried = true;
        const int id = QFontDatabase::addApplicationFont(QString::fromStdString(MusicFontFile()));
        if (id < 0)
            return false;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            return false;
        g_musicFamily = families.front();
    }
    // A new family can change what a face name resolves to.
    DropFontMeasurements();
    return true;
}

void ForgetLoadedFonts()
{
    {
        std::lock_guard<std::mutex> lock(g_musicLock);
        g_musicFamily.clear();
        g_musicTried = false;
    }
    DropFontObjects();
}

std::string ResolveFontFamily(const char* faceName)
{
    const std::string face = faceName ? faceName : "";
    // LoadMusicFont takes the same non-recursive lock, so it must return before the lock is taken
    // here. If loading fails, the name goes on through the steps below.
    if (IsMusicFace(faceName) && LoadMusicFont()) {
        std::lock_guard<std::mutex> lock(g_musicLock);
        return g_musicFamily.toStdString();
    }
    for (const Substitute& s : kSubstitutes)
        if (face == s.face)
            return s.family;
    if (!face.empty() && HasGui() && QFontDatabase::hasFamily(QString::fromStdString(face)))
        return face;
    // An empty or null name matches no pattern and gives "Liberation Sans".
    return FamilyOfKind(GuessKind(face));
}

std::vector<FontFaceInfo> ListFontFaces()
{
    std::vector<FontFaceInfo> faces;
    std::set<std::string> seen;
    // The first entry of a name wins, so an installed family keeps its own pitch when the table
    // names it again.
    auto add = [&](const std::string& name, BYTE charSet, BYTE pitch) {
        if (name.empty() || !seen.insert(name).second)
            return;
        FontFaceInfo info;
        // Leaves room for the terminating zero in a LOGFONT's face name.
        info.faceName = name.substr(0, LF_FACESIZE - 1);
        info.charSet = charSet;
        info.pitchAndFamily = pitch;
        faces.push_back(info);
    };
    LoadMusicFont();
    // Without a GUI, the list is just the table's names and the music face.
    if (HasGui()) {
        for (const QString& family : QFontDatabase::families()) {
            const bool fixed = QFontDatabase::isFixedPitch(family);
            add(family.toStdString(), ANSI_CHARSET, fixed ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS));
        }
    }
    for (const Substitute& s : kSubstitutes) {
        const BYTE family =
            s.kind == FontServiceKind::Mono ? FF_MODERN : (s.kind == FontServiceKind::Serif ? FF_ROMAN : FF_SWISS);
        add(s.face, ANSI_CHARSET, (s.kind == FontServiceKind::Mono ? FIXED_PITCH : VARIABLE_PITCH) | family);
    }
    add(kMusicFaceName, SYMBOL_CHARSET, VARIABLE_PITCH | FF_DECORATIVE);
    return faces;
}

int EnumFontFamilies(HDC, const char* face, FONTENUMPROC proc, LPARAM data)
{
    if (!proc)
        return 0;
    std::vector<FontFaceInfo> faces = ListFontFaces();
    if (face && *face) {
        // A name that is not listed leaves nothing to report: proc is not called and the answer is
        // 1.
        faces.erase(
            std::remove_if(faces.begin(), faces.end(), [&](const FontFaceInfo& f) { return f.faceName != face; }),
            faces.end());
    }
    CDC info;
    info.CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    int result = 1;
    for (const FontFaceInfo& f : faces) {
        LOGFONT logFont {};
        // Negative asks for a character height of 16 pixels; a positive value would mean the whole
        // cell, ascent plus descent.
        logFont.lfHeight = -16;
        logFont.lfWeight = FW_NORMAL;
        logFont.lfCharSet = f.charSet;
        logFont.lfPitchAndFamily = f.pitchAndFamily;
        // The structure starts zeroed and its last byte is not written, so the name stays
        // terminated.
        std::strncpy(logFont.lfFaceName, f.faceName.c_str(), LF_FACESIZE - 1);
        CFont font;
        font.CreateFontIndirect(&logFont);
        const HGDIOBJ old = info.SelectObject(&font);
        TEXTMETRIC metric {};
        info.GetTextMetrics(&metric);
        // The font must be deselected before it goes out of scope at the end of this pass, as the
        // context still refers to it.
        info.SelectObject(old);
        result = proc(&logFont, &metric, static_cast<DWORD>(f.fontType), data);
        if (result == 0)
            break;
    }
    return result;
}
