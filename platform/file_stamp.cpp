/*
 * Looks a path up with stat, following symbolic links, and packs the result into a comparable
 * FileStamp.
 */
#include "platform/file_stamp.h"

#include <QFile>
#include <sys/stat.h>

namespace orvanta {

FileStamp file_stamp(const QString& path)
{
    struct stat st { };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    FileStamp stamp;
    stamp.exists = true;
    stamp.size = qint64(st.st_size);
    // 2 s and 5 ns become 2000000005, so no fraction of a second is dropped.
    stamp.mtime_ns = qint64(st.st_mtim.tv_sec) * 1000000000LL + qint64(st.st_mtim.tv_nsec);
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    return stamp;
}

} // namespace orvanta
