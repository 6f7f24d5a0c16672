// The chord library's drawing half: element texts and their rises, style choices moving elements, and chord
// symbols drawn through the recording artist as exact calls (root alone, unknown chords, suffixes, slash and
// under-line basses, German names), with widths measured as they are drawn.
#include "tests/draw/ArtistTestSupport.h"

#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "InstrMgr/CChordLib.h"
#include "foundation/ResString.h"
#include "items/CSuffix.h"
#include "score/CPreferences.h"
#include "tests/support/RecordingArtist.h"

namespace {

class ChordDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartDrawingTest();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        for (int q = 0; q < 4; ++q) {
            GetChordLib().SetStyleChoice(q, 0);
        }
    }
    void TearDown() override
    {
        for (int q = 0; q < 4; ++q) {
            GetChordLib().SetStyleChoice(q, 0);
        }
        GetPreferences().SetDefaults();
    }

    // The minor seventh entry: the minor quality and a raised "7", both in the 14-point text font.
    uint16_t MinorSeventh()
    {
        CChordLib& library = GetChordLib();
        const int8_t tones[] = { 0, 3, 7, 10 };
        const uint16_t code = CChordLib::MakeChordCode(0, tones, 4);
        if (library.FindChord(code) < 0) {
            alignas(8)
                BYTE memory[ItemRecord::kObjectWord + SuffixRecord::kStoredSize + 2 * SuffixRecord::Element::kSize] {};
            auto* suffix = new (memory) CSuffix;
            const int chord[] = { 0, 3, 7, 10 };
            suffix->SetChord(0, 4, chord);
            for (int piece : { 1, 16 }) {
                BYTE* e = suffix->AddElement();
                StoreI16(e + SuffixRecord::Element::kYOffset, static_cast<int16_t>(library.GetElementRise(piece)));
                FontSpec { GetDefaultFonts().text.face, 14, 0, 0 }.Store(e + SuffixRecord::Element::kFont);
                e[SuffixRecord::Element::kPiece] = static_cast<BYTE>(piece);
            }
            library.AddEntry(suffix);
        }
        library.SetStyleChoice(1, 2); // "m"
        return code;
    }
    // (x, y, text) of every text drawn.
    std::vector<std::tuple<int, int, std::string>> Drawn() const
    {
        std::vector<std::tuple<int, int, std::string>> out;
        for (const auto& call : m_recorder.CallsOf("DrawTextLeft")) {
            out.emplace_back(call.args[0], call.args[1], call.text);
        }
        return out;
    }
    // The right edge of the last text drawn, by the recorder's widths.
    int RightEdge()
    {
        const auto calls = m_recorder.CallsOf("DrawTextLeft");
        return calls.back().args[0] + static_cast<int>(calls.back().text.size()) * 7;
    }

    TestImage m_image { 64, 64 };
    RecordingArtist m_recorder;
    ArtistScope m_scope { m_recorder, m_image.DC() };
};

using TextList = std::vector<std::tuple<int, int, std::string>>;

TEST_F(ChordDrawing, ElementTextsRisesAndMusicGlyphs)
{
    CChordLib& library = GetChordLib();
    struct Case {
        int code;
        std::string text;
        bool glyph;
        int rise; // root font 14 points: 280 twentieths
    };
    const Case cases[] = {
        { 0, "MAJ", false, 0 },     { 2, "Dim", false, 0 },    { 4, "sus", false, -70 },    { 9, "o", false, -70 },
        { 10, "+", false, -93 },    { 20, "\xEF", true, -93 }, { 21, "\xEE", true, -93 },   { 22, "_", false, 0 },
        { 23, "\xC8", true, -140 }, { 24, "/", false, 0 },     { 29, "\x21", true, -140 },  { 30, "\x22", true, -140 },
        { 31, "\x23", true, -140 }, { 65, "A", false, 0 },     { 0xB0, "\xED", true, -93 }, { 0x5E, "\xEF", true, -93 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CChordLib::GetElementText(c.code), c.text) << c.code;
        EXPECT_EQ(library.IsDorirGlyphElement(c.code), c.glyph) << c.code;
        EXPECT_EQ(library.GetElementRise(c.code), c.rise) << c.code;
    }
    // The minor quality's fourth choice is the minus glyph; a choice past the menu's end writes nothing.
    library.SetStyleChoice(1, 3);
    EXPECT_EQ(CChordLib::GetElementText(1), "\xC8");
    library.SetStyleChoice(2, 9);
    EXPECT_EQ(CChordLib::GetElementText(2), "");
    EXPECT_EQ(library.GetStyleChoice(7), library.GetStyleChoice(3)) << "above 3 reads augmented";
}

