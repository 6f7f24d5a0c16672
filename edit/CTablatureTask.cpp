/*
 * Rewrites the selected notes of the walked track as frets on the tablature track after it.
 * DoDialog has to run first, since Execute relies on the m_tabTrack, m_lines and m_settings it
 * prepares. Execute saves the old state, stores tunings and capo and starts the walk, in which
 * CruiseTrackBar prepares a measure and ProcessItem writes one note. Copied links wait in three
 * lists: ties are inserted at the end of their measure, slurs and glissandos after the whole walk.
 * Source and tablature measure take turns as the current context, so the order of the SetContext
 * calls matters.
 */
#include "edit/CTablatureTask.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/ErrorCode.h"
#include "foundation/Messages.h"
#include "foundation/ResString.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/NoteRecord.h"
#include "items/SpannerRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemFactory.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"
#include "score/TrackRecord.h"

namespace {

// ProcessItem clears these four bits on the copied heads when links are not carried, so that no
// head claims a tie or glissando that stayed behind.
constexpr BYTE kTieMarks = HeadRecord::kTieStarts | HeadRecord::kTieEnds | HeadRecord::kGlissStarts |
                           HeadRecord::kGlissEnds;
// Where tablature ties and glissandos sit against their notes, in staff units.
constexpr int16_t kTieXOffset = 0;
constexpr int16_t kTieYOffset = -30;
constexpr int16_t kGlissXOffset = 120;
constexpr int16_t kGlissYOffset = -60;

// A copied record begins with an object word, and the field offsets count from behind it. Loads
// and stores on a vector copy go through this pointer; without the shift they would hit the wrong
// bytes.
BYTE* TablatureTaskStored(std::vector<BYTE>& record)
{
    return record.data() + ItemRecord::kObjectWord;
}

// Takes GetSize() bytes from the start of the item, object word included, which is the layout
// InsertLink hands to InsertItem. The vector no longer depends on the item's measure, so it can
// wait in a list until the walk is over.
std::vector<BYTE> CopyOf(CBarItem* item)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(item);
    return { bytes, bytes + item->GetSize() };
}

// The measure and position where a copied spanner ends.
bool EndsAt(std::vector<BYTE>& record, int startBar, int bar, uint16_t pos)
{
    // kEndBar counts from the measure where the spanner starts: with startBar 4 and a stored 1 it
    // ends in measure 5. The copy starts in the same measure on the tablature track, so this
    // distance needs no change.
    const BYTE* stored = TablatureTaskStored(record);
    return startBar + LoadI16(stored + SpannerRecord::kEndBar) == bar && LoadU16(stored + SpannerRecord::kEndPos) == pos;
}

} // namespace

BOOL CTablatureTask::DoDialog()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return FALSE;
    }
    const int tracks = m_score->GetTrackCount();
    // The bounds test comes first because callers pass source + 1, which lies past the end when
    // the source is the last track.
    auto isTablature = [&](int t) { return t >= 0 && t < tracks && m_score->GetTrack(t)->IsTablature(); };
    int source = m_doc->GetCursor().track;
    if (!isTablature(source + 1)) {
        source = m_range.lastTrack;
    }
    if (!isTablature(source + 1)) {
        return FALSE;
    }
    m_tabTrack = source + 1;
    CTrack* tab = m_score->GetTrack(m_tabTrack);
    m_settings = TablatureSettings {};
    m_settings.fingerSpan = CTabDlg::LastConfirmed().fingerSpan;
    m_settings.carryLinks = CTabDlg::LastConfirmed().carryLinks;
    int lines[TrackRecord::kMaxStrings] = {};
    m_settings.stringCount = static_cast<int16_t>(tab->GetStringLines(lines));
    // m_lines keeps the staff line of each string for ProcessItem, which gives it to the heads.
    // TrackRecord::kMaxStrings must not exceed the size of m_lines, or this copy runs past its
    // end.
    std::copy(std::begin(lines), std::end(lines), m_lines.begin());
    if (tab->GetStringTuning(0) == 0) {
        // The default tuning is offered, not yet written: the track changes only when the task runs.
        constexpr int kStringBytes = 2 + TrackRecord::kMaxStrings;
        BYTE kept[kStringBytes];
        // SetDefaultTuning works on the track record itself. The string count and tunings are
        // therefore set aside, the defaults read out into m_settings, and the saved bytes put
        // back, so a cancelled dialog leaves the record as it was.
        std::memcpy(kept, tab->Rec() + TrackRecord::kStringCount, kStringBytes);
        tab->SetDefaultTuning();
        for (int s = 0; s < TrackRecord::kMaxStrings; ++s) {
            m_settings.tuning[static_cast<size_t>(s)] = static_cast<BYTE>(tab->GetStringTuning(s));
        }
        std::memcpy(tab->Rec() + TrackRecord::kStringCount, kept, kStringBytes);
    } else {
        for (int s = 0; s < TrackRecord::kMaxStrings; ++s) {
            m_settings.tuning[static_cast<size_t>(s)] = static_cast<BYTE>(tab->GetStringTuning(s));
        }
    }
    m_settings.capo = static_cast<int16_t>(tab->GetCapo());
    // Reads the string count, tunings and finger span from m_settings, so it has to follow them.
    // m_running is false at this point: a lowest string that must go down changes the offered
    // tuning, not the track.
    ComputeHandPosition(source, m_range.firstBar);
    m_settings.floating = 1;
    if (!RegisterTabDialog()) {
        return FALSE;
    }
    return CTabDlg::Choose(m_settings) ? TRUE : FALSE;
}

