// What a shop sees every day, measured on the window as the program styles it: the top bar whole at
// the window's smallest size, and the window titles as the window system shows them.
#include "app/application.h"
#include "tests/support/program_looks.h"
#include "tests/ui/mainwindow/window_fixture.h"
#include "tests/ui/panels/note_lines.h"
#include "ui/mainwindow/station_service.h"
#include "ui/mainwindow/welcome_page.h"
#include "ui/panels/properties_panel.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace orvanta::testing {
namespace {

class WindowFit : public WindowTest {
protected:
    // The example shop project (its table beside it), opened in a window built under the program's
    // looks at the smallest size the window allows.
    void open_example(const QString& name = QStringLiteral("מעדנייה"))
    {
        win = std::make_unique<MainWindow>();
        const QString examples = QStringLiteral(ORVANTA_FIXTURES "/../../examples");
        project = QDir(home.path()).filePath(name + QStringLiteral(".tvlx"));
        QFile::copy(examples + QStringLiteral("/מעדנייה.tvlx"), project);
        QFile::copy(examples + QStringLiteral("/מוצרים.csv"),
            QDir(home.path()).filePath(QStringLiteral("מוצרים.csv")));
        win->resize(MainWindow::MIN_WIDTH, MainWindow::MIN_HEIGHT);
        win->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
        win->open_project(project);
        ASSERT_TRUE(win->_in_designer());
        settle();
        QApplication::processEvents();
        ASSERT_EQ(win->size(), QSize(MainWindow::MIN_WIDTH, MainWindow::MIN_HEIGHT));
    }

    ProgramLooks looks;
    QString project;
};

// Every button and label of the top bar gets the room its text and icon ask for, inside the bar;
// a project name too long for the bar is shortened in its button, never the buttons after it.
TEST_F(WindowFit, TopBarStaysWholeAtTheSmallestWindow)
{
    for (const QString& name : { QStringLiteral("מעדנייה"),
             QStringLiteral("מעדניית השוק של משפחת כהן והבנים - סניף רחוב הרצל 120 פינת הגפן") }) {
        ASSERT_NO_FATAL_FAILURE(open_example(name));
        win->project()->name = name;
        win->_title();
        QApplication::processEvents();
        auto* bar = win->findChild<QFrame*>(QStringLiteral("TopBar"));
        ASSERT_NE(bar, nullptr);
        int seen = 0;
        for (QWidget* w : bar->findChildren<QWidget*>()) {
            if (!w->isVisible() || w == win->proj_lbl) continue;
            auto* button = qobject_cast<QAbstractButton*>(w);
            auto* label = qobject_cast<QLabel*>(w);
            if (!button && !label) continue;
            ++seen;
            const QString what = button ? button->text() + button->toolTip() : label->text();
            EXPECT_GE(w->width(), w->sizeHint().width())
                << what.toStdString() << " at " << name.toStdString();
            EXPECT_TRUE(bar->rect().contains(QRect(w->mapTo(bar, QPoint(0, 0)), w->size())))
                << what.toStdString() << " lies outside the bar";
        }
        EXPECT_GE(seen, 17) << "logo, names, tools, add buttons and the print buttons";
        if (const QString out = screenshot_dir(); !out.isEmpty())
            win->grab().save(out + QStringLiteral("/min_window_%1.png").arg(name.size()));
        // The project button keeps the whole name and room for its start.
        EXPECT_EQ(win->proj_lbl->text(), QStringLiteral("‹ ") + name);
        EXPECT_GE(win->proj_lbl->width(), std::min(60, win->proj_lbl->sizeHint().width()));
        // In the window's opening size the add buttons show their names again.
        win->resize(MainWindow::OPEN_WIDTH, MainWindow::OPEN_HEIGHT);
        QApplication::processEvents();
        for (QToolButton* b : bar->findChildren<QToolButton*>()) {
            if (b->toolTip().startsWith(QStringLiteral("הוסף ")) && name.size() < 10) {
                EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << b->toolTip().toStdString();
            }
        }
        win.reset();
    }
}

// The stock note of a template too wide for its printer (300 dpi, two labels a row with 8.5 mm
// between them) shows every line whole in the panel of the smallest window.
TEST_F(WindowFit, TooWideStockNoteShowsWholeAtTheSmallestWindow)
{
    ASSERT_NO_FATAL_FAILURE(open_example());
    const TemplatePtr t = win->current_template();
    win->set_template_attr("dpi", 300);
    win->set_stock_attr("columns", 2);
    win->set_stock_attr("col_gap", 8.5);
    win->props->show_for(t, {});
    QApplication::processEvents();
    const StockNote note = stock_note(*t);
    ASSERT_TRUE(note.too_wide) << note.text.toStdString();
    PropertiesPanel& panel = *win->props;
    ASSERT_NE(panel.stock_info, nullptr);
    panel.ensureWidgetVisible(panel.stock_info, 0, 0);
    QApplication::processEvents();
    const QImage shot = panel.grab().toImage();
    if (const QString out = screenshot_dir(); !out.isEmpty()) {
        win->grab().save(out + QStringLiteral("/too_wide_window.png"));
        shot.save(out + QStringLiteral("/too_wide_panel.png"));
    }
    const QLabel& label = *panel.stock_info;
    const QRect seen(panel.viewport()->mapTo(&panel, QPoint(0, 0)), panel.viewport()->size());
    const QRect shown(label.mapTo(&panel, QPoint(0, 0)), label.size());
    ASSERT_TRUE(seen.contains(shown)) << "the note lies outside the panel's view";
    const NoteLines lines = note_lines(shot, seen, shown.topLeft(), label, note.text);
    ASSERT_GE(lines.lines.size(), 2u);
    EXPECT_GE(label.contentsRect().height(), lines.text_height) << "the note is cut at its bottom";
    for (const NoteLine& line : lines.lines)
        EXPECT_NEAR(line.shown_width(), line.whole_width, 1)
            << panel.width() << " px, the line \"" << line.text.toStdString() << "\" is cut";
}

// The titles as the window system shows them: the program's own, without the product name added
// again. Runs under Xvfb (a ctest entry sets ORVANTA_TEST_ON_X), where xprop reads the title.
TEST_F(WindowFit, WindowTitlesOnX)
{
    if (!qEnvironmentVariableIsSet("ORVANTA_TEST_ON_X")) GTEST_SKIP() << "runs under Xvfb only";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    configure_application(*qApp); // the names the program gives itself
    const auto shown_title = [this] {
        QApplication::processEvents();
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
            { QStringLiteral("-id"), QString::number(win->winId()), QStringLiteral("_NET_WM_NAME") });
        EXPECT_TRUE(xprop.waitForFinished(10000));
        const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
        const qsizetype quote = out.indexOf(u'"');
        return quote < 0 ? out : out.mid(quote + 1).chopped(1);
    };
    win->show_welcome();
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    EXPECT_EQ(shown_title(), QStringLiteral("אורבנטה · מבית Tarvel"));
    win->open_project(write_project(QStringLiteral("מדפים")));
    EXPECT_EQ(shown_title(), QStringLiteral("מדפים — אורבנטה"));
    win.reset();
}

