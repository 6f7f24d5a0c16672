/*
 * Draws, measures, hit-tests, drags and deletes an octave sign that is stored as one record per
 * measure. Operations on the whole sign first rebuild its chain from the record they were called
 * on, then walk the links in measure order. Geometry comes from the current context, so loops that
 * draw or repaint set a link's track measure as context before using its record. HitTestHandle
 * leaves the grabbed part in the context for the drag: DragMove then edits the records in place,
 * and EndDrag replaces the chain with a newly built one if the drag was horizontal.
 */
#include "items/COttava.h"

#include <algorithm>
#include <vector>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemTypes.h"

namespace {

// One step of a chain. The track measure is null only when CollectChain was given none, so callers
// that may run without one test it.
struct ChainLink {
    COttava* record;
    CTrkBar* trkBar;
};

// The records of an ottava's chain from its start record to its end record, with their track measures, found from
// one record of it in a track measure.
std::vector<ChainLink> CollectChain(COttava* from, CTrkBar* trkBar)
{
    std::vector<ChainLink> chain;
    CScore* score = trkBar != nullptr ? trkBar->FindScore() : nullptr;
    // With no score there are no neighbours to search, so the record stands alone. The result is
    // therefore never empty, and callers may use front() and back() unchecked.
    if (score == nullptr) {
        chain.push_back({ from, trkBar });
        return chain;
    }
    const int track = trkBar->GetTrackIndex();
    // Back to the start record.
    COttava* start = from;
    CTrkBar* startBar = trkBar;
    // Walks back until a start record, measure 0 or a measure without a partner. For a record in
    // measure 5 of a chain over 3 to 7 this visits 4 and 3. If the chain is broken, the earliest
    // record reached serves as the start.
    for (int b = trkBar->GetMeasure() - 1; !start->Starts() && b >= 0; --b) {
        CTrkBar* tb = score->GetTrackBar(track, b);
        auto* partner = static_cast<COttava*>(tb->FindOttavaPartner(from));
        if (partner == nullptr) {
            break;
        }
        start = partner;
        startBar = tb;
    }
    chain.push_back({ start, startBar });
    // Walks forward from the start found above, looking up the original record's measure again on
    // the way, so the links come out in measure order. An end record, the last measure of the
    // score or a gap stops it.
    for (int b = startBar->GetMeasure() + 1; !chain.back().record->Ends() && b < score->GetBarCount(); ++b) {
        CTrkBar* tb = score->GetTrackBar(track, b);
        auto* partner = static_cast<COttava*>(tb->FindOttavaPartner(from));
        if (partner == nullptr) {
            break;
        }
        chain.push_back({ partner, tb });
    }
    return chain;
}

} // namespace

COttava::COttava()
{
    SetType(kOttavaItem);
    SetSize(static_cast<int16_t>(OttavaRecord::kStoredSize + ItemRecord::kObjectWord));
}

// The kind sits in the flag byte from kKindShift up. Anything above 2 falls back to 0, so the
// result can index the three-entry glyph tables without a check.
int COttava::GetKind() const
{
    const int kind = GetOttavaFlags() >> OttavaRecord::kKindShift;
    return kind <= 2 ? kind : 0;
}

int COttava::GetGlyph() const
{
    return (GetOttavaFlags() & OttavaRecord::kLongText) != 0 ? kLongGlyphs[GetKind()] : kShortGlyphs[GetKind()];
}

int32_t COttava::BaseY()
{
    const CurrentContext& c = Current();
    if (c.staff == nullptr) {
        return 0;
    }
    int32_t y = c.staff->GetReferenceY() + c.staff->UnitsToPixels(GetYOffset());
    // A start record never takes the continuation offset, and an offset of zero makes the lookup
    // pointless.
    if (!Starts() && GetContinuation() != 0 && c.line != nullptr && c.trkBar != nullptr) {
        // On a system the ottava continues onto, its first measure holds a record of the chain that is no start.
        CScore* score = c.trkBar->FindScore();
        const int first = c.line->GetFirstBar();
        if (score != nullptr && first >= 0 && first < score->GetBarCount()) {
            CTrkBar* tb = score->GetTrackBar(c.trkBar->GetTrackIndex(), first);
            auto* partner = static_cast<COttava*>(tb->FindOttavaPartner(this));
            // Take a sign over measures 3 to 9 with a system beginning at 7: the records in 7 to 9
            // find a record in measure 7 that is no start and take the offset, while 4 to 6 do
            // not. A sign that starts in the system's first measure takes none there either.
            if (partner != nullptr && !partner->Starts()) {
                y += c.staff->UnitsToPixels(GetContinuation());
            }
        }
    }
    return y;
}

