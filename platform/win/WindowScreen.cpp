// The screen side of the window layer: one Qt widget per window that shows it, and the one event filter
// that turns Qt input into raw input for the queues and keeps the asynchronous key, button and cursor state.
// Windows, their tree and their messages live in the window table; Qt only shows them and brings input.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include "platform/core/Ansi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/kernel/Kernel.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Activation.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTable.h"

// The window's widget is a member of ScreenWindow, which the window table names: both live in winimpl.
namespace winimpl {
class ScreenWidget;

struct ScreenWindow {
    QPointer<ScreenWidget> widget;
    QIcon icon; // a top-level window's icon, kept for when its widget is made
    QRect client; // the client area its children were last clipped to
};
void PaintWindow(HWND hwnd, QPainter& painter, const QRect& area, QPoint widgetOrigin);
} // namespace winimpl

namespace winimpl {

// Shows one window.
class ScreenWidget : public QWidget {
public:
    ScreenWidget(HWND hwnd, QWidget* parent) : QWidget(parent), m_hwnd(hwnd)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
    }

    HWND Handle() const { return m_hwnd; }
    QRect m_shown; // the part of a child inside its parent's client area, in its own coordinates

    // Shows only `part` of the widget; the whole widget when part covers it.
    void ShowPart(const QRect& part)
    {
        if (part == m_shown)
            return;
        m_shown = part;
        if (part == rect())
            clearMask();
        else if (part.isEmpty())
            setMask(QRegion(-1, -1, 1, 1)); // an empty region would clear the mask and show everything
        else
            setMask(QRegion(part));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        PaintWindow(m_hwnd, painter, event->rect(), m_imageOffset);
    }

public:
    QPoint m_imageOffset; // where the widget's top-left lies in the window's backing image

private:
    HWND m_hwnd;
};

} // namespace winimpl

namespace {

class InputFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

QPointer<QApplication> g_screenApp;
QPointer<InputFilter> g_filter;
QPointer<QWidget> g_sink;
QPointer<QTimer> g_wakeTimer;

bool IsOffscreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

void EnsureFilter()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || g_screenApp == app)
        return;
    g_screenApp = app;
    g_filter = new InputFilter;
    g_filter->setParent(app);
    app->installEventFilter(g_filter);
    g_sink = new QWidget;
    g_sink->setObjectName("scripted input");
    g_wakeTimer = new QTimer(app);
    g_wakeTimer->setSingleShot(true);
}

} // namespace

void winimpl::ScreenForgetApplication()
{
    delete g_sink.data();
    g_sink = nullptr;
    g_screenApp = nullptr;
}

