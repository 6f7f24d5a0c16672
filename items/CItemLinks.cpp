/*
 * Keeps links in the order added, and counts them by scanning the list.
 */
#include "items/CItemLinks.h"

#include <algorithm>

bool CItemLinks::Add(int16_t kind, CBarItem* item, int16_t value, CTrkBar* trkBar)
{
    // Only the item pointer is compared, so another kind or value does not allow a second link.
    if (item == nullptr || IsFull() ||
        std::any_of(m_links.begin(), m_links.end(), [item](const Link& link) { return link.item == item; })) {
        return false;
    }
    m_links.push_back(Link { kind, item, value, trkBar });
    return true;
}

int CItemLinks::Count(int16_t kind) const
{
    return static_cast<int>(
        std::count_if(m_links.begin(), m_links.end(), [kind](const Link& link) { return link.kind == kind; }));
}
