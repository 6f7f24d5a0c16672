/*
 * Builds raw record bytes for scores that tests play. Each function takes a base record from the
 * shared builders and then overwrites single fields at the offsets named by the record classes.
 * Bytes it doesn't touch stay as the builder left them.
 */
#include "tests/support/PlayedScores.h"

#include "items/DynamicRecord.h"
#include "items/JumperRecord.h"
#include "items/MidiDataRecord.h"
#include "items/NoteRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/ItemTypes.h"

namespace fixture::play {

Bytes MakeNote(const NoteAt& n)
{
    HeadSpec head;
    head.key = n.key;
    head.playLength = n.length;
    head.tieBits = n.ties;
    head.startOffset = n.offset;
    head.velocity = 100;
    NoteSpec spec;
    spec.time = n.time;
    spec.pos = n.pos;
    spec.value = n.value;
    spec.heads = { head };
    Bytes b = Note(spec);
    // Points into b's own buffer, so b must not grow while h is in use.
    BYTE* h = b.data() + NoteRecord::kHeads;
    h[HeadRecord::kVelocity2] = 64;
    // The step fills the low five bits, and the upper three keep what Note wrote. A step of -1 is
    // stored as 0x1F.
    h[HeadRecord::kTrill] = static_cast<BYTE>((h[HeadRecord::kTrill] & ~0x1F) | (n.trillStep & 0x1F));
    // The rate takes the high nibble beside the kept low one; only 0 to 15 fits.
    b[NoteRecord::kNoteLink] = static_cast<BYTE>((b[NoteRecord::kNoteLink] & 0x0F) | (n.trillRate << 4));
    if (n.auxFirst) {
        b[NoteRecord::kNoteFlags] |= NoteRecord::kTrillFromUpper;
    }
    return b;
}

Bytes Jumper(BYTE kind, BYTE passes, int16_t target)
{
    Bytes b = Item({ .type = kJumperItem, .subtype = kind });
    b[JumperRecord::kPasses] = passes;
    StoreI16(b.data() + JumperRecord::kTarget, target);
    return b;
}

Bytes Controller(int16_t time, BYTE number, BYTE value)
{
    Bytes b = Item({ .type = kControllerItem, .time = time });
    b[MidiDataRecord::kData1] = number;
    b[MidiDataRecord::kData2] = value;
    return b;
}

Bytes Dynamic(int16_t time, int mark, BYTE volume)
{
    Bytes b = Item({ .type = kDynamicItem, .time = time });
    b[DynamicRecord::kMark] = static_cast<BYTE>(mark << DynamicRecord::kMarkShift);
    b[DynamicRecord::kValue] = volume;
    return b;
}

} // namespace fixture::play
