#include "ui/widgets/widgets.h"

#include "core/model/number_text.h"
#include "ui/theme/icons.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QVBoxLayout>
#include <algorithm>

namespace orvanta {

namespace {

// The header of a collapsible section: an arrow at the start, a gap, then the caption. A tool
// button's own label cannot be trusted with this in right to left: the style draws the arrow at the
// left edge in either direction, and once the arrow is a picture its size hint is a few pixels short
// of the text beside it, so a long caption loses its last letters. The header draws the style's
// button frame alone and lays out the arrow and the caption itself, and asks exactly that much room.
class SectionHeader : public QToolButton {
public:
    QSize sizeHint() const override
    {
        const QSize base = QToolButton::sizeHint();
        return { content_width() + 2 * SIDE, base.height() };
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const Qt::ArrowType arrow_type = option.arrowType;
        const QString caption = option.text;
        option.text.clear();
        option.icon = QIcon();
        option.arrowType = Qt::NoArrow;
        option.features &= ~QStyleOptionToolButton::Arrow;
        painter.drawComplexControl(QStyle::CC_ToolButton, option); // the frame and its ground only

        const QRect inner = rect().adjusted(SIDE, 0, -SIDE, 0);
        const int box = arrow_box();
        QRect text_part = inner;
        if (arrow_type != Qt::NoArrow) {
            QStyleOption arrow;
            arrow.initFrom(this);
            arrow.state = option.state;
            arrow.palette = option.palette;
            arrow.rect = QStyle::alignedRect(
                option.direction, Qt::AlignLeft | Qt::AlignVCenter, QSize(box, box), inner);
            style()->drawPrimitive(arrow_element(arrow_type), &arrow, &painter, this);
            text_part = QStyle::visualRect(option.direction, inner, inner.adjusted(box + GAP, 0, 0, 0));
        }
        // The start of the line is the right in right to left: the painter mirrors AlignLeft.
        painter.drawItemText(text_part, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, option.palette,
            isEnabled(), caption, QPalette::ButtonText);
    }

private:
    static constexpr int SIDE = 8; // from the frame's edge to the arrow or the caption
    static constexpr int GAP = 6;  // between the arrow and the caption

    int arrow_box() const { return fontMetrics().height(); }

    int content_width() const
    {
        const int caption = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text());
        if (arrowType() == Qt::NoArrow) return caption;
        return arrow_box() + (caption > 0 ? GAP + caption : 0);
    }

    static QStyle::PrimitiveElement arrow_element(Qt::ArrowType type)
    {
        switch (type) {
        case Qt::UpArrow: return QStyle::PE_IndicatorArrowUp;
        case Qt::DownArrow: return QStyle::PE_IndicatorArrowDown;
        case Qt::RightArrow: return QStyle::PE_IndicatorArrowRight;
        default: return QStyle::PE_IndicatorArrowLeft;
        }
    }
};

} // namespace

QFrame* vsep()
{
    auto* frame = new QFrame;
    frame->setObjectName("Sep");
    return frame;
}

QLabel* title(const QString& text, const QString& obj)
{
    auto* label = new QLabel(text);
    label->setObjectName(obj);
    return label;
}

QLabel* muted(const QString& text, const QString& obj)
{
    auto* label = new QLabel(text);
    label->setObjectName(obj);
    label->setWordWrap(true);
    return label;
}

