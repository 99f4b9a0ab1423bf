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
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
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

// A window manager decorates the windows (tests/ui/on_screen.sh starts one in the X server).
bool under_window_manager()
{
    return !qEnvironmentVariableIsEmpty("ORVANTA_TEST_WINDOW_MANAGER");
}

// The numbers an X tool prints after `key` (as in "_NET_WORKAREA(CARDINAL) = 0, 0, 1366, 768" or
// "Width: 1366"), read from its output; empty where the tool or the key is missing.
QList<int> x_numbers(const QString& program, const QStringList& args, const QString& key)
{
    QProcess tool;
    tool.start(program, args);
    if (!tool.waitForFinished(5000)) return {};
    for (const QString& line : QString::fromLatin1(tool.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(key)) continue;
        QList<int> numbers;
        for (const QString& part :
            trimmed.section(QRegularExpression(QStringLiteral("[=:]")), 1).split(QLatin1Char(',')))
            numbers << part.trimmed().toInt();
        return numbers;
    }
    return {};
}

// The free area the window manager publishes on the root window for the first desktop
// (_NET_WORKAREA), in the X server's device pixels.
QRect work_area()
{
    const QList<int> area = x_numbers(QStringLiteral("xprop"),
        { QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA") }, QStringLiteral("_NET_WORKAREA"));
    return area.size() >= 4 ? QRect(area[0], area[1], area[2], area[3]) : QRect();
}

// The frame the window manager drew around the window, as it publishes it on the window
// (_NET_FRAME_EXTENTS: left, right, top, bottom, device pixels); null while it has published none.
QMargins frame_extents(const QWidget& window)
{
    const QList<int> sides = x_numbers(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_FRAME_EXTENTS") },
        QStringLiteral("_NET_FRAME_EXTENTS"));
    return sides.size() == 4 ? QMargins(sides[0], sides[2], sides[1], sides[3]) : QMargins();
}

// The window's inner rectangle on the screen as the X server has it (xwininfo), device pixels.
QRect server_geometry(const QWidget& window)
{
    const QStringList args { QStringLiteral("-id"), QString::number(window.winId()) };
    const auto number = [&](const char* key) {
        const QList<int> n = x_numbers(QStringLiteral("xwininfo"), args, QString::fromLatin1(key));
        return n.isEmpty() ? -1 : n.front();
    };
    return QRect(
        number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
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
// A Wayland client is never told where it stands: there only the sizes are compared. Under a window
// manager the frame is measured in the X server's device pixels, as the manager publishes it: the
// toolkit's logical pixels round a frame of an odd number of device pixels up by one at 125 and
// 200 %, which would make a window that fills the screen exactly look a pixel too tall.
void expect_on_screen(const QWidget& window, const std::string& what)
{
    const QRect free = available_of(window);
    const auto where = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
            + std::to_string(r.height());
    };
    if (under_window_manager()) {
        const QRect area = work_area();
        const QRect framed = server_geometry(window).marginsAdded(frame_extents(window));
        ASSERT_FALSE(area.isEmpty()) << "the window manager publishes no work area";
        EXPECT_TRUE(area.contains(framed))
            << what << ": " << where(framed) << " on " << where(area) << " (device pixels)";
    } else if (on_wayland()) {
        const QRect framed = window.frameGeometry();
        EXPECT_LE(framed.width(), free.width()) << what;
        EXPECT_LE(framed.height(), free.height()) << what;
    } else {
        const QRect framed = window.frameGeometry();
        EXPECT_TRUE(free.contains(framed)) << what << ": " << where(framed) << " on " << where(free);
    }
    EXPECT_LE(window.minimumWidth(), free.width()) << what;
    EXPECT_LE(window.minimumHeight(), free.height()) << what;
}

// `w` lies whole inside `window` (and so on the screen, where `expect_on_screen` holds for the
// window) and has at least the width it needs.
void expect_whole_in(const QWidget* w, const QWidget& window, const std::string& what)
{
    const QRect shown(w->mapTo(&window, QPoint(0, 0)), w->size());
    EXPECT_TRUE(window.rect().contains(shown))
        << what << ": \"" << text_of(w) << "\" at " << shown.x() << "," << shown.y() << " " << shown.width()
        << "x" << shown.height() << " in " << window.width() << "x" << window.height();
    EXPECT_GE(w->width(), w->minimumSizeHint().width()) << what << ": \"" << text_of(w) << "\" squeezed";
    if (!on_wayland() && !under_window_manager()) {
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

// The window as the program paints it; under a window manager the whole screen, with the frame.
void save_picture(QWidget& window, const QString& name)
{
    const QString out = screenshot_dir();
    if (out.isEmpty()) return;
    if (under_window_manager()) {
        // The screen shows what the window last sent to the server: a fresh painting first.
        QApplication::processEvents();
        window.repaint();
    }
    const QPixmap picture = under_window_manager() ? window.screen()->grabWindow(0) : window.grab();
    picture.save(out + QStringLiteral("/%1_%2.png").arg(screen_tag(), name));
}

// Under a window manager: waits until the manager has framed the window and the window has
// settled in its frame (the same frame rectangle for a tenth of a second), a few seconds at most;
// the frame the toolkit knows is the one the manager published.
void wait_for_frame(QWidget& window)
{
    QRect last;
    int same = 0;
    for (QDeadlineTimer deadline(4000); !deadline.hasExpired() && same < 5;) {
        QTest::qWait(20);
        const QRect framed = window.frameGeometry();
        same = !window.windowHandle()->frameMargins().isNull() && framed == last ? same + 1 : 0;
        last = framed;
    }
    const QMargins told = window.windowHandle()->frameMargins();
    ASSERT_FALSE(told.isNull()) << "the window manager told no frame";
    ASSERT_EQ(same, 5) << "the window never settled in its frame";
    const QMargins published = frame_extents(window);
    const qreal ratio = window.devicePixelRatioF();
    for (const auto& [toolkit, manager] :
        { std::pair { told.left(), published.left() }, { told.top(), published.top() },
            { told.right(), published.right() }, { told.bottom(), published.bottom() } })
        EXPECT_NEAR(toolkit * ratio, manager, ratio) << "the frame the toolkit knows is not the manager's";
}

void show_and_wait(QWidget& window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    if (under_window_manager()) {
        ASSERT_NO_FATAL_FAILURE(wait_for_frame(window));
    } else {
        // A frame that a display server without a manager tells comes after the first showing.
        QTest::qWait(100);
    }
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
    // The row count note and the record show at least a few letters, the whole text in a tooltip,
    // or fold away whole and the row number's tooltip tells them; where the window is 1280 pixels
    // wide or more, the count note shows whole.
    for (const ElidedLabel* text : { bar.of, bar.summary }) {
        const QString whole = text->toolTip();
        ASSERT_FALSE(whole.isEmpty());
        const QString shown = text->shown_text();
        if (shown.isEmpty()) {
            EXPECT_EQ(text->width(), 0) << whole.toStdString() << ": a sliver";
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), bar.row->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(bar.row, &help);
            EXPECT_TRUE(QToolTip::text().contains(whole)) << whole.toStdString() << " folded away, untold";
            QToolTip::hideText();
            continue;
        }
        EXPECT_LE(text->fontMetrics().horizontalAdvance(shown), text->contentsRect().width())
            << whole.toStdString();
        expect_whole_in(text, *win, "preview bar");
        if (shown == whole) continue;
        const QChar ellipsis(0x2026);
        EXPECT_TRUE(shown.startsWith(ellipsis) || shown.endsWith(ellipsis)) << shown.toStdString();
        EXPECT_TRUE(whole.startsWith(shown.chopped(1)) || whole.endsWith(shown.mid(1)))
            << shown.toStdString();
        EXPECT_GE(shown.size() - 1, ElidedLabel::FEW_LETTERS)
            << whole.toStdString() << " squeezed to \"" << shown.toStdString() << "\" in " << text->width()
            << " px";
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

// Maximised, as a user does on a small screen, the window with its frame fills the free area and
// no more: its minimum leaves the window manager the room of its title bar.
TEST_F(OnScreen, MaximisedMainWindowStaysOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(open_example());
    win->showMaximized();
    if (under_window_manager()) {
        for (QDeadlineTimer deadline(4000); !deadline.hasExpired() && !win->isMaximized();)
            QTest::qWait(20);
        ASSERT_NO_FATAL_FAILURE(wait_for_frame(*win));
        EXPECT_EQ(server_geometry(*win).marginsAdded(frame_extents(*win)), work_area())
            << "the window manager did not maximise the window";
    }
    QApplication::processEvents();
    expect_on_screen(*win, "maximised main window");
    expect_whole_in(win->preview, *win, "preview bar");
    save_picture(*win, QStringLiteral("main_maximised"));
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
