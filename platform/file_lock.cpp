#include "platform/file_lock.h"

#include "platform/atomic_file.h"
#include "platform/system_error_text.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace orvanta {

namespace {

[[noreturn]] void fail(const QString& path, int error_number)
{
    const QString reason = system_error_text(error_number);
    throw FileWriteError(QStringLiteral("שמירת הקובץ נכשלה: %1\n%2").arg(path, reason));
}

} // namespace

FileLock::FileLock(const QString& lock_path)
{
    const QByteArray native = QFile::encodeName(lock_path);
    fd_ = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) fail(lock_path, errno);
    // flock locks belong to the open file, so two handles in one process exclude each other too,
    // and the lock goes with the process if it dies while holding it.
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int error_number = errno;
        ::close(fd_);
        fail(lock_path, error_number);
    }
}

FileLock::~FileLock()
{
    // Closing the last handle releases the lock.
    ::close(fd_);
}

} // namespace orvanta
