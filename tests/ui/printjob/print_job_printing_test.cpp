// Printing from the dialog: the batch, its checks and questions, long batches on every core, cancelling and
// closing.
#include "tests/ui/printjob/print_job_test_support.h"

namespace orvanta {
namespace {

using namespace print_job_test;

using PrintJobPrinting = PrintFixture;

TEST_F(PrintJobPrinting, BatchCarriesOneLabelPerRowWithRunningCounter)
{
    JobWindow main;
    main.counting_label();
    main.t().columns = 2;
    main.t().counter_start = 100;
    main.t().counter_step = 10;
    PrintJobDialog d(main, nullptr, printers());
    d.search->setText(QStringLiteral("מוצר 6")); // the third ticked row is hidden, and printed
    d._set_row(0, true, 2);
    d._set_row(2, true, 1);
    d._set_row(4, true, 5);
    d._summary();
    QTest::mouseClick(d.go, Qt::LeftButton);
    ASSERT_TRUE(wait_for_print(d));

    const LabelBatch expected = { { label_of(main.t(), main.rows_[0], 100), 2 },
        { label_of(main.t(), main.rows_[2], 110), 1 }, { label_of(main.t(), main.rows_[4], 120), 5 } };
    EXPECT_TRUE(log->written == expected_tspl(main.t(), expected));
    EXPECT_EQ(main.bar.currentMessage(), QStringLiteral("✓ נשלחו 8 מדבקות ל-TSC_X · RAW · TSPL"));
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // the dialog stays as it was for the next batch
    EXPECT_EQ(d.selected().size(), 3u);
    EXPECT_TRUE(d.isEnabled());
}

TEST_F(PrintJobPrinting, LargePrintAsksAboveThreeHundredLabels)
{
    JobWindow main;
    PrintJobDialog d(main, nullptr, printers());
    QStringList questions;
    bool yes = false;
    prompts::ScopedQuestions answer([&](const prompts::Question& q) {
        questions << q.title + u'|' + q.text;
        return yes;
    });
    d._set_row(0, true, 300);
    d._print();
    ASSERT_TRUE(wait_for_print(d));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_FALSE(log->written.isEmpty());

    log->written.clear();
    main.bar.clearMessage();
    d._set_row(1, true, 1);
    d._print();
    EXPECT_EQ(questions, QStringList({ QStringLiteral("הדפסה גדולה|להדפיס 301 מדבקות?") }));
    EXPECT_TRUE(log->written.isEmpty());
    EXPECT_EQ(main.bar.currentMessage(), QString());
    yes = true;
    d._print();
    ASSERT_TRUE(wait_for_print(d));
    EXPECT_FALSE(log->written.isEmpty());
}

TEST_F(PrintJobPrinting, MissingValuesReportedOnceBeforePrinting)
{
    JobWindow main(13);
    main.t().elements = { testing::bound_element(QStringLiteral("text"), QStringLiteral("שם")) };
    for (DataRow& r : main.rows_)
        r.set(QStringLiteral("שם"), QStringLiteral(" "));
    PrintJobDialog d(main, nullptr, printers());
    QList<prompts::Confirm> asked;
    bool print_anyway = false;
    prompts::ScopedConfirms answer([&](const prompts::Confirm& c) {
        asked << c;
        return print_anyway;
    });
    d._mark_visible(true);
    d._print();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("ערכים חסרים"));
    EXPECT_EQ(asked[0].text,
        QStringLiteral(
            "ב-13 מתוך 13 השורות שנבחרו יש ערכים ריקים או לא תקינים.\nהמדבקות שלהן יודפסו בלי הערכים האלה."));
    const QStringList lines = asked[0].details.split(u'\n');
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0], QStringLiteral("שורה 2: \"שם\" ריק"));
    EXPECT_EQ(lines[12], QStringLiteral("…ועוד 1 שורות"));
    EXPECT_EQ(asked[0].accept_text, QStringLiteral("הדפס בכל זאת"));
    EXPECT_EQ(asked[0].reject_text, QStringLiteral("ביטול"));
    EXPECT_TRUE(log->written.isEmpty());
    EXPECT_EQ(main.bar.currentMessage(), QString());

    print_anyway = true;
    d._print();
    ASSERT_TRUE(wait_for_print(d));
    EXPECT_FALSE(log->written.isEmpty());
    EXPECT_EQ(main.bar.currentMessage(),
        QStringLiteral("✓ נשלחו 13 מדבקות ל-TSC_X · RAW · TSPL · 13 שורות עם ערכים חסרים"));
}

