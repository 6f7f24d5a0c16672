/*
 * Keeps one set of editing callbacks in a function-local static, built on first use, so start-up
 * order cannot matter; both askers test their callback first, because calling an empty
 * std::function throws.
 */
#include "score/ItemEditing.h"

#include <utility>

#include "score/CMouseTask.h"

namespace {

ItemEditing& Editing()
{
    static ItemEditing editing;
    return editing;
}

} // namespace

void SetItemEditing(ItemEditing editing)
{
    Editing() = std::move(editing);
}

std::unique_ptr<CMouseTask> MakeDragTask(DragTaskKind kind)
{
    const ItemEditing& editing = Editing();
    return editing.makeDragTask ? editing.makeDragTask(kind) : nullptr;
}

bool AskTrill(int16_t& interval, int16_t& rate, int16_t& auxiliaryFirst)
{
    const ItemEditing& editing = Editing();
    return editing.askTrill && editing.askTrill(interval, rate, auxiliaryFirst);
}
