/*
 * Creates the job's print dialog and keeps m_pPD pointing at it.
 */
#include "platform/app/CPrintInfo.h"

CPrintInfo::CPrintInfo()
    : m_printDialog(std::make_unique<CPrintDialog>(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION))
{
    m_pPD = m_printDialog.get();
}

CPrintInfo::~CPrintInfo() = default;