// A station whose chip state the test sets.
class ChipStation : public StationService {
public:
    using StationService::StationService;
    std::optional<ChipState> chip_text() const override { return state; }
    std::optional<ChipState> state;
};

// The chip's phone icon sits beside its text in every state, never over the first letter.
TEST_F(WindowFit, StationChipIconKeepsClearOfTheText)
{
    ChipStation* station = nullptr;
    MainWindow::station_factory() = [&](MainWindow* w) { return station = new ChipStation(w); };
    win = std::make_unique<MainWindow>();
    MainWindow::station_factory() = [](MainWindow* w) { return new StationService(w); };
    ASSERT_NE(station, nullptr);
    win->resize(MainWindow::MIN_WIDTH, MainWindow::MIN_HEIGHT);
    win->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.get()));
    win->open_project(write_project(QStringLiteral("חנות"), 2));
    ASSERT_TRUE(win->_in_designer());
    const ChipState states[] = {
        { QStringLiteral("טלפון · קבלת הדפסות כבויה"), QStringLiteral("info") },
        { QStringLiteral("טלפון · אין חיבור לשרת"), QStringLiteral("warn") },
        { QStringLiteral("טלפון · מקבל הדפסות"), QStringLiteral("ok") },
    };
    for (const ChipState& state : states) {
        const std::string what = state.text.toStdString();
        station->state = state;
        emit station->changed();
        // The same icon in a colour of its own tells its ink from the text's without moving either.
        win->remote_chip->setIcon(theme::icon("phone", "#FF00FF", 16));
        QApplication::processEvents();
        ASSERT_TRUE(win->remote_chip->isVisible()) << what;
        EXPECT_TRUE(win->remote_chip->parentWidget()->rect().contains(win->remote_chip->geometry())) << what;
        const QImage chip = win->remote_chip->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (const QString out = screenshot_dir(); !out.isEmpty())
            chip.save(out + QStringLiteral("/chip_%1.png").arg(state.level));
        const int edge = chip.devicePixelRatio() > 1 ? int(chip.devicePixelRatio()) : 1;
        int icon_lo = chip.width(), icon_hi = -1, text_lo = chip.width(), text_hi = -1;
        for (int x = 0; x < chip.width(); ++x)
            for (int y = 0; y < chip.height(); ++y) {
                const QColor c = chip.pixelColor(x, y);
                if (c.red() > c.green() + 90 && c.blue() > c.green() + 90) {
                    icon_lo = std::min(icon_lo, x);
                    icon_hi = std::max(icon_hi, x);
                } else if (c.lightness() < 170) {
                    text_lo = std::min(text_lo, x);
                    text_hi = std::max(text_hi, x);
                }
            }
        ASSERT_GE(icon_hi, 0) << what << ": no icon drawn";
        ASSERT_GE(text_hi, 0) << what << ": no text drawn";
        // Right to left: the icon on the right, a clear gap, then the text.
        EXPECT_GE(icon_lo - text_hi, 4 * edge)
            << what << ": icon " << icon_lo << ".." << icon_hi << ", text " << text_lo << ".." << text_hi;
        EXPECT_GE(text_lo, 4 * edge) << what << ": the text runs into the chip's left edge";
        EXPECT_LE(icon_hi, chip.width() - 4 * edge) << what << ": the icon runs into the right edge";
    }
}

} // namespace
} // namespace orvanta::testing
