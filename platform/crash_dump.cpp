/*
 * Writes the stacks of the process's threads into an already open file when a fatal signal
 * arrives, and gives ordinary code a readable stack of its own and helpers for the standard
 * streams. install_crash_dump opens the file, publishes its descriptor in crash_fd and then
 * installs the handlers. The failing thread writes its own stack first, then signals the others
 * one at a time; each writes to the same descriptor and raises dump_acknowledged, which the
 * failing thread polls before going on.
 */
#include "platform/crash_dump.h"

#include <QFile>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <cxxabi.h>
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace orvanta {

namespace {

constexpr int MAX_FRAMES = 128;
constexpr int FATAL_SIGNALS[] = { SIGSEGV, SIGILL, SIGFPE, SIGBUS, SIGABRT };

// Negative until install_crash_dump has a file; the handlers write nothing while it is.
std::atomic<int> crash_fd { -1 };
// Set by the first fatal signal and never cleared, so a single thread writes the dump.
std::atomic_flag dumping = ATOMIC_FLAG_INIT;
// Raised in every other thread by the failing one, so each writes its own stack in turn.
std::atomic<int> dump_acknowledged { 0 };
// SIGRTMIN is a run-time call in glibc, not a constant, so the number is worked out at each use.
int dump_signal()
{
    return SIGRTMIN + 4;
}

// Everything below runs inside signal handlers: only write(2), open(2), read(2) and friends,
// no allocation, no stdio, no Qt.
void write_text(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        // A result of 0 makes no progress and would loop forever, so it ends the write as an error
        // does.
        if (written <= 0) return;
        text += written;
        left -= size_t(written);
    }
}

void write_number(int fd, long value)
{
    // Filled from the end, since the lowest digit comes first: -42 puts '2' at 22, '4' at 21 and
    // '-' at 20, where the text then starts.
    char digits[24];
    int at = sizeof digits - 1;
    digits[at] = '\0';
    const bool negative = value < 0;
    // Negated as unsigned, because the lowest long has no positive counterpart and negating it
    // directly would overflow.
    unsigned long rest
        = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[--at] = char('0' + rest % 10);
        rest /= 10;
    } while (rest > 0 && at > 1);
    if (negative) digits[--at] = '-';
    write_text(fd, digits + at);
}

long thread_id()
{
    return long(::syscall(SYS_gettid));
}

void write_thread_name(int fd, long tid)
{
    // Room for the 16-character prefix, up to 23 digits, "/comm" and the terminator: 45 bytes at
    // most.
    char path[64] = "/proc/self/task/";
    char number[24];
    int at = sizeof number - 1;
    number[at] = '\0';
    do {
        number[--at] = char('0' + tid % 10);
        tid /= 10;
    } while (tid > 0 && at > 0);
    std::strcat(path, number + at);
    std::strcat(path, "/comm");
    const int comm = ::open(path, O_RDONLY | O_CLOEXEC);
    if (comm < 0) return;
    // Zeroed and read one byte short, so the name stays terminated. The kernel ends it with a
    // newline, which is cut below.
    char name[32] = {};
    const ssize_t got = ::read(comm, name, sizeof name - 1);
    ::close(comm);
    if (got <= 0) return;
    for (char& c : name)
        if (c == '\n') c = '\0';
    write_text(fd, " \"");
    write_text(fd, name);
    write_text(fd, "\"");
}

void write_own_stack(int fd, const char* title)
{
    const long tid = thread_id();
    write_text(fd, "\n");
    write_text(fd, title);
    write_text(fd, " ");
    write_number(fd, tid);
    write_thread_name(fd, tid);
    write_text(fd, ":\n");
    // The array lies on the stack and backtrace_symbols_fd writes straight to the descriptor, so
    // nothing is allocated here. Beyond 128 frames the outermost are dropped.
    void* frames[MAX_FRAMES];
    const int count = ::backtrace(frames, MAX_FRAMES);
    ::backtrace_symbols_fd(frames, count, fd);
}

const char* signal_name(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV (access violation)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGFPE:
        return "SIGFPE (arithmetic fault)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGABRT:
        return "SIGABRT (abort)";
    default:
        return "signal";
    }
}

// Runs in the thread that was asked. The count rises only after the stack is written, since the
// failing thread takes the rise as leave to signal the next one.
void on_dump_request(int)
{
    const int fd = crash_fd.load();
    if (fd >= 0) write_own_stack(fd, "Thread");
    dump_acknowledged.fetch_add(1);
}

void sleep_ms(long ms)
{
    // tv_nsec must stay below one second, so ms must be under 1000; the callers pass 4 and 100.
    timespec pause { 0, ms * 1000000L };
    ::nanosleep(&pause, nullptr);
}

// Asks each other thread of the process to write its stack, one after another, waiting a
// little for each so the dumps do not interleave; a thread that does not answer is skipped.
void dump_other_threads(int fd)
{
    const int tasks = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tasks < 0) return;
    const long self = thread_id();
    const pid_t pid = ::getpid();
    // The folder is read with the raw system call because opendir allocates. Records vary in
    // length, so d_reclen leads to the next one, and the alignment lets them be read in place.
    alignas(8) char buffer[4096];
    for (;;) {
        const long got = ::syscall(SYS_getdents64, tasks, buffer, sizeof buffer);
        if (got <= 0) break;
        for (long offset = 0; offset < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            // Skips "." and "..", leaving the entries named by thread number.
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
            const long tid = std::strtol(entry->d_name, nullptr, 10);
            if (tid == self) continue;
            // Read before the signal goes out; read after it, a quick answer would already be
            // counted and be missed.
            const int before = dump_acknowledged.load();
            if (::syscall(SYS_tgkill, pid, tid, dump_signal()) != 0) continue;
            // Waits at most 50 times 4 ms, about 200 ms for a thread.
            for (int waited = 0; waited < 50 && dump_acknowledged.load() == before; ++waited)
                sleep_ms(4);
            if (dump_acknowledged.load() == before) {
                write_text(fd, "\nThread ");
                write_number(fd, tid);
                write_text(fd, ": no answer\n");
            }
        }
    }
    ::close(tasks);
}

