#pragma once
// Property sheets: a modal dialog with a tab for each page, OK and Cancel (and no Apply). A page is a child
// dialog made from its own template when first shown; it is told when it becomes the shown one (OnSetActive)
// and asked before it stops being it (OnKillActive, which may keep it, and which takes its values back by data
// exchange). OK asks the shown page to let go, then tells every page that was made (OnOK); Cancel tells them
// OnCancel and changes nothing they were given.

#include <string>
#include <vector>

#include "platform/dlg/CDialog.h"
#include "platform/dlg/CTabCtrl.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    // The tab shows the template's caption, or the string of captionId when given.
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);

    // The page becomes the shown one: its controls are filled again (but the first time, which OnInitDialog
    // did). FALSE keeps it from being shown.
    virtual BOOL OnSetActive();
    // The page is to stop being the shown one: its values are taken back; FALSE keeps it shown.
    virtual BOOL OnKillActive();
    // The sheet ended with OK or Cancel; nothing by default (the values were taken at OnKillActive).
    void OnOK() override;
    void OnCancel() override;
    // The sheet's keyboard interface serves the page's controls.
    BOOL PreTranslateMessage(MSG* msg) override;

    CPropertySheet* GetParentSheet() const { return m_sheet; }

private:
    friend class CPropertySheet;
    UINT m_captionId { 0 };
    bool m_firstSetActive { true };
    CPropertySheet* m_sheet { nullptr };
};

class CPropertySheet : public CDialog {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(LPCSTR caption = nullptr, CWnd* parent = nullptr, UINT startPage = 0);
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT startPage = 0);

    // The page shown first.
    UINT m_nStartPage { 0 };

    // The sheet does not own its pages.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_active; }
    // Shows the page as a click on its tab does (the shown page may keep its place).
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    CTabCtrl* GetTabControl() { return &m_tab; }
    void SetTitle(LPCSTR title);

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // Ctrl+Tab and Ctrl+Page Down show the next page, with Shift or Page Up the one before.
    BOOL PreTranslateMessage(MSG* msg) override;

    // The id of the sheet's tab control.
    static constexpr int kTabControlId = 0x3020;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    bool Show(int index);
    bool MakePage(CPropertyPage* page);
    DialogTemplate SheetTemplate() const;

    std::vector<CPropertyPage*> m_pages;
    CTabCtrl m_tab;
    int m_active { -1 };
    std::string m_title;
};
