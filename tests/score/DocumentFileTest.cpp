// The native document file: a fixture score written, read back and written again byte for byte, the chunk order and
// the stored sizes, refused and truncated files, skipped chunks, the version rules, and saving through a temporary
// file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "draw/CArtist.h"
#include "draw/CFontArray.h"
#include "draw/CFontMap.h"
#include "draw/CurrentContext.h"
#include "draw/FontRefs.h"
#include "foundation/AppCursor.h"
#include "foundation/ErrorCode.h"
#include "foundation/ResString.h"
#include "items/CBeatChart.h"
#include "items/CLyricLine.h"
#include "items/LyricTokens.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "platform/file/SafeSave.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/kernel/Kernel.h"
#include "platform/mem/GlobalMemory.h"
#include "platform/win/Input.h"
#include "score/CBar.h"
#include "score/CDevices.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CLyricArray.h"
#include "score/CPage.h"
#include "score/CPageTextArray.h"
#include "score/CPatchTable.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CScoreTask.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"
#include "score/ItemList.h"
#include "score/ObjectIds.h"
#include "score/ViewScale.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;
using fixture::ChunkSpan;

namespace fs = std::filesystem;

// Checks that a saved document reads back and saves again with no byte changed, and that damaged
// or older bytes are refused whole or loaded by fixed rules. SetUp saves a built score to
// m_original and maps its chunks in m_spans; tests copy those bytes, alter them at offsets found
// through Span, LineAt, PageAt and StaffAt, read the copy into a CVesDoc and compare a new save
// through FirstDifference. The offsets fit the unaltered layout, so they go stale once bytes are
// inserted or erased. Responders, font translation and the current context are program-wide and
// must be put back.
class DocumentFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Files are read and written here with their font numbers as stored: a drawing test earlier in the program
        // may have installed the program's font table, which is put back afterwards.
        m_programFontTable = HasFontTranslation();
        // This must follow the HasFontTranslation call above, which would otherwise report the
        // table as absent and leave TearDown with nothing to put back.
        SetFontTranslation(nullptr);
        RegisterStringTable();
        // The messages land in m_messages, so a test can both count them and compare their texts;
        // an empty list means that the user was told nothing.
        SetMessageBoxResponder(RecordMessages(m_messages));
        // Saved after the font translation is switched off, so the font numbers in these bytes are
        // the ones the fixture document holds. The offsets in m_spans belong to this one byte
        // string.
        m_original = fixture::SaveToBytes(*fixture::MakeFixtureDocument());
        m_spans = fixture::WalkDocument(m_original);
    }
    void TearDown() override
    {
        // The responder writes into m_messages, a member of this fixture, so it has to be taken
        // out before the fixture is destroyed. The save-step responders of some tests capture
        // locals of the test body and are dropped here for the same reason.
        SetMessageBoxResponder({});
        SetSaveStepResponder({});
        // A test that stops early at a failed ASSERT may leave an allocation failure armed;
        // clearing it here keeps it out of the next test.
        SetAllocFailure(0, 0);
        // SetUp remembers just whether a translation was installed, not which one, so what comes
        // back is CFontArray::ResolveFont or nothing.
        SetFontTranslation(m_programFontTable ? &CFontArray::ResolveFont : nullptr);
    }

    // Finds the nth chunk with this tag in file order, nested chunks included, counting from 0.
    // The reference points into m_spans and stays good for the whole test. A missing chunk throws,
    // so that a wrong tag in a test shows up as a failure instead of a bad offset.
    const ChunkSpan& Span(const std::string& tag, int nth = 0) const
    {
        for (const ChunkSpan& s : m_spans) {
            // The count goes down on a matching tag alone, because && skips its right side
            // otherwise. For nth = 1 the first match compares 1 with 0 and leaves 0, and the
            // second match is returned.
            if (s.tag == tag && nth-- == 0) {
                return s;
            }
        }
        throw std::runtime_error("no chunk " + tag);
    }

    // The bytes with `extra` zero bytes added at the end of a plain chunk, its length grown to match.
    Bytes WithLongerChunk(const std::string& tag, uint32_t extra) const
    {
        const ChunkSpan& s = Span(tag);
        Bytes b = m_original;
        // The length word at +4 counts the body without the 8-byte head. It has to grow by the
        // same amount as the body, or the reader would look for the next chunk inside the added
        // bytes. Storing it moves nothing, so s.offset + s.size still marks the end of the chunk
        // for the insertion below.
        StoreU32(b.data() + s.offset + 4, LoadU32(b.data() + s.offset + 4) + extra);
        b.insert(b.begin() + static_cast<long>(s.offset + s.size), extra, 0xEE);
        return b;
    }

    // The file as it was written before the paper was kept with the score: without its last chunk, "PAPR".
    Bytes WithoutPaper() const
    {
        // Cutting at the start of the chunk drops the paper and whatever follows it, so this
        // depends on "PAPR" being last;
        // ThePaperIsKeptWithTheScoreAndAFileWithoutItTakesThePrintersPage asserts that it is.
        const ChunkSpan& papr = Span("PAPR");
        return Bytes(m_original.begin(), m_original.begin() + static_cast<long>(papr.offset));
    }

    // Where system l's record starts: each system record is followed by its own staff chunk.
    size_t LineAt(int l) const
    {
        // The first record follows the 12-byte array head directly. Later ones can't be found by
        // multiplying a record size, since a staff chunk lies between two system records: with 78
        // bytes per system and 12 + 2 * 102 = 216 bytes of staves, system 1 starts 294 bytes after
        // system 0.
        if (l == 0) {
            return Span("LINL").offset + 12;
        }
        const ChunkSpan& staves = Span("STAF", l - 1);
        return staves.offset + staves.size;
    }
    // Page records have no nested chunks between them, so they lie 64 bytes apart after the
    // 12-byte array head.
    size_t PageAt(int p) const { return Span("PAGL").offset + 12 + static_cast<size_t>(p) * 64; }
    // The staff records of system l start after their chunk head.
    size_t StaffAt(int l, int s) const { return Span("STAF", l).offset + 12 + static_cast<size_t>(s) * 102; }

    // Lives as long as the fixture object, so the ports are in place before SetUp builds the
    // document and still there while TearDown runs.
    fixture::PortListScope m_ports { fixture::FixturePorts() };
    std::vector<std::string> m_messages;
    Bytes m_original;
    std::vector<ChunkSpan> m_spans;
    bool m_programFontTable { false };
};

// Where two files first differ, named by the chunk of the first file that holds that byte; empty when equal.
std::string FirstDifference(const Bytes& a, const Bytes& b)
{
    // Equal files give an empty string, which is why the tests compare the result with "": a
    // failure then prints the place of the difference rather than two long byte dumps.
    if (a == b) {
        return {};
    }
    size_t at = 0;
    // When one file is the beginning of the other, the loop stops at the shorter length, and the
    // sizes in the message tell that case apart from a changed byte.
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        ++at;
    }
    std::string where =
        "offset " + std::to_string(at) + " (sizes " + std::to_string(a.size()) + ", " + std::to_string(b.size()) + ")";
    // The bytes may be damaged, and WalkDocument may then throw. The exception is swallowed so
    // that the offset already found is still reported, just without a chunk name.
    try {
        for (const ChunkSpan& s : fixture::WalkDocument(a)) {
            // The loop does not stop at the first hit, so a byte inside a nested chunk is named
            // twice, first by the outer chunk and then by the inner one, each with its own
            // distance from the chunk's start. An offset at the very end of the first file lies in
            // no chunk and gets no name.
            if (at >= s.offset && at < s.offset + s.size) {
                where += " in " + s.tag + " +" + std::to_string(at - s.offset);
            }
        }
    } catch (const std::exception&) {
    }
    return where;
}

// Joins the tags in the order of the walk, an outer chunk before the chunks nested in it. The
// separating space is added before each tag but the first, so the result can be compared with a
// plain literal.
std::string TagsOf(const std::vector<ChunkSpan>& spans)
{
    std::string tags;
    for (const ChunkSpan& s : spans) {
        tags += (tags.empty() ? "" : " ") + s.tag;
    }
    return tags;
}

