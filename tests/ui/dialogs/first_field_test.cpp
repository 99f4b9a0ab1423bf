// The keyboard where a user starts: every dialog, shown and activated as a command opens it, takes
// the keys typed at once into its first field, and each page of a paged dialog does so when it is
// shown. The frames that scroll a page never hold the keyboard, on opening or on the way round with
// Tab.
#include "core/model/model.h"
#include "ui/dialogs/connect_data_dialog.h"
#include "ui/dialogs/data_source_widget.h"
#include "ui/dialogs/field_dialog.h"
#include "ui/dialogs/label_setup_page.h"
#include "ui/dialogs/new_project_wizard.h"
#include "ui/dialogs/new_template_dialog.h"
#include "ui/dialogs/print_dialog.h"
#include "ui/dialogs/resize_dialog.h"
#include "ui/dialogs/template_chooser.h"

#include "fake_window.h"
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

const QString CSV = QStringLiteral(ORVANTA_FIXTURES "/csv/utf8_comma.csv");

// Shown and activated as exec() shows it; the toolkit puts the keyboard where it goes on opening.
void open(QDialog& dialog)
{
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QApplication::processEvents();
}

// Keys typed wherever the keyboard is.
void type_at_focus(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no widget holds the keyboard";
    QTest::keyClicks(focus, text);
    QApplication::processEvents();
}

std::string name_of(const QWidget* w)
{
    if (!w) return "nothing";
    std::string out = w->metaObject()->className();
    if (const auto* button = qobject_cast<const QPushButton*>(w))
        out += " \"" + button->text().toStdString() + "\"";
    return out;
}

// The widgets that Tab visits, once round from where the keyboard is, as a user presses it.
std::vector<QWidget*> tab_round()
{
    std::vector<QWidget*> seen;
    QWidget* first = QApplication::focusWidget();
    for (int presses = 0; presses < 60 && QApplication::focusWidget(); ++presses) {
        seen.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        if (QApplication::focusWidget() == first) break;
    }
    return seen;
}

void expect_no_frame_in_tab_round(const char* what)
{
    for (const QWidget* w : tab_round())
        EXPECT_EQ(qobject_cast<const QScrollArea*>(w), nullptr) << what << ": Tab stops on a scrolling frame";
}

struct Opened {
    std::unique_ptr<QDialog> dialog;
    QWidget* field; // the first field, which the keys must reach
    std::function<QString()> landed; // what the field holds once the keys were typed
};

TEST(FirstField, TypedKeysLandInTheFirstFieldOfEveryDialogAsItOpens)
{
    testing::FakeWindow main;
    Project with_data;
    with_data.datasource = DataSource { CSV, QString(), 1 };
    const FieldDef price { QStringLiteral("מחיר"), QStringLiteral("מחיר"), QStringLiteral("9.90") };
    const QStringList headers { QStringLiteral("קוד"), QStringLiteral("מחיר") };
    const struct Case {
        const char* name;
        std::function<Opened()> make;
        QString typed;
        QString landed;
    } cases[] = {
        /*0*/ { "new-project wizard: the project's name",
            [] {
                auto d = std::make_unique<NewProjectWizard>();
                QLineEdit* name = d->name;
                return Opened { std::move(d), name, [name] { return name->text(); } };
            },
            QStringLiteral("abc"), QStringLiteral("abc") },
        /*1*/
        { "new-template dialog: the template's name",
            [&] {
                auto d = std::make_unique<NewTemplateDialog>(with_data, headers);
                QLineEdit* name = d->chooser->setup->tname;
                return Opened { std::move(d), name, [name] { return name->text(); } };
            },
            QStringLiteral("abc"), QStringLiteral("abc") },
        /*2*/
        { "new field: its name",
            [&] {
                auto d = std::make_unique<FieldDialog>(with_data, nullptr, headers);
                QLineEdit* name = d->name;
                return Opened { std::move(d), name, [name] { return name->text(); } };
            },
            QStringLiteral("abc"), QStringLiteral("abc") },
        /*3*/
        { "editing a field: the keys go on after the name, where the cursor stands",
            [&] {
                auto d = std::make_unique<FieldDialog>(with_data, &price, headers);
                QLineEdit* name = d->name;
                return Opened { std::move(d), name, [name] { return name->text(); } };
            },
            QStringLiteral("abc"), QStringLiteral("מחירabc") },
        /*4*/
        { "data-file dialog: the path, which only the file chooser writes",
            [&] {
                auto d = std::make_unique<ConnectDataDialog>(with_data);
                QLineEdit* path = d->dsw->path;
                return Opened { std::move(d), path, [path] { return path->text(); } };
            },
            QStringLiteral("abc"), CSV },
        /*5*/
        { "resize dialog: the width, typed over",
            [&] {
                auto d = std::make_unique<ResizeDialog>(main, main.current_template());
                QDoubleSpinBox* width = d->w;
                return Opened { std::move(d), width, [width] { return width->cleanText(); } };
            },
            QStringLiteral("72"), QStringLiteral("72") },
        /*6*/
        { "test-print dialog: the printer, found by its first letters",
            [&] {
                auto d = std::make_unique<PrintDialog>(main, nullptr, [] {
                    return PrinterList { { "Office", "abc TSC", "Zebra" }, "Office" };
                });
                QComboBox* printer = d->pr;
                return Opened { std::move(d), printer,
                    [printer] { return printer->currentData().toString(); } };
            },
            QStringLiteral("abc"), QStringLiteral("abc TSC") },
    };
    for (const Case& c : cases) {
        Opened opened = c.make();
        ASSERT_NO_FATAL_FAILURE(open(*opened.dialog)) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), opened.field)
            << c.name << ": the keyboard is in " << name_of(QApplication::focusWidget());
        ASSERT_NO_FATAL_FAILURE(type_at_focus(c.typed)) << c.name;
        EXPECT_EQ(opened.landed(), c.landed) << c.name;
        expect_no_frame_in_tab_round(c.name);
    }
}

