#include "app/selftest.h"

#include "core/barcode/barcode.h"
#include "core/datasource/datasource.h"
#include "core/datasource/reader_xls.h"
#include "core/datasource/reader_xlsx.h"
#include "core/designer/records.h"
#include "core/designer/window_text.h"
#include "core/model/library.h"
#include "core/printing/mono.h"
#include "platform/data_folders.h"
#include "platform/fonts.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace orvanta {

namespace {

QString error_text()
{
    try {
        throw;
    } catch (const std::exception& error) {
        // The program's own errors carry their Hebrew text as UTF-8.
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

const std::vector<SelftestEntry>& selftest_entries()
{
    // One line a part or library, in the order they are tried; a part joins once it exists.
    static const std::vector<SelftestEntry> entries = {
        { QStringLiteral("core/model"),
            [] {
                for (const FormatRow& format : FORMATS)
                    build(format.key);
            } },
        { QStringLiteral("core/printing"),
            [] {
                QImage blank(16, 8, QImage::Format_Grayscale8);
                blank.fill(255);
                to_mono_rows(blank);
            } },
        { QStringLiteral("core/datasource"),
            [] {
                table_kind(QStringLiteral("x.xlsx"));
                display(Value(1.5));
            } },
        { QStringLiteral("core/designer"),
            [] {
                guess_name_column({ QStringLiteral("שם מוצר") }, {});
                load_note(std::nullopt, 1234);
            } },
        { QStringLiteral("platform/fonts"), check_font_stand_ins },
        { QStringLiteral("xlsx reader (libzip, expat)"), check_xlsx_reader },
        { QStringLiteral("xls reader (libgsf)"), check_xls_reader },
    };
    return entries;
}

void encode_test_barcodes()
{
    // Five digits give Code 128; thirteen give EAN-13 with the last digit used as given, though
    // it is not the check digit of the first twelve.
    encode(Value(QStringLiteral("10122")));
    encode(Value(QStringLiteral("7290000000017")));
}

QStringList selftest_failures(
    const std::vector<SelftestEntry>& entries, const std::function<void()>& barcodes)
{
    QStringList failures;
    for (const SelftestEntry& entry : entries) {
        try {
            entry.load();
        } catch (...) {
            failures << entry.name + QStringLiteral(": ") + error_text();
        }
    }
    try {
        barcodes();
    } catch (...) {
        failures << QStringLiteral("barcode: ") + error_text();
    }
    return failures;
}

void write_selftest_log(const QString& log_folder, const QStringList& failures)
{
    const QString path = QDir(log_folder).filePath(QStringLiteral("selftest.log"));
    const QByteArray content
        = failures.isEmpty() ? QByteArray("OK\n") : failures.join(QLatin1Char('\n')).toUtf8();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(
            "cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    if (file.write(content) != content.size() || !file.flush())
        throw std::runtime_error(
            "cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    file.close();
}

int run_selftest()
{
    const QStringList failures = selftest_failures(selftest_entries(), encode_test_barcodes);
    try {
        write_selftest_log(log_dir(), failures);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "selftest: %s\n", error.what());
        return 1;
    }
    return failures.isEmpty() ? 0 : 3;
}

} // namespace orvanta
