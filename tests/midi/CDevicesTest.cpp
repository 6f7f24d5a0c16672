// The MIDI port table's look-ups by port id and name, and its chunk.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/ErrorCode.h"
#include "midi/PatchNames.h"
#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "score/CDevices.h"
#include "score/CPatchTable.h"

namespace {

// Three ports whose ids differ from their places in the table: ids 3, 0 and 9 stand at indexes 0,
// 1 and 2. A look-up that mixed up id and index would fail here.
class PortTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The third argument holds one bit for each channel: 0xFFFF turns on all sixteen, 0x8001
        // only channels 0 and 15.
        m_ports.AddPort(3, 0, 0xFFFF, "Synth");
        m_ports.AddPort(0, 0, 0x8001, "Keys");
        // A name that fills its field without a terminator.
        BYTE* full = m_ports.AddPort(9, 0, 0, nullptr);
        std::memset(full + PortRecord::kName, 'x', PortRecord::kNameSize);
    }
    CDevices m_ports;
};

TEST_F(PortTable, LookUpsByIdAndIndex)
{
    EXPECT_EQ(m_ports.GetPortId(1), 0);
    // 0 is also the id of "Keys", so the result alone does not tell a missing index from that
    // port.
    EXPECT_EQ(m_ports.GetPortId(7), 0) << "an index past the end";
    EXPECT_TRUE(m_ports.HasPort(0));
    EXPECT_FALSE(m_ports.HasPort(4));
    EXPECT_EQ(m_ports.FindPortIndex(0), 1);
    // A missing id gives index 0, where port 3 stands; HasPort or FindPort tells the two apart.
    EXPECT_EQ(m_ports.FindPortIndex(4), 0);
    EXPECT_EQ(m_ports.FindPort(4), nullptr);
    EXPECT_TRUE(m_ports.UsesInstrumentNames(3, 0, 5));
}

TEST_F(PortTable, NamesOfPortsAndChannels)
{
    struct Case {
        int16_t id, channel;
        const char* text;
    };
    // Channels count from 0 but are shown from 1, so channel 15 reads "Synth-16"; -1 asks for the
    // port's name alone.
    const Case cases[] = {
        { 3, -1, "Synth" }, { 3, 0, "Synth-1" }, { 3, 15, "Synth-16" },
        { 4, -1, "None" },  { 4, 2, "None-3" },  { 9, -1, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx" },
    };
    for (const Case& c : cases) {
        char text[64];
        m_ports.GetPortChannelName(c.id, c.channel, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.id << "/" << c.channel;
    }
    // Four bytes hold three characters and the terminator.
    char small[4];
    m_ports.GetPortName(3, small, sizeof small);
    EXPECT_STREQ(small, "Syn");
}

TEST_F(PortTable, ChannelsByMaskBit)
{
    struct Case {
        int16_t id, channel;
        BOOL enabled;
    };
    // Channel n is bit n of the mask. Port 3 has all sixteen bits set, so its FALSE rows come from
    // the range 0 to 15.
    const Case cases[] = { { 0, 0, TRUE },   { 0, 15, TRUE },  { 0, 1, FALSE }, { 3, 7, TRUE },
                           { 3, 16, FALSE }, { 3, -1, FALSE }, { 4, 0, FALSE } };
    for (const Case& c : cases) {
        EXPECT_EQ(m_ports.IsChannelEnabled(c.id, c.channel), c.enabled) << c.id << "/" << c.channel;
    }
}

TEST_F(PortTable, FindsPortsByTheirExactName)
{
    EXPECT_EQ(m_ports.FindPortByName("Keys"), 0);
    EXPECT_EQ(m_ports.FindPortByName("keys"), -1);
    EXPECT_EQ(m_ports.FindPortByName("Key"), -1);
    EXPECT_EQ(m_ports.FindPortByName(std::string(32, 'x').c_str()), 9);
    EXPECT_EQ(m_ports.FindPortByName(nullptr), -1);
}

TEST(PortTableChunk, OnlyRecordsOfTheirOwnSizeAreRead)
{
    CDevices source;
    source.AddPort(1, 0, 0xFFFF, "A");
    CMemFile good;
    source.Write(good, MakeTag("VDEV"));
    // Writing leaves the position at the end of the file, and the read must start from the first
    // byte.
    good.SeekToBegin();
    CDevices read;
    read.Read(good);
    EXPECT_EQ(read.GetCount(), 1);

    struct Case {
        const char* name;
        SHORT recordSize, count;
        LONG length;
    };
    // A record is 42 bytes, and the length must equal size times count: the last row needs 2 * 42
    // = 84 but gives 42.
    const Case cases[] = { { "another record size", 40, 1, 40 },
                           { "a count without records", 42, 1, 0 },
                           { "a length unlike the count", 42, 2, 42 } };
    for (const Case& c : cases) {
        // Twelve bytes of header and room for two records, so that a refusal comes from the
        // header's numbers and not from a file that ends early.
        std::vector<BYTE> bytes(12 + 84, 0);
        StoreI16(bytes.data() + 4, c.recordSize);
        StoreI16(bytes.data() + 6, c.count);
        StoreI32(bytes.data() + 8, c.length);
        CMemFile file(bytes);
        CDevices table;
        EXPECT_THROW(table.Read(file), CUserException) << c.name;
        EXPECT_EQ(GetErrorCode(), kErrNotReadable) << c.name;
        EXPECT_EQ(table.GetCount(), 0) << c.name;
    }
}

TEST(PatchTable, FindsByPortChannelAndNumberAndNamesAreBounded)
{
    CPatchTable table;
    BYTE record[PatchRecord::kSize];
    ASSERT_EQ(BuildPatchInfo(2, 3, 17, record), 0);
    EXPECT_EQ(LoadI16(record + PatchRecord::kPatch), 17);
    EXPECT_EQ(LoadI16(record + PatchRecord::kPort), 2);
    EXPECT_EQ(LoadU8(record + PatchRecord::kChannel), 3);
    std::memset(record + PatchRecord::kName, 'n', PatchRecord::kNameSize);
    table.Add(record);
    EXPECT_NE(table.Find(2, 3, 17), nullptr);
    EXPECT_EQ(table.Find(2, 4, 17), nullptr);
    EXPECT_EQ(table.Find(1, 3, 17), nullptr);
    EXPECT_NE(table.FindPatch(17), nullptr);
    char name[200];
    // The name fills its field with no terminator, so the copy has to stop at kNameSize and end
    // the string itself.
    CopyPatchName(table.FindPatch(17), name, sizeof name);
    EXPECT_EQ(std::string(name), std::string(PatchRecord::kNameSize, 'n'));
    EXPECT_EQ(FindPatchNumber(2, 3, "anything"), -1);
}

} // namespace
