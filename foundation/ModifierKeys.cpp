/*
 * Keeps one function-local sample, built on the first call and shared by reference.
 */
#include "foundation/ModifierKeys.h"

ModifierKeys& GetModifierKeys()
{
    static ModifierKeys keys;
    return keys;
}
