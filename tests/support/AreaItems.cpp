/*
 * Supplies the two test areas: a box shared by its whole class, and one worked out from the
 * current drawing context.
 */
#include "tests/support/AreaItems.h"

#include "draw/CurrentContext.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CStaff.h"

CRect BoxPageText::s_box;

void SpanningTie::GetRect(CRect* rect)
{
    const CurrentContext& c = Current();
    if (c.bar == nullptr || c.staff == nullptr || c.line == nullptr) {
        rect->SetRectEmpty();
        return;
    }
    // Top and bottom stay the staff's; the sides are replaced below.
    c.staff->GetStaffRect(*rect);
    RECT system;
    c.line->GetLineRect(system);
    rect->left = c.bar->GetLeft();
    rect->right = system.right;
}