TEST_F(DocumentFile, FixtureSavesReopensAndSavesAgainByteForByteWithChunksInOrder)
{
    // The repeats follow the structure of the fixture: one STAF for each of the 3 systems after
    // LINL, one BDAT for each of the 7 measures after BARL, and one TKBL for each of the 2 tracks.
    // A change in nesting or order shows here before any byte comparison.
    EXPECT_EQ(TagsOf(m_spans), "VEP1 SCOR TRKL PAGL LINL STAF STAF STAF BARL BDAT BDAT BDAT BDAT BDAT BDAT BDAT "
                               "TKBL TKBL PGTX LYRC FNTS VDEV PACH TITL ALOT ENGR FMAP RPNT PAPR");
    size_t total = 0;
    for (const ChunkSpan& s : m_spans) {
        // Nested chunks already lie within the size of the chunk around them, so adding them would
        // count their bytes twice. With the outermost ones alone, the sum equals the file length
        // exactly when no byte lies outside a chunk.
        total += s.depth == 0 ? s.size : 0;
    }
    EXPECT_EQ(total, m_original.size());

    CVesDoc reopened;
    fixture::ReadFromBytes(reopened, m_original);
    // Equality of the two saves covers the stored fields, but a field lost in both directions
    // would go unseen. The single values checked further down close that gap.
    EXPECT_EQ(FirstDifference(fixture::SaveToBytes(reopened), m_original), "");
    EXPECT_TRUE(m_messages.empty());

    // What came back.
    CScore& score = *reopened.GetScore();
    EXPECT_EQ(score.GetTrackCount(), fixture::kFixtureTracks);
    EXPECT_EQ(score.GetPageCount(), fixture::kFixturePages);
    EXPECT_EQ(score.GetLineCount(), fixture::kFixtureLines);
    EXPECT_EQ(score.GetBarCount(), fixture::kFixtureBars);
    char name[40];
    score.GetTrack(1)->GetName(name, sizeof name);
    EXPECT_STREQ(name, "Cello");
    EXPECT_EQ(score.GetTrack(1)->GetVoiceDevice(5), 2);
    EXPECT_EQ(score.GetTrack(1)->GetVoiceChannel(0), 3);
    EXPECT_EQ(score.GetBar(0)->GetTempo(), 108);
    ASSERT_NE(score.GetBar(1)->GetBeatChart(), nullptr);
    EXPECT_EQ(score.GetBar(1)->GetBeatChart()->GetCount(), 3);
    EXPECT_NE(score.GetBar(4)->GetEnding(), nullptr);
    // Checks the links that are rebuilt on loading: measure 6 must point at the very line object
    // held by the score, not merely at an equal one.
    EXPECT_EQ(score.GetBar(6)->GetLine(), score.GetLine(2));
    EXPECT_EQ(score.GetLine(2)->GetStaff(1)->GetTrack(), 1);
    EXPECT_EQ(score.GetPageTextCount(), 2);
    EXPECT_NE(score.GetLyricLine(0), nullptr);
    EXPECT_EQ(score.GetFontArray()->GetCount(), 2);
    EXPECT_EQ(score.GetDeviceTable()->GetCount(), 2);
    EXPECT_EQ(score.GetPatchTable()->GetCount(), 1);
    EXPECT_EQ(reopened.GetTitleBlock(0).GetText(0), "Sonata");
    EXPECT_EQ(reopened.GetTitleBlock(4).GetText(0), "Page #P");
    EXPECT_EQ(reopened.GetEngraving().Get(EngravingRecord::kBarsPerSystem), 5);
    EXPECT_EQ(LoadI16(reopened.GetAllotTable() + 16), 66);
    ASSERT_NE(reopened.GetFontMap(), nullptr);
    EXPECT_EQ(LoadU8(reopened.GetFontMap()->Bytes() + CFontMap::kEntries + CFontMap::kEntrySize * 128), 1);
    EXPECT_EQ(reopened.GetPrinterSetup().Bytes().size(), 156u);
    EXPECT_EQ(reopened.GetZoom(), 150);
}

// Pins the array head: a size word at +4, the record count at +6, the byte length at +8, then the
// records from +12. The size word is 4 more than what a record takes in the file, so a 400-byte
// track record is announced as 404.
TEST_F(DocumentFile, ArraysCarryTheRecordSizesOfTheFourByteWordAndCountOnlyTheirRecords)
{
    struct Case {
        const char* tag;
        int recordSizeWord;
        int count;
        int storedRecord;
    };
    const Case cases[] = {
        { "TRKL", 404, 2, 400 }, { "PAGL", 68, 2, 64 },   { "LINL", 82, 3, 78 },
        { "STAF", 106, 2, 102 }, { "BARL", 112, 7, 108 }, { "TKBL", 24, 7, 20 },
    };
    for (const Case& c : cases) {
        const BYTE* chunk = m_original.data() + Span(c.tag).offset;
        EXPECT_EQ(LoadI16(chunk + 4), c.recordSizeWord) << c.tag;
        EXPECT_EQ(LoadI16(chunk + 6), c.count) << c.tag;
        // The byte length covers the array's own records and leaves out nested chunks. For "BARL"
        // it is 7 * 108 = 756, although seven BDAT chunks stand within the same span; a reader has
        // to add their sizes itself to find the end.
        EXPECT_EQ(LoadI32(chunk + 8), c.count * c.storedRecord) << c.tag;
        EXPECT_EQ(LoadI16(chunk + 12), c.storedRecord) << c.tag << ": first record's size word";
    }
    // The body starts 8 bytes after the chunk, so header + 8 is the word of the writing program's
    // version and header + 10 the lowest reader version needed. That second word is the one raised
    // to 514 by the refused cases.
    const BYTE* header = m_original.data() + Span("VEP1").offset;
    EXPECT_EQ(LoadU32(header + 4), 58u);
    EXPECT_EQ(LoadI16(header + 8), 513);
    EXPECT_EQ(LoadI16(header + 10), 0);
    EXPECT_EQ(LoadI16(header + 8 + 6), 150) << "the zoom at the time of saving";
    EXPECT_EQ(LoadI16(header + 8 + 8), 7) << "the view-options word";
    const BYTE* scor = m_original.data() + Span("SCOR").offset;
    EXPECT_EQ(LoadU32(scor + 4), 54u);
    // The counts in the score header repeat what the arrays say: tracks at body offset 16 and
    // measures at 22. The refused files rely on this double entry, changing one side so that the
    // two disagree.
    EXPECT_EQ(LoadI16(scor + 8 + 16), 2);
    EXPECT_EQ(LoadI16(scor + 8 + 22), 7);
    // Links to objects outside the records are written as nothing; the nested-chunk words say "present".
    const BYTE* firstBar = m_original.data() + Span("BARL").offset + 12;
    // A set word here announces a nested chunk of the measure. The words after it would hold
    // addresses in memory, which differ from run to run, so they must be 0 for two saves of one
    // score to be equal.
    EXPECT_EQ(LoadU32(firstBar + 84), 1u);
    for (int word : { 88, 92, 96, 100, 104 }) {
        EXPECT_EQ(LoadU32(firstBar + word), 0u) << word;
    }
    EXPECT_EQ(LoadU32(m_original.data() + Span("ALOT").offset + 4), 64u);
    EXPECT_EQ(LoadU32(m_original.data() + Span("ENGR").offset + 4), 100u);
    EXPECT_EQ(LoadU32(m_original.data() + Span("FMAP").offset + 4), 2568u);
}

