// A score's own music-font map in print: the view prints its page through the map of the score it shows, not
// through whatever map happens to be current when the job runs.
#include "tests/app/ScoreWindowSupport.h"

#include "draw/CFontMap.h"
#include "platform/app/CPrintInfo.h"
#include "score/CPage.h"
#include "tests/draw/ArtistTestSupport.h"

using namespace scorewin;

namespace {

class FontMapPrint : public ScoreWindowTest {
protected:
    void TearDown() override
    {
        CFontMap::SetCurrent(nullptr);
        ScoreWindowTest::TearDown();
    }

    // Page 1 of the document as the view prints it, on a white sheet the page's size in device pixels.
    static std::vector<uint32_t> Printed(CVesDoc* doc, TestImage& image)
    {
        image.Clear();
        CPrintInfo info;
        info.m_nCurPage = 1;
        static_cast<CVesView*>(FrameOf(doc)->GetActiveView())->OnPrint(&image.DC(), &info);
        return image.Snapshot();
    }

    // Every symbol code drawn as a blank of the music face.
    static void BlankEverySymbol(CFontMap& map)
    {
        for (int code = 0; code < CFontMap::kEntryCount; ++code)
            map.SetEntry(code, FontMapEntry { 1, 0, ' ', map.GetFont(), 0, 0 });
    }
};

TEST_F(FontMapPrint, APrintedPageDrawsItsSymbolsThroughItsOwnScoresMap)
{
    std::unique_ptr<CVesDoc> plainSource = PagesDocument(1, 2);
    CVesDoc* plain = Open(*plainSource);
    ASSERT_NE(plain, nullptr);
    std::unique_ptr<CVesDoc> mappedSource = PagesDocument(1, 2);
    BlankEverySymbol(*mappedSource->MakeFontMap());
    CVesDoc* mapped = Open(*mappedSource);
    ASSERT_NE(mapped, nullptr);
    ASSERT_NE(mapped->GetFontMap(), nullptr) << "the map was read with the score";

    RECT page;
    plain->GetScore()->GetPage(0)->GetPageRect(page);
    TestImage image(page.right * 2, page.bottom * 2);
    // The plain score printed while the mapped one is current: its clefs and meters print as themselves.
    CFontMap::SetCurrent(mapped->GetFontMap());
    const std::vector<uint32_t> asDrawn = Printed(plain, image);
    const int symbolsAndLines = image.CountInk();
    // The mapped score printed while no map is current: its symbols are the map's blanks, its lines stay.
    CFontMap::SetCurrent(nullptr);
    const std::vector<uint32_t> blanked = Printed(mapped, image);
    const int linesOnly = image.CountInk();
    EXPECT_GT(linesOnly, 0) << "staff lines and barlines do not pass through the map";
    EXPECT_LT(linesOnly, symbolsAndLines - 50) << "the clefs and meters were drawn as blanks";
    for (size_t i = 0; i < blanked.size(); ++i)
        if (blanked[i] != 0xFFFFFFFFu) {
            ASSERT_NE(asDrawn[i], 0xFFFFFFFFu) << "the blanked page shows ink the plain one has not, pixel " << i;
        }
    EXPECT_EQ(CFontMap::GetCurrent(), nullptr) << "the job leaves the current map as it found it";

    // With the plain score's own map (one that redirects nothing) the page prints exactly as without one.
    plain->MakeFontMap();
    EXPECT_EQ(Printed(plain, image), asDrawn);
}

} // namespace
