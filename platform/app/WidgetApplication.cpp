/*
 * Creates the widget toolkit's application on the heap; the caller owns it.
 */
#include "platform/app/WidgetApplication.h"

#include <QApplication>

QGuiApplication* MakeWidgetApplication(int& argc, char** argv)
{
    return new QApplication(argc, argv);
}
