/*
 * Builds, shapes, drags and removes ties, and keeps the marks on the note heads in step with them.
 * BuildNoteTies writes new records into a caller's buffer, using InitTie for the fields and
 * TieOffsets for the horizontal ends. GetPoints turns a record into a start, an apex and an end,
 * clipped to the current system and flattened when short. The sign of the curvature is the
 * direction, and a new tie's y offsets carry the opposite sign, so code that turns a tie must
 * change them together. Points, dragging and deletion read the shared current context, which must
 * be set for the tie's measure beforehand.
 */
#include "items/CTie.h"

#include <algorithm>
#include <new>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "items/CNote.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemTypes.h"

namespace {

constexpr int16_t kShortCurvature = 60;
constexpr int16_t kLongCurvature = 120;
constexpr int16_t kEndLift = 45;
// The upper four bits of the note's link byte; the lower four belong to something else and must
// survive a change.
constexpr BYTE kTieRateMask = 0xF0;

} // namespace

CTie::CTie()
{
    SetType(kTieItem);
    SetSize(static_cast<int16_t>(TieRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CTie::InitTie(int16_t endStaffOffset, uint16_t time, uint16_t pos, uint16_t endPos, int16_t line, BYTE voice,
                   bool crossesBar, bool upward, bool shortNote)
{
    SetType(kTieItem);
    InitAt(voice, time, pos);
    SetStartStaffOffset(endStaffOffset);
    SetEndStaffOffset(endStaffOffset);
    SetStartLine(line);
    SetEndLine(line);
    SetEnd(crossesBar ? 1 : 0, endPos);
    // A long upward tie gets curvature 120 and y offsets of -45; a short downward one gets -60 and
    // 45. Both ends share staff, line and lift, so the tie starts out level.
    int16_t curvature = shortNote ? kShortCurvature : kLongCurvature;
    int16_t lift = kEndLift;
    if (upward) {
        lift = static_cast<int16_t>(-lift);
    } else {
        curvature = static_cast<int16_t>(-curvature);
    }
    SetCurvature(curvature);
    SetYOffset(lift);
    SetEndYOffset(lift);
}

// The marks sit on single heads, so the notes of a chord can be tied separately. The shared
// helpers check the item and the head index: a null item, a non-note or a missing head reads as
// unmarked, and setting a mark there does nothing.
BOOL CTie::HasEndMark(CBarItem* note, int16_t head)
{
    return HasHeadMark(note, head, HeadRecord::kTieEnds);
}

BOOL CTie::HasStartMark(CBarItem* note, int16_t head)
{
    return HasHeadMark(note, head, HeadRecord::kTieStarts);
}

void CTie::SetEndMark(CBarItem* note, BOOL on, int16_t head)
{
    SetHeadMark(note, head, HeadRecord::kTieEnds, on);
}

void CTie::SetStartMark(CBarItem* note, BOOL on, int16_t head)
{
    SetHeadMark(note, head, HeadRecord::kTieStarts, on);
}

void CTie::Flip(int16_t)
{
    // A tie of curvature 120 with offsets of -45 becomes -120 with 45. A curvature of 0 has no
    // opposite and still counts as upward.
    SetCurvature(static_cast<int16_t>(-GetCurvature()));
    SetYOffset(static_cast<int16_t>(-GetStartY()));
    SetEndYOffset(static_cast<int16_t>(-GetEndY()));
}

bool CTie::ClipToSystem(CPoint* start, CPoint* end)
{
    // A tie over a system break is drawn in two pieces: to the end of its first system, and on the next system
    // from just after its opening signs (clef, key, meter) to its end. The row that runs on past a system's edge
    // must not show in the margins.
    const CurrentContext& c = Current();
    // An end bar of 0 means that the tie ends in its own measure, so no system break can divide
    // it.
    if (c.score == nullptr || c.trkBar == nullptr || c.bar == nullptr || c.line == nullptr || GetEndBar() == 0) {
        return false;
    }
    const int startBar = c.trkBar->GetMeasure();
    // Held to the last measure: a tie from measure 10 with an end bar of 5 in a score of 12
    // measures ends in measure 11.
    const int endBar = std::min<int>(startBar + GetEndBar(), c.score->GetBarCount() - 1);
    if (startBar < 0 || startBar >= c.score->GetBarCount() || endBar < 0) {
        return false;
    }
    const int here = c.bar->GetLineIndex();
    RECT system;
    c.line->GetLineRect(system);
    // This test and the next are independent, so a tie running through a whole system is clipped
    // at both edges there.
    if (c.score->GetBar(endBar)->GetLineIndex() > here) {
        end->x = std::min<LONG>(end->x, system.right);
    }
    if (c.score->GetBar(startBar)->GetLineIndex() >= here) {
        return false;
    }
    // The continued piece: its note may stand close to the opening signs, so the piece reaches back into their
    // trailing gap (at most half a space, clear of the clef) to stay long enough to read as an arc, not a speck.
    const CStaff* staff = c.staff;
    const int32_t space = staff != nullptr ? staff->GetSpace() : 0;
    const int32_t barStart = c.line->GetBarStartX();
    const int32_t shortest = space * 3 / 2;
    start->x = std::max<LONG>(start->x, barStart);
    if (end->x - start->x < shortest) {
        // With a space of 20 and the opening signs ending at 100, the piece should be 30 long. If
        // it ends at 115, the start goes back to 90, not 85, because the reach is limited to 10.
        start->x = std::max<LONG>(end->x - shortest, barStart - space / 2);
    }
    return true;
}

int CTie::GetPoints(POINT* points)
{
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    const CStaff* staff = Current().staff;
    const int32_t space = staff != nullptr ? staff->GetSpace() : 0;
    const int16_t curvature = GetCurvature();
    if (IsOnFixedLine()) {
        if (curvature < 1) {
            start.x += space / 2;
            end.x -= space / 2;
        } else {
            start.x += space;
            start.y -= space / 2;
            end.y -= space / 2;
        }
    }
    // Added before the clipping, so that a continued piece starts from the system's limit and not
    // a head's width beyond it.
    start.x += staff != nullptr ? staff->GetHeadWidth() : 0;
    ClipToSystem(&start, &end);
    // Widens by a pixel at each side: ends that are both at 50 become 48 and 52. This also puts
    // ends that had crossed back into left-to-right order.
    while (end.x - start.x < 4) {
        --start.x;
        ++end.x;
    }
    // A head in a space gets a little more height for a shallow tie.
    int32_t height = curvature;
    // An odd line number is a space. A curvature of 60 becomes 90 and -60 becomes -90, while 120
    // and more stay as they are.
    if ((GetStartLine() & 1) != 0) {
        if (curvature >= 1 && curvature <= 119) {
            height += 30;
        } else if (curvature >= -119 && curvature <= -1) {
            height -= 30;
        }
    }
    // A tie between close heads, like a short continued piece, keeps a tie's flat arc: no higher than a third of
    // its length (at a long tie's height it is a peaked cap).
    const int32_t most = std::max<int32_t>((end.x - start.x) / 3, 1);
    // A tie 90 pixels long may rise 30 at most, so 45 is cut to 30 and -45 to -30. The lower bound
    // of 1 on the limit keeps the clamp's range in order.
    const int32_t rise = std::clamp<int32_t>(UnitsToPixels(height), -most, most);
    points[0] = start;
    // The apex is measured from the end's y, which relies on the tie being level. A positive rise
    // lies above it, as y grows downward.
    points[1] = POINT { (start.x + end.x) / 2, end.y - rise };
    points[2] = end;
    return 3;
}

void CTie::DrawCurve(const POINT* points, int count)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || count < 3) {
        return;
    }
    // Pen styles: 2 dotted, 0 solid.
    artist->DrawTie(points, ScaleToView(20), HasStyle() ? 2 : 0);
}

void CTie::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    // The handle number is the index of the point in GetPoints: 0 start, 1 apex, 2 end. Alt
    // overrides it and moves the tie as a whole.
    const int16_t handle = Current().handleHit;
    if (state->alt) {
        SetXOffset(static_cast<int16_t>(GetStartX() + state->dx));
        SetEndXOffset(static_cast<int16_t>(GetEndX() + state->dx));
        SetYOffset(static_cast<int16_t>(GetStartY() + state->dy));
    } else if (handle == 0) {
        SetXOffset(static_cast<int16_t>(GetStartX() + state->dx));
        SetYOffset(static_cast<int16_t>(GetStartY() + state->dy));
    } else if (handle == 1) {
        // Dragging the apex up gives a negative dy and so raises the curvature. Dragging far
        // enough through zero turns the tie over.
        SetCurvature(static_cast<int16_t>(GetCurvature() - state->dy));
    } else if (handle == 2) {
        SetEndXOffset(static_cast<int16_t>(GetEndX() + state->dx));
        SetYOffset(static_cast<int16_t>(GetStartY() + state->dy));
    }
    // A tie never slopes.
    SetEndYOffset(GetStartY());
}

