/*
 * Draws pitch rows as keys or drum names and turns a mouse drag over them into sound and a note
 * selection. The row height is borrowed from the note view, while m_nTopPitch is this pane's own
 * scroll position and decides which pitch row 0 shows. A drag runs from OnLButtonDown through
 * OnMouseMove to EndDrag, with inverted feedback lines that must be drawn in pairs; EndDrag then
 * lets SelectRange walk the track with CEventIterator. The track is read from the document's
 * cursor when needed and not stored.
 */
#include "views/CPianoRollLabelView.h"

#include <algorithm>
#include <string>

#include "InstrMgr/CNameMgr.h"
#include "app/CSplitterWndEx.h"
#include "foundation/AutoScroll.h"
#include "foundation/CommandIds.h"
#include "items/CRawNote.h"
#include "items/ItemShared.h"
#include "items/PitchSpelling.h"
#include "platform/app/CPaintDC.h"
#include "platform/dlg/CScrollBar.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Input.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "views/CEventIterator.h"
#include "views/CPianoRollView.h"
#include "views/CPianoRollViewFrame.h"
#include "views/PianoRollFonts.h"

IMPLEMENT_DYNCREATE(CPianoRollLabelView, CSplitterView)

namespace {

constexpr int kNoteRowScrollBar = 0xEA11;

// Both the item's flag and the head's own must be set, since one item can carry several heads. The
// cast holds only for notes and raw notes, so the caller filters the items first.
bool IsHeadSelected(CBarItem* item, int head)
{
    return (item->GetFlags() & BarItemRecord::kSelected) != 0 && static_cast<CRawNote*>(item)->IsHeadSelected(head);
}

} // namespace

void CPianoRollLabelView::OnSplitterChanged()
{
    CWnd* splitter = GetParent();
    // The frame is two levels up: the pane's parent is the splitter and the splitter's parent is
    // the frame. With any other arrangement both pointers are null and the row height becomes 0.
    m_pFrame = splitter != nullptr ? dynamic_cast<CPianoRollViewFrame*>(splitter->GetParent()) : nullptr;
    m_pNoteView = m_pFrame != nullptr ? m_pFrame->GetNoteView() : nullptr;
}

/// Rows: the note view's

int CPianoRollLabelView::RowHeight() const
{
    return m_pNoteView != nullptr ? m_pNoteView->RowsToPixels(1) : 0;
}

int CPianoRollLabelView::PixelsToRows(int y) const
{
    const int row = RowHeight();
    // A row height of 0 must not become a divisor, so everything then counts as row 0.
    return row > 0 ? y / row : 0;
}

int CPianoRollLabelView::RowsToPixels(int rows) const
{
    return RowHeight() * rows;
}

int CPianoRollLabelView::Rows() const
{
    CRect client;
    GetClientRect(&client);
    // Only whole rows count: a pane 405 pixels high with rows of 10 pixels has 40.
    return PixelsToRows(client.Height());
}

int CPianoRollLabelView::PitchAt(int y) const
{
    // Above the pane the row count goes negative: rows are counted downwards from the top pitch.
    const int row = RowHeight();
    // Integer division rounds towards zero, so a negative y needs its own form to round away from
    // it. With rows of 10 pixels and a top pitch of 72, y 25 is row 2 and pitch 70, while y -1 is
    // row -1 and pitch 73.
    const int rows = row > 0 ? (y >= 0 ? y / row : -((-y + row - 1) / row)) : 0;
    return std::clamp(m_nTopPitch - rows, 0, 127);
}

bool CPianoRollLabelView::ShowsKeyboard()
{
    CVesDoc* doc = GetOwnerDoc();
    CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
    const int track = doc != nullptr ? doc->GetCursor().track : -1;
    if (score == nullptr || track < 0 || track >= score->GetTrackCount()) {
        return true;
    }
    const CTrack* t = score->GetTrack(track);
    if (!t->IsPercussion()) {
        return true;
    }
    // The first voice stands for the whole track, with its channel cut to the low four bits, 0 to
    // 15.
    const int port = CNameMgr::OutputPortIndex(t->GetVoiceDevice(0));
    return NameMgr().UsesPitchNames(port, t->GetVoiceChannel(0) & 0x0F, t->GetVoicePatch(0)) != FALSE;
}

/// Hints and scrolling

