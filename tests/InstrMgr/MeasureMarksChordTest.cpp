// Measure marks with a chord symbol of the chord library's, which draws and measures it: every kind is hit as a
// whole item, and the page with every kind is written out as a picture to look at.
#include "tests/items/MeasureMarksTestSupport.h"

#include <cstdint>
#include <filesystem>

#include "InstrMgr/CChordLib.h"
#include "draw/CArtist.h"
#include "draw/DrawSettings.h"
#include "draw/FontSpec.h"
#include "foundation/CValueScope.h"
#include "items/CSuffix.h"
#include "items/ChordRecord.h"
#include "items/ItemShared.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/ScorePages.h"
#include "score/StaffRecord.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/PagePictures.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using measuremarks::BarNumberBytes;
using measuremarks::KeyBytes;
using measuremarks::MeasureMarks;
using measuremarks::PlacedChordBytes;
using measuremarks::PlacedClefBytes;

// The minor seventh (tones 0 3 7 10): the minor quality written "m" and a raised "7".
uint16_t MinorSeventhCode()
{
    CChordLib& library = GetChordLib();
    const int8_t tones[] = { 0, 3, 7, 10 };
    const uint16_t code = CChordLib::MakeChordCode(0, tones, 4);
    // The chord is added only when the library does not have it yet, so both tests can ask for it
    // in either order within one process without a second entry.
    if (library.FindChord(code) >= 0) {
        return code;
    }
    // The suffix is built in place in this zeroed, aligned buffer, which has room for the fixed
    // record and exactly two elements. A third entry in `pieces` below would need a larger buffer.
    alignas(8) BYTE memory[ItemRecord::kObjectWord + SuffixRecord::kStoredSize + 2 * SuffixRecord::Element::kSize] {};
    auto* suffix = new (memory) CSuffix;
    const int chord[] = { 0, 3, 7, 10 };
    suffix->SetChord(0, 4, chord);
    const int pieces[] = { 1, 16 };
    for (int piece : pieces) {
        BYTE* e = suffix->AddElement();
        // The height of each piece comes from the library's own rise for it, while both pieces
        // share the text face at size 14.
        StoreI16(e + SuffixRecord::Element::kYOffset, static_cast<int16_t>(library.GetElementRise(piece)));
        FontSpec { GetDefaultFonts().text.face, 14, 0, 0 }.Store(e + SuffixRecord::Element::kFont);
        e[SuffixRecord::Element::kPiece] = static_cast<BYTE>(piece);
    }
    library.SetStyleChoice(1, 2); // "m"
    library.AddEntry(suffix);
    return code;
}

