// Drawing of a measure: its barlines through the joined staves of its system, and its items.

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CDrawBuffer.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "foundation/MemoryBlocks.h"
#include "items/CEnding.h"
#include "items/CKeySig.h"
#include "items/KeySigSymbols.h"
#include "platform/core/MulDiv.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"

namespace {

constexpr int kAlignEndsAtX = 2;
// Barline style 5 (dotted barline symbols) and the dotted line style.
constexpr int kDottedBarline = 5;
constexpr int kDottedLine = 2;
// The repeat barlines: heavy then thin opens a repeat, thin then heavy closes one; their dots stand beside the thin
// line, in the two spaces around each staff's middle line.
constexpr int kStartRepeat = 2;
constexpr int kEndRepeat = 3;
constexpr int kHeavyBarlineGlyph = 188;
constexpr int kDotGlyph = 199;
// Spaces above and below a system that a measure's items may take.
constexpr int kItemReachSpaces = 8;

// Draws one item when it is live, shown and not before the time.
void DrawItemFrom(CBarItem* item, int time, bool showHidden)
{
    if (item == nullptr || item->IsRemoved() || (item->IsHidden() && !showHidden) || item->GetTime() < time) {
        return;
    }
    item->PrepareDraw();
    item->DrawItem();
}

// The courtesy symbols this measure draws at its end on a track's staff for the key changes that start the next
// measure with the warning option: the naturals before the barline on the same system, the whole change at the
// end of a system, ending a space before its barline.
void DrawCourtesyKeys(CBar& bar, CScore& score, int track)
{
    CurrentContext& c = Current();
    const int next = static_cast<int16_t>(bar.GetLink()) + 1;
    if (c.staff == nullptr || next >= score.GetBarCount() || !c.staff->ShowsKeySignatures()) {
        return;
    }
    const bool atSystemEnd = bar.IsLastInLine();
    const int space = c.staff->GetSpace();
    for (CBarItem* rec : score.GetTrackBar(track, next)->LiveItems()) {
        if (!rec->IsKeySig() || rec->GetPos() != 0) {
            continue;
        }
        const auto* sig = static_cast<CKeySig*>(rec);
        const BYTE options = sig->GetOptions();
        if ((options & KeySigRecord::kWarning) == 0) {
            continue;
        }
        c.artist->SelectDorirFont(c.staff->GetPenWidth());
        if (atSystemEnd) {
            int halfSpaces = 0;
            for (const KeySigSymbol& s : sig->GetSymbols(kDrawBoth, false)) {
                halfSpaces = std::max(halfSpaces, s.x + 2);
            }
            const int32_t x = bar.GetRight() - (halfSpaces + 2) * space / 2;
            c.staff->DrawKeySignature(x, x, sig->GetKey(), sig->GetPreviousKey(), sig->GetClefKind(),
                                      sig->GetCancellation(), kDrawBoth, false);
        } else if ((options & KeySigRecord::kBeforeBarline) != 0 && (options & KeySigRecord::kNotDrawn) == 0) {
            c.staff->DrawKeySignature(bar.GetRight(), bar.GetRight(), sig->GetKey(), sig->GetPreviousKey(),
                                      sig->GetClefKind(), sig->GetCancellation(), kDrawNaturals, true);
        }
    }
}

} // namespace

void CBar::Draw()
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || IsHidden() || GetLine() == nullptr) {
        return;
    }
    SetContext();
    const BYTE styles = GetBarlines();
    const int start = styles & 0x0F;
    const int end = styles >> 4;
    // The plain start style is the previous measure's end barline; only the others draw at the start.
    if (start != 0) {
        DrawBarline(GetLeft(), start);
    }
    DrawBarline(GetRight(), end, kAlignEndsAtX);
    DrawMeter();
    DrawItems(0);
    DrawCoveringEnding();
}

void CBar::DrawMeter()
{
    CurrentContext& c = Current();
    CLine* line = GetLine();
    CStaffArray* staves = line != nullptr ? line->GetStaffArray() : nullptr;
    // The first measure's meter stands in its system's start.
    if (c.artist == nullptr || staves == nullptr || (GetFlagsB() & BarRecord::kShowMeter) == 0 ||
        GetMeterWidth() == 0 || static_cast<int16_t>(GetLink()) == line->GetFirstBar()) {
        return;
    }
    // A key area holds the space after the start barline with the key change and its gap; without one the meter
    // keeps that space from the barline itself.
    const int space = std::max<int>(line->GetSpace(), 1);
    const int32_t x = GetLeft() + MulDiv(GetBarlineWidth(GetBarlines() & 0x0F), space, 120) +
                      (GetKeyArea() != 0 ? GetKeyArea() : space);
    CStaff* const saved = c.staff;
    c.artist->PushFont();
    for (int i = 0; i < staves->GetCount(); ++i) {
        CStaff* staff = staves->GetStaff(i);
        if (!staff->IsVisible() || (staff->GetShowFlags() & StaffRecord::kShowTime) == 0) {
            continue;
        }
        c.staff = staff;
        c.artist->SelectDorirFont(staff->GetPenWidth());
        staff->DrawTimeSignature(x, Meter());
    }
    c.artist->PopFont();
    c.staff = saved;
}

