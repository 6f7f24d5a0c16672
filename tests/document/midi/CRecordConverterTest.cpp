// Record-to-score, fed through the record queue as the input side fills it: notes at the punch-in and across the
// punch-out, notes held at Stop, measures appended past the end, the keyboard split, the record filter, and how
// note-offs find their notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <memory>
#include <ostream>
#include <vector>

#include "document/CScoreWindowDoc.h"
#include "draw/CurrentContext.h"
#include "items/CData.h"
#include "items/CRawNote.h"
#include "midi/CMidi.h"
#include "midi/CQueue.h"
#include "midi/CRecordConverter.h"
#include "midi/QueueRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "tests/support/ScoreBuilders.h"

namespace {

constexpr int kBar = 1920; // every measure of the fixture is in 4/4

struct RecordedRaw {
    int bar;
    int time;
    int pitch;
    int length;
    int velocity { 100 };
    int release { 64 };
    bool operator==(const RecordedRaw&) const = default;
    auto operator<=>(const RecordedRaw&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RecordedRaw& r)
{
    return out << "{bar " << r.bar << " at " << r.time << " key " << r.pitch << " for " << r.length << " vel "
               << r.velocity << "/" << r.release << "}";
}

struct Data {
    int bar;
    int time;
    int type;
    int data1;
    int data2;
    bool operator==(const Data&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Data& d)
{
    return out << "{bar " << d.bar << " at " << d.time << " type " << d.type << " " << d.data1 << "," << d.data2 << "}";
}

PunchRecord Punch(int16_t inBar, int16_t inTime, int16_t outBar = 32767, int16_t outTime = 32767)
{
    PunchRecord punch;
    punch.inMeasure = inBar;
    punch.inBeat = inTime;
    punch.outMeasure = outBar;
    punch.outBeat = outTime;
    return punch;
}

class RecordConverter : public ::testing::Test {
protected:
    void SetUp() override
    {
        Current() = CurrentContext {};
        m_savedPrefs.assign(GetPreferences().GetBlock(), GetPreferences().GetBlock() + CPreferences::kBlockSize);
        GetPreferences().SetDefaults();
        ASSERT_TRUE(queue.Allocate(CMidi::kRecordQueueBytes));
        NewScore(8);
    }
    void TearDown() override
    {
        std::copy(m_savedPrefs.begin(), m_savedPrefs.end(), GetPreferences().GetBlock());
        Current() = CurrentContext {};
    }

    void NewScore(int bars)
    {
        doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(doc->GetScore()->BuildStructure(bars, 3));
        doc->LayoutAllPages(FALSE);
    }
    CScore& Score() { return *doc->GetScore(); }

    void Start(const PunchRecord& punch, uint16_t track = 0, int16_t split = -1, uint16_t voice = 0)
    {
        converter.Init(&Score(), punch, track, voice, 0, split);
    }
    // Played input, queued in the order of its times by Feed as the input side would queue it.
    void In(int32_t time, BYTE status, BYTE data1, BYTE data2)
    {
        m_played.push_back(MIDIEVENT { time, status, data1, data2, 0 });
    }
    void Feed()
    {
        std::stable_sort(m_played.begin(), m_played.end(),
                         [](const MIDIEVENT& a, const MIDIEVENT& b) { return a.time < b.time; });
        for (const MIDIEVENT& event : m_played)
            ASSERT_TRUE(queue.OnMidiEvent(event));
        m_played.clear();
    }
    void On(int32_t time, BYTE key, BYTE velocity = 100) { In(time, 0x90, key, velocity); }
    void Off(int32_t time, BYTE key, BYTE velocity = 64) { In(time, 0x80, key, velocity); }
    // Both ends of a note.
    void Note(int32_t time, int32_t length, BYTE key)
    {
        On(time, key);
        Off(time + length, key);
    }

    std::vector<RecordedRaw> RawNotes(int track)
    {
        std::vector<RecordedRaw> found;
        for (int bar = 0; bar < Score().GetBarCount(); ++bar) {
            for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(track, bar))) {
                if (rec->GetType() != kRawNoteItem)
                    continue;
                auto* note = static_cast<CRawNote*>(rec);
                const BYTE* head = note->GetHead(0);
                found.push_back({ bar, rec->GetSignedTime(), note->GetHeadKey(0),
                                  LoadI32(head + HeadRecord::kPlayLength), LoadU8(head + HeadRecord::kVelocity),
                                  LoadU8(head + HeadRecord::kVelocity2) });
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    std::vector<Data> DataItems(int track)
    {
        std::vector<Data> found;
        for (int bar = 0; bar < Score().GetBarCount(); ++bar) {
            for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(track, bar))) {
                if (rec->GetType() < kKeyPressureItem || rec->GetType() > kMidiDataItem)
                    continue;
                auto* data = static_cast<CData*>(rec);
                found.push_back({ bar, rec->GetSignedTime(), rec->GetType(), data->GetData1(), data->GetData2() });
            }
        }
        return found;
    }
    int Queued() const { return queue.GetCount() / QueueRecord::kSize; }

