/*
 * Holds one global integer, zero at start, for other files to share.
 */
#include "app/ClickCount.h"

int g_clickCount = 0;
