#include "score/BusyProgress.h"

#include <utility>

namespace {

struct BusyState {
    int depth { 0 };
    std::function<BOOL()> handler;
};

BusyState& State()
{
    static BusyState state;
    return state;
}

} // namespace

void BeginBusyCursor(BOOL arm)
{
    if (arm) {
        ++State().depth;
    }
}

void EndBusyCursor()
{
    if (State().depth > 0) {
        --State().depth;
    }
}

void UpdateBusyCursor() {}

BOOL StepProgress()
{
    const auto& handler = State().handler;
    return handler ? handler() : TRUE;
}

void SetProgressHandler(std::function<BOOL()> handler)
{
    State().handler = std::move(handler);
}
