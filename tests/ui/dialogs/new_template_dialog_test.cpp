/*
 * Checks the two-page new template dialog: label setup first, then the format gallery, with the
 * Next button accepting the dialog on the last page. The dialog reads the project to decide
 * whether the automatic format is offered, but leaves the project's templates and fields as they
 * were. Gallery cards are kept while the size stays the same and rebuilt when it changes, so the
 * tests compare card pointers as well as texts.
 */
#include "ui/dialogs/new_template_dialog.h"

#include "core/model/model.h"
#include "ui/dialogs/format_page.h"
#include "ui/dialogs/label_setup_page.h"
#include "ui/dialogs/step_header.h"
#include "ui/dialogs/template_chooser.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(NewTemplateDialog, TwoPages)
{
    Project p;
    NewTemplateDialog dialog(p, {});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("תבנית חדשה"));
    EXPECT_EQ(dialog.stack->currentIndex(), 0);
    EXPECT_EQ(dialog.title->text(), QStringLiteral("גודל המדבקה ומבנה הגליל"));
    EXPECT_EQ(dialog.next->text(), QStringLiteral("הבא"));
    EXPECT_TRUE(dialog.back->isHidden());
    EXPECT_EQ(dialog.chooser->key, QStringLiteral("price"));

    QTest::mouseClick(dialog.next, Qt::LeftButton);
    EXPECT_EQ(dialog.stack->currentIndex(), 1);
    EXPECT_EQ(dialog.header->current, 1);
    EXPECT_EQ(dialog.title->text(), QStringLiteral("בחר פורמט התחלתי"));
    EXPECT_EQ(dialog.next->text(), QStringLiteral("צור תבנית והמשך לעריכה"));
    EXPECT_FALSE(dialog.back->isHidden());
    ASSERT_EQ(dialog.chooser->formats->cards.size(), 10u);
    // QPointer turns null when its card is deleted. The later comparison with a new card therefore
    // cannot be fooled by a card allocated at the same address.
    const QPointer<FormatCard> first = dialog.chooser->formats->cards.front().second;

    QTest::mouseClick(dialog.back, Qt::LeftButton);
    EXPECT_EQ(dialog.stack->currentIndex(), 0);
    QTest::mouseClick(dialog.next, Qt::LeftButton);
    EXPECT_EQ(dialog.chooser->formats->cards.front().second, first.data()) << "no change: no new thumbnails";

    QTest::mouseClick(dialog.back, Qt::LeftButton);
    dialog.chooser->setup->tw->setValue(70);
    QTest::mouseClick(dialog.next, Qt::LeftButton);
    EXPECT_NE(dialog.chooser->formats->cards.front().second, first.data()) << "a new size: new thumbnails";
    // The chosen format must stay checked when the cards are rebuilt.
    EXPECT_TRUE(dialog.chooser->formats->card(QStringLiteral("price"))->isChecked());

    // Sets a result that is neither Accepted nor Rejected, so the check below can pass only
    // through the last click.
    dialog.setResult(-1);
    QTest::mouseClick(dialog.next, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(p.templates.empty()) << "the dialog never changes the project";
    EXPECT_TRUE(p.fields.empty());
}

// Cards 0, 5 and 10 are compared as the starts of successive rows: 11 cards at five to a row make
// rows of 5, 5 and 1. Each must begin below the previous one even at a modest window size, and the
// last must fit inside the host.
TEST(NewTemplateDialog, GalleryRowsAreNotSqueezed)
{
    Project p;
    p.datasource = DataSource { "x.csv", "", 1 };
    NewTemplateDialog dialog(p, {});
    dialog.resize(920, 640);
    dialog.show();
    dialog._go(1);
    // Positions are valid only after the pending layout events have run.
    QApplication::processEvents();
    const auto& cards = dialog.chooser->formats->cards;
    ASSERT_EQ(cards.size(), 11u);
    EXPECT_GT(cards[5].second->y(), cards[0].second->geometry().bottom()) << "rows do not overlap";
    EXPECT_GT(cards[10].second->y(), cards[5].second->geometry().bottom());
    QWidget* host = dialog.chooser->formats->grid_host;
    EXPECT_LE(cards[10].second->geometry().bottom(), host->height()) << "the last row is whole";
    EXPECT_GE(dialog.height(), 640);
}

// With a data source, the automatic format is the chosen key from the start, comes first in the
// gallery and is checked there.
TEST(NewTemplateDialog, DataSourceOffersTheAutomaticFormat)
{
    Project p;
    p.datasource = DataSource { "x.csv", "", 1 };
    NewTemplateDialog dialog(p, { "שם" });
    EXPECT_TRUE(dialog.chooser->has_data);
    EXPECT_EQ(dialog.chooser->key, QStringLiteral("auto"));
    dialog._go(1);
    EXPECT_EQ(dialog.chooser->formats->cards.front().first, QStringLiteral("auto"));
    EXPECT_TRUE(dialog.chooser->formats->cards.front().second->isChecked());
}

} // namespace
} // namespace orvanta
