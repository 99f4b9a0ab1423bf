#include "platform/atomic_file.h"
#include "platform/atomic_file_calls.h"
#include "platform/system_error_text.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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
    save_system_calls().fsync(fd);
    ::close(fd);
}

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `name` is a temporary of a save of `target_name`: "<target_name>.<random>.tmp".
bool is_temporary_of(const QByteArray& name, const QByteArray& target_name)
{
    const QByteArray suffix = QByteArrayLiteral(".tmp");
    if (name.size() <= target_name.size() + 1 + suffix.size() || !name.startsWith(target_name + '.')
        || !name.endsWith(suffix))
        return false;
    const QByteArray middle
        = name.sliced(target_name.size() + 1, name.size() - target_name.size() - 1 - suffix.size());
    if (middle.isEmpty() || middle.size() > 13) return false;
    for (const char c : middle)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// Removes the temporaries that interrupted saves of `target` left behind. A live save holds the
// lock on its temporary until the rename, so a temporary whose lock can be taken has no writer.
void remove_stale_temporaries(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArrayLiteral(".")
        : slash == 0                    ? QByteArrayLiteral("/")
                                        : target.first(slash);
    const QByteArray target_name = target.sliced(slash + 1);
    DIR* listing = ::opendir(folder.constData());
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (!is_temporary_of(name, target_name)) continue;
        const QByteArray temporary = folder + '/' + name;
        const int fd = ::open(temporary.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened { };
        struct stat named { };
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
            && ::lstat(temporary.constData(), &named) == 0 && same_file(opened, named))
            ::unlink(temporary.constData());
        ::close(fd);
    }
    ::closedir(listing);
}

// Creates a new temporary file beside `target`, failing rather than opening one that exists, and
// returns it locked. A cleanup by another program may remove it before the lock is taken; then
// the lock is on a file without a name and another is made.
int create_temporary(const QByteArray& target, mode_t mode, QByteArray& temporary)
{
    for (int attempt = 0;; ++attempt) {
        const quint64 random = QRandomGenerator::global()->generate64();
        temporary = target + '.' + QByteArray::number(random, 36) + ".tmp";
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno != EEXIST || attempt >= 100) return fd;
            continue;
        }
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) { }
        // Where the file system has no locks the save goes on unlocked; no cleanup can lock it either.
        if (locked != 0) return fd;
        struct stat opened { };
        struct stat named { };
        if (::fstat(fd, &opened) == 0 && ::stat(temporary.constData(), &named) == 0
            && same_file(opened, named))
            return fd;
        ::close(fd);
        if (attempt >= 100) {
            errno = EAGAIN;
            return -1;
        }
    }
}

} // namespace

SaveSystemCalls& save_system_calls()
{
    static SaveSystemCalls calls { ::fsync, ::rename };
    return calls;
}

void write_file_atomically(const QString& path, QByteArrayView bytes, FileAccess access)
{
    const QByteArray target = QFile::encodeName(path);
    // A file that no one may write was made read-only on purpose; the rename would replace it
    // regardless (it needs only the folder's permission, and root passes every check).
    struct stat existing { };
    if (::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)
        && (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        fail(path, EACCES);
    remove_stale_temporaries(target);
    const bool owner_only = access == FileAccess::OwnerOnly;
    QByteArray temporary;
    const int fd = create_temporary(target, owner_only ? 0600 : 0666, temporary);
    if (fd < 0) fail(path, errno);

    // The lock is held until after the rename, so no cleanup takes the temporary from under it.
    int error_number = 0;
    const SaveSystemCalls& calls = save_system_calls();
    if (!write_all(fd, bytes.data(), bytes.size()) || calls.fsync(fd) != 0) error_number = errno;
    if (error_number == 0 && calls.rename(temporary.constData(), target.constData()) != 0)
        error_number = errno;
    if (error_number != 0) ::unlink(temporary.constData());
    // The bytes are on the disk already (fsync), so closing cannot lose them.
    ::close(fd);
    if (error_number != 0) fail(path, error_number);
    sync_folder(QFile::encodeName(QFileInfo(path).absolutePath()));
}

} // namespace orvanta
