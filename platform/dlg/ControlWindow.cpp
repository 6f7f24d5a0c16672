/*
 * Runs dialog controls as Win32-style windows, each shown by a Qt widget that lies inside the
 * window's own screen widget. A window procedure shared by the registered classes finds the
 * control object by its handle and calls Proc, whose fallback, Default, looks after font, focus,
 * geometry, painting and input. Input travels from window message to synthetic Qt event; reactions
 * travel back through Notify to the parent, at once or queued according to whether a control call
 * is running. Drawing by the program and by the parent reaches the screen by way of a key colour
 * that is turned transparent. A class has to be registered before its windows are made, and a
 * widget hosted before drawing can be shown over it.
 */
#include "platform/dlg/ControlWindow.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

#include "platform/core/Ansi.h"
#include "platform/dlg/DrawItem.h"
#include "platform/font/FontService.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTable.h"

namespace winimpl {
// Defined by the window layer's screen side for the native controls of this layer.
QWidget* ScreenWidgetOf(HWND hwnd);
void PaintWindow(HWND hwnd, QPainter& painter, const QRect& area, QPoint widgetOrigin);
bool ScreenDeliverEvent(QObject* receiver, QEvent* event);
int ScreenQtKey(int vk, bool onKeypad, bool& keypad);
} // namespace winimpl

namespace winimpl {
// The buttons a mouse message's MK_ flags hold down, for the events handed to native widgets (also a dropped
// combo-box list's).
Qt::MouseButtons ButtonsOf(WPARAM flags)
{
    // Starts with no button. MK_LBUTTON | MK_RBUTTON gives LeftButton | RightButton, while other
    // flags such as MK_SHIFT are ignored here, because modifiers are read from the key state
    // instead.
    Qt::MouseButtons b;
    if (flags & MK_LBUTTON)
        b |= Qt::LeftButton;
    if (flags & MK_RBUTTON)
        b |= Qt::RightButton;
    if (flags & MK_MBUTTON)
        b |= Qt::MiddleButton;
    return b;
}
} // namespace winimpl

// The Qt objects that belong to a control. QPointer turns null when Qt deletes the widget first,
// for instance together with its parent, so code here tests the pointer before use and nothing is
// deleted twice.
struct ControlWindow::Host {
    QPointer<QWidget> widget;
    QPointer<QWidget> over;        // shows the program's drawing over the widget
    QPointer<QWidget> mouseTarget; // the widget a button press went to, until the release
};

