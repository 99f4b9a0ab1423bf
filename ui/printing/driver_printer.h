#pragma once
// The driver path over Qt Print Support (which needs the widgets library, so it cannot live in
// core). Call install_driver_printing() once at start-up, after the application object exists.
#include "core/printing/driver_output.h"

#include <memory>

namespace orvanta {

// A DriverPrinter on the installed printers that Qt lists.
std::unique_ptr<DriverPrinter> make_qt_driver_printer();

// Makes the driver path of every print use the installed printers.
void install_driver_printing();

} // namespace orvanta
