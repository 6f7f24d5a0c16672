// Breaking the measures into systems and laying the systems out on pages.

#include <algorithm>
#include <vector>

#include "foundation/CGlobalBuffer.h"
#include "foundation/Messages.h"
#include "items/CBeatChart.h"
#include "platform/core/LittleEndian.h"
#include "platform/core/MulDiv.h"
#include "score/BusyProgress.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"

namespace {

constexpr int16_t kPageTop = 1440;
// A system may run this far past its width before a measure moves on.
constexpr int32_t kTolerance = 120;
// The least width a measure asks for unless its width is fixed, in twips.
constexpr int32_t kMinimumWidth = 1440;
constexpr UINT kPageEnlargedMessage = 10004;
// How far content may run past the printable area before the page grows, in points.
constexpr int32_t kOverflowSlack = 12;

// One entry of the break table: the first measure of a system, the width used and the visible measures on it.
struct BreakEntry {
    int16_t first { 0 };
    int16_t used { 0 };
    int16_t count { 0 };
};
constexpr DWORD kEntrySize = 6;

class BreakTable {
public:
    bool Allocate(int entries) { return m_buffer.SetSize(static_cast<DWORD>(entries) * kEntrySize) != nullptr; }
    int Capacity() const { return static_cast<int>(m_buffer.GetByteSize() / kEntrySize); }
    BreakEntry Get(int i) const
    {
        const BYTE* p = m_buffer.GetData() + static_cast<size_t>(i) * kEntrySize;
        return BreakEntry { LoadI16(p), LoadI16(p + 2), LoadI16(p + 4) };
    }
    void Set(int i, const BreakEntry& e)
    {
        BYTE* p = m_buffer.GetData() + static_cast<size_t>(i) * kEntrySize;
        StoreI16(p, e.first);
        StoreI16(p + 2, e.used);
        StoreI16(p + 4, e.count);
    }

private:
    CGlobalBuffer m_buffer;
};

// The width the system is laid out at: its page's area less its indents, placed as the system's own layout places
// it. A system that has never been laid out (a score just built) has no rectangle yet, and one whose page or indent
// changed has an old one; only a system without a page area goes by its rectangle.
int32_t AvailableWidth(const CLine* line)
{
    RECT rect;
    line->GetLineRect(rect);
    const CPage* page = line->GetPage();
    if (page == nullptr) {
        return (rect.right - rect.left) * 20;
    }
    RECT area;
    page->GetAreaRect(area);
    if (area.right > area.left) {
        rect.left = area.left + page->UnitsToPixels(line->GetLeftIndent());
        rect.right = area.right + page->UnitsToPixels(line->GetRightOffset()) - 1;
    }
    return page->PixelsToUnits(rect.right - rect.left);
}

// The system's size value, full size (6 pixels a space) for a system that has none yet.
int32_t SizeFactor(const CLine* line)
{
    return line->GetSpace() > 0 ? line->GetSpace() : 6;
}

// The largest staff size of the system in percent (a staff of size 0 counts as 100).
int32_t SystemSizePercent(const CLine* line)
{
    int32_t size = 0;
    CStaffArray* staves = line->GetStaffArray();
    for (int i = 0; staves != nullptr && i < staves->GetCount(); ++i) {
        const int32_t s = LoadU8(staves->GetStaff(i)->Rec() + ItemRecord::kScale);
        if (s == 0) {
            if (size == 0) {
                size = 100;
            }
        } else if (s > size) {
            size = s;
        }
    }
    return size > 0 ? size : 100;
}

// The room the measure's notes ask for: the spacing its beat chart allots to its time slots, in 1/120 staff space,
// with the room kept in front of slots' notes (their accidentals). That room is only seen in the chart as the gap
// between a slot's share and its notes, so the allotments are scaled up by the part of the chart it takes.
int32_t NoteAreaRequest(const CBar* bar)
{
    const CBeatChart* chart = bar->GetBeatChart();
    int32_t units = 0;
    int32_t inFront = 0;
    int32_t shareStart = 0;
    for (int i = 0; chart != nullptr && i < chart->GetCount(); ++i) {
        units += chart->GetSlotAllotment(i);
        inFront += std::max<int32_t>(0, chart->GetSlotPos(i) - shareStart);
        shareStart = chart->GetSlotPos(i) + chart->GetSlotWidth(i);
    }
    if (units > 0 && inFront > 0 && inFront < 1024) {
        units = MulDiv(units, 1024, 1024 - inFront);
    }
    if (units <= 0) {
        units = MulDiv(kMinimumWidth, bar->GetBarLength() > 0 ? bar->GetBarLength() : 1920, 1920);
    }
    return units;
}

} // namespace

