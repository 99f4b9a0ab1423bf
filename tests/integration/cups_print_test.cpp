// Prints through a real CUPS scheduler: a private cupsd listening on a Unix socket in a temporary
// folder, a raw queue whose device is a loopback listener of this test, and the bytes that reach
// the listener compared with the job the builders make of the same rows.
#include "core/datasource/datasource.h"
#include "core/printing/calibration.h"
#include "core/printing/job_tspl.h"
#include "core/printing/job_zpl.h"
#include "core/printing/printing.h"
#include "core/printing/stats.h"
#include "core/printjob/batch.h"
#include "core/render/render.h"
#include "core/tokens/tokens.h"
#include "tests/support/cups_scheduler.h"
#include "tests/support/temp_environment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

#ifdef ORVANTA_WITH_UI
#include "ui/printing/driver_printer.h"

#include <QPrinterInfo>
#include <QRegularExpression>
#include <thread>
#endif

using namespace orvanta;

namespace {

const QString QUEUE = QStringLiteral("TSC_TEST");

class CupsPrint : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!orvanta::testing::CupsScheduler::installed()) return;
        scheduler_ = new orvanta::testing::CupsScheduler();
        if (!scheduler_->start() || !scheduler_->add_raw_queue(QUEUE, true))
            setup_error_ = scheduler_->error();
    }

    static void TearDownTestSuite()
    {
        delete scheduler_; // stops cupsd by its own process id
        scheduler_ = nullptr;
    }

    void SetUp() override
    {
        if (!orvanta::testing::CupsScheduler::installed())
            GTEST_SKIP() << "cupsd is not installed (scripts/setup-deps installs cups)";
        ASSERT_TRUE(setup_error_.isEmpty()) << setup_error_.toStdString();
    }

    // The bytes of the next job that reached the queue's printer.
    static QByteArray next_job() { return scheduler_->next_job(QUEUE).value_or("(no job)"); }

    static Template two_column_stock(const QString& mode)
    {
        Template t;
        t.printer = QUEUE;
        t.mode = mode;
        t.columns = 2;
        t.rotate180 = true; // rows are turned before they are built, as on the way to a printer
        return t;
    }

    // Three numbered labels, the first twice: rows 1 1 and 2 3.
    static LabelBatch batch_for(const Template& t)
    {
        return { { calibration_label(t, 1), 2 }, { calibration_label(t, 2), 1 },
            { calibration_label(t, 3), 1 } };
    }

    static std::vector<PrintRow> prepared_rows(const Template& t, const LabelBatch& batch)
    {
        std::vector<PrintRow> rows = compose_rows(t, batch);
        for (PrintRow& row : rows)
            row.image = prepare(row.image, t);
        return rows;
    }

    static inline orvanta::testing::CupsScheduler* scheduler_ = nullptr;
    static inline QString setup_error_;
    orvanta::testing::TempHome home_;
};

} // namespace

TEST_F(CupsPrint, ListsTheQueueAsTheDefaultPrinter)
{
    const PrinterList printers = list_printers();
    EXPECT_TRUE(printers.names.contains(QUEUE)) << printers.names.join(u',').toStdString();
    EXPECT_EQ(printers.default_name, QUEUE);
}

TEST_F(CupsPrint, TsplJobArrivesByteForByte)
{
    const Template t = two_column_stock(QStringLiteral("auto")); // "TSC_TEST" suggests TSPL
    const LabelBatch batch = batch_for(t);
    const PrintResult result = print_labels(t, batch);
    EXPECT_EQ(result.mode, QStringLiteral("tspl"));
    EXPECT_EQ(result.rows, 2);
    const QByteArray expected = build_tspl(t, prepared_rows(t, batch));
    const QByteArray received = next_job();
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    EXPECT_EQ(stats::get()["total"], 4);
}

TEST_F(CupsPrint, ZplJobArrivesByteForByte)
{
    const Template t = two_column_stock(QStringLiteral("zpl"));
    const LabelBatch batch = batch_for(t);
    const PrintResult result = print_labels(t, batch, {}, {}, QStringLiteral("phone"));
    EXPECT_EQ(result.mode, QStringLiteral("zpl"));
    const QByteArray expected = build_zpl(t, prepared_rows(t, batch));
    const QByteArray received = next_job();
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    EXPECT_EQ(stats::get()["by_source"]["phone"], 4);
}

