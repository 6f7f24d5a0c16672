// A track's voice stem settings, its pitch range as notes are kept in it, and its tablature strings: their lines,
// the string nearest a line, pitches and fret heads.
#include <gtest/gtest.h>

#include <memory>

#include "items/NoteRecord.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/CurrentContext.h"

namespace {

std::unique_ptr<CVesDoc> NewDocument(int bars, int tracks)
{
    auto doc = std::make_unique<CVesDoc>();
    EXPECT_TRUE(doc->GetScore()->BuildStructure(bars, tracks));
    doc->LayoutAllPages(FALSE);
    return doc;
}

class TrackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Current() = CurrentContext {};
        doc = NewDocument(1, 1);
        track = doc->GetScore()->GetTrack(0);
    }
    void TearDown() override { Current() = CurrentContext {}; }

    std::unique_ptr<CVesDoc> doc;
    CTrack* track { nullptr };
};

TEST_F(TrackTest, VoiceStemSettings)
{
    track->SetVoiceStemDir(-1, 2);
    track->SetVoiceStemDir(3, 1);
    track->SetVoiceStemDir(5, 0);
    for (int v = 0; v < 8; ++v) {
        const int expected = v == 3 ? 1 : v == 5 ? 0 : 2;
        EXPECT_EQ(track->GetVoiceStemDir(v), expected) << v;
        EXPECT_EQ(track->IsVoiceStemAuto(v), expected == 0) << v;
    }
    // Stored where the voice record keeps it, little-endian.
    EXPECT_EQ(LoadI16(track->Rec() + TrackRecord::kVoices + 3 * TrackRecord::kVoiceSize + TrackRecord::Voice::kStemDir),
              1);
    EXPECT_EQ(track->GetVoiceStemDir(8), 0);
    EXPECT_EQ(track->GetVoiceStemDir(-1), 0);
}

TEST_F(TrackTest, PitchRangeAsWritten)
{
    const struct {
        const char* name;
        BYTE lowest, highest;
        int16_t transposition;
        bool shown;
        int low, high;
    } cases[] = {
        { "unset range allows every pitch", 0, 0, 0, false, 0, 127 },
        { "a set range", 40, 80, 0, false, 40, 80 },
        { "concert display ignores the transposition", 40, 80, 2, false, 40, 80 },
        { "transposed display moves the range", 40, 80, 2, true, 42, 82 },
        { "a range moved past the top is kept in 0-127", 100, 126, 5, true, 105, 127 },
        { "a range turned round allows every pitch", 90, 30, 0, false, 0, 127 },
        { "a range of one pitch", 0, 1, 0, false, 0, 1 },
    };
    for (const auto& c : cases) {
        track->SetPitchRange(c.lowest, c.highest);
        StoreI16(track->Rec() + TrackRecord::kTransposition, c.transposition);
        track->SetStaffFlag(TrackRecord::kShownTransposed, c.shown);
        EXPECT_EQ(track->GetLowestPitch(), c.low) << c.name;
        EXPECT_EQ(track->GetHighestPitch(), c.high) << c.name;
        EXPECT_TRUE(track->IsInRange(c.low) && track->IsInRange(c.high)) << c.name;
        EXPECT_FALSE(track->IsInRange(c.high + 1)) << c.name;
    }
}

TEST_F(TrackTest, TablatureStringsFollowTheStaffLines)
{
    track->SetStaffKind(TrackRecord::kTablatureStaff);
    track->SetStringCount(6);
    const BYTE tuning[] = { 64, 59, 55, 50, 45, 40 };
    for (int s = 0; s < 6; ++s)
        track->SetOpenStringPitch(s, tuning[s]);
    // With no staff of the track current, a five-line staff: strings from the top line down, the sixth below it.
    const int fiveLines[] = { 4, 2, 0, -2, -4, -6 };
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(track->GetStringLine(s), fiveLines[s]) << s;
    // The track's own six-line staff.
    CTrkBar* bar = doc->GetScore()->GetTrackBar(0, 0);
    bar->SetContext();
    ASSERT_NE(Current().staff, nullptr);
    Current().staff->SetLineMask(0x7E0); // bits 5-10: lines 4 .. -6
    EXPECT_EQ(track->GetStringLine(0), 4);
    EXPECT_EQ(track->GetStringLine(5), -6);
    Current().staff->SetLineMask(0xFC0); // bits 6-11: lines 6 .. -4
    EXPECT_EQ(track->GetStringLine(0), 6);
    EXPECT_EQ(track->GetStringLine(5), -4);

    const struct {
        int line, string;
    } nearest[] = { { 6, 0 }, { 9, 0 }, { 5, 1 }, { 4, 1 }, { -4, 5 }, { -20, 5 } };
    for (const auto& c : nearest)
        EXPECT_EQ(track->GetStringAtLine(c.line), c.string) << "line " << c.line;

    EXPECT_EQ(track->StaffPosToPitch(2, 0, 0), 55);  // string 2
    EXPECT_EQ(track->PitchToStaffPos(3, 0, 0), 0);   // string number 3 on its line
    EXPECT_EQ(track->PitchToStaffPos(60, 0, 0), -6); // no such string: the pitch spelled in treble clef
    EXPECT_EQ(track->GetHeadForPitch(57, 4), HeadRecord::kFirstFretShape + 12);
    EXPECT_EQ(track->GetHeadForPitch(30, 4), HeadRecord::kFirstFretShape);       // below the open string: fret 0
    EXPECT_EQ(track->GetHeadForPitch(100, 0), HeadRecord::kFirstFretShape + 25); // the highest fret
    EXPECT_EQ(track->GetHeadForPitch(60, 6), 0);                                 // no such string

    track->SetStringCount(0);
    EXPECT_EQ(track->GetStringAtLine(0), -1);
    EXPECT_EQ(track->StaffPosToPitch(-6, 0, 0), 60);
}

TEST_F(TrackTest, OtherStavesSpellPitches)
{
    const BYTE kinds[] = { TrackRecord::kNormalStaff, TrackRecord::kPercussionStaff };
    for (BYTE kind : kinds) {
        track->SetStaffKind(kind);
        EXPECT_EQ(track->IsPercussion(), kind == TrackRecord::kPercussionStaff);
        EXPECT_EQ(track->StaffPosToPitch(-3, 0, 8), 66) << int(kind); // F sharp in G major
        EXPECT_EQ(track->PitchToStaffPos(66, 0, 8), -3) << int(kind);
        EXPECT_EQ(track->GetHeadForPitch(66, 0), 0) << int(kind);
    }
    EXPECT_EQ(track->GetStringCount(), 0);
    StoreU8(track->Rec() + TrackRecord::kStringCount, 200);
    EXPECT_EQ(track->GetStringCount(), TrackRecord::kMaxStrings);
    EXPECT_EQ(track->GetOpenStringPitch(8), 0);
}

} // namespace
