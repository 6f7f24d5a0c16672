#pragma once
// Integer scaling between zoom levels and between twips and the user's measuring unit (hundredths of an
// inch, or of a centimetre when the metric-units option is on).

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"

// The metric-units option: off until the preferences turn it on.
BOOL GetMetricUnits();
void SetMetricUnits(BOOL on);

// Brings a rectangle measured at percent zoom back to 100 %: each coordinate x 100 / percent, truncated
// toward zero (held in the 32-bit range). A percentage of 0 leaves the rectangle unchanged and answers
// FALSE; otherwise TRUE.
BOOL UnzoomRect(RECT& rect, SHORT percent);

// Twips (1/1440 inch) to hundredths of the user's unit, truncated toward zero.
LONG TwipsToMeasure(LONG twips);
// Hundredths of the user's unit to a first estimate in twips, truncated toward zero; callers refine it
// against TwipsToMeasure.
LONG EstimateTwipsFromMeasure(LONG value);

// The user's unit name: "cm." with the metric-units option, else "in." (string-table texts).
const char* GetUnitName();
