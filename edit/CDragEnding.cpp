#include "edit/CDragEnding.h"

#include <algorithm>

#include "items/CEnding.h"
#include "score/CBar.h"
#include "score/CPage.h"

namespace {

int16_t Clamp16(int32_t v)
{
    return static_cast<int16_t>(std::clamp<int32_t>(v, -32767, 32767));
}

CEnding* AsEnding(CScoreItem* item)
{
    return dynamic_cast<CEnding*>(item);
}

} // namespace

void CDragEnding::BeginItemDrag(CDragState* state)
{
    m_startBar = -1;
    m_oldLastBar = -1;
    CEnding* ending = AsEnding(GetItem());
    if (ending != nullptr && state != nullptr) {
        if (CBar* first = ending->FindFirstBar(); first != nullptr) {
            m_startBar = first->GetLink();
            m_oldLastBar = m_startBar - 1 + ending->GetSpan();
        }
        m_pageX = m_pageRec != nullptr ? m_pageRec->PixelsToUnits(state->down.x) : 0;
    }
    CDragTask::BeginItemDrag(state);
}

void CDragEnding::DragItem(CDragState* state)
{
    if (state == nullptr || AsEnding(GetItem()) == nullptr || m_pageRec == nullptr) {
        CDragTask::DragItem(state);
        return;
    }
    // The whole way from the press is converted each time, so rounding never adds up over many small moves.
    const int32_t pageX = m_pageRec->PixelsToUnits(state->point.x);
    const int16_t measureDx = state->dx;
    state->dx = Clamp16(pageX - m_pageX);
    m_pageX = pageX;
    CDragTask::DragItem(state);
    state->dx = measureDx;
}
