/*
 * Pure steps of one chain: stored_recent decodes the saved value, existing_recent filters it and
 * pushed_recent builds the list to save, none of them touching the store.
 */
#include "core/designer/recent_list.h"

namespace orvanta {

QString path_case_key(const QString& path)
{
#ifdef Q_OS_WIN
    QString key = path.toLower();
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return key;
#else
    return path;
#endif
}

QStringList stored_recent(const QVariant& stored)
{
    if (!stored.isValid() || stored.isNull()) return {};
    // Handled before toStringList so that an empty string gives no entry rather than one empty
    // path.
    if (stored.typeId() == QMetaType::QString) {
        const QString single = stored.toString();
        return single.isEmpty() ? QStringList() : QStringList { single };
    }
    return stored.toStringList();
}

QStringList existing_recent(const QStringList& stored, const std::function<bool(const QString&)>& exists)
{
    QStringList out;
    for (const QString& path : stored)
        if (exists(path)) out << path;
    return out;
}

QStringList pushed_recent(const QStringList& existing, const QString& path)
{
    const QString key = path_case_key(path);
    QStringList out { path };
    // Keys serve only the comparison; kept entries retain their own spelling.
    for (const QString& entry : existing)
        if (path_case_key(entry) != key) out << entry;
    while (out.size() > RECENT_MAX)
        out.removeLast();
    return out;
}

} // namespace orvanta