// The result comes back through the rectangle; the return value is 0 in all cases. A part this
// record does not have, such as the text of a continuation, leaves the rectangle empty.
int COttava::GetPartRect(CRect* rect, int16_t part)
{
    *rect = CRect(0, 0, 0, 0);
    const CurrentContext& c = Current();
    if (c.bar == nullptr || c.staff == nullptr) {
        return 0;
    }
    const int32_t space = c.staff->GetSpace();
    const int32_t y = BaseY();
    if (part == kTextPart) {
        if (!Starts()) {
            return 0;
        }
        const int32_t x = c.bar->PosToX(GetPos());
        int32_t width = 2 * space;
        // Symbol widths depend on the selected font, so the music font is selected for the
        // measurement and the previous one put back. Without an artist the width stays at two
        // staff spaces.
        if (CArtist* artist = c.artist) {
            artist->PushFont();
            artist->SelectDorirFont(c.staff->GetPenWidth());
            width = artist->GetSymbolWidth(GetKind() == 2 ? kLongGlyphs[2] : kLongGlyphs[0]);
            artist->PopFont();
        }
        *rect = CRect(x, y - space, x + width, y + space);
        return 0;
    }
    // A record that lacks the start or the end runs to its measure's edge on that side, so
    // neighbouring pieces meet. The band is thin and sits on the base y: with a space of 8 and y
    // 100 it covers 95 to 100.
    CRect line(Starts() ? c.bar->PosToX(GetPos()) : c.bar->GetLeft(), y - space / 2 - 1,
               Ends() ? c.bar->PosToX(GetEndPos()) + space / 2 : c.bar->GetRight(), y);
    if (part == kHookPart) {
        if (Ends()) {
            *rect = CRect(line.right - space, line.top, line.right, line.bottom);
        }
        return 0;
    }
    *rect = line;
    return 0;
}

// Works from left to right: x begins at the text or the measure's left edge, moves past whatever
// text is drawn, and is then where the line begins. The hook and the selection handle follow at
// the end position.
void COttava::DrawShape()
{
    const CurrentContext& c = Current();
    CArtist* artist = c.artist;
    if (artist == nullptr || c.bar == nullptr || c.staff == nullptr) {
        return;
    }
    const int space = c.staff->GetSpace();
    const int half = space / 2;
    const int glyph = GetGlyph();
    const int y = BaseY();
    const bool selected = (GetFlags() & BarItemRecord::kSelected) != 0;
    artist->PushFont();
    artist->SelectDorirFont(c.staff->GetPenWidth());
    int x;
    if (Starts()) {
        x = c.bar->PosToX(GetPos());
        if (selected) {
            artist->SetTextColorIndex(2);
        }
        artist->DrawSymbol(x, y, glyph);
        // The colour goes back at once, so selection tints the text but not the line.
        artist->SetTextColorIndex(1);
        x += artist->GetSymbolWidth(glyph) + half;
    } else {
        x = c.bar->GetLeft();
        // A continuation repeats the text in parentheses only in the first measure of a system and
        // only when the flag asks for it; elsewhere the line starts right at the measure's edge.
        const bool firstOfSystem = c.line != nullptr && c.line->GetFirstBar() == static_cast<int16_t>(c.bar->GetLink());
        if (firstOfSystem && (GetOttavaFlags() & OttavaRecord::kRepeatText) != 0) {
            const int top = y - space / 3 - 2 * space;
            const int bottom = y - space / 3;
            x = DrawParenGlyph(x, top, bottom, true);
            artist->DrawSymbol(x, y, glyph);
            x += artist->GetSymbolWidth(glyph);
            x = DrawParenGlyph(x, top, bottom, false) + half;
        }
    }
    artist->PopFont();
    if ((GetOttavaFlags() & OttavaRecord::kLine) == 0) {
        return;
    }
    const int end = Ends() ? c.bar->PosToX(GetEndPos()) : c.bar->GetRight();
    const int lineY = y - half;
    const bool dashed = (GetOttavaFlags() & OttavaRecord::kDashed) != 0;
    artist->SetPenWidth(ScaleToView(10));
    // Styles: 1 dashed (8 on, 6 off), 2 dotted (2 on, 4 off).
    artist->DrawDashedLine(x, lineY, end, lineY, dashed ? 1 : 2);
    if (Ends()) {
        // Setting the low bit makes the length odd: 8 becomes 9 and 9 stays 9.
        const int length = space | 1;
        // y grows downwards, so the negative length turns the hook of kind 1 up while the other
        // kinds hook down.
        const int hook = GetKind() == 1 ? -length : length;
        // A dashed line could have a gap just at its corner, so the last stretch and the hook are
        // drawn solid. A dotted line keeps its dots in the hook.
        if (dashed) {
            artist->DrawLine(end - length, lineY, end, lineY);
            artist->DrawLine(end, lineY, end, lineY + hook);
        } else {
            artist->DrawDashedLine(end, lineY, end, lineY + hook, 2);
        }
    }
    artist->SetPenWidth(20);
    const DrawFlags& flags = GetDrawFlags();
    // The handle is a screen aid, so it is left out of printing and of the drag image.
    if (Ends() && selected && !flags.printing && !flags.dragFeedback) {
        artist->DrawHandle(end, lineY, true);
    }
}

