/*
 * Lets the user try a new label size on copies of a template. Each change of width, height or mode
 * runs _update, which asks result_template for a fresh resized copy, renders it and counts the
 * elements that stick out. The template passed in is read but not changed here; after acceptance
 * result_template gives the same result for the inputs as they stand.
 */
#include "ui/dialogs/resize_dialog.h"

#include "core/dialogs/label_setup.h"
#include "core/layout/template_layout.h"
#include "core/render/render.h"
#include "ui/dialogs/dialog_kit.h"
#include "ui/mainwindow/window_api.h"
#include "ui/theme/theme.h"
#include "ui/widgets/screen_fit.h"
#include "ui/widgets/widgets.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

namespace orvanta {

ResizeDialog::ResizeDialog(WindowApi& main_window, TemplatePtr template_, QWidget* parent)
    : QDialog(parent)
    , main(&main_window)
    , t(std::move(template_))
{
    setWindowTitle(QStringLiteral("שינוי גודל מדבקה"));
    keep_on_screen(*this, QSize(640, 460));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 18, 22, 18);
    layout->setSpacing(10);
    layout->addWidget(title(QStringLiteral("שינוי גודל מדבקה"), QStringLiteral("H2")));

    w = mm_spin(5, 108, 1, 1);
    h = mm_spin(5, 500, 1, 1);
    // Set before the signals are connected, so the starting size doesn't cause a render for each
    // input.
    w->setValue(t->width);
    h->setValue(t->height);
    auto* size_row = new QHBoxLayout;
    size_row->addWidget(muted(QStringLiteral("כעת: ") + short_number(t->width) + u'×'
        + short_number(t->height) + QStringLiteral(" מ\"מ   →")));
    size_row->addWidget(muted(QStringLiteral("רוחב")));
    size_row->addWidget(w);
    size_row->addWidget(muted(QStringLiteral("גובה")));
    size_row->addWidget(h);
    size_row->addStretch(1);
    layout->addLayout(size_row);

    r_scale = new QRadioButton(QStringLiteral("התאם את העיצוב יחסית לגודל החדש (מומלץ)"));
    r_keep = new QRadioButton(QStringLiteral("שמור את מיקומי האלמנטים במ\"מ"));
    // The two radio buttons share a parent, and Qt then keeps them exclusive: checking one
    // unchecks the other. That is why listening to this one alone, further down, catches a switch
    // in both directions.
    r_scale->setChecked(true);
    layout->addWidget(r_scale);
    layout->addWidget(r_keep);

    preview = new QLabel;
    preview->setAlignment(Qt::AlignCenter);
    preview->setMinimumHeight(220);
    preview->setStyleSheet(
        QStringLiteral("background: ") + theme::CANVAS + QStringLiteral("; border-radius: 10px;"));
    layout->addWidget(preview, 1);
    note = muted(QString(), QStringLiteral("Muted"));
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(_btn(QStringLiteral("ביטול"), false, [this] { reject(); }));
    QPushButton* apply = _btn(QStringLiteral("החל"), true, [this] { accept(); });
    buttons->addWidget(apply);
    layout->addLayout(buttons);
    // Enter after typing a size applies it; the spin box takes the typed value in first.
    make_main_action(*this, apply);

    // The keyboard opens in the width (the first field): its number selected, the digits typed at once
    // replace it, where they would otherwise run into the unit after it and be refused.
    w->selectAll();

    connect(w, &QDoubleSpinBox::valueChanged, this, [this] { _update(); });
    connect(h, &QDoubleSpinBox::valueChanged, this, [this] { _update(); });
    connect(r_scale, &QRadioButton::toggled, this, [this] { _update(); });
    // The first preview once the dialog is shown and laid out, with the preview's real width.
    QTimer::singleShot(0, this, [this] { _update(); });
}

QString ResizeDialog::mode() const
{
    return r_scale->isChecked() ? QStringLiteral("scale") : QStringLiteral("keep");
}

// Copies through the dictionary form and scales the copy. Every call starts from the untouched
// template, so trial sizes don't add up: going from 50 mm to 25 and then to 40 scales once, from
// 50 to 40.
TemplatePtr ResizeDialog::result_template() const
{
    TemplatePtr copy = Template::from_dict(t->to_dict());
    scale_template(*copy, w->value(), h->value(), mode());
    return copy;
}

void ResizeDialog::_update()
{
    const TemplatePtr copy = result_template();
    Context ctx = main->make_ctx();
    // The warnings are optional in the context; creating the list here gives the renderer a place
    // to report to and makes it valid to read the list below.
    ctx.warnings.emplace();
    const QImage image = render_template(*copy, main->project(), ctx);
    // The 40 px taken off the width leave a margin beside the centred label.
    preview->setPixmap(label_pixmap(image, preview->width() - 40, 200, true, preview->devicePixelRatioF()));
    // A set, because one element may cause several warnings: three warnings about two elements
    // count as 2.
    QSet<QString> outside;
    for (const RenderWarning& warning : *ctx.warnings)
        if (warning.element_id && warning.message.contains(QStringLiteral("חורג")))
            outside.insert(*warning.element_id);
    note->setText(outside.isEmpty() ? QStringLiteral("כל האלמנטים בתוך המדבקה")
                                    : QStringLiteral("⚠ ") + QString::number(outside.size())
                + QStringLiteral(" אלמנטים חורגים מהמדבקה ויסומנו לתיקון"));
}

} // namespace orvanta
