/*
 * Builds the dialog that prints labels from the loaded data rows: the user picks template,
 * printer, route and name column, ticks rows, sets their copies and sees a preview. Ticks and
 * copies live in JobRowsModel; an edit there reaches _item_changed, which keeps the two in step,
 * and _summary then recounts selected() for the totals and the print button. _filling is true
 * while the dialog itself writes to the model, so that its own writes are not taken for user
 * edits. A new name column takes a snapshot of the marks, rebuilds the table and puts the marks
 * back.
 */
#include "ui/printjob/print_job_dialog.h"
#include "ui/printjob/print_job_run.h"

#include "core/datasource/datasource.h"
#include "core/printing/mono.h"
#include "core/printing/printing.h"
#include "core/printjob/copies.h"
#include "core/printjob/print_choices.h"
#include "core/printjob/row_ranges.h"
#include "core/render/render.h"
#include "core/tokens/tokens.h"
#include "ui/dialogs/dialog_kit.h"
#include "ui/mainwindow/window_api.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/screen_fit.h"
#include "ui/widgets/widgets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace orvanta {

namespace {

// Ends Enter in the given boxes once the box has acted on it, so that no button of the dialog
// takes it up again.
class EnterEndsIn : public QObject {
public:
    EnterEndsIn(QObject* parent, std::vector<QWidget*> boxes)
        : QObject(parent)
        , boxes_(std::move(boxes))
    {
    }

    // The filter sits on the dialog, not on the boxes. A key press reaches the dialog only after
    // the focused box has handled it and let it pass upwards, so returnPressed has already been
    // emitted. Returning true ends the event before QDialog can click its default button.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter)
                && std::find(boxes_.begin(), boxes_.end(), QApplication::focusWidget()) != boxes_.end())
                return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::vector<QWidget*> boxes_;
};

} // namespace

QWidget* CopiesDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    // Zero is a valid entry: it makes _item_changed untick the row. The validator is a child of
    // the editor and is deleted with it.
    editor->setValidator(new QIntValidator(0, MAX_TYPED_COPIES, editor));
    editor->setAlignment(Qt::AlignCenter);
    return editor;
}