void COttava::Edit()
{
    if (Starts()) {
        if (CVesDoc* doc = Current().doc) {
            doc->DoCommand(kEditCommand);
        }
    }
}

void COttava::Invalidate()
{
    if (!Starts()) {
        return;
    }
    CContextScope context;
    // The chain is collected once, before SetContext in the loop changes the current track measure
    // that the search begins from.
    for (const ChainLink& link : CollectChain(this, Current().trkBar)) {
        if (link.trkBar == nullptr) {
            continue;
        }
        link.trkBar->SetContext();
        link.record->PrepareDraw();
        CRect rect;
        link.record->GetPartRect(&rect, kLinePart);
        // The text reaches above the line's band, so the start record's area is widened to take in
        // both.
        if (link.record == this) {
            CRect text;
            GetPartRect(&text, kTextPart);
            rect.left = std::min(rect.left, text.left);
            rect.top = std::min(rect.top, text.top);
            rect.right = std::max(rect.right, text.right);
            rect.bottom = std::max(rect.bottom, text.bottom);
        }
        rect.InflateRect(kRepaintMargin, kRepaintMargin);
        RecordRepaint(rect);
    }
}

// Tests the text and the hook before the line, because both overlap the line's band and would
// otherwise be hidden by it. The part hit stays in handleHit, where DragMove and EndDrag read it;
// a miss leaves 0.
BOOL COttava::HitTestHandle(int32_t x, int32_t y)
{
    Current().handleHit = 0;
    const CPoint point(x, y);
    CRect rect;
    if (Starts()) {
        GetPartRect(&rect, kTextPart);
        if (rect.PtInRect(point)) {
            Current().handleHit = kTextPart;
            return TRUE;
        }
    }
    if (Ends()) {
        GetPartRect(&rect, kHookPart);
        if (rect.PtInRect(point)) {
            Current().handleHit = kHookPart;
            return TRUE;
        }
    }
    GetPartRect(&rect, kLinePart);
    if (rect.PtInRect(point)) {
        Current().handleHit = kLinePart;
        return TRUE;
    }
    return FALSE;
}

// For a record that is no start the text rectangle is empty and intersects nothing, so the line
// alone decides.
BOOL COttava::IntersectsRect(const RECT* marquee)
{
    CRect line;
    CRect text;
    GetPartRect(&line, kLinePart);
    GetPartRect(&text, kTextPart);
    CRect common;
    return common.IntersectRect(&line, marquee) || common.IntersectRect(&text, marquee);
}

