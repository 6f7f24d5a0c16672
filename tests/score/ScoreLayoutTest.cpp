// Measures broken into systems and systems laid out on pages: the breaks for over-wide, fixed-width and hidden
// measures and the last system's balancing, the two ways a page that runs over is mended, the placing of staves
// and systems, and a laid-out score that is saved, read and laid out again staying byte for byte the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ResString.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/core/MulDiv.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"
#include "score/StaffNameWidth.h"
#include "score/TrackRecord.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"

namespace {

using fixture::CheckScoreInvariants;

std::vector<int> SystemCounts(const CScore& score)
{
    std::vector<int> counts;
    for (int l = 0; l < score.GetLineCount(); ++l) {
        counts.push_back(score.GetLine(l)->GetBarCount());
    }
    return counts;
}

std::vector<int> PageCounts(const CScore& score)
{
    std::vector<int> counts;
    for (int p = 0; p < score.GetPageCount(); ++p) {
        counts.push_back(score.GetPage(p)->GetLineCount());
    }
    return counts;
}

// Restores the preferences' page-overflow choice.
class OverflowChoice {
public:
    explicit OverflowChoice(bool moves) : m_saved(GetPreferences().GetPageOverflowMoves())
    {
        GetPreferences().SetPageOverflowMoves(moves);
    }
    ~OverflowChoice() { GetPreferences().SetPageOverflowMoves(m_saved); }
    OverflowChoice(const OverflowChoice&) = delete;
    OverflowChoice& operator=(const OverflowChoice&) = delete;

private:
    bool m_saved;
};

// A laid-out score of `bars` 4/4 measures on `tracks` tracks, one system holding every measure to start with.
std::unique_ptr<CVesDoc> NewLaidOutDocument(int bars, int tracks, int perSystem = 100, int perPage = 4)
{
    auto doc = std::make_unique<CVesDoc>();
    doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, static_cast<int16_t>(perSystem));
    doc->GetEngraving().Set(EngravingRecord::kSystemsPerPage, static_cast<int16_t>(perPage));
    EXPECT_TRUE(doc->GetScore()->BuildStructure(bars, tracks));
    doc->LayoutAllPages(FALSE);
    return doc;
}

// A measure of `beats` quarter beats: its beat chart asks for 360 units a beat.
void SetBeats(CBar* bar, int beats)
{
    bar->SetMeter(static_cast<BYTE>(beats), 4);
    bar->MakeBeatChart(beats);
}

struct BreakCase {
    const char* name;
    int bars;
    // Changes made to the measures before the layout.
    void (*prepare)(CScore&);
    std::vector<int> systems;
};

TEST(ScoreLayout, MeasuresBreakIntoSystemsByTheirNaturalWidths)
{
    // At 100 % a system is about 10780 twips wide, less the clef (and on the first system the time signature) at its
    // start; a plain 4/4 measure asks for 1700 (1440 for its beats and 260 for its barlines), so five share the
    // first system and six the others.
    const BreakCase cases[] = {
        { "plain measures: five on the first system, six on the others", 17, [](CScore&) {}, { 5, 6, 6 } },
        { "an over-wide first measure stays alone", 8, [](CScore& s) { SetBeats(s.GetBar(0), 32); }, { 1, 4, 3 } },
        { "an over-wide measure inside takes a system of its own",
          10,
          [](CScore& s) { SetBeats(s.GetBar(3), 32); },
          { 3, 1, 6 } },
        { "short measures count 1440 at least",
          10,
          [](CScore& s) {
              for (int b = 0; b < 10; ++b) {
                  SetBeats(s.GetBar(b), 1);
              }
          },
          { 6, 4 } },
        { "fixed-width short measures keep their own width",
          10,
          [](CScore& s) {
              for (int b = 0; b < 10; ++b) {
                  SetBeats(s.GetBar(b), 1);
                  s.GetBar(b)->SetFlagsB(s.GetBar(b)->GetFlagsB() | BarRecord::kFixedWidth);
              }
          },
          { 10 } },
        { "hidden measures take no room",
          9,
          [](CScore& s) {
              for (int b = 2; b < 6; ++b) {
                  s.GetBar(b)->SetHidden(true);
              }
          },
          { 9 } },
        { "the last system takes measures while the one before stays over two fuller",
          13,
          [](CScore&) {},
          { 5, 5, 3 } },
        { "a last system one short of the one before is left alone", 16, [](CScore&) {}, { 5, 6, 5 } },
    };
    for (const BreakCase& c : cases) {
        auto doc = NewLaidOutDocument(c.bars, 2);
        CScore& score = *doc->GetScore();
        c.prepare(score);
        ASSERT_TRUE(score.RecalcLayout()) << c.name;
        EXPECT_EQ(SystemCounts(score), c.systems) << c.name;
        EXPECT_EQ(CheckScoreInvariants(score), "") << c.name;
        for (int l = 0; l < score.GetLineCount(); ++l) {
            const CLine* line = score.GetLine(l);
            const CBar* last = score.GetBar(line->GetFirstBar() + line->GetBarCount() - 1);
            RECT rect;
            line->GetLineRect(rect);
            EXPECT_LE(last->GetRight(), rect.right) << c.name << ": system " << l;
            for (int b = line->GetFirstBar(); b < line->GetFirstBar() + line->GetBarCount(); ++b) {
                EXPECT_GE(score.GetBar(b)->GetNoteAreaWidth(), 1) << c.name << ": measure " << b;
            }
        }
    }
}

