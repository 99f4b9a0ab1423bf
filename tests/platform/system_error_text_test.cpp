#include "platform/system_error_text.h"

#include "core/datasource/data_error.h"
#include "core/datasource/datasource.h"
#include "core/model/model.h"
#include "tests/support/full_disk.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace orvanta {
namespace {

// The system's own sentence is written in Latin letters; a box must show none of them.
bool has_latin_letters(const QString& text)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    return text.contains(latin);
}

TEST(SystemErrorText, CommonCausesHaveHebrewWords)
{
    struct Case {
        int error_number;
        const char* words;
    };
    const Case cases[] = {
        /* 0 */ { ENOENT, "הקובץ או התיקייה לא נמצאו" },
        /* 1 */ { EACCES, "אין הרשאה לגשת לקובץ או לתיקייה" },
        /* 2 */ { EPERM, "אין הרשאה לגשת לקובץ או לתיקייה" },
        /* 3 */ { ENOSPC, "אין מספיק מקום פנוי בדיסק" },
        /* 4 */ { EDQUOT, "אין מספיק מקום פנוי בדיסק" },
        /* 5 */ { EFBIG, "הקובץ גדול מדי עבור הדיסק" },
        /* 6 */ { EROFS, "הדיסק מוגן מפני כתיבה" },
        /* 7 */ { EISDIR, "זו תיקייה ולא קובץ" },
        /* 8 */ { ENOTDIR, "חלק מהנתיב אינו תיקייה" },
        /* 9 */ { ENAMETOOLONG, "שם הקובץ ארוך מדי" },
        /* 10 */ { EBUSY, "הקובץ תפוס על ידי תוכנה אחרת" },
        /* 11 */ { EIO, "שגיאה בקריאה מהדיסק או בכתיבה אליו" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.error_number));
        const QString words = QString::fromUtf8(c.words);
        EXPECT_EQ(system_error_text(c.error_number), words);
        // The same cause reported only as the system's sentence gets the same words.
        EXPECT_EQ(system_error_text(QString::fromLocal8Bit(std::strerror(c.error_number))), words);
    }
    // Qt's own sentence for a folder opened as a file.
    EXPECT_EQ(system_error_text(QStringLiteral("file to open is a directory")), "זו תיקייה ולא קובץ");
    // Any other cause keeps the system's words rather than losing them.
    EXPECT_EQ(system_error_text(EXDEV), QString::fromLocal8Bit(std::strerror(EXDEV)));
    EXPECT_EQ(system_error_text(QStringLiteral("mismatched tag")), "mismatched tag");
}

// The log keeps what the system said; the box shows only our words.
QStringList logged;
void keep_message(QtMsgType, const QMessageLogContext&, const QString& message)
{
    logged << message;
}

TEST(SystemErrorText, TheSystemsOwnSentenceGoesToTheLog)
{
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keep_message);
    const QString missing = system_error_text(ENOENT);
    const QString folder = system_error_text(QStringLiteral("file to open is a directory"));
    const QString other = system_error_text(EXDEV);
    qInstallMessageHandler(previous);
    ASSERT_EQ(logged.size(), 2) << logged.join(u'\n').toStdString();
    EXPECT_TRUE(logged[0].contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << logged[0].toStdString();
    EXPECT_TRUE(logged[0].contains(missing));
    EXPECT_TRUE(logged[1].contains(QStringLiteral("file to open is a directory"))) << logged[1].toStdString();
    EXPECT_TRUE(logged[1].contains(folder));
    // A cause without words of ours is shown in the system's words already.
    EXPECT_EQ(other, QString::fromLocal8Bit(std::strerror(EXDEV)));
}

// Each cause as a shop meets it: through the real project and table readers and writers.
TEST(SystemErrorText, ProjectAndTableFailuresSayTheCauseInHebrew)
{
    QTemporaryDir dir;
    const auto load_error = [](const QString& path) {
        try {
            Project::load(path);
        } catch (const ProjectError& error) {
            return error.message();
        }
        return QString();
    };
    const auto save_error = [](const QString& path) {
        Project project;
        try {
            project.save(path);
        } catch (const ProjectError& error) {
            return error.message();
        }
        return QString();
    };
    const auto table_error = [](const QString& path) {
        try {
            read_table(path);
        } catch (const DataError& error) {
            return error.message();
        }
        return QString();
    };
    QDir(dir.path()).mkdir("folder.tvlx");
    QDir(dir.path()).mkdir("folder.csv");

    struct Case {
        const char* what;
        QString message;
        const char* words;
    };
    const Case cases[] = {
        /* 0 */ {
            "open a missing project", load_error(dir.filePath("missing.tvlx")), "הקובץ או התיקייה לא נמצאו" },
        /* 1 */ { "open a folder", load_error(dir.filePath("folder.tvlx")), "זו תיקייה ולא קובץ" },
        /* 2 */
        { "save into a missing folder", save_error(dir.filePath("gone/a.tvlx")),
            "הקובץ או התיקייה לא נמצאו" },
        /* 3 */ { "read a folder as a table", table_error(dir.filePath("folder.csv")), "זו תיקייה ולא קובץ" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.message.endsWith(QString::fromUtf8(c.words))) << c.message.toStdString();
        // Only the path may carry Latin letters.
        static const QRegularExpression path(QStringLiteral("/\\S*"));
        EXPECT_FALSE(has_latin_letters(QString(c.message).remove(path))) << c.message.toStdString();
    }

    // A disk that takes no more bytes, for root too.
    QString full;
    {
        const testing::FullDisk full_disk;
        full = save_error(dir.filePath("full.tvlx"));
    }
    EXPECT_TRUE(full.endsWith("הקובץ גדול מדי עבור הדיסק")) << full.toStdString();
}

} // namespace
} // namespace orvanta