TEST_F(ChordDrawing, ChoosingATriangleRaisesMajorElementsInTheMusicFontAndBack)
{
    CChordLib& library = GetChordLib();
    alignas(8) BYTE memory[ItemRecord::kObjectWord + SuffixRecord::kStoredSize + SuffixRecord::Element::kSize] {};
    auto* suffix = new (memory) CSuffix;
    const int chord[] = { 0, 4, 7, 11 };
    suffix->SetChord(0, 4, chord);
    BYTE* e = suffix->AddElement();
    FontSpec { GetDefaultFonts().text.face, 12, 0, 0 }.Store(e + SuffixRecord::Element::kFont);
    e[SuffixRecord::Element::kPiece] = 0;
    CSuffix* entry = library.AddEntry(suffix);
    ASSERT_NE(entry, nullptr);
    const int index = library.FindChord(entry->GetCode());
    auto element = [&] { return library.GetEntry(index)->GetElement(0); };

    EXPECT_EQ(library.SetStyleChoice(0, 6), -93); // "^"
    EXPECT_EQ(LoadI16(element() + SuffixRecord::Element::kYOffset), -93);
    EXPECT_EQ(LoadI16(element() + SuffixRecord::Element::kFont), GetDefaultFonts().defaultMusic.face);
    EXPECT_EQ(library.SetStyleChoice(0, 6), 0) << "the same choice changes nothing";
    EXPECT_EQ(library.SetStyleChoice(0, 5), 93); // "M"
    EXPECT_EQ(LoadI16(element() + SuffixRecord::Element::kYOffset), 0);
    EXPECT_EQ(LoadI16(element() + SuffixRecord::Element::kFont), GetDefaultFonts().text.face);
    EXPECT_EQ(library.SetStyleChoice(4, 1), 0) << "no such quality";
}

