/*
 * Checks where the program puts its data and log folders, using a temporary home and a controlled
 * ProgramData variable so that the user's real folders stay out of it. Each test sets up the
 * environment first, then calls the function, and looks at both the returned path and the disk.
 */
#include "platform/data_folders.h"
#include "tests/support/temp_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace orvanta {
namespace {

using testing::ScopedEnv;
using testing::TempHome;

// A failed assertion here returns from this helper only; the calling test records the failure and
// runs on.
void make_file(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(DataFolders, DataDirIsCreatedInHomeAndRecreatedAfterDeletion)
{
    TempHome home;
    QTemporaryDir program_data;
    ScopedEnv env("ProgramData", QFile::encodeName(program_data.path()));

    const QString expected = home.file(".tarvel-mirelune");
    EXPECT_EQ(data_dir(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    // ProgramData plays no part on this system.
    EXPECT_FALSE(QFileInfo::exists(QDir(program_data.path()).filePath("Tarvel Mirelune")));

    // The second call must create the folder again, so returning a remembered path without looking
    // at the disk would fail here.
    ASSERT_TRUE(QDir(expected).removeRecursively());
    EXPECT_EQ(data_dir(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
}

TEST(DataFolders, DataDirInPlaceOfAFileReachesTheCaller)
{
    TempHome home;
    make_file(home.file(".tarvel-mirelune"));
    EXPECT_THROW(data_dir(), std::filesystem::filesystem_error);
}

TEST(DataFolders, LogFolderRules)
{
    enum class ProgramData { Unset, Empty, Writable, UnderAFile };
    struct Case {
        const char* name;
        ProgramData program_data;
        bool expect_home_itself;
        bool expect_under_program_data;
    };
    const Case cases[] = {
        /* 0 */ { "writable ProgramData", ProgramData::Writable, false, true },
        /* 1 */ { "unset ProgramData", ProgramData::Unset, false, false },
        /* 2 */ { "empty ProgramData counts as unset", ProgramData::Empty, false, false },
        /* 3 */ { "folder cannot be created", ProgramData::UnderAFile, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        QTemporaryDir program_data;
        const QString blocker = QDir(program_data.path()).filePath("blocker");
        make_file(blocker);
        // No value stands for an unset variable, which differs from one set to an empty string;
        // both cases expect the folder under home.
        std::optional<QByteArray> value;
        switch (c.program_data) {
        case ProgramData::Unset:
            break;
        case ProgramData::Empty:
            value = QByteArray("");
            break;
        case ProgramData::Writable:
            value = QFile::encodeName(program_data.path());
            break;
        case ProgramData::UnderAFile:
            // A regular file cannot hold subfolders, so creating the log folder below it fails
            // even for root.
            value = QFile::encodeName(blocker);
            break;
        }
        ScopedEnv env("ProgramData", value);

        // Case 0 expects "Tarvel Mirelune/logs" under ProgramData, cases 1 and 2 the same under
        // home, and case 3 home itself with nothing appended.
        const QString base = c.expect_under_program_data ? program_data.path() : home.path();
        const QString expected
            = c.expect_home_itself ? home.path() : QDir(base).filePath("Tarvel Mirelune/logs");
        EXPECT_EQ(log_dir(), expected);
        EXPECT_TRUE(QFileInfo(expected).isDir());
        // Nothing lands in the current folder, as a relative "Tarvel Mirelune" would.
        EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("Tarvel Mirelune")));
    }
}

} // namespace
} // namespace orvanta
