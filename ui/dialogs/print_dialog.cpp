/*
 * Collects the choices for a test print and shows what one row of it looks like. The constructor
 * does nearly all the work: it reads the current template from the main window, fills the inputs,
 * renders the label through the row composition and the mono conversion, and adds the warning and
 * the roll note if there is something to say. Afterwards only a change of printer has an effect
 * inside the dialog, through _modes. The inputs keep their values for the caller to read.
 */
#include "ui/dialogs/print_dialog.h"

#include "core/dialogs/test_print.h"
#include "core/printing/label_rows.h"
#include "core/printing/mono.h"
#include "core/printing/printing.h"
#include "core/printjob/print_choices.h"
#include "core/printjob/row_checks.h"
#include "core/render/render.h"
#include "ui/dialogs/dialog_kit.h"
#include "ui/mainwindow/window_api.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/screen_fit.h"
#include "ui/widgets/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace orvanta {

namespace {

// Appends to whatever the box holds, so a box that is filled again must be cleared first;
// otherwise the selected index would point into the old items.
void fill(QComboBox* box, const ChoiceList& list)
{
    for (const ChoiceItem& item : list.items)
        box->addItem(item.text, item.data);
    box->setCurrentIndex(list.selected);
}

} // namespace

PrintDialog::PrintDialog(WindowApi& main_window, QWidget* parent, std::function<PrinterList()> printers)
    : QDialog(parent)
    , main(&main_window)
{
    const TemplatePtr t = main->current_template();
    setWindowTitle(QStringLiteral("הדפסת בדיקה"));
    keep_on_screen(*this, QSize(560, 470));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 18);
    layout->setSpacing(10);
    layout->addWidget(title(QStringLiteral("הדפסת בדיקה"), QStringLiteral("H2")));
    QLabel* record_line = muted(main->record_description());
    record_line->setTextFormat(Qt::PlainText); // holds a product name from the user's table
    layout->addWidget(record_line);

    preview = new QLabel;
    preview->setAlignment(Qt::AlignCenter);
    preview->setMinimumHeight(190);
    preview->setStyleSheet(
        QStringLiteral("background: ") + theme::CANVAS + QStringLiteral("; border-radius: 10px;"));
    layout->addWidget(preview, 1);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(8);
    const PrinterList installed = printers ? printers() : list_printers();
    pr = new QComboBox;
    fill(pr, printer_choices(installed, t->printer));
    mode = new QComboBox;
    // The count starts at one full row: a three-column roll suggests 3 labels. A column count
    // below 1 is treated as 1, for both the count and the preview.
    const int columns = std::max(1, t->columns);
    copies = int_spin(1, 999);
    copies->setValue(columns);
    remember = new QCheckBox(QStringLiteral("קבע כמדפסת ברירת המחדל של התבנית"));
    // Offered as already checked when the template has no printer yet; a printer chosen before
    // isn't replaced unless the user asks for it.
    remember->setChecked(t->printer.isEmpty());
    grid->addWidget(muted(QStringLiteral("מדפסת")), 0, 0);
    grid->addWidget(pr, 0, 1);
    grid->addWidget(muted(QStringLiteral("מסלול")), 1, 0);
    grid->addWidget(mode, 1, 1);
    grid->addWidget(muted(QStringLiteral("מדבקות")), 2, 0);
    grid->addWidget(copies, 2, 1);
    layout->addLayout(grid);
    layout->addWidget(remember);
    // Connected after the printers are filled in, so filling doesn't trigger it; the direct call
    // below loads the routes for the printer selected at the start.
    connect(pr, &QComboBox::currentIndexChanged, this, [this] { _modes(); });
    _modes();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(_btn(QStringLiteral("ביטול"), false, [this] { reject(); }));
    go = _btn(QStringLiteral("  הדפס"), true, [this] { accept(); });
    go->setIcon(theme::icon(QStringLiteral("print"), QStringLiteral("#FFFFFF")));
    // Without an installed printer the dialog still opens and shows the preview, but can't be
    // accepted with this button.
    go->setEnabled(!installed.names.isEmpty());
    buttons->addWidget(go);
    layout->addLayout(buttons);

    Context ctx = main->make_ctx();
    const QImage image = render_template(*t, main->project(), ctx, true);
    // Asks for as many copies as there are columns, which makes one full row, whatever count is
    // chosen above. If no row comes out, the preview stays blank.
    const std::vector<PrintRow> rows = compose_rows(*t, LabelBatch { LabelEntry { image, columns } });
    if (!rows.empty())
        preview->setPixmap(
            label_pixmap(mono_preview(rows.front().image), 480, 180, true, preview->devicePixelRatioF()));

    const QString problems = missing_values_warning(row_issues(*t, main->current_record()));
    if (!problems.isEmpty()) {
        warning_label = muted(problems, QStringLiteral("Muted"));
        warning_label->setTextFormat(Qt::PlainText);
        warning_label->setStyleSheet(QStringLiteral("color: ") + theme::WARN + QStringLiteral(";"));
        layout->insertWidget(3, warning_label);
    }
    const QString note = roll_note(t->columns);
    if (!note.isEmpty()) {
        roll_label = muted(note, QStringLiteral("Faint"));
        layout->insertWidget(3, roll_label);
    }
    // With the roll note and the warning the contents need more than the usual minimum height;
    // below what they need the layout would draw the lines over the preview.
    grow_minimum_on_screen(*this, layout->totalMinimumSize());
}

void PrintDialog::_modes()
{
    // Needed because fill appends. The routes are then chosen from the selected printer together
    // with the template's own printer and mode.
    mode->clear();
    const TemplatePtr t = main->current_template();
    fill(mode, route_choices(pr->currentData().toString(), t->printer, t->mode));
}

} // namespace orvanta
