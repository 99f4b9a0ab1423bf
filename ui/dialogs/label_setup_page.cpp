/*
 * Turns a form of label measurements into direct edits of the chooser's working template. A user's
 * edit, load and _preset all end in _changed, which copies the inputs to the template and then
 * refreshes what depends on it: the checked size card, the row width line, the diagram and the
 * chooser itself. load and _preset change several inputs at once, so they hold the signals back
 * and call _changed a single time. The typed name stays out of this path and is read through
 * name() when needed.
 */
#include "ui/dialogs/label_setup_page.h"

#include "core/dialogs/label_setup.h"
#include "core/model/model.h"
#include "core/model/unicode_text.h"
#include "ui/dialogs/template_chooser.h"
#include "ui/theme/theme.h"
#include "ui/widgets/stock_diagram.h"
#include "ui/widgets/widgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvanta {

LabelSetupPage::LabelSetupPage(TemplateChooser* chooser)
    : ch(chooser)
{
    tname = new QLineEdit;
    tname->setPlaceholderText(QStringLiteral("לדוגמה: מחיר מדף"));
    tw = mm_spin(5, 108, 1, 1);
    th = mm_spin(5, 500, 1, 1);
    cols = int_spin(1, 8);
    cgap = mm_spin(0, 30, 0.5, 1);
    side = mm_spin(0, 30, 0.5, 1);
    rgap = mm_spin(0, 30, 0.5, 1);
    safe = mm_spin(0, 10, 0.5, 1);
    dpi = new QComboBox;
    dpi->addItem(QStringLiteral("203 DPI (8 נק'/מ\"מ)"), 203);
    dpi->addItem(QStringLiteral("300 DPI (12 נק'/מ\"מ)"), 300);

    auto* form_host = new QWidget;
    form_host->setMaximumWidth(360);
    auto* form = new QGridLayout(form_host);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(8);
    form->setColumnStretch(1, 1);
    const std::pair<const char*, QWidget*> rows[] = {
        { "שם התבנית", tname },
        { "רוחב מדבקה", tw },
        { "גובה מדבקה", th },
        { "מדבקות בשורה", cols },
        { "רווח בין מדבקות", cgap },
        { "שוליים בצד הגליל", side },
        { "רווח בין שורות", rgap },
        { "שוליים בטוחים", safe },
        { "רזולוציה", dpi },
    };
    int row = 0;
    for (const auto& [text, input] : rows) {
        form->addWidget(muted(QString::fromUtf8(text)), row, 0);
        form->addWidget(input, row, 1);
        ++row;
    }

    diagram = new StockDiagram(ch->t);
    diagram->setMinimumHeight(250);
    info = muted(QString(), QStringLiteral("Faint"));
    auto* drawing = new QVBoxLayout;
    drawing->addWidget(title(QStringLiteral("כך תיראה שורה בגליל"), QStringLiteral("SectionTitle")));
    drawing->addWidget(diagram, 1);
    drawing->addWidget(info);

    auto* top = new QHBoxLayout;
    top->setSpacing(18);
    top->addWidget(form_host);
    top->addLayout(drawing, 1);

    presets = new QButtonGroup(this);
    presets->setExclusive(true);
    auto* card_row = new QHBoxLayout;
    card_row->setSpacing(8);
    for (const LabelPreset& preset : LABEL_PRESETS) {
        auto* card = new SizeCard(preset.width_mm, preset.height_mm, QString::fromUtf8(preset.note));
        card->setFixedSize(92, 84);
        presets->addButton(card);
        cards.push_back(card);
        card_row->addWidget(card);
        // The preset is captured by value, so the handler doesn't depend on the loop's reference.
        // A click brings the column count along with the size.
        connect(card, &SizeCard::clicked, this,
            [this, preset] { _preset(preset.width_mm, preset.height_mm, preset.columns); });
    }
    card_row->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addLayout(top, 1);
    layout->addWidget(title(QStringLiteral("גדלים נפוצים"), QStringLiteral("SectionTitle")));
    layout->addLayout(card_row);

    // Connected last because _changed uses the diagram, the info line and the cards, which must
    // all exist by then.
    for (QDoubleSpinBox* box : { tw, th, cgap, side, rgap, safe })
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { _changed(); });
    connect(cols, &QSpinBox::valueChanged, this, [this] { _changed(); });
    connect(dpi, &QComboBox::currentIndexChanged, this, [this] { _changed(); });
    // Fills the inputs from the working template. The resolution goes the other way: the combo box
    // stands at its first entry, so the _changed call inside load writes 203 to the template.
    load(*ch->t);
}