TEST(ScoreLayout, AScoreNotLaidOutYetBreaksAsALaidOutOne)
{
    // A score just built, one measure a system (as a converted file is), has systems without a place on the page
    // yet: the relayout measures them by their page and indents, not as systems of no width.
    for (const int16_t indent : { 0, 2160 }) {
        auto laid = NewLaidOutDocument(13, 2, 1);
        auto built = std::make_unique<CVesDoc>();
        built->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 1);
        built->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 4);
        ASSERT_TRUE(built->GetScore()->BuildStructure(13, 2));
        for (CVesDoc* doc : { laid.get(), built.get() }) {
            doc->GetScore()->GetLine(0)->SetLeftIndent(indent);
            ASSERT_TRUE(doc->GetScore()->RecalcLayout()) << indent;
        }
        EXPECT_EQ(SystemCounts(*built->GetScore()), SystemCounts(*laid->GetScore())) << indent;
        EXPECT_GT(built->GetScore()->GetLine(0)->GetBarCount(), 3) << indent;
        EXPECT_EQ(CheckScoreInvariants(*built->GetScore()), "") << indent;
    }
}

TEST(ScoreLayout, SystemsBeforeTheCursorsSystemKeepTheirMeasures)
{
    auto doc = NewLaidOutDocument(14, 1, 2);
    CScore& score = *doc->GetScore();
    ASSERT_EQ(SystemCounts(score), (std::vector<int> { 2, 2, 2, 2, 2, 2, 2 }));
    doc->GetCursor().line = 2;
    ASSERT_TRUE(score.RecalcLayout());
    const std::vector<int> counts = SystemCounts(score);
    ASSERT_GE(counts.size(), 3u);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[2], 6);
    EXPECT_EQ(CheckScoreInvariants(score), "");
}

TEST(ScoreLayout, EveryMeasureOnASystemOfItsOwnFitsTheBreakTable)
{
    auto doc = NewLaidOutDocument(5, 1);
    CScore& score = *doc->GetScore();
    for (int b = 0; b < 5; ++b) {
        SetBeats(score.GetBar(b), 40);
    }
    ASSERT_TRUE(score.RecalcLayout());
    EXPECT_EQ(SystemCounts(score), (std::vector<int> { 1, 1, 1, 1, 1 }));
    EXPECT_EQ(CheckScoreInvariants(score), "");
}

TEST(ScoreLayout, ASystemOfNoSizeCountsAsFullSize)
{
    auto doc = NewLaidOutDocument(8, 1);
    CScore& score = *doc->GetScore();
    score.GetLine(0)->SetSpace(0);
    ASSERT_TRUE(score.RecalcLayout());
    EXPECT_EQ(SystemCounts(score), (std::vector<int> { 5, 3 }));
    EXPECT_EQ(CheckScoreInvariants(score), "");
}

TEST(ScoreLayout, ACrowdedSystemKeepsEveryNoteAreaAPixelWide)
{
    auto doc = NewLaidOutDocument(120, 1, 120);
    CScore& score = *doc->GetScore();
    CLine* line = score.GetLine(0);
    ASSERT_EQ(line->GetBarCount(), 120);
    line->LayoutBars();
    for (int b = 0; b < 120; ++b) {
        const CBar* bar = score.GetBar(b);
        EXPECT_GE(bar->GetNoteAreaWidth(), 1) << b;
        // Positions still map onto the measure and back.
        EXPECT_GE(bar->XToPos(bar->PosToX(1024)), 0) << b;
    }
}