void CPianoRollLabelView::OnUpdate(CView*, LPARAM hint, CObject*)
{
    if (hint == CPianoRollView::kHintCursorTime) {
        // Nothing drawn here depends on the time, so the hint only makes the note view check its
        // track.
        if (m_pNoteView != nullptr) {
            m_pNoteView->CheckTrack();
        }
    } else if (hint == Cmd::kViewKeyboard || hint == CPianoRollView::kHintTrackChanged) {
        // A new track may change the style (keys or drum names).
        if (m_hWnd != nullptr) {
            Invalidate();
        }
    }
}

BOOL CPianoRollLabelView::OnScroll(UINT scrollCode, UINT pos, BOOL doScroll)
{
    const UINT code = (scrollCode >> 8) & 0xFF;
    const int rows = m_hWnd != nullptr ? Rows() : 0;
    // Scrolling up raises the top pitch, to 127 at most. Scrolling down stops at the row count, so
    // a pane of 40 rows does not go below top pitch 40; a top already at or under that stays where
    // it is.
    int top = m_nTopPitch;
    switch (code) {
    case SB_LINEUP:
        top = m_nTopPitch < 127 ? m_nTopPitch + 1 : m_nTopPitch;
        break;
    case SB_LINEDOWN:
        top = rows < m_nTopPitch ? m_nTopPitch - 1 : m_nTopPitch;
        break;
    case SB_PAGEUP:
        top = m_nTopPitch + rows < 128 ? m_nTopPitch + rows : 127;
        break;
    // With 40 rows, a page down from 100 gives 60, and from 60 it gives 40 because a full page
    // would pass the limit.
    case SB_PAGEDOWN:
        // Held at 127: with more rows than pitches the keyboard stays in step with the note view.
        top = rows <= m_nTopPitch - rows ? m_nTopPitch - rows : (rows < m_nTopPitch ? std::min(rows, 127) : m_nTopPitch);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // Positions run against the pitches. With 40 rows, position 127 gives top pitch 40,
        // position 60 gives 107 and position 40 gives 127; a smaller position would pass 127 and
        // is held there.
        const int v = std::min(rows, 127) - static_cast<int>(pos) + 127;
        top = v >= 0 && v <= 127 ? v : 127;
        break;
    }
    case SB_TOP:
        top = 127;
        break;
    case SB_BOTTOM:
        top = rows < m_nTopPitch ? std::min(rows, 127) : m_nTopPitch;
        break;
    default:
        return FALSE;
    }
    // OnMouseMove relies on this FALSE to end its automatic scrolling at the limits.
    if (top == m_nTopPitch) {
        return FALSE;
    }
    // Without doScroll the call is a query: the answer is the same, but nothing moves.
    if (doScroll) {
        m_nTopPitch = top;
        if (m_hWnd != nullptr) {
            Invalidate();
            UpdateWindow();
        }
        UpdateScrollBar();
    }
    return TRUE;
}

void CPianoRollLabelView::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    // The note row's shared bar: the note view next to this pane scrolls from the same message.
    OnScroll(MAKEWORD(0xFF, static_cast<BYTE>(code)), pos, TRUE);
}

void CPianoRollLabelView::UpdateScrollBar()
{
    if (m_pNoteView != nullptr) {
        m_pNoteView->UpdateVScrollBar();
    }
}

/// Drawing

