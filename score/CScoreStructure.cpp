// Adding and removing measures, systems and pages, and distributing the systems over the pages.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "items/CPageText.h"
#include "items/TextRecord.h"
#include "platform/core/LittleEndian.h"
#include "platform/core/MulDiv.h"
#include "score/BusyProgress.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPageTextArray.h"
#include "score/CScore.h"

#include "score/CLyricArray.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CStaffRectCache.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/LayoutSettings.h"

namespace {

// These three are in the units that tops are stored in, while rectangles and page areas are in
// pixels. The code goes through UnitsToPixels or YToUnits before comparing or adding the two
// kinds. The larger first top applies to system 0 of the score, and the smaller one to the first
// system of a later page.
constexpr int16_t kFirstSystemTop = 2160;
constexpr int16_t kSystemTop = 1440;
constexpr int32_t kSystemSpace = 720;
// How much a page's staff spacing narrows at each try when it would hold one system more.
constexpr int32_t kTightenStep = 60;

} // namespace

/// Renumbering and undo exchanges

void CScore::DeriveFirsts()
{
    // The measure counts of the systems are the source, and each first measure is their running
    // sum: counts of 4, 3 and 5 give first measures 0, 4 and 7. A negative count adds nothing.
    int bar = 0;
    for (int l = 0; l < m_lines->GetCount(); ++l) {
        CLine* line = m_lines->GetLine(l);
        line->SetFirstBar(static_cast<int16_t>(bar));
        bar += std::max<int>(line->GetBarCount(), 0);
    }
    // The same summing runs over the pages: system counts of 2 and 1 give first systems 0 and 2.
    // It also writes each counted system's page back into the system. The bound on line + k keeps
    // a page count larger than the number of systems from reaching past the array.
    int line = 0;
    for (int p = 0; p < m_pages->GetCount(); ++p) {
        CPage* page = m_pages->GetPage(p);
        page->SetFirstLine(static_cast<int16_t>(line));
        const int count = std::max<int>(page->GetLineCount(), 0);
        for (int k = 0; k < count && line + k < m_lines->GetCount(); ++k) {
            m_lines->GetLine(line + k)->SetPageIndex(static_cast<int16_t>(p));
        }
        line += count;
    }
}

// This and the exchanges below swap ownership of a whole array with the caller's pointer, so
// nothing is copied and the same call made again restores the former state. They leave counts and
// derived indices alone, so these must be brought into step once all the arrays of one change have
// been exchanged.
void CScore::ExchangeTrackArray(std::unique_ptr<CTrackArray>& other)
{
    std::swap(m_tracks, other);
}

void CScore::ExchangePageArray(std::unique_ptr<CPageArray>& other)
{
    std::swap(m_pages, other);
}

void CScore::ExchangeLineArray(std::unique_ptr<CLineArray>& other)
{
    std::swap(m_lines, other);
}

void CScore::ExchangeBarArray(std::unique_ptr<CBarArray>& other)
{
    std::swap(m_bars, other);
}

void CScore::ExchangePageTextArray(std::unique_ptr<CPageTextArray>& other)
{
    std::swap(m_pageTexts, other);
}

void CScore::ExchangeLyricArray(std::unique_ptr<CLyricArray>& other)
{
    std::swap(m_lyrics, other);
}

void CScore::ExchangeTrkBarArray(int track, std::unique_ptr<CTrkBarArray>& other)
{
    // A track outside the table is ignored, and the caller then keeps its array.
    if (track >= 0 && track < ScoreHeader::kMaxTracks) {
        std::swap(m_trkBars[static_cast<size_t>(track)], other);
    }
}

/// Systems

