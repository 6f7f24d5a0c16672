#pragma once
// The printers the window system's print service lists: a device context prints to one through a paint device made
// here. Kept apart from the device contexts because the print service's library is loaded for windowed runs only.

#include <string>

class QPagedPaintDevice;
class QString;

// Whether the print service lists a printer of that name.
bool SystemPrinterListed(const std::string& name);

// A paint device printing to the named printer at `resolution` dots an inch on paper of `widthInches` by
// `heightInches` without margins, its document titled `title`; null when the printer cannot be opened. The caller
// owns it.
QPagedPaintDevice* OpenSystemPrinter(const std::string& name, int resolution, double widthInches, double heightInches,
                                     const QString& title);
