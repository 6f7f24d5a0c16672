#include "foundation/Scaling.h"

#include <atomic>
#include <cstdint>

#include "foundation/ResString.h"

namespace {

std::atomic<bool> g_metricUnits { false };

constexpr UINT kCentimetreNameId = 3600;
constexpr UINT kInchNameId = 3601;

// Twips per inch, and hundredths of a centimetre per inch.
constexpr int64_t kTwipsPerInch = 1440;
constexpr int64_t kHundredthsCmPerInch = 254;

LONG Hold32(int64_t v)
{
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<LONG>(v);
}

int64_t HundredthsPerInch()
{
    return g_metricUnits.load() ? kHundredthsCmPerInch : 100;
}

} // namespace

BOOL GetMetricUnits()
{
    return g_metricUnits.load() ? TRUE : FALSE;
}

void SetMetricUnits(BOOL on)
{
    g_metricUnits.store(on != FALSE);
}

BOOL UnzoomRect(RECT& rect, SHORT percent)
{
    // A zoom of 0 has no 100 % size; the rectangle is kept rather than divided by zero.
    if (percent == 0)
        return FALSE;
    for (LONG* c : { &rect.left, &rect.top, &rect.right, &rect.bottom })
        *c = Hold32(int64_t { *c } * 100 / percent);
    return TRUE;
}

LONG TwipsToMeasure(LONG twips)
{
    return Hold32(int64_t { twips } * HundredthsPerInch() / kTwipsPerInch);
}

LONG EstimateTwipsFromMeasure(LONG value)
{
    return Hold32(int64_t { value } * kTwipsPerInch / HundredthsPerInch());
}

const char* GetUnitName()
{
    return LoadCachedString(GetMetricUnits() ? kCentimetreNameId : kInchNameId);
}