bool CScore::RecalcLayout()
{
    return RecalcLayout(m_doc != nullptr ? m_doc->GetCursor().line : 0);
}

bool CScore::RecalcLayout(int fromLine)
{
    const int barCount = GetBarCount();
    const int lineCount = GetLineCount();
    if (barCount <= 0 || lineCount <= 0) {
        return false;
    }
    // One entry per measure and the sentinel: a score whose every measure takes a system of its own fits too.
    BreakTable table;
    if (!table.Allocate(barCount + 1)) {
        return false;
    }
    const int startLine = std::clamp(fromLine, 0, lineCount - 1);
    int e = 0;
    for (int l = 0; l < startLine; ++l) {
        table.Set(e++, BreakEntry { GetLine(l)->GetFirstBar(), 0, 0 });
    }
    const int startBar = std::clamp<int>(GetLine(startLine)->GetFirstBar(), 0, barCount - 1);
    table.Set(e, BreakEntry { static_cast<int16_t>(startBar), 0, 0 });
    int current = startLine;
    int32_t available = AvailableWidth(GetLine(current));
    int32_t sizePercent = SystemSizePercent(GetLine(current));
    int32_t sizeFactor = SizeFactor(GetLine(current));
    int32_t used = 0;
    int visible = 0;
    for (int b = startBar; b < barCount; ++b) {
        CBar* bar = GetBar(b);
        // Asked as inside a system, so that where the measure stood before does not change its request.
        bar->CalcMargins(false);
        int32_t width = NoteAreaRequest(bar) + (bar->GetLeadIn() + bar->GetTail()) * 120 / sizeFactor;
        if (!bar->IsLastBar() && b < barCount - 1) {
            width += bar->GetEndKeyWidth();
        }
        width = width * sizePercent / 100;
        if (!bar->IsFixedWidth()) {
            width = std::max(width, kMinimumWidth);
        }
        width = std::min<int32_t>(width, 32767);
        bar->SetNaturalWidth(static_cast<int16_t>(width));
        if (!bar->IsHidden()) {
            used += width;
            ++visible;
        }
        if (used > available + kTolerance) {
            BreakEntry entry = table.Get(e);
            if (visible < 2) {
                // An over-wide measure keeps its system to itself.
                entry.used = static_cast<int16_t>(std::min<int32_t>(used, 32767));
                entry.count = static_cast<int16_t>(visible);
                table.Set(e, entry);
                if (b + 1 >= barCount) {
                    break;
                }
                table.Set(++e, BreakEntry { static_cast<int16_t>(b + 1), 0, 0 });
                used = 0;
                visible = 0;
            } else {
                --visible;
                const int32_t before = used - width;
                const int32_t room = available - before;
                if (room > 0) {
                    const int32_t share = room / visible;
                    for (int m = entry.first; m < b; ++m) {
                        CBar* grown = GetBar(m);
                        if (!grown->IsHidden()) {
                            grown->SetNaturalWidth(
                                static_cast<int16_t>(std::min<int32_t>(grown->GetNaturalWidth() + share, 32767)));
                        }
                    }
                }
                entry.used = static_cast<int16_t>(std::min<int32_t>(before, 32767));
                entry.count = static_cast<int16_t>(visible);
                table.Set(e, entry);
                used = std::min(width, available);
                visible = 1;
                table.Set(++e, BreakEntry { static_cast<int16_t>(b), static_cast<int16_t>(used), 1 });
            }
            if (e < lineCount) {
                current = e;
                available = AvailableWidth(GetLine(current));
                sizePercent = SystemSizePercent(GetLine(current));
                sizeFactor = SizeFactor(GetLine(current));
            }
        } else {
            BreakEntry entry = table.Get(e);
            entry.used = static_cast<int16_t>(std::min<int32_t>(used, 32767));
            entry.count = static_cast<int16_t>(visible);
            table.Set(e, entry);
        }
    }
    const int entries = e + 1;
    table.Set(entries, BreakEntry { static_cast<int16_t>(barCount), 0, 0 });

    // The last system takes measures from the one before it while that one stays well fuller.
    if (entries >= 2) {
        BreakEntry last = table.Get(entries - 1);
        const BreakEntry previous = table.Get(entries - 2);
        const int lastCount = last.count;
        int count = previous.count;
        while (--count > lastCount + 2) {
            int m = last.first - 1;
            while (m > previous.first && GetBar(m)->IsHidden()) {
                --m;
            }
            if (m <= previous.first) {
                break;
            }
            last.first = static_cast<int16_t>(m);
        }
        table.Set(entries - 1, last);
    }

    BeginBusyCursor(TRUE);
    while (GetLineCount() > entries) {
        UpdateBusyCursor();
        RemoveSystem(GetLineCount() - 1);
    }
    while (GetLineCount() < entries) {
        UpdateBusyCursor();
        // A system the new breaks need goes onto a page of its own when the last page is full: piled onto the last
        // page, the re-wrap would find that page overflowing and make the paper taller before the pages are
        // filled again.
        if (AddSystem(std::max(GetPageCount() - 1, 0), TRUE) == nullptr) {
            BeginBusyCursor(FALSE);
            return false;
        }
    }
    BeginBusyCursor(FALSE);
    for (int l = 0; l < entries; ++l) {
        const BreakEntry entry = table.Get(l);
        const BreakEntry next = table.Get(l + 1);
        CLine* line = GetLine(l);
        line->SetFirstBar(entry.first);
        line->SetBarCount(static_cast<int16_t>(next.first - entry.first));
    }
    const int cursorPage = m_doc != nullptr ? m_doc->GetCursor().page : 0;
    // The re-wrap keeps each page's old system count, so a page may hold more of the new systems than fit until the
    // pages are filled again: an overrun mended there would make the paper taller (or move systems) for a state that
    // the fill undoes. The fill puts on a page only the systems that fit, so what is left to mend afterwards is a
    // single system taller than its page.
    RewrapFromPage(std::clamp(cursorPage, 0, std::max(GetPageCount() - 1, 0)), false);
    ReflowPages();
    MendPageOverflow(0);
    return true;
}