CLine* CScore::AddSystem(int p, BOOL fit)
{
    p = std::max(p, 0);
    const int pageCount = GetPageCount();
    // Only the last page is tested for room, and only when it already holds a system. The score's
    // last system stands in for the height of the new one, since the new one will be copied from
    // its predecessor.
    if (fit && p == pageCount - 1 && GetPage(p)->GetLineCount() > 0 && GetLineCount() > 0) {
        CPage* page = GetPage(p);
        const int32_t needed = page->UnitsToPixels(GetLine(GetLineCount() - 1)->CalcHeight() + kSystemSpace);
        RECT area;
        page->GetAreaRect(area);
        if (page->GetContentBottom() + needed > area.bottom) {
            ++p;
        }
    }
    // Missing pages are added one at a time at the end until p exists, so a page number beyond the
    // end, such as the page count itself, means "on a new page".
    while (GetPageCount() <= p) {
        if (AddPage(GetPageCount()) == nullptr) {
            return nullptr;
        }
    }
    CPage* page = GetPage(p);
    // The insertion index below rests on this page's first system, so it is derived afresh from
    // the page in front.
    if (p > 0) {
        const CPage* previous = GetPage(p - 1);
        page->SetFirstLine(static_cast<int16_t>(previous->GetFirstLine() + previous->GetLineCount()));
    }
    const int pageHadSystems = page->GetLineCount();
    // The new system goes behind the last one of this page, which may be in the middle of the
    // score: a page that starts at system 3 and holds 2 gets it at index 5, and later systems move
    // up by one.
    const int index = std::clamp(page->GetFirstLine() + page->GetLineCount(), 0, static_cast<int>(GetLineCount()));
    const bool scoreHadSystems = GetLineCount() > 0;
    auto* line = static_cast<CLine*>(m_lines->NewElement(index));
    if (line == nullptr) {
        return nullptr;
    }
    // Takes the inserted record back out on any later failure. The page's system count is raised
    // only at the very end, so it needs no undoing here.
    auto discard = [this, index]() {
        GetLine(index)->Destroy();
        m_lines->RemoveAt(index);
        m_lines->Renumber();
        SyncCounts();
    };
    if (!line->Init(static_cast<int16_t>(p), this)) {
        discard();
        return nullptr;
    }
    // The very first system has no other to copy, so it gets one staff for each track, in track
    // order, with that track's display clef.
    if (!scoreHadSystems) {
        for (int t = 0; t < GetTrackCount(); ++t) {
            CStaff* staff = GetLine(index)->AddStaff();
            if (staff == nullptr) {
                discard();
                return nullptr;
            }
            staff->SetClef(GetTrack(t)->GetDisplayClef());
        }
    }
    line = GetLine(index);
    if (index == 0) {
        // At index 0 the former first system has moved to index 1 and serves as the model.
        if (scoreHadSystems && !GetLine(1)->CopyTo(line)) {
            discard();
            return nullptr;
        }
        line->SetTop(kFirstSystemTop);
    } else {
        CLine* previous = GetLine(index - 1);
        if (!previous->CopyTo(line)) {
            discard();
            return nullptr;
        }
        // A copy of the first system would take over its left indent, so it is cleared here. Later
        // systems copy from one that has already been cleared.
        if (index - 1 == 0) {
            line->SetLeftIndent(0);
        }
        // The first system on a page starts at the fixed top. A further one starts below the
        // bottom of its predecessor, whose rectangle is in pixels and is converted before the
        // document's system distance is added.
        if (pageHadSystems == 0) {
            line->SetTop(kSystemTop);
        } else {
            RECT rect;
            previous->GetLineRect(rect);
            const int32_t distance = m_doc != nullptr ? m_doc->GetSystemDistance() : 0;
            line->SetTop(static_cast<int16_t>(page->YToUnits(rect.bottom) + distance));
        }
        line->SetFirstBar(static_cast<int16_t>(previous->GetFirstBar() + previous->GetBarCount()));
    }
    line->SetPageIndex(static_cast<int16_t>(p));
    line->SetScore(this);
    // Whatever the model carried, the new system starts with no flags and no measures. Callers
    // raise the measure count themselves as they put measures in.
    line->SetLineFlags(0);
    line->SetBarCount(0);
    line->SyncStaffCount();
    line->CalcStaffPositions();
    page->SetLineCount(static_cast<int16_t>(page->GetLineCount() + 1));
    SyncCounts();
    return line;
}

