// The head chooser's pictures (strip 1400): image n is the head the page draws for head code n. Each glyph the
// page would draw is fitted into a cell as the pictures are made, and every image must look most like its own
// head and unlike any other image.
#include "tests/draw/ArtistTestSupport.h"

#include <string>
#include <vector>

#include "draw/DrawHelpers.h"
#include "foundation/ProgramResources.h"
#include "items/CNote.h"
#include "platform/font/FontService.h"
#include "tests/support/ItemBuilders.h"

namespace {

constexpr UINT kHeadStrip = 1400;
constexpr int kHeads = 16;
constexpr int kCell = 16;
constexpr int kInvisibleHead = 1;

// A cell's ink, row by row.
using Mask = std::vector<bool>;

Mask StripImage(int index)
{
    TestImage image(kCell, kCell);
    PushDrawDC(&image.DC());
    DrawStripImage(0, 0, kHeadStrip, index, 13);
    PopDrawDC();
    Mask mask;
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x)
            mask.push_back(image.Inked(x, y));
    return mask;
}

// The music glyph at the largest size up to 24 whose ink leaves a pixel free on each side of a cell, centred in
// the cell as the strip's pictures are.
Mask FittedGlyph(int face, int code)
{
    constexpr int kScratch = 120;
    for (int size = 24; size >= 5; --size) {
        TestImage image(kScratch, kScratch);
        HFONT font = CreateAppFont(face, size, 0, 0);
        HGDIOBJ old = image.DC().SelectObject(font);
        image.DC().SetBkMode(TRANSPARENT);
        image.DC().SetTextAlign(TA_BASELINE | TA_LEFT);
        const char text[1] = { static_cast<char>(code) };
        image.DC().TextOut(kScratch / 2, kScratch / 2, text, 1);
        image.DC().SelectObject(old);
        DeleteObject(font);
        const CRect ink = image.Ink();
        if (ink.IsRectEmpty())
            return Mask(kCell * kCell, false);
        if (ink.Width() > kCell - 2 || ink.Height() > kCell - 2)
            continue;
        const int x0 = (kCell - ink.Width()) / 2, y0 = (kCell - ink.Height()) / 2;
        Mask mask(kCell * kCell, false);
        for (int y = 0; y < ink.Height(); ++y)
            for (int x = 0; x < ink.Width(); ++x)
                mask[static_cast<size_t>((y0 + y) * kCell + x0 + x)] = image.Inked(ink.left + x, ink.top + y);
        return mask;
    }
    return Mask(kCell * kCell, false);
}

// Shared ink over all ink: 1 for the same picture, 0 for pictures that do not touch.
double Likeness(const Mask& a, const Mask& b)
{
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either == 0 ? 1.0 : static_cast<double>(both) / either;
}

// The glyph the page draws for a quarter note's head of the code, stem up.
int PageGlyph(int head)
{
    fixture::ItemFixture item(fixture::Note(fixture::NoteSpec { .value = 3, .stemUp = true }));
    CNote* note = item.As<CNote>();
    note->SetHeadShape(0, static_cast<int16_t>(head));
    return note->GetHeadGlyph(0);
}

TEST(HeadStrip, EachImageShowsTheHeadItsIndexNames)
{
    StartDrawingTest();
    ASSERT_TRUE(InstallProgramResources());
    const int face = FindAppFont(kMusicFaceName, false);
    ASSERT_GE(face, 0) << "the music face";
    std::vector<Mask> images, glyphs;
    for (int head = 0; head < kHeads; ++head) {
        images.push_back(StripImage(head));
        glyphs.push_back(head == kInvisibleHead ? Mask() : FittedGlyph(face, PageGlyph(head)));
    }
    for (int head = 0; head < kHeads; ++head) {
        EXPECT_GT(Likeness(images[static_cast<size_t>(head)], Mask(kCell * kCell, true)), 0.0)
            << "image " << head << " shows something";
        for (int other = 0; other < head; ++other)
            EXPECT_LT(Likeness(images[static_cast<size_t>(head)], images[static_cast<size_t>(other)]), 0.9)
                << "images " << other << " and " << head << " can be told apart";
        if (head == kInvisibleHead)
            continue;
        // Most like its own head's glyph, and closely so.
        int best = -1;
        double bestLikeness = -1;
        for (int glyph = 0; glyph < kHeads; ++glyph) {
            if (glyph == kInvisibleHead)
                continue;
            const double l = Likeness(images[static_cast<size_t>(head)], glyphs[static_cast<size_t>(glyph)]);
            if (l > bestLikeness) {
                bestLikeness = l;
                best = glyph;
            }
        }
        EXPECT_EQ(best, head) << "image " << head;
        EXPECT_GT(Likeness(images[static_cast<size_t>(head)], glyphs[static_cast<size_t>(head)]), 0.6)
            << "image " << head << " against glyph " << PageGlyph(head);
    }
}

} // namespace
