// The button window class: its window procedure and the widget it hosts. Loaded with the windowed parts; the
// CButton class the dialogs use is on the program's side (CButton.cpp).
#include "platform/dlg/CButton.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/dlg/ControlWindow.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"

namespace {

// A button window. Pressing, releasing and the keyboard are handled here, as the editor's code expects of a
// button (capture while pressed, the pushed look following the pointer, a click only when released inside);
// the native widget only shows the button.
class ButtonWindow : public ControlWindow {
public:
    using ControlWindow::ControlWindow;

    // Mouse, keyboard and button messages all end in SetPushed, SetCheckState or Click, which keep
    // the members and the widget in step. m_tracking marks a mouse press in progress; m_pushed
    // alone can't, since the space key and BM_SETSTATE set it too.
    LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_LBUTTONDOWN:
        // The second press of a double click is handled like the first, so two quick clicks both
        // count.
        case WM_LBUTTONDBLCLK:
            if (Kind() == BS_GROUPBOX)
                return 0;
            SetFocus(m_hwnd);
            SetCapture(m_hwnd);
            m_tracking = true;
            SetPushed(true);
            return 0;
        case WM_MOUSEMOVE:
            // Dragging out lifts the button and dragging back pushes it again; the press itself
            // goes on until release or loss of capture.
            if (m_tracking && GetCapture() == m_hwnd)
                SetPushed(Inside(lParam));
            return 0;
        case WM_LBUTTONUP:
            if (m_tracking) {
                const bool inside = Inside(lParam);
                // Cleared before the capture is released, so that a WM_CAPTURECHANGED arriving
                // from ReleaseCapture finds no press to cancel. The click comes last, when the
                // button's own state is settled.
                m_tracking = false;
                SetPushed(false);
                if (GetCapture() == m_hwnd)
                    ReleaseCapture();
                if (inside)
                    Click();
            }
            return 0;
        case WM_CANCELMODE:
        case WM_CAPTURECHANGED:
            // Losing the capture ends the press without a click.
            if (m_tracking) {
                m_tracking = false;
                SetPushed(false);
            }
            return 0;
        case WM_KEYDOWN:
            // Space works like the mouse: down pushes, up clicks. Repeated key-downs while it is
            // held change nothing, because SetPushed ignores an unchanged state.
            if (wParam == VK_SPACE && Kind() != BS_GROUPBOX) {
                SetPushed(true);
                return 0;
            }
            return DefWindowProc(m_hwnd, message, wParam, lParam);
        case WM_KEYUP:
            // Without the m_pushed test, a space pressed in another window and released here would
            // click.
            if (wParam == VK_SPACE && m_pushed) {
                SetPushed(false);
                Click();
                return 0;
            }
            return DefWindowProc(m_hwnd, message, wParam, lParam);
        case WM_CHAR:
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            LRESULT r = Default(message, wParam, lParam);
            m_focus = message == WM_SETFOCUS;
            // Dropping the pushed look also cancels a held space: its key-up then finds m_pushed
            // false.
            if (message == WM_KILLFOCUS && m_pushed)
                SetPushed(false);
            Redraw();
            return r;
        }
        case BM_GETCHECK:
            return static_cast<LRESULT>(m_check);
        case BM_SETCHECK:
            SetCheckState(static_cast<UINT>(wParam));
            return 0;
        case BM_GETSTATE:
            return static_cast<LRESULT>(m_check | (m_pushed ? BST_PUSHED : 0) | (m_focus ? BST_FOCUS : 0));
        case BM_SETSTATE:
            SetPushed(wParam != 0);
            return 0;
        case BM_SETSTYLE: {
            // Only the low 16 bits, which hold the button styles, are replaced; the window styles
            // above them stay. For example, 0x50010000 with wParam 9 becomes 0x50010009. The new
            // style is stored before Build, which reads the kind from it.
            DWORD style = (Style() & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu);
            SetWindowLong(m_hwnd, GWL_STYLE, static_cast<LONG>(style));
            Build();
            if (LOWORD(static_cast<DWORD>(lParam)))
                Redraw();
            return 0;
        }
        case BM_CLICK:
            if (IsWindowEnabled(m_hwnd))
                Click();
            return 0;
        case WM_SETTEXT: {
            // The default handling stores the new text first, since ShowText reads it back from
            // the window.
            LRESULT r = DefWindowProc(m_hwnd, message, wParam, lParam);
            ShowText();
            Redraw();
            return r;
        }
        case WM_ENABLE: {
            LRESULT r = Default(message, wParam, lParam);
            Redraw();
            return r;
        }
        case WM_PAINT:
            Paint();
            return 0;
        case WM_NCHITTEST:
            // Lets the mouse reach the controls that the box surrounds.
            if (Kind() == BS_GROUPBOX)
                return HTTRANSPARENT;
            return Default(message, wParam, lParam);
        default:
            return Default(message, wParam, lParam);
        }
    }