// Finds the lowest and highest head key among the selected notes from fromBar to the end of the
// range, then derives the position from both. Without such a note low stays 127 and high 0, which
// gives position 0. The results go into m_settings, where FitStrings reads them.
void CTablatureTask::ComputeHandPosition(int track, int fromBar)
{
    int low = 127;
    int high = 0;
    if (m_score != nullptr && track >= 0 && track < m_score->GetTrackCount()) {
        const int last = std::min<int>(m_range.lastBar, m_score->GetBarCount() - 1);
        for (int b = std::max(fromBar, 0); b <= last; ++b) {
            for (CBarItem* rec : m_score->GetTrackBar(track, b)->LiveItems()) {
                if (rec->GetType() != kNoteItem || (rec->GetFlags() & BarItemRecord::kSelected) == 0) {
                    continue;
                }
                auto* note = static_cast<CRawNote*>(rec);
                for (int h = 0; h < note->GetHeadCount(); ++h) {
                    low = std::min<int>(low, note->GetHeadKey(h));
                    high = std::max<int>(high, note->GetHeadKey(h));
                }
            }
        }
    }
    const int strings = std::clamp<int>(m_settings.stringCount, 0, TablatureSettings::kMaxStrings);
    if (strings == 0) {
        m_settings.position = 0;
        m_settings.largestPosition = 0;
        return;
    }
    const auto lowest = static_cast<size_t>(strings - 1);
    // A note below the open lowest string would have a negative fret. With the string at 40 and a
    // lowest note of 38, the string goes to 38 and the largest position becomes 0.
    if (low < m_settings.tuning[lowest]) {
        m_settings.tuning[lowest] = static_cast<BYTE>(low);
        if (m_running) {
            LowerTrackTuning(strings - 1);
        }
    }
    const int largest = low - m_settings.tuning[lowest];
    m_settings.largestPosition = static_cast<int16_t>(largest);
    // Puts the highest note at the far end of the finger span on string 0, unless that lifts the
    // hand above the lowest note. With high 72, span 4 and string 0 at 64 the result is 4; if the
    // lowest note is just 2 frets above the lowest string, it is cut to 2.
    m_settings.position =
        static_cast<int16_t>(std::clamp(high - m_settings.fingerSpan - m_settings.tuning[0], 0, std::max(largest, 0)));
}

// Copies the value from m_settings, so the track and the fret arithmetic in ProcessItem keep using
// the same tuning. During the walk the track array is already backed up, which makes the change
// part of the Undo step.
void CTablatureTask::LowerTrackTuning(int string)
{
    if (m_tabTrack >= 0 && m_tabTrack < m_score->GetTrackCount()) {
        m_score->GetTrack(m_tabTrack)->SetStringTuning(string, m_settings.tuning[static_cast<size_t>(string)]);
    }
}

