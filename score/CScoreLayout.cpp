// Breaking the measures into systems and laying the systems out on pages.

#include <algorithm>
#include <vector>

#include "foundation/CGlobalBuffer.h"
#include "foundation/Messages.h"
#include "items/CBeatChart.h"
#include "items/KeyClefTables.h"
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

// The system's size value, full size (6 pixels a space) for a system that has none yet.
int32_t SizeFactor(const CLine* line)
{
    return line->GetSpace() > 0 ? line->GetSpace() : 6;
}

// The width a system leaves its measures when measure `first` opens it, in twips: its page's area less its indents
// (no less than its staff names and brackets ask for), the clef, key and time signature its start shows and the gap
// after its last measure, each measured as the system's own layout measures it. The system is placed as its layout
// places it, not by the rectangle it was last drawn in: a score just built has systems with no rectangle yet, and a
// changed indent or page leaves an old one. Only a system without a page area goes by its rectangle.
int32_t RoomForMeasures(const CLine* line, int first, const std::vector<CLine::StaffStart>* starts)
{
    RECT rect;
    line->GetLineRect(rect);
    const int32_t space = SizeFactor(line);
    const CLine::StartUnits units = line->CalcStartUnits(first, starts);
    const int32_t start =
        MulDiv(units.header, space, 120) + MulDiv(units.time, space, 120) + MulDiv(line->GetEndGap(), space, 120);
    const CPage* page = line->GetPage();
    if (page == nullptr) {
        return (rect.right - rect.left - start) * 20;
    }
    RECT area;
    page->GetAreaRect(area);
    if (area.right > area.left) {
        const int32_t indent = std::max<int32_t>(line->GetLeftIndent(), line->CalcNamesIndent());
        rect.left = area.left + page->UnitsToPixels(indent);
        rect.right = area.right + page->UnitsToPixels(line->GetRightOffset()) - 1;
    }
    return page->PixelsToUnits(rect.right - rect.left - start);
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

// The system a break entry fills, with its size.
struct EntrySystem {
    const CLine* line { nullptr };
    int32_t sizePercent { 100 };
    int32_t sizeFactor { 6 };

    explicit EntrySystem(const CLine* l) : line(l), sizePercent(SystemSizePercent(l)), sizeFactor(SizeFactor(l)) {}

    // The width the measure asks for on this system, in twips: its notes and margins as it will stand there (as its
    // first measure, whose meter the system's start shows, or inside), the signatures it shows at its end for a
    // following key change, 1440 at least unless its width is fixed.
    int32_t Request(CBar* bar, bool opens, bool lastOfScore) const
    {
        bar->CalcMargins(opens);
        int32_t width = NoteAreaRequest(bar) + (bar->GetLeadIn() + bar->GetTail()) * 120 / sizeFactor;
        if (!lastOfScore) {
            width += bar->GetEndKeyWidth();
        }
        width = width * sizePercent / 100;
        if (!bar->IsFixedWidth()) {
            width = std::max(width, kMinimumWidth);
        }
        return std::min<int32_t>(width, 32767);
    }

    // The room kept after the measure when it ends the system (its extra end space), in twips.
    int32_t EndRoom(const CBar* bar) const
    {
        if ((bar->GetFlagsB() & BarRecord::kExtraEnd) == 0) {
            return 0;
        }
        return (bar->GetExtraEndSpace() + 120) * sizePercent / 100;
    }
};

// The clef and key each staff shows at the start of the system a measure opens, as the signatures will stand once
// they are carried onto the new systems: the first system's staves hold the tracks' start, and each later system
// starts with those in force where its first measure begins. Asked for measures in order; an earlier one starts over.
class StartSignatures {
public:
    explicit StartSignatures(CScore& score) : m_score(score) {}

    // Null for the score's first measure: the first system shows what its staves hold.
    const std::vector<CLine::StaffStart>* At(int bar)
    {
        if (bar <= 0) {
            return nullptr;
        }
        const CLine* first = m_score.GetLine(0);
        const int tracks = m_score.GetTrackCount();
        if (bar < m_measure || static_cast<int>(m_running.size()) != tracks) {
            m_running.assign(static_cast<size_t>(tracks), CLine::StaffStart {});
            for (int t = 0; t < tracks; ++t) {
                const CStaff* staff = first->GetStaff(t);
                if (staff != nullptr) {
                    m_running[static_cast<size_t>(t)] = CLine::StaffStart { staff->GetClef(), staff->GetKey() };
                }
            }
            m_measure = 0;
        }
        m_shown.assign(static_cast<size_t>(tracks), CLine::StaffStart {});
        for (int t = 0; t < tracks; ++t) {
            CLine::StaffStart& running = m_running[static_cast<size_t>(t)];
            m_score.CarrySignature(t, m_measure, bar, &running.clef, &running.key);
            const CStaff* staff = first->GetStaff(t);
            const int16_t ownClef = staff != nullptr ? staff->GetClef() : 0;
            m_shown[static_cast<size_t>(t)] =
                CLine::StaffStart { IsValidClefKind(running.clef) ? running.clef : ownClef,
                                    static_cast<int16_t>(IsValidKey(running.key) ? running.key : 0) };
        }
        m_measure = bar;
        return &m_shown;
    }

private:
    CScore& m_score;
    int m_measure { 0 };
    std::vector<CLine::StaffStart> m_running;
    std::vector<CLine::StaffStart> m_shown;
};

// One run of breaking the measures into systems from one system on: the break table, the entry being filled, the
// system it is measured on and what that system has taken so far. Each step of the run is one member.
class SystemBreaker {
public:
    SystemBreaker(CScore& score, int startLine)
        : m_score(score), m_barCount(score.GetBarCount()), m_startLine(startLine), m_signatures(score),
          m_system(score.GetLine(startLine))
    {
    }

    // The table holds the kept systems' entries and opens the start system's; false when it cannot be allocated.
    bool OpenTable();
    // Every measure from the start system's first on has its natural width and an entry; false when a system
    // cannot be added.
    bool BreakMeasures();
    // The table is closed by its sentinel and the last system has taken what it fits from the one before it.
    void BalanceLastSystem();
    // The score has one system per entry; false when a system cannot be added.
    bool MatchSystemCount();
    // Each system holds its entry's measures, and those from the start system on have the indent their names ask.
    void ApplyBreaks();

private:
    // Measure b did not fit where the entry already holds others: it moves on and opens the next system.
    bool CarryToNextSystem(int b, int32_t width, int32_t endBefore, bool lastOfScore);
    // The room the entry's visible measures before measure `end` leave on the system, shared out among them.
    void ShareRoom(const BreakEntry& entry, int end, int32_t room);
    // The entry being filled holds what the system has taken so far.
    void StoreEntry(int32_t used);
    // The next entry is measured on its own system: one the score lacks is added now (a copy of the one before it,
    // on a page where it fits), so its indent, names and staves are those it will be drawn with.
    bool NextSystem(int first);
    bool IsLastOfScore(int b) { return m_score.GetBar(b)->IsLastBar() || b >= m_barCount - 1; }

    CScore& m_score;
    const int m_barCount;
    const int m_startLine;
    BreakTable m_table;
    // The entry being filled; once the measures are broken, the last entry.
    int m_entry { 0 };
    int m_startBar { 0 };
    StartSignatures m_signatures;
    EntrySystem m_system;
    // A system's measures get at least the widths they ask for: the room is what the system's start and end leave.
    int32_t m_available { 0 };
    int32_t m_used { 0 };
    int m_visible { 0 };
    // The room kept after the entry's last visible measure.
    int32_t m_endRoom { 0 };
};

bool SystemBreaker::OpenTable()
{
    // One entry per measure and the sentinel: a score whose every measure takes a system of its own fits too.
    if (!m_table.Allocate(m_barCount + 1)) {
        return false;
    }
    for (int l = 0; l < m_startLine; ++l) {
        m_table.Set(m_entry++, BreakEntry { m_score.GetLine(l)->GetFirstBar(), 0, 0 });
    }
    m_startBar = std::clamp<int>(m_score.GetLine(m_startLine)->GetFirstBar(), 0, m_barCount - 1);
    m_table.Set(m_entry, BreakEntry { static_cast<int16_t>(m_startBar), 0, 0 });
    m_available = RoomForMeasures(m_system.line, m_startBar, m_signatures.At(m_startBar));
    return true;
}

bool SystemBreaker::BreakMeasures()
{
    for (int b = m_startBar; b < m_barCount; ++b) {
        CBar* bar = m_score.GetBar(b);
        const bool lastOfScore = IsLastOfScore(b);
        const int32_t width = m_system.Request(bar, b == m_table.Get(m_entry).first, lastOfScore);
        bar->SetNaturalWidth(static_cast<int16_t>(width));
        if (bar->IsHidden()) {
            continue;
        }
        const int32_t endBefore = m_endRoom;
        m_used += width;
        ++m_visible;
        m_endRoom = m_system.EndRoom(bar);
        if (m_used + m_endRoom <= m_available) {
            StoreEntry(m_used);
            continue;
        }
        if (m_visible >= 2) {
            if (!CarryToNextSystem(b, width, endBefore, lastOfScore)) {
                return false;
            }
            continue;
        }
        // An over-wide measure keeps its system to itself.
        StoreEntry(m_used);
        if (b + 1 >= m_barCount) {
            break;
        }
        m_table.Set(++m_entry, BreakEntry { static_cast<int16_t>(b + 1), 0, 0 });
        if (!NextSystem(b + 1)) {
            return false;
        }
        m_used = 0;
        m_visible = 0;
        m_endRoom = 0;
    }
    return true;
}

bool SystemBreaker::CarryToNextSystem(int b, int32_t width, int32_t endBefore, bool lastOfScore)
{
    --m_visible;
    const int32_t before = m_used - width;
    const BreakEntry entry = m_table.Get(m_entry);
    ShareRoom(entry, b, m_available - before - endBefore);
    StoreEntry(before);
    ++m_entry;
    if (!NextSystem(b)) {
        return false;
    }
    // It opens that system now: its meter stands in the system's start.
    CBar* bar = m_score.GetBar(b);
    const int32_t opening = m_system.Request(bar, true, lastOfScore);
    bar->SetNaturalWidth(static_cast<int16_t>(opening));
    m_used = std::min(opening, m_available);
    m_visible = 1;
    m_table.Set(m_entry, BreakEntry { static_cast<int16_t>(b), static_cast<int16_t>(m_used), 1 });
    return true;
}

void SystemBreaker::ShareRoom(const BreakEntry& entry, int end, int32_t room)
{
    if (room <= 0) {
        return;
    }
    const int32_t share = room / m_visible;
    for (int m = entry.first; m < end; ++m) {
        CBar* grown = m_score.GetBar(m);
        if (!grown->IsHidden()) {
            grown->SetNaturalWidth(static_cast<int16_t>(std::min<int32_t>(grown->GetNaturalWidth() + share, 32767)));
        }
    }
}

void SystemBreaker::StoreEntry(int32_t used)
{
    BreakEntry entry = m_table.Get(m_entry);
    entry.used = static_cast<int16_t>(std::min<int32_t>(used, 32767));
    entry.count = static_cast<int16_t>(m_visible);
    m_table.Set(m_entry, entry);
}

bool SystemBreaker::NextSystem(int first)
{
    if (m_entry >= m_score.GetLineCount()) {
        BeginBusyCursor(TRUE);
        UpdateBusyCursor();
        const bool added = m_score.AddSystem(std::max(m_score.GetPageCount() - 1, 0), TRUE) != nullptr;
        BeginBusyCursor(FALSE);
        if (!added) {
            return false;
        }
    }
    m_system = EntrySystem(m_score.GetLine(m_entry));
    m_available = RoomForMeasures(m_system.line, first, m_signatures.At(first));
    return true;
}

// The last system takes measures from the one before it while that one stays well fuller, and only those that fit
// beside its own: each measure taken opens it, and the one that opened it stands inside.
void SystemBreaker::BalanceLastSystem()
{
    const int entries = m_entry + 1;
    m_table.Set(entries, BreakEntry { static_cast<int16_t>(m_barCount), 0, 0 });
    if (entries < 2) {
        return;
    }
    BreakEntry last = m_table.Get(entries - 1);
    const BreakEntry previous = m_table.Get(entries - 2);
    const int lastCount = last.count;
    int count = previous.count;
    int32_t lastUsed = 0;
    int32_t lastEnd = -1;
    for (int m = m_barCount - 1; m >= last.first; --m) {
        if (!m_score.GetBar(m)->IsHidden()) {
            lastUsed += m_score.GetBar(m)->GetNaturalWidth();
            lastEnd = lastEnd < 0 ? m_system.EndRoom(m_score.GetBar(m)) : lastEnd;
        }
    }
    while (--count > lastCount + 2) {
        int m = last.first - 1;
        while (m > previous.first && m_score.GetBar(m)->IsHidden()) {
            --m;
        }
        if (m <= previous.first) {
            break;
        }
        CBar* opening = m_score.GetBar(m);
        CBar* inside = m_score.GetBar(last.first);
        const int32_t openingWidth = m_system.Request(opening, true, IsLastOfScore(m));
        const int32_t insideWidth = inside->IsHidden() ? 0 : m_system.Request(inside, false, IsLastOfScore(last.first));
        const int32_t wanted =
            lastUsed - (inside->IsHidden() ? 0 : inside->GetNaturalWidth()) + insideWidth + openingWidth;
        if (wanted + std::max(lastEnd, 0) > RoomForMeasures(m_system.line, m, m_signatures.At(m))) {
            break;
        }
        opening->SetNaturalWidth(static_cast<int16_t>(openingWidth));
        if (!inside->IsHidden()) {
            inside->SetNaturalWidth(static_cast<int16_t>(insideWidth));
        }
        lastUsed = wanted;
        last.first = static_cast<int16_t>(m);
    }
    m_table.Set(entries - 1, last);
}

bool SystemBreaker::MatchSystemCount()
{
    const int entries = m_entry + 1;
    BeginBusyCursor(TRUE);
    while (m_score.GetLineCount() > entries) {
        UpdateBusyCursor();
        m_score.RemoveSystem(m_score.GetLineCount() - 1);
    }
    while (m_score.GetLineCount() < entries) {
        UpdateBusyCursor();
        // A system the new breaks need goes onto a page of its own when the last page is full: piled onto the last
        // page, the re-wrap would find that page overflowing and make the paper taller before the pages are
        // filled again.
        if (m_score.AddSystem(std::max(m_score.GetPageCount() - 1, 0), TRUE) == nullptr) {
            BeginBusyCursor(FALSE);
            return false;
        }
    }
    BeginBusyCursor(FALSE);
    return true;
}

void SystemBreaker::ApplyBreaks()
{
    const int entries = m_entry + 1;
    for (int l = 0; l < entries; ++l) {
        const BreakEntry entry = m_table.Get(l);
        const BreakEntry next = m_table.Get(l + 1);
        CLine* line = m_score.GetLine(l);
        line->SetFirstBar(entry.first);
        line->SetBarCount(static_cast<int16_t>(next.first - entry.first));
    }
    // The names and brackets a system shows keep the room its measures were measured without.
    for (int l = m_startLine; l < entries; ++l) {
        m_score.GetLine(l)->GrowIndent();
    }
}

// One run of laying the systems out on pages from one page on: the page being filled, the system and measure the
// walk has reached, and what it carries to the next system. Each step of the run is one member.
class PageWrapper {
public:
    PageWrapper(CScore& score, int firstPage) : m_score(score), m_barCount(score.GetBarCount()), m_page(firstPage) {}

    // The walk starts at the page's first system and that system's first measure.
    void Start();
    // Every measure from there on stands on a system and every system on a page; false when a system or page
    // cannot be added.
    bool WrapSystems();
    // Systems and pages the walk did not reach are gone, and a page's lone system stands no lower than a first one.
    void DropSurplus();
    // Staff gaps, justification, signatures and the document's pages follow the new breaks; false when the page
    // panes cannot be updated.
    bool Settle(int firstPage);

private:
    // Past the last system a new one takes a page setting's worth of visible measures.
    bool AppendSystem();
    // The system opens at the walk's measure and takes its count (with what the one before carried); answers it.
    int FillSystem();
    // The system stands below the one before it, or opens the next page (one added when the last is full).
    bool PlaceOnPage(bool appended);
    void OpenNextPage(bool keepCount);
    static int32_t TopBelow(CLine* previous) { return previous->GetTop() + previous->CalcHeight(); }

    CScore& m_score;
    const int m_barCount;
    int m_page;
    int m_firstLine { 0 };
    int m_line { 0 };
    int m_bar { 0 };
    // Once a system has moved to another page, the ones after it on that page are stacked below it again.
    bool m_restack { false };
    // Measures a multi-measure rest pushed off the system before, added to the next one's count.
    int m_carried { 0 };
};

void PageWrapper::Start()
{
    m_score.DeriveFirsts();
    CPage* page = m_score.GetPage(m_page);
    page->SetNeedsGaps(false);
    m_firstLine = std::clamp<int>(page->GetFirstLine(), 0, m_score.GetLineCount() - 1);
    m_bar = std::clamp<int>(m_score.GetLine(m_firstLine)->GetFirstBar(), 0, m_barCount - 1);
    m_line = m_firstLine;
}

bool PageWrapper::WrapSystems()
{
    while (m_bar < m_barCount) {
        UpdateBusyCursor();
        const bool appended = m_line >= m_score.GetLineCount();
        if (appended && !AppendSystem()) {
            return false;
        }
        const int count = FillSystem();
        if (m_line > m_firstLine && !PlaceOnPage(appended)) {
            return false;
        }
        CLine* line = m_score.GetLine(m_line);
        line->SetPageIndex(static_cast<int16_t>(m_page));
        line->CalcStaffPositions();
        m_bar += count;
        ++m_line;
    }
    return true;
}

bool PageWrapper::AppendSystem()
{
    if (m_score.InsertSystemRecord(m_score.GetLineCount()) == nullptr) {
        return false;
    }
    const int perSystem = std::max<int>(m_score.GetPage(m_page)->GetBarsPerSystem(), 1);
    int count = 0;
    int seen = 0;
    for (int m = m_bar; m < m_barCount; ++m) {
        ++count;
        seen += m_score.GetBar(m)->IsHidden() ? 0 : 1;
        if (seen >= perSystem) {
            break;
        }
    }
    m_score.GetLine(m_line)->SetBarCount(static_cast<int16_t>(count));
    m_score.GetPage(m_page)->SetNeedsGaps(true);
    return true;
}

int PageWrapper::FillSystem()
{
    CLine* line = m_score.GetLine(m_line);
    line->SetFirstBar(static_cast<int16_t>(m_bar));
    int count = std::max<int>(line->GetBarCount() + m_carried, 1);
    m_carried = 0;
    count = std::min(count, m_barCount - m_bar);
    // A multi-measure rest never straddles two systems: it opens the next one, or fills this one.
    for (int m = m_bar; m < m_bar + count; ++m) {
        const int span = m_score.GetBar(m)->GetMultiSpan();
        if (span > 1 && m + span > m_bar + count) {
            if (m > m_bar) {
                count = m - m_bar;
                if (m_line + 1 < m_score.GetLineCount()) {
                    m_carried = span;
                }
            } else {
                count = std::min(span, m_barCount - m_bar);
            }
            break;
        }
    }
    line->SetBarCount(static_cast<int16_t>(count));
    line->SetScore(&m_score);
    return count;
}

bool PageWrapper::PlaceOnPage(bool appended)
{
    CPage* page = m_score.GetPage(m_page);
    CLine* previous = m_score.GetLine(m_line - 1);
    CLine* line = m_score.GetLine(m_line);
    const bool lastPage = m_page == m_score.GetPageCount() - 1;
    if (m_line < page->GetFirstLine() + page->GetLineCount() && !appended) {
        if (m_restack) {
            line->SetTop(static_cast<int16_t>(TopBelow(previous)));
        }
        return true;
    }
    if (!appended && !lastPage) {
        OpenNextPage(true);
        return true;
    }
    RECT area;
    page->GetAreaRect(area);
    const int32_t height = page->UnitsToPixels(line->CalcHeight() + kPageTop);
    if (lastPage && page->GetContentBottom() + height < area.bottom) {
        page->SetLineCount(static_cast<int16_t>(m_line - page->GetFirstLine() + 1));
        line->SetTop(static_cast<int16_t>(TopBelow(previous)));
        return true;
    }
    if (lastPage) {
        if (m_score.AddPage(m_score.GetPageCount()) == nullptr) {
            return false;
        }
        m_score.GetPage(m_page + 1)->SetNeedsGaps(true);
    }
    OpenNextPage(false);
    return true;
}

void PageWrapper::OpenNextPage(bool keepCount)
{
    ++m_page;
    CPage* page = m_score.GetPage(m_page);
    page->SetFirstLine(static_cast<int16_t>(m_line));
    page->SetLineCount(static_cast<int16_t>(keepCount ? std::max<int>(page->GetLineCount(), 1) : 1));
    m_score.GetLine(m_line)->SetTop(kPageTop);
    m_restack = true;
}

void PageWrapper::DropSurplus()
{
    const int lastLine = m_line - 1;
    CPage* page = m_score.GetPage(m_page);
    page->SetLineCount(static_cast<int16_t>(lastLine - page->GetFirstLine() + 1));
    while (m_score.GetLineCount() > lastLine + 1) {
        m_score.GetLine(m_score.GetLineCount() - 1)->Destroy();
        m_score.GetLineArray()->RemoveAt(m_score.GetLineCount() - 1);
        m_score.SyncCounts();
    }
    while (m_score.GetPageCount() > m_page + 1) {
        m_score.GetPage(m_score.GetPageCount() - 1)->Destroy();
        m_score.GetPageArray()->RemoveAt(m_score.GetPageCount() - 1);
        m_score.SyncCounts();
    }
    m_score.GetLineArray()->Renumber();
    m_score.GetPageArray()->Renumber();
    m_score.SyncCounts();
    for (int q = 1; q < m_score.GetPageCount(); ++q) {
        CPage* other = m_score.GetPage(q);
        if (other->GetLineCount() == 1 && other->GetFirstLine() < m_score.GetLineCount()) {
            CLine* only = m_score.GetLine(other->GetFirstLine());
            only->SetTop(std::min<int16_t>(only->GetTop(), kPageTop));
        }
    }
}

bool PageWrapper::Settle(int firstPage)
{
    m_score.Relink();
    for (int q = firstPage; q < m_score.GetPageCount(); ++q) {
        if (m_score.GetPage(q)->NeedsGaps()) {
            m_score.GetPage(q)->CalcStaffGaps(true);
            m_score.GetPage(q)->SetNeedsGaps(false);
        }
    }
    for (int k = m_score.GetPage(firstPage)->GetFirstLine(); k < m_score.GetLineCount(); ++k) {
        m_score.GetLine(k)->JustifyBars();
    }
    m_score.UpdateSignatures(0, FALSE);
    CVesDoc* doc = m_score.GetDocument();
    if (doc != nullptr) {
        doc->LayoutAllPages(TRUE);
        if (!doc->UpdatePagePanes()) {
            return false;
        }
        doc->SetCursorBar(doc->GetCursor().bar, TRUE);
    }
    m_score.Relink();
    return true;
}

} // namespace

