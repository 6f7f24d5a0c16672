/*
 * Implements a progress bar as a control window that keeps range, position and step itself and
 * mirrors them into a Qt widget. CProgressCtrl holds none of that state: its methods send PBM_
 * messages, which ProgressWindow::Proc answers. Changes of range or position go through SetRange
 * or Move, which keep the position within the range and then call Show to refresh the widget.
 */
#include "platform/dlg/CProgressCtrl.h"

#include <algorithm>

#include <QProgressBar>

#include "platform/dlg/ControlWindow.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace {

// A progress bar: range, position and step kept here, shown by a native bar.
class ProgressWindow : public ControlWindow {
public:
    using ControlWindow::ControlWindow;

    LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case PBM_SETRANGE: {
            const LRESULT old = MAKELONG(static_cast<WORD>(m_low), static_cast<WORD>(m_high));
            // The halves are cast to SHORT so that negative bounds survive: a low word of 0xFFFB
            // becomes -5, not 65531.
            SetRange(static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam))),
                     static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam))));
            return old;
        }
        case PBM_SETRANGE32: {
            // The answer has room for only the low 16 bits of each old bound; PBM_GETRANGE gives
            // them in full.
            const LRESULT old = MAKELONG(static_cast<WORD>(m_low), static_cast<WORD>(m_high));
            SetRange(static_cast<int>(static_cast<INT_PTR>(wParam)), static_cast<int>(lParam));
            return old;
        }
        case PBM_GETRANGE:
            if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) {
                r->iLow = m_low;
                r->iHigh = m_high;
            }
            // The structure is optional: wParam alone picks which bound is answered, nonzero for
            // the low one and zero for the high one.
            return wParam ? m_low : m_high;
        case PBM_SETPOS:
            return Move(static_cast<int>(static_cast<INT_PTR>(wParam)));
        case PBM_DELTAPOS:
            return Move(m_pos + static_cast<int>(static_cast<INT_PTR>(wParam)));
        case PBM_SETSTEP: {
            const int old = m_step;
            m_step = static_cast<int>(static_cast<INT_PTR>(wParam));
            return old;
        }
        case PBM_STEPIT: {
            const int old = m_pos;
            // Summed in 64 bits so a large step cannot overflow. With range 0 to 100, position 95
            // and step 10, next is 105 and wraps to 5; from 5 with step -10 it is -5 and wraps to
            // 95. The divisor is at least 1, so an empty range does not divide by zero.
            long long next = static_cast<long long>(m_pos) + m_step;
            // Past the end the bar starts again from the beginning.
            if (next > m_high)
                next = m_low + (next - m_high) % std::max(1LL, static_cast<long long>(m_high) - m_low);
            else if (next < m_low)
                next = m_high - (m_low - next) % std::max(1LL, static_cast<long long>(m_high) - m_low);
            Move(static_cast<int>(next));
            return old;
        }
        case PBM_GETPOS:
            return m_pos;
        default:
            return Default(message, wParam, lParam);
        }
    }

protected:
    void OnCreate(const CREATESTRUCT&) override
    {
        auto* bar = new QProgressBar;
        bar->setTextVisible(false);
        bar->setOrientation((Style() & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
        HostWidget(bar);
        // The pointer is kept only if the window has a native widget after hosting; otherwise it
        // stays null and Show does nothing, while the messages still update the numbers.
        m_bar = NativeWidget() ? bar : nullptr;
        Show();
    }

    bool TakesFocus() const override { return false; }

private:
    void SetRange(int low, int high)
    {
        m_low = low;
        // A high bound below the low one is raised to it, so 50 to 20 becomes 50 to 50. std::clamp
        // needs this order, here and in Move.
        m_high = std::max(low, high);
        m_pos = std::clamp(m_pos, m_low, m_high);
        Show();
    }

    int Move(int pos)
    {
        const int old = m_pos;
        // Out-of-range positions are pulled to the nearest bound; only PBM_STEPIT wraps, before it
        // calls Move.
        m_pos = std::clamp(pos, m_low, m_high);
        Show();
        return old;
    }

    void Show()
    {
        if (!m_bar)
            return;
        m_bar->setRange(m_low, m_high);
        m_bar->setValue(m_pos);
    }

    QProgressBar* m_bar { nullptr };
    int m_low { 0 };
    int m_high { 100 };
    int m_pos { 0 };
    int m_step { 10 };
};

} // namespace

void RegisterProgressClass()
{
    RegisterControlClass(kProgressClassName, [](HWND hwnd) { return std::make_unique<ProgressWindow>(hwnd); });
}

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    RegisterDialogControlClasses();
    return CWnd::Create(kProgressClassName, "", style, rect, parent, id);
}

void CProgressCtrl::SetRange(short lower, short upper)
{
    // Each bound is cut to its 16-bit pattern here, and Proc restores the sign.
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper));
}

void CProgressCtrl::SetRange32(int lower, int upper)
{
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(static_cast<INT_PTR>(lower)), upper);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    // The window writes straight into this local, which works because the message is sent and
    // answered before the next line reads it.
    PBRANGE r;
    SendMessage(PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&r));
    lower = r.iLow;
    upper = r.iHigh;
}

int CProgressCtrl::SetPos(int pos)
{
    return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(static_cast<INT_PTR>(pos))));
}

int CProgressCtrl::GetPos() const
{
    return static_cast<int>(SendMessage(PBM_GETPOS));
}

int CProgressCtrl::OffsetPos(int offset)
{
    return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(static_cast<INT_PTR>(offset))));
}

int CProgressCtrl::SetStep(int step)
{
    return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(static_cast<INT_PTR>(step))));
}

int CProgressCtrl::StepIt()
{
    return static_cast<int>(SendMessage(PBM_STEPIT));
}