TEST(ScoreLayout, TwelveOrMoreTracksGiveOneSystemAPage)
{
    for (const int tracks : { 12, 16 }) {
        auto doc = NewLaidOutDocument(20, tracks);
        CScore& score = *doc->GetScore();
        ASSERT_TRUE(score.RecalcLayout()) << tracks;
        EXPECT_EQ(PageCounts(score), std::vector<int>(static_cast<size_t>(score.GetLineCount()), 1)) << tracks;
        EXPECT_EQ(CheckScoreInvariants(score), "") << tracks;
    }
}

TEST(ScoreLayout, ReflowFillsPagesAndKeepsSystemsAboveThePageBottom)
{
    auto doc = NewLaidOutDocument(40, 3, 2, 4);
    CScore& score = *doc->GetScore();
    ASSERT_TRUE(score.ReflowPages());
    EXPECT_EQ(CheckScoreInvariants(score), "");
    for (int p = 0; p < score.GetPageCount(); ++p) {
        const CPage* page = score.GetPage(p);
        RECT area;
        page->GetAreaRect(area);
        EXPECT_GE(page->GetLineCount(), 1);
        if (page->GetLineCount() > 1) {
            EXPECT_LE(page->GetContentBottom(), area.bottom) << "page " << p;
        }
        // Systems of a page lie one below the other.
        for (int l = page->GetFirstLine() + 1; l < page->GetFirstLine() + page->GetLineCount(); ++l) {
            RECT above;
            RECT below;
            score.GetLine(l - 1)->GetLineRect(above);
            score.GetLine(l)->GetLineRect(below);
            EXPECT_LT(above.bottom, below.top) << "page " << p << " system " << l;
        }
    }
}

// Systems of 20 or more staves are taller than a 16-bit top in twips reaches two systems down the page; the later
// ones must not wrap to a small top and be taken onto a page they overrun.
TEST(ScoreLayout, TallSystemsShareAPageOnlyWhenTheyFit)
{
    for (const int tracks : { 20, 30, 40 }) {
        auto doc = NewLaidOutDocument(30, tracks);
        CScore& score = *doc->GetScore();
        ASSERT_TRUE(score.RecalcLayout()) << tracks;
        EXPECT_EQ(CheckScoreInvariants(score), "") << tracks;
        for (int p = 0; p < score.GetPageCount(); ++p) {
            const CPage* page = score.GetPage(p);
            RECT area;
            page->GetAreaRect(area);
            for (int l = page->GetFirstLine(); l < page->GetFirstLine() + page->GetLineCount(); ++l) {
                RECT rect;
                score.GetLine(l)->GetLineRect(rect);
                EXPECT_GE(score.GetLine(l)->GetTop(), 0) << tracks << " tracks, system " << l;
                if (page->GetLineCount() > 1) {
                    EXPECT_LE(rect.bottom, area.bottom) << tracks << " tracks, page " << p << " system " << l;
                }
            }
        }
    }
}

TEST(ScoreLayout, APageThatRunsOverIsEnlargedOrHandsSystemsOn)
{
    struct Mode {
        bool moves;
    };
    for (const Mode mode : { Mode { false }, Mode { true } }) {
        OverflowChoice choice(mode.moves);
        // Three tracks, two measures a system, four systems a page: the page's fourth system runs past its bottom.
        auto doc = NewLaidOutDocument(16, 3, 2, 4);
        CScore& score = *doc->GetScore();
        RECT area;
        score.GetPage(0)->GetAreaRect(area);
        ASSERT_GT(score.GetPage(0)->GetContentBottom(), area.bottom);
        const int32_t paperHeight = doc->GetPaper().GetHeightTwips();
        ASSERT_TRUE(score.RewrapFromPage(0));
        EXPECT_EQ(CheckScoreInvariants(score), "") << mode.moves;
        if (mode.moves) {
            EXPECT_EQ(doc->GetPaper().GetHeightTwips(), paperHeight);
            EXPECT_GT(score.GetPageCount(), 2);
            for (int p = 0; p < score.GetPageCount(); ++p) {
                score.GetPage(p)->GetAreaRect(area);
                if (score.GetPage(p)->GetLineCount() > 1) {
                    EXPECT_LE(score.GetPage(p)->GetContentBottom(), area.bottom) << "page " << p;
                }
            }
        } else {
            EXPECT_GT(doc->GetPaper().GetHeightTwips(), paperHeight);
            EXPECT_EQ(PageCounts(score), (std::vector<int> { 4, 4 }));
            EXPECT_TRUE(doc->IsModified());
            RECT printable;
            doc->GetPaper().GetPrintableRect(printable);
            for (int p = 0; p < score.GetPageCount(); ++p) {
                EXPECT_LE(score.GetPage(p)->GetContentBottom(), printable.bottom + 12) << "page " << p;
            }
        }
    }
}