// Inserts a bare system without giving it a page: no page's system count is changed, so the caller
// has to settle the pages and renumber afterwards.
CLine* CScore::InsertSystemRecord(int index)
{
    index = std::clamp(index, 0, static_cast<int>(GetLineCount()));
    auto* line = static_cast<CLine*>(m_lines->NewElement(index));
    if (line == nullptr) {
        return nullptr;
    }
    if (!line->Init(-1, this)) {
        GetLine(index)->Destroy();
        m_lines->RemoveAt(index);
        m_lines->Renumber();
        return nullptr;
    }
    // The model is the system in front. At index 0 it is the former first system, now at 1, and
    // only if the score has measures. The array itself is asked for the count because it already
    // includes the new record. With -1 nothing is copied.
    const int model = index > 0 ? index - 1 : (GetBarCount() > 0 && GetLineArray()->GetCount() > 1 ? 1 : -1);
    if (model >= 0 && !GetLine(model)->CopyTo(GetLine(index))) {
        GetLine(index)->Destroy();
        m_lines->RemoveAt(index);
        m_lines->Renumber();
        return nullptr;
    }
    GetLine(index)->SetBarCount(0);
    SyncCounts();
    return GetLine(index);
}

void CScore::RemoveSystem(int index)
{
    const int count = GetLineCount();
    // The score keeps at least one system, so a request to remove the only one does nothing.
    if (count <= 1 || index < 0 || index >= count) {
        return;
    }
    CLine* line = GetLine(index);
    // The system's measures stay on the score: its neighbour takes them.
    const int bars = line->GetBarCount();
    if (bars > 0) {
        // The system in front takes the measures, or the one behind when the first system goes.
        // Either way they stay in one unbroken run, so only a count has to change.
        CLine* neighbour = GetLine(index > 0 ? index - 1 : index + 1);
        neighbour->SetBarCount(static_cast<int16_t>(neighbour->GetBarCount() + bars));
    }
    int pageIndex = -1;
    // The page is found by adding up the system counts: with counts of 3 and 2, system 3 is on
    // page 1, because the first page covers 0 to 2.
    for (int p = 0, first = 0; p < GetPageCount(); ++p) {
        const int n = GetPage(p)->GetLineCount();
        if (index >= first && index < first + n) {
            pageIndex = p;
            break;
        }
        first += n;
    }
    if (pageIndex >= 0) {
        CPage* page = GetPage(pageIndex);
        page->SetLineCount(static_cast<int16_t>(page->GetLineCount() - 1));
        // A page that loses its last system goes with it, unless it is the only page.
        if (page->GetLineCount() <= 0 && GetPageCount() > 1) {
            page->Destroy();
            m_pages->RemoveAt(pageIndex);
            m_pages->Renumber();
        }
    }
    GetLine(index)->Destroy();
    m_lines->RemoveAt(index);
    m_lines->Renumber();
    SyncCounts();
    if (m_doc != nullptr) {
        CScoreCursor& cursor = m_doc->GetCursor();
        // The cursor may have been on a page that is now gone, so it steps back to the last one
        // left.
        while (cursor.page > 0 && cursor.page >= GetPageCount()) {
            --cursor.page;
        }
    }
    Relink();
}

/// Measures

CBar* CScore::InsertBar(int index)
{
    // Inserts the measure and its track measures only. No system's measure count changes here, so
    // AddBar and InsertPage raise it after the call.
    index = std::clamp(index, 0, static_cast<int>(GetBarCount()));
    auto* bar = static_cast<CBar*>(m_bars->NewElement(index));
    if (bar == nullptr) {
        return nullptr;
    }
    bar->SetScore(this);
    bar->Init();
    // Every track gets its track measure, or none does: a failure takes back what was inserted.
    for (int t = 0; t < GetTrackCount(); ++t) {
        if (!InsertTrackBar(t, index)) {
            // Only the tracks before t received a track measure, so only those are taken back.
            for (int u = 0; u < t; ++u) {
                RemoveTrackBar(u, index);
            }
            GetBar(index)->Destroy();
            m_bars->RemoveAt(index);
            m_bars->Renumber();
            SyncCounts();
            return nullptr;
        }
    }
    SyncCounts();
    bar = GetBar(index);
    bar->SetFlagsB(bar->GetFlagsB() & ~BarRecord::kPartial);
    const int count = GetBarCount();
    // The new measure takes its meter, tempo and played length from the one in front, or from the
    // one behind when it is inserted at the start. A score's only measure keeps what Init gave it.
    CBar* neighbour = index > 0 ? GetBar(index - 1) : (index < count - 1 ? GetBar(index + 1) : nullptr);
    if (neighbour != nullptr) {
        std::memcpy(bar->Meter(), neighbour->Meter(), MeterRecord::kSize);
        bar->SetTempo(neighbour->GetTempo());
        bar->SetPlayedLength(neighbour->GetPlayedLength());
        // The beat chart is built from the measure's own beats, so this has to follow the copying
        // of the meter.
        bar->MakeBeatChart(bar->GetBeatsPerBar());
        // Of the two measures with the same meter, the later one has the two low flag bits
        // cleared. That is the new measure, except at index 0, where it is the former first
        // measure.
        CBar* later = index == 0 ? neighbour : bar;
        BYTE* flags = later->Meter() + MeterRecord::kFlags2;
        *flags = static_cast<BYTE>(*flags & ~0x03);
    }
    return GetBar(index);
}

