// A page of words written out to look at and printed: page texts, measure and system texts, rehearsal marks and a
// lyric line the lyric task places on the notes.
#include "tests/items/ItemPageTest.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "edit/CLyricTask.h"
#include "foundation/CValueScope.h"
#include "items/LyricTokens.h"
#include "items/TextRecord.h"
#include "score/CLyricArray.h"
#include "score/CScore.h"
#include "score/CTitleBlock.h"
#include "score/CVesDoc.h"
#include "score/ItemList.h"
#include "score/ScorePages.h"
#include "tests/items/TextRecordBytes.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/PagePictures.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;
using textbytes::TextBytes;

// Twelve measures on two systems of six, two tracks, whose measures keep their placeholders in the drawing.
class Texts : public ItemPageTest {
protected:
    Texts() : ItemPageTest(false) {}
};

// A page with a title, a subtitle, a composer line, a measure text, a system text in two fonts and framed
// rehearsal marks, written out to look at, and printed.
TEST_F(Texts, APageOfWordsIsWrittenAsAPictureAndPrinted)
{
    // The document's own title blocks stay empty: the titles here are page texts.
    for (int i = 0; i < TitleBlockRecord::kBlockCount; ++i) {
        CTitleBlock& block = m_doc->GetTitleBlock(i);
        for (int slot = 0; slot < block.GetSlotCount(); ++slot) {
            block.SetText(slot, "");
        }
    }
    constexpr BYTE kCentred = 1 << TextRecord::kAlignShift;
    constexpr BYTE kRight = 2 << TextRecord::kAlignShift;
    Bytes title = TextBytes(TextRecord::kPageTextKind, kCentred, 0, 0, 6000, 600, "Winter Song", { { 0, 24, 1 } }, {},
                            kPageTextItem);
    title[TextRecord::kPagePlacement] = static_cast<BYTE>(1 << TextRecord::kAnchorShift);
    fixture::AddPageText(Score(), title);
    Bytes subtitle = TextBytes(TextRecord::kPageTextKind, kCentred, 0, 620, 6000, 320, "for two voices",
                               { { 0, 12, 2 } }, {}, kPageTextItem);
    subtitle[TextRecord::kPagePlacement] = static_cast<BYTE>(1 << TextRecord::kAnchorShift);
    fixture::AddPageText(Score(), subtitle);
    Bytes composer = TextBytes(TextRecord::kPageTextKind, kRight, 0, 980, 4000, 300, "Music: A. Brevik",
                               { { 0, 11, 0 } }, {}, kPageTextItem);
    composer[TextRecord::kPagePlacement] = static_cast<BYTE>(2 << TextRecord::kAnchorShift);
    fixture::AddPageText(Score(), composer);

    fixture::AddTrackItems(
        Score(), 0, 1, { TextBytes(TextRecord::kMeasureText, 0, 0, -540, 1800, 300, "dolce", { { 0, 11, 2 } }, {}) });
    // A system text of two lines in two fonts above the first measure.
    fixture::AddBarItem(*Score().GetBar(0),
                        TextBytes(TextRecord::kSystemText, 0, 0, -1100, 2400, 560, "Andante\nquietly",
                                  { { 0, 13, 1 }, { 8, 10, 2 } }, { { 0, 1150, 300, 240 }, { 8, 900, 260, 200 } }));
    for (int b : { 3, kSystemBars }) {
        fixture::AddBarItem(*Score().GetBar(b), TextBytes(TextRecord::kRehearsalMark, TextRecord::kFramed, 0, -700, 300,
                                                          300, b == 3 ? "A" : "B", { { 0, 14, 1 } }, {}));
    }
    // Lyrics on the notes of track 0 from measure 3, over the break to the second system.
    const int8_t steps[] = { 0, 2, 3, 1, 4, 4, 2, 0, -1, 1, 0, 0 };
    for (int b = 3; b < 9; ++b) {
        std::vector<Bytes> notes;
        for (int i = 0; i < 2; ++i) {
            fixture::NoteSpec spec;
            spec.time = static_cast<int16_t>(960 * i);
            spec.pos = static_cast<uint16_t>(i == 0 ? 200 : 650);
            spec.value = 2;
            spec.heads[0].line = steps[(b - 3) * 2 + i];
            notes.push_back(fixture::Note(spec));
        }
        fixture::AddTrackItems(Score(), 0, b, notes);
    }
    LyricLineSpec lyrics;
    lyrics.firstBar = 3;
    lyrics.text = "Soft-ly falls the snow__ on the hills of home";
    LyricLineSpec::Run run { 0, {} };
    StoreI16(run.font, GetDefaultFonts().text.face);
    StoreI16(run.font + 2, 11);
    lyrics.runs.push_back(run);
    const std::vector<BYTE> stored = BuildLyricLine(lyrics);
    std::vector<uint64_t> memory((stored.size() + ItemRecord::kObjectWord + 7) / 8, 0);
    UnpackItems(stored.data(), reinterpret_cast<BYTE*>(memory.data()), 1);
    ASSERT_NE(Score().GetLyricArray()->Add(memory.data()), nullptr);
    Score().GetLyricArray()->ReconstructElements();
    CLyricTask task;
    ASSERT_TRUE(task.Begin(m_doc.get(), 0, 0));
    ASSERT_TRUE(task.PlaceLyrics(0));
    LayOut(100);
    const std::filesystem::path file = fixture::SaveLaidOutPagePicture(*m_doc, "words.png");
    ASSERT_FALSE(file.empty());
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    // Printed, the page texts are in the PDF: without them it is smaller.
    const std::filesystem::path pdf = fixture::PicturePath("words.pdf");
    const std::filesystem::path bare = fixture::PicturePath("words-without-page-texts.pdf");
    EXPECT_EQ(PrintScoreToPdf(*m_doc, pdf.string().c_str()), 1);
    while (Score().GetPageTextCount() > 0) {
        Score().RemovePageText(0);
    }
    EXPECT_EQ(PrintScoreToPdf(*m_doc, bare.string().c_str()), 1);
    EXPECT_GT(std::filesystem::file_size(pdf), std::filesystem::file_size(bare));
}

} // namespace
