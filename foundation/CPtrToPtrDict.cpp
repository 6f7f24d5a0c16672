/*
 * Forwards both sizes to the CDict base and adds nothing.
 */
#include "foundation/CPtrToPtrDict.h"

CPtrToPtrDict::CPtrToPtrDict(int growthStep, int initialCount) : CDict<void*, void*>(growthStep, initialCount) {}

CPtrToPtrDict::~CPtrToPtrDict() = default;
