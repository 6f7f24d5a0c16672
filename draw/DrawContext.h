#pragma once
// The drawing device context stack: the context every drawing surface operation draws into is the one pushed
// last. Pushing saves the current artist's selected pen, font and colour state, so that objects selected for
// one context never leak into another; popping gives them back.

#include "platform/core/CRect.h"

class CDC;
class CArtist;

// The current drawing context, null when none has been pushed.
CDC* GetDrawDC();
void GetDrawDC(CDC** out);

// Saves the drawing state and makes dc current, with a transparent text background and baseline-left text.
void PushDrawDC(CDC* dc);
// Undoes the last PushDrawDC or SaveDrawState: the objects the artist selected meanwhile are deselected and
// deleted, its saved state comes back, and the previous context is current again. Nothing when none is saved.
void PopDrawDC();
// Saves the drawing state with the current context staying current (around modal dialogs); undone by PopDrawDC.
void SaveDrawState();
// Number of saved states.
int GetDrawDCDepth();

// An artist that ends forgets its saved states so that a later pop never reaches it.
void ForgetArtistStates(const CArtist* artist);

// A screen point in the client coordinates of the window whose context is the current drawing context (unchanged
// when none is current or it belongs to no window).
void ScreenToView(POINT* point);

// The pointer position, in the client coordinates of the window whose context is the current drawing context;
// in screen coordinates when none is current or it belongs to no window.
void GetCursorPosInView(POINT* point);
