/*
 * Shows the label formats as a gallery of checkable cards and stores the chosen key in the
 * template chooser. The constructor leaves the grid empty; rebuild fills it from the chooser's
 * current template and format list and then restores a selection. Clicks and rebuild both go
 * through select, which keeps the key, the checked card and the note in step. Each card draws its
 * thumbnail and two lines of text over the frame of a styled tool button.
 */
#include "ui/dialogs/format_page.h"

#include "core/dialogs/label_setup.h"
#include "ui/dialogs/template_chooser.h"
#include "ui/theme/theme.h"
#include "ui/widgets/widgets.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orvanta {

namespace {

const QString WARNINGS_NOTE = QStringLiteral("שים לב: טיוטה בשחור-לבן, לא הסמל האדום הרשמי של משרד הבריאות.");

} // namespace

FormatCard::FormatCard(const QString& key, const QString& name, const QString& sub, const QPixmap& pixmap)
    : key(key)
    , _name(name)
    , _sub(sub)
    , _pm(pixmap)
{
    setCheckable(true);
    setFixedSize(150, 150);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton { background: ") + theme::PANEL
        + QStringLiteral("; border: 1px solid ") + theme::LINE
        + QStringLiteral("; border-radius: 12px; }QToolButton:hover { border-color: ") + theme::ACCENT_LINE
        + QStringLiteral("; }QToolButton:checked { border: 2px solid ") + theme::ACCENT
        + QStringLiteral("; background: ") + theme::ACCENT_SOFT + QStringLiteral("; }"));
}

void FormatCard::paintEvent(QPaintEvent* e)
{
    // The base class paints the style sheet's background and border first; drawn later, they would
    // cover the thumbnail and text.
    QToolButton::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int w = width();
    const QRect area(10, 10, w - 20, 86);
    p.fillRect(area, QColor(isChecked() ? QStringLiteral("#F4F1E8") : QStringLiteral("#F6F7F9")));
    if (!_pm.isNull()) {
        // Made at the screen's pixel ratio, so the thumbnail is as sharp as the screen.
        const double dpr = devicePixelRatioF();
        // Scaled in device pixels. The 150 pixel card leaves a box of 118 by 74, which at a ratio
        // of 2 becomes 236 by 148.
        QPixmap scaled = _pm.scaled(QSize(area.width() - 12, area.height() - 12) * dpr, Qt::KeepAspectRatio,
            Qt::SmoothTransformation);
        // Without the ratio the pixmap would be drawn at its device size, twice too large at a
        // ratio of 2.
        scaled.setDevicePixelRatio(dpr);
        const QSizeF shown = scaled.deviceIndependentSize();
        const int x = area.left() + int(area.width() - shown.width()) / 2;
        const int y = area.top() + int(area.height() - shown.height()) / 2;
        p.drawPixmap(x, y, scaled);
        p.setPen(QPen(QColor(QStringLiteral("#C9CFDA")), 1));
        p.setBrush(Qt::NoBrush);
        // An outline drawn with a one-pixel pen reaches one pixel past its width and height, so
        // one is taken off to keep it on the thumbnail's edge.
        p.drawRect(x, y, int(shown.width()) - 1, int(shown.height()) - 1);
    }
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(theme::INK));
    p.drawText(QRect(6, 100, w - 12, 20), Qt::AlignCenter | Qt::TextSingleLine, _name);
    font.setBold(false);
    font.setPointSizeF(7.8);
    p.setFont(font);
    p.setPen(QColor(theme::MUTED));
    p.drawText(QRect(6, 120, w - 12, 18), Qt::AlignCenter | Qt::TextSingleLine, _sub);
}

FormatPage::FormatPage(TemplateChooser* chooser)
    : ch(chooser)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    sub = muted(QString(), QStringLiteral("Faint"));
    layout->addWidget(sub);
    grid_host = new QWidget;
    grid = new QGridLayout(grid_host);
    grid->setSpacing(10);
    grid->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_host);
    note = muted(QString(), QStringLiteral("Faint"));
    layout->addWidget(note);
    layout->addStretch(1);
    group = new QButtonGroup(this);
    group->setExclusive(true);
}

FormatCard* FormatPage::card(const QString& key) const
{
    // Null means the key has no card; rebuild uses that to choose its fallback and select to skip
    // the check mark.
    for (const auto& [card_key, card] : cards)
        if (card_key == key) return card;
    return nullptr;
}

void FormatPage::rebuild()
{
    // The old cards vanish at once but are deleted only back in the event loop, so a rebuild set
    // off by a card's own click does not destroy the card while it is still sending.
    for (const auto& entry : cards) {
        group->removeButton(entry.second);
        grid->removeWidget(entry.second);
        entry.second->hide();
        entry.second->deleteLater();
    }
    cards.clear();
    // The chooser must hold a template by now, as the pointer is used without a test.
    const Template& t0 = *ch->t;
    sub->setText(gallery_subtitle(t0));

    struct Made {
        FormatEntry entry;
        QPixmap pixmap;
    };
    std::vector<Made> made;
    for (const FormatEntry& entry : ch->format_list()) {
        const MadeFormat format = ch->make(entry.key);
        made.push_back({ entry, ch->thumb(*format.t, *format.project) });
    }
    for (size_t i = 0; i < made.size(); ++i) {
        auto* format_card
            = new FormatCard(made[i].entry.key, made[i].entry.name, made[i].entry.subtitle, made[i].pixmap);
        group->addButton(format_card);
        // Five cards to a row: index 7 lands in row 1, column 2, counted from 0.
        grid->addWidget(format_card, int(i / 5), int(i % 5));
        // Copied for the click handler, which outlives the local list of made formats.
        const QString key = made[i].entry.key;
        connect(format_card, &FormatCard::clicked, this, [this, key] { select(key); });
        cards.emplace_back(key, format_card);
    }
    // The earlier choice survives if its format is still listed; otherwise the automatic format is
    // taken, and the price format when that is missing too.
    if (card(ch->key))
        select(ch->key);
    else if (card(AUTO_FORMAT))
        select(AUTO_FORMAT);
    else
        select(QStringLiteral("price"));
}

void FormatPage::select(const QString& key)
{
    ch->key = key;
    // setChecked does not emit clicked, so this cannot call select again. The exclusive group
    // unchecks the previous card.
    if (FormatCard* chosen = card(key)) chosen->setChecked(true);
    note->setText(key == QLatin1String("warnings") ? WARNINGS_NOTE : QString());
}

} // namespace orvanta
