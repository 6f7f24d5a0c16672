// A page of notes, chords, rests, raw notes, marks and a multi-measure rest drawn with the music font: written to
// PNG at 100 % and 200 % and to PDF in the build folder, and the 100 % picture compared pixel by pixel with the
// reference kept under tests/fixtures/ (a mismatch writes a diff picture beside the render).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "items/CNote.h"
#include "items/MultiRestRecord.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ScorePages.h"
#include "tests/items/RenderedPageTest.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::HeadSpec;
using fixture::MarkSpec;
using fixture::Note;

// Three measures of notes on two staves and a multi-measure rest in the fourth.
std::unique_ptr<CVesDoc> MakeNotePage()
{
    auto doc = std::make_unique<CVesDoc>();
    // Two bars to a system puts the four bars built below on two systems, so the picture holds
    // more than one line of staves.
    doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
    CScore& score = *doc->GetScore();
    // The arguments are four bars and two tracks, and the indices used below (bars 0 to 3, tracks
    // 0 and 1) depend on them. A failed build returns null before anything touches the bars.
    if (!score.BuildStructure(4, 2)) {
        return nullptr;
    }
    const HeadSpec sharp { .line = 1, .accidental = 1, .accShown = true };
    fixture::AddTrackItems(
        score, 0, 0,
        {
            Note({ .time = 0, .pos = 60, .value = 3, .stemUp = true, .heads = { HeadSpec { .line = -6 } } }),
            Note({ .time = 480, .pos = 300, .value = 4, .stemUp = true, .heads = { sharp } }),
            Note({ .time = 720,
                   .pos = 480,
                   .value = 2,
                   .stemUp = true,
                   .heads = { HeadSpec { .line = -2 }, HeadSpec { .line = 0 }, HeadSpec { .line = 2 } } }),
            Note({ .time = 1200,
                   .pos = 700,
                   .value = 3,
                   .dots = 1,
                   .heads = { HeadSpec { .line = 3 } },
                   .marks = { MarkSpec { .code = 24 } } }),
            Note({ .time = 1680,
                   .pos = 860,
                   .value = 4,
                   .grace = true,
                   .stemUp = true,
                   .sizePercent = 70,
                   .heads = { HeadSpec { .line = 2 } } }),
            Note({ .time = 1700, .pos = 930, .value = 5, .heads = { HeadSpec { .line = 7 } } }),
        });
    // One raw item carries heads with their own timing: the first plays 400 from the item's start,
    // the second begins 480 later and plays 900.
    fixture::AddTrackItems(score, 1, 0,
                           {
                               Note({ .type = kRawNoteItem,
                                      .time = 0,
                                      .pos = 0,
                                      .heads = { HeadSpec { .line = 0, .playLength = 400 },
                                                 HeadSpec { .line = 4, .startOffset = 480, .playLength = 900 } } }),
                               Note({ .type = kRestItem, .time = 960, .pos = 600, .value = 2, .restLine = 0 }),
                           });
    // The start times show the scale of the values: value 3 lasts 480, so the next rest starts at
    // 480. Value 4 with a dot lasts 240 + 120 = 360 and ends at 840, and value 5 lasts 120 and
    // ends at 960, where the chord begins.
    fixture::AddTrackItems(
        score, 0, 1,
        {
            Note({ .type = kRestItem, .time = 0, .pos = 40, .value = 3 }),
            Note({ .type = kRestItem, .time = 480, .pos = 220, .value = 4, .dots = 1, .restLine = 1 }),
            Note({ .type = kRestItem, .time = 840, .pos = 380, .value = 5, .restLine = -1 }),
            Note({ .time = 960,
                   .pos = 560,
                   .value = 3,
                   .stemUp = true,
                   .heads = { HeadSpec { .line = 2 }, HeadSpec { .line = 3 } } }),
            Note({ .time = 1440,
                   .pos = 800,
                   .value = 3,
                   .heads = { HeadSpec { .line = 4 },
                              HeadSpec { .line = 1, .accidental = 2, .accShown = true, .accParens = true } },
                   .marks = { MarkSpec { .code = 38 } } }),
        });
    fixture::AddTrackItems(score, 1, 1,
                           {
                               Note({ .time = 0, .pos = 40, .value = 1, .heads = { HeadSpec { .line = 1 } } }),
                               Note({ .time = 1920, .pos = 520, .value = 0, .heads = { HeadSpec { .line = -1 } } }),
                           });
    fixture::AddTrackItems(
        score, 0, 2,
        {
            Note({ .time = 0,
                   .pos = 60,
                   .value = 2,
                   .heads = { HeadSpec { .line = 6 }, HeadSpec { .line = 4, .tieBits = HeadRecord::kHeadParens },
                              HeadSpec { .line = 2, .tieBits = HeadRecord::kHeadParens }, HeadSpec { .line = 0 } } }),
            Note({ .time = 960,
                   .pos = 420,
                   .value = 3,
                   .stemUp = true,
                   .heads = { HeadSpec { .line = -1, .accidental = 3, .accShown = true } } }),
            Note({ .time = 1440, .pos = 700, .value = 6, .heads = { HeadSpec { .line = 5 } } }),
            Note({ .type = kRestItem, .time = 1500, .pos = 880, .value = 8, .restLine = -4 }),
        });
    // Both notes set shapeCode, but only the first also sets kFretHeads, so the page has a shape
    // code with that flag and one without it.
    fixture::AddTrackItems(score, 1, 2,
                           {
                               Note({ .time = 0,
                                      .pos = 60,
                                      .value = 2,
                                      .noteFlags = NoteRecord::kFretHeads,
                                      .heads = { HeadSpec { .line = 0, .shapeCode = 44 } } }),
                               Note({ .time = 960,
                                      .pos = 500,
                                      .value = 3,
                                      .stemUp = true,
                                      .heads = { HeadSpec { .line = -3, .shapeCode = 2 } } }),
                           });
    // Bar index 3 is the fourth bar and stands for four measures. The span belongs to the bar,
    // while each track still needs its own rest record, added in the loop below.
    score.GetBar(3)->SetMultiSpan(4);
    for (int track = 0; track < 2; ++track) {
        // The item is a raw byte record, so its fields are written at their offsets before it is
        // added. Track 0 gets style 0 and track 1 the range style, which puts both on the page.
        fixture::Bytes rest = fixture::Item({ .type = kMultiRestItem });
        rest[MultiRestRecord::kStyle] = track == 0 ? 0 : MultiRestRecord::kRange;
        // The inset takes two bytes, so it goes through StoreI16 and not through a plain byte
        // assignment like the style.
        StoreI16(rest.data() + MultiRestRecord::kInset, MultiRestRecord::kDefaultInset);
        fixture::AddTrackItems(score, track, 3, { rest });
    }
    // The notes lay their heads out as entry would.
    for (int track = 0; track < 2; ++track) {
        // Stops before bar 3, which holds only the multi-measure rests.
        for (int bar = 0; bar < 3; ++bar) {
            CTrkBar* trkBar = score.GetTrackBar(track, bar);
            // The context is set for each track bar before its notes are laid out, since clef and
            // key belong to the place in the score.
            trkBar->SetContext();
            for (CBarItem* item : fixture::Records(*trkBar)) {
                if (item->IsNote()) {
                    item->Layout();
                }
            }
        }
    }
    // Puts the shared context back to its default value, so the last bar visited leaves nothing
    // behind for the rendering or for other tests.
    Current() = CurrentContext {};
    return doc;
}

