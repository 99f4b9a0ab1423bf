/*
 * Drives the gallery of format cards through TemplateChooser, which holds the chosen key, the
 * dirty flag and both the size page and the format page. show_formats() builds the cards and
 * checks the one for the key; a click on a card goes back into the key and the note. A change on
 * the size page sets the dirty flag, and the next show_formats() replaces the cards. The last test
 * paints single cards and reads their pixels.
 */
#include "ui/dialogs/format_page.h"

#include "ui/dialogs/label_setup_page.h"
#include "ui/dialogs/template_chooser.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

const QString WARNINGS_NOTE = QStringLiteral("שים לב: טיוטה בשחור-לבן, לא הסמל האדום הרשמי של משרד הבריאות.");

// Returns a list, not one key, so that a comparison also fails when two cards are checked or none
// is.
std::vector<QString> checked_keys(const FormatPage& page)
{
    std::vector<QString> keys;
    for (const auto& [key, card] : page.cards)
        if (card->isChecked()) keys.push_back(key);
    return keys;
}

TEST(FormatPage, ElevenCardsFiveToARow)
{
    // The second argument stands for data being present and adds the "auto" card in front of the
    // ten others.
    TemplateChooser chooser({}, true);
    FormatPage& page = *chooser.formats;
    page.setLayoutDirection(Qt::RightToLeft);
    chooser.show_formats();
    ASSERT_EQ(page.cards.size(), 11u);
    EXPECT_EQ(page.cards.front().first, QStringLiteral("auto"));
    for (size_t i = 0; i < page.cards.size(); ++i) {
        // A card missing from the grid has index -1, for which getItemPosition leaves these values
        // alone, so the row check fails on -1.
        int row = -1, column = -1, row_span = 0, column_span = 0;
        page.grid->getItemPosition(
            page.grid->indexOf(page.cards[i].second), &row, &column, &row_span, &column_span);
        // Rows fill five at a time: card 10 is in row 10 / 5 = 2, column 10 % 5 = 0.
        EXPECT_EQ(row, int(i / 5)) << i;
        EXPECT_EQ(column, int(i % 5)) << i;
        EXPECT_EQ(page.cards[i].second->size(), QSize(150, 150));
    }
    EXPECT_EQ(checked_keys(page), std::vector<QString> { "auto" });
    EXPECT_EQ(page.group->buttons().size(), 11);
    EXPECT_EQ(page.sub->text(), QStringLiteral("הפורמטים מותאמים למדבקה 50×30 מ\"מ. בחר אחד והמשך לעריכה."));

    // The x and y positions below exist once the page is shown and its layout has run. Right to
    // left, grid column 0 is at the right edge, so card 0 has a larger x than card 4.
    page.resize(900, 600);
    page.show();
    QApplication::processEvents();
    EXPECT_GT(page.cards[0].second->x(), page.cards[4].second->x()) << "the first card stands at the right";
    EXPECT_EQ(page.cards[5].second->x(), page.cards[0].second->x());
    EXPECT_GT(page.cards[10].second->y(), page.cards[5].second->y());
}

TEST(FormatPage, TenCardsWithoutDataAndPriceChosen)
{
    TemplateChooser chooser;
    // A key without a card falls back to "price", in the chooser as well as on the page.
    chooser.key = QStringLiteral("auto"); // not offered without data
    chooser.show_formats();
    ASSERT_EQ(chooser.formats->cards.size(), 10u);
    EXPECT_EQ(chooser.key, QStringLiteral("price"));
    EXPECT_EQ(checked_keys(*chooser.formats), std::vector<QString> { "price" });
}