TEST(ScoreLayout, FittingPagesToThePaperScalesDownToThirtyPercentAtMost)
{
    struct Case {
        const char* name;
        int bars;
        int tracks;
        int perPage;
        int32_t paperHeight;
        int lowest;
        int highest;
    };
    const Case cases[] = {
        { "content that fits keeps 100 %", 4, 1, 4, 15840, 100, 100 },
        { "a page that runs over is scaled down", 16, 3, 4, 15840, 31, 99 },
        { "never below 30 %", 6, 3, 4, 2880, 30, 30 },
    };
    for (const Case& c : cases) {
        auto doc = NewLaidOutDocument(c.bars, c.tracks, 2, c.perPage);
        doc->SetPaperSize(12240, c.paperHeight);
        doc->LayoutAllPages(FALSE);
        CScore& score = *doc->GetScore();
        // Put every system on the first page, whatever its height.
        for (int p = score.GetPageCount() - 1; p > 0; --p) {
            score.GetPage(0)->SetLineCount(
                static_cast<int16_t>(score.GetPage(0)->GetLineCount() + score.GetPage(p)->GetLineCount()));
            score.GetPage(p)->SetLineCount(0);
        }
        score.GetPage(0)->CalcStaffGaps(false);
        score.FitPagesToPaper();
        EXPECT_GE(doc->GetPageScale(), c.lowest) << c.name;
        EXPECT_LE(doc->GetPageScale(), c.highest) << c.name;
    }
}

TEST(ScoreLayout, StavesAndSystemsArePlacedByTheirGaps)
{
    auto doc = NewLaidOutDocument(4, 3);
    CScore& score = *doc->GetScore();
    CLine* line = score.GetLine(0);
    line->GetStaff(1)->SetVisible(false);
    score.GetPage(0)->CalcStaffGaps(false);
    // Staff distance 720 + 480 twips between visible staves; the hidden staff takes no room.
    const CStaff* first = line->GetStaff(0);
    const CStaff* third = line->GetStaff(2);
    EXPECT_EQ(first->GetGap(), 0);
    EXPECT_EQ(third->GetGap(), 1200);
    RECT a;
    RECT c;
    first->GetStaffRect(a);
    third->GetStaffRect(c);
    EXPECT_EQ(c.top - a.top, 60); // 1200 twips at 100 %
    EXPECT_EQ(a.bottom - a.top, 24);
    RECT system;
    line->GetLineRect(system);
    EXPECT_EQ(system.top, a.top);
    EXPECT_EQ(system.bottom, c.bottom);
    EXPECT_EQ(line->CalcHeight(), 1200 + 1080 + 480);
}

TEST(ScoreLayout, AJustifiedPageKeepsItsSystemsFartherApartThanTheStavesOfASystem)
{
    // Pages of more than six staves are spread to their bottom; a score reads by its systems only while the room
    // between systems stays clearly larger than the room between the staves of one.
    struct Case {
        int tracks;
        int systems;
    };
    for (const Case c : { Case { 4, 2 }, Case { 3, 2 }, Case { 7, 1 }, Case { 2, 3 } }) {
        SCOPED_TRACE(std::to_string(c.tracks) + " staves, " + std::to_string(c.systems) + " systems");
        auto doc = NewLaidOutDocument(c.systems, c.tracks, 1, c.systems);
        CScore& score = *doc->GetScore();
        CPage* page = score.GetPage(0);
        ASSERT_EQ(page->GetLineCount(), c.systems);
        page->CalcStaffGaps(false);
        // What stands between two staves of the first system has pushed them apart, as the collision pass does.
        CStaff* pushed = score.GetLine(0)->GetStaff(1);
        pushed->SetGap(static_cast<int16_t>(pushed->GetGap() + 600));
        for (int l = 0; l < c.systems; ++l) {
            score.GetLine(l)->SetTop(static_cast<int16_t>(score.GetLine(l)->GetTop() + (l > 0 ? 600 : 0)));
            score.GetLine(l)->CalcStaffPositions();
        }
        RECT area;
        page->GetAreaRect(area);
        const int32_t bottomBefore = page->GetContentBottom();
        page->Justify();
        // Clear room between one staff's bottom line and the next staff's top line, and between two systems.
        std::vector<int32_t> widestInside;
        for (int l = 0; l < c.systems; ++l) {
            int32_t widest = 0;
            for (int s = 1; s < c.tracks; ++s) {
                RECT above;
                RECT below;
                score.GetLine(l)->GetStaff(s - 1)->GetStaffRect(above);
                score.GetLine(l)->GetStaff(s)->GetStaffRect(below);
                widest = std::max<int32_t>(widest, below.top - above.bottom);
            }
            widestInside.push_back(widest);
        }
        for (int l = 1; l < c.systems; ++l) {
            RECT above;
            RECT below;
            score.GetLine(l - 1)->GetLineRect(above);
            score.GetLine(l)->GetLineRect(below);
            const int32_t inside = std::max(widestInside[static_cast<size_t>(l) - 1], widestInside[static_cast<size_t>(l)]);
            EXPECT_GE((below.top - above.bottom) * 2, inside * 3)
                << "systems " << l - 1 << " and " << l << ": " << below.top - above.bottom << " between, " << inside
                << " inside";
        }
        if (c.tracks * c.systems > 6) {
            EXPECT_GT(page->GetContentBottom(), bottomBefore) << "the page is spread";
        }
        EXPECT_LE(page->GetContentBottom(), area.bottom);
    }
}

