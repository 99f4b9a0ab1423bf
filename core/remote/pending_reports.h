#pragma once
// The outcomes of phone jobs that ran on this computer and whose report the relay has not taken yet,
// kept in "remote_reports.jsonl" in the data folder. The relay hands a job out again for as long as
// it has no report of it: after the program was stopped in the middle of a batch, or while reports
// could not reach it. A job found here has run already; it is not run again, its kept outcome is
// reported instead. Used by the interface thread and the report workers, one at a time.
#include "core/remote/station_config.h"

#include <QString>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvanta {

// One job's outcome as the relay is told it: the job's "id" as the relay gave it, success, message.
struct JobOutcome {
    Json id;
    bool ok = false;
    QString message;
};

class PendingReports {
public:
    // Reads what an earlier run left at path; an empty path keeps everything in memory only. A file
    // that cannot be read gives what could be read of it.
    explicit PendingReports(QString path);

    // The outcome kept for the job with this id, or none. A job without an id is never kept.
    std::optional<JobOutcome> find(const Json& id) const;
    // Keeps the outcome of a job that has just run, on disk before it returns. A file that cannot
    // be written is said on the standard error output; the outcome is then kept for this run only.
    void add(const JobOutcome& outcome);
    // The relay has taken the report of this job, or refused it for good.
    void remove(const Json& id);
    // Every kept outcome, in the order the jobs ran.
    std::vector<JobOutcome> all() const;
    size_t size() const;

private:
    // The books in memory, the file aside; forget is false when nothing was kept for the id.
    void keep(JobOutcome outcome);
    bool forget(const Json& id);
    void append(const Json& line);
    // The file anew with the kept outcomes only; false when it could not be written.
    bool rewrite();

    QString path_;
    mutable std::mutex mutex_;
    std::uint64_t next_ = 0;
    std::map<std::uint64_t, JobOutcome> in_order_;
    std::unordered_map<std::string, std::uint64_t> by_id_; // the id's JSON text to its place
    size_t lines_ = 0; // lines in the file; rewritten when mostly spent
    bool cut_short_ = false; // the file's last line was cut short by a stop
    bool write_failed_ = false; // said once a run
};

// The file of the station's pending reports in the data folder, or an empty text when the folder
// cannot be made.
QString pending_reports_path();

} // namespace orvanta
