// Prints through a real CUPS scheduler: a private cupsd listening on a Unix socket in a temporary
// folder, a raw queue whose device is a loopback listener of this test, and the bytes that reach
// the listener compared with the job the builders make of the same rows.
#include "core/printing/calibration.h"
#include "core/printing/job_tspl.h"
#include "core/printing/job_zpl.h"
#include "core/printing/printing.h"
#include "core/printing/stats.h"
#include "core/printjob/batch.h"
#include "core/datasource/datasource.h"
#include "core/render/render.h"
#include "core/tokens/tokens.h"
#include "tests/support/temp_environment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

#ifdef ORVANTA_WITH_UI
#include "ui/printing/driver_printer.h"

#include <QPrinterInfo>
#include <QRegularExpression>
#endif

using namespace orvanta;

namespace {

const QString QUEUE = QStringLiteral("TSC_TEST");
constexpr int WAIT_MS = 10000;

QString find_program(const QString& name)
{
    return QStandardPaths::findExecutable(name,
        { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
            QStringLiteral("/bin") });
}

bool write_text(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// Runs a CUPS client program against the private scheduler; returns its exit code and output.
std::pair<int, QString> run_client(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(find_program(program), arguments);
    if (!process.waitForFinished(WAIT_MS)) {
        process.kill();
        process.waitForFinished();
        return { -1, QStringLiteral("timed out") };
    }
    return { process.exitCode(), QString::fromLocal8Bit(process.readAll()) };
}

// The printer's end of the queue: takes one connection at a time and keeps what it receives.
class Listener {
public:
    Listener() { server_.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return server_.serverPort(); }

    // The bytes of the next job, once the scheduler's backend has closed its connection.
    QByteArray next_job()
    {
        QDeadlineTimer deadline(WAIT_MS);
        while (!server_.hasPendingConnections() && !deadline.hasExpired())
            server_.waitForNewConnection(50);
        std::unique_ptr<QTcpSocket> socket(server_.nextPendingConnection());
        if (!socket) return "(no connection)";
        QByteArray received;
        while (!deadline.hasExpired()) {
            socket->waitForReadyRead(50);
            received += socket->readAll();
            if (socket->state() != QAbstractSocket::ConnectedState) break;
        }
        received += socket->readAll();
        return received;
    }

private:
    QTcpServer server_;
};

class CupsPrint : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (find_program(QStringLiteral("cupsd")).isEmpty()) return;
        folder_ = new QTemporaryDir();
        listener_ = new Listener();
        start_scheduler();
    }

    static void TearDownTestSuite()
    {
        if (scheduler_) {
            scheduler_->terminate(); // by its own process id
            if (!scheduler_->waitForFinished(3000)) scheduler_->kill();
            scheduler_->waitForFinished(1000);
        }
        delete scheduler_;
        delete listener_;
        delete folder_;
        scheduler_ = nullptr;
        listener_ = nullptr;
        folder_ = nullptr;
    }

    void SetUp() override
    {
        if (find_program(QStringLiteral("cupsd")).isEmpty())
            GTEST_SKIP() << "cupsd is not installed (scripts/setup-deps installs cups)";
        ASSERT_TRUE(setup_error_.isEmpty()) << setup_error_.toStdString();
    }

    static QString path(const QString& name) { return QDir(folder_->path()).filePath(name); }