// A code that ends in a wrong check digit is named in the row check with the digit it needs, and
// printed as given when the shop prints anyway; right codes pass without a word.
TEST_F(PrintJobPrinting, WrongCheckDigitIsReportedAndPrintedAsGiven)
{
    struct Case {
        std::vector<const char*> codes;
        QStringList report; // empty: no question, the batch prints at once
    };
    const QString wrong = QStringLiteral("ספרת הביקורת של הברקוד שגויה (צריכה להיות ");
    const Case cases[] = {
        /* 0 */ { { "7290000000015", "7290000000017", "96385074" }, { "שורה 3: " + wrong + "5)" } },
        /* 1 */
        { { "96385070", "7290000000015", "2900123020735" },
            { "שורה 2: " + wrong + "4)", "שורה 4: " + wrong + "3)" } },
        /* 2 */ { { "7290000000015", "2900123020733", "96385074" }, {} },
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        JobWindow main(3);
        ElementPtr barcode = testing::bound_element(QStringLiteral("barcode"), QStringLiteral("ברקוד"));
        barcode->x = 2;
        barcode->y = 2;
        barcode->w = 46;
        barcode->h = 20;
        main.t().elements = { barcode };
        for (size_t i = 0; i < 3; ++i)
            main.rows_[i].set(QStringLiteral("ברקוד"), QString::fromLatin1(cases[c].codes[i]));
        PrintJobDialog d(main, nullptr, printers());
        QList<prompts::Confirm> asked;
        prompts::ScopedConfirms answer([&](const prompts::Confirm& confirm) {
            asked << confirm;
            return true;
        });
        log->written.clear();
        d._mark_visible(true);
        d._print();
        ASSERT_TRUE(wait_for_print(d)) << c;
        if (cases[c].report.isEmpty()) {
            EXPECT_TRUE(asked.isEmpty()) << c;
        } else {
            ASSERT_EQ(asked.size(), 1) << c;
            EXPECT_EQ(asked[0].text,
                QStringLiteral("ב-") + QString::number(cases[c].report.size())
                    + QStringLiteral(
                        " מתוך 3 השורות שנבחרו יש ערכים ריקים או לא תקינים.\nהמדבקות שלהן יודפסו "
                        "בלי הערכים האלה."))
                << c;
            EXPECT_EQ(asked[0].details.split(u'\n'), cases[c].report) << c;
        }
        const LabelBatch expected = { { label_of(main.t(), main.rows_[0], 1), 1 },
            { label_of(main.t(), main.rows_[1], 2), 1 }, { label_of(main.t(), main.rows_[2], 3), 1 } };
        EXPECT_TRUE(log->written == expected_tspl(main.t(), expected)) << c;
    }
}

TEST_F(PrintJobPrinting, PrinterFailureShownWithTheNormalCursorBack)
{
    JobWindow main;
    log->failing_steps << QStringLiteral("open");
    PrintJobDialog d(main, nullptr, printers());
    d._set_row(0, true, 2);
    d._summary();
    d._print();
    ASSERT_TRUE(wait_for_print(d));
    EXPECT_EQ(warnings, QStringList({ QStringLiteral("ההדפסה נכשלה|open failed") }));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(main.bar.currentMessage(), QString());
    EXPECT_EQ(d.selected().size(), 1u);
}

TEST_F(PrintJobPrinting, FortyRowsPrintAtOnceWithoutProgressWindow)
{
    JobWindow main(40);
    PrintJobDialog d(main, nullptr, printers());
    prompts::ScopedQuestions answer([](const prompts::Question&) { return true; });
    for (int i = 0; i < 40; ++i)
        d._set_row(i, true, 10);
    bool progress_seen = false;
    QTimer look;
    look.setInterval(1);
    QObject::connect(
        &look, &QTimer::timeout, [&] { progress_seen |= !d.findChildren<QProgressDialog*>().isEmpty(); });
    look.start();
    d._print(); // 400 labels: asked, but made without a progress window
    ASSERT_TRUE(wait_for_print(d));
    EXPECT_FALSE(progress_seen);
    EXPECT_EQ(main.bar.currentMessage(), QStringLiteral("✓ נשלחו 400 מדבקות ל-TSC_X · RAW · TSPL"));
}

// Holds a long batch's worker after its first finished label until the test lets it go (or the
// batch is cancelled), so that what the window does meanwhile is seen while the batch runs.
struct WorkerGate {
    std::atomic<bool> reached { false };
    std::atomic<bool> open { false };

