// A score window placed from a saved rectangle: shrunk to fit the main frame's client area, never moved, a
// negative corner raised to 0, and a corner past the area kept inside it with a positive size. The place and the
// score's pages are kept with the score's file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/CVesWnd.h"
#include "score/CPage.h"
#include "tests/app/ScoreWindowSupport.h"

TEST(ScoreWindowPlacement, ASavedRectangleIsKeptInsideTheClientArea)
{
    const SIZE client { 800, 600 };
    const SIZE border { 4, 4 };
    struct Case {
        const char* name;
        RECT saved;
        RECT expected;
    };
    const Case cases[] = {
        { "inside", { 10, 20, 310, 220 }, { 10, 20, 310, 220 } },
        { "past the right and bottom edges: shrunk, not moved", { 600, 500, 1000, 900 }, { 600, 500, 796, 596 } },
        { "a negative corner is raised to 0, the far edge stays", { -50, -30, 200, 100 }, { 0, 0, 200, 100 } },
        { "a corner past the area keeps a positive size", { 900, 700, 1200, 900 }, { 795, 595, 796, 596 } },
        { "an empty area", { 10, 10, 100, 100 }, { 0, 0, 1, 1 } },
    };
    for (const Case& c : cases) {
        const SIZE area = std::string(c.name) == "an empty area" ? SIZE { 0, 0 } : client;
        const RECT r = CVesWnd::FitPlacement(c.saved, area, border);
        EXPECT_EQ(r.left, c.expected.left) << c.name;
        EXPECT_EQ(r.top, c.expected.top) << c.name;
        EXPECT_EQ(r.right, c.expected.right) << c.name;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
        EXPECT_GT(r.right, r.left) << c.name;
        EXPECT_GT(r.bottom, r.top) << c.name;
    }
}

namespace {

using ScoreWindowFile = scorewin::ScoreWindowTest;

std::vector<RECT> PageRects(CVesDoc* doc)
{
    std::vector<RECT> rects;
    for (int p = 0; p < doc->GetScore()->GetPageCount(); ++p) {
        RECT r;
        doc->GetScore()->GetPage(p)->GetPageRect(r);
        rects.push_back(r);
    }
    return rects;
}

bool SameRects(const std::vector<RECT>& a, const std::vector<RECT>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const RECT& x, const RECT& y) {
               return EqualRect(&x, &y) != FALSE;
           });
}

} // namespace

TEST_F(ScoreWindowFile, AnA4PageEnlargedAndAMovedWindowComeBackFromTheFile)
{
    auto source = scorewin::PagesDocument(2);
    source->GetPaper().SetSize(595 * 20, 841 * 20);
    // Enlarged to hold its systems, as the layout does when they run past the foot of the page.
    source->SetPaperSize(595 * 20, (841 + 150) * 20);
    CRecordingVesDoc* doc = Open(*source);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPaper().GetWidth(), 595);
    EXPECT_EQ(doc->GetPaper().GetHeight(), 841 + 150);
    doc->GetFrame()->MoveWindow(40, 30, 640, 500);
    apptest::Pump();
    const std::vector<RECT> pages = PageRects(doc);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].right - pages[0].left, 595);
    EXPECT_EQ(pages[0].bottom - pages[0].top, 841 + 150);

    const std::string path = ::testing::TempDir() + "score-window-placement.brv";
    m_files.push_back(path);
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    doc->OnCloseDocument();
    apptest::Pump();

    auto* reopened = static_cast<CVesDoc*>(app->docTemplate->OpenDocumentFile(path.c_str()));
    ASSERT_NE(reopened, nullptr);
    apptest::Pump();
    EXPECT_TRUE(SameRects(PageRects(reopened), pages));
    BOOL maximized = TRUE;
    RECT place {};
    reopened->GetFrame()->GetPlacement(maximized, place);
    EXPECT_FALSE(maximized);
    EXPECT_EQ((std::vector<LONG> { place.left, place.top, place.right, place.bottom }),
              (std::vector<LONG> { 40, 30, 680, 530 }));
}
