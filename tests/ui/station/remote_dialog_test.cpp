/*
 * Runs the station's remote dialog over a real service, with the relay, secret store, clock and
 * prompts replaced, and checks what the dialog shows, what it sends and what lands in remote.json.
 * The fixture writes the config, builds the service on first use and then the dialog over the same
 * window. Work the service would give to a thread waits in a queue until a test runs it, so the
 * queue's length tells how many hellos were asked for. Station states are set by emitting the
 * service's hello signal or by queuing relay replies. One test uses real threads and one the
 * computer's own clocks.
 */
#include "ui/station/remote_dialog.h"

#include "core/model/model.h"
#include "core/remote/phone_job.h"
#include "core/remote/remote_service.h"
#include "platform/data_folders.h"
#include "platform/unexpected_error.h"
#include "tests/core/remote/remote_fixtures.h"
#include "tests/support/fake_relay.h"
#include "tests/support/fake_secret_store.h"
#include "tests/support/fake_station_clock.h"
#include "tests/support/faked_clock_run.h"
#include "tests/support/program_looks.h"
#include "tests/support/temp_environment.h"
#include "tests/ui/station/station_window_fake.h"
#include "ui/theme/theme.h"
#include "ui/widgets/prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <condition_variable>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

using namespace orvanta;
using namespace orvanta::testing;

namespace {

// Keeps the work the service would give to threads, so that a test decides when it runs: on the
// test's own thread, in the order it was queued.
struct DeferredWorkers {
    std::vector<std::function<void()>> pending;
    QPointer<RemoteService> service; // whose batch of jobs, one a turn, runs to its end
    void run_all()
    {
        // Work may queue more work while it runs, so the loop looks for an empty queue again after
        // each item. The item is moved out and erased before the call, because a push during the
        // call could move the vector's storage.
        while (!pending.empty()) {
            auto work = std::move(pending.front());
            pending.erase(pending.begin());
            work();
            QCoreApplication::processEvents();
            // A batch of jobs goes on through the event loop after the work itself has returned.
            // The limit of 1000 turns lets a batch that never ends fail the test's checks instead
            // of hanging it.
            for (int turn = 0; service && service->running_jobs() && turn < 1000; ++turn)
                QCoreApplication::processEvents();
        }
    }
};

// The colour that fills most of a widget's pixels: its background, whatever text it holds.
QColor dominant_colour(QWidget* widget)
{
    // Counts exact colours of the painted widget. Smoothed text edges spread over several shades,
    // so the flat background gets the highest count. The widget needs a size: without pixels the
    // map stays empty and there is no entry to read.
    const QImage image = widget->grab().toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    return QColor(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
        return a.second < b.second;
    })->first);
}

// The service takes its clock and setup when it is first asked for, so a test that needs another
// config, clock or store state sets it before open(). Members are destroyed in reverse order,
// which keeps the home folder and the window alive longer than the dialog.
class RemoteDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(home.file(".tarvel-mirelune"));
        write_config(Json { { "base", fake.base().toStdString() } });
        // The prompt handlers record what the user would be asked and answer at once, so no modal
        // box holds the test. The former handlers are kept for TearDown to put back.
        previous_warning
            = prompts::set_warning_handler([this](const prompts::Warning& w) { warnings.push_back(w); });
        previous_question = prompts::set_question_handler([this](const prompts::Question& q) {
            questions.push_back(q);
            // Read when the question comes, not when the handler is set, so a test can change its
            // answer between two prompts.
            return answer_yes;
        });
        previous_open = prompts::set_open_file_handler([this](const prompts::FileRequest& r) {
            file_requests.push_back(r);
            return chosen_file;
        });
    }
    void TearDown() override
    {
        // The order matters: the dialog goes before the service it shows, and queued work runs
        // while the service still exists. The prompt handlers are restored last, so that a warning
        // raised by that work is still caught.
        dialog.reset();
        workers.run_all();
        delete window.service;
        window.service = nullptr;
        prompts::set_warning_handler(previous_warning);
        prompts::set_question_handler(previous_question);
        prompts::set_open_file_handler(previous_open);
    }

    // Replaces the whole file: a key that is not in data is gone afterwards, including the relay's
    // base address that SetUp wrote, so callers give it again.
    void write_config(const Json& data)
    {
        QFile file(QDir(home.file(".tarvel-mirelune")).filePath("remote.json"));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::fromStdString(data.dump()));
    }

    // Builds the service on the first call and returns the same one until window.service is
    // cleared. A test that puts its own service there first gets that one back.
    RemoteService& service()
    {
        if (!window.service) {
            StationSetup setup;
            if (!system_clock) setup.clock = clock;
            setup.transport = make_curl_transport(CurlOptions { fake.ca_file() });
            setup.version = "1.7";
            setup.host_name = "shop-pc";
            // Nothing starts here: the work is only queued, which makes its number countable and
            // keeps the relay untouched until run_all().
            setup.start_worker
                = [this](std::function<void()> work) { workers.pending.push_back(std::move(work)); };
            // Takes the place of printing. A job with "fail" set throws a JobError, whose text the
            // log shows after the failed status; another job returns a fixed outcome text.
            setup.execute = [](const Json& job, const Json&) -> QString {
                if (job.value("fail", false)) throw JobError(QStringLiteral("אין מדפסת"));
                return QStringLiteral("1 מדבקות ל-TSC");
            };
            window.service = new RemoteService(&window, setup);
            // Lets run_all() see whether a batch is still running. The QPointer clears itself when
            // the service is deleted.
            workers.service = window.service;
        }
        return *window.service;
    }

    RemoteDialog& open()
    {
        // The service must be in the window before the dialog is built over it. The returned
        // reference holds until the dialog is reset or open() is called again.
        service();
        dialog = std::make_unique<RemoteDialog>(&window);
        return *dialog;
    }

    // The station's state as a hello answer would set it.
    void answer_hello(const Json& answer)
    {
        // Emits the outcome directly, with no request to the relay; the empty second argument
        // means no failure. The events are then run so that slots connected through the queue have
        // finished before the caller checks.
        emit service()._hello(answer, std::nullopt);
        QCoreApplication::processEvents();
    }

    // Counts all queued work, whatever it does. It equals the hellos only as long as the test has
    // queued nothing else, such as a poll.
    int hellos_waiting() const { return int(workers.pending.size()); }
    // Lets waiting workers end at once without reaching the relay.
    void drop_waiting_work()
    {
        service().relay()->stop();
        workers.run_all();
    }

    TempHome home;
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    // Puts the fake in place for the life of the fixture. Tests steer it through the store
    // pointer, also after the service has been built.
    ScopedSecretStore scoped { store };
    FakeRelay fake;
    // Handed to the service when that is built; a test that puts a new clock here must do so
    // before the next service() or open().
    std::shared_ptr<FakeStationClock> clock = std::make_shared<FakeStationClock>();
    bool system_clock = false; // the computer's clocks instead of the test's
    DeferredWorkers workers;
    StationWindowFake window;
    std::unique_ptr<RemoteDialog> dialog;
    std::vector<prompts::Warning> warnings;
    std::vector<prompts::Question> questions;
    std::vector<prompts::FileRequest> file_requests;
    bool answer_yes = false;
    QString chosen_file;
    prompts::WarningHandler previous_warning;
    prompts::QuestionHandler previous_question;
    prompts::FileHandler previous_open;
};

} // namespace

