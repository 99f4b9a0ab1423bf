#include "platform/system_error_text.h"

#include <QCoreApplication>
#include <QDebug>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace orvanta {

namespace {

// The causes a shop meets: a file moved away, a folder without rights, a full or read-only disk.
const std::array<std::pair<int, const char*>, 12> CAUSES { {
    { ENOENT, "הקובץ או התיקייה לא נמצאו" },
    { EACCES, "אין הרשאה לגשת לקובץ או לתיקייה" },
    { EPERM, "אין הרשאה לגשת לקובץ או לתיקייה" },
    { ENOSPC, "אין מספיק מקום פנוי בדיסק" },
    { EDQUOT, "אין מספיק מקום פנוי בדיסק" },
    { EFBIG, "הקובץ גדול מדי עבור הדיסק" },
    { EROFS, "הדיסק מוגן מפני כתיבה" },
    { EISDIR, "זו תיקייה ולא קובץ" },
    { ENOTDIR, "חלק מהנתיב אינו תיקייה" },
    { ENAMETOOLONG, "שם הקובץ ארוך מדי" },
    { EBUSY, "הקובץ תפוס על ידי תוכנה אחרת" },
    { EIO, "שגיאה בקריאה מהדיסק או בכתיבה אליו" },
} };

// Qt's own sentence when a folder is opened as a file.
constexpr char QT_OPENED_A_FOLDER[] = "file to open is a directory";

QString words_for(int error_number)
{
    for (const auto& [number, words] : CAUSES)
        if (number == error_number) return QString::fromUtf8(words);
    return QString();
}

// The sentence as the caller received it: the system's, or Qt's own translation of it once the
// toolkit's catalogue is installed (QFile::errorString() passes through it).
bool says(const QString& message, const char* english)
{
    return message.compare(QString::fromLocal8Bit(english), Qt::CaseInsensitive) == 0
        || message == QCoreApplication::translate("QIODevice", english);
}

// The system's own sentence goes on to the log (standard error, "stderr.log" when started from the
// desktop): the box shows our words, whoever looks into a failure later wants the system's.
QString replaced(const QString& system_words, const QString& words)
{
    qWarning().noquote() << QStringLiteral("file error: %1 (shown as: %2)").arg(system_words, words);
    return words;
}

} // namespace

QString system_error_text(int error_number)
{
    const QString system_words = QString::fromLocal8Bit(std::strerror(error_number));
    const QString words = words_for(error_number);
    return words.isEmpty() ? system_words : replaced(system_words, words);
}

QString system_error_text(const QString& system_message)
{
    const QString message = system_message.trimmed();
    if (says(message, QT_OPENED_A_FOLDER)) return replaced(message, words_for(EISDIR));
    for (const auto& [number, words] : CAUSES)
        if (says(message, std::strerror(number))) return replaced(message, QString::fromUtf8(words));
    return system_message;
}

} // namespace orvanta
