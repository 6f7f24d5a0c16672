/*
 * Implements the spin button, two arrows that step a number and can show it in a neighbouring
 * window, the buddy, and the CSpinButtonCtrl wrapper that talks to it by messages. A click runs
 * Step, which reads the current position, asks the parent with UDN_DELTAPOS, stores and shows the
 * new value, and then reports a scroll message. The release sends the closing SB_ENDSCROLL. With
 * UDS_SETBUDDYINT the buddy's text is the source of the position, so what the user types there
 * counts; otherwise m_pos is. A range may run backwards, with the lower end above the upper.
 */
#include "platform/dlg/CSpinButtonCtrl.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QBoxLayout>
#include <QToolButton>
#include <QWidget>

#include "platform/dlg/ControlWindow.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace {

// A spin button: two native arrow buttons over the range, position and buddy kept here.
class SpinWindow : public ControlWindow {
public:
    using ControlWindow::ControlWindow;

    LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case UDM_SETRANGE:
            // The upper end is in the low word and the lower end in the high word. The SHORT casts
            // bring the sign back: 0xFFFF is -1.
            m_max = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)));
            m_min = static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam)));
            m_pos = Clamp(m_pos);
            return 0;
        case UDM_GETRANGE:
            // Each end is cut to 16 bits, so 70000 would read as 4464; UDM_GETRANGE32 gives the
            // full values.
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(m_max), static_cast<WORD>(m_min)));
        case UDM_SETRANGE32:
            m_min = static_cast<int>(static_cast<INT_PTR>(wParam));
            m_max = static_cast<int>(lParam);
            m_pos = Clamp(m_pos);
            return 0;
        case UDM_GETRANGE32:
            if (wParam)
                *reinterpret_cast<int*>(wParam) = m_min;
            if (lParam)
                *reinterpret_cast<int*>(lParam) = m_max;
            return 0;
        case UDM_SETPOS:
            return SetPos(static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam))));
        case UDM_SETPOS32:
            return SetPos(static_cast<int>(lParam));
        case UDM_GETPOS: {
            bool error = false;
            const int pos = CurrentPos(error);
            // The low word is the position and the high word is 1 when the buddy's text was no
            // valid number.
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(pos), error ? 1 : 0));
        }
        case UDM_GETPOS32: {
            bool error = false;
            const int pos = CurrentPos(error);
            if (lParam)
                *reinterpret_cast<BOOL*>(lParam) = error ? TRUE : FALSE;
            return pos;
        }
        case UDM_SETBUDDY: {
            HWND old = m_buddy;
            m_buddy = reinterpret_cast<HWND>(wParam);
            Align();
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_GETBUDDY:
            return reinterpret_cast<LRESULT>(m_buddy);
        case UDM_SETBASE: {
            // Other bases leave the setting alone and return 0, which can't be mistaken for an old
            // base.
            if (wParam != 10 && wParam != 16)
                return 0;
            const int old = m_base;
            m_base = static_cast<int>(wParam);
            return old;
        }
        case UDM_GETBASE:
            return m_base;
        case WM_LBUTTONUP: {
            LRESULT r = Default(message, wParam, lParam);
            // After Default, so that the release has been handled before the end is reported.
            EndClick();
            return r;
        }
        default:
            return Default(message, wParam, lParam);
        }
    }

    // One step as a click on an arrow makes it.
    void Step(bool up)
    {
        bool error = false;
        const int pos = CurrentPos(error);
        // Up moves towards m_max, wherever that lies: in a range of 0 to 10 it adds 1, in the
        // starting range of 100 down to 0 it subtracts 1.
        const int direction = (m_max >= m_min) == up ? 1 : -1;
        NMUPDOWN nm;
        nm.iPos = pos;
        nm.iDelta = direction;
        if (SendNotify(nm.hdr, UDN_DELTAPOS))
            return; // the parent refused the step
        // The parent's handler may have destroyed the control, so no member may be used before
        // this check.
        if (!IsWindow(m_hwnd))
            return;
        const int lo = std::min(m_min, m_max), hi = std::max(m_min, m_max);
        // iDelta is read back from the structure, so a parent can change the size of the step. The
        // sum is made in 64 bits, as a position near the int limit would overflow.
        long long next = static_cast<long long>(pos) + nm.iDelta;
        // In 0 to 10, a step up from 10 gives 11, which becomes 0 with UDS_WRAP and 10 without.
        if (next < lo || next > hi)
            next = (Style() & UDS_WRAP) ? (next < lo ? hi : lo) : std::clamp<long long>(next, lo, hi);
        // The buddy gets its new text before the report goes out, so a parent that reads it in its
        // handler sees the new value.
        SetPos(static_cast<int>(next));
        m_stepped = true;
        Report(SB_THUMBPOSITION, m_pos);
    }

    // The button is released: the steps it made are over.
    void EndClick()
    {
        if (m_stepped) {
            m_stepped = false;
            Report(SB_ENDSCROLL, m_pos);
        }
    }