// The cases share one dialog and run in order, so each starts from the state left by the one
// before. A failure does not forget the pairing: the unpair button stays in case 2 because case 1
// paired, and is missing in case 4 because case 3 ended the pairing.
TEST_F(RemoteDialogTest, BannerFollowsTheStationState)
{
    RemoteDialog& d = open();
    d.resize(800, 780);
    // Qt reports a child of a hidden window as not visible, so the isVisible() checks below need
    // the dialog on show.
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("שליחה מהטלפון"));
    EXPECT_EQ(hellos_waiting(), 1); // opening asks the relay at once
    struct Case {
        std::function<void()> set;
        QString text;
        const char* background;
        bool unpair_shown;
        QString code_caption;
        bool keyring_action_shown = false;
    };
    const QString fresh_code = QStringLiteral("צור קוד צימוד");
    const QString again_code = QStringLiteral("הוסף חשבון / צור קוד חדש");
    const std::vector<Case> cases = {
        /*0*/ { [] {}, QStringLiteral("העמדה לא מחוברת לאפליקציה עדיין. צור קוד צימוד והקלד אותו בטלפון."),
            theme::ACCENT_SOFT, false, fresh_code },
        /*1*/
        { [&] {
             // The account name carries markup on purpose: it must appear letter for letter, not
             // as bold text.
             answer_hello({ { "ok", true }, { "paired", true }, { "account_name", "<b>כהן</b>" } });
         },
            QStringLiteral("✓ מחובר לחשבון: <b>כהן</b>"), theme::OK_SOFT, true, again_code },
        /*2*/
        { [&] {
             emit service()._hello(std::nullopt, RelayFailure { MSG_NO_CONNECTION, "network" });
             QCoreApplication::processEvents();
         },
            QStringLiteral("אין חיבור לשרת Tarvel · אין חיבור לשרת Tarvel"), theme::WARN_SOFT, true,
            again_code },
        /*3*/
        { [&] {
             answer_hello({ { "ok", true }, { "paired", false } });
         },
            QStringLiteral("העמדה לא מחוברת לאפליקציה עדיין. צור קוד צימוד והקלד אותו בטלפון."),
            theme::ACCENT_SOFT, false, fresh_code },
        /*4*/
        { [&] {
             // A keyring failure is told apart from a network failure: it has its own banner and
             // is the one case that offers the keyring button.
             emit service()._hello(std::nullopt, RelayFailure { MSG_KEYRING_WAIT, "keyring" });
             QCoreApplication::processEvents();
         },
            QStringLiteral("ממתין לפתיחת מחזיק המפתחות · הצימוד לטלפונים שמור"), theme::WARN_SOFT, false,
            fresh_code, true },
        /*5*/
        { [&] {
             // The next good answer must clear the keyring banner and its button again.
             answer_hello({ { "ok", true }, { "paired", true }, { "account_name", "כהן" } });
         },
            QStringLiteral("✓ מחובר לחשבון: כהן"), theme::OK_SOFT, true, again_code },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].set();
        EXPECT_EQ(d.state->text(), cases[i].text) << "case " << i;
        EXPECT_EQ(d.state->textFormat(), Qt::PlainText);
        // Reads the colour as painted, so a style that is set but does not reach the screen fails
        // here.
        EXPECT_EQ(dominant_colour(d.state), QColor(cases[i].background)) << "case " << i;
        EXPECT_EQ(d.b_unpair->isVisible(), cases[i].unpair_shown) << "case " << i;
        EXPECT_EQ(d.b_code->text(), cases[i].code_caption) << "case " << i;
        EXPECT_EQ(d.b_keyring->isVisible(), cases[i].keyring_action_shown) << "case " << i;
    }
}

