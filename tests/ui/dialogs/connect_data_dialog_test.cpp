/*
 * Opens ConnectDataDialog on projects with and without a data source, clicks its buttons by their
 * visible text and reads the outcome. Saving and disconnecting both end as Accepted, so the
 * `disconnect` flag is what tells them apart; `add_new` carries the tick box's state.
 */
#include "ui/dialogs/connect_data_dialog.h"

#include "core/model/model.h"
#include "ui/dialogs/data_source_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

const QString CSV = QStringLiteral(ORVANTA_FIXTURES "/csv/utf8_comma.csv");

// Searches all descendants, so buttons inside the embedded data source widget are found too, and
// the first match wins. Returns nullptr when no button has the text, which the tests use to show
// that a button is absent.
QPushButton* button(QDialog& dialog, const QString& text)
{
    for (auto* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

TEST(ConnectDataDialog, WithoutDataSource)
{
    Project p;
    ConnectDataDialog dialog(p);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("קובץ נתונים"));
    EXPECT_EQ(dialog.minimumSize(), QSize(720, 520));
    // The button exists only for a project that has a data source, so code using this pointer has
    // to expect null.
    EXPECT_EQ(dialog.disconnect_button, nullptr);
    EXPECT_EQ(button(dialog, QStringLiteral("נתק קובץ")), nullptr);
    EXPECT_FALSE(dialog.disconnect);
    EXPECT_TRUE(dialog.add_new->isChecked());
    EXPECT_FALSE(dialog.dsw->datasource().has_value());
    QTest::mouseClick(button(dialog, QStringLiteral("שמור")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "saving without a file still accepts";
    EXPECT_FALSE(dialog.disconnect);
}

TEST(ConnectDataDialog, ButtonsStandRightToLeft)
{
    Project p;
    p.datasource = DataSource { CSV, QString(), 1 };
    ConnectDataDialog dialog(p);
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.resize(800, 560);
    dialog.show();
    // Lets the pending layout work run, so that the x() values read below are final positions.
    QApplication::processEvents();
    QPushButton* drop = button(dialog, QStringLiteral("נתק קובץ"));
    QPushButton* cancel = button(dialog, QStringLiteral("ביטול"));
    QPushButton* save = button(dialog, QStringLiteral("שמור"));
    ASSERT_TRUE(drop && cancel && save);
    EXPECT_EQ(drop->objectName(), QStringLiteral("Danger"));
    EXPECT_EQ(save->objectName(), QStringLiteral("Primary"));
    EXPECT_GT(drop->x(), dialog.width() / 2) << "the disconnect button stands alone at the right";
    EXPECT_LT(save->x(), cancel->x()) << "save at the left end, cancel just right of it";
    EXPECT_LT(cancel->x(), dialog.width() / 2);
    EXPECT_EQ(dialog.dsw->path->text(), CSV) << "the picker starts from the project's file";
}

TEST(ConnectDataDialog, Outcomes)
{
    struct Case {
        const char* press;
        bool untick;
        QDialog::DialogCode result;
        bool disconnect;
        bool add_new;
    } cases[] = {
        /*0*/ { "שמור", false, QDialog::Accepted, false, true },
        /*1*/ { "שמור", true, QDialog::Accepted, false, false },
        /*2*/ { "נתק קובץ", false, QDialog::Accepted, true, true },
        /*3*/ { "ביטול", false, QDialog::Rejected, false, true },
    };
    for (const auto& c : cases) {
        Project p;
        p.datasource = DataSource { CSV, QString(), 1 };
        ConnectDataDialog dialog(p);
        // A new QDialog already reports 0, which is Rejected. With -1 first, case 3 passes only if
        // the cancel button really sets the result.
        dialog.setResult(-1);
        // Clicks near the left edge, on the tick mark: the default spot is the widget's centre,
        // which can miss the clickable part of a wide check box.
        if (c.untick)
            QTest::mouseClick(dialog.add_new, Qt::LeftButton, {}, QPoint(5, dialog.add_new->height() / 2));
        QTest::mouseClick(button(dialog, QString::fromUtf8(c.press)), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), c.result) << c.press;
        EXPECT_EQ(dialog.disconnect, c.disconnect) << c.press;
        EXPECT_EQ(dialog.add_new->isChecked(), c.add_new) << c.press;
    }
}

} // namespace
} // namespace orvanta
