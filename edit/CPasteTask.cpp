/*
 * Pastes copied score items at the cursor, replacing what is there, merging with it, or taking
 * only chosen kinds. Execute copies and checks the clipboard block, saves the region for undo,
 * makes room, clears the target if needed and then handles each track in turn. The kSelected flag
 * ties the passes together: old marks are cleared first, so a selected record is a pasted one
 * until finishing takes the mark off. Selected together with removed means a hidden clef marker or
 * a merged note waiting for a voice. The passes over a track therefore depend on their order.
 */
#include "edit/CPasteTask.h"

#include <algorithm>
#include <cstring>

#include "edit/CClipboard.h"
#include "edit/CPasteDlg.h"
#include "edit/ClipboardRecord.h"
#include "foundation/Messages.h"
#include "items/COttava.h"
#include "items/CRawHead.h"
#include "items/CRawNote.h"
#include "items/KeyClefTables.h"
#include "items/NoteRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "platform/mem/GlobalMemory.h"
#include "score/BarRecord.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/DocHeaderRecord.h"
#include "score/ItemFactory.h"
#include "score/ItemTypes.h"
#include "score/MeterRecord.h"
#include "score/TrkBarRecord.h"

namespace {

constexpr UINT kDamagedClipboardMessage = 10050;

bool IsNoteLike(BYTE type)
{
    return type == kNoteItem || type == kRestItem || type == kRawNoteItem;
}

// Covers six consecutive type numbers starting at kKeyPressureItem, so it depends on how the item
// types are numbered.
bool PasteTaskIsMidiData(BYTE type)
{
    return type >= kKeyPressureItem && type <= kKeyPressureItem + 5;
}

// A clipboard record (four-byte object word) rebuilt in memory form with its class.
std::vector<BYTE> MemoryRecord(const BYTE* clip)
{
    // Both forms count their own object word in the size, so it is taken off here and the memory
    // form's word added below. A clipboard size of 24 leaves 20 stored bytes; with an 8-byte word
    // in memory the record becomes 28 bytes long.
    const int stored = LoadI16(clip + ClipboardRecord::kObjectWord + ItemRecord::kSize) - ClipboardRecord::kObjectWord;
    std::vector<BYTE> record(static_cast<size_t>(ItemRecord::kObjectWord + stored), 0);
    std::memcpy(record.data() + ItemRecord::kObjectWord, clip + ClipboardRecord::kObjectWord,
                static_cast<size_t>(stored));
    StoreI16(record.data() + ItemRecord::kObjectWord + ItemRecord::kSize,
             static_cast<int16_t>(ItemRecord::kObjectWord + stored));
    // Comes after the copy, because the type that selects the class is read from the copied bytes.
    CreateItem(record[ItemRecord::kObjectWord + ItemRecord::kType], record.data());
    return record;
}

// The size includes the object word, so it is also the distance to the next record in the block.
int ClipRecordSize(const BYTE* clip)
{
    return LoadI16(clip + ClipboardRecord::kObjectWord + ItemRecord::kSize);
}

} // namespace

// One array for the whole run of the program: the choices of one Paste Special are still set at
// the next. They start with everything off.
std::array<BYTE, CPasteTask::kOptionCount>& CPasteTask::SpecialOptions()
{
    static std::array<BYTE, kOptionCount> options {};
    return options;
}

// Parameter 1 merges and 2 pastes specially, so the two modes exclude each other; any other value
// is a plain paste that replaces.
void CPasteTask::Begin(CVesDoc* doc, uint32_t commandId, int32_t parameter)
{
    CCruise::Begin(doc, commandId, parameter);
    m_merge = parameter == 1;
    m_special = parameter == 2;
}

// Only Paste Special asks anything. FALSE means the user cancelled or the dialog's template could
// not be registered.
BOOL CPasteTask::DoDialog()
{
    if (!m_special) {
        return TRUE;
    }
    CPasteDlg dialog(SpecialOptions());
    return dialog.Run() ? TRUE : FALSE;
}

// Plain paste and merge accept every type here. Paste Special accepts only the types listed, so
// clefs, for one, are refused whatever is ticked. Beams, ties, slurs and the like go with the
// notes they belong to. Meters and beat charts have their own option but are handled by
// PasteMeasureAttributes.
bool CPasteTask::Taken(BYTE type) const
{
    if (!m_special) {
        return true;
    }
    const auto& on = SpecialOptions();
    switch (type) {
    case kLyricItem:
        return on[kLyrics] != 0;
    case kChordItem:
        return on[kChords] != 0;
    case kTempoItem:
        return on[kTempos] != 0;
    case kTextItem:
    case kPageTextItem:
        return on[kText] != 0;
    case kNoteItem:
    case kRestItem:
    case kRawNoteItem:
    case kBeamItem:
    case kCrescItem:
    case kGlissandoItem:
    case kSlurItem:
    case kTieItem:
    case kTupletItem:
        return on[kNotes] != 0;
    default:
        return false;
    }
}

uint16_t CPasteTask::CopiedBarLength(const ClipboardBlock::BarEntry& bar)
{
    return LoadU16(bar.record + ClipboardRecord::kObjectWord + BarRecord::kMeter + MeterRecord::kBarLength);
}

// Counts only the entries of the wanted track, since seen is raised only when the track matches.
// With entries for tracks 0, 1, 0, 1, index 1 of track 1 is the fourth entry. Null means the track
// has no such measure.
const ClipboardBlock::TrkBarEntry* CPasteTask::SourceMeasure(int track, int index) const
{
    int seen = 0;
    for (const ClipboardBlock::TrkBarEntry& entry : m_block.trkBars) {
        if (entry.record[ClipboardRecord::kObjectWord + TrkBarRecord::kTrack] == track && seen++ == index) {
            return &entry;
        }
    }
    return nullptr;
}

