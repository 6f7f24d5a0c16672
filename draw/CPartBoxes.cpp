/*
 * Collects a bounding box of the ink drawn for each part of an item, by making an information
 * context current and reading the bounds GDI accumulates on it. InkPart objects bracket the
 * drawing of a part through Enter and Leave, which credit the ink so far to the innermost open
 * part. Passes nest: each one remembers its predecessor and restores it when destroyed, so they
 * must end in reverse order.
 */
#include "draw/CPartBoxes.h"

#include "draw/DrawContext.h"
#include "platform/font/FontService.h"

namespace {

CPartBoxes* g_measuringPass = nullptr;

} // namespace

CPartBoxes::CPartBoxes() : m_previous(g_measuringPass)
{
    g_measuringPass = this;
    // Without a window system there are no fonts to draw with (nor a context to draw into): only a drawing
    // surface that reports its own ink measures then.
    CDC* current = GetDrawDC();
    if (!CanMeasureFonts() || !m_info.CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
        return;
    }
    if (current != nullptr) {
        // The same logical coordinates as the context the item draws into.
        m_info.SetWindowOrg(current->GetWindowOrg().x, current->GetWindowOrg().y);
        m_info.SetViewportOrg(current->GetViewportOrg().x, current->GetViewportOrg().y);
    }
    // Clears the bounds and starts accumulation, which is off by default.
    m_info.SetBoundsRect(nullptr, DCB_RESET | DCB_ENABLE);
    PushDrawDC(&m_info);
    m_pushed = true;
}

CPartBoxes::~CPartBoxes()
{
    if (m_pushed) {
        PopDrawDC();
    }
    m_info.DeleteDC();
    g_measuringPass = m_previous;
}

CPartBoxes* CPartBoxes::Current()
{
    return g_measuringPass;
}

CRect* CPartBoxes::Find(Kind kind, int index)
{
    for (Box& box : m_boxes) {
        if (box.kind == kind && box.index == index) {
            return &box.rect;
        }
    }
    return nullptr;
}

CRect CPartBoxes::Get(Kind kind, int index) const
{
    for (const Box& box : m_boxes) {
        if (box.kind == kind && box.index == index) {
            return box.rect;
        }
    }
    return CRect();
}

void CPartBoxes::AddInk(const RECT& rect)
{
    // Ink outside any open part and empty rectangles are dropped.
    if (m_open.empty() || rect.right <= rect.left || rect.bottom <= rect.top) {
        return;
    }
    const Open& part = m_open.back();
    CRect* box = Find(part.kind, part.index);
    if (box == nullptr) {
        m_boxes.push_back(Box { part.kind, part.index, CRect(rect) });
    } else {
        box->UnionRect(box, &rect);
    }
}

void CPartBoxes::TakeContextInk()
{
    if (!m_pushed) {
        return;
    }
    RECT ink {};
    // DCB_RESET empties the bounds after reading, so ink is counted once; the DCB_ACCUMULATE bit
    // is set in the result only when there was some.
    if (m_info.GetBoundsRect(&ink, DCB_RESET) & DCB_ACCUMULATE) {
        AddInk(ink);
    }
}

void CPartBoxes::Enter(Kind kind, int index)
{
    // Ink drawn so far belongs to the enclosing part, so it is taken before the new one opens.
    TakeContextInk();
    m_open.push_back(Open { kind, index });
}

void CPartBoxes::Leave()
{
    // Taken before the pop, while the closing part is still on top.
    TakeContextInk();
    if (!m_open.empty()) {
        m_open.pop_back();
    }
}

// Keeps the pass found here, so Leave reaches the same one; that pass must outlive this object.
InkPart::InkPart(CPartBoxes::Kind kind, int index) : m_boxes(CPartBoxes::Current())
{
    if (m_boxes != nullptr) {
        m_boxes->Enter(kind, index);
    }
}

InkPart::~InkPart()
{
    if (m_boxes != nullptr) {
        m_boxes->Leave();
    }
}
