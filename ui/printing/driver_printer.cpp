#include "ui/printing/driver_printer.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace orvanta {

namespace {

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
        return true;
    }

    bool set_page_layout(const QPageLayout& layout) override { return printer_->setPageLayout(layout); }
    void set_document_name(const QString& name) override { printer_->setDocName(name); }
    int resolution() const override { return printer_->resolution(); }
    QPaintDevice* paint_device() override { return printer_.get(); }
    bool new_page() override { return printer_->newPage(); }
    void abort() override { printer_->abort(); }

private:
    std::unique_ptr<QPrinter> printer_;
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
