#pragma once
// A ruler along the top or the left edge of a score view: the page in inches or centimetres at the view's zoom,
// scrolled with the view, one scale per page tile, and a mark at the mouse position drawn in inverting mode.

#include <cstdint>

#include "edit/CPane.h"

class CVesDoc;

// The ruler unit of every score window: 0 inches (the start value), 1 centimetres.
extern uint8_t RulerUnitsMetric;

class CRuler : public CPane {
public:
    static constexpr int kThickness = 16;

    CRuler() = default;

    void SetDocument(CVesDoc* doc) { m_doc = doc; }
    void SetHorizontal(bool horizontal) { m_horizontal = horizontal ? 1 : 0; }
    bool IsHorizontal() const { return m_horizontal != 0; }
    int GetMark() const { return m_mark; }
    // Moves the mark line (-1: none); nothing when it is already there.
    void SetMark(int position);
    void DrawPane(const RECT& update) override;

    // Tick positions of one page's scale, in pixels from the page's origin, at a zoom: tick i of the inch scale
    // is a sixteenth of an inch, of the centimetre scale a millimetre.
    static int InchTick(int i, int zoom);
    static int CentimetreTick(int i, int zoom);

private:
    void DrawInchScale(const RECT& update, int pitch, int scroll);
    void DrawCentimetreScale(const RECT& update, int pitch, int scroll);
    // Whether pages follow one another along this ruler.
    bool TilesRepeat() const;
    // One tick from the ruler's outer edge to depth `to`, at offset v along the ruler.
    void DrawTick(int v, int to);

    CVesDoc* m_doc { nullptr };
    int32_t m_mark { -1 };
    uint8_t m_horizontal { 0 };
};