QPushButton* button(QDialog& dialog, const QString& text)
{
    for (auto* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

void click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

// A user who moves on with the mouse finds the keyboard in the new page's first field.
TEST(FirstField, EachWizardPageTakesTheKeysWhenShown)
{
    NewProjectWizard wizard;
    wizard.folder = QDir::tempPath();
    ASSERT_NO_FATAL_FAILURE(open(wizard));
    ASSERT_NO_FATAL_FAILURE(type_at_focus(QStringLiteral("abc")));
    ASSERT_EQ(wizard.name->text(), QStringLiteral("abc"));
    expect_no_frame_in_tab_round("name page");
    // Round with Tab as before the pages scrolled: the name, the folder, then the buttons.
    EXPECT_EQ(tab_round(),
        (std::vector<QWidget*> {
            wizard.name, button(wizard, QStringLiteral("שנה תיקייה…")), wizard.cancel, wizard.next }));

    click(wizard.next);
    ASSERT_EQ(wizard.stack->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), wizard.dsw->path)
        << "data page: the keyboard is in " << name_of(QApplication::focusWidget());
    expect_no_frame_in_tab_round("data page");

    click(wizard.next);
    ASSERT_EQ(wizard.stack->currentIndex(), 2);
    ASSERT_NO_FATAL_FAILURE(type_at_focus(QStringLiteral("xyz")));
    EXPECT_EQ(wizard.chooser->setup->tname->text(), QStringLiteral("xyz")) << "size page";
    expect_no_frame_in_tab_round("size page");

    click(wizard.next);
    ASSERT_EQ(wizard.stack->currentIndex(), 3);
    expect_no_frame_in_tab_round("format page");

    // Back again, each page as it was left, the keyboard in its first field.
    click(wizard.back);
    ASSERT_EQ(wizard.stack->currentIndex(), 2);
    EXPECT_EQ(QApplication::focusWidget(), wizard.chooser->setup->tname);
    click(wizard.back);
    click(wizard.back);
    ASSERT_EQ(wizard.stack->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), wizard.name);
    ASSERT_NO_FATAL_FAILURE(type_at_focus(QStringLiteral("d")));
    EXPECT_EQ(wizard.name->text(), QStringLiteral("d")) << "the name is typed over, as after Tab";
}

TEST(FirstField, TheNewTemplateSizePageTakesTheKeysWhenShownAgain)
{
    Project p;
    NewTemplateDialog dialog(p, {});
    ASSERT_NO_FATAL_FAILURE(open(dialog));
    click(dialog.next);
    ASSERT_EQ(dialog.stack->currentIndex(), 1);
    expect_no_frame_in_tab_round("format page");
    click(dialog.back);
    ASSERT_EQ(dialog.stack->currentIndex(), 0);
    ASSERT_NO_FATAL_FAILURE(type_at_focus(QStringLiteral("abc")));
    EXPECT_EQ(dialog.chooser->setup->tname->text(), QStringLiteral("abc"));
}

} // namespace
} // namespace orvanta