TEST_F(CupsPrint, SensorCalibrationGoesOutAsItsOwnJob)
{
    send_raw(QUEUE, *sensor_calibration_payload(QStringLiteral("tspl")),
        QStringLiteral("Orvanta - sensor calibration"));
    EXPECT_EQ(next_job(), QByteArray("GAPDETECT\r\n"));
}

TEST_F(CupsPrint, UnknownQueueIsNamedInTheError)
{
    Template t = two_column_stock(QStringLiteral("tspl"));
    t.printer = QStringLiteral("NO_SUCH_QUEUE");
    QString message;
    try {
        print_labels(t, batch_for(t));
    } catch (const PrintError& error) {
        message = error.message();
    }
    EXPECT_EQ(message, QStringLiteral("המדפסת 'NO_SUCH_QUEUE' לא נמצאה"));
    EXPECT_FALSE(QFile::exists(QDir(home_.file(".tarvel-mirelune")).filePath("stats.json")));
}

// An empty batch returns with 0 rows on both raw paths and counts nothing. The TSPL job is never
// empty (its header sets the stock) and goes out as it is; an empty ZPL document makes no job at
// all, since the scheduler refuses a document without data: the next job to arrive is the one
// sent after it.
TEST_F(CupsPrint, EmptyBatchOnBothRawPathsReturnsNoRows)
{
    for (const QString& mode : { QStringLiteral("tspl"), QStringLiteral("zpl") }) {
        SCOPED_TRACE(mode.toStdString());
        const PrintResult result = print_labels(two_column_stock(mode), {});
        EXPECT_EQ(result.mode, mode);
        EXPECT_EQ(result.rows, 0);
    }
    EXPECT_EQ(next_job(), build_tspl(two_column_stock(QStringLiteral("tspl")), {}));
    const QByteArray calibration = *sensor_calibration_payload(QStringLiteral("zpl"));
    send_raw(QUEUE, calibration, QStringLiteral("Orvanta - sensor calibration"));
    EXPECT_EQ(next_job(), calibration);
    EXPECT_FALSE(QFile::exists(QDir(home_.file(".tarvel-mirelune")).filePath("stats.json")));
}

TEST_F(CupsPrint, PrintJobOfThreeTickedRowsArrivesAsOneJob)
{
    // Rows ticked with 2, 1 and 5 copies on two-column stock: one label per row with its own
    // counter, copies as counts, composed across the rows into one job.
    Template t = two_column_stock(QStringLiteral("tspl"));
    t.rotate180 = false;
    auto name = std::make_shared<Element>();
    name->type = QStringLiteral("text");
    name->source = QStringLiteral("mixed");
    name->text = QStringLiteral("{{שם}} {{counter}}");
    name->w = 40;
    name->h = 10;
    t.elements.push_back(name);
    std::vector<BatchRow> ticked;
    const std::pair<const char*, int> rows[] = { { "חלב", 2 }, { "גבינה", 1 }, { "לחם", 5 } };
    for (int i = 0; i < 3; ++i) {
        Record record;
        record.set(QStringLiteral("שם"), QString::fromUtf8(rows[i].first));
        record.set(ROW_KEY, i + 2);
        ticked.push_back({ record, rows[i].second });
    }
    const PrintResult result = print_labels(
        t, render_batch(t, nullptr, ticked, QDateTime::currentDateTime()), QUEUE, QStringLiteral("tspl"));
    EXPECT_EQ(result.mode, QStringLiteral("tspl"));

    LabelBatch expected_labels;
    for (int i = 0; i < 3; ++i) {
        Context ctx(ticked[size_t(i)].record, 1 + i);
        expected_labels.push_back({ render_template(t, nullptr, ctx, true), ticked[size_t(i)].copies });
    }
    const QByteArray expected = build_tspl(t, prepared_rows(t, expected_labels));
    const QByteArray received = next_job();
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    // 8 labels in rows of two: (1 1), (2 3), then (3 3) twice.
    EXPECT_EQ(received.count("PRINT 1,1\r\n"), 2);
    EXPECT_EQ(received.count("PRINT 1,2\r\n"), 1);
    EXPECT_EQ(stats::get()["total"], 8);
}

