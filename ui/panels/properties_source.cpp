// The data source section of a text, barcode or image element, the column chooser and the switch
// of an element's value source.
#include "core/model/unicode_text.h"
#include "core/panels/properties_sources.h"
#include "ui/mainwindow/window_api.h"
#include "ui/panels/properties_panel.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/widgets.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

    using Options = std::vector<std::pair<QString, QString>>;

    // Each pair holds the key that is compared with an element's source, then the caption shown
    // for it. Only a "text" element is offered "mixed"; an image gets two captions of its own, and
    // any other type, a barcode among them, gets the plain pair of "static" and "field".
    Options source_options(const QString& type)
    {
        if (type == QLatin1String("image"))
            return { { QStringLiteral("static"), QStringLiteral("קובץ קבוע") },
                { QStringLiteral("field"), QStringLiteral("נתיב מעמודה") } };
        Options options { { QStringLiteral("static"), QStringLiteral("קבוע") },
            { QStringLiteral("field"), QStringLiteral("עמודה") } };
        if (type == QLatin1String("text")) options.emplace_back(QStringLiteral("mixed"), QStringLiteral("טקסט + עמודות"));
        return options;
    }

    // A label showing text that comes from the data: never read as markup.
    QLabel* plain(QLabel* label)
    {
        // QLabel guesses the format by default, so a data value such as <b>5</b> would show as a
        // bold 5 instead of its real characters.
        label->setTextFormat(Qt::PlainText);
        return label;
    }

} // namespace

// Adds the source switch and, beneath it, the one editor that fits. The source is tested before
// the type, so an image bound to a column gets the column chooser rather than the picture button.
// Each editor receives its starting value before its change signal is connected; otherwise
// building the panel would count as an edit.
void PropertiesPanel::_source_section(const ElementPtr& el)
{
    _section(QStringLiteral("מקור נתונים"));
    const Options options = source_options(el->type);
    auto* segments = new Segmented(options);
    // A source that the type does not offer, say "mixed" on a barcode, shows as "static" in the
    // switch. The element itself stays untouched until the user picks a segment, and the branches
    // below still test its real source.
    bool offered = false;
    for (const auto& option : options) offered = offered || option.first == el->source;
    segments->set(offered ? el->source : QStringLiteral("static"));
    connect(segments, &Segmented::changed, this, [this, el](const QString& kind) { _change_source(el, kind); });
    lay->addWidget(segments);

    const Project* project = main->project();
    if (el->source == QLatin1String("field")) {
        QComboBox* combo = _column_combo(el->field);
        connect(combo, &QComboBox::currentIndexChanged, this,
            [this, el, combo] { _pick_column(el, combo->currentData()); });
        _row(QStringLiteral("עמודה"), combo);
        if (!el->field.isEmpty())
            lay->addWidget(plain(muted(record_value_line(main->current_record(), el->field), "Faint")));
    } else if (el->type == QLatin1String("image")) {
        auto* row = new QHBoxLayout;
        // Without a project the caption is made from default-constructed arguments, so the row and
        // its button appear all the same.
        auto* caption = plain(new QLabel(project ? asset_caption(*project, el->asset) : asset_caption({}, {})));
        caption->setObjectName("Muted");
        row->addWidget(caption, 1);
        auto* pick = new QPushButton(theme::icon("image"), QStringLiteral("בחר תמונה…"));
        connect(pick, &QPushButton::clicked, this, [this, el] { main->pick_image(el); });
        row->addWidget(pick);
        lay->addLayout(row);
        lay->addWidget(muted(QStringLiteral("התמונה נשמרת בתוך הפרויקט ומומרת לשחור-לבן להדפסה תרמית."), "Faint"));
    } else if (el->type == QLatin1String("barcode")) {
        auto* value = new QLineEdit(el->text);
        // A code is read from left to right even when the panel around it runs the other way.
        value->setLayoutDirection(Qt::LeftToRight);
        value->setPlaceholderText(QStringLiteral("7290000000015"));
        // Only the stored text is trimmed. The box keeps what was typed, so the cursor does not
        // jump while a space is being entered.
        connect(value, &QLineEdit::textChanged, this, [this](const QString& text) { _set("text", trim_unicode(text)); });
        _row(QStringLiteral("ערך"), value);
    } else {
        auto* editor = new QPlainTextEdit;
        editor->setPlainText(el->text);
        editor->setFixedHeight(58);
        editor->setPlaceholderText(el->source == QLatin1String("static") ? QStringLiteral("הקלד טקסט")
                                                                          : QStringLiteral("לדוגמה: תוקף: {{today+7}}"));
        connect(editor, &QPlainTextEdit::textChanged, this, [this, editor] { _set("text", editor->toPlainText()); });
        lay->addWidget(editor);
        if (el->source == QLatin1String("mixed")) {
            auto* insert = new QToolButton;
            insert->setText(QStringLiteral("הוסף עמודה ▾"));
            insert->setIcon(theme::icon("field", theme::TEAL));
            insert->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            insert->setStyleSheet(QStringLiteral("color: ") + theme::TEAL + QStringLiteral("; font-weight: 600;"));
            insert->setPopupMode(QToolButton::InstantPopup);
            // setMenu does not take ownership, so the button is made the menu's parent and the two
            // go together.
            auto* menu = new QMenu(insert);
            const Project empty_project;
            for (const InsertEntry& entry : insert_entries(project ? *project : empty_project, main->headers())) {
                if (entry.kind == InsertEntry::Kind::Separator) {
                    menu->addSeparator();
                    continue;
                }
                QAction* action = menu->addAction(menu_text(entry.text));
                // The action fires long after this loop has ended, so the lambda takes copies of
                // the value and the kind rather than a reference to the entry.
                const QString value = entry.value;
                const bool column = entry.kind == InsertEntry::Kind::Column;
                connect(action, &QAction::triggered, this, [this, editor, value, column] {
                    // The column is bound only when its action is chosen; opening the menu binds
                    // nothing. What bind_column returns goes between the braces, while the value
                    // of another entry is used as it is, so "today" becomes {{today}}. The
                    // insertion goes in at the cursor and fires textChanged, and the handler
                    // connected above then stores the whole text.
                    const QString name = column ? main->bind_column(value) : value;
                    editor->insertPlainText(QStringLiteral("{{") + name + QStringLiteral("}}"));
                });
            }
            insert->setMenu(menu);
            auto* row = new QHBoxLayout;
            row->addWidget(insert);
            row->addStretch(1);
            lay->addLayout(row);
        }
    }
}

