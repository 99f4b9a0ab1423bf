// The window and the dialogs on the screens shops have: small screens, 125 to 200 % scaling, a
// desktop panel, Wayland. Each opens within the free area of its screen with the preview bar and
// every button of a dialog on it; where the screen has room the windows keep their own sizes.
// Runs only where a test entry names a real display server's screen (ORVANTA_TEST_SCREEN, a tag
// for the pictures); everything is measured against what the screen itself reports.
#include "core/model/model.h"
#include "tests/support/fake_secret_store.h"
#include "tests/support/program_looks.h"
#include "tests/ui/dialogs/typing.h"
#include "tests/ui/mainwindow/window_fixture.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/dialogs/new_project_wizard.h"
#include "ui/dialogs/print_dialog.h"
#include "ui/panels/preview_bar.h"
#include "ui/station/remote_station.h"
#include "ui/widgets/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace orvanta::testing {
namespace {

QString screen_tag()
{
    return qEnvironmentVariable("ORVANTA_TEST_SCREEN");
}

bool on_wayland()
{
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

QRect available_of(const QWidget& window)
{
    return window.screen()->availableGeometry();
}

// A screen with the room the windows were drawn for (the main window opens at 1440 x 880).
bool roomy(const QWidget& window)
{
    const QRect free = available_of(window);
    return free.width() >= 1440 && free.height() >= 900;
}

std::string text_of(const QWidget* w)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return (button->text().isEmpty() ? button->toolTip() : button->text()).toStdString();
    if (const auto* label = qobject_cast<const QLabel*>(w)) return label->text().toStdString();
    return w->metaObject()->className();
}

bool inside_scroll_area(const QWidget* w, const QWidget* window)
{
    for (const QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(up)) return true;
    return false;
}

// The window with its frame lies within the screen's free area, and no minimum asks for more.
// A Wayland client is never told where it stands: there only the sizes are compared.
void expect_on_screen(const QWidget& window, const std::string& what)
{
    const QRect free = available_of(window);
    const QRect framed = window.frameGeometry();
    if (on_wayland()) {
        EXPECT_LE(framed.width(), free.width()) << what;
        EXPECT_LE(framed.height(), free.height()) << what;
    } else {
        EXPECT_TRUE(free.contains(framed)) << what << ": " << framed.x() << "," << framed.y() << " "
                                           << framed.width() << "x" << framed.height() << " on " << free.x()
                                           << "," << free.y() << " " << free.width() << "x" << free.height();
    }
    EXPECT_LE(window.minimumWidth(), free.width()) << what;
    EXPECT_LE(window.minimumHeight(), free.height()) << what;
}

// `w` lies whole inside `window` (and so on the screen) and has at least the width it needs.
void expect_whole_in(const QWidget* w, const QWidget& window, const std::string& what)
{
    const QRect shown(w->mapTo(&window, QPoint(0, 0)), w->size());
    EXPECT_TRUE(window.rect().contains(shown))
        << what << ": \"" << text_of(w) << "\" at " << shown.x() << "," << shown.y() << " " << shown.width()
        << "x" << shown.height() << " in " << window.width() << "x" << window.height();
    EXPECT_GE(w->width(), w->minimumSizeHint().width()) << what << ": \"" << text_of(w) << "\" squeezed";
    if (!on_wayland()) {
        const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
        EXPECT_TRUE(available_of(window).contains(global))
            << what << ": \"" << text_of(w) << "\" off the screen";
    }
}

// Every push button the dialog shows outside a scrolling page: on the screen, whole.
void expect_buttons_reachable(const QWidget& dialog, const std::string& what)
{
    int seen = 0;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (!button->isVisible() || inside_scroll_area(button, &dialog)) continue;
        ++seen;
        expect_whole_in(button, dialog, what);
    }
    EXPECT_GE(seen, 1) << what << ": no button shown";
}

void save_picture(QWidget& window, const QString& name)
{
    if (const QString out = screenshot_dir(); !out.isEmpty())
        window.grab().save(out + QStringLiteral("/%1_%2.png").arg(screen_tag(), name));
}

void show_and_wait(QWidget& window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The frame of a decorated window is told after it is mapped; the window refits then.
    QTest::qWait(100);
    QApplication::processEvents();
}

