/*
 * Drives printing from print_labels down to the bytes or pages that would reach a printer. A batch
 * is checked for a printer and a row width, given a path, composed into rows, and sent as a raw
 * TSPL or ZPL job or drawn as driver pages; its labels are counted after a successful print. The
 * fixture swaps in a recording spooler and a fake driver printer, whose two logs the tests read
 * back. The logs last for a whole test, so a loop that inspects them per case clears them first.
 * The presence of the statistics file tells whether anything was counted.
 */
#include "core/printing/printing.h"

#include "core/printing/job_tspl.h"
#include "core/printing/job_zpl.h"
#include "core/printing/stats.h"
#include "platform/recording_spooler.h"
#include "tests/support/fake_driver_printer.h"
#include "tests/support/temp_environment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <vector>

using namespace orvanta;
using orvanta::testing::FakeDriverLog;
using orvanta::testing::FakeDriverPrinter;
using orvanta::testing::ScopedDriverPrinter;
using orvanta::testing::TempHome;

namespace {

QImage label(int grey = 0)
{
    QImage img(400, 240, QImage::Format_Grayscale8);
    img.fill(QColor(grey, grey, grey));
    return img;
}

// Turns the outcome of a print into text that a table can compare. Only PrintError is caught;
// another exception leaves the test and fails it. The fixed text for success keeps it apart from
// an error with an empty message.
QString message_of(const std::function<void()>& action)
{
    try {
        action();
    } catch (const PrintError& error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

// Every print in these tests goes to recording fakes, and the statistics to a temporary home.
class PrintingTest : public ::testing::Test {
protected:
    // The logs come first because the members below pass them to the factories while being
    // constructed. Sharing them lets a test read what was recorded even after the spooler or
    // printer of a print is gone.
    std::shared_ptr<RecordingSpooler::Log> spooled = std::make_shared<RecordingSpooler::Log>();
    std::shared_ptr<FakeDriverLog> driver = std::make_shared<FakeDriverLog>();
    TempHome home;
    ScopedRawSpooler raw_spooler { RecordingSpooler::factory(spooled) };
    ScopedDriverPrinter driver_printer { FakeDriverPrinter::factory(driver) };

    // Written when labels are counted, so the tests take its absence to mean that nothing was.
    QString stats_file() const { return QDir(home.file(".tarvel-mirelune")).filePath("stats.json"); }
    nlohmann::ordered_json counted() const { return stats::get(); }
};

} // namespace

TEST_F(PrintingTest, NoPrinterIsRefusedBeforeAnythingElse)
{
    Template t;
    t.width = 200; // far too wide as well: the printer is checked first
    EXPECT_EQ(message_of([&] {
        print_labels(t, { { label(), 1 } });
    }),
        QStringLiteral("לא נבחרה מדפסת לתבנית"));
    EXPECT_TRUE(spooled->steps.isEmpty());
    EXPECT_FALSE(QFile::exists(stats_file()));
}

TEST_F(PrintingTest, RowWidthLimitHasHalfAMillimetreTolerance)
{
    struct Case {
        int dpi;
        double width_mm;
        QString message; // empty: prints
    };
    const QString mm = QStringLiteral(" מ\"מ) גדול מרוחב ההדפסה המקסימלי (");
    // The tolerance is added to the limit and the end is included: at 300 dpi 105.6 + 0.5 = 106.1
    // prints and 106.2 does not. The message names the bare limit, without the tolerance, and
    // writes whole numbers without decimals, as 112 in case 6.
    const std::vector<Case> cases = {
        /*0*/ { 203, 108.5, {} },
        /*1*/ { 203, 108.6, QStringLiteral("רוחב השורה (108.6") + mm + QStringLiteral("108 מ\"מ)") },
        /*2*/ { 300, 106.1, {} },
        /*3*/ { 300, 106.2, QStringLiteral("רוחב השורה (106.2") + mm + QStringLiteral("105.6 מ\"מ)") },
        /*4*/ { 600, 108.5, {} },
        /*5*/ { 600, 108.6, QStringLiteral("רוחב השורה (108.6") + mm + QStringLiteral("108 מ\"מ)") },
        /*6*/ { 203, 112.0, QStringLiteral("רוחב השורה (112") + mm + QStringLiteral("108 מ\"מ)") },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Template t;
        t.dpi = cases[i].dpi;
        t.width = cases[i].width_mm;
        t.printer = QStringLiteral("TSC TE310");
        spooled->steps.clear();
        const QString message = message_of([&] { print_labels(t, { { label(), 1 } }); });
        if (cases[i].message.isEmpty()) {
            EXPECT_EQ(message, QStringLiteral("(no error)")) << "case " << i;
            EXPECT_FALSE(spooled->steps.isEmpty()) << "case " << i;
        } else {
            EXPECT_EQ(message, cases[i].message) << "case " << i;
            EXPECT_TRUE(spooled->steps.isEmpty()) << "case " << i;
        }
        EXPECT_EQ(row_too_wide(t), !cases[i].message.isEmpty()) << "case " << i;
    }
}

TEST_F(PrintingTest, MaxWidthByResolution)
{
    // 300 dpi has a smaller limit of its own; a resolution of 0 gets the same 108 mm as 203 and
    // 600.
    const std::vector<std::pair<int, double>> cases
        = { { 203, 108.0 }, { 300, 105.6 }, { 600, 108.0 }, { 0, 108.0 } };
    for (const auto& [dpi, width_mm] : cases) {
        Template t;
        t.dpi = dpi;
        EXPECT_EQ(max_width(t), width_mm) << dpi;
    }
}

TEST_F(PrintingTest, PathComesFromArgumentsThenTemplate)
{
    struct Case {
        QString template_printer;
        QString template_mode;
        QString printer;
        QString mode;
        QString used_mode;
        QString used_printer;
    };
    // A mode passed in wins over the template's. Otherwise "auto" is worked out from the
    // template's printer name, while a printer passed in changes just the destination: case 1 goes
    // to the driver although "TSC TE310" was passed, since the template names no printer.
    const std::vector<Case> cases = {
        /*0*/ { {}, QStringLiteral("auto"), QStringLiteral("Office Laser"), {}, QStringLiteral("driver"),
            QStringLiteral("Office Laser") },
        // the path follows the template's own printer, not the one passed in
        /*1*/
        { {}, QStringLiteral("auto"), QStringLiteral("TSC TE310"), {}, QStringLiteral("driver"),
            QStringLiteral("TSC TE310") },
        /*2*/
        { QStringLiteral("TSC TE310"), QStringLiteral("auto"), {}, {}, QStringLiteral("tspl"),
            QStringLiteral("TSC TE310") },
        /*3*/
        { QStringLiteral("Office Laser"), QStringLiteral("driver"), {}, QStringLiteral("tspl"),
            QStringLiteral("tspl"), QStringLiteral("Office Laser") },
        /*4*/
        { QStringLiteral("ZDesigner GK420"), QStringLiteral("auto"), {}, {}, QStringLiteral("zpl"),
            QStringLiteral("ZDesigner GK420") },
        /*5*/
        { QStringLiteral("TSC TE310"), QStringLiteral("zpl"), QStringLiteral("Shop Zebra"), {},
            QStringLiteral("zpl"), QStringLiteral("Shop Zebra") },
    };
    // Case 1 prints to this name through the driver, and a printer that is not installed is
    // refused with an error.
    driver->installed << QStringLiteral("TSC TE310");
    for (size_t i = 0; i < cases.size(); ++i) {
        Template t;
        t.printer = cases[i].template_printer;
        t.mode = cases[i].template_mode;
        spooled->steps.clear();
        driver->selected.clear();
        const PrintResult result = print_labels(t, { { label(), 2 } }, cases[i].printer, cases[i].mode);
        EXPECT_EQ(result.mode, cases[i].used_mode) << "case " << i;
        // Rows are counted with their copies: two labels in one column are one composed row with
        // copies 2, and the result is 2.
        EXPECT_EQ(result.rows, 2) << "case " << i;
        if (cases[i].used_mode == u"driver") {
            EXPECT_EQ(driver->selected, cases[i].used_printer) << "case " << i;
            EXPECT_TRUE(spooled->steps.isEmpty()) << "case " << i;
        } else {
            EXPECT_EQ(spooled->steps.value(0), QStringLiteral("open ") + cases[i].used_printer)
                << "case " << i;
        }
    }
}

TEST_F(PrintingTest, RawPathSendsTheBuiltJobAndCountsLabels)
{
    Template t;
    t.printer = QStringLiteral("Counter");
    t.columns = 3;
    t.width = 30; // 96 mm of liner
    t.offset_x = 1.0; // rows are prepared before they are built
    const LabelBatch batch = { { label(0), 7 } };
    const PrintResult result = print_labels(t, batch, {}, QStringLiteral("zpl"), QStringLiteral("phone"));
    EXPECT_EQ(result.mode, QStringLiteral("zpl"));
    EXPECT_EQ(result.rows, 3); // two full rows and one row with one label

    // Repeats the steps between batch and job. Without prepare the 1 mm offset, 8 dots, would be
    // absent and the bytes would differ.
    std::vector<PrintRow> rows = compose_rows(t, batch);
    for (PrintRow& row : rows)
        row.image = prepare(row.image, t);
    EXPECT_EQ(spooled->written, build_zpl(t, rows));
    EXPECT_EQ(spooled->steps,
        QStringList({ "open Counter", "start_document Orvanta", "start_page",
            "write " + QString::number(spooled->written.size()), "end_page", "end_document", "close" }));

    // Labels are counted and not rows: 7 here against 3 rows, under the source name passed in.
    EXPECT_EQ(counted()["total"], 7);
    EXPECT_EQ(counted()["by_source"]["phone"], 7);
}

TEST_F(PrintingTest, SendRowsLeavesTheCallersRowsAlone)
{
    Template t;
    // The half turn moves the corner dot to (399, 239), and 2 mm, 16 dots, then pushes it off the
    // bottom. The sent row has therefore lost the dot, while the caller's must still have it.
    t.rotate180 = true;
    t.offset_y = 2.0;
    QImage marked = label(255);
    marked.setPixelColor(0, 0, Qt::black);
    const std::vector<PrintRow> rows = compose_rows(t, { { marked, 1 } });
    const QImage before = rows[0].image.copy();
    send_rows(t, rows, QStringLiteral("Counter"), QStringLiteral("tspl"));
    EXPECT_EQ(rows[0].image, before);
    std::vector<PrintRow> expected = rows;
    expected[0].image = prepare(rows[0].image, t);
    EXPECT_EQ(spooled->written, build_tspl(t, expected));
}

TEST_F(PrintingTest, EmptyBatchStillCallsThePathButCountsNothing)
{
    Template t;
    t.printer = QStringLiteral("Counter");
    const PrintResult result = print_labels(t, {}, {}, QStringLiteral("tspl"));
    EXPECT_EQ(result.mode, QStringLiteral("tspl"));
    EXPECT_EQ(result.rows, 0);
    // An empty batch still sends whatever the builder makes of no rows; it is the counting that is
    // skipped, so no statistics file appears.
    EXPECT_EQ(spooled->written, build_tspl(t, {}));
    EXPECT_FALSE(QFile::exists(stats_file()));
}

TEST_F(PrintingTest, UnknownPathsAreRefusedWithoutSending)
{
    struct Case {
        QString template_mode;
        QString mode;
        QString path; // as the message shows it
    };
    // Just the template's own "auto" is resolved to a path. The same word passed as an argument is
    // taken as a path name and refused, although the template says "tspl".
    const std::vector<Case> cases = {
        /*0*/ { QStringLiteral("TSPL"), {}, QStringLiteral("TSPL") }, // compared exactly
        /*1*/ { QString(), {}, QString() }, // an empty template mode reaches send_rows as it is
        /*2*/ { QStringLiteral("tspl"), QStringLiteral("auto"), QStringLiteral("auto") }, // passed in: used
                                                                                          // unresolved
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Template t;
        t.printer = QStringLiteral("Counter");
        t.mode = cases[i].template_mode;
        EXPECT_EQ(message_of([&] {
            print_labels(t, { { label(), 1 } }, {}, cases[i].mode);
        }),
            QStringLiteral("מסלול לא מוכר: ") + cases[i].path)
            << "case " << i;
        // send_rows makes the check itself, even for an empty list of rows, so a direct caller
        // gets the same message.
        EXPECT_EQ(message_of([&] { send_rows(t, {}, QStringLiteral("Counter"), cases[i].path); }),
            QStringLiteral("מסלול לא מוכר: ") + cases[i].path)
            << "case " << i;
    }
    // These two checks cover both calls of every case, since the log is not cleared in the loop.
    EXPECT_TRUE(spooled->steps.isEmpty());
    EXPECT_FALSE(QFile::exists(stats_file()));
}

TEST_F(PrintingTest, FailedPrintsAreNotCountedAndFailedCountsDoNotFailPrints)
{
    Template t;
    t.printer = QStringLiteral("Counter");
    spooled->failing_steps << QStringLiteral("write");
    EXPECT_EQ(message_of([&] {
        print_labels(t, { { label(), 2 } }, {}, QStringLiteral("tspl"));
    }),
        QStringLiteral("write failed"));
    EXPECT_FALSE(QFile::exists(stats_file()));

    spooled->failing_steps.clear();
    // A directory now holds the file's name, so opening it for writing fails. It is made after the
    // check above, which would otherwise find the path existing.
    QDir().mkpath(stats_file()); // the statistics cannot be written
    const PrintResult result = print_labels(t, { { label(), 2 } }, {}, QStringLiteral("tspl"));
    EXPECT_EQ(result.rows, 2);
}

TEST_F(PrintingTest, SuggestModeFromPrinterName)
{
    struct Case {
        QString name;
        QString mode;
    };
    // Letter case is ignored, as "ttp-244" and "da310" show. "TSC" counts anywhere in the name,
    // but a model prefix such as TE counts only at the start, so "Back TE200" goes to the driver.
    const std::vector<Case> cases = {
        /*0*/ { QStringLiteral("Shop TSC 2"), QStringLiteral("tspl") },
        /*1*/ { QStringLiteral("TE310 Counter"), QStringLiteral("tspl") },
        /*2*/ { QStringLiteral("DA220"), QStringLiteral("tspl") },
        /*3*/ { QStringLiteral("ttp-244"), QStringLiteral("tspl") },
        /*4*/ { QStringLiteral("TDP-247"), QStringLiteral("tspl") },
        /*5*/ { QStringLiteral("da310"), QStringLiteral("tspl") },
        /*6*/ { QStringLiteral("Office Zebra"), QStringLiteral("zpl") },
        /*7*/ { QStringLiteral("ZDesigner 4x6"), QStringLiteral("zpl") },
        /*8*/ { QStringLiteral("Zebra via TSC"), QStringLiteral("tspl") }, // the TSPL test comes first
        /*9*/ { QStringLiteral("Back TE200"), QStringLiteral("driver") }, // prefixes only at the start
        /*10*/ { QStringLiteral("Office Laser"), QStringLiteral("driver") },
        /*11*/ { QString(), QStringLiteral("driver") },
        /*12*/ { QStringLiteral("ТSC"), QStringLiteral("driver") }, // Cyrillic Т is not a t
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(suggest_mode(cases[i].name), cases[i].mode) << "case " << i;
}

TEST_F(PrintingTest, EffectiveModeResolvesOnlyAuto)
{
    struct Case {
        QString mode;
        QString printer;
        QString effective;
    };
    // The mode comes back unchanged unless it is exactly "auto": a different capital or an empty
    // mode is passed on as it is. With "auto" and no printer name the answer is the driver.
    const std::vector<Case> cases = {
        /*0*/ { QStringLiteral("zpl"), QStringLiteral("TSC TE310"), QStringLiteral("zpl") },
        /*1*/ { QStringLiteral("auto"), QStringLiteral("TSC TE310"), QStringLiteral("tspl") },
        /*2*/ { QStringLiteral("auto"), QString(), QStringLiteral("driver") },
        /*3*/ { QString(), QStringLiteral("TSC TE310"), QString() },
        /*4*/ { QStringLiteral("Auto"), QStringLiteral("TSC TE310"), QStringLiteral("Auto") },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Template t;
        t.mode = cases[i].mode;
        t.printer = cases[i].printer;
        EXPECT_EQ(effective_mode(t), cases[i].effective) << "case " << i;
    }
}

TEST_F(PrintingTest, SensorCalibrationPayloads)
{
    EXPECT_EQ(sensor_calibration_payload(QStringLiteral("tspl")), QByteArray("GAPDETECT\r\n"));
    // Nine letters plus a real carriage return and line feed; the count would differ if the
    // escapes were sent as text.
    EXPECT_EQ(sensor_calibration_payload(QStringLiteral("tspl"))->size(), 11);
    EXPECT_EQ(sensor_calibration_payload(QStringLiteral("zpl")), QByteArray("~JC"));
    // Paths without a raw language have no payload, and the names are matched exactly, so "TSPL"
    // gets none either.
    for (const char* mode : { "driver", "auto", "TSPL", "" })
        EXPECT_EQ(sensor_calibration_payload(QString::fromLatin1(mode)), std::nullopt) << mode;
}

TEST_F(PrintingTest, RawJobStepsAndCleanUp)
{
    struct Case {
        QStringList failing;
        QStringList steps; // after "open P"
        QString error;
    };
    const QStringList whole
        = { "start_document Orvanta", "start_page", "write 3", "end_page", "end_document", "close" };
    // A step is logged even when it fails, so it still appears in the list. How far the job got
    // decides the clean-up: a failed open leaves nothing to close, a failed start_document is
    // closed without a cancel, and a later failure up to end_document is cancelled and then
    // closed. In case 4 the cancel and the close fail too, yet "write failed" is what the caller
    // sees.
    const std::vector<Case> cases = {
        /*0*/ { {}, whole, {} },
        /*1*/ { { "open" }, {}, "open failed" },
        /*2*/ { { "start_document" }, { "start_document Orvanta", "close" }, "start_document failed" },
        // a job that started and failed is cancelled, never ended, and the first error is reported
        /*3*/
        { { "start_page" }, { "start_document Orvanta", "start_page", "cancel_document", "close" },
            "start_page failed" },
        /*4*/
        { { "write", "cancel_document", "close" },
            { "start_document Orvanta", "start_page", "write 3", "cancel_document", "close" },
            "write failed" },
        /*5*/
        { { "end_page" },
            { "start_document Orvanta", "start_page", "write 3", "end_page", "cancel_document", "close" },
            "end_page failed" },
        /*6*/
        { { "end_document" },
            { "start_document Orvanta", "start_page", "write 3", "end_page", "end_document",
                "cancel_document", "close" },
            "end_document failed" },
        /*7*/ { { "close" }, whole, "close failed" },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        spooled->steps.clear();
        spooled->failing_steps = cases[i].failing;
        const QString error = message_of([] { send_raw(QStringLiteral("P"), "abc"); });
        EXPECT_EQ(error, cases[i].error.isEmpty() ? QStringLiteral("(no error)") : cases[i].error)
            << "case " << i;
        EXPECT_EQ(spooled->steps, QStringList("open P") + cases[i].steps) << "case " << i;
    }
}

TEST_F(PrintingTest, RawJobNameAndEmptyPayload)
{
    // An empty payload is not skipped: the job opens, writes 0 bytes and ends like any other. The
    // third argument replaces the default document name "Orvanta".
    send_raw(QStringLiteral("P"), QByteArray(), QStringLiteral("Orvanta - sensor calibration"));
    EXPECT_EQ(spooled->steps,
        QStringList({ "open P", "start_document Orvanta - sensor calibration", "start_page", "write 0",
            "end_page", "end_document", "close" }));
}

TEST_F(PrintingTest, DriverFailuresAreErrorsAndNotCounted)
{
    struct Case {
        QString printer;
        bool refuse_layout;
        bool refuse_begin;
        int fail_new_page_at;
        QString error;
        bool aborted;
    };
    // The document is aborted just where it had begun, in case 3; the other failures come before
    // one is open. Printing three copies makes that case reach a new page.
    const std::vector<Case> cases = {
        /*0*/ { QStringLiteral("Gone"), false, false, -1, QStringLiteral("המדפסת 'Gone' לא נמצאה"), false },
        /*1*/
        { QStringLiteral("Office Laser"), true, false, -1,
            QStringLiteral("המדפסת 'Office Laser' לא קיבלה את גודל הדף 50×30 מ\"מ"), false },
        /*2*/
        { QStringLiteral("Office Laser"), false, true, -1,
            QStringLiteral("לא ניתן להתחיל הדפסה במדפסת 'Office Laser'"), false },
        /*3*/
        { QStringLiteral("Office Laser"), false, false, 1,
            QStringLiteral("המדפסת 'Office Laser' לא פתחה עמוד חדש; ההדפסה בוטלה"), true },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        *driver = FakeDriverLog();
        // The flags are set after the log was reset, which would otherwise wipe them. Resetting
        // the object and not the pointer keeps the factory writing to the log this test reads.
        driver->refuse_layout = cases[i].refuse_layout;
        driver->refuse_begin = cases[i].refuse_begin;
        driver->fail_new_page_at = cases[i].fail_new_page_at;
        Template t;
        t.printer = cases[i].printer;
        t.mode = QStringLiteral("driver");
        EXPECT_EQ(message_of([&] { print_labels(t, { { label(), 3 } }); }), cases[i].error) << "case " << i;
        EXPECT_EQ(driver->aborted, cases[i].aborted) << "case " << i;
        EXPECT_FALSE(QFile::exists(stats_file())) << "case " << i;
    }
}

TEST_F(PrintingTest, DriverPagesOnePerCopyStretchedToTheLabel)
{
    Template t; // 50 × 30 mm at 203 dpi; the fake printer has 300 dpi
    QImage left_half = label(255);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 200; ++x)
            left_half.scanLine(y)[x] = 0;
    print_driver(
        QStringLiteral("Office Laser"), t, { { left_half, 1 }, { label(255), 2 }, { label(0), -1 } });

    EXPECT_EQ(driver->selected, QStringLiteral("Office Laser"));
    EXPECT_EQ(driver->document_name, QStringLiteral("Orvanta"));
    ASSERT_TRUE(driver->layout.has_value());
    EXPECT_EQ(driver->layout->pageSize().size(QPageSize::Millimeter), QSizeF(50, 30));
    EXPECT_EQ(driver->layout->pageSize().name(), QStringLiteral("Tarvel Label"));
    // The orientation stays portrait although the label is wider than tall: landscape would swap
    // the two sides of the page size.
    EXPECT_EQ(driver->layout->orientation(), QPageLayout::Portrait);
    EXPECT_EQ(driver->layout->margins(), QMarginsF(0, 0, 0, 0));
    EXPECT_EQ(driver->new_page_calls, 3); // four pages, a new one before all but the first
    // A page is listed here once the next has started, so the fourth is still in current_page. The
    // copies add up as 1 + 2 + 1, with -1 counted as 1.
    ASSERT_EQ(driver->finished_pages.size(), 3u);

    // 50 mm at 300 dpi is 590.55 dots: the black half of the row ends near dot 295.
    const QImage& first = driver->finished_pages[0];
    EXPECT_EQ(first.pixelColor(290, 177).red(), 0);
    EXPECT_EQ(first.pixelColor(300, 177).red(), 255);
    // 30 mm at 300 dpi is 354.33 dots, so row 352 lies at the bottom and shows that the image was
    // stretched to the full height. Unstretched, its 240 dot rows would have ended far above.
    EXPECT_EQ(first.pixelColor(2, 352).red(), 0);
    EXPECT_EQ(driver->finished_pages[1].pixelColor(100, 100).red(), 255);
    EXPECT_EQ(driver->current_page.pixelColor(589, 353).red(), 0); // the last page, copies -1 printed once
}

// The printer is looked up and given its page as for any batch, but no document is opened: an
// empty one reaches a label printer as one blank label.
TEST_F(PrintingTest, DriverWithNoRowsMakesNoJob)
{
    print_driver(QStringLiteral("Office Laser"), Template(), {});
    EXPECT_TRUE(driver->layout.has_value());
    EXPECT_EQ(driver->new_page_calls, 0);
    EXPECT_TRUE(driver->current_page.isNull());
    EXPECT_TRUE(driver->finished_pages.empty());
}

TEST_F(PrintingTest, VocabularyTables)
{
    EXPECT_EQ(MODES[0], std::make_pair(QStringLiteral("driver"), QStringLiteral("Driver (CUPS)")));
    EXPECT_EQ(MODES[1], std::make_pair(QStringLiteral("tspl"), QStringLiteral("RAW \u00B7 TSPL")));
    EXPECT_EQ(MODES[2], std::make_pair(QStringLiteral("zpl"), QStringLiteral("RAW \u00B7 ZPL")));
    const QStringList media_keys = { "gap", "mark", "continuous", "printer" };
    // The loop runs over MEDIA and indexes media_keys, so a new entry needs its key added to the
    // list above in the same place.
    for (size_t i = 0; i < MEDIA.size(); ++i)
        EXPECT_EQ(MEDIA[i].first, media_keys[qsizetype(i)]);
    // The text says that nothing is sent, which fits the ZPL jobs for "printer": they carry no ^MN
    // command.
    EXPECT_EQ(MEDIA[3].second, QStringLiteral("לפי הגדרת המדפסת (לא נשלח)"));
}