// Creates the widgets, fills the table and only then connects the signals, so filling the lists
// sets off no handler on a half-built dialog. What the handlers would have done is then started by
// hand through _tpl_changed and _ask_printer_state. Without an open project p points at
// no_project_, so the code here reads it without a null check.
PrintJobDialog::PrintJobDialog(WindowApi& main_window, QWidget* parent, std::function<PrinterList()> printers)
    : QDialog(parent)
    , main(&main_window)
    , p(main_window.project() ? main_window.project() : &no_project_)
    , rows(main_window.rows())
    , headers(main_window.headers())
{
    setWindowTitle(QStringLiteral("הדפסה מהקובץ"));
    // A starting size only, taken whole wherever the screen has room for it.
    keep_on_screen(*this, QSize(), QSize(1180, 760));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 16, 20, 16);
    lay->setSpacing(10);

    auto* head = new QHBoxLayout;
    auto* v = new QVBoxLayout;
    v->addWidget(title(QStringLiteral("הדפסה מהקובץ"), QStringLiteral("H2")));
    // The file name is isolated so that its Latin extension and the count beside it keep their
    // order in the right-to-left line ("x.xlsx · 30" would otherwise show as "x.30 · xlsx").
    const QString path = p->datasource ? p->datasource->path : QString();
    QString line = subtitle_text(path, std::int64_t(rows.size()));
    const QString file = subtitle_text(path, 0).section(QStringLiteral(" · "), 0, 0);
    // The replace counts on line beginning with exactly this file text, and puts it between U+2068
    // (first strong isolate) and U+2069 (pop directional isolate).
    line.replace(0, file.size(), QChar(0x2068) + file + QChar(0x2069));
    QLabel* subtitle = muted(line, QStringLiteral("Faint"));
    subtitle->setTextFormat(Qt::PlainText);
    v->addWidget(subtitle);
    head->addLayout(v, 1);
    printer_state = new QLabel;
    printer_state->setTextFormat(Qt::PlainText);
    printer_state->setStyleSheet(
        QStringLiteral("color: ") + theme::WARN + QStringLiteral("; font-weight: 600;"));
    printer_state->hide();
    head->addWidget(printer_state, 0, Qt::AlignBottom);
    lay->addLayout(head);

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(8);
    tpl = new QComboBox;
    // Each entry carries the template's id as its data, which is what chosen_template looks up.
    for (const TemplatePtr& t : p->templates)
        tpl->addItem(t->name + QStringLiteral("  (") + t->size_label() + QStringLiteral(")"), t->id);
    const TemplatePtr current = main->current_template();
    // findData gives -1 for a template that is not listed; that case and having no current
    // template both fall to the first entry.
    tpl->setCurrentIndex(std::max(0, current ? tpl->findData(current->id) : -1));

    pr = new QComboBox;
    for (const ChoiceItem& item : printer_choices(printers ? printers() : list_printers(), QString()).items)
        pr->addItem(item.text, item.data);
    pr->setCurrentIndex(0);
    mode = new QComboBox;

    namecol = new QComboBox;
    // The data is the bare header without the column letter shown before it, because data rows are
    // read by header.
    for (qsizetype i = 0; i < headers.size(); ++i)
        namecol->addItem(column_letter(long(i)) + QStringLiteral(" · ") + headers[i], headers[i]);
    namecol->setCurrentIndex(std::max(0, namecol->findData(main->name_column())));
    namecol->setToolTip(QStringLiteral("באיזו עמודה נמצא שם המוצר? לפיה מחפשים ומציגים את השורות"));

    auto* nl = new QLabel(QStringLiteral("עמודת שם המוצר"));
    nl->setStyleSheet(QStringLiteral("color: ") + theme::ACCENT + QStringLiteral("; font-weight: 600;"));
    search = new QLineEdit;
    search->setPlaceholderText(QStringLiteral("חיפוש לפי שם מוצר…"));
    search->addAction(theme::icon(QStringLiteral("search"), theme::FAINT), QLineEdit::LeadingPosition);
    ranges = new QLineEdit;
    ranges->setPlaceholderText(QStringLiteral("שורות, למשל: 2-15, 20"));
    ranges->setLayoutDirection(Qt::LeftToRight);
    auto* rr = new QHBoxLayout;
    rr->addWidget(ranges, 1);
    rr->addWidget(_btn(QStringLiteral("סמן"), false, [this] { _apply_ranges(); }));

    g->addWidget(muted(QStringLiteral("תבנית")), 0, 0);
    g->addWidget(tpl, 0, 1);
    g->addWidget(muted(QStringLiteral("מדפסת")), 0, 2);
    g->addWidget(pr, 0, 3);
    g->addWidget(muted(QStringLiteral("מסלול")), 0, 4);
    g->addWidget(mode, 0, 5);
    g->addWidget(nl, 1, 0);
    g->addWidget(namecol, 1, 1);
    g->addWidget(muted(QStringLiteral("חיפוש")), 1, 2);
    g->addWidget(search, 1, 3);
    g->addWidget(muted(QStringLiteral("לפי שורה")), 1, 4);
    g->addLayout(rr, 1, 5);
    for (int column : { 1, 3, 5 })
        g->setColumnStretch(column, 1);
    lay->addLayout(g);

    auto* tools = new QHBoxLayout;
    tools->addWidget(_btn(QStringLiteral("סמן את כל המוצגים"), false, [this] { _mark_visible(true); }));
    tools->addWidget(_btn(QStringLiteral("נקה סימון"), false, [this] { _mark_visible(false); }));
    const FieldDef* cf = p->copies_field.isEmpty() ? nullptr : p->get_field(p->copies_field);
    // copies_col stays empty when the project names no copies field or when the field's column is
    // not among the loaded headers; _default_copies then gives 1 for each row.
    copies_col = cf && headers.contains(cf->column) ? cf->column : QString();
    QLabel* note = muted(copies_note(copies_col), QStringLiteral("Faint"));
    note->setTextFormat(Qt::PlainText);
    tools->addWidget(note);
    tools->addStretch(1);
    lay->addLayout(tools);

    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    // In right to left the splitter places its first pane one pixel past its right edge, which cuts
    // the table's right frame line; a pixel of margin on that side keeps the whole frame inside.
    split->setContentsMargins(0, 0, 1, 0);
    table = new QTableView;
    rows_model = new JobRowsModel(rows, table);
    table->setModel(rows_model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(28);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    split->addWidget(table);
    auto* side = new QWidget;
    side->setObjectName(QStringLiteral("Panel"));
    side->setAttribute(Qt::WA_StyledBackground);
    auto* sl = new QVBoxLayout(side);
    sl->setContentsMargins(12, 12, 12, 12);
    sl->addWidget(title(QStringLiteral("תצוגה מקדימה")));
    prev_lbl = new QLabel;
    prev_lbl->setAlignment(Qt::AlignCenter);
    prev_lbl->setMinimumHeight(200);
    prev_lbl->setStyleSheet(
        QStringLiteral("background: ") + theme::CANVAS + QStringLiteral("; border-radius: 10px;"));
    sl->addWidget(prev_lbl, 1);
    prev_info = muted(QString(), QStringLiteral("Faint"));
    prev_info->setTextFormat(Qt::PlainText);
    sl->addWidget(prev_info);
    side->setMinimumWidth(330);
    split->addWidget(side);
    split->setSizes({ 800, 360 });
    lay->addWidget(split, 1);

    auto* bottom = new QHBoxLayout;
    summary = new QLabel;
    summary->setStyleSheet(QStringLiteral("font-weight: 600;"));
    bottom->addWidget(summary, 1);
    bottom->addWidget(_btn(QStringLiteral("סגור"), false, [this] { reject(); }));
    go = _btn(QStringLiteral("  הדפס"), true, [this] { _print(); });
    go->setIcon(theme::icon(QStringLiteral("print"), QStringLiteral("#FFFFFF")));
    go->installEventFilter(this); // the second click of a double click starts nothing
    bottom->addWidget(go);
    lay->addLayout(bottom);

    _filling = false;
    _build_table();

    connect(pr, &QComboBox::currentIndexChanged, this, [this] {
        _modes();
        _ask_printer_state();
    });
    connect(tpl, &QComboBox::currentIndexChanged, this, [this] { _tpl_changed(); });
    connect(namecol, &QComboBox::currentIndexChanged, this, [this] { _name_changed(); });
    connect(search, &QLineEdit::textChanged, this, [this] { _filter(); });
    connect(ranges, &QLineEdit::returnPressed, this, [this] { _apply_ranges(); });
    // Enter in the row list marks its rows once; in the search box it only searches, as typing does.
    installEventFilter(new EnterEndsIn(this, { search, ranges }));
    // The model tells of one cell at a time: the view's edits and the dialog's own writes.
    connect(rows_model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& it) { _item_changed(it); });
    connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) { _preview(current.row()); });

    _tpl_changed();
    _ask_printer_state();
    if (!rows.empty()) {
        table->setCurrentIndex(rows_model->index(0, COL_NAME));
        _preview(0);
    }
    // The dialog is opened to find products by name: the keys typed at once go into the search.
    search->setFocus();
}

