// Every chord kind of the shipped chord libraries drawn on C, one column per library, with C/E and G7/B in both
// bass forms below: a page written into the build folder (chord-symbol-page.png) to be looked at, and checked
// for what can be measured: every kind names itself (no "?"), its suffix follows the root and stays on its row.
#include "tests/draw/ArtistTestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

#include "InstrMgr/CChordLib.h"
#include "foundation/ResString.h"
#include "items/CSuffix.h"
#include "draw/AppFontTable.h"
#include "items/SuffixRecord.h"
#include "platform/core/LittleEndian.h"
#include "platform/gdi/ImageFile.h"
#include "score/CPreferences.h"

namespace fs = std::filesystem;

namespace {

fs::path ShippedChordFolder()
{
    for (fs::path dir = fs::canonical("/proc/self/exe").parent_path(); dir != dir.parent_path();
         dir = dir.parent_path())
        if (fs::is_directory(dir / "resources" / "libraries"))
            return dir / "resources" / "libraries";
    return {};
}

constexpr const char* kLibraries[] = { "Chord Library (Times 12pt)", "Chord Library (Times 14pt)",
                                       "Chord Library (Arial 12pt)", "Chord Library (Arial 14pt)" };
constexpr int kColumn = 190;
constexpr int kRow = 44;

class ChordSymbolPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartDrawingTest();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        SetLibraryFolders("/nonexistent-user-libraries", ShippedChordFolder().string());
    }
    void TearDown() override
    {
        SetLibrary(LibraryKind::kChord, nullptr);
        SetLibraryFolders({}, {});
    }
};

TEST_F(ChordSymbolPage, EveryShippedKindOnCAndBothBassForms)
{
    ASSERT_FALSE(ShippedChordFolder().empty());
    std::vector<std::unique_ptr<CChordLib>> libraries;
    int rows = 0;
    for (const char* name : kLibraries) {
        auto library = std::make_unique<CChordLib>();
        CFileRecord record;
        ASSERT_TRUE(library->Open(record, name)) << name;
        rows = std::max(rows, library->GetCount());
        libraries.push_back(std::move(library));
    }
    const int width = kColumn * static_cast<int>(libraries.size()) + 20;
    const int height = kRow * (rows + 5);
    TestImage image(width, height);
    image.Clear();
    CArtist artist;
    ArtistScope scope(artist, image.DC());
    artist.SetZoom(200);

    const int8_t g7[] = { 0, 4, 7, 10 };
    const uint16_t dominant = CChordLib::MakeChordCode(0, g7, 4);
    for (size_t column = 0; column < libraries.size(); ++column) {
        CChordLib& library = *libraries[column];
        // Element texts follow the program's library's spelling choices: this one is the program's while drawn.
        SetLibrary(LibraryKind::kChord, &library);
        const int x = 10 + kColumn * static_cast<int>(column);
        for (int e = 0; e < library.GetCount(); ++e) {
            const int y = kRow * (e + 1);
            const uint16_t code = library.GetEntry(e)->GetCode();
            EXPECT_EQ(library.FindChord(code), e) << kLibraries[column] << ": each code once";
            library.DrawChordSymbol(x, y, 0, 0, 0, 0, false, false, code);
            const CRect row = image.Ink(RECT { x, y - kRow + 6, x + kColumn - 10, y + 6 });
            const CRect root = image.Ink(RECT { x, y - kRow + 6, x + library.GetNoteNameWidth(0, 0), y + 6 });
            // The suffix starts where the root ends and nothing leaves the row.
            if (e > 0) {
                EXPECT_GT(row.right, root.right + 2) << kLibraries[column] << " entry " << e;
            }
            EXPECT_LT(row.right, x + kColumn - 10) << kLibraries[column] << " entry " << e;
        }
        int y = kRow * (library.GetCount() + 1) + 10;
        // C/E and G7/B, slash form, then under the line.
        library.DrawChordSymbol(x, y, 0, 0, 2, 0, true, false, 0x0091);
        library.DrawChordSymbol(x + 80, y, 4, 0, 6, 0, true, false, dominant);
        y += kRow + 20;
        library.DrawChordSymbol(x, y, 0, 0, 2, 0, true, true, 0x0091);
        library.DrawChordSymbol(x + 80, y, 4, 0, 6, 0, true, true, dominant);
    }
    SetLibrary(LibraryKind::kChord, nullptr);
    const fs::path file = fs::current_path() / "chord-symbol-page.png";
    HBITMAP bitmap = static_cast<HBITMAP>(image.DC().GetCurrentObject(OBJ_BITMAP));
    EXPECT_TRUE(SaveBitmapAsPng(bitmap, file.string().c_str()));
}