namespace {

bool HasFixedSize(const winimpl::WindowRecord& w, Qt::WindowFlags flags);

int VkFromQt(int key, Qt::KeyboardModifiers mods, bool& extended)
{
    bool keypad = (mods & Qt::KeypadModifier) != 0;
    extended = false;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VK_F1 + (key - Qt::Key_F1);
    auto nav = [&](int vk) {
        extended = !keypad;
        return vk;
    };
    switch (key) {
    case Qt::Key_Return:
        return VK_RETURN;
    case Qt::Key_Enter:
        extended = keypad;
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Insert:
        return nav(VK_INSERT);
    case Qt::Key_Delete:
        return nav(VK_DELETE);
    case Qt::Key_Home:
        return nav(VK_HOME);
    case Qt::Key_End:
        return nav(VK_END);
    case Qt::Key_PageUp:
        return nav(VK_PRIOR);
    case Qt::Key_PageDown:
        return nav(VK_NEXT);
    case Qt::Key_Left:
        return nav(VK_LEFT);
    case Qt::Key_Right:
        return nav(VK_RIGHT);
    case Qt::Key_Up:
        return nav(VK_UP);
    case Qt::Key_Down:
        return nav(VK_DOWN);
    case Qt::Key_Clear:
        return VK_CLEAR;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return VK_MENU;
    case Qt::Key_Meta:
        return VK_LWIN;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    case Qt::Key_NumLock:
        extended = true;
        return VK_NUMLOCK;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Help:
        return VK_HELP;
    case Qt::Key_Asterisk:
        return keypad ? VK_MULTIPLY : '8';
    case Qt::Key_Plus:
        return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus:
        return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period:
        return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Slash:
        extended = keypad;
        return keypad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Comma:
        return keypad ? VK_SEPARATOR : VK_OEM_COMMA;
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return VK_OEM_1;
    case Qt::Key_Less:
        return VK_OEM_COMMA;
    case Qt::Key_Greater:
        return VK_OEM_PERIOD;
    case Qt::Key_Underscore:
        return VK_OEM_MINUS;
    case Qt::Key_Question:
        return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return VK_OEM_7;
    case Qt::Key_Exclam:
        return '1';
    case Qt::Key_At:
        return '2';
    case Qt::Key_NumberSign:
        return '3';
    case Qt::Key_Dollar:
        return '4';
    case Qt::Key_Percent:
        return '5';
    case Qt::Key_AsciiCircum:
        return '6';
    case Qt::Key_Ampersand:
        return '7';
    case Qt::Key_ParenLeft:
        return '9';
    case Qt::Key_ParenRight:
        return '0';
    default:
        return 0;
    }
}

// The key a scripted key press stands for, and whether it lies on the keypad.
int QtKeyFromVk(int vk, bool onKeypad, bool& keypad)
{
    keypad = false;
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + (vk - '0');
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        keypad = true;
        return Qt::Key_0 + (vk - VK_NUMPAD0);
    }
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + (vk - VK_F1);
    auto nav = [&](int key) {
        keypad = onKeypad;
        return key;
    };
    switch (vk) {
    case VK_RETURN:
        keypad = onKeypad;
        return onKeypad ? Qt::Key_Enter : Qt::Key_Return;
    case VK_ESCAPE:
        return Qt::Key_Escape;
    case VK_TAB:
        return Qt::Key_Tab;
    case VK_BACK:
        return Qt::Key_Backspace;
    case VK_SPACE:
        return Qt::Key_Space;
    case VK_INSERT:
        return nav(Qt::Key_Insert);
    case VK_DELETE:
        return nav(Qt::Key_Delete);
    case VK_HOME:
        return nav(Qt::Key_Home);
    case VK_END:
        return nav(Qt::Key_End);
    case VK_PRIOR:
        return nav(Qt::Key_PageUp);
    case VK_NEXT:
        return nav(Qt::Key_PageDown);
    case VK_LEFT:
        return nav(Qt::Key_Left);
    case VK_RIGHT:
        return nav(Qt::Key_Right);
    case VK_UP:
        return nav(Qt::Key_Up);
    case VK_DOWN:
        return nav(Qt::Key_Down);
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        return Qt::Key_Shift;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        return Qt::Key_Control;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        return Qt::Key_Alt;
    case VK_CAPITAL:
        return Qt::Key_CapsLock;
    case VK_SCROLL:
        return Qt::Key_ScrollLock;
    case VK_NUMLOCK:
        return Qt::Key_NumLock;
    case VK_PAUSE:
        return Qt::Key_Pause;
    case VK_APPS:
        return Qt::Key_Menu;
    case VK_MULTIPLY:
        keypad = true;
        return Qt::Key_Asterisk;
    case VK_ADD:
        keypad = true;
        return Qt::Key_Plus;
    case VK_SUBTRACT:
        keypad = true;
        return Qt::Key_Minus;
    case VK_DECIMAL:
        keypad = true;
        return Qt::Key_Period;
    case VK_DIVIDE:
        keypad = true;
        return Qt::Key_Slash;
    case VK_OEM_1:
        return Qt::Key_Semicolon;
    case VK_OEM_PLUS:
        return Qt::Key_Equal;
    case VK_OEM_COMMA:
        return Qt::Key_Comma;
    case VK_OEM_MINUS:
        return Qt::Key_Minus;
    case VK_OEM_PERIOD:
        return Qt::Key_Period;
    case VK_OEM_2:
        return Qt::Key_Slash;
    case VK_OEM_3:
        return Qt::Key_QuoteLeft;
    case VK_OEM_4:
        return Qt::Key_BracketLeft;
    case VK_OEM_5:
        return Qt::Key_Backslash;
    case VK_OEM_6:
        return Qt::Key_BracketRight;
    case VK_OEM_7:
        return Qt::Key_Apostrophe;
    default:
        return Qt::Key_unknown;
    }
}

// Set-1 keyboard scan codes of the keys, as key messages carry them.
UINT ScanCodeOf(int vk)
{
    static const char* row1 = "QWERTYUIOP";
    static const char* row2 = "ASDFGHJKL";
    static const char* row3 = "ZXCVBNM";
    if (vk >= '1' && vk <= '9')
        return 0x02 + (vk - '1');
    if (vk == '0')
        return 0x0B;
    for (int i = 0; row1[i]; ++i)
        if (row1[i] == vk)
            return 0x10 + i;
    for (int i = 0; row2[i]; ++i)
        if (row2[i] == vk)
            return 0x1E + i;
    for (int i = 0; row3[i]; ++i)
        if (row3[i] == vk)
            return 0x2C + i;
    if (vk >= VK_F1 && vk <= VK_F10)
        return 0x3B + (vk - VK_F1);
    switch (vk) {
    case VK_ESCAPE:
        return 0x01;
    case VK_OEM_MINUS:
        return 0x0C;
    case VK_OEM_PLUS:
        return 0x0D;
    case VK_BACK:
        return 0x0E;
    case VK_TAB:
        return 0x0F;
    case VK_OEM_4:
        return 0x1A;
    case VK_OEM_6:
        return 0x1B;
    case VK_RETURN:
        return 0x1C;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        return 0x1D;
    case VK_OEM_1:
        return 0x27;
    case VK_OEM_7:
        return 0x28;
    case VK_OEM_3:
        return 0x29;
    case VK_SHIFT:
    case VK_LSHIFT:
        return 0x2A;
    case VK_OEM_5:
        return 0x2B;
    case VK_OEM_COMMA:
        return 0x33;
    case VK_OEM_PERIOD:
        return 0x34;
    case VK_OEM_2:
    case VK_DIVIDE:
        return 0x35;
    case VK_RSHIFT:
        return 0x36;
    case VK_MULTIPLY:
        return 0x37;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        return 0x38;
    case VK_SPACE:
        return 0x39;
    case VK_CAPITAL:
        return 0x3A;
    case VK_NUMLOCK:
        return 0x45;
    case VK_SCROLL:
        return 0x46;
    case VK_HOME:
    case VK_NUMPAD7:
        return 0x47;
    case VK_UP:
    case VK_NUMPAD8:
        return 0x48;
    case VK_PRIOR:
    case VK_NUMPAD9:
        return 0x49;
    case VK_SUBTRACT:
        return 0x4A;
    case VK_LEFT:
    case VK_NUMPAD4:
        return 0x4B;
    case VK_NUMPAD5:
    case VK_CLEAR:
        return 0x4C;
    case VK_RIGHT:
    case VK_NUMPAD6:
        return 0x4D;
    case VK_ADD:
        return 0x4E;
    case VK_END:
    case VK_NUMPAD1:
        return 0x4F;
    case VK_DOWN:
    case VK_NUMPAD2:
        return 0x50;
    case VK_NEXT:
    case VK_NUMPAD3:
        return 0x51;
    case VK_INSERT:
    case VK_NUMPAD0:
        return 0x52;
    case VK_DELETE:
    case VK_DECIMAL:
        return 0x53;
    case VK_F11:
        return 0x57;
    case VK_F12:
        return 0x58;
    default:
        return 0;
    }
}

int VkFromButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return VK_LBUTTON;
    case Qt::RightButton:
        return VK_RBUTTON;
    case Qt::MiddleButton:
        return VK_MBUTTON;
    default:
        return 0;
    }
}

Qt::MouseButton ButtonFromVk(int vk)
{
    switch (vk) {
    case VK_LBUTTON:
        return Qt::LeftButton;
    case VK_RBUTTON:
        return Qt::RightButton;
    case VK_MBUTTON:
        return Qt::MiddleButton;
    default:
        return Qt::NoButton;
    }
}

Qt::MouseButtons AsyncButtons()
{
    Qt::MouseButtons b;
    if (winimpl::AsyncKeyDown(VK_LBUTTON))
        b |= Qt::LeftButton;
    if (winimpl::AsyncKeyDown(VK_RBUTTON))
        b |= Qt::RightButton;
    if (winimpl::AsyncKeyDown(VK_MBUTTON))
        b |= Qt::MiddleButton;
    return b;
}

Qt::KeyboardModifiers AsyncModifiers()
{
    Qt::KeyboardModifiers m;
    if (winimpl::AsyncKeyDown(VK_SHIFT))
        m |= Qt::ShiftModifier;
    if (winimpl::AsyncKeyDown(VK_CONTROL))
        m |= Qt::ControlModifier;
    if (winimpl::AsyncKeyDown(VK_MENU))
        m |= Qt::AltModifier;
    return m;
}

BYTE AnsiOf(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QChar c = text.at(0);
    return c.unicode() < 256 ? static_cast<BYTE>(c.unicode()) : 0;
}

// Set while the dialog layer hands an event to a control's native widget itself.
thread_local int t_delivering = 0;
// The event the scripted user is handing in now: input as the window system's is, wherever it comes.
thread_local QEvent* t_scriptedInput = nullptr;

// Input that stands for the window system's: a scripted step goes the way a real event goes.
void SendAsInput(QWidget* sink, QEvent* event)
{
    QEvent* outer = t_scriptedInput;
    t_scriptedInput = event;
    QCoreApplication::sendEvent(sink, event);
    t_scriptedInput = outer;
}

bool IsOurs(QObject* object)
{
    if (dynamic_cast<winimpl::ScreenWidget*>(object) != nullptr || (g_sink && object == g_sink.data()))
        return true;
    // A control's native widget lies inside its window's widget: its input goes through the queue as well.
    auto* widget = qobject_cast<QWidget*>(object);
    while (widget && !widget->isWindow()) {
        widget = widget->parentWidget();
        if (dynamic_cast<winimpl::ScreenWidget*>(widget))
            return true;
    }
    return false;
}

// A press one of our windows took can end on a widget of its own (a native pop-up it opened holds the mouse). The
// button is up all the same: left down, the moves that follow would go as a drag and a native list given one
// would start selecting by dragging.
void TakeReleaseElsewhere(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease || !event->spontaneous() || !qobject_cast<QWidget*>(watched))
        return;
    auto* me = static_cast<QMouseEvent*>(event);
    winimpl::RawInput in;
    in.button = VkFromButton(me->button());
    if (!in.button || !winimpl::AsyncKeyDown(in.button))
        return;
    in.kind = winimpl::RawInput::Kind::ButtonUp;
    in.elsewhere = true;
    const QPoint g = me->globalPosition().toPoint();
    in.pt = POINT { g.x(), g.y() };
    in.eventTime = static_cast<DWORD>(me->timestamp());
    winimpl::DeliverInput(in);
}

