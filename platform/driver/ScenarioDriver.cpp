#include "platform/driver/ScenarioDriver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include "platform/app/CToolBar.h"
#include "platform/core/Ansi.h"
#include "platform/dlg/CButton.h"
#include "platform/driver/ScreenGrab.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTable.h"

namespace winimpl {
// The widget that shows one of the program's windows (the window layer's own).
QWidget* ScreenWidgetOf(HWND hwnd);
} // namespace winimpl

namespace driver {

// One question for the GUI thread.
struct Job {
    std::function<void()> work;
    bool done { false };
};

struct ScenarioDriver::Shared {
    std::mutex mutex;
    std::condition_variable answered;
    std::deque<std::shared_ptr<Job>> jobs;
    bool ended { false }; // the application object is gone: nobody will answer any more
    // Presses and releases of the mouse the program's windows were given, as the window system brought them.
    std::atomic<unsigned> buttonsTaken { 0 };
};

namespace {

std::mutex g_currentMutex;
std::weak_ptr<ScenarioDriver::Shared> g_current;
bool g_preRoutineAdded = false;

// Lives on the GUI thread as a child of the application object: answers the person's questions from a timer, so
// they are answered in every event loop. Gone with the application, it tells the person nobody answers any more.
class Answerer : public QObject {
public:
    Answerer(std::shared_ptr<ScenarioDriver::Shared> shared, QObject* parent)
        : QObject(parent), m_shared(std::move(shared))
    {
        parent->installEventFilter(this);
        // The application is still being made: the timer starts at the first turn of an event loop.
        QMetaObject::invokeMethod(
            this,
            [this] {
                connect(&m_timer, &QTimer::timeout, this, [this] { Serve(); });
                m_timer.start(kPollMilliseconds / 2);
            },
            Qt::QueuedConnection);
    }
    ~Answerer() override
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->ended = true;
        m_shared->jobs.clear();
        m_shared->answered.notify_all();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Counted where the window system hands them to a window, once each, before any widget sees them.
        if (event->spontaneous() && watched->isWindowType() &&
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
            m_shared->buttonsTaken.fetch_add(1);
        return false;
    }

private:
    void Serve()
    {
        // A question whose answer runs an event loop must not be answered again from inside it.
        if (m_serving)
            return;
        m_serving = true;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::lock_guard lock(m_shared->mutex);
                if (m_shared->jobs.empty())
                    break;
                job = m_shared->jobs.front();
                m_shared->jobs.pop_front();
            }
            job->work();
            std::lock_guard lock(m_shared->mutex);
            job->done = true;
            m_shared->answered.notify_all();
        }
        m_serving = false;
    }

    std::shared_ptr<ScenarioDriver::Shared> m_shared;
    QTimer m_timer;
    bool m_serving { false };
};

void MakeAnswerer()
{
    std::shared_ptr<ScenarioDriver::Shared> shared;
    {
        std::lock_guard lock(g_currentMutex);
        shared = g_current.lock();
    }
    if (shared && QCoreApplication::instance())
        new Answerer(shared, QCoreApplication::instance());
}

ScreenRect FromQRect(const QRect& r)
{
    return ScreenRect { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() };
}

ScreenRect FromRECT(const RECT& r)
{
    return ScreenRect { r.left, r.top, r.right, r.bottom };
}

// The program's top-level window a widget shows, or null for a native one.
HWND HwndOf(QWidget* widget)
{
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
        if (winimpl::ScreenWidgetOf(h) == widget)
            return h;
    return nullptr;
}

std::string ClassOf(HWND hwnd)
{
    char name[256] = {};
    GetClassName(hwnd, name, sizeof name);
    return name;
}

std::string TextOf(HWND hwnd)
{
    std::string text(static_cast<size_t>(GetWindowTextLength(hwnd)) + 1, '\0');
    text.resize(static_cast<size_t>(std::max(0, GetWindowText(hwnd, text.data(), static_cast<int>(text.size())))));
    return AnsiToUtf8(text);
}

QWidget* VisibleTopLevel(uint64_t id)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->internalWinId() == static_cast<WId>(id))
            return w;
    return nullptr;
}