// Gives null when the project has no templates, so callers have to check the result before using
// it.
TemplatePtr PrintJobDialog::chosen_template() const
{
    if (tpl->count() == 0) return nullptr;
    return p->template_by_id(tpl->currentData().toString());
}

// Brings printer, routes, preview and totals into line with the chosen template. The template's
// own printer is selected if it is listed, a template without one takes the first entry, and an
// unlisted printer leaves the present choice alone.
void PrintJobDialog::_tpl_changed()
{
    const TemplatePtr t = chosen_template();
    QString wanted = t ? t->printer : QString();
    if (wanted.isEmpty() && pr->count() > 0) wanted = pr->itemData(0).toString();
    const int index = pr->findData(wanted);
    if (index >= 0) pr->setCurrentIndex(index);
    // Called even though the printer's handler does the same: that handler runs only if the index
    // really changed, and the routes depend on the template too.
    _modes();
    _preview(table->currentIndex().row());
    _summary();
}

// Builds the route list anew from the chosen printer and the template's printer and mode. A route
// the user picked by hand is not carried over, as the list is cleared and the selection comes from
// route_choices.
void PrintJobDialog::_modes()
{
    const TemplatePtr t = chosen_template();
    mode->clear();
    const ChoiceList routes = route_choices(
        pr->currentData().toString(), t ? t->printer : QString(), t ? t->mode : QStringLiteral("auto"));
    for (const ChoiceItem& item : routes.items)
        mode->addItem(item.text, item.data);
    mode->setCurrentIndex(routes.selected);
}

// Takes the first MAX_OTHER_COLUMNS headers in file order, passing over the name and copies
// columns, which have their own places in the table. With headers A to G, name B and copies D, the
// result is A, C, E, F.
QStringList PrintJobDialog::_other_columns() const
{
    const QString name = namecol->currentData().toString();
    QStringList further;
    for (const QString& header : headers) {
        if (further.size() == MAX_OTHER_COLUMNS) break;
        if (header != name && header != copies_col) further << header;
    }
    return further;
}