bool InputFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Only what the dialog layer hands a native widget passes by. Input that comes meanwhile (a handler of the
    // control's notice asked for the keys, which takes in what is pending) waits in the queue for its turn: passed
    // by, it reached the widget Qt thought focused, ahead of keys still queued, or nothing.
    if (t_delivering && !event->spontaneous() && event != t_scriptedInput)
        return false;
    if (event->type() == QEvent::ApplicationStateChange && watched == QCoreApplication::instance()) {
        bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
        winimpl::PostAction([active] { winimpl::SetAppActive(active); });
        return false;
    }
    if (!IsOurs(watched)) {
        TakeReleaseElsewhere(watched, event);
        return false;
    }
    auto* widget = dynamic_cast<winimpl::ScreenWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        winimpl::RawInput in;
        QPoint g = me->globalPosition().toPoint();
        in.pt = POINT { g.x(), g.y() };
        if (event->type() == QEvent::MouseMove) {
            in.kind = winimpl::RawInput::Kind::MouseMove;
        } else {
            in.button = VkFromButton(me->button());
            if (!in.button)
                return true;
            // Double clicks are decided by the queue for the windows that ask for them.
            in.kind = event->type() == QEvent::MouseButtonRelease ? winimpl::RawInput::Kind::ButtonUp
                                                                  : winimpl::RawInput::Kind::ButtonDown;
            in.eventTime = static_cast<DWORD>(me->timestamp());
        }
        winimpl::DeliverInput(in);
        return true;
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(event);
        winimpl::RawInput in;
        in.kind = winimpl::RawInput::Kind::Wheel;
        QPoint g = we->globalPosition().toPoint();
        in.pt = POINT { g.x(), g.y() };
        in.wheel = we->angleDelta().y();
        if (in.wheel != 0)
            winimpl::DeliverInput(in);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        bool press = event->type() == QEvent::KeyPress;
        bool extended = false;
        int vk = VkFromQt(ke->key(), ke->modifiers(), extended);
        if (!vk) {
            // A character without a key of its own (composed, or from an input method).
            if (press) {
                for (QChar c : ke->text()) {
                    winimpl::RawInput in;
                    in.kind = winimpl::RawInput::Kind::Char;
                    in.ch = c.unicode() < 256 ? static_cast<BYTE>(c.unicode()) : '?';
                    winimpl::DeliverInput(in);
                }
            }
            return true;
        }
        if (!press && ke->isAutoRepeat())
            return true; // a held key repeats its press only
        if (press)
            winimpl::SetKeyText(static_cast<UINT>(vk), AnsiOf(ke->text()));
        winimpl::RawInput in;
        in.kind = press ? winimpl::RawInput::Kind::KeyDown : winimpl::RawInput::Kind::KeyUp;
        in.vk = static_cast<UINT>(vk);
        in.scan = ScanCodeOf(vk);
        in.extended = extended;
        in.repeat = press && ke->isAutoRepeat();
        GetCursorPos(&in.pt);
        winimpl::DeliverInput(in);
        return true;
    }
    case QEvent::Close:
        if (widget && widget->isWindow()) {
            HWND h = widget->Handle();
            winimpl::PostAction([h] {
                if (IsWindow(h))
                    SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
            });
            event->ignore();
            return true;
        }
        return false;
    case QEvent::Move:
    case QEvent::Resize:
        // Only a window manager moves windows; the offscreen platform's own adjustments are not moves. The window
        // table follows where the window system has the window when the action runs, not where this report put
        // it: reports come late and out of step with our own moves (a stale place first, the true one after), and
        // a report of the very place we last asked for must still be taken when a stale one came between.
        if (widget && widget->isWindow() && event->spontaneous() && !IsOffscreen()) {
            QPointer<winimpl::ScreenWidget> shown(widget);
            winimpl::PostAction([shown] {
                if (!shown)
                    return;
                winimpl::WindowRecord* w = winimpl::Find(shown->Handle());
                if (!w || w->screen == nullptr || w->screen->widget != shown)
                    return;
                const QRect g = shown->geometry();
                const RECT in = winimpl::SystemFrameInsets(*w);
                const RECT reported { g.x() - in.left, g.y() - in.top, g.x() + g.width() + in.right,
                                      g.y() + g.height() + in.bottom };
                const RECT r = winimpl::WindowSystemPlacement(w->rect, reported, HasFixedSize(*w, shown->windowFlags()));
                if (!EqualRect(&r, &w->rect))
                    SetWindowPos(w->handle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
            });
        }
        return false;
    case QEvent::WindowActivate:
        // The window system has activated the window already: the table follows and asks nothing back.
        if (widget && widget->isWindow() && !IsOffscreen()) {
            HWND h = widget->Handle();
            WindowSystemActivated(h);
        }
        return false;
    default:
        return false;
    }
}

QWidget* WidgetOf(HWND hwnd)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    return (w && w->screen) ? w->screen->widget.data() : nullptr;
}

// A pop-up without a caption (a pop-up grid, a menu box, the splash): shown where the program puts it, over
// everything, while the score keeps the keys.
bool IsCaptionlessPopup(const winimpl::WindowRecord& w)
{
    return (w.style & WS_POPUP) && (w.style & WS_CAPTION) != WS_CAPTION &&
           !(w.exStyle & (WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME));
}

Qt::WindowFlags TopLevelFlags(const winimpl::WindowRecord& w, bool owned)
{
    // A captionless tool window (a tip, an outline) is never decorated nor activated.
    if ((w.exStyle & WS_EX_TOOLWINDOW) && (w.style & WS_CAPTION) != WS_CAPTION)
        return Qt::ToolTip;
    if (IsCaptionlessPopup(w))
        return Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus;
    if (!owned)
        return Qt::Window;
    if (w.exStyle & WS_EX_DLGMODALFRAME)
        return Qt::Dialog;
    // Tool windows and palettes float over their owner; a palette's window never takes the keys.
    Qt::WindowFlags tool = Qt::Tool;
    if (w.exStyle & WS_EX_NOACTIVATE)
        tool |= Qt::WindowDoesNotAcceptFocus;
    return tool;
}

// The window manager keeps dialogs, tool windows and pop-ups at their size (no maximise button, no resizing handle
// under them) unless the window has a sizing border.
bool HasFixedSize(const winimpl::WindowRecord& w, Qt::WindowFlags flags)
{
    const Qt::WindowFlags type = flags & Qt::WindowType_Mask;
    return !(w.style & WS_THICKFRAME) &&
           (type == Qt::Tool || type == Qt::Dialog || (flags & Qt::BypassWindowManagerHint));
}

