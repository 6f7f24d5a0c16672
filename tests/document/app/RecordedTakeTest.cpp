// A take recorded through the transport on the virtual MIDI device and clock, with the program's windows and
// resources in place: the wait box of a long take's transcription at Stop, and a transcribed take on screen.
#include "document/CScoreWindowDoc.h"
#include "tests/app/AppTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "midi/CMidi.h"
#include "midi/CTapeDeck.h"
#include "midi/EngineLinks.h"
#include "midi/RecordOptions.h"
#include "platform/app/CCmdUI.h"
#include "platform/core/LittleEndian.h"
#include "platform/kernel/Kernel.h"
#include "platform/midi/VirtualMidi.h"
#include "score/CBar.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/TransportState.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/ProgramFiles.h"
#include "tests/support/ScoreBuilders.h"

using namespace apptest;

namespace {

using fixture::MidiEngineScope;

class RecordedTake : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        GetPreferences().SetDefaults();
        RecordOptions options = GetRecordOptions(GetPreferences());
        options.autoTranscribe = true;
        options.splitOn = false;
        SetRecordOptions(GetPreferences(), options);
        StoreI16(GetPreferences().GetBlock() + PrefField::kCount, 0);
        GetPreferences().SetMetronome(false, false);
        m_savedEngine = GetTransportEngine();
        InstallTapeDeck();
    }
    void TearDown() override
    {
        GetTapeDeck().SetDocument(nullptr);
        SetTransportEngine(m_savedEngine);
        AppTest::TearDown();
    }

    MidiEngineScope engine { { "Synth A" }, { "Keys" } };

    // One "Keys" track on Synth A, `bars` measures of 4/4 at `tempo` on one system.
    void BuildKeysScore(CVesDoc& doc, int bars, int tempo)
    {
        CScore* score = doc.GetScore();
        fixture::ScoreBuilder builder(*score);
        builder.AddTrack("Keys", engine.Port("Synth A"), 0);
        builder.AddPage();
        builder.AddLine(0, bars);
        builder.Finish();
        for (int b = 0; b < bars; ++b) {
            score->GetBar(b)->SetMeter(4, 4);
            score->GetBar(b)->SetTempo(tempo);
        }
    }

private:
    TransportEngine m_savedEngine;
};

// Shown only when the stop bar lies more than 64 bars after the start bar. The score has one bar at 240 (1000 ms):
// the record pass appends the rest as the take runs past its end.
TEST_F(RecordedTake, TheWaitBoxShowsForMoreThanSixtyFourBars)
{
    for (const int stopBar : { 64, 65 }) {
        SCOPED_TRACE(stopBar);
        auto doc = std::make_unique<CScoreWindowDoc>();
        BuildKeysScore(*doc, 1, 240);
        GetTapeDeck().SetDocument(doc.get());
        ASSERT_TRUE(doc->DoCommand(CTapeDeck::kRecord));
        for (int bar = 1; bar <= stopBar; ++bar) {
            MidiEngineScope::Advance(1000);
            ASSERT_TRUE(WaitForVirtualClockWaiters(2));
            GetTapeDeck().OnIdleRecord();
        }
        MidiEngineScope::Advance(500);
        ASSERT_TRUE(doc->DoCommand(CTapeDeck::kStop));
        EXPECT_EQ(GetTransportState(), kTransportStopped);
        EXPECT_EQ(doc->GetScore()->GetBarCount(), stopBar + 1);
        EXPECT_EQ(GetTapeDeck().ShowedWaitBox(), stopBar == 65);
        GetTapeDeck().SetDocument(nullptr);
    }
}

namespace fs = std::filesystem;

// A score the program itself saved, with notes in the first measures of both tracks.
fixture::Bytes StoredScore()
{
    const fs::path relative = fs::path("tests") / "scenarios" / "command-table.brv";
    fs::path file;
    for (fs::path dir = fs::canonical("/proc/self/exe").parent_path(); dir != dir.parent_path() && file.empty();
         dir = dir.parent_path())
        if (fs::exists(dir / relative))
            file = dir / relative;
    std::ifstream in(file, std::ios::binary);
    return fixture::Bytes(std::istreambuf_iterator<char>(in), {});
}

// A take over measures that held notes: Stop turns it into notation (the first measure's notes give way to what was
// played, and the measures' beat charts are built again over every track); one Undo gives the score back as it was.
// Keyboard thru stays off: with it on, the start gives the track's voices the thru settings outside the take.
TEST_F(RecordedTake, OneUndoAfterStopGivesTheScoreBackByteForByte)
{
    const fixture::Bytes stored = StoredScore();
    ASSERT_FALSE(stored.empty()) << "no stored score beside the sources";
    GetPreferences().SetFlag(PrefField::kKeyboardThru, false);
    auto doc = std::make_unique<CScoreWindowDoc>();
    fixture::ReadFromBytes(*doc, stored);
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    GetTapeDeck().SetDocument(doc.get());
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kRecord));
    MidiEngineScope::Advance(700);
    ASSERT_TRUE(WaitForVirtualClockWaiters(2));
    GetTapeDeck().OnIdleRecord();
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kStop));
    ASSERT_NE(fixture::SaveToBytes(*doc), before);
    ASSERT_NE(doc->GetUndoTask(), nullptr);
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
    GetTapeDeck().SetDocument(nullptr);
}