void CScore::MendPageOverflow(int p)
{
    if (GetPreferences().GetPageOverflowMoves()) {
        FixPageOverflow(p);
    } else {
        FitPageHeight(false);
    }
}

bool CScore::RewrapFromPage(int p, bool mendOverflow)
{
    const int barCount = GetBarCount();
    if (GetPageCount() <= 0 || GetLineCount() <= 0 || barCount <= 0) {
        return false;
    }
    p = std::clamp(p, 0, GetPageCount() - 1);
    DeriveFirsts();
    int pg = p;
    CPage* page = GetPage(pg);
    page->SetNeedsGaps(false);
    const int firstLine = std::clamp<int>(page->GetFirstLine(), 0, GetLineCount() - 1);
    int bar = std::clamp<int>(GetLine(firstLine)->GetFirstBar(), 0, barCount - 1);
    int l = firstLine;
    bool restack = false;
    int carried = 0;
    while (bar < barCount) {
        UpdateBusyCursor();
        bool appended = false;
        if (l >= GetLineCount()) {
            // Past the last system a new one takes a page setting's worth of visible measures.
            if (InsertSystemRecord(GetLineCount()) == nullptr) {
                return false;
            }
            const int perSystem = std::max<int>(GetPage(pg)->GetBarsPerSystem(), 1);
            int count = 0;
            int seen = 0;
            for (int m = bar; m < barCount; ++m) {
                ++count;
                seen += GetBar(m)->IsHidden() ? 0 : 1;
                if (seen >= perSystem) {
                    break;
                }
            }
            GetLine(l)->SetBarCount(static_cast<int16_t>(count));
            GetPage(pg)->SetNeedsGaps(true);
            appended = true;
        }
        CLine* line = GetLine(l);
        line->SetFirstBar(static_cast<int16_t>(bar));
        int count = std::max<int>(line->GetBarCount() + carried, 1);
        carried = 0;
        count = std::min(count, barCount - bar);
        // A multi-measure rest never straddles two systems: it opens the next one, or fills this one.
        for (int m = bar; m < bar + count; ++m) {
            const int span = GetBar(m)->GetMultiSpan();
            if (span > 1 && m + span > bar + count) {
                if (m > bar) {
                    count = m - bar;
                    if (l + 1 < GetLineCount()) {
                        carried = span;
                    }
                } else {
                    count = std::min(span, barCount - bar);
                }
                break;
            }
        }
        line->SetBarCount(static_cast<int16_t>(count));
        line->SetScore(this);
        if (l > firstLine) {
            page = GetPage(pg);
            CLine* previous = GetLine(l - 1);
            if (l >= page->GetFirstLine() + page->GetLineCount() || appended) {
                if (!appended && pg < GetPageCount() - 1) {
                    ++pg;
                    page = GetPage(pg);
                    page->SetFirstLine(static_cast<int16_t>(l));
                    page->SetLineCount(static_cast<int16_t>(std::max<int>(page->GetLineCount(), 1)));
                    line->SetTop(kPageTop);
                    restack = true;
                } else {
                    RECT area;
                    page->GetAreaRect(area);
                    const int32_t height = page->UnitsToPixels(line->CalcHeight() + kPageTop);
                    if (pg == GetPageCount() - 1 && page->GetContentBottom() + height < area.bottom) {
                        page->SetLineCount(static_cast<int16_t>(l - page->GetFirstLine() + 1));
                        line->SetTop(static_cast<int16_t>(previous->GetTop() + previous->CalcHeight()));
                    } else if (pg < GetPageCount() - 1) {
                        ++pg;
                        page = GetPage(pg);
                        page->SetFirstLine(static_cast<int16_t>(l));
                        page->SetLineCount(1);
                        line->SetTop(kPageTop);
                        restack = true;
                    } else {
                        if (AddPage(GetPageCount()) == nullptr) {
                            return false;
                        }
                        ++pg;
                        page = GetPage(pg);
                        page->SetNeedsGaps(true);
                        page->SetFirstLine(static_cast<int16_t>(l));
                        page->SetLineCount(1);
                        line = GetLine(l);
                        line->SetTop(kPageTop);
                        restack = true;
                    }
                }
            } else if (restack) {
                line->SetTop(static_cast<int16_t>(previous->GetTop() + previous->CalcHeight()));
            }
        }
        line = GetLine(l);
        line->SetPageIndex(static_cast<int16_t>(pg));
        line->CalcStaffPositions();
        bar += count;
        ++l;
    }
    const int lastLine = l - 1;
    page = GetPage(pg);
    page->SetLineCount(static_cast<int16_t>(lastLine - page->GetFirstLine() + 1));
    while (GetLineCount() > lastLine + 1) {
        GetLine(GetLineCount() - 1)->Destroy();
        GetLineArray()->RemoveAt(GetLineCount() - 1);
        SyncCounts();
    }
    while (GetPageCount() > pg + 1) {
        GetPage(GetPageCount() - 1)->Destroy();
        GetPageArray()->RemoveAt(GetPageCount() - 1);
        SyncCounts();
    }
    GetLineArray()->Renumber();
    GetPageArray()->Renumber();
    SyncCounts();
    for (int q = 1; q < GetPageCount(); ++q) {
        CPage* other = GetPage(q);
        if (other->GetLineCount() == 1 && other->GetFirstLine() < GetLineCount()) {
            CLine* only = GetLine(other->GetFirstLine());
            only->SetTop(std::min<int16_t>(only->GetTop(), kPageTop));
        }
    }
    Relink();
    for (int q = p; q < GetPageCount(); ++q) {
        if (GetPage(q)->NeedsGaps()) {
            GetPage(q)->CalcStaffGaps(true);
            GetPage(q)->SetNeedsGaps(false);
        }
    }
    for (int k = GetPage(p)->GetFirstLine(); k < GetLineCount(); ++k) {
        GetLine(k)->JustifyBars();
    }
    UpdateSignatures(0, FALSE);
    if (m_doc != nullptr) {
        m_doc->LayoutAllPages(TRUE);
        if (!m_doc->UpdatePagePanes()) {
            return false;
        }
        m_doc->SetCursorBar(m_doc->GetCursor().bar, TRUE);
    }
    Relink();
    if (mendOverflow) {
        MendPageOverflow(p);
    }
    return true;
}