// Jobs run in the order the relay lists them and each new row goes in at the top, so job 2 stands
// in row 0 and job 1 in row 1.
TEST_F(RemoteDialogTest, JobLogNewestOnTopWithStatusColours)
{
    RemoteDialog& d = open();
    // Registers at once instead of through the opening hello, which is still queued and runs with
    // run_all() below.
    service().relay()->ensure_registered(service().info());
    fake.queue("station.poll",
        RelayReply::json({ { "ok", true },
            { "jobs",
                Json::array({ { { "id", 1 }, { "title", "חלב" }, { "qty", 3 } },
                    { { "id", 2 }, { "fail", true } } }) } }));
    service().poll();
    workers.run_all();
    ASSERT_EQ(d.table->rowCount(), 2);
    // Job 2 came without a title and a quantity: the title stays empty and the quantity falls back
    // to 1.
    EXPECT_EQ(d.table->item(0, 1)->text(), QString());
    EXPECT_EQ(d.table->item(0, 2)->text(), QStringLiteral("1"));
    EXPECT_EQ(d.table->item(0, 3)->text(), QStringLiteral("נכשל · אין מדפסת"));
    EXPECT_EQ(d.table->item(0, 3)->foreground().color(), QColor(theme::DANGER));
    EXPECT_EQ(d.table->item(1, 0)->text(), QStringLiteral("09:30:00"));
    EXPECT_EQ(d.table->item(1, 1)->text(), QStringLiteral("חלב"));
    EXPECT_EQ(d.table->item(1, 3)->text(), QStringLiteral("הודפס · 1 מדבקות ל-TSC"));
    EXPECT_EQ(d.table->item(1, 3)->foreground().color(), QColor(theme::OK));
    // Only the status cell gets a colour of its own here; the title has no brush set and so
    // follows the view's text colour.
    EXPECT_EQ(d.table->item(1, 1)->foreground().style(), Qt::NoBrush);
    EXPECT_EQ(d.table->horizontalHeaderItem(3)->text(), QStringLiteral("מצב"));
}

// Counts on the fake clock, so ten minutes pass without waiting. While a code is on show the
// dialog asks for a hello whenever the seconds left are a multiple of five, besides the hellos the
// service sends by itself.
TEST_F(RemoteDialogTest, PairingCodeCountsDownAndExpires)
{
    RemoteDialog& d = open();
    d.show();
    // Runs the opening hello, which registers the station and empties the queue. What is counted
    // after the click then belongs to the code and the service's own timer.
    workers.run_all();
    QTest::mouseClick(d.b_code, Qt::LeftButton);
    EXPECT_EQ(d.code->text(), QStringLiteral("K7Q2M9"));
    EXPECT_TRUE(d.code->isVisible());
    EXPECT_EQ(fake.routes(), QStringList({ "station.register", "station.hello", "station.pair_code" }));
    EXPECT_TRUE(d.code_info->text().endsWith(QStringLiteral("\nתקף עוד 10:00")));
    EXPECT_EQ(hellos_waiting(), 1); // 600 seconds left: a multiple of five

    clock->advance(535 * 1000);
    EXPECT_EQ(d.code_info->text(),
        QStringLiteral("הקלד את הקוד באפליקציה \"אורבנטה מובייל\" › הוסף עמדה.\nתקף עוד 1:05"));
    // The service's own hellos come 2.5 s after it started and every 15 s.
    auto service_hellos = [&] { return int(clock->elapsed_ms() >= 2500) + int(clock->elapsed_ms() / 15000); };
    // From 595 down to 65 in steps of five is (595 - 65) / 5 + 1 = 107 hellos, after the one at
    // 600. The service adds 1 + 35 = 36 of its own by 535 s, which makes 144.
    EXPECT_EQ(hellos_waiting(), 1 + 107 + service_hellos()); // 595 down to 65
    // 535 + 56 = 591 s have passed and 9 are left, which also shows that the seconds are padded to
    // two digits.
    clock->advance(56 * 1000);
    EXPECT_TRUE(d.code_info->text().endsWith(QStringLiteral("תקף עוד 0:09")));
    clock->advance(9 * 1000);
    EXPECT_EQ(d.code_info->text(), QStringLiteral("פג תוקף הקוד. צור קוד חדש."));
    EXPECT_FALSE(d.code->isVisible());
    EXPECT_FALSE(d._tick->active());
    // From 60 down to 5 is 12 more. With 1 + 40 = 41 of the service's own at 600 s, 1 + 107 + 12 +
    // 41 = 161 wait in the queue.
    EXPECT_EQ(hellos_waiting(), 1 + 107 + 12 + service_hellos()); // 60 down to 5, none at 0
    drop_waiting_work();
}