namespace {

thread_local CBar::EndingLookup* g_barEndingLookup = nullptr;

// The nearest measure before `index` with an ending, looked for back to `stop` (not below); -1 when none is.
int BarNearestEndingFrom(const CScore& score, int index, int stop)
{
    for (int m = index - 1; m >= stop; --m) {
        if (score.GetBar(m)->GetEnding() != nullptr) {
            return m;
        }
    }
    return -1;
}

} // namespace

CBar::EndingLookup::EndingLookup(const CScore* score) : m_score(score), m_previous(g_barEndingLookup)
{
    g_barEndingLookup = this;
}

CBar::EndingLookup::~EndingLookup()
{
    g_barEndingLookup = m_previous;
}

CBar::EndingLookup* CBar::EndingLookup::For(const CScore* score)
{
    return g_barEndingLookup != nullptr && g_barEndingLookup->m_score == score ? g_barEndingLookup : nullptr;
}

int CBar::EndingLookup::NearestBefore(int index)
{
    int found = -1;
    if (m_asked >= 0 && index >= m_asked) {
        // The measures before the last one asked were looked at already.
        found = BarNearestEndingFrom(*m_score, index, m_asked);
        if (found < 0) {
            found = m_found;
        }
    } else {
        found = BarNearestEndingFrom(*m_score, index, 0);
    }
    m_asked = index;
    m_found = found;
    return found;
}

void CBar::DrawCoveringEnding()
{
    // The ending's own measure draws its first part as an item; the measures after it that it covers draw theirs
    // here. Endings do not overlap: the nearest earlier measure with an ending is the only one to ask.
    CScore* score = GetScore();
    const int index = static_cast<int16_t>(GetLink());
    if (score == nullptr || Current().artist == nullptr) {
        return;
    }
    EndingLookup* lookup = EndingLookup::For(score);
    const int m = lookup != nullptr ? lookup->NearestBefore(index) : BarNearestEndingFrom(*score, index, 0);
    if (m < 0) {
        return;
    }
    CBar* first = score->GetBar(m);
    auto* ending = static_cast<CEnding*>(first->GetEnding());
    if (m + ending->GetSpan() - 1 >= index && !ending->IsHidden()) {
        SetContext();
        ending->PrepareDraw();
        ending->DrawBracket(first);
        SetContext();
    }
}

void CBar::DrawBarline(int32_t x, int style, int align)
{
    CArtist* artist = Current().artist;
    const CLine* line = GetLine();
    CStaffArray* staves = line != nullptr ? line->GetStaffArray() : nullptr;
    if (artist == nullptr || staves == nullptr) {
        return;
    }
    const int count = staves->GetCount();
    int i = 0;
    while (i < count) {
        const CStaff* first = staves->GetStaff(i);
        if (!first->IsVisible()) {
            ++i;
            continue;
        }
        // A joined staff reaches over hidden staves to the next visible one.
        int last = i;
        while ((staves->GetStaff(last)->GetStaffFlags() & StaffRecord::kJoinBarlines) != 0) {
            int next = last + 1;
            while (next < count && !staves->GetStaff(next)->IsVisible()) {
                ++next;
            }
            if (next >= count) {
                break;
            }
            last = next;
        }
        RECT top;
        RECT bottom;
        first->GetStaffRect(top);
        staves->GetStaff(last)->GetStaffRect(bottom);
        if (style == kDottedBarline) {
            // The artist has no dotted barline: the measure draws it as a dotted line.
            artist->DrawDashedLine(x, top.top, x, bottom.bottom, kDottedLine);
        } else {
            artist->DrawBarline(x, top.top, bottom.bottom, style, align);
        }
        if (style == kStartRepeat || style == kEndRepeat) {
            DrawRepeatDots(x, style, i, last);
        }
        i = last + 1;
    }
}

void CBar::DrawRepeatDots(int32_t x, int style, int firstStaff, int lastStaff)
{
    CArtist* artist = Current().artist;
    CStaffArray* staves = GetLine()->GetStaffArray();
    // The barline's own measures: its heavy line, the gap after it and the thin line, as the artist lays them out.
    const int heavy = artist->GetCharWidth(kHeavyBarlineGlyph);
    const int gap = (heavy + 1) / 2;
    artist->SetPenWidth(GetDrawMetrics().barlineWidth);
    const int thin = std::max(artist->GetPenWidth(), 1);
    artist->SetPenWidth(20);
    const int dot = artist->GetSymbolWidth(kDotGlyph);
    const int32_t dotX = style == kStartRepeat ? x + heavy + gap + thin + gap : x - heavy - gap - thin - gap - dot;
    for (int s = firstStaff; s <= lastStaff; ++s) {
        const CStaff* staff = staves->GetStaff(s);
        if (!staff->IsVisible()) {
            continue;
        }
        artist->DrawSymbol(dotX, staff->StaffPosToY(1), kDotGlyph);
        artist->DrawSymbol(dotX, staff->StaffPosToY(-1), kDotGlyph);
    }
}