// Installs a staff-name measure of 100 twips a character for names and 50 for abbreviations, and puts the
// program's back when it ends.
class NameMeasureScope {
public:
    NameMeasureScope()
        : m_connected(SetStaffNameMeasure([](const char* name, bool shortName) {
              return static_cast<int32_t>(std::strlen(name)) * (shortName ? 50 : 100);
          }))
    {
    }
    ~NameMeasureScope() { SetStaffNameMeasure(std::move(m_connected)); }
    NameMeasureScope(const NameMeasureScope&) = delete;
    NameMeasureScope& operator=(const NameMeasureScope&) = delete;

private:
    StaffNameMeasure m_connected;
};

TEST(ScoreLayout, TheIndentMakesRoomForBracketsAndStaffNames)
{
    NameMeasureScope measure;
    struct Case {
        const char* name;
        int line;
        bool hideFirstStaff;
        int bracketKind; // 0: none; else a bracket over staves 0 and 1
        int16_t indentBefore;
        int16_t bracketIndent;
        int16_t leftIndent;
    };
    const Case cases[] = {
        { "long names on the first system: the widest + 60", 0, false, 0, 0, 280, 560 },
        { "abbreviations on the others", 1, false, 0, 0, 105, 210 },
        { "a hidden staff's name takes no room", 0, true, 0, 0, 230, 460 },
        { "a bracket adds its extent", 0, false, 1, 0, 420, 700 },
        { "the indent never shrinks", 0, false, 0, 1000, 280, 1000 },
    };
    for (const Case& c : cases) {
        auto doc = NewLaidOutDocument(4, 3, 2);
        CScore& score = *doc->GetScore();
        ASSERT_GT(score.GetLineCount(), c.line) << c.name;
        const char* names[3] = { "Flute", "Oboe", "Tuba" };
        const char* shortNames[3] = { "Fl.", "Ob", "Tb." };
        const BYTE flags[3] = { TrackRecord::kShowName | TrackRecord::kShowShortName, TrackRecord::kShowName, 0 };
        for (int t = 0; t < 3; ++t) {
            CTrack* track = score.GetTrack(t);
            track->SetName(names[t]);
            std::memcpy(track->Rec() + TrackRecord::kShortName, shortNames[t], std::strlen(shortNames[t]) + 1);
            track->SetStaffFlag(flags[t], true);
        }
        CLine* line = score.GetLine(c.line);
        line->GetStaff(0)->SetVisible(!c.hideFirstStaff);
        line->SetLeftIndent(c.indentBefore);
        if (c.bracketKind != 0) {
            line->AddBracket(c.bracketKind, 0, 1);
        } else {
            line->RecalcIndent();
        }
        EXPECT_EQ(line->GetBracketIndent(), c.bracketIndent) << c.name;
        EXPECT_EQ(line->GetLeftIndent(), c.leftIndent) << c.name;
    }
}

