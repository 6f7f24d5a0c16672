/*
 * Gathers repaint rectangles as packed records of a page number and a rectangle, then passes them
 * to the document as one run. AddPageRect finds a page's record through GetRedrawRect and grows it
 * through SetRedrawRect, so the record count stays at the number of pages touched. InflateRects
 * and ScaleRects rewrite the records in place, and Flush is the step that ends a round by emptying
 * the list.
 */
#include "score/CRedrawList.h"

#include <algorithm>
#include <new>

#include "platform/core/LittleEndian.h"
#include "score/CVesDoc.h"
#include "score/PageRecord.h"
#include "score/RedrawRecord.h"

CRedrawList::CRedrawList()
{
    SetRecordSize(RedrawRecord::kSize);
}

void CRedrawList::AddPageRect(const RECT& rect, int page)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        return;
    }
    for (int i = 0; i < GetCount(); ++i) {
        int16_t recordPage = 0;
        RECT known;
        GetRedrawRect(i, &recordPage, &known);
        if (recordPage != page) {
            continue;
        }
        // The union is the bounding box: left 10 to right 20 joined with 30 to 40 gives 10 to 40,
        // the gap included.
        SetRedrawRect(i, RECT { std::min(known.left, rect.left), std::min(known.top, rect.top),
                                std::max(known.right, rect.right), std::max(known.bottom, rect.bottom) });
        return;
    }
    BYTE record[RedrawRecord::kSize];
    StoreI16(record + RedrawRecord::kPage, static_cast<int16_t>(page));
    StoreRect(record + RedrawRecord::kRect, rect);
    Add(record);
}

void CRedrawList::GetRedrawRect(int i, int16_t* page, RECT* rect) const
{
    // Both outputs keep their old values for a bad index, so callers stay within GetCount.
    if (i < 0 || i >= GetCount()) {
        return;
    }
    const BYTE* r = static_cast<const BYTE*>(GetAt(i));
    if (page != nullptr) {
        *page = LoadI16(r + RedrawRecord::kPage);
    }
    if (rect != nullptr) {
        LoadRect(r + RedrawRecord::kRect, *rect);
    }
}

void CRedrawList::SetRedrawRect(int i, const RECT& rect)
{
    StoreRect(static_cast<BYTE*>(GetAt(i)) + RedrawRecord::kRect, rect);
}

void CRedrawList::InflateRects(int amount)
{
    for (int i = 0; i < GetCount(); ++i) {
        RECT rect;
        GetRedrawRect(i, nullptr, &rect);
        SetRedrawRect(i, RECT { rect.left - amount, rect.top - amount, rect.right + amount, rect.bottom + amount });
    }
}

void CRedrawList::ScaleRects(int numerator, int denominator)
{
    if (denominator == 0) {
        return;
    }
    // The product is formed in 64 bits so that large coordinates do not overflow; the division
    // drops the fraction, so 101 scaled by 3/2 becomes 151.
    auto scale = [=](LONG v) { return static_cast<LONG>(static_cast<int64_t>(v) * numerator / denominator); };
    for (int i = 0; i < GetCount(); ++i) {
        RECT rect;
        GetRedrawRect(i, nullptr, &rect);
        SetRedrawRect(i, RECT { scale(rect.left), scale(rect.top), scale(rect.right), scale(rect.bottom) });
    }
}

void CRedrawList::Repaint(CVesDoc* doc) const
{
    // GetAt(0) needs a first record, hence the count test.
    if (doc != nullptr && GetCount() > 0) {
        doc->RedrawRects(GetAt(0), GetCount());
    }
}

void CRedrawList::Flush(CVesDoc* doc)
{
    Repaint(doc);
    RemoveAll();
}

std::unique_ptr<CStdArray> CRedrawList::NewEmpty() const
{
    return std::unique_ptr<CStdArray>(new (std::nothrow) CRedrawList);
}
