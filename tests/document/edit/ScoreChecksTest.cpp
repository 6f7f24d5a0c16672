// The Options menu's checks and beat-chart switch: Incorrect Rhythms finds the first track measure whose voices do
// not fill its meter, Range Errors the first measure of the cursor's track holding a note outside the track's range;
// each moves the cursor there and beeps, or, finding nothing, neither moves nor beeps, and neither changes the
// file. Beat Chart shows or hides the cursor measure's chart (every measure's with Shift).
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "foundation/ResString.h"
#include "platform/app/CCmdUI.h"
#include "platform/commdlg/MessageBox.h"
#include "score/BarRecord.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/MenuItemState.h"

using namespace wintest;

namespace {

constexpr UINT kBeatChart = 36001;
constexpr UINT kIncorrectRhythms = 36006;
constexpr UINT kRangeErrors = 36007;
constexpr BYTE kWholeMeasure = 0;
constexpr BYTE kHalf = 2;
constexpr BYTE kQuarter = 3;
constexpr BYTE kEighth = 4;

using MenuItem = fixture::MenuItemState;

class ScoreChecks : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        SetMessageBeepRecorder([this](UINT) { ++m_beeps; });
    }
    void TearDown() override
    {
        SetMessageBeepRecorder({});
        ScriptedInput().KeyUp(VK_SHIFT).Run();
        m_doc.reset();
        WinTest::TearDown();
    }

    // Five measures on three tracks, each track measure holding one whole-measure rest.
    void Build()
    {
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(Score().BuildStructure(5, 3));
        m_doc->LayoutAllPages(FALSE);
        for (int t = 0; t < 3; ++t) {
            for (int b = 0; b < 5; ++b) {
                Put(t, b, { fixture::Note({ .type = kRestItem, .value = kWholeMeasure }) });
            }
        }
    }
    // Gives a track measure other contents.
    void Put(int track, int bar, const std::vector<fixture::Bytes>& items)
    {
        CTrkBar* trkBar = Score().GetTrackBar(track, bar);
        for (CBarItem* item : trkBar->LiveItems()) {
            item->Delete();
        }
        trkBar->PurgeDeleted();
        fixture::AddTrackItems(Score(), track, bar, items);
    }
    void PlaceCursor(int bar, int track)
    {
        m_doc->GetCursor().bar = static_cast<int16_t>(bar);
        m_doc->GetCursor().track = static_cast<int16_t>(track);
        m_doc->GetCursor().staff = static_cast<int16_t>(track);
    }
    CScore& Score() { return *m_doc->GetScore(); }

    std::unique_ptr<CVesDoc> m_doc;
    int m_beeps { 0 };
};

fixture::NoteSpec CheckedNote(BYTE value, int16_t time, BYTE key = 60, BYTE voice = 0)
{
    fixture::NoteSpec spec { .time = time, .voice = voice, .value = value };
    spec.heads = { fixture::HeadSpec { .key = key } };
    return spec;
}

TEST_F(ScoreChecks, IncorrectRhythmsGoesToTheFirstMeasureThatDoesNotFillItsMeter)
{
    struct Case {
        const char* name;
        std::vector<fixture::NoteSpec> contents; // of track 1, measure 2
        bool partial;
        bool fault;
    };
    const fixture::NoteSpec grace = [] {
        fixture::NoteSpec g = CheckedNote(kEighth, 0);
        g.grace = true;
        return g;
    }();
    const Case cases[] = {
        { "four quarters",
          { CheckedNote(kQuarter, 0), CheckedNote(kQuarter, 480), CheckedNote(kQuarter, 960),
            CheckedNote(kQuarter, 1440) },
          false,
          false },
        { "three quarters",
          { CheckedNote(kQuarter, 0), CheckedNote(kQuarter, 480), CheckedNote(kQuarter, 960) },
          false,
          true },
        { "a grace note takes no time", { grace, CheckedNote(kHalf, 0), CheckedNote(kHalf, 960) }, false, false },
        { "a second voice short",
          { CheckedNote(kHalf, 0), CheckedNote(kHalf, 960), CheckedNote(kQuarter, 0, 60, 1) },
          false,
          true },
        { "a pickup may be short", { CheckedNote(kQuarter, 0) }, true, false },
        { "a pickup may not be long",
          { CheckedNote(kHalf, 0), CheckedNote(kHalf, 960), CheckedNote(kQuarter, 1920) },
          true,
          true },
    };
    for (const Case& c : cases) {
        Build();
        std::vector<fixture::Bytes> items;
        for (const fixture::NoteSpec& spec : c.contents) {
            items.push_back(fixture::Note(spec));
        }
        Put(1, 2, items);
        if (c.partial) {
            CBar* bar = Score().GetBar(2);
            bar->SetFlagsB(bar->GetFlagsB() | BarRecord::kPartial);
        }
        PlaceCursor(0, 2);
        m_beeps = 0;
        const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
        m_doc->DoCommand(kIncorrectRhythms);
        EXPECT_EQ(fixture::SaveToBytes(*m_doc), before) << c.name;
        EXPECT_EQ(m_beeps, c.fault ? 1 : 0) << c.name;
        EXPECT_EQ(m_doc->GetCursor().bar, c.fault ? 2 : 0) << c.name;
        EXPECT_EQ(m_doc->GetCursor().track, c.fault ? 1 : 2) << c.name;
        if (c.fault) {
            // Past the faulty measure there is nothing more to find: the cursor stays and nothing sounds.
            PlaceCursor(3, 0);
            m_doc->DoCommand(kIncorrectRhythms);
            EXPECT_EQ(m_beeps, 1) << c.name;
            EXPECT_EQ(m_doc->GetCursor().bar, 3) << c.name;
            EXPECT_EQ(m_doc->GetCursor().track, 0) << c.name;
        }
    }
}