// Time synchronisation steps the local clock an hour either way while a code is on show: the time
// left, the quick hellos and the expiry follow the monotonic clock and do not move.
TEST_F(RemoteDialogTest, AStepOfTheLocalClockNeitherStretchesNorCutsThePairingCode)
{
    const std::vector<qint64> steps_ms = { /*0: back*/ -3600 * 1000, /*1: forward*/ 3600 * 1000 };
    struct Moment {
        qint64 at_ms; // since the code was made, on the monotonic clock
        QString shown; // the end of code_info
        int code_hellos; // hellos the countdown asked for so far: 600, 595, … seconds left
    };
    const QString expired = QStringLiteral("פג תוקף הקוד. צור קוד חדש.");
    // One hello at the start and one for each full five seconds gives 1 + 300 / 5 = 61 at 300 s;
    // at 599 s the last was at 5 s left, so 120. The final moment lies beyond 600 + 3600 = 4200 s,
    // when a code stretched by the backward step would have ended.
    const std::vector<Moment> moments = {
        { 4000, QStringLiteral("\nתקף עוד 9:56"), 1 },
        { 300000, QStringLiteral("\nתקף עוד 5:00"), 61 },
        { 599000, QStringLiteral("\nתקף עוד 0:01"), 120 },
        { 600000, expired, 120 },
        { 4300000, expired, 120 },
    };
    for (size_t i = 0; i < steps_ms.size(); ++i) {
        SCOPED_TRACE(i);
        // Each round starts a clock at zero, since the moments are measured from there. It must be
        // set before open(), which builds the service with it.
        clock = std::make_shared<FakeStationClock>();
        RemoteDialog& d = open();
        d.show();
        workers.run_all(); // the opening hello registers the station
        QTest::mouseClick(d.b_code, Qt::LeftButton);
        ASSERT_TRUE(d.code->isVisible());
        // The service's own hellos: 2.5 s after it started, then every 15 s.
        auto service_hellos
            = [&] { return int(clock->elapsed_ms() >= 2500) + int(clock->elapsed_ms() / 15000); };
        clock->advance(3000);
        clock->step_wall(steps_ms[i]);
        for (const Moment& moment : moments) {
            // The moments count from the making of the code, which is also the clock's zero,
            // because nothing advances the clock before the click. The first advance is therefore
            // 4000 - 3000 = 1000 ms.
            clock->advance(moment.at_ms - clock->elapsed_ms());
            EXPECT_TRUE(d.code_info->text().endsWith(moment.shown))
                << moment.at_ms << " ms: " << d.code_info->text().toStdString();
            EXPECT_EQ(d.code->isVisible(), moment.shown != expired) << moment.at_ms << " ms";
            EXPECT_EQ(hellos_waiting(), moment.code_hellos + service_hellos()) << moment.at_ms << " ms";
        }
        EXPECT_FALSE(d._tick->active());
        dialog.reset();
        // Needs the old service: called after the delete below, service() would build a new one.
        // Clearing the pointer makes the next open() build a service on the next clock.
        drop_waiting_work();
        delete window.service;
        window.service = nullptr;
    }
}

// The same on the computer's own clocks: libfaketime steps this program's local clock while the
// monotonic clock runs on untouched, as time synchronisation does.
TEST_F(RemoteDialogTest, AStepOfTheComputersClockLeavesThePairingCodeAlone)
{
    const QString library = faketime_library();
    if (library.isEmpty())
        GTEST_SKIP() << "libfaketime is not installed, or cannot be loaded ahead of a sanitizer";
    QTemporaryDir dir;
    const QString offset_file = dir.filePath(QStringLiteral("offset"));
    // Written before the second program starts, so that it begins with an unchanged clock.
    write_text(offset_file, QStringLiteral("+0\n"));
    // The DISABLED_ prefix keeps the other test out of an ordinary run, where no offset file is
    // given.
    EXPECT_TRUE(passes_under_faketime(
        library, offset_file, QStringLiteral("RemoteDialogTest.DISABLED_ComputersClockStepped")));
}

// The second program of the test above, under libfaketime: steps its own local clock through the
// offset file and reads the countdown at once, with no timer to wait for.
TEST_F(RemoteDialogTest, DISABLED_ComputersClockStepped)
{
    // libfaketime reads its offset from the file named here, which lets the program step its own
    // clock while it runs.
    const QString offset_file = qEnvironmentVariable("FAKETIME_TIMESTAMP_FILE");
    ASSERT_FALSE(offset_file.isEmpty());
    // Must come before open(): the clock is chosen when the service is built.
    system_clock = true;
    RemoteDialog& d = open();
    d.show();
    workers.run_all();
    // Taken before the first step, so both steps are measured against the unshifted time. The
    // offsets replace each other and do not add up: the second round stands an hour ahead, not
    // back at zero.
    const QDateTime made = QDateTime::currentDateTime();
    QTest::mouseClick(d.b_code, Qt::LeftButton);
    ASSERT_TRUE(d.code->isVisible());
    for (const int step_s : { -3600, 3600 }) {
        write_text(offset_file, QStringLiteral("%1%2\n").arg(step_s < 0 ? "-" : "+").arg(std::abs(step_s)));
        const qint64 stepped_s = made.secsTo(QDateTime::currentDateTime());
        // Without this check the test would pass when the step had no effect. The 60 s leave room
        // for the time the test itself takes.
        ASSERT_NEAR(double(stepped_s), double(step_s), 60) << "the local clock was not stepped";
        d._countdown();
        const QString text = d.code_info->text();
        // A second may have gone by since the click, so 9:59 is right too. A countdown tied to the
        // local clock would be off by an hour.
        EXPECT_TRUE(text.endsWith(QStringLiteral("\nתקף עוד 10:00"))
            || text.endsWith(QStringLiteral("\nתקף עוד 9:59")))
            << step_s << " s: " << text.toStdString();
        EXPECT_TRUE(d.code->isVisible()) << step_s << " s";
    }
    write_text(offset_file, QStringLiteral("+0\n"));
}

// Asking for a new code and failing must not take away the code already on show, while a hello
// that reports the pairing ends it at once.
TEST_F(RemoteDialogTest, PairingEndsTheCountdownAndFailuresLeaveItRunning)
{
    RemoteDialog& d = open();
    QTest::mouseClick(d.b_code, Qt::LeftButton);
    clock->advance(3000);
    fake.queue("station.pair_code", RelayReply::raw(503, R"({"error": "השרת עמוס"})"));
    QTest::mouseClick(d.b_code, Qt::LeftButton);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].title, QStringLiteral("קוד צימוד"));
    EXPECT_EQ(warnings[0].text, QStringLiteral("השרת עמוס"));
    EXPECT_TRUE(d._tick->active());
    // 600 - 3 = 597 s are left of the first code: the failed request neither restarted nor stopped
    // its countdown.
    EXPECT_TRUE(d.code_info->text().endsWith(QStringLiteral("9:57")));

    answer_hello({ { "ok", true }, { "paired", true }, { "account_name", "כהן" } });
    EXPECT_FALSE(d._tick->active());
    EXPECT_FALSE(d._code_exp.has_value());
    // The dialog was never shown in this test, so isVisible() would be false in any case;
    // isHidden() tells that the label itself was hidden.
    EXPECT_TRUE(d.code->isHidden());
    EXPECT_EQ(d.code_info->text(), QString());
    drop_waiting_work();
}