protected:
    void OnCreate(const CREATESTRUCT&) override
    {
        // The automatic buddy is the window just before this one in the Z order, so it has to be
        // created first.
        if (Style() & UDS_AUTOBUDDY)
            m_buddy = GetWindow(m_hwnd, GW_HWNDPREV);
        auto* box = new QWidget;
        const bool horizontal = (Style() & UDS_HORZ) != 0;
        // The up arrow is added first; right to left, that puts it on the right, and top to
        // bottom, on top.
        auto* layout = new QBoxLayout(horizontal ? QBoxLayout::RightToLeft : QBoxLayout::TopToBottom, box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (bool up : { true, false }) {
            auto* arrow = new QToolButton;
            arrow->setArrowType(horizontal ? (up ? Qt::RightArrow : Qt::LeftArrow)
                                           : (up ? Qt::UpArrow : Qt::DownArrow));
            // While an arrow is held, clicked fires again and again, and each one is a full step.
            arrow->setAutoRepeat(true);
            // Lets the arrows be squeezed to whatever size the control has, regardless of their
            // size hints.
            arrow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            arrow->setFocusPolicy(Qt::NoFocus);
            QObject::connect(arrow, &QToolButton::clicked, [this, up] {
                // The handle is looked up again when the notification runs, so a control destroyed
                // in between is skipped.
                HWND self = m_hwnd;
                Notify([self, up] {
                    if (auto* spin = dynamic_cast<SpinWindow*>(ControlWindow::From(self)))
                        spin->Step(up);
                });
            });
            layout->addWidget(arrow);
        }
        HostWidget(box);
        Align();
    }

    bool TakesFocus() const override { return false; }

private:
    // std::clamp needs its bounds in order, which a backwards range doesn't give.
    int Clamp(int pos) const { return std::clamp(pos, std::min(m_min, m_max), std::max(m_min, m_max)); }

    void Align()
    {
        if (!m_buddy || !(Style() & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || !IsWindow(m_buddy))
            return;
        HWND parent = Parent();
        RECT buddy, self;
        GetWindowRect(m_buddy, &buddy);
        GetWindowRect(m_hwnd, &self);
        // GetWindowRect gives screen coordinates, while MoveWindow wants those of the parent; the
        // rectangle is mapped as two points.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&buddy), 2);
        const int width = self.right - self.left;
        const int height = buddy.bottom - buddy.top;
        // The control takes its width out of the buddy. With a buddy from 10 to 110 and a width of
        // 16, the buddy ends at 94 and the arrows fill 94 to 110. Right wins if both styles are
        // set.
        if (Style() & UDS_ALIGNRIGHT) {
            MoveWindow(m_buddy, buddy.left, buddy.top, buddy.right - buddy.left - width, height, TRUE);
            MoveWindow(m_hwnd, buddy.right - width, buddy.top, width, height, TRUE);
        } else {
            MoveWindow(m_buddy, buddy.left + width, buddy.top, buddy.right - buddy.left - width, height, TRUE);
            MoveWindow(m_hwnd, buddy.left, buddy.top, width, height, TRUE);
        }
    }

    // The position, read back from the buddy's text when the buddy shows it.
    int CurrentPos(bool& error) const
    {
        error = false;
        if (!(Style() & UDS_SETBUDDYINT) || !m_buddy || !IsWindow(m_buddy))
            return m_pos;
        char text[64] = {};
        GetWindowText(m_buddy, text, sizeof text);
        // Drops the separators that Format puts in, so "1,234" is read as 1234.
        std::string digits;
        for (const char* p = text; *p; ++p)
            if (*p != ',' && *p != ' ')
                digits += *p;
        char* end = nullptr;
        // strtoll sets errno on overflow but doesn't clear it on success, so an older error would
        // be taken for a new one.
        errno = 0;
        const long long value = std::strtoll(digits.c_str(), &end, m_base);
        // Empty text, leftover characters as in "12a", overflow or a value outside the range count
        // as errors, and the stored position stands in.
        if (digits.empty() || *end || errno || value < std::min(m_min, m_max) || value > std::max(m_min, m_max)) {
            error = true;
            return m_pos;
        }
        return static_cast<int>(value);
    }

    int SetPos(int pos)
    {
        // The result is the stored position, which may differ from what the user has typed into
        // the buddy.
        const int old = m_pos;
        m_pos = Clamp(pos);
        if ((Style() & UDS_SETBUDDYINT) && m_buddy && IsWindow(m_buddy))
            SetWindowText(m_buddy, Format(m_pos).c_str());
        return old;
    }

    std::string Format(int value) const
    {
        if (m_base == 16) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(value));
            return hex;
        }
        // Widened before the sign is dropped, because the smallest int has no positive counterpart
        // in 32 bits.
        std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
        // Commas go in from the right: 1234567 becomes 1234,567 and then 1,234,567. Stopping above
        // 0 keeps 123 from getting a leading one.
        if (!(Style() & UDS_NOTHOUSANDS))
            for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
                digits.insert(static_cast<size_t>(i), 1, ',');
        return value < 0 ? "-" + digits : digits;
    }

    void Report(UINT code, int pos)
    {
        const UINT message = (Style() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
        // The position is cut to 16 bits in the message; a parent with a larger range should ask
        // for it with UDM_GETPOS32.
        if (HWND parent = Parent())
            SendMessage(parent, message, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(m_hwnd));
    }

    // The platform's spin buttons start with the range 100 down to 0.
    int m_min { 100 };
    int m_max { 0 };
    int m_pos { 0 };
    int m_base { 10 };
    HWND m_buddy { nullptr };
    // Set by a completed step, so a release after refused steps sends no SB_ENDSCROLL.
    bool m_stepped { false };
};

} // namespace

