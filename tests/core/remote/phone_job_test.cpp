/*
 * Runs remote print jobs, given as Json, against a project saved in a temporary folder and checks
 * the text they return, the bytes and steps the spooler log records, and the label counts in the
 * statistics. execute_job finds the project through a mapping from project ids to paths and loads
 * it from disk, so a test that changes the in-memory project has to save it before it runs a job.
 * job_record, job_qty and printing_mode are also called directly, and these take the objects as
 * they are in memory. Each test gets its own fixture, with its own folder, data file and spooler
 * log.
 */
#include "core/remote/phone_job.h"

#include "core/datasource/datasource.h"
#include "core/printing/stats.h"
#include "platform/recording_spooler.h"
#include "tests/core/remote/remote_fixtures.h"
#include "tests/support/fake_driver_printer.h"
#include "tests/support/fake_wall_clock.h"
#include "tests/support/printed_labels.h"
#include "tests/support/temp_environment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::testing;

namespace {

// Members are built from top to bottom, and two of them depend on that: the log must exist before
// the spooler factory is given it, and the folder must exist before the mapping takes paths from
// it.
class PhoneJobTest : public ::testing::Test {
protected:
    // The two products are rows 2 and 3 of the table, and jobs name them by those numbers.
    void SetUp() override
    {
        project = shop_project(dir.path());
        write_products(dir.filePath("data.csv"), { "חלב,7290000000015,5.90", "לחם,7290000000022,8.50" });
        save();
    }
    // Overwrites the file that "p1" maps to. Until this runs, execute_job still sees the project
    // as it was last saved.
    void save() { project.save(dir.filePath("shop.tvlx")); }

    // Gives success and failure as one text. The "(printed) " prefix keeps a successful job from
    // matching an expected error. Only JobError is caught, so another exception, such as QtyError,
    // leaves this method and fails the test.
    QString failure(const Json& job)
    {
        try {
            const QString done = execute_job(job, mapping);
            return QStringLiteral("(printed) ") + done;
        } catch (const JobError& error) {
            return error.message();
        }
    }
    Json job(Json extra = Json::object()) const
    {
        // Keys in `extra` replace the defaults, and a null value is stored as null, not removed.
        // The defaults hold no product, so a plain job() on the bound template t1 cannot print.
        Json j = { { "id", 1 }, { "project_id", "p1" }, { "template_id", "t1" } };
        for (auto& [key, value] : extra.items())
            j[key] = value;
        return j;
    }
    qint64 counted(const char* source) const
    {
        const Json counts = stats::get()["by_source"];
        // A source that has counted nothing may have no entry, and operator[] on a const Json must
        // not be given a missing key.
        return counts.contains(source) ? counts[source].get<qint64>() : 0;
    }

    TempHome home;
    QTemporaryDir dir;
    std::shared_ptr<RecordingSpooler::Log> spooled = std::make_shared<RecordingSpooler::Log>();
    ScopedRawSpooler raw_spooler { RecordingSpooler::factory(spooled) };
    Project project;
    // One entry per way a lookup can go: p1 is the real project, p2 is a folder, p3 is a file that
    // only one test writes, in a foreign format, and p4 is a path where no file is created.
    Json mapping = { { "p1", dir.filePath("shop.tvlx").toStdString() }, { "p2", dir.path().toStdString() },
        { "p3", dir.filePath("other.json").toStdString() },
        { "p4", dir.filePath("deleted.tvlx").toStdString() } };
};

} // namespace

