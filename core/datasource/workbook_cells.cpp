/*
 * Turns the number formats of a workbook into kinds, and serial day numbers into typed cells.
 * style_format_kinds gives each style a kind, from its stored format code through format_code_kind
 * or else from builtin_format_kind. The serial functions correspond to the kinds other than
 * Number; a time of day that does not fit in one day goes on to serial_date_time, and serials that
 * cannot be converted stay numbers through normal_cell. The cell limit and the opening of the file
 * report their failures as exceptions.
 */
#include "core/datasource/workbook_cells.h"

#include "core/datasource/data_error.h"
#include "core/datasource/datasource.h"
#include "core/model/number_text.h"
#include "platform/system_error_text.h"

#include <QFile>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace orvanta {

namespace {

constexpr double MS_PER_DAY = 86400000.0;
// Serial of 9999-12-31 in the 1900 system: no calendar date lies beyond it.
constexpr double LAST_SERIAL = 2958465;

char16_t ascii_lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

bool starts_with_nocase(QStringView text, qsizetype at, QStringView word)
{
    return text.mid(at).startsWith(word, Qt::CaseInsensitive);
}

// "[h]", "[mm]", "[ss]": hours, minutes or seconds counted past their clock limit.
bool is_elapsed_bracket(QStringView inside)
{
    // front() needs at least one character, and "[]" reaches this function as an empty view.
    if (inside.isEmpty()) return false;
    const char16_t first = ascii_lower(inside.front().unicode());
    if (first != u'h' && first != u'm' && first != u's') return false;
    for (QChar c : inside)
        if (ascii_lower(c.unicode()) != first) return false;
    return true;
}

} // namespace

void check_table_cells(std::size_t cells, std::string_view holder, std::size_t max_cells)
{
    // The limit itself is allowed: with the default, 20,000,000 cells pass and 20,000,001 throw.
    if (cells > max_cells)
        throw ReaderError("the " + std::string(holder) + " holds more than " + std::to_string(max_cells) + " cells",
            ReaderFault::too_large);
}

std::vector<NumberFormatKind> style_format_kinds(const std::vector<int>& style_format_ids,
    const std::vector<std::pair<int, QString>>& custom_formats)
{
    std::unordered_map<int, NumberFormatKind> custom_kinds;
    custom_kinds.reserve(custom_formats.size());
    for (const auto& [id, code] : custom_formats) custom_kinds.insert_or_assign(id, format_code_kind(code));
    std::vector<NumberFormatKind> kinds;
    kinds.reserve(style_format_ids.size());
    for (int format_id : style_format_ids) {
        const auto custom = custom_kinds.find(format_id);
        // A stored code goes before the built-in meaning of its id, so a workbook that stores
        // "0.00" under id 14 gets Number, not DateTime.
        kinds.push_back(custom != custom_kinds.end() ? custom->second : builtin_format_kind(format_id));
    }
    return kinds;
}

NumberFormatKind builtin_format_kind(int format_id)
{
    // Ids from the file format's list of built-in formats (27-36 and 50-58 are East Asian dates).
    if ((format_id >= 14 && format_id <= 17) || format_id == 22) return NumberFormatKind::DateTime;
    if (format_id >= 18 && format_id <= 21) return NumberFormatKind::TimeOfDay;
    if ((format_id >= 27 && format_id <= 31) || format_id == 36) return NumberFormatKind::DateTime;
    if (format_id >= 32 && format_id <= 35) return NumberFormatKind::TimeOfDay;
    if (format_id == 45 || format_id == 47) return NumberFormatKind::TimeOfDay;
    if (format_id == 46) return NumberFormatKind::Duration;
    if (format_id >= 50 && format_id <= 58) return NumberFormatKind::DateTime;
    // A custom id whose code was not stored also ends here and shows plain numbers.
    return NumberFormatKind::Number;
}

