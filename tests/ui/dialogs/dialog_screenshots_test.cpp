// Pictures of the wizard's pages and the format gallery for a person to look at (right to left,
// Hebrew text, clipping). Written only when ORVANTA_SCREENSHOT_DIR names a folder.
#include "ui/dialogs/new_project_wizard.h"

#include "ui/dialogs/data_source_widget.h"
#include "ui/dialogs/new_template_dialog.h"
#include "ui/theme/theme.h"

#include "typing.h"
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(DialogScreenshots, WizardPagesAndGallery)
{
    const QString out = qEnvironmentVariable("ORVANTA_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "set ORVANTA_SCREENSHOT_DIR to write the pictures";
    QDir().mkpath(out);
    const auto direction = QApplication::layoutDirection();
    const QString sheet = qApp->styleSheet();
    QApplication::setLayoutDirection(Qt::RightToLeft);
    qApp->setStyleSheet(theme::QSS);
    {
        NewProjectWizard wizard;
        wizard.folder = QDir::tempPath();
        wizard.resize(900, 720);
        wizard.show();
        testing::type_text(wizard.name, QStringLiteral("מדבקות מעדנייה"));
        QApplication::processEvents();
        wizard.grab().save(out + "/wizard_1_name.png");
        wizard._go(1);
        wizard.dsw->_open(
            QStringLiteral(ORVANTA_FIXTURES "/workbooks/mixed.xlsx"), QStringLiteral("מחירון"), 3);
        QApplication::processEvents();
        wizard.grab().save(out + "/wizard_2_data.png");
        wizard._go(1);
        QApplication::processEvents();
        wizard.grab().save(out + "/wizard_3_size.png");
        wizard._go(1);
        QApplication::processEvents();
        wizard.grab().save(out + "/wizard_4_gallery.png");
    }
    {
        Project p;
        NewTemplateDialog dialog(p, {});
        dialog.resize(920, 640);
        dialog.show();
        dialog._go(1);
        QApplication::processEvents();
        dialog.grab().save(out + "/new_template_gallery.png");
    }
    qApp->setStyleSheet(sheet);
    QApplication::setLayoutDirection(direction);
}

} // namespace
} // namespace orvanta
