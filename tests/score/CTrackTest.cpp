// A track's voice stem settings, its pitch range as notes are kept in it, and its tablature strings: their lines,
// the string nearest a line, pitches and fret heads.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/NoteRecord.h"
#include "platform/file/CFile.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"

namespace {

// Builds a laid-out one-track document for each test and checks the track through its getters, its
// raw record and its stored bytes. Settings go in through setters, or straight into the record
// where a getter has to cope with a value by itself. The conversions between pitch, staff position
// and note head depend on the staff kind: tablature uses strings, percussion its map, and the rest
// is spelled from clef and key. String lines also depend on the shared current context, which is
// why the fixture clears it around each test.
std::unique_ptr<CVesDoc> NewTrackDocument(int bars, int tracks)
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
        // A staff left in the context by an earlier test would change the string lines, so the
        // context is emptied before the document is built.
        Current() = CurrentContext {};
        doc = NewTrackDocument(1, 1);
        track = doc->GetScore()->GetTrack(0);
    }
    // Runs before the fixture's members are destroyed, so the context lets go of the document's
    // staff while that staff still exists.
    void TearDown() override { Current() = CurrentContext {}; }

    std::unique_ptr<CVesDoc> doc;
    // Points into the score that doc owns; it must not be used once doc is replaced or gone.
    CTrack* track { nullptr };
};

