#pragma once
// One phone job on this computer: find the published project and its template, build the label's
// record from typed values or the chosen product's row, render once and print the copies through
// the desk's print path (counted under "phone"), or print calibration labels or send the sensor
// command. Runs on the interface thread; keeps nothing between jobs but the tables of one batch.
#include "core/datasource/datasource.h"
#include "core/datasource/value_map.h"
#include "core/model/model.h"
#include "core/remote/station_config.h"
#include "core/tokens/tokens.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <tuple>

namespace orvanta {

// A job the shop can act on; its text, a Hebrew sentence, is logged and reported as it is.
class JobError : public std::runtime_error {
public:
    explicit JobError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A job's "qty" that cannot be read as a whole number (not a JobError: reported as unexpected).
class QtyError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

inline constexpr int MAX_JOB_QTY = 500;
inline const QString MSG_BAD_QTY = QStringLiteral("כמות לא תקינה");

// The data tables read during one batch of jobs. A large table takes a noticeable while to read, and
// the jobs of one batch mostly name the same few projects, so each is read once per batch. A table is
// read again when its file's modification time or size changes; nothing outlives the batch.
class JobTables {
public:
    // The project's table, as load_rows gives it. Throws DataError (a failure is not kept).
    const LoadedTable& rows(const Project& project);
    // How many times a data file was read.
    int reads() const { return reads_; }

private:
    struct Entry {
        QDateTime modified;
        qint64 size = -1;
        LoadedTable table;
    };
    // (project file, data file, sheet, header row)
    std::map<std::tuple<QString, QString, QString, long>, Entry> entries_;
    int reads_ = 0;
};

// While one lives, the phone jobs run on this thread take their tables from `tables`; scopes nest.
class JobTablesScope {
public:
    explicit JobTablesScope(JobTables& tables);
    ~JobTablesScope();
    JobTablesScope(const JobTablesScope&) = delete;
    JobTablesScope& operator=(const JobTablesScope&) = delete;
    // The tables of the innermost live scope on this thread, or none.
    static JobTables* current();

private:
    JobTables* previous_;
};

// A job value counts as empty when absent, null, false, 0, "", [] or {}.
bool empty_job_value(const Json& job, const char* key);

// The copies of a print job: empty gives 1; numbers are cut toward zero; a text must hold a whole
// decimal number. Throws QtyError when the value cannot be read. The range is not checked here.
double job_qty(const Json& job);

// The label's record for a print job. Throws JobError.
Record job_record(const Project& project, const Template& t, const Json& job);

// The template's print path, or its own mode when the path cannot be found.
QString printing_mode(const Template& t);

// Executes the job with the published mapping (project id to file path) and returns its result
// line. Throws JobError for what the shop can act on; anything else passes through.
QString execute_job(const Json& job, const Json& mapping);
// The same, with the label's date and time read from `clock` once, when the print starts (empty:
// the system's clock).
QString execute_job_with_clock(const Json& job, const Json& mapping, const WallClock& clock);

} // namespace orvanta