namespace {

// The control objects by window. A control whose window goes while one of its own calls is still running is kept
// until that call returns.
struct Slot {
    std::unique_ptr<ControlWindow> control;
    // Proc calls now running for this window, nested ones included. The slot may go only when this
    // is back at zero.
    int depth { 0 };
    // Set by WM_NCDESTROY. From then on From() answers null and new messages bypass the control,
    // even while the object still exists.
    bool destroyed { false };
};
std::map<HWND, Slot> g_controls;
// Keyed by the class name in lower case, so the lookup at window creation does not depend on case.
std::map<std::string, ControlFactory> g_factories;
// Depth of control procedures running: a native widget reacting inside one reacts to the program or to input
// handed on, and its notifications go out at once; outside one it reacts to the window system by itself.
thread_local int t_handling = 0;

// Null gives an empty string. The cast to unsigned char matters because tolower is undefined for
// negative values, which a plain char above 0x7F can have.
std::string Lower(const char* text)
{
    std::string s = text ? text : "";
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

LRESULT ControlClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        // Holds 127 characters and the terminator; a longer class name would be cut off and not
        // match its factory.
        char name[128] = {};
        GetClassName(hwnd, name, sizeof name);
        auto factory = g_factories.find(Lower(name));
        if (factory == g_factories.end())
            return FALSE;
        // The object must exist before WM_CREATE arrives, because that message is already answered
        // by its Proc.
        g_controls[hwnd].control = factory->second(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    auto it = g_controls.find(hwnd);
    if (it == g_controls.end() || !it->second.control || it->second.destroyed)
        return DefWindowProc(hwnd, message, wParam, lParam);
    // The raw pointer stays valid through the call, since the raised depth keeps a nested
    // WM_NCDESTROY from erasing the slot.
    ControlWindow* control = it->second.control.get();
    ++it->second.depth;
    ++t_handling;
    LRESULT result = control->Proc(message, wParam, lParam);
    --t_handling;
    // The map does not move its elements; look the slot up again all the same, it is cheap and plainly safe.
    auto again = g_controls.find(hwnd);
    if (message == WM_NCDESTROY)
        again->second.destroyed = true;
    // If a parent destroys the control while handling its WM_COMMAND, depth is 2 during
    // WM_NCDESTROY and falls to 1, so the object lives on. The outer call then brings it to 0 and
    // erases it.
    if (--again->second.depth == 0 && again->second.destroyed)
        g_controls.erase(again);
    return result;
}

Qt::KeyboardModifiers CurrentModifiers()
{
    Qt::KeyboardModifiers m;
    // The high bit of GetKeyState means the key is down; the low bit is only the toggle state, so
    // it is masked out.
    if (GetKeyState(VK_SHIFT) & 0x8000)
        m |= Qt::ShiftModifier;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        m |= Qt::ControlModifier;
    if (GetKeyState(VK_MENU) & 0x8000)
        m |= Qt::AltModifier;
    return m;
}

// Turns a GDI font into a Qt font sized in pixels. A null or unreadable handle is treated as an
// empty LOGFONT, which ends up as MS Sans Serif, normal weight, 11 pixels.
QFont QtFontOf(HFONT handle)
{
    LOGFONT lf;
    if (!handle || GetObject(handle, sizeof lf, &lf) != sizeof lf)
        lf = LOGFONT {};
    QFont font(QString::fromStdString(ResolveFontFamily(lf.lfFaceName[0] ? lf.lfFaceName : "MS Sans Serif")));
    font.setWeight(QFont::Weight(lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    double em = 11.0;
    // A negative lfHeight is the em size itself: -11 gives 11 pixels.
    if (lf.lfHeight < 0) {
        em = -static_cast<double>(lf.lfHeight);
    } else if (lf.lfHeight > 0) {
        // A positive lfHeight is the cell height, ascent plus descent, so the em size is worked
        // out from a probe at 1000 pixels. With lfHeight 16 and a probe cell of 1200, em is 16 *
        // 1000 / 1200 = 13.33, rounded to 13.
        QFont probe = font;
        probe.setPixelSize(1000);
        const QFontMetricsF m(probe);
        em = lf.lfHeight * 1000.0 / std::max(1.0, m.ascent() + m.descent());
    }
    // Qt accepts only pixel sizes above zero, hence the lower bound of 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(em))));
    return font;
}

// The window's image over the area (widget coordinates of its screen widget), the see-through colour left out.
QImage ImageWithoutKey(HWND hwnd, const QRect& area)
{
    QImage image(area.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The scope ends the painter before the pixels are read and changed directly below.
        QPainter painter(&image);
        // Moves the area's corner to the image's origin: for an area starting at (20, 5), widget
        // pixel (20, 5) lands on image pixel (0, 0).
        painter.translate(-area.topLeft());
        winimpl::PaintWindow(hwnd, painter, area, QPoint(0, 0));
    }
    const QRgb key = qRgb(GetRValue(ControlWindow::kSeeThroughColour), GetGValue(ControlWindow::kSeeThroughColour),
                          GetBValue(ControlWindow::kSeeThroughColour));
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Only an exact match of the three colour bytes becomes transparent; alpha is masked out
        // of the comparison. A pixel blended with the key colour stays visible.
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                row[x] = 0;
    }
    return image;
}

// Lies over a control's native widget and shows what the program drew on the control's own image.
class DrawingOver : public QWidget {
public:
    DrawingOver(HWND hwnd, QWidget* screen) : QWidget(screen), m_hwnd(hwnd)
    {
        // Clicks have to reach the native widget underneath, and without a system background the
        // transparent pixels let that widget show.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QRect area = event->rect();
        QPainter painter(this);
        // The event's area is in this widget's coordinates but the image is in those of the screen
        // widget. With this widget at (2, 2), area (0, 0) 10x10 is fetched from (2, 2) 10x10.
        painter.drawImage(area.topLeft(), ImageWithoutKey(m_hwnd, area.translated(pos())));
    }

private:
    HWND m_hwnd;
};

// Shows an owner-drawn control's image with its see-through colour left out, so that what the parent drew on its
// own surface under the control shows there.
class SeeThrough : public QObject {
public:
    // Being a child of the widget it filters, the object is deleted with it. The widget is
    // declared not opaque so that Qt paints what lies beneath it first.
    SeeThrough(HWND hwnd, QWidget* widget) : QObject(widget), m_hwnd(hwnd)
    {
        widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
        widget->setAttribute(Qt::WA_NoSystemBackground, true);
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const QRect area = static_cast<QPaintEvent*>(event)->rect();
        const QImage image = ImageWithoutKey(m_hwnd, area);
        QPainter painter(widget);
        painter.drawImage(area.topLeft(), image);
        // The event is swallowed, so the widget's own painting does not run and cover the
        // transparent places again.
        return true;
    }

private:
    HWND m_hwnd;
};

// Puts a window's widget back under its siblings whenever their order changes.
class StayBelow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // lower() itself raises a ZOrderChange, so the flag keeps the filter from answering its
        // own move.
        if (event->type() == QEvent::ZOrderChange && !m_lowering) {
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->parentWidget()) {
                const QObjectList& siblings = w->parentWidget()->children();
                // Qt keeps child widgets in stacking order, the lowest first; a widget already in
                // front of the list needs no move.
                if (!siblings.isEmpty() && siblings.first() != w) {
                    m_lowering = true;
                    w->lower();
                    m_lowering = false;
                }
            }
        }
        return false;
    }

private:
    bool m_lowering { false };
};

} // namespace

