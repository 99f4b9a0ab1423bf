// The template body: name, size, safe margin, resolution, label stock, printer and route, running
// counter and print calibration. The panel writes no template field itself: every change goes to
// one of the window's operations.
#include "core/model/unicode_text.h"
#include "core/printing/printing.h"
#include "ui/mainwindow/window_api.h"
#include "ui/panels/properties_panel.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/stock_diagram.h"
#include "ui/widgets/widgets.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace orvanta {

namespace {

    using json = nlohmann::ordered_json;

    json to_json(const QString& text) { return text.toStdString(); }

    // A label in the look of the labels that _row makes, for rows built by hand. It may wrap, so
    // that a narrow panel breaks a two-word caption rather than the box beside it.
    QLabel* row_caption(const QString& text)
    {
        auto* caption = new QLabel(text);
        caption->setObjectName("Muted");
        caption->setMinimumWidth(62);
        caption->setWordWrap(true);
        return caption;
    }

    // The place of a millimetre box in a row or grid. The panel lets every input shrink, but this
    // place keeps the room the box's widest value asks for: captions wrap and the panel widens
    // before the box cuts the end of its suffix.
    class BoxRoom : public QWidgetItem {
    public:
        explicit BoxRoom(QAbstractSpinBox* box)
            : QWidgetItem(box)
        {
        }
        QSize minimumSize() const override { return QWidgetItem::minimumSize().expandedTo(room()); }
        QSize sizeHint() const override { return QWidgetItem::sizeHint().expandedTo(room()); }

    private:
        QSize room() const { return { isEmpty() ? 0 : widget()->sizeHint().width(), 0 }; }
    };

    QLayoutItem* keeping_room(QWidget* body, QAbstractSpinBox* box)
    {
        box->setParent(body);
        return new BoxRoom(box);
    }

    void fill(QComboBox* combo, const Choices& choices)
    {
        for (const auto& entry : choices.entries) combo->addItem(entry.text, entry.data);
        combo->setCurrentIndex(choices.current);
    }

} // namespace

