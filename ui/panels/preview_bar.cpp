/*
 * Builds the preview's control bar and keeps its row navigation and warnings button consistent.
 * The rows are driven from outside through set_rows, set_index and set_mode, and by the user
 * through the arrows and the spin box, which end in _step and _typed and emit row_changed. The
 * shared state is idx, a position in row_numbers, while the spin box shows the number stored at
 * that position. Code that writes the spin box blocks its signals, so such a write is not taken
 * for typing. Warning entries that arrive while their menu is open wait in pending_warn_entries.
 */
#include "ui/panels/preview_bar.h"

#include "core/panels/preview_texts.h"
#include "ui/theme/icons.h"
#include "ui/widgets/fold_names.h"
#include "ui/widgets/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

namespace orvanta {

namespace {

// A new style sheet restyles the widget; the problems state is set at every preview refresh.
void set_style(QWidget* widget, const QString& sheet)
{
    if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

} // namespace

// Members are initialised in the order the class declares them, not in the order of this list, so
// warn has to be declared before warn_menu, which takes it as parent.
PreviewBar::PreviewBar()
    : seg(new Segmented(
        { { "sample", QStringLiteral("נתוני דוגמה") }, { "data", QStringLiteral("שורה מהקובץ") } }))
    , nav(new QWidget)
    , row(new QSpinBox)
    , of(new ElidedLabel(Qt::ElideRight, QWIDGETSIZE_MAX))
    , find(new QLineEdit)
    , summary(new ElidedLabel(Qt::ElideLeft, 240))
    , warn(new QToolButton)
    , zoom_lbl(new QLabel(QStringLiteral("100%")))
    , warn_menu(new QMenu(warn))
{
    setObjectName("BottomBar");
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(12, 6, 12, 6);
    bar->setSpacing(8);

    bar->addWidget(title(QStringLiteral("PREVIEW")));
    seg->set("sample");
    connect(seg, &Segmented::changed, this, &PreviewBar::mode_changed);
    bar->addWidget(seg);

    auto* nav_row = new QHBoxLayout(nav);
    nav_row->setContentsMargins(0, 0, 0, 0);
    nav_row->setSpacing(2);
    btn_prev = tool("prev", QStringLiteral("שורה קודמת"), [this] { _step(-1); });
    nav_row->addWidget(btn_prev);
    row->setRange(1, 1);
    row->setLayoutDirection(Qt::LeftToRight);
    row->setFixedWidth(84);
    row->setPrefix(QStringLiteral("שורה "));
    // Without keyboard tracking the value is reported when the typing is finished, so entering 12
    // does not first jump to row 1.
    row->setKeyboardTracking(false);
    row->setToolTip(QStringLiteral("מספר השורה כמו באקסל"));
    connect(row, &QSpinBox::valueChanged, this, &PreviewBar::_typed);
    nav_row->addWidget(row);
    of->setObjectName("Muted");
    nav_row->addWidget(of);
    btn_next = tool("next", QStringLiteral("שורה הבאה"), [this] { _step(1); });
    nav_row->addWidget(btn_next);
    nav_row->addSpacing(6);
    find->setPlaceholderText(QStringLiteral("חיפוש בנתונים…"));
    find->setFixedWidth(170);
    find->addAction(theme::icon("search", theme::FAINT), QLineEdit::LeadingPosition);
    connect(find, &QLineEdit::returnPressed, this, [this] { emit search(find->text()); });
    nav_row->addWidget(find);
    nav_row->addSpacing(6);
    summary->setObjectName("Muted");
    nav_row->addWidget(summary);
    bar->addWidget(nav);

    bar->addStretch(1);
    tok = tool("tag", QStringLiteral("הצג שמות שדות במקום ערכים"), {}, QStringLiteral("שמות שדות"), true);
    connect(tok, &QToolButton::toggled, this, &PreviewBar::tokens_toggled);
    bar->addWidget(tok);
    th = tool("thermal", QStringLiteral("תצוגה תרמית: בדיוק כפי שהמדפסת תדפיס (שחור-לבן)"), {},
        QStringLiteral("תצוגה תרמית"), true);
    connect(th, &QToolButton::toggled, this, &PreviewBar::thermal_toggled);
    bar->addWidget(th);

    warn->setObjectName("Status");
    warn->setPopupMode(QToolButton::InstantPopup);
    warn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(warn_menu, &QMenu::triggered, this, [this](QAction* entry) {
        const QVariant id = entry->data();
        // An entry without data stands for a warning tied to no element and is reported as
        // nullopt.
        emit warning_clicked(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });
    // Queued, so the entry being chosen has reported before the entries are replaced.
    connect(
        warn_menu, &QMenu::aboutToHide, this,
        [this] {
            // The exchange empties the pending list before the refill, so the same entries are not
            // applied a second time.
            if (pending_warn_entries) fill_warn_menu(*std::exchange(pending_warn_entries, std::nullopt));
        },
        Qt::QueuedConnection);
    bar->addWidget(warn);

    auto* zoom = new QHBoxLayout;
    zoom->setSpacing(0);
    zoom->addWidget(tool("minus", QStringLiteral("הקטן (Ctrl+גלגלת)"), [this] { emit zoom_out(); }));
    zoom_lbl->setFixedWidth(44);
    zoom_lbl->setAlignment(Qt::AlignCenter);
    zoom_lbl->setObjectName("Muted");
    zoom->addWidget(zoom_lbl);
    zoom->addWidget(tool("plus", QStringLiteral("הגדל (Ctrl+גלגלת)"), [this] { emit zoom_in(); }));
    zoom->addWidget(tool("fit", QStringLiteral("התאם לחלון (Ctrl+0)"), [this] { emit zoom_fit(); }));
    bar->addLayout(zoom);
    // In a narrow window the two views show their icons only (their tooltips still name them)
    // before the row count note is cut; where not even a few letters of the record, then of the
    // note, fit, they fold away and the row number's tooltip tells them.
    fold_names_to_icons(this, bar, { tok, th }, { of }, { { summary, of }, row });

    set_warnings({});
    // An empty list puts the bar in its starting state: the file mode disabled, the spin box at 1
    // to 1 and the navigation controls hidden.
    set_rows({});
}

void PreviewBar::set_rows(std::vector<int> numbers)
{
    // The numbers must be in ascending order, because the first and the last become the spin box's
    // limits. They may have gaps: 2, 3 and 5 give a range of 2 to 5.
    row_numbers = std::move(numbers);
    const size_t n = row_numbers.size();
    seg->button("data")->setEnabled(n > 0);
    if (n == 0 && seg->value() == QStringLiteral("data")) seg->set("sample");
    {
        // Narrowing the range can change the spin box's value; unblocked, that would run _typed
        // and emit row_changed for a row the user never chose.
        const QSignalBlocker blocker(row);
        if (n > 0)
            row->setRange(row_numbers.front(), row_numbers.back());
        else
            row->setRange(1, 1);
    }
    of->set_whole_text(row_count_note(n));
    // The position is kept from the previous rows and clamped to the new count, so a shorter table
    // cannot leave idx past its end.
    set_index(idx);
    _update_nav();
}

void PreviewBar::set_index(int i)
{
    // `i` is a position, not a row number: with the numbers 2, 3 and 5, position 2 shows 5. With
    // no rows the spin box is left as it is.
    idx = clamp_row_index(i, row_numbers.size());
    if (row_numbers.empty()) return;
    const QSignalBlocker blocker(row);
    row->setValue(row_numbers[size_t(idx)]);
}

void PreviewBar::set_mode(const QString& mode)
{
    seg->set(mode);
    _update_nav();
}

void PreviewBar::_update_nav()
{
    const bool on = seg->value() == QStringLiteral("data");
    for (QWidget* control : { static_cast<QWidget*>(btn_prev), static_cast<QWidget*>(row),
             static_cast<QWidget*>(of), static_cast<QWidget*>(btn_next), static_cast<QWidget*>(find) })
        control->setVisible(on);
    // The summary shares the nav widget with the controls hidden above but belongs to both modes,
    // which is why nav itself is not hidden.
    summary->setVisible(true);
}

void PreviewBar::_step(int d)
{
    if (row_numbers.empty()) return;
    // The signal below goes out even when the clamp leaves the position where it was.
    set_index(clamp_row_index(idx + d, row_numbers.size()));
    emit row_changed(idx);
}

void PreviewBar::_typed(int v)
{
    if (row_numbers.empty()) return;
    // The range also admits numbers that fall in a gap, such as 4 among 2, 3 and 5. set_index then
    // writes the number of the row actually found back into the spin box.
    set_index(row_index_for_number(row_numbers, v));
    emit row_changed(idx);
}

void PreviewBar::set_summary(const QString& text)
{
    summary->set_whole_text(text);
}

void PreviewBar::set_warnings(const std::vector<RenderWarning>& warnings)
{
    warn->setText(warnings_status_text(warnings.size()));
    if (warnings.empty()) {
        warn->setIcon(theme::icon("check", theme::OK));
        set_style(warn,
            QStringLiteral("QToolButton#Status { background: %1; color: %2; }")
                .arg(QString::fromLatin1(theme::OK_SOFT), QString::fromLatin1(theme::OK)));
        // Detaching the menu leaves the button with nothing to open; the menu itself lives on as
        // the button's child and is attached again with the next warnings.
        warn->setMenu(nullptr);
    } else {
        warn->setIcon(theme::icon("warn", theme::WARN));
        set_style(warn,
            QStringLiteral("QToolButton#Status { background: %1; color: %2; }"
                           "QToolButton#Status::menu-indicator { image: none; }")
                .arg(QString::fromLatin1(theme::WARN_SOFT), QString::fromLatin1(theme::WARN)));
        warn->setMenu(warn_menu);
    }
    fill_warn_menu(warnings);
}

void PreviewBar::fill_warn_menu(const std::vector<RenderWarning>& warnings)
{
    // Clearing the menu deletes its entries, possibly the one under the pointer, so an open menu
    // is left alone. A later call overwrites the waiting list, and only the latest warnings are
    // applied once the menu has closed.
    if (warn_menu->isVisible()) {
        pending_warn_entries = warnings;
        return;
    }
    // The menu may already be hidden while the queued refill has yet to run; dropping the waiting
    // list keeps that refill from putting older warnings over these.
    pending_warn_entries.reset();
    warn_menu->clear();
    const QIcon mark = theme::icon("warn", theme::WARN);
    for (const RenderWarning& w : warnings) {
        QAction* entry = warn_menu->addAction(mark, escape_ampersands(w.message));
        if (w.element_id) entry->setData(*w.element_id);
    }
}

void PreviewBar::set_zoom(double px_per_mm)
{
    zoom_lbl->setText(zoom_percent_text(px_per_mm));
}

} // namespace orvanta