protected:
    void OnCreate(const CREATESTRUCT&) override
    {
        Build();
        // A group box frames other controls: it is drawn behind them (and clicks pass through it).
        if (Kind() == BS_GROUPBOX)
            KeepWidgetBelow();
    }

    // Tells the dialog's keyboard handling what sort of button this is, such as which push button
    // is the default one. Check boxes and owner-drawn buttons report plain DLGC_BUTTON.
    UINT DialogCode() const override
    {
        switch (Kind()) {
        case BS_PUSHBUTTON:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
        }
    }

    bool TakesFocus() const override { return Kind() != BS_GROUPBOX; }

private:
    DWORD Kind() const { return Style() & BS_TYPEMASK; }

    bool Inside(LPARAM lParam) const
    {
        RECT r;
        GetClientRect(m_hwnd, &r);
        // The coordinates are read as signed, because during capture the pointer can be left of or
        // above the window: a low word of 0xFFFB is -5 and lies outside. With a width of 80, x
        // from 0 to 79 is inside.
        POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    }

    // Makes the native widget that shows the button's kind (none for an owner-drawn button, which its parent
    // paints).
    void Build()
    {
        const DWORD kind = Kind();
        // An unchanged kind keeps its widget. m_builtKind starts with a value that no masked style
        // can equal, so the first call gets past this test.
        if (kind == m_builtKind)
            return;
        m_builtKind = kind;
        QAbstractButton* button = nullptr;
        QWidget* widget = nullptr;
        switch (kind) {
        case BS_OWNERDRAW:
        case BS_USERBUTTON:
            HostWidget(nullptr);
            // With no widget hosted, both pointers are null, so ShowText and ShowState have
            // nothing to touch.
            m_button = nullptr;
            m_group = nullptr;
            return;
        case BS_GROUPBOX:
            widget = m_group = new QGroupBox;
            break;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            // A push-like check box is shown as a push button that stays down, which has no third
            // look: ShowState shows indeterminate as checked there.
            if (Style() & BS_PUSHLIKE) {
                auto* push = new QPushButton;
                push->setCheckable(true);
                button = push;
            } else {
                auto* box = new QCheckBox;
                box->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
                button = box;
            }
            break;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: {
            auto* radio = new QRadioButton;
            radio->setAutoExclusive(false); // groups are the dialog's, kept here
            button = radio;
            break;
        }
        default: {
            auto* push = new QPushButton;
            push->setDefault(kind == BS_DEFPUSHBUTTON);
            // Keeps Qt from making the button a default by itself; only the style decides that.
            push->setAutoDefault(false);
            button = push;
            break;
        }
        }
        if (button) {
            // Focus belongs to the window, whose procedure handles the keys, so the widget must
            // not take it.
            button->setFocusPolicy(Qt::NoFocus);
            widget = button;
        }
        m_button = button;
        HostWidget(widget);
        // If hosting left no native widget, the pointers are dropped so that later updates skip
        // it.
        if (!NativeWidget()) {
            m_button = nullptr;
            m_group = nullptr;
        }
        // A new widget starts blank; the text comes from the window, and the check and pushed
        // state from the members, which outlive a rebuild.
        ShowText();
        ShowState();
    }

    void ShowText()
    {
        char text[1024] = {};
        GetWindowText(m_hwnd, text, sizeof text);
        const QString q = QString::fromStdString(ToNative(text));
        if (m_button) {
            m_button->setText(q);
            // Mnemonics are the dialog's: the widget must not take the key as a shortcut of its own.
            m_button->setShortcut(QKeySequence());
        } else if (m_group) {
            QString title;
            // Removes the mnemonic markers: "&File" becomes "File" and "A && B" becomes "A & B". A
            // single & at the very end stays.
            for (qsizetype i = 0; i < q.size(); ++i) {
                if (q[i] == QLatin1Char('&') && i + 1 < q.size())
                    ++i;
                title += q[i];
            }
            // Each remaining & is doubled, so the group box shows it as a character instead of
            // making a shortcut of it.
            m_group->setTitle(title.replace(QLatin1Char('&'), QLatin1String("&&")));
        }
    }

    void ShowState()
    {
        if (!m_button)
            return;
        // State flows only from the members to the widget; blocking its signals keeps this update
        // from looking like a user's change.
        QSignalBlocker block(m_button);
        if (auto* box = qobject_cast<QCheckBox*>(m_button))
            box->setCheckState(m_check == BST_CHECKED         ? Qt::Checked
                               : m_check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                              : Qt::Unchecked);
        else if (m_button->isCheckable())
            m_button->setChecked(m_check != BST_UNCHECKED);
        m_button->setDown(m_pushed);
    }

    void Redraw()
    {
        // Native widgets repaint themselves when their state changes; these two kinds have none,
        // so the window must be invalidated.
        if (Kind() == BS_OWNERDRAW || Kind() == BS_USERBUTTON)
            InvalidateRect(m_hwnd, nullptr, FALSE);
    }

    void SetPushed(bool pushed)
    {
        if (pushed == m_pushed)
            return;
        m_pushed = pushed;
        ShowState();
        Redraw();
    }

    void SetCheckState(UINT check)
    {
        const DWORD kind = Kind();
        if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_GROUPBOX || kind == BS_OWNERDRAW)
            return;
        // A value that the kind can't show becomes plain checked: BST_INDETERMINATE on a two-state
        // box, or anything above it on any kind.
        if (check > BST_INDETERMINATE || (check == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE))
            check = check ? BST_CHECKED : BST_UNCHECKED;
        if (check == m_check)
            return;
        m_check = check;
        ShowState();
        Redraw();
    }

    // A completed click: automatic buttons change their own check first, then the parent hears of it.
    void Click()
    {
        switch (Kind()) {
        case BS_AUTOCHECKBOX:
            SetCheckState(m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
            break;
        case BS_AUTO3STATE:
            // Steps from unchecked to checked to indeterminate and back to unchecked, as the
            // values run 0, 1, 2.
            SetCheckState((m_check + 1) % 3);
            break;
        case BS_AUTORADIOBUTTON:
            CheckInGroup();
            break;
        // The other kinds keep their check as it is; changing it is left to whoever receives
        // BN_CLICKED.
        default:
            break;
        }
        SendCommand(BN_CLICKED);
    }

    // An automatic radio button checks itself and unchecks the automatic radio buttons of its group.
    void CheckInGroup()
    {
        SetCheckState(BST_CHECKED);
        HWND parent = Parent();
        if (!parent)
            return;
        // The group walk wraps round, so coming back to this button ends it. The others are
        // unchecked through SetCheckState, which sends no BN_CLICKED for them.
        for (HWND other = GetNextDlgGroupItem(parent, m_hwnd, FALSE); other && other != m_hwnd;
             other = GetNextDlgGroupItem(parent, other, FALSE)) {
            ControlWindow* c = ControlWindow::From(other);
            auto* b = dynamic_cast<ButtonWindow*>(c);
            if (b && b->Kind() == BS_AUTORADIOBUTTON)
                b->SetCheckState(BST_UNCHECKED);
        }
    }

    void Paint()
    {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run for every kind, because they mark the area as painted;
        // without them WM_PAINT would keep coming.
        HDC dc = BeginPaint(m_hwnd, &ps);
        if (dc && Kind() == BS_OWNERDRAW) {
            RECT client;
            GetClientRect(m_hwnd, &client);
            PaintOwnerDrawn(ODT_BUTTON,
                            (m_pushed ? ODS_SELECTED : 0) | (m_focus ? ODS_FOCUS : 0) |
                                (IsWindowEnabled(m_hwnd) ? 0 : ODS_DISABLED) |
                                (m_check == BST_CHECKED ? ODS_CHECKED : 0),
                            dc, client);
        }
        EndPaint(m_hwnd, &ps);
    }

    QAbstractButton* m_button { nullptr };
    QGroupBox* m_group { nullptr };
    DWORD m_builtKind { 0xFFFFFFFFu };
    UINT m_check { BST_UNCHECKED };
    bool m_pushed { false };
    bool m_focus { false };
    bool m_tracking { false };
};

} // namespace

void RegisterButtonClass()
{
    // The factory makes a ButtonWindow for the window handle it is given, so this registration has
    // to come before button windows of this class are created.
    RegisterControlClass(kButtonClassName, [](HWND hwnd) { return std::make_unique<ButtonWindow>(hwnd); });
}
