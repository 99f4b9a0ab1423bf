/*
 * Checks that the Qt driver printer refuses a name that is not installed, and that print_driver
 * blames an unreachable CUPS service, not the printer.
 */
#include "ui/printing/driver_printer.h"

#include "core/printing/printing.h"

#include <QPrinterInfo>
#include <gtest/gtest.h>

using namespace orvanta;

TEST(DriverPrinter, UnknownPrinterIsNotFoundInsteadOfAnotherOne)
{
    const QString name = QStringLiteral("Orvanta test printer that is not installed");
    ASSERT_TRUE(QPrinterInfo::printerInfo(name).isNull());
    EXPECT_FALSE(make_qt_driver_printer()->select(name));
    EXPECT_FALSE(make_qt_driver_printer()->select(QString()));

    // With no print service to ask, the printer is not called missing: the service is.
    const QByteArray server = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", "/nonexistent/orvanta-test/cups.sock");
    // print_driver takes no printer object, so the Qt one is supplied through this shared factory,
    // put back below for later tests.
    const DriverPrinterFactory previous = replace_driver_printer_factory(&make_qt_driver_printer);
    Template t;
    QString message;
    try {
        print_driver(name, t, {});
    } catch (const PrintError& error) {
        message = error.message();
    }
    replace_driver_printer_factory(previous);
    // A null array means the variable was unset, so it is removed rather than left empty.
    if (server.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", server);
    EXPECT_EQ(message, print_cause_text(PrintCause::service_down, name));
}