// The window-type hint the window system's platform plugin reads when it makes the native window: a pop-up is a
// pop-up menu, and a tool window that never takes the keys (a floating bar) a tool bar, which the window manager
// neither minimises nor maximises.
constexpr const char* kWindowTypeProperty = "_q_xcb_wm_window_type";
constexpr int kToolBarType = 0x8;
constexpr int kPopupMenuType = 0x200;

int WindowTypeHint(const winimpl::WindowRecord& w, Qt::WindowFlags flags)
{
    if (IsCaptionlessPopup(w))
        return kPopupMenuType;
    if ((flags & Qt::WindowType_Mask) == Qt::Tool && (w.exStyle & WS_EX_NOACTIVATE))
        return kToolBarType;
    return 0;
}

} // namespace

namespace winimpl {

// For the dialog layer's native controls (declared there, the only user): the widget that shows a window,
// the delivery of an event to a native widget past the input filter, and the key a virtual key stands for.
QWidget* ScreenWidgetOf(HWND hwnd)
{
    return WidgetOf(hwnd);
}

bool ScreenDeliverEvent(QObject* receiver, QEvent* event)
{
    ++t_delivering;
    bool handled = QCoreApplication::sendEvent(receiver, event);
    --t_delivering;
    return handled;
}

int ScreenQtKey(int vk, bool onKeypad, bool& keypad)
{
    return QtKeyFromVk(vk, onKeypad, keypad);
}

void ScreenWindowDeleter::operator()(ScreenWindow* screen) const
{
    if (screen && screen->widget) {
        screen->widget->hide();
        // Children go with their own records; detach them so deleting this widget does not delete theirs.
        for (QObject* child : screen->widget->children())
            if (auto* cw = dynamic_cast<ScreenWidget*>(child))
                cw->setParent(nullptr);
        delete screen->widget.data();
    }
    delete screen;
}

bool ScreenAvailable()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && qobject_cast<QApplication*>(app) && QThread::currentThread() == app->thread();
}

void ScreenCreate(WindowRecord& w)
{
    if (!ScreenAvailable())
        return;
    EnsureFilter();
    w.screen.reset(new ScreenWindow);
    ScreenSync(w);
}

void ScreenSync(WindowRecord& w)
{
    if (!w.screen || !ScreenAvailable())
        return;
    bool child = (w.style & WS_CHILD) != 0;
    // An owned top-level window is a Qt window of its owner's: transient for it and kept above it.
    QWidget* parentWidget = WidgetOf(child ? w.parent : w.owner);
    if (child && !parentWidget)
        return;
    const Qt::WindowFlags flags = child ? Qt::WindowFlags(Qt::Widget) : TopLevelFlags(w, parentWidget != nullptr);
    ScreenWidget* widget = w.screen->widget.data();
    int typeHint = 0; // a new top-level window's type, given once its geometry is in place
    if (!widget) {
        widget = new ScreenWidget(w.handle, parentWidget);
        w.screen->widget = widget;
        if (!child) {
            widget->setWindowFlags(flags);
            const bool takesKeys = !(flags & Qt::WindowDoesNotAcceptFocus);
            widget->setFocusPolicy(takesKeys ? Qt::StrongFocus : Qt::NoFocus);
            widget->setAttribute(Qt::WA_ShowWithoutActivating, !takesKeys);
            widget->setWindowTitle(QString::fromStdString(AnsiToUtf8Lossless(w.text)));
            if (!w.screen->icon.isNull())
                widget->setWindowIcon(w.screen->icon);
            typeHint = WindowTypeHint(w, flags);
        }
    } else if (widget->parentWidget() != parentWidget) {
        if (child)
            widget->setParent(parentWidget);
        else
            widget->setParent(parentWidget, flags);
    }
    QRect g;
    if (child) {
        WindowRecord* p = Find(w.parent);
        QPoint origin(p->client.left, p->client.top);
        if (!(p->style & WS_CHILD)) {
            RECT in = SystemFrameInsets(*p);
            origin -= QPoint(in.left, in.top);
        }
        g = QRect(origin.x() + w.rect.left, origin.y() + w.rect.top, w.rect.right - w.rect.left,
                  w.rect.bottom - w.rect.top);
        widget->m_imageOffset = QPoint(0, 0);
    } else {
        RECT in = SystemFrameInsets(w);
        g = QRect(w.rect.left + in.left, w.rect.top + in.top,
                  std::max<LONG>(1, w.rect.right - w.rect.left - in.left - in.right),
                  std::max<LONG>(1, w.rect.bottom - w.rect.top - in.top - in.bottom));
        widget->m_imageOffset = QPoint(in.left, in.top);
    }
    if (widget->geometry() != g) {
        if (!child && HasFixedSize(w, widget->windowFlags()))
            widget->setFixedSize(g.size());
        widget->setGeometry(g);
    }
    if (typeHint != 0) {
        // The plugin reads the hint when it is given the window's flags: the native window is made now and given
        // them again with the hint in place, before it is ever shown. It is made at the window's own geometry: one
        // made at a new widget's default size can report that size back late on a loaded machine, and the window
        // would take it as the window manager's.
        widget->winId();
        if (QWindow* handle = widget->windowHandle()) {
            handle->setProperty(kWindowTypeProperty, typeHint);
            const Qt::WindowFlags given = handle->flags();
            handle->setFlags(given | Qt::WindowContextHelpButtonHint);
            handle->setFlags(given);
        }
    }
    if (child) {
        // As the window system clips a child to its parent's client area: a page larger than its view must not
        // cover the view's scroll bars.
        const WindowRecord* p = Find(w.parent);
        const QRect parentClient(g.topLeft() - QPoint(w.rect.left, w.rect.top),
                                 QSize(p->client.right - p->client.left, p->client.bottom - p->client.top));
        widget->ShowPart(g.intersected(parentClient).translated(-g.topLeft()));
    }
    bool visible = (w.style & WS_VISIBLE) != 0;
    if (widget->isVisibleTo(widget->parentWidget() ? widget->parentWidget() : widget) != visible ||
        widget->isHidden() == visible)
        widget->setVisible(visible);
    widget->setEnabled(true);
    widget->update();
    // Children sit in the client area: when it moves or changes size, they move and are clipped anew.
    const QRect client(w.client.left, w.client.top, w.client.right - w.client.left, w.client.bottom - w.client.top);
    if (w.screen->client != client) {
        w.screen->client = client;
        for (HWND c : std::vector<HWND>(w.children))
            if (WindowRecord* cw = Find(c); cw && (cw->style & WS_CHILD))
                ScreenSync(*cw);
    }
}

