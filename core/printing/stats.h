#pragma once
// Counts of printed labels in "stats.json" in the application data folder: a running total, a
// count per source ("desktop", "phone", "calibration"), the day counting began and the time of
// the last count. Labels are counted after they were handed to the printer.
#include <QString>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace orvanta::stats {

// A statistics file that holds JSON of the wrong shape (a list, a text for the total …).
class StatsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The path of stats.json (creates the data folder when it is missing).
QString path();

// The file's object with "total", "by_source" and "since" filled in where missing. A missing,
// unreadable or broken file reads as empty; JSON that is not an object throws StatsError.
nlohmann::ordered_json get();

// Adds the whole part of n to the total and to the source's count and renews "last". Does
// nothing for n of 0 or less. Throws when the file holds the wrong shape (left unchanged) or
// cannot be written; readers always see the old file or the new one whole. Programs counting
// into one data folder at once take turns, so no count is lost.
void add(double n, const QString& source = QStringLiteral("desktop"));

// add() for callers whose labels already went out: a failing count must not turn a print into
// a failure. False when the count was lost.
bool try_add(double n, const QString& source = QStringLiteral("desktop"));

} // namespace orvanta::stats