// A tool bar's buttons are drawn by the bar, not windows of their own: each shown one, by its command id.
void ToolBarButtons(HWND h, int depth, std::vector<Control>& out)
{
    auto* bar = dynamic_cast<CToolBar*>(CWnd::FromHandlePermanent(h));
    if (bar == nullptr)
        return;
    for (int i = 0; i < static_cast<int>(bar->SendMessage(TB_BUTTONCOUNT, 0, 0)); ++i) {
        const UINT style = bar->GetButtonStyle(i);
        if ((style & (TBBS_SEPARATOR | TBBS_HIDDEN)) != 0)
            continue;
        RECT r {};
        bar->GetItemRect(i, &r);
        bar->ClientToScreen(&r);
        out.push_back(Control { static_cast<int>(bar->GetItemID(i)), depth, "tool bar button", "", FromRECT(r),
                                (style & TBBS_DISABLED) == 0 });
    }
}

void OurChildren(HWND parent, int depth, std::vector<Control>& out)
{
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (!IsWindowVisible(h))
            continue;
        RECT r {};
        GetWindowRect(h, &r);
        const std::string className = ClassOf(h);
        // A check box or radio button reports its mark; other buttons answer unchecked.
        const bool checked = className == kButtonClassName && SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
        out.push_back(Control { GetDlgCtrlID(h), depth, className, TextOf(h), FromRECT(r), IsWindowEnabled(h) != 0,
                                GetFocus() == h, checked });
        OurChildren(h, depth + 1, out);
        ToolBarButtons(h, depth + 1, out); // after the bar's child windows, which lie over its places
    }
}

std::string WithoutMnemonics(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text.toStdString();
}

void NativeChildren(QWidget* top, std::vector<Control>& out)
{
    if (auto* menu = qobject_cast<QMenu*>(top)) {
        int index = 0;
        for (QAction* action : menu->actions()) {
            if (!action->isVisible() || action->isSeparator()) {
                ++index;
                continue;
            }
            const QRect r = menu->actionGeometry(action).translated(menu->mapToGlobal(QPoint(0, 0)));
            // The shortcut column ("\tCtrl+N") is not part of the item's name.
            out.push_back(Control { index++, 0, "menu item", WithoutMnemonics(action->text().section('\t', 0, 0)),
                                    FromQRect(r), action->isEnabled(), false,
                                    action->isCheckable() && action->isChecked() });
        }
        return;
    }
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        const ScreenRect rect = FromQRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
        std::string text;
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            // A list's entries are what a person sees and clicks.
            if (QAbstractItemModel* model = view->model()) {
                for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                    const QModelIndex index = model->index(row, 0, view->rootIndex());
                    const QRect r = view->visualRect(index);
                    if (r.isEmpty() || !view->viewport()->rect().intersects(r))
                        continue;
                    out.push_back(Control { row, 1, "list item", model->data(index).toString().toStdString(),
                                            FromQRect(r.translated(view->viewport()->mapToGlobal(QPoint(0, 0)))),
                                            (model->flags(index) & Qt::ItemIsEnabled) != 0 });
                }
            }
            continue;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = WithoutMnemonics(button->text());
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            text = edit->text().toStdString();
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            text = combo->currentText().toStdString();
        else if (auto* label = qobject_cast<QLabel*>(w))
            text = WithoutMnemonics(label->text());
        else
            continue;
        auto* button = qobject_cast<QAbstractButton*>(w);
        out.push_back(Control { 0, 0, w->metaObject()->className(), text, rect, w->isEnabled(), w->hasFocus(),
                                button != nullptr && button->isCheckable() && button->isChecked() });
    }
}

} // namespace

ScenarioDriver::ScenarioDriver() : m_shared(std::make_shared<Shared>()), m_input(std::make_unique<XTestInput>()),
      m_grab(std::make_unique<ScreenGrab>())
{
    m_notAnswering = [](const std::string& what) {
        std::fprintf(stderr, "The program stopped answering while the person waited for: %s\n", what.c_str());
        std::fflush(stderr);
        // The GUI thread is stuck: it can be neither joined nor ended in order.
        std::_Exit(1);
    };
    std::lock_guard lock(g_currentMutex);
    g_current = m_shared;
    // The routine runs in every application object's constructor from now on (at once when one exists).
    if (!g_preRoutineAdded) {
        g_preRoutineAdded = true;
        qAddPreRoutine(MakeAnswerer);
    } else if (QCoreApplication::instance()) {
        MakeAnswerer();
    }
}

ScenarioDriver::~ScenarioDriver()
{
    std::lock_guard lock(g_currentMutex);
    if (g_current.lock() == m_shared)
        g_current.reset();
}

bool ScenarioDriver::OpenInput(std::string* error)
{
    return m_input->Open(error);
}

bool ScenarioDriver::Key(const std::string& chord)
{
    return m_input->Chord(chord);
}

bool ScenarioDriver::Type(const std::string& text)
{
    return m_input->Type(text);
}