void CTie::Delete()
{
    CTrkBar* trkBar = Current().trkBar;
    if (trkBar != nullptr) {
        CContextScope context;
        int16_t head = 0;
        if (CBarItem* end = trkBar->FindOtherEnd(this, &head, false)) {
            // Read straight after the search for the end, because the search for the start further
            // down may replace it.
            CTrkBar* endBar = Current().foundTrkBar;
            // The note at the end may lie in a later measure than the edit saved: saved before its mark goes.
            if (endBar != nullptr && endBar != trkBar) {
                if (CVesDoc* doc = Current().doc) {
                    doc->BackupTrackBar(endBar->GetMeasure(), endBar->GetTrackIndex());
                }
            }
            SetEndMark(end, FALSE, head);
            auto* note = static_cast<CRawNote*>(end);
            // In a chord another head may still have a tie ending on it, so these bits are cleared
            // only for a single head. A link byte of 0x53 becomes 0x03.
            if (note->GetHeadCount() == 1) {
                BYTE* link = note->Rec() + NoteRecord::kNoteLink;
                StoreU8(link, static_cast<BYTE>(LoadU8(link) & ~kTieRateMask));
            }
            if (GetEndBar() != 0 && endBar != nullptr && endBar != trkBar) {
                // The later measure is updated in its own context; the context then returns to the
                // tie's measure, where the remaining steps work.
                endBar->SetContext();
                endBar->UpdateAccidentals();
                endBar->InvalidateItems();
                trkBar->SetContext();
            }
        }
        if (CBarItem* start = trkBar->FindOtherEnd(this, &head, true)) {
            SetStartMark(start, FALSE, head);
        }
        // Comes after the marks are cleared, since a head's need for an accidental can depend on
        // its being tied.
        trkBar->UpdateAccidentals();
        trkBar->InvalidateItems();
    }
    // The record is only flagged and stays in place. This happens even without a current track
    // bar.
    SetFlags(GetFlags() | BarItemRecord::kRemoved);
}

