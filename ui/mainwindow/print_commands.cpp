// Printing straight from the designer: the test print, calibration labels, the sensor calibration
// command, and the road to the print job from the table.
#include "core/designer/window_text.h"
#include "core/printing/calibration.h"
#include "core/printing/printing.h"
#include "core/printing/stats.h"
#include "core/render/render.h"
#include "platform/print_error.h"
#include "ui/dialogs/print_dialog.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/printing/hand_over.h"
#include "ui/printjob/print_job_dialog.h"
#include "ui/widgets/prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QStatusBar>

namespace orvanta {

namespace {

QString error_text(const std::exception& error)
{
    if (const auto* print_error = dynamic_cast<const PrintError*>(&error)) return print_error->message();
    return QString::fromUtf8(error.what());
}

// Sends through the hand-over window; a failure is told in a box under `title` (the user's own
// cancel says nothing). Returns whether the queue is paused, or nothing when nothing was sent.
std::optional<bool> send_or_tell(
    QWidget* parent, const QString& title, const std::function<bool(const HandOverWatch*)>& send)
{
    try {
        return hand_over(parent, send);
    } catch (const PrintError& error) {
        if (error.cause() != PrintCause::cancelled) prompts::warning(parent, title, error.message());
    } catch (const std::exception& error) {
        prompts::warning(parent, title, error_text(error));
    }
    return std::nullopt;
}

QString route_name(const QString& key)
{
    for (const auto& [mode, name] : MODES)
        if (mode == key) return name;
    return key;
}

} // namespace

MainWindow::PrintJobRunner& MainWindow::print_job_runner()
{
    // The print job dialog acts by itself; its result is not read.
    static PrintJobRunner runner = [](MainWindow* window) {
        PrintJobDialog dialog(*window, window);
        dialog.clock = window->print_clock;
        prompts::exec_dialog(dialog);
    };
    return runner;
}

std::optional<std::pair<QString, QString>> MainWindow::_printer_and_mode()
{
    if (template_->printer.isEmpty()) {
        prompts::information(this, QStringLiteral("בחר מדפסת"),
            QStringLiteral("בחר קודם מדפסת לתבנית (בפאנל המאפיינים, תחת \"מדפסת\")."));
        return std::nullopt;
    }
    return std::make_pair(template_->printer, effective_mode(*template_));
}

void MainWindow::test_print()
{
    if (!_in_designer()) return;
    // The label prints the row as the file holds it now, not as it was when last read.
    reload_if_changed();
    PrintDialog dialog(*this, this);
    if (prompts::exec_dialog(dialog) != QDialog::Accepted) return;
    const QString printer = dialog.pr->currentData().toString();
    const QString mode = dialog.mode->currentData().toString();
    const int copies = dialog.copies->value();
    if (dialog.remember->isChecked() && !printer.isEmpty()) {
        template_->printer = printer;
        template_->mode = mode == suggest_mode(printer) ? QStringLiteral("auto") : mode;
        commit(std::nullopt);
    }
    Context ctx = make_ctx();
    ctx.now = read_clock(print_clock);
    const QImage label = render_template(*template_, project_.get(), ctx, true);
    PrintResult result;
    const LabelBatch labels { LabelEntry { label, copies } };
    const auto sent = send_or_tell(this, QStringLiteral("ההדפסה נכשלה"), [&](const HandOverWatch* watch) {
        result = print_labels(*template_, labels, printer, mode, QStringLiteral("desktop"), watch);
        return result.queue_paused;
    });
    if (!sent) return;
    QString note = test_print_note(printer, route_name(result.mode), copies, template_->columns, result.rows);
    if (result.queue_paused) note += QStringLiteral(" · ") + paused_queue_note();
    statusBar()->showMessage(note, 6000);
}

void MainWindow::calibration_print()
{
    if (!template_) return;
    const auto target = _printer_and_mode();
    if (!target) return;
    const auto& [printer, route] = *target;
    // A template stored with no column still prints one label a row.
    const long long n_labels = std::max(1, template_->columns) * 5LL;
    if (!prompts::question(this, QStringLiteral("מדבקות כיול"), calibration_question(n_labels, printer)))
        return;
    std::vector<PrintRow> rows = calibration_rows(*template_, 5);
    const auto paused = send_or_tell(this, QStringLiteral("ההדפסה נכשלה"), [&](const HandOverWatch* watch) {
        return send_rows(*template_, std::move(rows), printer, route, watch);
    });
    if (!paused) return;
    // The labels are out: a count that cannot be written must not call the calibration a failure.
    stats::try_add(double(n_labels), QStringLiteral("calibration"));
    QString note = QStringLiteral("✓ נשלחו מדבקות כיול ל-") + printer;
    if (*paused) note += QStringLiteral(" · ") + paused_queue_note();
    statusBar()->showMessage(note, 5000);
}

void MainWindow::sensor_calibrate()
{
    if (!template_) return;
    const auto target = _printer_and_mode();
    if (!target) return;
    const auto& [printer, route] = *target;
    const std::optional<QByteArray> payload = sensor_calibration_payload(route);
    if (!payload) {
        prompts::information(this, QStringLiteral("כיול חיישן"),
            QStringLiteral("כיול חיישן זמין במסלולי RAW בלבד (TSPL / ZPL).\n"
                           "במסלול Driver - השתמש בכלי הכיול של המדפסת (למשל TSC Console)."));
        return;
    }
    if (!prompts::question(this, QStringLiteral("כיול חיישן"),
            QStringLiteral("המדפסת תזין כמה מדבקות ריקות ותמדוד את הרווח ביניהן. להמשיך?")))
        return;
    const auto paused = send_or_tell(this, QStringLiteral("כיול נכשל"), [&](const HandOverWatch* watch) {
        return send_raw(printer, *payload, QStringLiteral("Orvanta - sensor calibration"), watch);
    });
    if (!paused) return;
    QString note = QStringLiteral("✓ פקודת כיול חיישן נשלחה");
    if (*paused) note += QStringLiteral(" · ") + paused_queue_note();
    statusBar()->showMessage(note, 5000);
}

void MainWindow::print_from_file()
{
    if (!_in_designer()) return;
    // Prices saved in the spreadsheet since the last read reach the job.
    reload_if_changed();
    if (rows_.empty()) {
        if (!prompts::question(this, QStringLiteral("הדפסה מהקובץ"), print_without_rows_question(data_error)))
            return;
        connect_data();
        if (rows_.empty()) return;
    }
    if (const PrintJobRunner& runner = print_job_runner()) runner(this);
}

} // namespace orvanta