BOOL CPianoRollLabelView::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, ShowsKeyboard() ? kKeyboardBackground : GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CPianoRollLabelView::OnDraw(CDC* dc)
{
    CVesDoc* doc = GetOwnerDoc();
    const int h = RowHeight();
    if (dc == nullptr || doc == nullptr || h <= 0) {
        return;
    }
    CRect clip;
    dc->GetClipBox(&clip);
    CRect client;
    GetClientRect(&client);
    const int unit = std::max(1, PianoRollCharWidth());
    // The loops stop before lastRow, so it is one more than the row holding the clip's lower edge,
    // and a partly visible row is still drawn.
    const int lastRow = PixelsToRows(clip.bottom) + 1;
    // Lines end at the next multiple of the character width past the clip: a unit of 8 and a right
    // edge of 50 give 56.
    const int lineEnd = (clip.right / unit + 1) * unit;
    const bool keyboard = ShowsKeyboard();
    const int divisor = m_pFrame != nullptr ? m_pFrame->GetRowDivisor() : 2;
    if (keyboard) {
        dc->FillSolidRect(&clip, kKeyboardBackground);
        HGDIOBJ oldFont = dc->SelectObject(PianoRollFont());
        HGDIOBJ oldBrush = dc->SelectObject(GetStockObject(BLACK_BRUSH));
        dc->SetTextColor(kLabelText);
        dc->SetBkColor(kKeyboardBackground);
        const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
        const int black = (2 * client.Width()) / 3;
        const int textHeight = dc->GetTextExtent("C", 1).cy;
        // Row -1 is visited for its label. With a top pitch of 71, pitch 72 is a C just above the
        // pane: its line falls at y -1, but its label is held at y 0 and stays readable.
        for (int r = -1; r < lastRow; ++r) {
            const int p = m_nTopPitch - r;
            if (p < 0) {
                break;
            }
            if (p > 127) {
                continue;
            }
            // The remainder is the key within the octave, counted from C: pitch 60 gives 0, a C,
            // and pitch 61 gives 1, a black key.
            switch (p % 12) {
            case 0: {
                const int y = RowsToPixels(r + 1) - 1;
                dc->MoveTo(0, y);
                dc->LineTo(lineEnd, y);
                std::string name;
                FormatPitchWithOctave(p, 0, 0, name);
                dc->TextOut(0, std::max(0, y - textHeight / 2), name.c_str(), static_cast<int>(name.size()));
                break;
            }
            // F and the E below it are white keys with no black key between them, so their border
            // lies on the row's lower edge. The same holds for C and the B below it.
            case 5:
                if (divisor < kSmallRows) {
                    const int y = RowsToPixels(r + 1) - 1;
                    dc->MoveTo(0, y);
                    dc->LineTo(lineEnd, y);
                }
                break;
            case 1:
            case 3:
            case 6:
            case 8:
            case 10:
                if (divisor < kSmallRows) {
                    // The white keys on both sides of a black key meet behind it, so their border
                    // runs along the middle of its row, from the black key's end to the right. In
                    // a pane 90 pixels wide the black key takes the left 60.
                    const int y = RowsToPixels(r) + h / 2 - 1;
                    dc->MoveTo(black, y);
                    dc->LineTo(lineEnd, y);
                    // Starting at -2 pushes the left border and its rounded corners out of the
                    // pane, so the key seems to come from the edge.
                    dc->RoundRect(-2, RowsToPixels(r), black, RowsToPixels(r + 1) - 1, 2, 2);
                }
                break;
            default:
                break;
            }
        }
        dc->SetTextAlign(oldAlign);
        if (oldBrush != nullptr) {
            dc->SelectObject(oldBrush);
        }
        if (oldFont != nullptr) {
            dc->SelectObject(oldFont);
        }
        return;
    }
    // Drum names, one a row, in a font one row high.
    CScore* score = doc->GetScore();
    // No checks are needed here: ShowsKeyboard returns false only with a score and a track in
    // range.
    const CTrack* track = score->GetTrack(doc->GetCursor().track);
    const int port = CNameMgr::OutputPortIndex(track->GetVoiceDevice(0));
    const int channel = track->GetVoiceChannel(0) & 0x0F;
    const int32_t patch = track->GetVoicePatch(0);
    dc->FillSolidRect(&clip, GetSysColor(COLOR_BTNFACE));
    LOGFONT lf;
    lf.lfHeight = h;
    lf.lfWeight = 400;
    // Variable pitch, Swiss family; the face is the system's choice.
    lf.lfPitchAndFamily = 0x22;
    HFONT rowFont = CreateFontIndirect(&lf);
    HGDIOBJ oldFont = dc->SelectObject(rowFont != nullptr ? rowFont : PianoRollFont());
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
    const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
    const int textHeight = dc->GetTextExtent("C", 1).cy;
    for (int r = 0; r < lastRow && m_nTopPitch - r >= 0; ++r) {
        std::string name;
        NameMgr().GetNoteName(port, channel, patch, m_nTopPitch - r, &name);
        dc->TextOut(0, RowsToPixels(r) + h / 2 - textHeight / 2, name.c_str(), static_cast<int>(name.size()));
    }
    dc->SetTextAlign(oldAlign);
    if (oldFont != nullptr) {
        dc->SelectObject(oldFont);
    }
    // The old font is selected back first, since a font must not be deleted while a device context
    // uses it. PianoRollFont, the fallback, is not deleted here.
    if (rowFont != nullptr) {
        DeleteObject(rowFont);
    }
}

