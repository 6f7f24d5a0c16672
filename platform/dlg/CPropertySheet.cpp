/*
 * Builds and runs a modal dialog of tabbed pages without a template resource for the sheet itself.
 * DoModal computes a template from the pages' sizes, OnInitDialog adds the tabs, and Show creates
 * a page's window when it is first needed and swaps it with the page shown before. Show does not
 * ask the old page for leave: its callers, SetActivePage and the tab notifications, call
 * OnKillActive first. m_active is the index of the shown page, or -1 while there is none, and must
 * stay in step with the tab control's selection.
 */
#include "platform/dlg/CPropertySheet.h"

#include <algorithm>

#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CButton.h"
#include "platform/res/StringTable.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace {

// Room around the tab control and the buttons, in dialog units.
constexpr short kMargin = 7;
// Height added to the tallest page so that the row of tabs fits above it.
constexpr short kTabStrip = 14;
constexpr short kButtonWidth = 50;
constexpr short kButtonHeight = 14;

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Pages

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), m_captionId(captionId) {}

BOOL CPropertyPage::OnSetActive()
{
    // The flag is used up by the first activation after DoModal sets it; later activations copy
    // the members into the controls again, which discards control contents not yet taken back.
    if (m_firstSetActive)
        m_firstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    // Fails when the data exchange refuses a value, and the sheet then keeps this page in front.
    return UpdateData(TRUE);
}

// Empty so that the base class handling does not run for a page; the sheet's own OnOK ends the
// dialog.
void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::PreTranslateMessage(MSG*)
{
    return FALSE;
}

// ---------------------------------------------------------------------------------------------------------
// The sheet

IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT startPage)
    : m_nStartPage(startPage), m_title(caption ? caption : "")
{
    m_pParentWnd = parent;
}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT startPage) : m_nStartPage(startPage)
{
    m_pParentWnd = parent;
    LoadStringResource(captionId, m_title);
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    // Null and pages already present are ignored, so a page has one index and one tab.
    if (!page || GetPageIndex(page) >= 0)
        return;
    page->m_sheet = this;
    m_pages.push_back(page);
    // Before the tab control exists only the list grows, and OnInitDialog makes the tabs later. In
    // an open sheet the tab is added at once, at the index the page just got in m_pages.
    if (m_tab.m_hWnd) {
        std::optional<DialogTemplate> t = FindDialogTemplate(page->m_lpszTemplateName);
        std::string caption = t ? t->caption : std::string();
        // A caption id takes the place of the template's caption.
        if (page->m_captionId)
            LoadStringResource(page->m_captionId, caption);
        m_tab.InsertItem(static_cast<int>(m_pages.size()) - 1, caption.c_str());
    }
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(m_active);
}

void CPropertySheet::SetTitle(LPCSTR title)
{
    m_title = title ? title : "";
    if (m_hWnd)
        SetWindowText(m_title.c_str());
}

DialogTemplate CPropertySheet::SheetTemplate() const
{
    DialogTemplate t;
    t.caption = m_title;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    t.exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    // Smallest page area, used when the pages are smaller or their templates are not found. It
    // gives a tab control of 108 by 82, buttons at 96 and a sheet of 122 by 117 units.
    short pageWidth = 100, pageHeight = 60;
    for (const CPropertyPage* page : m_pages) {
        if (std::optional<DialogTemplate> p = FindDialogTemplate(page->m_lpszTemplateName)) {
            pageWidth = std::max(pageWidth, p->cx);
            pageHeight = std::max(pageHeight, p->cy);
            // The sheet takes its font from the first page, since dialog units scale with the font
            // and the page sizes are measured in them.
            if (page == m_pages.front()) {
                t.pointSize = p->pointSize;
                t.faceName = p->faceName;
            }
        }
    }
    const short tabWidth = static_cast<short>(pageWidth + 8);
    const short tabHeight = static_cast<short>(pageHeight + kTabStrip + 8);
    const short buttonsTop = static_cast<short>(kMargin + tabHeight + kMargin);
    t.cx = static_cast<short>(tabWidth + 2 * kMargin);
    t.cy = static_cast<short>(buttonsTop + kButtonHeight + kMargin);
    DialogItemTemplate tab;
    tab.className = kTabControlClassName;
    tab.id = kTabControlId;
    tab.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS;
    tab.x = kMargin;
    tab.y = kMargin;
    tab.cx = tabWidth;
    tab.cy = tabHeight;
    auto button = [&](int id, const char* text, DWORD style, int x) {
        DialogItemTemplate b;
        b.className = kButtonClassName;
        b.id = id;
        b.text = text;
        b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | style;
        b.x = static_cast<short>(x);
        b.y = buttonsTop;
        b.cx = kButtonWidth;
        b.cy = kButtonHeight;
        return b;
    };
    // Placed from the right edge with a gap of 4 between the buttons: in a sheet 122 wide, OK
    // starts at 11 and ends at 61, and Cancel starts at 65.
    const DialogItemTemplate ok =
        button(IDOK, "OK", WS_GROUP | BS_DEFPUSHBUTTON, t.cx - kMargin - 2 * kButtonWidth - 4);
    const DialogItemTemplate cancel = button(IDCANCEL, "Cancel", BS_PUSHBUTTON, t.cx - kMargin - kButtonWidth);
    t.items = { tab, ok, cancel };
    return t;
}

INT_PTR CPropertySheet::DoModal()
{
    if (m_pages.empty())
        return -1;
    // Resets what an earlier run left behind, so the same sheet object starts again with no shown
    // page and with pages counted as not yet activated.
    for (CPropertyPage* page : m_pages)
        page->m_firstSetActive = true;
    m_active = -1;
    // The template is computed here, so pages added later do not enlarge the sheet.
    InitModalIndirect(SheetTemplate());
    return CDialog::DoModal();
}

