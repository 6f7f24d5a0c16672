/*
 * Sets up its fonts, texts and logo once, then paints in layers: the background is erased to white
 * and a gradient, the icon is drawn over it, and the static texts are made transparent so that the
 * background stays visible. With fewer than 256 colours the background and the texts fall back to
 * the base dialog's handling.
 */
#include "app/CAboutDlg.h"

#include <cstring>
#include <string>

#include "app/CPrefPage.h"
#include "app/CVersionInfo.h"
#include "draw/DrawHelpers.h"
#include "foundation/InputState.h"
#include "platform/app/CPaintDC.h"
#include "platform/dlg/CStatic.h"
#include "platform/dlg/ResourceFiles.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

CAboutDlg::CAboutDlg() : CDialog(kTemplate)
{
    RegisterPreferenceTemplates();
    LOGFONT lf {};
    HDC display = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    const int dpi = display ? GetDeviceCaps(display, LOGPIXELSY) : 96;
    if (display)
        DeleteDC(display);
    // A negative height asks for the character height without internal leading: 8 points at 96 dpi
    // give -(8 * 96 / 72) = -10 in integer arithmetic.
    lf.lfHeight = -(8 * dpi / 72);
    lf.lfWeight = FW_BOLD;
    // The structure was zeroed, so copying at most LF_FACESIZE - 1 characters leaves a terminating
    // null.
    std::strncpy(lf.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
    m_hasBoldFont = m_boldFont.CreateFontIndirect(&lf) != FALSE;
}

CAboutDlg::~CAboutDlg()
{
    // The static control merely shows the bitmap; the dialog owns it and deletes it here.
    if (m_logo)
        ::DeleteObject(m_logo);
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CVersionInfo version;
    const std::string title = version.GetString("ProductName") + " " + version.GetString("ProductVersion");
    SetDlgItemText(kNameAndVersion, title.c_str());
    if (m_hasBoldFont)
        SendDlgItemMessage(kNameAndVersion, WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_boldFont)), TRUE);
    SetDlgItemText(kCopyright, version.GetString("LegalCopyright").c_str());
    m_logo = LoadBitmapResource(kLogoBitmap);
    if (m_logo)
        SendDlgItemMessage(kLogo, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_logo));
    return TRUE;
}

BOOL CAboutDlg::OnEraseBkgnd(CDC* dc)
{
    if (!Has256Colors())
        return CDialog::OnEraseBkgnd(dc);
    RECT client;
    GetClientRect(&client);
    int logoBottom = client.top;
    if (CWnd* logo = GetDlgItem(kLogo)) {
        RECT r;
        logo->GetWindowRect(&r);
        ScreenToClient(&r);
        logoBottom = r.bottom;
    }
    // White down to the logo's lower edge, or no band when there is no logo control; the gradient
    // below starts from white too, so no seam shows.
    RECT top = client;
    top.bottom = logoBottom;
    dc->FillSolidRect(&top, RGB(255, 255, 255));
    RECT rest = client;
    rest.top = logoBottom;
    FillGradientRect(dc, rest, RGB(255, 255, 255), kGradientEnd, 0);
    return TRUE;
}

void CAboutDlg::OnPaint()
{
    CPaintDC dc(this);
    if (CWnd* place = GetDlgItem(kIconPlace)) {
        RECT r;
        place->GetWindowRect(&r);
        ScreenToClient(&r);
        DrawIcon(dc.m_hDC, r.left, r.top, LoadIcon(nullptr, MAKEINTRESOURCE(kIcon)));
    }
}

BOOL CAboutDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The texts let the gradient show through them.
    if (message == WM_CTLCOLORSTATIC && Has256Colors()) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        // A null brush keeps the control from painting over the background that OnEraseBkgnd drew.
        if (result)
            *result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void DoAboutBox()
{
    CAboutDlg dialog;
    dialog.DoModal();
}
