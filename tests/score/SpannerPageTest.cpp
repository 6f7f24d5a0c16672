// A page of spanners for people to look at: ties (one over a system break), a slur, a wavy glissando, bends, a
// barre, both pedals, a parenthesis group and an ottava running onto the next system, written to PNG and PDF in the
// build folder; and the same page drawn through the recording artist, every kind reaching the drawing layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/CValueScope.h"
#include "items/CBarre.h"
#include "items/CBend.h"
#include "items/CGroup.h"
#include "items/CPedal.h"
#include "items/CSlur.h"
#include "items/CTie.h"
#include "items/NoteRecord.h"
#include "score/CBarItem.h"
#include "score/CClickLocation.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/ScorePages.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/RecordingArtist.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;
using fixture::Note;
using fixture::Span;

// The record is taken by value, so the caller's copy stays as it was and calls can be nested, each
// adding one field to the result of the one inside it. Nothing checks the offset: it must leave
// two bytes within the record.
Bytes Set16(Bytes record, int offset, int16_t value)
{
    StoreI16(record.data() + offset, value);
    return record;
}

// Replaces the whole byte at the offset. Flags or packed bits that shared it are lost unless the
// value carries them too.
Bytes Set8(Bytes record, int offset, BYTE value)
{
    record[static_cast<size_t>(offset)] = value;
    return record;
}

// Both ends stand on one line. The end measure is counted from the tie's own: 0 ends it in the
// same measure, 1 in the next. The direction flips three signs together: upward gives end offsets
// of -45 and curvature 120, downward gives 45 and -120. Changing only some of them would put the
// ends on one side and the arc on the other.
Bytes Tie(uint16_t pos, int16_t line, int16_t endBar, uint16_t endPos, bool up)
{
    Bytes r =
        Span({ .type = kTieItem, .pos = pos, .startLine = line, .endLine = line, .endBar = endBar, .endPos = endPos });
    r = Set16(r, SpannerRecord::kStartX, 90);
    r = Set16(r, SpannerRecord::kEndX, -30);
    r = Set16(r, SpannerRecord::kStartY, up ? -45 : 45);
    r = Set16(r, SpannerRecord::kEndY, up ? -45 : 45);
    return Set16(r, TieRecord::kCurvature, up ? 120 : -120);
}

// A bend-family record made where the user clicked.
Bytes Made(BYTE type, BYTE kind, uint16_t pos, int16_t line)
{
    fixture::ItemFixture item(Span({ .type = type }), 64);
    // Barres and pedals come through here as well as bends and are all handled as CBend, so only
    // types built on that class may be passed.
    auto* bend = item.As<CBend>();
    // The kind is set before the item is placed, so InitAtLocation already works on an item of the
    // right kind.
    bend->SetKind(kind);
    CClickLocation location;
    location.position = pos;
    location.line = line;
    bend->InitAtLocation(&location);
    return item.Stored();
}

