#pragma once
// What the file system tells of a file without reading it: enough to see that it was rewritten or
// replaced since it was last read.
#include <QString>
#include <QtGlobal>

namespace orvanta {

struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 mtime_ns = 0; // modification time, nanoseconds since the epoch
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path` as it is now; a file that cannot be looked at gives the stamp of
// no file (exists false, everything else zero).
FileStamp file_stamp(const QString& path);

} // namespace orvanta