// Refills the model with the marks held in _state. fill() wipes the ticks and copies, so a caller
// that wants the present ones kept must first store a snapshot there, as _name_changed does.
void PrintJobDialog::_build_table()
{
    _filling = true;
    const QStringList further = _other_columns();
    copies_idx = COL_COPIES;
    rows_model->fill(namecol->currentData().toString(), further, _state);
    // The delegate survives a rebuild of the model, so it is created on the first pass only.
    if (!qobject_cast<CopiesDelegate*>(table->itemDelegateForColumn(copies_idx)))
        table->setItemDelegateForColumn(copies_idx, new CopiesDelegate(table));
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    table->setColumnWidth(COL_CHECK, 34);
    table->setColumnWidth(COL_ROW, 56);
    table->setColumnWidth(COL_NAME, 240);
    for (int j = 0; j < int(further.size()); ++j)
        table->setColumnWidth(FIRST_OTHER + j, 120);
    table->setColumnWidth(copies_idx, 80);
    header->setStretchLastSection(true);
    _filling = false;
    // The search works on the name column, which may have just changed, so the hidden rows are
    // worked out again.
    _filter();
    _summary();
}

// Collects the rows that have a tick or copies; the others need no entry, as fill() leaves them
// blank. The key is the row's number text, not its index, so among marked rows that share a number
// the last one's mark is kept.
RowMarks PrintJobDialog::_state_snapshot() const
{
    RowMarks state;
    for (int i = 0; i < int(rows.size()); ++i) {
        const bool ticked = rows_model->ticked(i);
        const int copies = _copies(i);
        if (ticked || copies != 0) state.insert(rows_model->key_text(i), { ticked, copies });
    }
    return state;
}

void PrintJobDialog::_name_changed()
{
    // This has to come before _build_table, which empties the model's ticks and copies. The chosen
    // column is also stored in the project, hence the mark_dirty below.
    _state = _state_snapshot();
    p->name_column = namecol->count() > 0 ? namecol->currentData().toString() : QString();
    main->mark_dirty();
    _build_table();
}

// Gives 1 when there is no copies column or the index is out of range; otherwise the row's own
// cell in that column decides.
int PrintJobDialog::_default_copies(int i) const
{
    if (copies_col.isEmpty() || i < 0 || i >= int(rows.size())) return 1;
    return default_copies(rows[size_t(i)].get(copies_col));
}

int PrintJobDialog::_copies(int i) const
{
    if (i < 0 || i >= rows_model->rowCount()) return 0;
    return read_copies(rows_model->copies_text(i));
}

// Sets a row's tick and, where needed, its copies. Ticking a row without copies gives it n, or the
// row's default if n is missing or zero; ticking a row that has copies keeps them when n is
// missing. With a default of 5, an empty row gets 5 while a row holding 3 stays at 3. Unticking
// without n leaves the copies text as it is. The method ends with _filling false, so it must not
// be called inside a stretch that needs the flag to stay true.
void PrintJobDialog::_set_row(int i, bool on, std::optional<int> n)
{
    if (i < 0 || i >= rows_model->rowCount()) return;
    _filling = true;
    rows_model->set_ticked(i, on);
    if (on && _copies(i) == 0) n = n && *n != 0 ? *n : _default_copies(i);
    if (n) rows_model->set_copies_text(i, copies_text(clamp_copies(*n)));
    _filling = false;
}

// Keeps tick and copies in step after a user's edit. A ticked box goes through _set_row, which
// fills in missing copies; a copies entry decides the tick, so typing 3 into an unticked row ticks
// it and typing 0 unticks it. Writes made under _filling return at once, or the two cells would
// set each other off.
void PrintJobDialog::_item_changed(const QModelIndex& it)
{
    if (_filling || !it.isValid()) return;
    const int i = it.row();
    if (it.column() == COL_CHECK) {
        _set_row(i, rows_model->ticked(i));
    } else if (it.column() == copies_idx) {
        const int c = _copies(i);
        _filling = true;
        rows_model->set_ticked(i, c > 0);
        _filling = false;
    }
    _summary();
}

// Hides the rows whose name does not match the search. Hiding changes no tick, and selected() goes
// through hidden rows as well, so choices made under one search are still there under the next.
void PrintJobDialog::_filter()
{
    const QString q = search_query(search->text());
    // A header that paints after each hidden row finds that row's place again, counting every
    // row before it; held still, it places the rows once at the end.
    QHeaderView* rows_header = table->verticalHeader();
    const bool updating = rows_header->updatesEnabled();
    rows_header->setUpdatesEnabled(false);
    const int count = rows_model->rowCount();
    for (int i = 0; i < count; ++i) {
        // an empty search shows every row without reading a name
        const bool shown = q.isEmpty() || query_matches(rows_model->name_text(i), q);
        // isRowHidden being equal to shown means the row is in the wrong state; rows already as
        // wanted are left untouched, which spares the view needless work.
        if (table->isRowHidden(i) == shown) table->setRowHidden(i, !shown);
    }
    rows_header->setUpdatesEnabled(updating);
}

