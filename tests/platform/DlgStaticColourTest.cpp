// Text statics ask their parent for their colours (WM_CTLCOLORSTATIC): the hollow brush leaves the control's image
// see-through so the parent's surface shows behind the text, another brush fills it, and no answer leaves the
// control as it always was.
#include "tests/platform/WinTestSupport.h"

#include <string>

#include "platform/dlg/CDialog.h"
#include "platform/dlg/ControlWindow.h"
#include "platform/dlg/DialogTemplate.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"

namespace {

// Shows three labels in a dialog that answers WM_CTLCOLORSTATIC differently for each, then reads a
// pixel of every label's own image. Label 11 gets the hollow brush, 12 a solid one, and 13 is
// passed on to the base class. The template has to be registered before the dialog can be created
// from its number.
constexpr char kStaticColourTemplate[] = R"(
dialog 60950 "Colours" 0 0 160 60
    font 8 "MS Sans Serif"
    label   11  4  4 60 10 "Hollow"
    label   12  4 18 60 10 "Filled"
    label   13  4 32 60 10 "Plain"
end
)";

class ColourDlg : public CDialog {
public:
    int asked { 0 };
    CBrush fill { RGB(200, 30, 40) };

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message == WM_CTLCOLORSTATIC) {
            ++asked;
            // The message carries the label's handle in lParam and its device context in wParam,
            // so one handler can tell the labels apart.
            const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
            if (id == 11 || id == 12) {
                // Without this the text would be drawn on a background colour of its own, over the
                // brush.
                SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
                *result = id == 11 ? reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH))
                                   : reinterpret_cast<LRESULT>(static_cast<HBRUSH>(fill));
                // TRUE marks the message as handled, so the brush in result is used and the base
                // class is not asked.
                return TRUE;
            }
        }
        return CDialog::OnWndMsg(message, wParam, lParam, result);
    }
};

class DlgStaticColour : public wintest::WinTest {};

} // namespace

TEST_F(DlgStaticColour, TheParentsAnswerColoursTheTextsBackground)
{
    std::string error;
    ASSERT_TRUE(RegisterDialogResources(kStaticColourTemplate, &error)) << error;
    ColourDlg dlg;
    ASSERT_TRUE(dlg.Create(60950));
    dlg.ShowWindow(SW_SHOW);
    // Each label is painted at once, so its image exists before pixels are read.
    for (int id : { 11, 12, 13 })
        ::UpdateWindow(::GetDlgItem(dlg.m_hWnd, id));
    wintest::PumpPending();
    // At least one question per label; a label painted more than once may ask again.
    EXPECT_GE(dlg.asked, 3);
    EXPECT_EQ(GetWindowImagePixel(::GetDlgItem(dlg.m_hWnd, 11), 2, 2), ControlWindow::kSeeThroughColour);
    EXPECT_EQ(GetWindowImagePixel(::GetDlgItem(dlg.m_hWnd, 12), 2, 2), RGB(200, 30, 40));
    const COLORREF plain = GetWindowImagePixel(::GetDlgItem(dlg.m_hWnd, 13), 2, 2);
    EXPECT_NE(plain, ControlWindow::kSeeThroughColour);
    EXPECT_NE(plain, RGB(200, 30, 40));
    dlg.DestroyWindow();
}
