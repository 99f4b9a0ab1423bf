// Pictures of the dialogs for a person to look at (right to left, Hebrew text, clipping). Written
// only when ORVANTA_SCREENSHOT_DIR names a folder.
#include "ui/dialogs/new_project_wizard.h"

#include "core/model/library.h"
#include "ui/dialogs/connect_data_dialog.h"
#include "ui/dialogs/data_source_widget.h"
#include "ui/dialogs/field_dialog.h"
#include "ui/dialogs/label_setup_page.h"
#include "ui/dialogs/new_template_dialog.h"
#include "ui/dialogs/print_dialog.h"
#include "ui/dialogs/resize_dialog.h"
#include "ui/dialogs/template_chooser.h"

#include "fake_window.h"
#include "tests/support/program_looks.h"
#include "typing.h"
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using testing::ProgramLooks;
using testing::screenshot_dir;

// The caller sizes the dialog first and has already checked that screenshot_dir() is not empty,
// since the file name is simply appended to it. Pending events are processed between show() and
// grab() so that the picture has the finished layout.
void save(QWidget& dialog, const QString& file)
{
    dialog.show();
    QApplication::processEvents();
    dialog.grab().save(screenshot_dir() + "/" + file);
}

TEST(DialogScreenshots, WizardPagesAndGallery)
{
    const QString out = screenshot_dir();
    // GTEST_SKIP returns from the test, so without a folder no dialog is built.
    if (out.isEmpty()) GTEST_SKIP() << "set ORVANTA_SCREENSHOT_DIR to write the pictures";
    // Declared outside the inner blocks, so it outlives every dialog the test creates.
    ProgramLooks looks;
    {
        NewProjectWizard wizard;
        wizard.folder = QDir::tempPath();
        wizard.resize(900, 720);
        wizard.show();
        testing::type_text(wizard.name, QStringLiteral("מדבקות מעדנייה"));
        QApplication::processEvents();
        wizard.grab().save(out + "/wizard_1_name.png");
        // In the wizard the argument of _go is a step: three calls with 1 lead from the name page
        // to data, size and gallery in turn.
        wizard._go(1);
        // ORVANTA_FIXTURES must expand to a string literal, because it is joined with the path at
        // compile time.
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
        // Here the argument is a page index, unlike in the wizard: 1 is the gallery and 0 the size
        // page.
        dialog._go(1);
        QApplication::processEvents();
        dialog.grab().save(out + "/new_template_gallery.png");
        dialog._go(0);
        QApplication::processEvents();
        dialog.grab().save(out + "/new_template_size.png");
        LabelSetupPage& setup = *dialog.chooser->setup;
        // The preset and the resolution are changed while the size page is showing, so the next
        // two pictures share this state: first the size page itself, then the gallery opened again
        // for the new size.
        setup._preset(54, 25, 2);
        setup.dpi->setCurrentIndex(1);
        QApplication::processEvents();
        dialog.grab().save(out + "/new_template_size_too_wide.png");
        dialog._go(1);
        QApplication::processEvents();
        dialog.grab().save(out + "/new_template_gallery_two_across.png");
    }
}

TEST(DialogScreenshots, DataDialogs)
{
    if (screenshot_dir().isEmpty()) GTEST_SKIP() << "set ORVANTA_SCREENSHOT_DIR to write the pictures";
    ProgramLooks looks;
    Project p;
    // Set before the first dialog is built, and kept for the field dialogs further down, which use
    // the same project.
    p.datasource = DataSource { QStringLiteral(ORVANTA_FIXTURES "/workbooks/mixed.xlsx"),
        QStringLiteral("מחירון"), 3 };
    {
        ConnectDataDialog dialog(p);
        dialog.resize(720, 520);
        save(dialog, "connect_data.png");
    }
    {
        // A project of its own, with no data source, gives the dialog's empty state without
        // clearing the one in p.
        Project empty;
        ConnectDataDialog dialog(empty);
        dialog.resize(720, 520);
        save(dialog, "connect_data_no_file.png");
    }
    {
        // The three values are the field's name, its column and its sample. The column is not
        // among the headers passed below, so the list shows its warning item. The field is
        // declared before the dialog, which gets its address, and so outlives it.
        const FieldDef field { QStringLiteral("מחיר"), QStringLiteral("מחיר לק\"ג"), QStringLiteral("12.90") };
        // Equal to the field's name, which makes the copies box start checked.
        p.copies_field = QStringLiteral("מחיר");
        FieldDialog dialog(p, &field, { QStringLiteral("קוד"), QStringLiteral("שם מוצר") });
        dialog.adjustSize();
        save(dialog, "field_dialog.png");
    }
    {
        // A null field opens the dialog for a new one, and with no headers the column list holds
        // just the manual choice.
        FieldDialog dialog(p, nullptr, {});
        dialog.adjustSize();
        save(dialog, "field_dialog_new.png");
    }
}

// The main window's project holding one built-in format with its sample fields.
void load_format(testing::FakeWindow& main, const QString& key)
{
    auto [t, samples] = build(key);
    apply_fields(main.project_, samples);
    // Replaces the blank template that FakeWindow starts with, so current_template() and t(),
    // which both take the first one, give the built format. The record is taken last, when the
    // project already has its fields.
    main.project_.templates = { t };
    main.record = main.project_.sample_record();
}

TEST(DialogScreenshots, ResizeAndTestPrint)
{
    if (screenshot_dir().isEmpty()) GTEST_SKIP() << "set ORVANTA_SCREENSHOT_DIR to write the pictures";
    ProgramLooks looks;
    {
        // Each block has its own window, so edits to one template do not reach the next picture.
        // The window comes before the dialog because the dialog holds on to it by reference and
        // must go first.
        testing::FakeWindow main;
        load_format(main, QStringLiteral("price"));
        ResizeDialog dialog(main, main.current_template());
        dialog.resize(640, 460);
        save(dialog, "resize_scale.png");
        // The same dialog is used for both pictures: the second shows the other choice with a new
        // width.
        dialog.r_keep->setChecked(true);
        dialog.w->setValue(30);
        save(dialog, "resize_keep.png");
    }
    {
        testing::FakeWindow main;
        load_format(main, QStringLiteral("dates"));
        // Three columns of 32 with two gaps of 2 between them come to 100 across. fit_to_safe()
        // comes after these values because it has to work from the new size.
        main.t().columns = 3;
        main.t().width = 32;
        main.t().height = 25;
        main.t().col_gap = 2;
        main.t().fit_to_safe();
        // Drops the sample values that load_format stored. The description is a separate field of
        // the fake, so it has to be set by hand and is not derived from the record.
        main.record = Record();
        main.description = QStringLiteral("נתונים: שורה 4 · חלב 3%");
        // The printer list comes from this function, so the picture does not depend on the
        // printers installed on the machine.
        PrintDialog dialog(main, nullptr,
            [] { return PrinterList { { QStringLiteral("Office"), QStringLiteral("TSC TE210") }, QStringLiteral("Office") }; });
        dialog.resize(560, 470);
        save(dialog, "test_print.png");
    }
}

} // namespace
} // namespace orvanta
