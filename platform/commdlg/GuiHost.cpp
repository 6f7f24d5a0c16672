/*
 * Decides whether a dialog can appear at all and carries a call over to the GUI thread, so callers
 * on other threads can show one too.
 */
#include "platform/commdlg/GuiHost.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QThread>

bool CanShowDialogs()
{
    // Asked by name: the widget library is not loaded in a run without windows.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || !app->inherits("QApplication"))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

int RunOnGuiThread(const std::function<int()>& show)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return show();
    int result = 0;
    // The call blocks until show has run, so the lambda may refer to this frame's locals.
    QMetaObject::invokeMethod(
        app, [&] { result = show(); }, Qt::BlockingQueuedConnection);
    return result;
}
