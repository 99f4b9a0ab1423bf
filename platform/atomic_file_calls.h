#pragma once
// The system calls that decide whether a save survives a power cut: the new bytes must be on the
// disk before the rename makes them the file, and the folder's entry after it. They are called
// through this table so that a test can put recorders in and see the order of a real save.

namespace orvanta {

struct SaveSystemCalls {
    int (*fsync)(int fd);
    int (*rename)(const char* from_path, const char* to_path);
};

// The calls write_file_atomically makes: the system's own unless a test swapped them.
SaveSystemCalls& save_system_calls();

} // namespace orvanta
