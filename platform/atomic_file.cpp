#include "platform/atomic_file.h"
#include "platform/system_error_text.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace orvanta {

namespace {

[[noreturn]] void fail(const QString& path, int error_number)
{
    const QString reason = system_error_text(error_number);
    throw FileWriteError(QStringLiteral("שמירת הקובץ נכשלה: %1\n%2").arg(path, reason));
}

bool write_all(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// A rename is durable only once the folder's entry is on the disk; some file systems cannot sync
// a folder, which costs durability but not correctness, so that error is not reported.
void sync_folder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Creates a new temporary file beside `target`, failing rather than opening one that exists.
int create_temporary(const QByteArray& target, mode_t mode, QByteArray& temporary)
{
    for (int attempt = 0;; ++attempt) {
        const quint64 random = QRandomGenerator::global()->generate64();
        temporary = target + '.' + QByteArray::number(random, 36) + ".tmp";
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST || attempt >= 100) return fd;
    }
}

} // namespace

void write_file_atomically(const QString& path, QByteArrayView bytes, FileAccess access)
{
    const QByteArray target = QFile::encodeName(path);
    // A file that no one may write was made read-only on purpose; the rename would replace it
    // regardless (it needs only the folder's permission, and root passes every check).
    struct stat existing {};
    if (::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)
        && (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        fail(path, EACCES);
    const bool owner_only = access == FileAccess::OwnerOnly;
    QByteArray temporary;
    const int fd = create_temporary(target, owner_only ? 0600 : 0666, temporary);
    if (fd < 0) fail(path, errno);

    int error_number = 0;
    if (!write_all(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0)
        error_number = errno;
    if (::close(fd) != 0 && error_number == 0) error_number = errno;
    if (error_number == 0 && ::rename(temporary.constData(), target.constData()) != 0) error_number = errno;
    if (error_number != 0) {
        ::unlink(temporary.constData());
        fail(path, error_number);
    }
    sync_folder(QFile::encodeName(QFileInfo(path).absolutePath()));
}

} // namespace orvanta
