/*
 * Makes scores, item records and whole documents for tests, and measures the chunks of the files
 * they are written to. ScoreBuilder appends to the score's own arrays, so tracks must exist before
 * systems, a page before the systems on it, and Finish comes last. The record functions return
 * stored-form bytes; MemoryRecord unpacks them into memory form before a score array is given
 * them. Walker works on saved bytes alone and keeps one moving offset through the file.
 */
#include "tests/support/ScoreBuilders.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "draw/CFontArray.h"
#include "draw/CFontMap.h"
#include "draw/CPrinterSetup.h"
#include "items/ExpressionRecord.h"
#include "items/JumperRecord.h"
#include "items/LyricLineRecord.h"
#include "items/TempoRecord.h"
#include "items/TextRecord.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CDevices.h"
#include "score/CLine.h"
#include "score/CLyricArray.h"
#include "score/CPage.h"
#include "score/CPageTextArray.h"
#include "score/CPatchTable.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemList.h"

namespace fixture {

namespace {

// A memory-form copy of one stored record, in storage of its own.
struct MemoryRecord {
    // The buffer takes the stored size plus kObjectWord, rounded up to whole 8-byte words: a sum
    // of 41 bytes gives (41 + 7) / 8 = 6 words, or 48 bytes. Using uint64_t elements keeps the
    // record aligned to 8 bytes.
    explicit MemoryRecord(const Bytes& stored) : words((stored.size() + ItemRecord::kObjectWord + 7) / 8, 0)
    {
        UnpackItems(stored.data(), Data(), 1);
    }
    // The pointer is good only while this MemoryRecord lives. A temporary one, as in AddPageText,
    // lasts to the end of the full expression and so through the call it is passed to.
    BYTE* Data() { return reinterpret_cast<BYTE*>(words.data()); }
    std::vector<uint64_t> words;
};

} // namespace

// The track goes to the end of the array. AddLine makes staves and track measures for the tracks
// present at that moment, so a track added after a system would have none there.
CTrack* ScoreBuilder::AddTrack(const char* name, int16_t port, int16_t channel, int32_t patch)
{
    CTrackArray* tracks = m_score.GetTrackArray();
    auto* track = static_cast<CTrack*>(tracks->NewElement(tracks->GetCount()));
    track->SetDefaults();
    track->SetName(name);
    track->SetVoiceDevice(-1, port);
    track->SetVoiceChannel(-1, channel);
    track->SetVoicePatch(-1, patch);
    m_score.SyncCounts();
    return track;
}

// The page starts out empty, with its first system set to the number of systems so far. Two pages
// made in a row, as in MakeFixtureDocument, therefore both begin at system 0; AddLine raises only
// the page's system count, and the numbering is left to Finish.
int ScoreBuilder::AddPage()
{
    CPageArray* pages = m_score.GetPageArray();
    const int index = pages->GetCount();
    auto* page = static_cast<CPage*>(pages->NewElement(index));
    page->Init(&m_score);
    page->SetFirstLine(static_cast<int16_t>(m_score.GetLineArray()->GetCount()));
    page->SetLineCount(0);
    m_score.SyncCounts();
    return index;
}

// The system goes to the end of the line array whichever page is named, so systems must be added
// in page order for each page to hold an unbroken run. The page must exist already, and bars must
// be at least 1 because the width is divided by it.
int ScoreBuilder::AddLine(int pageIndex, int bars, int32_t left, int32_t width, int16_t space)
{
    CLineArray* lines = m_score.GetLineArray();
    const int index = lines->GetCount();
    auto* line = static_cast<CLine*>(lines->NewElement(index));
    line->Init(static_cast<int16_t>(pageIndex), &m_score);
    // Taken before any measure is inserted, so the new measures are numbered from firstBar
    // upwards.
    const int firstBar = m_score.GetBarArray()->GetCount();
    line->SetFirstBar(static_cast<int16_t>(firstBar));
    line->SetBarCount(static_cast<int16_t>(bars));
    line->SetSpace(space);
    // Systems are stacked by their index in the whole score, not on their page: index 0 spans 100
    // to 160 and index 1 spans 250 to 310.
    const int32_t top = 100 + 150 * index;
    line->SetRect(RECT { left, top, left + width, top + 60 });
    line->SetBarStart(static_cast<int16_t>(left + line->GetStartWidth()));
    for (int t = 0; t < m_score.GetTrackArray()->GetCount(); ++t) {
        lines->GetLine(index)->AddStaff();
    }
    CPage* page = m_score.GetPage(pageIndex);
    page->SetLineCount(static_cast<int16_t>(page->GetLineCount() + 1));
    // With the default left 40 and width 600, three measures are 200 wide and start at 40, 240 and
    // 440. The division drops any remainder, so seven measures are 85 wide and leave 5 units
    // unused at the right.
    const int32_t barWidth = width / bars;
    for (int b = 0; b < bars; ++b) {
        CBarArray* barArray = m_score.GetBarArray();
        const int barIndex = firstBar + b;
        auto* bar = static_cast<CBar*>(barArray->NewElement(barIndex));
        bar->SetScore(&m_score);
        bar->Init();
        bar->SetLeft(left + barWidth * b);
        bar->SetWidth(static_cast<int16_t>(barWidth));
        bar->SetLineIndex(static_cast<int16_t>(index));
        for (int t = 0; t < m_score.GetTrackArray()->GetCount(); ++t) {
            // Each track gets its track measure at the same index as the new measure, which keeps
            // every track's list as long as the bar array; CheckScoreInvariants tests for this.
            if (!m_score.InsertTrackBar(t, barIndex)) {
                throw std::runtime_error("no memory for a track measure");
            }
        }
    }
    m_score.SyncCounts();
    return index;
}

// Run this once the structure is in place: a system added afterwards would miss both the relinking
// and the signature pass.
void ScoreBuilder::Finish()
{
    m_score.SyncCounts();
    m_score.Relink();
    m_score.UpdateSignatures(0, TRUE);
}

// A failed insertion throws, so a test cannot go on with an item missing from its fixture.
void AddBarItem(CBar& bar, const Bytes& stored)
{
    MemoryRecord record(stored);
    if (bar.AddItem(record.Data()) == nullptr) {
        throw std::runtime_error("no memory for a measure item");
    }
}

void AddPageText(CScore& score, const Bytes& stored)
{
    if (score.AddPageText(MemoryRecord(stored).Data()) == nullptr) {
        throw std::runtime_error("no memory for a page text");
    }
}

// Records are inserted one at a time, so if one fails, those before it stay in the track measure.
void AddTrackItems(CScore& score, int track, int bar, const std::vector<Bytes>& stored)
{
    for (const Bytes& s : stored) {
        MemoryRecord record(s);
        if (score.GetTrackBar(track, bar)->InsertItem(reinterpret_cast<CBarItem*>(record.Data())) == nullptr) {
            throw std::runtime_error("no memory for a track item");
        }
    }
}

// The number is stored twice, as the one shown and as the playback tempo, so a mark of 108 carries
// 108 in both fields.
Bytes Tempo(int16_t time, int16_t number)
{
    Bytes b = Item({ .type = kTempoItem, .time = time });
    StoreI16(b.data() + TempoRecord::kNumber, number);
    StoreI16(b.data() + TempoRecord::kPlaybackTempo, number);
    StoreU8(b.data() + TempoRecord::kMarkFlags, static_cast<BYTE>(3 << TempoRecord::kBeatNoteShift));
    return b;
}

Bytes Ending()
{
    Bytes b = Item({ .type = kJumperItem, .subtype = kJumperFirstEnding });
    StoreU8(b.data() + JumperRecord::kPasses, 1);
    StoreI16(b.data() + JumperRecord::kTarget, 1);
    return b;
}

Bytes PageText(int16_t page, const char* text, int16_t font)
{
    // Room for the text and at least one zero byte, rounded to an even length: "Allegro" has 7
    // characters and takes 8 bytes, "p. 2" has 4 and takes 6. The buffer starts zeroed, so the
    // terminator and padding need no writing.
    const int length = static_cast<int>((std::strlen(text) + 2) & ~1u);
    const int size = TextRecord::kFixedSize + length + FontSpecRecord::kSize;
    Bytes b(static_cast<size_t>(size), 0);
    // The size is kept in a signed 16-bit word, so the whole record must stay below 32768 bytes.
    StoreI16(b.data() + ItemRecord::kSize, static_cast<int16_t>(size));
    StoreU8(b.data() + ItemRecord::kType, kPageTextItem);
    StoreU8(b.data() + TextRecord::kTextFlags,
            static_cast<BYTE>(TextRecord::kSingleRun | (TextRecord::kPageTextKind << TextRecord::kKindShift)));
    StoreI32(b.data() + TextRecord::kXOffset, 300);
    StoreI32(b.data() + TextRecord::kYOffset, 200);
    StoreI16(b.data() + TextRecord::kPageIndex, page);
    StoreI16(b.data() + TextRecord::kTextLength, static_cast<int16_t>(length));
    std::memcpy(b.data() + TextRecord::kText, text, std::strlen(text));
    // The font record follows the padded text directly, so its place depends on length and not on
    // the bare string length.
    BYTE* spec = b.data() + TextRecord::kText + length;
    StoreI16(spec + FontSpecRecord::kNumber, font);
    StoreI16(spec + FontSpecRecord::kPoints, 12);
    return b;
}

Bytes LyricLine(BYTE track, const char* text, int16_t font, int syllables)
{
    // Same even rounding as in PageText: "la la la" has 8 characters and takes 10 bytes.
    const int length = static_cast<int>((std::strlen(text) + 2) & ~1u);
    // The run table, the syllables and the reserved word that closes the record.
    const int size = LyricLineRecord::kFixedSize + length + LyricLineRecord::kRuns + LyricLineRecord::kRunSize +
                     LyricLineRecord::kSyllableSize * syllables + 2;
    Bytes b(static_cast<size_t>(size), 0);
    StoreI16(b.data() + ItemRecord::kSize, static_cast<int16_t>(size));
    StoreU8(b.data() + ItemRecord::kType, kLyricLineItem);
    StoreU8(b.data() + LyricLineRecord::kTrack, track);
    std::memcpy(b.data() + LyricLineRecord::kName, "Verse", 5);
    // Only the number of syllables is written; their entries are counted in the record size but
    // stay zero.
    StoreI16(b.data() + LyricLineRecord::kSyllableCount, static_cast<int16_t>(syllables));
    StoreI16(b.data() + LyricLineRecord::kTextLength, static_cast<int16_t>(length));
    std::memcpy(b.data() + LyricLineRecord::kText, text, std::strlen(text));
    // The run table begins right after the padded text. Its single run gets a font number, and its
    // other fields stay zero.
    BYTE* runs = b.data() + LyricLineRecord::kText + length;
    StoreI16(runs + LyricLineRecord::kRunCount, 1);
    StoreI16(runs + LyricLineRecord::kRuns + LyricLineRecord::kRunFont, font);
    return b;
}

Bytes PatchExpression(int16_t time, BYTE voice, uint32_t patch)
{
    Bytes b = Item({ .type = kExpressionItem, .time = time, .voice = voice });
    // The kind is shifted into its place in the flag byte, and the remaining flag bits stay zero.
    StoreU8(b.data() + ExpressionRecord::kFlags,
            static_cast<BYTE>(ExpressionRecord::kPatchChange << ExpressionRecord::kKindShift));
    StoreU32(b.data() + ExpressionRecord::kValue, patch);
    return b;
}

// Copies the current records as raw bytes before Set clears the table. This relies on the records
// lying one after another from the first. An empty table is not asked for a first record and
// leaves m_saved empty.
PortListScope::PortListScope(const std::vector<Port>& ports)
{
    CDevices& table = MidiOutPorts();
    if (table.GetCount() > 0) {
        const auto* data = static_cast<const BYTE*>(table.GetAt(0));
        m_saved.assign(data, data + table.GetByteSize());
    }
    Set(ports);
}

// Puts back the saved records one by one, stepping by the record size. Scopes share the one port
// table, so nested ones must end in reverse order.
PortListScope::~PortListScope()
{
    CDevices& table = MidiOutPorts();
    table.RemoveAll();
    for (size_t offset = 0; offset < m_saved.size(); offset += PortRecord::kSize) {
        table.Add(m_saved.data() + offset);
    }
}

// Leaves m_saved alone, so however often the list is replaced, the destructor restores the one
// from before the scope.
void PortListScope::Set(const std::vector<Port>& ports)
{
    CDevices& table = MidiOutPorts();
    table.RemoveAll();
    for (const Port& p : ports) {
        table.AddPort(p.id, 0, p.mask, p.name);
    }
}

// The ids 1 and 2 are the ports that MakeFixtureDocument gives to the flute and the cello, so the
// two functions must change together.
std::vector<PortListScope::Port> FixturePorts()
{
    return { { 1, "Synth A" }, { 2, "Synth B" } };
}

// Fills the score first, calls Finish, and then adds the texts, tables and document settings. The
// structure must agree with the kFixture constants in the header.
std::unique_ptr<CVesDoc> MakeFixtureDocument()
{
    std::unique_ptr<CVesDoc> doc = CVesDoc::Make();
    CScore& score = *doc->GetScore();
    ScoreBuilder builder(score);
    builder.AddTrack("Flute", 1, 0, 73);
    builder.AddTrack("Cello", 2, 3, 42);
    const int page0 = builder.AddPage();
    const int page1 = builder.AddPage();
    // Measures 0 to 2 land on the first system, 3 and 4 on the second, 5 and 6 on the third. The
    // measure numbers used below depend on these counts, and their sum is kFixtureBars.
    builder.AddLine(page0, 3);
    builder.AddLine(page0, 2);
    builder.AddLine(page1, 2);

    // The meter and key width are changed before Finish, so its signature pass runs over the
    // changed values.
    score.GetBar(1)->SetMeter(3, 4);
    score.GetBar(1)->SetFlagsB(BarRecord::kShowMeter);
    score.GetBar(1)->MakeBeatChart(3);
    score.GetBar(3)->SetKeyWidth(180);
    score.GetBar(5)->SetBarlines(7, 3);
    AddBarItem(*score.GetBar(0), Tempo(0, 108));
    AddBarItem(*score.GetBar(4), Ending());
    AddTrackItems(score, 0, 0,
                  { Note({ .time = 0, .value = 3 }), Note({ .time = 480, .value = 3, .heads = { { .key = 64 } } }),
                    Note({ .type = kRestItem, .time = 960, .value = 2 }) });
    // The two-headed chord and the patch change both stand at time 0, which gives this track
    // measure two items with equal times.
    AddTrackItems(score, 1, 2,
                  { Note({ .time = 0, .value = 1, .heads = { { .key = 48 }, { .line = 2, .key = 55 } } }),
                    PatchExpression(0, 0, 40) });
    AddTrackItems(score, 1, 6, { Note({ .type = kRestItem, .time = 0, .value = 1 }) });
    builder.Finish();

    // The texts use fonts 1 and 0, the numbers entered in the font array just below; the lyric
    // line uses font 1 too.
    score.AddPageText(MemoryRecord(PageText(0, "Allegro", 1)).Data());
    score.AddPageText(MemoryRecord(PageText(1, "p. 2", 0)).Data());
    score.GetLyricArray()->Add(MemoryRecord(LyricLine(0, "la la la", 1, 3)).Data());
    score.GetFontArray()->AddFont(0, "Times New Roman");
    score.GetFontArray()->AddFont(1, "Merlune");

    // The entry matches the cello track: patch 42, port 2, channel 3. The 13 name bytes are copied
    // without a terminator, and the zeroed array supplies what follows.
    BYTE patch[PatchRecord::kSize] {};
    StoreI16(patch + PatchRecord::kPatch, 42);
    std::memcpy(patch + PatchRecord::kName, "Cello Section", 13);
    StoreI16(patch + PatchRecord::kPort, 2);
    StoreU8(patch + PatchRecord::kChannel, 3);
    score.GetPatchTable()->Add(patch);

    doc->GetTitleBlock(0).SetText(0, "Sonata");
    doc->GetTitleBlock(2).SetText(1, "A. Composer");
    doc->GetTitleBlock(4).SetText(0, "Page #P");
    doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 5);
    StoreI16(doc->GetAllotTable() + 16, 66);
    CFontMap* map = doc->MakeFontMap();
    StoreI16(map->Bytes() + CFontMap::kFontNumber, 1);
    StoreU8(map->Bytes() + CFontMap::kEntries + CFontMap::kEntrySize * 128, 1);
    // Settings of a printer this machine does not have: kept and written back, not applied.
    std::vector<BYTE> printer(DeviceModeRecord::kMinSize);
    // The pattern wraps at 256: byte 0 is 3, byte 36 is 255 and byte 37 is 6. No value repeats
    // within 256 consecutive bytes, so a lost or shifted byte shows up in a comparison.
    for (size_t i = 0; i < printer.size(); ++i) {
        printer[i] = static_cast<BYTE>(i * 7 + 3);
    }
    // The name field is cleared after the pattern is laid down; otherwise pattern bytes would
    // follow "Letter" in place of zeros.
    std::memset(printer.data(), 0, DeviceModeRecord::kDeviceNameSize);
    std::memcpy(printer.data(), "Letter", 6);
    doc->GetPrinterSetup().SetBytes(printer);
    doc->SetViewOption(7);
    doc->SetZoom(150);
    return doc;
}

