#include "edit/CDynamicTool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/CurrentContext.h"
#include "foundation/CurrentTool.h"
#include "foundation/ModifierKeys.h"
#include "items/CCresc.h"
#include "items/CDynamic.h"
#include "items/DynamicRecord.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/StaffRecord.h"

CDynamicTool::~CDynamicTool() = default;

void CDynamicTool::TakeCopyKeys()
{
    m_allTracks = GetModifierKeys().ctrl ? 1 : 0;
    m_notedTracks = GetModifierKeys().alt ? 1 : 0;
    ComputeCopyTracks(m_cursor != nullptr ? m_cursor->bar : -1);
}

void CDynamicTool::ComputeCopyTracks(int bar)
{
    m_copyTracks.fill(0);
    if (m_allTracks != 0) {
        m_copyTracks.fill(1);
        return;
    }
    if (m_notedTracks == 0 || m_score == nullptr) {
        return;
    }
    if (bar < 0 || bar >= m_score->GetBarCount()) {
        return;
    }
    const int tracks = std::min<int>(m_score->GetTrackCount(), static_cast<int>(m_copyTracks.size()));
    for (int t = 0; t < tracks; ++t) {
        for (CBarItem* rec : m_score->GetTrackBar(t, bar)->LiveItems()) {
            if (rec->IsNote()) {
                m_copyTracks[static_cast<size_t>(t)] = 1;
                break;
            }
        }
    }
}

void CDynamicTool::PrepareItem()
{
    auto* dynamic = static_cast<CDynamic*>(BuildPrototype(kDynamicItem, DynamicRecord::kStoredSize));
    const int mark = std::clamp<int>(CurrentTool().paletteCell, 0, DynamicRecord::kMarkCount - 1);
    dynamic->InitAt(static_cast<uint16_t>(std::clamp<int>(m_cursor->voice, 0, 7)),
                    static_cast<uint16_t>(std::max<int>(m_cursor->time, 0)), m_cursor->position);
    dynamic->SetMark(mark);
    dynamic->SetYOffset(m_yOffset);
    dynamic->SetValue(static_cast<int16_t>(GetPreferences().GetDynamicVelocity(mark)));
    m_item = dynamic;
    TakeCopyKeys();
}

bool CDynamicTool::StaffShows(int track) const
{
    if (m_score == nullptr || m_drop.bar < 0 || m_drop.bar >= m_score->GetBarCount()) {
        return false;
    }
    const CLine* line = m_score->GetBar(m_drop.bar)->GetLine();
    const CStaff* staff = line != nullptr ? line->GetStaff(track) : nullptr;
    return staff != nullptr && (staff->GetStaffFlags() & StaffRecord::kVisible) != 0;
}

void CDynamicTool::CopyIntoLaterTracks(const CBarItem* placed)
{
    if (placed == nullptr || (m_allTracks == 0 && m_notedTracks == 0) || m_score == nullptr) {
        return;
    }
    // The placed record may move as later track measures are saved: the copy comes from the prototype buffer.
    std::memcpy(m_prototype, placed, static_cast<size_t>(std::min<int>(placed->GetSize(), kPrototypeSize)));
    // The tracks that get a copy are those with notes in the measure the mark was dropped in.
    ComputeCopyTracks(m_drop.bar);
    const int tracks = std::min<int>(m_score->GetTrackCount(), static_cast<int>(m_copyTracks.size()));
    for (int t = m_drop.track + 1; t < tracks; ++t) {
        // A measure that cannot be saved for Undo is left as it is, and so are the later ones.
        if (!BackupTrackBar(t, m_drop.bar)) {
            break;
        }
        if (!StaffShows(t) || !IsCopyTrack(t)) {
            continue;
        }
        CTrkBar* trkBar = m_score->GetTrackBar(t, m_drop.bar);
        trkBar->SetContext();
        CBarItem* copy = trkBar->InsertItem(m_prototypeItem);
        if (copy == nullptr) {
            break;
        }
        copy->Invalidate();
    }
    DropTrackBar();
}

