// What tempo marks, expressions and channel-message items send through the MIDI engine when they play, each kept
// to the range of its message.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "items/CData.h"
#include "items/CExpression.h"
#include "items/CTempo.h"
#include "midi/CMidi.h"
#include "score/ItemTypes.h"
#include "tests/items/MarkRecordBytes.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MidiEngineScope.h"

namespace {

using fixture::MidiEngineScope;
using markbytes::ExprBytes;
using markbytes::TempoBytes;

// Device and tick are left out, since these tests compare only the message bytes. The log keeps
// growing during a test, so callers look at its end or at what came after a remembered size.
std::vector<std::vector<BYTE>> SentBytes()
{
    std::vector<std::vector<BYTE>> out;
    for (const auto& s : MidiEngineScope::Sends()) {
        out.push_back(s.bytes);
    }
    return out;
}

TEST(TempoMidi, ATempoMarkSendsItsPlaybackTempoKeptInRange)
{
    MidiEngineScope engine { { "Synth" }, {} };
    struct Case {
        int16_t stored;
        std::vector<BYTE> bytes;
    };
    // The last three bytes are the microseconds a quarter, high byte first: 60000000 / 120 =
    // 500000 = 0x07A120. The tempo is first held to 10 to 500, which also keeps a stored 0 from
    // reaching the division.
    const Case cases[] = {
        { 120, { 0x00, 0x07, 0xA1, 0x20 } }, // 500000 microseconds a quarter
        { 0, { 0x00, 0x5B, 0x8D, 0x80 } },   // a damaged 0 plays at 10: 6000000
        { 900, { 0x00, 0x01, 0xD4, 0xC0 } }, // 500: 120000
    };
    for (const Case& c : cases) {
        fixture::ItemFixture item(TempoBytes("", 0x32, c.stored));
        item.As<CTempo>()->SendMidi(engine.Port("Synth"), 0);
        EXPECT_EQ(SentBytes().back(), c.bytes) << c.stored;
    }
}

TEST(MidiData, EachKindSendsItsMessageOnItsChannelAndTheSystemKindNothing)
{
    MidiEngineScope engine { { "Synth" }, {} };
    struct Case {
        BYTE type;
        int16_t channel;
        std::vector<BYTE> bytes; // empty: nothing is sent
    };
    // The channel fills the low four bits of the status byte, so a controller on channel 5 starts
    // with 0xB5 and channel 15 gives 0xDF.
    const Case cases[] = {
        { kKeyPressureItem, 0, { 0xA0, 60, 99 } }, { kControllerItem, 5, { 0xB5, 60, 99 } },
        { kPatchChangeItem, 3, { 0xC3, 60 } },     { kChannelPressureItem, 15, { 0xDF, 60 } },
        { kPitchBendItem, 1, { 0xE1, 60, 99 } },   { kMidiDataItem, 2, {} },
    };
    for (const Case& c : cases) {
        fixture::ItemFixture item(fixture::Item({ .type = c.type }));
        // Both data bytes are set for each kind, so that patch changes and channel pressure, which
        // have a single data byte in MIDI, show that they leave out the 99.
        item.As<CData>()->SetData(60, 99);
        const size_t before = MidiEngineScope::Sends().size();
        item.As<CData>()->SendMidi(engine.Port("Synth"), c.channel);
        const auto sends = SentBytes();
        if (c.bytes.empty()) {
            EXPECT_EQ(sends.size(), before) << int(c.type);
        } else {
            // Exactly one new message must be there before the last one is read; otherwise the
            // message of the previous case would be compared.
            ASSERT_EQ(sends.size(), before + 1) << int(c.type);
            EXPECT_EQ(sends.back(), c.bytes) << int(c.type);
        }
    }
}

TEST(ExpressionMidi, EachKindSendsItsMessageKeptToItsRange)
{
    MidiEngineScope engine { { "Synth" }, {} };
    struct Case {
        const char* name;
        int kind;
        uint32_t value;
        int16_t channel;
        std::vector<std::vector<BYTE>> sent;
    };
    // A controller packs its number into the low byte of the value and its setting into the next:
    // 7 | (100 << 8) sends 7 and 100. Numbers such as 200 and 255 are each held to 127, because a
    // MIDI data byte with the top bit set would be read as a status byte.
    const Case cases[] = {
        { "tempo 120", 1, 120, 0, { { 0x00, 0x07, 0xA1, 0x20 } } },
        { "tempo 0 plays at 10", 1, 0, 0, { { 0x00, 0x5B, 0x8D, 0x80 } } },
        { "controller", 3, 7 | (100u << 8), 2, { { 0xB2, 7, 100 } } },
        { "controller out of range", 3, 200 | (255u << 8), 2, { { 0xB2, 127, 127 } } },
        { "patch", 2, 41, 3, { { 0xC3, 41 } } },
        { "no action", 0, 5, 0, {} },
    };
    for (const Case& c : cases) {
        fixture::ItemFixture item(ExprBytes(c.kind, c.value, ""));
        const size_t before = MidiEngineScope::Sends().size();
        item.As<CExpression>()->SendMidi(engine.Port("Synth"), c.channel);
        std::vector<std::vector<BYTE>> sent;
        const auto all = MidiEngineScope::Sends();
        // All messages since the remembered size are collected, so a case that sends nothing
        // compares as an empty list and an extra message fails the test too.
        for (size_t i = before; i < all.size(); ++i) {
            sent.push_back(all[i].bytes);
        }
        EXPECT_EQ(sent, c.sent) << c.name;
    }
}

} // namespace
