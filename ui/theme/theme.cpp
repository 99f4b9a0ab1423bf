/*
 * Builds the application's style sheet from tables of rules and answers two small lookups, a
 * type's display name and the contact phone. The rules are held as groups of selectors with bare
 * declarations; the writers add braces, semicolons and line breaks, and the joined text becomes
 * one constant. Colours come from the shared theme constants, apart from some shades written
 * directly in the rules. The lookups are independent of the sheet: one searches a fixed table, the
 * other reads the stored settings with a default to fall back on.
 */
#include "ui/theme/theme.h"

#include <QSettings>
#include <QStringList>
#include <vector>

namespace orvanta::theme {

namespace {

// One style rule before formatting. Declarations carry no closing semicolon, because the writers
// add it; one written here would come out doubled.
struct Rule {
    QString selector;
    QStringList declarations;
};
using Group = std::vector<Rule>;

// Gives a QString so that a literal joined to a colour with + is string concatenation; two plain
// char pointers cannot be added.
QString c(const char* colour)
{
    return QString::fromLatin1(colour);
}

// Order carries meaning at two levels. Within the sheet, a later rule wins over an earlier one of
// equal specificity, so a pressed button that is also hovered takes its pressed background because
// that rule comes after the hover rule. Across groups, build_qss finds the input-field rule by its
// position, so putting a group before it or a rule ahead of it in its group also means changing
// the indexes there.
std::vector<Group> style_groups()
{
    // The family name is quoted so that a name containing spaces is still read as one family.
    const QString font = QStringLiteral("font-family: \"%1\"").arg(QString::fromUtf8(UI_FONT));
    // Selectors with # match a widget's object name, so these names have to agree with those set
    // on the widgets. SegFirst rounds its right corners and SegLast its left ones, which fits a
    // row of joined buttons laid out from right to left. The checked rules for the segments come
    // after their plain rules and replace just the colours and weight, leaving borders and corners
    // as they were.
    return {
        {
            { "*", { font, "font-size: 9.5pt", "color: " + c(INK) } },
            { "QMainWindow, QDialog, QWidget#Root", { "background: " + c(BG) } },
            { "QWidget#Panel",
                { "background: " + c(PANEL), "border: 1px solid " + c(LINE), "border-radius: 10px" } },
            { "QWidget#Card",
                { "background: " + c(PANEL), "border: 1px solid " + c(LINE), "border-radius: 14px" } },
            { "QLabel#PanelTitle",
                { "font-size: 8.5pt", "font-weight: 600", "color: " + c(MUTED), "letter-spacing: 0.3px" } },
            { "QLabel#SectionTitle",
                { "font-size: 8.5pt", "font-weight: 600", "color: " + c(MUTED), "padding-top: 6px" } },
            { "QLabel#Muted", { "color: " + c(MUTED) } },
            { "QLabel#Faint", { "color: " + c(FAINT), "font-size: 8.5pt" } },
            { "QLabel#Hero", { "font-size: 22pt", "font-weight: 700", "color: " + c(INK) } },
            { "QLabel#H2", { "font-size: 13pt", "font-weight: 600", "color: " + c(INK) } },
            { "QLabel#Brand", { "font-size: 11pt", "font-weight: 700", "color: " + c(INK) } },
            { "QLabel#Chip",
                { "background: " + c(TEAL_SOFT), "color: " + c(TEAL), "border-radius: 9px",
                    "padding: 2px 8px", "font-size: 8.5pt" } },
        },
        {
            { "QFrame#TopBar", { "background: " + c(PANEL), "border-bottom: 1px solid " + c(LINE) } },
            { "QFrame#BottomBar", { "background: " + c(PANEL), "border-top: 1px solid " + c(LINE) } },
            { "QFrame#Sep",
                { "background: " + c(LINE), "min-width: 1px", "max-width: 1px", "margin: 6px 4px" } },
        },
        {
            { "QToolButton",
                { "border: none", "border-radius: 8px", "padding: 5px 8px", "background: transparent" } },
            { "QToolButton:hover", { "background: " + c(ACCENT_SOFT) } },
            { "QToolButton:pressed, QToolButton:checked", { "background: " + c(ACCENT_LINE) } },
            { "QToolButton:disabled", { "color: " + c(FAINT) } },
            { "QToolButton#Tool", { "padding: 4px 8px" } },
            { "QToolButton#Seg",
                { "border: 1px solid " + c(LINE), "border-radius: 0", "padding: 4px 10px",
                    "background: " + c(PANEL), "color: " + c(MUTED) } },
            { "QToolButton#Seg:checked",
                { "background: " + c(ACCENT_SOFT), "color: " + c(ACCENT), "border-color: " + c(ACCENT_LINE),
                    "font-weight: 600" } },
            { "QToolButton#SegFirst",
                { "border: 1px solid " + c(LINE), "border-top-right-radius: 7px",
                    "border-bottom-right-radius: 7px", "border-top-left-radius: 0",
                    "border-bottom-left-radius: 0", "padding: 4px 10px", "background: " + c(PANEL),
                    "color: " + c(MUTED) } },
            { "QToolButton#SegLast",
                { "border: 1px solid " + c(LINE), "border-top-left-radius: 7px",
                    "border-bottom-left-radius: 7px", "border-top-right-radius: 0",
                    "border-bottom-right-radius: 0", "padding: 4px 10px", "background: " + c(PANEL),
                    "color: " + c(MUTED) } },
            { "QToolButton#SegFirst:checked, QToolButton#SegLast:checked",
                { "background: " + c(ACCENT_SOFT), "color: " + c(ACCENT), "border-color: " + c(ACCENT_LINE),
                    "font-weight: 600" } },
            { "QToolButton#Status", { "border-radius: 12px", "padding: 3px 10px", "font-weight: 600" } },
        },
        {
            { "QPushButton",
                { "background: " + c(PANEL), "border: 1px solid #D5DAE3", "border-radius: 8px",
                    "padding: 6px 14px" } },
            { "QPushButton:hover", { "border-color: " + c(ACCENT_LINE), "background: #F8F9FF" } },
            { "QPushButton:pressed", { "background: " + c(ACCENT_SOFT) } },
            { "QPushButton:disabled", { "color: " + c(FAINT), "background: #F6F7F9" } },
            { "QPushButton#Primary",
                { "background: " + c(ACCENT), "color: white", "border: 1px solid " + c(ACCENT),
                    "font-weight: 600" } },
            { "QPushButton#Primary:hover", { "background: #4338CA" } },
            { "QPushButton#Primary:disabled", { "background: #A5A8E8", "border-color: #A5A8E8" } },
            { "QPushButton#Big", { "padding: 12px 18px", "font-size: 10.5pt", "text-align: right" } },
            { "QPushButton#Link",
                { "border: none", "background: transparent", "color: " + c(ACCENT), "padding: 2px 4px" } },
            { "QPushButton#Link:hover", { "text-decoration: underline" } },
            { "QPushButton#Danger", { "color: " + c(DANGER) } },
        },
        {
            // The only rule written over three lines; the split is part of the sheet's exact text.
            { "QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox, QPlainTextEdit, QFontComboBox",
                { "background: " + c(PANEL), "border: 1px solid #D5DAE3", "border-radius: 6px",
                    "padding: 3px 6px", "min-height: 22px", "selection-background-color: " + c(ACCENT_LINE),
                    "selection-color: " + c(INK) } },
            { "QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus, QPlainTextEdit:focus",
                { "border-color: " + c(ACCENT) } },
            { "QComboBox::drop-down", { "border: none", "width: 18px" } },
            { "QComboBox QAbstractItemView",
                { "border: 1px solid " + c(LINE), "selection-background-color: " + c(ACCENT_SOFT),
                    "selection-color: " + c(INK), "outline: none" } },
            { "QSpinBox::up-button, QDoubleSpinBox::up-button, QSpinBox::down-button, "
              "QDoubleSpinBox::down-button",
                { "width: 14px", "border: none" } },
        },
        {
            { "QListWidget", { "border: none", "background: transparent", "outline: none" } },
            { "QListWidget::item", { "border-radius: 7px", "padding: 6px 6px", "margin: 1px 0" } },
            { "QListWidget::item:hover", { "background: #F5F6FA" } },
            { "QListWidget::item:selected", { "background: " + c(ACCENT_SOFT), "color: " + c(INK) } },
        },
        {
            { "QTableWidget",
                { "border: 1px solid " + c(LINE), "border-radius: 8px", "gridline-color: " + c(LINE),
                    "background: " + c(PANEL) } },
            { "QHeaderView::section",
                { "background: #F7F8FB", "border: none", "border-bottom: 1px solid " + c(LINE),
                    "padding: 4px", "color: " + c(MUTED) } },
        },
        {
            { "QCheckBox", { "spacing: 6px" } },
            { "QRadioButton", { "spacing: 6px" } },
        },
        {
            { "QScrollArea", { "border: none", "background: transparent" } },
            { "QScrollBar:vertical", { "background: transparent", "width: 9px", "margin: 2px" } },
            { "QScrollBar::handle:vertical",
                { "background: #CDD3DD", "border-radius: 4px", "min-height: 30px" } },
            { "QScrollBar:horizontal", { "background: transparent", "height: 9px", "margin: 2px" } },
            { "QScrollBar::handle:horizontal",
                { "background: #CDD3DD", "border-radius: 4px", "min-width: 30px" } },
            { "QScrollBar::add-line, QScrollBar::sub-line", { "width: 0", "height: 0" } },
            { "QScrollBar::add-page, QScrollBar::sub-page", { "background: transparent" } },
        },
        {
            { "QSplitter::handle", { "background: transparent" } },
            { "QMenu",
                { "background: " + c(PANEL), "border: 1px solid " + c(LINE), "border-radius: 8px",
                    "padding: 4px" } },
            { "QMenu::item", { "padding: 6px 18px", "border-radius: 6px" } },
            { "QMenu::item:selected", { "background: " + c(ACCENT_SOFT), "color: " + c(INK) } },
            { "QMenu::separator", { "height: 1px", "background: " + c(LINE), "margin: 4px 8px" } },
            { "QToolTip",
                { "background: " + c(INK), "color: white", "border: none", "padding: 5px 8px",
                    "border-radius: 6px" } },
            { "QStatusBar",
                { "background: " + c(PANEL), "border-top: 1px solid " + c(LINE), "color: " + c(MUTED) } },
        },
    };
}

// Writes the selector, each declaration followed by a semicolon and a space, and the closing
// brace. The check box rule, for instance, becomes "QCheckBox { spacing: 6px; }" and a line break.
QString one_line_rule(const Rule& rule)
{
    QString text = rule.selector + " { ";
    for (const QString& declaration : rule.declarations)
        text += declaration + "; ";
    return text + "}\n";
}

// The input rule's first five declarations share a line; the two selection colours close it.
QString three_line_rule(const Rule& rule)
{
    // The single space after the line break and the one put before each declaration together make
    // a two-space indent.
    QString text = rule.selector + " {\n ";
    // The bound is fixed, so the rule must have at least five declarations; with fewer, the index
    // would run past the end of the list. The input rule has seven, which leaves two for the line
    // below.
    for (qsizetype i = 0; i < 5; ++i)
        text += " " + rule.declarations[i] + ";";
    text += "\n ";
    for (qsizetype i = 5; i < rule.declarations.size(); ++i)
        text += " " + rule.declarations[i] + ";";
    return text + " }\n";
}

// Joins all groups into the final text. The sheet opens with a line break, and an empty line
// separates one group from the next, with none after the last.
QString build_qss()
{
    const std::vector<Group> groups = style_groups();
    QString text = "\n";
    for (size_t g = 0; g < groups.size(); ++g) {
        if (g > 0) text += "\n";
        for (size_t r = 0; r < groups[g].size(); ++r) {
            // Picks out the first rule of the fifth group, counting from zero, which is the one
            // for line edits, spin boxes and combo boxes. If the groups shift, another rule gets
            // the three-line layout, and if that rule has fewer than five declarations, the writer
            // reads out of range.
            const bool inputs_rule = g == 4 && r == 0;
            text += inputs_rule ? three_line_rule(groups[g][r]) : one_line_rule(groups[g][r]);
        }
    }
    return text;
}

} // namespace

// Built once, during static initialisation, from strings alone, so it needs no application object.
// Initialisation order between source files is not fixed, so a static initialiser elsewhere must
// not read it.
const QString QSS = build_qss();

// Compares the key exactly, letter case included, and returns the first match. An unknown type
// gives an empty string, which callers can test for, and not the key itself.
QString type_name(const QString& type)
{
    for (const auto& [key, name] : TYPE_NAMES)
        if (type == QLatin1String(key)) return QString::fromUtf8(name);
    return {};
}

QString contact_phone()
{
    // The organisation and application are named explicitly, so the same store is opened whatever
    // names the application object holds. A new settings object on each call means that a number
    // changed during the run is picked up by the next call.
    QSettings settings(QString::fromUtf8(SETTINGS_ORGANIZATION), QString::fromUtf8(SETTINGS_APPLICATION));
    // The default applies only when the key is absent; a number stored as empty text comes back
    // empty.
    return settings.value(CONTACT_PHONE_KEY, QString::fromUtf8(CONTACT_PHONE_DEFAULT)).toString();
}

} // namespace orvanta::theme