    std::function<void(const std::atomic<bool>&)> hook()
    {
        return [this](const std::atomic<bool>& cancelling) {
            reached.store(true);
            while (!open.load() && !cancelling.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
};

TEST_F(PrintJobPrinting, LongBatchRunsBehindProgressWindowWithoutNestedLoop)
{
    JobWindow main(41);
    main.counting_label();
    PrintJobDialog d(main, nullptr, printers());
    WorkerGate gate;
    d.batch_hook = gate.hook();
    d.show();
    d._mark_visible(true);
    d._summary();

    // Work queued before the press (as a phone job's arrival would be) must not run inside it.
    bool press_returned = false;
    bool ran_inside_press = false;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        ran_inside_press = !press_returned;
    });
    QTest::mouseClick(d.go, Qt::LeftButton);
    press_returned = true;
    EXPECT_TRUE(d.batch_running());
    auto* prog = d.findChild<QProgressDialog*>();
    ASSERT_NE(prog, nullptr);
    EXPECT_TRUE(prog->isVisible());
    EXPECT_EQ(prog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(prog->labelText(), QStringLiteral("מכין מדבקות…"));
    EXPECT_EQ(prog->maximum(), 41);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.reached.load(); }));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return prog->findChild<QProgressBar*>()->value() > 0; })); // the worker's progress shows
    EXPECT_TRUE(d.batch_running());
    gate.open.store(true);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.batch_running(); }, 5000));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(ran_inside_press);
    LabelBatch expected;
    for (int i = 0; i < 41; ++i)
        expected.push_back({ label_of(main.t(), main.rows_[size_t(i)], 1 + i), 1 });
    EXPECT_TRUE(log->written == expected_tspl(main.t(), expected));
    EXPECT_EQ(main.bar.currentMessage(), QStringLiteral("✓ נשלחו 41 מדבקות ל-TSC_X · RAW · TSPL"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.findChildren<QProgressDialog*>().isEmpty(); }));
}

TEST_F(PrintJobPrinting, CancelledLongBatchSendsNothing)
{
    JobWindow main(60);
    PrintJobDialog d(main, nullptr, printers());
    WorkerGate gate;
    d.batch_hook = gate.hook();
    d.show();
    d._mark_visible(true);
    d._print();
    QPointer<QProgressDialog> prog = d.findChild<QProgressDialog*>();
    ASSERT_TRUE(prog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.reached.load(); })); // one row rendered, the others waiting
    ASSERT_TRUE(d.batch_running());
    QPushButton* cancel = prog->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.batch_running(); }));
    EXPECT_TRUE(log->written.isEmpty());
    EXPECT_TRUE(log->steps.isEmpty());
    EXPECT_EQ(main.bar.currentMessage(), QString());
    EXPECT_EQ(d.selected().size(), 60u);
    EXPECT_EQ(stats::get()["total"], 0); // nothing counted
    // and the next press starts a new batch
    d.batch_hook = {};
    d._print();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.batch_running(); }, 5000));
    EXPECT_FALSE(log->written.isEmpty());
    EXPECT_EQ(stats::get()["total"], 60);
}

// One print, one job: whatever the number of painter threads, a short batch (made at once) and a
// long one (made by the worker) send the bytes that the same labels rendered one by one give.
TEST_F(PrintJobPrinting, EveryCoreGivesTheJobOfLabelsRenderedOneByOne)
{
    struct Case {
        int rows;
        int threads;
        const char* route;
    } cases[] = {
        /*0*/ { 5, 4, "tspl" },
        /*1*/ { 45, 4, "tspl" },
        /*2*/ { 45, 1, "tspl" },
        /*3*/ { 43, 3, "zpl" },
    };
    for (const Case& c : cases) {
        JobWindow main(c.rows);
        main.counting_label();
        main.t().columns = 2;
        main.t().counter_start = 100;
        main.t().counter_step = 10;
        main.t().mode = QString::fromLatin1(c.route);
        PrintJobDialog d(main, nullptr, printers());
        d.render_threads = c.threads;
        LabelBatch expected;
        for (int i = 0; i < c.rows; ++i) {
            const int copies = 1 + i % 3;
            d._set_row(i, true, copies);
            expected.push_back({ label_of(main.t(), main.rows_[size_t(i)], 100 + 10 * i), copies });
        }
        log->written.clear();
        d._print();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d.batch_running(); }, 5000));
        std::vector<PrintRow> rows = compose_rows(main.t(), expected);
        for (PrintRow& row : rows)
            row.image = prepare(row.image, main.t());
        const QByteArray job
            = c.route == QLatin1String("tspl") ? build_tspl(main.t(), rows) : build_zpl(main.t(), rows);
        EXPECT_TRUE(log->written == job) << c.rows << " rows on " << c.threads << " threads, " << c.route;
        EXPECT_TRUE(warnings.isEmpty());
    }
}