// Three attempts: answered No, answered Yes with the connection closed, answered Yes and accepted.
// Only the last is followed by a hello.
TEST_F(RemoteDialogTest, UnpairAsksFirst)
{
    RemoteDialog& d = open();
    service().relay()->ensure_registered(service().info());
    answer_hello({ { "ok", true }, { "paired", true } });
    // Empties the queue of the opening hello, and the next line the relay's record, so that the
    // counts and routes below come from unpairing alone.
    workers.run_all();
    fake.clear_requests();

    answer_yes = false;
    d._unpair();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, QStringLiteral("ניתוק"));
    EXPECT_EQ(questions[0].text, QStringLiteral("לנתק את העמדה מהאפליקציה? עבודות שממתינות יבוטלו."));
    EXPECT_TRUE(fake.requests().empty());

    answer_yes = true;
    fake.queue("station.unpair", RelayReply::close());
    d._unpair();
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(hellos_waiting(), 0); // a refused unpair sends no hello
    // Nothing is queued for the route now, so the fake relay gives its ordinary answer and the
    // unpairing goes through.
    d._unpair();
    EXPECT_EQ(fake.routes(), QStringList({ "station.unpair", "station.unpair" }));
    EXPECT_EQ(hellos_waiting(), 1);
    drop_waiting_work();
}

// Expects the files in a fixed order: published, recent, default folder, former default folder,
// added by hand. Only the published file starts out checked.
TEST_F(RemoteDialogTest, CandidatesFromPublishedRecentFolderAndAdded)
{
    QTemporaryDir elsewhere;
    const QString folder = default_projects_dir();
    QDir().mkpath(folder);
    // The upper-case extension must be found as well and the text file left out. Within the folder
    // the names are sorted, so A.TVLX comes before b.tvlx although it is written second.
    for (const char* name : { "b.tvlx", "A.TVLX", "notes.txt" })
        write_text(QDir(folder).filePath(name), "{}");
    // A project saved in the former default folder is still offered.
    const QString former = QDir(former_projects_dir()).filePath("old.tvlx");
    QDir().mkpath(former_projects_dir());
    write_text(former, "{}");
    const QString published = elsewhere.filePath("pub.tvlx");
    const QString recent = elsewhere.filePath("recent.tvlx");
    const QString added = elsewhere.filePath("added.tvlx");
    for (const QString& path : { published, recent, added })
        write_text(path, "{}");
    // Project p2 names a file that was never written, so it must not be offered although it is
    // listed as published.
    write_config(Json { { "base", fake.base().toStdString() },
        { "projects",
            { { "p1", published.toStdString() },
                { "p2", elsewhere.filePath("deleted.tvlx").toStdString() } } },
        { "published", "2026-12-16T18:05" }, { "extra", Json::array({ added.toStdString() }) } });
    // The first path is the published file in another spelling; it must be recognised as the same
    // file and not listed twice.
    window.recent_projects = { elsewhere.path() + "/./pub.tvlx", recent };

    RemoteDialog& d = open();
    QStringList listed;
    QStringList checked;
    for (int i = 0; i < d.list->count(); ++i) {
        listed << d.list->item(i)->data(Qt::UserRole).toString();
        if (d.list->item(i)->checkState() == Qt::Checked) checked << listed.last();
    }
    EXPECT_EQ(listed,
        QStringList({ published, recent, QDir(folder).filePath("A.TVLX"), QDir(folder).filePath("b.tvlx"),
            former, added }));
    EXPECT_EQ(checked, QStringList({ published }));
    // U+2066 and U+2069 isolate the left-to-right path, so that its slashes and parts keep their
    // order inside the right-to-left line.
    EXPECT_EQ(d.list->item(0)->text(),
        QStringLiteral("pub    ·    ") + QChar(0x2066) + elsewhere.path() + QChar(0x2069));
    EXPECT_EQ(d.pub_info->text(), QStringLiteral("פורסם לאחרונה: 2026-12-16 18:05"));

    // Adding a file already listed checks it; the list starts again from the published marks.
    d.list->item(1)->setCheckState(Qt::Checked);
    chosen_file = added;
    QTest::mouseClick(d.b_add, Qt::LeftButton);
    ASSERT_EQ(file_requests.size(), 1u);
    EXPECT_EQ(file_requests[0].filter, QStringLiteral("פרויקט אורבנטה (*.tvlx)"));
    EXPECT_EQ(d._checked(), QStringList({ published, added }));
    EXPECT_TRUE(
        read_all(QDir(home.file(".tarvel-mirelune")).filePath("remote.json")).contains("\"extra\": [\n  \""));
    // The chosen file was already in "extra", so it must not be stored a second time.
    EXPECT_EQ(service().cfg()->data["extra"].size(), 1u);
}

