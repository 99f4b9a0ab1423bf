#pragma once
// A driver printer for tests: pages are images at the printer's resolution, and every call the
// driver path makes is recorded. Each step can be told to fail.
#include "core/printing/driver_output.h"

#include <QImage>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace orvanta::testing {

struct FakeDriverLog {
    QStringList installed = { QStringLiteral("Office Laser") };
    int resolution = 300;
    bool refuse_layout = false;
    bool refuse_begin = false;
    int fail_new_page_at = -1; // the n-th new_page call (from 0) fails
    // What happened:
    QString selected;
    std::optional<QPageLayout> layout;
    QString document_name;
    int new_page_calls = 0;
    bool aborted = false;
    std::vector<QImage> finished_pages; // pages left behind by new_page
    QImage current_page; // the page the painter is on when it ends
};

class FakeDriverPrinter final : public DriverPrinter {
public:
    explicit FakeDriverPrinter(std::shared_ptr<FakeDriverLog> log)
        : log_(std::move(log))
    {
    }

    static DriverPrinterFactory factory(const std::shared_ptr<FakeDriverLog>& log)
    {
        return [log] { return std::make_unique<FakeDriverPrinter>(log); };
    }

    bool select(const QString& printer_name) override
    {
        log_->selected = printer_name;
        return log_->installed.contains(printer_name);
    }
    bool set_page_layout(const QPageLayout& layout) override
    {
        log_->layout = layout;
        return !log_->refuse_layout;
    }
    void set_document_name(const QString& name) override { log_->document_name = name; }
    int resolution() const override { return log_->resolution; }
    QPaintDevice* paint_device() override
    {
        if (log_->refuse_begin) {
            log_->current_page = QImage();
        } else {
            const QSizeF size_mm = log_->layout->fullRect(QPageLayout::Millimeter).size();
            log_->current_page = QImage(int(std::ceil(size_mm.width() / 25.4 * log_->resolution)),
                int(std::ceil(size_mm.height() / 25.4 * log_->resolution)), QImage::Format_Grayscale8);
            log_->current_page.fill(Qt::white);
        }
        return &log_->current_page;
    }
    bool new_page() override
    {
        if (log_->new_page_calls++ == log_->fail_new_page_at) return false;
        log_->finished_pages.push_back(log_->current_page.copy());
        // Not QImage::fill: that paints, and the driver's painter is still on this page.
        std::memset(log_->current_page.bits(), 255, size_t(log_->current_page.sizeInBytes()));
        return true;
    }
    void abort() override { log_->aborted = true; }

private:
    std::shared_ptr<FakeDriverLog> log_;
};

// Puts a factory in place for one test and restores the previous one after it.
class ScopedDriverPrinter {
public:
    explicit ScopedDriverPrinter(DriverPrinterFactory factory)
        : previous_(replace_driver_printer_factory(std::move(factory)))
    {
    }
    ~ScopedDriverPrinter() { replace_driver_printer_factory(std::move(previous_)); }
    ScopedDriverPrinter(const ScopedDriverPrinter&) = delete;
    ScopedDriverPrinter& operator=(const ScopedDriverPrinter&) = delete;

private:
    DriverPrinterFactory previous_;
};

} // namespace orvanta::testing
