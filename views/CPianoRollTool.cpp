/*
 * Gives the note tools a common way to cancel a gesture, and the scrubbing behind a moving time
 * line. ScrubTo redraws the line, then walks the shown track's heads and asks whether the old and
 * the new time fall inside each head's sound. A head is started or stopped where the two answers
 * differ, so no list of sounding notes is kept; the caller has to pass as oldX the x it last
 * passed as newX.
 */
#include "views/CPianoRollTool.h"

#include <algorithm>

#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "platform/app/CPaintDC.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ContextScope.h"
#include "views/CEventIterator.h"
#include "views/CPianoRollView.h"

namespace {

// Ties can run on without end in a damaged score; a chain is followed this far.
constexpr int kLongestTieChain = 4096;

// R2_NOT inverts the pixels under the line, so a second call at the same x takes it away again.
// The pen's colour has no effect in this mode.
void DrawScrubLine(CPianoRollView* view, int32_t x)
{
    if (x == CPianoRollTool::kNoLine || view->m_hWnd == nullptr) {
        return;
    }
    const CRect client = view->GetClientArea();
    CClientDC dc(view);
    const int old = dc.SetROP2(R2_NOT);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = dc.SelectObject(pen);
    dc.MoveTo(x, client.top);
    dc.LineTo(x, client.bottom);
    // The pen is destroyed before dc, and GDI does not delete a pen that is still selected.
    if (oldPen != nullptr) {
        dc.SelectObject(oldPen);
    }
    dc.SetROP2(old);
}

// Where a head's sound ends: its own end, or for a head that starts a tie the end of the chain's last note.
int32_t SoundingEnd(CScore* score, CTrkBar* trkBar, CRawNote* note, int16_t head, int32_t start)
{
    if ((note->GetHeadTies(head) & HeadRecord::kTieStarts) == 0) {
        return start + note->GetHeadDuration(head);
    }
    CContextScope context;
    CTrkBar* bar = trkBar;
    CRawNote* at = note;
    int16_t h = head;
    bar->SetContext();
    for (int step = 0; step < kLongestTieChain; ++step) {
        // h goes in as the head on this note and comes back as the head on the next one. That note
        // may lie in another bar, so the bar and the context move on before the next lookup.
        CRawNote* next = bar->GetTiedToNote(at, &h);
        if (next == nullptr) {
            break;
        }
        bar = Current().foundTrkBar != nullptr ? Current().foundTrkBar : bar;
        at = next;
        bar->SetContext();
    }
    if (at == note) {
        return start + note->GetHeadDuration(head);
    }
    // A head at 1440 tied to one of length 240 at 1920 ends at 2160.
    const int32_t barStart = score->GetBarStartTime(bar->GetMeasure());
    return barStart + at->GetSignedTime() + LoadI16(at->GetHead(h) + HeadRecord::kStartOffset) +
           at->GetHeadDuration(h);
}

} // namespace

CPianoRollView* CPianoRollTool::NoteView(CWnd* wnd)
{
    return dynamic_cast<CPianoRollView*>(wnd);
}

void CPianoRollTool::CancelTracking(CWnd* view)
{
    OnLButtonUp(view, kCancelFlags, CPoint(0, 0));
}

void CPianoRollTool::ScrubTo(CPianoRollView* view, int32_t oldX, int32_t newX)
{
    if (view == nullptr) {
        return;
    }
    DrawScrubLine(view, oldX);
    DrawScrubLine(view, newX);
    const int32_t origin = view->GetOrigin();
    // INT32_MAX lies below no possible end, so without a line no head counts as holding it.
    const int32_t tOld = oldX == kNoLine ? INT32_MAX : origin + view->PixelsToTicks(oldX);
    const int32_t tNew = newX == kNoLine ? INT32_MAX : origin + view->PixelsToTicks(newX);
    view->RefreshTrackContext();
    CScore* score = view->GetScore();
    CTrack* track = view->GetTrackRecord();
    if (score == nullptr || track == nullptr || view->GetTrack() < 0 || score->GetBarCount() <= 0) {
        return;
    }
    const int32_t first = std::max<int32_t>(0, origin - view->GetLookBackTicks());
    const int32_t last =
        origin + view->PixelsToTicks(view->GetClientArea().Width()) + view->GetLookBackTicks();
    CEventIterator walk;
    walk.Begin(score, view->GetTrack(), 0);
    while (CBarItem* item = walk.Next()) {
        if (walk.GetMeasureStart() > last) {
            break;
        }
        if (!item->IsNoteOrRaw()) {
            continue;
        }
        auto* note = static_cast<CRawNote*>(item);
        for (int16_t h = 0; h < note->GetPartCount(); ++h) {
            if ((note->GetHeadTies(h) & HeadRecord::kTieEnds) != 0) {
                continue;
            }
            const int32_t start =
                walk.GetMeasureStart() + item->GetSignedTime() + LoadI16(note->GetHead(h) + HeadRecord::kStartOffset);
            if (start < first || start + view->GetDisplayLength(note->GetHeadDuration(h)) >= last) {
                continue;
            }
            const int32_t end = SoundingEnd(score, walk.GetTrackBar(), note, h, start);
            // The end is exclusive: for a head from 480 to 960, a move from 400 to 500 starts it
            // and a move from 500 to 960 stops it.
            const bool inNew = start <= tNew && tNew < end;
            const bool inOld = start <= tOld && tOld < end;
            if (inNew != inOld) {
                track->PlayNote(note->GetHeadKey(h), inNew ? LoadU8(note->GetHead(h) + HeadRecord::kVelocity) : 0,
                                item->GetVoice() & 0x07, false);
            }
        }
    }
}