// A system's start (clef, key, time signature) and the staff names left of it take room from its measures: the
// breaks count them, so no measure is squeezed below the room its notes ask for, and a second layout keeps the
// breaks.
TEST(ScoreLayout, NoMeasureIsNarrowerThanItAsksForWhateverItsSystemShowsAtItsStart)
{
    NameMeasureScope measure;
    constexpr BYTE kSevenSharps = 14;
    constexpr BYTE kSixFlats = 6;
    struct Case {
        const char* name;
        int bars;
        BYTE key;         // on the first system's staves only: later systems start with it too
        bool longNames;   // long names on the first system, abbreviations on the others
        int wideBar;      // a measure of 20 beats, or -1
    };
    const Case cases[] = {
        { "seven sharps and long names", 20, kSevenSharps, true, -1 },
        { "six flats carried to the later systems", 20, kSixFlats, false, -1 },
        { "a wide last measure takes no measures it has no room for", 7, 0, false, 6 },
        { "a wide measure inside, seven sharps", 14, kSevenSharps, true, 8 },
    };
    for (const Case& c : cases) {
        auto doc = NewLaidOutDocument(c.bars, 3);
        CScore& score = *doc->GetScore();
        for (int b = 0; b < c.bars; ++b) {
            SetBeats(score.GetBar(b), b == c.wideBar ? 20 : 4);
        }
        for (int t = 0; t < 3 && c.longNames; ++t) {
            CTrack* track = score.GetTrack(t);
            track->SetName(t == 0 ? "Contrabass Clarinet in B flat" : "Flute");
            const char* shortName = "Cb. Cl.";
            std::memcpy(track->Rec() + TrackRecord::kShortName, shortName, std::strlen(shortName) + 1);
            track->SetStaffFlag(TrackRecord::kShowName | TrackRecord::kShowShortName, true);
        }
        for (int i = 0; i < 3; ++i) {
            score.GetLine(0)->GetStaff(i)->SetKey(c.key);
        }
        score.GetLine(0)->SetLeftIndent(0);
        score.GetLine(0)->RecalcIndent();
        ASSERT_TRUE(score.RecalcLayout()) << c.name;
        doc->LayoutAllPages(FALSE);
        const std::vector<int> systems = SystemCounts(score);
        EXPECT_GT(systems.size(), 1u) << c.name;
        for (int l = 0; l < score.GetLineCount(); ++l) {
            const CLine* line = score.GetLine(l);
            // Every system starts with the key, and keeps room for the names it shows.
            EXPECT_EQ(line->GetStaff(0)->GetKey(), c.key) << c.name << ": system " << l;
            EXPECT_GE(line->GetLeftIndent(), line->CalcNamesIndent()) << c.name << ": system " << l;
            for (int b = line->GetFirstBar(); b < line->GetFirstBar() + line->GetBarCount(); ++b) {
                const int beats = b == c.wideBar ? 20 : 4;
                // The beat chart allots 360 units a beat; the system's space is 6 pixels at 100 %.
                const int32_t asked = MulDiv(360 * beats, line->GetSpace(), 120);
                EXPECT_GE(score.GetBar(b)->GetNoteAreaWidth(), asked)
                    << c.name << ": measure " << b << " on system " << l << " of " << ::testing::PrintToString(systems);
            }
        }
        ASSERT_TRUE(score.RecalcLayout()) << c.name;
        EXPECT_EQ(SystemCounts(score), systems) << c.name << ": a second layout";
        EXPECT_EQ(CheckScoreInvariants(score), "") << c.name;
    }
}

TEST(ScoreLayout, RemovingABracketMovesTheOuterOnesInOnEverySystem)
{
    struct Slot {
        BYTE kind;
        BYTE span;
        int16_t offset;
    };
    using Slots = std::array<Slot, 4>;
    struct Case {
        const char* name;
        int staff;
        Slots before; // on the staff, and (span permitting) as continuations on the staves below
        int slot;
        Slots after;
        int shifted; // staves whose slots moved
    };
    const Case cases[] = {
        { "the slots behind move up, their offsets less the removed one's",
          0,
          { { { 1, 1, -140 }, { 2, 1, -240 }, {}, {} } },
          0,
          { { { 2, 1, -100 }, {}, {}, {} } },
          2 },
        { "an offset is kept from going past -120",
          0,
          { { { 2, 1, -100 }, { 3, 1, -400 }, { 4, 1, -500 }, {} } },
          0,
          { { { 3, 1, -120 }, { 4, 1, -120 }, {}, {} } },
          2 },
        { "the last slot moves nothing and is emptied",
          0,
          { { { 1, 1, -140 }, { 2, 1, -240 }, { 3, 1, -340 }, { 4, 1, -440 } } },
          3,
          { { { 1, 1, -140 }, { 2, 1, -240 }, { 3, 1, -340 }, {} } },
          2 },
        { "a span past the last track stops there",
          2,
          { { { 1, 5, -140 }, { 2, 5, -240 }, {}, {} } },
          0,
          { { { 2, 5, -100 }, {}, {}, {} } },
          1 },
    };
    for (const Case& c : cases) {
        auto doc = NewLaidOutDocument(4, 3, 2);
        CScore& score = *doc->GetScore();
        ASSERT_GT(score.GetLineCount(), 1);
        const int staff = c.staff;
        for (int l = 0; l < score.GetLineCount(); ++l) {
            for (int i = 0; i < 3; ++i) {
                for (int k = 0; k < 4; ++k) {
                    const Slot& slot = c.before[static_cast<size_t>(k)];
                    score.GetLine(l)->GetStaff(i)->SetBracket(k, slot.kind, slot.span, 100, slot.offset);
                }
            }
        }
        score.RemoveBracket(c.slot, static_cast<int16_t>(staff));
        for (int l = 0; l < score.GetLineCount(); ++l) {
            for (int i = 0; i < 3; ++i) {
                const bool shifted = i >= staff && i < staff + c.shifted;
                const Slots& want = shifted ? c.after : c.before;
                const CStaff* s = score.GetLine(l)->GetStaff(i);
                for (int k = 0; k < 4; ++k) {
                    const Slot& w = want[static_cast<size_t>(k)];
                    EXPECT_EQ(s->GetBracketKind(k), w.kind)
                        << c.name << ": system " << l << " staff " << i << " slot " << k;
                    EXPECT_EQ(s->GetBracketOffset(k), w.offset)
                        << c.name << ": system " << l << " staff " << i << " slot " << k;
                }
            }
            // The system's indent was worked out again from the brackets now there.
            int32_t extent = 0;
            for (int i = 0; i < 3; ++i) {
                for (int k = 0; k < 4; ++k) {
                    if (score.GetLine(l)->GetStaff(i)->GetBracketKind(k) != 0) {
                        extent = std::max<int32_t>(extent, -score.GetLine(l)->GetStaff(i)->GetBracketOffset(k));
                    }
                }
            }
            EXPECT_EQ(score.GetLine(l)->GetBracketIndent(), extent) << c.name << ": system " << l;
        }
    }
}

