/*
 * Builds MIDI files in memory and checks what CMidiFile and CMidiImport make of them. An image
 * goes in through SetImage; a test then asks CheckReadable whether it can be read at all, steps
 * through events with SeekTrack and ReadEvent, or collects the content of a track. Expected times
 * are in score ticks, 480 to the quarter note, whatever the division of the file. The static
 * converters for tempo, meter and key are tested on bare values without a file, and the last test
 * covers only how a text is split into lines.
 */
#include "midi/CMidiFile.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "foundation/ErrorCode.h"
#include "midi/CMidiImport.h"
#include "tests/support/MidiFileBuilder.h"

namespace {

// Keeps the bytes beside the file that was given a pointer to them. Members are destroyed in
// reverse order, so file goes before the image it was pointed at.
struct Reader {
    explicit Reader(std::vector<uint8_t> bytes) : image(std::move(bytes)) { file.SetImage(image.data(), image.size()); }
    std::vector<uint8_t> image;
    CMidiFile file;
};

// filter is a channel number that limits the notes to that channel; the default -1 lets all of
// them through.
MidiTrackContent ReadTrack(Reader& r, int n, int filter = -1)
{
    MidiTrackContent content;
    r.file.ReadTrack(n, filter, &content);
    return content;
}

TEST(CMidiFileTest, RescalingCarriesTheRemainderSoEveryEventLandsOnTheFloorOfItsFileTime)
{
    struct Case {
        int division;
        uint32_t delta;
    };
    // Event i belongs at the floor of i * delta * 480 / division. With division 7 and delta 3 one
    // step is 205.71 ticks: event 1 lands on 205 and event 2 on 411, where adding a cut 205 twice
    // would give 410. Over 2000 events that error would pass a thousand ticks.
    for (const Case c : { Case { 96, 1 }, Case { 960, 1 }, Case { 7, 3 }, Case { 1000, 333 }, Case { 480, 5 } }) {
        MidiTrackBytes track;
        constexpr int kEvents = 2000;
        for (int i = 0; i < kEvents; ++i) {
            track.Event(c.delta, { 0xB0, 1, i % 128 });
        }
        Reader r(MidiImage(0, c.division, { track.End() }));
        ASSERT_TRUE(r.file.SeekTrack(0));
        MidiEvent event;
        for (int64_t i = 1; i <= kEvents; ++i) {
            ASSERT_TRUE(r.file.ReadEvent(&event));
            ASSERT_EQ(event.time, i * c.delta * 480 / c.division) << "division " << c.division << " event " << i;
        }
        EXPECT_FALSE(r.file.ReadEvent(&event));
        EXPECT_FALSE(r.file.Damaged());
    }
}

TEST(CMidiFileTest, FilesThatCannotBeReadAreRefused)
{
    const MidiTrackBytes one = MidiTrackBytes().NoteOn(0, 0, 60, 90).NoteOff(480, 0, 60).End();
    // The header is taken by value, so each case appends the same good track to its own copy, and
    // only the header can be the reason for a refusal.
    auto withHeader = [&one](std::vector<uint8_t> header) {
        Append(header, MidiChunk("MTrk", one.Bytes()));
        return header;
    };
    // A header chunk takes 14 bytes, four of tag, four of length and six of data, so 13 is one
    // short.
    std::vector<uint8_t> thirteen = MidiImage(0, 480, { one });
    thirteen.resize(13);
    std::vector<uint8_t> notHeader = MidiImage(0, 480, { one });
    notHeader[3] = 'x';
    // In the division 0xE728 the top bit is set, which marks SMPTE time: 0xE7 is -25 as a signed
    // byte, for 25 frames a second. Such a file does not say how many ticks make a quarter note.
    const struct {
        const char* name;
        std::vector<uint8_t> image;
    } cases[] = {
        { "empty", {} },
        { "13 bytes", thirteen },
        { "no MThd", notHeader },
        { "format 2", withHeader(MidiHeader(2, 1, 480)) },
        { "no tracks in the header", withHeader(MidiHeader(1, 0, 480)) },
        { "no track chunk", MidiHeader(1, 2, 480) },
        { "division 0", withHeader(MidiHeader(0, 1, 0)) },
        { "SMPTE E7 28", withHeader(MidiHeader(0, 1, 0xE728)) },
        { "only an unknown chunk",
          [] {
              auto b = MidiHeader(0, 1, 480);
              Append(b, MidiChunk("XYZW", { 1, 2, 3 }));
              return b;
          }() },
    };
    for (const auto& c : cases) {
        CMidiFile file;
        // For the empty image data() may be null, so SetImage has to take a null pointer with size
        // 0.
        file.SetImage(c.image.data(), c.image.size());
        EXPECT_EQ(file.CheckReadable(), kErrNotReadable) << c.name;
        ImportState state;
        EXPECT_EQ(CMidiImport::Scan(file, &state), kErrNotReadable) << c.name;
        EXPECT_TRUE(state.rows.empty()) << c.name;
    }
}

TEST(CMidiFileTest, ChunksAreWalkedByTagFromTheHeadersOwnLength)
{
    // A header of length 10 (four extra bytes), an unknown chunk, then two track chunks.
    std::vector<uint8_t> image = { 'M', 'T', 'h', 'd', 0, 0, 0, 10, 0, 1, 0, 2, 0x01, 0xE0, 9, 9, 9, 9 };
    // A walk that assumed six bytes of header data would take 9, 9, 9, 9 for the next tag. The
    // unknown chunk holds what looks like an end-of-track event and the start of a note, so it
    // must be passed by its length, not searched.
    Append(image, MidiChunk("XFIH", { 0xFF, 0x2F, 0x00, 0x90, 0x40 }));
    Append(image, MidiChunk("MTrk", MidiTrackBytes().Meta(0, 0x03, "Tempo").End().Bytes()));
    Append(image, MidiChunk("MTrk", MidiTrackBytes().NoteOn(0, 2, 64, 100).NoteOff(480, 2, 64).End().Bytes()));
    Reader r(image);
    ASSERT_EQ(r.file.CheckReadable(), kErrNone);
    EXPECT_EQ(r.file.CountTracks(), 2);
    // Only MTrk chunks are numbered, from 0, so the notes are in track 1 and there is no track 2.
    const MidiTrackContent track = ReadTrack(r, 1);
    ASSERT_EQ(track.notes.size(), 1u);
    EXPECT_EQ(track.notes[0].key, 64);
    EXPECT_EQ(track.notes[0].channel, 2);
    EXPECT_EQ(track.notes[0].length, 480);
    EXPECT_FALSE(r.file.SeekTrack(2));
}

TEST(CMidiFileTest, DamagedTracksEndWhereTheDamageStartsKeepingWhatCameBefore)
{
    // This note is complete before the added bytes begin, so each case below must still yield it
    // with its 240 ticks.
    const MidiTrackBytes good = MidiTrackBytes().NoteOn(0, 0, 60, 90).NoteOff(240, 0, 60);
    auto then = [&good](std::initializer_list<int> bytes) {
        MidiTrackBytes t = good;
        t.Raw(bytes);
        return t;
    };
    // A variable-length number has at most four bytes, so four bytes of 0x81, each announcing
    // another, are already damage. The meta event claims 0x20 = 32 bytes where two follow, the
    // sysex 127 where one follows. A track that simply stops between two events does not count as
    // damaged.
    const struct {
        const char* name;
        MidiTrackBytes track;
        bool damaged;
    } cases[] = {
        { "a cut note event", then({ 0x00, 0x90, 0x40 }), true },
        { "a five-byte number", then({ 0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x40, 0x40 }), true },
        { "a number cut by the end", then({ 0x81, 0x81 }), true },
        { "a meta past its chunk", then({ 0x00, 0xFF, 0x01, 0x20, 'a', 'b' }), true },
        { "a sysex past its chunk", then({ 0x00, 0xF0, 0x7F, 1 }), true },
        { "a system common byte", then({ 0x00, 0xF2, 1, 2 }), true },
        { "no end-of-track event", good, false },
    };
    for (const auto& c : cases) {
        Reader r(MidiImage(0, 480, { c.track }));
        const MidiTrackContent track = ReadTrack(r, 0);
        ASSERT_EQ(track.notes.size(), 1u) << c.name;
        EXPECT_EQ(track.notes[0].length, 240) << c.name;
        EXPECT_EQ(r.file.Damaged(), c.damaged) << c.name;
    }
    // Running status with no status before it: nothing can be read.
    Reader first(MidiImage(0, 480, { MidiTrackBytes().Raw({ 0x00, 0x40, 0x40 }).NoteOn(0, 0, 60, 90).End() }));
    // The good note after the bad bytes is lost as well: reading does not skip ahead to the next
    // status byte.
    EXPECT_TRUE(ReadTrack(first, 0).notes.empty());
    EXPECT_TRUE(first.file.Damaged());
}

TEST(CMidiFileTest, AChunkLongerThanTheFileEndsWithTheFile)
{
    std::vector<uint8_t> image = MidiHeader(0, 1, 480);
    // The last argument is the length written into the chunk. Track data begins at byte 22, and 22
    // + 0x7FFFFFF0 is more than a signed 32-bit number holds, so the end has to be limited to the
    // image without overflowing.
    Append(image, MidiChunk("MTrk", MidiTrackBytes().NoteOn(0, 0, 60, 90).NoteOff(120, 0, 60).Bytes(), 0x7FFFFFF0));
    Reader r(image);
    ASSERT_EQ(r.file.CheckReadable(), kErrNone);
    const MidiTrackContent track = ReadTrack(r, 0);
    ASSERT_EQ(track.notes.size(), 1u);
    EXPECT_EQ(track.notes[0].length, 120);
}

TEST(CMidiFileTest, RunningStatusRepeatsTheChannelStatusAcrossMetaAndSysExEvents)
{
    MidiTrackBytes t;
    // The raw groups carry no status byte and depend on the 0x93 of the first note-on: 62, 91
    // after the text and 64, 92 after the sysex must still be note-ons on channel 3.
    t.NoteOn(0, 3, 60, 90).Meta(0, 0x01, "text").Raw({ 0x00, 62, 91 }).Event(0, { 0xF0, 2, 0x43, 0xF7 });
    t.Raw({ 0x00, 64, 92 }).Raw({ 0x60, 60, 0 }).Raw({ 0x00, 62, 0 }).Raw({ 0x00, 64, 0 }).End();
    Reader r(MidiImage(0, 96, { t }));
    const MidiTrackContent track = ReadTrack(r, 0);
    ASSERT_EQ(track.notes.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(track.notes[i].channel, 3);
        EXPECT_EQ(track.notes[i].key, 60 + 2 * static_cast<int>(i));
        EXPECT_EQ(track.notes[i].velocity, 90 + static_cast<int>(i));
        EXPECT_EQ(track.notes[i].length, 96 * 5) << "velocity 0 releases; delta 0x60 at division 96";
        EXPECT_EQ(track.notes[i].releaseVelocity, 64);
    }
    EXPECT_FALSE(r.file.Damaged());
}

TEST(CMidiFileTest, EveryHeldNoteIsKeptAndReleasedAtTheTracksEnd)
{
    MidiTrackBytes t;
    // Keys 30 to 69 are struck at 0. At 10, key 31 and the 19 keys with even k from 2 to 38 are
    // released. The other 20 stay held until the track ends at 10 + 470 = 480.
    for (int k = 0; k < 40; ++k) {
        t.NoteOn(0, 0, 30 + k, 80);
    }
    t.NoteOff(10, 5, 100).NoteOff(0, 0, 31, 0); // a lone note-off; a release of velocity 0
    for (int k = 2; k < 40; k += 2) {
        t.NoteOff(0, 0, 30 + k, 33);
    }
    t.End(470);
    Reader r(MidiImage(0, 480, { t }));
    const MidiTrackContent track = ReadTrack(r, 0);
    ASSERT_EQ(track.notes.size(), 40u);
    for (const MidiNote& note : track.notes) {
        const int k = note.key - 30;
        const bool releasedEarly = k == 1 || (k >= 2 && k % 2 == 0);
        EXPECT_EQ(note.length, releasedEarly ? 10 : 480) << "key " << note.key;
        // 64 is expected for two reasons: the note was held to the end and had no release, or, for
        // k = 1, its note-off had velocity 0.
        EXPECT_EQ(note.releaseVelocity, (k >= 2 && k % 2 == 0) ? 33 : 64) << "key " << note.key;
    }
    EXPECT_EQ(track.endTime, 480);
}

// The notes are listed by their starts; a chord's notes by the order of their releases (the order the import places
// them in), notes held to the track's end in the order they were struck.
TEST(CMidiFileTest, NotesComeByStartAndThoseStartedTogetherByRelease)
{
    MidiTrackBytes t;
    // Summing the deltas, 67 is released at 100, 60 at 200 and 64 at 350; 62 sounds from 300 to
    // 400; 71 and 69 are struck at 400 and held to the end at 500.
    t.NoteOn(0, 0, 60, 80).NoteOn(0, 0, 64, 81).NoteOn(0, 0, 67, 82).NoteOff(100, 0, 67).NoteOff(100, 0, 60);
    t.NoteOn(100, 0, 62, 83).NoteOff(50, 0, 64).NoteOn(50, 0, 71, 84).NoteOn(0, 0, 69, 85).NoteOff(0, 0, 62);
    Reader r(MidiImage(0, 480, { t.End(100) }));
    const MidiTrackContent track = ReadTrack(r, 0);
    std::vector<std::tuple<int, int64_t, int64_t, int>> listed;
    for (const MidiNote& note : track.notes) {
        listed.emplace_back(note.key, note.start, note.length, note.velocity);
    }
    const std::vector<std::tuple<int, int64_t, int64_t, int>> expected {
        { 67, 0, 100, 82 }, { 60, 0, 200, 80 }, { 64, 0, 350, 81 },
        { 62, 300, 100, 83 }, { 71, 400, 100, 84 }, { 69, 400, 100, 85 },
    };
    EXPECT_EQ(listed, expected);
}

TEST(CMidiFileTest, ChannelsTakeVoicesInTheOrderMetAndTheSeventhOnShareTheLast)
{
    MidiTrackBytes t;
    const int order[] = { 9, 2, 0, 5, 1, 15, 7, 3, 4 };
    for (int channel : order) {
        t.NoteOn(0, channel, 60, 80).NoteOff(10, channel, 60);
    }
    Reader r(MidiImage(0, 480, { t.End() }));
    const MidiTrackContent all = ReadTrack(r, 0);
    ASSERT_EQ(all.notes.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(all.notes[i].channel, order[i]);
        // The first six channels get voices 1 to 6; channels 7, 3 and 4, met seventh to ninth, all
        // get voice 7.
        EXPECT_EQ(all.notes[i].voice, std::min<int>(static_cast<int>(i), 6) + 1);
    }
    // Voices are counted among the channels the filter lets through: channel 5 has voice 4 in the
    // whole track but voice 1 when read alone.
    const MidiTrackContent filtered = ReadTrack(r, 0, 5);
    ASSERT_EQ(filtered.notes.size(), 1u);
    EXPECT_EQ(filtered.notes[0].channel, 5);
    EXPECT_EQ(filtered.notes[0].voice, 1);
}

TEST(CMidiFileTest, TempoEventsGiveBeatsAMinuteWithinTheLimits)
{
    // The tempo is 60000000 / micro to the nearest whole number, held between 10 and 500. 526316
    // gives 113.99995, which cutting would turn into 113; 8571428 gives 7 and is raised to 10.
    // Zero, which cannot divide, counts as the fastest.
    const struct {
        uint32_t micro;
        int bpm;
    } cases[] = { { 500000, 120 },     { 4000000, 15 }, { 0, 500 },         { 1, 500 },
                  { 0xFFFFFF, 10 },    { 60000000 / 7, 10 },
                  // To the nearest beat: 114 written to the nearest microsecond, or cut, reads as 114.
                  { 526316, 114 },     { 526315, 114 },     { 530973, 113 },     { 545455, 110 } };
    for (const auto& c : cases) {
        const BYTE data[3] = { static_cast<BYTE>(c.micro >> 16), static_cast<BYTE>(c.micro >> 8),
                               static_cast<BYTE>(c.micro) };
        EXPECT_EQ(CMidiFile::TempoBpm(data, 3), c.bpm) << c.micro;
    }
}

TEST(CMidiFileTest, TimeSignaturesAreTakenOnlyWhenTheyMakeAMeter)
{
    // The bytes are the numerator, the denominator as a power of two, the clocks in a beat and the
    // 32nds in a quarter. At 24 clocks a quarter one clock is 20 ticks, so 36 clocks make a beat
    // of 720. Clocks of 5, 6 and 7 are passed over for the denominator's own note, 480 in 4/4 and
    // 240 in 3/8.
    const struct {
        BYTE data[4];
        bool taken;
        int numerator, denominator, beat;
    } cases[] = {
        { { 4, 2, 24, 8 }, true, 4, 4, 480 },   { { 6, 3, 36, 8 }, true, 6, 8, 720 },
        { { 6, 3, 24, 8 }, true, 6, 8, 720 }, // clocks making a quarter in 6/8: three eighths
        { { 4, 2, 0, 8 }, true, 4, 4, 480 },  // clocks 0
        { { 4, 2, 5, 8 }, true, 4, 4, 480 },  // 100 ticks
        { { 4, 2, 6, 8 }, true, 4, 4, 480 },  // 120 ticks
        { { 3, 3, 7, 8 }, true, 3, 8, 240 },  // 140 ticks
        { { 2, 1, 48, 8 }, true, 2, 2, 960 },   { { 0, 2, 24, 8 }, false, 4, 4, 480 },   // numerator 0
        { { 3, 31, 24, 8 }, false, 4, 4, 480 },                                          // a power of 31
        { { 3, 7, 24, 8 }, false, 4, 4, 480 },  { { 255, 0, 24, 8 }, false, 4, 4, 480 }, // longer than a measure can be
    };
    for (const auto& c : cases) {
        // The meter is new for each case, so a refused signature has to leave 4/4 with a beat of
        // 480 in it.
        MidiMeter meter;
        EXPECT_EQ(CMidiFile::ApplyTimeSignature(c.data, 4, &meter) != FALSE, c.taken)
            << int(c.data[0]) << "/" << int(c.data[1]);
        EXPECT_EQ(meter.numerator, c.numerator);
        EXPECT_EQ(meter.denominator, c.denominator);
        EXPECT_EQ(meter.beatLength, c.beat) << int(c.data[0]) << "/" << int(c.data[1]) << " clocks " << int(c.data[2]);
    }
}

TEST(CMidiFileTest, OnlyA32ndsByteThatDividesEightChangesTheTickMultiplier)
{
    // The byte says how many 32nds a MIDI quarter stands for, normally 8, so times are multiplied
    // by 8 / n: 4 gives 960 and 1 gives 3840. For 0, 3, 10 and 184 there is no whole quotient of
    // at least 1 and the times stay as they are.
    const struct {
        int thirtySeconds;
        int64_t ticks;
    } cases[] = { { 8, 480 }, { 4, 960 }, { 2, 1920 }, { 1, 3840 }, { 0, 480 }, { 10, 480 }, { 184, 480 }, { 3, 480 } };
    for (const auto& c : cases) {
        MidiTrackBytes t;
        t.Meta(0, 0x58, { 4, 2, 24, c.thirtySeconds }).NoteOn(480, 0, 60, 90).NoteOff(0, 0, 60).End();
        Reader r(MidiImage(0, 480, { t }));
        const MidiTrackContent track = ReadTrack(r, 0);
        ASSERT_EQ(track.notes.size(), 1u);
        EXPECT_EQ(track.notes[0].start, c.ticks) << "32nds " << c.thirtySeconds;
    }
}

TEST(CMidiFileTest, KeySignatureBytesMapToKeyCodesAndOthersAreIgnored)
{
    // Flats have the codes 1 to 7, which is -sf, and sharps 8 to 14, which is sf + 7. Beyond seven
    // either way the answer is -1.
    const struct {
        int sf, code;
    } cases[] = { { 0, 0 }, { -1, 1 }, { -7, 7 }, { 1, 8 }, { 7, 14 }, { 8, -1 }, { 9, -1 }, { -8, -1 }, { 127, -1 } };
    for (const auto& c : cases) {
        EXPECT_EQ(CMidiFile::KeyCode(c.sf), c.code) << c.sf;
    }
}

TEST(CMidiFileTest, TheTempoTrackGivesMeasuresMetersTempoKeysAndTexts)
{
    MidiTrackBytes t;
    t.Meta(0, 0x03, "A Title").Meta(0, 0x02, "(c) Someone").Meta(0, 0x58, { 3, 2, 24, 8 }).Meta(0, 0x59, { 2, 0 });
    t.Meta(0, 0x51, { 0x07, 0xA1, 0x20 });                          // 120
    t.Meta(1440, 0x58, { 6, 3, 36, 8 }).Meta(0, 0x59, { 0xFD, 0 }); // measure 2: 6/8, three flats
    t.Meta(0, 0x51, { 0, 0, 0 });                                   // tempo 0: 500
    t.Meta(360, 0x59, { 1, 0 });                                    // not at a measure's start: ignored
    t.Meta(0, 0x59, { 9, 0 });                                      // sf 9: ignored
    t.Meta(0, 0x58, { 0, 2, 24, 8 });                               // numerator 0: ignored
    t.Meta(0, 0x06, "Verse").End(0);
    Reader r(MidiImage(1, 480, { t, MidiTrackBytes().End() }));
    MidiTempoContent tempo;
    // The last time is 5760. A measure of 3/4 is 3 * 480 = 1440 ticks and one of 6/8 is 6 * 240 =
    // 1440, so measures start at 0, 1440, 2880 and 4320, and none is added at 5760 itself.
    ASSERT_EQ(r.file.ReadTempoTrack(&tempo, 1440 + 1440 * 3), kErrNone);
    ASSERT_EQ(tempo.measures.size(), 4u); // one of 3/4, then 6/8 up to the last time
    EXPECT_EQ(tempo.measures[0].meter.numerator, 3);
    EXPECT_TRUE(tempo.measures[0].meterShown);
    EXPECT_EQ(tempo.measures[1].start, 1440);
    EXPECT_EQ(tempo.measures[1].meter.numerator, 6);
    EXPECT_EQ(tempo.measures[1].meter.beatLength, 720);
    EXPECT_TRUE(tempo.measures[1].meterShown);
    EXPECT_FALSE(tempo.measures[2].meterShown);
    EXPECT_EQ(tempo.measures[3].start, 1440 + 1440 * 2);
    // The list has one entry more than the track has tempo events, so the second event's tempo is
    // at index 2.
    ASSERT_EQ(tempo.tempos.size(), 3u);
    EXPECT_EQ(tempo.tempos[2].bpm, 500);
    ASSERT_EQ(tempo.keys.size(), 2u);
    // Two sharps give 2 + 7 = 9. The byte 0xFD is read as signed, -3, and gives code 3.
    EXPECT_EQ(tempo.keys[0].code, 9);
    EXPECT_EQ(tempo.keys[1].code, 3);
    EXPECT_EQ(tempo.keys[1].time, 1440);
    EXPECT_EQ(tempo.title, "A Title");
    EXPECT_EQ(tempo.copyright, "(c) Someone");
    ASSERT_EQ(tempo.markers.size(), 1u);
    EXPECT_EQ(tempo.markers[0].time, 1440 + 360);
}

TEST(CMidiFileTest, AFileLongerThanTheScoreCanHoldIsNotReadable)
{
    // One file tick is five score ticks here, which puts the note at 1342177275, about 699000
    // measures of 4/4 into the score.
    const MidiTrackBytes t = MidiTrackBytes().NoteOn(0x0FFFFFFF, 0, 60, 90).NoteOff(1, 0, 60).End();
    Reader r(MidiImage(0, 96, { t }));
    ImportState state;
    EXPECT_EQ(CMidiImport::Scan(r.file, &state), kErrNotReadable);
    // The same delta in a short file is read where it lands.
    Reader fine(MidiImage(0, 0x7FFF, { MidiTrackBytes().NoteOn(0x0FFFFFF, 0, 60, 90).End() }));
    EXPECT_EQ(CMidiImport::Scan(fine.file, &state), kErrNone);
    // 16777215 * 480 / 32767 is 245767 ticks, inside measure 128 counted from 0, so there are 129
    // measures. The product needs more than 32 bits, hence the int64_t.
    EXPECT_EQ(state.measureCount, 0x0FFFFFF * int64_t { 480 } / 0x7FFF / 1920 + 1);
}

} // namespace

namespace {

TEST(MidiImportTextTest, TitlesAreCutIntoAtMostFourTrimmedLinesAndATextWithoutSeparatorsIsKeptWhole)
{
    const std::string longTitle(100, 'x');
    // Semicolon, carriage return and line feed all separate lines. Empty pieces are dropped, so
    // "\r\n" separates once and ";;" gives no line. After four lines the rest is lost, here E, but
    // lines of 70 and 100 characters stay whole.
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        { "Night Song", { "Night Song" } },
        { longTitle, { longTitle } },
        { "  Words ; Music  ", { "Words", "Music" } },
        { "A;B;C;D;E", { "A", "B", "C", "D" } },
        { "a;b\rc", { "a", "b", "c" } },
        { "first\r\nsecond", { "first", "second" } },
        { ";;", {} },
        { std::string(70, 'y') + ";z", { std::string(70, 'y'), "z" } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CMidiImport::SplitTextLines(c.text), c.lines) << c.text;
    }
}

} // namespace
