#pragma once
// Makes a device context the current drawing context for a scope (PushDrawDC) and pops it when the scope ends,
// however it ends, so the drawing-context stack and the artist's selected objects always come back.

#include "draw/DrawContext.h"

class CDrawDCScope {
public:
    explicit CDrawDCScope(CDC* dc) { PushDrawDC(dc); }
    ~CDrawDCScope() { PopDrawDC(); }
    CDrawDCScope(const CDrawDCScope&) = delete;
    CDrawDCScope& operator=(const CDrawDCScope&) = delete;
};