// Builds the chooser whose row data _pick_column reads: a list of two strings, the kind and the
// value. Each entry must add exactly one row, separators included, because choices.current is an
// index into the entries and is used as a row number.
QComboBox* PropertiesPanel::_column_combo(const QString& current_field)
{
    auto* combo = new QComboBox;
    const Project empty_project;
    const Project* project = main->project();
    const ColumnChoices choices = column_choices(project ? *project : empty_project, main->headers(), current_field);
    for (const ColumnEntry& entry : choices.entries) {
        switch (entry.kind) {
        // The row gets no data, so choosing it hands _pick_column an invalid QVariant and changes
        // nothing.
        case ColumnEntry::Kind::Placeholder: combo->addItem(entry.text); break;
        case ColumnEntry::Kind::Separator: combo->insertSeparator(combo->count()); break;
        case ColumnEntry::Kind::Column:
            combo->addItem(entry.text, QStringList { QStringLiteral("col"), entry.value });
            break;
        case ColumnEntry::Kind::Field:
            combo->addItem(entry.text, QStringList { QStringLiteral("field"), entry.value });
            break;
        }
    }
    // With a placeholder, a separator and a column as entries, a current of 2 selects the column.
    // The caller connects its handler after this returns, so this selection is not taken for a
    // pick.
    combo->setCurrentIndex(choices.current);
    return combo;
}

void PropertiesPanel::_pick_column(const ElementPtr& el, const QVariant& data)
{
    // Changes made while the panel fills its own boxes are no picks, and neither are rows without
    // data.
    if (_building || !data.isValid()) return;
    const QStringList pair = data.toStringList();
    if (pair.size() != 2) return;
    // A "col" value must first go through bind_column, whose result is the name to store; a
    // "field" value is already such a name.
    const QString name = pair[0] == QLatin1String("col") ? main->bind_column(pair[1]) : pair[1];
    _set("field", name, el);
    // Shows the same elements again, so that the value line under the chooser follows the new
    // field.
    show_for(main->current_template(), els);
}

// Switches the source and adapts the text to it in one edit. The order matters: switched_text has
// to see the element while it still holds the old source, and the window is told only once text
// and source agree.
void PropertiesPanel::_change_source(const ElementPtr& el, const QString& kind)
{
    if (kind == el->source) return;
    const Project empty_project;
    const Project* project = main->project();
    // No result means that the text stays as it is. An empty project stands in when none is open.
    if (auto text = switched_text(*el, kind, project ? *project : empty_project, main->headers(), main->current_record()))
        el->text = *text;
    el->source = kind;
    main->elements_edited({ el }, std::nullopt);
    // The new source may need another editor, so the section is built afresh.
    show_for(main->current_template(), { el });
}

} // namespace orvanta