void PropertiesPanel::_template_props(const TemplatePtr& t)
{
    TemplateEditors& ed = tpl_editors;
    _header("rect", QStringLiteral("הגדרות תבנית"), QStringLiteral("בחר אלמנט במדבקה כדי לערוך אותו"));

    _section(QStringLiteral("תבנית"));
    auto* name = _row(QStringLiteral("שם"), new QLineEdit);
    ed.name = name;
    // A name set for a template shown in a kept body counts as edited for the next focus loss.
    connect(name, &QLineEdit::editingFinished, this, [this, name] {
        const QString typed = trim_unicode(name->text());
        if (tpl && typed != tpl->name) main->rename_template(tpl->id, typed);
    });

    auto* size_row = new QHBoxLayout;
    size_row->setSpacing(8);
    size_row->addWidget(row_caption(QStringLiteral("גודל")));
    ed.size = new QLabel;
    ed.size->setStyleSheet(QStringLiteral("font-weight: 600;"));
    size_row->addWidget(ed.size, 1);
    lay->addLayout(size_row);
    // The button has a line of its own under the size, beneath the value rather than the caption:
    // beside a long size it made the body wider than the panel and cut its far side.
    auto* resize_row = new QHBoxLayout;
    resize_row->setSpacing(8);
    resize_row->addSpacing(62 + 8);
    auto* resize = new QPushButton(theme::icon("resize"), QStringLiteral("שנה גודל…"));
    connect(resize, &QPushButton::clicked, this, [this] { main->resize_template(); });
    resize_row->addWidget(resize);
    resize_row->addStretch(1);
    lay->addLayout(resize_row);

    auto* safe_row = new QHBoxLayout;
    safe_row->addWidget(row_caption(QStringLiteral("שוליים בטוחים")));
    auto* safe = mm_spin(0, 10, 0.5, 1);
    ed.safe_margin = safe;
    safe_row->addItem(keeping_room(widget(), safe));
    safe_row->setStretch(safe_row->count() - 1, 1);
    auto* fit = new QPushButton(QStringLiteral("התאם עיצוב"));
    fit->setToolTip(QStringLiteral("מכניס את כל האלמנטים לתוך הקו הוורוד המקווקו"));
    connect(fit, &QPushButton::clicked, this, [this] { main->fit_safe(); });
    safe_row->addWidget(fit);
    lay->addLayout(safe_row);
    connect(safe, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        main->set_template_attr("safe_margin", v);
        if (QGraphicsScene* scene = main->scene()) scene->update();
    });

    auto* dpi = _row(QStringLiteral("רזולוציה"), new QComboBox);
    ed.dpi = dpi;
    dpi->addItem(QStringLiteral("203 DPI (8 נק'/מ\"מ)"), 203);
    dpi->addItem(QStringLiteral("300 DPI (12 נק'/מ\"מ)"), 300);
    connect(dpi, &QComboBox::currentIndexChanged, this, [this, dpi] {
        main->set_template_attr("dpi", dpi->currentData().toInt());
        // The printable width follows the resolution. With an element selected the window's
        // rebuild renews the note; with none selected nothing rebuilds the panel, so renew it here.
        if (tpl) _stock_info(*tpl);
    });

    _stock_section(t);

    _section(QStringLiteral("מדפסת"));
    auto* pr = _row(QStringLiteral("מדפסת"), new QComboBox);
    ed.printer = pr;
    auto* mode = _row(QStringLiteral("מסלול"), new QComboBox);
    ed.mode = mode;
    connect(pr, &QComboBox::currentIndexChanged, this, [this, pr, mode] {
        main->set_template_attr("printer", to_json(pr->currentData().toString()));
        if (!tpl) return;
        bool& building = _building;
        const bool previous = building;
        building = true;
        _fill_modes(mode, *tpl);
        building = previous;
    });
    connect(mode, &QComboBox::currentIndexChanged, this, [this, mode] {
        if (_building) return;
        main->set_template_attr("mode", to_json(mode->currentData().toString()));
    });

    auto* test = new QPushButton(theme::icon("print", "#FFFFFF"), QStringLiteral("  הדפסת בדיקה"));
    test->setObjectName("Primary");
    connect(test, &QPushButton::clicked, this, [this] { main->test_print(); });
    lay->addWidget(test);

    _section(QStringLiteral("מונה רץ {{counter}}"));
    auto* counter = _grid();
    auto* start = int_spin(0, 1000000000);
    ed.counter_start = start;
    auto* step = int_spin(1, 10000);
    ed.counter_step = step;
    counter->addWidget(muted(QStringLiteral("התחלה")), 0, 0);
    counter->addWidget(start, 0, 1);
    counter->addWidget(muted(QStringLiteral("קפיצה")), 0, 2);
    counter->addWidget(step, 0, 3);
    connect(start, &QSpinBox::valueChanged, this, [this](int v) { main->set_template_attr("counter_start", v); });
    connect(step, &QSpinBox::valueChanged, this, [this](int v) { main->set_template_attr("counter_step", v); });

    auto* calibration = new QWidget;
    auto* calibration_grid = new QGridLayout(calibration);
    calibration_grid->setContentsMargins(0, 0, 0, 0);
    auto* offset_x = mm_spin(-20, 20, 0.1, 1);
    ed.offset_x = offset_x;
    auto* offset_y = mm_spin(-20, 20, 0.1, 1);
    ed.offset_y = offset_y;
    auto* rotate = new QCheckBox(QStringLiteral("סובב 180° (מדבקה יוצאת הפוכה)"));
    ed.rotate180 = rotate;
    calibration_grid->addWidget(muted(QStringLiteral("היסט X")), 0, 0);
    calibration_grid->addWidget(offset_x, 0, 1);
    calibration_grid->addWidget(muted(QStringLiteral("היסט Y")), 1, 0);
    calibration_grid->addWidget(offset_y, 1, 1);
    calibration_grid->addWidget(rotate, 2, 0, 1, 2);
    calibration_grid->addWidget(muted(QStringLiteral("לשימוש רק אם ההדפסה זזה במדפסת מסוימת"), "Faint"), 3, 0, 1, 2);
    connect(offset_x, &QDoubleSpinBox::valueChanged, this, [this](double v) { main->set_template_attr("offset_x", v); });
    connect(offset_y, &QDoubleSpinBox::valueChanged, this, [this](double v) { main->set_template_attr("offset_y", v); });
    connect(rotate, &QCheckBox::toggled, this, [this](bool v) { main->set_template_attr("rotate180", v); });
    ed.calibration = new Collapsible(QStringLiteral("כיול הדפסה (מתקדם)"), calibration);
    lay->addWidget(ed.calibration);

    _fill_template(t);
}

