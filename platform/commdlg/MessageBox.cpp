#include "platform/commdlg/MessageBox.h"

#include <algorithm>
#include <mutex>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/app/CWinApp.h"
#include "platform/commdlg/GuiHost.h"
#include "platform/core/Ansi.h"

namespace {

std::mutex g_hookLock;
MessageBoxResponder g_messageBoxResponder;
MessageBeepRecorder g_beepRecorder;

QString MessageBoxFromAnsi(const std::string& text)
{
    return QString::fromStdString(AnsiToUtf8(text));
}

QMessageBox::StandardButton QtButton(int id)
{
    switch (id) {
    case IDOK:
        return QMessageBox::Ok;
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

QMessageBox::Icon QtIcon(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int ShowQtBox(const MessageBoxRequest& request)
{
    QString caption = MessageBoxFromAnsi(request.caption);
    if (caption.isEmpty()) {
        // A box without a caption bears the program's name, as its main window does (not the file it runs from).
        const CWinApp* app = AfxGetApp();
        caption = app != nullptr && app->m_pszAppName != nullptr && app->m_pszAppName[0] != '\0'
                      ? MessageBoxFromAnsi(app->m_pszAppName)
                      : QGuiApplication::applicationDisplayName();
    }
    QMessageBox box(QtIcon(request.type), caption, MessageBoxFromAnsi(request.text));
    const std::vector<int> ids = MessageBoxButtonIds(request.type);
    const int defaultId = MessageBoxDefaultResult(request.type);
    for (int id : ids) {
        QPushButton* button = box.addButton(QtButton(id));
        if (id == defaultId)
            box.setDefaultButton(button);
    }
    // Escape and the close box answer Cancel where the box has one, and OK on a box that has OK alone.
    if (std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end())
        box.setEscapeButton(box.button(QMessageBox::Cancel));
    else if (ids.size() == 1)
        box.setEscapeButton(box.button(QtButton(ids.front())));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (int id : ids)
        if (clicked && clicked == box.button(QtButton(id)))
            return id;
    return defaultId;
}

} // namespace

std::vector<int> MessageBoxButtonIds(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return { IDOK, IDCANCEL };
    case MB_ABORTRETRYIGNORE:
        return { IDABORT, IDRETRY, IDIGNORE };
    case MB_YESNOCANCEL:
        return { IDYES, IDNO, IDCANCEL };
    case MB_YESNO:
        return { IDYES, IDNO };
    case MB_RETRYCANCEL:
        return { IDRETRY, IDCANCEL };
    default:
        return { IDOK };
    }
}

int MessageBoxDefaultResult(UINT type)
{
    const std::vector<int> ids = MessageBoxButtonIds(type);
    const size_t index = (type & MB_DEFMASK) >> 8;
    return index < ids.size() ? ids[index] : ids.front();
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    MessageBoxRequest request { owner, text ? text : "", caption ? caption : "", type };
    MessageBoxResponder responder;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        responder = g_messageBoxResponder;
    }
    if (responder)
        return responder(request);
    if (!CanShowDialogs())
        return MessageBoxDefaultResult(type);
    return RunOnGuiThread([&] { return ShowQtBox(request); });
}

BOOL MessageBeep(UINT type)
{
    MessageBeepRecorder recorder;
    {
        std::lock_guard<std::mutex> lock(g_hookLock);
        recorder = g_beepRecorder;
    }
    if (recorder)
        recorder(type);
    else if (CanShowDialogs())
        // Queued, not waited for: a beep must never hold a worker thread on the GUI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QApplication::beep(); }, Qt::AutoConnection);
    return TRUE;
}

MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    std::swap(g_messageBoxResponder, responder);
    return responder;
}

MessageBeepRecorder SetMessageBeepRecorder(MessageBeepRecorder recorder)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    std::swap(g_beepRecorder, recorder);
    return recorder;
}
