#pragma once
// What the print job dialog's tests share: the window it opens over, reading and working its rows
// table as a user does, the job a printer should receive, and a fixture that records the spooler.
#include "ui/printjob/print_job_dialog.h"

#include "core/datasource/datasource.h"
#include "core/printing/job_tspl.h"
#include "core/printing/job_zpl.h"
#include "core/printing/printing.h"
#include "core/printing/stats.h"
#include "core/printjob/copies.h"
#include "core/render/render.h"
#include "platform/recording_spooler.h"
#include "tests/support/fake_driver_printer.h"
#include "tests/support/fake_wall_clock.h"
#include "tests/support/label_elements.h"
#include "tests/support/printed_labels.h"
#include "tests/support/program_looks.h"
#include "tests/support/temp_environment.h"
#include "tests/ui/dialogs/fake_window.h"
#include "ui/theme/theme.h"
#include "ui/widgets/prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace orvanta::print_job_test {

inline const QString PRINTER = QStringLiteral("TSC_X"); // a name that suggests TSPL

// The window a print job dialog opens over: a table of products, a status bar for its notes.
class JobWindow : public testing::FakeWindow {
public:
    explicit JobWindow(int row_count = 5)
    {
        headers_ = { QStringLiteral("שם"), QStringLiteral("מחיר"), QStringLiteral("כמות"),
            QStringLiteral("ברקוד") };
        for (int i = 0; i < row_count; ++i) {
            DataRow r;
            r.set(QStringLiteral("שם"), QStringLiteral("מוצר %1").arg(i + 2));
            r.set(QStringLiteral("מחיר"), 10.5 + i);
            r.set(QStringLiteral("כמות"), 2);
            r.set(QStringLiteral("ברקוד"), QStringLiteral("7290000000015"));
            r.set(ROW_KEY, i + 2); // the header is row 1 of the sheet
            rows_.push_back(r);
        }
        project_.datasource = DataSource { QStringLiteral("/home/shop/נתונים/מוצרים.xlsx"), QString(), 1 };
        project_.fields = { FieldDef { QStringLiteral("שם"), QStringLiteral("שם"), QString() },
            FieldDef { QStringLiteral("כמות"), QStringLiteral("כמות"), QString() } };
        t().printer = PRINTER;
        t().mode = QStringLiteral("tspl");
        t().name = QStringLiteral("מדף");
    }
    QStatusBar* status_bar() override { return &bar; }
    TemplatePtr current_template() override { return current ? current : FakeWindow::current_template(); }
    QString name_column() const override { return QStringLiteral("שם"); }

    // A label that shows the product name and the running counter.
    void counting_label()
    {
        t().elements = { testing::token_text(QStringLiteral("{{שם}} {{counter}}"), 3, 3, 44, 12) };
    }

    QStatusBar bar;
    TemplatePtr current; // the designer's template when it is not the project's first
};

inline std::function<PrinterList()> printers(QStringList names = { PRINTER, QStringLiteral("Office") },
    QString default_name = QStringLiteral("Office"))
{
    return [=] { return PrinterList { names, default_name }; };
}

inline QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// A cell of the table as its view reads it.
inline QModelIndex at(const PrintJobDialog& d, int row, int column)
{
    return d.table->model()->index(row, column);
}

inline QString cell(const PrintJobDialog& d, int row, int column)
{
    const QModelIndex index = at(d, row, column);
    return index.isValid() ? index.data().toString() : QStringLiteral("(none)");
}

inline bool ticked(const PrintJobDialog& d, int row)
{
    return at(d, row, COL_CHECK).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// A copies cell's text as its editor leaves it when editing ends.
inline void set_copies_cell(PrintJobDialog& d, int row, const QString& text)
{
    d.table->model()->setData(at(d, row, COL_COPIES), text, Qt::EditRole);
}

inline int row_count(const PrintJobDialog& d)
{
    return d.table->model()->rowCount();
}

inline QString header_text(const PrintJobDialog& d, int column)
{
    return d.table->model()->headerData(column, Qt::Horizontal).toString();
}

// Clicks the tick box of a row where the style draws it.
inline void click_tick(PrintJobDialog& d, int row)
{
    const QModelIndex index = at(d, row, COL_CHECK);
    d.table->scrollTo(index);
    QStyleOptionViewItem option;
    option.initFrom(d.table->viewport());
    option.rect = d.table->visualRect(index);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box
        = d.table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, d.table);
    QTest::mouseClick(d.table->viewport(), Qt::LeftButton, {}, box.center());
}

// Types into a copies cell as a user does: the key opens the editor, Enter commits.
inline void type_copies(PrintJobDialog& d, int row, const QString& text)
{
    d.table->setCurrentIndex(at(d, row, COL_COPIES));
    d.table->setFocus();
    if (text.isEmpty()) {
        // Enter keeps the editor open on an empty text (its validator wants a number); the text
        // that leaving the cell commits is set here as the editor sets it.
        set_copies_cell(d, row, QString());
        return;
    } else {
        QTest::keyClicks(d.table, text.left(1));
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents(); // the view commits an edit ended by Enter through a queued call
}

// Runs the window's events until the dialog's print has ended: every print is handed over off the
// interface thread, and its outcome comes back as a queued call.
inline bool wait_for_print(const PrintJobDialog& d, int wait_ms = 10000)
{
    return QTest::qWaitFor([&] { return !d.batch_running(); }, wait_ms);
}

// The job a printer receives for these labels on the template's stock.
inline QByteArray expected_tspl(const Template& t, const LabelBatch& labels)
{
    std::vector<PrintRow> rows = compose_rows(t, labels);
    for (PrintRow& row : rows)
        row.image = prepare(row.image, t);
    return build_tspl(t, rows);
}

inline QImage label_of(const Template& t, const DataRow& row, std::int64_t counter)
{
    Context ctx(row, counter);
    return render_template(t, nullptr, ctx, true);
}

struct PrintFixture : ::testing::Test {
    testing::TempHome home;
    std::shared_ptr<RecordingSpooler::Log> log = std::make_shared<RecordingSpooler::Log>();
    ScopedRawSpooler spooler { RecordingSpooler::factory(log) };
    QStringList warnings;
    prompts::ScopedWarnings answer_warnings { [this](const prompts::Warning& w) {
        warnings << w.title + u'|' + w.text;
    } };
};

} // namespace orvanta::print_job_test
