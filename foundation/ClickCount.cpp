/*
 * Defines the shared click count, 0 until something sets it.
 */
#include "foundation/ClickCount.h"

int g_clickCount = 0;