TEST(FormatPage, RebuildsOnlyAfterAChange)
{
    TemplateChooser chooser;
    chooser.show_formats();
    // QPointer turns null when the card is destroyed, which the end of the test relies on.
    const QPointer<FormatCard> first = chooser.formats->cards.front().second;
    chooser.show_formats();
    EXPECT_EQ(chooser.formats->cards.front().second, first.data()) << "no change: the same cards";
    EXPECT_FALSE(chooser._dirty);

    QTest::mouseClick(chooser.formats->card(QStringLiteral("warnings")), Qt::LeftButton);
    EXPECT_EQ(chooser.key, QStringLiteral("warnings"));
    EXPECT_EQ(chooser.formats->note->text(), WARNINGS_NOTE);

    // A new width makes the thumbnails out of date. It sets the flag but leaves the cards in place
    // until show_formats() is called.
    chooser.setup->tw->setValue(60);
    EXPECT_TRUE(chooser._dirty);
    chooser.show_formats();
    // The old card is still alive here, as its deletion is deferred, so a new card cannot have
    // been given the same address.
    EXPECT_NE(chooser.formats->cards.front().second, first.data());
    EXPECT_FALSE(chooser.formats->group->buttons().contains(first.data())) << "old cards leave the group";
    EXPECT_EQ(checked_keys(*chooser.formats), std::vector<QString> { "warnings" }) << "the choice survives";
    EXPECT_EQ(chooser.formats->note->text(), WARNINGS_NOTE);
    QTest::mouseClick(chooser.formats->card(QStringLiteral("deli")), Qt::LeftButton);
    EXPECT_EQ(chooser.formats->note->text(), QString());
    EXPECT_EQ(checked_keys(*chooser.formats), std::vector<QString> { "deli" });
    // The group is exclusive, so a click on the checked card cannot leave the page with no choice.
    QTest::mouseClick(chooser.formats->card(QStringLiteral("deli")), Qt::LeftButton);
    EXPECT_EQ(checked_keys(*chooser.formats), std::vector<QString> { "deli" })
        << "a second click keeps it checked";

    // Deferred deletions wait for an event loop that this test does not return to, so they are
    // delivered by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "old cards are deleted once control returns to the event loop";
}

TEST(FormatPage, SelectBeforeAnyCardOnlySetsTheKey)
{
    TemplateChooser chooser;
    // There are no cards to check yet, so the key alone carries the choice until show_formats()
    // builds them.
    chooser.formats->select(QStringLiteral("juice"));
    EXPECT_EQ(chooser.key, QStringLiteral("juice"));
    chooser.show_formats();
    EXPECT_EQ(checked_keys(*chooser.formats), std::vector<QString> { "juice" });
}

TEST(FormatCard, TintsItsThumbnailArea)
{
    FormatCard card("price", "מחיר מדף", "שם, מחיר גדול וברקוד", QPixmap());
    EXPECT_EQ(card.size(), QSize(150, 150));
    EXPECT_TRUE(card.isCheckable());
    EXPECT_EQ(card.cursor().shape(), Qt::PointingHandCursor);
    // The point (75, 50) is inside the thumbnail area and away from its edges, so it shows the
    // tint, which changes with the checked state.
    EXPECT_EQ(card.grab().toImage().pixelColor(75, 50), QColor("#F6F7F9")) << "no thumbnail: only the tint";
    card.setChecked(true);
    EXPECT_EQ(card.grab().toImage().pixelColor(75, 50), QColor("#F4F1E8"));

    QPixmap black(100, 60);
    black.fill(Qt::black);
    FormatCard with_thumb("price", "n", "s", black);
    // The scale is the smaller of 118/100 = 1.18 and 74/60 = 1.23, and 60 * 1.18 = 70.8 is cut to
    // 70. The left edge is 10 + (130 - 118) / 2 = 16 and the top 10 + (86 - 70) / 2 = 18.
    const QImage img = with_thumb.grab().toImage();
    // 100 x 60 fits 118 x 74 as 118 x 70 (scaled up), centred in (10, 10, 130, 86) at (16, 18).
    EXPECT_EQ(img.pixelColor(75, 53), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(16, 50), QColor("#C9CFDA")) << "the frame on the thumbnail's left edge";
    EXPECT_EQ(img.pixelColor(75, 18), QColor("#C9CFDA")) << "and on its top edge";
    // One row above the thumbnail, so the tint shows again: the frame lies on the picture and not
    // around it.
    EXPECT_EQ(img.pixelColor(75, 17), QColor("#F6F7F9"));
    EXPECT_EQ(img.pixelColor(12, 12), QColor("#F6F7F9"));
}

} // namespace
} // namespace orvanta
