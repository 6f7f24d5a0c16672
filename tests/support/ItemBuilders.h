#pragma once
// Small builders for item-record fixtures: stored-form records from a few named fields, item lists in their file
// form, and track measures loaded from them, so each test states only what matters to it.

#include <cstdint>
#include <string>
#include <vector>

#include "items/LyricTokens.h"
#include "platform/core/WinTypes.h"
#include "score/CScoreItem.h"
#include "score/ItemTypes.h"

class CBarItem;
class CTrkBar;

namespace fixture {

using Bytes = std::vector<BYTE>;

struct HeadSpec {
    int8_t line { 0 };
    BYTE key { 60 };
    int16_t startOffset { 0 };
    int staffOffset { 0 };
    BYTE tieBits { 0 };   // glissando and tie marks of the head
    BYTE shapeBits { 0 }; // hidden and selected bits
    int32_t playLength { 480 };
    BYTE shapeCode { 0 };
    int side { 0 };       // -1 left of the stem, +1 right of it
    int dotOffset { 0 };  // -1, 0 or 1
    int accidental { 0 }; // accidental code
    bool accShown { false };
    bool accKept { false };
    bool accParens { false };
    BYTE accDistance { 0 };
    BYTE velocity { 100 };
};

struct MarkSpec {
    BYTE code { 24 };
    int16_t size { 8 };
};

// A note (type 144), raw note (112) or rest (128).
struct NoteSpec {
    BYTE type { kNoteItem };
    int16_t time { 0 };
    uint16_t pos { 0 };
    BYTE voice { 0 };
    BYTE flags { 0 }; // bar-item flags other than the voice
    BYTE value { 3 }; // note-value code
    BYTE dots { 0 };
    bool grace { false };
    bool halfLength { false };
    BYTE tupletCount { 0 };
    BYTE tupletNormal { 0 };
    bool stemUp { false };
    int stemAdjust { 0 }; // quarter spaces, -64..63
    bool beamed { false };
    bool fixedLine { false };
    bool rightSide { false };
    BYTE noteFlags { 0 };
    BYTE link { 0 };
    BYTE sizePercent { 0 };
    BYTE state { 0 };
    int8_t restLine { 0 };
    std::vector<HeadSpec> heads { HeadSpec {} }; // ignored for rests
    std::vector<MarkSpec> marks {};
};

// A tie, glissando, tuplet or other spanner.
struct SpanSpec {
    BYTE type { kTieItem };
    int16_t time { 0 };
    uint16_t pos { 0 };
    BYTE voice { 0 };
    BYTE flags { 0 };
    int16_t startLine { 0 };
    int16_t endLine { 0 };
    int16_t endBar { 0 };
    uint16_t endPos { 0 };
    BYTE pairId { 0 };
    int startStaff { 0 };
    int endStaff { 0 };
};

// A bar item of any other kind: its table size unless one is given, and its subtype byte.
struct ItemSpec {
    BYTE type { kClefItem };
    int16_t time { 0 };
    uint16_t pos { 0 };
    BYTE voice { 0 };
    BYTE flags { 0 };
    BYTE subtype { 0 };
    int storedSize { 0 };
};

Bytes Note(const NoteSpec& spec);
Bytes Span(const SpanSpec& spec);
Bytes Item(const ItemSpec& spec);
Bytes End();
// A list's file form: the u32 byte count, then the records back to back.
Bytes ItemList(const std::vector<Bytes>& records);
// Records back to back, without the byte count.
Bytes Concat(const std::vector<Bytes>& records);

// A track measure record in its own memory, holding the items of a stored list. Destroyed with its buffer.
class TrkBarFixture {
public:
    explicit TrkBarFixture(const std::vector<Bytes>& records, BYTE track = 0, uint16_t measure = 0);
    // An empty track measure (just the end record).
    TrkBarFixture();
    ~TrkBarFixture();
    TrkBarFixture(const TrkBarFixture&) = delete;
    TrkBarFixture& operator=(const TrkBarFixture&) = delete;

    CTrkBar& Bar() { return *m_bar; }
    CTrkBar* operator->() { return m_bar; }

private:
    alignas(8) BYTE m_record[64] {};
    CTrkBar* m_bar { nullptr };
};

// Several track measures of one track back to back, as their array keeps them; the last carries the last flag.
class TrkBarChain {
public:
    explicit TrkBarChain(const std::vector<std::vector<Bytes>>& measures);
    ~TrkBarChain();
    TrkBarChain(const TrkBarChain&) = delete;
    TrkBarChain& operator=(const TrkBarChain&) = delete;

    CTrkBar& Bar(int i);

private:
    std::vector<BYTE> m_records;
    int m_count { 0 };
};

// An item object built by the factory over a copy of a stored record, in memory of its own with room to grow.
class ItemFixture {
public:
    explicit ItemFixture(const Bytes& stored, int room = 64);
    ItemFixture(const ItemFixture&) = delete;
    ItemFixture& operator=(const ItemFixture&) = delete;

    template <class T> T* As() { return static_cast<T*>(m_item); }
    CScoreItem* Item() { return m_item; }
    // The record's stored form as a file holds it (its size field counts the stored bytes).
    Bytes Stored() const;

private:
    std::vector<BYTE> m_memory;
    CScoreItem* m_item { nullptr };
};

// The live records of a track measure in buffer order (removed ones left out unless asked), the end record not.
std::vector<CBarItem*> Records(CTrkBar& bar, bool withRemoved = false);
// The record at index i of the buffer (removed ones counted).
CBarItem* RecordAt(CTrkBar& bar, int i);
// Bytes of a memory record after its object word.
Bytes StoredBytesOf(const CBarItem* item);

// A lyric line "Lyrics 1" of one verse from its typed text, in the default text face at 11 points.
LyricLineSpec VerseLine(const std::string& text, int verse = 0);

} // namespace fixture