TEST_F(MeasureMarks, HitsOfEveryKindAreWholeItemHits)
{
    // Fetched before the layout, so the library already holds the entry when the chord is
    // measured.
    const uint16_t am7 = MinorSeventhCode();
    fixture::AddTrackItems(Score(), 0, 1, { PlacedClefBytes(1, 512), PlacedChordBytes(100, 5, am7, 2) });
    fixture::AddTrackItems(Score(), 1, 2, { KeyBytes(0, 9, 0, 0) });
    fixture::AddBarItem(*Bar(0), BarNumberBytes(1));
    Score().UpdateSignatures(0, TRUE);
    LayOut(100);
    // Items are hit on selected staves.
    for (int l = 0; l < Score().GetLineCount(); ++l) {
        for (int t = 0; t < 2; ++t) {
            CStaff* staff = Score().GetLine(l)->GetStaff(t);
            // The bit is added to the flags the staff has, so its other flags stay.
            staff->SetStaffFlags(staff->GetStaffFlags() | StaffRecord::kDrawn);
        }
    }
    struct Case {
        const char* name;
        CBarItem* item;
        int track, bar;
    };
    const Case cases[] = {
        { "clef", Find<CBarItem>(0, 1, kClefItem), 0, 1 },
        { "chord", Find<CBarItem>(0, 1, kChordItem), 0, 1 },
        { "key", Find<CBarItem>(1, 2, kKeySigItem), 1, 2 },
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.item, nullptr) << c.name;
        // The cases lie on different tracks and bars, so each sets its own bar's context before
        // the item is measured and hit.
        TrkBar(c.track, c.bar)->SetContext();
        CRect rect;
        c.item->GetRect(&rect);
        ASSERT_FALSE(rect.IsRectEmpty()) << c.name;
        // The rectangle is half open: left and top belong to it, right and bottom do not. With
        // left 10 and right 20, x = 10 and 19 hit, while 9 and 20 miss.
        const POINT points[] = { { rect.left, rect.top },
                                 { rect.right - 1, rect.bottom - 1 },
                                 { rect.left - 1, rect.top },
                                 { rect.right, rect.bottom } };
        const bool inside[] = { true, true, false, false };
        for (int i = 0; i < 4; ++i) {
            // Cleared before each point; otherwise the whole-item part left by a hit would still
            // be there when the next point misses.
            GetHitState().part = 0;
            EXPECT_EQ(c.item->HitTest(points[i].x, points[i].y) != FALSE, inside[i]) << c.name << " point " << i;
            EXPECT_EQ(GetHitState().part, inside[i] ? kWholeItemPart : 0) << c.name << " point " << i;
        }
    }
    // The number of measure 0 is hit where it is drawn; measure 1 shows none in mode 1.
    Bar(0)->SetContext();
    CBarItem* number = Bar(0)->GetBarNumber();
    // The number is prepared for drawing, with its bar's context set, before its rectangle is
    // read.
    number->PrepareDraw();
    CRect rect;
    number->GetRect(&rect);
    EXPECT_TRUE(Bar(0)->HitTestBarNumber(rect.left + 1, rect.top + 1));
    // The column is the one that just hit, so only the height, 3 below the bottom edge, can make
    // this a miss.
    EXPECT_FALSE(Bar(0)->HitTestBarNumber(rect.left + 1, rect.bottom + 3));
    EXPECT_FALSE(Bar(1)->HitTestBarNumber(rect.left + 1, rect.top + 1));
}

// The page with all five kinds, written out to look at.
TEST_F(MeasureMarks, ThePageWithEveryKindIsWrittenAsAPicture)
{
    const uint16_t am7 = MinorSeventhCode();
    fixture::AddTrackItems(Score(), 0, 1, { PlacedChordBytes(0, 0, 0x0091), PlacedChordBytes(512, 5, am7, 2) });
    fixture::AddTrackItems(Score(), 0, 2, { PlacedClefBytes(1, 512) });
    fixture::AddTrackItems(Score(), 1, 2, { PlacedChordBytes(300, 3, 0x0091) });
    fixture::AddBarItem(*Bar(0), BarNumberBytes(1, BarNumberRecord::kFramed));
    // Starts at 1, so bar 0 keeps its source along with the framed number just added to it.
    for (int b = 1; b < kBars; ++b) {
        StoreI16(Bar(b)->Rec() + BarRecord::kBarNumberSource, 0);
    }
    Bar(4)->SetFlagsB(Bar(4)->GetFlagsB() | BarRecord::kShowChart);
    for (int t = 0; t < 2; ++t) {
        TrkBar(t, 3)->SetContext();
        // Both tracks get each key change, and a change that cannot be made ends the test before
        // the layout.
        ASSERT_NE(TrkBar(t, 3)->SetKeySignature(9, 0, false, 1, false), nullptr);
        TrkBar(t, kSystemBars)->SetContext();
        ASSERT_NE(TrkBar(t, kSystemBars)->SetKeySignature(3, 0, false, 1, true), nullptr);
    }
    // Run after the last key change and before the layout, so the signatures are up to date when
    // the page is laid out.
    Score().UpdateSignatures(0, TRUE);
    CBarItem::s_suppressPlaceholders = false;
    LayOut(100);
    const std::filesystem::path file = fixture::SaveLaidOutPagePicture(*m_doc, "measure-marks.png");
    ASSERT_FALSE(file.empty());
    // The size only rules out an empty or nearly empty file; how the marks look is judged by eye.
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

} // namespace