QString LabelSetupPage::name() const
{
    return trim_unicode(tname->text());
}

void LabelSetupPage::load(const Template& t)
{
    // Copied first: t may be the working template that the first write below would change.
    const double values[] = { t.width, t.height, t.col_gap, t.side_margin, t.row_gap, t.safe_margin };
    const int columns = t.columns;
    {
        // Without the blockers the first setValue would run _changed with the other inputs still
        // holding old values, for example the new width beside the old height. The inner scope
        // ends the blocking before the one call that follows.
        const QSignalBlocker blockers[] = { QSignalBlocker(tw), QSignalBlocker(th), QSignalBlocker(cols),
            QSignalBlocker(cgap), QSignalBlocker(side), QSignalBlocker(rgap), QSignalBlocker(safe) };
        tw->setValue(values[0]);
        th->setValue(values[1]);
        cols->setValue(columns);
        cgap->setValue(values[2]);
        side->setValue(values[3]);
        rgap->setValue(values[4]);
        safe->setValue(values[5]);
    }
    // Writes back what the inputs now hold, so a value that a spin box had to limit or round
    // reaches the template in that form.
    _changed();
}

// Sets size and columns as one change and leaves the margins, the row gap and the resolution as
// they were.
void LabelSetupPage::_preset(double w, double h, int columns)
{
    {
        const QSignalBlocker block_cols(cols);
        const QSignalBlocker block_gap(cgap);
        const QSignalBlocker block_w(tw);
        const QSignalBlocker block_h(th);
        cols->setValue(columns);
        // Labels side by side need a gap, so a gap of 0 becomes 2 mm when the preset has several
        // columns. A gap already entered, such as 1.5, is kept, and a one-column preset doesn't
        // touch it.
        if (columns > 1 && cgap->value() == 0) cgap->setValue(2.0);
        tw->setValue(w);
        th->setValue(h);
    }
    _changed();
}

// Copies the whole form whichever input changed, so the caller needn't say which one. The template
// must be written first, since the lines below read the new values from it.
void LabelSetupPage::_changed()
{
    Template& t = *ch->t;
    t.width = tw->value();
    t.height = th->value();
    t.columns = cols->value();
    t.col_gap = cgap->value();
    t.side_margin = side->value();
    t.row_gap = rgap->value();
    t.safe_margin = safe->value();
    t.dpi = dpi->currentData().toInt();

    // An exclusive group refuses to uncheck its last checked card: a size no card has needs none.
    presets->setExclusive(false);
    // The match is exact on both sides: with a 50 × 30 card, typing 51 × 30 unchecks it. The
    // column count plays no part, so a card stays checked when the columns are edited afterwards.
    for (SizeCard* card : cards)
        card->setChecked(card->w == t.width && card->h == t.height);
    presets->setExclusive(true);
    tname->setPlaceholderText(default_template_name(t.width, t.height));
    const RowWidthLine line = row_width_line(t);
    info->setText(line.text);
    info->setStyleSheet(
        QStringLiteral("color: ") + (line.warn ? theme::DANGER : theme::MUTED) + QStringLiteral(";"));
    // The diagram was given the working template at construction, so a repaint is enough once the
    // fields are written.
    diagram->update();
    ch->size_changed();
}

} // namespace orvanta
