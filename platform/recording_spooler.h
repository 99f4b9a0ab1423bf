#pragma once
// A spooler for tests: it records every step and the bytes written, and fails on request.
#include "platform/raw_spooler.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace orvanta {

class RecordingSpooler final : public RawSpooler {
public:
    // What the test set up and what the steps left; shared by every spooler the factory makes.
    struct Log {
        QStringList steps; // "open TSC", "start_document Orvanta", "start_page", "write 12", ...
        QByteArray written;
        QStringList failing_steps; // step names that throw PrintError("<name> failed")
        std::optional<PrintCause> queue_state; // what the queue says: paused makes open() note it
    };

    explicit RecordingSpooler(std::shared_ptr<Log> log);

    // A factory for replace_raw_spooler_factory whose spoolers all write to log.
    static RawSpoolerFactory factory(const std::shared_ptr<Log>& log);

    void open(const QString& printer_name) override;
    void start_document(const QString& job_name) override;
    void start_page() override;
    void write(QByteArrayView payload) override;
    void end_page() override;
    void end_document() override;
    void cancel_document() override;
    void close() override;
    bool queue_paused() const override;
    std::optional<PrintCause> queue_state(const QString& printer_name) override;

private:
    void step(const QString& name, const QString& detail = {});
    std::shared_ptr<Log> log_;
};

// Puts a factory in place for the lifetime of a test and restores the previous one after it.
class ScopedRawSpooler {
public:
    explicit ScopedRawSpooler(RawSpoolerFactory factory)
        : previous_(replace_raw_spooler_factory(std::move(factory)))
    {
    }
    ~ScopedRawSpooler() { replace_raw_spooler_factory(std::move(previous_)); }
    ScopedRawSpooler(const ScopedRawSpooler&) = delete;
    ScopedRawSpooler& operator=(const ScopedRawSpooler&) = delete;

private:
    RawSpoolerFactory previous_;
};

} // namespace orvanta