// Each test gets a new document of six measures and two tracks, filled with the same items. A test
// calls LayOut once with its zoom before it draws or saves.
class SpannerPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartDrawingTest();
        m_doc = std::make_unique<CVesDoc>();
        // Three measures to a system put the break between measures 2 and 3, which is where the
        // long tie and the ottava have to cross it.
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        ASSERT_TRUE(Score().BuildStructure(6, 2));
        Current() = CurrentContext {};
        Current().doc = m_doc.get();
        Current().score = &Score();
        Fill();
    }
    // Runs while m_doc still exists, so the global context stops pointing at the document before
    // it is destroyed. The drawing metrics are global too and would otherwise carry this test's
    // values into the next.
    void TearDown() override
    {
        Current() = CurrentContext {};
        GetDrawMetrics() = DrawMetrics {};
    }
    CScore& Score() { return *m_doc->GetScore(); }
    // Starts again from a context holding just the document and the score. The staff gaps are
    // worked out on every page before the layout for the zoom, given in percent. Since the context
    // is cleared here, anything a test puts into it, such as an artist, has to be set afterwards.
    void LayOut(int zoom)
    {
        Current() = CurrentContext {};
        Current().doc = m_doc.get();
        Current().score = &Score();
        for (int p = 0; p < Score().GetPageCount(); ++p) {
            Score().GetPage(p)->CalcStaffGaps(false);
        }
        LayOutForZoom(*m_doc, zoom);
    }

    void Fill()
    {
        using fixture::AddTrackItems;
        const BYTE slurStart = NoteRecord::kSlurStarts;
        const BYTE slurEnd = NoteRecord::kSlurEnds;
        // Measure 0: two tied E's under the staff's middle, then a slurred run above.
        AddTrackItems(Score(), 0, 0,
                      { Note({ .time = 0,
                               .pos = 80,
                               .stemUp = true,
                               .heads = { { .line = -2, .key = 64, .tieBits = HeadRecord::kTieStarts } } }),
                        Note({ .time = 480,
                               .pos = 300,
                               .stemUp = true,
                               .heads = { { .line = -2, .key = 64, .tieBits = HeadRecord::kTieEnds } } }),
                        Note({ .time = 960, .pos = 520, .link = slurStart, .heads = { { .line = 1, .key = 72 } } }),
                        Note({ .time = 1200, .pos = 700, .heads = { { .line = 3, .key = 76 } } }),
                        Note({ .time = 1440, .pos = 880, .link = slurEnd, .heads = { { .line = 2, .key = 74 } } }),
                        Tie(80, -2, 0, 300, false),
                        Set16(Set16(Set16(Set16(Set16(Set16(Span({ .type = kSlurItem,
                                                                   .time = 960,
                                                                   .pos = 520,
                                                                   .startLine = 4,
                                                                   .endLine = 5,
                                                                   .endPos = 880 }),
                                                            SlurRecord::kControl1X, 300),
                                                      SlurRecord::kControl2X, 724),
                                                SlurRecord::kControl1Y, -150),
                                          SlurRecord::kControl2Y, -150),
                                    SpannerRecord::kStartX, 30),
                              SpannerRecord::kEndX, 30) });
        // Measure 1: a wavy glissando up from a low note, then a half-tone bend.
        Bytes gliss = Span({ .type = kGlissandoItem, .pos = 100, .startLine = -4, .endLine = 3, .endPos = 480 });
        // The style flag makes the line wavy. It becomes the only flag set in that byte.
        gliss = Set8(gliss, SpannerRecord::kFlags, SpannerRecord::kStyle);
        gliss = Set16(Set16(Set16(gliss, SpannerRecord::kStartX, 180), SpannerRecord::kEndX, -60), SpannerRecord::kEndY,
                      60);
        AddTrackItems(
            Score(), 0, 1,
            { Note({ .time = 0, .pos = 100, .heads = { { .line = -4, .key = 60 } } }),
              Note({ .time = 960, .pos = 480, .heads = { { .line = 3, .key = 77 } } }),
              Note({ .time = 1440, .pos = 720, .heads = { { .line = 0, .key = 71 } } }), gliss,
              Set16(Set16(Made(kBendItem, 0, 720, 0), SpannerRecord::kStartX, 150), SpannerRecord::kEndX, 360) });
        // Measures 2 and 3: a tie over the system break, an ottava from measure 2 onto the next system.
        AddTrackItems(
            Score(), 0, 2,
            { Note({ .time = 1440, .pos = 800, .heads = { { .line = 4, .key = 79 } } }), Tie(800, 4, 1, 120, true) });
        AddTrackItems(Score(), 0, 3, { Note({ .time = 0, .pos = 120, .heads = { { .line = 4, .key = 79 } } }) });
        CScore::OttavaSpec ottava;
        ottava.yOffset = -660;
        // Asks for the text again on the second system. The drawing test counts two texts because
        // of it.
        ottava.repeatText = true;
        // A failure leaves Fill at once, and as a fatal failure during SetUp it also keeps the
        // test body from running on a half-filled page.
        ASSERT_TRUE(Score().AddOttava(2, 300, 3, 700, 0, ottava));
        // Measure 4: a barre over the staff; measure 5: a pre-bend with a held point and a vibrato bend.
        Bytes barre = Made(kBarreItem, 0, 100, 9);
        barre = Set16(barre, SpannerRecord::kEndPos, 900);
        // The fret number sits in the upper bits of its byte, and the bits below the shift become
        // zero. Fret 5 is what the drawing test later finds as "BV".
        barre = Set8(barre, BarreRecord::kFret, 5 << BarreRecord::kFretShift);
        AddTrackItems(Score(), 0, 4, { barre });
        AddTrackItems(
            Score(), 0, 5,
            { Note({ .time = 0, .pos = 100, .heads = { { .line = 0, .key = 71 } } }),
              Set16(Made(kBendItem, 4, 100, 1), SpannerRecord::kStartX, 150),
              Note({ .time = 1440, .pos = 700, .heads = { { .line = 0, .key = 71 } } }),
              Set16(Set16(Made(kBendItem, 9, 700, 4), SpannerRecord::kStartX, 150), SpannerRecord::kEndPos, 960) });
        // The second staff: a pedal, a half pedal, a chord in parentheses.
        auto pedal = [](BYTE kind) {
            // The pedal is made at position 60, then both ends are set to line -8 with no vertical
            // offset, so it lies flat below the staff and runs to 940.
            Bytes p = Made(kPedalItem, kind, 60, -8);
            p = Set16(p, SpannerRecord::kStartLine, -8);
            p = Set16(p, SpannerRecord::kEndLine, -8);
            p = Set16(p, SpannerRecord::kEndPos, 940);
            p = Set16(p, SpannerRecord::kStartY, 0);
            p = Set16(p, SpannerRecord::kEndY, 0);
            // Only the half pedal has a point between its ends. The offset is the start of the
            // point list plus the position field, which addresses the first point; 440 lies
            // between 60 and 940.
            if (kind == 1) {
                p = Set16(p, BendRecord::kPoints + BendRecord::kPointPos, 440);
            }
            return p;
        };
        AddTrackItems(Score(), 1, 0,
                      { Note({ .time = 0, .pos = 60, .heads = { { .line = -6, .key = 43 } } }), pedal(0) });
        AddTrackItems(Score(), 1, 1,
                      { Note({ .time = 0, .pos = 60, .heads = { { .line = -6, .key = 43 } } }), pedal(1) });
        // Both parentheses stand on the line under the chord's lower head and rise past its upper one.
        Bytes group = Span({ .type = kGroupItem, .pos = 250, .startLine = -2, .endLine = -2, .endPos = 340 });
        // Positions 250 and 340 put the parentheses on either side of the chord at 300.
        group = Set8(group, GroupRecord::kHeight, 24);
        AddTrackItems(
            Score(), 1, 2,
            { Note({ .time = 0, .pos = 300, .heads = { { .line = -1, .key = 57 }, { .line = 1, .key = 60 } } }),
              group });
    }

    std::unique_ptr<CVesDoc> m_doc;
};

