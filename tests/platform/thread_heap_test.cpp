#include "platform/thread_heap.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace orvanta {
namespace {

// The process's resident memory now, from the proc file system (pages of the second field).
long resident_kib()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : -1;
}

// Readying a thread's heap holds no memory, and the allocations that follow behave as ever.
TEST(ThreadHeap, ReadyingHoldsNoMemoryAndLaterAllocationsWork)
{
    if (resident_kib() < 0) GTEST_SKIP() << "no /proc/self/statm";
    long grown_kib = 0;
    std::thread worker([&grown_kib] {
        const long before = resident_kib();
        ready_thread_heap(std::size_t(40) << 20);
        grown_kib = resident_kib() - before;
        // Rows of cells as a table reader makes them, written and freed again.
        std::vector<void*> rows;
        for (int i = 0; i < 100000; ++i) {
            auto* row = static_cast<unsigned char*>(std::malloc(336));
            ASSERT_NE(row, nullptr);
            row[0] = row[335] = static_cast<unsigned char>(i);
            rows.push_back(row);
        }
        for (size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(static_cast<unsigned char*>(rows[i])[335], static_cast<unsigned char>(i));
        for (void* row : rows)
            std::free(row);
    });
    worker.join();
#if !defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer its own allocator takes the C library's place and keeps freed
    // blocks resident in its quarantine: what readying holds is measured in the plain build.
    EXPECT_LT(grown_kib, 4 * 1024) << "readying 40 MiB kept " << grown_kib << " KiB resident";
#endif
}

} // namespace
} // namespace orvanta
