/*
 * Builds item records byte by byte at the record layouts' offsets and loads them through the
 * model's own list reader and item factory. The record builders give stored-form bytes; the list
 * builder puts a byte count in front, and the track measure fixtures append the end record and
 * read the result into real measures. A single item instead goes into a block with an object word
 * ahead of it, so its size field is raised on the way in and lowered again on the way out.
 */
#include "tests/support/ItemBuilders.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "draw/DrawSettings.h"
#include "items/NoteRecord.h"
#include "items/SpannerRecord.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "score/CBarItem.h"
#include "score/CTrkBar.h"
#include "score/ItemFactory.h"
#include "score/ItemList.h"

namespace fixture {

namespace {

// Starts from a zero-filled record of the full size, so a field that no builder sets reads as
// zero. Voice and flags share one byte, so flags passed in must leave the voice bits clear.
Bytes Header(BYTE type, int size, int16_t time, uint16_t pos, BYTE voice, BYTE flags)
{
    Bytes b(static_cast<size_t>(size), 0);
    StoreI16(b.data() + ItemRecord::kSize, static_cast<int16_t>(size));
    StoreU8(b.data() + ItemRecord::kType, type);
    StoreU8(b.data() + BarItemRecord::kFlags, static_cast<BYTE>(flags | (voice << BarItemRecord::kVoiceShift)));
    StoreI16(b.data() + BarItemRecord::kTime, time);
    StoreU16(b.data() + BarItemRecord::kPos, pos);
    return b;
}

// Writes each mark's size and code and leaves its other bytes zero. The size is also the step to
// the next mark: with two marks of 8 bytes, the second starts at offset + 8. The buffer must
// already have room for the total from MarksSize.
void PutMarks(Bytes& b, int offset, const std::vector<MarkSpec>& marks)
{
    for (const MarkSpec& m : marks) {
        StoreI16(b.data() + offset + MarkRecord::kSize, m.size);
        StoreU8(b.data() + offset + MarkRecord::kCode, m.code);
        offset += m.size;
    }
}

int MarksSize(const std::vector<MarkSpec>& marks)
{
    int size = 0;
    for (const MarkSpec& m : marks) {
        size += m.size;
    }
    return size;
}

// Reads the records through an in-memory file in the same form a stored list has. The records must
// already finish with the end record, and the bar's first buffer must have been released, as both
// callers do, because the buffer word is reset here before reading.
void LoadList(CTrkBar& bar, const std::vector<Bytes>& records)
{
    CMemFile file(ItemList(records));
    CItemBuffer buffer(bar.Rec() + TrkBarRecord::kByteCount);
    buffer.Forget();
    ReadItemList(&file, buffer, -1, ItemListKind::trackMeasureItems);
}

} // namespace

Bytes Note(const NoteSpec& spec)
{
    const bool rest = spec.type == kRestItem;
    // The heads' offset doubles as the size of the part before them, so a note with two heads and
    // one 8-byte mark takes kHeads + 2 * kHeadSize + 8 bytes. A rest has a fixed size, whatever
    // heads its spec holds.
    const int fixed = rest ? NoteRecord::kRestFixedSize
                           : NoteRecord::kHeads + NoteRecord::kHeadSize * static_cast<int>(spec.heads.size());
    Bytes b = Header(spec.type, fixed + MarksSize(spec.marks), spec.time, spec.pos, spec.voice, spec.flags);
    BYTE* p = b.data();
    StoreU8(p + NoteRecord::kTupletCount, spec.tupletCount);
    StoreU8(p + NoteRecord::kTupletNormal, spec.tupletNormal);
    // The tuplet bit follows from a nonzero tuplet count, so a spec cannot set one without the
    // other.
    StoreU8(p + NoteRecord::kShape,
            static_cast<BYTE>((spec.grace ? NoteRecord::kGrace : 0) | (spec.tupletCount ? NoteRecord::kInTuplet : 0) |
                              (spec.beamed ? NoteRecord::kBeamed : 0) | (spec.fixedLine ? NoteRecord::kFixedLine : 0) |
                              (spec.rightSide ? NoteRecord::kRightSide : 0) | (spec.dots << NoteRecord::kDotsShift)));
    StoreU8(p + ItemRecord::kScale, spec.sizePercent);
    StoreU8(p + BarItemRecord::kKindByte, spec.state);
    // Note value, number of marks and the half-length bit are packed into one byte; the mark count
    // comes from the vector, so it agrees with the marks written at the end.
    StoreU8(p + NoteRecord::kValue,
            static_cast<BYTE>((spec.value << NoteRecord::kValueShift) |
                              (spec.marks.size() << NoteRecord::kMarkCountShift) | (spec.halfLength ? 1 : 0)));
    if (rest) {
        StoreI8(p + NoteRecord::kRestLine, spec.restLine);
        StoreU8(p + NoteRecord::kRestLink, spec.link);
    } else {
        // The stem adjustment is kept as seven-bit two's complement above the direction bit: -1
        // becomes 127, shifted to 254, and with the stem up the byte is 255.
        StoreU8(p + NoteRecord::kStem, static_cast<BYTE>(((spec.stemAdjust & 0x7F) << 1) | (spec.stemUp ? 1 : 0)));
        StoreU8(p + NoteRecord::kNoteFlags, spec.noteFlags);
        StoreU8(p + NoteRecord::kNoteLink, spec.link);
        StoreU8(p + NoteRecord::kHeadCount, static_cast<BYTE>(spec.heads.size()));
        for (size_t i = 0; i < spec.heads.size(); ++i) {
            const HeadSpec& h = spec.heads[i];
            BYTE* head = p + NoteRecord::kHeads + NoteRecord::kHeadSize * static_cast<int>(i);
            StoreU8(head + HeadRecord::kShape,
                    static_cast<BYTE>(h.shapeBits | (h.shapeCode << HeadRecord::kShapeShift)));
            // Signed offsets are masked to their field width, so side -1 is stored as 3; in the
            // next byte a staff offset of -1 is stored as 7.
            StoreU8(head + HeadRecord::kTies, static_cast<BYTE>(h.tieBits | ((h.side & 3) << HeadRecord::kSideShift)));
            StoreU8(head + HeadRecord::kTrill, static_cast<BYTE>((h.staffOffset & 7) << HeadRecord::kStaffOffsetShift));
            StoreU8(head + HeadRecord::kAccidental,
                    static_cast<BYTE>((h.dotOffset & 3) | (h.accShown ? HeadRecord::kAccShown : 0) |
                                      (h.accKept ? HeadRecord::kAccKept : 0) |
                                      (h.accParens ? HeadRecord::kAccParens : 0) |
                                      (h.accidental << HeadRecord::kAccCodeShift)));
            StoreU8(head + HeadRecord::kAccDistance, h.accDistance);
            StoreI8(head + HeadRecord::kLine, h.line);
            StoreU8(head + HeadRecord::kKey, h.key);
            StoreU8(head + HeadRecord::kVelocity, h.velocity);
            StoreI32(head + HeadRecord::kPlayLength, h.playLength);
            StoreI16(head + HeadRecord::kStartOffset, h.startOffset);
        }
    }
    PutMarks(b, fixed, spec.marks);
    return b;
}

// Staff numbers keep their low three bits, so 0 to 7 survive and 8 would wrap to 0.
Bytes Span(const SpanSpec& spec)
{
    const int size = GetStoredItemSize(spec.type, 0);
    Bytes b = Header(spec.type, size, spec.time, spec.pos, spec.voice, spec.flags);
    BYTE* p = b.data();
    StoreU8(p + SpannerRecord::kFlags, static_cast<BYTE>(((spec.startStaff & 7) << SpannerRecord::kStartStaffShift) |
                                                         ((spec.endStaff & 7) << SpannerRecord::kEndStaffShift)));
    StoreU8(p + SpannerRecord::kKeyByte, static_cast<BYTE>(spec.pairId << SpannerRecord::kPairShift));
    StoreI16(p + SpannerRecord::kStartLine, spec.startLine);
    StoreI16(p + SpannerRecord::kEndLine, spec.endLine);
    StoreI16(p + SpannerRecord::kEndBar, spec.endBar);
    StoreU16(p + SpannerRecord::kEndPos, spec.endPos);
    return b;
}

Bytes Item(const ItemSpec& spec)
{
    const int size = spec.storedSize > 0 ? spec.storedSize : GetStoredItemSize(spec.type, spec.subtype);
    // A record shorter than the common header would make Header write past its end, so an unknown
    // or too small size throws instead.
    if (size < BarItemRecord::kHeaderSize) {
        throw std::invalid_argument("item builder: no size for this kind");
    }
    Bytes b = Header(spec.type, size, spec.time, spec.pos, spec.voice, spec.flags);
    // Some kinds may end before the subtype byte; for those the subtype is dropped.
    if (size > BarItemRecord::kSubtype) {
        b[BarItemRecord::kSubtype] = spec.subtype;
    }
    return b;
}

Bytes End()
{
    return Item({ .type = kEndItem });
}

Bytes Concat(const std::vector<Bytes>& records)
{
    Bytes all;
    for (const Bytes& r : records) {
        all.insert(all.end(), r.begin(), r.end());
    }
    return all;
}

// The count covers the records and not its own four bytes: records of 10 and 6 bytes give a count
// of 16 in a list of 20 bytes.
Bytes ItemList(const std::vector<Bytes>& records)
{
    const Bytes body = Concat(records);
    Bytes list(4 + body.size());
    StoreU32(list.data(), static_cast<uint32_t>(body.size()));
    std::copy(body.begin(), body.end(), list.begin() + 4);
    return list;
}

TrkBarFixture::TrkBarFixture(const std::vector<Bytes>& records, BYTE track, uint16_t measure)
{
    m_bar = new (m_record) CTrkBar;
    m_bar->InitEmpty(track, measure);
    // Frees the buffer of the empty measure before LoadList reads the given items into a new one.
    m_bar->ReleaseBuffer(true);
    std::vector<Bytes> all = records;
    all.push_back(End());
    LoadList(*m_bar, all);
}

TrkBarFixture::TrkBarFixture()
{
    m_bar = new (m_record) CTrkBar;
    m_bar->InitEmpty(0, 0);
}

TrkBarFixture::~TrkBarFixture()
{
    // The record lives in this fixture's own array, so it is destroyed in place and never deleted.
    m_bar->Destroy();
}

// The block is sized for all measures at once and not resized afterwards, so the records built in
// it keep their addresses. Measure i starts at i * kMemorySize and takes i as its measure number;
// an empty list builds no records.
TrkBarChain::TrkBarChain(const std::vector<std::vector<Bytes>>& measures)
    : m_records(measures.size() * TrkBarRecord::kMemorySize), m_count(static_cast<int>(measures.size()))
{
    for (int i = 0; i < m_count; ++i) {
        auto* bar = new (m_records.data() + i * TrkBarRecord::kMemorySize) CTrkBar;
        bar->InitEmpty(0, static_cast<uint16_t>(i));
        bar->ReleaseBuffer(true);
        bar->SetLastRecord(i == m_count - 1);
        std::vector<Bytes> all = measures[static_cast<size_t>(i)];
        all.push_back(End());
        LoadList(*bar, all);
    }
}

TrkBarChain::~TrkBarChain()
{
    for (int i = 0; i < m_count; ++i) {
        Bar(i).Destroy();
    }
}

// The index is not checked: it must be from 0 to one less than the number of measures.
CTrkBar& TrkBarChain::Bar(int i)
{
    return *reinterpret_cast<CTrkBar*>(m_records.data() + i * TrkBarRecord::kMemorySize);
}

// The pointers lead into the bar's own buffer and are not owned by the caller. Removed records are
// stepped over one by one, as they still take up room there.
std::vector<CBarItem*> Records(CTrkBar& bar, bool withRemoved)
{
    std::vector<CBarItem*> out;
    for (CBarItem* rec = bar.GetItemBuffer(); rec != nullptr && !rec->IsEndRecord(); rec = bar.NextRecord(rec)) {
        if (withRemoved || !rec->IsRemoved()) {
            out.push_back(rec);
        }
    }
    return out;
}

// Does not stop at the end record: in a bar with three items, index 3 gives the end record itself.
CBarItem* RecordAt(CTrkBar& bar, int i)
{
    CBarItem* rec = bar.GetItemBuffer();
    for (int k = 0; k < i && rec != nullptr; ++k) {
        rec = bar.NextRecord(rec);
    }
    return rec;
}

// The block holds the object word, the stored bytes and then zeroed room for growth. A record in
// memory counts the object word in its size, so the copied size field is raised by kObjectWord
// before the factory builds the item at the start of the block.
ItemFixture::ItemFixture(const Bytes& stored, int room)
    : m_memory(ItemRecord::kObjectWord + stored.size() + static_cast<size_t>(room), 0)
{
    std::memcpy(m_memory.data() + ItemRecord::kObjectWord, stored.data(), stored.size());
    BYTE* size = m_memory.data() + ItemRecord::kObjectWord + ItemRecord::kSize;
    StoreI16(size, static_cast<int16_t>(LoadI16(size) + ItemRecord::kObjectWord));
    m_item = CreateItem(stored.at(ItemRecord::kType), m_memory.data());
}

Bytes ItemFixture::Stored() const
{
    const BYTE* p = m_item->Rec();
    // Leaves out the object word, then takes it off the copied size field as well, undoing the
    // constructor's adjustment.
    Bytes b(p, p + m_item->GetSize() - ItemRecord::kObjectWord);
    StoreI16(b.data() + ItemRecord::kSize, static_cast<int16_t>(LoadI16(b.data()) - ItemRecord::kObjectWord));
    return b;
}

// Unlike ItemFixture::Stored, this leaves the size field as memory counts it, object word
// included, so the bytes differ there from the record's file form.
Bytes StoredBytesOf(const CBarItem* item)
{
    const BYTE* p = item->Rec();
    return Bytes(p, p + item->GetSize() - ItemRecord::kObjectWord);
}

LyricLineSpec VerseLine(const std::string& text, int verse)
{
    LyricLineSpec spec;
    spec.verse = verse;
    spec.name = "Lyrics 1";
    spec.text = text;
    // The font bytes start zeroed; the face goes into the first two and the point size into the
    // next two.
    LyricLineSpec::Run run { 0, {} };
    StoreI16(run.font, GetDefaultFonts().text.face);
    StoreI16(run.font + 2, 11);
    spec.runs.push_back(run);
    return spec;
}

} // namespace fixture
