// The vertical room an imported score's staves get: what stands outside one staff keeps clear of the next
// staff's items, measured as the items are drawn, and staves with nothing between them keep the page's spacing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/CPreferences.h"
#include "foundation/ResString.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/win/ScriptedInput.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/MessageLog.h"
#include "tests/support/MidiCorpus.h"
#include "tests/support/MidiFileBuilder.h"

using namespace wintest;

namespace {

// Two tracks of eighth notes over two measures of 4/4, each cycling through its keys.
std::vector<uint8_t> TwoStaves(const std::vector<int>& upperKeys, const std::vector<int>& lowerKeys)
{
    MidiTrackBytes tempo;
    tempo.Meta(0, 0x58, { 4, 2, 24, 8 }).End(3840);
    auto eighths = [](const char* name, int channel, const std::vector<int>& keys) {
        MidiTrackBytes track;
        track.Meta(0, 0x03, name);
        for (int i = 0; i < 16; ++i) {
            const int key = keys[static_cast<size_t>(i) % keys.size()];
            track.NoteOn(0, channel, key, 90).NoteOff(240, channel, key);
        }
        return track.End();
    };
    return MidiImage(1, 480, { tempo, eighths("Upper", 0, upperKeys), eighths("Lower", 1, lowerKeys) });
}

class MidiImportSpacingTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        StartDrawingTest();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        SetMessageBoxResponder(RecordMessages(m_messages));
        m_folder = std::filesystem::temp_directory_path() / ("brevano-spacing-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        SetDialogResponder({});
        SetMessageBoxResponder({});
        m_doc.reset();
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
        WinTest::TearDown();
    }
    // Imports the file with the Import File dialog's proposal taken as it is.
    bool Import(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::filesystem::path path = m_folder / name;
        WriteBytes(path, bytes);
        m_doc = std::make_unique<CVesDoc>();
        SetDialogResponder([](const DialogTurn& t) { PressDialogButton(t.hwnd, IDOK); });
        const BOOL opened = m_doc->OnOpenDocument(path.string().c_str());
        SetDialogResponder({});
        return opened != FALSE;
    }
    // The rectangles of a staff of the first system and of its items, measured through an artist drawing into
    // an information context, as the page's drawing would place them.
    std::vector<RECT> Extents(int staff)
    {
        CContextScope context;
        CArtist artist;
        CValueScope<CArtist*> current(Current().artist, &artist);
        artist.SetZoom(m_doc->GetZoom());
        CDC info;
        EXPECT_TRUE(info.CreateIC("DISPLAY", nullptr, nullptr, nullptr));
        CDrawDCScope dc(&info);
        std::vector<RECT> rects;
        m_doc->GetScore()->GetLine(0)->CollectRects(staff, &rects, nullptr);
        return rects;
    }

    std::unique_ptr<CVesDoc> m_doc;
    std::vector<std::string> m_messages;
    std::filesystem::path m_folder;
};

TEST_F(MidiImportSpacingTest, ItemsOfOneStaffKeepHalfASpaceClearOfTheNextStaffs)
{
    struct Case {
        const char* name;
        std::vector<int> upper;
        std::vector<int> lower;
        bool collides; // whether the page's spacing alone would let them meet
    };
    const std::vector<Case> cases {
        // Ledger-line notes far below a bass staff over notes far above a treble staff.
        { "ledgers.mid", { 28, 29, 31, 33 }, { 93, 95, 96, 98 }, true },
        // Notes inside both staves: the page's own spacing stands.
        { "inside.mid", { 48, 50, 52, 53 }, { 65, 67, 69, 71 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Import(c.name, TwoStaves(c.upper, c.lower)));
        CScore& score = *m_doc->GetScore();
        ASSERT_GE(score.GetLineCount(), 1);
        CLine* line = score.GetLine(0);
        ASSERT_EQ(line->GetFirstVisibleStaff(), 0);
        CStaff* lower = line->GetStaff(1);
        ASSERT_NE(lower, nullptr);
        const std::vector<RECT> upperRects = Extents(0);
        const std::vector<RECT> lowerRects = Extents(1);
        // Notes were measured: more than the staff's own rectangle each, with a width of their own.
        ASSERT_GT(upperRects.size(), 1U);
        ASSERT_GT(lowerRects.size(), 1U);
        int32_t closest = INT32_MAX;
        for (const RECT& up : upperRects) {
            for (const RECT& low : lowerRects) {
                if (up.left < low.right && low.left < up.right) {
                    closest = std::min<int32_t>(closest, low.top - up.bottom);
                }
            }
        }
        EXPECT_GE(closest, lower->HalfSpacesToPixels(1));
        const int32_t pageGap = score.GetPage(0)->GetStaffDistance() + 480;
        if (c.collides) {
            EXPECT_GT(lower->GetGap(), pageGap);
        } else {
            EXPECT_EQ(lower->GetGap(), pageGap);
        }
    }
}

} // namespace