    std::unique_ptr<CVesDoc> doc;
    CQueue queue;
    CRecordConverter converter { queue };

private:
    std::vector<BYTE> m_savedPrefs;
    std::vector<MIDIEVENT> m_played;
};

TEST_F(RecordConverter, TheGridComesFromTheQuantizeValue)
{
    const struct {
        uint16_t code;
        int16_t grid;
    } cases[] = { { 5, 120 }, { 3, 480 }, { 7, 30 }, { 99, 120 } };
    for (const auto& c : cases) {
        StoreU16(GetPreferences().GetBlock() + 188, c.code);
        Start(Punch(0, 0));
        EXPECT_EQ(converter.GetGrid(), c.grid) << c.code;
    }
}

TEST_F(RecordConverter, ANoteLessThanHalfAGridEarlyCountsFromThePunchIn)
{
    const struct {
        const char* name;
        PunchRecord punch;
        int32_t start;
        std::vector<RecordedRaw> stored;
    } cases[] = {
        { "59 ticks before measure 5 is at its start", Punch(5, 0), 5 * kBar - 59, { { 5, 0, 60, 480 } } },
        { "an exact half grid early rounds down and is discarded", Punch(5, 0), 5 * kBar - 60, {} },
        { "on the punch-in point", Punch(5, 0), 5 * kBar, { { 5, 0, 60, 480 } } },
        { "well before the punch-in", Punch(5, 0), 2 * kBar + 100, {} },
        { "59 before a punch-in inside the measure is at the punch-in",
          Punch(5, 480),
          5 * kBar + 421,
          { { 5, 480, 60, 480 } } },
        { "60 before it is discarded", Punch(5, 480), 5 * kBar + 420, {} },
        { "the end of measure 4 is not pulled to a punch-in later in measure 5", Punch(5, 480), 5 * kBar - 59, {} },
        { "after the punch-in the played time is kept", Punch(5, 0), 5 * kBar + 131, { { 5, 131, 60, 480 } } },
    };
    for (const auto& c : cases) {
        NewScore(8);
        Start(c.punch);
        Note(c.start, 480, 60);
        Feed();
        for (int16_t bar = 0; bar <= 6; ++bar)
            ASSERT_TRUE(converter.Convert(bar)) << c.name;
        EXPECT_EQ(RawNotes(0), c.stored) << c.name;
    }
}

TEST_F(RecordConverter, ANoteIsStoredInTheMeasureWhereItBegan)
{
    Start(Punch(0, 0));
    Note(kBar + 1800, 600, 64);         // over the barline into measure 2
    Note(2 * kBar + 100, 3 * kBar, 67); // released three measures later
    Feed();
    ASSERT_TRUE(converter.Convert(6));
    EXPECT_EQ(RawNotes(0), (std::vector<RecordedRaw> { { 1, 1800, 64, 600 }, { 2, 100, 67, 3 * kBar } }));
}

TEST_F(RecordConverter, ANoteHeldAcrossThePunchOutIsCutThereOrDropped)
{
    Start(Punch(0, 0, 3, 960));
    Note(3 * kBar + 480, 720, 60);  // released at 1200 in the punch-out measure: 240 cut
    Note(3 * kBar + 900, 200, 62);  // 60 left, less than a grid
    Note(3 * kBar + 600, 1420, 64); // released in measure 4, after the punch-out measure: 360 left
    Note(3 * kBar + 100, 4000, 65); // released two measures on: 860 left
    Note(2 * kBar, 480, 67);        // before the punch-out, untouched
    Note(3 * kBar + 1000, 100, 69); // begins after the punch-out
    Feed();
    for (int16_t bar = 0; bar <= 3; ++bar)
        ASSERT_TRUE(converter.Convert(bar));
    EXPECT_EQ(RawNotes(0), (std::vector<RecordedRaw> { { 2, 0, 67, 480 }, { 3, 480, 60, 480 } }))
        << "notes released past the punch-out measure are still held";
    ASSERT_TRUE(converter.FinishRecording(6 * kBar));
    EXPECT_EQ(RawNotes(0),
              (std::vector<RecordedRaw> { { 2, 0, 67, 480 }, { 3, 100, 65, 860 }, { 3, 480, 60, 480 }, { 3, 600, 64, 360 } }));
    EXPECT_EQ(Queued(), 0);
}

TEST_F(RecordConverter, NotesHeldAtStopEndAtTheStopTime)
{
    Start(Punch(0, 0));
    // A chord held at Stop, one note of it from an earlier measure.
    On(kBar + 960, 60, 90);
    On(2 * kBar + 240, 64, 80);
    On(2 * kBar + 240, 67, 70);
    Note(2 * kBar, 120, 48);
    Feed();
    ASSERT_TRUE(converter.Convert(2));
    EXPECT_EQ(RawNotes(0), (std::vector<RecordedRaw> { { 2, 0, 48, 120 } }));
    ASSERT_TRUE(converter.FinishRecording(2 * kBar + 1000));
    EXPECT_EQ(RawNotes(0), (std::vector<RecordedRaw> { { 1, 960, 60, 1960, 90, 64 },
                                               { 2, 0, 48, 120 },
                                               { 2, 240, 64, 760, 80, 64 },
                                               { 2, 240, 67, 760, 70, 64 } }));
    for (int i = 0; i < CRecordConverter::kPendingCount; ++i)
        EXPECT_FALSE(converter.GetPending(i).inUse) << i;
    ASSERT_TRUE(converter.FinishRecording(3 * kBar)) << "a second stop finds nothing more";
    EXPECT_EQ(RawNotes(0).size(), 4u);
}

TEST_F(RecordConverter, RecordingPastTheEndAppendsMeasuresUpToThePunchOut)
{
    NewScore(6);
    Start(Punch(0, 0, 7, 960));
    Note(6 * kBar + 100, 240, 60);
    Note(7 * kBar + 100, 240, 62);
    Note(8 * kBar + 100, 240, 64);
    In(8 * kBar + 200, 0xB0, 7, 100);
    Feed();

    ASSERT_TRUE(converter.Convert(6));
    EXPECT_EQ(Score().GetBarCount(), 7) << "up to the measure asked for";
    EXPECT_EQ(Queued(), 5);
    ASSERT_TRUE(converter.Convert(32767));
    EXPECT_EQ(Score().GetBarCount(), 8) << "up to the punch-out measure, not beyond";
    EXPECT_EQ(RawNotes(0), (std::vector<RecordedRaw> { { 6, 100, 60, 240 }, { 7, 100, 62, 240 } }));
    EXPECT_EQ(Queued(), 3) << "the messages of measure 8 stay queued";
    for (int bar = 6; bar < 8; ++bar)
        EXPECT_EQ(Score().GetBar(bar)->GetPlayLength(), kBar);
}

TEST_F(RecordConverter, TheSplitSendsLowNotesToTheNextTrackAndControllersToTheRecordedOne)
{
    Start(Punch(0, 0), 0, 60);
    Note(0, 480, 59);
    Note(0, 480, 60);
    In(100, 0xB0, 64, 127);
    In(200, 0xE0, 0, 80);
    Feed();
    ASSERT_TRUE(converter.Convert(1));
    EXPECT_EQ(RawNotes(0), (std::vector<RecordedRaw> { { 0, 0, 60, 480 } }));
    EXPECT_EQ(RawNotes(1), (std::vector<RecordedRaw> { { 0, 0, 59, 480 } }));
    EXPECT_EQ(DataItems(0),
              (std::vector<Data> { { 0, 100, kControllerItem, 64, 127 }, { 0, 200, kPitchBendItem, 0, 80 } }));
    EXPECT_TRUE(DataItems(1).empty());

    NewScore(4);
    Start(Punch(0, 0), 2, 60);
    Note(0, 480, 59);
    Feed();
    ASSERT_TRUE(converter.Convert(1));
    EXPECT_EQ(RawNotes(2), (std::vector<RecordedRaw> { { 0, 0, 59, 480 } })) << "the last track has no track below it";
}

TEST_F(RecordConverter, TheRecordFilterPassesKindsByModeAndFlag)
{
    const struct {
        const char* name;
        int flag; // PrefField::RecordFilterKind, -1 for none
        BYTE status;
        BYTE data1;
        BYTE type;
    } kinds[] = {
        { "note", PrefField::kFilterNotes, 0x90, 60, kRawNoteItem },
        { "program change", PrefField::kFilterProgramChanges, 0xC0, 5, kPatchChangeItem },
        { "pitch bend", PrefField::kFilterPitchBends, 0xE0, 0, kPitchBendItem },
        { "channel pressure", PrefField::kFilterChannelPressure, 0xD0, 40, kChannelPressureItem },
        { "key pressure", PrefField::kFilterKeyPressure, 0xA0, 60, kKeyPressureItem },
        { "controller 1", PrefField::kFilterController1, 0xB0, 1, kControllerItem },
        { "controller 65", PrefField::kFilterController1 + 7, 0xB0, 65, kControllerItem },
        { "controller 3, which has no flag", -1, 0xB0, 3, kControllerItem },
    };
    for (BYTE mode = 0; mode <= 2; ++mode) {
        for (const auto& kind : kinds) {
            for (bool flagged : { false, true }) {
                if (kind.flag < 0 && !flagged)
                    continue; // an unlisted controller always counts as flagged
                NewScore(2);
                GetPreferences().SetDefaults();
                GetPreferences().SetByte(PrefField::kRecordFilterMode, mode);
                if (kind.flag >= 0)
                    GetPreferences().SetByte(PrefField::kRecordFilterFlags + kind.flag, flagged ? 1 : 0);
                Start(Punch(0, 0));
                In(240, kind.status, kind.data1, 90);
                if (kind.status == 0x90)
                    Off(720, kind.data1);
                Feed();
                ASSERT_TRUE(converter.Convert(1));
                const bool expected = mode == 0 || (mode == 1) == flagged;
                const size_t made = kind.type == kRawNoteItem ? RawNotes(0).size() : DataItems(0).size();
                EXPECT_EQ(made, expected ? 1u : 0u)
                    << kind.name << " mode " << int { mode } << (flagged ? " flagged" : " not flagged");
                EXPECT_EQ(Queued(), 0);
            }
        }
    }

    NewScore(2);
    GetPreferences().SetByte(PrefField::kRecordFilterMode, 3);
    Start(Punch(0, 0));
    Note(0, 240, 60);
    Feed();
    EXPECT_TRUE(converter.Convert(1));
    EXPECT_EQ(Queued(), 2) << "an unknown mode converts nothing";
}

TEST_F(RecordConverter, DataMessagesOutsideThePunchRangeAreDropped)
{
    Start(Punch(1, 960, 2, 480));
    In(kBar + 959, 0xB0, 7, 1);
    In(kBar + 960, 0xB0, 7, 2);
    In(2 * kBar + 479, 0xB0, 7, 3);
    In(2 * kBar + 480, 0xB0, 7, 4);
    Feed();
    ASSERT_TRUE(converter.Convert(2));
    EXPECT_EQ(DataItems(0),
              (std::vector<Data> { { 1, 960, kControllerItem, 7, 2 }, { 2, 479, kControllerItem, 7, 3 } }));
}

TEST_F(RecordConverter, NoteOffsFindTheirNotes)
{
    Start(Punch(0, 0));
    // A note-on of velocity 0 ends a note, as does a note-off without a velocity; both release with 64.
    On(0, 60, 90);
    In(300, 0x90, 60, 0);
    On(0, 62, 90);
    On(0, 64, 90);
    Feed();
    BYTE offWithoutVelocity[QueueRecord::kSize];
    StoreU32(offWithoutVelocity, (400u << 8) | 0x80);
    offWithoutVelocity[QueueRecord::kData1] = 62;
    offWithoutVelocity[QueueRecord::kData2] = 0;
    ASSERT_TRUE(queue.Put(offWithoutVelocity, QueueRecord::kSize));
    BYTE zeroOn[QueueRecord::kSize];
    StoreU32(zeroOn, (500u << 8) | 0x90);
    zeroOn[QueueRecord::kData1] = 64;
    zeroOn[QueueRecord::kData2] = 0;
    ASSERT_TRUE(queue.Put(zeroOn, QueueRecord::kSize)) << "as a queue filled by another writer may hold it";
    // The same key twice: the first note-off releases the first note.
    On(kBar, 67, 90);
    On(kBar + 480, 67, 80);
    Off(kBar + 960, 67, 30);
    Off(kBar + 1200, 67, 20);
    // A note-off without a held note is ignored.
    Off(kBar + 1300, 72, 10);
    Feed();
    ASSERT_TRUE(converter.Convert(2));
    EXPECT_EQ(RawNotes(0), (std::vector<RecordedRaw> { { 0, 0, 60, 300, 90, 64 },
                                               { 0, 0, 62, 400, 90, 64 },
                                               { 0, 0, 64, 500, 90, 64 },
                                               { 1, 0, 67, 960, 90, 30 },
                                               { 1, 480, 67, 720, 80, 20 } }));
}

TEST_F(RecordConverter, SixtyFourHeldNotesFillTheTable)
{
    Start(Punch(0, 0));
    for (int key = 0; key < 65; ++key)
        On(key, static_cast<BYTE>(key));
    for (int key = 0; key < 65; ++key)
        Off(1000, static_cast<BYTE>(key));
    Feed();
    ASSERT_TRUE(converter.Convert(1));
    const std::vector<RecordedRaw> stored = RawNotes(0);
    ASSERT_EQ(stored.size(), 64u);
    EXPECT_EQ(stored.back().pitch, 63) << "the 65th note found no room";
}

} // namespace
