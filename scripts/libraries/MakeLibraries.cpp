// Writes the library files shipped with the program (resources/libraries/) through the library classes themselves,
// so a shipped file is always one the program would save. Run by hand after a change to a default library, with the
// folder as argument; the files it writes are kept in the repository:
//   cmake --build build --target brevano_make_libraries && build/brevano_make_libraries resources/libraries
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "InstrMgr/CAllotLib.h"
#include "InstrMgr/CChordLib.h"
#include "InstrMgr/CDrumLib.h"
#include "InstrMgr/CExprLib.h"
#include "InstrMgr/CInstLib.h"
#include "draw/AppFontTable.h"
#include "draw/DrawSettings.h"
#include "foundation/ResString.h"
#include "items/CSuffix.h"
#include "platform/app/PlatformInfo.h"

namespace {

bool SaveLibrary(CLibrary& library, const std::filesystem::path& folder, const char* title)
{
    CFileRecord record;
    const std::string path = (folder / (std::string(title) + ".lib")).string();
    if (path.size() >= sizeof record.m_path)
        return false;
    std::snprintf(record.m_title, sizeof record.m_title, "%s", title);
    std::memcpy(record.m_path, path.c_str(), path.size() + 1);
    if (!library.Save(record, FALSE)) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

/// Chord libraries
// Element codes of the suffix texts (the chord library's element table).
enum ChordPiece : BYTE {
    kMajor = 0, kMinor = 1, kDiminished = 2, kAugmented = 3, kSus = 4, kAdd = 6, kTwo = 11, kFour = 13, kFive = 14,
    kSix = 15, kSeven = 16, kNine = 17, kEleven = 18, kThirteen = 19, kSlash = 24, kOpen = 25, kClose = 26,
    kSharp = 29, kFlat = 30,
};

struct ChordKind {
    std::vector<int> tones;
    std::vector<BYTE> pieces;
};

// The plain triad is the library's own entry 0; these follow it, each chord code once.
const std::vector<ChordKind>& ChordKinds()
{
    static const std::vector<ChordKind> kinds = {
        { { 0, 3, 7 }, { kMinor } },
        { { 0, 4, 7, 10 }, { kSeven } },
        { { 0, 4, 7, 11 }, { kMajor, kSeven } },
        { { 0, 3, 7, 10 }, { kMinor, kSeven } },
        { { 0, 4, 7, 9 }, { kSix } },
        { { 0, 3, 7, 9 }, { kMinor, kSix } },
        { { 0, 4, 7, 10, 14 }, { kNine } },
        { { 0, 4, 7, 11, 14 }, { kMajor, kNine } },
        { { 0, 3, 7, 10, 14 }, { kMinor, kNine } },
        { { 0, 4, 7, 9, 14 }, { kSix, kSlash, kNine } },
        { { 0, 4, 7, 14 }, { kAdd, kNine } },
        { { 0, 5, 7 }, { kSus, kFour } },
        { { 0, 2, 7 }, { kSus, kTwo } },
        { { 0, 5, 7, 10 }, { kSeven, kSus, kFour } },
        { { 0, 3, 6 }, { kDiminished } },
        { { 0, 3, 6, 9 }, { kDiminished, kSeven } },
        { { 0, 3, 6, 10 }, { kMinor, kSeven, kFlat, kFive } },
        { { 0, 4, 8 }, { kAugmented } },
        { { 0, 4, 8, 10 }, { kSeven, kSharp, kFive } },
        { { 0, 4, 6, 10 }, { kSeven, kFlat, kFive } },
        { { 0, 4, 7, 10, 13 }, { kSeven, kFlat, kNine } },
        { { 0, 4, 7, 10, 15 }, { kSeven, kSharp, kNine } },
        { { 0, 3, 7, 11 }, { kMinor, kOpen, kMajor, kSeven, kClose } },
        { { 0, 4, 7, 10, 14, 17 }, { kEleven } },
        { { 0, 3, 7, 10, 14, 17 }, { kMinor, kEleven } },
        { { 0, 4, 7, 10, 14, 21 }, { kThirteen } },
        { { 0, 7 }, { kFive } },
    };
    return kinds;
}

// A leading quality sits on the baseline at the root's size; what follows it (extensions, alterations, "sus", "add")
// is set smaller and raised, accidentals a little higher so they centre on the figures.
void AddChordKind(CChordLib& library, const ChordKind& kind, int16_t face, int size)
{
    const int pieces = static_cast<int>(kind.pieces.size());
    std::vector<BYTE> memory(ItemRecord::kObjectWord + SuffixRecord::kElements +
                                 static_cast<size_t>(SuffixRecord::Element::kSize * pieces),
                             0);
    auto* suffix = new (memory.data()) CSuffix;
    suffix->SetChord(0, static_cast<int>(kind.tones.size()), kind.tones.data());
    suffix->SetSize(static_cast<int16_t>(ItemRecord::kObjectWord + SuffixRecord::kElements));
    const int raised = -size * 20 * 2 / 5;
    for (int i = 0; i < pieces; ++i) {
        const BYTE piece = kind.pieces[static_cast<size_t>(i)];
        const bool quality = i == 0 && piece <= kAugmented;
        BYTE* element = suffix->AddElement();
        // Glued to the root and to each other, as a symbol is one word.
        StoreI16(element + SuffixRecord::Element::kXAdvance, static_cast<int16_t>(i == 0 ? 10 : 0));
        int rise = quality ? 0 : raised;
        int pointSize = quality ? size : size * 3 / 4;
        if (piece == kSharp || piece == kFlat) {
            rise -= size * 20 / 5;
            pointSize = size;
        }
        StoreI16(element + SuffixRecord::Element::kYOffset, static_cast<int16_t>(rise));
        FontSpec { face, static_cast<int16_t>(pointSize), 0, 0 }.Store(element + SuffixRecord::Element::kFont);
        element[SuffixRecord::Element::kPiece] = piece;
    }
    library.AddEntry(suffix);
}

bool SaveChordLibrary(const std::filesystem::path& folder, const char* faceName, int size, const char* title)
{
    CChordLib library;
    const auto face = static_cast<int16_t>(FindAppFont(faceName, false));
    if (face < 0) {
        std::fprintf(stderr, "no font %s\n", faceName);
        return false;
    }
    library.SetRootFont(FontSpec { face, static_cast<int16_t>(size), 0, 0 });
    library.SetAccidentalFont(FontSpec { GetDefaultFonts().defaultMusic.face, static_cast<int16_t>(size + 2), 0, 0 });
    // "maj", "m", "dim", "+".
    library.SetStyleChoice(kMajor, 2);
    library.SetStyleChoice(kMinor, 2);
    library.SetStyleChoice(kDiminished, 1);
    library.SetStyleChoice(kAugmented, 2);
    for (const ChordKind& kind : ChordKinds())
        AddChordKind(library, kind, face, size);
    return SaveLibrary(library, folder, title);
}

// The built-in expression texts, each in the default text font at 12 points; the font chunk names that face, so
// the file reads the same on a machine that numbers its fonts otherwise.
bool WriteExpressions(const std::filesystem::path& folder)
{
    CExprLib expressions;
    expressions.AddBuiltInEntries();
    return SaveLibrary(expressions, folder, "Expressions");
}

} // namespace

/// Drum map and instruments
struct KitDrum {
    int key;
    int position; // staff steps from the middle line, up positive
    bool cymbal;  // hi-hats and cymbals take the cross head
};
// A drum kit of 16 on the usual drum-staff lines: bass drums in the bottom spaces, snares on the third space, toms
// from the second line up to the fourth space, hi-hats, ride and crash above the staff's top.
constexpr KitDrum kKit[] = {
    { 35, -4, false }, { 36, -3, false }, { 37, 1, false }, { 38, 1, false }, { 39, -6, false }, { 40, 1, false },
    { 41, -2, false }, { 42, 5, true },   { 43, -1, false }, { 44, -5, true }, { 45, 0, false }, { 46, 5, true },
    { 47, 2, false },  { 48, 3, false },  { 49, 6, true },  { 51, 4, true },
};
constexpr int kCymbalKeys[] = { 42, 44, 46, 49, 51, 52, 55, 57, 59 };
constexpr BYTE kNormalHead = 0;
constexpr BYTE kCrossHead = 3;

// The General MIDI drum map: keys 35-81 named, the normal head but for hi-hats and cymbals, the kit in use.
void MakeGeneralMidiMap(CDrumLib& drums)
{
    drums.SetDefaultNames();
    for (int key = 0; key < CDrumLib::kKeys; ++key) {
        drums.SetInUse(key, false);
        drums.SetPosition(key, 0);
        drums.SetHead(key, kNormalHead);
    }
    for (int key : kCymbalKeys)
        drums.SetHead(key, kCrossHead);
    for (const KitDrum& drum : kKit) {
        drums.SetInUse(drum.key, true);
        drums.SetPosition(drum.key, drum.position);
    }
}

// The drum map, then the built-in instruments, whose percussion rows take that map's drums.
bool WriteDrumsAndInstruments(const std::filesystem::path& folder)
{
    CDrumLib drums;
    MakeGeneralMidiMap(drums);
    bool ok = SaveLibrary(drums, folder, "GM Drum Map");
    SetLibrary(LibraryKind::kDrumMap, &drums);
    CInstLib instruments;
    ok = instruments.LoadBuiltIn() && SaveLibrary(instruments, folder, "Orchestra") && ok;
    SetLibrary(LibraryKind::kDrumMap, nullptr);
    return ok;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    // Font numbers are those of the program's font table, which needs the window system (no display needed).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    if (!StartPlatformGui(qtArgc, argv))
        return 1;
    RegisterStringTable();
    CreateAppFontTable();
    CollectAppFonts();
    InitDrawDefaults();
    // The medium spacing is the built-in table.
    CAllotLib allotments;
    bool ok = SaveLibrary(allotments, folder, "Medium Allotments");
    // The chord libraries the preferences' chord fonts name ("Times 12pt" ...).
    ok = SaveChordLibrary(folder, "Times", 12, "Chord Library (Times 12pt)") && ok;
    ok = SaveChordLibrary(folder, "Times", 14, "Chord Library (Times 14pt)") && ok;
    ok = SaveChordLibrary(folder, "Arial", 12, "Chord Library (Arial 12pt)") && ok;
    ok = SaveChordLibrary(folder, "Arial", 14, "Chord Library (Arial 14pt)") && ok;
    ok = WriteExpressions(folder) && ok;
    ok = WriteDrumsAndInstruments(folder) && ok;
    DestroyAppFontTable();
    StopPlatformGui();
    return ok ? 0 : 1;
}