// The Undo item as the Edit menu shows it.
class UndoItem : public CCmdUI {
public:
    UndoItem() { m_nID = 57643; }
    void Enable(BOOL) override {}
    void SetText(const char* value) override { text = value; }
    std::string text;
};

// A take that found nothing to clear and got nothing played changed nothing: no Undo step, no modified mark. A take
// that changed the score is one step whose Undo item names the command without its key hint.
TEST_F(RecordedTake, AnEmptyTakeIsNoStepAndATakeIsNamedWithoutItsKey)
{
    GetPreferences().SetFlag(PrefField::kKeyboardThru, false);
    struct Case {
        const char* name;
        bool storedScore; // the stored score's first measures hold notes; else one empty measure
        int steps;
        const char* undoText;
    };
    for (const Case& c :
         { Case { "empty take", false, 0, "&Undo " }, Case { "take over notes", true, 1, "&Undo Record" } }) {
        SCOPED_TRACE(c.name);
        auto doc = std::make_unique<CScoreWindowDoc>();
        if (c.storedScore) {
            const fixture::Bytes stored = StoredScore();
            ASSERT_FALSE(stored.empty()) << "no stored score beside the sources";
            fixture::ReadFromBytes(*doc, stored);
        } else {
            BuildKeysScore(*doc, 1, 60);
        }
        doc->SetModified(false);
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        GetTapeDeck().SetDocument(doc.get());
        ASSERT_TRUE(doc->DoCommand(CTapeDeck::kRecord));
        MidiEngineScope::Advance(700);
        ASSERT_TRUE(WaitForVirtualClockWaiters(2));
        GetTapeDeck().OnIdleRecord();
        ASSERT_TRUE(doc->DoCommand(CTapeDeck::kStop));
        EXPECT_EQ(doc->GetHistory().GetCount(), c.steps);
        EXPECT_EQ(doc->IsModified() != FALSE, c.steps > 0);
        EXPECT_EQ(fixture::SaveToBytes(*doc) == before, c.steps == 0);
        UndoItem undo;
        doc->UpdateEditMenu(&undo);
        EXPECT_EQ(undo.text, c.undoText);
        GetTapeDeck().SetDocument(nullptr);
    }
}

// A two-measure take of quarters and a closing half, transcribed at Stop, saved and opened by the program, whose
// picture goes into the build folder.
TEST_F(RecordedTake, ATranscribedTakeOnScreen)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    auto doc = std::make_unique<CScoreWindowDoc>();
    BuildKeysScore(*doc, 2, 120);
    GetTapeDeck().SetDocument(doc.get());
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kRecord));
    // 500 ms a quarter at 120; each key is polled before it is released.
    const BYTE keys[] = { 60, 64, 67, 72, 71, 67 };
    DWORD now = 0;
    for (int i = 0; i < 6; ++i) {
        const DWORD start = static_cast<DWORD>(i) * 500;
        MidiEngineScope::Advance(start - now + 5);
        ASSERT_TRUE(VirtualMidiInject(0, 0x90, keys[i], 90));
        MidiEngineScope::Advance(i == 5 ? 900 : 400);
        ASSERT_TRUE(VirtualMidiInject(0, 0x90, keys[i], 0));
        now = start + 5 + (i == 5 ? 900 : 400);
    }
    MidiEngineScope::Advance(3900 - now);
    ASSERT_TRUE(WaitForVirtualClockWaiters(2));
    ASSERT_TRUE(doc->DoCommand(CTapeDeck::kStop));
    GetTapeDeck().SetDocument(nullptr);

    const fs::path dir = fs::path(::testing::TempDir()) / ("recorded-take-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "config" / "brevano" / "registry");
    const fixture::Bytes bytes = fixture::SaveToBytes(*doc);
    std::ofstream(dir / "take.brv", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(dir / "config" / "brevano" / "registry" / "HKEY_CURRENT_USER.txt")
        << "key \"Software\\Talvenor Dorir Software\\Talvenor Brevano\\1.0\\MIDI Output Devices\"\n"
        << "dword \"MaxOutPort\" 1\nstring \"0\" \"Synth A\"\n";
    const fs::path shot = fs::canonical("/proc/self/exe").parent_path() / "recorded-take.png";
    fs::remove(shot);
    const std::string command = "cd " + Quoted(dir) + " && xvfb-run -a -s '-screen 0 1280x900x24' env" +
                                " 'BREVANO_MIDI=virtual:Synth A' QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0" +
                                " XDG_CONFIG_HOME=" + Quoted(dir / "config") + " BREVANO_SMOKE_SHOT=" + Quoted(shot) +
                                " timeout 60 " + BREVANO_PROGRAM + " take.brv >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(fs::exists(shot));
    fs::remove_all(dir);
}

} // namespace