    static void start_scheduler()
    {
        // The scheduler hands jobs to its backends as the user lp, who must reach the spool folder.
        QFile::setPermissions(folder_->path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::ExeOther);
        for (const char* sub : { "root", "spool", "tmp", "cache", "state", "log" })
            QDir(folder_->path()).mkdir(sub);
        const QString socket = path(QStringLiteral("cups.sock"));
        write_text(path("root/cupsd.conf"),
            QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                .arg(socket));
        write_text(path("root/cups-files.conf"),
            QStringLiteral(
                "ServerRoot %1\nRequestRoot %2\nTempDir %3\nCacheDir %4\nStateDir %5\nErrorLog %6\n"
                "AccessLog %7\nPageLog %8\nPrintcap %9\nSandboxing relaxed\n")
                .arg(path("root"), path("spool"), path("tmp"), path("cache"), path("state"),
                    path("log/error_log"), path("log/access_log"), path("log/page_log"), path("printcap")));
        // libcups in this process and the client programs find the scheduler through this.
        qputenv("CUPS_SERVER", QFile::encodeName(socket));

        scheduler_ = new QProcess();
        scheduler_->setProcessChannelMode(QProcess::MergedChannels);
        scheduler_->start(find_program(QStringLiteral("cupsd")),
            { QStringLiteral("-f"), QStringLiteral("-c"), path("root/cupsd.conf"), QStringLiteral("-s"),
                path("root/cups-files.conf") });
        if (!scheduler_->waitForStarted(WAIT_MS)) {
            setup_error_ = QStringLiteral("cupsd did not start: ") + scheduler_->errorString();
            return;
        }
        QDeadlineTimer deadline(WAIT_MS);
        while (run_client(QStringLiteral("lpstat"), { QStringLiteral("-r") }).second.contains(u"not running")
            && !deadline.hasExpired())
            QThread::msleep(50);
        const auto [code, output] = run_client(QStringLiteral("lpadmin"),
            { QStringLiteral("-p"), QUEUE, QStringLiteral("-E"), QStringLiteral("-v"),
                QStringLiteral("socket://127.0.0.1:%1").arg(listener_->port()), QStringLiteral("-m"),
                QStringLiteral("raw") });
        if (code != 0) {
            setup_error_
                = QStringLiteral("lpadmin failed: ") + output + QString::fromLocal8Bit(scheduler_->readAll());
            return;
        }
        run_client(QStringLiteral("lpadmin"), { QStringLiteral("-d"), QUEUE });
    }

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

    static inline QTemporaryDir* folder_ = nullptr;
    static inline Listener* listener_ = nullptr;
    static inline QProcess* scheduler_ = nullptr;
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
    const QByteArray received = listener_->next_job();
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
    const QByteArray received = listener_->next_job();
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    EXPECT_EQ(stats::get()["by_source"]["phone"], 4);
}

TEST_F(CupsPrint, SensorCalibrationGoesOutAsItsOwnJob)
{
    send_raw(QUEUE, *sensor_calibration_payload(QStringLiteral("tspl")),
        QStringLiteral("Orvanta - sensor calibration"));
    EXPECT_EQ(listener_->next_job(), QByteArray("GAPDETECT\r\n"));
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
    const PrintResult result = print_labels(t, render_batch(t, nullptr, ticked), QUEUE, QStringLiteral("tspl"));
    EXPECT_EQ(result.mode, QStringLiteral("tspl"));

    LabelBatch expected_labels;
    for (int i = 0; i < 3; ++i) {
        Context ctx(ticked[size_t(i)].record, 1 + i);
        expected_labels.push_back({ render_template(t, nullptr, ctx, true), ticked[size_t(i)].copies });
    }
    const QByteArray expected = build_tspl(t, prepared_rows(t, expected_labels));
    const QByteArray received = listener_->next_job();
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

TEST_F(CupsPrint, DriverPathPrintsOnePagePerCopyAtTheLabelSize)
{
    const DriverPrinterFactory previous = replace_driver_printer_factory(&make_qt_driver_printer);
    Template t = two_column_stock(QStringLiteral("driver"));
    const PrintResult result = print_labels(t, batch_for(t));
    replace_driver_printer_factory(previous);
    EXPECT_EQ(result.rows, 2);

    // The driver makes a PDF of the pages; a raw queue hands it to the printer unchanged.
    const QByteArray received = listener_->next_job();
    ASSERT_TRUE(received.startsWith("%PDF")) << received.left(40).toStdString();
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
#endif