void CTablatureTask::Execute()
{
    m_slurs.clear();
    m_glissandos.clear();
    m_ties.clear();
    if (m_doc == nullptr || m_score == nullptr || m_tabTrack < 0 || m_tabTrack >= m_score->GetTrackCount()) {
        SetUndoable(false);
        return;
    }
    // Everything the run changes is saved before the track takes the new tunings: the track records (tunings and
    // capo are part of the step) and the selection's measures.
    CSelect::Range range = m_doc->GetSelection() != nullptr ? m_doc->GetSelection()->GetRange() : m_range;
    // The range may reach past the end of the score, so both ends are cut to existing measures and
    // tracks before they are backed up.
    range.lastBar = static_cast<int16_t>(std::min<int>(range.lastBar, m_score->GetBarCount() - 1));
    range.lastTrack = static_cast<int16_t>(std::min<int>(range.lastTrack, m_score->GetTrackCount() - 1));
    if (!BackupTrackArray() || !BackupRegion(range.firstTrack, range.firstBar, range.lastTrack, range.lastBar)) {
        SetBackupFailed();
        return;
    }
    CTrack* tab = m_score->GetTrack(m_tabTrack);
    for (int s = 0; s < m_settings.stringCount && s < TablatureSettings::kMaxStrings; ++s) {
        tab->SetStringTuning(s, m_settings.tuning[static_cast<size_t>(s)]);
    }
    tab->SetCapo(m_settings.capo);
    // The selected notes are taken in whatever voice they lie.
    m_written = 0;
    // While this is set, ComputeHandPosition also writes a lowered string to the track. It is
    // reset on the exception path too, or a later call from DoDialog would change the track before
    // anything is backed up.
    m_running = true;
    try {
        RunInEveryVoice();
    } catch (...) {
        m_running = false;
        throw;
    }
    m_running = false;
    if (BackupFailed()) {
        return;
    }
    if (m_written == 0) {
        // No note was written (none selected, or each one skipped as out of range): the tunings go back and
        // nothing stands in the history.
        m_ties.clear();
        m_slurs.clear();
        m_glissandos.clear();
        CScoreTask::Undo();
        SetUndoable(false);
        return;
    }
    // Slurs wait until the walk is done because a slur's end line is set when ProcessItem reaches
    // the note it ends on, perhaps measures later. InsertLink returns null when the target measure
    // does not exist, and that slur is skipped.
    for (const CopiedLink& slur : m_slurs) {
        if (CBarItem* item = InsertLink(slur, false, 0, 0)) {
            item->Flip(0);
            item->Deselect();
        }
    }
    for (const CopiedLink& glissando : m_glissandos) {
        InsertLink(glissando, true, kGlissXOffset, kGlissYOffset);
    }
    m_slurs.clear();
    m_glissandos.clear();
    SetChanged(true);
}

// Wraps the walk of one source measure: hand position and backup come before it, cleanup and ties
// after it. A track with no tablature track behind it gets just the plain walk, and ProcessItem
// then writes nothing.
void CTablatureTask::CruiseTrackBar()
{
    const int tab = m_track + 1;
    const bool toTablature = tab < m_score->GetTrackCount() && m_score->GetTrack(tab)->IsTablature();
    if (toTablature) {
        if (m_settings.floating != 0) {
            // The position is worked out from this measure through the end of the range, not from
            // this measure alone, so notes further on also influence it.
            ComputeHandPosition(m_track, m_bar);
        }
        // The tablature measure may lie outside the selection that Execute saved, so it is backed
        // up here, before ProcessItem deletes or inserts anything in it.
        if (!BackupTrackBar(tab, m_bar)) {
            ThrowMemoryError();
        }
    }
    CCruise::CruiseTrackBar();
    if (!toTablature) {
        return;
    }
    CTrkBar* dest = m_score->GetTrackBar(tab, m_bar);
    dest->SetContext();
    dest->PurgeDeleted();
    // Each tie goes into its own measure once: the list holds only this measure's.
    for (const CopiedLink& tie : m_ties) {
        InsertLink(tie, true, kTieXOffset, kTieYOffset);
    }
    m_ties.clear();
    dest->Invalidate();
    // The steps above made the tablature measure current; this returns to the walked one.
    m_trkBarRec->SetContext();
}

