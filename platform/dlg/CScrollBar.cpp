/*
 * Implements the scroll-bar control over a Qt scroll bar, and the CScrollBar wrapper that reaches
 * it through the global scroll functions with SB_CTL. A user action comes in as a Qt signal,
 * becomes a scroll code and goes to the parent as WM_HSCROLL or WM_VSCROLL. The parent answers by
 * setting a position, which is clamped, stored and pushed to the native bar by Show. The stored
 * range, page and position are the truth; whatever the native bar does by itself is overwritten
 * from them.
 */
#include "platform/dlg/CScrollBar.h"

#include <algorithm>

#include <QScrollBar>
#include <QSignalBlocker>

#include "platform/dlg/ControlWindow.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace {

// A scroll-bar control. Range, page and position are kept here; the native bar only shows them and reports what
// the user does, which goes to the parent. Like the editor's platform, the bar never moves itself: the parent
// sets the position it wants.
class ScrollBarWindow : public ControlWindow {
public:
    using ControlWindow::ControlWindow;

    LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case SBM_SETPOS: {
            const int old = m_pos;
            // A position outside the range is pulled in, not refused; the result is the position
            // before the call.
            m_pos = std::clamp(static_cast<int>(wParam), m_min, MaxPos());
            Show();
            return old;
        }
        case SBM_GETPOS:
            return m_pos;
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW: {
            const int old = m_pos;
            m_min = static_cast<int>(wParam);
            // The order matters: a maximum below the minimum is raised to it, the page is cut to
            // the range's length, and the position is clamped last because its limit depends on
            // both. A range of 0 to 9 cuts a page of 20 to 10, which leaves 0 as the one position.
            m_max = std::max(m_min, static_cast<int>(lParam));
            m_page = std::min<UINT>(m_page, static_cast<UINT>(m_max - m_min + 1));
            m_pos = std::clamp(m_pos, m_min, MaxPos());
            Show();
            return old;
        }
        case SBM_GETRANGE:
            if (wParam)
                *reinterpret_cast<int*>(wParam) = m_min;
            if (lParam)
                *reinterpret_cast<int*>(lParam) = m_max;
            return 0;
        case SBM_SETSCROLLINFO: {
            const auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
            if (!si)
                return m_pos;
            if (si->fMask & SIF_RANGE) {
                m_min = si->nMin;
                m_max = std::max(si->nMin, si->nMax);
            }
            if (si->fMask & SIF_PAGE)
                m_page = std::min<UINT>(si->nPage, static_cast<UINT>(m_max - m_min + 1));
            if (si->fMask & SIF_POS)
                m_pos = si->nPos;
            // Done whichever fields were given, since a new range or page can leave the old
            // position outside the limit.
            m_pos = std::clamp(m_pos, m_min, MaxPos());
            Show();
            return m_pos;
        }
        case SBM_GETSCROLLINFO: {
            auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
            if (!si)
                return FALSE;
            if (si->fMask & SIF_RANGE) {
                si->nMin = m_min;
                si->nMax = m_max;
            }
            if (si->fMask & SIF_PAGE)
                si->nPage = m_page;
            if (si->fMask & SIF_POS)
                si->nPos = m_pos;
            // Gives the dragged position in full. The scroll message has 16 bits for it, so 70000
            // arrives there as 4464.
            if (si->fMask & SIF_TRACKPOS)
                si->nTrackPos = m_trackPos;
            return TRUE;
        }
        case SBM_ENABLE_ARROWS:
            m_disabledArrows = static_cast<UINT>(wParam);
            // The native bar is greyed only when both arrows are disabled; a single disabled arrow
            // is remembered without changing its look.
            if (m_bar)
                m_bar->setEnabled(m_disabledArrows != ESB_DISABLE_BOTH && IsWindowEnabled(m_hwnd));
            return TRUE;
        case WM_LBUTTONUP:
        case WM_KEYUP: {
            LRESULT r = Default(message, wParam, lParam);
            // Default has handled the release by now, so SB_ENDSCROLL follows it. m_acted keeps a
            // release that ends no scroll action from reporting one.
            if (m_acted) {
                m_acted = false;
                Report(SB_ENDSCROLL, 0);
            }
            return r;
        }
        default:
            return Default(message, wParam, lParam);
        }
    }

