#include "core/printing/stats.h"

#include "core/model/json_writer.h"
#include "platform/atomic_file.h"
#include "platform/data_folders.h"
#include "platform/file_lock.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cmath>
#include <mutex>

namespace orvanta::stats {

namespace {

using Json = nlohmann::ordered_json;

// Serialises the read, add and write of every count within the program; not re-entrant.
std::mutex count_lock;

// The designer and the station may count into one data folder at the same time: the read, add
// and write of a count hold this file's lock, so that neither program's count is lost. (The lock
// cannot be on stats.json itself: every write replaces that file.)
QString lock_path()
{
    return QDir(data_dir()).filePath(QStringLiteral("stats.json.lock"));
}

// A missing, unreadable or damaged file reads as empty. A byte-order mark counts as damage: the
// file is plain UTF-8 JSON, and a parser that skipped the mark would accept what we never write.
Json read_file(const QString& file_path)
{
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly)) return Json::object();
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) return Json::object();
    Json parsed = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    return parsed.is_discarded() ? Json::object() : parsed;
}

// One line, ", " between members and ": " after keys, as the file has always been written. The
// writer breaks lines only between tokens (a line feed inside a text is escaped), so every break
// after a comma becomes a blank and every other one goes.
std::string one_line(const Json& value)
{
    const std::string broken = write_json(value, JsonLayout { 0, "\n" });
    std::string out;
    out.reserve(broken.size());
    for (char c : broken) {
        if (c != '\n')
            out += c;
        else if (!out.empty() && out.back() == ',')
            out += ' ';
    }
    return out;
}

bool is_count(const Json& value)
{
    return value.is_number() || value.is_boolean();
}

// The count plus whole, keeping a float a float and a whole number whole.
Json raised(const Json& count, std::int64_t whole)
{
    if (count.is_number_float()) return count.get<double>() + double(whole);
    if (count.is_boolean()) return std::int64_t(count.get<bool>()) + whole;
    if (count.is_number_unsigned()) return std::int64_t(count.get<std::uint64_t>()) + whole;
    return count.get<std::int64_t>() + whole;
}

} // namespace

QString path()
{
    return QDir(data_dir()).filePath(QStringLiteral("stats.json"));
}

Json get()
{
    Json stats = read_file(path());
    if (!stats.is_object()) throw StatsError("the statistics file holds JSON that is not an object");
    if (!stats.contains("total")) stats["total"] = 0;
    if (!stats.contains("by_source")) stats["by_source"] = Json::object();
    if (!stats.contains("since")) stats["since"] = QDate::currentDate().toString(Qt::ISODate).toStdString();
    return stats;
}

void add(double n, const QString& source)
{
    if (!(n > 0)) return;
    const auto whole = std::int64_t(std::trunc(n));

    std::lock_guard lock(count_lock);
    const FileLock between_programs(lock_path());
    Json stats = get();
    Json& by_source = stats["by_source"];
    if (!is_count(stats["total"])) throw StatsError("the statistics total is not a number");
    if (!by_source.is_object()) throw StatsError("the statistics sources are not an object");
    const std::string key = source.toStdString();
    if (by_source.contains(key) && !is_count(by_source[key]))
        throw StatsError("a statistics source count is not a number");

    stats["total"] = raised(stats["total"], whole);
    by_source[key] = raised(by_source.contains(key) ? by_source[key] : Json(0), whole);
    stats["last"]
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
    write_file_atomically(path(), QByteArray::fromStdString(one_line(stats)));
}

bool try_add(double n, const QString& source)
{
    try {
        add(n, source);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace orvanta::stats
