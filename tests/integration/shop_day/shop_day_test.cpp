// A shop's day through the real window: from the empty program to labels on a printer. The window
// is driven as a user drives it (clicks, typing, drags on the canvas, the dialogs' own controls);
// what leaves the program is judged by a real CUPS scheduler (the bytes its raw queue hands to the
// printer), by ZXing (the barcodes on the label rasters) and by the statistics file.
//
// Pictures of every step are written when ORVANTA_SCREENSHOT_DIR names a folder (run under Xvfb
// with QT_QPA_PLATFORM=xcb to see them as a real display draws them).
#include "app/startup.h"
#include "core/datasource/datasource.h"
#include "core/datasource/value.h"
#include "core/model/model.h"
#include "core/printing/job_tspl.h"
#include "core/printing/label_rows.h"
#include "core/printing/stats.h"
#include "core/remote/remote_service.h"
#include "core/render/render.h"
#include "core/tokens/tokens.h"
#include "platform/data_folders.h"
#include "platform/http_transport.h"
#include "tests/support/cups_scheduler.h"
#include "tests/support/fake_relay.h"
#include "tests/support/fake_secret_store.h"
#include "tests/support/fake_station_clock.h"
#include "tests/support/temp_environment.h"
#include "tests/ui/dialogs/typing.h"
#include "tests/ui/panels/properties_test_support.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/label_view.h"
#include "ui/dialogs/connect_data_dialog.h"
#include "ui/dialogs/data_source_widget.h"
#include "ui/dialogs/field_dialog.h"
#include "ui/dialogs/format_page.h"
#include "ui/dialogs/label_setup_page.h"
#include "ui/dialogs/new_project_wizard.h"
#include "ui/dialogs/template_chooser.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/refresh_scheduler.h"
#include "ui/mainwindow/station_service.h"
#include "ui/mainwindow/welcome_page.h"
#include "ui/panels/preview_bar.h"
#include "ui/panels/properties_panel.h"
#include "ui/printjob/print_job_dialog.h"
#include "ui/station/remote_dialog.h"
#include "ui/station/station_setup.h"
#include "ui/theme/splash.h"
#include "ui/widgets/prompts.h"
#include "ui/widgets/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QUndoStack>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace orvanta;
using namespace orvanta::testing;

namespace {

const QString QUEUE = QStringLiteral("TSC_SHOP");
constexpr int WAIT_MS = 10000;

// The shop's products: Hebrew headers, Hebrew names, valid EAN-13 numbers.
struct Product {
    const char* name;
    const char* price;
    const char* barcode;
    const char* days;
};
const Product PRODUCTS[] = {
    { "חלב 3%", "5.90", "7290000000015", "7" },
    { "לחם אחיד", "8.50", "7290000000022", "3" },
    { "גבינה לבנה", "4.90", "7290000000039", "14" },
    { "חומוס ביתי", "12.90", "7290000000046", "5" },
    { "זיתים", "19.90", "7290000000053", "30" },
};
const QString HEADERS = QStringLiteral("שם מוצר,מחיר,ברקוד,תוקף (ימים)");

// Windows-1255 as the standard code page gives it: ASCII as it is, the Hebrew letters from 0xE0.
QByteArray windows_1255(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            out += char(u);
        else if (u >= 0x05D0 && u <= 0x05EA)
            out += char(0xE0 + (u - 0x05D0));
        else
            ADD_FAILURE() << "no Windows-1255 byte for U+" << std::hex << int(u);
    }
    return out;
}

bool wait_until(const std::function<bool()>& done, int ms = WAIT_MS)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

template <class T> T* by_tooltip(QWidget* root, const QString& tip)
{
    for (T* w : root->findChildren<T*>())
        if (w->toolTip() == tip && w->isVisibleTo(root->window())) return w;
    return nullptr;
}

template <class T> T* by_text(QWidget* root, const QString& text)
{
    for (T* w : root->findChildren<T*>())
        if (w->text() == text) return w;
    return nullptr;
}

void click(QWidget* w)
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
    QApplication::processEvents();
}

// Picks the entry with this item data in a combo box with the keyboard, as a user does.
void choose(QComboBox* box, const QVariant& data)
{
    ASSERT_NE(box, nullptr);
    const int target = box->findData(data);
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i) + u'=' + box->itemData(i).toString();
    ASSERT_GE(target, 0) << data.toString().toStdString() << " not in " << items.join(u',').toStdString();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentIndex(), target);
}

// The rectangle where the style draws an item's check box.
QRect check_box_rect(QAbstractItemView* view, const QRect& item_rect)
{
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = item_rect;
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
}

// The one barcode ZXing finds on a label raster.
QString decode(const QImage& raster)
{
    const QImage gray = raster.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::Code128);
    hints.setTryHarder(true);
    const ZXing::ImageView view(
        gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdString(result.text()) : QStringLiteral("(none)");
}

