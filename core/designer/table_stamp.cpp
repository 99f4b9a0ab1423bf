/*
 * Stamps the file a data source reads and compares two stamps. Neither function keeps state, so
 * the stamp of the last load comes in as an argument.
 */
#include "core/designer/table_stamp.h"

#include "core/designer/records.h"

namespace orvanta {

std::optional<TableStamp> table_stamp(const QString& project_path, const std::optional<DataSource>& ds)
{
    const std::optional<QString> path = data_file_path(project_path, ds);
    if (!path) return std::nullopt;
    return TableStamp { *path, file_stamp(*path) };
}

bool table_changed(const std::optional<TableStamp>& loaded, const std::optional<TableStamp>& now)
{
    if (!now) return false;
    if (!loaded || loaded->path != now->path) return true;
    const FileStamp& a = loaded->file;
    const FileStamp& b = now->file;
    if (a.exists != b.exists) return true;
    // A file missing both times counts as unchanged, and its other stamp values are not compared.
    if (!a.exists) return false;
    return a.size != b.size || a.mtime_ns != b.mtime_ns || a.device != b.device || a.inode != b.inode;
}

} // namespace orvanta
