// The panel frame: the scroll area, the body and its replacement, the layout functions and the
// commit path of element edits.
#include "ui/panels/properties_panel.h"

#include "core/printing/printing.h"
#include "ui/mainwindow/window_api.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/widgets.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace orvanta {

namespace {

    // Raises a flag for a scope and puts back what it was, also when a builder throws: a flag left
    // raised would silently drop every later edit.
    class FlagScope {
    public:
        explicit FlagScope(bool& flag)
            : flag_(flag)
            , previous_(flag)
        {
            flag_ = true;
        }
        ~FlagScope() { flag_ = previous_; }
        FlagScope(const FlagScope&) = delete;
        FlagScope& operator=(const FlagScope&) = delete;

    private:
        bool& flag_;
        bool previous_;
    };

    // A body is filled while hidden and shown whole at the end: widgets added to a visible parent
    // would only appear one turn of the event loop later.
    class ShowBodyOnExit {
    public:
        explicit ShowBodyOnExit(QScrollArea& area)
            : area_(area)
        {
        }
        ~ShowBodyOnExit()
        {
            if (QWidget* body = area_.widget()) body->show();
        }
        ShowBodyOnExit(const ShowBodyOnExit&) = delete;
        ShowBodyOnExit& operator=(const ShowBodyOnExit&) = delete;

    private:
        QScrollArea& area_;
    };

} // namespace

PropertiesPanel::PropertiesPanel(WindowApi* main)
    : main(main)
{
    setObjectName("Panel");
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QScrollArea#Panel { background: ") + theme::PANEL
        + QStringLiteral("; border: 1px solid ") + theme::LINE + QStringLiteral("; border-radius: 10px; }"));
    _new_body();
    widget()->show();
}

void PropertiesPanel::show_for(const TemplatePtr& t, const std::vector<ElementPtr>& given)
{
    // A number typed into a focused spin box or a name typed into the name field is committed when
    // the editor loses the focus; the old body is about to go, so let it commit before the flag
    // mutes the commit path.
    commit_focused_editor();
    FlagScope building(_building);
    std::vector<ElementPtr> shown(given.begin(), given.end());
    els = std::move(shown);
    const bool another_template = tpl != t;
    tpl = t;
    if (t && els.empty() && showing_template_body()) {
        // Building a body and throwing the old one away costs a template switch most of its time
        // (Qt re-applies the style sheets to every widget of a body taken out of the panel).
        _fill_template(t);
        hold_body_width();
        // Another template opens at the top of its settings, as a body built for it would.
        if (another_template) verticalScrollBar()->setValue(0);
        return;
    }
    ShowBodyOnExit show_body(*this);
    _new_body();
    if (t) {
        if (els.empty())
            _template_props(t);
        else if (els.size() == 1)
            _element_props(els.front());
        else
            _multi_props(els);
    }
    lay->addStretch(1);
    shrink_inputs();
    hold_body_width();
}

void PropertiesPanel::hold_body_width()
{
    // With its horizontal scroll bar off, a body wider than the panel would be cut at its far side.
    // The minimum only ever rises, so the pane does not jump as the selection changes.
    const int needed = widget()->minimumSizeHint().width() + 2 * frameWidth()
        + verticalScrollBar()->sizeHint().width();
    if (needed > minimumWidth()) setMinimumWidth(needed);
}

void PropertiesPanel::commit_focused_editor()
{
    QWidget* old_body = widget();
    if (!old_body) return;
    QWidget* focused = QApplication::focusWidget();
    if (!focused) focused = window()->focusWidget();
    if (!focused || !old_body->isAncestorOf(focused)) return;
    // The line edit inside a spin box holds the typed text; the spin box interprets it.
    QWidget* editor = focused;
    for (QWidget* w = focused; w && w != old_body; w = w->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(w)) editor = w;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor)) spin->interpretText();
    focused->clearFocus();
}

void PropertiesPanel::shrink_inputs()
{
    QWidget* b = widget();
    for (auto* combo : b->findChildren<QComboBox*>()) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(4);
        combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    for (auto* spin : b->findChildren<QAbstractSpinBox*>()) {
        spin->setMinimumWidth(48);
        spin->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    for (auto* line : b->findChildren<QLineEdit*>()) {
        line->setMinimumWidth(48);
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
}

void PropertiesPanel::_new_body()
{
    auto* fresh = new QWidget;
    fresh->setObjectName("PropsBody");
    fresh->setStyleSheet(QStringLiteral("QWidget#PropsBody { background: ") + theme::PANEL + QStringLiteral("; }"));
    lay = new QVBoxLayout(fresh);
    lay->setContentsMargins(14, 12, 14, 14);
    lay->setSpacing(8);
    if (QWidget* old = takeWidget()) {
        // Never deleted at once: the widget whose signal led here may still be on the stack.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    setWidget(fresh);
    fresh->hide();
    geo.clear();
    tpl_editors = {};
}

bool PropertiesPanel::showing_template_body() const
{
    // The body owns its editors: any of them still alive means the template body is the one shown.
    return tpl_editors.name && body() && body()->isAncestorOf(tpl_editors.name);
}

void PropertiesPanel::_section(const QString& text)
{
    if (lay->count() > 0) {
        auto* line = new QFrame;
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: ") + theme::LINE + ';');
        lay->addWidget(line);
    }
    lay->addWidget(title(text, "SectionTitle"));
}

QGridLayout* PropertiesPanel::_grid()
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    lay->addLayout(grid);
    return grid;
}

void PropertiesPanel::add_row(const QString& label, QWidget* field)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* caption = new QLabel(label);
    caption->setObjectName("Muted");
    caption->setMinimumWidth(62);
    row->addWidget(caption);
    row->addWidget(field, 1);
    lay->addLayout(row);
}

QHBoxLayout* PropertiesPanel::_header(const QString& icon_name, const QString& text, const QString& sub)
{
    auto* row = new QHBoxLayout;
    auto* mark = new QLabel;
    mark->setPixmap(theme::icon(icon_name, theme::ACCENT).pixmap(22, 22));
    row->addWidget(mark);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* heading = new QLabel(text);
    heading->setObjectName("H2");
    titles->addWidget(heading);
    if (!sub.isEmpty()) titles->addWidget(muted(sub, "Faint"));
    row->addLayout(titles, 1);
    lay->addLayout(row);
    return row;
}

void PropertiesPanel::_set(const QString& attr, const FieldValue& value, const ElementPtr& el, bool rebuild)
{
    if (_building) return;
    const std::vector<ElementPtr> targets = el ? std::vector<ElementPtr> { el } : els;
    for (const auto& target : targets) set_element_field(*target, attr, value);
    main->elements_edited(targets, prop_key(targets, attr));
    if (rebuild) QTimer::singleShot(0, this, [this] { show_for(main->current_template(), els); });
}

void PropertiesPanel::_set_geo(const ElementPtr& el, const QString& attr, double v)
{
    if (_building) return;
    set_element_field(*el, attr, geo_value(v));
    main->elements_edited({ el }, geo_key(*el, attr));
}

void PropertiesPanel::refresh_geometry(const ElementPtr& el)
{
    if (els.size() != 1 || els.front() != el || geo.empty()) return;
    FlagScope building(_building);
    for (const auto& [attr, spin] : geo) {
        if (!spin) continue;
        if (attr == QLatin1String("x")) spin->setValue(el->x);
        else if (attr == QLatin1String("y")) spin->setValue(el->y);
        else if (attr == QLatin1String("w")) spin->setValue(el->w);
        else if (attr == QLatin1String("h")) spin->setValue(el->h);
    }
}

} // namespace orvanta