// A suffix of the given tones whose elements are the pieces, each raised as the library raises it; glyph pieces
// in the music font, the others in Times at 14 points.
void AddKind(CChordLib& library, std::vector<int> tones, std::vector<int> pieces)
{
    alignas(8) BYTE memory[ItemRecord::kObjectWord + SuffixRecord::kElements + 4 * SuffixRecord::Element::kSize] {};
    auto* suffix = new (memory) CSuffix;
    suffix->SetChord(0, static_cast<int>(tones.size()), tones.data());
    suffix->SetSize(static_cast<int16_t>(ItemRecord::kObjectWord + SuffixRecord::kElements));
    const int16_t times = static_cast<int16_t>(FindAppFont("Times", false));
    for (int piece : pieces) {
        BYTE* e = suffix->AddElement();
        StoreI16(e + SuffixRecord::Element::kYOffset, static_cast<int16_t>(library.GetElementRise(piece)));
        const int16_t face = library.IsDorirGlyphElement(piece) ? GetDefaultFonts().defaultMusic.face : times;
        FontSpec { face, 14, 0, 0 }.Store(e + SuffixRecord::Element::kFont);
        e[SuffixRecord::Element::kPiece] = static_cast<BYTE>(piece);
    }
    ASSERT_NE(library.AddEntry(suffix), nullptr);
}

uint16_t CodeOf(std::vector<int8_t> tones)
{
    return CChordLib::MakeChordCode(0, tones.data(), static_cast<int>(tones.size()));
}