void PropertiesPanel::_fill_template(const TemplatePtr& t)
{
    const TemplateEditors& ed = tpl_editors;
    if (!showing_template_body()) return;
    const QSignalBlocker blockers[] = { QSignalBlocker(ed.name), QSignalBlocker(ed.safe_margin),
        QSignalBlocker(ed.dpi), QSignalBlocker(ed.columns), QSignalBlocker(ed.col_gap),
        QSignalBlocker(ed.side_margin), QSignalBlocker(ed.row_gap), QSignalBlocker(ed.media),
        QSignalBlocker(ed.fill_order), QSignalBlocker(ed.printer), QSignalBlocker(ed.mode),
        QSignalBlocker(ed.counter_start), QSignalBlocker(ed.counter_step), QSignalBlocker(ed.offset_x),
        QSignalBlocker(ed.offset_y), QSignalBlocker(ed.rotate180) };

    ed.name->setText(t->name);
    ed.size->setText(template_size_text(*t));
    ed.safe_margin->setValue(t->safe_margin);
    ed.dpi->setCurrentIndex(t->dpi == 203 ? 0 : 1);

    diagram->t = t;
    diagram->update();
    ed.columns->setValue(std::clamp(t->columns, 1, 8));
    ed.col_gap->setValue(t->col_gap);
    ed.side_margin->setValue(t->side_margin);
    ed.row_gap->setValue(t->row_gap);
    ed.media->setCurrentIndex(std::max(0, ed.media->findData(t->media)));
    ed.fill_order->setCurrentIndex(t->fill_order == QLatin1String("rtl") ? 0 : 1);
    _stock_info(*t);

    // Asked at every showing, as a printer may have been installed since.
    ed.printer->clear();
    fill(ed.printer, printer_entries(printers ? printers() : list_printers(), t->printer));
    _fill_modes(ed.mode, *t);

    ed.counter_start->setValue(int(std::clamp<std::int64_t>(t->counter_start, 0, 1000000000)));
    ed.counter_step->setValue(int(std::clamp<std::int64_t>(t->counter_step, 1, 10000)));
    ed.offset_x->setValue(t->offset_x);
    ed.offset_y->setValue(t->offset_y);
    ed.rotate180->setChecked(t->rotate180);
    // A shown template starts with its calibration closed, as a body built for it does.
    ed.calibration->btn->setChecked(false);
}

void PropertiesPanel::_fill_modes(QComboBox* combo, const Template& t)
{
    combo->clear();
    fill(combo, route_entries(t.printer, t.mode));
}