// Reads one damaged copy after another into a fresh document and checks the kind of exception, the
// error code, that the document still saves to the same bytes as before, and that what the broken
// load had built was released.
TEST_F(DocumentFile, RefusedFilesLeaveTheDocumentAsItWasAndLeakNothing)
{
    const ChunkSpan& scor = Span("SCOR");
    const ChunkSpan& trkl = Span("TRKL");
    const ChunkSpan& linl = Span("LINL");
    const ChunkSpan& tkbl = Span("TKBL", 1);
    struct Case {
        const char* name;
        // Edits a private copy of m_original in place. The offsets come from the undamaged file,
        // so a case that shortens the copy does its other edits first or stays in front of the
        // cut.
        std::function<void(Bytes&)> damage;
        int expected; // an error code, or 0 for the end-of-file exception
    };
    // Overwrites the four tag characters without a terminating zero, so the length word behind the
    // tag keeps its value.
    auto putTag = [](Bytes& b, size_t at, const char* tag) { std::memcpy(b.data() + at, tag, 4); };
    // The cases break one rule at a time and keep the rest consistent, so a refusal can be put
    // down to that rule. The first two are too short to give a chunk head and end in the file
    // exception; the others must be recognised as unreadable or as needing a newer reader.
    const std::vector<Case> cases = {
        { "empty file", [](Bytes& b) { b.clear(); }, 0 },
        { "shorter than a chunk head", [](Bytes& b) { b.resize(7); }, 0 },
        { "older container", [&](Bytes& b) { putTag(b, 0, "VEDC"); }, kErrNotReadable },
        { "another first tag", [&](Bytes& b) { putTag(b, 0, "RIFF"); }, kErrNotReadable },
        { "newer reader version", [](Bytes& b) { StoreI16(b.data() + 10, 514); }, kErrNewerVersion },
        { "paper chunk shorter than its six values",
          [&](Bytes& b) {
              const ChunkSpan& papr = Span("PAPR");
              // Length word and file end are both set to 20 bytes, so the chunk is complete in
              // itself. What remains to be refused is that six 4-byte values need 24 bytes, and
              // not a truncated body.
              StoreU32(b.data() + papr.offset + 4, 20);
              b.resize(papr.offset + 8 + 20);
          },
          kErrNotReadable },
        { "paper of no height", [&](Bytes& b) { StoreI32(b.data() + Span("PAPR").offset + 8 + 4, 0); },
          kErrNotReadable },
        { "paper too tall for a page record",
          [&](Bytes& b) { StoreI32(b.data() + Span("PAPR").offset + 8 + 4, 32768 * 20); }, kErrNotReadable },
        { "no score chunk", [&](Bytes& b) { putTag(b, scor.offset, "SCOX"); }, kErrNotReadable },
        { "nothing after the header", [&](Bytes& b) { b.resize(scor.offset); }, kErrNotReadable },
        { "65 tracks", [&](Bytes& b) { StoreI16(b.data() + scor.offset + 8 + 16, 65); }, kErrNotReadable },
        { "negative track count", [&](Bytes& b) { StoreI16(b.data() + scor.offset + 8 + 16, -1); }, kErrNotReadable },
        { "header counts one track more", [&](Bytes& b) { StoreI16(b.data() + scor.offset + 8 + 16, 3); },
          kErrNotReadable },
        { "header counts another page count", [&](Bytes& b) { StoreI16(b.data() + scor.offset + 8 + 18, 3); },
          kErrNotReadable },
        { "track list under another tag", [&](Bytes& b) { putTag(b, trkl.offset, "TRKX"); }, kErrNotReadable },
        { "staves under another tag", [&](Bytes& b) { putTag(b, Span("STAF").offset, "STAX"); }, kErrNotReadable },
        { "measure items under another tag", [&](Bytes& b) { putTag(b, Span("BDAT").offset, "BDAX"); },
          kErrNotReadable },
        { "second track measures one fewer than the measures",
          [&](Bytes& b) {
              // The record count and the byte length go down together, from 7 to 6 records and
              // from 140 to 120 bytes. The array is then consistent in itself and disagrees just
              // with the 7 measures of the score.
              StoreI16(b.data() + tkbl.offset + 6, 6);
              StoreI32(b.data() + tkbl.offset + 8, 6 * 20);
          },
          kErrNotReadable },
        { "a system's staff count unlike the tracks", [&](Bytes& b) { StoreI16(b.data() + linl.offset + 12 + 14, 3); },
          kErrNotReadable },
        { "a system's measures run past the score", [&](Bytes& b) { StoreI16(b.data() + linl.offset + 12 + 12, 9); },
          kErrNotReadable },
        { "an array length unlike its records", [&](Bytes& b) { StoreI32(b.data() + trkl.offset + 8, 604); },
          kErrNotReadable },
        // Systems must take the measures in order, each measure once; pages likewise the systems.
        { "system counts one short of the measures",
          [&](Bytes& b) { StoreI16(b.data() + LineAt(2) + 12, LoadI16(b.data() + LineAt(2) + 12) - 1); },
          kErrNotReadable },
        { "system counts one more than the measures",
          [&](Bytes& b) { StoreI16(b.data() + LineAt(2) + 12, LoadI16(b.data() + LineAt(2) + 12) + 1); },
          kErrNotReadable },
        { "two systems starting at the same measure",
          [&](Bytes& b) { StoreI16(b.data() + LineAt(1) + 10, LoadI16(b.data() + LineAt(0) + 10)); }, kErrNotReadable },
        { "a system's measures moved along by one, counts unchanged",
          [&](Bytes& b) { StoreI16(b.data() + LineAt(2) + 10, LoadI16(b.data() + LineAt(2) + 10) + 1); },
          kErrNotReadable },
        { "a page skipping a system",
          [&](Bytes& b) {
              // The page's first system moves up by one and its count goes down by one, so the
              // page still ends at the same system. A check on the end alone would miss the system
              // left out between the pages.
              StoreI16(b.data() + PageAt(1) + 8, LoadI16(b.data() + PageAt(1) + 8) + 1);
              StoreI16(b.data() + PageAt(1) + 10, LoadI16(b.data() + PageAt(1) + 10) - 1);
          },
          kErrNotReadable },
        { "a page repeating the last system of the page before",
          [&](Bytes& b) {
              // The reverse of the case above: the page starts one system earlier and holds one
              // more, so its end is unchanged again while one system belongs to two pages.
              StoreI16(b.data() + PageAt(1) + 8, LoadI16(b.data() + PageAt(1) + 8) - 1);
              StoreI16(b.data() + PageAt(1) + 10, LoadI16(b.data() + PageAt(1) + 10) + 1);
          },
          kErrNotReadable },
        { "page system counts one short of the systems",
          [&](Bytes& b) { StoreI16(b.data() + PageAt(1) + 10, LoadI16(b.data() + PageAt(1) + 10) - 1); },
          kErrNotReadable },
        { "a system naming another page than the one holding it",
          [&](Bytes& b) { StoreI16(b.data() + LineAt(0) + 8, 1); }, kErrNotReadable },
        // Stored rectangles beyond what a page can hold.
        { "a page rectangle wider than a page can be",
          [&](Bytes& b) { StoreI32(b.data() + PageAt(0) + 12 + 8, 40000); }, kErrNotReadable },
        { "a printable area turned round",
          [&](Bytes& b) {
              // A rectangle is stored as left, top, right, bottom in 4-byte values, so +8 is the
              // right edge. Left 500 with right 100 gives a width of -400, though both values
              // alone would be within a page.
              StoreI32(b.data() + PageAt(1) + 28, 500);
              StoreI32(b.data() + PageAt(1) + 28 + 8, 100);
          },
          kErrNotReadable },
        { "a page rectangle starting left of the page", [&](Bytes& b) { StoreI32(b.data() + PageAt(0) + 12, -1); },
          kErrNotReadable },
        { "a system rectangle at the far end of the coordinates",
          [&](Bytes& b) { StoreI32(b.data() + LineAt(1) + 36, INT32_MIN); }, kErrNotReadable },
        { "a staff rectangle far below the page",
          [&](Bytes& b) { StoreI32(b.data() + StaffAt(0, 1) + 24 + 12, 0x7FFFFFF0); }, kErrNotReadable },
        { "a title text longer than its slot", [&](Bytes& b) { StoreI16(b.data() + Span("TITL").offset + 8 + 8, 300); },
          kErrNotReadable },
        { "title blocks running past their chunk", [&](Bytes& b) { StoreU32(b.data() + Span("TITL").offset + 4, 40); },
          kErrNotReadable },
    };

    for (const Case& c : cases) {
        CVesDoc target;
        // Gives the target a content that differs from a new document, so that a refused load
        // which reset the document would show as clearly as one which replaced it.
        target.GetTitleBlock(1).SetText(0, "kept");
        const Bytes before = fixture::SaveToBytes(target);
        // These counts are taken after the target is built and saved, so whatever it holds itself
        // is part of the baseline and a difference later comes from the refused load.
        const int scores = CObjectIds<CScore>::CountInUse();
        const int staves = CObjectIds<CStaffArray>::CountInUse();
        const int items = CObjectIds<CItemArray>::CountInUse();
        const int blocks = GlobalBlockCount();
        Bytes damaged = m_original;
        c.damage(damaged);
        // The code is program-wide and keeps its last value. Without this reset, the code left by
        // the case before could satisfy the check below though the present case set none.
        SetErrorCode(kErrNone);
        if (c.expected == 0) {
            EXPECT_THROW(fixture::ReadFromBytes(target, damaged), CFileException) << c.name;
        } else {
            EXPECT_THROW(fixture::ReadFromBytes(target, damaged), CUserException) << c.name;
            EXPECT_EQ(GetErrorCode(), c.expected) << c.name;
        }
        // Saving again is the test for an untouched document: a load that had put in even one
        // track or title before it was refused would change these bytes.
        EXPECT_EQ(FirstDifference(fixture::SaveToBytes(target), before), "") << c.name;
        // The load builds its score before it finds the damage, at a point that differs from case
        // to case, so the objects and memory blocks made so far have to be given back from every
        // depth of the file.
        EXPECT_EQ(CObjectIds<CScore>::CountInUse(), scores) << c.name;
        EXPECT_EQ(CObjectIds<CStaffArray>::CountInUse(), staves) << c.name;
        EXPECT_EQ(CObjectIds<CItemArray>::CountInUse(), items) << c.name;
        EXPECT_EQ(GlobalBlockCount(), blocks) << c.name;
    }
    // ReadFromBytes reports by exception alone. Telling the user is left to OnOpenDocument, which
    // RefusedOpensTellTheUserWhy covers.
    EXPECT_TRUE(m_messages.empty());
}

// The counterpart of the refused rectangles: the largest values that are accepted must also
// survive the arithmetic of the layout, where the difference of two edges can reach 32767 -
// (-32767) = 65534, more than 16 bits hold.
TEST_F(DocumentFile, RectanglesAtTheBoundsOfAPageLoadAndLayOutWithoutOverflow)
{
    Bytes b = m_original;
    auto storeRect = [&b](size_t at, int32_t l, int32_t t, int32_t r, int32_t bottom) {
        StoreI32(b.data() + at, l);
        StoreI32(b.data() + at + 4, t);
        StoreI32(b.data() + at + 8, r);
        StoreI32(b.data() + at + 12, bottom);
    };
    for (int p = 0; p < fixture::kFixturePages; ++p) {
        // Page rectangles start at 0, since one starting at -1 is refused, whereas the system
        // rectangles below may reach to -32767.
        storeRect(PageAt(p) + 12, 0, 0, 32767, 32767);
        storeRect(PageAt(p) + 28, 0, 0, 32767, 32767);
    }
    for (int l = 0; l < fixture::kFixtureLines; ++l) {
        storeRect(LineAt(l) + 36, -32767, -32767, 32767, 32767);
        for (int s = 0; s < fixture::kFixtureTracks; ++s) {
            // The staff rectangles are turned round, left and top being the larger values. Such a
            // rectangle loads, unlike a turned printable area of a page, and gives a width and
            // height of -65534.
            storeRect(StaffAt(l, s) + 24, 32767, 32767, -32767, -32767);
        }
    }
    CVesDoc doc;
    ASSERT_NO_THROW(fixture::ReadFromBytes(doc, b));
    // The context is built from nothing so that the layout works on this document and not on one
    // left by an earlier test.
    Current() = CurrentContext {};
    Current().doc = &doc;
    Current().score = doc.GetScore();
    for (int p = 0; p < doc.GetScore()->GetPageCount(); ++p) {
        doc.GetScore()->GetPage(p)->CalcStaffGaps(false);
    }
    doc.LayoutAllPages(FALSE);
    // The document is a local, and the context is shared by the whole program; emptying it here
    // leaves no pointer into the document after the test.
    Current() = CurrentContext {};
}

// Cuts the file at the start, in the middle and one byte before the end of the chunks, nested ones
// included. Before "TITL" a cut means a score that is not whole, so the file is refused; from
// "TITL" on, what has been read completely is enough.
TEST_F(DocumentFile, TruncatedInsideTheScoreIsRefusedAndAfterItLoadsWhatIsThere)
{
    const size_t titleStart = Span("TITL").offset;
    std::vector<size_t> cuts;
    for (const ChunkSpan& s : m_spans) {
        cuts.push_back(s.offset);
        cuts.push_back(s.offset + s.size / 2);
        cuts.push_back(s.offset + s.size - 1);
    }
    for (size_t cut : cuts) {
        // A cut at 0 gives an empty file, which ends in CFileException instead of the
        // CUserException expected below and has its own case among the refused files.
        if (cut == 0) {
            continue;
        }
        const Bytes truncated(m_original.begin(), m_original.begin() + static_cast<long>(cut));
        CVesDoc doc;
        SetErrorCode(kErrNone);
        const ChunkSpan* in = nullptr;
        for (const ChunkSpan& s : m_spans) {
            // Looks for the outermost chunk around the cut, because the rule for loading is about
            // the chunks of the file's top level. These cover the file without a gap and the cuts
            // lie before its end, so one is found.
            if (s.depth == 0 && cut >= s.offset && cut < s.offset + s.size) {
                in = &s;
            }
        }
        // Past the score, a cut at a chunk's start or inside its head ends the chunk loop; a cut inside a body
        // is a damaged chunk, except in the printer settings, which are passed over when they claim more than
        // the file holds.
        const bool loads = cut >= titleStart && (cut - in->offset < 8 || in->tag == "RPNT");
        if (loads) {
            EXPECT_NO_THROW(fixture::ReadFromBytes(doc, truncated)) << "cut at " << cut << " in " << in->tag;
            EXPECT_EQ(doc.GetScore()->GetBarCount(), fixture::kFixtureBars) << cut;
        } else {
            EXPECT_THROW(fixture::ReadFromBytes(doc, truncated), CUserException)
                << "cut at " << cut << " in " << in->tag;
            EXPECT_EQ(GetErrorCode(), kErrNotReadable) << cut;
            // The document was new, so a refused load must leave it with no measures rather than
            // with the part that could be read.
            EXPECT_EQ(doc.GetScore()->GetBarCount(), 0) << cut;
        }
    }
}

