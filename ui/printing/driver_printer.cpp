#include "ui/printing/driver_printer.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

namespace orvanta {

namespace {

// The printer's own driver behind Qt Print Support, which makes the job a PDF. The PDF is written
// to a file of our own instead of being handed over by the toolkit, whose hand-over waits on a
// silent print service for ever and cannot be withdrawn; print_driver hands it over under a watch,
// with the job options the toolkit would have given.
class QtDriverPrinter final : public DriverPrinter {
public:
    bool select(const QString& printer_name) override
    {
        // QPrinter::setPrinterName keeps the previous printer for a name it does not know, so the
        // name is looked up first and checked again afterwards.
        if (printer_name.isEmpty() || QPrinterInfo::printerInfo(printer_name).isNull()) return false;
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setPrinterName(printer_name);
        if (!printer_->isValid() || printer_->printerName() != printer_name) return false;
        printer_->setFullPage(true);
        // A name without the ".pdf" ending keeps the printer's own engine, with its page sizes.
        document_.setFileTemplate(QDir::tempPath() + QStringLiteral("/orvanta-driver-XXXXXX.job"));
        if (!document_.open()) return false;
        document_.close();
        printer_->setOutputFileName(document_.fileName());
        return true;
    }

    bool set_page_layout(const QPageLayout& layout) override { return printer_->setPageLayout(layout); }
    void set_document_name(const QString& name) override { printer_->setDocName(name); }
    int resolution() const override { return printer_->resolution(); }
    QPaintDevice* paint_device() override { return printer_.get(); }
    bool new_page() override { return printer_->newPage(); }
    void abort() override { printer_->abort(); }

    std::optional<DriverDocument> document() override
    {
        DriverDocument document { document_.fileName(), {} };
        const QPageLayout layout = printer_->pageLayout();
        document.options.emplace_back("media", layout.pageSize().key().toLocal8Bit());
        switch (printer_->duplex()) {
        case QPrinter::DuplexNone:
            document.options.emplace_back("sides", "one-sided");
            break;
        case QPrinter::DuplexAuto:
            document.options.emplace_back("sides",
                layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge"
                                                              : "two-sided-short-edge");
            break;
        case QPrinter::DuplexLongSide:
            document.options.emplace_back("sides", "two-sided-long-edge");
            break;
        case QPrinter::DuplexShortSide:
            document.options.emplace_back("sides", "two-sided-short-edge");
            break;
        }
        if (layout.orientation() == QPageLayout::Landscape) document.options.emplace_back("landscape", "");
        return document;
    }

private:
    std::unique_ptr<QPrinter> printer_;
    QTemporaryFile document_; // removed with the printer, whatever became of the job
};

} // namespace

std::unique_ptr<DriverPrinter> make_qt_driver_printer()
{
    return std::make_unique<QtDriverPrinter>();
}

void install_driver_printing()
{
    replace_driver_printer_factory(&make_qt_driver_printer);
}

} // namespace orvanta