void CScore::FitPageHeight(bool notify)
{
    if (m_doc == nullptr) {
        return;
    }
    m_doc->LayoutAllPages(FALSE);
    int32_t lowest = 0;
    for (int q = 0; q < GetPageCount(); ++q) {
        lowest = std::max(lowest, GetPage(q)->GetContentBottom());
    }
    const int zoom = m_doc->GetZoom() > 0 ? m_doc->GetZoom() : 100;
    lowest = MulDiv(lowest, 100, zoom);
    CPaper& paper = m_doc->GetPaper();
    RECT printable;
    paper.GetPrintableRect(printable);
    const int32_t overflow = lowest - printable.bottom;
    if (overflow <= kOverflowSlack) {
        return;
    }
    m_doc->SetPaperSize(paper.GetWidth() * 20, (paper.GetHeight() + overflow) * 20);
    m_doc->SetModified(true);
    m_doc->LayoutAllPages(FALSE);
    if (notify) {
        ShowMessageRes(kMessageInformation, kPageEnlargedMessage);
    }
}

bool CScore::FixPageOverflow(int p)
{
    for (int q = std::max(p, 0); q < GetPageCount(); ++q) {
        for (;;) {
            CPage* page = GetPage(q);
            RECT area;
            page->GetAreaRect(area);
            if (page->GetLineCount() <= 1 || page->GetContentBottom() <= area.bottom) {
                break;
            }
            if (!MovePageBreak(q, false)) {
                return false;
            }
        }
    }
    return true;
}