CBar* CScore::AddBar(int index)
{
    if (GetLineCount() == 0 && AddSystem(std::max(GetPageCount() - 1, 0), TRUE) == nullptr) {
        return nullptr;
    }
    if (InsertBar(index) == nullptr) {
        return nullptr;
    }
    // The count has grown by one, so this gives the same place InsertBar used: asking for index 9
    // in a score that had 5 measures gives 5.
    index = std::clamp(index, 0, GetBarCount() - 1);
    // The last system gains the measure wherever it was inserted, since systems hold only counts.
    // Inserting at the front moves one measure across each following system boundary.
    CLine* last = GetLine(GetLineCount() - 1);
    const int lastPage = std::clamp<int>(last->GetPageIndex(), 0, GetPageCount() - 1);
    CPage* page = GetPage(lastPage);
    // A page setting of no measures per system would start a system for every measure; one is the least.
    const int perSystem = std::max<int>(page->GetBarsPerSystem(), 1);
    if (last->GetBarCount() >= perSystem) {
        RECT area;
        page->GetAreaRect(area);
        // The page's content with one more system of the same height must stay below the area's
        // height. Otherwise the target is the page count, which makes AddSystem start a new page.
        // The room is judged here, so AddSystem is told not to judge it again.
        const int32_t height = page->GetContentHeight(true) + page->UnitsToPixels(last->CalcHeight());
        const int target = height < area.bottom - area.top ? lastPage : GetPageCount();
        if (AddSystem(target, FALSE) == nullptr) {
            // Without a system to hold it the measure is taken out again, together with the track
            // measures InsertBar gave it, so that the measures and the systems' counts still
            // agree.
            for (int t = 0; t < GetTrackCount(); ++t) {
                RemoveTrackBar(t, index);
            }
            GetBar(index)->Destroy();
            m_bars->RemoveAt(index);
            m_bars->Renumber();
            SyncCounts();
            return nullptr;
        }
    }
    // Looked up again because a system may just have been added behind the former last one.
    last = GetLine(GetLineCount() - 1);
    last->SetBarCount(static_cast<int16_t>(last->GetBarCount() + 1));
    Relink();
    GetLine(GetLineCount() - 1)->LayoutBars();
    if (m_doc != nullptr) {
        m_doc->SetCursorBar(m_doc->GetCursor().bar, TRUE);
    }
    return GetBar(index);
}

CBar* CScore::AppendBar(BOOL redraw)
{
    if (AddBar(GetBarCount()) == nullptr) {
        return nullptr;
    }
    if (m_doc != nullptr) {
        if (!m_doc->UpdatePagePanes()) {
            return nullptr;
        }
        m_doc->SetCursorBar(m_doc->GetCursor().bar, FALSE);
        if (redraw) {
            m_doc->RedrawPanes();
        }
    }
    return GetBar(GetBarCount() - 1);
}

// Moves a closing barline of kind 4 from the former last measure to the new one after measures
// were added at the end. formerLast is the last index from before the addition, and nothing
// happens if no measure follows it.
void CScore::CarryFinalBarline(int formerLast)
{
    constexpr BYTE kFinalBarline = 4;
    const int last = GetBarCount() - 1;
    if (formerLast < 0 || formerLast >= last) {
        return;
    }
    CBar* former = GetBar(formerLast);
    // The closing barline is in the upper four bits and the opening one in the lower four: 0x41 is
    // closing 4 and opening 1. Both measures keep their opening barline below.
    if ((former->GetBarlines() >> 4) != kFinalBarline) {
        return;
    }
    former->SetBarlines(static_cast<BYTE>(former->GetBarlines() & 0x0F), 0);
    CBar* end = GetBar(last);
    end->SetBarlines(static_cast<BYTE>(end->GetBarlines() & 0x0F), kFinalBarline);
    // The former last measure's closing barline is narrower now: the systems are measured again in full.
    if (m_doc != nullptr) {
        m_doc->LayoutAllPages(FALSE);
    }
}