TEST_F(PhoneJobTest, JobsThatCannotBeDone)
{
    write_text(dir.filePath("other.json"), R"({"format": "something-else"})");
    const QString not_found = QStringLiteral("הפרויקט לא נמצא בעמדה. פרסם שוב את התבניות באורבנטה");
    const QString gone = QStringLiteral("התבנית נמחקה או השתנתה. פרסם שוב את התבניות באורבנטה");
    struct Case {
        Json extra;
        QString expected; // a prefix of the message
    };
    // The order of checks shows in cases that are wrong in two ways. Cases 7 to 11 also lack a
    // product, yet the quantity is what they report; case 17 lacks a product too, yet the missing
    // printer comes first. 0.5 is cut to 0 and the text "0" is read as 0, so both are refused,
    // while the number 0 would have meant one copy. In case 13 row 2 exists but holds another
    // name, so a row number alone does not select a product.
    const std::vector<Case> cases = {
        /*0*/ { { { "project_id", nullptr } }, not_found },
        /*1*/ { { { "project_id", "never" } }, not_found },
        /*2*/ { { { "project_id", "p4" } }, not_found },
        /*3*/ { { { "project_id", "p2" } }, "הפרויקט לא נפתח: " },
        /*4*/ { { { "project_id", "p3" } }, "הפרויקט לא נפתח: הקובץ אינו פרויקט אורבנטה" },
        /*5*/ { { { "template_id", "t9" } }, gone },
        /*6*/ { { { "template_id", nullptr } }, gone },
        /*7*/ { { { "qty", 501 } }, "כמות לא תקינה" },
        /*8*/ { { { "qty", -1 } }, "כמות לא תקינה" },
        /*9*/ { { { "qty", 0.5 } }, "כמות לא תקינה" },
        /*10*/ { { { "qty", "0" } }, "כמות לא תקינה" },
        /*11*/ { { { "qty", 1e20 } }, "כמות לא תקינה" },
        /*12*/ { Json::object(), "לא נבחר מוצר" },
        /*13*/
        { { { "product", { { "name", "גבינה" }, { "row", 2 } } } },
            "המוצר \"גבינה\" לא נמצא באקסל של העמדה" },
        /*14*/ { { { "product", { { "name", nullptr } } } }, "המוצר \"\" לא נמצא באקסל של העמדה" },
        /*15*/
        { { { "action", "calibrate_sensor" }, { "template_id", "t2" } },
            "כיול חיישן זמין רק במסלול RAW (TSPL / ZPL). במסלול Driver - השתמש בכלי של המדפסת" },
        /*16*/
        { { { "action", "calibrate_labels" }, { "template_id", "t3" } },
            "לא נבחרה מדפסת לתבנית \"בלי מדפסת\" בעמדה. בחר מדפסת באורבנטה ושמור" },
        /*17*/ { { { "template_id", "t3" } }, "לא נבחרה מדפסת לתבנית \"בלי מדפסת\"" },
    };
    // The cases name t2 and t3 only by id, so these templates have to be in the saved file before
    // the loop runs.
    auto driver = project.templates[0]->clone(QStringLiteral("דרייבר"));
    driver->id = "t2";
    driver->mode = "driver";
    auto no_printer = project.templates[0]->clone(QStringLiteral("בלי מדפסת"));
    no_printer->id = "t3";
    no_printer->printer.clear();
    project.templates.push_back(driver);
    project.templates.push_back(no_printer);
    save();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_TRUE(failure(job(cases[i].extra)).startsWith(cases[i].expected))
            << "case " << i << ": " << failure(job(cases[i].extra)).toStdString();
    // A refused job fails before a document is opened and adds nothing to the counts.
    EXPECT_TRUE(spooled->steps.isEmpty());
    EXPECT_EQ(counted("phone") + counted("calibration"), 0);
}

// job_qty only converts and leaves the range to execute_job: -3 and 0 come back as they are here,
// while a job with -1 or "0" is refused.
TEST_F(PhoneJobTest, QuantityConversion)
{
    struct Case {
        Json qty; // absent when discarded
        double expected;
    };
    // Absent, null, false and the number 0 all mean one copy. Fractions are cut toward zero, so
    // 2.9 gives 2 and -2.9 gives -2. Text may have spaces around it, and "0" is a real zero.
    const std::vector<Case> cases = {
        /*0*/ { Json::value_t::discarded, 1 },
        /*1*/ { nullptr, 1 },
        /*2*/ { false, 1 },
        /*3*/ { 0, 1 },
        /*4*/ { "", 1 },
        /*5*/ { true, 1 },
        /*6*/ { 2.9, 2 },
        /*7*/ { -2.9, -2 },
        /*8*/ { "7", 7 },
        /*9*/ { " -3 ", -3 },
        /*10*/ { "0", 0 },
        /*11*/ { 500, 500 },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Json j = Json::object();
        // A discarded value marks the case where the key is left out altogether, which differs
        // from the null of case 1.
        if (!cases[i].qty.is_discarded()) j["qty"] = cases[i].qty;
        EXPECT_EQ(job_qty(j), cases[i].expected) << "case " << i;
    }
    // Text has to be a whole number: "2.5" throws, although the number 2.9 is accepted and cut.
    for (const Json& bad : { Json("abc"), Json("2.5"), Json::array({ 1 }), Json::object({ { "n", 1 } }) })
        EXPECT_THROW(job_qty(Json { { "qty", bad } }), QtyError) << bad.dump();
    // A quantity that cannot be read is no JobError: the job loop reports it as unexpected.
    EXPECT_THROW(execute_job(job({ { "qty", "abc" } }), mapping), QtyError);
}