void CDynamicTool::KeepClearOfStaff(CTrkBar* trkBar)
{
    trkBar->SetContext();
    const CStaff* staff = Current().staff;
    if (staff == nullptr || Current().bar == nullptr) {
        return;
    }
    RECT lines;
    staff->GetStaffRect(lines);
    std::vector<RECT> obstacles { lines };
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->IsNoteRestOrRaw()) {
            CRect box;
            item->GetRect(&box);
            box.NormalizeRect();
            if (!box.IsRectEmpty()) {
                obstacles.push_back(box);
            }
        }
    }
    // The mark stays on the side of the staff it was dropped on and moves out, past every line and note it meets,
    // to half a space beyond them.
    const int32_t gap = staff->HalfSpacesToPixels(1);
    auto shiftNeeded = [&](bool below, const CRect& mark) {
        int32_t shift = 0;
        for (bool moved = true; moved;) {
            moved = false;
            for (const RECT& o : obstacles) {
                if (mark.left < o.right && o.left < mark.right && mark.top + shift < o.bottom + gap &&
                    o.top - gap < mark.bottom + shift) {
                    shift = below ? o.bottom + gap - mark.top : o.top - gap - mark.bottom;
                    moved = true;
                }
            }
        }
        return shift;
    };
    bool below = true;
    for (int step = 0; step < 8; ++step) {
        m_prototypeItem->PrepareDraw();
        CRect mark;
        m_prototypeItem->GetRect(&mark);
        mark.NormalizeRect();
        if (mark.IsRectEmpty()) {
            return;
        }
        if (step == 0) {
            // The glyph stands on its baseline, the drop height: it sides with the half of the staff that holds it.
            below = staff->OffsetToY(m_prototypeItem->GetYOffset()) >= (lines.top + lines.bottom) / 2;
        }
        const int32_t shift = shiftNeeded(below, mark);
        if (shift == 0) {
            return;
        }
        const int16_t offset = m_prototypeItem->GetYOffset();
        const int32_t y = staff->OffsetToY(offset) + shift;
        auto moved = static_cast<int16_t>(std::clamp<int32_t>(staff->YToOffset(y), -32768, 32767));
        // Whole units round: a pixel short is stepped past, a unit at a time.
        const int unit = (staff->OffsetToY(offset + 120) > staff->OffsetToY(offset)) == (shift > 0) ? 1 : -1;
        for (int i = 0; i < 2400 && std::abs(staff->OffsetToY(moved) - staff->OffsetToY(offset)) < std::abs(shift);
             ++i) {
            moved = static_cast<int16_t>(std::clamp<int32_t>(moved + unit, -32768, 32767));
        }
        m_prototypeItem->SetYOffset(moved);
    }
}

CBarItem* CDynamicTool::InsertItem()
{
    // The mark goes into the clicked track, at the measure and place of the drop point: a plain click puts it
    // where the mouse is, not at the measure's end as other insertion tools do.
    m_drop.track = m_cursor->track;
    CTrkBar* trkBar = DropTrackBar();
    if (trkBar == nullptr || m_prototypeItem == nullptr || !SaveDropPlace()) {
        return nullptr;
    }
    trkBar = DropTrackBar();
    m_prototypeItem->SetTime(static_cast<uint16_t>(std::max<int>(m_drop.time, 0)));
    m_prototypeItem->SetPos(m_drop.position);
    // The drag moved the outline by its offsets; the drop place stands for the pointer now.
    m_prototypeItem->SetXOffset(0);
    KeepClearOfStaff(trkBar);
    CBarItem* placed = trkBar->InsertItem(m_prototypeItem);
    if (placed == nullptr) {
        return nullptr;
    }
    SetItemPlaced(true);
    SetChanged(true);
    placed->Invalidate();
    m_item = placed;
    return CopyAndRefetch(trkBar, placed);
}

CBarItem* CDynamicTool::CopyAndRefetch(CTrkBar* trkBar, CBarItem* placed)
{
    const int offset =
        static_cast<int>(reinterpret_cast<BYTE*>(placed) - reinterpret_cast<BYTE*>(trkBar->GetItemBuffer()));
    CopyIntoLaterTracks(placed);
    // The copies went into other track measures: the first one is where it was.
    m_item = reinterpret_cast<CBarItem*>(reinterpret_cast<BYTE*>(trkBar->GetItemBuffer()) + offset);
    return static_cast<CBarItem*>(m_item);
}

