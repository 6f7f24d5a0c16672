/*
 * Keeps the state a score had before an edit and swaps it with the live state to undo or redo.
 * Init ties the task to a document and notes its cursor, counts and zoom; the Backup calls then
 * copy records on demand, so they must come after Init and before the change they protect. The
 * copied measure arrays start with emptied records, and m_barSaved and m_trkBarSaved tell which of
 * these hold a real copy. Undo walks kSavedParts, exchanges the parts that were saved, relinks the
 * score and brings cursor, layout and views up to date. The areas to repaint gather in m_redraw
 * along the way.
 */
#include "score/CScoreTask.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "draw/CMeasureScope.h"
#include "foundation/CommandIds.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPageTextArray.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ScoreHeader.h"
#include "score/TransportState.h"
#include "score/TrkBarRecord.h"

namespace {

// A copy of an array of the same class, in a pointer of that class; null when memory runs out.
template <class T> std::unique_ptr<T> CloneArray(const T* source)
{
    if (source == nullptr) {
        return nullptr;
    }
    // The clone arrives in a base-class pointer; release passes its ownership straight to the
    // typed pointer, and a null clone stays null.
    std::unique_ptr<CStdArray> copy = source->Clone();
    return std::unique_ptr<T>(static_cast<T*>(copy.release()));
}

// A record-for-record copy that shares what the records own; the caller empties the copied records at once.
template <class T> std::unique_ptr<T> CloneRecords(const T* source)
{
    // A failed allocation gives null here instead of an exception. The qualified CopyTo call runs
    // the CItemArray version even if T overrides it, so nothing beyond that base copy is done.
    auto copy = std::unique_ptr<T>(new (std::nothrow) T);
    if (!copy || source == nullptr || !source->CItemArray::CopyTo(*copy)) {
        return nullptr;
    }
    return copy;
}

// The buffer fields of a track measure: byte count, block and address, exchanged together.
constexpr int kBufferFields = TrkBarRecord::kByteCount;
// Runs from the byte count to the end of the stored record, so exchanging this span leaves the
// fields in front of the count where they are.
constexpr int kBufferFieldsSize = TrkBarRecord::kStoredSize - TrkBarRecord::kByteCount;

// Reads the block field straight from the record; zero is taken as no buffer, and
// ClearSavedSelection then has no items to walk there.
bool HasBuffer(const CTrkBar* trkBar)
{
    return LoadU32(trkBar->Rec() + TrkBarRecord::kBlock) != 0;
}

// The document's current task replaced for the scope's life.
class CurrentTaskScope {
public:
    // The old task is read while the members are initialised, before the body replaces it.
    CurrentTaskScope(CVesDoc& doc, CScoreTask* task) : m_doc(doc), m_saved(doc.GetCurrentTask())
    {
        m_doc.SetCurrentTask(task);
    }
    ~CurrentTaskScope() { m_doc.SetCurrentTask(m_saved); }
    // A copy would put the old task back a second time, perhaps over one set in between.
    CurrentTaskScope(const CurrentTaskScope&) = delete;
    CurrentTaskScope& operator=(const CurrentTaskScope&) = delete;

private:
    CVesDoc& m_doc;
    CScoreTask* m_saved;
};

} // namespace

CScoreTask::CScoreTask() = default;

CScoreTask::~CScoreTask()
{
    // The link is cleared only when it still names this task; a task started later keeps its own.
    if (m_doc != nullptr && m_doc->GetCurrentTask() == this) {
        m_doc->SetCurrentTask(nullptr);
    }
    // The saved arrays free what their records own as they go.
}

