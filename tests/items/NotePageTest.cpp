// A page of notes, chords, rests, raw notes, marks and a multi-measure rest drawn with the music font: written to
// PNG at 100 % and 200 % and to PDF in the build folder, and the 100 % picture compared pixel by pixel with the
// reference kept under tests/fixtures/ (a mismatch writes a diff picture beside the render).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "draw/ScorePages.h"
#include "items/CNote.h"
#include "items/MultiRestRecord.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageFile.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::HeadSpec;
using fixture::MarkSpec;
using fixture::Note;

std::filesystem::path RenderFile(const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::current_path() / "render";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / name;
    std::filesystem::remove(file);
    return file;
}

// The reference beside this source: found from the source path, or from the build folder upward (the compiler
// may name the source relative to where it ran).
std::filesystem::path ReferenceFile(const std::string& name)
{
    const std::filesystem::path beside =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / name;
    if (beside.is_absolute() && std::filesystem::exists(beside)) {
        return beside;
    }
    for (std::filesystem::path dir = std::filesystem::current_path(); !dir.empty(); dir = dir.parent_path()) {
        const std::filesystem::path candidate = dir / "tests" / "fixtures" / name;
        if (std::filesystem::exists(candidate)) {
            return candidate;
        }
        if (dir == dir.parent_path()) {
            break;
        }
    }
    return beside;
}

// Three measures of notes on two staves and a multi-measure rest in the fourth.
std::unique_ptr<CVesDoc> MakeNotePage()
{
    auto doc = std::make_unique<CVesDoc>();
    doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
    CScore& score = *doc->GetScore();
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
    fixture::AddTrackItems(score, 1, 0,
                           {
                               Note({ .type = kRawNoteItem,
                                      .time = 0,
                                      .pos = 0,
                                      .heads = { HeadSpec { .line = 0, .playLength = 400 },
                                                 HeadSpec { .line = 4, .startOffset = 480, .playLength = 900 } } }),
                               Note({ .type = kRestItem, .time = 960, .pos = 600, .value = 2, .restLine = 0 }),
                           });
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
    score.GetBar(3)->SetMultiSpan(4);
    for (int track = 0; track < 2; ++track) {
        fixture::Bytes rest = fixture::Item({ .type = kMultiRestItem });
        rest[MultiRestRecord::kStyle] = track == 0 ? 0 : MultiRestRecord::kRange;
        StoreI16(rest.data() + MultiRestRecord::kInset, MultiRestRecord::kDefaultInset);
        fixture::AddTrackItems(score, track, 3, { rest });
    }
    // The notes lay their heads out as entry would.
    for (int track = 0; track < 2; ++track) {
        for (int bar = 0; bar < 3; ++bar) {
            CTrkBar* trkBar = score.GetTrackBar(track, bar);
            trkBar->SetContext();
            for (CBarItem* item : fixture::Records(*trkBar)) {
                if (item->IsNote()) {
                    item->Layout();
                }
            }
        }
    }
    Current() = CurrentContext {};
    return doc;
}

// Pixels whose colour differs by more than a little in any channel.
bool Differs(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 64) {
            return true;
        }
    }
    return false;
}

// The number of differing pixels; a diff picture (differences red over a pale copy of the render) is written when
// there are any. -1 when the sizes differ or a picture cannot be read.
int ComparePictures(const std::filesystem::path& render, const std::filesystem::path& reference,
                    const std::filesystem::path& diff)
{
    HBITMAP got = LoadBitmapFromPng(render.string().c_str());
    HBITMAP want = LoadBitmapFromPng(reference.string().c_str());
    const BitmapPixels g = GetBitmapPixels(got);
    const BitmapPixels w = GetBitmapPixels(want);
    int count = -1;
    if (g.bits != nullptr && w.bits != nullptr && g.width == w.width && g.height == w.height) {
        count = 0;
        HBITMAP picture = CreateImageBitmap(g.width, g.height);
        const BitmapPixels d = GetBitmapPixels(picture);
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                const uint32_t a = g.bits[y * g.stride + x];
                const uint32_t b = w.bits[y * w.stride + x];
                const bool differs = Differs(a, b);
                count += differs;
                d.bits[y * d.stride + x] = differs ? 0xFFFF0000u : ((a & 0xFF) < 128 ? 0xFFC8C8C8u : 0xFFFFFFFFu);
            }
        }
        if (count > 0) {
            SaveBitmapAsPng(picture, diff.string().c_str());
        }
        DeleteObject(picture);
    }
    if (got != nullptr) {
        DeleteObject(got);
    }
    if (want != nullptr) {
        DeleteObject(want);
    }
    return count;
}

class NotePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartDrawingTest();
        // The measures' own items (their beat charts) have no drawing yet: their boxes stay out of this picture.
        CBarItem::s_suppressPlaceholders = true;
        m_doc = MakeNotePage();
        ASSERT_NE(m_doc, nullptr);
    }
    void TearDown() override
    {
        CBarItem::s_suppressPlaceholders = false;
        Current() = CurrentContext {};
        GetDrawMetrics() = DrawMetrics {};
    }

    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(NotePage, RendersToPngAndPdfAndMatchesItsReference)
{
    for (int zoom : { 100, 200 }) {
        LayOutForZoom(*m_doc, zoom);
        const auto file = RenderFile("notes-page-" + std::to_string(zoom) + ".png");
        ASSERT_TRUE(SavePageImage(*m_doc, 0, file.string().c_str())) << file;
    }
    const auto pdf = RenderFile("notes-page.pdf");
    EXPECT_EQ(PrintScoreToPdf(*m_doc, pdf.string().c_str()), 1);
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);

    const auto render = std::filesystem::current_path() / "render" / "notes-page-100.png";
    const auto reference = ReferenceFile("notes-page-100.png");
    ASSERT_TRUE(std::filesystem::exists(reference)) << "no reference picture " << reference;
    const auto diff = RenderFile("notes-page-100-diff.png");
    // A few pixels of antialiased text may differ; anything that moved a glyph differs by many more.
    const int differing = ComparePictures(render, reference, diff);
    EXPECT_GE(differing, 0) << "the render and the reference differ in size";
    EXPECT_LE(differing, 40) << "see " << diff;
}

} // namespace
