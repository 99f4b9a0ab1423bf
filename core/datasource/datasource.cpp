#include "core/datasource/datasource.h"

#include "core/datasource/reader_csv.h"
#include "core/datasource/reader_xls.h"
#include "core/datasource/reader_xlsx.h"
#include "core/model/model.h"
#include "core/model/number_text.h"
#include "core/model/unicode_text.h"

#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <exception>

namespace orvanta {

namespace {

// The extension from the last dot of the file name; leading dots of the name do not count.
// A backslash also ends a folder name, as in paths written on Windows.
QString extension_of(const QString& path)
{
    const qsizetype name_start = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < name_start) return QString();
    for (qsizetype i = name_start; i < dot; ++i)
        if (path.at(i) != u'.') return path.mid(dot);
    return QString();
}

QString two_digits(int number)
{
    return QString::number(number).rightJustified(2, u'0');
}

QString date_text(const QDate& date)
{
    return two_digits(date.day()) + u'/' + two_digits(date.month()) + u'/'
        + QString::number(date.year()).rightJustified(4, u'0');
}

// A time of day as hours, minutes and seconds, with microseconds only when there is a fraction.
QString time_text(const QTime& time)
{
    QString text
        = two_digits(time.hour()) + u':' + two_digits(time.minute()) + u':' + two_digits(time.second());
    if (time.msec() != 0) text += u'.' + QString::number(time.msec() * 1000).rightJustified(6, u'0');
    return text;
}

// A span of time as "[D day(s), ]H:MM:SS[.ffffff]", negative spans counting whole days back.
QString duration_text(const Duration& duration)
{
    const double microseconds = std::nearbyint(duration.seconds * 1e6);
    // Beyond about 2.9 million years the count no longer fits; show the seconds themselves.
    if (!std::isfinite(microseconds) || std::fabs(microseconds) > 9e16)
        return QString::fromStdString(shortest_text(duration.seconds));
    constexpr std::int64_t kDay = 86400LL * 1000000LL;
    std::int64_t total = std::int64_t(microseconds);
    std::int64_t days = total / kDay;
    std::int64_t rest = total % kDay;
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    const std::int64_t fraction = rest % 1000000;
    const std::int64_t seconds = rest / 1000000;
    QString text;
    if (days != 0) text = QString::number(days) + (std::llabs(days) == 1 ? u" day, "_qs : u" days, "_qs);
    text += QString::number(seconds / 3600) + u':' + two_digits(int(seconds / 60 % 60)) + u':'
        + two_digits(int(seconds % 60));
    if (fraction != 0) text += u'.' + QString::number(fraction).rightJustified(6, u'0');
    return text;
}

QString float_display(double v)
{
    if (std::fabs(v) < 1e15) return QString::fromStdString(general_text(v));
    return QString::fromStdString(shortest_text(v));
}

// Runs one reader and turns its failures into the user's sentence: refused access first, our
// own messages unchanged, everything else after `prefix` with the failure's own description: a
// reader's in Hebrew words for its fault, its technical detail in the log.
template <typename Read> auto translated(const QString& prefix, Read&& read) -> decltype(read())
{
    try {
        return read();
    } catch (const FileAccessDenied&) {
        // No program locks a file against reading here: a refusal is a matter of permissions.
        throw DataError(MSG_ACCESS_DENIED);
    } catch (const DataError&) {
        throw;
    } catch (const ReaderError& error) {
        if (error.fault() != ReaderFault::system) qWarning("table reader: %s", error.what());
        throw DataError(prefix + reader_fault_text(error));
    } catch (const std::exception& error) {
        throw DataError(prefix + QString::fromUtf8(error.what()));
    }
}

} // namespace

QString reader_fault_text(const ReaderError& error)
{
    switch (error.fault()) {
    case ReaderFault::damaged:
        return QStringLiteral("הקובץ פגום, או שתוכנו אינו מסוג הקובץ שבשמו");
    case ReaderFault::too_large:
        return QStringLiteral("הטבלה שבקובץ גדולה מדי");
    case ReaderFault::password:
        return QStringLiteral("הקובץ מוגן בסיסמה. שמור אותו בלי סיסמה ונסה שוב");
    case ReaderFault::old_format:
        return QStringLiteral("הקובץ שמור בגרסה ישנה של Excel. שמור אותו כ-xlsx ונסה שוב");
    case ReaderFault::code_page:
        return QStringLiteral("הקובץ כתוב בקידוד תווים שאינו מוכר. שמור אותו כ-xlsx ונסה שוב");
    case ReaderFault::no_sheets:
        return QStringLiteral("אין בקובץ גיליונות");
    case ReaderFault::not_text:
        return QStringLiteral("הקובץ אינו קובץ טקסט");
    case ReaderFault::system:
        break;
    }
    return QString::fromUtf8(error.what());
}

namespace {

void trim_table(Table& table)
{
    while (!table.empty() && is_empty_row(table.back()))
        table.pop_back();
    size_t width = 0;
    for (const TableRow& row : table) {
        size_t used = row.size();
        while (used > width && is_empty_cell(row[used - 1]))
            --used;
        width = std::max(width, used);
    }
    for (TableRow& row : table)
        if (row.size() > width) row.resize(width);
}

} // namespace

QString table_kind(const QString& path)
{
    const QString extension = extension_of(path).toLower();
    if (extension == u".xlsx" || extension == u".xlsm") return QStringLiteral("xlsx");
    if (extension == u".xls") return QStringLiteral("xls");
    if (extension == u".csv" || extension == u".txt") return QStringLiteral("csv");
    return QString();
}