std::pair<int16_t, int16_t> TieOffsets(const CNote* note, int head)
{
    const int heads = note->GetHeadCount();
    const BYTE value = note->GetValueCode();
    bool anyRight = false;
    for (int h = 0; h < heads; ++h) {
        anyRight = anyRight || note->GetHeadSide(h) == 1;
    }
    int rightShift = anyRight ? 120 : 0;
    if (value < 2) {
        rightShift += 60;
    }
    const int side = note->GetHeadSide(head);
    int startX = side * 120;
    if (note->GetDots() != 0 && heads >= 3) {
        // Past the dots the start no longer depends on the head's own side, so the chord's ties
        // start in line. With one dot, a head on the right and a value code of 3, it is 120 + 60 +
        // 60 = 240, and 270 with the final 30.
        startX = rightShift + 60 + note->GetDots() * 60;
    }
    if (value < 2) {
        startX += 15;
    }
    // A plain head gives 30 and -30. A head set to the left, without dots and with a value code of
    // 2 or more, gives -90 and -150.
    return { static_cast<int16_t>(startX + 30), static_cast<int16_t>((side < 0 ? side * 120 : 0) - 30) };
}

int BuildNoteTies(CNote* note, uint16_t endTime, uint16_t endPos, int sideMode, BYTE* buffer, size_t capacity,
                  bool onlyMarked)
{
    const int heads = note->GetHeadCount();
    if (heads <= 0 || buffer == nullptr) {
        return 0;
    }
    const BYTE value = note->GetValueCode();
    const int first = note->GetHeadKey(0);
    const int last = note->GetHeadKey(heads - 1);
    // Taken from both ends of the head list, so the heads may be ordered upward or downward.
    const int highest = std::max(first, last);
    const int lowest = std::min(first, last);
    const bool stemUp = note->IsStemUp();
    const BYTE voice = note->GetVoice();
    const size_t memorySize = TieRecord::kStoredSize + ItemRecord::kObjectWord;
    int written = 0;
    int innerForced = 0; // -1 every later inner head down, +1 up
    for (int h = 0; h < heads; ++h) {
        BYTE* shape = note->GetHead(h) + HeadRecord::kShape;
        const bool marked = (LoadU8(shape) & HeadRecord::kSelected) != 0;
        if (onlyMarked) {
            StoreU8(shape, static_cast<BYTE>(LoadU8(shape) & ~HeadRecord::kSelected));
            if (!marked) {
                continue;
            }
        }
        // Counts the ties written, not the heads visited, so skipped heads leave no gaps. If a
        // record took 40 bytes, a capacity of 100 would hold two.
        if ((static_cast<size_t>(written) + 1) * memorySize > capacity) {
            break;
        }
        const int key = note->GetHeadKey(h);
        const int line = note->GetHeadLine(h);
        const int side = note->GetHeadSide(h);
        bool up;
        if (heads == 1) {
            up = sideMode < 2 ? !stemUp : (voice == 0 || voice == 4);
        } else if (key == highest) {
            up = true;
        } else if (key == lowest) {
            up = false;
        } else if (innerForced != 0) {
            up = innerForced > 0;
        } else {
            up = line > 0;
            if (side < 0 && up) {
                up = false;
                innerForced = -1;
            } else if (side > 0 && !up) {
                up = true;
                innerForced = 1;
            }
        }
        BYTE* record = buffer + static_cast<size_t>(written) * memorySize;
        // The bytes must be cleared before the construction, which writes the type and size into
        // them. The tie lives in the caller's buffer, so nothing here frees it.
        std::fill(record, record + memorySize, BYTE { 0 });
        auto* tie = new (record) CTie;
        tie->SetFlags(BarItemRecord::kPartSelected);
        tie->InitTie(note->GetHeadStaffOffset(h), note->GetTime(), note->GetPos(), endPos, static_cast<int16_t>(line),
                     voice, endTime == 0, up, value > 3);
        const auto [startX, endX] = TieOffsets(note, h);
        tie->SetXOffset(startX);
        tie->SetEndXOffset(endX);
        // The flag for a one-line staff and the lower seven bits of the key share this byte, the
        // same one that SetPairId writes.
        StoreU8(tie->Rec() + SpannerRecord::kKeyByte,
                static_cast<BYTE>((note->IsFixedLine() ? SpannerRecord::kFixedLine : 0) |
                                  ((key & 0x7F) << SpannerRecord::kPairShift)));
        ++written;
    }
    return written;
}