/// The keyboard drag

void CPianoRollLabelView::PlayPitch(int pitch, bool on)
{
    CVesDoc* doc = GetOwnerDoc();
    CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
    const int track = doc != nullptr ? doc->GetCursor().track : -1;
    if (score == nullptr || track < 0 || track >= score->GetTrackCount()) {
        return;
    }
    // A velocity of 0 ends the note, so each call with on set needs a later one for the same pitch
    // without it.
    score->GetTrack(track)->PlayNote(pitch, on ? m_nVelocity : 0, 0, false);
}

void CPianoRollLabelView::DrawRange(int from, int to)
{
    const int lo = std::min(from, to), hi = std::max(from, to);
    // The lines lie on the upper edge of the highest row and the lower edge of the lowest. With a
    // top pitch of 72, rows of 10 pixels and a range of 68 to 70, they are at 20 and 50.
    const int y1 = RowsToPixels(m_nTopPitch - hi), y2 = RowsToPixels(m_nTopPitch - lo + 1);
    CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
    auto draw = [&](CWnd* wnd, bool side) {
        if (wnd == nullptr || wnd->m_hWnd == nullptr) {
            return;
        }
        // Pending painting has to finish before anything is inverted. Otherwise it could wipe out
        // the first drawing of a pair, and the second would then leave lines behind instead of
        // removing them.
        wnd->UpdateWindow();
        CRect client;
        wnd->GetClientRect(&client);
        CClientDC dc(wnd);
        // R2_NOT inverts the pixels already there, so the pen's colour plays no part.
        const int old = dc.SetROP2(R2_NOT);
        HGDIOBJ oldPen = dc.SelectObject(pen);
        dc.MoveTo(0, y1);
        dc.LineTo(client.Width() + 1, y1);
        dc.MoveTo(0, y2);
        dc.LineTo(client.Width() + 1, y2);
        if (side) {
            dc.MoveTo(0, y1);
            dc.LineTo(0, y2);
        }
        if (oldPen != nullptr) {
            dc.SelectObject(oldPen);
        }
        dc.SetROP2(old);
    };
    draw(this, true);
    draw(m_pNoteView, false);
}

void CPianoRollLabelView::OnLButtonDown(UINT, CPoint point)
{
    if (m_bDragging) {
        return;
    }
    // The capture keeps the moves coming when the pointer leaves the pane, which the automatic
    // scrolling depends on.
    SetCapture();
    m_bDragging = true;
    // The velocity is read once at the press, so the whole drag sounds equally loud even if the
    // note view's setting changes.
    m_nVelocity = m_pNoteView != nullptr ? (m_pNoteView->GetVelocity() & 0xFF) : 100;
    m_nDragPitch = PitchAt(point.y);
    m_nAnchorPitch = m_nDragPitch;
    PlayPitch(m_nDragPitch, true);
    DrawRange(m_nAnchorPitch, m_nDragPitch);
}

void CPianoRollLabelView::OnLButtonDblClk(UINT flags, CPoint point)
{
    OnLButtonDown(flags, point);
}

