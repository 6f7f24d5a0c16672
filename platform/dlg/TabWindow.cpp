// The tab control window class: its window procedure and the widget it hosts. Loaded with the windowed parts; the
// CTabCtrl class the dialogs use is on the program's side (CTabCtrl.cpp).
#include "platform/dlg/CTabCtrl.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QSignalBlocker>
#include <QTabBar>

#include "platform/core/Ansi.h"
#include "platform/dlg/ControlWindow.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"

namespace {

// A tab control: the tabs and the current one are kept here and shown by a native tab bar along the top; the
// parent has its say before the current tab changes by the user's hand.
class TabWindow : public ControlWindow {
public:
    using ControlWindow::ControlWindow;

    LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Read as signed, so that an index of -1 arrives negative and is refused by the checks
        // below. Messages whose wParam is something else leave this value unused.
        const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
        switch (message) {
        case TCM_INSERTITEM: {
            const auto* in = reinterpret_cast<const TCITEM*>(lParam);
            if (!in || index < 0)
                return -1;
            // An index past the end appends: with three tabs, index 10 inserts at 3, and 3 is what
            // the caller gets back.
            const int at = std::min(index, Count());
            Tab tab;
            Apply(tab, *in);
            m_tabs.insert(m_tabs.begin() + at, tab);
            // The same tab stays current when one is put in before it: with B current in A, B,
            // inserting at 0 moves m_cur from 1 to 2. The first tab put into an empty control
            // becomes current by itself.
            if (m_cur >= at)
                ++m_cur;
            if (m_cur < 0)
                m_cur = 0;
            if (m_bar) {
                // The native bar adjusts its own current tab on an insertion, so m_cur is set on
                // it again afterwards. Blocked signals keep this from passing for a change of tab.
                QSignalBlocker block(m_bar);
                m_bar->insertTab(at, QString::fromStdString(ToNative(WithoutMnemonics(tab.text))));
                m_bar->setCurrentIndex(m_cur);
            }
            return at;
        }
        case TCM_DELETEITEM:
            if (!Valid(index))
                return FALSE;
            m_tabs.erase(m_tabs.begin() + index);
            // Deleting the current tab leaves none current until one is chosen. Deleting an
            // earlier one moves the index down with its tab: current 2 becomes 1 when tab 0 goes.
            if (m_cur == index)
                m_cur = -1;
            else if (m_cur > index)
                --m_cur;
            if (m_bar) {
                QSignalBlocker block(m_bar);
                m_bar->removeTab(index);
                m_bar->setCurrentIndex(m_cur);
            }
            return TRUE;
        case TCM_DELETEALLITEMS:
            m_tabs.clear();
            m_cur = -1;
            if (m_bar) {
                QSignalBlocker block(m_bar);
                while (m_bar->count())
                    m_bar->removeTab(0);
            }
            return TRUE;
        case TCM_GETITEMCOUNT:
            return Count();
        case TCM_GETITEM: {
            auto* out = reinterpret_cast<TCITEM*>(lParam);
            if (!out || !Valid(index))
                return FALSE;
            const Tab& tab = m_tabs[static_cast<size_t>(index)];
            // Only the fields named in the mask are written, and the caller's buffer size bounds
            // the text. The text comes back with its mnemonic marks, which are taken out only for
            // display.
            if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0)
                AnsiCopyN(out->pszText, tab.text.c_str(), out->cchTextMax);
            if (out->mask & TCIF_IMAGE)
                out->iImage = tab.image;
            if (out->mask & TCIF_PARAM)
                out->lParam = tab.param;
            if (out->mask & TCIF_STATE)
                out->dwState = tab.state & out->dwStateMask;
            return TRUE;
        }
        case TCM_SETITEM: {
            const auto* in = reinterpret_cast<const TCITEM*>(lParam);
            if (!in || !Valid(index))
                return FALSE;
            Tab& tab = m_tabs[static_cast<size_t>(index)];
            Apply(tab, *in);
            if (m_bar)
                m_bar->setTabText(index, QString::fromStdString(ToNative(WithoutMnemonics(tab.text))));
            return TRUE;
        }
        case TCM_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r || !Valid(index))
                return FALSE;
            *r = TabRect(index);
            return TRUE;
        }
        case TCM_GETCURSEL:
            return m_cur;
        case TCM_SETCURSEL: {
            // Chosen by the program, so the parent is neither asked nor told; TCM_SETCURFOCUS, the
            // mouse and the arrow keys go through UserChoice instead. The answer is the tab that
            // was current before, or -1 for an invalid index.
            const int old = m_cur;
            if (!Valid(index))
                return -1;
            Show(index);
            return old;
        }
        case TCM_GETCURFOCUS:
            return m_cur;
        case TCM_SETCURFOCUS:
            if (Valid(index) && index != m_cur)
                UserChoice(index);
            return 0;
        case TCM_HITTEST: {
            auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
            if (!info)
                return -1;
            const int hit = Hit(info->pt);
            info->flags = hit < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
            return hit;
        }
        case TCM_ADJUSTRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r)
                return 0;
            // A nonzero wParam grows a display area to the whole control, zero shrinks the control
            // to its display area. With a strip of 21, a control of 0, 0, 200, 100 has the display
            // area 4, 25, 196, 96, and the other direction undoes exactly that.
            const int strip = StripHeight();
            if (wParam) {
                r->left -= 4;
                r->right += 4;
                r->top -= strip + 4;
                r->bottom += 4;
            } else {
                r->left += 4;
                r->right -= 4;
                r->top += strip + 4;
                r->bottom -= 4;
            }
            return 0;
        }
        case TCM_SETIMAGELIST: {
            HIMAGELIST old = m_images;
            m_images = reinterpret_cast<HIMAGELIST>(lParam);
            return reinterpret_cast<LRESULT>(old);
        }
        case TCM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(m_images);
        case WM_LBUTTONDOWN: {
            if (!(Style() & TCS_FOCUSNEVER))
                SetFocus(m_hwnd);
            const int hit = Hit(POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
            // A click on the current tab sends no notification.
            if (hit >= 0 && hit != m_cur)
                UserChoice(hit);
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEMOVE:
            return 0;
        case WM_NCHITTEST: {
            // Below the tabs lies the pages' area: clicks there go to the page.
            POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
            // Hit tests arrive in screen coordinates, while the strip's height is measured from
            // the control's top.
            ScreenToClient(m_hwnd, &p);
            if (p.y >= StripHeight())
                return HTTRANSPARENT;
            return Default(message, wParam, lParam);
        }
        case WM_PAINT: {
            // The display area's frame, under the native strip of tabs.
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(m_hwnd, &ps);
            if (hdc) {
                CDC dc;
                dc.Attach(hdc);
                RECT r;
                GetClientRect(m_hwnd, &r);
                // The frame starts on the strip's last row of pixels, so that it meets the tabs
                // without a gap.
                r.top += StripHeight() - 1;
                dc.DrawEdge(&r, EDGE_RAISED, BF_RECT);
                dc.Detach();
            }
            EndPaint(m_hwnd, &ps);
            return 0;
        }
        case WM_KEYDOWN:
            if ((wParam == VK_LEFT || wParam == VK_RIGHT) && Count() > 0) {
                // The ends do not wrap round: Right on the last tab gives the same index and
                // nothing happens. With no current tab (-1) either key leads to tab 0. The test
                // for at least one tab must come first, since std::clamp needs a lower bound no
                // greater than the upper one.
                const int next = std::clamp(m_cur + (wParam == VK_RIGHT ? 1 : -1), 0, Count() - 1);
                if (next != m_cur)
                    UserChoice(next);
            }
            return 0;
        default:
            return Default(message, wParam, lParam);
        }
    }

    // The user takes another tab: the parent may keep the current one.
    void UserChoice(int index)
    {
        // During TCN_SELCHANGING the control still reports the old tab, and a nonzero answer keeps
        // it. TCN_SELCHANGE goes out only after Show, so the parent then reads the new one from
        // TCM_GETCURSEL.
        NMHDR nm;
        if (SendNotify(nm, TCN_SELCHANGING) || !IsWindow(m_hwnd))
            return;
        Show(index);
        NMHDR done;
        SendNotify(done, TCN_SELCHANGE);
    }