void press(QWidget& dialog, Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &dialog ? focus : &dialog, key);
    QApplication::processEvents();
}

class OnScreen : public WindowTest {
protected:
    void SetUp() override
    {
        if (screen_tag().isEmpty()) GTEST_SKIP() << "runs on the screens a test entry names";
    }

    // The example shop project opened in a window built under the program's looks, shown as start-up
    // shows it, with one row of the table in the preview.
    void open_example()
    {
        win = std::make_unique<MainWindow>();
        const QString examples = QStringLiteral(ORVANTA_FIXTURES "/../../examples");
        project = QDir(home.path()).filePath(QStringLiteral("מעדנייה.tvlx"));
        QFile::copy(examples + QStringLiteral("/מעדנייה.tvlx"), project);
        QFile::copy(examples + QStringLiteral("/מוצרים.csv"),
            QDir(home.path()).filePath(QStringLiteral("מוצרים.csv")));
        ASSERT_NO_FATAL_FAILURE(show_and_wait(*win));
        win->open_project(project);
        ASSERT_TRUE(win->_in_designer());
        QTest::mouseClick(win->preview->seg->button("data"), Qt::LeftButton);
        settle();
        QApplication::processEvents();
    }

    // Runs `command` of the window; the dialog it opens is shown as the user sees it, handed to
    // `look`, and then closed with Escape, which must cancel it.
    void through_dialog(const std::function<void()>& command, const std::function<void(QDialog&)>& look)
    {
        int opened = 0;
        const prompts::ScopedDialogs answer([&](QDialog& dialog) {
            ++opened;
            show_and_wait(dialog);
            look(dialog);
            if (dialog.isVisible()) {
                press(dialog, Qt::Key_Escape);
                EXPECT_FALSE(dialog.isVisible()) << "Escape leaves the dialog open";
            }
            return dialog.result();
        });
        command();
        EXPECT_EQ(opened, 1);
    }

    ProgramLooks looks;
    QString project;
};

TEST_F(OnScreen, MainWindowAndPreviewBarFitTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(open_example());
    expect_on_screen(*win, "main window");
    if (roomy(*win)) {
        EXPECT_EQ(win->size(), QSize(MainWindow::OPEN_WIDTH, MainWindow::OPEN_HEIGHT));
        EXPECT_EQ(win->minimumSize(), QSize(MainWindow::MIN_WIDTH, MainWindow::MIN_HEIGHT));
    }
    save_picture(*win, QStringLiteral("main_designer"));

    PreviewBar& bar = *win->preview;
    ASSERT_TRUE(bar.isVisible());
    expect_whole_in(&bar, *win, "preview bar");
    for (QWidget* control : bar.findChildren<QWidget*>()) {
        // The parts of the spin box, the search box and the buttons go with their owners.
        const QWidget* owner = control->parentWidget();
        if (!control->isVisible() || control == bar.summary || control == bar.of
            || (owner != &bar && owner != bar.nav && !qobject_cast<const Segmented*>(owner)))
            continue;
        expect_whole_in(control, *win, "preview bar");
    }
    // The row count note and the record show what their room holds, the whole text in a tooltip;
    // where the window is 1280 pixels wide or more, the count note shows whole.
    for (const ElidedLabel* text : { bar.of, bar.summary }) {
        const QString whole = text->toolTip();
        ASSERT_FALSE(whole.isEmpty());
        const QString shown = text->shown_text();
        EXPECT_LE(text->fontMetrics().horizontalAdvance(shown), text->contentsRect().width())
            << whole.toStdString();
        expect_whole_in(text, *win, "preview bar");
        if (shown == whole || shown.isEmpty()) continue;
        const QChar ellipsis(0x2026);
        EXPECT_TRUE(shown.startsWith(ellipsis) || shown.endsWith(ellipsis)) << shown.toStdString();
        EXPECT_TRUE(whole.startsWith(shown.chopped(1)) || whole.endsWith(shown.mid(1)))
            << shown.toStdString();
    }
    if (win->width() >= 1280) {
        EXPECT_EQ(bar.of->shown_text(), bar.of->toolTip());
    }

    auto* top = win->findChild<QFrame*>(QStringLiteral("TopBar"));
    ASSERT_NE(top, nullptr);
    for (QAbstractButton* button : top->findChildren<QAbstractButton*>())
        if (button->isVisible() && button != win->proj_lbl) expect_whole_in(button, *win, "top bar");

    win->show_welcome();
    QApplication::processEvents();
    save_picture(*win, QStringLiteral("main_welcome"));
    for (QPushButton* button : win->stack->currentWidget()->findChildren<QPushButton*>())
        if (button->isVisible()) expect_whole_in(button, *win, "welcome page");
    win.reset();
}

