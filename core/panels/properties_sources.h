#pragma once
// Where an element's content comes from, without widgets: the entries of the column chooser, the
// content carried over when the source is switched, the insert menu of mixed text and the line
// that shows the current record's value.
#include "core/datasource/value_map.h"
#include "core/model/model.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvanta {

struct ColumnEntry {
    enum class Kind { Placeholder, Separator, Column, Field };
    Kind kind = Kind::Placeholder;
    QString text; // empty for the separator
    QString value; // the header of a column entry, the name of a field entry
};

struct ColumnChoices {
    std::vector<ColumnEntry> entries;
    int current = 0;
};

// The chooser of the "עמודה" row for an element bound to `current_field`: placeholder, the table's
// columns, the fields not reached through a column, and a missing field last.
ColumnChoices column_choices(const Project& project, const QStringList& headers, const QString& current_field);

// The element's text after switching its source to `kind`, or none when the text stays. Only
// "field" to "mixed" (the field as a token) and a blank barcode turned "static" (the record's value
// of its bound column) carry content over.
std::optional<QString> switched_text(
    const Element& el, const QString& kind, const Project& project, const QStringList& headers, const Record& record);

struct InsertEntry {
    enum class Kind { Column, ManualField, Token, Separator };
    Kind kind = Kind::Separator;
    QString text;
    QString value; // header, field name or token
};

// The insert menu of a mixed text: the table's columns, the manual fields, the system tokens.
std::vector<InsertEntry> insert_entries(const Project& project, const QStringList& headers);

// "בשורה המוצגת: " + the record's value of `field` as displayed, "(ריק)" when that is empty.
QString record_value_line(const Record& record, const QString& field);

// The name of the picture under `asset`, or "לא נבחרה תמונה".
QString asset_caption(const Project& project, const QString& asset);

// A text from data used as a menu entry: every "&" doubled so none becomes a shortcut mark.
QString menu_text(const QString& text);

} // namespace orvanta