// Draws page 0 alone and counts the calls that arrive, so both systems have to fit on that page
// for the numbers to hold.
TEST_F(SpannerPage, EveryKindReachesTheDrawingLayer)
{
    LayOut(100);
    RecordingArtist artist;
    // Installed after LayOut, which would have wiped it from the context. The artist is declared
    // first and so outlives the scope that points at it.
    CValueScope<CArtist*> drawing(Current().artist, &artist);
    CValueScope<bool> noBoxes(CBarItem::s_suppressPlaceholders, true);
    RECT page;
    Score().GetPage(0)->GetPageRect(page);
    DrawScorePage(*m_doc, 0, page);
    // A multiset keeps repeats, so count gives the number of calls and not just whether an
    // operation occurred.
    std::multiset<std::string> ops;
    for (const RecordingArtist::Call& call : artist.Calls()) {
        ops.insert(call.op);
    }
    // Two ties, one of them on both systems.
    EXPECT_EQ(ops.count("DrawTie"), 3u);
    EXPECT_EQ(ops.count("DrawCurve"), 1u);
    // The wavy glissando and the vibrato bend draw glyph lines.
    std::set<int> glyphLines;
    // The fifth argument is the glyph the line is built from. A set is enough here: which glyphs
    // occur matters, not how often, and a glyph beyond the two expected fails the comparison.
    for (const auto& call : artist.CallsOf("DrawGlissando")) {
        glyphLines.insert(call.args[4]);
    }
    EXPECT_EQ(glyphLines, (std::set<int> { 162, 230 }));
    EXPECT_EQ(ops.count("DrawBendArrow"), 3u);
    EXPECT_EQ(ops.count("DrawDashedLine2"), 1u);
    // The ottava's text on the first system and again, in parentheses, on the second.
    int ottavaTexts = 0;
    for (const auto& call : artist.CallsOf("DrawSymbol")) {
        // The comparison adds 0 or 1, so the sum is the number of symbol calls whose third
        // argument is 180.
        ottavaTexts += call.args[2] == 180;
    }
    EXPECT_EQ(ottavaTexts, 2);
    std::set<std::string> texts;
    for (const auto& call : artist.CallsOf("DrawTextLeft")) {
        texts.insert(call.text);
    }
    EXPECT_TRUE(texts.count("BV"));
    // The label of the half-tone bend in measure 1.
    EXPECT_TRUE(texts.count("1/2"));
    EXPECT_EQ(artist.CallsOf("FrameRect").size(), 0u);
}

TEST_F(SpannerPage, WrittenToPngAndPdf)
{
    const std::filesystem::path dir = std::filesystem::current_path() / "render";
    std::filesystem::create_directories(dir);
    CValueScope<bool> noBoxes(CBarItem::s_suppressPlaceholders, true);
    LayOut(200);
    const auto png = dir / "spanners-page.png";
    // A picture left by an earlier run would pass the size check below even if nothing were
    // written now. Removing a file that does not exist is no error.
    std::filesystem::remove(png);
    ASSERT_TRUE(SavePageImage(*m_doc, 0, png.string().c_str()));
    // The size only rules out an empty or broken file; whether the page looks right is for a
    // person to judge. file_size throws when the file is missing, hence the ASSERT before it.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    const auto pdf = dir / "spanners.pdf";
    std::filesystem::remove(pdf);
    EXPECT_EQ(PrintScoreToPdf(*m_doc, pdf.string().c_str()), Score().GetPageCount());
    std::ifstream in(pdf, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file shorter than five bytes compares unequal and fails here without an exception.
    EXPECT_EQ(bytes.compare(0, 5, "%PDF-"), 0);
}

} // namespace
