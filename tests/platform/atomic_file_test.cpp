#include "platform/atomic_file.h"
#include "platform/atomic_file_calls.h"
#include "tests/support/second_program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

namespace {

// One system call of a save as it was made: the fsync's file named from its descriptor
// with the bytes it held at that moment, or the rename's two paths.
struct SaveCall {
    QByteArray call;
    QByteArray path;
    qint64 bytes_at_sync = -1;
    QByteArray renamed_to;
};

std::mutex recorded_mutex;
std::vector<SaveCall> recorded_calls;

QByteArray path_of_descriptor(int fd)
{
    char target[4096];
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
    return length < 0 ? QByteArray("<unknown>") : QByteArray(target, length);
}

int recording_fsync(int fd)
{
    struct stat status { };
    ::fstat(fd, &status);
    {
        const std::lock_guard lock(recorded_mutex);
        recorded_calls.push_back({ "fsync", path_of_descriptor(fd), qint64(status.st_size), {} });
    }
    return ::fsync(fd);
}

int recording_rename(const char* from_path, const char* to_path)
{
    {
        const std::lock_guard lock(recorded_mutex);
        recorded_calls.push_back({ "rename", from_path, -1, to_path });
    }
    return ::rename(from_path, to_path);
}

// Puts the recorders in for the life of the object and gives the real calls back after.
class RecordedSaveCalls {
public:
    RecordedSaveCalls()
        : real_(save_system_calls())
    {
        recorded_calls.clear();
        save_system_calls() = { recording_fsync, recording_rename };
    }
    ~RecordedSaveCalls() { save_system_calls() = real_; }
    RecordedSaveCalls(const RecordedSaveCalls&) = delete;
    RecordedSaveCalls& operator=(const RecordedSaveCalls&) = delete;

    std::vector<SaveCall> calls() const
    {
        const std::lock_guard lock(recorded_mutex);
        return recorded_calls;
    }

private:
    SaveSystemCalls real_;
};

std::string describe(const std::vector<SaveCall>& calls)
{
    std::string text;
    for (const SaveCall& c : calls)
        text += c.call.toStdString() + " " + c.path.toStdString() + " " + std::to_string(c.bytes_at_sync)
            + " " + c.renamed_to.toStdString() + "\n";
    return text;
}

} // namespace

// A power cut after a save must find the old file or the new one whole. The kernel may write a
// renamed file's data long after the rename, so the temporary is synced with every byte in it
// before the rename makes it the file, and the folder after, so the new entry outlives a crash.
TEST(AtomicFile, DataReachesTheDiskBeforeTheRename)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
    struct Case {
        const char* what;
        QByteArray bytes;
        bool file_exists;
        FileAccess access;
    } cases[] = {
        /* 0 */ { "new file", "first", false, FileAccess::Shared },
        /* 1 */ { "replaced file", QByteArray(1 << 20, 'x'), true, FileAccess::Shared },
        /* 2 */ { "secret file", "key", false, FileAccess::OwnerOnly },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const QByteArray name = "saved" + QByteArray::number(qulonglong(i)) + ".json";
        const QByteArray target = folder + '/' + name;
        if (c.file_exists) write_file_atomically(QFile::decodeName(target), "old");
        std::vector<SaveCall> calls;
        {
            RecordedSaveCalls recorder;
            write_file_atomically(QFile::decodeName(target), c.bytes, c.access);
            calls = recorder.calls();
        }
        ASSERT_EQ(read_bytes(QFile::decodeName(target)), c.bytes);

        const auto renamed = std::find_if(calls.begin(), calls.end(),
            [&](const SaveCall& call) { return call.call == "rename" && call.renamed_to == target; });
        ASSERT_NE(renamed, calls.end()) << describe(calls);
        const QByteArray temporary = renamed->path;
        EXPECT_TRUE(temporary.startsWith(target + '.') && temporary.endsWith(".tmp")) << describe(calls);
        const auto file_synced = std::find_if(calls.begin(), renamed, [&](const SaveCall& call) {
            return call.call == "fsync" && call.path == temporary && call.bytes_at_sync == c.bytes.size();
        });
        EXPECT_NE(file_synced, renamed) << "no fsync of the whole temporary before the rename\n"
                                        << describe(calls);
        const auto folder_synced = std::find_if(renamed, calls.end(),
            [&](const SaveCall& call) { return call.call == "fsync" && call.path == folder; });
        EXPECT_NE(folder_synced, calls.end()) << "no fsync of the folder after the rename\n"
                                              << describe(calls);
    }
    EXPECT_TRUE(temporary_files(dir.path()).isEmpty());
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
        for (auto& program : programs)
            program->waitForFinished(0);
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    for (auto& program : programs) {
        ASSERT_EQ(program->state(), QProcess::NotRunning);
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0) << "a save failed";
    }
    const QByteArray last = read_bytes(path);
    EXPECT_TRUE(last == version('A') || last == version('B'));
    EXPECT_TRUE(temporary_files(dir.path()).isEmpty())
        << temporary_files(dir.path()).join(u' ').toStdString();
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