// The printer's own driver is painted and handed over by the batch's worker, never by the
// interface thread, which may not wait on the print system.
TEST_F(PrintJobPrinting, LongBatchOnTheDriverPathPrintsFromTheWorker)
{
    auto driver = std::make_shared<testing::FakeDriverLog>();
    std::atomic<QThread*> printed_from { nullptr };
    const DriverPrinterFactory fake = testing::FakeDriverPrinter::factory(driver);
    const DriverPrinterFactory before = replace_driver_printer_factory([&] {
        printed_from.store(QThread::currentThread());
        return fake();
    });
    JobWindow main(42);
    main.t().printer = QStringLiteral("Office Laser");
    main.t().mode = QStringLiteral("driver");
    PrintJobDialog d(main, nullptr, printers({ PRINTER, QStringLiteral("Office Laser") }));
    d.show();
    d._mark_visible(true);
    d._print();
    EXPECT_TRUE(d.batch_running());
    const bool finished = QTest::qWaitFor([&] { return !d.batch_running(); }, 5000);
    replace_driver_printer_factory(before);
    ASSERT_TRUE(finished);
    EXPECT_NE(printed_from.load(), nullptr);
    EXPECT_NE(printed_from.load(), QApplication::instance()->thread());
    EXPECT_EQ(driver->selected, QStringLiteral("Office Laser"));
    EXPECT_EQ(driver->new_page_calls, 41); // one page a label
    EXPECT_TRUE(log->steps.isEmpty());
    EXPECT_EQ(main.bar.currentMessage(), QStringLiteral("✓ נשלחו 42 מדבקות ל-Office Laser · Driver (CUPS)"));
    EXPECT_TRUE(warnings.isEmpty());
}

// One press, one moment: a print pressed a tenth of a second before midnight carries the evening's
// date and time on every label and copy, on every route, though the clock the dialog reads moves
// on while the labels are made and is stepped past midnight after the first one. Read back by
// ZXing from the bytes the spooler receives and the driver's pages.
TEST_F(PrintJobPrinting, EveryLabelOfAPressCarriesTheMomentOfThePress)
{
    auto driver = std::make_shared<testing::FakeDriverLog>();
    testing::ScopedDriverPrinter driver_printer(testing::FakeDriverPrinter::factory(driver));
    for (const QString& route : { QStringLiteral("tspl"), QStringLiteral("zpl"), QStringLiteral("driver") }) {
        log->written.clear();
        driver->finished_pages.clear();
        JobWindow main(45);
        testing::show_moment(main.t());
        main.t().printer = route == u"driver" ? QStringLiteral("Office Laser") : PRINTER;
        main.t().mode = route;
        PrintJobDialog d(main, nullptr, printers({ PRINTER, QStringLiteral("Office Laser") }));
        testing::FakeWallClock wall(testing::before_midnight());
        d.clock = wall.clock();
        std::atomic<bool> stepped { false };
        d.batch_hook = [&](const std::atomic<bool>&) {
            if (!stepped.exchange(true)) wall.set(testing::after_midnight());
        };
        QStringList expected;
        for (int i = 0; i < 45; ++i) {
            d._set_row(i, true, 1 + i % 2);
            for (int copy = 0; copy <= i % 2; ++copy)
                expected << QString::number(1 + i) + QStringLiteral(" 2026-12-31 23:59");
        }
        d._summary();
        d.show();
        QTest::mouseClick(d.go, Qt::LeftButton);
        ASSERT_TRUE(wait_for_print(d)) << route.toStdString();
        ASSERT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
        EXPECT_TRUE(testing::same_labels(
            testing::printed_codes(route, log->written, *driver, main.t().columns), expected))
            << route.toStdString();
        EXPECT_EQ(wall.readings(), 1) << route.toStdString();
    }
}