// The range begins at the given measure even when the chain began earlier: asked from measure 5 of
// a chain over 3 to 7, it gives 5 to 7. Either output pointer may be null.
void COttava::GetBarRange(int16_t* first, int16_t* last, CTrkBar* trkBar)
{
    const int16_t here = trkBar != nullptr ? static_cast<int16_t>(trkBar->GetMeasure()) : 0;
    int16_t end = here;
    if (trkBar != nullptr && !Ends()) {
        for (const ChainLink& link : CollectChain(this, trkBar)) {
            end = std::max<int16_t>(end, static_cast<int16_t>(link.trkBar->GetMeasure()));
        }
    }
    if (first != nullptr) {
        *first = here;
    }
    if (last != nullptr) {
        *last = end;
    }
}

void COttava::Delete()
{
    // The whole chain goes: a piece left behind would draw a line with no text or no end.
    for (const ChainLink& link : CollectChain(this, Current().trkBar)) {
        link.record->SetFlags(link.record->GetFlags() | BarItemRecord::kRemoved);
    }
    // Flagged directly as well, so this record goes even if the walk did not return it.
    SetFlags(GetFlags() | BarItemRecord::kRemoved);
}

void COttava::BeginDrag(CDragState* state)
{
    const CurrentContext& c = Current();
    if (c.doc != nullptr && c.trkBar != nullptr) {
        int16_t first = 0;
        int16_t last = 0;
        GetBarRange(&first, &last, c.trkBar);
        for (int b = first; b <= last; ++b) {
            c.doc->BackupTrackBar(b, c.trkBar->GetTrackIndex());
        }
    }
    CBarItem::BeginDrag(state);
}

void COttava::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    const bool horizontal = (state->flags & 1) != 0;
    const int16_t handle = Current().handleHit;
    // The dragged record counts as live while its chain is looked up.
    const BYTE flags = GetFlags();
    SetFlags(flags & ~BarItemRecord::kRemoved);
    // Collected before any offset changes, since the vertical offset is part of what ties the
    // records together.
    const std::vector<ChainLink> chain = CollectChain(this, Current().trkBar);
    SetFlags(flags);
    for (const ChainLink& link : chain) {
        COttava* rec = link.record;
        // A vertical drag gives each link the same change, which keeps their offsets equal. With
        // ctrl held, only the continuation offset moves.
        if (!horizontal) {
            if (state->ctrl) {
                StoreI16(rec->Rec() + OttavaRecord::kContinuationOffset,
                         static_cast<int16_t>(rec->GetContinuation() + state->dy));
            } else {
                rec->SetYOffset(static_cast<int16_t>(rec->GetYOffset() + state->dy));
            }
        } else if (handle == kTextPart && rec->Starts()) {
            rec->SetPos(static_cast<uint16_t>(rec->GetPos() + state->dpos));
        } else if (handle == kHookPart && rec->Ends()) {
            // Read as signed, because a drag can take the position left of the measure and below
            // zero.
            const int end = static_cast<int16_t>(rec->GetEndPos()) + state->dpos;
            // A one-measure ottava keeps its end more than 128 right of its start.
            if (!(chain.size() == 1 && end <= rec->GetPos() + 128)) {
                // With the start at 200, an end of 328 is dropped and the old one kept, while 329
                // is stored.
                rec->SetEndPos(static_cast<uint16_t>(end));
            }
        }
    }
}

