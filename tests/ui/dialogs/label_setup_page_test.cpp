/*
 * Drives the label setup page inside a TemplateChooser and checks that its input boxes, size
 * cards, info line and suggested name agree with the template reached through chooser.t. Values
 * enter by keyboard, by clicks on cards, by setValue or through load(), and the checks then read
 * the widgets, the template or both. Each test builds its own chooser, so no state carries over
 * from one to the next. Small helpers reduce widget state to strings that can be compared
 * directly.
 */
#include "ui/dialogs/label_setup_page.h"

#include "ui/dialogs/template_chooser.h"
#include "ui/theme/theme.h"
#include "ui/widgets/widgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Types a value into a spin box and commits it with Enter, as a user does.
void type_value(QAbstractSpinBox* box, const QString& text)
{
    box->setFocus();
    // Ctrl+A selects the old number so that the typed one replaces it; otherwise the new digits
    // would be inserted into the existing text.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Joins the notes of the checked cards with commas, in card order. An empty result means no card
// with a note is checked, and an unexpected second card lengthens the string, so one comparison
// catches both cases.
QString checked_note(const LabelSetupPage& page)
{
    QString notes;
    for (SizeCard* card : page.cards)
        if (card->isChecked()) notes += (notes.isEmpty() ? "" : ",") + card->note;
    return notes;
}

QString colour_of(const QLabel* label)
{
    return label->styleSheet();
}

TEST(LabelSetupPage, NewPageShowsTheDefaults)
{
    TemplateChooser chooser;
    LabelSetupPage& page = *chooser.setup;
    page.show();
    EXPECT_DOUBLE_EQ(page.tw->value(), 50);
    EXPECT_DOUBLE_EQ(page.th->value(), 30);
    EXPECT_EQ(page.cols->value(), 1);
    EXPECT_DOUBLE_EQ(page.cgap->value(), 3);
    EXPECT_DOUBLE_EQ(page.side->value(), 0);
    EXPECT_DOUBLE_EQ(page.rgap->value(), 3);
    EXPECT_DOUBLE_EQ(page.safe->value(), 2.5);
    EXPECT_EQ(page.dpi->currentData().toInt(), 203);
    EXPECT_EQ(checked_note(page), QStringLiteral("מחיר"));
    EXPECT_EQ(page.tname->placeholderText(), QStringLiteral("מדבקה 50×30"));
    EXPECT_EQ(page.info->text(), QStringLiteral("מדבקה אחת בשורה · רוחב שורה 50 מ\"מ (מקסימום במדפסת 108)"));
    EXPECT_EQ(colour_of(page.info), QStringLiteral("color: #6B7280;"));
    EXPECT_EQ(page.cards.size(), 7u);
    EXPECT_EQ(page.cards[0]->size(), QSize(92, 84));
}

// Two columns of 52 mm plus the default 3 mm gap make a 107 mm row. That fits the 108 limit at 203
// dpi but not the 105.6 limit at 300 dpi, so the change of resolution alone must turn the note
// into a red warning.
TEST(LabelSetupPage, RowWidthWarningFollowsTheResolution)
{
    TemplateChooser chooser;
    LabelSetupPage& page = *chooser.setup;
    page.show();
    type_value(page.cols, "2");
    type_value(page.tw, "52");
    EXPECT_DOUBLE_EQ(chooser.t->liner_width(), 107);
    EXPECT_EQ(colour_of(page.info), QStringLiteral("color: #6B7280;"));
    page.dpi->setCurrentIndex(1);
    EXPECT_EQ(chooser.t->dpi, 300);
    EXPECT_TRUE(page.info->text().startsWith(QStringLiteral("⚠ ")));
    EXPECT_TRUE(page.info->text().endsWith(QStringLiteral("(מקסימום במדפסת 105.6)")));
    EXPECT_EQ(colour_of(page.info), QStringLiteral("color: #DC2626;"));
}

// Typing 45 leaves the height at 30, a pair no card has, so the default card must lose its check;
// typing 40 then lands on the 40 x 30 card.
TEST(LabelSetupPage, TypedSizesCheckTheirCard)
{
    TemplateChooser chooser;
    LabelSetupPage& page = *chooser.setup;
    page.show();
    type_value(page.tw, "45");
    EXPECT_EQ(checked_note(page), QString()) << "no card has 45 x 30";
    EXPECT_DOUBLE_EQ(chooser.t->width, 45);
    EXPECT_EQ(page.tname->placeholderText(), QStringLiteral("מדבקה 45×30"));
    type_value(page.tw, "40");
    EXPECT_EQ(checked_note(page), QStringLiteral("מדף קטן"));
}

TEST(LabelSetupPage, CardsApplyTheirSize)
{
    // A two-column card raises a zero column gap to 2 mm but leaves an existing gap of 3 alone. A
    // one-column card does not touch the gap: row 3 keeps 0, and row 1 keeps the 2 mm set by the
    // earlier click.
    struct Case {
        double gap_before;
        std::vector<int> clicks; // card indexes in order
        double width, height;
        int columns;
        double gap_after;
    } cases[] = {
        /*0*/ { 0, { 1 }, 50, 25, 2, 2.0 },
        /*1*/ { 0, { 1, 0 }, 40, 30, 1, 2.0 },
        /*2*/ { 3, { 1 }, 50, 25, 2, 3.0 },
        /*3*/ { 0, { 0 }, 40, 30, 1, 0.0 },
        /*4*/ { 3, { 6 }, 100, 70, 1, 3.0 },
    };
    for (const auto& c : cases) {
        TemplateChooser chooser;
        LabelSetupPage& page = *chooser.setup;
        page.show();
        page.cgap->setValue(c.gap_before);
        for (int index : c.clicks)
            QTest::mouseClick(page.cards[size_t(index)], Qt::LeftButton);
        const Template& t = *chooser.t;
        EXPECT_DOUBLE_EQ(t.width, c.width);
        EXPECT_DOUBLE_EQ(t.height, c.height);
        EXPECT_EQ(t.columns, c.columns);
        EXPECT_DOUBLE_EQ(t.col_gap, c.gap_after);
        EXPECT_TRUE(page.cards[size_t(c.clicks.back())]->isChecked());
        EXPECT_EQ(page.tname->placeholderText(),
            QStringLiteral("מדבקה ") + QString::number(c.width) + "×" + QString::number(c.height));
    }
}

// Going from 50 x 30 to 40 x 30 leaves the height box at 30, and a Qt spin box emits no
// valueChanged for an equal value. The refresh must therefore not depend on the height box
// reporting a change.
TEST(LabelSetupPage, SameHeightCardStillRefreshes)
{
    TemplateChooser chooser;
    LabelSetupPage& page = *chooser.setup;
    page.show();
    // Cleared here so that the check at the end can only pass because of the click.
    chooser._dirty = false;
    QTest::mouseClick(page.cards[0], Qt::LeftButton); // 40 x 30 after 50 x 30
    EXPECT_DOUBLE_EQ(chooser.t->width, 40);
    EXPECT_EQ(checked_note(page), QStringLiteral("מדף קטן"));
    EXPECT_TRUE(page.info->text().contains(QStringLiteral("רוחב שורה 40 ")));
    EXPECT_TRUE(chooser._dirty);
}

TEST(LabelSetupPage, LoadKeepsResolutionAndName)
{
    TemplateChooser chooser;
    LabelSetupPage& page = *chooser.setup;
    page.show();
    page.tname->setText(QStringLiteral("שלי"));
    Template other;
    other.width = 120;
    other.height = 40;
    other.columns = 3;
    other.dpi = 300;
    page.load(other);
    EXPECT_DOUBLE_EQ(page.tw->value(), 108) << "held at the top of its range";
    EXPECT_DOUBLE_EQ(chooser.t->width, 108);
    EXPECT_EQ(chooser.t->columns, 3);
    EXPECT_EQ(chooser.t->dpi, 203) << "the resolution choice is not loaded";
    EXPECT_EQ(page.tname->text(), QStringLiteral("שלי"));
    // A name of spaces alone counts as no name.
    page.tname->setText(QStringLiteral("   "));
    EXPECT_EQ(page.name(), QString());
}

} // namespace
} // namespace orvanta