ControlWindow::ControlWindow(HWND hwnd) : m_hwnd(hwnd), m_host(std::make_unique<Host>()) {}

ControlWindow::~ControlWindow()
{
    // The pointer is null if the screen widget went first and took the native widget along. The
    // drawing overlay is not deleted here, as its parent, the screen widget, owns it.
    delete m_host->widget.data();
}

// Answers null once WM_NCDESTROY has been handled, even if an outer call still keeps the object
// alive.
ControlWindow* ControlWindow::From(HWND hwnd)
{
    auto it = g_controls.find(hwnd);
    return (it == g_controls.end() || it->second.destroyed) ? nullptr : it->second.control.get();
}

int ControlWindow::Id() const
{
    return GetDlgCtrlID(m_hwnd);
}

DWORD ControlWindow::Style() const
{
    return static_cast<DWORD>(GetWindowLong(m_hwnd, GWL_STYLE));
}

HWND ControlWindow::Parent() const
{
    return GetParent(m_hwnd);
}

void ControlWindow::OnCreate(const CREATESTRUCT&) {}

LRESULT ControlWindow::Proc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return Default(message, wParam, lParam);
}

LRESULT ControlWindow::Default(UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* widget = m_host->widget.data();
    switch (message) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs)
            OnCreate(*cs);
        // A font that OnCreate has already chosen is kept.
        if (!m_font)
            m_font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        // Zero makes the next FontHeight call measure again.
        m_fontHeight = 0;
        // The pointer is fetched again because OnCreate may only just have hosted the widget; the
        // copy taken at the top would still be null.
        if (QWidget* w = m_host->widget.data()) {
            w->setFont(QtFontOf(m_font));
            w->setEnabled(!(Style() & WS_DISABLED));
        }
        OnFontChanged();
        return 0;
    }
    case WM_SETFONT:
        m_font = reinterpret_cast<HFONT>(wParam);
        m_fontHeight = 0;
        if (widget)
            widget->setFont(QtFontOf(m_font));
        // Called after the widget has its new font and the cached height is cleared, so the
        // derived class measures with current values.
        OnFontChanged();
        if (LOWORD(static_cast<DWORD>(lParam)))
            InvalidateRect(m_hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_ENABLE:
        if (widget)
            widget->setEnabled(wParam != 0);
        OnEnabledChanged(wParam != 0);
        return 0;
    case WM_GETDLGCODE:
        return static_cast<LRESULT>(DialogCode());
    case WM_SETFOCUS:
        if (widget)
            widget->setFocus(Qt::OtherFocusReason);
        return 0;
    case WM_KILLFOCUS:
        // Checked first so that focus which has already moved to another widget is left alone.
        if (widget && widget->hasFocus())
            widget->clearFocus();
        return 0;
    case WM_SIZE:
    case WM_MOVE:
        if (widget) {
            RECT r;
            GetWindowRect(m_hwnd, &r);
            // Coordinates are relative to the screen widget, so the origin is (0, 0) and only the
            // size counts: a window from 100 to 180 across gives width 80. The border is covered
            // too, because the window rectangle is used and not the client one.
            widget->setGeometry(0, 0, r.right - r.left, r.bottom - r.top);
        }
        PlaceDrawingOver();
        return DefWindowProc(m_hwnd, message, wParam, lParam);
    case WM_ERASEBKGND:
        if (m_host->over)
            return 1; // the default painting below leaves the see-through colour
        return DefWindowProc(m_hwnd, message, wParam, lParam);
    case WM_PAINT:
        if (m_host->over) {
            // The native widget shows the control; the image keeps only what the program draws after this.
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(m_hwnd, &ps);
            if (dc) {
                HBRUSH key = CreateSolidBrush(kSeeThroughColour);
                // Only the invalid rectangle goes back to the key colour; what the program drew
                // outside it stays visible.
                FillRect(dc, &ps.rcPaint, key);
                DeleteObject(key);
            }
            EndPaint(m_hwnd, &ps);
            return 0;
        }
        return DefWindowProc(m_hwnd, message, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        if (widget) {
            if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
                if (!(Style() & WS_DISABLED) && TakesFocus())
                    SetFocus(m_hwnd);
                // Capture brings the release here even when the pointer has left the window;
                // without it the widget could stay pressed. A double click takes it too, since it
                // has its own release.
                SetCapture(m_hwnd);
            }
            ForwardInput(message, wParam, lParam);
            // A reaction to the release may have moved the capture elsewhere, so it is given up
            // only if this window still holds it.
            if (message == WM_LBUTTONUP && GetCapture() == m_hwnd)
                ReleaseCapture();
            return 0;
        }
        return DefWindowProc(m_hwnd, message, wParam, lParam);
    default:
        return DefWindowProc(m_hwnd, message, wParam, lParam);
    }
}

