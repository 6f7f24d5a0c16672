#pragma once
// What the printing loop tells a view about the job: the page range, the page being printed, the area to draw
// in, whether it is a preview, and whether to go on. A view sets the range in OnPreparePrinting and may stop
// early by clearing m_bContinuePrinting in OnPrepareDC. The print dialog the job runs is held here.

#include <memory>

#include "platform/commdlg/PrintDialog.h"
#include "platform/core/CRect.h"
#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

struct CPrintInfo {
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    // The whole range the document has; 0xFFFF as maximum means "not known": one page is printed.
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }
    void SetMinPage(UINT page) { m_nMinPage = page; }
    void SetMaxPage(UINT page) { m_nMaxPage = page; }
    // The range to print (the whole range unless the user chose one).
    UINT GetFromPage() const { return m_nFromPage ? m_nFromPage : m_nMinPage; }
    UINT GetToPage() const { return m_nToPage ? m_nToPage : m_nMaxPage; }

    UINT m_nMinPage { 1 };
    UINT m_nMaxPage { 0xFFFF };
    UINT m_nFromPage { 0 };
    UINT m_nToPage { 0 };
    UINT m_nCurPage { 1 };
    UINT m_nNumPreviewPages { 1 };
    BOOL m_bPreview { FALSE };
    BOOL m_bDirect { FALSE };
    BOOL m_bContinuePrinting { TRUE };
    CRect m_rectDraw;
    void* m_lpUserData { nullptr };
    CString m_strPageDesc;
    // The print dialog of the job (owned by m_printDialog).
    CPrintDialog* m_pPD { nullptr };

private:
    std::unique_ptr<CPrintDialog> m_printDialog;
};