TEST_F(DocumentFile, AFileEndingAfterTheScoreTakesTheDocumentDefaults)
{
    // Ends the file exactly where the titles would begin: the score is complete, and none of the
    // chunks that describe the document around it is there.
    const Bytes scoreOnly(m_original.begin(), m_original.begin() + static_cast<long>(Span("TITL").offset));
    CVesDoc doc;
    fixture::ReadFromBytes(doc, scoreOnly);
    const CVesDoc fresh;
    // The saved document had "Sonata" here, so the default text shows that the block was not
    // filled from anywhere else.
    EXPECT_EQ(doc.GetTitleBlock(0).GetText(0), "Title");
    EXPECT_EQ(std::memcmp(doc.GetEngraving().Bytes(), fresh.GetEngraving().Bytes(), EngravingRecord::kSize), 0);
    EXPECT_EQ(std::memcmp(doc.GetAllotTable(), fresh.GetAllotTable(), kAllotTableSize), 0);
    EXPECT_EQ(doc.GetFontMap(), nullptr);
    EXPECT_TRUE(doc.GetPrinterSetup().Bytes().empty());
}

// Shows that the length in the head decides where the next chunk begins, whatever the reader knows
// of the body. This lets a file with extra chunks or longer records still open.
TEST_F(DocumentFile, UnknownLongerAndOversizedChunksAreSkippedByTheirLength)
{
    auto withUnknown = [this](size_t at) {
        Bytes b = m_original;
        // Thirteen bytes: tag, a length of 5 and five bytes of body. The odd length shows that no
        // padding is expected after a chunk; a reader rounding up to an even address would miss
        // the next tag.
        const Bytes chunk = { 'Z', 'Z', 'Z', 'Z', 5, 0, 0, 0, 1, 2, 3, 4, 5 };
        b.insert(b.begin() + static_cast<long>(at), chunk.begin(), chunk.end());
        return b;
    };
    struct Case {
        const char* name;
        Bytes file;
    };
    // The additions are passed over and not carried along, so a save of the loaded document is
    // equal to the original file and not to the longer one that was read.
    const std::vector<Case> sameAfterSaving = {
        { "unknown chunk after the score", withUnknown(Span("TITL").offset) },
        { "unknown chunk between ENGR and FMAP", withUnknown(Span("FMAP").offset) },
        { "unknown chunk at the end", withUnknown(m_original.size()) },
        { "header of 62 bytes", WithLongerChunk("VEP1", 4) },
        { "score header of 60 bytes", WithLongerChunk("SCOR", 6) },
        { "ENGR of 120 bytes", WithLongerChunk("ENGR", 20) },
        { "ALOT of 80 bytes", WithLongerChunk("ALOT", 16) },
        { "FMAP longer than a map", WithLongerChunk("FMAP", 32) },
        { "TITL with bytes after its blocks", WithLongerChunk("TITL", 9) },
    };
    for (const Case& c : sameAfterSaving) {
        CVesDoc doc;
        ASSERT_NO_THROW(fixture::ReadFromBytes(doc, c.file)) << c.name;
        EXPECT_EQ(FirstDifference(fixture::SaveToBytes(doc), m_original), "") << c.name;
    }

    // Printer settings larger than any the program keeps are skipped, and the chunks behind them still read.
    Bytes b = m_original;
    const ChunkSpan& rpnt = Span("RPNT");
    // Everything from the printer settings on is dropped, the paper included, and the file is
    // ended by hand with an oversized "RPNT" and a short "ENGR".
    b.resize(rpnt.offset);
    const Bytes big(CPrinterSetup::kMaxSize + 1, 0x11);
    BYTE head[8];
    std::memcpy(head, "RPNT", 4);
    StoreU32(head + 4, static_cast<uint32_t>(big.size()));
    b.insert(b.end(), head, head + 8);
    b.insert(b.end(), big.begin(), big.end());
    // A second "ENGR" of a single word. The first one, earlier in the file, said 5 bars per
    // system; reading 9 proves that the reader passed the large body to the exact byte, that the
    // later chunk wins, and that a short body is enough to set the values it has.
    b.insert(b.end(), { 'E', 'N', 'G', 'R', 2, 0, 0, 0, 9, 0 });
    CVesDoc doc;
    fixture::ReadFromBytes(doc, b);
    EXPECT_TRUE(doc.GetPrinterSetup().Bytes().empty());
    EXPECT_EQ(doc.GetEngraving().Get(EngravingRecord::kBarsPerSystem), 9);
}

// The file without its printer chunk, and with another printer chunk in its place.
Bytes WithPrinterChunk(const Bytes& original, const ChunkSpan& rpnt, const Bytes& settings)
{
    Bytes b(original.begin(), original.begin() + static_cast<long>(rpnt.offset));
    // Empty settings mean no chunk at all, not a chunk of length 0, which makes this helper serve
    // for removing the printer settings as well.
    if (!settings.empty()) {
        BYTE head[8];
        std::memcpy(head, "RPNT", 4);
        StoreU32(head + 4, static_cast<uint32_t>(settings.size()));
        b.insert(b.end(), head, head + 8);
        b.insert(b.end(), settings.begin(), settings.end());
    }
    // Goes on behind the old chunk. The span has to belong to this file or to one with the same
    // bytes up to the chunk's end; the callers that pass WithoutPaper() meet this, as the paper
    // comes after the printer settings.
    b.insert(b.end(), original.begin() + static_cast<long>(rpnt.offset + rpnt.size), original.end());
    return b;
}

