#pragma once
// The staff a note draws against: a scope that makes a staff current and puts the previous one back, and the
// current staff's measures in pixels (units and quarter spaces pass through unscaled, and the space is 0, while no
// staff is current).

#include <cstdint>

class CStaff;

class StaffScope {
public:
    // A null staff leaves the current one as it is.
    explicit StaffScope(CStaff* staff);
    ~StaffScope();
    StaffScope(const StaffScope&) = delete;
    StaffScope& operator=(const StaffScope&) = delete;

private:
    CStaff* m_saved;
};

namespace CurrentStaff {
int32_t Units(int32_t units);
int32_t Quarters(int32_t quarters);
int32_t Space();
} // namespace CurrentStaff