QToolButton* tool(const QString& icon_name, const QString& tip, std::function<void()> cb, const QString& text,
    bool checkable, const QString& color)
{
    auto* button = new QToolButton;
    button->setObjectName("Tool");
    button->setIcon(theme::icon(icon_name, color));
    button->setToolTip(tip);
    if (!text.isEmpty()) {
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    button->setCheckable(checkable);
    button->setCursor(Qt::PointingHandCursor);
    if (cb) QObject::connect(button, &QToolButton::clicked, button, std::move(cb));
    return button;
}

// A spin box's editor reads its direction from the first strong letter of its text, which is the
// Hebrew suffix's: an invisible left-to-right mark in front keeps digits and suffix left to right.
constexpr QChar LEFT_TO_RIGHT_MARK(0x200E);

QDoubleSpinBox* mm_spin(double lo, double hi, double step, int dec, const QString& suffix)
{
    auto* spin = new QDoubleSpinBox;
    spin->setRange(lo, hi);
    spin->setSingleStep(step);
    spin->setDecimals(dec);
    spin->setSuffix(suffix);
    spin->setKeyboardTracking(false);
    spin->setAlignment(Qt::AlignLeft);
    spin->setLayoutDirection(Qt::LeftToRight);
    spin->setPrefix(LEFT_TO_RIGHT_MARK);
    return spin;
}

QSpinBox* int_spin(int lo, int hi, const QString& suffix)
{
    auto* spin = new QSpinBox;
    spin->setRange(lo, hi);
    spin->setSuffix(suffix);
    spin->setKeyboardTracking(false);
    spin->setLayoutDirection(Qt::LeftToRight);
    spin->setPrefix(LEFT_TO_RIGHT_MARK);
    return spin;
}

Segmented::Segmented(const std::vector<std::pair<QString, QString>>& options)
    : group(new QButtonGroup(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    group->setExclusive(true);
    const size_t n = options.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& [key, label] = options[i];
        auto* segment = new QToolButton;
        segment->setText(label);
        segment->setCheckable(true);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setObjectName(i == 0 ? "SegFirst" : i == n - 1 ? "SegLast" : "Seg");
        group->addButton(segment);
        buttons.emplace_back(key, segment);
        row->addWidget(segment);
        connect(segment, &QToolButton::clicked, this, [this, key = key] { emit changed(key); });
    }
    row->addStretch(1);
}

QToolButton* Segmented::button(const QString& key) const
{
    for (const auto& [k, segment] : buttons)
        if (k == key) return segment;
    return nullptr;
}

void Segmented::set(const QString& key)
{
    if (QToolButton* segment = button(key)) segment->setChecked(true);
}

std::optional<QString> Segmented::value() const
{
    for (const auto& [key, segment] : buttons)
        if (segment->isChecked()) return key;
    return std::nullopt;
}

Collapsible::Collapsible(const QString& text, QWidget* content, bool open)
    : btn(new SectionHeader)
    , content(content)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    btn->setText(text);
    btn->setCheckable(true);
    btn->setChecked(open);
    btn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btn->setArrowType(open ? Qt::DownArrow : Qt::LeftArrow);
    btn->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; font-weight: 600; font-size: 8.5pt; padding: 4px 0; }")
            .arg(QString::fromLatin1(theme::MUTED)));
    column->addWidget(btn);
    column->addWidget(content);
    content->setVisible(open);
    connect(btn, &QToolButton::toggled, this, &Collapsible::toggle);
}

void Collapsible::toggle(bool on)
{
    content->setVisible(on);
    btn->setArrowType(on ? Qt::DownArrow : Qt::LeftArrow);
}

SizeCard::SizeCard(double w, double h, const QString& note)
    : w(w)
    , h(h)
    , note(note)
{
    setCheckable(true);
    setFixedSize(104, 92);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 10px; }"
                                 "QToolButton:hover { border-color: %3; }"
                                 "QToolButton:checked { border: 2px solid %4; background: %5; }")
                      .arg(theme::PANEL, theme::LINE, theme::ACCENT_LINE, theme::ACCENT, theme::ACCENT_SOFT));
}

QRectF size_card_label_rect(double w_mm, double h_mm, double card_width)
{
    const double scale = std::min(70.0 / w_mm, 38.0 / h_mm);
    const double label_w = w_mm * scale;
    const double label_h = h_mm * scale;
    return QRectF((card_width - label_w) / 2, 10 + (38 - label_h) / 2, label_w, label_h);
}

QString size_text(double w_mm, double h_mm)
{
    return QString::fromStdString(general_text(w_mm)) + QChar(0x00D7)
        + QString::fromStdString(general_text(h_mm));
}

void SizeCard::paintEvent(QPaintEvent* e)
{
    QToolButton::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    p.setPen(QPen(QColor(isChecked() ? theme::ACCENT : "#AEB5C2"), 1.2));
    p.setBrush(QColor("white"));
    p.drawRoundedRect(size_card_label_rect(w, h, width()), 2, 2);

    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(theme::INK));
    // Width first, as written: in a right-to-left paragraph the two numbers would change places.
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(QRectF(0, 52, width(), 18), Qt::AlignHCenter, size_text(w, h));
    p.setLayoutDirection(layoutDirection());

    if (!note.isEmpty()) {
        font.setBold(false);
        font.setPointSizeF(7.5);
        p.setFont(font);
        p.setPen(QColor(theme::MUTED));
        p.drawText(QRectF(0, 69, width(), 16), Qt::AlignHCenter, note);
    }
}

} // namespace orvanta
