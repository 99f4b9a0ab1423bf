/*
 * Checks how an unexpected error is described, logged and shown in a warning box, whether it is
 * handed over directly, thrown in an event handler or thrown on a worker thread. The fixture
 * points the log at a temporary home and replaces the warning handler, so no real box opens and a
 * test can act while one counts as open. The error hook and the warning handler are process-wide,
 * so the fixture must put them back after each test.
 */
#include "app/error_log.h"
#include "core/datasource/data_error.h"
#include "tests/support/temp_environment.h"
#include "ui/widgets/prompts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orvanta {
namespace {

using testing::TempHome;

// Logs go to a temporary folder and boxes to a list for the life of one test.
class ErrorLogFixture : public ::testing::Test {
protected:
    ErrorLogFixture()
    {
        install_error_hook(home.path());
        // The handler captures this, so it must not outlive the fixture. The box is recorded
        // before inside_box runs, which keeps the outer box first when a second error comes from
        // inside it.
        previous_handler = prompts::set_warning_handler([this](const prompts::Warning& box) {
            boxes.push_back(box);
            box_threads.push_back(QThread::currentThread());
            if (inside_box) inside_box();
        });
    }
    ~ErrorLogFixture() override
    {
        prompts::set_warning_handler(previous_handler);
        install_error_hook(QString());
        // Cleared last, because install_error_hook is the call that puts a hook in place; from
        // here reports go to standard error again.
        set_error_hook(nullptr);
    }

    QString errors_log() const
    {
        QFile file(home.file("errors.log"));
        // A log that cannot be opened reads as empty text, so a test fails on its comparison.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    TempHome home;
    prompts::WarningHandler previous_handler;
    std::vector<prompts::Warning> boxes;
    std::vector<QThread*> box_threads;
    std::function<void()> inside_box;
};

const QRegularExpression ENTRY_HEAD("\\n--- \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ---\\n");

TEST_F(ErrorLogFixture, OneBoxWhileABoxIsOpen)
{
    // The second error comes while the first box runs its own event loop.
    inside_box = [] { hook({ "std::runtime_error", "second", "" }); };
    hook({ "std::runtime_error", "first", "" });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "אורבנטה");
    EXPECT_EQ(boxes[0].parent, nullptr);
    EXPECT_EQ(boxes[0].text,
        "אירעה שגיאה פנימית. העבודה שלך לא נמחקה - מומלץ לשמור.\n\nfirst\n\nפרטים נשמרו בקובץ:\n"
            + home.file("errors.log"));
    // Two entries but one box: an error that comes while a box is open is still logged.
    EXPECT_EQ(errors_log().count(ENTRY_HEAD), 2);

    // Once the box is closed the next error shows a box again.
    inside_box = nullptr;
    hook({ "std::runtime_error", "third", "" });
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(errors_log().count(ENTRY_HEAD), 3);
}

TEST_F(ErrorLogFixture, EmptyMessageLeavesTheMiddleEmpty)
{
    hook({ "int", "", "" });
    ASSERT_EQ(boxes.size(), 1u);
    // Two line breaks stand before the message and two after it, so an empty message leaves four
    // in a row.
    EXPECT_TRUE(boxes[0].text.contains("לשמור.\n\n\n\nפרטים"));
}

TEST_F(ErrorLogFixture, EntriesAreAppendedNeverTruncated)
{
    {
        QFile file(home.file("errors.log"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier entries\n");
    }
    hook({ "std::logic_error", "שגיאה", "in the test" });
    hook({ "std::logic_error", "again", "in the test" });
    const QString log = errors_log();
    EXPECT_TRUE(log.startsWith("earlier entries\n"));
    const QRegularExpression entry("\\n--- \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ---\\n"
                                   "std::logic_error: שגיאה\\nin the test\\n");
    EXPECT_TRUE(entry.match(log).hasMatch()) << log.toStdString();
    EXPECT_TRUE(log.endsWith("std::logic_error: again\nin the test\n"));
}

TEST_F(ErrorLogFixture, ReportNamesKindMessageAndWhere)
{
    struct Case {
        std::function<void()> raise;
        QString kind;
        QString message;
    };
    const Case cases[] = {
        /* 0 */ { [] { throw std::runtime_error("boom"); }, "std::runtime_error", "boom" },
        /* 1 */ { [] { throw DataError("הקובץ לא נמצא"); }, "orvanta::DataError", "הקובץ לא נמצא" },
        /* 2 */ { [] { throw 42; }, "int", "" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        ErrorReport report;
        try {
            cases[i].raise();
        } catch (...) {
            // Must be called inside the handler, because it rethrows the exception to read its
            // text. For 42 the type name demangles to int and the message stays empty, as an int
            // is no std::exception.
            report = describe_current_exception("in case " + QString::number(i));
        }
        EXPECT_EQ(report.kind, cases[i].kind);
        EXPECT_EQ(report.message, cases[i].message);
        EXPECT_EQ(report.where, "in case " + QString::number(i));
    }
}

class ThrowingObject : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User) throw std::runtime_error("handler failed");
        return QObject::event(event);
    }
};

TEST_F(ErrorLogFixture, EscapeFromEventHandlerReachesTheHook)
{
    ThrowingObject receiver;
    receiver.setObjectName("price-list");
    QEvent event(QEvent::User);
    const bool handled
        = notify_guarded(&receiver, &event, [](QObject* target, QEvent* e) { return target->event(e); });
    // The throw left no result to pass on, so the event counts as not handled.
    EXPECT_FALSE(handled);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains("handler failed"));
    const QString log = errors_log();
    EXPECT_TRUE(log.contains("std::runtime_error: handler failed\n"));
    EXPECT_TRUE(log.contains("\"price-list\"")) << log.toStdString();
    EXPECT_TRUE(log.contains("Call stack")) << log.toStdString();
}

TEST_F(ErrorLogFixture, WorkerErrorShowsItsBoxOnTheInterfaceThread)
{
    // run_guarded catches inside the worker; an exception leaving a std::thread's function would
    // end the process.
    std::thread worker([] { run_guarded("station worker", [] { throw std::runtime_error("relay down"); }); });
    worker.join();
    // The entry is in the file before any event is processed, so logging does not wait for the
    // interface thread.
    EXPECT_TRUE(errors_log().contains("std::runtime_error: relay down\nstation worker"));
    EXPECT_TRUE(boxes.empty()); // queued for the interface thread, not shown from the worker
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(box_threads[0], QCoreApplication::instance()->thread());
    EXPECT_TRUE(boxes[0].text.contains("relay down"));
}

} // namespace
} // namespace orvanta