TEST_F(ChordDrawing, ChordSymbolsAsExactCalls)
{
    const CChordLib& library = GetChordLib();
    const uint16_t m7 = MinorSeventh();
    struct Case {
        const char* name;
        int root, rootAcc, bass, bassAcc;
        bool hasBass, underLine;
        uint16_t code;
        TextList texts;
        int width; // as measured beforehand; -1 for the under-line form, which is not measured
    };
    const Case cases[] = {
        { "C alone", 0, 0, 0, 0, false, false, 0x0091, { { 10, 50, "C" } }, 7 },
        { "unknown chord", 0, 0, 0, 0, false, false, 0x0123, { { 10, 50, "C" }, { 17, 50, "?" } }, 14 },
        { "unknown chord keeps no bass", 0, 0, 2, 0, true, false, 0x0123, { { 10, 50, "C" }, { 17, 50, "?" } }, 14 },
        // Root 7 wide; "m" one point on; "7" a point on again and 70 twentieths up; "/" a pixel after; "E".
        { "Am7/E",
          5,
          0,
          2,
          0,
          true,
          false,
          m7,
          { { 10, 50, "A" }, { 18, 50, "m" }, { 26, 46, "7" }, { 34, 50, "/" }, { 42, 50, "E" } },
          39 },
        // Under a line 3 below the baseline, the bass centred under the symbol, a font size minus one lower.
        { "Am7 over E",
          5,
          0,
          2,
          0,
          true,
          true,
          m7,
          { { 10, 50, "A" }, { 18, 50, "m" }, { 26, 46, "7" }, { 18, 66, "E" } },
          -1 },
        { "C/E of the plain triad",
          0,
          0,
          2,
          0,
          true,
          false,
          0x0091,
          { { 10, 50, "C" }, { 19, 50, "/" }, { 27, 50, "E" } },
          24 },
    };
    for (const Case& c : cases) {
        m_recorder.Clear();
        library.DrawChordSymbol(10, 50, c.root, c.rootAcc, c.bass, c.bassAcc, c.hasBass, c.underLine, c.code);
        EXPECT_EQ(Drawn(), c.texts) << c.name;
        EXPECT_TRUE(m_recorder.CallsOf("DrawSymbol").empty()) << c.name;
        if (c.underLine) {
            ASSERT_EQ(m_recorder.CallsOf("DrawLine").size(), 1u);
            EXPECT_EQ(m_recorder.CallsOf("DrawLine")[0].args, (std::vector<int> { 10, 53, 33, 53 }));
        } else {
            EXPECT_TRUE(m_recorder.CallsOf("DrawLine").empty()) << c.name;
            EXPECT_EQ(library.GetChordSymbolWidth(c.root, c.rootAcc, c.bass, c.bassAcc, c.hasBass, c.code), c.width)
                << c.name;
            EXPECT_EQ(RightEdge() - 10, c.width) << c.name << ": the width reaches the last text's end";
        }
    }
    // Every text is in the 14-point root font but the suffix's own elements.
    EXPECT_EQ(m_recorder.CallsOf("SetFont")[0].args[1], 14);
}

TEST_F(ChordDrawing, AccidentalsAndGermanNames)
{
    const CChordLib& library = GetChordLib();
    // A sharp after the letter, a pixel away and raised by half of (ascent - descent) of the 14-point font.
    m_recorder.Clear();
    EXPECT_EQ(library.DrawNoteName(10, 50, 3, 1), 10 + 7 + 1 + 4 + 1);
    ASSERT_EQ(m_recorder.CallsOf("DrawSymbol").size(), 1u);
    EXPECT_EQ(m_recorder.CallsOf("DrawSymbol")[0].args, (std::vector<int> { 18, 47, 0x21 }));
    EXPECT_EQ(library.GetNoteNameWidth(3, 1), 13);
    // A flat is raised by a quarter.
    m_recorder.Clear();
    library.DrawNoteName(10, 50, 6, 2);
    EXPECT_EQ(m_recorder.CallsOf("DrawSymbol")[0].args, (std::vector<int> { 18, 49, 0x22 }));
    EXPECT_EQ(Drawn(), (TextList { { 10, 50, "B" } }));

    GetPreferences().SetNameStyle(CPreferences::kGermanNames);
    struct Case {
        int accidental;
        const char* text;
        bool glyph;
    };
    const Case cases[] = { { 2, "B", false }, { 0, "H", false }, { 3, "H", true }, { 1, "H", true } };
    for (const Case& c : cases) {
        m_recorder.Clear();
        library.DrawChordSymbol(10, 50, 6, c.accidental, 0, 0, false, false, 0x0091);
        ASSERT_FALSE(Drawn().empty());
        EXPECT_EQ(std::get<2>(Drawn()[0]), c.text) << c.accidental;
        EXPECT_EQ(m_recorder.CallsOf("DrawSymbol").size(), c.glyph ? 1u : 0u) << c.accidental;
    }
    EXPECT_EQ(library.GetNoteNameWidth(6, 2), 7) << "German B flat is the letter alone";
}

