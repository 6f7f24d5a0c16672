// A played phrase sounds the same after transcription: the player's messages as recorded, from the raw notes and
// from the notation the engine wrote, are the same at the same ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "document/CScoreWindowDoc.h"
#include "draw/CurrentContext.h"
#include "midi/CMidi.h"
#include "midi/CScorePlayer.h"
#include "midi/EngineLinks.h"
#include "platform/midi/VirtualMidi.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTranscriber.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ScoreHeader.h"
#include "score/TransportState.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::MidiEngineScope;
using Sent = MidiEngineScope::Sent;

// The fixture joins a virtual MIDI engine with one output port, the shared score player and a
// document whose score the test fills. Play() can run more than once on that score, so a test can
// compare what is sent before and after the score's items change.
class TranscribedPlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetPreferences().SetDefaults();
        SetScorePlayer(&player);
    }
    void TearDown() override
    {
        // gtest runs this before the members are destroyed, and also after a failed ASSERT, so
        // playback has stopped and the player link is cleared while the document and engine still
        // exist.
        GetMidi()->StopPlayback();
        SetTransportState(kTransportStopped);
        SetScorePlayer(nullptr);
        Current() = CurrentContext {};
    }

    // The timed messages of one play-through, in tick order (equal ticks by their bytes).
    std::vector<std::tuple<int64_t, std::vector<BYTE>>> Play()
    {
        // Without this the second play-through would also hold the messages of the first, and the
        // two logs could not match.
        VirtualMidiClearLog();
        SetTransportState(kTransportPlaying);
        player.Start(score, 0, 0);
        player.ChaseControllers(false);
        EXPECT_TRUE(GetMidi()->StartPlayback());
        // The 240 steps are a ceiling: a player that never reports its end fails the check below
        // instead of hanging the test. That check is an EXPECT because gtest's ASSERT macros
        // cannot be used in a function that returns a value.
        for (int i = 0; i < 240 && !player.IsDone(); ++i) {
            MidiEngineScope::Advance(500);
        }
        EXPECT_TRUE(player.IsDone());
        GetMidi()->StopPlayback();
        SetTransportState(kTransportStopped);
        std::vector<std::tuple<int64_t, std::vector<BYTE>>> log;
        for (const Sent& s : MidiEngineScope::Sends()) {
            if (s.tick >= 0) {
                log.emplace_back(s.tick, s.bytes);
            }
        }
        // Tuples compare by tick and then by bytes, so messages sharing a tick match whichever of
        // them was sent first.
        std::sort(log.begin(), log.end());
        return log;
    }

    // Members are built in this order and destroyed in reverse, so the engine outlives the
    // document. The score is a bare pointer obtained from the document, which must therefore be
    // built before it.
    MidiEngineScope engine { { "Synth A" }, {} };
    CScorePlayer& player { GetThePlayer() };
    std::unique_ptr<CVesDoc> doc { std::make_unique<CScoreWindowDoc>() };
    CScore* score { doc->GetScore() };
};

TEST_F(TranscribedPlayback, APlayedPhraseSoundsAsItWasPlayed)
{
    // The last note starts in bar 5, at 5 * 1920 = 9600 ticks, and lasts 12000, so it ends at
    // 21600. Twelve 4/4 bars reach 23040, which leaves room for it.
    constexpr int kBars = 12;
    fixture::ScoreBuilder builder(*score);
    builder.AddTrack("T", engine.Port("Synth A"), 0);
    builder.AddPage();
    builder.AddLine(0, kBars);
    builder.Finish();
    for (int b = 0; b < kBars; ++b) {
        score->GetBar(b)->SetMeter(4, 4);
        score->GetBar(b)->SetTempo(120);
    }
    score->Header()[ScoreHeader::kPlayStyle] = 0;
    // {measure, performed start, key, play length}: a chord played unevenly, a note held over a barline,
    // triplet eighths, staccato notes and a note held to the end.
    const struct {
        int bar;
        int start;
        BYTE key;
        int32_t play;
    } played[] = {
        { 0, 5, 60, 470 },    { 0, 12, 64, 455 },    { 0, 20, 67, 430 },   { 0, 490, 62, 220 },  { 0, 718, 64, 250 },
        { 0, 960, 65, 1400 }, { 1, 480, 67, 150 },   { 1, 640, 69, 150 },  { 1, 800, 71, 150 },  { 1, 955, 72, 90 },
        { 1, 1210, 71, 95 },  { 1, 1440, 69, 1900 }, { 2, 1450, 60, 440 }, { 2, 1458, 65, 420 }, { 3, 0, 64, 3000 },
        { 4, 1200, 62, 700 }, { 5, 0, 60, 12000 },
    };
    for (const auto& p : played) {
        fixture::AddTrackItems(*score, 0, p.bar,
                               { fixture::Note({ .type = kRawNoteItem,
                                                 .time = static_cast<int16_t>(p.start),
                                                 .value = 0,
                                                 .heads = { { .key = p.key, .playLength = p.play } } }) });
    }
    const auto asRecorded = Play();
    // A note-on with velocity 0 is a release in MIDI, so only real strikes on the first channel
    // count. Requiring one per table row keeps the final comparison from passing on two empty
    // logs.
    const auto strikes = std::count_if(asRecorded.begin(), asRecorded.end(), [](const auto& m) {
        const std::vector<BYTE>& bytes = std::get<1>(m);
        return bytes.size() == 3 && bytes[0] == 0x90 && bytes[2] != 0;
    });
    ASSERT_EQ(strikes, std::ssize(played));

    CTranscriber& transcriber = GetTranscriber();
    transcriber.Init(score, 120, 1, 1, 0);
    ASSERT_EQ(transcriber.Transcribe(0, 0, kBars - 1, 0), CTranscriber::kDone);
    int raw = 0;
    int notes = 0;
    for (int b = 0; b < kBars; ++b) {
        for (CBarItem* item : fixture::Records(*score->GetTrackBar(0, b))) {
            raw += item->GetType() == kRawNoteItem ? 1 : 0;
            notes += item->GetType() == kNoteItem ? 1 : 0;
        }
    }
    // With no raw item left in the track, the second play-through has to come from the written
    // notes.
    EXPECT_EQ(raw, 0);
    // Of 17 played notes, joining the three-note chord and the pair at 1450 and 1458 would leave
    // 14 items, so tied pieces have to bring the count above that.
    EXPECT_GT(notes, std::ssize(played) - 3); // chords joined, long notes in tied pieces
    EXPECT_EQ(Play(), asRecorded);
}

} // namespace
