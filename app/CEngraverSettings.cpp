/*
 * Copies the preferences' engraving record as it stands at construction.
 */
#include "app/CEngraverSettings.h"

#include <cstring>

#include "app/CPreferences.h"

CEngraverSettings::CEngraverSettings()
{
    std::memcpy(m_record, GetPreferences().GetEngraving(), sizeof m_record);
}