// Scans the code once, skipping literal text so that its letters are not taken for date or time
// fields. An unclosed quote or bracket ends the scan, and what was found before it decides.
NumberFormatKind format_code_kind(QStringView code)
{
    bool date = false;
    bool time = false;
    bool month_or_minute = false;
    bool elapsed = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t c = ascii_lower(code[i].unicode());
        if (c == u';') break; // the first section decides: it shows positive numbers
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            if (close < 0) break;
            i = close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // escaped, padding or fill character
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0) break;
            elapsed = elapsed || is_elapsed_bracket(code.mid(i + 1, close - i - 1));
            // The loop's own increment steps past the closing bracket; the skips below likewise
            // stop on the last character of their word.
            i = close; // colours, conditions and locales such as [$-40D]
        } else if (c == u'g' && starts_with_nocase(code, i, u"general")) {
            i += 6;
        } else if (c == u'a' && starts_with_nocase(code, i, u"am/pm")) {
            time = true;
            i += 4;
        } else if (c == u'a' && starts_with_nocase(code, i, u"a/p")) {
            time = true;
            i += 2;
        } else if (c == u'd' || c == u'y') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            month_or_minute = true;
        }
    }
    // The order matters. "[h]:mm:ss" also sets time, so elapsed is tested first; "dd/mm/yyyy h:mm"
    // sets both date and time and is a DateTime. A lone m means months, as in "mmm", but minutes
    // beside a time field, so "h:mm" is a TimeOfDay.
    if (elapsed) return NumberFormatKind::Duration;
    if (date || (month_or_minute && !time)) return NumberFormatKind::DateTime;
    if (time) return NumberFormatKind::TimeOfDay;
    return NumberFormatKind::Number;
}

Value serial_date_time(double serial, bool date1904)
{
    // The bound is one past the last serial, so times during the last day, such as 2958465.5,
    // still convert.
    if (!std::isfinite(serial) || serial < 0 || serial >= LAST_SERIAL + 1) return normal_cell(Value(serial));
    const double days = std::floor(serial);
    auto milliseconds = std::int64_t(round_half_even((serial - days) * MS_PER_DAY));
    static const qint64 epoch1904 = QDate(1904, 1, 1).toJulianDay();
    static const qint64 epoch1900_before_60 = QDate(1899, 12, 31).toJulianDay();
    static const qint64 epoch1900 = QDate(1899, 12, 30).toJulianDay();
    // In the 1900 system serial 59 gives 1900-02-28 and 61 gives 1900-03-01; 60, the day that
    // never was, gives 1900-02-28 as well. Serial 44927.5 gives 2023-01-01 with 43,200,000 ms,
    // which is 12:00.
    qint64 day = (date1904 ? epoch1904 : serial < 60 ? epoch1900_before_60 : epoch1900) + qint64(days);
    // A time that rounds up to 24:00 rolls to the next day.
    if (milliseconds >= std::int64_t(MS_PER_DAY)) {
        ++day;
        milliseconds -= std::int64_t(MS_PER_DAY);
    }
    return Value::date_time(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(milliseconds)));
}

Value serial_time_of_day(double serial, bool date1904)
{
    if (serial >= 0 && serial < 1) {
        const auto milliseconds = int(round_half_even(serial * MS_PER_DAY));
        // 0.75 gives 64,800,000 ms, or 18:00. A serial such as 0.999999999 rounds to a full day,
        // which no QTime can hold, so it falls through and becomes midnight of the next day as a
        // date-time.
        if (milliseconds < int(MS_PER_DAY)) return Value(QTime::fromMSecsSinceStartOfDay(milliseconds));
    }
    return serial_date_time(serial, date1904);
}

// Whole days count too and negative spans are kept: 1.5 gives 129,600 seconds, or 36 hours.
Value serial_duration(double serial)
{
    if (!std::isfinite(serial)) return normal_cell(Value(serial));
    return Value(Duration { round_half_even(serial * MS_PER_DAY) / 1000.0 });
}

// Never returns null; the caller owns the open file and must close it.
FILE* open_workbook_file(const QString& path)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (file) return file;
    // Kept at once, because later calls may change errno before the message is made.
    const int code = errno;
    if (code == EACCES || code == EPERM) throw FileAccessDenied(system_error_text(code).toStdString());
    throw ReaderError(system_error_text(code).toStdString(), ReaderFault::system);
}

} // namespace orvanta