BOOL CPropertySheet::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* tab = GetDlgItem(kTabControlId))
        m_tab.Attach(tab->m_hWnd);
    for (size_t i = 0; i < m_pages.size(); ++i) {
        std::optional<DialogTemplate> t = FindDialogTemplate(m_pages[i]->m_lpszTemplateName);
        std::string caption = t ? t->caption : std::string();
        if (m_pages[i]->m_captionId)
            LoadStringResource(m_pages[i]->m_captionId, caption);
        m_tab.InsertItem(static_cast<int>(i), caption.c_str());
    }
    // Limits the start page to the existing ones: 5 with three pages becomes 2. The lower limit of
    // 0 below covers a value that turns negative in the cast.
    const int start = std::min<int>(static_cast<int>(m_nStartPage), GetPageCount() - 1);
    Show(std::max(0, start));
    return TRUE;
}

bool CPropertySheet::MakePage(CPropertyPage* page)
{
    // A page that already has a window is reused, which keeps its control contents while other
    // pages are shown.
    if (page->m_hWnd)
        return true;
    std::optional<DialogTemplate> t = FindDialogTemplate(page->m_lpszTemplateName);
    if (!t)
        return false;
    // A page lives inside the sheet as a child dialog whose controls the sheet's keyboard interface reaches.
    t->style =
        (t->style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE | WS_DISABLED)) |
        WS_CHILD | DS_CONTROL;
    t->exStyle = (t->exStyle & ~WS_EX_DLGMODALFRAME) | WS_EX_CONTROLPARENT;
    t->x = 0;
    t->y = 0;
    if (!page->CreateIndirect(*t, this))
        return false;
    // The page is a child of the sheet, not of the tab control, so the tab control's screen
    // rectangle is first converted to sheet coordinates and then reduced by AdjustRect to the area
    // below the tabs.
    RECT area;
    m_tab.GetWindowRect(&area);
    ScreenToClient(&area);
    m_tab.AdjustRect(FALSE, &area);
    page->MoveWindow(&area);
    return true;
}

bool CPropertySheet::Show(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page || !MakePage(page))
        return false;
    // Asked after MakePage, because filling the controls needs the page's window, and before the
    // old page is hidden, so a refusal leaves that one in view.
    if (!page->OnSetActive()) {
        // The tab control may already have moved to the new tab, so its selection is put back.
        if (m_active >= 0)
            m_tab.SetCurSel(m_active);
        return false;
    }
    CPropertyPage* old = GetActivePage();
    if (old && old != page && old->m_hWnd)
        old->ShowWindow(SW_HIDE);
    m_active = index;
    // The shown page follows the tab control in the tab order; clicks on it pass the tab control's page area.
    page->SetWindowPos(&m_tab, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Needed when the change came from SetActivePage or OnInitDialog rather than from the tab
    // control.
    m_tab.SetCurSel(index);
    return true;
}

BOOL CPropertySheet::SetActivePage(int index)
{
    if (!GetPage(index))
        return FALSE;
    // Without a window the choice is only remembered, for OnInitDialog to use.
    if (!m_hWnd) {
        m_nStartPage = static_cast<UINT>(index);
        return TRUE;
    }
    // Choosing the shown page again succeeds without running its data exchange.
    if (index == m_active)
        return TRUE;
    if (CPropertyPage* old = GetActivePage(); old && !old->OnKillActive())
        return FALSE;
    return Show(index) ? TRUE : FALSE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page)
{
    // A page not in the sheet gives index -1, which the other overload answers with FALSE.
    return SetActivePage(GetPageIndex(page));
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && static_cast<int>(header->idFrom) == kTabControlId) {
        if (header->code == TCN_SELCHANGING) {
            // The shown page keeps its place while a value of it is refused.
            CPropertyPage* old = GetActivePage();
            *result = (old && !old->OnKillActive()) ? TRUE : FALSE;
            return TRUE;
        }
        if (header->code == TCN_SELCHANGE) {
            // The old page already agreed at TCN_SELCHANGING, so it is not asked a second time.
            Show(m_tab.GetCurSel());
            *result = 0;
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

void CPropertySheet::OnOK()
{
    // Only the shown page is asked, since the others handed over their values when they were left.
    // A refusal keeps the sheet open.
    if (CPropertyPage* page = GetActivePage(); page && !page->OnKillActive())
        return;
    for (CPropertyPage* page : m_pages)
        if (page->m_hWnd)
            page->OnOK();
    EndDialog(IDOK);
}

void CPropertySheet::OnCancel()
{
    // No OnKillActive here, so the shown page's control contents are not taken back. Pages never
    // shown have no window and are skipped.
    for (CPropertyPage* page : m_pages)
        if (page->m_hWnd)
            page->OnCancel();
    EndDialog(IDCANCEL);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->message == WM_KEYDOWN && (GetKeyState(VK_CONTROL) & 0x8000) && m_hWnd &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)) && GetPageCount() > 1) {
        int step = 0;
        if (msg->wParam == VK_TAB)
            step = (GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1;
        else if (msg->wParam == VK_NEXT)
            step = 1;
        else if (msg->wParam == VK_PRIOR)
            step = -1;
        if (step) {
            // Adding the count keeps the sum from going negative at the first page: with three
            // pages, 0 - 1 + 3 gives 2, the last one; from 2, a step of 1 gives 0.
            const int next = (m_active + step + GetPageCount()) % GetPageCount();
            // Goes through the tab control instead of Show, which would switch without asking the
            // shown page. The key counts as handled even if that page refuses.
            m_tab.SendMessage(TCM_SETCURFOCUS, static_cast<WPARAM>(next));
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}
