// The engine at start-up on this machine's sequencer (none in the test environment): it opens with no devices, and
// a score whose ports are missing says so once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/CScoreWindowDoc.h"
#include "foundation/ResString.h"
#include "midi/CMidi.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/midi/MidiBackend.h"
#include "score/CDevices.h"
#include "score/CVesDoc.h"
#include "tests/support/ScoreBuilders.h"

namespace {

TEST(MidiEngineStart, WithoutASequencerTheEngineOpensWithNoDevicesAndAScoreSaysItsPortsAreMissingOnce)
{
    if (IsSystemMidiAvailable())
        GTEST_SKIP() << "this machine has a sequencer";
    RegisterStringTable();
    fixture::Bytes file;
    {
        fixture::PortListScope ports { fixture::FixturePorts() };
        file = fixture::SaveToBytes(*fixture::MakeFixtureDocument());
    }
    UseSystemMidi();
    ASSERT_TRUE(OpenMidiEngine());
    EXPECT_EQ(GetMidi()->OpenDevices(), 0);
    EXPECT_EQ(MidiOutPorts().GetCount(), 0);
    EXPECT_EQ(MidiDevices().GetCount(), 0);

    std::vector<std::string> messages;
    SetMessageBoxResponder([&](const MessageBoxRequest& request) {
        messages.push_back(request.text);
        return IDOK;
    });
    CScoreWindowDoc doc;
    fixture::ReadFromBytes(doc, file);
    SetMessageBoxResponder({});
    CloseMidiEngine();
    SetMidiBackend(nullptr);

    ASSERT_EQ(messages.size(), 1u);
    char text[512];
    EXPECT_EQ(messages[0], LoadResString(10005, text, sizeof text));
}

} // namespace
