/*
 * Turns the selected heads of notes into grace notes. For each note ProcessItem copies the header
 * and the selected heads into a new record, takes those heads off the note and queues the record
 * in m_pending. EndVoice then inserts the queued records into the measure, gives them their
 * positions through PlaceNewGraceNotes and renews beams and beat chart. When a note gives up all
 * its heads, a preference decides whether later items of the voice get earlier times or the grace
 * note sounds before the beat.
 */
#include "edit/CGraceTask.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/ErrorCode.h"
#include "items/BeamRecord.h"
#include "items/CRawNote.h"
#include "items/NoteDurations.h"
#include "items/NoteRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/BarRecord.h"
#include "score/CBar.h"
#include "score/CEngraverSettings.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemFactory.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"

namespace {

// The bytes in front of the first head: the object word and the fixed part of the note record.
// Head h of a queued record starts at kHeaderBytes + kHeadSize * h.
constexpr int kHeaderBytes = ItemRecord::kObjectWord + NoteRecord::kHeads;
constexpr BYTE kDotsMask = 0xC0;
// The position a new grace note has until it is placed in front of its note.
constexpr uint16_t kUnplaced = 0xFFFF;
constexpr BYTE kTieBits =
    HeadRecord::kGlissEnds | HeadRecord::kGlissStarts | HeadRecord::kTieEnds | HeadRecord::kTieStarts;

// Times and offsets are summed in 32 bits and held to the 16-bit range here, so 40000 becomes
// 32767 instead of wrapping to a negative value.
int16_t ClampI16(int32_t v)
{
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

} // namespace

void CGraceTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || m_trkBarRec == nullptr || !item->IsNote()) {
        return;
    }
    auto* note = static_cast<CRawNote*>(item);
    if (note->IsBeamed()) {
        if (CBarItem* beam = m_trkBarRec->FindBeam(note)) {
            beam->SetKindByte(static_cast<BYTE>(beam->GetKindByte() | BeamRecord::kRegroup));
        }
    }
    const int heads = note->GetHeadCount();
    // Room for all heads of the note, since the number of selected ones is not known yet; only the
    // part in use is queued.
    std::vector<BYTE> scratch;
    try {
        scratch.assign(static_cast<size_t>(kHeaderBytes + NoteRecord::kHeadSize * heads), 0);
    } catch (const std::bad_alloc&) {
        ThrowMemoryError();
    }
    std::memcpy(scratch.data(), reinterpret_cast<const BYTE*>(note), kHeaderBytes);
    BYTE* rec = StoredPart(scratch.data());
    StoreU8(rec + NoteRecord::kHeadCount, 0);
    StoreU8(rec + NoteRecord::kShape,
            static_cast<BYTE>((LoadU8(rec + NoteRecord::kShape) & ~kDotsMask) | NoteRecord::kGrace));
    StoreU8(rec + NoteRecord::kValue, LoadU8(rec + NoteRecord::kValue) & ~NoteRecord::kMarkCountMask);
    const int16_t graceSize = m_doc->GetEngraving().Get(EngravingRecord::kGraceSize);
    // A setting outside 1 to 255 does not fit the scale byte and gives way to kGraceHeadPercent.
    // Full size is stored as 0, so 100 becomes 0 while 70 stays 70.
    const int percent = graceSize >= 1 && graceSize <= 255 ? graceSize : kGraceHeadPercent;
    StoreU8(rec + ItemRecord::kScale, static_cast<BYTE>(percent == 100 ? 0 : percent));
    // The new note is neither selected nor linked: the items that ended or started at the note went with it.
    StoreU8(rec + BarItemRecord::kFlags,
            LoadU8(rec + BarItemRecord::kFlags) & ~(BarItemRecord::kSelected | BarItemRecord::kPartSelected));
    StoreU8(rec + NoteRecord::kNoteLink, LoadU8(rec + NoteRecord::kNoteLink) & ~NoteRecord::kLinkMask);

    // Time and length are taken before any head is removed, as the note is altered from here on.
    const uint16_t time = note->GetTime();
    const auto d = static_cast<int32_t>(note->GetDuration());
    int moved = 0;
    // Runs downwards so that removing a head leaves the indexes still to be visited valid. The
    // copies therefore lie in reverse order: with heads 0 and 2 selected, entry 0 is head 2 and
    // entry 1 is head 0.
    for (int h = heads - 1; h >= 0; --h) {
        if (!note->IsHeadSelected(h)) {
            continue;
        }
        BYTE* entry = scratch.data() + kHeaderBytes + NoteRecord::kHeadSize * moved;
        std::memcpy(entry, note->GetHead(h), NoteRecord::kHeadSize);
        StoreU8(entry + HeadRecord::kShape, LoadU8(entry + HeadRecord::kShape) & ~HeadRecord::kSelected);
        StoreU8(entry + HeadRecord::kScale, kGraceHeadPercent);
        // Removing the head removes its ties and glissandos.
        StoreU8(entry + HeadRecord::kTies, LoadU8(entry + HeadRecord::kTies) & ~kTieBits);
        ++moved;
        note->RemoveHead(static_cast<int16_t>(h));
    }
    if (moved == 0) {
        return;
    }
    StoreU8(rec + NoteRecord::kHeadCount, static_cast<BYTE>(moved));
    const int size = kHeaderBytes + NoteRecord::kHeadSize * moved;
    StoreI16(rec + ItemRecord::kSize, static_cast<int16_t>(size));
    BYTE* first = scratch.data() + kHeaderBytes;
    // The written value follows the play length of the first copied head, which is the selected
    // head with the highest index; the low four bits of the value byte are kept.
    const int code = TicksToDurationCode(LoadI32(first + HeadRecord::kPlayLength));
    StoreU8(rec + NoteRecord::kValue,
            static_cast<BYTE>((LoadU8(rec + NoteRecord::kValue) & 0x0F) | (code << NoteRecord::kValueShift)));

    // Some heads stay, so the note only shrinks. ResizeItem may return another address, and m_item
    // must follow it.
    if (moved < heads) {
        CBarItem* shrunk = m_trkBarRec->ResizeItem(note, -NoteRecord::kHeadSize * moved);
        if (shrunk != nullptr) {
            m_item = shrunk;
        }
    } else if (GetPreferences().GetFlag(PrefField::kGraceTakesTime)) {
        HoldLaterTimes(time, d);
    } else {
        // The grace note sounds before the beat, taking half the note's length from what comes before.
        for (int h = 0; h < moved; ++h) {
            // With a length of 480 an offset of 0 becomes -240.
            BYTE* offset = scratch.data() + kHeaderBytes + NoteRecord::kHeadSize * h + HeadRecord::kStartOffset;
            StoreI16(offset, ClampI16(LoadI16(offset) - d / 2));
        }
    }
    if (!m_pending) {
        m_pending.reset(new (std::nothrow) CGlobalBuffer);
    }
    if (!m_pending || !m_pending->Append(scratch.data(), static_cast<DWORD>(size))) {
        ThrowMemoryError();
    }
    m_graceChanged = true;
    SetChanged(true);
}

