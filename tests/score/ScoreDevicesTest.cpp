// The score's device and patch tables: what a save keeps, device remapping when a file meets another machine's
// ports (exchanged ids included), and the missing-device check with its one message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/ResString.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "score/CBarItem.h"
#include "score/CDevices.h"
#include "score/CPatchTable.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;
using fixture::PortListScope;

class ScoreDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStringTable();
        m_savedPrefs.assign(GetPreferences().GetBlock(), GetPreferences().GetBlock() + CPreferences::kBlockSize);
        SetMessageBoxResponder(RecordMessages(m_messages));
        m_file = fixture::SaveToBytes(*fixture::MakeFixtureDocument());
    }
    void TearDown() override
    {
        SetMessageBoxResponder({});
        std::memcpy(GetPreferences().GetBlock(), m_savedPrefs.data(), m_savedPrefs.size());
    }

    // Opens the fixture's file on a machine with these ports.
    std::unique_ptr<CVesDoc> OpenOn(const std::vector<PortListScope::Port>& ports)
    {
        m_ports.Set(ports);
        auto doc = std::make_unique<CVesDoc>();
        fixture::ReadFromBytes(*doc, m_file);
        return doc;
    }
    static std::vector<int16_t> VoiceDevices(CScore& score, int track)
    {
        std::vector<int16_t> devices;
        for (int v = 0; v < 8; ++v) {
            devices.push_back(score.GetTrack(track)->GetVoiceDevice(v));
        }
        return devices;
    }

    PortListScope m_ports { fixture::FixturePorts() };
    std::vector<BYTE> m_savedPrefs;
    std::vector<std::string> m_messages;
    Bytes m_file;
};

TEST_F(ScoreDevices, ASaveKeepsTheDevicesAndPatchesInUseAndNoOthers)
{
    auto doc = fixture::MakeFixtureDocument();
    CScore& score = *doc->GetScore();
    // A device nobody uses and a patch nobody uses are dropped; the tracks' ports come from the machine.
    score.GetDeviceTable()->AddPort(9, 0, 0xFFFF, "Unused");
    BYTE unused[PatchRecord::kSize] {};
    StoreI16(unused + PatchRecord::kPatch, 5);
    StoreI16(unused + PatchRecord::kPort, 9);
    score.GetPatchTable()->Add(unused);
    // A patch used only by a patch-change expression (voice 0 of track 1: port 2, channel 3, patch 40) stays.
    BYTE byExpression[PatchRecord::kSize] {};
    StoreI16(byExpression + PatchRecord::kPatch, 40);
    StoreI16(byExpression + PatchRecord::kPort, 2);
    StoreU8(byExpression + PatchRecord::kChannel, 3);
    score.GetPatchTable()->Add(byExpression);

    score.PrepareTables();
    ASSERT_EQ(score.GetDeviceTable()->GetCount(), 2);
    EXPECT_TRUE(score.GetDeviceTable()->HasPort(1));
    EXPECT_TRUE(score.GetDeviceTable()->HasPort(2));
    EXPECT_FALSE(score.GetDeviceTable()->HasPort(9));
    EXPECT_EQ(LoadU32(score.GetDeviceTable()->FindPort(1) + PortRecord::kInUse), 1u);
    ASSERT_EQ(score.GetPatchTable()->GetCount(), 2);
    EXPECT_NE(score.GetPatchTable()->Find(2, 3, 42), nullptr);
    EXPECT_NE(score.GetPatchTable()->Find(2, 3, 40), nullptr);

    // Removing the expression's item drops its patch at the next save.
    CTrkBar* trkBar = score.GetTrackBar(1, 2);
    for (CBarItem* rec = trkBar->GetItemBuffer(); !rec->IsEndRecord(); rec = trkBar->NextRecord(rec)) {
        if (rec->IsExpression()) {
            rec->Delete();
        }
    }
    score.PrepareTables();
    EXPECT_EQ(score.GetPatchTable()->Find(2, 3, 40), nullptr);
}

