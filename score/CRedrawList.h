#pragma once
// The areas to repaint, one rectangle per page: what a task changed or the selection touched. Rectangles for a page
// are united into its one record; the list is handed to the document, which repaints each in the pane showing its
// page.

#include <cstdint>
#include <memory>

#include "foundation/CStdArray.h"
#include "platform/core/CRect.h"

class CVesDoc;

class CRedrawList : public CStdArray {
public:
    CRedrawList();

    // Unites a rectangle with the page's record (a new record when the page has none); an empty rectangle is
    // ignored.
    void AddPageRect(const RECT& rect, int page);
    // Record i: its page and rectangle; nothing for an index outside the list.
    void GetRedrawRect(int i, int16_t* page, RECT* rect) const;
    int GetRedrawCount() const { return GetCount(); }
    // Widens every record by an amount on each side.
    void InflateRects(int amount);
    // Scales every coordinate by numerator / denominator (the view's zoom changed since they were recorded).
    void ScaleRects(int numerator, int denominator);
    // Hands the records to the document for repainting (CVesDoc::RedrawRects); the list stays as it is.
    void Repaint(CVesDoc* doc) const;
    // Repaint, then empties the list; without a document it is only emptied.
    void Flush(CVesDoc* doc);

    size_t GetObjectSize() const override { return sizeof(CRedrawList); }

protected:
    std::unique_ptr<CStdArray> NewEmpty() const override;

private:
    void SetRedrawRect(int i, const RECT& rect);
};