// Publishes three times over one dialog: refused by the relay, accepted, and with nothing checked.
// The catalog is recorded as published only after the relay has accepted it.
TEST_F(RemoteDialogTest, PublishingTellsTheCountsAndKeepsMarksOnFailure)
{
    QTemporaryDir projects;
    Project shop = shop_project(projects.path());
    shop.save(projects.filePath("shop.tvlx"));
    write_products(projects.filePath("data.csv"), { "חלב,7290000000015,5.90" });
    window.recent_projects = { projects.filePath("shop.tvlx") };
    RemoteDialog& d = open();
    EXPECT_EQ(d.pub_info->text(), QStringLiteral("עדיין לא פורסם"));
    d.list->item(0)->setCheckState(Qt::Checked);

    fake.queue("station.catalog", RelayReply::raw(500, R"({"error": "התקנה נכשלה"})"));
    QTest::mouseClick(d.b_pub, Qt::LeftButton);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, QStringLiteral("התקנה נכשלה"));
    // The mark stays so that the user can try again, and no publishing time is saved.
    EXPECT_EQ(d.list->item(0)->checkState(), Qt::Checked);
    EXPECT_FALSE(service().cfg()->data.contains("published"));

    // The counts differ on purpose from the one project and one product sent: the message must
    // show the relay's numbers, with a thousands separator.
    fake.queue(
        "station.catalog", RelayReply::json({ { "ok", true }, { "projects", 3 }, { "products", 12345 } }));
    QTest::mouseClick(d.b_pub, Qt::LeftButton);
    EXPECT_EQ(
        window.statusBar()->currentMessage(), QStringLiteral("✓ פורסמו 3 פרויקטים ו-12,345 מוצרים לחיפוש."));
    const Json sent = fake.requests("station.catalog").back().json();
    EXPECT_EQ(sent["catalog"]["projects"][0]["name"], "מעדניה");
    // The products are grouped under a project id that the test does not know, so it takes the
    // first group, which holds the single row of data.csv.
    EXPECT_EQ(sent["products"].begin().value().size(), 1u);
    EXPECT_EQ(d.pub_info->text(), QStringLiteral("פורסם לאחרונה: 2026-12-17 09:30"));
    EXPECT_EQ(
        service().cfg()->data["projects"].begin().value(), projects.filePath("shop.tvlx").toStdString());
    EXPECT_EQ(d.list->item(0)->checkState(), Qt::Checked);

    // Nothing checked: asked first; No sends nothing.
    d.list->item(0)->setCheckState(Qt::Unchecked);
    fake.clear_requests();
    answer_yes = false;
    QTest::mouseClick(d.b_pub, Qt::LeftButton);
    EXPECT_EQ(questions.back().text, QStringLiteral("לא סומן אף פרויקט. לרוקן את הרשימה באפליקציה?"));
    EXPECT_TRUE(fake.requests().empty());
}

// The box takes its state from the saved setting while the dialog is built, and that must not pass
// for a click. A real click changes the service, its poll timer and the file together.
TEST_F(RemoteDialogTest, AcceptBoxSwitchesAcceptanceAndOpeningChangesNothing)
{
    write_config(Json { { "base", fake.base().toStdString() }, { "accepting", true } });
    RemoteDialog& d = open();
    EXPECT_TRUE(d.accept_cb->isChecked());
    EXPECT_EQ(hellos_waiting(), 1); // only the opening hello, no acceptance change
    QTest::mouseClick(d.accept_cb, Qt::LeftButton);
    EXPECT_FALSE(service().accepting());
    EXPECT_FALSE(service().poll_timer_active());
    EXPECT_TRUE(read_all(QDir(home.file(".tarvel-mirelune")).filePath("remote.json"))
                    .contains("\"accepting\": false"));
}

namespace {
// The hook is given a plain function here, so the count lives outside the fixture. A test sets it
// to zero before it installs the hook.
int unexpected_errors = 0;
void count_unexpected_error(const ErrorReport&) noexcept
{
    ++unexpected_errors;
}
} // namespace

// The click has to be undone when its save fails: the box, the service and the poll timer must all
// still say that nothing is accepted.
TEST_F(RemoteDialogTest, AFailedAcceptanceSaveShowsTheBoxAsItWasAndReportsTheError)
{
    write_config(
        Json { { "base", fake.base().toStdString() }, { "station_id", "st-1" }, { "station_key", "k" } });
    RemoteDialog& d = open();
    store->failing = true; // the key cannot be kept protected, so the file cannot be written
    unexpected_errors = 0;
    // Installed around the click alone and taken out before the checks, so that an error from
    // elsewhere is not counted.
    set_error_hook(count_unexpected_error);
    QTest::mouseClick(d.accept_cb, Qt::LeftButton);
    set_error_hook(nullptr);
    EXPECT_EQ(unexpected_errors, 1);
    EXPECT_FALSE(d.accept_cb->isChecked()) << "the box must not say accepting while nothing polls";
    EXPECT_FALSE(service().accepting());
    EXPECT_FALSE(service().poll_timer_active());
    EXPECT_EQ(hellos_waiting(), 1); // only the opening hello
    drop_waiting_work();
}

