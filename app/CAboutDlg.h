#pragma once
// The about box: the product's name and version (in bold) and its copyright, read from the program's version
// strings, over the logo, the program's icon and a white-to-lilac gradient that the texts let through.

#include "platform/dlg/CDialog.h"
#include "platform/gdi/GdiObjects.h"

class CAboutDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 200;
    static constexpr int kLogo = 514;
    static constexpr int kIconPlace = 1251;
    static constexpr int kNameAndVersion = 1246;
    static constexpr int kCopyright = 1247;
    static constexpr UINT kLogoBitmap = 210;
    static constexpr UINT kIcon = 128;
    static constexpr COLORREF kGradientEnd = 0xC88080; // blue C8, green 80, red 80

    CAboutDlg();
    ~CAboutDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    CFont m_boldFont;
    bool m_hasBoldFont { false };
    HBITMAP m_logo { nullptr };
};

// Help > About: runs the about box modally.
void DoAboutBox();