// What a printer makes of a TSPL job: for every BITMAP row, the barcodes of its two labels (read from
// the left and the right half of the dots, sorted) and the copies its PRINT asks for. A dot is
// printed where its bit is 0, the most significant bit first.
std::vector<std::pair<QStringList, int>> read_tspl_rows(const QByteArray& job)
{
    std::vector<std::pair<QStringList, int>> rows;
    qsizetype at = 0;
    while ((at = job.indexOf("BITMAP ", at)) >= 0) {
        const qsizetype data_at = [&] {
            qsizetype p = at;
            for (int commas = 0; commas < 5 && p >= 0; ++commas)
                p = job.indexOf(',', p + 1);
            return p < 0 ? p : p + 1;
        }();
        if (data_at < 0) break;
        const QList<QByteArray> head = job.mid(at + 7, data_at - at - 8).split(',');
        const int bytes_per_row = head.value(2).toInt();
        const int dot_rows = head.value(3).toInt();
        if (bytes_per_row <= 0 || dot_rows <= 0 || data_at + qsizetype(bytes_per_row) * dot_rows > job.size()) break;
        QImage dots(bytes_per_row * 8, dot_rows, QImage::Format_Grayscale8);
        for (int y = 0; y < dot_rows; ++y) {
            uchar* line = dots.scanLine(y);
            const auto* bits = reinterpret_cast<const uchar*>(job.constData() + data_at + qsizetype(y) * bytes_per_row);
            for (int x = 0; x < bytes_per_row * 8; ++x)
                line[x] = (bits[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
        }
        at = data_at + qsizetype(bytes_per_row) * dot_rows;
        const qsizetype print_at = job.indexOf("PRINT 1,", at);
        const int copies = print_at < 0 ? 0 : job.mid(print_at + 8, job.indexOf('\r', print_at) - print_at - 8).toInt();
        const int half = dots.width() / 2;
        QStringList codes { decode(dots.copy(0, 0, half, dot_rows)), decode(dots.copy(half, 0, dots.width() - half, dot_rows)) };
        codes.sort();
        rows.emplace_back(codes, copies);
    }
    return rows;
}

// The TSPL job the printing road builds for these labels on the template's stock.
QByteArray tspl_job(const Template& t, const LabelBatch& labels)
{
    std::vector<PrintRow> rows = compose_rows(t, labels);
    for (PrintRow& row : rows)
        row.image = prepare(row.image, t);
    return build_tspl(t, rows);
}

qint64 counted(const char* source)
{
    const Json counts = stats::get()["by_source"];
    return counts.contains(source) ? counts[source].get<qint64>() : 0;
}

qint64 counted_total()
{
    const Json all = stats::get();
    return all.contains("total") ? all["total"].get<qint64>() : 0;
}

// The shop's table as an office suite stores it in a workbook: names as texts, prices and barcodes as
// numbers. Built from the smallest package with its sheet replaced; `price0` is the first row's price.
bool write_workbook(const QString& path, const QString& price0)
{
    QByteArray rows = "<row r=\"1\">";
    const QStringList headers = HEADERS.split(u',');
    const auto text_cell = [](const QString& ref, const QString& text) {
        return "<c r=\"" + ref.toUtf8() + "\" t=\"inlineStr\"><is><t>" + text.toUtf8() + "</t></is></c>";
    };
    const auto number_cell = [](const QString& ref, const QString& number) {
        return "<c r=\"" + ref.toUtf8() + "\"><v>" + number.toUtf8() + "</v></c>";
    };
    for (qsizetype c = 0; c < headers.size(); ++c)
        rows += text_cell(QChar(char16_t(u'A' + c)) + QStringLiteral("1"), headers[c]);
    rows += "</row>";
    int r = 2;
    for (const Product& p : PRODUCTS) {
        const QString n = QString::number(r);
        rows += "<row r=\"" + n.toUtf8() + "\">" + text_cell(u'A' + n, QString::fromUtf8(p.name))
            + number_cell(u'B' + n, r == 2 ? price0 : QString::fromUtf8(p.price))
            + number_cell(u'C' + n, QString::fromUtf8(p.barcode))
            + number_cell(u'D' + n, QString::fromUtf8(p.days)) + "</row>";
        ++r;
    }
    const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                             "<sheetData>"
        + rows + "</sheetData></worksheet>";
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(ORVANTA_FIXTURES "/workbooks/minimal.xlsx"), path)) return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), 0, &error);
    if (!archive) return false;
    zip_source_t* source = zip_source_buffer(archive, sheet.constData(), zip_uint64_t(sheet.size()), 0);
    if (!source || zip_file_add(archive, "xl/worksheets/sheet1.xml", source, ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0;
}

// The shop's CSV (Windows-1255, as its spreadsheet saves it) with `price0` as the first row's price.
QByteArray csv_bytes(const QString& price0)
{
    QString text = HEADERS + QStringLiteral("\r\n");
    for (const Product& p : PRODUCTS)
        text += QStringLiteral("%1,%2,%3,%4\r\n")
                    .arg(QString::fromUtf8(p.name), &p == PRODUCTS ? price0 : QString::fromUtf8(p.price),
                        QString::fromUtf8(p.barcode), QString::fromUtf8(p.days));
    return windows_1255(text);
}

// Rewrites a file in place, as a spreadsheet's save does: same file, new content.
bool rewrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(bytes) == bytes.size();
}

// The file's modification time to the nanosecond, and setting it back.
timespec mtime_of(const QString& path)
{
    struct stat st { };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}
