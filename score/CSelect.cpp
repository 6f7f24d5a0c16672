/*
 * Holds the document's selection in two halves: marks set on the items themselves, and here the
 * range of places they lie in, tallies by kind and a list of page rectangles to redraw. Items come
 * in through AddItem, which counts, marks and then widens the range. Clear and Recount find them
 * again by walking that range and testing marks, so the range must cover what is marked. It grows
 * with each addition and shrinks only on Reset. Rectangles gather until FlushRedraw, which has to
 * run before Reset empties the list.
 */
#include "score/CSelect.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/CPageText.h"
#include "items/CRawHead.h"
#include "platform/core/LittleEndian.h"
#include "score/BusyProgress.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPageTextArray.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"

namespace {

// The tracks and measures of a range that the score still has; empty (first > last) when none.
struct Span {
    int firstTrack { 0 };
    int lastTrack { -1 };
    int firstBar { 0 };
    int lastBar { -1 };
};

// Each pair of ends may come in either order. Tracks 5 to 2 in a score of four tracks become 2 to
// 3; a pair wholly outside the score ends with first above last, so loops over it do not run.
Span ClampSpan(const CScore& score, int firstTrack, int lastTrack, int firstBar, int lastBar)
{
    if (firstTrack > lastTrack) {
        std::swap(firstTrack, lastTrack);
    }
    if (firstBar > lastBar) {
        std::swap(firstBar, lastBar);
    }
    Span span;
    span.firstTrack = std::max(firstTrack, 0);
    span.lastTrack = std::min(lastTrack, score.GetTrackCount() - 1);
    span.firstBar = std::max(firstBar, 0);
    span.lastBar = std::min(lastBar, score.GetBarCount() - 1);
    return span;
}

// The tracks and measures of the selection's range that the score still has. Measures without tracks are a
// selection of measure items alone.
Span RangeSpan(const CScore& score, const CSelect::Range& r)
{
    // Starts empty on both axes, so returning early or leaving the tracks alone needs no further
    // marking.
    Span span;
    // Ends in reverse order mean that no measure is selected, so they are not swapped as ClampSpan
    // would do.
    if (r.firstBar > r.lastBar) {
        return span;
    }
    span.firstBar = std::max<int>(r.firstBar, 0);
    span.lastBar = std::min<int>(r.lastBar, score.GetBarCount() - 1);
    if (r.firstTrack <= r.lastTrack) {
        span.firstTrack = std::max<int>(r.firstTrack, 0);
        span.lastTrack = std::min<int>(r.lastTrack, score.GetTrackCount() - 1);
    }
    return span;
}

// Calls visit(item) for each live item of a track measure; an item may be selected or deselected on the way (that
// leaves the buffer as it is).
template <class Visit> void ForEachLiveItem(CTrkBar* trkBar, Visit visit)
{
    for (CBarItem* item : trkBar->LiveItems()) {
        visit(item);
    }
}

// Calls visit(item) for each live bar item of a measure's own item array.
template <class Visit> void ForEachBarOwnItem(CBar* bar, Visit visit)
{
    CItemArray* items = bar->GetItems();
    if (items == nullptr) {
        return;
    }
    for (int i = 0; i < items->GetCount(); ++i) {
        auto* item = static_cast<CScoreItem*>(items->GetAt(i));
        // The type is tested before the downcast, since the array is read as plain score items.
        if (item->IsBarItem()) {
            auto* barItem = static_cast<CBarItem*>(item);
            if (!barItem->IsEndRecord() && !barItem->IsRemoved()) {
                visit(barItem);
            }
        }
    }
}

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536 and put
// the item at the wrong end of the range.
int16_t ClampToI16(int32_t value)
{
    return static_cast<int16_t>(std::clamp<int32_t>(value, -32768, 32767));
}

} // namespace

CSelect::CSelect(CVesDoc* doc) : m_doc(doc) {}

CScore* CSelect::GetScore() const
{
    return m_doc != nullptr ? m_doc->GetScore() : nullptr;
}

// Forgets the selection without touching the items: marks still set on them stay set. To deselect
// the items as well, use Clear, which ends here.
void CSelect::Reset()
{
    m_counts = Counts {};
    m_lastTrack = -1;
    m_range = Range {};
    RemoveAll();
}

