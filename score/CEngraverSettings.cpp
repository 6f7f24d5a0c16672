/*
 * Copies the preference bytes, so later changes to either side stay separate.
 */
#include "score/CEngraverSettings.h"

#include <cstring>

#include "score/CPreferences.h"

CEngraverSettings::CEngraverSettings()
{
    std::memcpy(m_record, GetPreferences().GetEngraving(), sizeof m_record);
}
