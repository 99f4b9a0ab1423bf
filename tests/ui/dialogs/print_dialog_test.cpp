/*
 * Checks how the print dialog chooses its printer and route, and what it displays about the roll,
 * the preview and missing values. A fake main window supplies the template and record, and the
 * installed printers come from an injected function, so results do not depend on the machine.
 * Choices are compared through item data, while the star and the recommendation mark live only in
 * the visible text. The roll note and the warning are optional labels whose pointers stay null
 * when there is nothing to say.
 */
#include "ui/dialogs/print_dialog.h"

#include "fake_window.h"
#include "ui/theme/theme.h"

#include <QApplication>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Builds the printer source handed to the dialog. The lambda copies both arguments, so it stays
// valid whenever the dialog calls it.
std::function<PrinterList()> printers(QStringList names, QString default_name)
{
    return [=] { return PrinterList { names, default_name }; };
}

// Collects the visible texts in order, including marks that are not part of the item data.
QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// A template printer that is installed wins, and its fixed route comes with it. If it is missing,
// the first installed printer is taken rather than the default, and the template's route is
// dropped for one that suits that printer: row 3 goes from tspl to zpl. The remember box starts
// checked only in the rows where the template names no printer, and printing is disabled when none
// is installed.
TEST(PrintDialog, PrinterAndRouteChoices)
{
    struct Case {
        const char* name;
        QStringList installed;
        const char* default_name;
        const char* template_printer;
        const char* template_mode;
        const char* printer; // selected item data
        const char* route;
        bool remember;
        bool can_print;
    } cases[] = {
        /*0*/ { "no printer chosen: the default, starred", { "Office", "TSC TE210" }, "Office", "", "auto",
            "Office", "driver", true, true },
        /*1*/
        { "own printer with a fixed route", { "Office", "TSC TE210" }, "Office", "TSC TE210", "zpl",
            "TSC TE210", "zpl", false, true },
        /*2*/
        { "own printer, auto route", { "Office", "TSC TE210" }, "Office", "TSC TE210", "auto", "TSC TE210",
            "tspl", false, true },
        /*3*/
        { "printer not installed: the first", { "Zebra ZD420", "Office" }, "Office", "Gone", "tspl",
            "Zebra ZD420", "zpl", false, true },
        /*4*/ { "nothing installed, fixed route", {}, "", "", "tspl", "", "tspl", true, false },
        /*5*/ { "nothing installed, auto", {}, "", "", "auto", "", "driver", true, false },
    };
    for (const auto& c : cases) {
        testing::FakeWindow main;
        main.t().printer = QString::fromUtf8(c.template_printer);
        main.t().mode = QString::fromUtf8(c.template_mode);
        PrintDialog dialog(main, nullptr, printers(c.installed, QString::fromUtf8(c.default_name)));
        EXPECT_EQ(dialog.pr->currentData().toString(), QString::fromUtf8(c.printer)) << c.name;
        EXPECT_EQ(dialog.mode->currentData().toString(), QString::fromUtf8(c.route)) << c.name;
        EXPECT_EQ(dialog.remember->isChecked(), c.remember) << c.name;
        EXPECT_EQ(dialog.go->isEnabled(), c.can_print) << c.name;
        EXPECT_EQ(dialog.mode->count(), 3) << c.name;
    }
}

// The recommendation follows the selected printer, and the route list is rebuilt with it. The
// template's own zpl route applies only to its own printer: switching to Office selects driver,
// and switching back restores zpl even though TSPL is the recommended route there.
TEST(PrintDialog, ChangingThePrinterRefillsTheRoutes)
{
    testing::FakeWindow main;
    main.t().printer = QStringLiteral("TSC TE210");
    main.t().mode = QStringLiteral("zpl");
    PrintDialog dialog(main, nullptr, printers({ "TSC TE210", "Zebra ZD420", "Office" }, "Office"));
    EXPECT_EQ(items(dialog.pr), (QStringList { "TSC TE210", "Zebra ZD420", "★ Office" }));
    EXPECT_EQ(items(dialog.mode), (QStringList { "Driver (CUPS)", "RAW · TSPL  (מומלץ)", "RAW · ZPL" }));
    dialog.pr->setCurrentIndex(2);
    EXPECT_EQ(items(dialog.mode), (QStringList { "Driver (CUPS)  (מומלץ)", "RAW · TSPL", "RAW · ZPL" }));
    EXPECT_EQ(dialog.mode->currentData().toString(), QStringLiteral("driver"));
    dialog.pr->setCurrentIndex(0);
    EXPECT_EQ(dialog.mode->currentData().toString(), QStringLiteral("zpl"))
        << "back on the template's printer";
}

