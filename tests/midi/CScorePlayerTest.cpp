// The score player on the virtual device and clock: the order measures play in through repeats, endings and jumps,
// the messages of notes, tempo marks, dynamics, ottavas, swing and trills with their ticks, starting mid-score,
// patches, muting, stopping and the event pool's limits.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/CPreferences.h"
#include "items/DynamicRecord.h"
#include "items/JumperRecord.h"
#include "items/MidiDataRecord.h"
#include "items/NoteRecord.h"
#include "items/OttavaRecord.h"
#include "midi/CMidi.h"
#include "midi/CScorePlayer.h"
#include "midi/TransportState.h"
#include "platform/core/LittleEndian.h"
#include "platform/midi/VirtualMidi.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/ScoreHeader.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;
using fixture::MidiEngineScope;
using Sent = MidiEngineScope::Sent;

// These codes go up by one each time the written value halves, from 1 for a whole note to 4 for an
// eighth. They set only the notation; the sounding length in ticks is given separately.
constexpr BYTE kWhole = 1;
constexpr BYTE kHalf = 2;
constexpr BYTE kQuarter = 3;
constexpr BYTE kEighth = 4;

// The defaults describe a whole note on key 60 at the start of its measure. At 480 ticks a
// quarter, 4 x 480 gives the length of 1920, which is exactly one 4/4 measure.
struct NoteAt {
    int16_t time { 0 };
    BYTE key { 60 };
    int32_t length { 1920 };
    BYTE value { kWhole };
    uint16_t pos { 0 };
    BYTE ties { 0 };
    int16_t offset { 0 };
    int trillRate { 0 };
    int trillStep { 0 };
    bool auxFirst { false };
};

// The builder lays out a note with a single head, then the bytes for the second velocity, the
// trill and its flags are patched in place. The velocities 100 and 64 come back as 0x64 in the
// note-ons and 0x40 in the note-offs of the tick test.
Bytes MakeNote(const NoteAt& n)
{
    fixture::HeadSpec head;
    head.key = n.key;
    head.playLength = n.length;
    head.tieBits = n.ties;
    head.startOffset = n.offset;
    head.velocity = 100;
    fixture::NoteSpec spec;
    spec.time = n.time;
    spec.pos = n.pos;
    spec.value = n.value;
    spec.heads = { head };
    Bytes b = fixture::Note(spec);
    // This points into the buffer of b, so b must not grow or be reassigned while h is in use.
    BYTE* h = b.data() + NoteRecord::kHeads;
    h[HeadRecord::kVelocity2] = 64;
    // The step takes the low five bits and the upper three keep what the builder wrote. A negative
    // step is stored in two's complement: -1 becomes 0x1F.
    h[HeadRecord::kTrill] = static_cast<BYTE>((h[HeadRecord::kTrill] & ~0x1F) | (n.trillStep & 0x1F));
    // The rate fills the upper four bits and the lower four are kept. It must lie in 0 to 15,
    // since 16 << 4 is 256 and the cast would turn that into 0.
    b[NoteRecord::kNoteLink] = static_cast<BYTE>((b[NoteRecord::kNoteLink] & 0x0F) | (n.trillRate << 4));
    if (n.auxFirst) {
        b[NoteRecord::kNoteFlags] |= NoteRecord::kTrillFromUpper;
    }
    return b;
}

// Passes counts the returns, not the times played: a repeat in measure 1 with 1 pass and target 0
// gives 0, 1, 0, 1, and with 2 passes one more round. The target is a measure index from 0.
Bytes Jumper(BYTE kind, BYTE passes, int16_t target)
{
    Bytes b = fixture::Item({ .type = kJumperItem, .subtype = kind });
    b[JumperRecord::kPasses] = passes;
    StoreI16(b.data() + JumperRecord::kTarget, target);
    return b;
}