TEST_F(DocumentFile, PrinterSettingsAreWrittenOnlyWhenHeldAndShortOnesAreNotKept)
{
    const ChunkSpan& rpnt = Span("RPNT");
    const Bytes withoutPrinter = WithPrinterChunk(m_original, rpnt, {});

    // No settings: no chunk at all.
    auto doc = fixture::MakeFixtureDocument();
    // Clears the settings in the document itself, so the comparison shows that the writer leaves
    // the chunk out by its own decision and produces the same file as cutting it out.
    doc->GetPrinterSetup().SetBytes({});
    EXPECT_EQ(FirstDifference(fixture::SaveToBytes(*doc), withoutPrinter), "");

    // Settings of the program's printer are applied and come back byte for byte, as do a foreign printer's.
    Bytes own(DeviceModeRecord::kMinSize + 20);
    for (size_t i = 0; i < own.size(); ++i) {
        // Gives neighbouring bytes different values, so that a shifted, dropped or repeated byte
        // can't go unnoticed in the comparison.
        own[i] = static_cast<BYTE>(i * 11 + 5);
    }
    // The pattern is wiped from the name field before the name goes in, so that zeros and not
    // pattern bytes follow it. With leftovers behind it, the name would not match that of the
    // program's printer.
    std::memset(own.data(), 0, DeviceModeRecord::kDeviceNameSize);
    std::memcpy(own.data(), CPrinterSetup::kPdfPrinterName, std::strlen(CPrinterSetup::kPdfPrinterName));
    // Its size fields say what it holds: the settings record and the driver's 20 bytes.
    StoreU16(own.data() + 36, DeviceModeRecord::kMinSize);
    StoreU16(own.data() + 38, 20);
    const Bytes withOwn = WithPrinterChunk(m_original, rpnt, own);
    CVesDoc applied;
    fixture::ReadFromBytes(applied, withOwn);
    EXPECT_EQ(applied.GetPrinterSetup().Bytes(), own);
    EXPECT_EQ(FirstDifference(fixture::SaveToBytes(applied), withOwn), "");

    // Settings too short to be a settings record, or a trailing chunk cut short: the file loads, nothing of
    // them is kept, and the save has no such chunk.
    struct Case {
        const char* name;
        Bytes file;
    };
    Bytes truncatedUnknown = m_original;
    // The length promises 50 bytes and 10 follow. Unlike a cut inside a known chunk such as
    // "ENGR", a short body under an unknown tag does not make the file unreadable.
    const Bytes unknown = { 'Z', 'Z', 'Z', 'Z', 50, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    truncatedUnknown.insert(truncatedUnknown.end(), unknown.begin(), unknown.end());
    const std::vector<Case> cases = {
        { "printer settings of 100 bytes", WithPrinterChunk(m_original, rpnt, Bytes(100, 0x41)) },
        { "printer settings one byte short of a record",
          WithPrinterChunk(m_original, rpnt, Bytes(DeviceModeRecord::kMinSize - 1, 0x42)) },
    };
    for (const Case& c : cases) {
        CVesDoc loaded;
        ASSERT_NO_THROW(fixture::ReadFromBytes(loaded, c.file)) << c.name;
        EXPECT_TRUE(loaded.GetPrinterSetup().Bytes().empty()) << c.name;
        EXPECT_EQ(FirstDifference(fixture::SaveToBytes(loaded), withoutPrinter), "") << c.name;
    }
    CVesDoc loaded;
    ASSERT_NO_THROW(fixture::ReadFromBytes(loaded, truncatedUnknown));
    EXPECT_EQ(loaded.GetScore()->GetBarCount(), fixture::kFixtureBars);
    EXPECT_EQ(FirstDifference(fixture::SaveToBytes(loaded), m_original), "") << "the chunks before it stand";
}

// Opens a file without stored paper, saves it and opens the save. The first open derives the paper
// from the page scale, the second must take it as it stands.
TEST_F(DocumentFile, SkippedPrinterSettingsGiveTheSamePageGeometryOnEveryOpen)
{
    // A page scale of 50 % with settings that are skipped: the paper follows the page scale on the first open
    // and again on the second.
    // A file written before the paper was kept with the score: its paper comes from the page scale.
    Bytes b = WithPrinterChunk(WithoutPaper(), Span("RPNT"), Bytes(100, 0x41));
    // The chunk head takes 8 bytes and the page scale is the word at offset 10 of the body. The
    // file begins with the header chunk, so no span is needed.
    StoreI16(b.data() + 8 + 10, 50);
    struct Geometry {
        int32_t width, height, margin;
        RECT page;
    };
    auto open = [](const Bytes& file) {
        CVesDoc doc;
        fixture::ReadFromBytes(doc, file);
        Geometry g {
            doc.GetPaper().GetWidthTwips(), doc.GetPaper().GetHeightTwips(), doc.GetPaper().GetMargins().left, {}
        };
        doc.GetScore()->GetPage(1)->GetPageRect(g.page);
        return std::make_pair(g, fixture::SaveToBytes(doc));
    };
    const auto [first, saved] = open(b);
    const auto [second, savedAgain] = open(saved);
    // The Letter width of 612 points is 12240 twips, and a scale of 50 % doubles it: 12240 * 100 /
    // 50 = 24480. The 720-twip margins become 1440 in the same way. Were the scale applied once
    // more on the second open, the width would be 48960.
    EXPECT_EQ(first.width, 24480);
    EXPECT_EQ(first.margin, 1440);
    EXPECT_EQ(second.width, first.width);
    EXPECT_EQ(second.height, first.height);
    EXPECT_EQ(second.margin, first.margin);
    EXPECT_EQ(CRect(second.page), CRect(first.page));
    EXPECT_EQ(FirstDifference(savedAgain, saved), "");

    // Settings that are applied give the page themselves: the page scale does not scale the paper again.
    Bytes own(DeviceModeRecord::kMinSize, 0);
    // The name is what makes these settings count as those of the program's printer; the rest of
    // the record stays 0.
    std::memcpy(own.data(), CPrinterSetup::kPdfPrinterName, std::strlen(CPrinterSetup::kPdfPrinterName));
    Bytes applied = WithPrinterChunk(WithoutPaper(), Span("RPNT"), own);
    StoreI16(applied.data() + 8 + 10, 50);
    CVesDoc doc;
    fixture::ReadFromBytes(doc, applied);
    EXPECT_EQ(doc.GetPaper().GetWidthTwips(), CVesDoc().GetPaper().GetWidthTwips());
}

// Carries out random edits on the structure and checks that the saved file still meets all the
// rules the reader enforces, above all that systems and pages take their measures and systems in
// order without gap or overlap.
TEST_F(DocumentFile, FilesSavedAfterStructuralEditsOpenAgainAndSaveTheSame)
{
    // Fixed seeds make a failure repeatable, and the seed and step in the message tell where to
    // look.
    for (const unsigned seed : { 3u, 17u, 2024u }) {
        auto doc = fixture::MakeFixtureDocument();
        CScore& score = *doc->GetScore();
        std::mt19937 random(seed);
        for (int step = 0; step < 40; ++step) {
            const int op = static_cast<int>(random() % 4);
            if (op == 0) {
                // The position may be one past the last measure, hence the + 1: with 7 measures
                // the values run from 0 to 7, and 7 appends.
                score.AddBar(static_cast<int>(random() % static_cast<unsigned>(score.GetBarCount() + 1)));
            } else if (op == 1) {
                score.DeleteBar(static_cast<int>(random() % static_cast<unsigned>(score.GetBarCount())));
            } else if (op == 2) {
                // Page positions start at 1 here, so with 2 pages the values are 1 and 2, and
                // nothing is inserted in front of the first page.
                score.InsertPage(1 + static_cast<int>(random() % static_cast<unsigned>(score.GetPageCount())),
                                 (random() & 1) != 0);
            } else {
                score.RemoveSystem(static_cast<int>(random() % static_cast<unsigned>(score.GetLineCount())));
            }
            // Saves after steps 7, 15, 23, 31 and 39. Edits pile up between the checks, so each
            // saved state is the result of eight more of them.
            if (step % 8 != 7) {
                continue;
            }
            const Bytes saved = fixture::SaveToBytes(*doc);
            CVesDoc reopened;
            ASSERT_NO_THROW(fixture::ReadFromBytes(reopened, saved)) << "seed " << seed << " step " << step;
            EXPECT_EQ(FirstDifference(fixture::SaveToBytes(reopened), saved), "")
                << "seed " << seed << " step " << step;
        }
    }
}

// A document that is read into again must let go of what refers to its former score. Undo steps or
// a running task kept across the read would act on tracks and measures that have been replaced.
TEST_F(DocumentFile, ReadingIntoAUsedDocumentLeavesNoTaskOrHistoryOfTheOldScore)
{
    auto doc = fixture::MakeFixtureDocument();
    Current() = CurrentContext {};
    Current().doc = doc.get();
    Current().score = doc->GetScore();
    auto done = std::make_unique<CScoreTask>();
    done->Init(doc.get(), 4100);
    ASSERT_TRUE(done->BackupRegion(0, 0, 1, 3));
    // It stands for an edit done: recorded though it changed nothing.
    done->KeepStepWithoutChange();
    // The document takes ownership of the finished step, whereas the running task below stays a
    // local of this test and is known to the document by its address alone.
    doc->AddUndoTask(std::move(done));
    CScoreTask running;
    running.Init(doc.get(), 4100);
    doc->SetCurrentTask(&running);
    // Without these two checks the expectations after the read would also hold if the setup had
    // recorded nothing.
    ASSERT_TRUE(doc->GetHistory().CanUndo());
    ASSERT_TRUE(doc->IsModified());

    fixture::ReadFromBytes(*doc, m_original);
    EXPECT_FALSE(doc->GetHistory().CanUndo());
    EXPECT_FALSE(doc->GetHistory().CanRedo());
    EXPECT_EQ(doc->GetCurrentTask(), nullptr);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(FirstDifference(fixture::SaveToBytes(*doc), m_original), "");
    Current() = CurrentContext {};
}

// Arms the delayed busy cursor before a read, a refused read and a write, and then asks whether it
// can still appear. The refused read matters most, since it leaves by an exception.
TEST_F(DocumentFile, TheBusyCursorIsDisarmedAfterEveryReadAndWrite)
{
    // Time moves just when the test advances it, so no real waiting is needed and a slow machine
    // can't trigger the cursor by itself.
    UseVirtualClock(0);
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    // Sets a known cursor, lets 1000 ms pass and gives the busy cursor its chance to appear. If it
    // is still armed, the cursor is no longer the arrow afterwards. This works on the shared
    // cursor, so it has to be called after the operation to be judged.
    auto disarmed = [&]() {
        SetCursor(arrow);
        AdvanceVirtualClock(1000);
        UpdateBusyCursor();
        return GetCursor() == arrow;
    };
    BeginBusyCursor(TRUE);
    CVesDoc doc;
    fixture::ReadFromBytes(doc, m_original);
    EXPECT_TRUE(disarmed()) << "after a read";
    // Armed anew for each part: after the first check it is off, and the refused read would pass
    // without having done anything.
    BeginBusyCursor(TRUE);
    Bytes refused = m_original;
    std::memcpy(refused.data() + Span("SCOR").offset, "SCOX", 4);
    EXPECT_THROW(fixture::ReadFromBytes(doc, refused), CUserException);
    EXPECT_TRUE(disarmed()) << "after a refused read";
    BeginBusyCursor(TRUE);
    fixture::SaveToBytes(doc);
    EXPECT_TRUE(disarmed()) << "after a write";
    // Cursor and clock are program-wide and TearDown does not touch them, so they are put back
    // here.
    SetCursor(nullptr);
    UseRealClock();
}

// The file with its tracks in the records of the older, 300-byte size: the short name of up to 15 characters
// where that record kept it, nothing from byte 268 on.
Bytes WithOlderTrackRecords(const Bytes& file, const ChunkSpan& trkl)
{
    constexpr size_t kNew = TrackRecord::kStoredSize;
    constexpr size_t kOld = TrackRecord::kOldStoredSize;
    const int count = LoadI16(file.data() + trkl.offset + 6);
    // Starts from the 12 bytes of the array head, so tag and count stay as they are, and then
    // corrects the two sizes in it.
    Bytes chunk(file.begin() + static_cast<long>(trkl.offset), file.begin() + static_cast<long>(trkl.offset + 12));
    // The same offset of 4 as in the current format: 300 bytes in the file are announced as 304,
    // and for two tracks the length becomes 2 * 300 = 600.
    StoreI16(chunk.data() + 4, static_cast<int16_t>(kOld + 4));
    StoreI32(chunk.data() + 8, static_cast<int32_t>(count * kOld));
    for (int t = 0; t < count; ++t) {
        const BYTE* record = file.data() + trkl.offset + 12 + static_cast<size_t>(t) * kNew;
        // Keeps the first part of the record, which both formats share, and corrects the size word
        // that stands at its start.
        Bytes old(record, record + kOld);
        StoreI16(old.data(), static_cast<int16_t>(kOld));
        std::memset(old.data() + TrackRecord::kOldShortName, 0, TrackRecord::kOldShortNameSize);
        // The name is taken from the untouched source record, because its place in the copy is
        // cleared below. The field was zeroed before and the copy stops after 15 characters, so a
        // longer name is cut.
        std::memcpy(old.data() + TrackRecord::kOldShortName, record + TrackRecord::kShortName,
                    strnlen(reinterpret_cast<const char*>(record + TrackRecord::kShortName), 15));
        std::memset(old.data() + TrackRecord::kShortName, 0, kOld - TrackRecord::kShortName);
        chunk.insert(chunk.end(), old.begin(), old.end());
    }
    // Puts the file together from the part before the tracks, the rewritten chunk and everything
    // behind it. Offsets found in the source file are good in the result up to the start of this
    // chunk, but not after it.
    Bytes b(file.begin(), file.begin() + static_cast<long>(trkl.offset));
    b.insert(b.end(), chunk.begin(), chunk.end());
    b.insert(b.end(), file.begin() + static_cast<long>(trkl.offset + trkl.size), file.end());
    return b;
}

// Opens track records of the older size and checks that the fields they lack get defaults, that
// the short name is found in its old place, and that a new save can't be told from one of the
// current size.
TEST_F(DocumentFile, TracksOfTheOlderRecordSizeOpenWithTheNewerFieldsAtTheirDefaultsAndSaveInTheNewSize)
{
    auto doc = fixture::MakeFixtureDocument();
    doc->GetScore()->GetTrack(1)->SetShortName("Vc.");
    const Bytes current = fixture::SaveToBytes(*doc);
    const std::vector<ChunkSpan> spans = fixture::WalkDocument(current);
    const ChunkSpan* trkl = nullptr;
    // The spans of the fixture describe m_original, which lacks the short name set above, so the
    // chunk is looked up again in the file that is really used.
    for (const ChunkSpan& span : spans) {
        trkl = span.tag == "TRKL" ? &span : trkl;
    }
    ASSERT_NE(trkl, nullptr);
    Bytes older = WithOlderTrackRecords(current, *trkl);
    // The older record's last bytes were its own; whatever they held is not taken for the newer fields.
    StoreU32(older.data() + trkl->offset + 12 + TrackRecord::kShortName, 0xA5A5A5A5u);
    // And a range left at 0 and 0 meant the whole range.
    StoreU16(older.data() + trkl->offset + 12 + TrackRecord::kLowPitch, 0);

    CVesDoc opened;
    ASSERT_NO_THROW(fixture::ReadFromBytes(opened, older));
    for (int t = 0; t < fixture::kFixtureTracks; ++t) {
        const CTrack* track = opened.GetScore()->GetTrack(t);
        // Track 0 carries a bit pattern where the newer fields begin and track 1 carries zeros
        // there. Both must give the same defaults, so the record's size and not its content
        // decides whether those fields are read.
        EXPECT_EQ(track->GetLineMask(), 0x7C0) << t;
        EXPECT_EQ(track->GetStaffSize(), 100) << t;
        EXPECT_EQ(track->GetDisplayFlags(), TrackRecord::kDefaultDisplayFlags) << t;
        EXPECT_EQ(track->GetGMProgram(), -1) << t;
        // For track 0 the stored lower limit was set to 0, and a range of 0 to 0 would allow a
        // single pitch. It is taken as unset and opens as 0 to 127.
        EXPECT_EQ(track->GetLowestPitch(), 0) << t;
        EXPECT_EQ(track->GetHighestPitch(), 127) << t;
        for (int e = 0; e < TrackRecord::kDrumEntries; ++e) {
            EXPECT_EQ(track->GetDrumPitch(e), 0) << t << " entry " << e;
        }
    }
    char name[40];
    opened.GetScore()->GetTrack(1)->GetShortName(name, sizeof name);
    EXPECT_STREQ(name, "Vc.");
    opened.GetScore()->GetTrack(0)->GetShortName(name, sizeof name);
    // Track 0 had no short name, and the pattern written into its record must not turn up as one.
    EXPECT_STREQ(name, "");
    opened.GetScore()->GetTrack(1)->GetName(name, sizeof name);
    EXPECT_STREQ(name, "Cello");
    EXPECT_EQ(opened.GetScore()->GetTrack(1)->GetVoiceChannel(0), 3);
    // Saved in the new size, the same bytes as the document saved before.
    EXPECT_EQ(FirstDifference(fixture::SaveToBytes(opened), current), "");
}

// Separates the two version words: the one of the reader needed decides whether a file opens, and
// the one of the writer does not.
TEST_F(DocumentFile, ReaderVersionUpTo513LoadsAndTheWriterWordsBecomeThisProgramsOnes)
{
    for (int16_t version : { int16_t { 0 }, int16_t { 512 }, int16_t { 513 } }) {
        Bytes b = m_original;
        // A writer version far above 513 must not matter as long as the reader version is low
        // enough. With 514 in the word after it, the file would be refused, as the refused cases
        // show.
        StoreI16(b.data() + 8, 700);
        StoreI16(b.data() + 10, version);
        CVesDoc doc;
        ASSERT_NO_THROW(fixture::ReadFromBytes(doc, b)) << version;
        // Loading replaces both words, so the next save states the program that really wrote it
        // and does not pass on the 700 of the file.
        EXPECT_EQ(LoadI16(doc.GetHeader()), 513) << version;
        EXPECT_EQ(LoadI16(doc.GetHeader() + 2), 0) << version;
    }
}

// The zoom goes into the header while the document keeps it, both after a complete save and after
// one broken off by an exception.
TEST_F(DocumentFile, SavingKeepsTheZoomOnEveryPathAndRecordsTheZoomOfTheMoment)
{
    auto doc = fixture::MakeFixtureDocument();
    // The fixture's zoom is 150, so a 100 in the file can come from this call alone.
    doc->SetZoom(100);
    Bytes b = fixture::SaveToBytes(*doc);
    EXPECT_EQ(LoadI16(b.data() + 8 + 6), 100) << "not the zoom an earlier file was saved at";

    doc->SetZoom(200);
    // Memory runs out part way through the score.
    SetAllocFailure(0, 1000);
    CMemFile file;
    // Any exception will do, since what counts is the state left behind. The failure is switched
    // off right after, before the checks need memory of their own.
    EXPECT_ANY_THROW(doc->WriteNative(file));
    SetAllocFailure(0, 0);
    EXPECT_EQ(doc->GetZoom(), 200);
}

// With a translation installed, the writer rebuilds the font table from the numbers it comes
// across, so a face that no item uses drops out of the document as well as of the file.
TEST_F(DocumentFile, WritingCollectsTheFontsInUseWhenTheProgramsFontTableTranslatesThem)
{
    // A translation that keeps numbers as they are and records each one it meets, as the writing direction does.
    SetFontTranslation([](CFontArray* table, int16_t* number) {
        // The same number is met many times during a save, so it is added on the first meeting
        // only. The number itself is left unchanged, and that is what allows the comparison with
        // m_original at the end.
        if (table->FindNumber(*number) < 0) {
            table->AddFont(*number, *number == 1 ? "Merlune" : "Times New Roman");
        }
    });
    auto doc = fixture::MakeFixtureDocument();
    // Number 9 is used by nothing in the fixture; were it kept, the table would have three entries
    // and the written file would be longer.
    doc->GetScore()->GetFontArray()->AddFont(9, "Unused face");
    const Bytes written = fixture::SaveToBytes(*doc);
    // Switched off once the file is written, so the checks see the table as the save left it.
    SetFontTranslation(nullptr);
    const CFontArray* table = doc->GetScore()->GetFontArray();
    ASSERT_EQ(table->GetCount(), 2) << "the table is made afresh from the numbers in use";
    EXPECT_EQ(table->GetFontNumber(0), 0);
    EXPECT_EQ(table->GetFontNumber(1), 1);
    EXPECT_EQ(FirstDifference(written, m_original), "");
}

TEST_F(DocumentFile, APageScaleOtherThan100ScalesThePaperWhenNoPrinterSettingsApply)
{
    // Files that keep their paper give it themselves; a file written before does not.
    Bytes b = WithoutPaper();
    StoreI16(b.data() + 8 + 10, 50);
    CVesDoc doc;
    fixture::ReadFromBytes(doc, b);
    // At 50 % the Letter page of 12240 by 15840 twips doubles in both directions. In pixels at 150
    // % the page is 24480 * 150 / 100 / 20 = 1836 wide, which the last check of this test works
    // out.
    EXPECT_EQ(doc.GetPaper().GetWidthTwips(), 24480);
    EXPECT_EQ(doc.GetPaper().GetHeightTwips(), 31680);
    EXPECT_EQ(doc.GetPaper().GetMargins().left, 1440);
    RECT page;
    doc.GetScore()->GetPage(1)->GetPageRect(page);
    // Pages follow the new paper at the document's zoom (150 %).
    EXPECT_EQ(page.right, 24480 * 150 / 100 / 20);
}

TEST_F(DocumentFile, TheScoresMessagesHaveTheirTextsAndNameTheProgram)
{
    for (const UINT id : { 10004u, 10005u, 10030u, 10031u, 10032u }) {
        char text[512];
        const std::string message = LoadResString(id, text, sizeof text);
        EXPECT_FALSE(message.empty()) << id;
        EXPECT_EQ(message.find("Vestrona"), std::string::npos) << id;
    }
    char text[512];
    // A search backwards from position 0 can match at the very start and nowhere else, so the
    // result 0 means that the text begins with these words.
    EXPECT_EQ(std::string(LoadResString(10005, text, sizeof text)).rfind("Brevano has detected", 0), 0u);
}

// Adds real files to the base fixture: a directory of its own for each test, with the process
// number in its name so that test programs running side by side don't remove each other's files.
class DocumentOnDisk : public DocumentFile {
protected:
    void SetUp() override
    {
        DocumentFile::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::current_path() / "document-test" / (std::string(info->name()) + "-" + std::to_string(getpid()));
        // A process that broke off may have left a directory of the same name; the tests count
        // files and compare contents, so they have to start empty.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        fs::remove_all(m_dir);
        DocumentFile::TearDown();
    }
    std::string PathOf(const char* name) const { return (m_dir / name).string(); }
    // Reads the whole file as bytes. A file that can't be opened gives an empty result, which then
    // fails the comparison with a saved score.
    static Bytes Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_dir;
};

// Saves through the file system and provokes two failures, one while the file is being written and
// one before it can be opened. The first must leave the former file readable.
TEST_F(DocumentOnDisk, SaveAndOpenThroughFilesAndAFailedSaveKeepsTheOldFile)
{
    const std::string path = PathOf("score.brv");
    auto doc = fixture::MakeFixtureDocument();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    EXPECT_EQ(Contents(path), m_original);
    // The bytes go to a second file next to the target, which takes the target's name when it is
    // complete; after a good save nothing of that name remains.
    EXPECT_FALSE(fs::exists(path + ".saving"));

    CVesDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path.c_str()));
    EXPECT_EQ(opened.GetScore()->GetBarCount(), fixture::kFixtureBars);

    // A save that fails part way leaves the old file whole and no temporary file behind.
    opened.GetTitleBlock(0).SetText(0, "Changed");
    SetAllocFailure(0, 1);
    EXPECT_FALSE(opened.OnSaveDocument(path.c_str()));
    SetAllocFailure(0, 0);
    EXPECT_EQ(Contents(path), m_original);
    EXPECT_FALSE(fs::exists(path + ".saving"));
    ASSERT_EQ(m_messages.size(), 1u);
    char text[256];
    EXPECT_EQ(m_messages[0], LoadResString(10032, text, sizeof text));

    // A save whose place cannot be written at all.
    EXPECT_FALSE(opened.OnSaveDocument(PathOf("missing/score.brv").c_str()));
    EXPECT_EQ(m_messages.size(), 2u);
}