// Gives each head the first string that takes it, searching on from the string after the previous
// head's. With tunings 64 and 59, capo and position 0, keys 67 and 64 land on string 0 at fret 3
// and string 1 at fret 5. There is no going back: when a head finds no string, the whole chord
// fails.
bool CTablatureTask::FitStrings(CRawNote* note, std::vector<int>& strings, int* failedHead) const
{
    const int heads = note->GetHeadCount();
    const int count = std::clamp<int>(m_settings.stringCount, 0, TablatureSettings::kMaxStrings);
    // The heads from the highest down: a stem-up chord keeps its lowest head first.
    const bool reversed = note->IsStemUp();
    int next = 0;
    strings.assign(static_cast<size_t>(heads), -1);
    for (int i = 0; i < heads; ++i) {
        const int h = reversed ? heads - 1 - i : i;
        const int key = note->GetHeadKey(h);
        int found = -1;
        for (int s = next; s < count && found < 0; ++s) {
            const int fret = key - m_settings.tuning[static_cast<size_t>(s)];
            // Frets count from the open string, not from the capo, so both lower limits are
            // compared with the same number. At position 5, key 67 is refused on a string tuned to
            // 64 (fret 3) and accepted on one tuned to 59 (fret 8).
            if (fret >= m_settings.capo && fret >= m_settings.position && fret < kFretLimit) {
                found = s;
            }
        }
        if (found < 0) {
            *failedHead = h;
            return false;
        }
        strings[static_cast<size_t>(h)] = found;
        // Two heads cannot sound on one string, so the search for the next head starts one string
        // further.
        next = found + 1;
    }
    return true;
}

// Clears the place for the new copy: notes and links of the same voice and time are marked
// deleted, and CruiseTrackBar purges them after the walk. It has to run before the copy is
// inserted, since the copy has that same voice and time.
void CTablatureTask::DeleteAtSameTime(CTrkBar* tab, CBarItem* note)
{
    for (CBarItem* rec : tab->LiveItems()) {
        const BYTE type = rec->GetType();
        if ((type == kNoteItem || type == kSlurItem || type == kGlissandoItem || type == kTieItem) &&
            rec->GetVoice() == note->GetVoice() && rec->GetSignedTime() == note->GetSignedTime()) {
            rec->Invalidate();
            rec->Delete();
        }
    }
}

CBarItem* CTablatureTask::InsertLink(const CopiedLink& link, bool setOffsets, int16_t x, int16_t y)
{
    CTrkBar* trkBar = m_score->GetTrackBar(link.track, link.bar);
    if (trkBar == nullptr) {
        return nullptr;
    }
    trkBar->SetContext();
    std::vector<BYTE> record = link.record;
    BYTE* flags = TablatureTaskStored(record) + BarItemRecord::kFlags;
    // The copy was taken from an item that could be selected. Clearing these bits in the local
    // record makes the inserted item start unselected and not removed.
    StoreU8(flags, static_cast<BYTE>(LoadU8(flags) & ~(BarItemRecord::kSelected | BarItemRecord::kPartSelected |
                                                      BarItemRecord::kRemoved)));
    CBarItem* inserted = trkBar->InsertItem(reinterpret_cast<CBarItem*>(record.data()));
    if (inserted == nullptr) {
        ThrowMemoryError();
    }
    auto* item = static_cast<CBarItem*>(CreateItem(LoadU8(TablatureTaskStored(record) + ItemRecord::kType), inserted));
    if (setOffsets) {
        item->SetXOffset(x);
        item->SetYOffset(y);
    }
    item->Deselect();
    item->Invalidate();
    return item;
}