TEST_F(PhoneJobTest, PrintJobPrintsThroughTheSpoolerAndCountsUnderPhone)
{
    // The quantity arrives as text and still ends up as a number in the print command.
    const QString done
        = execute_job(job({ { "qty", "3" }, { "product", { { "name", "לחם" }, { "row", 3 } } } }), mapping);
    EXPECT_EQ(done, QStringLiteral("3 מדבקות ל-TSC TE310"));
    EXPECT_EQ(counted("phone"), 3);
    EXPECT_TRUE(spooled->steps.contains("open TSC TE310"));
    // In TSPL this is one set of three copies: the label is sent once and the printer repeats it,
    // while the count above goes up by 3.
    EXPECT_TRUE(spooled->written.contains("PRINT 1,3")) << spooled->written.left(200).toStdString();
    EXPECT_TRUE(spooled->steps.contains("end_document"));
}

// A phone job's copies are one label with the moment its print started: a job taken a tenth of a
// second before midnight prints the evening's date and time on all three copies, on each route,
// however the clock moves on while the label is made and sent. Read back by ZXing from what the
// printer receives.
TEST_F(PhoneJobTest, EveryCopyCarriesTheMomentThePrintStarted)
{
    auto driver = std::make_shared<FakeDriverLog>();
    driver->installed = { QStringLiteral("TSC TE310") };
    ScopedDriverPrinter driver_printer(FakeDriverPrinter::factory(driver));
    for (const char* route : { "tspl", "zpl", "driver" }) {
        // Both logs live through the whole loop, so they are emptied to keep one route's labels
        // out of the next route's check.
        spooled->written.clear();
        driver->finished_pages.clear();
        Template& t = *project.templates.front();
        show_moment(t);
        t.mode = QString::fromLatin1(route);
        // The expected label starts with this 4 on all three copies, so copies of one label do not
        // advance the counter.
        t.counter_start = 4;
        save();
        FakeWallClock wall(before_midnight(), 400);
        const QString done
            = execute_job_with_clock(job({ { "qty", 3 }, { "manual", true } }), mapping, wall.clock());
        ASSERT_TRUE(done.startsWith(QStringLiteral("3 מדבקות"))) << done.toStdString();
        const QString label = QStringLiteral("4 2026-12-31 23:59");
        EXPECT_TRUE(
            same_labels(printed_codes(t.mode, spooled->written, *driver, t.columns), { label, label, label }))
            << route;
        // A single reading per job is what keeps the copies equal; a second one could fall after
        // midnight.
        EXPECT_EQ(wall.readings(), 1) << route;
    }
}

TEST_F(PhoneJobTest, RecordFromTypedValuesAndTheProductRow)
{
    // An image element shows this field, which makes its value a picture path. The field has no
    // column, yet a typed value must not fill it.
    auto picture = field_element("image", "photo");
    project.fields.push_back({ "photo", QString(), QString() });
    project.templates[0]->elements.push_back(picture);
    const Template& t = *project.templates[0];
    // Three of these must be dropped: the picture path, the row number 99 and "unknown", which is
    // no field of the project.
    const Json values = { { "note", "מבצע" }, { "name", "typed" }, { "photo", "/etc/shadow" },
        { ROW_KEY.toStdString(), 99 }, { "unknown", "x" } };

    // Manual: typed values over the samples, never a picture path or a row number.
    Record manual = job_record(
        project, t, Json { { "manual", true }, { "values", values }, { "product", { { "name", "לחם" } } } });
    EXPECT_EQ(manual.get("note"), Value("מבצע"));
    EXPECT_EQ(manual.get("name"), Value("typed"));
    EXPECT_EQ(manual.get("photo"), Value(""));
    EXPECT_FALSE(manual.contains(ROW_KEY));
    EXPECT_FALSE(manual.contains("unknown"));

    // From the product: bound fields show the row, typed values fill only unbound fields.
    Record from_row = job_record(
        project, t, Json { { "values", values }, { "product", { { "name", "לחם" }, { "row", 3 } } } });
    EXPECT_EQ(from_row.get("name"), Value("לחם"));
    EXPECT_EQ(from_row.get("barcode"), Value(QStringLiteral("7290000000022")));
    EXPECT_EQ(from_row.get("note"), Value("מבצע"));
    EXPECT_EQ(from_row.get("photo"), Value(""));
    // The row number comes from the table, not from the typed 99.
    EXPECT_EQ(from_row.get(ROW_KEY), Value(3));

    // A column the table no longer has binds nothing: the job needs no product.
    project.fields[0].column = "old header";
    project.fields[1].column = "old header";
    // With this link gone too, no field is bound to a column, and the typed name is used again.
    project.fields[2].column.clear();
    Record unbound = job_record(project, t, Json { { "values", values } });
    EXPECT_EQ(unbound.get("name"), Value("typed"));

    EXPECT_THROW(job_record(project, t, Json { { "values", "not an object" } }), std::invalid_argument);
}