void COttava::EndDrag(CDragState* state)
{
    // Comes before the early returns, so a click without movement also leaves the record live.
    SetFlags(GetFlags() & ~BarItemRecord::kRemoved);
    if (state == nullptr || !state->moved) {
        return;
    }
    CurrentContext& c = Current();
    CTrkBar* trkBar = c.trkBar;
    CScore* score = trkBar != nullptr ? trkBar->FindScore() : nullptr;
    if (score == nullptr) {
        return;
    }
    const int track = trkBar->GetTrackIndex();
    const std::vector<ChainLink> chain = CollectChain(this, trkBar);
    COttava* start = chain.front().record;
    COttava* end = chain.back().record;
    int startBar = chain.front().trkBar->GetMeasure();
    int startPos = static_cast<int16_t>(start->GetPos());
    int endBar = chain.back().trkBar->GetMeasure();
    int endPos = static_cast<int16_t>(end->GetEndPos());
    int first = startBar;
    int last = endBar;
    const bool horizontal = (state->flags & 1) != 0;
    if (horizontal) {
        const bool movedStart = c.handleHit == kTextPart;
        // The references pick the dragged end, so the same code below serves both the text and the
        // hook.
        int& bar = movedStart ? startBar : endBar;
        int& pos = movedStart ? startPos : endPos;
        const CBar* barRec = score->GetBar(bar);
        const CLine* line = barRec->GetLine();
        // DragMove shifted the position but not the measure, so it may now lie outside its
        // measure. Going through x finds the measure it really falls in.
        const int32_t x = barRec->PosToX(pos);
        if (line != nullptr) {
            const int firstBar = line->GetFirstBar();
            const int lastBar = firstBar + line->GetBarCount() - 1;
            // Past the system's right edge the end jumps into the first measure of the next
            // system, or stops at the last position of the score's final measure. The left edge
            // below mirrors this.
            if (x > score->GetBar(lastBar)->GetRight()) {
                if (lastBar + 1 < score->GetBarCount()) {
                    bar = lastBar + 1;
                    pos = 256;
                } else {
                    bar = lastBar;
                    pos = 1023;
                }
            } else if (x < score->GetBar(firstBar)->GetLeft()) {
                if (firstBar > 0) {
                    bar = firstBar - 1;
                    pos = 768;
                } else {
                    bar = firstBar;
                    pos = 0;
                }
            } else {
                CScoreCursor cursor;
                if (line->FindBarAt(x, 0, &cursor) >= 0) {
                    bar = cursor.bar;
                    pos = cursor.position;
                }
            }
        }
        // Covers the measures of the old chain and of the new one, since both are about to change.
        first = std::min({ first, startBar, endBar });
        last = std::max({ last, startBar, endBar });
    }
    if (c.doc != nullptr) {
        for (int b = first; b <= last; ++b) {
            c.doc->BackupTrackBar(b, track);
        }
    }
    // DragMove has already written the vertical offsets, so the chain need not be rebuilt.
    if (!horizontal) {
        Invalidate();
        return;
    }
    // The settings are taken from the start record and carried over to the chain that replaces it.
    CScore::OttavaSpec spec;
    const BYTE flags = start->GetOttavaFlags();
    spec.kind = start->GetKind();
    spec.yOffset = start->GetYOffset();
    spec.continuation = start->GetContinuation();
    spec.longText = (flags & OttavaRecord::kLongText) != 0;
    spec.line = (flags & OttavaRecord::kLine) != 0;
    spec.dashed = (flags & OttavaRecord::kDashed) != 0;
    spec.repeatText = (flags & OttavaRecord::kRepeatText) != 0;
    for (const ChainLink& link : chain) {
        link.record->SetFlags(link.record->GetFlags() | BarItemRecord::kRemoved);
    }
    // Keeps the end at least 16 after the start. With the start at 300 and the end dragged to 310
    // in the same measure, the end becomes 316 and the sign loses its line.
    if (endBar < startBar || (endBar == startBar && endPos < startPos + 16)) {
        endBar = startBar;
        endPos = startPos + 16;
        spec.line = false;
    }
    // Clamping holds both positions within a measure's 0 to 1023: a start at 1020 with its end
    // pushed to 1036 is stored with the end at 1023.
    score->AddOttava(startBar, static_cast<uint16_t>(std::clamp(startPos, 0, 1023)), endBar,
                     static_cast<uint16_t>(std::clamp(endPos, 0, 1023)), track, spec);
}

void COttava::DrawDragImage()
{
    CArtist* artist = Current().artist;
    CContextScope context;
    if (artist != nullptr) {
        // R2_NOT inverts the pixels, so drawing the same image a second time erases it.
        artist->SetDrawMode(GetDrawFlags().dragFeedback ? R2_NOT : R2_COPYPEN);
    }
    for (const ChainLink& link : CollectChain(this, Current().trkBar)) {
        if (link.trkBar != nullptr) {
            link.trkBar->SetContext();
        }
        link.record->PrepareDraw();
        link.record->DrawShape();
    }
    if (artist != nullptr) {
        artist->SetDrawMode(R2_COPYPEN);
    }
}
