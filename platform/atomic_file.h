#pragma once
// Files that the program rewrites (project files, statistics, station configuration) are never
// left half written: readers see the old content or the new one.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <stdexcept>

namespace orvanta {

// Failure to write a file; the message is the Hebrew sentence for the user with the system's reason.
class FileWriteError : public std::runtime_error {
public:
    explicit FileWriteError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Who may read the new file: everyone the umask allows, or its owner alone (files holding secrets).
enum class FileAccess { Shared, OwnerOnly };

// Writes bytes to a temporary file of its own beside path ("<path>.<random>.tmp", created
// exclusively, so two programs saving one file never share it), flushes it to the disk, then
// renames it over path in one step. On failure throws FileWriteError, removes the temporary file
// and leaves path as it was. A file at path that no one may write (made read-only) is never
// replaced: that is a failure too.
// The temporary stays locked (flock) until the rename; each save first removes the temporaries of
// path that no one holds, so a save cut off by a crash leaves one until the next save of path.
// Takes a QByteArray, a std::string or a literal alike.
void write_file_atomically(const QString& path, QByteArrayView bytes, FileAccess access = FileAccess::Shared);

} // namespace orvanta