void ScreenSetText(WindowRecord& w)
{
    if (QWidget* widget = (w.screen ? w.screen->widget.data() : nullptr); widget && widget->isWindow())
        widget->setWindowTitle(QString::fromStdString(AnsiToUtf8Lossless(w.text)));
}

void ScreenSetIcon(WindowRecord& w, const BitmapPixels& color, const BitmapPixels& mask)
{
    if (!w.screen || color.bits == nullptr)
        return;
    QImage image(color.width, color.height, QImage::Format_ARGB32);
    for (int y = 0; y < color.height; ++y)
        for (int x = 0; x < color.width; ++x) {
            const uint32_t rgb = color.bits[y * color.stride + x] & 0xFFFFFF;
            // A set mask pixel shows what lies behind: transparent in a window-system icon.
            const bool clear = mask.bits != nullptr && x < mask.width && y < mask.height &&
                               (mask.bits[y * mask.stride + x] & 0xFFFFFF) != 0;
            image.setPixel(x, y, clear ? 0u : (0xFF000000u | rgb));
        }
    w.screen->icon = QIcon(QPixmap::fromImage(image));
    if (QWidget* widget = w.screen->widget.data(); widget && widget->isWindow())
        widget->setWindowIcon(w.screen->icon);
}

void ScreenRaise(WindowRecord& w)
{
    if (!w.screen || !ScreenAvailable())
        return;
    // Restack the siblings bottom to top so that Qt's order matches the table's.
    std::vector<HWND> siblings;
    if (WindowRecord* p = Find(w.parent); p && (w.style & WS_CHILD))
        siblings = p->children;
    else
        siblings = TopLevelWindows();
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it)
        if (QWidget* sw = WidgetOf(*it); sw && !sw->isWindow())
            sw->raise();
}

void ScreenActivate(WindowRecord& w)
{
    if (!w.screen || !w.screen->widget || !ScreenAvailable() || IsOffscreen())
        return;
    // Already the window system's active window: asking again would only bring another activation back.
    if (QApplication::activeWindow() == w.screen->widget.data())
        return;
    // A window that never takes the keys (a floating bar, a pop-up) is not handed them by the window system either.
    if (w.screen->widget->windowFlags() & Qt::WindowDoesNotAcceptFocus)
        return;
    w.screen->widget->raise();
    w.screen->widget->activateWindow();
}

void ScreenPumpEvents(bool wait, int timeoutMs)
{
    if (!ScreenAvailable())
        return;
    EnsureFilter();
    ShellApplyTrayIcons();
    if (!wait) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    if (timeoutMs >= 0 && g_wakeTimer)
        g_wakeTimer->start(timeoutMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (g_wakeTimer)
        g_wakeTimer->stop();
}

void ScreenSyncModifierKeys()
{
    if (!ScreenAvailable() || IsOffscreen())
        return;
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    const struct {
        int vk;
        Qt::KeyboardModifier modifier;
    } keys[] = { { VK_SHIFT, Qt::ShiftModifier }, { VK_CONTROL, Qt::ControlModifier }, { VK_MENU, Qt::AltModifier } };
    for (const auto& key : keys) {
        if (!AsyncKeyDown(key.vk) || (held & key.modifier))
            continue;
        RawInput in;
        in.kind = RawInput::Kind::KeyUp;
        in.vk = static_cast<UINT>(key.vk);
        in.scan = ScanCodeOf(key.vk);
        GetCursorPos(&in.pt);
        DeliverInput(in);
    }
}

void ScreenWake()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(app->thread()))
        d->wakeUp();
}

bool ScreenSetCursorPos(int x, int y)
{
    if (!ScreenAvailable() || IsOffscreen())
        return false;
    QCursor::setPos(x, y);
    return true;
}