TEST_F(ScoreChecks, RangeErrorsLooksOnTheCursorsTrackOnly)
{
    Build();
    Score().GetTrack(0)->SetPitchRange(60, 72);
    Score().GetTrack(1)->SetPitchRange(60, 72);
    // Track 1 is wrong first, in measure 1; track 0 in measure 3, on the second head of a chord.
    Put(1, 1, { fixture::Note(CheckedNote(kWholeMeasure, 0, 90)) });
    fixture::NoteSpec chord = CheckedNote(kWholeMeasure, 0, 64);
    chord.heads.push_back(fixture::HeadSpec { .line = 4, .key = 59 });
    Put(0, 3, { fixture::Note(chord) });
    Put(0, 2, { fixture::Note(CheckedNote(kWholeMeasure, 0, 72)) });
    const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
    PlaceCursor(0, 0);
    m_doc->DoCommand(kRangeErrors);
    EXPECT_EQ(m_doc->GetCursor().bar, 3);
    EXPECT_EQ(m_doc->GetCursor().track, 0);
    EXPECT_EQ(m_beeps, 1);
    PlaceCursor(4, 0);
    m_doc->DoCommand(kRangeErrors);
    EXPECT_EQ(m_doc->GetCursor().bar, 4);
    EXPECT_EQ(m_beeps, 1);
    // A track whose range was never set takes every pitch.
    PlaceCursor(0, 2);
    Put(2, 1, { fixture::Note(CheckedNote(kWholeMeasure, 0, 127)) });
    m_doc->DoCommand(kRangeErrors);
    EXPECT_EQ(m_doc->GetCursor().bar, 0);
    EXPECT_EQ(m_beeps, 1);
    Put(2, 1, { fixture::Note({ .type = kRestItem, .value = kWholeMeasure }) });
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
}

TEST_F(ScoreChecks, BeatChartShowsTheCursorsMeasureOrWithShiftEveryMeasure)
{
    Build();
    const auto shown = [&](int bar) { return (Score().GetBar(bar)->GetFlagsB() & BarRecord::kShowChart) != 0; };
    const auto check = [&] {
        MenuItem item(kBeatChart);
        item.DoUpdate(m_doc.get(), TRUE);
        return item.checked;
    };
    PlaceCursor(2, 1);
    EXPECT_EQ(check(), 0);
    m_doc->DoCommand(kBeatChart);
    EXPECT_TRUE(shown(2));
    EXPECT_EQ(Score().GetBar(2)->GetChartStaff(), 1);
    EXPECT_FALSE(shown(1));
    EXPECT_FALSE(shown(3));
    EXPECT_EQ(check(), 1);
    m_doc->DoCommand(kBeatChart);
    EXPECT_FALSE(shown(2));
    EXPECT_EQ(check(), 0);

    // With Shift every measure takes the state the cursor's measure switches to, and the cursor's track.
    PlaceCursor(3, 2);
    ScriptedInput().KeyDown(VK_SHIFT).Run();
    m_doc->DoCommand(kBeatChart);
    for (int b = 0; b < 5; ++b) {
        EXPECT_TRUE(shown(b)) << b;
        EXPECT_EQ(Score().GetBar(b)->GetChartStaff(), 2) << b;
    }
    ScriptedInput().KeyUp(VK_SHIFT).Run();
    m_doc->DoCommand(kBeatChart);
    EXPECT_FALSE(shown(3));
    EXPECT_TRUE(shown(2));
    ScriptedInput().KeyDown(VK_SHIFT).Run();
    m_doc->DoCommand(kBeatChart);
    for (int b = 0; b < 5; ++b) {
        EXPECT_TRUE(shown(b)) << "measure " << b << ": the cursor's was off, so every one goes on";
    }
}

} // namespace