// Moves the later notes and rests of the voice d earlier in written time, and adds d to the start
// offset of each note head so that it sounds when it did before: time 960 with offset 0 and d 480
// becomes time 480 with offset 480. Selected items are left out, and no time goes below 0.
void CGraceTask::HoldLaterTimes(uint16_t after, int32_t d)
{
    for (CBarItem* other : m_trkBarRec->LiveItems()) {
        if (!other->IsNoteOrRest() || other->GetVoice() != m_voice || other->GetTime() <= after ||
            (other->GetFlags() & BarItemRecord::kSelected) != 0) {
            continue;
        }
        other->SetTime(static_cast<uint16_t>(std::max<int32_t>(other->GetTime() - d, 0)));
        if (other->IsNote()) {
            auto* later = static_cast<CRawNote*>(other);
            for (int h = 0; h < later->GetHeadCount(); ++h) {
                BYTE* offset = later->GetHead(h) + HeadRecord::kStartOffset;
                StoreI16(offset, ClampI16(LoadI16(offset) + d));
            }
        }
        other->Invalidate();
    }
}

void CGraceTask::EndVoice()
{
    if (!m_graceChanged || m_trkBarRec == nullptr) {
        return;
    }
    // Flag and buffer are both reset before the work, so the next voice starts with nothing
    // queued.
    m_graceChanged = false;
    std::unique_ptr<CGlobalBuffer> pending = std::move(m_pending);
    const DWORD bytes = pending ? pending->GetByteSize() : 0;
    for (DWORD at = 0; at + kHeaderBytes <= bytes;) {
        const BYTE* from = pending->GetData() + at;
        const BYTE* rec = from + ItemRecord::kObjectWord;
        const int size = LoadI16(rec + ItemRecord::kSize);
        // Records lie back to back and the stored size leads to the next one. A size below the
        // header or past the end of the buffer ends the loop, which a size of 0 would otherwise
        // keep at the same place.
        if (size < kHeaderBytes || at + static_cast<DWORD>(size) > bytes) {
            break;
        }
        // The first head's offset counts too: time 960 with offset -240 asks for a slot at 719,
        // with offset 0 for one at 959.
        const int16_t start = LoadI16(rec + NoteRecord::kHeads + HeadRecord::kStartOffset);
        // In front of whatever already stands at that time: a grace note comes before its note.
        CBarItem* slot = m_trkBarRec->NewItem(ClampI16(LoadI16(rec + BarItemRecord::kTime) + start - 1), size);
        if (slot == nullptr) {
            ThrowMemoryError();
        }
        // NewItem may have moved the pending block's neighbours, never the block itself.
        std::memcpy(StoredPart(slot), rec, static_cast<size_t>(size - ItemRecord::kObjectWord));
        // The copy above skips the object word and fills only the stored part, so the record is in
        // place when CreateItem gets the slot.
        auto* grace = static_cast<CRawNote*>(CreateItem(kNoteItem, slot));
        grace->SetPos(kUnplaced);
        grace->Layout();
        grace->Invalidate();
        at += static_cast<DWORD>(size);
    }
    m_trkBarRec->RecalcTimes();
    // Comes before beaming and the beat chart, so that neither meets a grace note still at
    // kUnplaced.
    PlaceNewGraceNotes();
    m_trkBarRec->AutoBeamVoice(static_cast<BYTE>(m_voice), 0);
    m_trkBarRec->UpdateMarkedItems();
    // The new chart places the items of every track of the measure again.
    if (m_barRec != nullptr && BackupTrackBars(0, m_bar, m_score->GetTrackCount() - 1, m_bar)) {
        m_barRec->RebuildBeatChart(m_track, m_track);
    }
    m_trkBarRec->Invalidate();
}

