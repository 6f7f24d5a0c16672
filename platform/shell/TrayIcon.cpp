/*
 * Keeps a record of tray icons by owner window and id, and brings the desktop's tray into line
 * with it later. Shell_NotifyIcon only changes the record, sets g_dirty and wakes the pump, so it
 * needs no Qt object and can run on any thread. ShellApplyTrayIcons then creates, updates or
 * destroys the Qt icons on the GUI thread. Clicks travel the other way, posted to the owner as its
 * callback message. g_lock guards the map and the flag throughout.
 */
#include "platform/shell/TrayIcon.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cstring>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WindowTable.h"

namespace {
struct Entry {
    TrayIconState state;
    // False once the icon is deleted. The entry stays in the map until the GUI thread has
    // destroyed shown, and until then it counts as missing.
    bool present { true };
    std::unique_ptr<QSystemTrayIcon> shown; // GUI thread only
};

std::mutex g_lock;
std::map<std::pair<HWND, UINT>, Entry> g_icons;
// Set by each recorded change and cleared when the changes are applied; without it the pump's call
// returns at once.
bool g_dirty = false;

// Builds a QPixmap, so it belongs on the GUI thread; ShellApplyTrayIcons is its caller.
QIcon IconFor(HICON icon)
{
    // The icon's own picture, from the program's picture table.
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (GetIconPicture(icon, pixels, width, height)) {
        // The pixels are 32-bit ARGB values stored row by row, so (x, y) is found at y * width +
        // x.
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, pixels[static_cast<size_t>(y * width + x)]);
        return QIcon(QPixmap::fromImage(image));
    }
    // An icon without a picture shows as a small square coloured by its resource id.
    QPixmap pixmap(16, 16);
    int id = CursorResourceId(icon);
    // The factor spreads neighbouring ids over the colour circle: id 1 gives hue 47, id 2 gives
    // 94, and id 10 gives 470 % 360 = 110.
    pixmap.fill(QColor::fromHsv((id * 47) % 360, 200, 200));
    return QIcon(pixmap);
}
} // namespace

BOOL Shell_NotifyIcon(DWORD message, NOTIFYICONDATA* data)
{
    if (!data)
        return FALSE;
    std::lock_guard<std::mutex> guard(g_lock);
    auto key = std::make_pair(data->hWnd, data->uID);
    auto it = g_icons.find(key);
    bool exists = it != g_icons.end() && it->second.present;
    switch (message) {
    case NIM_ADD:
        if (exists)
            return FALSE;
        // An icon deleted but not yet cleared away still has its entry, and try_emplace returns
        // that one. Its state starts afresh, while its Qt icon, if there is one, is used again.
        it = g_icons.try_emplace(key).first;
        it->second.present = true;
        it->second.state = TrayIconState {};
        break;
    case NIM_MODIFY:
        if (!exists)
            return FALSE;
        break;
    case NIM_DELETE:
        if (!exists)
            return FALSE;
        // Only marked here: the entry owns a Qt icon, which has to be destroyed on the GUI thread.
        it->second.present = false;
        g_dirty = true;
        winimpl::ScreenWake();
        return TRUE;
    default:
        return FALSE;
    }
    TrayIconState& s = it->second.state;
    // Only fields named in uFlags are taken over; the others keep their earlier values, or the
    // defaults after NIM_ADD.
    if (data->uFlags & NIF_ICON)
        s.icon = data->hIcon;
    if (data->uFlags & NIF_TIP) {
        // szTip may fill all 64 bytes without a NUL. The copy has one byte more, zeroed, so the
        // string always ends.
        char tip[sizeof data->szTip + 1] {};
        std::memcpy(tip, data->szTip, sizeof data->szTip);
        s.tip = tip;
    }
    if (data->uFlags & NIF_MESSAGE)
        s.callbackMessage = data->uCallbackMessage;
    // Counts successful adds and modifies since the icon was added: 1 after NIM_ADD, 2 after the
    // next NIM_MODIFY.
    ++s.changes;
    g_dirty = true;
    winimpl::ScreenWake();
    return TRUE;
}

bool GetTrayIconState(HWND hwnd, UINT id, TrayIconState* state)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_icons.find(std::make_pair(hwnd, id));
    if (it == g_icons.end() || !it->second.present)
        return false;
    if (state)
        *state = it->second.state;
    return true;
}

namespace winimpl {
// Runs on the GUI thread from the pump: shows the recorded icons where the desktop has a tray.
void ShellApplyTrayIcons()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_dirty)
        return;
    g_dirty = false;
    bool tray = ScreenAvailable() && QSystemTrayIcon::isSystemTrayAvailable();
    // The loop header has no increment because erase() already gives the next entry.
    for (auto it = g_icons.begin(); it != g_icons.end();) {
        Entry& e = it->second;
        if (!e.present) {
            // Done with or without a tray, so deleted entries do not pile up on desktops that have
            // none.
            e.shown.reset();
            it = g_icons.erase(it);
            continue;
        }
        if (tray) {
            if (!e.shown) {
                e.shown = std::make_unique<QSystemTrayIcon>();
                HWND owner = it->first.first;
                UINT id = it->first.second;
                // Connected once, when the Qt icon is made. The handler holds the owner and id
                // rather than the entry, and looks the callback up at each click, so a callback
                // message changed by NIM_MODIFY takes effect.
                QObject::connect(e.shown.get(), &QSystemTrayIcon::activated,
                                 [owner, id](QSystemTrayIcon::ActivationReason reason) {
                                     UINT callback = 0;
                                     {
                                         // g_lock is not recursive, so this handler must not run
                                         // while ShellApplyTrayIcons holds it. It is let go before
                                         // the message is posted.
                                         std::lock_guard<std::mutex> inner(g_lock);
                                         auto found = g_icons.find(std::make_pair(owner, id));
                                         if (found != g_icons.end())
                                             callback = found->second.state.callbackMessage;
                                     }
                                     // A double click and a context click have messages of their
                                     // own; each other kind of activation counts as a left click.
                                     LPARAM mouse = reason == QSystemTrayIcon::DoubleClick ? WM_LBUTTONDBLCLK
                                                    : reason == QSystemTrayIcon::Context   ? WM_RBUTTONUP
                                                                                           : WM_LBUTTONUP;
                                     if (callback)
                                         PostMessage(owner, callback, id, mouse);
                                 });
            }
            e.shown->setIcon(IconFor(e.state.icon));
            e.shown->setToolTip(QString::fromLatin1(e.state.tip.c_str()));
            e.shown->show();
        }
        ++it;
    }
}
} // namespace winimpl
