#pragma once
// The box where a score view's two rulers meet; a click switches the ruler unit of every score window between
// inches and centimetres.

#include "edit/CPane.h"

class CVesDoc;

class CCorner : public CPane {
public:
    CCorner() = default;

    void SetDocument(CVesDoc* doc) { m_doc = doc; }
    void DrawPane(const RECT& update) override;
    void OnClick(int x, int y, UINT flags) override;

private:
    CVesDoc* m_doc { nullptr };
};