Bytes SaveToBytes(CVesDoc& doc)
{
    CMemFile file;
    doc.WriteNative(file);
    return file.Data();
}

void ReadFromBytes(CVesDoc& doc, const Bytes& bytes)
{
    CMemFile file(bytes);
    doc.ReadNative(file);
}

namespace {

// Each chunk method notes the start, moves m_offset past the chunk and then calls Add. The file is
// held by reference and must outlive the walker.
class Walker {
public:
    explicit Walker(const Bytes& file) : m_file(file) {}

    std::vector<ChunkSpan> Walk()
    {
        Plain(); // VEP1
        const size_t score = m_offset;
        Plain(); // SCOR
        // The track count is read from the score chunk, 16 bytes into the data after its 8-byte
        // header. It is needed because the file holds one track-measure list per track.
        const int tracks = I16(score + 8 + 16);
        FixedArray();    // TRKL
        FixedArray();    // PAGL
        NestedArray(74); // LINL with STAF
        NestedArray(84); // BARL with BDAT
        for (int t = 0; t < tracks; ++t) {
            ListArray(); // TKBL
        }
        for (int i = 0; i < 5; ++i) {
            FixedArray(); // PGTX, LYRC, FNTS, VDEV, PACH
        }
        while (m_offset < m_file.size()) {
            Plain();
        }
        return m_spans;
    }

private:
    // n bytes at an offset, which must lie inside the file.
    const BYTE* At(size_t at, size_t n) const
    {
        // U32, I16 and Tag all read through here, so a cut file raises an error instead of being
        // read past its end.
        if (at + n > m_file.size()) {
            throw std::runtime_error("a chunk runs past the file");
        }
        return m_file.data() + at;
    }
    uint32_t U32(size_t at) const { return LoadU32(At(at, 4)); }
    int16_t I16(size_t at) const { return LoadI16(At(at, 2)); }
    std::string Tag(size_t at) const { return std::string(reinterpret_cast<const char*>(At(at, 4)), 4); }
    // Must be called after m_offset has passed the chunk, since the size is the distance from
    // start. A chunk may end exactly at the end of the file.
    void Add(size_t start, int depth)
    {
        if (m_offset > m_file.size()) {
            throw std::runtime_error("a chunk runs past the file");
        }
        m_spans.push_back({ Tag(start), start, m_offset - start, depth });
    }
    void Plain()
    {
        const size_t start = m_offset;
        // The size word leaves out the 8 header bytes: a size of 100 moves the offset by 108.
        // Array chunks have a 12-byte header, with the size at byte 8.
        m_offset += 8 + U32(start + 4);
        Add(start, 0);
    }
    // An array chunk whose records hold nothing nested.
    void FixedArray()
    {
        const size_t start = m_offset;
        m_offset += 12 + U32(start + 8);
        Add(start, 0);
    }
    // An array chunk whose records are followed by a nested array when the word at `word` is nonzero.
    void NestedArray(int word)
    {
        // Records are stepped over one by one using the size word at the start of each. A 90-byte
        // record followed by a nested array with 30 bytes of data moves the offset by 90 + 12 + 30
        // = 132.
        const size_t start = m_offset;
        const int count = I16(start + 6);
        m_offset += 12;
        std::vector<ChunkSpan> nested;
        for (int i = 0; i < count; ++i) {
            const size_t record = m_offset;
            m_offset += static_cast<size_t>(I16(record));
            if (U32(record + static_cast<size_t>(word)) != 0) {
                const size_t inner = m_offset;
                m_offset += 12 + U32(inner + 8);
                nested.push_back({ Tag(inner), inner, m_offset - inner, 1 });
            }
        }
        // The outer chunk is added before the nested ones held back in the loop, because it starts
        // earlier in the file. Its bounds check covers them as well.
        Add(start, 0);
        m_spans.insert(m_spans.end(), nested.begin(), nested.end());
    }
    // A track-measure list: each record followed by its item list (a u32 byte count and the records).
    void ListArray()
    {
        const size_t start = m_offset;
        const int count = I16(start + 6);
        m_offset += 12;
        for (int i = 0; i < count; ++i) {
            // The first step lands on the item list's byte count, which the second step reads.
            // That count leaves out its own 4 bytes: a 20-byte record with 50 bytes of items takes
            // 20 + 4 + 50 = 74.
            m_offset += static_cast<size_t>(I16(m_offset));
            m_offset += 4 + U32(m_offset);
        }
        Add(start, 0);
    }

    const Bytes& m_file;
    size_t m_offset { 0 };
    std::vector<ChunkSpan> m_spans;
};

} // namespace

std::vector<ChunkSpan> WalkDocument(const Bytes& file)
{
    return Walker(file).Walk();
}

} // namespace fixture