void PropertiesPanel::_stock_section(const TemplatePtr& t)
{
    TemplateEditors& ed = tpl_editors;
    _section(QStringLiteral("גליל המדבקות"));
    diagram = new StockDiagram(t);
    lay->addWidget(diagram);
    auto* grid = _grid();
    auto* columns = int_spin(1, 8);
    ed.columns = columns;
    auto* col_gap = mm_spin(0, 30, 0.5, 1);
    ed.col_gap = col_gap;
    auto* side_margin = mm_spin(0, 30, 0.5, 1);
    ed.side_margin = side_margin;
    auto* row_gap = mm_spin(0, 30, 0.5, 1);
    ed.row_gap = row_gap;
    grid->addWidget(muted(QStringLiteral("לרוחב")), 0, 0);
    grid->addWidget(columns, 0, 1);
    grid->addWidget(muted(QStringLiteral("רווח ביניהן")), 0, 2);
    grid->addItem(keeping_room(widget(), col_gap), 0, 3);
    grid->addWidget(muted(QStringLiteral("שוליים")), 1, 0);
    grid->addItem(keeping_room(widget(), side_margin), 1, 1);
    grid->addWidget(muted(QStringLiteral("בין שורות")), 1, 2);
    grid->addItem(keeping_room(widget(), row_gap), 1, 3);

    auto* media = new QComboBox;
    ed.media = media;
    for (const auto& [key, label] : MEDIA) media->addItem(label, key);
    _row(QStringLiteral("חיישן"), media);
    auto* fill_order = new QComboBox;
    ed.fill_order = fill_order;
    fill_order->addItem(QStringLiteral("המדבקה הראשונה מימין"), QStringLiteral("rtl"));
    fill_order->addItem(QStringLiteral("המדבקה הראשונה משמאל"), QStringLiteral("ltr"));
    _row(QStringLiteral("סדר מילוי"), fill_order);

    stock_info = muted(QString(), "Faint");
    // Qt draws a wrapped right-to-left plain text one space left of where it broke each line, so a
    // line that fills the label loses its last letters at the left edge; a text document draws
    // each line where it broke it.
    stock_info->setTextFormat(Qt::RichText);
    lay->addWidget(stock_info);

    // The diagram of this very section, whatever a later build puts in the member; the template
    // is the one shown when the edit comes.
    QPointer<StockDiagram> own_diagram = diagram;
    auto upd = [this, own_diagram](const QString& attr, const json& value) {
        main->set_stock_attr(attr, value);
        if (tpl) _stock_info(*tpl);
        if (own_diagram) own_diagram->update();
    };
    connect(columns, &QSpinBox::valueChanged, this, [upd](int v) { upd("columns", v); });
    connect(col_gap, &QDoubleSpinBox::valueChanged, this, [upd](double v) { upd("col_gap", v); });
    connect(side_margin, &QDoubleSpinBox::valueChanged, this, [upd](double v) { upd("side_margin", v); });
    connect(row_gap, &QDoubleSpinBox::valueChanged, this, [upd](double v) { upd("row_gap", v); });
    connect(media, &QComboBox::currentIndexChanged, this,
        [upd, media] { upd("media", to_json(media->currentData().toString())); });
    connect(fill_order, &QComboBox::currentIndexChanged, this,
        [upd, fill_order] { upd("fill_order", to_json(fill_order->currentData().toString())); });

    auto* buttons = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("הדפס מדבקות כיול"));
    print->setToolTip(QStringLiteral("מדפיס 5 שורות עם מסגרת, צלב ומספור.\nאם המסגרת זזה משורה לשורה - יש בריחה. "
                                     "אם היא לא במרכז - תקן שוליים / היסט."));
    connect(print, &QPushButton::clicked, this, [this] { main->calibration_print(); });
    auto* sensor = new QPushButton(QStringLiteral("כייל חיישן"));
    sensor->setToolTip(QStringLiteral("המדפסת מזינה כמה מדבקות ומודדת בעצמה את הרווח (GAPDETECT / ~JC)"));
    connect(sensor, &QPushButton::clicked, this, [this] { main->sensor_calibrate(); });
    buttons->addWidget(print);
    buttons->addWidget(sensor);
    lay->addLayout(buttons);
}

void PropertiesPanel::_stock_info(const Template& t)
{
    if (!stock_info) return;
    const StockNote note = stock_note(t);
    stock_info->setText(note.text.toHtmlEscaped());
    // A style sheet set again re-polishes the label even when it is the same.
    const QString sheet
        = QStringLiteral("color: ") + (note.too_wide ? theme::DANGER : theme::FAINT) + QStringLiteral(";");
    if (stock_info->styleSheet() != sheet) stock_info->setStyleSheet(sheet);
}

} // namespace orvanta