// Nothing in the score changes until the block has been read and accepted. From SaveForUndo on, a
// failed allocation throws instead of returning.
void CPasteTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    // Nothing to paste is no step of the history.
    SetUndoable(false);
    const CClipboard& clipboard = TheClipboard();
    if (clipboard.IsEmpty() || clipboard.GetTag() != CClipboard::kScoreItemsTag) {
        return;
    }
    // The task works on its own copy, so the clipboard can be pasted again.
    HGLOBAL block = clipboard.GetBlock();
    const auto* data = static_cast<const BYTE*>(GlobalLock(block));
    // GlobalSize may report more than was asked for when the block was allocated, so bytes can
    // follow the real content.
    m_bytes.assign(data, data + GlobalSize(block));
    GlobalUnlock(block);
    const auto version = static_cast<uint16_t>(LoadI16(m_doc->GetHeader() + DocHeaderRecord::kWriterVersion));
    const ClipboardRefusal refusal = ReadClipboardBlock(m_bytes.data(), m_bytes.size(), version, &m_block);
    if (refusal == ClipboardRefusal::malformed) {
        // Nothing of a damaged block is pasted: the user learns why the command did nothing.
        ShowMessageRes(kMessageStop, kDamagedClipboardMessage);
        return;
    }
    // Other refusals, and a block without measures, end the command silently and leave no step in
    // the history.
    if (refusal != ClipboardRefusal::none || m_block.bars.empty()) {
        return;
    }
    SetUndoable(true);
    m_header = m_block.header;
    m_firstTrack = LoadI16(m_header + ClipboardRecord::kFirstTrack);
    m_copiedLastTrack = LoadI16(m_header + ClipboardRecord::kLastTrack);
    m_lowVoice = LoadI16(m_header + ClipboardRecord::kLowVoice);
    m_highVoice = LoadI16(m_header + ClipboardRecord::kHighVoice);
    m_firstTime = LoadI16(m_header + ClipboardRecord::kFirstTime);
    m_span = LoadU32(m_header + ClipboardRecord::kSpan);
    m_extent = LoadU32(m_header + ClipboardRecord::kExtent);
    m_notesCopied = m_header[ClipboardRecord::kNotesCopied] != 0;
    // The spans reach no further than the copied measures and one note's length past them, whatever a damaged
    // header says.
    uint32_t copiedLength = 32767;
    // Two copied measures of length 1920 limit both spans to 32767 + 3840 = 36607.
    for (const ClipboardBlock::BarEntry& bar : m_block.bars) {
        copiedLength += CopiedBarLength(bar);
    }
    m_extent = std::min(m_extent, copiedLength);
    m_span = std::min(m_span, copiedLength);

    CScoreCursor& cursor = m_doc->GetCursor();
    const int startPage = cursor.page;
    // The cursor is forced into the score's range before its values serve as indices; voices run
    // from 0 to 7.
    m_startTrack = static_cast<int16_t>(std::clamp<int>(cursor.track, 0, m_score->GetTrackCount() - 1));
    m_startBar = static_cast<int16_t>(std::clamp<int>(cursor.bar, 0, m_score->GetBarCount() - 1));
    m_startVoice = static_cast<int16_t>(std::clamp<int>(cursor.voice, 0, 7));
    m_startTime = static_cast<int16_t>(std::max<int>(cursor.time, 0));
    // Copied tracks that do not fit are cut off: tracks 2 to 4 pasted at track 5 of a score with 7
    // tracks would reach 5 + 2 = 7, and the limit makes it 6. Voices are limited to 7 in the same
    // way.
    m_lastTrack = static_cast<int16_t>(
        std::min<int>(m_startTrack + std::max(m_copiedLastTrack - m_firstTrack, 0), m_score->GetTrackCount() - 1));
    m_lastVoice = static_cast<int16_t>(std::min<int>(m_startVoice + std::max(m_highVoice - m_lowVoice, 0), 7));

    SaveForUndo();
    MakeRoom();
    // Only a paste that brings notes and is meant to replace clears its target. A merge keeps what
    // is there, and so does Paste Special with notes switched off.
    if (!m_merge && (!m_special || SpecialOptions()[kNotes] != 0) && m_notesCopied) {
        ClearTargets();
    }
    PasteTracks();

    SetChanged(true);
    m_doc->SetModified();
    const auto& options = SpecialOptions();
    if (m_special && std::all_of(options.begin(), options.end(), [](BYTE on) { return on == 0; })) {
        // Paste Special with every choice off takes nothing, yet counts as an edit: its step and modified mark stay.
        KeepStepWithoutChange();
    }
    m_doc->NotifyToolWindow(CVesDoc::kGraphicWindow, CVesDoc::kHintBarCount);
    m_score->UpdateSignatures(m_startBar, TRUE);
    if (cursor.page != startPage) {
        SetRedrawAll(true);
    }
    PlaceCursor();
}

void CPasteTask::SaveForUndo()
{
    // The paste reaches from the cursor time through the copied span: every measure it may write into is saved,
    // and the one after it for what a note split over the last barline puts there.
    int bar = m_startBar;
    // Kept in 64 bits because the extent is a 32-bit unsigned value and the start time is added to
    // it. With measures of 1920, a start of 1000 and an extent of 3000, 4000 falls to 2080 and
    // then to 160: the paste ends two measures on, and the third is saved too.
    int64_t remaining = static_cast<int64_t>(m_startTime) + m_extent;
    while (bar < m_score->GetBarCount() - 1 && remaining >= m_score->GetBar(bar)->GetBarLength()) {
        remaining -= m_score->GetBar(bar)->GetBarLength();
        ++bar;
    }
    const int last = std::min(bar + 1, m_score->GetBarCount() - 1);
    if (!BackupRegion(m_startTrack, m_startBar, m_lastTrack, last)) {
        AfxThrowMemoryException();
    }
    // Items selected before the paste would pass for pasted ones: the saved copies keep their marks.
    for (int t = m_startTrack; t <= m_lastTrack; ++t) {
        for (int b = m_startBar; b <= last; ++b) {
            for (CBarItem* rec : m_score->GetTrackBar(t, b)->LiveItems()) {
                // Done after the backup and before anything is pasted. FixPastedClefs,
                // SplitPastedItem and the later passes know pasted records by kSelected alone, so
                // an old mark left here would make them change existing music.
                rec->SetFlags(rec->GetFlags() & ~(BarItemRecord::kSelected | BarItemRecord::kPartSelected));
            }
        }
    }
}

