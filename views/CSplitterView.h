#pragma once
// The base of every pane of the piano-roll window's splitter: it ties the pane to the document it shows (set by
// the frame, not owned) and gives the panes one call after the splitter and all its panes exist, where a pane finds
// its frame and its sibling panes. A plain one is a blank pane.

#include "platform/app/CView.h"

class CDocument;
class CVesDoc;

class CSplitterView : public CView {
    DECLARE_DYNCREATE(CSplitterView)
public:
    CSplitterView() = default;

    // Stores the document the pane shows (null: none); answers the pane.
    virtual CSplitterView* SetOwner(CDocument* owner);
    // Called once for every pane after the splitter and all its panes have been made; nothing in the base.
    virtual void OnSplitterChanged() {}
    void OnDraw(CDC*) override {}

    CDocument* GetOwner() const { return m_pOwner; }
    // The owner as a score document; null without one or for another kind of document.
    CVesDoc* GetOwnerDoc() const;

private:
    CDocument* m_pOwner { nullptr };
};
