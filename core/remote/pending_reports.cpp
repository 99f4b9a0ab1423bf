#include "core/remote/pending_reports.h"

#include "platform/atomic_file.h"
#include "platform/data_folders.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace orvanta {

namespace {

// One line a change: {"ran": id, "ok": …, "message": …} when a job has run, {"reported": id} when
// its report is done with. Appending a line costs the same however many are kept, and a line cut
// short by a stop reads as nothing.
std::string line_text(const Json& line)
{
    return line.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
}

Json ran_line(const JobOutcome& outcome)
{
    return Json { { "ran", outcome.id }, { "ok", outcome.ok }, { "message", outcome.message.toStdString() } };
}

std::string id_key(const Json& id)
{
    return id.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

PendingReports::PendingReports(QString path)
    : path_(std::move(path))
{
    if (path_.isEmpty()) return;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return;
    while (!file.atEnd()) {
        const QByteArray bytes = file.readLine();
        ++lines_;
        // A line appended to a cut one would be lost with it: the next one starts a line of its own.
        cut_short_ = !bytes.endsWith('\n');
        const Json line = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
        if (!line.is_object()) continue;
        if (const auto ran = line.find("ran"); ran != line.end() && !ran->is_null()) {
            const auto message = line.find("message");
            keep({ *ran, truthy_member(line, "ok"),
                message != line.end() && message->is_string()
                    ? QString::fromStdString(message->get<std::string>())
                    : QString() });
        } else if (const auto reported = line.find("reported"); reported != line.end()) {
            forget(*reported);
        }
    }
    file.close();
    if (in_order_.empty()) {
        QFile::remove(path_);
        lines_ = 0;
    }
}

std::optional<JobOutcome> PendingReports::find(const Json& id) const
{
    if (id.is_null()) return std::nullopt;
    std::lock_guard hold(mutex_);
    const auto kept = by_id_.find(id_key(id));
    if (kept == by_id_.end()) return std::nullopt;
    return in_order_.at(kept->second);
}

void PendingReports::add(const JobOutcome& outcome)
{
    if (outcome.id.is_null()) return;
    std::lock_guard hold(mutex_);
    keep(outcome);
    append(ran_line(outcome));
}

void PendingReports::remove(const Json& id)
{
    std::lock_guard hold(mutex_);
    if (!forget(id)) return;
    if (in_order_.empty()) {
        // Nothing left to tell: the file goes, and with it every spent line.
        if (!path_.isEmpty()) QFile::remove(path_);
        lines_ = 0;
        return;
    }
    if (lines_ > 4 * in_order_.size() + 64 && rewrite()) return;
    append(Json { { "reported", id } });
}

std::vector<JobOutcome> PendingReports::all() const
{
    std::lock_guard hold(mutex_);
    std::vector<JobOutcome> out;
    out.reserve(in_order_.size());
    for (const auto& [place, outcome] : in_order_)
        out.push_back(outcome);
    return out;
}

size_t PendingReports::size() const
{
    std::lock_guard hold(mutex_);
    return in_order_.size();
}

void PendingReports::keep(JobOutcome outcome)
{
    const std::string key = id_key(outcome.id);
    forget(outcome.id);
    by_id_[key] = next_;
    in_order_.emplace(next_++, std::move(outcome));
}

bool PendingReports::forget(const Json& id)
{
    const auto kept = by_id_.find(id_key(id));
    if (kept == by_id_.end()) return false;
    in_order_.erase(kept->second);
    by_id_.erase(kept);
    return true;
}

void PendingReports::append(const Json& line)
{
    if (path_.isEmpty()) return;
    const std::string text = (cut_short_ ? "\n" : "") + line_text(line);
    QFile file(path_);
    // One write of a whole line: a program stopped at any moment leaves whole lines, at most the
    // last cut short. The line is with the system when this returns.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)
        && file.write(text.data(), qint64(text.size())) == qint64(text.size()) && file.flush()) {
        ++lines_;
        cut_short_ = false;
        return;
    }
    if (!write_failed_) {
        std::fprintf(stderr, "station: the pending reports cannot be written to %s: %s\n", qPrintable(path_),
            qPrintable(file.errorString()));
        std::fflush(stderr);
    }
    write_failed_ = true;
}

bool PendingReports::rewrite()
{
    std::string text;
    for (const auto& [place, outcome] : in_order_)
        text += line_text(ran_line(outcome));
    try {
        write_file_atomically(path_, text);
        lines_ = in_order_.size();
        cut_short_ = false;
        return true;
    } catch (const FileWriteError& error) {
        if (!write_failed_) {
            std::fprintf(stderr, "station: the pending reports cannot be written: %s\n", error.what());
            std::fflush(stderr);
        }
        write_failed_ = true;
        return false;
    }
}

QString pending_reports_path()
{
    try {
        return QDir(data_dir()).filePath(QStringLiteral("remote_reports.jsonl"));
    } catch (const std::exception&) {
        return QString();
    }
}

} // namespace orvanta