void CPasteTask::MakeRoom()
{
    CScoreCursor& cursor = m_doc->GetCursor();
    // A cursor at or past the end of its measure starts the paste at the beginning of the next
    // one, which is appended if the cursor was in the last. Start and cursor move together, so the
    // later steps see the same place.
    if (m_startTime >= m_score->GetBar(m_startBar)->GetBarLength()) {
        if (m_startBar == m_score->GetBarCount() - 1) {
            AppendMeasure();
        }
        ++m_startBar;
        m_startTime = 0;
        cursor.bar = m_startBar;
        cursor.time = 0;
        // The measure now started at is saved as well.
        int bar = m_startBar;
        int64_t remaining = m_extent;
        while (bar < m_score->GetBarCount() - 1 && remaining >= m_score->GetBar(bar)->GetBarLength()) {
            remaining -= m_score->GetBar(bar)->GetBarLength();
            ++bar;
        }
        if (!BackupRegion(m_startTrack, m_startBar, m_lastTrack, std::min(bar + 1, m_score->GetBarCount() - 1))) {
            AfxThrowMemoryException();
        }
    }
    // The test includes equality, so a paste that ends exactly on a barline also gets the measure
    // after it: with a start of 960, an extent of 960 and a length of 1920, the remaining 1920
    // still moves on. PasteTrack treats a time equal to the measure's length as belonging to the
    // next measure in the same way.
    int64_t remaining = static_cast<int64_t>(m_extent) + m_startTime;
    for (int bar = m_startBar; remaining >= m_score->GetBar(bar)->GetBarLength();) {
        remaining -= m_score->GetBar(bar)->GetBarLength();
        if (++bar >= m_score->GetBarCount()) {
            AppendMeasure();
        }
    }
    m_doc->SetCursorBar(m_startBar, TRUE);
}

// Works in times counted from the start of the first target measure, with offset adding up the
// lengths of the measures passed. Both ends of the range count, so an item starting exactly at
// start plus span goes too. Only voices the paste will fill are touched.
void CPasteTask::ClearTargets()
{
    const int64_t from = m_startTime;
    const int64_t to = from + m_span;
    const bool chords = m_special && SpecialOptions()[kChords] != 0;
    for (int t = m_startTrack; t <= m_lastTrack; ++t) {
        int64_t offset = 0;
        for (int b = m_startBar; b < m_score->GetBarCount() && offset <= to; ++b) {
            CTrkBar* trkBar = m_score->GetTrackBar(t, b);
            trkBar->SetContext();
            for (CBarItem* rec : trkBar->LiveItems()) {
                const BYTE type = rec->GetType();
                const int64_t at = offset + rec->GetTime();
                if (rec->GetVoice() < m_startVoice || rec->GetVoice() > m_lastVoice || at < from || at > to) {
                    continue;
                }
                // These kinds stay even when the notes around them are replaced. Chord symbols
                // give way only when Paste Special brings chords of its own.
                if (type == kClefItem || type == kKeySigItem || type == kTextItem || type == kPageTextItem ||
                    type == kTempoItem || (type == kChordItem && !chords)) {
                    continue;
                }
                if (!PasteTaskIsMidiData(type)) {
                    rec->Invalidate();
                }
                rec->Delete();
            }
            offset += m_score->GetBar(b)->GetBarLength();
        }
    }
}

void CPasteTask::PasteTracks()
{
    CScoreCursor& cursor = m_doc->GetCursor();
    // The start is moved to the time GetVoiceEndBefore finds for the start voice at the cursor, a
    // negative answer counting as 0. A copy without notes keeps the cursor's own time.
    if (m_notesCopied) {
        CTrkBar* trkBar = m_score->GetTrackBar(m_startTrack, m_startBar);
        const uint16_t position = m_score->GetBar(m_startBar)->TimeToPos(m_startTime);
        m_startTime = static_cast<int16_t>(
            std::max<int32_t>(trkBar->GetVoiceEndBefore(static_cast<BYTE>(m_startVoice), position), 0));
    }
    // Set before the first track, because PasteTrack only ever moves the end bar forward.
    m_endBar = m_startBar;
    m_endTime = m_startTime;
    // Meters go in before any item, since PasteTrack divides the material by the measure lengths
    // that those meters determine.
    if (m_special) {
        PasteMeasureAttributes();
    }
    int lastTarget = -1;
    int lastBar = m_startBar;
    for (int source = m_firstTrack, target = m_startTrack; source <= m_copiedLastTrack; ++source, ++target) {
        if (target >= m_score->GetTrackCount()) {
            break;
        }
        // The order matters. PasteTrack leaves hidden clef markers that FixPastedClefs uses up,
        // and FixPastedClefs needs the pasted marks that FinishPastedBars then takes off. In a
        // merge, FinishPastedBars sets the notes aside, and RevoiceMergedNotes looks for exactly
        // those.
        PasteTrack(source, target);
        FixPastedClefs(target);
        FinishPastedBars(target);
        if (m_merge) {
            RevoiceMergedNotes(target);
            lastTarget = target;
            lastBar = std::max<int>(lastBar, m_endBar);
        }
    }
    if (m_merge && lastTarget >= m_startTrack) {
        // The merged notes' own ties stayed behind in voice 7: the notes that came tied are tied again.
        CSelect::Range range;
        range.firstTrack = m_startTrack;
        range.firstBar = m_startBar;
        range.lastTrack = static_cast<int16_t>(lastTarget);
        range.lastBar = static_cast<int16_t>(std::min<int>(lastBar, m_score->GetBarCount() - 1));
        m_doc->AddTiesForPaste(range);
    }
    m_doc->SetCursorBar(cursor.bar, TRUE);
}

// Pastes what belongs to whole measures, not to a track: the first copied measure goes to the
// start bar, the second to the one after, regardless of the cursor's time within the measure.
void CPasteTask::PasteMeasureAttributes()
{
    const auto& on = SpecialOptions();
    int target = m_startBar;
    for (const ClipboardBlock::BarEntry& copied : m_block.bars) {
        // Measures copied beyond the score's end have no target: the score's measure count is the limit.
        if (target >= m_score->GetBarCount()) {
            break;
        }
        CBar* bar = m_score->GetBar(target++);
        if (on[kMeters] != 0) {
            std::memcpy(bar->Meter(), copied.record + ClipboardRecord::kObjectWord + BarRecord::kMeter,
                        MeterRecord::kSize);
        }
        const BYTE* item = copied.items;
        for (int i = 0; i < copied.itemCount; ++i, item += ClipRecordSize(item)) {
            const BYTE type = item[ClipboardRecord::kObjectWord + ItemRecord::kType];
            const bool tempo = type == kTempoItem && on[kTempos] != 0;
            const bool chart = type == kBeatChartItem && on[kMeters] != 0;
            if (!tempo && !chart) {
                continue;
            }
            // The old beat chart is taken out first, so the measure does not end up with two.
            if (chart && bar->GetBeatChart() != nullptr) {
                bar->GetItems()->Remove(bar->GetBeatChart());
                bar->RelinkItems();
            }
            std::vector<BYTE> record = MemoryRecord(item);
            if (!bar->InsertItem(reinterpret_cast<CBarItem*>(record.data()))) {
                AfxThrowMemoryException();
            }
        }
    }
}