void on_fatal_signal(int signal)
{
    if (dumping.test_and_set()) {
        // Another thread is already writing the dump; it ends the process.
        for (;;)
            sleep_ms(100);
    }
    const int fd = crash_fd.load();
    if (fd >= 0) {
        write_text(fd, "\nFatal error: ");
        write_text(fd, signal_name(signal));
        write_text(fd, "\n");
        write_own_stack(fd, "Current thread");
        dump_other_threads(fd);
        write_text(fd, "\n");
        ::fsync(fd);
    }
    // The handler was installed with SA_RESETHAND: raising again ends the process as it would
    // have ended without us (core dump, the same exit status).
    ::raise(signal);
}

void install_handlers()
{
    // Static because the kernel keeps using this memory after the function returns. The setting
    // belongs to the calling thread alone.
    static char alternate_stack[64 * 1024];
    stack_t stack {};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    ::sigaltstack(&stack, nullptr); // a stack overflow in the interface thread still gets its dump

    struct sigaction fatal { };
    fatal.sa_handler = on_fatal_signal;
    // SA_RESETHAND restores the default action on entry, and SA_NODEFER leaves the signal
    // unblocked, so the raise that ends the handler takes effect at once.
    fatal.sa_flags = SA_RESETHAND | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&fatal.sa_mask);
    for (int signal : FATAL_SIGNALS)
        ::sigaction(signal, &fatal, nullptr);

    struct sigaction dump { };
    dump.sa_handler = on_dump_request;
    // Lets a restartable system call that the dump request interrupted carry on instead of failing
    // with EINTR.
    dump.sa_flags = SA_RESTART;
    sigemptyset(&dump.sa_mask);
    ::sigaction(dump_signal(), &dump, nullptr);
}

int open_for_appending(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

} // namespace

bool install_crash_dump(const QString& path, const QByteArray& start_line)
{
    const int fd = open_for_appending(path);
    if (fd < 0) return false;
    // Also proves that the file takes writes before any handler relies on it; a short write counts
    // as failure.
    if (::write(fd, start_line.constData(), size_t(start_line.size())) != start_line.size()) {
        ::close(fd);
        return false;
    }
    ::fdatasync(fd);
    // backtrace() loads its unwinder on first use, which allocates: do it now, not in a handler.
    void* frames[4];
    ::backtrace(frames, 4);
    // Swapped before the old file is closed, so a handler that starts after the swap finds an open
    // descriptor.
    const int old_fd = crash_fd.exchange(fd);
    if (old_fd >= 0) ::close(old_fd);
    install_handlers();
    return true;
}

bool has_standard_stream(int descriptor)
{
    // Reading the descriptor's flags changes nothing and fails when it is not open.
    return ::fcntl(descriptor, F_GETFD) != -1;
}

bool redirect_standard_error(const QString& path)
{
    const int fd = open_for_appending(path);
    if (fd < 0) return false;
    // With standard error closed, open may return descriptor 2 itself; then there is nothing to
    // duplicate, and closing it would undo the redirection.
    const bool moved = fd == STDERR_FILENO || ::dup2(fd, STDERR_FILENO) == STDERR_FILENO;
    if (fd != STDERR_FILENO) ::close(fd);
    return moved;
}

void standard_output_to_standard_error()
{
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
}

QString current_call_stack(int skip)
{
    void* frames[MAX_FRAMES];
    const int count = ::backtrace(frames, MAX_FRAMES);
    // One allocated block holds the array and its strings, so a single free releases both. If it
    // is null, the raw addresses are printed in hexadecimal.
    std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count), &std::free);
    QString text;
    // Frame 0 is this function.
    for (int i = 1 + skip; i < count; ++i) {
        QByteArray line
            = symbols ? QByteArray(symbols.get()[i]) : QByteArray::number(quintptr(frames[i]), 16);
        // "binary(mangled+0x12) [0x...]": show the C++ name where there is one.
        const int open = line.indexOf('(');
        // For "app(_Z3foov+0x12)" open is 3 and plus is 11, so the 7 characters between are
        // demangled and the line becomes "app(foo()+0x12)". With no name, as in "app(+0x12)", or a
        // name that does not demangle, the line stays as it was.
        const int plus = line.indexOf('+', open);
        if (open >= 0 && plus > open + 1) {
            const QByteArray mangled = line.mid(open + 1, plus - open - 1);
            int status = 0;
            std::unique_ptr<char, decltype(&std::free)> plain(
                abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status), &std::free);
            if (status == 0 && plain) line = line.left(open + 1) + plain.get() + line.mid(plus);
        }
        text += QStringLiteral("  ") + QString::fromLocal8Bit(line) + QLatin1Char('\n');
    }
    return text;
}

} // namespace orvanta