TEST_F(ScoreDevices, PortsFoundUnderOtherIdsMoveEveryVoiceOnceEvenWhenTheIdsAreExchanged)
{
    struct Case {
        const char* name;
        std::vector<PortListScope::Port> machine;
        int16_t flute, cello;
    };
    const std::vector<Case> cases = {
        { "same ports", { { 1, "Synth A" }, { 2, "Synth B" } }, 1, 2 },
        { "exchanged ids", { { 1, "Synth B" }, { 2, "Synth A" } }, 2, 1 },
        { "new ids", { { 7, "Synth A" }, { 3, "Synth B" } }, 7, 3 },
        { "one moved onto the other's old id", { { 2, "Synth A" }, { 5, "Synth B" } }, 2, 5 },
    };
    for (const Case& c : cases) {
        GetPreferences().SetDefaultDevice(0, 1);
        GetPreferences().SetDefaultDevice(2, 2);
        GetPreferences().SetDefaultDevice(3, 4);
        auto doc = OpenOn(c.machine);
        CScore& score = *doc->GetScore();
        EXPECT_EQ(VoiceDevices(score, 0), std::vector<int16_t>(8, c.flute)) << c.name;
        EXPECT_EQ(VoiceDevices(score, 1), std::vector<int16_t>(8, c.cello)) << c.name;
        EXPECT_EQ(GetPreferences().GetDefaultDevice(0), c.flute) << c.name;
        EXPECT_EQ(GetPreferences().GetDefaultDevice(2), c.cello) << c.name;
        EXPECT_EQ(GetPreferences().GetDefaultDevice(3), 4) << c.name << ": a setting naming no stored port";
        char name[40];
        EXPECT_FALSE(score.GetDeviceName(c.flute, -1, name, sizeof name)) << c.name;
        EXPECT_STREQ(name, "Synth A") << c.name;
        EXPECT_NE(score.GetDeviceTable()->FindPort(c.cello), nullptr) << c.name << ": the record takes the new id";
        EXPECT_TRUE(m_messages.empty()) << c.name;
    }
}

TEST_F(ScoreDevices, MissingDevicesAreReportedOnceOrMovedToTheRemappingPort)
{
    // No port of the file on this machine: one message for all sixteen voices.
    auto doc = OpenOn({ { 5, "Other" } });
    ASSERT_EQ(m_messages.size(), 1u);
    char text[512];
    EXPECT_EQ(m_messages[0], LoadResString(10005, text, sizeof text));
    EXPECT_EQ(VoiceDevices(*doc->GetScore(), 0), std::vector<int16_t>(8, 1)) << "voices stay on their ports";

    // Its stored name still names the port, with the channel counted from 1.
    char name[40];
    EXPECT_TRUE(doc->GetScore()->GetDeviceName(2, 3, name, sizeof name));
    EXPECT_STREQ(name, "Synth B-4");
    EXPECT_TRUE(doc->GetScore()->GetDeviceName(2, -1, name, sizeof name));
    EXPECT_STREQ(name, "Synth B");
    EXPECT_FALSE(doc->GetScore()->GetDeviceName(-1, -1, name, sizeof name));
    EXPECT_STREQ(name, "None");

    // With remapping on, voices go to the remapping port; a channel that port lacks becomes the remapping channel.
    m_messages.clear();
    GetPreferences().SetRemapUnknown(true);
    GetPreferences().SetRemapTarget(5, 9);
    doc = OpenOn({ { 5, "Other", 0x8000 } });
    EXPECT_TRUE(m_messages.empty());
    CScore& score = *doc->GetScore();
    EXPECT_EQ(VoiceDevices(score, 0), std::vector<int16_t>(8, 5));
    EXPECT_EQ(VoiceDevices(score, 1), std::vector<int16_t>(8, 5));
    EXPECT_EQ(score.GetTrack(0)->GetVoiceChannel(0), 0) << "channel 0 is enabled on the port";
    EXPECT_EQ(score.GetTrack(1)->GetVoiceChannel(0), 9) << "channel 3 is not";
}

TEST_F(ScoreDevices, PatchNamesComeFromTheInstrumentDefinitions)
{
    auto doc = OpenOn(fixture::FixturePorts());
    char name[140] = "x";
    // Every port and channel takes its names from the instrument definitions, so the stored names are not used.
    doc->GetScore()->GetPatchName(2, 3, 42, name, sizeof name);
    EXPECT_STREQ(name, "");
}

} // namespace