// Failure throws, so callers can use the new last measure at once without a check.
void CPasteTask::AppendMeasure()
{
    // Every track gains a track measure and the layout changes: all of it is saved once, before the first append,
    // so that Undo takes the new measure away from every track.
    if (!m_appendSaved) {
        if (!BackupRegion(0, m_startBar, m_score->GetTrackCount() - 1, m_score->GetBarCount() - 1)) {
            AfxThrowMemoryException();
        }
        BackupPageSetup();
        m_layoutChanged = true;
        SetRedrawAll(true);
        m_appendSaved = true;
    }
    if (m_score->AppendBar(FALSE) == nullptr) {
        AfxThrowMemoryException();
    }
}

// Moves the caller's bar index along with the returned measure, and appends a measure when the
// index passes the end, so there is always one to return.
CTrkBar* CPasteTask::NextTargetMeasure(int track, int* bar)
{
    if (++*bar >= m_score->GetBarCount()) {
        AppendMeasure();
    }
    return m_score->GetTrackBar(track, *bar);
}

// Places items by time differences, not by measure: the distance from the previous source item is
// added to a running target time, which is carried over as many barlines as needed. With measures
// of 1920 and a start of 1440, an item at 0 lands at 1440; the next, at 960, reaches 2400 and so
// lands at 480 in the following measure. Source and target measures may thus differ in length or
// alignment.
void CPasteTask::PasteTrack(int sourceTrack, int targetTrack)
{
    int bar = m_startBar;
    CTrkBar* target = m_score->GetTrackBar(targetTrack, bar);
    target->SetContext();
    target->PurgeDeleted();
    int32_t targetTime = m_startTime;
    int32_t endTime = m_startTime + static_cast<int32_t>(m_extent);
    int16_t clef = 0;
    int16_t key = 0;
    // The first call gives the clef and key at the measure's start; the second replaces them with
    // any change already in force at position 0.
    target->GetStartClefAndKey(&clef, &key);
    target->GetClefAndKeyAt(0, &clef, &key);
    // The header's tables are read with this index, which is held to 0 to 63.
    const auto slot = static_cast<size_t>(std::clamp(sourceTrack, 0, 63));
    m_clefCheck = m_header[ClipboardRecord::kVoices + slot] == 0 &&
                  (m_header[ClipboardRecord::kClefs + slot] != clef || m_header[ClipboardRecord::kKeys + slot] != key);
    m_sourceClef = m_header[ClipboardRecord::kClefs + slot];
    m_targetClef = m_sourceClef;
    int64_t timeBase = 0;
    // Starting from the copy's first time makes the first difference zero for an item at that
    // time, so it lands exactly at the start time.
    int64_t lastSourceTime = m_firstTime;
    for (size_t m = 0; m < m_block.bars.size(); ++m) {
        const ClipboardBlock::TrkBarEntry* copied = SourceMeasure(sourceTrack, static_cast<int>(m));
        const uint16_t copiedLength = CopiedBarLength(m_block.bars[m]);
        // Stopping on a zero length also protects the remainder taken with copiedLength just
        // below.
        if (copied == nullptr || copiedLength == 0) {
            break;
        }
        {
            const uint16_t length = m_score->GetBar(bar)->GetBarLength();
            // False while source and target barlines coincide, when items can keep their
            // horizontal positions. A paste starting at 480 from a copy that began at 0 gives 480
            // % 1920, which is not 0, so PasteItem works the positions out from the times.
            m_misaligned = timeBase % copiedLength != 0 || (targetTime - lastSourceTime) % length != 0;
        }
        const BYTE* clip = copied->items;
        for (int i = 0; i < copied->itemCount; ++i, clip += ClipRecordSize(clip)) {
            std::vector<BYTE> record = MemoryRecord(clip);
            auto* item = reinterpret_cast<CBarItem*>(record.data());
            const BYTE type = item->GetType();
            // An item outside its copied measure has no place in the paste.
            if (item->GetSignedTime() < 0 || item->GetSignedTime() > copiedLength) {
                continue;
            }
            // Noted before Taken is asked: even a clef that is not pasted tells which clef the
            // following notes were written in.
            if (type == kClefItem) {
                m_sourceClef = static_cast<int16_t>(item->GetValue());
            }
            const int64_t sourceTime = timeBase + item->GetSignedTime();
            targetTime += static_cast<int32_t>(sourceTime - lastSourceTime);
            lastSourceTime = sourceTime;
            // The end time is reduced along with the target time, so both stay relative to the
            // current measure. The measure being left is sorted here, as the code below sorts only
            // the one in which the copied measure ends.
            while (targetTime >= m_score->GetBar(bar)->GetBarLength()) {
                const uint16_t length = m_score->GetBar(bar)->GetBarLength();
                endTime -= length;
                targetTime -= length;
                target->SortItems();
                target = NextTargetMeasure(targetTrack, &bar);
                target->SetContext();
            }
            // Voices keep their distance from the lowest copied voice: copied voices 2 and 3
            // pasted at voice 0 become 0 and 1. Those that would pass 7 are dropped.
            const int voice = m_startVoice + item->GetVoice() - m_lowVoice;
            // Nothing lands before the paste's start.
            if (voice < 0 || voice > 7 || targetTime < 0 || !Taken(type)) {
                continue;
            }
            // A clef at the very end of a copied measure belongs to the end of the measure before the target.
            if (type == kClefItem && targetTime == 0 && bar > 0 && item->GetSignedTime() >= copiedLength) {
                CTrkBar* before = m_score->GetTrackBar(targetTrack, bar - 1);
                PasteItem(item, targetTrack, voice, item->GetSignedTime(), before);
                continue;
            }
            PasteItem(item, targetTrack, voice, static_cast<int16_t>(targetTime), target);
        }
        target->SortItems();
        target->Invalidate();
        // The base grows by each copied measure's full length, even one whose items were all
        // refused, so later measures keep their distance.
        timeBase += copiedLength;
        m_endBar = static_cast<int16_t>(std::max<int>(m_endBar, bar));
        if (bar == m_endBar) {
            m_endTime = static_cast<int16_t>(std::clamp<int32_t>(endTime, 0, 32767));
        }
    }
}