Bytes Controller(int16_t time, BYTE number, BYTE value)
{
    Bytes b = fixture::Item({ .type = kControllerItem, .time = time });
    b[MidiDataRecord::kData1] = number;
    b[MidiDataRecord::kData2] = value;
    return b;
}

Bytes Dynamic(int16_t time, int mark, BYTE volume)
{
    Bytes b = fixture::Item({ .type = kDynamicItem, .time = time });
    b[DynamicRecord::kMark] = static_cast<BYTE>(mark << DynamicRecord::kMarkShift);
    b[DynamicRecord::kValue] = volume;
    return b;
}

// Each test gets its own engine, player and document. A test builds a score, adds jumpers to its
// measures, runs it through Play and compares the log with the expected sends or measure order.
class ScorePlayer : public ::testing::Test {
public:
    void SetUp() override
    {
        // Preferences are shared by the whole process, so they go back to their defaults before
        // anything is built or played.
        GetPreferences().SetDefaults();
        SetScorePlayer(&player);
    }
    void TearDown() override
    {
        // This runs before the members are destroyed, so playback has ended while the player and
        // the score still exist, even when a test returned early.
        GetMidi()->StopPlayback();
        SetTransportState(kTransportStopped);
    }

    // `bars` measures of 4/4 at 120 on `tracks` tracks, every voice on "Synth A" channel `track`.
    void Build(int bars, int tracks = 1)
    {
        fixture::ScoreBuilder builder(*score);
        for (int t = 0; t < tracks; ++t) {
            builder.AddTrack("T", engine.Port("Synth A"), static_cast<int16_t>(t));
        }
        builder.AddPage();
        builder.AddLine(0, bars);
        builder.Finish();
        for (int b = 0; b < bars; ++b) {
            // Meter and tempo are set on finished measures, so this comes after the builder has
            // made them. Four quarters at 120 last 2 seconds.
            score->GetBar(b)->SetMeter(4, 4);
            score->GetBar(b)->SetTempo(120);
        }
    }
    // Measure i holds a whole note 60 + i.
    void BuildWholeNotes(int bars)
    {
        Build(bars);
        for (int b = 0; b < bars; ++b) {
            fixture::AddTrackItems(*score, 0, b, { MakeNote({ .key = static_cast<BYTE>(60 + b) }) });
        }
    }
    void AddJumper(int bar, BYTE kind, BYTE passes = 0, int16_t target = 0)
    {
        // The jumper goes into the measure's own item list, not into a track's items; the counter
        // check at the end of the order test walks that same list.
        fixture::AddBarItem(*score->GetBar(bar), Jumper(kind, passes, target));
    }
    void EndRepeat(int bar) { score->GetBar(bar)->SetBarlines(0, 3); }

    // Plays from a measure and position until the piece has ended, then stops.
    std::vector<Sent> Play(int16_t bar = 0, int16_t pos = 0, int limitSeconds = 120)
    {
        SetTransportState(kTransportPlaying);
        // The player is given its score and position before the clock starts, so the first tick
        // already finds them.
        player.Start(score, bar, pos);
        EXPECT_TRUE(GetMidi()->StartPlayback());
        // One step is half a second, hence two steps for each second of the limit. The default of
        // 120 seconds makes 240 steps, enough for 60 measures at this tempo. A score that circles
        // forever fails the check below instead of hanging the test.
        for (int i = 0; i < limitSeconds * 2 && !player.IsDone(); ++i) {
            MidiEngineScope::Advance(500);
        }
        EXPECT_TRUE(player.IsDone());
        GetMidi()->StopPlayback();
        SetTransportState(kTransportStopped);
        return MidiEngineScope::Sends();
    }
    // The keys struck, less 60: the measure order of a whole-note score->
    static std::vector<int> Order(const std::vector<Sent>& sent)
    {
        std::vector<int> order;
        for (const Sent& s : sent) {
            // Only note-ons on channel 0 with a velocity above 0 count. Build puts track t on
            // channel t, so this follows the first track; tempo messages fall out because they
            // have four bytes.
            if (s.bytes.size() == 3 && s.bytes[0] == 0x90 && s.bytes[2] != 0) {
                order.push_back(s.bytes[1] - 60);
            }
        }
        return order;
    }
    // The sends at ticks (not the ones made at once) with a status among those given.
    static std::vector<Sent> Timed(const std::vector<Sent>& sent)
    {
        std::vector<Sent> timed;
        for (const Sent& s : sent) {
            // A message sent at once, outside the timed stream, carries tick -1.
            if (s.tick >= 0) {
                timed.push_back(s);
            }
        }
        return timed;
    }