void CScore::DeleteBar(int index)
{
    const int count = GetBarCount();
    if (count <= 1 || index < 0 || index >= count) {
        return;
    }
    // The last system gives up a measure whichever one goes: the renumbering derives every first measure again.
    int lastLine = GetLineCount() - 1;
    // Empty systems at the end have no measure to give up, so they are passed over.
    while (lastLine > 0 && GetLine(lastLine)->GetBarCount() <= 0) {
        --lastLine;
    }
    if (lastLine >= 0) {
        CLine* last = GetLine(lastLine);
        // With systems of 4, 4 and 2 measures, deleting measure 1 leaves 4, 4 and 1: the later
        // measures each move forward by one and fill the gap.
        last->SetBarCount(static_cast<int16_t>(std::max(last->GetBarCount() - 1, 0)));
        if (last->GetBarCount() == 0) {
            // The count is already zero, so RemoveSystem hands nothing to a neighbour. It may
            // remove the page too.
            RemoveSystem(lastLine);
        }
    }
    if (m_doc != nullptr) {
        CScoreCursor& cursor = m_doc->GetCursor();
        while (cursor.page > 0 && cursor.page >= GetPageCount()) {
            --cursor.page;
        }
    }
    for (int t = 0; t < GetTrackCount(); ++t) {
        RemoveTrackBar(t, index);
    }
    GetBar(index)->Destroy();
    m_bars->RemoveAt(index);
    m_bars->Renumber();
    SyncCounts();
    if (m_doc != nullptr) {
        CScoreCursor& cursor = m_doc->GetCursor();
        cursor.bar = static_cast<int16_t>(std::clamp<int>(cursor.bar, 0, GetBarCount() - 1));
    }
    Relink();
}

/// Pages

CPage* CScore::InsertPageRecord(int p)
{
    p = std::clamp(p, 0, static_cast<int>(GetPageCount()));
    auto* page = static_cast<CPage*>(m_pages->NewElement(p));
    if (page == nullptr) {
        return nullptr;
    }
    page->Init(this);
    return page;
}

CPage* CScore::AddPage(int p)
{
    p = std::clamp(p, 0, static_cast<int>(GetPageCount()));
    CPage* page = InsertPageRecord(p);
    if (page == nullptr) {
        return nullptr;
    }
    SyncCounts();
    page->SetLineCount(0);
    if (p == 0) {
        page->SetFirstLine(0);
    } else {
        const CPage* previous = GetPage(p - 1);
        page->SetFirstLine(static_cast<int16_t>(previous->GetFirstLine() + previous->GetLineCount()));
    }
    // Texts on this page number or a later one follow their page: adding page 1 turns text pages
    // 0, 1 and 2 into 0, 2 and 3.
    for (int i = 0; i < GetPageTextCount(); ++i) {
        BYTE* text = GetPageText(i)->Rec();
        const int16_t number = LoadI16(text + TextRecord::kPageIndex);
        if (number >= p) {
            StoreI16(text + TextRecord::kPageIndex, static_cast<int16_t>(number + 1));
        }
    }
    return GetPage(p);
}