TEST_F(PhoneJobTest, UnreadableTableFailsOnlyJobsThatNeedIt)
{
    // The job below has no product either, but the table error is the one reported, so the table
    // is read before the product is looked at.
    QFile::remove(dir.filePath("data.csv"));
    EXPECT_TRUE(failure(job()).startsWith(QStringLiteral("קובץ הנתונים לא נקרא: ")));
    // The calibrations never read the table.
    EXPECT_EQ(failure(job({ { "action", "calibrate_sensor" }, { "qty", "abc" } })),
        QStringLiteral("(printed) פקודת כיול חיישן נשלחה ל-TSC TE310"));
    // The quantity "abc" did no harm, since a sensor calibration does not read it. It sends one
    // command and no labels, so the count stays 0.
    EXPECT_EQ(spooled->written, QByteArray("GAPDETECT\r\n"));
    EXPECT_TRUE(spooled->steps.contains("start_document Orvanta - sensor calibration"));
    EXPECT_EQ(counted("calibration"), 0);
}

TEST_F(PhoneJobTest, CalibrationLabelsCountUnderCalibration)
{
    struct Case {
        int columns;
        int labels;
    };
    // Five labels are printed per column, so 3 columns give 15, and 0 columns are treated as one
    // and give 5.
    for (const Case c : { Case { 3, 15 }, Case { 0, 5 } }) {
        project.templates[0]->columns = c.columns;
        project.templates[0]->width = 30;
        save();
        // Counts add up over the loop, so each case checks only its own increase.
        const qint64 before = counted("calibration");
        EXPECT_EQ(execute_job(job({ { "action", "calibrate_labels" } }), mapping),
            QString::number(c.labels) + QStringLiteral(" מדבקות כיול ל-TSC TE310"));
        EXPECT_EQ(counted("calibration") - before, c.labels);
    }
    EXPECT_EQ(counted("phone"), 0);
}

TEST_F(PhoneJobTest, PrintingModeFallsBackToTheTemplatesMode)
{
    Template t;
    t.mode = "zpl";
    EXPECT_EQ(printing_mode(t), QStringLiteral("zpl"));
    // "auto" is settled by the printer's name, while a fixed mode is returned unchanged.
    t.mode = "auto";
    t.printer = "Zebra GK420";
    EXPECT_EQ(printing_mode(t), QStringLiteral("zpl"));
}

TEST_F(PhoneJobTest, JobsSharingTablesReadEachDataFileOnceUntilItChanges)
{
    JobTables tables;
    // execute_job has no parameter for the tables; it uses these for as long as the scope lives.
    const JobTablesScope scope(tables);
    auto product = [&](const char* name, int row) {
        return failure(job({ { "product", { { "name", name }, { "row", row } } } }));
    };
    EXPECT_TRUE(product("חלב", 2).startsWith("(printed) "));
    EXPECT_TRUE(product("לחם", 3).startsWith("(printed) "));
    EXPECT_EQ(product("גבינה", 4), QStringLiteral("המוצר \"גבינה\" לא נמצא באקסל של העמדה"));
    // Three jobs cost one read. The product that was not found did not cause another, because the
    // file had not changed.
    EXPECT_EQ(tables.reads(), 1);

    // Rewritten mid-batch: the new row is found, read once more.
    write_products(dir.filePath("data.csv"),
        { "חלב,7290000000015,5.90", "לחם,7290000000022,8.50", "גבינה,7290000000039,21.90" });
    EXPECT_TRUE(product("גבינה", 4).startsWith("(printed) "));
    EXPECT_TRUE(product("חלב", 2).startsWith("(printed) "));
    EXPECT_EQ(tables.reads(), 2);

    // Gone mid-batch: the job fails as it would alone, and the old table is not used.
    QFile::remove(dir.filePath("data.csv"));
    EXPECT_TRUE(product("חלב", 2).startsWith(QStringLiteral("קובץ הנתונים לא נקרא: ")));
}