// Gathers grace notes in run until the next ordinary note or rest of the voice, then places the
// new ones relative to it. Grace notes that already had a position keep it, but still count in the
// spacing.
void CGraceTask::PlaceNewGraceNotes()
{
    const CStaff* staff = m_lineRec != nullptr ? m_lineRec->GetStaff(m_track) : nullptr;
    // A staff space of 10 gives 15; without a staff the gap is 1, so neighbours still differ.
    const int32_t gap = std::max<int32_t>(staff != nullptr ? staff->GetSpace() * 3 / 2 : 0, 1);
    std::vector<CBarItem*> run;
    for (CBarItem* rec : m_trkBarRec->LiveItems()) {
        if (!rec->IsNoteRestOrRaw() || rec->GetVoice() != m_voice) {
            continue;
        }
        if (static_cast<CRawHead*>(rec)->IsGrace()) {
            run.push_back(rec);
            continue;
        }
        // The grace notes in front of a note stand just left of it, a space and a half apart.
        for (size_t i = 0; i < run.size(); ++i) {
            if (run[i]->GetPos() != kUnplaced) {
                continue;
            }
            int32_t pos = rec->GetPos();
            if (m_barRec != nullptr) {
                // In a run of three the notes stand 3, 2 and 1 gaps to the left, so the last is
                // nearest. The clamp keeps them between the measure's start and the note itself.
                const auto back = static_cast<int32_t>(run.size() - i);
                pos = std::clamp<int32_t>(m_barRec->XToPos(m_barRec->PosToX(pos) - gap * back), 0, pos);
            }
            run[i]->SetPos(static_cast<uint16_t>(pos));
        }
        run.clear();
    }
    // Grace notes with nothing after them in the measure stand at its end.
    for (CBarItem* rec : run) {
        if (rec->GetPos() == kUnplaced) {
            rec->SetPos(BarRecord::kPositionScale);
        }
    }
}