void CPianoRollLabelView::OnMouseMove(UINT, CPoint point)
{
    if (!m_bDragging || GetCapture() != this) {
        return;
    }
    CRect client;
    GetClientRect(&client);
    bool scrolled = false;
    if (point.y < 0 || point.y >= client.Height()) {
        // Held outside the pane: the row (this keyboard and the note view) scrolls one pitch.
        const int code = point.y < 0 ? SB_LINEUP : SB_LINEDOWN;
        // The lines stand where the old top pitch put them, so they are removed before the rows
        // move and drawn again afterwards.
        DrawRange(m_nAnchorPitch, m_nDragPitch);
        auto* splitter = dynamic_cast<CSplitterWndEx*>(GetParent());
        scrolled = splitter != nullptr ? splitter->SyncScroll(this, -1, code, 0, TRUE) != FALSE
                                       : OnScroll(MAKEWORD(0xFF, code), 0, TRUE) != FALSE;
        DrawRange(m_nAnchorPitch, m_nDragPitch);
    }
    // Outside the pane the pointer counts as being on the nearest edge row, so the range grows by
    // the pitch that each scroll brings in.
    const int pitch = PitchAt(std::clamp<int>(point.y, 0, std::max(0, static_cast<int>(client.Height()) - 1)));
    if (pitch != m_nDragPitch) {
        // The old pitch is silenced before the new one sounds. The lines are likewise removed
        // while m_nDragPitch still holds the old pitch; changing it first would invert the wrong
        // rows.
        PlayPitch(m_nDragPitch, false);
        PlayPitch(pitch, true);
        DrawRange(m_nAnchorPitch, m_nDragPitch);
        m_nDragPitch = pitch;
        DrawRange(m_nAnchorPitch, m_nDragPitch);
    }
    // A further move is requested only after a real scroll, so the scrolling goes on under a
    // resting mouse and ends by itself at the limit.
    if (scrolled) {
        PostAutoScrollMove(m_hWnd, m_pNoteView != nullptr ? m_pNoteView->m_hWnd : nullptr, kAutoScrollDelay);
    }
}

void CPianoRollLabelView::OnLButtonUp(UINT flags, CPoint)
{
    if (m_bDragging && GetCapture() == this) {
        EndDrag(flags);
    }
}

void CPianoRollLabelView::OnCancelMode()
{
    CSplitterView::OnCancelMode();
    if (m_bDragging && GetCapture() == this) {
        // A cancelled drag also silences its note and removes its lines, and it selects the range
        // as if no key were held.
        EndDrag(0);
    }
}

void CPianoRollLabelView::EndDrag(UINT flags)
{
    // The flag goes first, so a move or cancel that arrives while the capture is being released is
    // no longer taken for part of the drag.
    m_bDragging = false;
    if (GetCapture() == this) {
        ReleaseCapture();
    }
    PlayPitch(m_nDragPitch, false);
    DrawRange(m_nAnchorPitch, m_nDragPitch);
    SelectRange(std::min(m_nAnchorPitch, m_nDragPitch), std::max(m_nAnchorPitch, m_nDragPitch), flags);
}

void CPianoRollLabelView::SelectRange(int low, int high, UINT flags)
{
    CVesDoc* doc = GetOwnerDoc();
    CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
    const int track = doc != nullptr ? doc->GetCursor().track : -1;
    CSelect* selection = doc != nullptr ? doc->GetSelection() : nullptr;
    if (score == nullptr || selection == nullptr || track < 0 || track >= score->GetTrackCount() ||
        score->GetBarCount() <= 0) {
        return;
    }
    // With Control each head in the range changes its state. Without it, unselected heads are
    // selected and those already selected are left alone.
    const bool toggle = (flags & MK_CONTROL) != 0;
    const bool add = (flags & MK_SHIFT) != 0;
    if (!toggle && !add) {
        if (m_pNoteView != nullptr && m_pNoteView->m_hWnd != nullptr) {
            m_pNoteView->Invalidate();
        }
        doc->RedrawSelection();
    }
    bool changed = false;
    {
        CContextScope context;
        CEventIterator walk;
        walk.Begin(score, track, 0);
        while (CBarItem* item = walk.Next()) {
            if (!item->IsNoteOrRaw()) {
                continue;
            }
            // A chord is judged head by head: with keys 60, 64 and 67 and a range of 62 to 65,
            // only the 64 is touched.
            for (int16_t h = 0; h < item->GetPartCount(); ++h) {
                const int pitch = static_cast<CRawNote*>(item)->GetHeadKey(h);
                if (pitch < low || pitch > high) {
                    continue;
                }
                const bool selected = IsHeadSelected(item, h);
                if (selected && toggle) {
                    selection->DeselectItem(item, h, walk.GetTrackBar());
                } else if (!selected) {
                    selection->SelectItem(item, h, walk.GetTrackBar());
                } else {
                    continue;
                }
                changed = true;
                if (m_pNoteView != nullptr && m_pNoteView->m_hWnd != nullptr) {
                    // Only the notes that changed are repainted, each placed by the start of its
                    // own measure.
                    m_pNoteView->InvalidateNote(item, h, walk.GetMeasureStart());
                }
            }
        }
    }
    // A range without a matching head, or one that changes no state, does not reach the document's
    // view update.
    if (changed) {
        doc->SelectInView(this);
    }
}