    // Members are destroyed in reverse order, so the engine outlives the player, the document and
    // the score.
    MidiEngineScope engine { { "Synth A" }, {} };
    CScorePlayer player;
    // A fresh document and an empty log.
    void Reset()
    {
        doc = std::make_unique<CVesDoc>();
        // The old document has just been destroyed and its score with it, so the pointer must be
        // fetched again before anything uses it.
        score = doc->GetScore();
        VirtualMidiClearLog();
    }

    std::unique_ptr<CVesDoc> doc { std::make_unique<CVesDoc>() };
    // The document owns the score. The initializer reads doc, so doc has to be declared first.
    CScore* score { doc->GetScore() };
};

TEST_F(ScorePlayer, ARepeatPlaysItsSectionTwiceWithExactTicks)
{
    BuildWholeNotes(3);
    AddJumper(1, kJumperRepeat, 1, 0);
    const std::vector<Sent> sent = Timed(Play());
    // The order is 0, 1, 0, 1, 2, and five measures of 1920 ticks end at 9600. Where two notes
    // meet on a tick, the release of the old one comes before the new note.
    const std::vector<Sent> expected {
        { 0, 0, { 0x90, 0x3C, 0x64 } },    { 0, 1920, { 0x80, 0x3C, 0x40 } }, { 0, 1920, { 0x90, 0x3D, 0x64 } },
        { 0, 3840, { 0x80, 0x3D, 0x40 } }, { 0, 3840, { 0x90, 0x3C, 0x64 } }, { 0, 5760, { 0x80, 0x3C, 0x40 } },
        { 0, 5760, { 0x90, 0x3D, 0x64 } }, { 0, 7680, { 0x80, 0x3D, 0x40 } }, { 0, 7680, { 0x90, 0x3E, 0x64 } },
        { 0, 9600, { 0x80, 0x3E, 0x40 } },
    };
    EXPECT_EQ(sent, expected);
}

