#pragma once
// The rules of the recent-projects list the settings store keeps under "recent": newest first, at
// most ten, one entry a file under the platform's path comparison, vanished files left out.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace orvanta {

inline constexpr int RECENT_MAX = 10;
inline constexpr char RECENT_KEY[] = "recent";

// The form under which two paths name the same file: letter case and slash direction count on
// this platform, so the path itself; on Windows lower case with backslashes.
QString path_case_key(const QString& path);

// The stored value as a list: nothing, none or an empty value give the empty list; a single text
// (how a one-entry list may come back from the store) a list of that text; a list as it is.
QStringList stored_recent(const QVariant& stored);

// The stored paths, in order, for which `exists` holds.
QStringList existing_recent(const QStringList& stored, const std::function<bool(const QString&)>& exists);

// The list to store after opening or saving `path`: the existing entries without any that name the
// same file, `path` itself in front, the first RECENT_MAX kept.
QStringList pushed_recent(const QStringList& existing, const QString& path);

} // namespace orvanta