// Takes ownership of the widget in every case. Without a screen widget it is deleted and the
// control runs on without one. The widget must not be the one already hosted, because that one is
// deleted first.
void ControlWindow::HostWidget(void* nativeWidget)
{
    auto* widget = static_cast<QWidget*>(nativeWidget);
    QWidget* screen = winimpl::ScreenWidgetOf(m_hwnd);
    if (!widget)
        return;
    if (!screen) {
        delete widget;
        return;
    }
    delete m_host->widget.data();
    m_host->widget = widget;
    widget->setParent(screen);
    // Focus is the window table's: the widget is told when it has it, never takes it on its own.
    widget->setFocusPolicy(Qt::NoFocus);
    RECT r;
    GetWindowRect(m_hwnd, &r);
    widget->setGeometry(0, 0, r.right - r.left, r.bottom - r.top);
    // setParent hides a widget, so it has to be shown explicitly.
    widget->show();
}

// Does nothing without a hosted widget, or when the overlay already exists.
void ControlWindow::ShowDrawingOverWidget()
{
    QWidget* screen = winimpl::ScreenWidgetOf(m_hwnd);
    if (!screen || !m_host->widget || m_host->over)
        return;
    m_host->over = new DrawingOver(m_hwnd, screen);
    RECT client;
    GetClientRect(m_hwnd, &client);
    // Clears the control's image at once, since anything painted there earlier would otherwise
    // appear over the native widget.
    if (HDC dc = GetDC(m_hwnd)) {
        HBRUSH key = CreateSolidBrush(kSeeThroughColour);
        FillRect(dc, &client, key);
        DeleteObject(key);
        ReleaseDC(m_hwnd, dc);
    }
    PlaceDrawingOver();
    m_host->over->show();
}

