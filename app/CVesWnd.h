#pragma once
// The frame window of one score document inside the main frame: it holds the score view and, as its own
// members, the corner box and the two rulers along the view's top and left edges. Its title is "Score : " and
// the document's title, with "*" while the document is modified.

#include <cstdint>

#include "app/CCorner.h"
#include "app/CRuler.h"
#include "platform/app/CMDIFrameWnd.h"

class CVesDoc;

class CVesWnd : public CMDIChildWnd {
    DECLARE_DYNCREATE(CVesWnd)
public:
    CVesWnd() = default;

    CVesDoc* GetDocument() const { return m_doc; }
    void SetDocument(CVesDoc* doc) { m_doc = doc; }
    CCorner& GetCorner() { return m_corner; }
    CRuler& GetHorizontalRuler() { return m_horizontalRuler; }
    CRuler& GetVerticalRuler() { return m_verticalRuler; }
    // Set when the frame was activated by a mouse press inside its score view; the page pane clears it.
    bool WasActivatedByClick() const { return m_activationClick != 0; }
    void ClearActivationClick() { m_activationClick = 0; }

    void OnUpdateFrameTitle(BOOL addToTitle) override;
    void RecalcLayout(BOOL notify = TRUE) override;
    void GetPlacement(BOOL& maximized, RECT& rect) const;
    // Places the frame at a saved rectangle, kept inside the main frame's client area with a positive size.
    void RestorePlacement(BOOL maximized, const RECT& saved);
    // The rectangle RestorePlacement gives a saved one inside a client area of that size (frame borders given).
    static RECT FitPlacement(const RECT& saved, SIZE client, SIZE border);

protected:
    void OnClose() override;
    void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated) override;

private:
    uint8_t m_activationClick { 0 };
    CVesDoc* m_doc { nullptr };
    CCorner m_corner;
    CRuler m_horizontalRuler;
    CRuler m_verticalRuler;
};