bool CScore::MovePageBreak(int p, bool pull)
{
    if (p < 0 || p >= GetPageCount() || GetLineCount() <= 0) {
        return false;
    }
    CPage* page = GetPage(p);
    const int last = page->GetFirstLine() + page->GetLineCount() - 1;
    int moved;
    if (!pull) {
        if (page->GetLineCount() <= 1) {
            return false;
        }
        page->SetLineCount(static_cast<int16_t>(page->GetLineCount() - 1));
        moved = last;
    } else {
        if (last + 1 >= GetLineCount()) {
            return m_doc == nullptr || m_doc->UpdatePagePanes();
        }
        page->SetLineCount(static_cast<int16_t>(page->GetLineCount() + 1));
        CLine* gained = GetLine(last + 1);
        gained->SetTop(static_cast<int16_t>(GetLine(last)->GetTop() + GetLine(last)->CalcHeight()));
        moved = last + 2;
    }
    int pg = p;
    if (moved < GetLineCount()) {
        // The original distances between the systems that flow on.
        std::vector<int32_t> tops;
        for (int s = 0; s < GetLineCount(); ++s) {
            tops.push_back(GetLine(s)->GetTop());
        }
        ++pg;
        if (pg >= GetPageCount() && AddPage(GetPageCount()) == nullptr) {
            return false;
        }
        CPage* target = GetPage(pg);
        target->SetFirstLine(static_cast<int16_t>(moved));
        target->SetLineCount(0);
        int32_t top = kPageTop;
        for (int s = moved; s < GetLineCount(); ++s) {
            CLine* line = GetLine(s);
            RECT area;
            target->GetAreaRect(area);
            const int32_t printable = target->PixelsToUnits(area.bottom - area.top);
            if (target->GetLineCount() > 0) {
                const int32_t distance = tops[static_cast<size_t>(s)] - tops[static_cast<size_t>(s - 1)];
                const int32_t candidate = top + (distance > 0 ? distance : GetLine(s - 1)->CalcHeight());
                if (candidate + line->CalcHeight() >= printable - 360) {
                    ++pg;
                    if (pg >= GetPageCount() && AddPage(GetPageCount()) == nullptr) {
                        return false;
                    }
                    target = GetPage(pg);
                    target->SetFirstLine(static_cast<int16_t>(s));
                    target->SetLineCount(0);
                    top = kPageTop;
                } else {
                    top = candidate;
                }
            }
            line = GetLine(s);
            line->SetTop(static_cast<int16_t>(top));
            line->SetPageIndex(static_cast<int16_t>(pg));
            target->SetLineCount(static_cast<int16_t>(target->GetLineCount() + 1));
        }
    }
    while (GetPageCount() > pg + 1) {
        GetPage(GetPageCount() - 1)->Destroy();
        GetPageArray()->RemoveAt(GetPageCount() - 1);
        SyncCounts();
    }
    GetPageArray()->Renumber();
    SyncCounts();
    Relink();
    if (m_doc != nullptr) {
        m_doc->LayoutAllPages(FALSE);
    }
    UpdateSignatures(0, FALSE);
    return m_doc == nullptr || m_doc->UpdatePagePanes();
}