BOOL CScore::InsertPage(int p, BOOL after)
{
    const int pageCount = GetPageCount();
    p = std::clamp(p, 0, pageCount);
    // The new page copies the arrangement of a neighbour: page p when it goes in front of it,
    // otherwise page p - 1. With no pages there is no model and the call fails.
    const bool before = !after && p < pageCount;
    const int modelPage = before ? p : p - 1;
    if (modelPage < 0 || modelPage >= pageCount) {
        return FALSE;
    }
    // When the new page goes in front, each inserted system pushes the model's systems back by
    // one. If the model starts at system 4, its first system is read at 5 and its second at 7,
    // hence the start one further on and the step of 2. Behind the model nothing moves and the
    // step is 1.
    int modelLine = GetPage(modelPage)->GetFirstLine() + (before ? 1 : 0);
    const int step = before ? 2 : 1;
    const int modelCount = GetPage(modelPage)->GetLineCount();
    if (AddPage(p) == nullptr) {
        return FALSE;
    }
    for (int k = 0; k < modelCount; ++k, modelLine += step) {
        CLine* line = AddSystem(p, FALSE);
        if (line == nullptr) {
            return FALSE;
        }
        const int newIndex = line->GetLink();
        // The model's index moved on by the system just inserted in front of it (when it lies behind).
        const int model = before ? modelLine : modelLine;
        const CLine* modelRec = GetLine(std::clamp(model, 0, GetLineCount() - 1));
        const int16_t top = modelRec->GetTop();
        const int bars = modelRec->GetBarCount();
        line = GetLine(newIndex);
        line->SetTop(top);
        const int firstBar = line->GetFirstBar();
        // The new system gets as many measures as its model. They are inserted from its first
        // measure onwards, and its count grows with each one.
        for (int b = 0; b < bars; ++b) {
            if (InsertBar(firstBar + b) == nullptr) {
                return FALSE;
            }
            CLine* grown = GetLine(newIndex);
            grown->SetBarCount(static_cast<int16_t>(grown->GetBarCount() + 1));
        }
        Relink();
        GetLine(newIndex)->JustifyBars();
    }
    // A page inserted at the front pushes the old first page to index 1, where its first system no
    // longer needs the larger top of the score's opening.
    const int topPage = p == 0 && GetPageCount() > 1 ? 1 : p;
    CPage* page = GetPage(topPage);
    if (page->GetLineCount() > 0) {
        GetLine(page->GetFirstLine())->SetTop(kSystemTop);
    }
    GetPage(p)->CalcStaffGaps(false);
    Relink();
    return TRUE;
}

