#pragma once

#include <QByteArray>
#include <QString>

namespace orvanta {

// Opens `path` for appending and keeps it open for the rest of the run, writes `start_line` into
// it at once, and from then on a fatal signal (access violation, illegal instruction, arithmetic
// fault, bus error, abort) writes the call stacks of every thread it can reach into the file
// before the process dies as it otherwise would. Returns false, and installs no handler, when the
// file cannot be opened or the line cannot be written. A second call moves the dump to the new file.
bool install_crash_dump(const QString& path, const QByteArray& start_line);

// Whether the process has a standard stream with this descriptor (0, 1 or 2). A program started
// without a console or with the stream closed has none.
bool has_standard_stream(int descriptor);

// Opens `path` for appending as the process's standard error. False when it cannot be opened.
bool redirect_standard_error(const QString& path);

// Makes standard output write wherever standard error writes.
void standard_output_to_standard_error();

// The call stack of the calling thread, one frame a line, innermost first; `skip` frames of
// the caller's own are left out.
QString current_call_stack(int skip = 0);

} // namespace orvanta