#ifdef ORVANTA_WITH_UI
TEST_F(CupsPrint, PrinterListMatchesQtPrintSupport)
{
    const PrinterList printers = list_printers();
    EXPECT_EQ(printers.names, QPrinterInfo::availablePrinterNames());
    EXPECT_EQ(printers.default_name, QPrinterInfo::defaultPrinterName());
}

// The Qt driver printer, keeping a copy of the finished document it hands over.
class KeepingDocument final : public DriverPrinter {
public:
    explicit KeepingDocument(std::shared_ptr<QByteArray> kept)
        : kept_(std::move(kept))
    {
    }
    bool select(const QString& printer_name) override { return inner_->select(printer_name); }
    bool set_page_layout(const QPageLayout& layout) override { return inner_->set_page_layout(layout); }
    void set_document_name(const QString& name) override { inner_->set_document_name(name); }
    int resolution() const override { return inner_->resolution(); }
    QPaintDevice* paint_device() override { return inner_->paint_device(); }
    bool new_page() override { return inner_->new_page(); }
    void abort() override { inner_->abort(); }
    std::optional<DriverDocument> document() override
    {
        std::optional<DriverDocument> document = inner_->document();
        QFile file(document ? document->path : QString());
        if (file.open(QIODevice::ReadOnly)) *kept_ = file.readAll();
        return document;
    }

private:
    std::unique_ptr<DriverPrinter> inner_ = make_qt_driver_printer();
    std::shared_ptr<QByteArray> kept_;
};

// Printed from a thread other than the interface's, as the print job's worker does: the driver's
// document reaches the printer byte for byte, one page a copy at the label size.
TEST_F(CupsPrint, DriverPathPrintsOnePagePerCopyAtTheLabelSize)
{
    auto kept = std::make_shared<QByteArray>();
    const DriverPrinterFactory previous
        = replace_driver_printer_factory([kept] { return std::make_unique<KeepingDocument>(kept); });
    Template t = two_column_stock(QStringLiteral("driver"));
    PrintResult result;
    std::thread worker([&] { result = print_labels(t, batch_for(t)); });
    worker.join();
    replace_driver_printer_factory(previous);
    EXPECT_EQ(result.rows, 2);

    // The driver makes a PDF of the pages; a raw queue hands it to the printer unchanged.
    const QByteArray received = next_job();
    ASSERT_TRUE(received.startsWith("%PDF")) << received.left(40).toStdString();
    EXPECT_EQ(received.size(), kept->size());
    EXPECT_TRUE(received == *kept);
    // Two row prints of 103 × 30 mm: 291.97 × 85.04 points.
    static const QRegularExpression media_box(
        QStringLiteral("/MediaBox \\[0 0 (\\d+)[.\\d]* (\\d+)[.\\d]*\\]"));
    QStringList boxes;
    for (auto it = media_box.globalMatch(QString::fromLatin1(received)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        boxes << match.captured(1) + u'x' + match.captured(2);
    }
    EXPECT_EQ(boxes, QStringList({ "292x85", "292x85" }));
}

// An empty batch on the driver path returns with 0 rows, counting nothing, and makes no job: the
// printer is still looked up and given its page, but no document is opened, since an empty one
// would feed a blank label. The next job to arrive is the one sent after it.
TEST_F(CupsPrint, EmptyBatchOnTheDriverPathReturnsNoRows)
{
    const DriverPrinterFactory previous = replace_driver_printer_factory(&make_qt_driver_printer);
    const PrintResult result = print_labels(two_column_stock(QStringLiteral("driver")), {});
    QString missing;
    try {
        print_labels(two_column_stock(QStringLiteral("driver")), {}, QStringLiteral("NO_SUCH_QUEUE"));
    } catch (const PrintError& error) {
        missing = error.message();
    }
    replace_driver_printer_factory(previous);
    EXPECT_EQ(result.mode, QStringLiteral("driver"));
    EXPECT_EQ(result.rows, 0);
    EXPECT_EQ(missing, QStringLiteral("המדפסת 'NO_SUCH_QUEUE' לא נמצאה"));
    const QByteArray calibration = *sensor_calibration_payload(QStringLiteral("tspl"));
    send_raw(QUEUE, calibration, QStringLiteral("Orvanta - sensor calibration"));
    EXPECT_EQ(next_job(), calibration);
    EXPECT_FALSE(QFile::exists(QDir(home_.file(".tarvel-mirelune")).filePath("stats.json")));
}
#endif
