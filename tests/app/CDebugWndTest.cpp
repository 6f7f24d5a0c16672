// The item-list debug window: one row per item (kind, measure:tick, voice, position, the kind's value) and a line
// per head, items of hidden voices closing up, a measure of no length, damaged records that would lead the walk
// out of its buffer, and the window hiding instead of closing.
#include "tests/app/AppTestSupport.h"

#include <string>
#include <vector>

#include "app/CDebugWnd.h"
#include "items/MidiDataRecord.h"
#include "items/NoteRecord.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "score/CTrkBar.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/RecordingArtist.h"

namespace {

using namespace fixture;

struct DebugRow {
    std::string kind, time;
    int voice, pos, y;
    bool operator==(const DebugRow&) const = default;
};

class DebugWnd : public apptest::AppTest {
protected:
    // The fixture measure: a clef, a two-head note of voice 0, a rest of voice 1 and a volume controller.
    TrkBarFixture MakeMeasure()
    {
        Bytes controller = Item({ kControllerItem, 960, 0 });
        controller[MidiDataRecord::kData1] = 7;
        controller[MidiDataRecord::kData2] = 100;
        NoteSpec note { .time = 240, .pos = 200, .voice = 0 };
        note.heads = { HeadSpec { .line = 0, .key = 60 }, HeadSpec { .line = 2, .key = 64, .velocity = 90 } };
        return TrkBarFixture({ Item({ kClefItem, 0, 10 }), Note(note),
                               Note({ .type = kRestItem, .time = 480, .pos = 500, .voice = 1 }), controller });
    }
    // The buffer's bytes, so that a test may damage them without harming the measure.
    static std::vector<BYTE> Copy(CTrkBar& bar)
    {
        const auto* data = reinterpret_cast<const BYTE*>(bar.GetItemBuffer());
        return std::vector<BYTE>(data, data + bar.GetByteCount());
    }
    std::vector<DebugRow> Draw(const std::vector<BYTE>& bytes, uint16_t barLength, DebugVoiceFilter filter = {})
    {
        m_artist.Clear();
        DrawItemRows(&m_artist, bytes.data(), static_cast<uint32_t>(bytes.size()), barLength, filter);
        std::vector<DebugRow> rows;
        const auto kinds = m_artist.CallsOf("DrawTextLeft");
        const auto times = m_artist.CallsOf("DrawTextCentered");
        const auto voices = m_artist.CallsOf("DrawNumberCentered");
        std::vector<RecordingArtist::Call> positions;
        for (const auto& c : m_artist.CallsOf("DrawNumberRight"))
            if (c.args[0] == 296)
                positions.push_back(c);
        for (size_t i = 0, k = 0; i < kinds.size(); ++i) {
            if (kinds[i].args[0] != 3)
                continue; // a value or a note name
            rows.push_back({ kinds[i].text, times[k].text, voices[k].args[2], positions[k].args[2], kinds[i].args[1] });
            ++k;
        }
        return rows;
    }
    std::vector<std::string> TextsAt(int x)
    {
        std::vector<std::string> texts;
        for (const auto& c : m_artist.CallsOf("DrawTextLeft"))
            if (c.args[0] == x)
                texts.push_back(c.text);
        return texts;
    }