// Acts only on the rows that the search leaves visible; ticks on hidden rows stay. Marking passes
// no number, so copies already typed are kept, while clearing passes 0 to reset the copies along
// with the tick.
void PrintJobDialog::_mark_visible(bool on)
{
    for (int i = 0; i < rows_model->rowCount(); ++i)
        if (!table->isRowHidden(i)) _set_row(i, on, on ? std::nullopt : std::optional<int>(0));
    _summary();
}

// Ticks the rows whose numbers are in the typed list, adding to the ticks already there and
// reaching rows hidden by the search too. The text is parsed in full before a row is touched, so a
// faulty list changes nothing.
void PrintJobDialog::_apply_ranges()
{
    RowRanges wanted;
    try {
        wanted = parse_ranges(ranges->text());
    } catch (const RangeError& error) {
        prompts::information(this, QStringLiteral("טווח שורות"), range_error_text(error.item()));
        return;
    }
    // Rows are counted by distinct number, so a file that repeats a row number counts it once.
    std::set<std::int64_t> found;
    for (int i = 0; i < int(rows.size()); ++i) {
        const Value key = rows[size_t(i)].get(ROW_KEY);
        // The match is on the row number stored in the data, not on the position in the table; a
        // row whose key is not an integer cannot be matched.
        if (!key.is_integer() || !wanted.contains(key.integer())) continue;
        _set_row(i, true);
        found.insert(key.integer());
    }
    _summary();
    // If 2-5 and 20 are asked for and the file holds only rows 2 to 5, five numbers were wanted
    // and four found, so the note is made for one missing row.
    const QString note = missing_rows_note(wanted.count() - std::int64_t(found.size()));
    if (!note.isEmpty())
        if (QStatusBar* bar = main->status_bar()) bar->showMessage(note, 4000);
}

// A row counts only if it is ticked and its copies are above zero. Each choice holds the index
// into rows, not the row number, and the choices come in table order with hidden rows included.
std::vector<RowChoice> PrintJobDialog::selected() const
{
    std::vector<RowChoice> chosen;
    for (int i = 0; i < rows_model->rowCount(); ++i) {
        if (!rows_model->ticked(i)) continue;
        const int copies = _copies(i);
        if (copies > 0) chosen.emplace_back(i, copies);
    }
    return chosen;
}

void PrintJobDialog::_summary()
{
    const std::vector<RowChoice> sel = selected();
    const std::int64_t n = label_total(sel);
    const TemplatePtr t = chosen_template();
    summary->setText(summary_text(std::int64_t(sel.size()), n, t ? t->columns : 1));
    go->setText(print_button_text(n));
    // Printing needs at least one label, a printer entry with data, a template and no run_ in
    // place. The button changes only here in the code above, so a change to one of these needs
    // another call.
    go->setEnabled(n > 0 && !pr->currentData().toString().isEmpty() && t && !run_);
}

// Draws one data row with the chosen template and lists its warnings below. An invalid model index
// has row -1, which returns here and, like a missing template, leaves the last preview standing.
void PrintJobDialog::_preview(int i)
{
    if (i < 0 || i >= int(rows.size())) return;
    const TemplatePtr t = chosen_template();
    if (!t) return;
    Context ctx(main->record_from_row(rows[size_t(i)]), t->counter_start);
    // The warning list is optional and has to be created before rendering, since it is
    // dereferenced below.
    ctx.warnings.emplace();
    const QImage img = render_template(*t, p, ctx, true);
    prev_lbl->setPixmap(label_pixmap(mono_preview(img), 310, 240, true, prev_lbl->devicePixelRatioF()));
    QStringList messages;
    for (const RenderWarning& w : main->unmapped_warnings(*t))
        messages << w.message;
    for (const RenderWarning& w : *ctx.warnings)
        messages << w.message;
    // The near-the-edge notices are left out here. They are known only by this phrase in their
    // text, so rewording the message would make them show up in the preview.
    messages.removeIf([](const QString& m) { return m.contains(QStringLiteral("קרוב לקצה")); });
    messages.removeDuplicates();
    // Sorting gives the messages the same order from row to row, whatever order they were raised
    // in.
    std::sort(messages.begin(), messages.end());
    QString info = QStringLiteral("שורה ") + display(rows[size_t(i)].get(ROW_KEY)) + QStringLiteral(" באקסל");
    for (const QString& m : messages)
        info += QStringLiteral("\n⚠ ") + m;
    prev_info->setText(info);
    prev_info->setStyleSheet(
        QStringLiteral("color: ") + (messages.isEmpty() ? theme::FAINT : theme::WARN) + QStringLiteral(";"));
}

} // namespace orvanta
