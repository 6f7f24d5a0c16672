// The view operations that undo needs: the cursor's measure brought into view, the scroll range and the whole view
// repainted. A document reaches its view only through the repaint target.

#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"

BOOL CVesDoc::ScrollToBar(int bar, BOOL invalidate)
{
    // Without a scrolling view nothing moves, the page shown stays, and nothing was repainted: the caller repaints
    // what changed.
    (void)bar;
    (void)invalidate;
    return FALSE;
}

void CVesDoc::UpdateScrollSizes()
{
    // The scroll range belongs to the view's scroll bars; a document has no range of its own to keep.
}

void CVesDoc::InvalidateView()
{
    RedrawPanes();
}