// Puts one item into the target measure and marks it as pasted. The source record is in the
// caller's own buffer, so it stays valid when new records move the ones in the target. Key
// signatures are never pasted as items.
void CPasteTask::PasteItem(CBarItem* source, int targetTrack, int voice, int16_t time, CTrkBar* target)
{
    const BYTE type = source->GetType();
    if (targetTrack >= m_score->GetTrackCount() || type == kKeySigItem) {
        return;
    }
    // Merge takes the notes and what stays with them; each goes to voice 7 until a free voice is found for it.
    if (m_merge) {
        if (type != kNoteItem && type != kTieItem && type != kPictItem) {
            return;
        }
        voice = 7;
    }
    CBar* bar = target->GetBar();
    uint16_t position = source->GetPos();
    // Recomputed positions are held to 0 to 1023, the range of positions within a measure.
    if (!PasteTaskIsMidiData(type) && m_misaligned && bar != nullptr) {
        position = static_cast<uint16_t>(std::clamp<int>(bar->TimeToPos(time), 0, 1023));
    }
    if (type != kClefItem) {
        int16_t clef = 0;
        int16_t key = 0;
        target->GetStartClefAndKey(&clef, &key);
        target->GetClefAndKeyAt(position, &clef, &key);
        // A marker is needed only when the clef at this place has changed since the last pasted
        // item and also differs from the source's. It is both selected and removed: walks over
        // live items pass it by, while FixPastedClefs, which reads all the records, finds it.
        if (clef != m_targetClef && clef != m_sourceClef) {
            // Marks where the pasted notes' clef and the target's part: the notes after it move to the target clef.
            CBarItem* marker = target->AddNewItem(kClefItem, time);
            if (marker == nullptr) {
                AfxThrowMemoryException();
            }
            marker->SetValue(m_sourceClef);
            marker->SetPos(position);
            marker->SetFlags(BarItemRecord::kSelected | BarItemRecord::kRemoved);
        }
        m_targetClef = clef;
    } else {
        // A pasted clef is in force for the items that follow it, so they need no marker for it.
        m_targetClef = static_cast<int16_t>(source->GetValue());
        SetRedrawAll(true);
    }
    const int size = source->GetSize();
    CBarItem* placed = target->NewItem(time, size);
    if (placed == nullptr) {
        AfxThrowMemoryException();
    }
    // The object word is left out of the copy; CreateItem then sets up the class on the copied
    // content. The flags, voice and time that came with the source are replaced afterwards.
    std::memcpy(reinterpret_cast<BYTE*>(placed) + ItemRecord::kObjectWord,
                reinterpret_cast<const BYTE*>(source) + ItemRecord::kObjectWord,
                static_cast<size_t>(size - ItemRecord::kObjectWord));
    auto* item = static_cast<CBarItem*>(CreateItem(type, placed));
    item->SetFlags(static_cast<BYTE>((item->GetFlags() & ~(BarItemRecord::kRemoved | BarItemRecord::kPartSelected)) |
                                     BarItemRecord::kSelected));
    item->SetVoice(static_cast<BYTE>(voice));
    item->SetTime(static_cast<uint16_t>(time));
    if (position != source->GetPos()) {
        item->MoveToPos(position);
    }
    if (type == kNoteItem || type == kRawNoteItem) {
        // A head shown on a neighbouring staff keeps it only while that staff's track exists.
        auto* note = static_cast<CRawNote*>(item);
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            const int offset = note->GetHeadStaffOffset(h);
            // A head with offset -1 pasted into track 0 would point at track -1, so it is moved by
            // +1, back to its own staff.
            if (offset != 0 && (targetTrack + offset < 0 || targetTrack + offset >= m_score->GetTrackCount())) {
                note->MoveHeadStaff(static_cast<int16_t>(h), static_cast<int16_t>(-offset));
            }
        }
    }
    if (type == kTempoItem) {
        // A pasted tempo mark takes the place of the one at its time.
        for (CBarItem* rec : target->LiveItems()) {
            if (rec != item && rec->GetType() == kTempoItem && rec->GetTime() == item->GetTime()) {
                rec->Delete();
            }
        }
    }
}

// Adjusts pasted notes to the clef where they now stand and deletes clefs that repeat the one in
// force. It walks every record, not just the live ones, because the markers left by PasteItem are
// flagged as removed.
void CPasteTask::FixPastedClefs(int track)
{
    int16_t inForce = 0;
    int16_t key = 0;
    CTrkBar* first = m_score->GetTrackBar(track, m_startBar);
    first->GetStartClefAndKey(&inForce, &key);
    int shift = 0;
    for (int b = m_startBar; b <= m_endBar && b < m_score->GetBarCount(); ++b) {
        CTrkBar* trkBar = m_score->GetTrackBar(track, b);
        trkBar->SetContext();
        for (CBarItem* rec = trkBar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
             rec = trkBar->NextRecord(rec)) {
            const BYTE flags = rec->GetFlags();
            const bool pasted = (flags & BarItemRecord::kSelected) != 0;
            if (rec->GetType() == kClefItem) {
                if ((flags & BarItemRecord::kRemoved) != 0) {
                    if (pasted) {
                        // Shifts add up from marker to marker and hold for the pasted notes after
                        // them, across barlines too, until a real clef resets them to 0. The
                        // marker is then deselected, so no later pass takes it for pasted
                        // material.
                        shift += GetClefStepShift(inForce, rec->GetValue());
                        rec->SetFlags(flags & ~BarItemRecord::kSelected);
                    }
                    continue;
                }
                if (rec->GetValue() == inForce) {
                    rec->Delete();
                }
                inForce = static_cast<int16_t>(rec->GetValue());
                shift = 0;
                continue;
            }
            if (pasted && shift != 0 && (flags & BarItemRecord::kRemoved) == 0 &&
                (rec->GetType() == kNoteItem || rec->GetType() == kRawNoteItem)) {
                auto* note = static_cast<CRawNote*>(rec);
                for (int h = 0; h < note->GetHeadCount(); ++h) {
                    note->ShiftLine(static_cast<int16_t>(h), static_cast<int16_t>(shift));
                }
            }
        }
    }
}

