#include "platform/win/PopupMenuWidget.h"

#include <functional>

#include <QGuiApplication>
#include <QMenu>

#include "platform/core/Ansi.h"
#include "platform/win/Menu.h"
#include "platform/win/MenuObject.h"
#include "platform/win/WindowTable.h"

UINT ShowPopupMenuWidget(HMENU menu, POINT at)
{
    if (!winimpl::ScreenAvailable() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return 0;
    std::function<void(QMenu*, HMENU)> fill = [&](QMenu* q, HMENU m) {
        for (auto& it : m->items) {
            if (it.flags & MF_SEPARATOR) {
                q->addSeparator();
                continue;
            }
            // Qt marks the access letter with '&' and a literal one with "&&", as the menu texts do.
            const QString text = QString::fromStdString(AnsiToUtf8Lossless(it.text));
            if (it.popup) {
                fill(q->addMenu(text), it.popup);
                continue;
            }
            QAction* a = q->addAction(text);
            a->setData(it.id);
            a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            a->setCheckable((it.flags & MF_CHECKED) != 0);
            a->setChecked((it.flags & MF_CHECKED) != 0);
        }
    };
    QMenu q;
    fill(&q, menu);
    QAction* chosen = q.exec(QPoint(at.x, at.y));
    // Alt of an Alt+letter that opened the menu was let go while the menu had the keyboard.
    winimpl::ScreenSyncModifierKeys();
    return chosen ? chosen->data().toUInt() : 0;
}