TEST_F(OnScreen, PrintJobDialogFitsTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(open_example());
    through_dialog([this] { win->print_from_file(); },
        [](QDialog& dialog) {
            expect_on_screen(dialog, "print job dialog");
            expect_buttons_reachable(dialog, "print job dialog");
            if (roomy(dialog)) {
                EXPECT_EQ(dialog.size(), QSize(1180, 760));
            }
            save_picture(dialog, QStringLiteral("print_job"));
        });
    win.reset();
}

TEST_F(OnScreen, TestPrintDataAndTemplateDialogsFitTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(open_example());
    const auto check = [](const char* name, QSize parts_minimum) {
        return [name, parts_minimum](QDialog& dialog) {
            expect_on_screen(dialog, name);
            expect_buttons_reachable(dialog, name);
            if (roomy(dialog)) {
                EXPECT_EQ(dialog.minimumSize().expandedTo(parts_minimum), dialog.minimumSize()) << name;
            }
            save_picture(dialog, QString::fromLatin1(name));
        };
    };
    through_dialog([this] { win->test_print(); }, check("test_print", QSize(560, 470)));
    through_dialog([this] { win->connect_data(); }, check("data_file", QSize(720, 520)));
    through_dialog([this] { win->add_field(); }, check("field", QSize(420, 0)));
    through_dialog([this] { win->resize_template(); }, check("resize", QSize(640, 460)));
    // The new-template dialog on both its pages; Enter moves on to the gallery.
    through_dialog([this] { win->add_template(); },
        [&](QDialog& dialog) {
            check("new_template_size", QSize(920, 640))(dialog);
            press(dialog, Qt::Key_Return);
            ASSERT_TRUE(dialog.isVisible());
            QApplication::processEvents();
            check("new_template_gallery", QSize(920, 640))(dialog);
        });
    win.reset();
}

TEST_F(OnScreen, WizardFitsTheScreenOnEveryPage)
{
    ASSERT_NO_FATAL_FAILURE(show_and_wait(*win));
    through_dialog([this] { win->new_project(); },
        [](QDialog& dialog) {
            auto& wizard = static_cast<NewProjectWizard&>(dialog);
            wizard.folder = QDir::tempPath();
            const char* names[] = { "wizard_name", "wizard_data", "wizard_size", "wizard_gallery" };
            type_text(wizard.name, QStringLiteral("מדבקות מעדנייה"));
            for (int page = 0; page < 4; ++page) {
                QApplication::processEvents();
                ASSERT_EQ(wizard.stack->currentIndex(), page);
                expect_on_screen(wizard, names[page]);
                expect_buttons_reachable(wizard, names[page]);
                if (roomy(wizard)) {
                    EXPECT_GE(wizard.minimumWidth(), 900) << names[page];
                    EXPECT_GE(wizard.minimumHeight(), 720) << names[page];
                }
                save_picture(wizard, QString::fromLatin1(names[page]));
                if (page == 0) {
                    wizard.name->setFocus();
                    press(wizard, Qt::Key_Return); // Enter in the name box moves on
                } else if (page < 3) {
                    QTest::mouseClick(wizard.next, Qt::LeftButton);
                }
            }
        });
}