TEST(ScoreLayout, StaffScaleAndGeometry)
{
    CVesDoc doc;
    fixture::ScoreBuilder builder(*doc.GetScore());
    builder.AddTrack("A");
    builder.AddPage();
    builder.AddLine(0, 1);
    CStaff* staff = doc.GetScore()->GetLine(0)->GetStaff(0);
    struct Case {
        int zoom;
        int size;
        int space;
        int pen;
        int thickness;
    };
    for (const Case c : { Case { 100, 100, 6, 24, 1 }, Case { 10, 1, 1, 4, 1 }, Case { 400, 100, 24, 96, 2 },
                          Case { 800, 100, 48, 192, 3 }, Case { 100, 50, 3, 12, 1 } }) {
        staff->SetScale(static_cast<int16_t>(c.size), c.zoom);
        EXPECT_EQ(staff->GetSpace(), c.space) << c.zoom << " " << c.size;
        EXPECT_EQ(staff->GetPenWidth(), c.pen) << c.zoom << " " << c.size;
        EXPECT_EQ(staff->GetThickness(), c.thickness) << c.zoom << " " << c.size;
    }
    staff->SetScale(100, 100);
    struct Lines {
        uint16_t mask;
        int top;
        int bottom;
    };
    // Reference line at y 100; space 6.
    // Six lines reach a space lower, four a space less high; one line (or none) spans two spaces each way.
    for (const Lines l : { Lines { 0x7C0, 88, 112 }, Lines { 0x100, 88, 112 }, Lines { 0x7E0, 88, 118 },
                           Lines { 0x3C0, 94, 112 }, Lines { 0, 94, 118 } }) {
        staff->SetLineMask(l.mask);
        staff->SetGeometry(10, 100, 200);
        RECT r;
        staff->GetStaffRect(r);
        EXPECT_EQ(r.top, l.top) << std::hex << l.mask;
        EXPECT_EQ(r.bottom, l.bottom) << std::hex << l.mask;
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.right, 210);
    }
}

TEST(ScoreLayout, HiddenMeasuresKeepOnePixelAndTheLastMeasureEndsAtTheEdge)
{
    auto doc = NewLaidOutDocument(5, 1);
    CScore& score = *doc->GetScore();
    ASSERT_TRUE(score.RecalcLayout());
    ASSERT_EQ(SystemCounts(score), (std::vector<int> { 5 }));
    score.GetBar(1)->SetHidden(true);
    score.GetBar(3)->SetHidden(true);
    score.GetBar(4)->SetHidden(true);
    CLine* line = score.GetLine(0);
    line->LayoutBars();
    EXPECT_EQ(score.GetBar(1)->GetWidth(), 1);
    EXPECT_EQ(score.GetBar(2)->GetLeft(), score.GetBar(1)->GetLeft());
    RECT rect;
    line->GetLineRect(rect);
    const int32_t edge = score.GetBar(4)->GetRight();
    EXPECT_EQ(score.GetBar(3)->GetRight(), edge - 1);
    EXPECT_EQ(score.GetBar(2)->GetRight(), edge - 2);
    EXPECT_LE(edge, rect.right);
}