// Counts the write steps of a good save first and then lets single steps fail: opening, the first,
// a middle and the last write, flushing and renaming. After each failure the old file must be
// whole and alone in its directory.
TEST_F(DocumentOnDisk, AScoreSaveFailingAtAnyStepKeepsTheOldFileAndSavingThroughALinkKeepsTheLink)
{
    const std::string path = PathOf("score.brv");
    auto doc = fixture::MakeFixtureDocument();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    doc->GetTitleBlock(0).SetText(0, "Changed");
    int writes = 0;
    SetSaveStepResponder([&](SaveStep step, int) {
        // Returning 0 lets the step go ahead, so this responder counts without disturbing the
        // save.
        writes += step == SaveStep::write ? 1 : 0;
        return 0;
    });
    const std::string counted = PathOf("counted.brv");
    ASSERT_TRUE(doc->OnSaveDocument(counted.c_str()));
    // The directory is later expected to hold exactly one file, so the one used for counting has
    // to go.
    fs::remove(counted);
    // With at least 4 writes the indexes 0, writes / 2 and writes - 1 are three different steps,
    // for example 0, 2 and 3.
    ASSERT_GT(writes, 3);
    struct Case {
        SaveStep step;
        int index;
    };
    const Case cases[] = { { SaveStep::open, 0 },           { SaveStep::write, 0 }, { SaveStep::write, writes / 2 },
                           { SaveStep::write, writes - 1 }, { SaveStep::flush, 0 }, { SaveStep::rename, 0 } };
    char expected[256];
    LoadResString(10032, expected, sizeof expected);
    for (const Case& c : cases) {
        const std::string name = std::to_string(static_cast<int>(c.step)) + "/" + std::to_string(c.index);
        m_messages.clear();
        // Returns an error number for the one chosen step and 0 for the others, so the failure
        // comes at an exactly known point.
        SetSaveStepResponder([&](SaveStep step, int index) { return step == c.step && index == c.index ? EIO : 0; });
        EXPECT_FALSE(doc->OnSaveDocument(path.c_str())) << name;
        EXPECT_EQ(Contents(path), m_original) << name;
        // One entry means score.brv by itself; a temporary file left over by the failed save would
        // make it two.
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator {}), 1) << name;
        ASSERT_EQ(m_messages.size(), 1u) << name;
        EXPECT_EQ(m_messages[0], expected) << name;
    }
    // Switched off so that the save through the link can succeed.
    SetSaveStepResponder({});

    const std::string link = PathOf("link.brv");
    // The link's target is relative and is resolved from the directory holding the link, where
    // score.brv lies.
    fs::create_symlink("score.brv", link);
    ASSERT_TRUE(doc->OnSaveDocument(link.c_str()));
    EXPECT_TRUE(fs::is_symlink(link));
    // If the save had replaced the link by a file of its own, score.brv would still hold the
    // original bytes. That they changed shows that the save followed the link.
    EXPECT_NE(Contents(path), m_original);
    CVesDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(link.c_str()));
    EXPECT_EQ(reopened.GetTitleBlock(0).GetText(0), "Changed");
}

