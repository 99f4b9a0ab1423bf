#pragma once
// The one line a whole-job program prints: the job's own time and the process's peak memory.
#include "platform/process_memory.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

namespace orvanta {

inline void report(const char* job, const QElapsedTimer& timer, const QString& what)
{
    std::fprintf(stderr, "%s: %.3f s, peak %.0f MB, %s\n", job, double(timer.nsecsElapsed()) / 1e9,
        double(peak_resident_bytes()) / (1024.0 * 1024.0), what.toUtf8().constData());
}

} // namespace orvanta