bool CScore::RecalcLayout()
{
    return RecalcLayout(m_doc != nullptr ? m_doc->GetCursor().line : 0);
}

bool CScore::RecalcLayout(int fromLine)
{
    if (GetBarCount() <= 0 || GetLineCount() <= 0) {
        return false;
    }
    SystemBreaker breaker(*this, std::clamp(fromLine, 0, GetLineCount() - 1));
    if (!breaker.OpenTable() || !breaker.BreakMeasures()) {
        return false;
    }
    // After this: every measure from the start system on has its natural width and its system in the table.
    breaker.BalanceLastSystem();
    if (!breaker.MatchSystemCount()) {
        return false;
    }
    breaker.ApplyBreaks();
    // After this: each system holds the measures the table gives it; what remains is to lay them on pages.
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
    if (GetPageCount() <= 0 || GetLineCount() <= 0 || GetBarCount() <= 0) {
        return false;
    }
    p = std::clamp(p, 0, GetPageCount() - 1);
    PageWrapper wrapper(*this, p);
    wrapper.Start();
    if (!wrapper.WrapSystems()) {
        return false;
    }
    // After this: every system from page p's first on has its measures and its page.
    wrapper.DropSurplus();
    if (!wrapper.Settle(p)) {
        return false;
    }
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
