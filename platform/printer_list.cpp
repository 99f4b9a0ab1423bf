#include "platform/printer_list.h"

#include <cups/cups.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace orvanta {

namespace {

// The same naming as Qt's printer information, so a listed name is one the driver path accepts.
QString destination_name(const cups_dest_t& dest)
{
    QString name = QString::fromLocal8Bit(dest.name);
    if (dest.instance) name += u'/' + QString::fromLocal8Bit(dest.instance);
    return name;
}

PrinterList ask_the_print_system()
{
    PrinterList list;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests(&dests);
    for (int i = 0; i < count; ++i) {
        list.names << destination_name(dests[i]);
        if (dests[i].is_default && list.default_name.isEmpty())
            list.default_name = destination_name(dests[i]);
    }
    cupsFreeDests(count, dests);
    return list;
}

// A scheduler that accepts the connection and never answers holds its caller for minutes, and the
// lists are asked for on the window's thread (a template's settings, the print dialogs). So the
// question runs on a thread of its own, one at a time; the caller waits a moment for its answer and
// otherwise takes the last list known.
struct ListQuestion {
    std::mutex mutex;
    std::condition_variable answered;
    std::uint64_t asked = 0;
    std::uint64_t answers = 0;
    std::chrono::steady_clock::time_point since; // when the question in flight was asked
    PrinterList last;
};

constexpr auto ANSWER_WAIT = std::chrono::milliseconds(1500);

} // namespace

PrinterList installed_printers()
{
    static const auto shared = std::make_shared<ListQuestion>();
    const std::shared_ptr<ListQuestion> question = shared; // the asking thread may outlive the static
    std::unique_lock hold(question->mutex);
    const auto now = std::chrono::steady_clock::now();
    if (question->answers == question->asked) {
        const std::uint64_t number = ++question->asked;
        question->since = now;
        std::thread([question, number] {
            PrinterList list = ask_the_print_system();
            std::lock_guard done(question->mutex);
            question->last = std::move(list);
            question->answers = number;
            question->answered.notify_all();
        }).detach();
    }
    // A question long unanswered is not waited for again.
    const std::uint64_t awaited = question->asked;
    question->answered.wait_until(hold, question->since + ANSWER_WAIT, [&] { return question->answers >= awaited; });
    return question->last;
}

} // namespace orvanta
