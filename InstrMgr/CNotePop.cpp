#include "InstrMgr/CNotePop.h"

#include <cstdio>
#include <string>

#include "items/PitchSpelling.h"

BOOL CNotePop::Choose(int x, int y, int16_t& pitchClass)
{
    if (!CreatePopup(kCells / kColumns, kCells, kCellWidth, kCellHeight, 0, 0))
        return FALSE;
    // C to F on the first row, F sharp to B on the second.
    m_layout = 1;
    return Track(x, y, pitchClass);
}

void CNotePop::GetCellLabel(int cell, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return;
    std::string name;
    std::string accidental;
    FormatRootName(cell, name, accidental);
    std::snprintf(buffer, size, "%s%s", name.c_str(), accidental.c_str());
}