protected:
    void OnCreate(const CREATESTRUCT&) override
    {
        auto* bar = new QTabBar;
        bar->setDrawBase(true);
        bar->setExpanding(false);
        // The keyboard focus belongs to the control's window, whose WM_KEYDOWN moves between the
        // tabs; a focused native bar would take those keys itself.
        bar->setFocusPolicy(Qt::NoFocus);
        HostWidget(bar);
        // Without a hosted widget m_bar stays null; the tabs are still kept, and TabRect works out
        // their places itself.
        m_bar = NativeWidget() ? bar : nullptr;
        FitBar();
        // The pages shown in the display area are drawn over it.
        KeepWidgetBelow();
    }

    // The strip's height comes from the font, so the bar has to be fitted again when the font
    // changes.
    void OnFontChanged() override { FitBar(); }

    UINT DialogCode() const override { return DLGC_WANTARROWS; }
    bool TakesFocus() const override { return (Style() & TCS_FOCUSNEVER) == 0; }

private:
    struct Tab {
        std::string text;
        int image { -1 };
        LPARAM param { 0 };
        DWORD state { 0 };
    };

    int Count() const { return static_cast<int>(m_tabs.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }

    // Fields outside the mask keep their values, which serves both a new tab with its defaults and
    // a change to an old one. State bits are changed one by one: state 3 with state mask 1 and new
    // state 0 becomes 2.
    static void Apply(Tab& tab, const TCITEM& in)
    {
        if ((in.mask & TCIF_TEXT) && in.pszText)
            tab.text = in.pszText;
        if (in.mask & TCIF_IMAGE)
            tab.image = in.iImage;
        if (in.mask & TCIF_PARAM)
            tab.param = in.lParam;
        if (in.mask & TCIF_STATE)
            tab.state = (tab.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
    }

    // Sets the current tab here and on the bar together, without telling the parent. The caller
    // must have checked the index.
    void Show(int index)
    {
        m_cur = index;
        if (m_bar) {
            QSignalBlocker block(m_bar);
            m_bar->setCurrentIndex(index);
        }
    }

    // The bar's height, the display area, the hit test and the painted frame are all based on this
    // value, so they agree only as long as they all take it from here.
    int StripHeight() { return FontHeight() + 8; }

    void FitBar()
    {
        if (!m_bar)
            return;
        RECT r;
        GetWindowRect(m_hwnd, &r);
        m_bar->setFixedHeight(StripHeight());
        m_bar->setMaximumWidth(r.right - r.left);
    }

    // A tab's rectangle: the native bar's where it shows the tabs, else laid out by the texts' widths.
    RECT TabRect(int index)
    {
        if (m_bar && index < m_bar->count()) {
            const QRect q = m_bar->tabRect(index);
            // QRect's right and bottom are the last pixels inside, a RECT's are the first ones
            // outside: a tab at 0 that is 50 wide has right() 49 and becomes 0 to 50.
            return RECT { q.left(), q.top(), q.right() + 1, q.bottom() + 1 };
        }
        int x = 2;
        CDC dc;
        // Without a device context to measure with, each character counts as 6 pixels. A first tab
        // with 4 characters is then 6 * 4 + 12 = 36 wide and reaches from 2 to 38. Every earlier
        // tab has to be measured too, because each one starts where the last ended.
        const bool measure = dc.CreateIC("DISPLAY", nullptr, nullptr, nullptr) != FALSE;
        HGDIOBJ old = measure ? dc.SelectObject(static_cast<HGDIOBJ>(m_font)) : nullptr;
        RECT r {};
        for (int i = 0; i <= index; ++i) {
            const std::string text = WithoutMnemonics(m_tabs[static_cast<size_t>(i)].text);
            const int width = (measure ? dc.GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx
                                       : 6 * static_cast<int>(text.size())) +
                              12;
            r = RECT { x, 0, x + width, StripHeight() };
            x += width;
        }
        if (measure)
            dc.SelectObject(old);
        return r;
    }

    // The right and bottom edges are outside, so a point on the border of two touching tabs
    // belongs to the right one. A point on no tab gives -1.
    int Hit(POINT p)
    {
        for (int i = 0; i < Count(); ++i) {
            const RECT r = TabRect(i);
            if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
                return i;
        }
        return -1;
    }

    QTabBar* m_bar { nullptr };
    std::vector<Tab> m_tabs;
    // Index into m_tabs, or -1 when no tab is current; insertions and deletions must move it along
    // with its tab.
    int m_cur { -1 };
    HIMAGELIST m_images { nullptr };
};

} // namespace

void RegisterTabControlClass()
{
    RegisterControlClass(kTabControlClassName, [](HWND hwnd) { return std::make_unique<TabWindow>(hwnd); });
}