BOOL CScore::ReflowPages()
{
    // Filling the pages measures each system's staves again for every placing: a staff whose items stand on it
    // alone is measured once for each arrangement of what it reads, wherever on a page it stands.
    const CStaffRectCache measured;
    int s = 0;
    int p = 0;
    const int lineCount = GetLineCount();
    if (GetPageCount() == 0 && lineCount > 0 && AddPage(0) == nullptr) {
        return FALSE;
    }
    while (s < lineCount) {
        UpdateBusyCursor();
        CPage* page = GetPage(p);
        page->SetFirstLine(static_cast<int16_t>(s));
        RECT area;
        page->GetAreaRect(area);
        // The score's first system keeps the top it has, while every later page starts at the
        // fixed one.
        int32_t running = s == 0 ? GetLine(0)->GetTop() : kSystemTop;
        // Trial placing: enough systems to fill the page, and some.
        int trial = 0;
        for (int j = s; j < lineCount; ++j) {
            // A top beyond what the record holds lies far below any page: placing it would wrap to a small value,
            // the trial would never reach its end mark, and filling would take a system that does not fit.
            if (trial > 0 && running > INT16_MAX) {
                break;
            }
            CLine* line = GetLine(j);
            line->SetTop(static_cast<int16_t>(running));
            line->SetPageIndex(static_cast<int16_t>(p));
            page->SetLineCount(static_cast<int16_t>(++trial));
            page->CalcStaffGaps(false);
            line = GetLine(j);
            // The next top is read back after the gaps are calculated, because that can change the
            // height of the system just placed.
            running = line->GetTop() + line->CalcHeight();
            RECT rect;
            line->GetLineRect(rect);
            // The trial runs to twice the area's bottom, so that further systems are at hand if
            // TightenPage makes room for them.
            if (rect.bottom >= 2 * area.bottom) {
                break;
            }
        }
        for (int j = s; j < s + trial; ++j) {
            // The marks are set over the whole trial and again below once the number taken is
            // known: with 5 on trial and 3 taken, the last mark goes from s + 4 to s + 2. Systems
            // not taken are marked afresh when a later page tries them.
            BYTE flags = GetLine(j)->GetLineFlags() & ~(LineRecord::kFirstOfPage | LineRecord::kLastOfPage);
            flags |= j == s ? LineRecord::kFirstOfPage : 0;
            flags |= j == s + trial - 1 ? LineRecord::kLastOfPage : 0;
            GetLine(j)->SetLineFlags(flags);
        }
        // Filling: systems whose bottom stays above the area's bottom less the system space, at least one. The
        // systems after the first that does not fit are placed again on the next page: they are not parted here.
        const int32_t limit = area.bottom - page->UnitsToPixels(kSystemSpace);
        page->SpaceForCollisions(limit);
        int taken = 0;
        for (int j = s; j < s + trial; ++j) {
            RECT rect;
            GetLine(j)->GetLineRect(rect);
            // The first system is taken even if it is taller than the page. Otherwise s would not
            // advance and the loop would not end.
            if (taken > 0 && rect.bottom > limit) {
                break;
            }
            ++taken;
            if (!StepProgress()) {
                page->SetLineCount(static_cast<int16_t>(taken));
                return FALSE;
            }
        }
        // Tightening is tried only where one system would have the page to itself although another
        // follows.
        if (taken == 1 && trial > 1) {
            taken = TightenPage(p, s, trial, taken, limit);
        }
        page->SetLineCount(static_cast<int16_t>(taken));
        for (int j = s; j < s + taken; ++j) {
            BYTE flags = GetLine(j)->GetLineFlags() & ~(LineRecord::kFirstOfPage | LineRecord::kLastOfPage);
            flags |= j == s ? LineRecord::kFirstOfPage : 0;
            flags |= j == s + taken - 1 ? LineRecord::kLastOfPage : 0;
            GetLine(j)->SetLineFlags(flags);
        }
        s += taken;
        if (s < lineCount) {
            ++p;
            if (p >= GetPageCount() && AddPage(GetPageCount()) == nullptr) {
                return FALSE;
            }
        }
    }
    // p is the last page filled, so with p at 2 three pages stay and the surplus ones behind them
    // go.
    while (GetPageCount() > p + 1) {
        GetPage(GetPageCount() - 1)->Destroy();
        m_pages->RemoveAt(GetPageCount() - 1);
        SyncCounts();
    }
    m_pages->Renumber();
    SyncCounts();
    Relink();
    if (m_doc != nullptr) {
        m_doc->LayoutAllPages(TRUE);
    }
    if (!StepProgress()) {
        return FALSE;
    }
    // This pass comes after all systems have their final page. Each page is parted without the
    // limit used while filling, then justified. Since both can move staves, the document is laid
    // out once more afterwards.
    for (int q = 0; q < GetPageCount(); ++q) {
        GetPage(q)->SpaceForCollisions();
        GetPage(q)->Justify();
    }
    if (m_doc == nullptr) {
        return TRUE;
    }
    m_doc->LayoutAllPages(TRUE);
    return m_doc->UpdatePagePanes();
}