// Opens files that can't be read and checks that the open fails with exactly one message. A file
// needing a newer program has a text of its own; the other three share one, whether the reader
// ended in CFileException or CUserException.
TEST_F(DocumentOnDisk, RefusedOpensTellTheUserWhy)
{
    struct Case {
        const char* name;
        Bytes file;
        UINT message;
    };
    Bytes newer = m_original;
    StoreI16(newer.data() + 10, 514);
    Bytes other = m_original;
    std::memcpy(other.data(), "VEDC", 4);
    const std::vector<Case> cases = {
        { "newer version", newer, 10031 },
        { "older container", other, 10030 },
        { "empty file", {}, 10030 },
        { "cut short", Bytes(m_original.begin(), m_original.begin() + m_original.size() / 2), 10030 },
    };
    for (const Case& c : cases) {
        const std::string path = PathOf("refused.brv");
        // The stream is a temporary object and is closed at the end of the statement, so the file
        // is complete before it is opened below.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
        m_messages.clear();
        CVesDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path.c_str())) << c.name;
        ASSERT_EQ(m_messages.size(), 1u) << c.name;
        char text[256];
        EXPECT_EQ(m_messages[0], LoadResString(c.message, text, sizeof text)) << c.name;
    }
}

} // namespace

TEST_F(DocumentFile, ClosingTheCurrentDocumentKeepsTheProgramsDrawingSurface)
{
    // The surface outlives every score: a score opened after the last one closed must still draw.
    CArtist surface;
    // The former surface is put back at the end of the test, because the one used here is a local
    // object that ends with it.
    CArtist* const before = Current().artist;
    Current().artist = &surface;
    {
        CVesDoc doc;
        fixture::ReadFromBytes(doc, m_original);
        // Reading makes the document the current one. This is the state its destructor has to undo
        // at the end of the block, while leaving the surface alone.
        EXPECT_EQ(Current().doc, &doc);
    }
    EXPECT_EQ(Current().doc, nullptr);
    EXPECT_EQ(Current().score, nullptr);
    EXPECT_EQ(Current().artist, &surface);
    Current().artist = before;
}

namespace {

// Where the size rules of the file do not hold: the printer settings hold what their own size fields say (record
// size + driver bytes), and every lyric line is 46 + L + 2 + 8R + 6S + 2 bytes (46 without text).
std::string SizeRuleFaults(const Bytes& file)
{
    std::string faults;
    for (const ChunkSpan& s : fixture::WalkDocument(file)) {
        const BYTE* at = file.data() + s.offset;
        if (s.tag == "RPNT") {
            const uint32_t length = LoadU32(at + 4);
            // Bytes 36 and 38 of the settings hold the size of the record and of the driver's
            // data. For a record of 156 bytes with 20 from the driver, the two must add up to a
            // chunk length of 176.
            const uint32_t fields = LoadU16(at + 8 + 36) + LoadU16(at + 8 + 38);
            if (fields != length) {
                faults += "RPNT holds " + std::to_string(length) + ", its fields say " + std::to_string(fields) + "; ";
            }
        } else if (s.tag == "LYRC") {
            const BYTE* line = at + 12;
            for (int i = 0; i < LoadI16(at + 6); ++i) {
                const int size = LoadI16(line);
                const int length = LoadI16(line + 44);
                // The place of the run count depends on the text, since it comes after it, whereas
                // the syllable count stands at a fixed offset. For 8 bytes of text, 1 run and 3
                // syllables the rule gives 46 + 8 + 2 + 8 + 18 + 2 = 84.
                const int expected = length == 0 ? 46
                                                 : 46 + length + 2 + 8 * LoadI16(line + 46 + length) +
                                                       6 * LoadI16(line + 42) + 2;
                if (size != expected) {
                    faults += "lyric line " + std::to_string(i) + " is " + std::to_string(size) + " bytes, not " +
                              std::to_string(expected) + "; ";
                }
                // Steps on by the size the line states and not by the one expected, so after a
                // faulty line the next one is still read from its real start.
                line += size;
            }
        }
    }
    return faults;
}

// The fixture saved as the program saved it before the size rules were kept: the printer settings' size fields
// say 1791 + 5133 bytes, the lyric line lacks its reserved word.
Bytes AsSavedBefore(const Bytes& original)
{
    Bytes b = original;
    std::vector<ChunkSpan> spans = fixture::WalkDocument(b);
    // The printer settings are changed first, while the spans still fit. They lie behind the
    // lyrics, so once two bytes are erased there, their offset would be wrong.
    for (const ChunkSpan& s : spans) {
        if (s.tag == "RPNT") {
            StoreU16(b.data() + s.offset + 8 + 36, 1791);
            StoreU16(b.data() + s.offset + 8 + 38, 5133);
        }
    }
    for (const ChunkSpan& s : spans) {
        if (s.tag == "LYRC") {
            BYTE* line = b.data() + s.offset + 12;
            const int16_t size = LoadI16(line);
            // Three places change together: the line's own size, the byte length of the array, and
            // the two bytes at the end of the first line. If one were left out, the file would be
            // inconsistent and refused for another reason.
            StoreI16(line, static_cast<int16_t>(size - 2));
            StoreI32(b.data() + s.offset + 8, LoadI32(b.data() + s.offset + 8) - 2);
            b.erase(b.begin() + static_cast<long>(s.offset + 12 + static_cast<size_t>(size) - 2),
                    b.begin() + static_cast<long>(s.offset + 12 + static_cast<size_t>(size)));
            // Leaves after the first lyric chunk, as the erased bytes have moved everything behind
            // it and the remaining spans no longer fit.
            break;
        }
    }
    return b;
}

} // namespace