namespace {

// Releases a held store after a long while, so that a window that waits on it fails the test
// instead of hanging it.
class Watchdog {
public:
    explicit Watchdog(FakeSecretStore& store)
        : thread_([this, &store] {
            std::unique_lock lock(mutex_);
            // Returns false only when 20 seconds have passed and done_ is still unset; the
            // condition is checked again after a wake-up without cause.
            if (!done_cv_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) {
                // Set before the release, so that a test that this release wakes already sees it.
                fired = true;
                store.release();
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            // The flag is set under the lock so that the thread cannot miss it between checking
            // and going to sleep. The join then keeps the thread from outliving the store and the
            // members it uses.
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        thread_.join();
    }
    std::atomic<bool> fired { false };

private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    // Must stay the last member: the thread starts while the object is being built and uses the
    // mutex, the condition and the flag, which have to exist by then.
    std::thread thread_;
};

} // namespace

// While the station waits for the keyring, the window offers the one action that opens it: a click
// asks the keyring once and the station reads its key as soon as the prompt is over. Enter keeps
// its meaning (a pairing code, which is told why it must wait), and Escape closes the window; neither
// asks the keyring.
TEST_F(RemoteDialogTest, TheKeyringActionOpensTheKeyringAndTheStationGoesOn)
{
    // The key K-9 in the protected form the fake store reads, as if an earlier run had saved it.
    const std::string token = ("fake:" + FakeSecretStore::reversed("K-9").toBase64()).toStdString();
    write_config(Json { { "base", fake.base().toStdString() }, { "station_id", "st-9" },
        { "station_key", { { "protected", token } } } });
    // Locked before the dialog opens, because the opening hello is what tries to read the key.
    store->locked = true;
    RemoteDialog& d = open();
    d.show();
    workers.run_all(); // the opening hello finds the keyring locked
    ASSERT_TRUE(service().waiting_for_keyring());
    ASSERT_TRUE(d.b_keyring->isVisible());
    EXPECT_EQ(d.b_keyring->text(), QStringLiteral("פתח את מחזיק המפתחות"));

    // Without an active window no widget has the focus; the key then goes to the dialog itself.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Return);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, MSG_KEYRING_WAIT);
    EXPECT_EQ(store->unlock_requests.load(), 0);
    EXPECT_TRUE(d.isVisible());

    store->unlocks_on_request = true;
    QTest::mouseClick(d.b_keyring, Qt::LeftButton);
    EXPECT_EQ(store->unlock_requests.load(), 1);
    QCoreApplication::processEvents(); // the hello queued by the prompt's end
    EXPECT_EQ(hellos_waiting(), 1);
    workers.run_all();
    EXPECT_FALSE(service().waiting_for_keyring());
    EXPECT_FALSE(d.b_keyring->isVisible());
    // The station goes on with its stored identity: the hello carries st-9 and no new registration
    // is made.
    EXPECT_EQ(fake.registrations(), 0);
    ASSERT_FALSE(fake.requests("station.hello").empty());
    EXPECT_EQ(fake.requests("station.hello").back().header("x-station-id"), QByteArray("st-9"));

    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    EXPECT_EQ(store->unlock_requests.load(), 1);
}

// The sections scroll in a frame of their own that never holds the keyboard: the window opens with
// it on the first button, and Tab goes round the window's controls in the order they stand.
TEST_F(RemoteDialogTest, TheKeyboardStartsOnTheFirstButtonAndTabSkipsTheScrollingFrame)
{
    RemoteDialog& d = open();
    d.show();
    d.activateWindow();
    // Focus is given only in an active window, so without this wait the walk below could begin
    // with no focus widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QCoreApplication::processEvents();
    std::vector<QWidget*> round;
    // Follows Tab until it comes back to the first stop. The limit of 30 presses ends a walk that
    // never returns there.
    for (int presses = 0; presses < 30 && QApplication::focusWidget(); ++presses) {
        round.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == round.front()) break;
    }
    // The unpair and keyring buttons are missing from the round because they are hidden while the
    // station is unpaired.
    const std::vector<QWidget*> expected { d.b_code, d.list, d.b_add, d.b_pub, d.accept_cb, d.table,
        d.b_close };
    EXPECT_EQ(round, expected) << "the first stop is a "
                               << (round.empty() ? "nothing" : round[0]->metaObject()->className());
}

// A keyring prompt that nobody answers (a locked keyring at start, a first keyring being made while
// the station registers) holds a worker, never the window: its timers tick, the accept box answers
// and saves, and the key is read or stored once the prompt is answered.
TEST_F(RemoteDialogTest, AKeyringPromptStandingOpenNeverHoldsTheWindow)
{
    const std::string token = ("fake:" + FakeSecretStore::reversed("K-9").toBase64()).toStdString();
    struct Case {
        Json config;
        bool locked_after; // how the prompt ends
        QString banner;
    };
    const QString waiting = QStringLiteral("ממתין לפתיחת מחזיק המפתחות · הצימוד לטלפונים שמור");
    const QString unpaired
        = QStringLiteral("העמדה לא מחוברת לאפליקציה עדיין. צור קוד צימוד והקלד אותו בטלפון.");
    const std::vector<Case> cases = {
        /*0: registering, the new key waits to be stored*/
        { Json { { "base", fake.base().toStdString() } }, false, unpaired },
        /*1: the stored key waits to be read, and the keyring stays locked*/
        { Json { { "base", fake.base().toStdString() }, { "station_id", "st-9" },
              { "station_key", { { "protected", token } } } },
            true, waiting },
    };
    const QString file = QDir(home.file(".tarvel-mirelune")).filePath("remote.json");
    for (size_t i = 0; i < cases.size(); ++i) {
        write_config(cases[i].config);
        store->locked = false;
        // From here a call into the store blocks until release(), as a prompt does that nobody
        // answers.
        store->hold();
        Watchdog watchdog(*store);
        StationSetup setup; // real worker threads
        setup.clock = clock;
        setup.transport = make_curl_transport(CurlOptions { fake.ca_file() });
        setup.version = "1.7";
        setup.host_name = "shop-pc";
        // Put in place by hand, so that open() uses this service with real threads and does not
        // build the one that queues its work.
        window.service = new RemoteService(&window, setup);
        RemoteDialog& d = open(); // its opening hello starts a worker
        // Waits until the worker is blocked inside the store; without that the click below could
        // come before the prompt is open.
        ASSERT_TRUE(QTest::qWaitFor([&] { return store->waiting() == 1; }, 30000)) << "case " << i;

        int ticks = 0;
        QTimer ticking;
        QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
        // A tick every 5 ms needs a turning event loop, so five ticks show that the window's
        // thread is not blocked.
        ticking.start(5);
        QTest::mouseClick(d.accept_cb, Qt::LeftButton);
        EXPECT_TRUE(d.accept_cb->isChecked()) << "case " << i;
        EXPECT_TRUE(service().accepting()) << "case " << i;
        EXPECT_TRUE(read_all(file).contains("\"accepting\": true")) << "case " << i;
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 5; }, 30000)) << "case " << i;
        EXPECT_EQ(store->waiting(), 1) << "case " << i << ": the prompt is still open";
        EXPECT_FALSE(watchdog.fired) << "case " << i << ": the window waited on the keyring";

        // Set before the release, so that the worker finds the keyring in its final state when it
        // wakes.
        store->locked = cases[i].locked_after;
        store->release();
        QSignalSpy changed(&service(), &RemoteService::changed);
        // wait() answers true only for a signal that comes during the wait; the count covers one
        // that came just before it.
        ASSERT_TRUE(changed.wait(30000) || changed.count() > 0) << "case " << i;
        QCoreApplication::processEvents();
        EXPECT_EQ(d.state->text(), cases[i].banner) << "case " << i;
        const QByteArray saved = read_all(file);
        EXPECT_TRUE(saved.contains("\"protected\": \"fake:")) << "case " << i;
        EXPECT_TRUE(saved.contains("\"accepting\": true")) << "case " << i;
        if (i == 0) {
            EXPECT_EQ(fake.registrations(), 1);
            EXPECT_TRUE(service().online());
            // The identity is saved in the form the waiting worker made, not only the quick one.
            EXPECT_TRUE(QTest::qWaitFor([&] { return store->protects.load() >= 2; }, 30000));
        } else {
            // The relay is shared by both rounds, so the one registration counted here is the one
            // made in case 0.
            EXPECT_EQ(fake.registrations(), 1) << "a locked keyring registers nothing anew";
            EXPECT_TRUE(saved.contains("\"station_id\": \"st-9\""));
            EXPECT_TRUE(saved.contains(QByteArray::fromStdString(token)));
        }
        dialog.reset();
        delete window.service;
        window.service = nullptr;
    }
}