// Clears what an earlier start left before it reads the document. With no document or no score it
// stops halfway: m_score or m_doc is null, and the copies stay unset.
void CScoreTask::Init(CVesDoc* doc, uint32_t commandId)
{
    SetCommandID(commandId);
    m_undoable = true;
    m_backupValid = true;
    m_undone = false;
    m_redrawAll = false;
    m_pageSetupSaved = false;
    m_layoutChanged = false;
    m_doc = doc;
    m_score = doc != nullptr ? doc->GetScore() : nullptr;
    if (m_doc != nullptr) {
        m_doc->SetCurrentTask(this);
    }
    m_item = nullptr;
    m_savedTracks.reset();
    m_savedPages.reset();
    m_savedLines.reset();
    m_savedBars.reset();
    m_savedPageTexts.reset();
    m_savedSelection.reset();
    for (auto& slot : m_savedTrkBars) {
        slot.reset();
    }
    m_barSaved.clear();
    for (auto& marks : m_trkBarSaved) {
        marks.clear();
    }
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    // Without the copy (memory ran out) undo leaves the selection as it finds it.
    m_savedSelection = m_doc->GetSelection()->CloneSelect();
    const CScoreCursor& cursor = m_doc->GetCursor();
    m_page = cursor.page;
    m_line = cursor.line;
    m_bar = cursor.bar;
    m_track = cursor.track;
    m_voice = cursor.voice;
    CScore& score = *m_score;
    // The cursor may point outside the score, for instance in an empty one; such an index gives a
    // null record instead of an access past the end.
    m_pageRec = m_page >= 0 && m_page < score.GetPageCount() ? score.GetPage(m_page) : nullptr;
    m_lineRec = m_line >= 0 && m_line < score.GetLineCount() ? score.GetLine(m_line) : nullptr;
    m_barRec = m_bar >= 0 && m_bar < score.GetBarCount() ? score.GetBar(m_bar) : nullptr;
    m_staffRec = m_lineRec != nullptr ? m_lineRec->GetStaff(cursor.staff) : nullptr;
    const bool trackOk = m_track >= 0 && m_track < score.GetTrackCount();
    m_trackRec = trackOk ? score.GetTrack(m_track) : nullptr;
    // A track measure needs both a valid track and a valid measure, so either one missing leaves
    // this null.
    m_trkBarRec = trackOk && m_barRec != nullptr ? score.GetTrackBar(m_track, m_bar) : nullptr;
    // These four counts are also the undo copies of the header's counts: ExchangeCounts swaps
    // them, so after Undo they hold the counts of the other state.
    m_startTracks = score.GetTrackCount();
    m_startPages = score.GetPageCount();
    m_startLines = score.GetLineCount();
    m_startBars = score.GetBarCount();
    // The redraw rectangles are taken to be at this zoom until ScaleRedrawToZoom converts them.
    m_startZoom = m_doc->GetZoom();
    m_savedHeaderByte = score.Header()[ScoreHeader::kByte0];
    m_savedCursor = cursor;
    // Unlike m_startBars, this count takes no part in the exchange and still tells the number at
    // the start after an Undo.
    m_barsAtStart = score.GetBarCount();
    m_redraw.RemoveAll();
    m_modifiedAtStart = m_doc->IsModified() != FALSE;
    m_doc->ContentBytes(&m_startBytes);
}

// Gives a real comparison only once: the start bytes are freed on the way out, so a second call
// finds none and answers true.
bool CScoreTask::LeftChange()
{
    bool changed = true;
    // No bytes at the start (memory ran out, or the step is kept anyway): the run counts as a change.
    if (!m_startBytes.empty() && m_doc != nullptr) {
        std::vector<BYTE> now;
        // Failing to get the present bytes counts as a change, so a step is not dropped for want
        // of memory.
        changed = !m_doc->ContentBytes(&now) || now != m_startBytes;
    }
    // Swapping with an empty temporary gives the memory back; clear would keep the capacity.
    std::vector<BYTE>().swap(m_startBytes);
    return changed;
}

// Empty start bytes are the signal LeftChange reads as a change. Call this after Init, which fills
// them again.
void CScoreTask::KeepStepWithoutChange()
{
    std::vector<BYTE>().swap(m_startBytes);
}

BOOL CScoreTask::BackupRegion(int firstTrack, int firstBar, int lastTrack, int lastBar)
{
    // The flag stays false until the whole set is saved. If a copy fails partway, Undo sees it and
    // exchanges nothing, rather than mixing two states.
    m_backupValid = false;
    if (!BackupPageArray() || !BackupLineArray() || !BackupBars(firstBar, lastBar) ||
        !BackupTrackBars(firstTrack, firstBar, lastTrack, lastBar)) {
        return FALSE;
    }
    m_backupValid = true;
    return TRUE;
}

// Covers whole tracks: a score of 12 measures gives the range 0 to 11. Without a score the last
// measure is -1, and BackupTrackBars reports the failure.
BOOL CScoreTask::BackupTracks(int firstTrack, int lastTrack)
{
    return BackupTrackBars(firstTrack, 0, lastTrack, m_score != nullptr ? m_score->GetBarCount() - 1 : -1);
}

