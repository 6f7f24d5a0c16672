/*
 * Looks printers up by name through Qt's print support and sets one up as a paint device covering
 * the whole sheet.
 */
#include "platform/gdi/SystemPrinters.h"

#include <memory>
#include <vector>

#include <QMarginsF>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/gdi/CDC.h"

std::vector<std::string> SystemPrinterNames()
{
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(name.toStdString());
    return names;
}

bool SystemPrinterListed(const std::string& name)
{
    return !QPrinterInfo::printerInfo(QString::fromStdString(name)).isNull();
}

QPagedPaintDevice* OpenSystemPrinter(const std::string& name, int resolution, double widthInches, double heightInches,
                                     const QString& title)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName(QString::fromStdString(name));
    // Judges the printer named just above, so the name has to be set first; on failure the
    // unique_ptr frees the device.
    if (!printer->isValid())
        return nullptr;
    printer->setResolution(resolution);
    printer->setFullPage(true);
    // With the resolution this fixes the drawing area: 8.5 by 11 inches at 300 dots an inch is
    // 2550 by 3300 dots.
    printer->setPageSize(QPageSize(QSizeF(widthInches, heightInches), QPageSize::Inch));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    printer->setDocName(title);
    printer->setCreator(QStringLiteral("Brevano"));
    return printer.release();
}
