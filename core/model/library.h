#pragma once
// The ten built-in label formats a new template starts from, with sample values for their fields.
// Layout numbers are kept as the layouts write them: a whole number (w 47, size 14) stays an integer
// in the project file until fitting or editing recomputes it.
#include "core/model/model.h"

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orvanta {

// Field name to sample text, in the order the fields are added to a project.
class Samples {
public:
    using Entry = std::pair<QString, QString>;

    Samples() = default;
    Samples(std::initializer_list<Entry> entries);

    // Replaces the value in its place, or appends a new name at the end.
    void set(const QString& name, const QString& sample);
    const QString* find(const QString& name) const;
    QStringList names() const;
    qsizetype size() const { return qsizetype(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }
    bool operator==(const Samples&) const = default;

private:
    std::vector<Entry> entries_;
};

// A new template of one format (not yet fitted when it comes from a builder) and its samples.
using BuiltFormat = std::pair<TemplatePtr, Samples>;

struct FormatRow {
    QString key;
    QString title; // the gallery card's name
    QString subtitle; // one line under the title
    BuiltFormat (*builder)();
};

// In gallery order.
extern const std::vector<FormatRow> FORMATS;

// build() with a key that no format has; what() is the key itself.
class FormatNotFound : public std::out_of_range {
public:
    explicit FormatNotFound(const QString& key)
        : std::out_of_range(key.toStdString())
    {
    }
};

// A new template of the format, fitted into its safe area, and its new samples.
BuiltFormat build(const QString& key);

// Adds the sample fields the project lacks (by exact name, judged against the fields it had at the
// start), bound to the column of the same name when headers hold one; returns the names added.
QStringList apply_fields(Project& project, const Samples& samples, const QStringList& headers = {});

// The shared samples of name, price and barcode.
extern const Samples BASE;

// The layouts' element constructor: the type and any attributes in field order; the rest default.
ElementPtr E(Element element);

struct NutritionRow {
    QString label; // printed in the table
    QString field; // the data field whose value the table shows
    int indent; // 0 a main row, 1 a sub-row ("of which")
    QString sample;
};
extern const std::vector<NutritionRow> NUTRITION;

struct WarningRow {
    QString field; // holds the mark's text; empty hides the mark
    QString sample;
};
extern const std::vector<WarningRow> WARNINGS;

// Appends a nutrition table (title bar when header, then label cell, value cell and separator per
// row) with its top left corner at (x, y); returns the y just below the last row.
Number _nutrition_table(Template& t, Number x, Number y, Number w, Number row_h,
    const std::vector<NutritionRow>& rows = NUTRITION, Number size = 7.0, bool header = true);

// Appends one black mark with white text per row of WARNINGS, sharing the area evenly with gap
// between neighbours: stacked from the top, or side by side from the left (their text wrapped).
void _warnings(Template& t, Number x, Number y, Number w, Number h, Number size = 8.0, Number gap = 0.8,
    bool vertical = true);

} // namespace orvanta
