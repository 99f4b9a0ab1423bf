#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvanta;

namespace {

QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(AtomicFile, WritesNewFilesAndReplacesOldOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stats.json"));
    write_file_atomically(path, "first");
    EXPECT_EQ(read_bytes(path), "first");
    write_file_atomically(path, "");
    EXPECT_EQ(read_bytes(path), "");
    write_file_atomically(path, QByteArray(1 << 20, 'x'));
    EXPECT_EQ(read_bytes(path).size(), 1 << 20);
    EXPECT_FALSE(QFile::exists(path + ".tmp"));
}

TEST(AtomicFile, FailureLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("remote.json"));
    write_file_atomically(path, "old");
    struct Case {
        const char* what;
        QString target;
        const char* blocking_folder; // made before the write, so that it fails even for root
    } cases[] = {
        /* 0 the temporary name is taken by a folder */ { "tmp", path, "remote.json.tmp" },
        /* 1 the target is a folder that is not empty */ { "target", dir.filePath("folder"), "folder/inner" },
        /* 2 no such folder */ { "parent", dir.filePath("none/remote.json"), nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.blocking_folder) {
            ASSERT_TRUE(QDir(dir.path()).mkpath(c.blocking_folder));
        }
        try {
            write_file_atomically(c.target, "new");
            ADD_FAILURE() << "written";
        } catch (const FileWriteError& error) {
            EXPECT_TRUE(error.message().contains(c.target)) << error.message().toStdString();
        }
        EXPECT_EQ(read_bytes(path), "old");
    }
    // A failed rename removes its temporary file.
    EXPECT_FALSE(QFile::exists(dir.filePath("folder.tmp")));
}