void ScenarioDriver::MoveTo(int x, int y)
{
    m_input->MoveTo(x, y);
}

void ScenarioDriver::Press(int button)
{
    const unsigned before = m_shared->buttonsTaken.load();
    m_input->Button(button, true);
    WaitForButtons(before + 1);
}

void ScenarioDriver::Release(int button)
{
    const unsigned before = m_shared->buttonsTaken.load();
    m_input->Button(button, false);
    WaitForButtons(before + 1);
}

void ScenarioDriver::Click(int x, int y, int button)
{
    MoveTo(x, y);
    Press(button);
    Release(button);
}

void ScenarioDriver::DoubleClick(int x, int y)
{
    const unsigned before = m_shared->buttonsTaken.load();
    m_input->DoubleClick(x, y, 1);
    WaitForButtons(before + 4);
}

void ScenarioDriver::Wheel(int x, int y, int steps)
{
    MoveTo(x, y);
    // The wheel's steps come to the program as wheel turns, not as buttons.
    const int button = steps > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(steps); ++i) {
        m_input->Button(button, true);
        m_input->Button(button, false);
    }
}

void ScenarioDriver::WaitForButtons(unsigned count)
{
    // A hand moves on only once the program has felt the button go up. A move sent before it had could reach the
    // window system's queue first, and the release was then reported at the new place: a click became a drag.
    for (int poll = 0; poll < kButtonBound.polls; ++poll) {
        if (static_cast<int>(m_shared->buttonsTaken.load() - count) >= 0 || ProgramEnded())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    }
}

bool ScenarioDriver::Ask(const std::function<void()>& work)
{
    auto job = std::make_shared<Job>();
    job->work = work;
    std::unique_lock lock(m_shared->mutex);
    if (m_shared->ended)
        return false;
    m_shared->jobs.push_back(job);
    for (int poll = 0; poll < kAnswerBound.polls; ++poll) {
        if (m_shared->answered.wait_for(lock, std::chrono::milliseconds(kPollMilliseconds),
                                        [&] { return job->done || m_shared->ended; }))
            return job->done;
        // Time spent waiting for an answer is part of the wait the person is in.
        if (m_pollsLeft > 0)
            --m_pollsLeft;
    }
    lock.unlock();
    m_notAnswering(m_waitingFor.empty() ? std::string("an answer") : m_waitingFor);
    return false;
}

bool ScenarioDriver::Answers()
{
    return Ask([] {});
}

bool ScenarioDriver::ProgramEnded() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->ended;
}

std::vector<TopWindow> ScenarioDriver::TopWindows()
{
    std::vector<TopWindow> windows;
    Ask([&] {
        QWidget* active = QApplication::activeWindow();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->windowType() == Qt::Desktop || !w->internalWinId())
                continue;
            const HWND hwnd = HwndOf(w);
            windows.push_back(TopWindow { static_cast<uint64_t>(w->internalWinId()), w->windowTitle().toStdString(),
                                          hwnd ? ClassOf(hwnd) : std::string(w->metaObject()->className()),
                                          FromQRect(w->geometry()), w == active });
        }
    });
    // The title as the window system shows it, when it has one.
    for (TopWindow& w : windows)
        if (std::string shown = m_input->Title(w.id); !shown.empty())
            w.title = shown;
    return windows;
}

std::optional<ScreenRect> ScenarioDriver::WindowSystemPlace(uint64_t window)
{
    int left = 0, top = 0, width = 0, height = 0;
    if (!m_input->Place(window, &left, &top, &width, &height))
        return std::nullopt;
    return ScreenRect { left, top, left + width, top + height };
}

std::vector<Control> ScenarioDriver::Children(uint64_t window)
{
    std::vector<Control> children;
    Ask([&] {
        QWidget* top = VisibleTopLevel(window);
        if (!top)
            return;
        if (const HWND hwnd = HwndOf(top))
            OurChildren(hwnd, 0, children);
        else
            NativeChildren(top, children);
    });
    return children;
}

std::vector<Control> ScenarioDriver::MenuBar(uint64_t window)
{
    std::vector<Control> items;
    Ask([&] {
        QWidget* top = VisibleTopLevel(window);
        const HWND hwnd = top ? HwndOf(top) : nullptr;
        winimpl::WindowRecord* record = hwnd ? winimpl::Find(hwnd) : nullptr;
        if (!record || !GetMenu(hwnd))
            return;
        const HMENU bar = GetMenu(hwnd);
        for (int index = 0; index < GetMenuItemCount(bar); ++index) {
            RECT r {};
            if (!winimpl::ScreenMenuBarItemRect(*record, index, &r))
                continue;
            MenuItemInfo info;
            GetMenuItemInfoAt(bar, index, &info);
            items.push_back(Control { index, 0, "menu bar item",
                                      WithoutMnemonics(QString::fromStdString(AnsiToUtf8Lossless(info.text))), FromRECT(r),
                                      !(info.flags & (MF_GRAYED | MF_DISABLED)) });
        }
    });
    return items;
}