bool set_mtime(const QString& path, timespec when)
{
    const timespec times[2] = { when, when };
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// The program's station with two test seams: the relay's certificate authority is the fake
// relay's, and the station's timers run on a clock the test moves.
class ShopStation final : public StationService {
public:
    ShopStation(MainWindow* window, const QString& ca_file, std::shared_ptr<StationClock> clock)
        : StationService(window)
        , window_(*window)
    {
        StationSetup setup = station_setup(*window);
        setup.transport = make_curl_transport(CurlOptions { ca_file });
        setup.clock = std::move(clock);
        setup.host_name = QStringLiteral("shop-pc");
        service_ = new RemoteService(this, setup);
        connect(service_, &RemoteService::changed, this, &StationService::changed);
    }
    std::optional<ChipState> chip_text() const override
    {
        const auto chip = service_->chip_text();
        if (!chip) return std::nullopt;
        return ChipState { chip->first, chip->second };
    }
    QDialog* make_window(QWidget*) override { return new RemoteDialog(&window_); }
    RemoteService* service() override { return service_; }

private:
    WindowApi& window_;
    RemoteService* service_ = nullptr;
};

// The splash's clock with nothing to wait for: the window is shown as soon as it is built.
class NoWaitClock : public StartupClock {
public:
    void start() override { }
    qint64 elapsed_ms() const override { return SPLASH_MIN_MS; }
    void wait_ms(qint64) override { }
};

class ShopDay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CupsScheduler::installed()) GTEST_SKIP() << "cupsd is not installed (scripts/setup-deps installs cups)";
        ASSERT_TRUE(scheduler_error.isEmpty()) << scheduler_error.toStdString();
        // A test may have taken the queue away: every test starts with it in place.
        ASSERT_TRUE(cups().add_raw_queue(QUEUE)) << cups().error().toStdString();
        shots = qEnvironmentVariable("ORVANTA_SCREENSHOT_DIR");
        if (!shots.isEmpty()) QDir().mkpath(shots);

        // A fresh shop: no settings, no statistics, no station yet.
        QSettings(QStringLiteral("Tarvel Nimbrel"), QStringLiteral("Mirelune")).clear();
        QDir(QDir::home().filePath(QStringLiteral(".tarvel-mirelune"))).removeRecursively();
        QDir(QDir::home().filePath(QStringLiteral("Projects"))).removeRecursively();
        QDir().mkpath(QDir::home().filePath(QStringLiteral(".tarvel-mirelune")));
        QFile config(QDir::home().filePath(QStringLiteral(".tarvel-mirelune/remote.json")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QByteArray::fromStdString(Json { { "base", relay.base().toStdString() } }.dump()));
        config.close();

        csv_path = folder.filePath(QStringLiteral("מוצרים.csv"));
        QString text = HEADERS + QStringLiteral("\r\n");
        for (const Product& p : PRODUCTS)
            text += QStringLiteral("%1,%2,%3,%4\r\n")
                        .arg(QString::fromUtf8(p.name), QString::fromUtf8(p.price), QString::fromUtf8(p.barcode),
                            QString::fromUtf8(p.days));
        QFile csv(csv_path);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write(windows_1255(text));
        csv.close();

        prompts::set_warning_handler([this](const prompts::Warning& w) { warnings << w.title + u'|' + w.text; });
        prompts::set_information_handler([this](const prompts::Warning& w) { infos << w.title + u'|' + w.text; });
        prompts::set_question_handler([this](const prompts::Question& q) {
            questions << q.title + u'|' + q.text;
            return true;
        });
        prompts::set_choice_handler([this](const prompts::Choice& c) {
            questions << c.title + u'|' + c.text;
            return prompts::Answer::Discard;
        });
        prompts::set_open_file_handler([this](const prompts::FileRequest& r) {
            file_titles << r.title;
            return file_answer;
        });
        prompts::set_dialog_handler([this](QDialog& dialog) {
            if (!on_dialog) {
                ADD_FAILURE() << "an unexpected dialog: " << dialog.windowTitle().toStdString();
                return int(QDialog::Rejected);
            }
            const auto handler = std::exchange(on_dialog, nullptr);
            dialog.show();
            // Keys go to the active window's focus widget, as on a desktop.
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog)) << dialog.windowTitle().toStdString();
            const int result = handler(dialog);
            dialog.hide();
            return result;
        });

        MainWindow::station_factory() = [this](MainWindow* w) -> StationService* {
            return station = new ShopStation(w, relay.ca_file(), clock);
        };
    }

    // One scheduler for the whole run: libcups keeps talking to the first server it reached.
    static void SetUpTestSuite()
    {
        if (!CupsScheduler::installed()) return;
        scheduler = new CupsScheduler();
        if (!scheduler->start()) scheduler_error = scheduler->error();
    }
    static void TearDownTestSuite()
    {
        delete scheduler; // stops cupsd by its own process id
        scheduler = nullptr;
    }

    void TearDown() override
    {
        win.reset();
        MainWindow::station_factory() = [](MainWindow* w) { return new StationService(w); };
        prompts::set_warning_handler({});
        prompts::set_information_handler({});
        prompts::set_question_handler({});
        prompts::set_choice_handler({});
        prompts::set_open_file_handler({});
        prompts::set_dialog_handler({});
    }

    void shot(QWidget* w, const QString& name)
    {
        if (shots.isEmpty() || !w) return;
        QApplication::processEvents();
        w->grab().save(QDir(shots).filePath(name + QStringLiteral(".png")));
    }

    // Lets the pending preview refresh run now, as its timer would.
    void settle()
    {
        win->_refresh_timer->fire_now();
        QApplication::processEvents();
    }

    // Step 1: the application object is the program's (see main.cpp); the window is built behind the
    // splash as start-up builds it, the splash's wait taken by a clock that does not wait.
    void start_program()
    {
        EXPECT_TRUE(QFileInfo::exists(QDir(log_dir()).filePath(QStringLiteral("crash.log"))))
            << "the logs of the run are in " << log_dir().toStdString();
        EXPECT_TRUE(log_dir().startsWith(qEnvironmentVariable("ProgramData")));
        Splash splash;
        NoWaitClock no_wait;
        win = build_window_behind_splash(
            splash, [&splash](double value) { splash.progress(value); }, no_wait,
            [] { return std::make_unique<MainWindow>(); });
        ASSERT_NE(win, nullptr);
        ASSERT_NE(station, nullptr) << "the window made its station through the factory";
        win->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
        ASSERT_EQ(win->stack->currentWidget(), win->welcome);
        EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
        shot(win.get(), QStringLiteral("01_welcome"));
    }

    // Step 2: the new-project wizard, page by page, through its own controls.
    void run_wizard()
    {
        file_answer = csv_path;
        on_dialog = [this](QDialog& dialog) {
            auto* wizard = qobject_cast<NewProjectWizard*>(&dialog);
            if (!wizard) {
                ADD_FAILURE() << "the wizard was expected";
                return int(QDialog::Rejected);
            }
            wizard->folder = folder.filePath(QStringLiteral("פרויקטים"));
            wizard->_update_path();
            type_text(wizard->name, QStringLiteral("מעדניית השוק 2/3"));
            shot(wizard, QStringLiteral("02_wizard_name"));
            click(wizard->next);
            // The data page: the file comes from the file dialog behind "choose file".
            click(by_text<QPushButton>(wizard->dsw, QStringLiteral("בחר קובץ…")));
            EXPECT_EQ(wizard->dsw->headers(), HEADERS.split(u','));
            shot(wizard, QStringLiteral("03_wizard_data"));
            click(wizard->next);
            // The size page: the 50×30 card, two labels a row, 203 dpi.
            LabelSetupPage* setup = wizard->chooser->setup;
            click(setup->cards[2]);
            EXPECT_EQ(setup->tw->value(), 50.0);
            EXPECT_EQ(setup->th->value(), 30.0);
            type_and_enter(setup->cols, QStringLiteral("2"));
            choose(setup->dpi, 203);
            shot(wizard, QStringLiteral("04_wizard_size"));
            click(wizard->next);
            FormatCard* price = wizard->chooser->formats->card(QStringLiteral("price"));
            click(price);
            EXPECT_EQ(wizard->chooser->key, QStringLiteral("price"));
            shot(wizard, QStringLiteral("05_wizard_format"));
            click(wizard->next);
            return wizard->result();
        };
        click(by_text<QPushButton>(win->welcome, QStringLiteral("  פרויקט חדש")));
        ASSERT_FALSE(on_dialog) << "the wizard never opened";
        ASSERT_TRUE(win->_in_designer()) << warnings.join(u'\n').toStdString();
        project_path = win->project()->path;
        EXPECT_EQ(QFileInfo(project_path).fileName(), QStringLiteral("מעדניית השוק 23.tvlx"));
        EXPECT_EQ(win->project()->name, QStringLiteral("מעדניית השוק 2/3"));
        const TemplatePtr t = win->current_template();
        EXPECT_EQ(t->width, 50.0);
        EXPECT_EQ(t->height, 30.0);
        EXPECT_EQ(t->columns, 2);
        EXPECT_EQ(t->dpi, 203);
        // The table was read from Windows-1255, and the format's fields found their columns.
        ASSERT_EQ(win->rows().size(), std::size(PRODUCTS));
        EXPECT_EQ(display(win->rows()[3].get(QStringLiteral("שם מוצר"))), QString::fromUtf8(PRODUCTS[3].name));
        for (const QString& header : HEADERS.split(u',')) {
            const FieldDef* f = win->project()->get_field(header);
            ASSERT_NE(f, nullptr) << header.toStdString();
            EXPECT_EQ(f->column, header);
        }
        QStringList bound;
        for (const ElementPtr& e : t->elements)
            if (e->source == QStringLiteral("field")) bound << e->field;
        EXPECT_EQ(bound, QStringList({ "שם מוצר", "מחיר", "ברקוד" }));
    }

    ElementPtr element(const QString& id) const
    {
        for (const ElementPtr& e : win->current_template()->elements)
            if (e->id == id) return e;
        return nullptr;
    }

    QPoint at(double x_mm, double y_mm) const { return win->canvas->view->mapFromScene(QPointF(x_mm, y_mm)); }

    // Step 3: a field, its element, a drag, a font size, undo and redo, the preview's rows.
    void design()
    {
        settle();
        shot(win.get(), QStringLiteral("06_designer"));
        // A new field bound to the expiry column, through the field dialog.
        on_dialog = [](QDialog& dialog) {
            auto* fields = qobject_cast<FieldDialog*>(&dialog);
            if (!fields) return int(QDialog::Rejected);
            type_text(fields->name, QStringLiteral("ימים לתוקף"));
            choose(fields->col, QStringLiteral("תוקף (ימים)"));
            click(by_text<QPushButton>(fields, QStringLiteral("שמור")));
            return fields->result();
        };
        click(by_tooltip<QToolButton>(win.get(), QStringLiteral("הוסף שדה ידני")));
        ASSERT_FALSE(on_dialog) << "the field dialog never opened";
        const FieldDef* days = win->project()->get_field(QStringLiteral("ימים לתוקף"));
        ASSERT_NE(days, nullptr);
        EXPECT_EQ(days->column, QStringLiteral("תוקף (ימים)"));

        // It is dropped on a free spot of the label, as the field list's drag delivers it.
        const size_t before = win->current_template()->elements.size();
        {
            std::unique_ptr<QMimeData> data(field_mime_data(QStringLiteral("ימים לתוקף")));
            QWidget* viewport = win->canvas->view->viewport();
            const QPointF pixel = at(30, 1.5);
            QDragEnterEvent enter(pixel.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &enter);
            QDropEvent drop(pixel, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &drop);
            ASSERT_TRUE(drop.isAccepted());
        }
        ASSERT_EQ(win->current_template()->elements.size(), before + 1);
        const QString new_id = win->current_template()->elements.back()->id;
        ElementPtr added = element(new_id);
        EXPECT_EQ(added->source, QStringLiteral("field"));
        EXPECT_EQ(added->field, QStringLiteral("ימים לתוקף"));
        settle();

        // The "today" text is dragged 2 mm down with the mouse on the view, clear of the barcode.
        ElementPtr today;
        for (const ElementPtr& e : win->current_template()->elements)
            if (e->text == QStringLiteral("{{today}}")) today = e;
        ASSERT_NE(today, nullptr);
        const QString today_id = today->id;
        const double x0 = today->x;
        const double y0 = today->y;
        QWidget* viewport = win->canvas->view->viewport();
        const QPointF grip(x0 + 3, y0 + today->h / 2);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at(grip.x(), grip.y()));
        QTest::mouseMove(viewport, at(grip.x(), grip.y() + 1));
        QTest::mouseMove(viewport, at(grip.x(), grip.y() + 2));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(grip.x(), grip.y() + 2));
        settle();
        const double moved_y = element(today_id)->y;
        EXPECT_NEAR(moved_y, y0 + 2, 0.6);
        EXPECT_NEAR(element(today_id)->x, x0, 0.5);
        const int steps_after_drag = win->undo->index();

        // Its font size is set in the properties panel of the selected element.
        ASSERT_EQ(win->_selected().size(), 1u);
        auto* size = win->props->body()->findChildren<QSpinBox*>().value(0);
        ASSERT_NE(size, nullptr);
        const double size0 = element(today_id)->size.value();
        type_and_enter(size, QStringLiteral("9"));
        settle();
        EXPECT_EQ(element(today_id)->size.value(), 9.0);
        ASSERT_EQ(win->undo->index(), steps_after_drag + 1);
        shot(win.get(), QStringLiteral("07_designer_edited"));

        // Undo twice (the size, then the drag), redo once (the drag again).
        click(win->b_undo);
        click(win->b_undo);
        EXPECT_EQ(element(today_id)->size.value(), size0);
        EXPECT_NEAR(element(today_id)->y, y0, 1e-9);
        click(win->b_redo);
        settle();
        EXPECT_NEAR(element(today_id)->y, moved_y, 1e-9);
        EXPECT_EQ(element(today_id)->size.value(), size0);
        EXPECT_NE(element(new_id), nullptr) << "the dropped field stays";

        // The template prints to the shop's printer, chosen in the panel with nothing selected.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at(49.5, 29.5));
        settle();
        ASSERT_TRUE(win->_selected().empty());
        choose(field_of<QComboBox>(win->props->body(), QStringLiteral("מדפסת")), QUEUE);
        EXPECT_EQ(win->current_template()->printer, QUEUE);

        // The preview bar steps through the rows.
        EXPECT_EQ(win->preview_mode, QStringLiteral("data"));
        click(win->preview->btn_next);
        click(win->preview->btn_next);
        settle();
        EXPECT_EQ(win->row_index, 2);
        EXPECT_EQ(display(win->current_record().get(QStringLiteral("שם מוצר"))), QString::fromUtf8(PRODUCTS[2].name));
        shot(win.get(), QStringLiteral("08_designer_row3"));
        click(win->preview->btn_prev);
        settle();
        EXPECT_EQ(win->row_index, 1);
    }

    // The labels the shop expects for these table rows (index, copies), made without the window.
    LabelBatch expected_labels(const std::vector<std::pair<int, int>>& chosen) const
    {
        const Template& t = *win->current_template();
        LabelBatch labels;
        std::int64_t counter = t.counter_start;
        for (const auto& [i, copies] : chosen) {
            Context ctx(win->record_from_row(win->rows()[size_t(i)]), counter);
            labels.push_back({ render_template(t, win->project(), ctx, true), copies });
            counter += t.counter_step;
        }
        return labels;
    }

    // Step 4 (and 5 again): three rows ticked with 2, 1 and 5 copies in the print job dialog, and
    // printed to the queue. Returns the bytes the printer received.
    QByteArray print_three_rows(const QString& picture = {})
    {
        on_dialog = [this, picture](QDialog& dialog) {
            auto* job = qobject_cast<PrintJobDialog*>(&dialog);
            if (!job) return int(QDialog::Rejected);
            if (!picture.isEmpty()) shot(job, picture + QStringLiteral("_opened"));
            choose(job->pr, QUEUE);
            EXPECT_EQ(job->mode->currentData().toString(), QStringLiteral("tspl"));
            const std::pair<int, const char*> ticks[] = { { 0, "2" }, { 2, "1" }, { 3, "5" } };
            for (const auto& [row, copies] : ticks) {
                const QModelIndex check = job->table->model()->index(row, COL_CHECK);
                job->table->scrollTo(check);
                QTest::mouseClick(job->table->viewport(), Qt::LeftButton, {},
                    check_box_rect(job->table, job->table->visualRect(check)).center());
                EXPECT_EQ(check.data(Qt::CheckStateRole).toInt(), Qt::Checked) << row;
                job->table->setCurrentIndex(job->table->model()->index(row, COL_COPIES));
                job->table->setFocus();
                QTest::keyClicks(job->table, QString::fromLatin1(copies));
                QWidget* editor = QApplication::focusWidget();
                EXPECT_NE(editor, job->table) << "typing opened no editor";
                if (editor) QTest::keyClick(editor, Qt::Key_Return);
                QApplication::processEvents();
            }
            if (!picture.isEmpty()) shot(job, picture);
            click(job->go);
            wait_until([job] { return !job->batch_running(); });
            return int(QDialog::Accepted);
        };
        click(by_text<QPushButton>(win.get(), QStringLiteral("  הדפסה מהקובץ")));
        EXPECT_FALSE(on_dialog) << "the print job dialog never opened";
        return cups().next_job(QUEUE).value_or("(nothing arrived)");
    }

    void check_print(const QByteArray& received)
    {
        const std::vector<std::pair<int, int>> chosen = { { 0, 2 }, { 2, 1 }, { 3, 5 } };
        const LabelBatch labels = expected_labels(chosen);
        const QByteArray expected = tspl_job(*win->current_template(), labels);
        EXPECT_EQ(received.size(), expected.size());
        EXPECT_TRUE(received == expected) << "the queue received other bytes than the job of these labels";
        // 8 labels two a row: (1 1) and (2 3) once each, then (3 3) printed twice.
        EXPECT_EQ(received.count("PRINT 1,1\r\n"), 2);
        EXPECT_EQ(received.count("PRINT 1,2\r\n"), 1);
        for (size_t k = 0; k < chosen.size(); ++k)
            EXPECT_EQ(decode(labels[k].image), QString::fromLatin1(PRODUCTS[chosen[k].first].barcode)) << k;
        // What the printer makes of the bytes: the rows' labels scan as the ticked products.
        const QString a = QString::fromLatin1(PRODUCTS[0].barcode);
        const QString b = QString::fromLatin1(PRODUCTS[2].barcode);
        const QString c = QString::fromLatin1(PRODUCTS[3].barcode);
        const std::vector<std::pair<QStringList, int>> printed = read_tspl_rows(received);
        const std::vector<std::pair<QStringList, int>> ticked
            = { { { a, a }, 1 }, { { b, c }, 1 }, { { c, c }, 2 } };
        EXPECT_EQ(printed, ticked);
    }

    // The TSPL job of the ticked rows (index, copies) as the table file on disk holds them now, read
    // apart from the window.
    QByteArray job_from_file(const QString& path, const std::vector<std::pair<int, int>>& chosen) const
    {
        const LoadedTable table = load(DataSource { path, QString(), 1 });
        const Template& t = *win->current_template();
        LabelBatch labels;
        std::int64_t counter = t.counter_start;
        for (const auto& [i, copies] : chosen) {
            Context ctx(win->record_from_row(table.rows.at(size_t(i))), counter);
            labels.push_back({ render_template(t, win->project(), ctx, true), copies });
            counter += t.counter_step;
        }
        return tspl_job(t, labels);
    }

    // Prints rows 1, 3 and 4 and checks that the queue received the labels of the file as it is now,
    // and that the table was read again (its note shown) exactly when `reread`.
    QByteArray print_checked(const QString& path, bool reread, const char* step)
    {
        win->statusBar()->clearMessage();
        QString note_at_open;
        on_dialog = [this, &note_at_open](QDialog& dialog) {
            note_at_open = win->statusBar()->currentMessage();
            return print_handler(dialog);
        };
        click(by_text<QPushButton>(win.get(), QStringLiteral("  הדפסה מהקובץ")));
        EXPECT_FALSE(on_dialog) << step << ": the print job dialog never opened";
        const QByteArray received = cups().next_job(QUEUE).value_or("(nothing arrived)");
        const QByteArray expected = job_from_file(path, { { 0, 2 }, { 2, 1 }, { 3, 5 } });
        EXPECT_EQ(received.size(), expected.size()) << step;
        EXPECT_TRUE(received == expected) << step << ": the queue received other labels than the file's rows";
        // The read that the user did not start shows its note, as a reload does.
        EXPECT_EQ(note_at_open, reread ? QStringLiteral("נטענו 5 שורות") : QString()) << step;
        return received;
    }

    // The print job dialog's part of print_three_rows: three rows ticked with copies, printed.
    int print_handler(QDialog& dialog)
    {
        auto* job = qobject_cast<PrintJobDialog*>(&dialog);
        if (!job) return int(QDialog::Rejected);
        choose(job->pr, QUEUE);
        const std::pair<int, const char*> ticks[] = { { 0, "2" }, { 2, "1" }, { 3, "5" } };
        for (const auto& [row, copies] : ticks) {
            const QModelIndex check = job->table->model()->index(row, COL_CHECK);
            job->table->scrollTo(check);
            QTest::mouseClick(job->table->viewport(), Qt::LeftButton, {},
                check_box_rect(job->table, job->table->visualRect(check)).center());
            job->table->setCurrentIndex(job->table->model()->index(row, COL_COPIES));
            job->table->setFocus();
            QTest::keyClicks(job->table, QString::fromLatin1(copies));
            if (QWidget* editor = QApplication::focusWidget(); editor != job->table)
                QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
        }
        click(job->go);
        wait_until([job] { return !job->batch_running(); });
        return int(QDialog::Accepted);
    }

    static inline CupsScheduler* scheduler = nullptr;
    static inline QString scheduler_error;
    static CupsScheduler& cups() { return *scheduler; }
    FakeRelay relay;
    std::shared_ptr<FakeStationClock> clock = std::make_shared<FakeStationClock>();
    ScopedSecretStore secrets { std::make_shared<FakeSecretStore>() };
    QTemporaryDir folder;
    QString csv_path;
    QString project_path;
    QString shots;
    std::unique_ptr<MainWindow> win;
    ShopStation* station = nullptr;
    std::function<int(QDialog&)> on_dialog;
    QString file_answer;
    QStringList warnings;
    QStringList infos;
    QStringList questions;
    QStringList file_titles;
};