// The station window as the phone chip opens it: on a short screen its sections scroll and the
// close button stays in reach; on a large one it keeps its own minimum.
TEST_F(OnScreen, StationWindowFitsTheScreen)
{
    ScopedSecretStore scoped { std::make_shared<FakeSecretStore>() };
    QDir().mkpath(home.file(".tarvel-mirelune"));
    {
        QFile file(QDir(home.file(".tarvel-mirelune")).filePath("remote.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Nothing listens on port 1: a hello fails at once, without the network.
        file.write(R"({"base": "https://127.0.0.1:1/api_v1/orvanta/index.php"})");
    }
    win.reset();
    const MainWindow::StationFactory previous = MainWindow::station_factory();
    MainWindow::station_factory() = make_remote_station;
    win = std::make_unique<MainWindow>();
    MainWindow::station_factory() = previous;
    ASSERT_NO_FATAL_FAILURE(show_and_wait(*win));
    through_dialog([this] { win->open_remote(); },
        [](QDialog& dialog) {
            expect_on_screen(dialog, "station window");
            expect_buttons_reachable(dialog, "station window");
            if (roomy(dialog)) {
                EXPECT_GE(dialog.minimumWidth(), 780);
                EXPECT_GE(dialog.minimumHeight(), 760);
            }
            save_picture(dialog, QStringLiteral("station"));
        });
    win.reset(); // the service ends with its window
}

// The row that holds the longest run of dark pixels in the picture, and how many pixels of grey
// lie between that run's right-hand end and the light beyond it: a sharp edge has at most one.
int grey_pixels_at_edge(const QImage& picture)
{
    const QImage img = picture.convertToFormat(QImage::Format_Grayscale8);
    int best_row = -1;
    int best_end = -1;
    int best_length = 0;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* line = img.constScanLine(y);
        for (int x = 0, run = 0; x < img.width(); ++x) {
            run = line[x] < 48 ? run + 1 : 0;
            if (run > best_length) {
                best_length = run;
                best_row = y;
                best_end = x;
            }
        }
    }
    if (best_row < 0) return -1;
    const uchar* line = img.constScanLine(best_row);
    int grey = 0;
    for (int x = best_end + 1; x < img.width() && line[x] < 208; ++x)
        ++grey;
    return grey;
}

// A black box on a white label: the test-print dialog's preview shows its edge as crisply as the
// canvas does, whatever the screen's pixel ratio.
TEST_F(OnScreen, DialogPreviewIsAsSharpAsTheCanvas)
{
    Project p;
    p.name = QStringLiteral("קופסה");
    auto t = std::make_shared<Template>();
    t->name = QStringLiteral("קופסה");
    t->width = 50;
    t->height = 30;
    t->printer = QStringLiteral("TSC_X");
    auto box = std::make_shared<Element>();
    box->type = QStringLiteral("rect");
    box->x = 8;
    box->y = 6;
    box->w = 22;
    box->h = 14;
    box->filled = true;
    t->elements.push_back(box);
    p.templates.push_back(t);
    const QString path = QDir(home.path()).filePath(QStringLiteral("קופסה.tvlx"));
    p.save(path);
    win = std::make_unique<MainWindow>();
    ASSERT_NO_FATAL_FAILURE(show_and_wait(*win));
    win->open_project(path);
    ASSERT_TRUE(win->_in_designer());
    settle();
    QApplication::processEvents();
    const QImage canvas = win->canvas->grab().toImage();
    const int canvas_grey = grey_pixels_at_edge(canvas);
    ASSERT_GE(canvas_grey, 0) << "no box on the canvas";
    through_dialog([this] { win->test_print(); },
        [&](QDialog& dialog) {
            auto& test_print = static_cast<PrintDialog&>(dialog);
            const QImage preview = test_print.preview->grab().toImage();
            if (const QString out = screenshot_dir(); !out.isEmpty()) {
                preview.save(out + QStringLiteral("/%1_preview_box.png").arg(screen_tag()));
                canvas.save(out + QStringLiteral("/%1_canvas_box.png").arg(screen_tag()));
            }
            EXPECT_EQ(preview.devicePixelRatio(), canvas.devicePixelRatio());
            const int preview_grey = grey_pixels_at_edge(preview);
            ASSERT_GE(preview_grey, 0) << "no box in the preview";
            EXPECT_LE(preview_grey, std::max(1, canvas_grey))
                << "at " << preview.devicePixelRatio() << "x the preview's edge has " << preview_grey
                << " grey pixels, the canvas's " << canvas_grey;
        });
    win.reset();
}

} // namespace
} // namespace orvanta::testing
