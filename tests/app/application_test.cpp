#include "app/application.h"

#include "core/printing/driver_output.h"
#include "ui/printing/driver_printer.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QTranslator>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(Application, TakesTheThemesStyleSheetAndMark)
{
    configure_application(*qApp);
    EXPECT_EQ(qApp->styleSheet(), theme::QSS);
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    // Without a display name of its own, the toolkit adds nothing to the titles the windows set.
    EXPECT_EQ(QApplication::applicationDisplayName(), QApplication::applicationName());
    const QIcon window_icon = QApplication::windowIcon();
    EXPECT_EQ(window_icon.availableSizes().size(), 7);
    EXPECT_EQ(window_icon.pixmap(QSize(128, 128), 2.0).toImage(), theme::logo_pixmap(128).toImage());

    // Without the Qt printer installed, driver printing would fail as "not available in this program".
    const DriverPrinterFactory installed = replace_driver_printer_factory(&make_qt_driver_printer);
    using MakePrinter = std::unique_ptr<DriverPrinter> (*)();
    ASSERT_NE(installed.target<MakePrinter>(), nullptr);
    EXPECT_EQ(*installed.target<MakePrinter>(), &make_qt_driver_printer);

    // The toolkit's own texts are Hebrew from here on, at least where our catalogue has them.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
        QStringLiteral("תיקייה"));

    // The other screen tests run in this process with the plain look and the toolkit's English.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    qApp->setStyleSheet(QString());
    QApplication::setLayoutDirection(Qt::LeftToRight);
    QApplication::setWindowIcon(QIcon());
}

} // namespace
} // namespace orvanta
