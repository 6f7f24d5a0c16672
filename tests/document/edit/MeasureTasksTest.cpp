// The commands on whole measures: erasing a measure's repeat, ending or bar number and stepping its barline back,
// filling the cursor's track measure with rests and justifying measures; each one undo step that gives the file
// back byte for byte.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/CEraseTask.h"
#include "edit/CFillRestTask.h"
#include "edit/CJustifyTask.h"
#include "foundation/ResString.h"
#include "items/CBeatChart.h"
#include "items/CJumper.h"
#include "items/CRest.h"
#include "items/ItemShared.h"
#include "platform/commdlg/MessageBox.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "tests/support/CommandRoundTrip.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

using namespace wintest;
using fixture::Bytes;

namespace {

// Runs the erase, fill-in-rests and justify commands on a small score and looks at the items, the
// saved bytes and the undo history afterwards. Build replaces the document, so each test or table
// row starts from a fresh score with the cursor on track 0, measure 1. The commands find their
// target through the cursor, the selection and the global hit state, which tests set before the
// command runs. Commands that should change something go through RunCommandRoundTrip, where an
// empty string means success; those that should find nothing to do go through DoCommand and must
// leave bytes and history as they were.
class MeasureTasks : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
        GetHitState() = HitState {};
    }
    void TearDown() override
    {
        SetMessageBoxResponder({});
        // The hit item can point into the score, so it is dropped before the document is
        // destroyed.
        GetHitState() = HitState {};
        m_doc.reset();
        WinTest::TearDown();
    }
    // Six measures, three to a system, on two tracks.
    void Build()
    {
        m_doc = std::make_unique<CScoreWindowDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        ASSERT_TRUE(Score().BuildStructure(6, 2));
        m_doc->LayoutAllPages(TRUE);
        m_doc->GetCursor().track = 0;
        m_doc->GetCursor().bar = 1;
    }

