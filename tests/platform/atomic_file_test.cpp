#include "platform/atomic_file.h"
#include "tests/support/second_program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace orvanta;

namespace {

QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList temporary_files(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.tmp") }, QDir::AllEntries | QDir::NoDotAndDotDot);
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
    EXPECT_TRUE(temporary_files(dir.path()).isEmpty());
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
        /* 0 the target is a folder that is not empty */ { "target", dir.filePath("folder"), "folder/inner" },
        /* 1 no such folder */ { "parent", dir.filePath("none/remote.json"), nullptr },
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
    EXPECT_TRUE(temporary_files(dir.path()).isEmpty());
    // A temporary name left by an older save (here a folder) is never reused.
    ASSERT_TRUE(QDir(dir.path()).mkpath("remote.json.tmp"));
    write_file_atomically(path, "new");
    EXPECT_EQ(read_bytes(path), "new");
}

// A file made read-only (no write permission for anyone) keeps its content, for root too; once
// writable again it is replaced as any other.
TEST(AtomicFile, ReadOnlyFileIsNotReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shop.tvlx"));
    write_file_atomically(path, "old");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    try {
        write_file_atomically(path, "new");
        ADD_FAILURE() << "written";
    } catch (const FileWriteError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("שמירת הקובץ נכשלה: ") + path))
            << error.message().toStdString();
    }
    EXPECT_EQ(read_bytes(path), "old");
    EXPECT_TRUE(temporary_files(dir.path()).isEmpty());
    // Writable by its owner only is writable.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    write_file_atomically(path, "new");
    EXPECT_EQ(read_bytes(path), "new");
}

namespace {

constexpr qsizetype RACE_FILE_BYTES = 64 * 1024;

// One program's version of the file: every byte the same, so a mixed or short read shows.
QByteArray version(char byte)
{
    return QByteArray(RACE_FILE_BYTES, byte);
}

} // namespace

// Two programs (the designer and the station) saving one file at the same time: every save must
// succeed, and a reader must always find one whole version, never a mix or a shortened file.
TEST(AtomicFile, TwoProgramsSaveOneFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shop.tvlx"));
    write_file_atomically(path, version('0'));
    std::unique_ptr<QProcess> programs[] = {
        orvanta::testing::start_second_program(QStringLiteral("AtomicFile.DISABLED_SavesAsSecondProgram"),
            { { "ORVANTA_RACE_FILE", path }, { "ORVANTA_RACE_BYTE", QStringLiteral("A") } }),
        orvanta::testing::start_second_program(QStringLiteral("AtomicFile.DISABLED_SavesAsSecondProgram"),
            { { "ORVANTA_RACE_FILE", path }, { "ORVANTA_RACE_BYTE", QStringLiteral("B") } }),
    };
    int reads = 0;
    int torn = 0;
    const auto running = [&] {
        for (auto& program : programs)
            if (program->state() != QProcess::NotRunning) return true;
        return false;
    };
    while (running()) {
        const QByteArray bytes = read_bytes(path);
        ++reads;
        if (bytes != version('0') && bytes != version('A') && bytes != version('B')) ++torn;
        for (auto& program : programs) program->waitForFinished(0);
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    for (auto& program : programs) {
        ASSERT_EQ(program->state(), QProcess::NotRunning);
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0) << "a save failed";
    }
    const QByteArray last = read_bytes(path);
    EXPECT_TRUE(last == version('A') || last == version('B'));
    EXPECT_TRUE(temporary_files(dir.path()).isEmpty()) << temporary_files(dir.path()).join(u' ').toStdString();
}

// The second program's part of the test above.
TEST(AtomicFile, DISABLED_SavesAsSecondProgram)
{
    const QString path = qEnvironmentVariable("ORVANTA_RACE_FILE");
    const QByteArray byte = qgetenv("ORVANTA_RACE_BYTE");
    ASSERT_FALSE(path.isEmpty());
    ASSERT_EQ(byte.size(), 1);
    for (int save = 0; save < 100; ++save) {
        try {
            write_file_atomically(path, version(byte[0]));
        } catch (const FileWriteError& error) {
            FAIL() << "save " << save << ": " << error.what();
        }
    }
}

namespace {

// The part of its temporary that the program stopped in the middle of a save has written.
constexpr rlim_t WRITTEN_BEFORE_STOP = 256 * 1024;

void stop_forever(int)
{
    for (;;)
        pause();
}

} // namespace

// Saves cut off by a crash (the program killed in the middle of writing) leave their temporary
// behind; the next save of the file removes it, so they never pile up beside a project. A
// temporary that another program is still writing is left alone, and so are its neighbours'.
TEST(AtomicFile, InterruptedSavesLeaveAtMostOneTemporary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shop.tvlx"));
    write_file_atomically(path, "0");
    const QStringList neighbours
        = { QStringLiteral("other.tvlx.1a2b.tmp"), QStringLiteral("shop.tvlx.x.1a2b.tmp"),
              QStringLiteral("shop.tvlx.tmp"), QStringLiteral("shop.tvlx.1a-2b.tmp") };
    for (const QString& name : neighbours) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto temporaries = [&] {
        QStringList own = temporary_files(dir.path());
        for (const QString& name : neighbours)
            own.removeOne(name);
        return own;
    };
    const auto names = [](const QStringList& list) { return list.join(u' ').toStdString(); };
    for (int interrupted = 0; interrupted < 3; ++interrupted) {
        SCOPED_TRACE(interrupted);
        const QStringList stale = temporaries();
        EXPECT_LE(stale.size(), 1) << names(stale);
        auto writer = orvanta::testing::start_second_program(
            QStringLiteral("AtomicFile.DISABLED_StopsInTheMiddleOfASave"), { { "ORVANTA_STOP_FILE", path } });
        QString writing;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const QString& name : temporaries())
                    if (!stale.contains(name)
                        && QFileInfo(dir.filePath(name)).size() == qint64(WRITTEN_BEFORE_STOP))
                        writing = name;
                return !writing.isEmpty() || writer->state() == QProcess::NotRunning;
            },
            60000));
        ASSERT_FALSE(writing.isEmpty()) << "the writer ended without stopping";

        // This program saves while the other one is stopped in the middle of its save.
        write_file_atomically(path, QByteArray::number(interrupted));
        EXPECT_EQ(read_bytes(path), QByteArray::number(interrupted));
        EXPECT_EQ(names(temporaries()), writing.toStdString());
        EXPECT_EQ(QFileInfo(dir.filePath(writing)).size(), qint64(WRITTEN_BEFORE_STOP));

        writer->kill();
        writer->waitForFinished();
        EXPECT_EQ(names(temporaries()), writing.toStdString());
    }
    write_file_atomically(path, "last");
    EXPECT_EQ(read_bytes(path), "last");
    EXPECT_EQ(names(temporaries()), "");
    for (const QString& name : neighbours)
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
}

// The writer of the test above: the file size limit stops its save after part of the temporary
// is written, where the signal that the limit raises waits until the test kills it.
TEST(AtomicFile, DISABLED_StopsInTheMiddleOfASave)
{
    const QString path = qEnvironmentVariable("ORVANTA_STOP_FILE");
    ASSERT_FALSE(path.isEmpty());
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = WRITTEN_BEFORE_STOP;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, stop_forever);
    write_file_atomically(path, QByteArray(4 * WRITTEN_BEFORE_STOP, 'K'));
    FAIL() << "the save was not stopped";
}
