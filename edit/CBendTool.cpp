#include "edit/CBendTool.h"

#include <algorithm>

#include "draw/CurrentContext.h"
#include "foundation/CurrentTool.h"
#include "foundation/ModifierKeys.h"
#include "items/CBarre.h"
#include "items/CBend.h"
#include "items/SpannerRecord.h"
#include "score/CClickLocation.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

void CBendTool::PrepareItem()
{
    const CurrentToolRecord& tool = CurrentTool();
    const bool barre = tool.paletteCell == kBarreCell;
    auto* item = static_cast<CBend*>(barre ? BuildPrototype(kBarreItem, BarreRecord::kStoredSize)
                                           : BuildPrototype(kBendItem, BendRecord::kStoredSize));
    // The kind is read back by InitAtLocation, so it goes in first.
    item->SetKind(static_cast<BYTE>(std::max<int>(tool.entryMode, 0)));
    CClickLocation at;
    at.voice = static_cast<uint16_t>(std::clamp<int>(m_cursor->voice, 0, 7));
    at.position = m_cursor->position;
    at.time = m_cursor->time;
    at.line = m_cursor->lineOnStaff;
    item->InitAtLocation(&at);
    // The vibrato button's kind is the first wavy line; its pop-up chooses which one.
    if (!barre && item->GetKind() == CBend::kFirstWavyKind) {
        const int wavy = std::clamp<int>(GraphicsPen().vibrato, 0, CBend::kLastWavyKind - CBend::kFirstWavyKind);
        item->SetKind(static_cast<BYTE>(CBend::kFirstWavyKind + wavy));
    }
    if (barre && tool.entryMode == 0) {
        // The labelled barre's line stays level: its end is dragged along the staff only.
        DragState().flags |= kDragHorizontal;
        GetModifierKeys().shift = true;
        SetAxisLockAllowed(true);
    }
    m_item = item;
    CurrentContext& c = Current();
    if (m_trkBarRec != nullptr) {
        c.bar = m_barRec;
        m_trkBarRec->SetContext();
    }
    c.foundTrkBar = m_trkBarRec;
    // The end point is the dragged handle: it comes after the start and the intermediate points.
    c.handleHit = static_cast<int16_t>(item->GetPointCount() + 1);
}

CBarItem* CBendTool::InsertItem()
{
    if (m_prototypeItem == nullptr || m_item != m_prototypeItem) {
        return nullptr;
    }
    m_drop.track = m_cursor->track;
    m_drop.bar = m_cursor->bar;
    CTrkBar* trkBar = DropTrackBar();
    if (trkBar == nullptr || !SaveDropPlace()) {
        return nullptr;
    }
    trkBar = DropTrackBar();
    CBarItem* inserted = trkBar->InsertItem(m_prototypeItem);
    return inserted != nullptr ? FinishPlacing(inserted) : nullptr;
}
