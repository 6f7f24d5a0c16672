/*
 * Keeps the current drawing context in one pointer and, beside it, a stack of what was current
 * before. A push records the outgoing context together with the selection taken from the current
 * artist, and a pop undoes the latest record, so pushes and pops must pair up. The point
 * conversions find their window through the same pointer.
 */
#include "draw/DrawContext.h"

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Input.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"

#include <vector>

namespace {

struct SavedState {
    CDC* dc { nullptr };
    CArtist* artist { nullptr };
    ArtistSelection selection;
};

CDC* g_currentDC = nullptr;

std::vector<SavedState>& Saved()
{
    static std::vector<SavedState> saved;
    return saved;
}

void Save(CDC* next)
{
    CArtist* artist = Current().artist;
    SavedState state;
    state.dc = g_currentDC;
    state.artist = artist;
    if (artist)
        state.selection = artist->TakeSelection();
    Saved().push_back(state);
    g_currentDC = next;
}

} // namespace

CDC* GetDrawDC()
{
    return g_currentDC;
}

void GetDrawDC(CDC** out)
{
    if (out)
        *out = g_currentDC;
}

void PushDrawDC(CDC* dc)
{
    Save(dc);
    // A null dc still adds a saved state, so it needs its own pop.
    if (dc) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextAlign(TA_BASELINE | TA_LEFT);
    }
}

void SaveDrawState()
{
    Save(g_currentDC);
}

void PopDrawDC()
{
    if (Saved().empty())
        return;
    // Copied out because pop_back destroys the stack's own element.
    const SavedState state = Saved().back();
    Saved().pop_back();
    // The artist gives up what it selected into the popped context while that context is still current.
    if (state.artist)
        state.artist->RestoreSelection(state.selection);
    g_currentDC = state.dc;
    // Text colour belongs to the device context, so the one that is current again gets the
    // artist's present colour.
    if (state.artist && g_currentDC)
        g_currentDC->SetTextColor(state.artist->GetColorValue(state.artist->GetColorIndex()));
}

int GetDrawDCDepth()
{
    return static_cast<int>(Saved().size());
}

void ForgetArtistStates(const CArtist* artist)
{
    for (SavedState& state : Saved()) {
        if (state.artist != artist)
            continue;
        // The saved objects are selected in the context that was current when they were saved.
        if (state.dc) {
            // GDI does not delete a pen or font that is still selected into a context, so the
            // displaced objects go back in before the DeleteObject calls.
            if (state.selection.displacedPen)
                state.dc->SelectObject(state.selection.displacedPen);
            if (state.selection.displacedFont)
                state.dc->SelectObject(state.selection.displacedFont);
        }
        DeleteObject(state.selection.pen);
        DeleteObject(state.selection.font);
        // The entry itself stays, so the depth still matches the pops to come; popping it then
        // only switches the context back.
        state.artist = nullptr;
    }
}

void ScreenToView(POINT* point)
{
    if (point == nullptr)
        return;
    if (CDC* dc = GetDrawDC())
        if (HWND hwnd = WindowFromDC(dc->GetSafeHdc()))
            ScreenToClient(hwnd, point);
}

void GetCursorPosInView(POINT* point)
{
    if (point == nullptr)
        return;
    GetCursorPos(point);
    ScreenToView(point);
}