// Returns how many systems the page holds in the end. On success the narrower distances stay on
// the page; otherwise the former ones are put back and taken is returned unchanged.
int CScore::TightenPage(int p, int first, int trial, int taken, int32_t limit)
{
    CPage* page = GetPage(p);
    const int16_t oldStaff = page->GetStaffDistance();
    const int16_t oldSystem = page->GetSystemDistance();
    const int16_t oldGroup = page->GetGroupDistance();
    int32_t staff = oldStaff;
    int32_t system = oldSystem;
    int32_t group = oldGroup;
    // A group distance of zero means the page has no distances of its own, so the score's settings
    // are the starting point. The old values are kept apart so that the zero can be restored.
    if (group == 0) {
        const LayoutSettings settings = GetLayoutSettings(this);
        staff = settings.staffDistance;
        system = settings.systemDistance;
        group = settings.groupDistance;
    }
    // Systems fitting on the page as placed now (the first always counts).
    auto fitting = [&](int upTo) {
        int fit = 0;
        for (int j = first; j < first + upTo; ++j) {
            RECT rect;
            GetLine(j)->GetLineRect(rect);
            if (fit > 0 && rect.bottom > limit) {
                break;
            }
            ++fit;
        }
        return fit;
    };
    // A system of many staves would take a page to itself with much of it empty: the rooms between staves narrow,
    // down to half the page's spacing, until its neighbour fits beside it. Collisions still part the staves whose items
    // need the room, and the page's justification spreads what is left over again.
    const int32_t floor = staff / 2;
    // A staff distance of 480 gives a floor of 240 and tries of 420, 360, 300 and 240, widest
    // first, so the page narrows no more than it must. The test for staff above zero also protects
    // the division below.
    for (int32_t narrower = staff - kTightenStep; narrower >= floor && staff > 0; narrower -= kTightenStep) {
        // The group distance narrows in proportion: 600 becomes 525 when the staves go from 480 to
        // 420. It is held to at least 1 below, because zero would be read as having no distances.
        const int32_t narrowerGroup = MulDiv(group, narrower, staff);
        page->SetDistances(static_cast<int16_t>(narrower), static_cast<int16_t>(system),
                           static_cast<int16_t>(std::max<int32_t>(narrowerGroup, 1)));
        page->SetLineCount(static_cast<int16_t>(taken + 1));
        page->CalcStaffGaps(false);
        // Collisions only ever move staves and systems down: a system that does not fit at these distances before
        // they are parted cannot fit after, and measuring every item of the page to part them is not needed.
        if (fitting(taken + 1) <= taken) {
            continue;
        }
        page->SpaceForCollisions(limit);
        if (fitting(taken + 1) > taken) {
            // As many more as now fit.
            page->SetLineCount(static_cast<int16_t>(trial));
            page->CalcStaffGaps(false);
            page->SpaceForCollisions(limit);
            return fitting(trial);
        }
    }
    // No try made room, so the old distances and count return and the page is placed again to undo
    // the last attempt.
    page->SetDistances(oldStaff, oldSystem, oldGroup);
    page->SetLineCount(static_cast<int16_t>(taken));
    page->CalcStaffGaps(false);
    page->SpaceForCollisions();
    return taken;
}

void CScore::ResetPageSpacing()
{
    for (int p = 0; p < GetPageCount(); ++p) {
        UpdateBusyCursor();
        // The order is staff, system and group distance. The reflow that follows may narrow a page
        // again.
        GetPage(p)->SetDistances(480, 720, 600);
        GetPage(p)->CalcStaffGaps(false);
    }
    ReflowPages();
}

BOOL CScore::RelayoutPages()
{
    for (int p = 0; p < GetPageCount(); ++p) {
        GetPage(p)->Relayout();
    }
    return TRUE;
}

void CScore::FitPagesToPaper()
{
    if (m_doc == nullptr) {
        return;
    }
    int32_t needed = 0;
    for (int p = 0; p < GetPageCount(); ++p) {
        // Leaves 36 pixels below the lowest content.
        needed = std::max(needed, GetPage(p)->GetContentBottom() + 36);
    }
    // Content is measured in pixels at the view's zoom, the paper in points.
    const int zoom = m_doc->GetZoom() > 0 ? m_doc->GetZoom() : 100;
    // Content 1500 pixels deep at a zoom of 150 comes to 1000 here.
    needed = MulDiv(needed, 100, zoom);
    const int16_t old = m_doc->GetPageScale() > 0 ? m_doc->GetPageScale() : 100;
    CPaper paper = m_doc->GetPaper();
    // The document's paper is held enlarged by the current page scale, so its size and margins are
    // brought back to 100 percent first: at a scale of 80, a width of 12500 becomes 10000.
    paper.SetSize(MulDiv(paper.GetWidthTwips(), old, 100), MulDiv(paper.GetHeightTwips(), old, 100));
    const RECT& m = paper.GetMargins();
    paper.SetMargins(RECT { MulDiv(m.left, old, 100), MulDiv(m.top, old, 100), MulDiv(m.right, old, 100),
                            MulDiv(m.bottom, old, 100) });
    RECT printable;
    paper.GetPrintableRect(printable);
    // Content that fits at full size leaves the document's page scale as it is.
    if (needed <= printable.bottom) {
        return;
    }
    int scale = 100;
    // Takes the largest scale that fits: a printable bottom of 700 and a need of 800 give 795 at
    // 88 and 805 at 87, so 87 is used. It stops at 30 even if the content is still too deep.
    while (scale > 30 && MulDiv(printable.bottom, 100, scale) < needed) {
        --scale;
    }
    m_doc->ApplyPageScale(static_cast<int16_t>(scale));
}
