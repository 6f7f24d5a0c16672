/*
 * Holds a score's arrays of tracks, pages, lines, bars and per-track measures, and keeps the links
 * between them in step. The header carries its own copy of four array lengths, which the count
 * getters read, so SyncCounts has to follow a change of those arrays before the counts are used.
 * Relink then renumbers everything and points each level at its owner. UpdateSignatures carries
 * clefs and keys forward to the later systems' starts, and the time methods walk the bars' play
 * lengths to turn measures into ticks and back.
 */
#include "score/CScore.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "draw/CFontArray.h"
#include "draw/FontRefs.h"
#include "foundation/MemoryBlocks.h"
#include "items/CLyricLine.h"
#include "items/CPageText.h"
#include "items/KeyClefTables.h"
#include "score/CBar.h"
#include "score/CDevices.h"
#include "score/CLine.h"
#include "score/CLyricArray.h"
#include "score/CPage.h"
#include "score/CPageTextArray.h"
#include "score/CPatchTable.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ObjectIds.h"
#include "score/PlaybackControl.h"

BYTE* GetScoreDefaults()
{
    // One block serves the whole program: it starts as zeros, and what callers write through the
    // returned pointer is what later scores begin with.
    static BYTE defaults[ScoreHeader::kDefaultsSize] {};
    return defaults;
}

CScore::CScore(CVesDoc* doc) : m_doc(doc)
{
    m_header[ScoreHeader::kByte4] = 1;
    m_header[ScoreHeader::kByte7] = 1;
    // These allocations give null on failure instead of throwing, which is why SyncCounts and
    // several other methods test an array before using it.
    m_tracks.reset(new (std::nothrow) CTrackArray);
    m_pages.reset(new (std::nothrow) CPageArray);
    m_lines.reset(new (std::nothrow) CLineArray);
    m_bars.reset(new (std::nothrow) CBarArray);
    m_pageTexts.reset(new (std::nothrow) CPageTextArray);
    m_lyrics.reset(new (std::nothrow) CLyricArray);
    m_fonts.reset(new (std::nothrow) CFontArray);
    for (auto& list : m_trkBars) {
        list.reset(new (std::nothrow) CTrkBarArray);
    }
    m_devices.reset(new (std::nothrow) CDevices);
    m_patches.reset(new (std::nothrow) CPatchTable);
    // The score takes its own copy, so a later change to the shared defaults leaves this score as
    // it is.
    std::memcpy(m_header + ScoreHeader::kDefaults, GetScoreDefaults(), ScoreHeader::kDefaultsSize);
    m_id = CObjectIds<CScore>::Add(this);
}

CScore::~CScore()
{
    // The destructor body runs before the members are destroyed, so the id is withdrawn while the
    // score is still whole.
    CObjectIds<CScore>::Remove(m_id);
}

int16_t CScore::GetTrackCount() const
{
    // The count comes from the header, not from the array; after an element is added the two
    // differ until SyncCounts runs.
    return LoadI16(m_header + ScoreHeader::kTrackCount);
}

int16_t CScore::GetPageCount() const
{
    return LoadI16(m_header + ScoreHeader::kPageCount);
}

int16_t CScore::GetLineCount() const
{
    return LoadI16(m_header + ScoreHeader::kLineCount);
}

int16_t CScore::GetBarCount() const
{
    return LoadI16(m_header + ScoreHeader::kBarCount);
}

void CScore::SyncCounts()
{
    // A missing array counts as zero, so the header never promises elements that do not exist.
    StoreI16(m_header + ScoreHeader::kTrackCount, m_tracks ? m_tracks->GetCount() : 0);
    StoreI16(m_header + ScoreHeader::kPageCount, m_pages ? m_pages->GetCount() : 0);
    StoreI16(m_header + ScoreHeader::kLineCount, m_lines ? m_lines->GetCount() : 0);
    StoreI16(m_header + ScoreHeader::kBarCount, m_bars ? m_bars->GetCount() : 0);
}

CTrkBarArray* CScore::GetTrkBarArray(int track) const
{
    // Null stands both for a track number outside the fixed slots and for a slot whose array could
    // not be allocated.
    return track >= 0 && track < ScoreHeader::kMaxTracks ? m_trkBars[static_cast<size_t>(track)].get() : nullptr;
}

CBar* CScore::GetBar(int i) const
{
    return m_bars->GetBar(static_cast<int16_t>(i));
}

CLine* CScore::GetLine(int i) const
{
    return m_lines->GetLine(static_cast<int16_t>(i));
}

CPage* CScore::GetPage(int i) const
{
    return m_pages->GetPage(static_cast<int16_t>(i));
}

CTrack* CScore::GetTrack(int i) const
{
    return m_tracks->GetTrack(static_cast<int16_t>(i));
}