public:
    CScore& Score() { return *m_doc->GetScore(); }
    CBar* Bar(int i) { return Score().GetBar(i); }
    // Counts the jumpers of one kind among the measure's own items. The cast to CJumper is reached
    // only when IsJumper() is true, because && stops at the first false operand.
    int Jumpers(int bar, BYTE kind)
    {
        int n = 0;
        CItemArray* items = Bar(bar)->GetItems();
        for (int i = 0; i < items->GetCount(); ++i) {
            auto* item = static_cast<CBarItem*>(items->GetAt(i));
            n += item->IsJumper() && static_cast<CJumper*>(item)->GetKind() == kind ? 1 : 0;
        }
        return n;
    }
    // The result holds pointers to live records of the track measure, so it is good only until the
    // score changes; the tests call this again after each command.
    std::vector<CBarItem*> Rests(int track, int bar)
    {
        std::vector<CBarItem*> rests;
        for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(track, bar)))
            if (rec->IsRest())
                rests.push_back(rec);
        return rests;
    }

    // Empty until Build has run, so Score(), Bar() and the helpers based on them need Build first.
    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(MeasureTasks, EraseMeasurePartsAndStepBarlinesBack)
{
    // One row: setUp arranges the fresh score and the hit, command is run, and check looks at the
    // score after an undo and a redo.
    struct Case {
        const char* name;
        UINT command;
        std::function<void(MeasureTasks&)> setUp;
        std::function<void(MeasureTasks&)> check;
    };
    // Returns a function that sets the hit state. The item is passed as a function too, because it
    // does not exist until the row's setUp has put it into the score; without one the hit item is
    // null. Both are captured by value, since the parameters are gone when the returned function
    // runs.
    const auto hit = [](int16_t part, std::function<CBarItem*(MeasureTasks&)> item = nullptr) {
        return [=](MeasureTasks& f) {
            GetHitState().part = part;
            GetHitState().item = item ? item(f) : nullptr;
        };
    };
    const std::vector<Case> cases = {
        { "a repeat hit on its barline", CEraseBarTask::kMeasurePartCommand,
          [&](MeasureTasks& f) {
              ASSERT_TRUE(f.Bar(1)->AddRepeat());
              hit(CEraseBarTask::kBarlinePart)(f);
          },
          [](MeasureTasks& f) {
              EXPECT_EQ(f.Jumpers(1, kJumperRepeat), 0);
              EXPECT_EQ(f.Bar(1)->GetBarlines(), 0) << "the repeat barline goes with it";
          } },
        { "an ending with its closing repeat", CEraseBarTask::kEndingCommand,
          [&](MeasureTasks& f) {
              fixture::AddBarItem(*f.Bar(1), fixture::Ending());
              // The ending of measure 1 reaches to measure 2, so the repeat added there is the one
              // that closes it and has to go along with it.
              static_cast<CJumper*>(f.Bar(1)->GetEnding())->SetTarget(2);
              ASSERT_TRUE(f.Bar(2)->AddRepeat());
              hit(CEraseBarTask::kEndingPart, [](MeasureTasks& g) { return g.Bar(1)->GetEnding(); })(f);
          },
          [](MeasureTasks& f) {
              EXPECT_EQ(f.Bar(1)->GetEnding(), nullptr);
              EXPECT_EQ(f.Jumpers(2, kJumperRepeat), 0);
              EXPECT_EQ(f.Bar(2)->GetBarlines(), 0);
          } },
        { "a bar number", CEraseBarTask::kMeasurePartCommand,
          [&](MeasureTasks& f) {
              fixture::AddBarItem(*f.Bar(1), fixture::Item({ .type = kBarNumberItem }));
              hit(CEraseBarTask::kBarNumberPart, [](MeasureTasks& g) { return g.Bar(1)->GetBarNumber(true); })(f);
          },
          [](MeasureTasks& f) { EXPECT_EQ(f.Bar(1)->GetBarNumber(true), nullptr); } },
        { "a start barline first", CEraseBarTask::kMeasurePartCommand,
          [&](MeasureTasks& f) {
              // The start barline is kept in the low four bits and the end barline in the high
              // four: 2 and 4 make 0x42, and erasing the start leaves 0x40.
              f.Bar(1)->SetBarlines(2, 4);
              hit(CEraseBarTask::kBarlinePart)(f);
          },
          [](MeasureTasks& f) { EXPECT_EQ(f.Bar(1)->GetBarlines(), 0x40); } },
        { "then the end barline", CEraseBarTask::kMeasurePartCommand,
          [&](MeasureTasks& f) {
              f.Bar(1)->SetBarlines(0, 4);
              hit(CEraseBarTask::kBarlinePart)(f);
          },
          [](MeasureTasks& f) { EXPECT_EQ(f.Bar(1)->GetBarlines(), 0); } },
        { "then the next measure's start barline on the same system", CEraseBarTask::kMeasurePartCommand,
          [&](MeasureTasks& f) {
              // Measure 1 has no special barline of its own here, so the step goes on to the start
              // barline of measure 2, which stands at the same place on the page.
              f.Bar(2)->SetBarlines(2, 0);
              hit(CEraseBarTask::kBarlinePart)(f);
          },
          [](MeasureTasks& f) {
              EXPECT_EQ(f.Bar(1)->GetBarlines(), 0);
              EXPECT_EQ(f.Bar(2)->GetBarlines(), 0);
          } },
        { "a plain barline at a system's end", CEraseBarTask::kMeasurePartCommand,
          [&](MeasureTasks& f) {
              // With three measures to a system, measures 0 to 2 are on the first line and measure
              // 3 opens the second. The row means nothing unless that break is there.
              ASSERT_NE(f.Bar(2)->GetLineIndex(), f.Bar(3)->GetLineIndex());
              f.Bar(3)->SetBarlines(2, 0);
              f.m_doc->GetCursor().bar = 2;
              hit(CEraseBarTask::kBarlinePart)(f);
          },
          [](MeasureTasks& f) {
              EXPECT_EQ(f.Bar(2)->GetBarlines(), CEraseBarTask::kSystemEndBarline << 4);
              EXPECT_EQ(f.Bar(3)->GetBarlines(), 2) << "the next system's measure is left alone";
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        c.setUp(*this);
        // A score in use is linked: repeats know their targets.
        Score().Relink();
        ASSERT_EQ(fixture::RunCommandRoundTrip(*m_doc, c.command), "");
        // One more undo and redo, so that the check sees what Redo restored and GetUndoTask() has
        // the command's step to name.
        m_doc->UndoTask();
        m_doc->RedoTask();
        c.check(*this);
        char name[kResStringSize] = {};
        EXPECT_TRUE(LoadTipString(m_doc->GetUndoTask()->GetCommandID(), name));
        EXPECT_STREQ(name, c.command == CEraseBarTask::kEndingCommand ? "Delete Ending" : "Delete Measure Part");
        // The next Build destroys this document, and the hit item would then point to freed
        // memory.
        GetHitState() = HitState {};
    }
}

TEST_F(MeasureTasks, EraseMeasurePartWithNothingToEraseLeavesNoStep)
{
    Build();
    fixture::AddBarItem(*Bar(2), fixture::Ending());
    Score().Relink();
    const Bytes before = fixture::SaveToBytes(*m_doc);
    // Delete Ending without an ending, a measure item that is no part the eraser takes (the beat chart), an item
    // of another measure, the last measure's plain barline.
    GetHitState().part = CEraseBarTask::kEndingPart;
    ASSERT_TRUE(m_doc->DoCommand(CEraseBarTask::kEndingCommand));
    GetHitState().item = Bar(1)->GetBeatChart();
    ASSERT_TRUE(m_doc->DoCommand(CEraseBarTask::kMeasurePartCommand));
    GetHitState().item = Bar(2)->GetEnding();
    ASSERT_TRUE(m_doc->DoCommand(CEraseBarTask::kEndingCommand));
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before) << "nothing erased";
    GetHitState() = HitState {};
    // Measure 5 is the last of the six: no measure follows whose start barline could be taken
    // instead, and its own plain barline stays.
    m_doc->GetCursor().bar = 5;
    ASSERT_TRUE(m_doc->DoCommand(CEraseBarTask::kMeasurePartCommand));
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
}

TEST_F(MeasureTasks, FillInRestsFillsVoicesWithNotesOnly)
{
    Build();
    fixture::AddTrackItems(
        Score(), 0, 1,
        { fixture::Note({ .time = 0, .value = 3 }), fixture::Note({ .time = 0, .voice = 1, .value = 2 }) });
    ASSERT_EQ(fixture::RunCommandRoundTrip(*m_doc, CFillRestTask::kCommand), "");
    std::vector<int> restTimes;
    for (CBarItem* rest : Rests(0, 1)) {
        EXPECT_EQ(rest->GetVoice(), 0) << "only the cursor's voice";
        restTimes.push_back(rest->GetSignedTime());
    }
    // The voice 0 note lasts 480 ticks. One rest runs from there to 960, the middle of the
    // 1920-tick measure, and a second one fills the other half.
    EXPECT_EQ(restTimes, (std::vector<int> { 480, 960 }));

    // All voices: voice 1 is filled as well; a voice without notes gets nothing.
    m_doc->GetCursor().allVoices = true;
    ASSERT_EQ(fixture::RunCommandRoundTrip(*m_doc, CFillRestTask::kCommand), "");
    int voice1 = 0;
    for (CBarItem* rest : Rests(0, 1))
        voice1 += rest->GetVoice() == 1 ? 1 : 0;
    EXPECT_EQ(voice1, 1);
    // The first command is still applied, so voice 0 is already full and gains nothing: its two
    // rests and the one new rest of voice 1 make three.
    EXPECT_EQ(Rests(0, 1).size(), 3u);
}

TEST_F(MeasureTasks, FillInRestsOnAnEmptyTrackMeasureAddsNothing)
{
    Build();
    const Bytes before = fixture::SaveToBytes(*m_doc);
    m_doc->GetCursor().allVoices = true;
    // The command counts as handled even though it finds no voice with notes, hence the true
    // result together with an empty history.
    ASSERT_TRUE(m_doc->DoCommand(CFillRestTask::kCommand));
    EXPECT_TRUE(Rests(0, 1).empty());
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
}

TEST_F(MeasureTasks, JustifyWithoutASelectionRebuildsTheCursorMeasureOverAllTracks)
{
    Build();
    // The positions 700 here and 3 below do not fit the notes' times, so justifying has to move
    // them.
    fixture::AddTrackItems(Score(), 0, 1, { fixture::Note({ .time = 0, .pos = 700, .value = 2 }) });
    fixture::AddTrackItems(
        Score(), 1, 1,
        { fixture::Note({ .time = 0, .value = 5 }), fixture::Note({ .time = 120, .pos = 3, .value = 5 }) });
    ASSERT_EQ(fixture::RunCommandRoundTrip(*m_doc, CJustifyTask::kCommand), "");
    const CBeatChart* chart = Bar(1)->GetBeatChart();
    ASSERT_NE(chart, nullptr);
    std::vector<int> times;
    for (int i = 0; i < chart->GetCount(); ++i)
        times.push_back(chart->GetSlotTime(i));
    // The slots are the beats 0, 480, 960 and 1440 joined with the note starts of both tracks.
    // Time 0 occurs in each track but gets one slot; 120 comes from track 1 alone.
    EXPECT_EQ(times, (std::vector<int> { 0, 120, 480, 960, 1440 })) << "the second track's start counts";
    for (int t = 0; t < 2; ++t)
        for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(t, 1)))
            EXPECT_EQ(rec->GetPos(), Bar(1)->TimeToPos(rec->GetSignedTime())) << "track " << t;
}

