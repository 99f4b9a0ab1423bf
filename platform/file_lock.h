#pragma once
// An advisory lock between programs that share a file in one data folder (the designer and the
// station counting into one statistics file): held from construction to destruction.
#include <QString>

namespace orvanta {

class FileLock {
public:
    // Waits until this process holds the exclusive lock on the file at `lock_path`, creating the
    // file when it is missing. Throws FileWriteError when the file cannot be opened or locked.
    explicit FileLock(const QString& lock_path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace orvanta