// Writes one selected note to the tablature measure: strings are chosen first, then old items
// removed, the trimmed copy inserted, its heads turned into frets and its links collected.
// FitStrings runs before any change, so a note skipped with OK leaves both measures untouched and
// is not counted in m_written.
void CTablatureTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || item->GetType() != kNoteItem || m_trkBarRec == nullptr) {
        return;
    }
    const int tab = m_track + 1;
    if (tab >= m_score->GetTrackCount() || !m_score->GetTrack(tab)->IsTablature()) {
        return;
    }
    auto* note = static_cast<CRawNote*>(item);
    const int heads = note->GetHeadCount();
    if (heads <= 0) {
        return;
    }
    std::vector<int> strings;
    int failedHead = 0;
    if (!FitStrings(note, strings, &failedHead)) {
        char first[kResStringSize];
        char second[kResStringSize];
        const std::string text = std::string(LoadResString(kOutOfRangeText, first)) + std::to_string(m_bar + 1) +
                                 "\n" + LoadResString(kOutOfRangeText2, second);
        if (ShowMessage(kMessageInformation, text.c_str(), MB_OKCANCEL) != IDOK) {
            // The document undoes what the task has written so far.
            ThrowUserError(kErrCancelled);
        }
        return;
    }
    CTrkBar* source = m_trkBarRec;
    const bool carry = m_settings.carryLinks != 0;
    note->Deselect();
    CTrkBar* dest = m_score->GetTrackBar(tab, m_bar);
    dest->SetContext();
    DeleteAtSameTime(dest, note);

    // The copy: heads only, no marks, nothing selected, not beamed, its stem hidden.
    const auto* bytes = reinterpret_cast<const BYTE*>(note);
    // The copy stops after the last head, which drops whatever follows the heads. The size field
    // and the mark count below must agree with this shorter record.
    std::vector<BYTE> record(bytes, bytes + ItemRecord::kObjectWord + NoteRecord::kHeads + heads * NoteRecord::kHeadSize);
    BYTE* stored = TablatureTaskStored(record);
    StoreI16(stored + ItemRecord::kSize, static_cast<int16_t>(record.size()));
    StoreU8(stored + NoteRecord::kValue,
            static_cast<BYTE>(LoadU8(stored + NoteRecord::kValue) & ~NoteRecord::kMarkCountMask));
    StoreU8(stored + BarItemRecord::kFlags,
            static_cast<BYTE>(LoadU8(stored + BarItemRecord::kFlags) &
                              ~(BarItemRecord::kSelected | BarItemRecord::kPartSelected | BarItemRecord::kRemoved)));
    StoreU8(stored + NoteRecord::kShape, static_cast<BYTE>(LoadU8(stored + NoteRecord::kShape) &
                                                          ~(NoteRecord::kBeamed | NoteRecord::kBeamContinues)));
    StoreU8(stored + NoteRecord::kNoteFlags,
            static_cast<BYTE>(LoadU8(stored + NoteRecord::kNoteFlags) | NoteRecord::kRhythmHidden));
    for (int h = 0; h < heads; ++h) {
        BYTE* head = stored + NoteRecord::kHeads + h * NoteRecord::kHeadSize;
        StoreU8(head + HeadRecord::kShape, static_cast<BYTE>(LoadU8(head + HeadRecord::kShape) & ~HeadRecord::kSelected));
        if (!carry) {
            StoreU8(head + HeadRecord::kTies, static_cast<BYTE>(LoadU8(head + HeadRecord::kTies) & ~kTieMarks));
        }
    }
    if (!carry) {
        StoreU8(stored + NoteRecord::kNoteLink,
                static_cast<BYTE>(LoadU8(stored + NoteRecord::kNoteLink) &
                                  ~(NoteRecord::kSlurStarts | NoteRecord::kSlurEnds)));
    }
    CBarItem* inserted = dest->InsertItem(reinterpret_cast<CBarItem*>(record.data()));
    if (inserted == nullptr) {
        ThrowMemoryError();
    }
    auto* placed = static_cast<CRawNote*>(CreateItem(kNoteItem, inserted));
    ++m_written;
    const uint16_t pos = placed->GetPos();

    for (int h = 0; h < heads; ++h) {
        const int s = strings[static_cast<size_t>(h)];
        const int fret = placed->GetHeadKey(h) - m_settings.tuning[static_cast<size_t>(s)];
        // Read before the head gets its new line, because glissandos ending here still carry the
        // old one and are matched by it further down.
        const int16_t oldLine = placed->GetHeadLine(h);
        const auto line = static_cast<int16_t>(m_lines[static_cast<size_t>(s)]);
        // The displayed fret counts from the capo: with capo 2, a key 5 frets above the open
        // string gets the shape for 3.
        placed->SetHeadShape(static_cast<int16_t>(h), static_cast<int16_t>(HeadRecord::kFirstFretShape + fret -
                                                                           m_settings.capo));
        BYTE* head = placed->GetHead(h);
        StoreI8(head + HeadRecord::kLine, static_cast<signed char>(line));
        StoreU8(head + HeadRecord::kTies, static_cast<BYTE>(LoadU8(head + HeadRecord::kTies) & ~HeadRecord::kSideMask));
        if (!carry) {
            continue;
        }
        // Ties and glissandos are looked up with the source measure current and copied at once,
        // before the tablature measure becomes current again.
        source->SetContext();
        CTieType* tie = (note->GetHeadTies(h) & HeadRecord::kTieStarts) != 0 ? source->FindTieFrom(note, static_cast<int16_t>(h)) : nullptr;
        CTieType* gliss = (note->GetHeadTies(h) & HeadRecord::kGlissStarts) != 0 ? source->FindGlissFrom(note, static_cast<int16_t>(h)) : nullptr;
        std::vector<BYTE> tieCopy = tie != nullptr ? CopyOf(tie) : std::vector<BYTE> {};
        std::vector<BYTE> glissCopy = gliss != nullptr ? CopyOf(gliss) : std::vector<BYTE> {};
        dest->SetContext();
        BYTE marks = LoadU8(head + HeadRecord::kTies);
        if (!tieCopy.empty()) {
            StoreI16(TablatureTaskStored(tieCopy) + SpannerRecord::kStartLine, line);
            // Both ends of a tie lie on the same string, so its end line is known at once and the
            // tie need not wait for its second note.
            StoreI16(TablatureTaskStored(tieCopy) + SpannerRecord::kEndLine, line);
            m_ties.push_back({ std::move(tieCopy), static_cast<int16_t>(tab), m_bar });
        } else {
            // With no tie found there is nothing to insert, so the start mark comes off the copied
            // head.
            marks = static_cast<BYTE>(marks & ~HeadRecord::kTieStarts);
        }
        if (!glissCopy.empty()) {
            StoreI16(TablatureTaskStored(glissCopy) + SpannerRecord::kStartLine, line);
            m_glissandos.push_back({ std::move(glissCopy), static_cast<int16_t>(tab), m_bar });
        } else {
            marks = static_cast<BYTE>(marks & ~HeadRecord::kGlissStarts);
        }
        StoreU8(head + HeadRecord::kTies, marks);
        // A glissando from an earlier note that ends at this head's former line ends on its string now.
        for (CopiedLink& other : m_glissandos) {
            if (EndsAt(other.record, other.bar, m_bar, pos) &&
                LoadI16(TablatureTaskStored(other.record) + SpannerRecord::kEndLine) == oldLine) {
                StoreI16(TablatureTaskStored(other.record) + SpannerRecord::kEndLine, line);
            }
        }
    }
    if (carry) {
        source->SetContext();
        CBarItem* slur = nullptr;
        if (note->HasSlurStartMark()) {
            for (CBarItem* attached : source->CollectAttached(note, CTrkBar::kSpannersStarting)) {
                if (attached->GetType() == kSlurItem) {
                    slur = attached;
                }
            }
        }
        std::vector<BYTE> slurCopy = slur != nullptr ? CopyOf(slur) : std::vector<BYTE> {};
        dest->SetContext();
        // GetAttachLine is asked for the slur ends next, so the layout has to reflect the heads'
        // new lines first.
        placed->Layout();
        if (!slurCopy.empty()) {
            const bool upward =
                (LoadU8(TablatureTaskStored(slurCopy) + SpannerRecord::kFlags) & SpannerRecord::kUpward) != 0;
            StoreI16(TablatureTaskStored(slurCopy) + SpannerRecord::kStartLine, placed->GetAttachLine(upward, 0));
            m_slurs.push_back({ std::move(slurCopy), static_cast<int16_t>(tab), m_bar });
        } else {
            placed->SetSlurStartMark(FALSE);
        }
        for (CopiedLink& other : m_slurs) {
            if (EndsAt(other.record, other.bar, m_bar, pos)) {
                const bool upward =
                    (LoadU8(TablatureTaskStored(other.record) + SpannerRecord::kFlags) & SpannerRecord::kUpward) != 0;
                StoreI16(TablatureTaskStored(other.record) + SpannerRecord::kEndLine, placed->GetAttachLine(upward, 0));
            }
        }
    }
    // Without carried links this is the sole layout after the heads moved; with them it also takes
    // in the cleared slur mark.
    placed->Layout();
    placed->Invalidate();
    source->SetContext();
    SetChanged(true);
}
