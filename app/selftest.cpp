#include "app/selftest.h"

#include "core/barcode/barcode.h"
#include "core/canvas/canvas_geometry.h"
#include "core/datasource/datasource.h"
#include "core/datasource/reader_xls.h"
#include "core/datasource/reader_xlsx.h"
#include "core/designer/records.h"
#include "core/designer/window_text.h"
#include "core/dialogs/label_setup.h"
#include "core/model/library.h"
#include "core/panels/template_rows.h"
#include "core/printing/job_tspl.h"
#include "core/printing/job_zpl.h"
#include "core/printing/mono.h"
#include "core/printing/stats.h"
#include "core/printjob/print_choices.h"
#include "core/remote/phone_job.h"
#include "core/remote/station_config.h"
#include "core/render/render.h"
#include "platform/data_folders.h"
#include "platform/fonts.h"
#include "platform/https_support.h"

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

// A built-in format drawn without its texts: text needs the application's font database, which
// the self-test must not create (the fonts have their own entry). Shapes, barcodes and the raster
// still go the whole way through the renderer.
void render_builtin_format()
{
    const TemplatePtr format = build(FORMATS.front().key).first;
    std::erase_if(format->elements, [](const ElementPtr& element) { return element->type == u"text"; });
    for (const ElementPtr& element : format->elements) element->show_digits = false;
    Context sample(Record(), 1, std::nullopt, true);
    if (render_template(*format, nullptr, sample).isNull()) throw std::runtime_error("the label raster is empty");
}

} // namespace

const std::vector<SelftestEntry>& selftest_entries()
{
    // One line a part or library, in the order they are tried; a part joins once it exists. A
    // screen cannot be built without the application object, which the self-test must not
    // create, so each screen module is tried through the rules its screens rest on. Printing
    // packs one-bit rows without a numeric array library, so there is no entry for one.
    static const std::vector<SelftestEntry> entries = {
        { QStringLiteral("core/model"),
            [] {
                for (const FormatRow& format : FORMATS)
                    build(format.key);
            } },
        { QStringLiteral("core/render"), render_builtin_format },
        { QStringLiteral("core/printing"),
            [] {
                QImage blank(16, 8, QImage::Format_Grayscale8);
                blank.fill(255);
                to_mono_rows(blank);
                const Template t;
                build_tspl(t, {});
                build_zpl(t, {});
            } },
        { QStringLiteral("core/barcode"),
            [] {
                encode(Value(QStringLiteral("96385074"))); // EAN-8
                encode(Value(QStringLiteral("ORVANTA-1"))); // Code 128
            } },
        { QStringLiteral("core/remote"),
            [] {
                project_id(QStringLiteral("/shop/מעדנייה.tvlx"));
                job_qty(Json { { "qty", 2 } });
            } },
        { QStringLiteral("core/printing/stats"), [] { stats::get(); } },
        { QStringLiteral("core/datasource"),
            [] {
                table_kind(QStringLiteral("x.xlsx"));
                display(Value(1.5));
            } },
        { QStringLiteral("ui/mainwindow"),
            [] {
                guess_name_column({ QStringLiteral("שם מוצר") }, {});
                load_note(std::nullopt, 1234);
            } },
        { QStringLiteral("ui/station"), [] { truthy(Json(true)); } },
        { QStringLiteral("ui/printjob"), [] { printer_choices(PrinterList(), QString()); } },
        { QStringLiteral("ui/dialogs"), [] { default_template_name(50, 30); } },
        { QStringLiteral("ui/panels"), [] { template_row_text(Template()); } },
        { QStringLiteral("ui/canvas"), [] { ruler_steps(canvas_dots_per_mm(203)); } },
        { QStringLiteral("xlsx reader (libzip, expat)"), check_xlsx_reader },
        { QStringLiteral("xls reader (libgsf)"), check_xls_reader },
        { QStringLiteral("TLS (libcurl)"), check_tls_support },
        { QStringLiteral("HTTPS client (libcurl)"), check_https_client },
        { QStringLiteral("platform/fonts"), check_font_stand_ins },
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