class NotePage : public RenderedPageTest {
protected:
    std::unique_ptr<CVesDoc> MakePage() override { return MakeNotePage(); }
};

TEST_F(NotePage, RendersToPngAndPdfAndMatchesItsReference)
{
    // The same document is laid out afresh for each zoom. The PDF is therefore printed after the
    // 200 % layout, while the comparison reads the 100 % picture already saved to disk.
    for (int zoom : { 100, 200 }) {
        LayOutForZoom(*m_doc, zoom);
        const auto file = RenderFile("notes-page-" + std::to_string(zoom) + ".png");
        ASSERT_TRUE(SavePageImage(*m_doc, 0, file.string().c_str())) << file;
    }
    const auto pdf = RenderFile("notes-page.pdf");
    EXPECT_EQ(PrintScoreToPdf(*m_doc, pdf.string().c_str()), 1);
    // The PDF is not compared with a reference; the size check only catches an empty or nearly
    // empty file.
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);

    // This path must name the file the loop saved at zoom 100, so it depends on the working
    // directory and on the render folder's name.
    const auto render = std::filesystem::current_path() / "render" / "notes-page-100.png";
    const auto reference = ReferenceFile("notes-page-100.png");
    ASSERT_TRUE(std::filesystem::exists(reference)) << "no reference picture " << reference;
    const auto diff = RenderFile("notes-page-100-diff.png");
    // A few pixels of antialiased text may differ; anything that moved a glyph differs by many more.
    const int differing = ComparePictures(render, reference, diff);
    // A negative count would also pass the limit of 40 below, so this check has to stand beside
    // it.
    EXPECT_GE(differing, 0) << "the render and the reference differ in size";
    EXPECT_LE(differing, 40) << "see " << diff;
}

} // namespace
