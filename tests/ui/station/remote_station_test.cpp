#include "ui/station/remote_station.h"

#include "core/remote/remote_service.h"
#include "tests/support/fake_secret_store.h"
#include "tests/support/program_looks.h"
#include "tests/support/temp_environment.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/station/remote_dialog.h"
#include "ui/widgets/prompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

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

// While the station waits for the keyring the status bar says so, beside the action that opens it;
// the job notes that come and go never cover it, and it goes once the key is read.
TEST(RemoteStation, TheStatusBarSaysTheStationWaitsForTheKeyring)
{
    TempHome home;
    auto store = std::make_shared<FakeSecretStore>();
    ScopedSecretStore scoped { store };
    QDir().mkpath(home.file(".tarvel-mirelune"));
    {
        QFile file(QDir(home.file(".tarvel-mirelune")).filePath("remote.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"base": "https://127.0.0.1:1/api_v1/orvanta/index.php"})");
    }
    const MainWindow::StationFactory previous = MainWindow::station_factory();
    MainWindow::station_factory() = make_remote_station;
    auto window = std::make_unique<MainWindow>();
    MainWindow::station_factory() = previous;
    window->resize(1200, 800);
    window->show();
    auto* station = qobject_cast<RemoteStation*>(window->findChild<StationService*>());
    ASSERT_NE(station, nullptr);
    ASSERT_NE(station->keyring_note(), nullptr);
    EXPECT_EQ(station->keyring_note()->parentWidget(), window->statusBar());
    EXPECT_FALSE(station->keyring_note()->isVisible()) << "nothing to say before a hello";

    RemoteService* service = window->remote();
    emit service->_hello(std::nullopt, RelayFailure { MSG_KEYRING_WAIT, "keyring" });
    QCoreApplication::processEvents();
    EXPECT_TRUE(station->keyring_note()->isVisible());
    const auto* text = station->keyring_note()->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("טלפון · ממתין לפתיחת מחזיק המפתחות · הצימוד שמור"));
    EXPECT_EQ(station->keyring_button()->text(), QStringLiteral("פתח את מחזיק המפתחות"));
    window->statusBar()->showMessage(QStringLiteral("📱 ✓ חלב × 1 · הודפס"), 8000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(station->keyring_note()->isVisible()) << "a job note covers the keyring note";
    // For a person to look at, when ORVANTA_SCREENSHOT_DIR names a folder.
    if (const QString out = screenshot_dir(); !out.isEmpty())
        window->grab().save(out + "/station_status_bar_waiting_for_keyring.png");

    QTest::mouseClick(station->keyring_button(), Qt::LeftButton);
    EXPECT_EQ(store->unlock_requests.load(), 1);

    emit service->_hello(Json { { "paired", true }, { "account_name", "מעדניית כהן" } }, std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_FALSE(station->keyring_note()->isVisible());
    window.reset();
}

} // namespace