TEST_F(ChordSymbolPage, WithTheCaretSpellingTheTriangleAndTheCirclesAreDrawnFromTheMusicFont)
{
    CChordLib library;
    library.SetRootFont(FontSpec { static_cast<int16_t>(FindAppFont("Times", false)), 14, 0, 0 });
    SetLibrary(LibraryKind::kChord, &library);
    constexpr int kSeven = 16;
    AddKind(library, { 0, 4, 7, 11 }, { 0, kSeven }); // major quality, then "7"
    AddKind(library, { 0, 4, 7, 10 }, { kSeven });
    AddKind(library, { 0, 3, 6, 10 }, { 21, kSeven }); // the slashed o of the strings: half-diminished
    AddKind(library, { 0, 3, 6, 9 }, { 0xB0, kSeven }); // a degree sign: diminished
    AddKind(library, { 0, 3, 7 }, { 1 });               // minor quality
    library.SetStyleChoice(0, 6);                         // "^"
    library.SetStyleChoice(1, 2);                         // "m"
    EXPECT_EQ(library.GetElementTextFor(0), "\xEF");
    EXPECT_EQ(library.GetElementTextFor(21), "\xEE") << "palette cell 21";
    EXPECT_EQ(library.GetElementTextFor(20), "\xEF") << "palette cell 20";
    EXPECT_EQ(library.GetElementTextFor(0xB0), "\xED");

    TestImage image(700, 420);
    image.Clear();
    CArtist artist;
    ArtistScope scope(artist, image.DC());
    artist.SetZoom(400);
    constexpr int kRowHeight = 90;
    constexpr int kRowWidth = 340;
    struct Kind {
        const char* name;
        uint16_t code;
        BYTE glyph; // the music-font glyph that must show, 0 for none
    };
    const Kind kinds[] = {
        { "C7", CodeOf({ 0, 4, 7, 10 }), 0 },        { "C^7", CodeOf({ 0, 4, 7, 11 }), 0xEF },
        { "Cø7", CodeOf({ 0, 3, 6, 10 }), 0xEE },    { "C°7", CodeOf({ 0, 3, 6, 9 }), 0xED },
        { "C", library.GetEntry(0)->GetCode(), 0 }, { "Cm", CodeOf({ 0, 3, 7 }), 0 },
    };
    // Each kind on C, two to a row; a kind's area is its part of its row.
    std::vector<RECT> areas;
    std::vector<CRect> inks;
    for (size_t k = 0; k < std::size(kinds); ++k) {
        const int x = 20 + static_cast<int>(k % 2) * kRowWidth;
        const int y = 80 + static_cast<int>(k / 2) * kRowHeight;
        library.DrawChordSymbol(x, y, 0, 0, 0, 0, false, false, kinds[k].code);
        areas.push_back(RECT { x, y - kRowHeight + 15, x + kRowWidth - 20, y + 15 });
        inks.push_back(image.Ink(areas.back()));
    }
    // The first inked column of an area at or after `from` (relative to the area's left), after a blank one.
    auto nextInk = [&](const RECT& area, int from) {
        bool blank = false;
        for (int x = area.left + from; x < area.right; ++x) {
            const bool inked = !image.Ink(RECT { x, area.top, x + 1, area.bottom }).IsRectEmpty();
            if (inked && blank)
                return x - static_cast<int>(area.left);
            blank = blank || !inked;
        }
        return -1;
    };
    // In C7: where the C's ink ends and the 7's begins.
    const int rootEnd = inks[4].right - areas[4].left;
    const int seven = nextInk(areas[0], rootEnd - 1);
    ASSERT_GT(seven, rootEnd);
    for (size_t k = 1; k <= 3; ++k) {
        SCOPED_TRACE(kinds[k].name);
        // The glyph alone, in the music font at the element's size, below the rows: its own picture at this size.
        const int gx = 60 + static_cast<int>(k) * 100;
        const int gy = 80 + 3 * kRowHeight;
        artist.SetScaledFontSpec(FontSpec { GetDefaultFonts().defaultMusic.face, 14, 0, 0 });
        const char glyph[2] = { static_cast<char>(kinds[k].glyph), 0 };
        const int advance = artist.GetTextWidth(glyph);
        artist.DrawTextLeft(gx, gy, glyph);
        const CRect own = image.Ink(RECT { gx - 10, gy - 60, gx + 90, gy + 20 });
        ASSERT_FALSE(own.IsRectEmpty()) << "the music font draws the glyph";
        // The symbol is the C, the glyph, then the 7, moved on by the glyph's advance (and the elements' small gap):
        // between them is the glyph's own ink, as wide and as tall.
        EXPECT_GE(inks[k].Width() - inks[0].Width(), advance);
        EXPECT_LE(inks[k].Width() - inks[0].Width(), advance + 6);
        const RECT& area = areas[k];
        const CRect between =
            image.Ink(RECT { area.left + rootEnd + 1, area.top, area.left + seven + advance - 1, area.bottom });
        EXPECT_NEAR(between.Width(), own.Width(), 2);
        EXPECT_NEAR(between.Height(), own.Height(), 2);
    }
    EXPECT_GT(inks[5].Width(), inks[4].Width() + 5) << "Cm is not drawn as C";
    SetLibrary(LibraryKind::kChord, nullptr);
    const fs::path file = fs::current_path() / "chord-symbol-glyphs.png";
    HBITMAP bitmap = static_cast<HBITMAP>(image.DC().GetCurrentObject(OBJ_BITMAP));
    EXPECT_TRUE(SaveBitmapAsPng(bitmap, file.string().c_str()));
}

} // namespace
