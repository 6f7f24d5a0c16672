#pragma once
// The shared current context: the document, score, page, system, staff, measure, track and track measure that
// drawing, layout and editing code works on. It is set from a track measure, a measure or a page before item
// operations run; items read their surroundings from it.

#include <cstdint>

#include "platform/core/CRect.h"

class CVesDoc;
class CScore;
class CPage;
class CLine;
class CStaff;
class CBar;
class CTrack;
class CTrkBar;
class CArtist;

// The hit-part code of a whole item (also "all parts" in the part operations).
constexpr int16_t kWholeItemPart = -32767;

struct CurrentContext {
    CVesDoc* doc { nullptr };
    CScore* score { nullptr };
    CPage* page { nullptr };
    CLine* line { nullptr };
    CStaff* staff { nullptr };
    CBar* bar { nullptr };
    CTrack* track { nullptr };
    CTrkBar* trkBar { nullptr };
    CArtist* artist { nullptr };
    // Length in ticks of the current measure, set with it; 0 while no measure is current.
    int16_t barLength { 0 };
    // The shared handle-hit word: which handle of an item the last handle test hit (0: none).
    int16_t handleHit { 0 };
    // The track measure in which the last item search found its item; callers read it right after the call.
    CTrkBar* foundTrkBar { nullptr };
    // The current page's rectangle and index, published by the page for drawing.
    RECT pageRect {};
    int16_t pageIndex { 0 };
};

CurrentContext& Current();

// Forgets everything a document put in the context; the drawing surface is the program's, so it stays.
void ClearDocumentContext();
