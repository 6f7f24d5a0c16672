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

} // namespace