// Splits at most one item per call and returns true, so the caller starts a fresh walk over the
// changed records. With a measure of 1920, a note at 1440 lasting 960 ends at 2400 and is split.
// The score's last measure has no successor, so nothing is split there.
bool CPasteTask::SplitPastedItem(CTrkBar* trkBar)
{
    CBar* bar = trkBar->GetBar();
    if (bar == nullptr || trkBar->IsLastBar()) {
        return false;
    }
    const int32_t length = bar->GetPlayLength();
    for (CBarItem* rec : trkBar->LiveItems()) {
        if ((rec->GetFlags() & BarItemRecord::kSelected) == 0 || !rec->IsNoteRestOrRaw()) {
            continue;
        }
        auto* item = static_cast<CRawHead*>(rec);
        // A rest at the measure's start may be a whole-measure rest, which lasts exactly its measure.
        if (item->IsGrace() || (rec->IsRest() && rec->GetSignedTime() == 0) || item->GetEndTime() <= length) {
            continue;
        }
        if (!trkBar->SplitOverBarline(rec)) {
            AfxThrowMemoryException();
        }
        return true;
    }
    return false;
}

void CPasteTask::ChainPastedOttavas(int track)
{
    // The track's pasted ottavas, in score order, become one chain: the first starts it, the last ends it.
    COttava* previous = nullptr;
    for (int b = m_startBar; b <= m_endBar && b < m_score->GetBarCount(); ++b) {
        CTrkBar* trkBar = m_score->GetTrackBar(track, b);
        trkBar->SetContext();
        trkBar->SortItems();
        for (CBarItem* rec : trkBar->LiveItems()) {
            if (!rec->IsOttava() || (rec->GetFlags() & BarItemRecord::kSelected) == 0) {
                continue;
            }
            auto* ottava = static_cast<COttava*>(rec);
            // Each ottava first gets both marks, then gives up one when it has a neighbour. A
            // single one both starts and ends the chain; of three, the middle one does neither.
            auto flags = static_cast<BYTE>(ottava->GetOttavaFlags() | OttavaRecord::kStarts | OttavaRecord::kEnds);
            if (previous != nullptr) {
                previous->SetOttavaFlags(static_cast<BYTE>(previous->GetOttavaFlags() & ~OttavaRecord::kEnds));
                flags = static_cast<BYTE>(flags & ~OttavaRecord::kStarts);
            }
            ottava->SetOttavaFlags(flags);
            previous = ottava;
        }
    }
}

void CPasteTask::PlacePercussionHeads(CTrkBar* trkBar)
{
    // A drum's head stands where the track's drum map puts its pitch, whatever line it had where it was copied.
    const CTrack* track = trkBar->GetTrack();
    if (track == nullptr || !track->IsPercussion()) {
        return;
    }
    int16_t startClef = 0;
    int16_t startKey = 0;
    trkBar->GetStartClefAndKey(&startClef, &startKey);
    for (CBarItem* rec : trkBar->LiveItems()) {
        if ((rec->GetFlags() & BarItemRecord::kSelected) == 0 || !rec->IsNoteOrRaw()) {
            continue;
        }
        // Reset for each note, so a clef or key found for one note is not carried to the next.
        int16_t clef = startClef;
        int16_t key = startKey;
        trkBar->GetClefAndKeyAt(rec->GetPos(), &clef, &key);
        auto* note = static_cast<CRawNote*>(rec);
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            const int delta = track->PitchToStaffPos(note->GetHeadKey(h), clef, key) - note->GetHeadLine(h);
            if (delta != 0) {
                note->ShiftLine(static_cast<int16_t>(h), static_cast<int16_t>(delta));
            }
        }
    }
}

// Brings each pasted measure into its final state: stems, splits over barlines, percussion lines,
// links, rests and beams. The pasted marks are taken off only after the steps that need them.
void CPasteTask::FinishPastedBars(int track)
{
    ChainPastedOttavas(track);
    // May grow by one during the walk when a note is split into the next measure. That measure is
    // then finished as well, so a note longer than two measures is split again there.
    int last = m_endBar;
    for (int b = m_startBar; b <= last && b < m_score->GetBarCount(); ++b) {
        CTrkBar* trkBar = m_score->GetTrackBar(track, b);
        trkBar->SetContext();
        trkBar->SortItems();
        bool clefCheck = m_clefCheck;
        // A paste into another voice than the first has its stems set by voice, so the clef check
        // is switched off for this measure; otherwise the loop below would overwrite those
        // directions.
        if (m_startVoice != 0 && !m_merge) {
            VoiceUsage usage;
            if (trkBar->GetVoiceUsage(&usage) > 1) {
                trkBar->AutoStemVoices();
            }
            clefCheck = false;
        }
        // Pasted notes and rests running past the barline go on, tied, into the next measure, which is then
        // finished as well. Merged notes are placed whole by the voice search.
        if (!m_merge) {
            // The number of records before splitting limits the attempts, and the loop normally
            // ends sooner, when no pasted item runs over the barline.
            const int records = trkBar->CountRecords();
            for (int i = 0; i < records && SplitPastedItem(trkBar); ++i) {
                last = std::max(last, b + 1);
            }
            trkBar->SetContext();
        }
        // Before merged items are put aside: a head's line change carries its tie along.
        PlacePercussionHeads(trkBar);
        for (CBarItem* rec : trkBar->LiveItems()) {
            if ((rec->GetFlags() & BarItemRecord::kSelected) == 0) {
                continue;
            }
            // Merged items wait, removed, for a voice of their own.
            rec->SetFlags(m_merge ? rec->GetFlags() | BarItemRecord::kRemoved
                                  : rec->GetFlags() & ~BarItemRecord::kSelected);
            if (clefCheck && (rec->GetType() == kNoteItem || rec->GetType() == kRawNoteItem)) {
                static_cast<CRawNote*>(rec)->SetStemDirection(3, FALSE);
            }
            rec->Invalidate();
        }
        const unsigned regroup = DropMissingLinks(trkBar);
        // In a merge these steps are left to RevoiceMergedNotes, which still needs the records set
        // aside here.
        if (!m_merge) {
            trkBar->PurgeDeleted();
            trkBar->UpdateAccidentals();
            FillVoicesWithNotes(trkBar);
        }
        for (BYTE voice = 0; voice < 8; ++voice) {
            // Bit n of the mask stands for voice n: 5 means that voices 0 and 2 lost a beam.
            if ((regroup & (1u << voice)) != 0) {
                trkBar->AutoBeamVoice(voice);
            }
        }
        trkBar->UpdateMarkedItems();
        trkBar->Invalidate();
    }
}

