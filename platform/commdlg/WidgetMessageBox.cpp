#include "platform/commdlg/WidgetMessageBox.h"

#include <algorithm>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/app/CWinApp.h"
#include "platform/core/Ansi.h"

namespace {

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

} // namespace

int ShowWidgetMessageBox(const MessageBoxRequest& request)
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


void BeepWithWidgets()
{
    // Queued, not waited for: a beep must never hold a worker thread on the GUI thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QApplication::beep(); }, Qt::AutoConnection);
}
