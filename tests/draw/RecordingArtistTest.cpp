// The recording artist item tests draw through: calls recorded with their arguments, the extent they reach, the
// font model's widths, and nothing drawn even with a context current.
#include "tests/support/RecordingArtist.h"
#include "tests/draw/ArtistTestSupport.h"

TEST_F(ArtistTest, TheRecordingArtistRecordsCallsAndExtentsAndDrawsNothing)
{
    RecordingArtist recorder;
    ArtistScope scope(recorder, DC());
    recorder.SetFont(TextFace(), 12, 0);
    recorder.DrawTextCentered(100, 50, "abcd"); // 4 characters of 6
    recorder.DrawLine(10, 80, 200, 90);
    recorder.DrawLedgerLines(50, 100, -8, 8, 10);
    recorder.SetCharWidth(116, 9);
    recorder.DrawSymbolRight(150, 60, 116);
    const POINT tie[3] = { { 20, 120 }, { 60, 110 }, { 100, 120 } };
    recorder.DrawTie(tie, 40, 0);

    EXPECT_EQ(Image().CountInk(), 0);
    ASSERT_EQ(recorder.CallsOf("DrawTextCentered").size(), 1u);
    EXPECT_EQ(recorder.CallsOf("DrawTextCentered")[0].text, "abcd");
    EXPECT_EQ(recorder.CallsOf("DrawLine")[0].args, (std::vector<int> { 10, 80, 200, 90 }));
    EXPECT_EQ(recorder.CallsOf("DrawTie")[0].args, (std::vector<int> { 20, 120, 60, 110, 100, 120, 40, 0 }));
    EXPECT_EQ(recorder.CallsOf("SetFont")[0].args, (std::vector<int> { TextFace(), 12, 0 }));
    EXPECT_EQ(recorder.GetFontSpec().size, 12) << "state kept";
    EXPECT_EQ(recorder.GetTextWidth("abcd"), 24);
    EXPECT_EQ(recorder.GetSymbolWidth(116), 9);
    EXPECT_EQ(recorder.GetSymbolWidth(117), 3);
    // Text centred on 100 reaches 88 to 112; the ledger lines 124 and 132; the symbol from 141.
    EXPECT_EQ(recorder.Extent(), CRect(10, 50, 200, 132));
    EXPECT_EQ(recorder.CallsOf("DrawSymbolRight")[0].args, (std::vector<int> { 150, 60, 116 }));
    recorder.Clear();
    EXPECT_TRUE(recorder.Calls().empty());
    EXPECT_EQ(recorder.Extent(), CRect());
}
