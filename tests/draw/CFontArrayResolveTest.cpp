// Font numbers between a document's font table and the program's: writing records each number used with its face
// once, reading turns each stored number into this machine's number of the same face, a missing face becomes the
// default text font (or -1 while missing faces are kept), numbers beyond the program's table become the default
// text font, and -1, no font, passes through untouched. The "FNTS" chunk carries the table between machines.
#include "tests/draw/ArtistTestSupport.h"

#include "draw/CFontArray.h"
#include "draw/FontRefs.h"
#include "platform/file/CFile.h"

namespace {

int16_t Resolve(CFontArray& table, int16_t number)
{
    CFontArray::ResolveFont(&table, &number);
    return number;
}

int Local(const char* face)
{
    return FindAppFont(face, false);
}

} // namespace

class FontTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartGuiForTests();
        SetUpFontsOnce();
        CFontArray::SetKeepMissingFaces(false);
    }
    void TearDown() override { CFontArray::SetKeepMissingFaces(false); }
};

TEST_F(FontTableTest, WritingRecordsEachNumberUsedOnceWithItsFace)
{
    const int16_t music = static_cast<int16_t>(Local("Merlune"));
    const int16_t text = static_cast<int16_t>(Local("Times New Roman"));
    ASSERT_GE(music, 0);
    ASSERT_GE(text, 0);
    CFontArray table;
    const int16_t used[] = { music, text, music, -1, text, music };
    for (int16_t n : used)
        EXPECT_EQ(Resolve(table, n), n) << "numbers are written as they are";
    ASSERT_EQ(table.GetCount(), 2) << "one record per number; none for no font";
    char face[40];
    table.GetFaceName(0, face, sizeof face);
    EXPECT_STREQ(face, "Merlune");
    EXPECT_EQ(table.GetFontNumber(0), music);
    table.GetFaceName(1, face, sizeof face);
    EXPECT_STREQ(face, "Times New Roman");

    // Numbers beyond the program's table are written as the default text font, recorded once.
    const int16_t beyond = static_cast<int16_t>(GetAppFontCount());
    CFontArray other;
    EXPECT_EQ(Resolve(other, beyond), GetDefaultTextFont());
    EXPECT_EQ(Resolve(other, static_cast<int16_t>(beyond + 5)), GetDefaultTextFont());
    EXPECT_EQ(Resolve(other, -7), GetDefaultTextFont()) << "negative numbers other than -1 are no face either";
    EXPECT_EQ(other.GetCount(), 1);
    EXPECT_EQ(other.GetFontNumber(0), GetDefaultTextFont());
}

TEST_F(FontTableTest, ReadingMapsStoredNumbersToThisMachinesFaces)
{
    // A table written on a machine with other fonts: its numbers mean nothing here, its faces do.
    CFontArray written;
    written.AddFont(3, "Merlune");
    written.AddFont(40, "Times New Roman");
    written.AddFont(41, "A Face Nobody Has");
    written.AddFont(42, "times new roman"); // faces compare exactly
    written.AddFont(3, "Liberation Sans");  // a second record of a number: the first one counts

    // Through the "FNTS" chunk, as a document carries it.
    CMemFile file;
    written.Write(file, MakeTag("FNTS"));
    CMemFile in(file.Data());
    CFontArray table;
    table.Read(in);
    ASSERT_EQ(table.GetCount(), 5);

    struct Case {
        int16_t stored;
        int expected;
    };
    const Case cases[] = { { 3, Local("Merlune") },
                           { 40, Local("Times New Roman") },
                           { 41, GetDefaultTextFont() },
                           { 42, GetDefaultTextFont() },
                           { -1, -1 } };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(table, c.stored), c.expected) << "stored " << c.stored;

    // While missing faces are kept, a face this machine lacks gives no font.
    CFontArray::SetKeepMissingFaces(true);
    EXPECT_EQ(Resolve(table, 41), -1);
    EXPECT_EQ(Resolve(table, 40), Local("Times New Roman"));
    CFontArray::SetKeepMissingFaces(false);

    // A number the table does not hold is recorded and kept.
    const int16_t label = static_cast<int16_t>(Local("MS Sans Serif"));
    EXPECT_EQ(Resolve(table, label), label);
    EXPECT_EQ(table.GetCount(), 6);
}

TEST_F(FontTableTest, StoredFieldsResolveThroughTheInstalledTranslation)
{
    ASSERT_TRUE(HasFontTranslation()) << "the program's font table makes stored numbers resolve";
    CFontArray table;
    table.AddFont(9, "Merlune");
    BYTE spec[6] {};
    StoreI16(spec, 9);
    ResolveFontField(&table, spec);
    EXPECT_EQ(LoadI16(spec), Local("Merlune"));
    StoreI16(spec, -1);
    ResolveFontField(&table, spec);
    EXPECT_EQ(LoadI16(spec), -1);
}