void ControlWindow::PlaceDrawingOver()
{
    QWidget* over = m_host->over.data();
    if (!over)
        return;
    // Over the client area, in the window's coordinates.
    RECT window, client;
    GetWindowRect(m_hwnd, &window);
    GetClientRect(m_hwnd, &client);
    POINT origin { 0, 0 };
    ClientToScreen(m_hwnd, &origin);
    // With the window's left edge at 100 and the client origin at 102, the overlay starts at x =
    // 2. The client rectangle begins at zero, so its right and bottom are the size.
    over->setGeometry(origin.x - window.left, origin.y - window.top, client.right, client.bottom);
    over->raise();
}

void ControlWindow::KeepWidgetBelow()
{
    QWidget* screen = winimpl::ScreenWidgetOf(m_hwnd);
    if (!screen)
        return;
    // The filter goes on the screen widget, which is the one stacked among the siblings, not on
    // the native widget inside it. Each call adds another filter, so one call per window is
    // enough.
    screen->installEventFilter(new StayBelow(screen));
    screen->lower();
}

void* ControlWindow::NativeWidget() const
{
    return m_host->widget.data();
}

bool ControlWindow::InControlCall()
{
    return t_handling > 0;
}

bool ControlWindow::ForwardInput(UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* root = m_host->widget.data();
    if (!root)
        return false;
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: {
        // Mouse messages carry client coordinates, while the widget starts at the window's corner.
        // Client x = 5 with the client origin at 102 is screen 107; with the window at 100 that
        // gives local 7.
        POINT screen { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        ClientToScreen(m_hwnd, &screen);
        RECT wr;
        GetWindowRect(m_hwnd, &wr);
        const QPoint local(screen.x - wr.left, screen.y - wr.top);
        QEvent::Type type = QEvent::MouseMove;
        Qt::MouseButton button = Qt::NoButton;
        switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            type = message == WM_LBUTTONDOWN ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick;
            button = Qt::LeftButton;
            break;
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            type = QEvent::MouseButtonPress;
            button = message == WM_RBUTTONDOWN ? Qt::RightButton : Qt::MiddleButton;
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            type = QEvent::MouseButtonRelease;
            button = message == WM_LBUTTONUP   ? Qt::LeftButton
                     : message == WM_RBUTTONUP ? Qt::RightButton
                                               : Qt::MiddleButton;
            break;
        default:
            break;
        }
        QWidget* target = m_host->mouseTarget.data();
        // A press or double click picks the child under the pointer. Later moves and releases go
        // to that same child, so a drag continues outside it; with no press pending, a move goes
        // to whatever lies under the pointer.
        if (!target || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            target = root->childAt(local);
            if (!target)
                target = root;
        }
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            m_host->mouseTarget = target;
        const QPointF pos = target->mapFrom(root, QPointF(local));
        QMouseEvent event(type, pos, QPointF(screen.x, screen.y), button, winimpl::ButtonsOf(wParam), CurrentModifiers());
        winimpl::ScreenDeliverEvent(target, &event);
        // The target is dropped only when the last button is up. If right is released while wParam
        // still has MK_LBUTTON, the left drag keeps its target.
        if (type == QEvent::MouseButtonRelease && !(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
            m_host->mouseTarget = nullptr;
        return event.isAccepted();
    }
    case WM_MOUSEWHEEL: {
        // Unlike the other mouse messages, WM_MOUSEWHEEL already carries screen coordinates, so
        // there is no ClientToScreen step here.
        POINT screen { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        RECT wr;
        GetWindowRect(m_hwnd, &wr);
        const QPoint local(screen.x - wr.left, screen.y - wr.top);
        QWidget* target = root->childAt(local);
        if (!target)
            target = root;
        const QPointF pos = target->mapFrom(root, QPointF(local));
        // The delta passes unscaled as the vertical angle: Win32 and Qt both count 120 for one
        // notch of an ordinary wheel.
        QWheelEvent event(pos, QPointF(screen.x, screen.y), QPoint(), QPoint(0, GET_WHEEL_DELTA_WPARAM(wParam)),
                          winimpl::ButtonsOf(GET_KEYSTATE_WPARAM(wParam)), CurrentModifiers(), Qt::NoScrollPhase, false);
        winimpl::ScreenDeliverEvent(target, &event);
        return event.isAccepted();
    }
    case WM_KEYDOWN:
    case WM_KEYUP: {
        bool keypad = false;
        const bool extended = (lParam & KF_EXTENDED_BIT) != 0;
        const int vk = static_cast<int>(wParam);
        int key = winimpl::ScreenQtKey(vk, extended, keypad);
        Qt::KeyboardModifiers mods = CurrentModifiers();
        if (keypad)
            mods |= Qt::KeypadModifier;
        // The text is left empty because the character follows as WM_CHAR; giving it here would
        // enter it twice. The repeat bit counts only for key down, as Win32 sets it on every
        // WM_KEYUP. A repeat count of 0 is raised to 1.
        QKeyEvent event(message == WM_KEYDOWN ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, QString(),
                        (lParam & KF_REPEAT_BIT) != 0 && message == WM_KEYDOWN,
                        static_cast<ushort>(std::max<int>(1, LOWORD(static_cast<DWORD>(lParam)))));
        winimpl::ScreenDeliverEvent(root, &event);
        return event.isAccepted();
    }
    case WM_CHAR: {
        const auto ch = static_cast<unsigned char>(wParam);
        if (ch < 0x20 || ch == 0x7F)
            return false; // control characters came as their keys
        const char32_t cp = AnsiToUnicode(static_cast<char>(ch));
        // Control is removed because AltGr characters can arrive with it held, and a Qt text
        // widget would then not take them as text.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, CurrentModifiers() & ~Qt::ControlModifier,
                        QString::fromUcs4(&cp, 1));
        winimpl::ScreenDeliverEvent(root, &event);
        return event.isAccepted();
    }
    default:
        return false;
    }
}

void ControlWindow::Notify(std::function<void()> send) const
{
    if (InControlCall()) {
        // The handler may pump messages (a modal dialog): what native widgets do in there is not this call's.
        int saved = t_handling;
        // Zero makes the work inside look like no control call, so widgets reacting there queue
        // their notifications. The old depth is put back afterwards, as the calls further out are
        // still running.
        t_handling = 0;
        send();
        t_handling = saved;
        return;
    }
    // The handle is captured instead of this, because the control may be gone when the action
    // runs; the IsWindow check then drops the notification.
    HWND hwnd = m_hwnd;
    winimpl::PostAction([hwnd, send = std::move(send)] {
        if (IsWindow(hwnd))
            send();
    });
}

void ControlWindow::SendCommand(UINT code) const
{
    HWND parent = Parent();
    // The id goes into the low word and the code into the high word: id 5 with code 2 gives
    // 0x00020005. SendMessage returns only when the parent has handled it, so the control may have
    // been destroyed by then.
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(Id(), code), reinterpret_cast<LPARAM>(m_hwnd));
}

