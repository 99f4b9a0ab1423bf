#pragma once
// Whether the bound table's file changed on disk since the window last read it.
#include "core/model/model.h"
#include "platform/file_stamp.h"

#include <QString>
#include <optional>

namespace orvanta {

// The data file a load reads and its stamp at that moment.
struct TableStamp {
    QString path;
    FileStamp file;
    bool operator==(const TableStamp&) const = default;
};

// The stamp of the file that a data source of a project at `project_path` reads now; none without
// a source or with an empty path.
std::optional<TableStamp> table_stamp(const QString& project_path, const std::optional<DataSource>& ds);

// True when a load now would read another file than the one stamped at the last load: another path,
// a file that came or went, another size or modification time, or (both equal) a file that was
// replaced by another one. Without a source now nothing is read, so nothing changed.
bool table_changed(const std::optional<TableStamp>& loaded, const std::optional<TableStamp>& now);

} // namespace orvanta
