/*
 * Runs the insert and delete track commands on small scores and checks what becomes of the tracks,
 * staves, brackets and lyric lines. A test builds a score whose tracks are marked by their notes,
 * aims the cursor and the palette cell, runs the command through the document and reads the result
 * back. The aim must follow the build, because the cursor belongs to the document while the
 * palette cell sits in the program-wide current tool. Message boxes are answered by a recorder, so
 * a refusal can be checked by its text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/CScoreWindowDoc.h"
#include "edit/CTrackTask.h"
#include "foundation/CurrentTool.h"
#include "foundation/ResString.h"
#include "items/CLyricLine.h"
#include "items/CRawNote.h"
#include "items/LyricLineRecord.h"
#include "items/LyricRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CLyricArray.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/TrackRecord.h"
#include "tests/support/CommandRoundTrip.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"

namespace {

// At three measures a system this makes systems of 3, 3 and 1, so the checks cover several systems
// and a short last one.
constexpr int kTaskBars = 7;

class TrackTask : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStringTable();
        SetMessageBoxResponder(RecordMessages(m_messages));
        // Aim changes the shared current tool, so a copy is kept here and put back in TearDown for
        // the tests that follow.
        m_savedTool = CurrentTool();
    }
    void TearDown() override
    {
        SetMessageBoxResponder({});
        CurrentTool() = m_savedTool;
    }

    // `tracks` tracks of 7 measures, three a system; track t holds a note of pitch 60 + t in measure 1, so
    // every track can be told from the others after a renumbering.
    void Build(int tracks)
    {
        // Replaces any earlier document together with its cursor and history, so a test can build
        // afresh for each of its cases.
        m_doc = std::make_unique<CScoreWindowDoc>();
        // Has to be set before the layout, which breaks the measures into systems by it.
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        ASSERT_TRUE(m_doc->GetScore()->BuildStructure(kTaskBars, static_cast<int16_t>(tracks)));
        m_doc->LayoutAllPages(FALSE);
        for (int t = 0; t < tracks; ++t) {
            fixture::AddTrackItems(*m_doc->GetScore(), t, 1,
                                   { fixture::Note({ .time = 0, .pos = 100, .heads = { { .key = static_cast<BYTE>(60 + t) } } }) });
        }
    }
    CScore& Score() { return *m_doc->GetScore(); }
    // The track whose note a track holds (its pitch less 60); -99 when it holds none.
    int MarkOf(int track)
    {
        // Looks only in measure 1, where Build put the marks. With 16 tracks the marks run from 0
        // to 15, so -99 cannot be taken for one.
        for (CBarItem* item : fixture::Records(*Score().GetTrackBar(track, 1))) {
            if (item->GetType() == kNoteItem) {
                return static_cast<CRawNote*>(item)->GetHeadKey(0) - 60;
            }
        }
        return -99;
    }
    // "" when the staves of every page stand one below the other, system after system, else the first that does
    // not.
    std::string StavesStackedDown()
    {
        // Holds the bottom of the staff last visited and goes back to 0 on a new page, where the
        // coordinates start over. The first staff of a page must therefore begin below 0.
        int32_t above = 0;
        for (int l = 0; l < Score().GetLineCount(); ++l) {
            const CLine* line = Score().GetLine(l);
            if (l > 0 && line->GetPageIndex() != Score().GetLine(l - 1)->GetPageIndex()) {
                above = 0;
            }
            for (int s = 0; s < line->GetStaffCount(); ++s) {
                RECT r;
                line->GetStaff(s)->GetStaffRect(r);
                // Touching counts as a fault as well: after a bottom of 120, a top of 120 is
                // reported and 121 is accepted.
                if (r.top <= above) {
                    return "system " + std::to_string(l) + " staff " + std::to_string(s);
                }
                above = r.bottom;
            }
        }
        return "";
    }
    void Aim(int track, int lineOnStaff, int cell)
    {
        // The track and the line say where the click fell, and the palette cell says which staff
        // or group of staves to insert.
        m_doc->GetCursor().track = static_cast<int16_t>(track);
        m_doc->GetCursor().lineOnStaff = static_cast<int16_t>(lineOnStaff);
        CurrentTool().paletteCell = static_cast<int16_t>(cell);
    }

    std::unique_ptr<CVesDoc> m_doc;
    std::vector<std::string> m_messages;
    CurrentToolRecord m_savedTool;
};

TEST_F(TrackTask, SixteenStavesASystemAndOneTrackAtLeast)
{
    const std::string limit = "Adding that staff would put you over the limit of 16 staves per system.";
    struct Case {
        const char* what;
        int tracks;
        UINT command;
        int cell;
        int after; // the track count afterwards; the same as before when refused
        const char* message;
    };
    // Cells 0 and 5 add one staff, 6 adds two and 7 adds three. So 15 + 2 = 17 is refused while 14
    // + 2 = 16 just fits, and likewise 14 + 3 = 17 against 13 + 3 = 16. Deleting the only track is
    // refused too, but without a message.
    for (const Case& c : {
             Case { "a grand staff into 15 tracks", 15, CTrackTask::kInsertCommand, 6, 15, limit.c_str() },
             Case { "a grand staff into 14 tracks", 14, CTrackTask::kInsertCommand, 6, 16, nullptr },
             Case { "one staff into 16 tracks", 16, CTrackTask::kInsertCommand, 0, 16, limit.c_str() },
             Case { "three staves into 13 tracks", 13, CTrackTask::kInsertCommand, 7, 16, nullptr },
             Case { "three staves into 14 tracks", 14, CTrackTask::kInsertCommand, 7, 14, limit.c_str() },
             Case { "a tablature staff into 2 tracks", 2, CTrackTask::kInsertCommand, 5, 3, nullptr },
             Case { "delete from 16 tracks", 16, CTrackTask::kDeleteCommand, 0, 15, nullptr },
             Case { "delete the only track", 1, CTrackTask::kDeleteCommand, 0, 1, nullptr },
         }) {
        SCOPED_TRACE(c.what);
        Build(c.tracks);
        // The log belongs to the fixture and would otherwise still hold the messages of earlier
        // cases.
        m_messages.clear();
        Aim(0, 0, c.cell);
        if (c.after == c.tracks) {
            const fixture::Bytes before = fixture::SaveToBytes(*m_doc);
            // A refused command still answers TRUE, so the refusal shows only in the unchanged
            // bytes, the empty history and the clear modified flag.
            EXPECT_TRUE(m_doc->DoCommand(c.command));
            EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
            EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
            EXPECT_FALSE(m_doc->IsModified());
        } else {
            EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, c.command), "");
            // The round trip leaves the document as after Redo. One more Undo lets the old state
            // be checked for soundness, and the Redo after it restores what the common checks
            // below expect.
            m_doc->UndoTask();
            EXPECT_EQ(Score().GetTrackCount(), c.tracks);
            EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
            m_doc->RedoTask();
        }
        EXPECT_EQ(Score().GetTrackCount(), c.after);
        EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
        EXPECT_EQ(StavesStackedDown(), "");
        if (c.message != nullptr) {
            // Asserted rather than expected, because the next line reads the first message and
            // needs it to exist.
            ASSERT_EQ(m_messages.size(), 1u);
            EXPECT_EQ(m_messages[0], c.message);
        } else {
            EXPECT_TRUE(m_messages.empty());
        }
    }
}

TEST_F(TrackTask, NewTracksGoAtTheClickedStaffOrBelowIt)
{
    struct Case {
        int track;
        int lineOnStaff; // below the middle line (negative) puts the new staves under the staff
        int cell;
        int at;
        std::vector<BYTE> clefs; // of the new tracks
    };
    for (const Case& c : {
             Case { 1, 0, 1, 1, { 1 } },
             Case { 1, -3, 2, 2, { 2 } },
             Case { 0, 4, 6, 0, { 0, 1 } },
             Case { 2, -1, 7, 3, { 0, 0, 1 } },
         }) {
        SCOPED_TRACE(c.at);
        Build(3);
        Aim(c.track, c.lineOnStaff, c.cell);
        ASSERT_TRUE(m_doc->DoCommand(CTrackTask::kInsertCommand));
        const int added = static_cast<int>(c.clefs.size());
        ASSERT_EQ(Score().GetTrackCount(), 3 + added);
        for (int t = 0; t < Score().GetTrackCount(); ++t) {
            // Tracks from the insertion place on move down by the number added. With two added at
            // 0 the marks read -99, -99, 0, 1, 2; with one added at 1 they read 0, -99, 1, 2.
            const bool isNew = t >= c.at && t < c.at + added;
            // The old tracks keep their notes in their order; the new ones are empty.
            EXPECT_EQ(MarkOf(t), isNew ? -99 : (t < c.at ? t : t - added)) << t;
            if (isNew) {
                EXPECT_EQ(Score().GetTrack(t)->GetClef(), c.clefs[static_cast<size_t>(t - c.at)]) << t;
                // The clef is kept both in the track and in its staff in each system, and the two
                // must agree.
                for (int l = 0; l < Score().GetLineCount(); ++l) {
                    EXPECT_EQ(Score().GetLine(l)->GetStaff(t)->GetClef(), c.clefs[static_cast<size_t>(t - c.at)]);
                }
            }
        }
        EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
    }
}

TEST_F(TrackTask, AGroupOfStavesIsBracedAndABracketOverTheClickGrows)
{
    Build(3);
    for (int l = 0; l < Score().GetLineCount(); ++l) {
        // Bracket kind 2 over all three staves, in each system. The span counts the staves after
        // the first, so three staves make a span of 2.
        Score().GetLine(l)->AddBracket(2, 0, 2);
    }
    Aim(1, 0, 6);
    ASSERT_TRUE(m_doc->DoCommand(CTrackTask::kInsertCommand));
    const CLine* line = Score().GetLine(0);
    // The bracket over the three staves now reaches over the new pair too.
    EXPECT_EQ(line->GetStaff(0)->GetBracketKind(0), 2);
    // Two staves went in at place 1, inside the bracket, so its span grows from 2 to 4 and it
    // covers five staves.
    EXPECT_EQ(line->GetStaff(0)->GetBracketSpan(0), 4);
    // The pair: a brace over both, their barlines joined to each other only.
    bool braced = false;
    // The brace may sit in any of the staff's bracket slots, so all are searched for kind 1 with a
    // span of 1, meaning this staff and the next.
    for (int k = 0; k < StaffRecord::kBracketCount; ++k) {
        braced = braced || (line->GetStaff(1)->GetBracketKind(k) == 1 && line->GetStaff(1)->GetBracketSpan(k) == 1);
    }
    EXPECT_TRUE(braced);
    EXPECT_NE(line->GetStaff(1)->GetStaffFlags() & StaffRecord::kJoinBarlines, 0);
    // Deleting the bracket's first staff hands the bracket to the staff below, one staff shorter.
    Aim(0, 0, 0);
    ASSERT_TRUE(m_doc->DoCommand(CTrackTask::kDeleteCommand));
    // Fetched again, so that no pointer from before the command is relied on.
    line = Score().GetLine(0);
    bool moved = false;
    // Four staves remain, so the bracket that began on the deleted staff must now begin on the new
    // staff 0 with span 3.
    for (int k = 0; k < StaffRecord::kBracketCount; ++k) {
        moved = moved || (line->GetStaff(0)->GetBracketKind(k) == 2 && line->GetStaff(0)->GetBracketSpan(k) == 3);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

TEST_F(TrackTask, LyricLinesFollowTheirTracksAndGoWithADeletedOne)
{
    // Three tracks; lines 0, 1, 2 of tracks 2, 1, 0, and each track's measure 1 holds a syllable of its line.
    auto build = [this]() {
        Build(3);
        for (int i = 0; i < 3; ++i) {
            // Lines and tracks run in opposite orders, so a mix-up of line index and track number
            // shows at both ends.
            const BYTE track = static_cast<BYTE>(2 - i);
            fixture::Bytes line = fixture::LyricLine(track, "la", 0, 1);
            // Counted in 8-byte words to keep the record aligned, and rounded up so that at least
            // 16 bytes are spare: a line of 20 bytes gets 36 / 8 + 1 = 5 words, or 40 bytes. The
            // zeros leave the object word in front of the stored part blank.
            std::vector<uint64_t> memory((line.size() + 16) / 8 + 1, 0);
            auto* record = reinterpret_cast<BYTE*>(memory.data());
            std::memcpy(StoredPart(record), line.data(), line.size());
            // The length at the head of the stored part has to count the object word as well, so
            // it is written anew after the copy.
            StoreI16(StoredPart(record), static_cast<int16_t>(line.size() + ItemRecord::kObjectWord));
            Score().GetLyricArray()->Add(record);
            fixture::Bytes syllable = fixture::Item({ .type = kLyricItem, .time = 0, .pos = 100 });
            // A syllable names its line by index, not by track, so removing a line obliges the
            // later indices to be lowered.
            StoreI16(syllable.data() + LyricRecord::kLine, static_cast<int16_t>(i));
            fixture::AddTrackItems(Score(), track, 1, { syllable });
        }
        // The lines went in as raw bytes with a blank object word; this comes after the last of
        // them and before GetLyricLine is used on them.
        Score().GetLyricArray()->ReconstructElements();
    };
    auto lineTracks = [this]() {
        std::vector<int> tracks;
        for (int i = 0; Score().GetLyricLine(i) != nullptr; ++i) {
            tracks.push_back(LoadI8(Score().GetLyricLine(i)->Rec() + LyricLineRecord::kTrack));
        }
        return tracks;
    };
    auto syllableLine = [this](int track) {
        for (CBarItem* item : fixture::Records(*Score().GetTrackBar(track, 1))) {
            if (item->GetType() == kLyricItem) {
                return static_cast<int>(LoadI16(item->Rec() + LyricRecord::kLine));
            }
        }
        return -1;
    };
    build();
    Aim(1, 0, 0);
    ASSERT_EQ(fixture::RunCommandRoundTrip(*m_doc, CTrackTask::kInsertCommand), "");
    // The new track takes place 1, so the lines of tracks 2 and 1 move to 3 and 2, while that of
    // track 0 stays.
    EXPECT_EQ(lineTracks(), (std::vector<int> { 3, 2, 0 }));
    m_doc->UndoTask();
    EXPECT_EQ(lineTracks(), (std::vector<int> { 2, 1, 0 }));

    // Starts over with a fresh document, so the deletion does not build on the insertion just
    // undone.
    build();
    Aim(1, 0, 0);
    ASSERT_EQ(fixture::RunCommandRoundTrip(*m_doc, CTrackTask::kDeleteCommand), "");
    // Track 1's line went; track 2 is track 1 now, and each syllable still finds its own line.
    EXPECT_EQ(lineTracks(), (std::vector<int> { 1, 0 }));
    EXPECT_EQ(syllableLine(1), 0);
    EXPECT_EQ(syllableLine(0), 1);
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

} // namespace