void ControlWindow::UseSeeThrough()
{
    // The filter is installed once. Without a screen widget the flag stays false, so a later call
    // tries again.
    if (!m_seeThrough) {
        if (QWidget* screen = winimpl::ScreenWidgetOf(m_hwnd)) {
            new SeeThrough(m_hwnd, screen);
            m_seeThrough = true;
        }
    }
}

void ControlWindow::PaintOwnerDrawn(UINT controlType, UINT state, HDC dc, const RECT& rect)
{
    UseSeeThrough();
    HBRUSH key = CreateSolidBrush(kSeeThroughColour);
    // The fill has to come before the parent draws: pixels the parent leaves untouched must hold
    // the key colour to become transparent.
    FillRect(dc, &rect, key);
    DeleteObject(key);
    SendDrawItem(controlType, state, dc, rect);
}

// Reads the colour at a client position as it appears on screen, with overlays and transparency
// applied. CLR_INVALID is the answer without a screen widget, for a point outside the top-level
// widget, or when the grab fails.
COLORREF GetShownPixel(HWND hwnd, int x, int y)
{
    QWidget* widget = winimpl::ScreenWidgetOf(hwnd);
    if (!widget)
        return CLR_INVALID;
    // The screen widget of a child starts at its window's corner; the client area may lie inside a border.
    RECT window;
    GetWindowRect(hwnd, &window);
    POINT origin { 0, 0 };
    ClientToScreen(hwnd, &origin);
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, QPoint(origin.x - window.left + x, origin.y - window.top + y));
    if (!top->rect().contains(at))
        return CLR_INVALID;
    // The top-level widget is grabbed, not the control's own, so that what lies beneath a
    // see-through control is included.
    const QImage shot = top->grab(QRect(at, QSize(1, 1))).toImage();
    if (shot.isNull())
        return CLR_INVALID;
    const QRgb c = shot.pixel(0, 0);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

