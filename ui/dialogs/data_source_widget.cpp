/*
 * Lets the user choose a data file, sheet and header row and previews the result. The work runs in
 * three stages, each ending in the next: _open takes a file and lists its sheets, _reload reads
 * the chosen sheet into rows, and _refresh draws the preview and status from rows and emits
 * changed. A new sheet enters at _reload and a new header row at _refresh, so moving the header
 * row does not read the file again. The headers, first record and data source are worked out on
 * request from the controls and rows.
 */
#include "ui/dialogs/data_source_widget.h"

#include "core/datasource/data_error.h"
#include "core/datasource/datasource.h"
#include "core/dialogs/data_preview.h"
#include "ui/dialogs/dialog_kit.h"
#include "ui/theme/theme.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/widgets.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace orvanta {

DataSourceWidget::DataSourceWidget(const std::optional<DataSource>& ds)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    path = new QLineEdit;
    path->setReadOnly(true);
    path->setPlaceholderText(QStringLiteral("לא נבחר קובץ"));
    path->setLayoutDirection(Qt::LeftToRight);
    auto* file_row = new QHBoxLayout;
    file_row->addWidget(path, 1);
    file_row->addWidget(_btn(QStringLiteral("בחר קובץ…"), false, [this] { browse(); }));
    layout->addLayout(file_row);

    sheet_lbl = new QLabel(QStringLiteral("גיליון"));
    sheet_lbl->setObjectName(QStringLiteral("Muted"));
    sheet = new QComboBox;
    sheet->setMinimumWidth(160);
    header = new QSpinBox;
    // Header rows count from 1, as the user sees them, not from 0 as rows is indexed.
    header->setRange(1, 50);
    header->setLayoutDirection(Qt::LeftToRight);
    auto* header_lbl = new QLabel(QStringLiteral("שורת הכותרות"));
    header_lbl->setObjectName(QStringLiteral("Muted"));
    auto* sheet_row = new QHBoxLayout;
    sheet_row->addWidget(sheet_lbl);
    sheet_row->addWidget(sheet);
    sheet_row->addSpacing(16);
    sheet_row->addWidget(header_lbl);
    sheet_row->addWidget(header);
    sheet_row->addStretch(1);
    layout->addLayout(sheet_row);

    table = new QTableWidget;
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->verticalHeader()->setVisible(true);
    table->verticalHeader()->setDefaultSectionSize(24);
    table->horizontalHeader()->setVisible(false);
    table->setMinimumHeight(190);
    layout->addWidget(table, 1);

    status = muted(QString(), QStringLiteral("Muted"));
    status->setTextFormat(Qt::PlainText); // column names come from the user's file
    layout->addWidget(status);

    // Connected only after all the controls exist: setRange above already moves the spin box from
    // 0 to 1, and a _refresh at that moment would use a table not yet made.
    connect(sheet, &QComboBox::currentIndexChanged, this, [this] { _reload(); });
    connect(header, &QSpinBox::valueChanged, this, [this] { _refresh(); });

    // A remembered file that is gone from the disk leaves the path empty, so the widget starts as
    // if no file had been chosen.
    if (ds && !ds->path.isEmpty() && QFileInfo::exists(ds->path))
        _open(ds->path, ds->sheet, ds->header_row);
    else
        _refresh();
}

void DataSourceWidget::browse()
{
    const QString start = path->text().isEmpty() ? QDir::homePath() : QFileInfo(path->text()).path();
    const QString chosen = prompts::open_file_name(this, QStringLiteral("בחר קובץ נתונים"), start,
        QStringLiteral("קבצי נתונים (*.xlsx *.xlsm *.xls *.csv *.txt)"));
    // A cancelled file dialog gives an empty text and keeps the present choice. A new file starts
    // with no sheet asked for and header row 1.
    if (!chosen.isEmpty()) _open(chosen, QString(), 1);
}

void DataSourceWidget::show_problem(const QString& message)
{
    status->setText(QStringLiteral("⚠ ") + message);
}

