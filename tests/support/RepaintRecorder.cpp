/*
 * Swaps itself in as the document's repaint target and puts the earlier one back, so recorders
 * must nest.
 */
#include "tests/support/RepaintRecorder.h"

#include "score/CVesDoc.h"

RepaintRecorder::RepaintRecorder(CVesDoc& doc) : m_doc(doc), m_previous(doc.GetRepaintTarget())
{
    m_doc.SetRepaintTarget(this);
}

RepaintRecorder::~RepaintRecorder()
{
    m_doc.SetRepaintTarget(m_previous);
}

void RepaintRecorder::RepaintPageRect(const RECT& rect, int page)
{
    m_areas.push_back(Area { page, CRect(rect) });
}