void ControlWindow::SendDrawItem(UINT controlType, UINT state, HDC dc, const RECT& rect) const
{
    HWND parent = Parent();
    if (!parent)
        return;
    // Lives on the stack, so the parent may use the pointer only while it handles the message.
    DRAWITEMSTRUCT dis;
    dis.CtlType = controlType;
    dis.CtlID = static_cast<UINT>(Id());
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    dis.hwndItem = m_hwnd;
    dis.hDC = dc;
    dis.rcItem = rect;
    SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(Id()), reinterpret_cast<LPARAM>(&dis));
}

// The header has to be the first member of any larger notification structure, since the parent
// receives only its address. Without a parent the result is 0.
LRESULT ControlWindow::SendNotify(NMHDR& header, UINT code) const
{
    header.hwndFrom = m_hwnd;
    header.idFrom = static_cast<UINT_PTR>(Id());
    header.code = code;
    HWND parent = Parent();
    return parent ? SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(Id()), reinterpret_cast<LPARAM>(&header)) : 0;
}

std::string ControlWindow::ToNative(const std::string& ansi)
{
    return AnsiToUtf8(ansi);
}

int ControlWindow::FontHeight()
{
    if (m_fontHeight > 0)
        return m_fontHeight;
    // Set before measuring, so a failed measurement leaves 13 in the cache until the font changes.
    m_fontHeight = 13;
    CDC dc;
    if (dc.CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
        HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(m_font));
        TEXTMETRIC tm;
        if (dc.GetTextMetrics(&tm) && tm.tmHeight > 0)
            m_fontHeight = tm.tmHeight;
        // The context's former font goes back before the context is destroyed, so m_font is not
        // left selected in it.
        dc.SelectObject(old);
    }
    return m_fontHeight;
}

std::string ControlWindow::WithoutMnemonics(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the ampersand and copies the next character whatever it is: "&File" gives "File"
        // and "A && B" gives "A & B". A single "&" at the very end has nothing to mark and is
        // kept.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

std::string ControlWindow::FromNative(const std::string& utf8)
{
    return Utf8ToAnsi(utf8);
}

void RegisterControlClass(const char* className, ControlFactory factory, UINT classStyle)
{
    const std::string key = Lower(className);
    // The first registration of a name wins; a repeated call, even in other case, changes nothing.
    if (g_factories.count(key))
        return;
    // Stored before the class is registered, because the window procedure looks the factory up as
    // soon as a window is created.
    g_factories[key] = std::move(factory);
    WNDCLASS wc;
    wc.style = classStyle;
    wc.lpfnWndProc = ControlClassProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // Win32 takes a system colour index plus one as a brush, so that index 0 differs from a null
    // brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = className;
    RegisterClass(&wc);
}