TEST_F(ShopDay, FromAnEmptyProgramToLabelsOnThePrinterAndFromThePhone)
{
    ASSERT_NO_FATAL_FAILURE(start_program());
    ASSERT_NO_FATAL_FAILURE(run_wizard());
    ASSERT_NO_FATAL_FAILURE(design());

    // Step 4: the print job dialog, the queue, the decoder and the statistics.
    const QByteArray first = print_three_rows(QStringLiteral("09_print_job"));
    check_print(first);
    EXPECT_EQ(counted("desktop"), 8);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(win->statusBar()->currentMessage().contains(QUEUE))
        << win->statusBar()->currentMessage().toStdString();
    shot(win.get(), QStringLiteral("10_printed"));

    // Step 5: save, close the program, start it again and open the project from the recent list:
    // the same bytes.
    click(by_tooltip<QToolButton>(win.get(), QStringLiteral("שמור (Ctrl+S)")));
    EXPECT_FALSE(win->dirty);
    EXPECT_EQ(win->statusBar()->currentMessage(), QStringLiteral("הפרויקט נשמר"));
    click(win->proj_lbl);
    ASSERT_EQ(win->stack->currentWidget(), win->welcome);
    EXPECT_TRUE(win->close());
    win.reset();
    EXPECT_TRUE(questions.isEmpty()) << questions.join(u'\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(start_program());
    ASSERT_EQ(win->welcome->recent->count(), 1);
    QListWidgetItem* item = win->welcome->recent->item(0);
    EXPECT_EQ(item->data(Qt::UserRole).toString(), project_path);
    shot(win.get(), QStringLiteral("11_welcome_recent"));
    QTest::mouseClick(win->welcome->recent->viewport(), Qt::LeftButton, {},
        win->welcome->recent->visualItemRect(item).center());
    ASSERT_TRUE(win->_in_designer());
    settle();
    EXPECT_EQ(win->current_template()->printer, QUEUE);
    const QByteArray again = print_three_rows();
    EXPECT_TRUE(again == first) << "the reopened project printed other bytes";
    EXPECT_EQ(counted("desktop"), 16);

    // Step 6: the station pairs, publishes the project and runs one phone job of 3 labels.
    on_dialog = [this](QDialog& dialog) {
        auto* d = qobject_cast<RemoteDialog*>(&dialog);
        if (!d) return int(QDialog::Rejected);
        // The hello of an opening station window finds the station not paired yet.
        EXPECT_TRUE(wait_until([this] { return !relay.requests(QStringLiteral("station.hello")).empty(); }));
        click(d->b_code);
        EXPECT_EQ(d->code->text(), QStringLiteral("K7Q2M9"));
        shot(d, QStringLiteral("12_station_code"));
        // The phone typed the code: the next hello says paired.
        relay.on(QStringLiteral("station.hello"), [](const RelayRequest&) {
            return RelayReply::json({ { "ok", true }, { "paired", true }, { "account_name", "מעדניית השוק" } });
        });
        clock->advance(HELLO_MS);
        EXPECT_TRUE(wait_until([d] { return d->svc->paired(); })) << "the station never heard it was paired";
        EXPECT_EQ(d->state->text(), QStringLiteral("✓ מחובר לחשבון: מעדניית השוק"));
        QListWidgetItem* entry = nullptr;
        for (int i = 0; i < d->list->count(); ++i)
            if (d->list->item(i)->data(Qt::UserRole).toString() == project_path) entry = d->list->item(i);
        if (!entry) {
            ADD_FAILURE() << "the project is not offered for publishing";
            return int(QDialog::Rejected);
        }
        d->list->scrollToItem(entry);
        QTest::mouseClick(d->list->viewport(), Qt::LeftButton, {},
            check_box_rect(d->list, d->list->visualItemRect(entry)).center());
        EXPECT_EQ(entry->checkState(), Qt::Checked);
        click(d->b_pub);
        EXPECT_FALSE(d->accept_cb->isChecked());
        d->accept_cb->setFocus();
        QTest::keyClick(d->accept_cb, Qt::Key_Space);
        EXPECT_TRUE(d->accept_cb->isChecked());
        EXPECT_TRUE(d->svc->accepting());
        shot(d, QStringLiteral("13_station_paired"));
        click(d->b_close);
        return d->result();
    };
    click(by_tooltip<QToolButton>(win.get(), QStringLiteral("שליחה מהטלפון: חיבור, פרסום תבניות וקבלת הדפסות")));
    ASSERT_FALSE(on_dialog) << "the station window never opened";
    ASSERT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    const auto catalogs = relay.requests(QStringLiteral("station.catalog"));
    ASSERT_EQ(catalogs.size(), 1u);
    const Json published = catalogs.front().json()["catalog"]["projects"];
    ASSERT_EQ(published.size(), 1u);
    const std::string project_id = published[0]["id"].get<std::string>();
    const std::string template_id = published[0]["templates"][0]["id"].get<std::string>();
    EXPECT_EQ(template_id, win->current_template()->id.toStdString());
    // The phones search the table's products by name and barcode, with their source rows.
    const Json products = catalogs.front().json()["products"][project_id];
    ASSERT_EQ(products.size(), std::size(PRODUCTS));
    EXPECT_EQ(products[4]["name"], PRODUCTS[4].name);
    EXPECT_EQ(products[4]["barcode"], PRODUCTS[4].barcode);
    EXPECT_EQ(products[4]["row"], 6);

    const Json job = { { "id", 41 }, { "project_id", project_id }, { "template_id", template_id },
        { "title", "זיתים · מדבקה 50×30" },
        { "product", { { "name", PRODUCTS[4].name }, { "row", 6 } } }, { "qty", 3 } };
    relay.queue(QStringLiteral("station.poll"), RelayReply::json({ { "ok", true }, { "jobs", Json::array({ job }) } }));
    RemoteService* service = win->remote();
    ASSERT_NE(service, nullptr);
    clock->advance(POLL_MS);
    ASSERT_TRUE(wait_until([service] { return !service->log().empty(); })) << "the phone job never ran";
    EXPECT_EQ(service->log().front().status, QStringLiteral("printed")) << service->log().front().message.toStdString();
    const QByteArray phone = cups().next_job(QUEUE).value_or("(nothing arrived)");
    const QByteArray expected_phone = tspl_job(*win->current_template(), expected_labels({ { 4, 3 } }));
    EXPECT_EQ(phone.size(), expected_phone.size());
    EXPECT_TRUE(phone == expected_phone) << "the phone job's bytes differ from its label's job";
    // Three labels two a row: a full row, then one label beside an empty place.
    const QString e = QString::fromLatin1(PRODUCTS[4].barcode);
    const std::vector<std::pair<QStringList, int>> phone_rows = { { { e, e }, 1 }, { { "(none)", e }, 1 } };
    EXPECT_EQ(read_tspl_rows(phone), phone_rows);
    EXPECT_EQ(counted("phone"), 3);
    EXPECT_TRUE(win->statusBar()->currentMessage().contains(QStringLiteral("זיתים · מדבקה 50×30 × 3")))
        << win->statusBar()->currentMessage().toStdString();
    EXPECT_EQ(counted("desktop"), 16);
    // The phone hears that its job was printed.
    ASSERT_TRUE(wait_until([this] { return !relay.requests(QStringLiteral("station.report")).empty(); }))
        << relay.routes().join(u',').toStdString();
    const Json report = relay.requests(QStringLiteral("station.report")).front().json();
    EXPECT_EQ(report["job_id"], 41);
    EXPECT_EQ(report["status"], "printed");
    shot(win.get(), QStringLiteral("14_phone_printed"));
    // No unexpected error reached the program's error hook all day.
    EXPECT_FALSE(QFileInfo::exists(QDir(log_dir()).filePath(QStringLiteral("errors.log"))))
        << read_all(QDir(log_dir()).filePath(QStringLiteral("errors.log"))).toStdString();
}

// A price changed in the shop's spreadsheet reaches the next print: the table is read again before
// the print when its file changed on disk (rewritten, or replaced by a file of the same size and
// time), and only then.
TEST_F(ShopDay, ASavedPriceReachesTheNextPrint)
{
    ASSERT_NO_FATAL_FAILURE(start_program());
    ASSERT_NO_FATAL_FAILURE(run_wizard());
    settle();
    const QByteArray first = print_checked(csv_path, false, "as opened");

    ASSERT_TRUE(rewrite(csv_path, csv_bytes(QStringLiteral("6.40"))));
    const QByteArray second = print_checked(csv_path, true, "price saved in place");
    EXPECT_FALSE(second == first) << "the new price printed the same labels";
    EXPECT_EQ(display(win->rows()[0].get(QStringLiteral("מחיר"))), QStringLiteral("6.40"));

    print_checked(csv_path, false, "nothing changed");

    // Another file of the same size and time renamed over the table: only its identity tells.
    const timespec when = mtime_of(csv_path);
    const QString other = folder.filePath(QStringLiteral("saved.tmp"));
    ASSERT_TRUE(rewrite(other, csv_bytes(QStringLiteral("7.40"))));
    ASSERT_EQ(QFileInfo(other).size(), QFileInfo(csv_path).size());
    ASSERT_TRUE(set_mtime(other, when));
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(csv_path).constData()), 0);
    ASSERT_EQ(mtime_of(csv_path).tv_nsec, when.tv_nsec);
    const QByteArray third = print_checked(csv_path, true, "file replaced");
    EXPECT_FALSE(third == second);
    EXPECT_EQ(display(win->rows()[0].get(QStringLiteral("מחיר"))), QStringLiteral("7.40"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(ShopDay, APriceSavedInAWorkbookReachesTheNextPrint)
{
    csv_path = folder.filePath(QStringLiteral("מוצרים.xlsx"));
    ASSERT_TRUE(write_workbook(csv_path, QStringLiteral("5.9")));
    ASSERT_NO_FATAL_FAILURE(start_program());
    ASSERT_NO_FATAL_FAILURE(run_wizard());
    settle();
    const QByteArray first = print_checked(csv_path, false, "as opened");

    const QString saved = folder.filePath(QStringLiteral("saved.xlsx"));
    ASSERT_TRUE(write_workbook(saved, QStringLiteral("6.4")));
    QFile in(saved);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(rewrite(csv_path, in.readAll()));
    const QByteArray second = print_checked(csv_path, true, "price saved in place");
    EXPECT_FALSE(second == first) << "the new price printed the same labels";
    EXPECT_EQ(display(win->rows()[0].get(QStringLiteral("מחיר"))), QStringLiteral("6.4"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(ShopDay, BadInputGetsAHebrewMessageAndLosesNothing)
{
    ASSERT_NO_FATAL_FAILURE(start_program());
    ASSERT_NO_FATAL_FAILURE(run_wizard());
    settle();
    choose(field_of<QComboBox>(win->props->body(), QStringLiteral("מדפסת")), QUEUE);
    click(by_tooltip<QToolButton>(win.get(), QStringLiteral("שמור (Ctrl+S)")));
    ASSERT_FALSE(win->dirty);
    const std::vector<FieldDef> fields = win->project()->fields;

    // The table is replaced by a damaged workbook: the reason in Hebrew, fields and bindings kept.
    const QString broken = folder.filePath(QStringLiteral("מוצרים.xlsx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVANTA_FIXTURES "/workbooks/damaged/truncated.xlsx"), broken));
    file_answer = broken;
    on_dialog = [this](QDialog& dialog) {
        auto* connect = qobject_cast<ConnectDataDialog*>(&dialog);
        if (!connect) return int(QDialog::Rejected);
        click(by_text<QPushButton>(connect->dsw, QStringLiteral("בחר קובץ…")));
        EXPECT_TRUE(connect->dsw->status->text().startsWith(QStringLiteral("⚠ שגיאה בקריאת הקובץ: ")))
            << connect->dsw->status->text().toStdString();
        shot(connect, QStringLiteral("20_broken_workbook"));
        click(by_text<QPushButton>(connect, QStringLiteral("שמור")));
        return connect->result();
    };
    win->connect_data(); // the data link of the fields panel
    ASSERT_FALSE(on_dialog) << "the data dialog never opened";
    ASSERT_TRUE(win->data_error.has_value());
    EXPECT_TRUE(win->data_error->startsWith(QStringLiteral("שגיאה בקריאת הקובץ: "))) << win->data_error->toStdString();
    EXPECT_EQ(win->statusBar()->currentMessage(), QStringLiteral("⚠ ") + *win->data_error);
    EXPECT_EQ(win->project()->fields, fields);
    shot(win.get(), QStringLiteral("21_designer_broken_workbook"));

    // Back to the good table for the rest.
    file_answer = csv_path;
    on_dialog = [](QDialog& dialog) {
        auto* connect = qobject_cast<ConnectDataDialog*>(&dialog);
        if (!connect) return int(QDialog::Rejected);
        click(by_text<QPushButton>(connect->dsw, QStringLiteral("בחר קובץ…")));
        click(by_text<QPushButton>(connect, QStringLiteral("שמור")));
        return connect->result();
    };
    win->connect_data();
    ASSERT_EQ(win->rows().size(), std::size(PRODUCTS));
    EXPECT_EQ(win->project()->fields, fields);

    // The printer's queue goes away while the print job dialog is open: the message names it and
    // nothing is counted.
    warnings.clear();
    on_dialog = [this](QDialog& dialog) {
        auto* job = qobject_cast<PrintJobDialog*>(&dialog);
        if (!job) return int(QDialog::Rejected);
        choose(job->pr, QUEUE);
        const QModelIndex check = job->table->model()->index(0, COL_CHECK);
        QTest::mouseClick(job->table->viewport(), Qt::LeftButton, {},
            check_box_rect(job->table, job->table->visualRect(check)).center());
        EXPECT_TRUE(cups().remove_queue(QUEUE)) << cups().error().toStdString();
        click(job->go);
        wait_until([job] { return !job->batch_running(); });
        return int(QDialog::Accepted);
    };
    click(by_text<QPushButton>(win.get(), QStringLiteral("  הדפסה מהקובץ")));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], QStringLiteral("ההדפסה נכשלה|המדפסת '") + QUEUE + QStringLiteral("' לא נמצאה"));
    EXPECT_EQ(counted_total(), 0);
    EXPECT_FALSE(cups().job_arrives(QUEUE, 300));

    // The project file cannot be replaced: "save failed", the old file as it was, the changes kept.
    const QByteArray before = read_all(project_path);
    choose(field_of<QComboBox>(win->props->body(), QStringLiteral("רזולוציה")), 300);
    ASSERT_EQ(win->current_template()->dpi, 300);
    ASSERT_TRUE(win->dirty);
    warnings.clear();
    QFile::setPermissions(project_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    click(by_tooltip<QToolButton>(win.get(), QStringLiteral("שמור (Ctrl+S)")));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("שמירה נכשלה|"))) << warnings[0].toStdString();
    EXPECT_EQ(read_all(project_path), before);
    EXPECT_TRUE(win->dirty);
    EXPECT_TRUE(win->windowTitle().contains(QStringLiteral(" •")));
    shot(win.get(), QStringLiteral("22_save_failed"));
}

} // namespace