Value normal_cell(const Value& value)
{
    if (value.is_float()) {
        const double v = value.number();
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) return Value(std::int64_t(v));
        return value;
    }
    if (value.is_text()) return Value(trim_unicode(value.text()));
    return value;
}

bool is_empty_cell(const Value& value)
{
    return value.is_none() || (value.is_text() && value.text().isEmpty());
}

bool is_empty_row(const TableRow& row)
{
    return std::all_of(row.begin(), row.end(), is_empty_cell);
}

Table read_table(const QString& path, const QString& sheet, long max_rows)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) throw DataError(MSG_FILE_NOT_FOUND);
    const QString kind = table_kind(path);
    Table table = translated(MSG_READ_FAILED, [&]() -> Table {
        if (kind == u"xlsx") return read_xlsx(path, sheet, max_rows);
        if (kind == u"xls") return read_xls(path, sheet, max_rows);
        if (kind == u"csv") return read_csv(path, max_rows);
        throw DataError(MSG_UNSUPPORTED_KIND);
    });
    trim_table(table);
    return table;
}

QStringList list_sheets(const QString& path)
{
    const QString kind = table_kind(path);
    return translated(MSG_OPEN_FAILED, [&]() -> QStringList {
        if (kind == u"xlsx") return list_xlsx_sheets(path);
        if (kind == u"xls") return list_xls_sheets(path);
        return QStringList();
    });
}

QString display(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::None:
        return QString();
    case Value::Kind::DateTime: {
        // Seconds are never shown: 00:00:30 counts as midnight.
        const QDateTime& moment = value.date_time();
        const QTime time = moment.time();
        if (time.hour() == 0 && time.minute() == 0) return date_text(moment.date());
        return date_text(moment.date()) + u' ' + two_digits(time.hour()) + u':' + two_digits(time.minute());
    }
    case Value::Kind::Date:
        return date_text(value.date());
    case Value::Kind::Float:
        return float_display(value.number());
    case Value::Kind::Text:
        return value.text();
    case Value::Kind::Integer:
        return QString::number(value.integer());
    case Value::Kind::Boolean:
        return value.boolean() ? QStringLiteral("True") : QStringLiteral("False");
    case Value::Kind::Time:
        return time_text(value.time());
    case Value::Kind::Duration:
        return duration_text(value.duration());
    case Value::Kind::Error:
        return value.error().code;
    }
    return QString();
}

QStringList headers_from(const Table& rows, long header_row)
{
    if (header_row < 1 || header_row > long(rows.size())) return QStringList();
    const TableRow& header = rows[size_t(header_row - 1)];
    size_t width = 0;
    for (const TableRow& row : rows)
        width = std::max(width, row.size());

    QStringList names;
    QHash<QString, int> counts;
    for (size_t i = 0; i < width; ++i) {
        QString name = i < header.size() ? trim_unicode(display(header[i])) : QString();
        if (name.isEmpty()) name = u"עמודה "_qs + QString::number(i + 1);
        auto count = counts.find(name);
        if (count != counts.end()) {
            ++*count;
            name = name + u" ("_qs + QString::number(*count) + u')';
        } else {
            counts.insert(name, 1);
        }
        names << name;
    }

    auto column_is_empty = [&](size_t column) {
        return std::all_of(rows.begin(), rows.end(),
            [&](const TableRow& row) { return column >= row.size() || is_empty_cell(row[column]); });
    };
    while (!names.isEmpty() && names.last().startsWith(u"עמודה "_qs)
        && column_is_empty(size_t(names.size() - 1)))
        names.removeLast();
    return names;
}

LoadedTable load_table(const QString& path, const QString& sheet, long header_row)
{
    Table table = read_table(path, sheet);
    LoadedTable loaded;
    loaded.headers = headers_from(table, header_row);
    // Every data row has the same keys in the same order: each starts as a copy of one shape and
    // takes its values by place. The table's cells move into the rows.
    DataRow shape;
    for (const QString& header : std::as_const(loaded.headers))
        shape.set(header, Value());
    shape.set(ROW_KEY, Value());
    std::vector<qsizetype> places;
    for (const QString& header : std::as_const(loaded.headers))
        places.push_back(shape.index_of(header));
    const qsizetype row_key_place = shape.index_of(ROW_KEY);
    // Columns past the headers are empty in every row: a row whose columns are the shape's order
    // becomes its data row, the row number in the place after them (the readers leave room for it).
    bool in_place = row_key_place == qsizetype(places.size());
    for (size_t h = 0; h < places.size(); ++h)
        in_place = in_place && places[h] == qsizetype(h);
    const size_t first = size_t(std::max(header_row, 0L));
    if (table.size() > first) loaded.rows.reserve(table.size() - first);
    for (size_t i = first; i < table.size(); ++i) {
        TableRow& row = table[i];
        if (is_empty_row(row)) continue;
        if (in_place) {
            row.resize(places.size() + 1);
            row.back() = Value(std::int64_t(i + 1));
            loaded.rows.emplace_back(shape, std::move(row));
            continue;
        }
        DataRow& data_row = loaded.rows.emplace_back(shape);
        for (size_t h = 0; h < places.size() && h < row.size(); ++h)
            data_row.set_at(places[h], std::move(row[h]));
        data_row.set_at(row_key_place, Value(std::int64_t(i + 1)));
        TableRow().swap(row);
    }
    return loaded;
}

LoadedTable load(const DataSource& ds)
{
    return load_table(ds.path, ds.sheet, ds.header_row);
}

QString column_letter(long index)
{
    QString letters;
    for (long k = index + 1; k > 0; k = (k - 1) / 26)
        letters.prepend(QChar(char16_t(u'A' + (k - 1) % 26)));
    return letters;
}

} // namespace orvanta