void DataSourceWidget::_open(const QString& file, const QString& sheet_name, int header_row)
{
    // Clearing and filling the sheet list changes its current index, which calls _reload. The flag
    // turns those calls away, so the file is read once, by the call at the end.
    _loading = true;
    path->setText(file);
    sheet->clear();
    QStringList names;
    try {
        names = list_sheets(file);
    } catch (const DataError& e) {
        // The names stay empty, which hides the sheet controls below; _reload still tries to read
        // the file.
        show_problem(e.message());
    }
    sheet->addItems(names);
    sheet->setVisible(!names.isEmpty());
    sheet_lbl->setVisible(!names.isEmpty());
    // If the wanted sheet is absent, the first one stays current, because filling an empty combo
    // box selects its first entry.
    if (names.contains(sheet_name)) sheet->setCurrentText(sheet_name);
    // A stored 0 counts as row 1. Other values are held to the spin box range, so 60 becomes 50.
    header->setValue(header_row == 0 ? 1 : header_row);
    _loading = false;
    _reload();
}

void DataSourceWidget::_reload()
{
    if (_loading) return;
    rows.clear();
    read_failed_ = false;
    if (!path->text().isEmpty()) {
        try {
            rows = read_table(path->text(), sheet->currentText());
        } catch (const DataError& e) {
            rows.clear();
            // Tells _refresh to leave the warning alone, as it would otherwise write the counts of
            // an empty table over it.
            read_failed_ = true;
            show_problem(e.message());
        }
    }
    _refresh();
}

void DataSourceWidget::_refresh()
{
    const int hr = header->value();
    const int shown = preview_row_count(qsizetype(rows.size()), hr);
    // The widest row shown sets the column count. Rows of 3, 5 and 4 cells give 5 columns, and the
    // first row is filled up with two empty values. A longer row below the preview adds nothing.
    size_t width = 0;
    for (int i = 0; i < shown; ++i)
        width = std::max(width, rows[size_t(i)].size());
    table->clear();
    table->setRowCount(shown);
    table->setColumnCount(int(width));
    QFont bold = table->font();
    bold.setBold(true);
    for (int i = 0; i < shown; ++i) {
        const TableRow& row = rows[size_t(i)];
        const PreviewRowKind kind = preview_row_kind(i, hr);
        for (size_t j = 0; j < width; ++j) {
            auto* item = new QTableWidgetItem(display(j < row.size() ? row[j] : Value()));
            if (kind == PreviewRowKind::Header) {
                item->setBackground(QColor(theme::ACCENT_SOFT));
                item->setForeground(QColor(theme::ACCENT));
                item->setFont(bold);
            } else if (kind == PreviewRowKind::Above) {
                item->setForeground(QColor(theme::FAINT));
            }
            // The table takes ownership of the item and deletes it on the next clear.
            table->setItem(i, int(j), item);
        }
    }
    table->resizeColumnsToContents();
    // Adds 12 pixels of air and stops at 220: a column of 100 becomes 112, one of 230 becomes 220.
    for (int j = 0; j < int(width); ++j)
        table->setColumnWidth(j, std::min(table->columnWidth(j) + 12, 220));

    const QStringList hs = headers();
    // After a failed reading none of the three branches applies, and the warning stays.
    if (!rows.empty())
        status->setText(table_status(hs, data_row_count(rows, hr)));
    else if (path->text().isEmpty())
        status->setText(no_file_hint());
    else if (!read_failed_)
        // A file that read without error but holds nothing: its zero counts, not the last file's.
        status->setText(table_status(hs, 0));
    // Also sent from the constructor, before an owner can connect, so the owner must read the
    // first state itself.
    emit changed();
}

QStringList DataSourceWidget::headers() const
{
    if (rows.empty()) return {};
    return headers_from(rows, header->value());
}

Record DataSourceWidget::first_record() const
{
    return first_data_record(rows, header->value(), headers());
}

std::optional<DataSource> DataSourceWidget::datasource() const
{
    // Only the path decides: a chosen file that could not be read is still returned.
    if (path->text().isEmpty()) return std::nullopt;
    return DataSource { path->text(), sheet->currentText(), header->value() };
}

} // namespace orvanta