void ScreenShowCursor(bool show, int shape, const CursorPicture* picture)
{
    if (!ScreenAvailable())
        return;
    if (show && picture) {
        QImage image(kCursorSize, kCursorSize, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x) {
                // The display has no inverting pointer pixels; they show black, as on a light background.
                const char px = picture->pixels[static_cast<size_t>(y * picture->width + x)];
                if (px == '#' || px == '~')
                    image.setPixel(x, y, 0xFF000000u);
                else if (px == 'o')
                    image.setPixel(x, y, 0xFFFFFFFFu);
            }
        QCursor cursor(QPixmap::fromImage(image), picture->hotX, picture->hotY);
        if (QGuiApplication::overrideCursor())
            QGuiApplication::changeOverrideCursor(cursor);
        else
            QGuiApplication::setOverrideCursor(cursor);
        return;
    }
    Qt::CursorShape q = Qt::ArrowCursor;
    switch (shape) {
    case 32513:
        q = Qt::IBeamCursor;
        break;
    case 32514:
        q = Qt::WaitCursor;
        break;
    case 32515:
        q = Qt::CrossCursor;
        break;
    case 32516:
        q = Qt::UpArrowCursor;
        break;
    case 32642:
        q = Qt::SizeFDiagCursor;
        break;
    case 32643:
        q = Qt::SizeBDiagCursor;
        break;
    case 32644:
        q = Qt::SizeHorCursor;
        break;
    case 32645:
        q = Qt::SizeVerCursor;
        break;
    case 32646:
        q = Qt::SizeAllCursor;
        break;
    case 32648:
        q = Qt::ForbiddenCursor;
        break;
    case 32649:
        q = Qt::PointingHandCursor;
        break;
    case 32650:
        q = Qt::BusyCursor;
        break;
    default:
        break;
    }
    if (!show)
        q = Qt::BlankCursor;
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(q));
    else
        QGuiApplication::setOverrideCursor(QCursor(q));
}

void ScreenSendInput(const RawInput& in, BYTE text)
{
    if (!ScreenAvailable()) {
        RawInput direct = in;
        if (in.kind == RawInput::Kind::KeyDown || in.kind == RawInput::Kind::KeyUp) {
            bool keypad = false;
            int key = QtKeyFromVk(static_cast<int>(in.vk), in.extended, keypad);
            VkFromQt(key, keypad ? Qt::KeypadModifier : Qt::NoModifier, direct.extended);
            direct.scan = ScanCodeOf(static_cast<int>(in.vk));
        }
        DeliverInput(direct);
        return;
    }
    EnsureFilter();
    QWidget* sink = g_sink.data();
    const QPointF gp(in.pt.x, in.pt.y);
    switch (in.kind) {
    case RawInput::Kind::MouseMove: {
        QMouseEvent e(QEvent::MouseMove, gp, gp, gp, Qt::NoButton, AsyncButtons(), AsyncModifiers());
        SendAsInput(sink, &e);
        break;
    }
    case RawInput::Kind::ButtonDown:
    case RawInput::Kind::ButtonUp: {
        bool down = in.kind == RawInput::Kind::ButtonDown;
        Qt::MouseButton b = ButtonFromVk(in.button);
        Qt::MouseButtons buttons = AsyncButtons();
        buttons.setFlag(b, down);
        QMouseEvent e(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, gp, gp, gp, b, buttons,
                      AsyncModifiers());
        // Scripted presses happen when they are sent, on the program's clock.
        e.setTimestamp(GetTickCount());
        SendAsInput(sink, &e);
        break;
    }
    case RawInput::Kind::Wheel: {
        QWheelEvent e(gp, gp, QPoint(), QPoint(0, in.wheel), AsyncButtons(), AsyncModifiers(), Qt::NoScrollPhase,
                      false);
        SendAsInput(sink, &e);
        break;
    }
    case RawInput::Kind::KeyDown:
    case RawInput::Kind::KeyUp: {
        bool keypad = false;
        int key = QtKeyFromVk(static_cast<int>(in.vk), in.extended, keypad);
        Qt::KeyboardModifiers mods = AsyncModifiers();
        if (keypad)
            mods |= Qt::KeypadModifier;
        QString s = text ? QString(QChar(static_cast<ushort>(text))) : QString();
        QKeyEvent e(in.kind == RawInput::Kind::KeyDown ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, s, in.repeat,
                    static_cast<ushort>(in.repeatCount));
        SendAsInput(sink, &e);
        break;
    }
    case RawInput::Kind::Char: {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(static_cast<ushort>(in.ch))));
        SendAsInput(sink, &e);
        break;
    }
    }
}

namespace {
// The items of a menu bar laid out left to right in window coordinates (mnemonic marks left out of the text).
struct MenuBarItem {
    QString text;
    QRect rect;
};
std::vector<MenuBarItem> MenuBarLayout(const WindowRecord& w)
{
    std::vector<MenuBarItem> items;
    if (!w.menu || (w.style & WS_CHILD) || !IsMenu(w.menu))
        return items;
    RECT frame = SystemFrameInsets(w);
    int top = frame.top, height = GetSystemMetrics(SM_CYMENU);
    QFontMetrics metrics(QApplication::font());
    int x = frame.left + 4;
    for (int i = 0; i < GetMenuItemCount(w.menu); ++i) {
        MenuItemInfo info;
        GetMenuItemInfoAt(w.menu, i, &info);
        QString text = QString::fromStdString(AnsiToUtf8Lossless(MenuLabel(info.text)));
        int width = metrics.horizontalAdvance(text) + 12;
        items.push_back(MenuBarItem { text, QRect(x, top, width, height) });
        x += width;
    }
    return items;
}
} // namespace

int ScreenMenuBarItemAt(const WindowRecord& w, POINT screen)
{
    if (!ScreenAvailable())
        return -1;
    POINT origin = WindowOriginOnScreen(w);
    QPoint p(screen.x - origin.x, screen.y - origin.y);
    std::vector<MenuBarItem> items = MenuBarLayout(w);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].rect.contains(p))
            return static_cast<int>(i);
    }
    return -1;
}