// A voice counts only if it has a note, so voices holding nothing but rests are not filled up. The
// gaps are looked for first, and FillRests is called only where there are some.
void CPasteTask::FillVoicesWithNotes(CTrkBar* trkBar)
{
    bool notes[8] = {};
    for (CBarItem* rec : trkBar->LiveItems()) {
        if (rec->IsNote()) {
            notes[rec->GetVoice()] = true;
        }
    }
    for (BYTE voice = 0; voice < 8; ++voice) {
        if (notes[voice] && trkBar->FindVoiceGaps(voice, nullptr, nullptr, false) > 0 &&
            !trkBar->FillRests(voice, false)) {
            AfxThrowMemoryException();
        }
    }
}

unsigned CPasteTask::DropMissingLinks(CTrkBar* trkBar)
{
    // What came without its partner (a beam, a tie's other end, a slur, a tuplet) is no longer claimed; the voices
    // that lost a beam are beamed again.
    unsigned regroup = 0;
    for (CBarItem* rec : trkBar->LiveItems()) {
        if (!rec->IsNoteRestOrRaw()) {
            continue;
        }
        auto* head = static_cast<CRawHead*>(rec);
        BYTE* shape = rec->Rec() + NoteRecord::kShape;
        if ((LoadU8(shape) & NoteRecord::kBeamed) != 0 && trkBar->FindBeam(rec) == nullptr) {
            StoreU8(shape, static_cast<BYTE>(LoadU8(shape) & ~NoteRecord::kBeamContinues));
            head->SetBeamed(FALSE);
            regroup |= 1u << rec->GetVoice();
        }
        // Rests have no heads and so no ties to check. The two ends of a tie are tested
        // separately, since a head may have lost one partner and kept the other.
        if (rec->GetType() != kRestItem) {
            auto* note = static_cast<CRawNote*>(rec);
            for (int h = 0; h < note->GetHeadCount(); ++h) {
                BYTE* ties = note->GetHead(h) + HeadRecord::kTies;
                if ((LoadU8(ties) & HeadRecord::kTieStarts) != 0 && trkBar->FindTieFrom(note, h) == nullptr) {
                    StoreU8(ties, static_cast<BYTE>(LoadU8(ties) & ~HeadRecord::kTieStarts));
                }
                if ((LoadU8(ties) & HeadRecord::kTieEnds) != 0 && trkBar->FindTieTo(note, h) == nullptr) {
                    StoreU8(ties, static_cast<BYTE>(LoadU8(ties) & ~HeadRecord::kTieEnds));
                }
            }
        }
        trkBar->ClearStaleLinks(rec);
    }
    return regroup;
}

namespace {

// A merged note not yet given its voice: put aside (removed) and still marked new.
bool IsPendingMerged(CBarItem* rec)
{
    const BYTE flags = rec->GetFlags();
    return rec->GetType() == kNoteItem && (flags & BarItemRecord::kSelected) != 0 &&
           (flags & BarItemRecord::kRemoved) != 0;
}

// The first pending merged note after `from` in the track measure (all of them with from null) that has a head on
// the line and staff given; its head through `head`.
CRawNote* NextOnLine(CTrkBar* trkBar, CBarItem* from, int16_t line, int16_t staff, int* head)
{
    bool after = from == nullptr;
    for (CBarItem* rec = trkBar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
         rec = trkBar->NextRecord(rec)) {
        if (rec == from) {
            after = true;
            continue;
        }
        // Voice 7 means no voice found yet, so a note already promised to a voice is passed over.
        // The time must be strictly later: a note starting together with the given one cannot
        // continue it.
        if (!after || !IsPendingMerged(rec) || rec->GetVoice() != 7 ||
            (from != nullptr && rec->GetSignedTime() <= from->GetSignedTime())) {
            continue;
        }
        auto* note = static_cast<CRawNote*>(rec);
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            if (note->GetHeadLine(h) == line && note->GetHeadStaffOffset(h) == staff) {
                *head = h;
                return note;
            }
        }
    }
    return nullptr;
}

} // namespace

std::vector<CPasteTask::ChainNote> CPasteTask::TieChain(int track, int bar, CRawNote* first)
{
    // A head tied onward goes on to the next merged note on its line and staff, later in its measure or at the
    // start of the next, when that note's head is tied into; chords may branch, so every tied head is followed.
    std::vector<ChainNote> chain;
    // The open list is a stack of notes whose ties are still to be followed. The first note itself
    // is not part of the returned chain, so the caller tests it separately.
    std::vector<ChainNote> open { { bar, first } };
    while (!open.empty()) {
        const ChainNote at = open.back();
        open.pop_back();
        for (int h = 0; h < at.note->GetHeadCount(); ++h) {
            if ((LoadU8(at.note->GetHead(h) + HeadRecord::kTies) & HeadRecord::kTieStarts) == 0) {
                continue;
            }
            const int16_t line = at.note->GetHeadLine(h);
            const int16_t staff = at.note->GetHeadStaffOffset(h);
            int head = -1;
            ChainNote next { at.bar, NextOnLine(m_score->GetTrackBar(track, at.bar), at.note, line, staff, &head) };
            // The next measure is tried only when this one has no continuation, and there the note
            // must begin at time 0, since a tie over a barline leads to the measure's start.
            if (next.note == nullptr && at.bar < std::min<int>(m_endBar, m_score->GetBarCount() - 1)) {
                next = { at.bar + 1, NextOnLine(m_score->GetTrackBar(track, at.bar + 1), nullptr, line, staff, &head) };
                if (next.note != nullptr && next.note->GetSignedTime() != 0) {
                    next.note = nullptr;
                }
            }
            // The last test keeps a note from being added twice when two heads of a chord lead to
            // it.
            if (next.note == nullptr ||
                (LoadU8(next.note->GetHead(head) + HeadRecord::kTies) & HeadRecord::kTieEnds) == 0 ||
                std::any_of(chain.begin(), chain.end(), [&](const ChainNote& c) { return c.note == next.note; })) {
                continue;
            }
            chain.push_back(next);
            open.push_back(next);
        }
    }
    return chain;
}