CPageText* CScore::GetPageText(int i) const
{
    return static_cast<CPageText*>(m_pageTexts->GetAt(static_cast<int16_t>(i)));
}

CTrkBar* CScore::GetTrackBar(int track, int bar) const
{
    // The track must be one that has an array, because the array is used here without a test.
    return GetTrkBarArray(track)->GetTrkBar(static_cast<int16_t>(bar));
}

CLyricLine* CScore::GetLyricLine(int i) const
{
    if (m_lyrics == nullptr || i < 0 || i >= m_lyrics->GetCount()) {
        return nullptr;
    }
    return static_cast<CLyricLine*>(m_lyrics->GetAt(i));
}

int16_t CScore::GetPageTextCount() const
{
    return m_pageTexts ? m_pageTexts->GetCount() : 0;
}

void CScore::RemovePageText(int i)
{
    m_pageTexts->RemoveAt(i);
}

CPageText* CScore::AddPageText(const void* record)
{
    // The record may lie in the array itself, so it goes through a block of its own length first.
    const int16_t size = RecordSize(record);
    // The test comes before the cast to size_t, where a negative length would turn into a huge
    // one.
    if (size <= 0) {
        return nullptr;
    }
    auto* copy = static_cast<BYTE*>(AllocMem(static_cast<size_t>(size)));
    if (copy == nullptr) {
        return nullptr;
    }
    std::memcpy(copy, record, static_cast<size_t>(size));
    void* added = m_pageTexts->Add(copy);
    FreeMem(copy);
    return static_cast<CPageText*>(added);
}

BOOL CScore::InsertTrackBar(int track, int bar)
{
    CTrkBarArray* list = GetTrkBarArray(track);
    if (list == nullptr) {
        return FALSE;
    }
    auto* trkBar = static_cast<CTrkBar*>(list->NewElement(bar));
    if (trkBar == nullptr) {
        return FALSE;
    }
    // The new element already carries its measure number as its link, and InitEmpty receives it
    // from there. If that fails, the element is taken out again and the list renumbered, so a
    // FALSE result leaves no half-made measure behind.
    if (!trkBar->InitEmpty(static_cast<BYTE>(track), static_cast<uint16_t>(trkBar->GetLink()))) {
        list->Remove(trkBar);
        list->Renumber();
        return FALSE;
    }
    return TRUE;
}

BOOL CScore::RemoveTrackBar(int track, int bar)
{
    CTrkBarArray* list = GetTrkBarArray(track);
    if (list != nullptr && bar >= 0 && bar < list->GetCount()) {
        // Destroy needs the record while it is still in the list, so it precedes RemoveAt.
        // Removing measure 1 of four moves the old 2 and 3 to positions 1 and 2, hence the
        // renumbering. A measure that does not exist is no error, and the result is TRUE then as
        // well.
        list->GetTrkBar(bar)->Destroy();
        list->RemoveAt(bar);
        list->Renumber();
    }
    return TRUE;
}

void CScore::SetTrkBarTrack(CTrkBar* trkBar, BYTE track)
{
    StoreU8(trkBar->Rec() + TrkBarRecord::kTrack, track);
}

void CScore::SetTrkBarMeasure(CTrkBar* trkBar, uint16_t bar)
{
    trkBar->SetLink(bar);
}

BOOL CScore::IsCurrentVoice(int voice) const
{
    // A score without a document has no cursor to choose a voice, so every voice counts as
    // current.
    if (m_doc == nullptr) {
        return TRUE;
    }
    const CScoreCursor& cursor = m_doc->GetCursor();
    return cursor.allVoices || cursor.voice == voice ? TRUE : FALSE;
}

int32_t CScore::GetBarStartTime(int bar) const
{
    const int count = GetBarCount();
    // The header may claim more bars than the array holds; such a score gives 0 rather than
    // reading past the array.
    if (count <= 0 || m_bars == nullptr || m_bars->GetCount() < count || bar <= 0) {
        return 0;
    }
    int64_t time = 0;
    for (int i = 0; i < std::min(bar, count); ++i) {
        time += GetBar(i)->GetPlayLength();
    }
    // Measures beyond the end take the last one's length. With lengths 480, 480 and 240, bar 5
    // starts at 1200 + 2 * 240 = 1680. The sum is kept in 64 bits and capped at INT32_MAX on
    // return.
    if (bar > count) {
        time += static_cast<int64_t>(bar - count) * GetBar(count - 1)->GetPlayLength();
    }
    return static_cast<int32_t>(std::min<int64_t>(time, INT32_MAX));
}