void CDynamicTool::DrawDragImage(CDragState*)
{
    if (m_prototypeItem == nullptr || m_trkBarRec == nullptr) {
        return;
    }
    m_trkBarRec->SetContext();
    m_prototypeItem->PrepareDraw();
    m_prototypeItem->Draw();
    if ((m_allTracks != 0 || m_notedTracks != 0) && m_score != nullptr) {
        const int tracks = std::min<int>(m_score->GetTrackCount(), static_cast<int>(m_copyTracks.size()));
        for (int t = m_track + 1; t < tracks; ++t) {
            if (!IsCopyTrack(t) || m_lineRec == nullptr || m_lineRec->GetStaff(t) == nullptr ||
                (m_lineRec->GetStaff(t)->GetStaffFlags() & StaffRecord::kVisible) == 0) {
                continue;
            }
            m_score->GetTrackBar(t, m_bar)->SetContext();
            m_prototypeItem->PrepareDraw();
            m_prototypeItem->Draw();
        }
        m_trkBarRec->SetContext();
    }
    m_prototypeItem->PrepareDraw();
}

/// Crescendos

CCrescTool::~CCrescTool() = default;

void CCrescTool::PrepareItem()
{
    auto* cresc = static_cast<CCresc*>(BuildPrototype(kCrescItem, CrescRecord::kStoredSize));
    cresc->InitAt(static_cast<uint16_t>(std::clamp<int>(m_cursor->voice, 0, 7)),
                  static_cast<uint16_t>(std::max<int>(m_cursor->time, 0)), m_cursor->position);
    const int cell = CurrentTool().paletteCell;
    BYTE flags = 0;
    if (cell < 16) {
        flags = cell == 15 ? CrescRecord::kDouble : 0;
    } else {
        flags =
            static_cast<BYTE>(((cell - 16) & CrescRecord::kKindMask) | CrescRecord::kTextForm | CrescRecord::kDashes);
    }
    cresc->SetCrescFlags(flags);
    cresc->SetEnd(0, m_cursor->position);
    cresc->SetEndXOffset(240);
    cresc->SetCentre(m_yOffset);
    cresc->SetAbove(90);
    cresc->SetBelow(110);
    m_item = cresc;
    TakeCopyKeys();
    Current().handleHit = (flags & CrescRecord::kKindMask) == 0 ? CCresc::kLowerHandle : CCresc::kStartHandle;
    // The opening is dragged along one axis.
    GetModifierKeys().shift = true;
}

CBarItem* CCrescTool::InsertItem()
{
    // The hairpin starts where the press was; the drag gave its length.
    m_drop.track = m_cursor->track;
    m_drop.bar = m_cursor->bar;
    if (!MovedPastThreshold()) {
        m_drop.position = kClickPosition;
    }
    CTrkBar* trkBar = DropTrackBar();
    if (trkBar == nullptr || m_prototypeItem == nullptr || !SaveDropPlace()) {
        return nullptr;
    }
    trkBar = DropTrackBar();
    auto* proto = static_cast<CCresc*>(m_prototypeItem);
    if (!MovedPastThreshold()) {
        proto->SetPos(kClickPosition);
        proto->SetEnd(0, kClickPosition);
    }
    CBarItem* placed = trkBar->InsertItem(proto);
    if (placed == nullptr) {
        return nullptr;
    }
    auto* cresc = static_cast<CCresc*>(placed);
    if (cresc->GetEndXOffset() < 0) {
        // Dragged leftwards: a decrescendo whose ends change places.
        const int16_t start = cresc->GetXOffset();
        cresc->SetCrescFlags(
            static_cast<BYTE>((cresc->GetCrescFlags() & ~CrescRecord::kKindMask) | CrescRecord::kDecrescendo));
        cresc->SetXOffset(cresc->GetEndXOffset());
        cresc->SetEndXOffset(start);
    }
    // The hairpin stays where it was dropped: no relocation by its start point.
    FinishPlacing(cresc);
    return CopyAndRefetch(trkBar, placed);
}