void CSelect::Clear()
{
    CScore* score = GetScore();
    const Range& r = m_range;
    if (score != nullptr && r.firstBar <= r.lastBar) {
        CContextScope context;
        const Span span = RangeSpan(*score, r);
        // Measures alone decide this, however many tracks they have: measures 10 to 19 count as
        // 10.
        const bool busy = span.lastBar - span.firstBar + 1 > kBusyBars;
        if (busy) {
            BeginBusyCursor(TRUE);
        }
        auto deselect = [this](CBarItem* item) {
            if (item->IsSelected(kWholeItem)) {
                item->Invalidate();
                RecordItemRect(item);
                item->Deselect();
            }
        };
        for (int b = span.firstBar; b <= span.lastBar; ++b) {
            CBar* bar = score->GetBar(b);
            // The measure's context is set before its own items are visited and each track
            // measure's before its items, because RecordItemRect takes the page from the current
            // context.
            bar->SetContext();
            ForEachBarOwnItem(bar, deselect);
            for (int t = span.firstTrack; t <= span.lastTrack; ++t) {
                CTrkBar* trkBar = score->GetTrackBar(t, b);
                trkBar->SetContext();
                ForEachLiveItem(trkBar, deselect);
            }
            if (busy) {
                UpdateBusyCursor();
            }
        }
        if (busy) {
            BeginBusyCursor(FALSE);
        }
    }
    // Page texts are selected on their page alone.
    if (score != nullptr && score->GetPageTextArray() != nullptr && r.firstPage <= r.lastPage) {
        // Must come before the loop below: the texts to record are picked by their marks, which
        // that loop takes off.
        AddPageTextRects();
        for (int i = 0; i < score->GetPageTextCount(); ++i) {
            CBarItem* text = score->GetPageText(i);
            if (text->IsSelected(kWholeItem)) {
                text->Deselect();
            }
        }
    }
    // Runs even when nothing was selected, so rectangles recorded earlier, as by DeselectItem, are
    // flushed before Reset drops them.
    FlushRedraw();
    Reset();
}

// Adds one item and records its redraw, but leaves flushing to the caller. Without a track
// measure, the caller must already have set the context of the item's measure, since both the
// place and the page are read from it.
void CSelect::SelectItem(CBarItem* item, int16_t part, CTrkBar* trkBar)
{
    if (item == nullptr) {
        return;
    }
    if (trkBar != nullptr) {
        trkBar->SetContext();
    }
    AddItem(item, part, trkBar);
    item->Invalidate();
    RecordItemRect(item);
}

// Counts, marks and widens without any redraw; ExtendRange and SelectTracks call it and see to the
// repainting themselves.
void CSelect::AddItem(CBarItem* item, int16_t part, CTrkBar* trkBar)
{
    if (item == nullptr) {
        return;
    }
    // Tested before SelectPart sets the mark, so adding an item that is already marked does not
    // count it twice.
    if (!item->IsSelected(kWholeItem)) {
        Count(item, 1);
    }
    item->SelectPart(part);
    // A page text lies on its page alone.
    if (item->IsPageText()) {
        // Widen skips negative values, so the track, line and measure ends stay as they were.
        Widen(static_cast<CPageText*>(item)->GetPageIndex(), -1, -1, -1, 0, 0);
        return;
    }
    // The place: the track measure's, else (a measure's own item, on no track) the current measure's.
    const CurrentContext& c = Current();
    int track = -1;
    const CBar* bar = c.bar;
    if (trkBar != nullptr) {
        track = trkBar->GetTrackIndex();
        bar = trkBar->GetBar();
    }
    if (bar == nullptr) {
        return;
    }
    const int line = bar->GetLineIndex();
    const CLine* system = bar->GetLine();
    // With neither a system nor a current page this is -1, and the page ends are left alone.
    const int page = system != nullptr ? system->GetPageIndex() : (c.page != nullptr ? c.page->GetLink() : -1);
    Widen(page, track, line, bar->GetLink(), item->GetSignedTime(), ClampToI16(item->GetPos()));
}

