#pragma once
// The program's 60-per-second clock, derived from the millisecond tick count, and waiting on it.

#include "platform/core/WinTypes.h"

// The tick count in sixtieths of a second. It runs on smoothly when the 32-bit millisecond count wraps
// (as long as it is read at least once in every 49 days), so differences of two readings stay right.
DWORD GetTicks60();

// Waits until the 60-per-second clock has advanced by n (nothing for n <= 0). It sleeps rather than
// spins, so on the kernel's virtual clock it waits for virtual time, never for wall-clock time.
// No messages are dispatched meanwhile.
void WaitTicks(int n);