// Copies start at one full row, so three columns give three copies, and the roll note exists only
// when there is more than one column.
TEST(PrintDialog, RollNoteAndPreviewRow)
{
    struct Case {
        int columns;
        int copies;
        const char* note;
    } cases[] = {
        /*0*/ { 1, 1, nullptr },
        /*1*/ { 3, 3, "גליל של 3 מדבקות לרוחב · כל שורה מודפסת בבת אחת" },
    };
    for (const auto& c : cases) {
        testing::FakeWindow main;
        main.t().columns = c.columns;
        main.t().width = 30;
        main.t().col_gap = 3;
        // A filled 24 mm square set 3 mm into a 30 mm column leaves 9 mm of white between
        // neighbours (3 margin, 3 gap, 3 margin), enough to keep the squares apart in the scaled
        // preview.
        auto e = std::make_shared<Element>();
        e->type = QStringLiteral("rect");
        e->x = 3;
        e->y = 3;
        e->w = 24;
        e->h = 24;
        e->filled = true;
        main.t().elements = { e };
        PrintDialog dialog(main, nullptr, printers({ "Office" }, "Office"));
        EXPECT_EQ(dialog.copies->value(), c.copies);
        if (c.note) {
            // The pointer is asserted first because it is null when no note is needed, and the
            // lines below dereference it.
            ASSERT_NE(dialog.roll_label, nullptr);
            EXPECT_EQ(dialog.roll_label->text(), QString::fromUtf8(c.note));
            EXPECT_EQ(dialog.roll_label->objectName(), QStringLiteral("Faint"));
            EXPECT_EQ(static_cast<QVBoxLayout*>(dialog.layout())->indexOf(dialog.roll_label), 3)
                << "right below the preview";
        } else {
            EXPECT_EQ(dialog.roll_label, nullptr);
        }
        // The preview shows one liner row: as many black squares across as there are columns.
        const QImage row = dialog.preview->pixmap().toImage();
        ASSERT_FALSE(row.isNull());
        int runs = 0;
        bool in_black = false;
        const int y = row.height() / 2;
        for (int x = 0; x < row.width(); ++x) {
            // Full opacity is required as well, since a transparent pixel can also have a grey
            // value of 0.
            const bool black = qGray(row.pixel(x, y)) < 60 && qAlpha(row.pixel(x, y)) == 255;
            // A run is counted only on entering black, so the pixels white, black, black, white,
            // black count as 2.
            if (black && !in_black) ++runs;
            in_black = black;
        }
        EXPECT_EQ(runs, c.columns);
    }
}

// Blank means only spaces, both for a field value taken from the record and for a fixed barcode
// text. Two columns are used so that the roll note appears too and its place above the warning can
// be checked.
TEST(PrintDialog, MissingValuesWarning)
{
    testing::FakeWindow main;
    auto name = std::make_shared<Element>();
    name->type = QStringLiteral("text");
    name->source = QStringLiteral("field");
    name->field = QStringLiteral("שם");
    auto code = std::make_shared<Element>();
    code->type = QStringLiteral("barcode");
    code->source = QStringLiteral("static");
    code->text = QStringLiteral("  ");
    main.t().elements = { name, code };
    main.t().columns = 2;
    main.record.set(QStringLiteral("שם"), QStringLiteral(" "));
    PrintDialog dialog(main, nullptr, printers({ "Office" }, ""));
    ASSERT_NE(dialog.warning_label, nullptr);
    EXPECT_EQ(dialog.warning_label->text(),
        QStringLiteral("⚠ \"שם\" ריק · ברקוד קבוע ריק - המדבקה תודפס בלי הערכים האלה"));
    EXPECT_EQ(dialog.warning_label->styleSheet(), QStringLiteral("color: #D97706;"));
    auto* layout = static_cast<QVBoxLayout*>(dialog.layout());
    EXPECT_EQ(layout->indexOf(dialog.roll_label), 3);
    EXPECT_EQ(layout->indexOf(dialog.warning_label), 4) << "the roll note above the warning";

    // At its smallest the dialog still shows every line apart, top to bottom.
    dialog.resize(dialog.minimumSize());
    dialog.show();
    QApplication::processEvents();
    EXPECT_GE(dialog.minimumWidth(), 560);
    EXPECT_GE(dialog.minimumHeight(), 470);
    // geometry() is relative to the parent widget, so this comparison holds only while all of
    // these share one parent.
    const QWidget* in_order[] = { dialog.preview, dialog.roll_label, dialog.warning_label, dialog.pr,
        dialog.mode, dialog.copies, dialog.remember, dialog.go };
    // Starts at 1 because each widget is compared with the one before it.
    for (size_t i = 1; i < std::size(in_order); ++i)
        EXPECT_LE(in_order[i - 1]->geometry().bottom(), in_order[i]->geometry().top()) << i;
    EXPECT_LE(dialog.go->geometry().bottom(), dialog.height());

    testing::FakeWindow clean;
    PrintDialog fine(clean, nullptr, printers({ "Office" }, ""));
    EXPECT_EQ(fine.warning_label, nullptr);
    EXPECT_EQ(fine.minimumSize(), QSize(560, 470)) << "without the extra lines the usual minimum";
}

} // namespace
} // namespace orvanta
