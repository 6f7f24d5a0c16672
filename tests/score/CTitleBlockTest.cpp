// Title, header and footer blocks as drawn on a page: the page number, date and time they put in their texts, and
// the pages they stand on with the side they take there.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "foundation/ResString.h"
#include "score/CTitleBlock.h"

namespace {

// Checks how title, header and footer blocks turn page index, date and time into text, and where
// they stand. One test expands the # codes at a fixed moment, so its results don't depend on the
// clock; the other walks four pages and asks each block whether it is there and on which side.
// Page indexes count from 0, printed numbers from 1.
std::tm Moment()
{
    std::tm when {};
    when.tm_year = 2027 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 31;
    when.tm_hour = 23;
    when.tm_min = 59;
    return when;
}

TEST(TitleBlock, TextsTakeThePageNumberDateAndTime)
{
    RegisterStringTable();
    const struct {
        const char* name;
        int kind;
        const char* text;
        int pageIndex;
        // Added to the printed number of a header or footer: index 2 with offset 10 gives 2 + 1 +
        // 10 = 13.
        int16_t offset;
        const char* expected;
    } cases[] = {
        { "page number", 4, "Page #P", 1, 0, "Page 2" },
        { "lower-case letter", 5, "#p of the score", 0, 0, "1 of the score" },
        { "page-number offset", 4, "#P", 2, 10, "13" },
        { "date", 5, "#D", 0, 0, "31 Dec 2027" },
        { "time", 5, "at #t", 0, 0, "at 23:59" },
        { "all three", 4, "#P/#D/#T", 0, 0, "1/31 Dec 2027/23:59" },
        { "another letter stays", 4, "#X and #", 0, 0, "#X and #" },
        { "a doubled sign", 4, "##P", 4, 0, "#5" },
        { "titles count pages without an offset", 0, "#P", 0, 7, "1" },
    };
    for (const auto& c : cases) {
        CTitleBlock block;
        block.SetDefaults(static_cast<int16_t>(c.kind), 0);
        if (block.IsPageBlock()) {
            block.SetPageFields(false, 0, c.offset);
        }
        block.SetText(0, c.text);
        EXPECT_EQ(block.ExpandText(0, c.pageIndex, Moment()), c.expected) << c.name;
    }
}

TEST(TitleBlock, PagesAndSidesOfTitlesHeadersAndFooters)
{
    RegisterStringTable();
    CTitleBlock title;
    title.SetDefaults(0, 1);
    CTitleBlock header;
    header.SetDefaults(4, 0);
    CTitleBlock footer;
    footer.SetDefaults(5, 2);
    // Alternating sides, from printed page 3 on. The footer is therefore missing at indexes 0 and
    // 1, and its alignment is 2 at even indexes and 0 at odd ones; the alignment is answered even
    // for pages without the footer.
    footer.SetPageFields(true, 3, 0);
    const struct {
        int pageIndex;
        bool title, header, footer;
        int16_t footerAlignment;
    } pages[] = {
        { 0, true, true, false, 2 },
        { 1, false, true, false, 0 },
        { 2, false, true, true, 2 },
        { 3, false, true, true, 0 },
    };
    for (const auto& p : pages) {
        EXPECT_EQ(title.IsOnPage(p.pageIndex), p.title) << p.pageIndex;
        EXPECT_EQ(header.IsOnPage(p.pageIndex), p.header) << p.pageIndex;
        EXPECT_EQ(footer.IsOnPage(p.pageIndex), p.footer) << p.pageIndex;
        EXPECT_EQ(footer.GetAlignmentOnPage(p.pageIndex), p.footerAlignment) << p.pageIndex;
        EXPECT_EQ(header.GetAlignmentOnPage(p.pageIndex), 0) << "not alternating";
    }
}

} // namespace