    RecordingArtist m_artist;
};

TEST_F(DebugWnd, RowsShowKindTimeVoicePositionAndAHeadLineEach)
{
    TrkBarFixture bar = MakeMeasure();
    const std::vector<DebugRow> rows = Draw(Copy(bar.Bar()), 1920);
    const std::vector<DebugRow> expected = {
        { "Clef", "001:000", 0, 10, 11 },
        { "Note", "001:240", 0, 200, 25 },
        { "Rest", "001:480", 1, 500, 63 }, // below the note's two head lines
        { "Controller", "001:960", 0, 0, 77 },
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(TextsAt(338), (std::vector<std::string> { "C4", "E4", "Volume" }));
    EXPECT_EQ(m_artist.CallsOf("DrawGreyLine").size(), 4u);
}

TEST_F(DebugWnd, HiddenVoicesAndRemovedItemsLeaveNoGap)
{
    TrkBarFixture bar = MakeMeasure();
    std::vector<BYTE> bytes = Copy(bar.Bar());
    EXPECT_EQ(Draw(bytes, 1920, { false, 1 }), (std::vector<DebugRow> { { "Rest", "001:480", 1, 500, 11 } }));
    const std::vector<DebugRow> voice0 = Draw(bytes, 1920, { false, 0 });
    ASSERT_EQ(voice0.size(), 3u);
    EXPECT_EQ(voice0[2].kind, "Controller");
    EXPECT_EQ(voice0[2].y, 63);
    // A clef being dragged (the removed flag) is left out too.
    bytes[ItemRecord::kObjectWord + BarItemRecord::kFlags] |= BarItemRecord::kRemoved;
    EXPECT_EQ(Draw(bytes, 1920).front().kind, "Note");
}

TEST_F(DebugWnd, TimeColumnKeepsThreeDigitsAndSurvivesAMeasureOfNoLength)
{
    struct Case {
        uint16_t time, barLength;
        const char* text;
    };
    const Case cases[] = { { 0, 1920, "001:000" },   { 240, 1920, "001:240" }, { 2000, 1920, "002:080" },
                           { 240, 0, "001:240" },    { 5000, 0, "001:000" },   { 65535, 1, "536:000" },
                           { 1919, 1920, "001:919" } };
    for (const Case& c : cases) {
        char text[8];
        FormatDebugTime(c.time, c.barLength, text);
        EXPECT_STREQ(text, c.text) << c.time << " / " << c.barLength;
    }
    TrkBarFixture bar = MakeMeasure();
    EXPECT_EQ(Draw(Copy(bar.Bar()), 0).size(), 4u);
}

TEST_F(DebugWnd, DamagedRecordsEndTheWalkInsideTheBuffer)
{
    TrkBarFixture bar = MakeMeasure();
    const std::vector<BYTE> good = Copy(bar.Bar());
    const int clefSize = LoadI16(good.data() + ItemRecord::kObjectWord);
    BYTE* note = nullptr;

    // More heads claimed than the note's record holds: only the heads inside it are listed.
    std::vector<BYTE> bytes = good;
    note = bytes.data() + clefSize + ItemRecord::kObjectWord;
    note[NoteRecord::kHeadCount] = 200;
    Draw(bytes, 1920);
    EXPECT_EQ(TextsAt(338), (std::vector<std::string> { "C4", "E4", "Volume" }));

    // A record of size 0 ends the list.
    bytes = good;
    StoreI16(bytes.data() + clefSize + ItemRecord::kObjectWord, 0);
    EXPECT_EQ(Draw(bytes, 1920).size(), 1u);

    // A record reaching past the buffer ends it too, and so does a buffer cut inside a record's header.
    bytes = good;
    StoreI16(bytes.data() + clefSize + ItemRecord::kObjectWord, 30000);
    EXPECT_EQ(Draw(bytes, 1920).size(), 1u);
    bytes.assign(good.begin(), good.begin() + clefSize + 6);
    EXPECT_EQ(Draw(bytes, 1920).size(), 1u);
    bytes.clear();
    EXPECT_TRUE(Draw(bytes, 1920).empty());
}

TEST_F(DebugWnd, TheCloseBoxHidesAndTheCommandShowsTheSameWindowAgain)
{
    ASSERT_TRUE(CreateDebugWindow(nullptr));
    CDebugWnd* wnd = GetDebugWnd();
    ASSERT_NE(wnd, nullptr);
    const HWND hwnd = wnd->m_hWnd;
    EXPECT_FALSE(IsWindowVisible(hwnd)) << "made hidden";
    char title[32] = "";
    GetWindowText(hwnd, title, sizeof title);
    EXPECT_STREQ(title, "Debug Bar");
    ShowDebugWindow(nullptr);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    SendMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    ShowDebugWindow(nullptr);
    EXPECT_EQ(GetDebugWnd(), wnd);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    ASSERT_NE(wnd->GetView(), nullptr);
    EXPECT_EQ(wnd->GetView()->GetListedDocument(), nullptr);
    RecordingArtist artist;
    wnd->GetView()->DrawRows(&artist); // no document: nothing
    EXPECT_TRUE(artist.Calls().empty());
    DestroyDebugWindow();
    EXPECT_EQ(GetDebugWnd(), nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
}

} // namespace