// The range is not narrowed here, so it may come to cover more than is still selected; the walks
// over it test each item's mark.
void CSelect::DeselectItem(CBarItem* item, int16_t part, CTrkBar* trkBar)
{
    if (item == nullptr) {
        return;
    }
    if (trkBar != nullptr) {
        trkBar->SetContext();
    }
    const bool wasSelected = item->IsSelected(kWholeItem) != FALSE;
    // Deselecting one head must leave the chord's other selected heads selected: the item's own mark is set again
    // for them.
    bool othersSelected = false;
    // With heads 0 and 2 of a chord selected, deselecting head 0 finds head 2 here; the chord's
    // own mark is then restored and its count stays.
    if (part != kWholeItem && item->GetPartCount() > 1) {
        for (int16_t p = 0; p < item->GetPartCount(); ++p) {
            othersSelected = othersSelected || (p != part && item->IsSelected(p));
        }
    }
    item->DeselectPart(part);
    if (othersSelected) {
        item->Select();
    }
    // Counts down on the change from marked to unmarked alone, so deselecting an item that was not
    // selected cannot push the tallies below the truth.
    if (wasSelected && !item->IsSelected(kWholeItem)) {
        Count(item, -1);
    }
    item->Invalidate();
    RecordItemRect(item);
}

// Rebuilds the tallies from the marks, walking the same places as Clear. No rectangles are
// recorded, so no context is needed.
void CSelect::Recount()
{
    m_counts = Counts {};
    CScore* score = GetScore();
    const Range& r = m_range;
    if (score != nullptr && r.firstBar <= r.lastBar) {
        const Span span = RangeSpan(*score, r);
        auto count = [this](CBarItem* item) {
            if (item->IsSelected(kWholeItem)) {
                Count(item, 1);
            }
        };
        for (int b = span.firstBar; b <= span.lastBar; ++b) {
            ForEachBarOwnItem(score->GetBar(b), count);
            for (int t = span.firstTrack; t <= span.lastTrack; ++t) {
                ForEachLiveItem(score->GetTrackBar(t, b), count);
            }
        }
    }
    if (score != nullptr && score->GetPageTextArray() != nullptr && r.firstPage <= r.lastPage) {
        for (int i = 0; i < score->GetPageTextCount(); ++i) {
            CBarItem* text = score->GetPageText(i);
            if (text->IsSelected(kWholeItem)) {
                Count(text, 1);
            }
        }
    }
}

// Adds to the selection without clearing it first. Items of the tracks in the current voice are
// taken; measures' own items are not.
void CSelect::ExtendRange(int firstTrack, int lastTrack, int firstBar, int firstPos, int lastBar, int lastPos)
{
    CScore* score = GetScore();
    if (score == nullptr) {
        return;
    }
    // The earlier end first, compared as measure and position together.
    if (static_cast<int64_t>(firstBar) * 65536 + firstPos > static_cast<int64_t>(lastBar) * 65536 + lastPos) {
        // The positions travel with their measures, or each end would point into the wrong
        // measure.
        std::swap(firstBar, lastBar);
        std::swap(firstPos, lastPos);
    }
    // Both ends are inclusive. From measure 3, position 500 to measure 5, position 100 the keys
    // are 197108 and 327780: an item in measure 4 at 2000 (264144) is in, one in measure 5 at 101
    // is out. The keys are taken before clamping, so an end past the last measure takes in that
    // measure to its end.
    const int64_t from = static_cast<int64_t>(firstBar) * 65536 + firstPos;
    const int64_t to = static_cast<int64_t>(lastBar) * 65536 + lastPos;
    const Span span = ClampSpan(*score, firstTrack, lastTrack, firstBar, lastBar);
    CContextScope context;
    for (int t = span.firstTrack; t <= span.lastTrack; ++t) {
        for (int b = span.firstBar; b <= span.lastBar; ++b) {
            CTrkBar* trkBar = score->GetTrackBar(t, b);
            trkBar->SetContext();
            ForEachLiveItem(trkBar, [&](CBarItem* item) {
                const int64_t at = static_cast<int64_t>(b) * 65536 + item->GetPos();
                if (at >= from && at <= to && score->IsCurrentVoice(item->GetVoice())) {
                    AddItem(item, kWholeItem, trkBar);
                    item->Invalidate();
                    RecordItemRect(item);
                }
            });
        }
    }
}