// The counterpart of GetBarStartTime: it takes measure lengths off the time until the rest fits
// within one. With lengths 400 and 300, time 1000 leaves 600 after the first measure, then 600 /
// 300 adds 2, giving 3. The result can therefore exceed the last index, and a negative time gives
// 0.
int32_t CScore::TimeToBar(int32_t time) const
{
    const int count = GetBarCount();
    if (count <= 0 || m_bars == nullptr || m_bars->GetCount() < count) {
        return 0;
    }
    int32_t bars = 0;
    int index = 0;
    int32_t remaining = time;
    for (;;) {
        const CBar* bar = GetBar(index);
        const int32_t length = bar->GetPlayLength();
        // A measure of no length would be counted for ever.
        if (length <= 0 || remaining < length) {
            break;
        }
        if (index + 1 >= count || bar->IsLastRecord()) {
            // Past the end the last measure's length keeps counting.
            bars += remaining / length;
            break;
        }
        remaining -= length;
        ++bars;
        ++index;
    }
    return bars;
}

void CScore::GetPlayPosition(int16_t* bar, int16_t* beat, int32_t* tick) const
{
    int32_t measure = 0;
    int32_t ticks = 0;
    GetPlaybackPosition(&measure, &ticks);
    const int count = GetBarCount();
    // A position past the end is held at the last measure, and an empty score gives measure 0
    // without looking up a bar.
    measure = std::clamp<int32_t>(measure, 0, std::max(count - 1, 0));
    int16_t beatIndex = 0;
    if (count > 0) {
        const int32_t beatLength = GetBar(measure)->GetBeatLength();
        // A meter without a beat length has its one beat.
        beatIndex = beatLength > 0 ? static_cast<int16_t>(ticks / beatLength) : 0;
    }
    if (bar != nullptr) {
        *bar = static_cast<int16_t>(measure);
    }
    if (beat != nullptr) {
        *beat = beatIndex;
    }
    if (tick != nullptr) {
        *tick = ticks;
    }
}

void CScore::Relink()
{
    DeriveFirsts();
    m_tracks->Renumber();
    m_pages->Renumber();
    m_lines->Renumber();
    m_bars->Renumber();
    for (int i = 0; i < m_pages->GetCount(); ++i) {
        m_pages->GetPage(i)->SetScore(this);
    }
    const int barCount = m_bars->GetCount();
    for (int i = 0; i < barCount; ++i) {
        CBar* bar = m_bars->GetBar(i);
        bar->SetScore(this);
        // Each bar first loses its line, so one that no line covers ends with -1 and not with a
        // stale index.
        bar->SetLineIndex(-1);
    }
    for (int l = 0; l < m_lines->GetCount(); ++l) {
        CLine* line = m_lines->GetLine(l);
        line->SetScore(this);
        if (CStaffArray* staves = line->GetStaffArray()) {
            staves->Renumber();
        }
        // The line's range is cut to the bars that exist: first bar 6 with a count of 4 in a score
        // of 8 bars links only bars 6 and 7.
        const int first = std::max<int>(line->GetFirstBar(), 0);
        const int last = std::min<int>(line->GetFirstBar() + line->GetBarCount(), barCount);
        for (int b = first; b < last; ++b) {
            m_bars->GetBar(b)->SetLineIndex(static_cast<int16_t>(l));
        }
    }
    // All slots are walked, not just those within the track count. The slot is what decides: each
    // record's track number is rewritten from it, so arrays that changed slots become consistent
    // here.
    for (int t = 0; t < ScoreHeader::kMaxTracks; ++t) {
        CTrkBarArray* list = m_trkBars[static_cast<size_t>(t)].get();
        if (list == nullptr) {
            continue;
        }
        list->Renumber();
        for (int j = 0; j < list->GetCount(); ++j) {
            SetTrkBarTrack(list->GetTrkBar(j), static_cast<BYTE>(t));
        }
    }
    // Items are relinked only after bars, lines and track records have their numbers and owners;
    // the repeats follow last.
    for (int i = 0; i < barCount; ++i) {
        m_bars->GetBar(i)->RelinkItems();
    }
    LinkRepeats();
}

void CScore::UpdateSignatures(int from, BOOL recalcMargins)
{
    for (int i = std::max(from, 0); i < m_bars->GetCount(); ++i) {
        CBar* bar = m_bars->GetBar(i);
        // Items are relinked before the key width is calculated, so the width is taken from
        // current links. Without recalcMargins the widths stay as stored, except where a system's
        // start changes below.
        bar->RelinkItems();
        if (recalcMargins) {
            bar->SetKeyWidth(bar->CalcKeyWidth());
            bar->CalcMargins();
        }
    }
    // This pass starts from the first system whatever the starting bar was, since a system's start
    // depends on all the measures before it.
    CarryStartSignatures();
}