// Pictures of the station window for a person to look at (right to left, Hebrew, clipping).
// Written only when ORVANTA_SCREENSHOT_DIR names a folder.
TEST_F(RemoteDialogTest, Screenshots)
{
    const QString out = screenshot_dir();
    if (out.isEmpty()) GTEST_SKIP() << "set ORVANTA_SCREENSHOT_DIR to write the pictures";
    ProgramLooks looks;

    const QString folder = default_projects_dir();
    QDir().mkpath(folder);
    for (const char* name : { "מעדניה.tvlx", "מאפייה - מדבקות מחיר לשבוע.tvlx" })
        write_text(QDir(folder).filePath(QString::fromUtf8(name)), "{}");
    write_config(Json { { "base", fake.base().toStdString() },
        { "projects", { { "p1", QDir(folder).filePath("מעדניה.tvlx").toStdString() } } },
        { "published", "2026-12-16T18:05" }, { "station_id", "st-7f3a91c2" }, { "station_key", "k" } });
    RemoteDialog& d = open();
    // At the smallest size, clipped text shows first.
    d.resize(d.minimumSize());
    d.show();
    auto shot = [&](const char* name) {
        // Lets pending layout, painting and queued signals finish before the picture is taken.
        QApplication::processEvents();
        d.grab().save(out + "/station_" + name + ".png");
    };
    shot("1_not_paired");

    QTest::mouseClick(d.b_code, Qt::LeftButton);
    // 600 - 535 = 65 s are left, so the picture shows 1:05.
    clock->advance(535 * 1000);
    shot("2_pairing_code");

    const Json paired = { { "ok", true }, { "paired", true }, { "account_name", "מעדניית כהן - סניף הרצל" } };
    // A standing answer, not a queued one: run_all() below sends the many hellos the countdown
    // asked for, and each has to confirm the pairing or the picture would lose it.
    fake.on("station.hello", [paired](const RelayRequest&) { return RelayReply::json(paired); });
    answer_hello(paired);
    // One job prints, one fails and one brings its quantity as text, so that the log shows both
    // status colours and varied rows.
    fake.queue("station.poll",
        RelayReply::json({ { "ok", true },
            { "jobs",
                Json::array({ { { "id", 1 }, { "title", "גבינה צהובה 200 גרם" }, { "qty", 3 } },
                    { { "id", 2 }, { "title", "חלב 3%" }, { "qty", "12" }, { "fail", true } },
                    { { "id", 3 }, { "title", "לחם שיפון" }, { "qty", 1 } } }) } }));
    service().poll();
    workers.run_all();
    shot("3_paired_with_log");

    emit service()._hello(std::nullopt, RelayFailure { MSG_NO_CONNECTION, "network" });
    shot("4_offline");

    emit service()._hello(std::nullopt, RelayFailure { MSG_KEYRING_WAIT, "keyring" });
    shot("5_waiting_for_keyring");

    drop_waiting_work();
}

// 65 s is 1 * 60 + 5, shown as 1:05. Below a minute the zero for the minutes stays, and the
// seconds always have two digits.
TEST(StatusTexts, LabelsAndTimeLeft)
{
    EXPECT_EQ(status_texts().size(), 3u);
    EXPECT_EQ(time_left_text(65), QStringLiteral("תקף עוד 1:05"));
    EXPECT_EQ(time_left_text(9), QStringLiteral("תקף עוד 0:09"));
    EXPECT_EQ(time_left_text(600), QStringLiteral("תקף עוד 10:00"));
}