TEST_F(ChordDrawing, SuffixLayoutAndMeasuring)
{
    const uint16_t m7 = MinorSeventh();
    CSuffix* suffix = GetChordLib().GetChord(m7);
    ASSERT_NE(suffix, nullptr);
    m_recorder.Clear();
    EXPECT_EQ(suffix->DrawText(100, 40), 116);
    EXPECT_EQ(suffix->GetTextWidth(), 16);
    RECT first;
    RECT second;
    RECT beyond;
    suffix->MeasureText(0, &first);
    suffix->MeasureText(1, &second);
    suffix->MeasureText(2, &beyond);
    // "m" is raised by its rise (half its size counted back), "7" as well.
    EXPECT_EQ(first.left, 1);
    EXPECT_EQ(first.right, 8);
    EXPECT_EQ(second.left, 9);
    EXPECT_EQ(second.right, 16);
    EXPECT_EQ(second.bottom - second.top, 14);
    EXPECT_EQ(beyond.right, 0);

    // Element adjustment: every "7" moves, its face left alone; the minus glyph piece takes the music face.
    suffix->AdjustElements(16, -20, GetDefaultFonts().text.face);
    EXPECT_EQ(LoadI16(suffix->GetElement(1) + SuffixRecord::Element::kYOffset), -90);
    suffix->AdjustElements(16, 20, GetDefaultFonts().text.face);
    // An empty suffix draws nothing and answers one pixel on.
    CSuffix* triad = GetChordLib().GetChord(0x0091);
    m_recorder.Clear();
    EXPECT_EQ(triad->DrawText(100, 40), 101);
    EXPECT_TRUE(m_recorder.Calls().empty() || m_recorder.CallsOf("DrawTextLeft").empty());
}

TEST_F(ChordDrawing, AnEntryInABoxIsCentredWithItsBassAfterASlashAndNeverLeftOfTheBox)
{
    CChordLib& library = GetChordLib();
    const uint16_t m7 = MinorSeventh();
    // F over C: the root a fourth above the lowest tone, no elements.
    const int8_t tones[] = { 0, 5, 9 };
    const uint16_t slash = CChordLib::MakeChordCode(0, tones, 3);
    if (library.FindChord(slash) < 0) {
        alignas(8) BYTE memory[ItemRecord::kObjectWord + SuffixRecord::kStoredSize] {};
        auto* suffix = new (memory) CSuffix;
        const int chord[] = { 60, 65, 69 };
        suffix->SetChord(65, 3, chord);
        suffix->SetSize(static_cast<int16_t>(ItemRecord::kObjectWord + SuffixRecord::kElements));
        library.AddEntry(suffix);
    }
    struct Case {
        const char* what;
        uint16_t code;
        int lowest;
        RECT box;
        std::vector<std::tuple<int, int, std::string>> texts;
    };
    const Case cases[] = {
        // "C", "m" and "7" are 7 pixels each, the elements one pixel apart: 23 wide, centred on 133; the "7" is
        // raised by its rise.
        { "centred", m7, 48, { 100, 0, 166, 66 }, { { 122, 37, "C" }, { 130, 37, "m" }, { 138, 33, "7" } } },
        { "on D", m7, 62, { 100, 0, 166, 66 }, { { 122, 37, "D" }, { 130, 37, "m" }, { 138, 33, "7" } } },
        // "F", "/" and "C": 21 wide in a box of 10 starts one pixel inside it.
        { "slash, clamped", slash, 60, { 10, 0, 20, 20 }, { { 11, 14, "F" }, { 19, 14, "/" }, { 26, 14, "C" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_recorder.Clear();
        library.DrawChordInBox(c.lowest, library.GetChord(c.code), c.box);
        EXPECT_EQ(Drawn(), c.texts);
    }
    m_recorder.Clear();
    library.DrawChordInBox(60, nullptr, RECT { 0, 0, 66, 66 });
    EXPECT_TRUE(m_recorder.CallsOf("DrawTextLeft").empty()) << "no entry, nothing drawn";
}

} // namespace
