/*
 * Checks that the self-test gathers the failures of its entries and of the barcode check, and that
 * the log holds a line for each, or OK when there are none. Stub entries that pass or throw take
 * the place of the real ones, except in the test that runs the program's own list against this
 * installation.
 */
#include "app/selftest.h"
#include "tests/support/temp_environment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

namespace orvanta {
namespace {

using testing::read_all;
using testing::TempHome;

void passes() { }
void fails_with(const char* text)
{
    throw std::runtime_error(text);
}

TEST(Selftest, FailureLinesAndLog)
{
    struct Case {
        std::vector<SelftestEntry> entries;
        std::function<void()> barcodes;
        QByteArray log;
    };
    // Counts runs of the entry after the failing one in case 1; ending at 1 shows that a failure
    // does not stop the rest.
    int loaded_after_failure = 0;
    const Case cases[] = {
        /* 0 */ { { { "core/model", passes }, { "core/render", passes } }, passes, "OK\n" },
        /* 1 */
        { { { "core/model", [] { fails_with("no tables"); } },
              { "core/render", [&] { ++loaded_after_failure; } },
              { "xls reader", [] { fails_with("libgsf missing"); } } },
            passes, "core/model: no tables\nxls reader: libgsf missing" },
        /* 2 */
        { { { "xls reader", [] { fails_with("libgsf missing"); } } }, [] { fails_with("ספרת ביקורת שגויה"); },
            "xls reader: libgsf missing\nbarcode: ספרת ביקורת שגויה" },
        /* 3 */ { {}, [] { throw 7; }, "barcode: unknown error" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        TempHome home;
        {
            // A longer log of an earlier run is replaced, not overwritten in part.
            QFile old(home.file("selftest.log"));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            // Longer than the expected logs, so without truncation leftover x bytes would follow
            // the new text.
            old.write(QByteArray(500, 'x'));
        }
        write_selftest_log(home.path(), selftest_failures(cases[i].entries, cases[i].barcodes));
        EXPECT_EQ(read_all(home.file("selftest.log")), cases[i].log);
    }
    EXPECT_EQ(loaded_after_failure, 1);
}

TEST(Selftest, ProgramEntriesPassOnThisInstallation)
{
    EXPECT_TRUE(selftest_failures(selftest_entries(), encode_test_barcodes).isEmpty())
        << selftest_failures(selftest_entries(), encode_test_barcodes).join('\n').toStdString();
}

TEST(Selftest, UnwritableLogIsAnError)
{
    TempHome home;
    // The folder is never created, so the log cannot be opened.
    EXPECT_THROW(write_selftest_log(home.file("no-such-folder"), {}), std::runtime_error);
}

} // namespace
} // namespace orvanta