protected:
    void OnCreate(const CREATESTRUCT&) override
    {
        auto* bar = new QScrollBar((Style() & SBS_VERT) ? Qt::Vertical : Qt::Horizontal);
        // With tracking off the bar's value stays put during a drag, and the moves come through
        // sliderMoved.
        bar->setTracking(false);
        QObject::connect(bar, &QAbstractSlider::actionTriggered, [this](int action) { UserAction(action); });
        // Without tracking the native bar reports the thumb's moves only as such.
        QObject::connect(bar, &QAbstractSlider::sliderMoved, [this](int position) {
            m_trackPos = position;
            m_acted = true;
            Report(SB_THUMBTRACK, position);
        });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, [this] {
            // The last dragged position is reported, then Show returns the thumb to m_pos, so the
            // drag lasts only if the parent adopts it.
            Report(SB_THUMBPOSITION, m_trackPos);
            Show();
        });
        // The native bar moves itself after an action: it is put back where the position is.
        QObject::connect(bar, &QAbstractSlider::valueChanged, [this](int) { Show(); });
        HostWidget(bar);
        // Without a native widget m_bar stays null: Show does nothing, but messages still read and
        // change the stored values.
        m_bar = NativeWidget() ? bar : nullptr;
        Show();
    }

    void OnEnabledChanged(bool enabled) override
    {
        if (m_bar)
            m_bar->setEnabled(enabled && m_disabledArrows != ESB_DISABLE_BOTH);
    }

    UINT DialogCode() const override { return DLGC_WANTARROWS; }
    // A bar takes the focus on a click only when it is a tab stop.
    bool TakesFocus() const override { return (Style() & WS_TABSTOP) != 0; }

private:
    // The last position at which a full page still fits: 0 to 100 with a page of 10 gives 91, and
    // a page of 0 gives 100. The outer max covers a page longer than the range.
    int MaxPos() const { return std::max(m_min, m_max - (m_page > 0 ? static_cast<int>(m_page) - 1 : 0)); }

    void Show()
    {
        if (!m_bar || m_showing)
            return;
        // Blocked signals and this flag keep the updates below from coming back through the
        // valueChanged handler, which calls Show again.
        m_showing = true;
        QSignalBlocker block(m_bar);
        m_bar->setRange(m_min, MaxPos());
        // At least 1, so that paging still moves a bar whose page is 0.
        m_bar->setPageStep(std::max<int>(1, static_cast<int>(m_page)));
        m_bar->setSingleStep(1);
        m_bar->setValue(m_pos);
        // While the user drags the thumb it stays where it is dragged.
        if (!m_bar->isSliderDown())
            m_bar->setSliderPosition(m_pos);
        m_showing = false;
    }

    void UserAction(int action)
    {
        UINT code = SB_ENDSCROLL;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            code = SB_LINEDOWN;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            code = SB_LINEUP;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = SB_PAGEDOWN;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = SB_PAGEUP;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = SB_TOP;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = SB_BOTTOM;
            break;
        default:
            // Slider moves end here, because the thumb reports through its own two signals.
            return;
        }
        m_acted = true;
        Report(code, 0);
    }

    void Report(UINT code, int pos)
    {
        const UINT message = (Style() & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        HWND self = m_hwnd;
        // The lambda takes a copy of the handle and not the object, so it touches no member of a
        // control that may be gone when it runs.
        Notify([self, message, code, pos] {
            if (HWND parent = GetParent(self))
                SendMessage(parent, message, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(self));
        });
    }

    QScrollBar* m_bar { nullptr };
    int m_min { 0 };
    int m_max { 100 };
    UINT m_page { 0 };
    int m_pos { 0 };
    int m_trackPos { 0 };
    UINT m_disabledArrows { ESB_ENABLE_BOTH };
    // Set by a user action and cleared by the release that sends SB_ENDSCROLL.
    bool m_acted { false };
    bool m_showing { false };
};

} // namespace

void RegisterScrollBarClass()
{
    RegisterControlClass(kScrollBarClassName, [](HWND hwnd) { return std::make_unique<ScrollBarWindow>(hwnd); });
}

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    RegisterDialogControlClasses();
    return CWnd::Create(kScrollBarClassName, "", style, rect, parent, id);
}

int CScrollBar::GetScrollPos() const
{
    return ::GetScrollPos(m_hWnd, SB_CTL);
}

int CScrollBar::SetScrollPos(int pos, BOOL redraw)
{
    return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw);
}

void CScrollBar::GetScrollRange(int* minPos, int* maxPos) const
{
    ::GetScrollRange(m_hWnd, SB_CTL, minPos, maxPos);
}

void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw)
{
    ::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw);
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask) const
{
    if (!info)
        return FALSE;
    // The caller's own fMask is overwritten; the mask argument decides which fields are filled.
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, info);
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL redraw)
{
    if (!info)
        return FALSE;
    ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw);
    // Reports that the call was made, not the resulting position.
    return TRUE;
}

int CScrollBar::GetScrollLimit() const
{
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    if (!::GetScrollInfo(m_hWnd, SB_CTL, &si))
        return 0;
    // The same limit as the control's MaxPos, worked out from outside: 0 to 100 with a page of 10
    // gives 91.
    return std::max(si.nMin, si.nMax - std::max<int>(static_cast<int>(si.nPage) - 1, 0));
}

BOOL CScrollBar::EnableScrollBar(UINT arrows)
{
    return ::EnableScrollBar(m_hWnd, SB_CTL, arrows);
}