TEST_F(MeasureTasks, JustifyASelectionTakesOnlyItsTracksAndDeselects)
{
    Build();
    fixture::AddTrackItems(Score(), 0, 2,
                           { fixture::Note({ .time = 0, .value = 3 }), fixture::Note({ .time = 240, .value = 4 }) });
    fixture::AddTrackItems(Score(), 1, 2, { fixture::Note({ .time = 120, .value = 5 }) });
    m_doc->GetSelection()->ExtendRange(0, 0, 2, 0, 2, 1023);
    // With an empty selection the command would justify the cursor's measure 1 over both tracks,
    // and this test would look at the wrong case.
    ASSERT_FALSE(m_doc->GetSelection()->IsEmpty());
    ASSERT_EQ(fixture::RunCommandRoundTrip(*m_doc, CJustifyTask::kCommand), "");
    const CBeatChart* chart = Bar(2)->GetBeatChart();
    std::vector<int> times;
    for (int i = 0; i < chart->GetCount(); ++i)
        times.push_back(chart->GetSlotTime(i));
    // Track 1 has a note at 120, but the selection covers track 0, so that time gets no slot while
    // track 0's 240 does.
    EXPECT_EQ(times, (std::vector<int> { 0, 240, 480, 960, 1440 }));
    for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(0, 2)))
        EXPECT_FALSE(rec->GetFlags() & BarItemRecord::kSelected);
}

} // namespace
