#include "ui/station/remote_station.h"

#include "core/remote/remote_service.h"
#include "tests/support/fake_secret_store.h"
#include "tests/support/temp_environment.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/station/remote_dialog.h"
#include "ui/theme/theme.h"
#include "ui/widgets/prompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cmath>

using namespace orvanta;
using namespace orvanta::testing;

namespace {

// The main window as start-up builds it: the real station service behind the chip and the window.
TEST(RemoteStation, MainWindowHoldsTheServiceItsChipAndItsWindow)
{
    TempHome home;
    ScopedSecretStore scoped { std::make_shared<FakeSecretStore>() };
    QDir().mkpath(home.file(".tarvel-mirelune"));
    {
        QFile file(QDir(home.file(".tarvel-mirelune")).filePath("remote.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Nothing listens on port 1: a hello that slips out fails at once, without the network.
        file.write(R"({"base": "https://127.0.0.1:1/api_v1/orvanta/index.php", "accepting": true})");
    }
    const MainWindow::StationFactory previous = MainWindow::station_factory();
    MainWindow::station_factory() = make_remote_station;
    auto window = std::make_unique<MainWindow>();
    MainWindow::station_factory() = previous;

    RemoteService* service = window->remote();
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(service->accepting()) << "the service reads the station's own file";
    EXPECT_TRUE(service->poll_timer_active());
    EXPECT_TRUE(window->remote_chip->isHidden()) << "nothing to show before a hello says paired";

    emit service->_hello(Json { { "paired", true }, { "account_name", "מעדניית כהן" } }, std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->remote_chip->isHidden());
    EXPECT_EQ(window->remote_chip->text(), QStringLiteral(" טלפון · מקבל הדפסות"));

    bool opened_on_service = false;
    prompts::ScopedDialogs dialogs([&](QDialog& dialog) {
        const auto* station_window = qobject_cast<RemoteDialog*>(&dialog);
        opened_on_service = station_window && station_window->svc == service
            && station_window->parentWidget() == window.get();
        return int(QDialog::Accepted);
    });
    window->open_remote();
    EXPECT_TRUE(opened_on_service);
    window.reset(); // the service ends with its window, cutting whatever it still has under way
}

// A station that says what the test tells it, for the chip's look alone.
class ChipStates final : public StationService {
public:
    using StationService::StationService;
    std::optional<ChipState> chip_text() const override { return state; }
    void show(const ChipState& next)
    {
        state = next;
        emit changed();
    }
    std::optional<ChipState> state;
};

struct InkSpan {
    int left = -1;
    int right = -1;
    bool empty() const { return left < 0; }
    void add(int x)
    {
        left = left < 0 ? x : std::min(left, x);
        right = std::max(right, x);
    }
};

double distance(QColor a, QColor b)
{
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

// The phone icon and the words of the chip stand apart in every state: the icon's ink (what changes
// when the icon is drawn blank) and the text's ink (what is near the text colour without the icon)
// share no column, and the text is not cut at the chip's edges.
TEST(RemoteStation, ChipIconAndTextNeverOverlap)
{
    TempHome home;
    ChipStates* station = nullptr;
    const MainWindow::StationFactory previous = MainWindow::station_factory();
    MainWindow::station_factory() = [&](MainWindow* window) { return station = new ChipStates(window); };
    auto window = std::make_unique<MainWindow>();
    MainWindow::station_factory() = previous;
    window->resize(1180, 740);
    window->show();
    struct Case {
        QString text;
        QString level;
        const char* foreground;
    };
    const std::vector<Case> cases = {
        { QStringLiteral("טלפון · קבלת הדפסות כבויה"), "info", theme::ACCENT },
        { QStringLiteral("טלפון · מקבל הדפסות"), "ok", theme::OK },
        { QStringLiteral("טלפון · אין חיבור לשרת"), "warn", theme::WARN },
        { QStringLiteral("טלפון · ממתין לפתיחת מחזיק המפתחות"), "warn", theme::WARN },
    };
    for (const Case& c : cases) {
        station->show(ChipState { c.text, c.level });
        QApplication::processEvents();
        QPushButton* chip = window->remote_chip;
        ASSERT_TRUE(chip->isVisible());
        const QImage drawn = chip->grab().toImage();
        const QIcon icon = chip->icon();
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        chip->setIcon(QIcon(blank));
        const QImage words = chip->grab().toImage();
        chip->setIcon(icon);
        ASSERT_EQ(drawn.size(), words.size());

        const QColor fg(c.foreground);
        InkSpan icon_ink;
        InkSpan text_ink;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                if (distance(drawn.pixelColor(x, y), words.pixelColor(x, y)) > 60) icon_ink.add(x);
                if (distance(words.pixelColor(x, y), fg) < 60) text_ink.add(x);
            }
        ASSERT_FALSE(icon_ink.empty()) << c.text.toStdString();
        ASSERT_FALSE(text_ink.empty()) << c.text.toStdString();
        EXPECT_TRUE(icon_ink.right < text_ink.left || text_ink.right < icon_ink.left)
            << c.text.toStdString() << ": icon " << icon_ink.left << ".." << icon_ink.right << ", text "
            << text_ink.left << ".." << text_ink.right;
        EXPECT_GT(text_ink.left, 2) << c.text.toStdString();
        EXPECT_LT(text_ink.right, drawn.width() - 3) << c.text.toStdString();
        if (!qEnvironmentVariableIsEmpty("ORVANTA_SCREENSHOT_DIR"))
            window->grab().save(qEnvironmentVariable("ORVANTA_SCREENSHOT_DIR") + "/chip_" + c.level + "_"
                + QString::number(c.text.size()) + ".png");
    }
}

} // namespace