TEST_F(TrackTest, VoiceStemSettings)
{
    // Voice -1 sets all eight voices, so this call has to come before the two single ones, which
    // it would otherwise overwrite. Direction 0 is the automatic setting.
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
    // Voices outside 0-7 read as 0, not as whatever lies next to the voice records.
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
    // The interval is added to both ends, then the result is kept in 0-127: 100-126 moved by 5
    // gives 105 and 131, and 131 becomes 127. Both ends 0, or a lowest above the highest, stand
    // for no limit.
    for (const auto& c : cases) {
        track->SetPitchRange(c.lowest, c.highest);
        // Stored directly in the record, so these rows rest on the range getters alone and not on
        // the transposition setter.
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
    // The kind has to be set first: a change to tablature fills in the string count and tuning
    // from the line mask, which would replace values set before it.
    track->SetStaffKind(TrackRecord::kTablatureStaff);
    track->SetStringCount(6);
    const BYTE tuning[] = { 64, 59, 55, 50, 45, 40 };
    for (int s = 0; s < 6; ++s)
        track->SetStringTuning(s, tuning[s]);
    // With no staff of the track current, a five-line staff: strings from the top line down, the sixth below it.
    const int fiveLines[] = { 4, 2, 0, -2, -4, -6 };
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(track->GetStringLine(s), fiveLines[s]) << s;
    // The track's own six-line staff.
    CTrkBar* bar = doc->GetScore()->GetTrackBar(0, 0);
    // Makes the track's own staff the current one; from here on GetStringLine follows that staff's
    // line mask instead of the five-line fallback.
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

    // Position 2 is the line of string 2, whose open pitch is 55.
    EXPECT_EQ(track->StaffPosToPitch(2, 0, 0), 55);  // string 2
    EXPECT_EQ(track->PitchToStaffPos(3, 0, 0), 0);   // string number 3 on its line
    EXPECT_EQ(track->PitchToStaffPos(60, 0, 0), -6); // no such string: the pitch spelled in treble clef
    // The fret is the pitch less the open string, added to the first fret shape: 57 - 45 = 12 on
    // string 4. On string 0, 100 - 64 = 36 is cut to 25.
    EXPECT_EQ(track->GetHeadForPitch(57, 4), HeadRecord::kFirstFretShape + 12);
    EXPECT_EQ(track->GetHeadForPitch(30, 4), HeadRecord::kFirstFretShape);       // below the open string: fret 0
    EXPECT_EQ(track->GetHeadForPitch(100, 0), HeadRecord::kFirstFretShape + 25); // the highest fret
    EXPECT_EQ(track->GetHeadForPitch(60, 6), 0);                                 // no such string

    // Without strings no line has a nearest one, and a position falls back to spelling: -6 in
    // treble clef is middle C, 60.
    track->SetStringCount(0);
    EXPECT_EQ(track->GetStringAtLine(0), -1);
    EXPECT_EQ(track->StaffPosToPitch(-6, 0, 0), 60);
}

TEST_F(TrackTest, EveryFieldIsWrittenAtItsOffsetAndReadBack)
{
    // What a field reads back as: numbers and names alike as text.
    using Get = std::function<std::string(const CTrack*)>;
    // One row sets a field, names the bytes it must occupy in the written record, and says what
    // the getter returns after reading it back. A wrong offset shows even when writing and reading
    // agree with each other.
    struct Field {
        const char* name;
        std::function<void(CTrack*)> set;
        // Counted from the start of the written record, including the two size bytes that open it.
        int offset;
        int width; // bytes, little-endian
        // Signed and wider than the field, so negative settings can be listed as they are. For the
        // names it holds the first four characters, lowest byte first.
        int64_t stored;
        Get get;
        std::string value;
    };
    auto number = [](std::function<int64_t(const CTrack*)> get) {
        return [get](const CTrack* t) { return std::to_string(get(t)); };
    };
    auto text = [](std::function<void(const CTrack*, char*, size_t)> get) {
        return [get](const CTrack* t) {
            char buffer[64];
            get(t, buffer, sizeof buffer);
            return std::string(buffer);
        };
    };
    // A voice other than the first, so a wrong voice size shows up in the offsets as well.
    constexpr int V3 = TrackRecord::kVoices + 3 * TrackRecord::kVoiceSize;
    const std::vector<Field> fields = {
        { "label flags", [](CTrack* t) { t->SetStaffFlag(TrackRecord::kShowShortName, true); }, 8, 1, 0x02,
          number([](const CTrack* t) { return t->GetStaffFlags(); }), "2" },
        { "staff kind", [](CTrack* t) { t->SetStaffKind(TrackRecord::kPercussionStaff); }, 10, 1, 1,
          number([](const CTrack* t) { return t->IsPercussion() ? 1 : 0; }), "1" },
        { "name", [](CTrack* t) { t->SetName("Contrabassoon in the pit, left"); }, 12, 4, 0x746E6F43,
          text([](const CTrack* t, char* b, size_t n) { t->GetName(b, n); }), "Contrabassoon in the pit, left" },
        { "short name of 31 characters", [](CTrack* t) { t->SetShortName("Cbsn. 1 and 2 and 3 and 4 and 5 and 6"); },
          268, 4, 0x6E736243, text([](const CTrack* t, char* b, size_t n) { t->GetShortName(b, n); }),
          "Cbsn. 1 and 2 and 3 and 4 and 5" },
        { "transposed clef", [](CTrack* t) { t->SetTransposedClef(7); }, 61, 1, 7,
          number([](const CTrack* t) { return t->GetTransposedClef(); }), "7" },
        { "transposition", [](CTrack* t) { t->SetTransposition(-14); }, 62, 2, -14,
          number([](const CTrack* t) { return t->GetTransposition(); }), "-14" },
        { "range", [](CTrack* t) { t->SetPitchRange(28, 91); }, 64, 2, 28 + 91 * 256,
          number([](const CTrack* t) { return t->GetLowestPitch() + t->GetHighestPitch() * 256; }),
          std::to_string(28 + 91 * 256) },
        { "capo", [](CTrack* t) { t->SetCapo(3); }, 67, 1, 3, number([](const CTrack* t) { return t->GetCapo(); }),
          "3" },
        { "string tuning", [](CTrack* t) { t->SetStringTuning(7, 38); }, 75, 1, 38,
          number([](const CTrack* t) { return t->GetStringTuning(7); }), "38" },
        { "voice program", [](CTrack* t) { t->SetVoiceProgram(3, 41); }, V3 + 8, 2, 41,
          number([](const CTrack* t) { return t->GetVoiceProgram(3); }), "41" },
        { "voice bank", [](CTrack* t) { t->SetVoiceBank(3, 2); }, V3 + 10, 2, 2,
          number([](const CTrack* t) { return t->GetVoiceBank(3); }), "2" },
        { "voice volume", [](CTrack* t) { t->SetVoiceVolume(3, 99); }, V3 + 12, 2, 99,
          number([](const CTrack* t) { return t->GetVoiceVolume(3); }), "99" },
        { "voice pan", [](CTrack* t) { t->SetVoicePan(3, -64); }, V3 + 14, 2, -64,
          number([](const CTrack* t) { return t->GetVoicePan(3); }), "-64" },
        { "voice Key+", [](CTrack* t) { t->SetVoiceTranspose(3, -12); }, V3 + 16, 2, -12,
          number([](const CTrack* t) { return t->GetVoiceTranspose(3); }), "-12" },
        { "line mask", [](CTrack* t) { t->SetLineMask(0x7E0); }, 300, 2, 0x7E0,
          number([](const CTrack* t) { return t->GetLineMask(); }), std::to_string(0x7E0) },
        { "staff size", [](CTrack* t) { t->SetStaffSize(250); }, 302, 1, 250,
          number([](const CTrack* t) { return t->GetStaffSize(); }), "250" },
        { "display flags", [](CTrack* t) { t->SetDisplayFlags(TrackRecord::kFlatBeams); }, 303, 1, 0x40,
          number([](const CTrack* t) { return t->GetDisplayFlags(); }), "64" },
        { "General MIDI program", [](CTrack* t) { t->SetGMProgram(127); }, 304, 1, 127,
          number([](const CTrack* t) { return t->GetGMProgram(); }), "127" },
        { "percussion entry 15", [](CTrack* t) { t->SetDrumEntry(15, -3, 5, 42, 2); }, 306 + 60, 4,
          0xFD + (5 << 8) + (42 << 16) + (2 << 24), number([](const CTrack* t) {
              // The staff position is negative here, so it is masked to its low byte: -3 becomes
              // 0xFD and doesn't spill into the head, pitch and voice above it.
              return (t->GetDrumStaffPos(15) & 0xFF) + (t->GetDrumHead(15) << 8) + (t->GetDrumPitch(15) << 16) +
                     (t->GetDrumVoice(15) << 24);
          }),
          std::to_string(0xFD + (5 << 8) + (42 << 16) + (2 << 24)) },
    };
    for (const Field& f : fields) {
        // New for each row, so a field set by one row can't hide a mistake in the next.
        CTrackArray tracks;
        auto* written = static_cast<CTrack*>(tracks.NewElement(0));
        written->SetDefaults();
        f.set(written);
        CMemFile file;
        written->Write(&file);
        // Has to stop the test on a wrong size, since the loop below indexes the data by offset
        // without a check of its own.
        ASSERT_EQ(file.Data().size(), static_cast<size_t>(TrackRecord::kStoredSize)) << f.name;
        EXPECT_EQ(LoadI16(file.Data().data()), TrackRecord::kStoredSize) << f.name;
        int64_t stored = 0;
        // Goes from the highest byte down: the line mask is stored as E0 07, which gives 7 x 256 +
        // 224 = 0x7E0.
        for (int i = f.width - 1; i >= 0; --i)
            stored = stored * 256 + file.Data()[static_cast<size_t>(f.offset + i)];
        // Only rows that expect a negative value are read as two's complement: -14 is stored as
        // 65522, and 65522 - 65536 = -14. A staff size of 250 in one byte stays 250.
        if (f.stored < 0)
            stored -= int64_t { 1 } << (8 * f.width);
        EXPECT_EQ(stored, f.stored) << f.name << " at " << f.offset;

        // A second track, so the value can only have come through the file and not from the track
        // that was set.
        auto* read = static_cast<CTrack*>(tracks.NewElement(1));
        // Writing left the position at the end of the data; reading has to start at the size
        // bytes.
        file.SeekToBegin();
        read->Read(&file);
        EXPECT_EQ(f.get(read), f.value) << f.name << " read back";
    }
}

TEST_F(TrackTest, NewTracksStartWithTheDefaultsAndSettersKeepTheirRanges)
{
    EXPECT_EQ(track->GetLowestPitch(), 0);
    EXPECT_EQ(track->GetHighestPitch(), 127);
    // The getter answers 127 for an unset range too, so the record itself is checked to hold the
    // default.
    EXPECT_EQ(LoadU8(track->Rec() + TrackRecord::kHighPitch), 127);
    EXPECT_EQ(track->GetLineMask(), 0x7C0);
    EXPECT_EQ(track->GetStaffSize(), 100);
    EXPECT_EQ(track->GetDisplayFlags(),
              TrackRecord::kShowClef | TrackRecord::kShowTimeSignature | TrackRecord::kShowKeySignature);
    EXPECT_EQ(track->GetGMProgram(), -1);
    for (int v = 0; v < 8; ++v) {
        EXPECT_EQ(track->GetVoiceVolume(v), -1) << v;
        EXPECT_EQ(track->GetVoicePan(v), -1) << v;
        EXPECT_EQ(track->GetVoiceProgram(v), -1) << v;
        EXPECT_EQ(track->GetVoiceBank(v), -1) << v;
    }
    // Sizes are kept in 25-250: 10 is raised to 25 and 300 lowered to 250.
    track->SetStaffSize(10);
    EXPECT_EQ(track->GetStaffSize(), 25);
    track->SetStaffSize(300);
    EXPECT_EQ(track->GetStaffSize(), 250);
    // A program past 127 isn't cut to 127 but leaves the track without one, unlike the capo, which
    // is cut to 15.
    track->SetGMProgram(128);
    EXPECT_EQ(track->GetGMProgram(), -1);
    track->SetCapo(20);
    EXPECT_EQ(track->GetCapo(), 15);
    // The entry after the last one, 15: nothing can be read back from it, and indexes outside the
    // map give 0.
    track->SetDrumEntry(16, 1, 1, 1, 1);
    EXPECT_EQ(track->GetDrumPitch(16), 0);
    EXPECT_EQ(track->GetDrumHead(-1), 0);

    // Every voice at once, or one; the texts of the track list's cells.
    track->SetVoiceVolume(-1, 80);
    // As the voice, -1 means all of them; as the value, it means unset. Voice 2 alone loses its
    // volume here, so this has to follow the call for every voice.
    track->SetVoiceVolume(2, -1);
    track->SetVoicePan(-1, -5);
    track->SetVoicePan(6, -1);
    track->SetVoiceTranspose(4, 7);
    track->SetVoiceBank(1, 3);
    char text[16];
    const struct {
        std::function<void(char*, size_t)> get;
        const char* expected;
    } texts[] = {
        { [&](char* b, size_t n) { track->GetVoiceVolumeText(0, b, n); }, "80" },
        { [&](char* b, size_t n) { track->GetVoiceVolumeText(2, b, n); }, "-" },
        { [&](char* b, size_t n) { track->GetVoicePanText(7, b, n); }, "-5" },
        // An unset pan (-1) is sent to no one, and shows so.
        { [&](char* b, size_t n) { track->GetVoicePanText(6, b, n); }, "-" },
        { [&](char* b, size_t n) { track->GetVoicePanText(0, b, n); }, "-5" },
        { [&](char* b, size_t n) { track->GetVoiceTransposeText(4, b, n); }, "7" },
        { [&](char* b, size_t n) { track->GetVoiceTransposeText(3, b, n); }, "0" },
        { [&](char* b, size_t n) { EXPECT_FALSE(track->GetVoiceBankText(1, b, n)); }, "3" },
        { [&](char* b, size_t n) { EXPECT_FALSE(track->GetVoiceBankText(0, b, n)); }, "" },
    };
    // All rows share one buffer, so a getter that wrote nothing would show the text of the row
    // before.
    for (const auto& t : texts) {
        t.get(text, sizeof text);
        EXPECT_STREQ(text, t.expected);
    }
    EXPECT_EQ(track->GetVoiceVolume(8), -1) << "no such voice";

    // Playing undoes the interval only while the track is shown transposed.
    track->SetTransposition(-3);
    // The interval of -3 plays as 0 while the track is shown at concert pitch, and as +3 once it
    // is shown transposed.
    EXPECT_EQ(track->GetPlayTransposition(), 0);
    track->SetStaffFlag(TrackRecord::kShownTransposed, true);
    EXPECT_EQ(track->GetPlayTransposition(), 3);
}

TEST_F(TrackTest, DefaultTuningFollowsTheLineMaskAndPercussionUsesItsMap)
{
    const struct {
        uint16_t mask;
        std::vector<int> tuning;
    } cases[] = {
        { 0x7E0, { 76, 71, 67, 62, 57, 52 } },
        { 0x3C0, { 55, 50, 45, 40 } },
        { 0x7C0, { 60, 60, 60, 60, 60 } },
        { 0xFFFF, { 60, 60, 60, 60, 60, 60, 60, 60 } },
    };
    // The number of lines picks the tuning: six and four lines have their own, five get 60 on each
    // string. The sixteen lines of 0xFFFF are cut to eight strings.
    for (const auto& c : cases) {
        // Back to a normal staff first, because only a change into tablature fills in the tuning;
        // the mask must be in place before that change.
        track->SetStaffKind(TrackRecord::kNormalStaff);
        track->SetLineMask(c.mask);
        track->SetStaffKind(TrackRecord::kTablatureStaff);
        ASSERT_EQ(track->GetStringCount(), static_cast<int>(c.tuning.size())) << std::hex << c.mask;
        int lines[TrackRecord::kMaxStrings];
        // The count must match before lines is read below, as only that many of its elements are
        // filled.
        ASSERT_EQ(track->GetStringLines(lines), static_cast<int>(c.tuning.size()));
        for (size_t s = 0; s < c.tuning.size(); ++s) {
            EXPECT_EQ(track->GetStringTuning(static_cast<int>(s)), c.tuning[s]) << std::hex << c.mask << " " << s;
            EXPECT_EQ(lines[s], track->GetStringLine(static_cast<int>(s))) << std::hex << c.mask << " " << s;
        }
    }
    // Already tablature: a change of kind to the same kind keeps a tuning of the user's.
    track->SetStringTuning(0, 40);
    track->SetStaffKind(TrackRecord::kTablatureStaff);
    // The last mask gave this string 60, so 40 shows that the tuning wasn't filled in again.
    EXPECT_EQ(track->GetStringTuning(0), 40);

    track->SetStaffKind(TrackRecord::kPercussionStaff);
    track->SetDrumEntry(0, -6, 3, 36, 0);
    track->SetDrumEntry(1, 2, 4, 42, 1);
    // Entry 1 ties pitch 42 to position 2 and head 4; entry 0 ties position -6 to pitch 36, where
    // spelling would give 60.
    EXPECT_EQ(track->PitchToStaffPos(42, 0, 0), 2);
    EXPECT_EQ(track->StaffPosToPitch(-6, 0, 0), 36);
    EXPECT_EQ(track->GetHeadForPitch(42, 0), 4);
    EXPECT_EQ(track->FindDrumEntry(42), 1);
    // A pitch without an entry is spelled; a line without one gives the spelled pitch.
    EXPECT_EQ(track->PitchToStaffPos(66, 0, 8), -3);
    EXPECT_EQ(track->StaffPosToPitch(-3, 0, 8), 66);
    EXPECT_EQ(track->GetHeadForPitch(66, 0), 0);
}

TEST_F(TrackTest, OtherStavesSpellPitches)
{
    const BYTE kinds[] = { TrackRecord::kNormalStaff, TrackRecord::kPercussionStaff };
    // A percussion staff whose map has no entry for the pitch must answer just like a normal
    // staff, with head 0.
    for (BYTE kind : kinds) {
        track->SetStaffKind(kind);
        EXPECT_EQ(track->IsPercussion(), kind == TrackRecord::kPercussionStaff);
        EXPECT_EQ(track->StaffPosToPitch(-3, 0, 8), 66) << int(kind); // F sharp in G major
        EXPECT_EQ(track->PitchToStaffPos(66, 0, 8), -3) << int(kind);
        EXPECT_EQ(track->GetHeadForPitch(66, 0), 0) << int(kind);
    }
    EXPECT_EQ(track->GetStringCount(), 0);
    // Put into the record past the setter: a count of 200 must still be cut to the maximum,
    // because callers size their line arrays by it.
    StoreU8(track->Rec() + TrackRecord::kStringCount, 200);
    EXPECT_EQ(track->GetStringCount(), TrackRecord::kMaxStrings);
    EXPECT_EQ(track->GetStringTuning(8), 0);
}

} // namespace
