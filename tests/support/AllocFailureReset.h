#pragma once
// Turns the allocation fault injector off when a test leaves its scope, however it leaves, so a failed check
// cannot leave later tests running out of memory.

struct AllocFailureReset {
    AllocFailureReset() = default;
    AllocFailureReset(const AllocFailureReset&) = delete;
    AllocFailureReset& operator=(const AllocFailureReset&) = delete;
    ~AllocFailureReset();
};