TEST(ScoreLayout, LayoutSaveReadLayoutAgainAndSaveGiveTheSameBytes)
{
    RegisterStringTable();
    SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
    fixture::PortListScope ports(fixture::FixturePorts());
    struct Case {
        const char* name;
        std::unique_ptr<CVesDoc> (*make)();
    };
    const Case cases[] = {
        { "the file fixture", [] { return fixture::MakeFixtureDocument(); } },
        { "a new score", [] { return NewLaidOutDocument(23, 3, 4, 4); } },
    };
    for (const Case& c : cases) {
        for (const bool moves : { false, true }) {
            OverflowChoice choice(moves);
            std::unique_ptr<CVesDoc> doc = c.make();
            doc->LayoutAllPages(FALSE);
            ASSERT_TRUE(doc->GetScore()->RecalcLayout()) << c.name;
            const fixture::Bytes first = fixture::SaveToBytes(*doc);
            CVesDoc reopened;
            fixture::ReadFromBytes(reopened, first);
            // An enlarged page is a paper size, which travels with the printer settings; those are kept as opaque
            // bytes, so the reopened document is given the paper here.
            reopened.GetPaper() = doc->GetPaper();
            ASSERT_TRUE(reopened.GetScore()->RecalcLayout()) << c.name;
            EXPECT_EQ(CheckScoreInvariants(*reopened.GetScore()), "") << c.name;
            const fixture::Bytes second = fixture::SaveToBytes(reopened);
            size_t at = 0;
            while (at < first.size() && at < second.size() && first[at] == second[at]) {
                ++at;
            }
            std::string where;
            for (const fixture::ChunkSpan& span : fixture::WalkDocument(first)) {
                if (at >= span.offset && at < span.offset + span.size) {
                    where += " " + span.tag + " +" + std::to_string(at - span.offset);
                }
            }
            EXPECT_TRUE(first == second) << c.name << (moves ? " moving systems" : " enlarging pages")
                                         << ": first difference at " << at << where;
        }
    }
    SetMessageBoxResponder({});
}

} // namespace

TEST(ScoreLayout, CollisionOverlapKeepsTheClearanceBelowWhatStandsAbove)
{
    // Rectangles of a staff's items against one item of the staff above (x 100-120, y 40-50); the upper staff's
    // lines end at y 30; clearance 3.
    const RECT up { 100, 40, 120, 50 };
    struct Case {
        const char* what;
        RECT low;
        int32_t overlap;
    };
    const std::vector<Case> cases {
        { "meets it", { 110, 45, 130, 60 }, 8 },
        { "within the clearance below it", { 110, 52, 130, 60 }, 1 },
        { "exactly the clearance below it", { 110, 53, 130, 60 }, 0 },
        { "passed it, between the staves", { 105, 32, 115, 38 }, 21 },
        { "above the upper staff's lines on purpose", { 105, 10, 115, 20 }, 0 },
        { "in other columns", { 130, 45, 140, 60 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CLine::LargestOverlap({ c.low }, { up }, 3, 30), c.overlap);
    }
    // Without the lines' bottom only rectangles that meet count, as for the page's titles.
    EXPECT_EQ(CLine::LargestOverlap({ { 105, 32, 115, 38 } }, { up }, 0, INT32_MAX), 0);
    EXPECT_EQ(CLine::LargestOverlap({ { 105, 45, 115, 60 } }, { up }, 0, INT32_MAX), 5);
}

TEST(ScoreLayout, CollisionOverlapIsTheLargestOfAllPairsWhateverTheirOrder)
{
    // The deepest upper item stands in other columns than the lower ones; the largest overlap is a shallower
    // item's with the second lower rectangle, and items are listed in no order of depth.
    const std::vector<RECT> upper { { 100, 40, 120, 50 }, { 300, 40, 320, 90 }, { 200, 40, 220, 58 },
                                    { 150, 40, 170, 45 } };
    const std::vector<RECT> lower { { 110, 52, 130, 60 }, { 205, 50, 215, 70 }, { 155, 44, 165, 60 },
                                    { 400, 10, 410, 20 } };
    EXPECT_EQ(CLine::LargestOverlap(lower, upper, 3, 30), 11);
    std::vector<RECT> reversed(upper.rbegin(), upper.rend());
    EXPECT_EQ(CLine::LargestOverlap(lower, reversed, 3, 30), 11);
    EXPECT_EQ(CLine::LargestOverlap({ lower[0] }, upper, 3, 30), 1);
    EXPECT_EQ(CLine::LargestOverlap({ lower[3] }, upper, 3, 30), 0);
}
