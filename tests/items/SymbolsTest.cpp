// Symbols over the twelve-measure score: font, music-font and barline symbols drawn through the recording artist,
// their bounds and drags.
#include "tests/items/ItemPageTest.h"

#include <vector>

#include "foundation/CValueScope.h"
#include "items/CSymbol.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "score/CDragState.h"
#include "score/CScoreCursor.h"
#include "tests/items/MarkRecordBytes.h"
#include "tests/items/SymbolsFixture.h"

namespace {

using fixture::Bytes;
using markbytes::Symbol;

TEST_F(Symbols, EachKindDrawsItsWay)
{
    // A font symbol: its character in its own font at its point.
    CSymbol* s = PutSymbol(Symbol(0, 'A', 256, 120, -60));
    const int32_t x = Bar(1)->PosToXScaled(256, 120);
    const int32_t y = Staff(0, 1)->OffsetToY(-60);
    Draw(s);
    EXPECT_EQ(Args("DrawChar"), (std::vector<std::vector<int>> { { x, y, 'A' } }));
    EXPECT_TRUE(s->IsInTrack());
    // A centred music-font symbol (the single measure repeat): half its width to the left, in the music font.
    s = PutSymbol(Symbol(SymbolRecord::kMusicFont | SymbolRecord::kCentred, 141, 256, 120, -60));
    Draw(s);
    const int width = m_recorder.GetSymbolWidth(141);
    EXPECT_EQ(Args("DrawSymbol"), (std::vector<std::vector<int>> { { x - width / 2, y, 141 } }));
    EXPECT_EQ(s->GetFont().face, GetDefaultFonts().music.face) << "a music-font symbol takes the music font";
    // A barline symbol: a dotted barline through the staves, belonging to no track.
    s = PutSymbol(Symbol(SymbolRecord::kBarline, 0, 256, 120, -60));
    EXPECT_FALSE(s->IsInTrack());
    Draw(s);
    // Drawn as a dotted line (style 2) from the top of the first staff to the bottom of the second: both
    // staves of the fixture are joined, or each draws its own.
    const auto lines = Args("DrawDashedLine");
    ASSERT_FALSE(lines.empty());
    RECT top;
    Staff(0, 1)->GetStaffRect(top);
    EXPECT_EQ(lines[0][0], x);
    EXPECT_EQ(lines[0][2], x);
    EXPECT_EQ(lines[0][1], top.top);
    EXPECT_EQ(lines[0][4], 2);
    EXPECT_TRUE(Args("DrawBarline").empty());
}

TEST_F(Symbols, BoundsAndDrags)
{
    CSymbol* s = PutSymbol(Symbol(0, 'W', 256));
    CRect r;
    s->GetRect(&r);
    const int32_t x = Bar(1)->PosToX(256);
    const int32_t y = Staff(0, 1)->OffsetToY(0);
    EXPECT_EQ(r.left, x);
    EXPECT_GT(r.right, x);
    EXPECT_LT(r.top, y);
    EXPECT_GE(r.bottom, y);
    CDragState drag;
    drag.dx = 24;
    drag.dy = 36;
    s->DragMove(&drag);
    EXPECT_EQ(s->GetXOffset(), 24);
    EXPECT_EQ(s->GetYOffset(), 36);
    // A barline symbol moves sideways only; its box is a space wide over the whole system.
    s = PutSymbol(Symbol(SymbolRecord::kBarline, 0, 256));
    s->DragMove(&drag);
    EXPECT_EQ(s->GetXOffset(), 24);
    EXPECT_EQ(s->GetYOffset(), 0);
    s->GetRect(&r);
    RECT system;
    Bar(1)->GetLine()->GetLineRect(system);
    const int half = Staff(0, 1)->GetSpace() / 2;
    EXPECT_EQ(r, CRect(Bar(1)->PosToXScaled(256, 24) - half, system.top - half, Bar(1)->PosToXScaled(256, 24) + half,
                       system.bottom));
}

} // namespace
