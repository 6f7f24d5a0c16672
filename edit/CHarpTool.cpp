/*
 * Builds a pedal diagram as the prototype item at the cursor, with the press's height.
 */
#include "edit/CHarpTool.h"

#include <algorithm>

#include "items/CHarpPed.h"
#include "items/HarpPedalRecord.h"
#include "score/CScoreCursor.h"
#include "score/ItemTypes.h"

CHarpTool::~CHarpTool() = default;

void CHarpTool::PrepareItem()
{
    auto* diagram = static_cast<CHarpPed*>(BuildPrototype(kHarpPedalItem, HarpPedalRecord::kStoredSize));
    // Both values are limited before the unsigned casts: a time of -1 becomes 0, not 65535.
    diagram->InitAt(static_cast<uint16_t>(std::clamp<int>(m_cursor->voice, 0, 7)),
                    static_cast<uint16_t>(std::max<int>(m_cursor->time, 0)), m_cursor->position);
    diagram->SetYOffset(m_yOffset);
    m_item = diagram;
}