bool ScreenMenuBarItemRect(const WindowRecord& w, int index, RECT* itemRect)
{
    if (!ScreenAvailable() || !itemRect)
        return false;
    std::vector<MenuBarItem> items = MenuBarLayout(w);
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        return false;
    POINT origin = WindowOriginOnScreen(w);
    QRect r = items[static_cast<size_t>(index)].rect.translated(origin.x, origin.y);
    *itemRect = RECT { r.left(), r.top(), r.right() + 1, r.bottom() + 1 };
    return true;
}

void PaintWindow(HWND hwnd, QPainter& painter, const QRect& area, QPoint widgetOrigin)
{
    WindowRecord* w = Find(hwnd);
    if (!w) {
        painter.fillRect(area, Qt::white);
        return;
    }
    // The frame the window system does not draw: borders, edges, a child's caption and the scroll bars.
    auto color = [](int index) {
        COLORREF c = GetSysColor(index);
        return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
    };
    QRect whole(-widgetOrigin.x(), -widgetOrigin.y(), w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
    QRect client(w->client.left - widgetOrigin.x(), w->client.top - widgetOrigin.y(), w->client.right - w->client.left,
                 w->client.bottom - w->client.top);
    if (whole != client) {
        painter.fillRect(whole, color(COLOR_BTNFACE));
        if (w->style & WS_BORDER)
            painter.setPen(color(COLOR_WINDOWFRAME)), painter.drawRect(whole.adjusted(0, 0, -1, -1));
        if ((w->style & WS_CAPTION) == WS_CAPTION && (w->style & WS_CHILD)) {
            RECT in = NonClientInsets(*w);
            int frame = (w->style & WS_THICKFRAME) ? 4 : 1;
            QRect caption(whole.left() + frame, whole.top() + frame, whole.width() - 2 * frame, in.top - frame - 1);
            bool active = GetParent(hwnd) &&
                          SendMessage(GetParent(hwnd), WM_MDIGETACTIVE, 0, 0) == reinterpret_cast<LRESULT>(hwnd);
            painter.fillRect(caption, color(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
            painter.setPen(color(COLOR_CAPTIONTEXT));
            painter.drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             QString::fromStdString(AnsiToUtf8Lossless(w->text)));
        }
        for (const MenuBarItem& item : MenuBarLayout(*w)) {
            painter.setPen(color(COLOR_MENUTEXT));
            painter.drawText(item.rect.translated(-widgetOrigin), Qt::AlignCenter, item.text);
        }
        for (int which : { SB_VERT, SB_HORZ }) {
            RECT bar;
            int arrow = 0, thumbStart = 0, thumbLength = 0;
            if (!ScrollBarParts(*w, which, &bar, &arrow, &thumbStart, &thumbLength))
                continue;
            QRect r(bar.left - widgetOrigin.x(), bar.top - widgetOrigin.y(), bar.right - bar.left,
                    bar.bottom - bar.top);
            painter.fillRect(r, color(COLOR_SCROLLBAR).lighter(110));
            bool vertical = which == SB_VERT;
            auto part = [&](int start, int length) {
                QRect p = vertical ? QRect(r.left(), r.top() + start, r.width(), length)
                                   : QRect(r.left() + start, r.top(), length, r.height());
                painter.fillRect(p, color(COLOR_BTNFACE));
                painter.setPen(color(COLOR_BTNHIGHLIGHT));
                painter.drawLine(p.topLeft(), p.topRight());
                painter.drawLine(p.topLeft(), p.bottomLeft());
                painter.setPen(color(COLOR_BTNSHADOW));
                painter.drawLine(p.bottomLeft(), p.bottomRight());
                painter.drawLine(p.topRight(), p.bottomRight());
            };
            int length = vertical ? r.height() : r.width();
            part(0, arrow);
            part(length - arrow, arrow);
            part(thumbStart, thumbLength);
        }
    }
    if (!w->backing) {
        painter.fillRect(client.intersected(area), Qt::white);
        return;
    }
    BitmapPixels px = GetBitmapPixels(w->backing);
    if (!px.bits)
        return;
    QImage image(reinterpret_cast<const uchar*>(px.bits), px.width, px.height, px.stride * 4, QImage::Format_RGB32);
    painter.drawImage(client.topLeft(), image);
}

} // namespace winimpl

namespace {
QWidget* TopWidgetOf(HWND hwnd)
{
    HWND top = GetAncestor(hwnd, GA_ROOT);
    winimpl::WindowRecord* w = winimpl::Find(top);
    return (w && w->screen) ? w->screen->widget.data() : nullptr;
}
} // namespace

bool WaitUntilShownOnScreen(HWND hwnd, int maxRounds)
{
    QWidget* widget = TopWidgetOf(hwnd);
    if (!widget || !winimpl::ScreenAvailable())
        return false;
    for (int i = 0; i < maxRounds; ++i) {
        QWindow* window = widget->windowHandle();
        if (window && window->isExposed())
            return true;
        winimpl::ScreenPumpEvents(true, 50);
    }
    return false;
}

bool SaveScreenshot(HWND hwnd, const char* pngPath)
{
    QWidget* widget = TopWidgetOf(hwnd);
    if (!widget || !pngPath || !winimpl::ScreenAvailable())
        return false;
    // Let every pending repaint reach the screen first.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    widget->repaint();
    QPixmap shot;
    if (!IsOffscreen() && widget->screen()) {
        QRect frame = widget->frameGeometry();
        shot = widget->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    }
    if (shot.isNull())
        shot = widget->grab();
    return !shot.isNull() && shot.save(QString::fromLocal8Bit(pngPath), "PNG");
}