void CSelect::SelectTracks(int firstTrack, int lastTrack, BOOL extend)
{
    CScore* score = GetScore();
    if (score == nullptr) {
        return;
    }
    if (!extend) {
        Clear();
    }
    // In a score without measures the ends 0 and -1 are swapped and then clamped back to 0 and -1,
    // so nothing is visited.
    const Span span = ClampSpan(*score, firstTrack, lastTrack, 0, score->GetBarCount() - 1);
    {
        CContextScope context;
        for (int t = span.firstTrack; t <= span.lastTrack; ++t) {
            for (int b = span.firstBar; b <= span.lastBar; ++b) {
                CTrkBar* trkBar = score->GetTrackBar(t, b);
                trkBar->SetContext();
                ForEachLiveItem(trkBar, [&](CBarItem* item) {
                    if (score->IsCurrentVoice(item->GetVoice())) {
                        AddItem(item, kWholeItem, trkBar);
                        // No rectangle is recorded per item, because whole pages are added below.
                        item->Invalidate();
                    }
                });
            }
        }
    }
    // Every page is repainted whole.
    for (int p = 0; p < score->GetPageCount(); ++p) {
        RECT rect;
        score->GetPage(p)->GetPageRect(rect);
        AddPageRect(rect, p);
    }
}

// Replaces the selection with what starts between two times, both included, counted from the start
// of the score. Unlike ExtendRange it takes items of every voice, and a start later than the end
// selects nothing.
void CSelect::SelectTimeSpan(int firstTrack, int lastTrack, int32_t start, int32_t end)
{
    Clear();
    CScore* score = GetScore();
    if (score == nullptr) {
        return;
    }
    const Span span = ClampSpan(*score, firstTrack, lastTrack, 0, score->GetBarCount() - 1);
    {
        CContextScope context;
        // Start time of measure b, summed from the lengths before it. This holds because the walk
        // begins at measure 0 and has measures as its outer loop. After lengths of 960 and 720 the
        // third measure starts at 1680, and an item at 100 in it lies at 1780.
        int32_t barStart = 0;
        for (int b = span.firstBar; b <= span.lastBar; ++b) {
            for (int t = span.firstTrack; t <= span.lastTrack; ++t) {
                CTrkBar* trkBar = score->GetTrackBar(t, b);
                trkBar->SetContext();
                ForEachLiveItem(trkBar, [&](CBarItem* item) {
                    if (item->IsData()) {
                        const int32_t at = barStart + item->GetTime();
                        if (at >= start && at <= end) {
                            SelectItem(item, kWholeItem, trkBar);
                        }
                    } else if (item->IsNoteOrRaw()) {
                        // Heads are tested one by one by their own start, so a chord can end up
                        // partly selected.
                        for (int16_t h = 0; h < item->GetPartCount(); ++h) {
                            const int32_t at = barStart + item->GetPartStart(h);
                            if (at >= start && at <= end) {
                                SelectItem(item, h, trkBar);
                            }
                        }
                    }
                });
            }
            barStart += score->GetBar(b)->GetPlayLength();
        }
    }
    FlushRedraw();
}

std::unique_ptr<CSelect> CSelect::CloneSelect() const
{
    std::unique_ptr<CStdArray> copy = Clone();
    // The downcast rests on NewEmpty making a CSelect; a null copy stays null.
    return std::unique_ptr<CSelect>(static_cast<CSelect*>(copy.release()));
}

// Swaps the rectangle list's storage along with the selection's fields, so block, count and sizes
// stay matched. The marks on the items do not move. A new field has to be added here and in
// CopyFieldsTo.
void CSelect::Exchange(CSelect& other)
{
    std::swap(m_block, other.m_block);
    std::swap(m_recordSize, other.m_recordSize);
    std::swap(m_count, other.m_count);
    std::swap(m_byteSize, other.m_byteSize);
    std::swap(m_doc, other.m_doc);
    std::swap(m_range, other.m_range);
    std::swap(m_counts, other.m_counts);
    std::swap(m_lastTrack, other.m_lastTrack);
}

std::unique_ptr<CStdArray> CSelect::NewEmpty() const
{
    // Gives null instead of throwing when memory runs out.
    return std::unique_ptr<CStdArray>(new (std::nothrow) CSelect(m_doc));
}