// Saves a document with a freshly built lyric line and with printer settings whose size fields are
// wrong in both directions, and expects SizeRuleFaults to find nothing in the files.
TEST_F(DocumentFile, TheProgramsOwnSavesKeepTheSizeRulesOfPrinterSettingsAndLyricLines)
{
    // A line as the lyrics window makes it, beside the fixture's.
    auto doc = fixture::MakeFixtureDocument();
    LyricLineSpec spec;
    spec.text = "Sing a song";
    spec.runs.push_back(LyricLineSpec::Run {});
    const std::vector<BYTE> line = BuildLyricLine(spec);
    ASSERT_FALSE(line.empty());
    // The unpacked line needs ItemRecord::kObjectWord bytes more than the packed one. Adding 7
    // before dividing by 8 rounds up to whole words, and the 8-byte elements give the memory the
    // alignment an object needs.
    std::vector<uint64_t> memory((line.size() + ItemRecord::kObjectWord + 7) / 8, 0);
    UnpackItems(line.data(), reinterpret_cast<BYTE*>(memory.data()), 1);
    ASSERT_NE(doc->GetScore()->GetLyricArray()->Add(memory.data()), nullptr);
    doc->GetScore()->GetLyricArray()->ReconstructElements();
    // Settings whose fields claim less than they hold, then more.
    Bytes settings(DeviceModeRecord::kMinSize + 40, 0);
    std::memcpy(settings.data(), "PDF", 3);
    // The settings hold 156 + 40 = 196 bytes while their fields add up to 156 + 0. The second
    // round claims 400 + 7 = 407 for the same 196 bytes.
    StoreU16(settings.data() + 36, 156);
    doc->GetPrinterSetup().SetBytes(settings);
    const Bytes fewer = fixture::SaveToBytes(*doc);
    EXPECT_EQ(SizeRuleFaults(fewer), "");
    StoreU16(settings.data() + 36, 400);
    StoreU16(settings.data() + 38, 7);
    doc->GetPrinterSetup().SetBytes(settings);
    EXPECT_EQ(SizeRuleFaults(fixture::SaveToBytes(*doc)), "");
    EXPECT_EQ(SizeRuleFaults(m_original), "");

    // Saved, opened and saved again: the same bytes.
    CVesDoc reopened;
    fixture::ReadFromBytes(reopened, fewer);
    EXPECT_EQ(FirstDifference(fixture::SaveToBytes(reopened), fewer), "");
}

TEST_F(DocumentFile, FilesSavedBeforeTheSizeRulesOpenAsBeforeAndSaveByTheRules)
{
    const Bytes before = AsSavedBefore(m_original);
    // Makes sure the prepared file really breaks the rules; if it didn't, the rest would pass
    // without testing anything.
    ASSERT_NE(SizeRuleFaults(before), "");
    CVesDoc doc;
    ASSERT_NO_THROW(fixture::ReadFromBytes(doc, before));
    // The line reads as it did: its text, its runs and its syllables.
    auto* line = static_cast<CLyricLine*>(doc.GetScore()->GetLyricLine(0));
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(line->GetText()), "la la la");
    EXPECT_EQ(line->GetRunCount(), 1);
    EXPECT_EQ(line->GetSyllableCount(), 3);
    EXPECT_NE(line->GetSyllable(2), nullptr);
    // The settings are kept but for their size fields, which now say what they hold.
    const Bytes& kept = doc.GetPrinterSetup().Bytes();
    // The fields claimed 1791 + 5133 = 6924 bytes, but the length of the chunk decides what is
    // kept.
    ASSERT_EQ(kept.size(), DeviceModeRecord::kMinSize);
    // The document is held in a local because the reference taken from it below would otherwise
    // point into a destroyed object.
    const auto fixtureDoc = fixture::MakeFixtureDocument();
    const Bytes& ownFixture = fixtureDoc->GetPrinterSetup().Bytes();
    // Compares the bytes before 36 and from 40 on, leaving out just the two 2-byte size fields
    // that were corrected.
    EXPECT_TRUE(std::equal(kept.begin(), kept.begin() + 36, ownFixture.begin()));
    EXPECT_TRUE(std::equal(kept.begin() + 40, kept.end(), ownFixture.begin() + 40));
    // Saved now, it is the file this program writes of the same score.
    const Bytes saved = fixture::SaveToBytes(doc);
    EXPECT_EQ(SizeRuleFaults(saved), "");
    EXPECT_EQ(FirstDifference(saved, m_original), "");
}

TEST_F(DocumentFile, ThePaperIsKeptWithTheScoreAndAFileWithoutItTakesThePrintersPage)
{
    // An A4 page enlarged to hold its systems, at a zoom other than 100 %.
    auto doc = fixture::MakeFixtureDocument();
    // Four different margins, so that two of them exchanged in writing or reading would be
    // noticed.
    doc->GetPaper().SetMargins(700, 710, 720, 730);
    doc->SetPaperSize(11906, 16838 + 4000);
    doc->SetZoom(125);
    const Bytes saved = fixture::SaveToBytes(*doc);
    CVesDoc reopened;
    fixture::ReadFromBytes(reopened, saved);
    EXPECT_EQ(reopened.GetPaper().GetWidthTwips(), 11906);
    EXPECT_EQ(reopened.GetPaper().GetHeightTwips(), 16838 + 4000);
    const RECT& margins = reopened.GetPaper().GetMargins();
    EXPECT_EQ((std::vector<LONG> { margins.left, margins.top, margins.right, margins.bottom }),
              (std::vector<LONG> { 700, 710, 720, 730 }));
    // Laid out again, the pages are those of the document that was saved.
    doc->LayoutAllPages(FALSE);
    reopened.LayoutAllPages(FALSE);
    for (int p = 0; p < doc->GetScore()->GetPageCount(); ++p) {
        RECT a;
        RECT b;
        doc->GetScore()->GetPage(p)->GetPageRect(a);
        reopened.GetScore()->GetPage(p)->GetPageRect(b);
        EXPECT_TRUE(EqualRect(&a, &b)) << "page " << p;
        EXPECT_EQ(b.right - b.left, TwipsToPixelsAt(11906, 125)) << "page " << p;
    }

    // A file written before the paper was kept: the printer's page with 720-twip margins, as a new document has.
    ASSERT_EQ(Span("PAPR").offset + Span("PAPR").size, m_original.size());
    const Bytes older = WithoutPaper();
    CVesDoc old;
    // Gives the document a paper of its own beforehand, to show that opening a file without paper
    // replaces it by the printer's page and does not leave the old size standing.
    old.GetPaper().SetSize(5000, 6000);
    fixture::ReadFromBytes(old, older);
    CVesDoc fresh;
    EXPECT_EQ(old.GetPaper().GetWidthTwips(), fresh.GetPaper().GetWidthTwips());
    EXPECT_EQ(old.GetPaper().GetHeightTwips(), fresh.GetPaper().GetHeightTwips());
    EXPECT_EQ(old.GetPaper().GetMargins().left, 720);
    EXPECT_EQ(fresh.GetPaper().GetWidthTwips(), 612 * 20) << "the printer's Letter page";
}

// A page whose margins meet (each half the page, which the page dialog once took) opens with margins drawn back to
// leave room, where the file was refused before and the score lost; margins with room are kept as they are.
TEST_F(DocumentFile, AFileWhoseMarginsPassEachOtherOpensWithRoomLeft)
{
    // A right margin nearly the paper's width, beside the left one: drawn back, not refused.
    Bytes wide = m_original;
    const size_t values = Span("PAPR").offset + 8;
    // Width and height take the first 8 bytes of the chunk's body, so this changes the first of
    // the margins behind them.
    StoreI32(wide.data() + values + 8, 12000);
    CVesDoc reopened;
    ASSERT_NO_THROW(fixture::ReadFromBytes(reopened, wide));
    const RECT& m = reopened.GetPaper().GetMargins();
    // Adding in 64 bits keeps the sum from overflowing whatever margins came back. The strict
    // comparison asks for at least one twip of room between them.
    EXPECT_LT(int64_t { m.left } + m.right, reopened.GetPaper().GetWidthTwips());
}

// Saves papers whose margins touch and checks the exact values they open with. The two directions
// are judged separately, and the paper itself keeps its size.
TEST_F(DocumentFile, APaperWhoseMarginsMeetOpensWithRoomLeft)
{
    struct Case {
        int32_t width, height;
        RECT margins;
        RECT expected;
    };
    // The expected values fit a limit of half the size less one for a margin where a pair meets:
    // (1440 - 1) / 2 = 719 and (1441 - 1) / 2 = 720. In the third case 900 + 541 fills the height
    // of 1441, so 900 comes down to 720 while 541 is below the limit and stays. Pairs that leave
    // room, as 360 + 360 in 2880, are not touched.
    const Case cases[] = {
        { 1440, 1440, { 720, 720, 720, 720 }, { 719, 719, 719, 719 } },
        { 1440, 15840, { 720, 720, 720, 720 }, { 719, 720, 719, 720 } },
        { 2880, 1441, { 100, 900, 200, 541 }, { 100, 720, 200, 541 } },
        { 2880, 2880, { 360, 360, 360, 360 }, { 360, 360, 360, 360 } },
    };
    for (const Case& c : cases) {
        auto doc = fixture::MakeFixtureDocument();
        doc->GetPaper().SetMargins(c.margins);
        doc->SetPaperSize(c.width, c.height);
        doc->SetZoom(100);
        CVesDoc reopened;
        ASSERT_NO_THROW(fixture::ReadFromBytes(reopened, fixture::SaveToBytes(*doc))) << c.width << "x" << c.height;
        const RECT& m = reopened.GetPaper().GetMargins();
        EXPECT_EQ((std::vector<LONG> { m.left, m.top, m.right, m.bottom }),
                  (std::vector<LONG> { c.expected.left, c.expected.top, c.expected.right, c.expected.bottom }))
            << c.width << "x" << c.height;
        EXPECT_EQ(reopened.GetPaper().GetWidthTwips(), c.width);
    }
}