// Checks the notes already placed through CheckVoiceSpan, then the merged notes waiting for the
// same voice. It changes the context to the measure it is given, so a caller that goes on with
// another measure has to set its own again.
bool CPasteTask::VoiceFree(CTrkBar* trkBar, BYTE voice, CRawHead* note)
{
    trkBar->SetContext();
    const int32_t start = note->GetSignedTime();
    const auto length = static_cast<int32_t>(note->GetDuration());
    if (!trkBar->CheckVoiceSpan(voice, start, length)) {
        return false;
    }
    // Merged notes already promised to the voice by a tie chain hold their time there as placed notes do.
    for (CBarItem* rec = trkBar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
         rec = trkBar->NextRecord(rec)) {
        if (rec == note || !IsPendingMerged(rec) || rec->GetVoice() != voice) {
            continue;
        }
        auto* other = static_cast<CRawHead*>(rec);
        const int32_t otherStart = other->GetSignedTime();
        const auto otherEnd = static_cast<int32_t>(other->GetEndTime());
        // Notes with exactly the same start and end may share a voice, as the notes of a chord do.
        if (otherStart == start && otherEnd == start + length) {
            continue;
        }
        // Touching is no overlap: a note from 480 to 960 leaves the voice free for one from 960 to
        // 1440.
        if (otherStart < start + length && otherEnd > start) {
            return false;
        }
    }
    return true;
}

// Takes the merged notes out of voice 7 one at a time, inserts each into a voice with room for it,
// and then tidies the voices that received something. A note that finds no voice stays removed.
void CPasteTask::RevoiceMergedNotes(int track)
{
    for (int b = m_startBar; b <= m_endBar && b < m_score->GetBarCount(); ++b) {
        CTrkBar* trkBar = m_score->GetTrackBar(track, b);
        trkBar->SetContext();
        bool received[8] = {};
        // Inserting moves the records: the walk starts again after each note. Notes a tie chain has already given
        // a voice go first, so that no note searching here takes their time.
        for (;;) {
            CBarItem* promised = nullptr;
            CBarItem* searching = nullptr;
            for (CBarItem* rec = trkBar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
                 rec = trkBar->NextRecord(rec)) {
                const BYTE flags = rec->GetFlags();
                if ((flags & BarItemRecord::kSelected) == 0 || (flags & BarItemRecord::kRemoved) == 0) {
                    continue;
                }
                if (rec->GetType() != kNoteItem) {
                    // Merged ties and pictures stay aside: the notes are tied again after the merge.
                    rec->SetFlags(flags & ~BarItemRecord::kSelected);
                } else if (rec->GetVoice() < 7) {
                    promised = rec;
                    break;
                } else if (searching == nullptr) {
                    searching = rec;
                }
            }
            CBarItem* merged = promised != nullptr ? promised : searching;
            if (merged == nullptr) {
                break;
            }
            // Taking the mark off before anything else ensures that the walk ends: a note is never
            // picked twice, even if no voice is found for it.
            merged->SetFlags(merged->GetFlags() & ~BarItemRecord::kSelected);
            auto* note = static_cast<CRawNote*>(merged);
            BYTE voice = note->GetVoice();
            if (voice == 7) {
                // The note and the notes its ties lead to in this and later measures go to one voice, the first
                // that is free over every one of them; without one the note is not merged.
                const std::vector<ChainNote> chain = TieChain(track, b, note);
                // Voices 0 to 6 are tried in order, and reaching 7 means none was free. The whole
                // chain has to fit, because a tie cannot join notes in different voices here.
                for (voice = 0; voice < 7; ++voice) {
                    bool free = VoiceFree(trkBar, voice, note);
                    for (size_t i = 0; free && i < chain.size(); ++i) {
                        free = VoiceFree(m_score->GetTrackBar(track, chain[i].bar), voice, chain[i].note);
                    }
                    if (free) {
                        break;
                    }
                }
                // VoiceFree may have left the context on a later measure of the chain.
                trkBar->SetContext();
                if (voice == 7) {
                    continue;
                }
                // The chained notes are not inserted yet. Their new voice makes them the promised
                // notes that this walk, or the one over a later measure, takes first.
                for (const ChainNote& c : chain) {
                    c.note->SetVoice(voice);
                }
            }
            CBarItem* copy = trkBar->InsertItem(merged);
            if (copy == nullptr) {
                AfxThrowMemoryException();
            }
            copy = static_cast<CBarItem*>(CreateItem(kNoteItem, copy));
            // Still selected: the tie walk after the merge takes it.
            copy->SetFlags((copy->GetFlags() & ~BarItemRecord::kRemoved) | BarItemRecord::kSelected);
            // The inserted copy still has the voice of the set-aside record, which is 7 for a note
            // that had to search. Being selected but no longer removed, it is passed over when the
            // walk starts again.
            copy->SetVoice(voice);
            received[voice] = true;
        }
        bool otherVoice = false;
        for (BYTE voice = 0; voice < 7; ++voice) {
            if (received[voice]) {
                // The voice search counts notes only: the rests a merged note now covers give way, and the
                // voice's gaps are filled anew.
                if (!trkBar->FillRests(voice, true)) {
                    AfxThrowMemoryException();
                }
                trkBar->AutoBeamVoice(voice);
                otherVoice = otherVoice || voice != 0;
            }
        }
        trkBar->PurgeDeleted();
        // Stems are set by voice only when a voice other than the first received a note.
        if (otherVoice) {
            trkBar->AutoStemVoices();
        }
        trkBar->UpdateAccidentals();
        trkBar->Invalidate();
    }
}

// Puts the cursor one time unit past the end of the paste. If that reaches the barline it moves
// on: an end of 1919 in a measure of 1920 gives time 0 in the next measure. In the score's last
// measure it stays at the measure's end.
void CPasteTask::PlaceCursor()
{
    CScoreCursor& cursor = m_doc->GetCursor();
    int bar = std::min<int>(m_endBar, m_score->GetBarCount() - 1);
    int time = m_endTime + 1;
    const int length = m_score->GetBar(bar)->GetBarLength();
    if (time >= length) {
        if (bar < m_score->GetBarCount() - 1) {
            ++bar;
            time -= length;
        } else {
            time = length;
        }
    }
    cursor.bar = static_cast<int16_t>(bar);
    cursor.time = static_cast<int16_t>(time);
    CBar* barRec = m_score->GetBar(bar);
    int position = barRec->TimeToPos(static_cast<int16_t>(time));
    m_doc->ScrollToBar(bar, FALSE);
    CTrkBar* trkBar = m_score->GetTrackBar(m_startTrack, bar);
    // The last note or rest met that starts no later than the cursor decides the position: 10 to
    // its right, at most 1023. Without one, the position worked out from the time remains.
    for (CBarItem* rec : trkBar->LiveItems()) {
        if (IsNoteLike(rec->GetType()) && rec->GetSignedTime() <= time) {
            position = std::min(rec->GetPos() + 10, 1023);
        }
    }
    cursor.position = static_cast<uint16_t>(position);
}