void CBar::DrawItems(int time)
{
    CurrentContext& c = Current();
    CScore* score = GetScore();
    CLine* line = GetLine();
    if (c.artist == nullptr || score == nullptr || line == nullptr) {
        return;
    }
    SetContext();
    const bool showHidden = c.doc != nullptr && c.doc->GetShowHidden() && !GetDrawFlags().printing;
    c.artist->PushFont();
    // The measure's own items belong to no track.
    c.track = nullptr;
    c.trkBar = nullptr;
    if (CItemArray* items = GetItems()) {
        for (int i = 0; i < items->GetCount(); ++i) {
            DrawItemFrom(static_cast<CBarItem*>(items->GetAt(i)), time, showHidden);
        }
    }
    // A measure without a bar-number item of its own shows the number of the item that governs it.
    if (GetBarNumber(true) == nullptr && time == 0) {
        DrawItemFrom(GetBarNumber(), 0, showHidden);
        SetContext();
    }
    const int index = GetLink();
    CStaffArray* staves = line->GetStaffArray();
    const int tracks = staves != nullptr ? std::min<int>(score->GetTrackCount(), staves->GetCount()) : 0;
    for (int t = 0; t < tracks; ++t) {
        const CStaff* staff = staves->GetStaff(t);
        CTrkBar* trkBar = score->GetTrackBar(t, index);
        if (staff == nullptr || !staff->IsVisible() || trkBar == nullptr) {
            continue;
        }
        trkBar->SetContext();
        HGLOBAL block = nullptr;
        const int n = trkBar->GetSortedItems(&block);
        if (n > 0) {
            auto** sorted = static_cast<CBarItem**>(GetGlobalBlockPtr(block));
            for (int k = 0; k < n; ++k) {
                DrawItemFrom(sorted[k], time, showHidden);
            }
        }
        if (block != nullptr) {
            DiscardGlobalBlock(block);
        }
        trkBar->SetContext();
        DrawCourtesyKeys(*this, *score, t);
    }
    c.artist->PopFont();
    SetContext();
}

void CBar::DrawBuffered(int time)
{
    CurrentContext& c = Current();
    CLine* line = GetLine();
    CStaffArray* staves = line != nullptr ? line->GetStaffArray() : nullptr;
    if (c.artist == nullptr || staves == nullptr || IsHidden()) {
        return;
    }
    RECT rect;
    GetBarRect(rect);
    const int32_t reach = kItemReachSpaces * std::max<int32_t>(line->GetSpace(), 1);
    rect.top -= reach;
    rect.bottom += reach + 1;
    CDrawBuffer buffer;
    if (!buffer.Begin(rect)) {
        DrawItems(time);
        return;
    }
    // The whole measure is drawn again: the buffer replaces what its rectangle showed.
    c.artist->PushFont();
    line->SetDrawMetrics();
    // Staff lines stop short of their ends by half their width; the measure's stretch of them runs on through
    // its edges as the whole line does.
    c.artist->SetPenWidth(GetDrawMetrics().staffLineThickness);
    const int half = (c.artist->GetPenWidth() + 1) / 2;
    c.artist->SetPenWidth(20);
    for (int i = 0; i < staves->GetCount(); ++i) {
        CStaff* staff = staves->GetStaff(i);
        if (!staff->IsVisible()) {
            continue;
        }
        c.artist->SelectDorirFont(staff->GetPenWidth());
        RECT r;
        staff->GetStaffRect(r);
        c.artist->DrawStaffLines(std::max<int32_t>(r.left, rect.left - half), staff->GetReferenceY(),
                                 std::min<int32_t>(r.right, rect.right + half), staff->GetLineMask(),
                                 std::max<int>(staff->GetSpace(), 1));
    }
    c.artist->SelectDorirFont(line->GetPenWidth());
    Draw();
    c.artist->PopFont();
    buffer.End(CDrawBuffer::kMergeCopy);
}

int32_t CBar::GetBeatChartY()
{
    const CLine* line = GetLine();
    const CStaff* staff = line != nullptr ? line->GetStaff(GetChartStaff()) : nullptr;
    if (staff == nullptr || !staff->IsVisible()) {
        SetFlagsB(GetFlagsB() & ~BarRecord::kShowChart);
        return 0;
    }
    RECT rect;
    staff->GetStaffRect(rect);
    return rect.bottom + 2 * std::max<int>(staff->GetSpace(), 1);
}

BOOL CBar::HitTestBarNumber(int32_t x, int32_t y)
{
    CBarItem* item = GetBarNumber();
    if (item == nullptr) {
        return FALSE;
    }
    CurrentContext& c = Current();
    const CContextScope keep;
    SetContext();
    c.track = nullptr;
    c.trkBar = nullptr;
    item->PrepareDraw();
    CRect rect;
    item->GetRect(&rect);
    return rect.PtInRect(CPoint(x, y));
}
