/*
 * Keeps one replaceable handler in a function-local static, built on first use, which both the
 * step and the setter reach.
 */
#include "score/BusyProgress.h"

#include <utility>

namespace {

std::function<BOOL()>& Handler()
{
    static std::function<BOOL()> handler;
    return handler;
}

} // namespace

BOOL StepProgress()
{
    const auto& handler = Handler();
    return handler ? handler() : TRUE;
}

std::function<BOOL()> SetProgressHandler(std::function<BOOL()> handler)
{
    return std::exchange(Handler(), std::move(handler));
}