void CScore::CarryStartSignatures()
{
    const int lineCount = GetLineCount();
    if (lineCount < 2 || m_bars->GetCount() == 0) {
        return;
    }
    // The first system's staves are where the tracks begin; every later system starts with the clef and key in
    // force where its first measure begins, so a change inside the score shows again at each later system's start.
    // A key change standing at the very start of that measure is the key the system starts in: the start shows it
    // (and the change itself, which the start then shows, is neither drawn nor given room), never the old key
    // followed by the new one.
    std::vector<bool> changed(static_cast<size_t>(lineCount), false);
    for (int t = 0; t < GetTrackCount(); ++t) {
        const CStaff* first = GetLine(0)->GetStaff(t);
        if (first == nullptr) {
            continue;
        }
        int16_t clef = first->GetClef();
        int16_t key = first->GetKey();
        // Clef, key and this measure index carry over from system to system, so each stretch is
        // read once per track. With systems starting at 0, 4 and 8, the calls cover measures 0 to
        // 3, then 4 to 7.
        int measure = 0;
        for (int l = 1; l < lineCount; ++l) {
            CLine* line = GetLine(l);
            const int start = std::min<int>(line->GetFirstBar(), m_bars->GetCount());
            CarrySignature(t, measure, start, &clef, &key);
            measure = std::max(measure, start);
            CStaff* staff = line->GetStaff(t);
            if (staff == nullptr || start < 0) {
                continue;
            }
            // A copy is used because the opening change belongs to this start alone for now; the
            // carried key takes it up when the next call reads the measure. If key 2 is in force
            // and measure 4 opens with a change to 1, the system shows 1 while the carried key is
            // still 2.
            int16_t startKey = key;
            if (start < m_bars->GetCount()) {
                if (CTrkBar* opening = GetTrackBar(t, start)) {
                    opening->GetClefAndKeyAt(0, nullptr, &startKey);
                }
            }
            // An invalid clef leaves the staff the one it has, whereas an invalid key becomes 0.
            const BYTE newClef = static_cast<BYTE>(IsValidClefKind(clef) ? clef : staff->GetClef());
            const BYTE newKey = static_cast<BYTE>(IsValidKey(startKey) ? startKey : 0);
            if (staff->GetClef() != newClef || staff->GetKey() != newKey) {
                staff->SetClef(newClef);
                staff->SetKey(newKey);
                // Lines are only marked here, so a system on which several tracks change is laid
                // out once, after all its staves are final.
                changed[static_cast<size_t>(l)] = true;
            }
        }
    }
    // A different key or clef changes the room the system's start needs, and the room its first measure keeps
    // for a change the start now shows (or no longer shows).
    for (int l = 1; l < lineCount; ++l) {
        if (changed[static_cast<size_t>(l)] && GetLine(l)->GetPage() != nullptr) {
            const int opening = GetLine(l)->GetFirstBar();
            if (opening >= 0 && opening < m_bars->GetCount()) {
                // The opening bar's key width is stored before LayoutBars, so the layout works
                // with the new room.
                GetBar(opening)->SetKeyWidth(GetBar(opening)->CalcKeyWidth());
            }
            GetLine(l)->LayoutBars();
        }
    }
}

void CScore::CarrySignature(int track, int from, int to, int16_t* clef, int16_t* key)
{
    // The range excludes its end, so the measure a system starts with is not read yet. The clef
    // and key go in as the values in force and come out as those at the range's end.
    for (int m = std::max(from, 0); m < to && m < m_bars->GetCount(); ++m) {
        CTrkBar* trkBar = GetTrackBar(track, m);
        if (trkBar != nullptr) {
            // 0xFFFF is the largest 16-bit position, so changes anywhere in the measure count.
            trkBar->GetClefAndKeyAt(0xFFFF, clef, key);
        }
    }
}

void CScore::ResolveFonts()
{
    CFontArray* table = m_fonts.get();
    CItemArray* arrays[] = { m_bars.get(),  m_lines.get(),  m_pageTexts.get(),
                             m_pages.get(), m_lyrics.get(), m_tracks.get() };
    for (CItemArray* array : arrays) {
        if (array != nullptr) {
            array->ForEachResolveFonts(table);
        }
    }
    for (int t = 0; t < GetTrackCount(); ++t) {
        if (CTrkBarArray* list = GetTrkBarArray(t)) {
            list->ForEachResolveFonts(table);
        }
    }
    // The header's three defaults are font records, their font number first; one of no size is unset.
    for (int i = 0; i < ScoreHeader::kFontSpecCount; ++i) {
        BYTE* spec = m_header + ScoreHeader::kDefaults + ScoreHeader::kFontSpecSize * i;
        if (LoadI16(spec + ScoreHeader::kFontSpecPoints) != 0) {
            ResolveFontField(table, spec);
        }
    }
}
