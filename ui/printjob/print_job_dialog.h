#pragma once
// The print job dialog: any choice of the loaded table's rows with copies, found by ticking, a
// copies column, a product-name search or ranges of source-row numbers; the template, printer and
// route; the current row as the label printer prints it; and all ticked rows printed as one batch.
#include "core/datasource/value_map.h"
#include "core/model/model.h"
#include "core/printing/label_rows.h"
#include "core/printjob/batch.h"
#include "core/printjob/job_texts.h"
#include "platform/printer_list.h"
#include "ui/printjob/job_rows_model.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QProgressDialog;
class QPushButton;
class QModelIndex;
class QTableView;

namespace orvanta {

class WindowApi;
struct PrintResult;

// The copies cell's editor: whole numbers typed from 0 to MAX_TYPED_COPIES, centred.
class CopiesDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class PrintJobDialog : public QDialog {
    Q_OBJECT
public:
    // printers: where the installed printers come from (the print system unless a test says).
    explicit PrintJobDialog(
        WindowApi& main, QWidget* parent = nullptr, std::function<PrinterList()> printers = {});
    ~PrintJobDialog() override;

    // The template chosen in the dialog, looked up at every call; null when there is none.
    TemplatePtr chosen_template() const;

    void _tpl_changed();
    void _modes();
    QStringList _other_columns() const;
    void _build_table();
    RowMarks _state_snapshot() const;
    void _name_changed();
    int _default_copies(int i) const;
    int _copies(int i) const;
    void _set_row(int i, bool on, std::optional<int> n = std::nullopt);
    void _item_changed(const QModelIndex& it);
    void _filter();
    void _mark_visible(bool on);
    void _apply_ranges();
    std::vector<RowChoice> selected() const;
    void _summary();
    void _preview(int i);
    void _print();

    // True while a batch is being made or handed over to the print system.
    bool batch_running() const { return run_ != nullptr; }
    // Asks the print system again what the chosen printer's queue says, off this thread; the line
    // under the choices follows when the answer comes.
    void _ask_printer_state();
    // Painter threads of a batch; 0 uses every core the process may use.
    int render_threads = 0;
    // A hand-over that the print system leaves without progress this long gives up.
    int hand_over_stall_ms = 30000;
    // Called on a long batch's worker after each finished label, with its cancel flag (tests hold
    // the worker in the middle of a batch with it).
    std::function<void(const std::atomic<bool>& cancelling)> batch_hook;
    // The clock a print reads once, when it starts; empty: the system's.
    WallClock clock;

    WindowApi* main;
    Project* p;
    const std::vector<DataRow>& rows;
    const QStringList& headers;
    QComboBox* tpl;
    QComboBox* pr;
    QComboBox* mode;
    QComboBox* namecol;
    QLineEdit* search;
    QLineEdit* ranges;
    QString copies_col;
    QTableView* table;
    JobRowsModel* rows_model; // the table's cells
    QLabel* prev_lbl;
    QLabel* prev_info;
    QLabel* summary;
    QLabel* printer_state; // what the chosen printer's queue says, when it is not ready
    QPushButton* go;
    bool _filling = false;
    int copies_idx = COL_COPIES;
    RowMarks _state;

    // Closing the dialog ends a batch in the making first: one still rendering is cancelled, one
    // on its way to the printer is withdrawn unless the print system took it whole already (then
    // it is reported); the window keeps its events running while the worker answers.
    void done(int result) override;

private:
    struct Run;

    std::vector<BatchRow> _batch_rows(const Template& t, const std::vector<RowChoice>& sel) const;
    void _start_job(std::unique_ptr<Run> run);
    void _job_moved();
    void _follow_job();
    void _finish_job();
    void _sent_note(const Run& run, const PrintResult& result);
    void _show_hand_over();
    bool eventFilter(QObject* watched, QEvent* event) override;

    Project no_project_; // stands in when the window has no project open
    std::atomic<bool> job_news_ { false }; // a look at the job is already queued
    std::shared_ptr<int> state_asked_ = std::make_shared<int>(0); // the latest question about the queue
    std::unique_ptr<Run> run_;
};

} // namespace orvanta