void CSelect::CopyFieldsTo(CStdArray& dst) const
{
    CRedrawList::CopyFieldsTo(dst);
    auto& copy = static_cast<CSelect&>(dst);
    copy.m_doc = m_doc;
    copy.m_range = m_range;
    copy.m_counts = m_counts;
    copy.m_lastTrack = m_lastTrack;
}

void CSelect::Widen(int page, int track, int line, int bar, int16_t time, int16_t pos)
{
    Range& r = m_range;
    if (page >= 0) {
        r.firstPage = std::min<int16_t>(r.firstPage, static_cast<int16_t>(page));
        r.lastPage = std::max<int16_t>(r.lastPage, static_cast<int16_t>(page));
    }
    if (track >= 0) {
        r.firstTrack = std::min<int16_t>(r.firstTrack, static_cast<int16_t>(track));
        r.lastTrack = std::max<int16_t>(r.lastTrack, static_cast<int16_t>(track));
        // The track added most recently, not the highest: after tracks 4 and 2 this is 2, while
        // the range still ends at 4.
        m_lastTrack = static_cast<int16_t>(track);
    }
    if (line >= 0) {
        r.firstLine = std::min<int16_t>(r.firstLine, static_cast<int16_t>(line));
        r.lastLine = std::max<int16_t>(r.lastLine, static_cast<int16_t>(line));
    }
    if (bar < 0) {
        return;
    }
    // The two ends are places: a measure with a position (and its time) in it.
    const int64_t at = static_cast<int64_t>(bar) * 65536 + pos;
    // 32767 and, below, a negative measure stand for ends not yet set. A 16-bit position cannot
    // outweigh a measure: measure 2 at 32767 gives 163839, measure 3 at -32768 gives 163840. The
    // two tests are independent, as the first item sets both ends.
    if (r.firstBar == 32767 || at < static_cast<int64_t>(r.firstBar) * 65536 + r.firstPos) {
        r.firstBar = static_cast<int16_t>(bar);
        r.firstPos = pos;
        r.firstTime = time;
    }
    if (r.lastBar < 0 || at > static_cast<int64_t>(r.lastBar) * 65536 + r.lastPos) {
        r.lastBar = static_cast<int16_t>(bar);
        r.lastPos = pos;
        r.lastTime = time;
    }
}

// The kinds are tested separately, so one item can move several tallies. The sign is 1 or -1, and
// callers pass it when an item's mark changes, or for each marked item in a recount.
void CSelect::Count(CBarItem* item, int sign)
{
    m_counts.items += sign;
    if (item->IsNoteOrRest()) {
        m_counts.noteRests += sign;
    }
    if (item->IsRawNote()) {
        m_counts.rawNotes += sign;
    }
    if (item->IsNote() && static_cast<CRawHead*>(item)->IsGrace()) {
        m_counts.graces += sign;
    }
    if (item->IsChord()) {
        m_counts.chords += sign;
    }
}

void CSelect::RecordItemRect(CBarItem* item)
{
    // A page text is recorded on the page the cursor shows; other items on the current page.
    const CurrentContext& c = Current();
    const bool pageText = item->IsPageText();
    // Each kind needs its own source for the page: the document's cursor for a page text, the
    // current context for the rest.
    if (pageText ? m_doc == nullptr : c.page == nullptr) {
        return;
    }
    CRect rect;
    item->GetRect(&rect);
    // Comes before the empty test, since IsRectEmpty also reports a rectangle with reversed edges
    // as empty and the item would go unrecorded.
    rect.NormalizeRect();
    if (rect.IsRectEmpty()) {
        return;
    }
    const int margin = pageText ? kPageTextMargin : kRedrawMargin;
    // Widened after the empty test, or an empty rectangle would grow to the size of the margins
    // and be recorded.
    rect.InflateRect(margin, margin);
    AddPageRect(rect, pageText ? m_doc->GetCursor().page : c.page->GetLink());
}

void CSelect::AddPageTextRects()
{
    CScore* score = GetScore();
    if (score == nullptr || score->GetPageTextArray() == nullptr) {
        return;
    }
    for (int i = 0; i < score->GetPageTextCount(); ++i) {
        CBarItem* text = score->GetPageText(i);
        if (text->IsSelected(kWholeItem)) {
            // No context is set for each text, because a page text takes its page from the cursor.
            RecordItemRect(text);
        }
    }
}