uint64_t ScenarioDriver::ActiveWindow()
{
    uint64_t id = 0;
    Ask([&] {
        if (QWidget* active = QApplication::activeWindow())
            id = static_cast<uint64_t>(active->internalWinId());
    });
    return id;
}

Picture ScenarioDriver::Grab(const ScreenRect& area)
{
    Picture picture;
    if (area.Empty())
        return picture;
    // What the program drew has reached the server before the screen is read: a round trip on the program's own
    // connection, after which the pixels come through shared memory on the person's.
    bool synced = false;
    Ask([&] {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr) {
            free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
            synced = true;
        }
    });
    if (synced && m_grab->Read(area, &picture))
        return picture;
    Ask([&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        // The screen's own pixels: what the window system shows, not what the program believes it drew.
        const QImage image = screen->grabWindow(0, area.left, area.top, area.Width(), area.Height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        picture.width = image.width();
        picture.height = image.height();
        picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
        for (int y = 0; y < picture.height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            std::copy(row, row + picture.width, picture.pixels.begin() + static_cast<ptrdiff_t>(y) * picture.width);
        }
    });
    return picture;
}

bool ScenarioDriver::WaitUntil(const std::function<bool()>& condition, Bound bound, const std::string& what)
{
    const std::string outer = m_waitingFor;
    const int outerPolls = m_pollsLeft;
    m_waitingFor = what;
    m_pollsLeft = bound.polls;
    bool met = false;
    // The first polls follow each other closely; a wait that goes on polls a quarter as often, its bound kept in
    // time. A person's look reads the screen, and on a machine of two cores a look every 10 ms took the processor
    // from the program being waited for.
    constexpr int kQuickPolls = 20;
    constexpr int kSlowStep = 4;
    for (int polled = 0; !met && m_pollsLeft > 0; ++polled) {
        met = condition();
        if (!met) {
            const int step = polled < kQuickPolls ? 1 : std::min(kSlowStep, m_pollsLeft);
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds * step));
            m_pollsLeft -= step;
        }
    }
    // Named on standard error, so a scenario that fails after a wait ran out tells which one it was.
    if (!met)
        std::fprintf(stderr, "The person gave up waiting for: %s\n", what.c_str());
    const int spent = bound.polls - std::max(0, m_pollsLeft);
    m_waitingFor = outer;
    m_pollsLeft = outerPolls > 0 ? std::max(0, outerPolls - spent) : outerPolls;
    return met;
}

const std::string& ScenarioDriver::WaitingFor() const
{
    return m_waitingFor;
}

void ScenarioDriver::SetNotAnsweringHandler(std::function<void(const std::string&)> handler)
{
    m_notAnswering = std::move(handler);
}

bool ScenarioDriver::SavePng(const Picture& picture, const std::string& path)
{
    if (picture.width <= 0 || picture.height <= 0)
        return false;
    QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width, picture.height,
                 picture.width * 4, QImage::Format_ARGB32);
    return image.save(QString::fromStdString(path), "PNG");
}

Picture ScenarioDriver::GlyphPicture(const std::string& fontFile, char32_t code, double pixelSize)
{
    Picture picture;
    Ask([&] {
        const QRawFont font(QString::fromStdString(fontFile), pixelSize, QFont::PreferNoHinting);
        const char32_t codes[] = { code };
        const QList<quint32> glyphs = font.isValid() ? font.glyphIndexesForString(QString::fromUcs4(codes, 1))
                                                     : QList<quint32>();
        if (glyphs.size() != 1 || glyphs.front() == 0)
            return;
        const QPainterPath path = font.pathForGlyph(glyphs.front());
        const QRect ink = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
        if (ink.isEmpty())
            return;
        QImage image(ink.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-ink.topLeft());
        painter.fillPath(path, Qt::black);
        painter.end();
        picture.width = image.width();
        picture.height = image.height();
        picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
        for (int y = 0; y < picture.height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            std::copy_n(row, picture.width, picture.pixels.begin() + static_cast<ptrdiff_t>(y) * picture.width);
        }
    });
    return picture;
}

} // namespace driver