// The window keeps turning while a long batch is made and sent: a 10 ms timer of the interface
// thread fires while the worker is held in the middle of the batch, and the worker waits for it.
TEST_F(PrintJobPrinting, WindowKeepsTurningDuringALongPrint)
{
    JobWindow main(50);
    main.counting_label();
    PrintJobDialog d(main, nullptr, printers());
    std::atomic<int> ticks { 0 };
    std::atomic<int> ticks_seen_by_worker { -1 };
    d.batch_hook = [&](const std::atomic<bool>& cancelling) {
        if (ticks_seen_by_worker.load() >= 0) return;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ticks.load() < 3 && !cancelling.load() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ticks_seen_by_worker.store(ticks.load());
    };
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    d.show();
    d._mark_visible(true);
    QTest::mouseClick(d.go, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.batch_running(); }, 8000));
    EXPECT_GE(ticks_seen_by_worker.load(), 3);
    EXPECT_FALSE(log->written.isEmpty());
    EXPECT_EQ(main.bar.currentMessage(), QStringLiteral("✓ נשלחו 50 מדבקות ל-TSC_X · RAW · TSPL"));
}

// A spooler that holds the job in the middle of its bytes until the test lets it go.
class HeldSpooler final : public RawSpooler {
public:
    HeldSpooler(std::unique_ptr<RawSpooler> inner, std::atomic<bool>& reached, std::atomic<bool>& open)
        : inner_(std::move(inner))
        , reached_(reached)
        , open_(open)
    {
    }
    void open(const QString& printer_name) override { inner_->open(printer_name); }
    void start_document(const QString& job_name) override { inner_->start_document(job_name); }
    void start_page() override { inner_->start_page(); }
    void write(QByteArrayView payload) override
    {
        reached_.store(true);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5); // a failed test
        while (!open_.load() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        inner_->write(payload);
    }
    void end_page() override { inner_->end_page(); }
    void end_document() override { inner_->end_document(); }
    void cancel_document() override { inner_->cancel_document(); }
    void close() override { inner_->close(); }

private:
    std::unique_ptr<RawSpooler> inner_;
    std::atomic<bool>& reached_;
    std::atomic<bool>& open_;
};

// Closing the dialog (its close button, or the window deleting it) while a long batch renders
// cancels it: nothing is sent or counted, no window is left behind. Closed while the job is on its
// way to the printer, the hand-over is withdrawn unless the print system already took it whole;
// a spooler that took it reports it.
TEST_F(PrintJobPrinting, ClosingTheDialogMidPrintIsSafe)
{
    enum class Close { button, delete_dialog };
    for (const Close how : { Close::button, Close::delete_dialog }) {
        JobWindow main(60);
        auto d = std::make_unique<PrintJobDialog>(main, nullptr, printers());
        WorkerGate gate;
        d->batch_hook = gate.hook();
        d->show();
        d->_mark_visible(true);
        d->_print();
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.reached.load(); }));
        if (how == Close::button) {
            d->reject(); // as the close button and the window's close do
            EXPECT_FALSE(d->batch_running());
            EXPECT_FALSE(d->isVisible());
            ASSERT_TRUE(QTest::qWaitFor([&] { return d->findChildren<QProgressDialog*>().isEmpty(); }));
        }
        d.reset();
        QApplication::processEvents(); // a look at the job queued before the close finds nothing
        EXPECT_TRUE(log->steps.isEmpty()) << int(how);
        EXPECT_EQ(main.bar.currentMessage(), QString());
        EXPECT_EQ(stats::get()["total"], 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    std::atomic<bool> writing { false };
    std::atomic<bool> go_on { false };
    const RawSpoolerFactory recording = RecordingSpooler::factory(log);
    ScopedRawSpooler held([&] { return std::make_unique<HeldSpooler>(recording(), writing, go_on); });
    JobWindow main(45);
    PrintJobDialog d(main, nullptr, printers());
    d.show();
    d._mark_visible(true);
    d._print();
    ASSERT_TRUE(QTest::qWaitFor([&] { return writing.load(); }, 5000));
    // on its way to the printer: the progress window tells of the hand-over, which it can cancel
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto* prog = d.findChild<QProgressDialog*>();
        return prog && prog->labelText().startsWith(QStringLiteral("מוסר את העבודה לשירות ההדפסה"));
    }));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    go_on.store(true);
    d.reject();
    EXPECT_FALSE(d.batch_running());
    EXPECT_TRUE(log->steps.contains(QStringLiteral("end_document")));
    EXPECT_EQ(main.bar.currentMessage(), QStringLiteral("✓ נשלחו 45 מדבקות ל-TSC_X · RAW · TSPL"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace orvanta
