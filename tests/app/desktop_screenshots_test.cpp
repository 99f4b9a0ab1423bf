// Pictures of what the toolkit draws itself, with the program's catalogues, for a person to look at:
// the data-file picker's dialog, a text box's menu and a failure box. Written only when
// ORVANTA_SCREENSHOT_DIR names a folder.
#include "app/toolkit_texts.h"
#include "tests/support/program_looks.h"
#include "tests/support/temp_environment.h"
#include "ui/dialogs/data_source_widget.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>

namespace orvanta::testing {
namespace {

TEST(DesktopScreenshots, FileDialogMenuAndFailureBox)
{
    const QString out = screenshot_dir();
    if (out.isEmpty()) GTEST_SKIP() << "set ORVANTA_SCREENSHOT_DIR to write the pictures";
    TempHome home;
    QDir(home.path()).mkdir(QStringLiteral("מסמכים"));
    QFile(home.file(QStringLiteral("מחירים.csv"))).open(QIODevice::WriteOnly);
    ProgramLooks looks;
    install_toolkit_texts(*qApp);

    DataSourceWidget picker;
    {
        const prompts::ScopedDialogs answer([&](QDialog& dialog) {
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            QTest::qWait(200); // the folder's rows arrive from the toolkit's own thread
            dialog.grab().save(out + "/file_dialog.png");
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(QStringLiteral("מחירים"));
            name->selectAll();
            std::unique_ptr<QMenu> menu(name->createStandardContextMenu());
            menu->popup(name->mapToGlobal(QPoint(10, 10)));
            EXPECT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
            menu->grab().save(out + "/text_box_menu.png");
            menu->close();
            return int(QDialog::Rejected);
        });
        picker.browse();
    }

    MainWindow window;
    window.show();
    const QString folder = home.file(QStringLiteral("מסמכים"));
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
        box->grab().save(out + "/open_failed_box.png");
        QTest::keyClick(box, Qt::Key_Escape);
    });
    window.open_project(folder);

    for (QTranslator* translator : qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

} // namespace
} // namespace orvanta::testing