void RegisterSpinButtonClass()
{
    RegisterControlClass(kSpinButtonClassName, [](HWND hwnd) { return std::make_unique<SpinWindow>(hwnd); });
}

void ClickSpinArrow(HWND spin, BOOL up)
{
    // Makes a whole click from code, a step and its release, without the native buttons. A handle
    // that is no spin button is ignored.
    if (auto* s = dynamic_cast<SpinWindow*>(ControlWindow::From(spin))) {
        s->Step(up != FALSE);
        s->EndClick();
    }
}

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    RegisterDialogControlClasses();
    return CWnd::Create(kSpinButtonClassName, "", style, rect, parent, id);
}

void CSpinButtonCtrl::SetRange(short lower, short upper)
{
    // The upper end goes first, into the low word, to match how UDM_SETRANGE unpacks it.
    SendMessage(UDM_SETRANGE, 0, MAKELPARAM(upper, lower));
}

void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(static_cast<INT_PTR>(lower)), upper);
}

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const
{
    const DWORD r = static_cast<DWORD>(SendMessage(UDM_GETRANGE));
    lower = static_cast<SHORT>(HIWORD(r));
    upper = static_cast<SHORT>(LOWORD(r));
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}

int CSpinButtonCtrl::SetPos(int pos)
{
    // Both the new and the old position pass through 16 bits; values outside -32768 to 32767 need
    // SetPos32.
    return static_cast<SHORT>(SendMessage(UDM_SETPOS, 0, MAKELPARAM(pos, 0)));
}

int CSpinButtonCtrl::GetPos() const
{
    // The error flag stays in the high word, and a position of -1 comes back as 65535 in the low
    // word. GetPos32 returns the plain signed number.
    return static_cast<int>(SendMessage(UDM_GETPOS));
}

int CSpinButtonCtrl::SetPos32(int pos)
{
    return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos));
}

int CSpinButtonCtrl::GetPos32(BOOL* error) const
{
    return static_cast<int>(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error)));
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    // A null buddy detaches the present one; the result is the former buddy.
    return CWnd::FromHandle(
        reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr))));
}

CWnd* CSpinButtonCtrl::GetBuddy() const
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY)));
}

int CSpinButtonCtrl::SetBase(int base)
{
    return static_cast<int>(SendMessage(UDM_SETBASE, static_cast<WPARAM>(base)));
}

UINT CSpinButtonCtrl::GetBase() const
{
    return static_cast<UINT>(SendMessage(UDM_GETBASE));
}
