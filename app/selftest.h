#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace orvanta {

// One part or library the self-test loads. `load` does what the program does on first use and
// throws, with a readable text, when the part cannot work on this installation.
struct SelftestEntry {
    QString name;
    std::function<void()> load;
};

// The program's own entries, in the order they are tried.
const std::vector<SelftestEntry>& selftest_entries();

// Encodes the two test barcodes; throws the encoder's error on the first that fails.
void encode_test_barcodes();

// Tries every entry, then the barcodes; one text a failure, in order.
QStringList selftest_failures(
    const std::vector<SelftestEntry>& entries, const std::function<void()>& barcodes);

// Replaces "selftest.log" in `log_folder` with the outcome: "OK" and a line break when nothing
// failed, else the failure texts joined by line breaks. Throws std::runtime_error when the file
// cannot be written.
void write_selftest_log(const QString& log_folder, const QStringList& failures);

// The whole self-test: runs without an application object and returns the exit code: 0 when
// everything passed, 3 on any failure, 1 when the log cannot be written.
int run_selftest();

} // namespace orvanta