BOOL CScoreTask::BackupBars(int first, int last)
{
    // Comes first because it also fails on a missing score, which the lines below rely on.
    if (!BackupBarArray()) {
        return FALSE;
    }
    // Ends given in reverse are put in order before they are clamped: 9 and -3 in a score of 8
    // measures become -3 to 9, then 0 to 7. A range with nothing left in it succeeds without
    // copying.
    if (first > last) {
        std::swap(first, last);
    }
    const int count = m_score->GetBarCount();
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    for (int b = first; b <= last; ++b) {
        if (!BackupBar(b)) {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CScoreTask::BackupBar(int bar)
{
    if (!BackupBarArray()) {
        return FALSE;
    }
    // The saved array keeps the length it had when copied while the live one may grow or shrink,
    // so the index must fit both. A measure outside them has nothing to save and counts as
    // success.
    if (bar < 0 || bar >= m_savedBars->GetCount() || bar >= m_score->GetBarCount()) {
        return TRUE;
    }
    // The first copy wins. Copying again after the edit has begun would overwrite the state Undo
    // has to bring back.
    if (m_barSaved[static_cast<size_t>(bar)]) {
        return TRUE;
    }
    if (!m_score->GetBar(bar)->CopyTo(m_savedBars->GetBar(bar))) {
        return FALSE;
    }
    // Marked only after the copy succeeded; until then ExchangeBars treats the record as an
    // emptied one.
    m_barSaved[static_cast<size_t>(bar)] = true;
    return TRUE;
}

BOOL CScoreTask::BackupTrackBar(int track, int bar)
{
    // Positions outside the score or the slots succeed with nothing saved, so callers may pass a
    // range that overshoots.
    if (m_score == nullptr || track < 0 || track >= kTrackSlots || bar < 0 || bar >= m_score->GetBarCount() ||
        track >= m_score->GetTrackCount()) {
        return TRUE;
    }
    if (!BackupTrkBarArrays(track, track)) {
        return FALSE;
    }
    CTrkBarArray* saved = m_savedTrkBars[static_cast<size_t>(track)].get();
    if (saved == nullptr || bar >= saved->GetCount()) {
        return TRUE;
    }
    std::vector<bool>& marks = m_trkBarSaved[static_cast<size_t>(track)];
    if (marks[static_cast<size_t>(bar)]) {
        return TRUE;
    }
    CTrkBar* live = m_score->GetTrackBar(track, bar);
    // Fills the emptied record in the saved list with a copy of its own. On failure the mark stays
    // unset and the live buffer is still treated as shared by both states.
    if (!live->CloneInto(saved->GetTrkBar(bar))) {
        return FALSE;
    }
    marks[static_cast<size_t>(bar)] = true;
    // What the task may change is saved first: the place it is drawn now is one the task must repaint.
    if (RecordsAreas()) {
        AddTrackBarArea(live);
    }
    return TRUE;
}

BOOL CScoreTask::BackupTrackBars(int firstTrack, int firstBar, int lastTrack, int lastBar)
{
    firstTrack = std::max(firstTrack, 0);
    lastTrack = std::min(lastTrack, m_score != nullptr ? m_score->GetTrackCount() - 1 : -1);
    if (firstTrack > lastTrack) {
        std::swap(firstTrack, lastTrack);
    }
    // Also fails when there is no score, so m_score can be used below. The lists are saved here
    // even if the measure range turns out empty.
    if (!BackupTrkBarArrays(firstTrack, lastTrack)) {
        return FALSE;
    }
    if (firstBar > lastBar) {
        std::swap(firstBar, lastBar);
    }
    firstBar = std::max(firstBar, 0);
    lastBar = std::min(lastBar, m_score->GetBarCount() - 1);
    for (int t = firstTrack; t <= lastTrack; ++t) {
        for (int b = firstBar; b <= lastBar; ++b) {
            if (!BackupTrackBar(t, b)) {
                return FALSE;
            }
        }
    }
    return TRUE;
}

// Clones on the first call and keeps that copy on later ones; after a failed clone the next call
// tries again.
BOOL CScoreTask::BackupTrackArray()
{
    if (!m_savedTracks && m_score != nullptr) {
        m_savedTracks = CloneArray(m_score->GetTrackArray());
    }
    return m_savedTracks ? TRUE : FALSE;
}

BOOL CScoreTask::BackupPageArray()
{
    if (!m_savedPages && m_score != nullptr) {
        m_savedPages = CloneArray(m_score->GetPageArray());
    }
    return m_savedPages ? TRUE : FALSE;
}

BOOL CScoreTask::BackupLineArray()
{
    if (!m_savedLines && m_score != nullptr) {
        m_savedLines = CloneArray(m_score->GetLineArray());
    }
    return m_savedLines ? TRUE : FALSE;
}

BOOL CScoreTask::BackupBarArray()
{
    if (m_savedBars) {
        return TRUE;
    }
    if (m_score == nullptr) {
        return FALSE;
    }
    // The copy shares the item arrays of the live measures for a moment, which is why the loop
    // below must empty the records before anything can free them.
    m_savedBars = CloneRecords(m_score->GetBarArray());
    if (!m_savedBars) {
        return FALSE;
    }
    // An emptied record is a measure not saved yet; it still shares nothing with the live one.
    for (int i = 0; i < m_savedBars->GetCount(); ++i) {
        m_savedBars->GetBar(i)->ForgetItems();
    }
    // One mark per copied record, all unset: 20 measures give 20 marks, and BackupBar sets them
    // one at a time.
    m_barSaved.assign(static_cast<size_t>(m_savedBars->GetCount()), false);
    return TRUE;
}

BOOL CScoreTask::BackupTrkBarArrays(int firstTrack, int lastTrack)
{
    if (m_score == nullptr) {
        return FALSE;
    }
    firstTrack = std::max(firstTrack, 0);
    // The last track is held to both the slots and the tracks in use: asking for 3 to 9 in a score
    // of 5 tracks saves 3 and 4. An empty range succeeds.
    lastTrack = std::min({ lastTrack, kTrackSlots - 1, m_score->GetTrackCount() - 1 });
    return SaveTrackSlots(firstTrack, lastTrack);
}

BOOL CScoreTask::BackupEmptyTrackSlots(int firstTrack, int lastTrack)
{
    if (m_score == nullptr) {
        return FALSE;
    }
    // Only the slot limit applies here, not the track count, so in a score of 5 tracks slots 5 and
    // 6 can be saved before tracks are added there.
    return SaveTrackSlots(std::max(firstTrack, 0), std::min(lastTrack, kTrackSlots - 1));
}

BOOL CScoreTask::SaveTrackSlots(int firstTrack, int lastTrack)
{
    for (int t = firstTrack; t <= lastTrack; ++t) {
        auto& slot = m_savedTrkBars[static_cast<size_t>(t)];
        // A slot already saved keeps its list and its marks; replacing them would lose copies made
        // earlier in the task.
        if (slot) {
            continue;
        }
        slot = CloneRecords(m_score->GetTrkBarArray(t));
        if (!slot) {
            return FALSE;
        }
        // Every copied record is emptied, also any beyond the measures at start, so no buffer is owned twice.
        for (int j = 0; j < slot->GetCount(); ++j) {
            slot->GetTrkBar(j)->ReleaseBuffer(false);
        }
        m_trkBarSaved[static_cast<size_t>(t)].assign(static_cast<size_t>(slot->GetCount()), false);
    }
    return TRUE;
}

// Saves the arrays, but not the items inside the measures: those records stay unmarked and their
// items pass between the states in ExchangeBars. The flag set here makes Undo work out signatures
// and layout again.
BOOL CScoreTask::BackupLayout()
{
    m_layoutChanged = true;
    return BackupBarArray() && BackupPageArray() && BackupLineArray() && BackupTrackArray() ? TRUE : FALSE;
}

BOOL CScoreTask::BackupPageTextArray()
{
    // Having no page texts, or having saved them already, is success, so callers need not ask
    // first.
    if (m_score == nullptr || m_score->GetPageTextArray() == nullptr || m_savedPageTexts) {
        return TRUE;
    }
    m_savedPageTexts = CloneArray(m_score->GetPageTextArray());
    return m_savedPageTexts ? TRUE : FALSE;
}

// Takes the values anew at each call, unlike the array copies that are kept from the first one, so
// it must run before the page setup is changed.
void CScoreTask::BackupPageSetup()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    m_pageSetupSaved = true;
    m_savedHeaderByte = m_score->Header()[ScoreHeader::kByte0];
    m_savedPaper = m_doc->GetPaper();
}

// A track outside 0 to 63 gives null as well. The task goes on owning the list.
CTrkBarArray* CScoreTask::GetSavedTrkBars(int track) const
{
    return track >= 0 && track < kTrackSlots ? m_savedTrkBars[static_cast<size_t>(track)].get() : nullptr;
}

void CScoreTask::ExchangeBars()
{
    m_score->ExchangeBarArray(m_savedBars);
    // Fetched after the exchange, since the live array is now the one that had been saved. The
    // measure count is already the restored one, because ExchangeCounts runs earlier.
    CBarArray* live = m_score->GetBarArray();
    const int count = std::min<int>(live->GetCount(), m_score->GetBarCount());
    for (int i = 0; i < count; ++i) {
        // A measure that was not saved shares its item array between both states: it goes with the live record.
        const bool saved = static_cast<size_t>(i) >= m_barSaved.size() || m_barSaved[static_cast<size_t>(i)];
        // An unsaved measure came back as an emptied record while its items left with the other
        // array. If measure 3 was saved and 4 was not, 3 is complete already and 4 gets its items
        // back here. Running Undo again moves them the same way.
        if (!saved && m_savedBars && i < m_savedBars->GetCount()) {
            live->GetBar(i)->ExchangeItems(m_savedBars->GetBar(i));
        }
    }
    // Relinks the whole array, also records past the measure count, once no more items change
    // hands.
    for (int i = 0; i < live->GetCount(); ++i) {
        live->GetBar(i)->RelinkItems();
    }
}

void CScoreTask::ExchangeTrkBars(int track)
{
    auto& slot = m_savedTrkBars[static_cast<size_t>(track)];
    m_score->ExchangeTrkBarArray(track, slot);
    // When undo takes an added track away, its slot now lies past the restored track count and has
    // no buffers to pair up.
    if (track >= m_score->GetTrackCount() || !slot) {
        return;
    }
    CTrkBarArray* live = m_score->GetTrkBarArray(track);
    const int count = std::min<int>(live->GetCount(), m_score->GetBarCount());
    for (int j = 0; j < count; ++j) {
        CTrkBar* trkBar = live->GetTrkBar(j);
        const std::vector<bool>& marks = m_trkBarSaved[static_cast<size_t>(track)];
        const bool saved = static_cast<size_t>(j) >= marks.size() || marks[static_cast<size_t>(j)];
        // A saved record came back with a buffer of its own; swapping that away would bring the
        // edited items back.
        if (saved || j >= slot->GetCount()) {
            continue;
        }
        BYTE* a = trkBar->Rec() + kBufferFields;
        BYTE* b = slot->GetTrkBar(j)->Rec() + kBufferFields;
        BYTE scratch[kBufferFieldsSize];
        // The raw fields trade places through a scratch block. No items are copied and nothing is
        // freed, so each buffer still has one owner, now the live record.
        std::memcpy(scratch, a, sizeof scratch);
        std::memcpy(a, b, sizeof scratch);
        std::memcpy(b, scratch, sizeof scratch);
    }
}

// The order matters: the counts go before the arrays they count, and the measures before their track measures.
const CScoreTask::SavedPart CScoreTask::kSavedParts[] = {
    { &CScoreTask::HasPageSetup, &CScoreTask::ExchangePageSetup },
    { nullptr, &CScoreTask::ExchangeCounts },
    { &CScoreTask::HasPageTexts, &CScoreTask::ExchangePageTexts },
    { &CScoreTask::HasSelection, &CScoreTask::ExchangeSelection },
    { &CScoreTask::HasTracks, &CScoreTask::ExchangeTracks },
    { &CScoreTask::HasPages, &CScoreTask::ExchangePages },
    { &CScoreTask::HasLines, &CScoreTask::ExchangeLines },
    { &CScoreTask::HasBars, &CScoreTask::ExchangeBars },
    { &CScoreTask::HasTrackMeasures, &CScoreTask::ExchangeTrackMeasures },
};

void CScoreTask::Undo()
{
    if (!m_backupValid || m_doc == nullptr || m_score == nullptr) {
        return;
    }
    // Done while the selection and its marks are still the old ones; after the exchange they
    // describe another state.
    m_doc->RedrawSelection();
    // Undo repaints what it takes away as well as what it brings back.
    const bool zoomChanged = ScaleRedrawToZoom();
    // Records the measures as they are drawn now. UpdateViews adds them again after the exchange,
    // so both the old and the new places are repainted.
    if (RecordsAreas()) {
        AddSavedTrackBarAreas();
    }
    // Both counts must be read before the loop, which replaces them in the header.
    const int16_t pagesBefore = m_score->GetPageCount();
    const int16_t barsBefore = m_score->GetBarCount();
    for (const SavedPart& part : kSavedParts) {
        if (part.isSaved == nullptr || (this->*part.isSaved)()) {
            (this->*part.exchange)();
        }
    }
    // Waits until all parts are in place; links made between two exchanges could refer to an array
    // about to leave.
    m_score->Relink();
    RecountSelection();
    RestoreCursor();
    if (m_score->GetPageCount() != pagesBefore) {
        m_doc->UpdatePagePanes();
    }
    if (m_score->GetBarCount() != barsBefore) {
        m_doc->NotifyToolWindow(CVesDoc::kGraphicWindow, CVesDoc::kHintBarCount);
    }
    // Signatures are updated from the first measure on before the pages are laid out.
    if (m_layoutChanged) {
        m_score->UpdateSignatures(0, FALSE);
        m_doc->LayoutAllPages(TRUE);
    }
    if (zoomChanged) {
        // The copies that came back were laid out at the zoom they were saved at.
        m_doc->SetZoom(m_doc->GetZoom());
        m_doc->UpdateScrollSizes();
    }
    // Read after RestoreCursor, so this is the measure the view should return to.
    const int bar = m_doc->GetCursor().bar;
    if (m_pageSetupSaved) {
        m_doc->RecalcPageRects();
    }
    // Bringing the cursor's measure into view may repaint everything; when it did not, the recorded areas are.
    if (!m_doc->ScrollToBar(bar, m_pageSetupSaved ? FALSE : TRUE)) {
        UpdateViews();
    }
    m_doc->NotifyToolWindow(CVesDoc::kGraphicWindow, CVesDoc::kHintRebuildAll);
}

void CScoreTask::ExchangePageSetup()
{
    std::swap(m_score->Header()[ScoreHeader::kByte0], m_savedHeaderByte);
    std::swap(m_doc->GetPaper(), m_savedPaper);
}

// Has no test in kSavedParts and so runs at each Undo. If the task began with 12 measures and the
// edit made 14, the first Undo writes 12 and keeps 14, and the next writes 14 and keeps 12.
void CScoreTask::ExchangeCounts()
{
    BYTE* header = m_score->Header();
    auto exchange = [header](int offset, int16_t& saved) {
        const int16_t live = LoadI16(header + offset);
        StoreI16(header + offset, saved);
        saved = live;
    };
    exchange(ScoreHeader::kTrackCount, m_startTracks);
    exchange(ScoreHeader::kPageCount, m_startPages);
    exchange(ScoreHeader::kLineCount, m_startLines);
    exchange(ScoreHeader::kBarCount, m_startBars);
}

void CScoreTask::ExchangePageTexts()
{
    m_score->ExchangePageTextArray(m_savedPageTexts);
}

void CScoreTask::ExchangeSelection()
{
    // The contents are exchanged, not the objects, so pointers to the document's selection stay
    // valid.
    m_doc->GetSelection()->Exchange(*m_savedSelection);
}

void CScoreTask::ExchangeTracks()
{
    m_score->ExchangeTrackArray(m_savedTracks);
}

void CScoreTask::ExchangePages()
{
    m_score->ExchangePageArray(m_savedPages);
}

void CScoreTask::ExchangeLines()
{
    m_score->ExchangeLineArray(m_savedLines);
}

bool CScoreTask::HasTrackMeasures() const
{
    return std::any_of(m_savedTrkBars.begin(), m_savedTrkBars.end(), [](const auto& slot) { return slot != nullptr; });
}

void CScoreTask::ExchangeTrackMeasures()
{
    // Goes through all 64 slots instead of the track count, because slots past the last track may
    // have been saved too and the count has already been restored.
    for (int t = 0; t < kTrackSlots; ++t) {
        if (m_savedTrkBars[static_cast<size_t>(t)]) {
            ExchangeTrkBars(t);
        }
    }
}

void CScoreTask::RecountSelection()
{
    // The selection that came back counts what its measures carry: marks cleared in measures the task did not save
    // do not come back with it.
    CSelect* selection = m_doc->GetSelection();
    // Needs the measures already exchanged, since the marks it counts are carried by them.
    selection->Recount();
    if (selection->IsEmpty()) {
        selection->Reset();
    }
}

void CScoreTask::RestoreCursor()
{
    // The cursor comes back, but the page it shows stays.
    CScoreCursor& cursor = m_doc->GetCursor();
    const int16_t page = cursor.page;
    // The present cursor goes into the saved one, ready for the next Undo.
    std::swap(cursor, m_savedCursor);
    // Keeps the page within the restored count: page index 7 in a score now of 5 pages becomes 4,
    // and a score without pages gives 0.
    cursor.page = std::min<int16_t>(page, static_cast<int16_t>(std::max(m_score->GetPageCount() - 1, 0)));
}

// Must run before new areas are added, as those are measured at the present zoom. Going from 100
// to 150 scales the old rectangles by 150/100, and the new zoom is then remembered so they are not
// scaled twice. A start zoom of zero or less cannot serve as divisor and is left alone.
bool CScoreTask::ScaleRedrawToZoom()
{
    const int16_t zoom = m_doc->GetZoom();
    if (zoom == m_startZoom || m_startZoom <= 0) {
        return false;
    }
    m_redraw.ScaleRects(zoom, m_startZoom);
    m_startZoom = zoom;
    return true;
}

void CScoreTask::UpdateViews()
{
    // The views repaint what the list names (or everything with redraw-all); a document without a view has
    // nothing to repaint.
    if (m_doc == nullptr) {
        return;
    }
    // BackupTrackBar recorded where things stood before the edit; this adds where the same
    // measures stand after it.
    if (RecordsAreas()) {
        AddSavedTrackBarAreas();
    }
    if (!m_redrawAll) {
        m_redraw.Repaint(m_doc);
        return;
    }
    // Pages added or removed, or a new printable area, move every page: the whole view is repainted.
    RECT before;
    RECT now;
    m_savedPaper.GetPrintableRect(before);
    m_doc->GetPaper().GetPrintableRect(now);
    // Works in both directions, because after an Undo m_startPages holds the page count of the
    // state just left.
    const bool pagesMoved = m_score != nullptr && m_score->GetPageCount() != m_startPages;
    // The saved paper means something only once BackupPageSetup has filled it, hence the flag.
    const bool areaChanged = m_pageSetupSaved && !EqualRect(&before, &now);
    if (pagesMoved || areaChanged) {
        m_doc->InvalidateView();
    } else {
        m_doc->RedrawPanes();
    }
}

void CScoreTask::InvalidateItem(CBarItem* item, CTrkBar* trkBar)
{
    if (item == nullptr) {
        return;
    }
    // The context is set before the item is asked for its area; without a track measure the one
    // already in force is used.
    if (trkBar != nullptr) {
        trkBar->SetContext();
    }
    item->Invalidate();
}

void CScoreTask::SelectNewItem(CBarItem* item, CTrkBar* trkBar)
{
    if (item == nullptr || m_doc == nullptr) {
        return;
    }
    InvalidateItem(item, trkBar);
    m_doc->GetSelection()->SelectItem(item, CSelect::kWholeItem, trkBar);
}

CBarItem* CScoreTask::FindSelectedAtCursor(BYTE type) const
{
    if (m_score == nullptr || m_doc == nullptr) {
        return nullptr;
    }
    // Uses the document's cursor as it is now, not the position the task cached at Init.
    const CScoreCursor& cursor = m_doc->GetCursor();
    if (cursor.track < 0 || cursor.track >= m_score->GetTrackCount() || cursor.bar < 0 ||
        cursor.bar >= m_score->GetBarCount()) {
        return nullptr;
    }
    for (CBarItem* rec : m_score->GetTrackBar(cursor.track, cursor.bar)->LiveItems()) {
        if (rec->GetType() == type && (rec->GetFlags() & BarItemRecord::kSelected) != 0) {
            return rec;
        }
    }
    return nullptr;
}

void CScoreTask::ClearSavedSelection()
{
    if (m_score != nullptr) {
        for (int t = 0; t < std::min<int>(m_score->GetTrackCount(), kTrackSlots); ++t) {
            CTrkBarArray* saved = m_savedTrkBars[static_cast<size_t>(t)].get();
            if (saved == nullptr) {
                continue;
            }
            // Edits the saved copies, not the live items, so the screen keeps its selection until
            // Undo exchanges them.
            for (int j = 0; j < saved->GetCount(); ++j) {
                CTrkBar* copy = saved->GetTrkBar(j);
                if (!HasBuffer(copy)) {
                    continue;
                }
                // Walks the buffer record by record up to the end record, which closes the list
                // and is not an item itself.
                for (CBarItem* item = copy->GetItemBuffer(); item != nullptr && !item->IsEndRecord();
                     item = copy->NextRecord(item)) {
                    if (item->IsSelected(CSelect::kWholeItem)) {
                        item->Deselect();
                    }
                }
            }
        }
    }
    for (int i = 0; m_savedPageTexts && i < m_savedPageTexts->GetCount(); ++i) {
        static_cast<CScoreItem*>(m_savedPageTexts->GetAt(i))->Deselect();
    }
    if (m_savedSelection) {
        // Emptied, not dropped: Undo then exchanges in an empty selection. With a null copy it
        // would skip the part and leave the selection of the moment standing.
        m_savedSelection->Reset();
    }
}

CScoreTask* CreateUndoTask(CVesDoc* doc, uint32_t kind, int track, int firstBar, int lastBar)
{
    // The take is the transport's own edit: its record is made as recording starts. Every other edit waits for a
    // stopped transport, and its caller changes nothing without the record.
    constexpr uint32_t kRecordTake = Cmd::kRecord;
    if (doc == nullptr || (!ScoreEditsAllowed() && kind != kRecordTake)) {
        return nullptr;
    }
    auto task = std::unique_ptr<CScoreTask>(new (std::nothrow) CScoreTask);
    if (!task) {
        return nullptr;
    }
    task->Init(doc, kind);
    // A step for one track also keeps the track records, which the edits of a track change.
    const BOOL saved = track < 0 ? task->BackupLayout()
                                 : task->BackupRegion(track, firstBar, track, lastBar) && task->BackupTrackArray();
    // Returning here destroys the task, whose destructor also removes it as the document's current
    // task.
    if (!saved) {
        return nullptr;
    }
    // The caller's edit comes later and its areas are not known here, so updating the views
    // repaints everything.
    task->SetRedrawAll(true);
    // The edit is made after the step is recorded: it cannot be judged by what changed.
    task->KeepStepWithoutChange();
    // The plain pointer is taken before the move, which hands ownership to the document's history;
    // the caller must not delete it.
    CScoreTask* result = task.get();
    doc->AddUndoTask(std::move(task));
    return result;
}

void CScoreTask::AddTrackBarRect(CTrkBar* trkBar)
{
    if (trkBar == nullptr) {
        return;
    }
    CRect rect;
    trkBar->GetRect(&rect);
    const CStaff* staff = trkBar->GetStaff();
    if (rect.IsRectEmpty() || staff == nullptr) {
        return;
    }
    // Grows the area by 8 at each side and six staff spaces above and below: with a space of 5, a
    // rectangle from 100 to 200 across becomes 92 to 208 and gains 30 at top and bottom.
    rect.InflateRect(8, 6 * staff->GetSpace());
    AddPageRect(rect, trkBar->GetPageIndex());
}

void CScoreTask::AddTrackBarArea(CTrkBar* trkBar)
{
    // A track measure without a line has no place on a page, so there is no area to record.
    if (m_doc == nullptr || trkBar == nullptr || trkBar->GetLine() == nullptr) {
        return;
    }
    AddTrackBarRect(trkBar);
    // The items record their areas through the document, which hands them to this task; they are measured as
    // they are drawn, also while nothing is being drawn.
    CContextScope context;
    CMeasureScope measuring(m_doc->GetZoom());
    CurrentTaskScope recording(*m_doc, this);
    trkBar->SetContext();
    for (CBarItem* item : trkBar->LiveItems()) {
        item->Invalidate();
    }
}

bool CScoreTask::RecordsAreas() const
{
    // Without a view nothing is painted; with redraw-all every page is.
    return m_doc != nullptr && m_score != nullptr && m_doc->GetRepaintTarget() != nullptr && !m_redrawAll;
}

// Visits only measures with a copy, as the others were not to be changed. Marks may outnumber the
// live measures after a removal: 20 marks and 18 measures visit 0 to 17. Callers test RecordsAreas
// first, which ensures there is a score.
void CScoreTask::AddSavedTrackBarAreas()
{
    for (int t = 0; t < std::min<int>(m_score->GetTrackCount(), kTrackSlots); ++t) {
        const std::vector<bool>& marks = m_trkBarSaved[static_cast<size_t>(t)];
        for (int b = 0; b < std::min<int>(static_cast<int>(marks.size()), m_score->GetBarCount()); ++b) {
            if (marks[static_cast<size_t>(b)]) {
                AddTrackBarArea(m_score->GetTrackBar(t, b));
            }
        }
    }
}
