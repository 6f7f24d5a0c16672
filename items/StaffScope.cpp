/*
 * Makes a staff current for a scope's lifetime and converts staff measures through the current
 * one.
 */
#include "items/StaffScope.h"

#include "draw/CurrentContext.h"
#include "score/CStaff.h"

StaffScope::StaffScope(CStaff* staff) : m_saved(Current().staff)
{
    // A null staff leaves the current one in force.
    if (staff != nullptr) {
        Current().staff = staff;
    }
}

StaffScope::~StaffScope()
{
    Current().staff = m_saved;
}

namespace CurrentStaff {

int32_t Units(int32_t units)
{
    const CStaff* staff = Current().staff;
    // Without a current staff the number passes through unscaled.
    return staff != nullptr ? staff->UnitsToPixels(units) : units;
}

int32_t Quarters(int32_t quarters)
{
    const CStaff* staff = Current().staff;
    return staff != nullptr ? staff->QuarterSpacesToPixels(quarters) : quarters;
}

int32_t Space()
{
    const CStaff* staff = Current().staff;
    return staff != nullptr ? staff->GetSpace() : 0;
}

} // namespace CurrentStaff