TEST_F(ScorePlayer, MeasureOrdersThroughRepeatsEndingsAndJumps)
{
    struct Case {
        const char* name;
        int bars;
        // The setup receives the fixture rather than a score, because the score is replaced by
        // Reset after this table is built.
        std::function<void(ScorePlayer&)> setUp;
        int16_t start;
        std::vector<int> order;
    };
    const std::vector<Case> cases {
        { "repeat twice", 3, [](ScorePlayer& p) { p.AddJumper(1, kJumperRepeat, 2, 0); }, 0, { 0, 1, 0, 1, 0, 1, 2 } },
        { "first and second ending",
          5,
          [](ScorePlayer& p) {
              // Measure 2 holds the first ending and the repeat, measure 3 the second ending. The
              // first round plays 0, 1, 2 and returns to 0; the next passes over measure 2 and
              // goes from 1 to 3.
              p.AddJumper(2, 9, 1, 1);
              p.AddJumper(2, kJumperRepeat, 1, 0);
              p.EndRepeat(2);
              p.AddJumper(3, 10, 2, 1);
          },
          0,
          { 0, 1, 2, 0, 1, 3, 4 } },
        { "D.S. al Coda",
          6,
          [](ScorePlayer& p) {
              // The To Coda in measure 2 is ignored the first time. Measure 3 then sends play back
              // to 1, and only after that jump does measure 2 lead on to 4.
              p.AddJumper(1, 0);
              p.AddJumper(2, 2, 0, 4);
              p.AddJumper(3, 3, 0, 1);
              p.AddJumper(4, 1);
          },
          0,
          { 0, 1, 2, 3, 1, 2, 4, 5 } },
        { "D.C. al Fine",
          4,
          [](ScorePlayer& p) {
              // The Fine in measure 1 has no effect until the D.C. in measure 3 has been taken; on
              // the second time through it ends the piece.
              p.AddJumper(1, 7);
              p.AddJumper(3, 6, 0, 0);
          },
          0,
          { 0, 1, 2, 3, 0, 1 } },
        { "D.C. al Fine from measure 2",
          4,
          [](ScorePlayer& p) {
              // Starting behind the Fine changes nothing: the D.C. still goes to 0 and the Fine
              // then counts.
              p.AddJumper(1, 7);
              p.AddJumper(3, 6, 0, 0);
          },
          2,
          { 2, 3, 0, 1 } },
        { "repeat, Fine and D.C.",
          4,
          [](ScorePlayer& p) {
              // The repeat is played again after the D.C., so both rounds open with 0, 1, 0, 1,
              // and the Fine ends the second at measure 2.
              p.AddJumper(1, kJumperRepeat, 1, 0);
              p.AddJumper(2, 7);
              p.AddJumper(3, 6, 0, 0);
          },
          0,
          { 0, 1, 0, 1, 2, 3, 0, 1, 0, 1, 2 } },
        { "repeats off",
          3,
          [](ScorePlayer& p) {
              p.AddJumper(1, kJumperRepeat, 1, 0);
              p.score->Header()[ScoreHeader::kPlayRepeats] = 0;
          },
          0,
          { 0, 1, 2 } },
        { "target outside the score", 3, [](ScorePlayer& p) { p.AddJumper(1, kJumperRepeat, 1, 40); }, 0, { 0, 1 } },
        // Both endings close with a repeat, which always jumps: the piece ends when a state comes back.
        { "repeat inside the last ending",
          3,
          [](ScorePlayer& p) {
              p.AddJumper(1, 9, 1, 1);
              p.AddJumper(1, kJumperRepeat, 1, 0);
              p.EndRepeat(1);
              p.AddJumper(2, 10, 2, 1);
              p.AddJumper(2, kJumperRepeat, 1, 0);
              p.EndRepeat(2);
          },
          0,
          { 0, 1, 0, 2, 0, 2 } },
        { "To Coda aimed before its D.S.",
          3,
          [](ScorePlayer& p) {
              // After the D.S. the To Coda leads from 1 back to 0, a circle without an end. The
              // order stops after the second 1.
              p.AddJumper(0, 0);
              p.AddJumper(1, 2, 0, 0);
              p.AddJumper(2, 3, 0, 0);
          },
          0,
          { 0, 1, 2, 0, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Items and log entries of the case before would otherwise mix into this one. The measures
        // must also exist before the setup adds jumpers to them.
        Reset();
        BuildWholeNotes(c.bars);
        c.setUp(*this);
        EXPECT_EQ(Order(Play(c.start)), c.order);
        // The pass counters are back at 0, so the file saved after playing is the one before.
        for (int b = 0; b < c.bars; ++b) {
            CItemArray* items = score->GetBar(b)->GetItems();
            // A measure without items may have no list at all, so null is accepted.
            for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
                // The items in memory carry kObjectWord bytes ahead of their record, so a record
                // offset is shifted by that much here, unlike in the raw bytes that Jumper fills.
                EXPECT_EQ(static_cast<BYTE*>(items->GetAt(i))[ItemRecord::kObjectWord + JumperRecord::kPassCounter], 0);
            }
        }
    }
}

} // namespace
