#include "ui/widgets/widgets.h"

#include "ui/theme/icons.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace orvanta {
namespace {

using Props = std::vector<std::pair<const char*, QVariant>>;

TEST(WidgetFactories, MakeExactlyTheirSettings)
{
    const QString mm = QString::fromUtf8(" מ\"מ");
    const auto align_left = QVariant::fromValue(Qt::Alignment(Qt::AlignLeft));
    const auto ltr = QVariant::fromValue(Qt::LeftToRight);
    struct Case {
        std::function<QWidget*()> make;
        const char* class_name;
        const char* object_name;
        Props props;
    } cases[] = {
        /* 0 */ { [] { return vsep(); }, "QFrame", "Sep",
            { { "frameShape", QVariant::fromValue(QFrame::NoFrame) } } },
        /* 1 */
        { [] { return title("כותרת"); }, "QLabel", "PanelTitle",
            { { "text", QString::fromUtf8("כותרת") }, { "wordWrap", false } } },
        /* 2 */
        { [] { return title("t", "SectionTitle"); }, "QLabel", "SectionTitle", { { "wordWrap", false } } },
        /* 3 */ { [] { return muted("הסבר ארוך"); }, "QLabel", "Muted", { { "wordWrap", true } } },
        /* 4 */ { [] { return muted("x", "Faint"); }, "QLabel", "Faint", { { "wordWrap", true } } },
        /* 5 */
        { [] { return tool("save", "שמירה"); }, "QToolButton", "Tool",
            { { "toolTip", QString::fromUtf8("שמירה") }, { "text", QString() }, { "checkable", false },
                { "toolButtonStyle", QVariant::fromValue(Qt::ToolButtonIconOnly) } } },
        /* 6 */
        { [] { return tool("save", "tip", {}, ""); }, "QToolButton", "Tool",
            { { "toolButtonStyle", QVariant::fromValue(Qt::ToolButtonIconOnly) } } },
        /* 7 */
        { [] { return tool("print", "tip", {}, "הדפסה", true); }, "QToolButton", "Tool",
            { { "text", QString::fromUtf8("הדפסה") }, { "checkable", true }, { "checked", false },
                { "toolButtonStyle", QVariant::fromValue(Qt::ToolButtonTextBesideIcon) } } },
        /* 8 */
        { [] { return mm_spin(); }, "QDoubleSpinBox", "",
            { { "minimum", 0.0 }, { "maximum", 500.0 }, { "singleStep", 0.5 }, { "decimals", 1 },
                { "suffix", mm }, { "value", 0.0 }, { "keyboardTracking", false },
                { "alignment", align_left }, { "layoutDirection", ltr } } },
        /* 9 */
        { [] { return mm_spin(1, 2000, 1, 0, ""); }, "QDoubleSpinBox", "",
            { { "minimum", 1.0 }, { "maximum", 2000.0 }, { "decimals", 0 }, { "suffix", QString() } } },
        // The range comes before the decimals, so a fine range is not rounded away.
        /* 10 */
        { [] { return mm_spin(0.25, 0.75, 0.05, 2); }, "QDoubleSpinBox", "",
            { { "minimum", 0.25 }, { "maximum", 0.75 }, { "decimals", 2 } } },
        /* 11 */
        { [] { return int_spin(1, 12); }, "QSpinBox", "",
            { { "minimum", 1 }, { "maximum", 12 }, { "suffix", QString() }, { "keyboardTracking", false },
                { "layoutDirection", ltr } } },
        /* 12 */ { [] { return int_spin(0, 99, " x"); }, "QSpinBox", "", { { "suffix", " x" } } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::unique_ptr<QWidget> widget(cases[i].make());
        EXPECT_EQ(widget->parent(), nullptr) << "case " << i;
        EXPECT_STREQ(widget->metaObject()->className(), cases[i].class_name) << "case " << i;
        EXPECT_EQ(widget->objectName(), cases[i].object_name) << "case " << i;
        for (const auto& [name, expected] : cases[i].props)
            EXPECT_EQ(widget->property(name), expected) << "case " << i << " " << name;
        if (auto* button = qobject_cast<QToolButton*>(widget.get())) {
            EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor) << "case " << i;
            EXPECT_FALSE(button->icon().isNull()) << "case " << i;
        }
    }
}

TEST(WidgetFactories, ToolDrawsItsIconInTheGivenColourAndCallsBack)
{
    std::unique_ptr<QToolButton> plain(tool("save", "tip"));
    EXPECT_EQ(plain->icon().cacheKey(), theme::icon("save").cacheKey());

    std::unique_ptr<QToolButton> coloured(tool("save", "tip", {}, {}, false, theme::DANGER));
    EXPECT_EQ(coloured->icon().cacheKey(), theme::icon("save", theme::DANGER).cacheKey());

    int clicks = 0;
    std::unique_ptr<QToolButton> wired(tool("save", "tip", [&] { ++clicks; }));
    wired->click();
    wired->click();
    EXPECT_EQ(clicks, 2);
}

TEST(WidgetFactories, SpinBoxReportsOnceWhenTypingEnds)
{
    std::unique_ptr<QDoubleSpinBox> spin(mm_spin());
    spin->show();
    QSignalSpy spy(spin.get(), &QDoubleSpinBox::valueChanged);
    spin->selectAll();
    QTest::keyClicks(spin.get(), "123.5");
    EXPECT_EQ(spy.count(), 0);
    QTest::keyClick(spin.get(), Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(spin->value(), 123.5);
}

TEST(SizePresets, RowsInOrderWithTheInchSizeExact)
{
    ASSERT_EQ(SIZE_PRESETS.size(), 8u);
    EXPECT_EQ(SIZE_PRESETS[0].width_mm, 40);
    EXPECT_EQ(QString::fromUtf8(SIZE_PRESETS[1].note), QString::fromUtf8("מדף / מחיר"));
    EXPECT_EQ(SIZE_PRESETS[7].width_mm, 101.6);
    EXPECT_EQ(SIZE_PRESETS[7].height_mm, 152.4);
    EXPECT_EQ(QString::fromUtf8(SIZE_PRESETS[7].note), QString::fromUtf8("משלוח 4") + QChar(0x00D7) + "6");
}

std::vector<std::pair<QString, QString>> options(int n)
{
    std::vector<std::pair<QString, QString>> list;
    for (int i = 0; i < n; ++i)
        list.emplace_back(QString("k%1").arg(i), QString("אפשרות %1").arg(i));
    return list;
}

TEST(Segmented, NamesItsSegmentsByPosition)
{
    struct Case {
        int n;
        QStringList names;
    } cases[] = {
        /* 0 */ { 0, {} },
        /* 1 */ { 1, { "SegFirst" } },
        /* 2 */ { 2, { "SegFirst", "SegLast" } },
        /* 3 */ { 3, { "SegFirst", "Seg", "SegLast" } },
        /* 4 */ { 4, { "SegFirst", "Seg", "Seg", "SegLast" } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Segmented row(options(cases[i].n));
        QStringList names;
        for (const auto& [key, button] : row.buttons) {
            names << button->objectName();
            EXPECT_TRUE(button->isCheckable());
            EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
            EXPECT_EQ(button->parentWidget(), &row);
        }
        EXPECT_EQ(names, cases[i].names) << "case " << i;
        EXPECT_TRUE(row.group->exclusive());
        EXPECT_EQ(row.group->buttons().size(), cases[i].n);
    }
}

TEST(Segmented, SetIsSilentAndClicksAlwaysReport)
{
    Segmented row(options(3));
    row.show();
    QSignalSpy changed(&row, &Segmented::changed);
    EXPECT_EQ(row.value(), std::nullopt);

    row.set("k1");
    EXPECT_EQ(row.value(), "k1");
    row.set("k1");
    row.set("missing");
    EXPECT_EQ(row.value(), "k1");
    EXPECT_EQ(changed.count(), 0);

    // A click on the segment that is already on reports it again and leaves it on.
    QTest::mouseClick(row.button("k1"), Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "k1");
    EXPECT_EQ(row.value(), "k1");

    QTest::mouseClick(row.button("k2"), Qt::LeftButton);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toString(), "k2");
    EXPECT_EQ(row.value(), "k2");
    EXPECT_FALSE(row.button("k1")->isChecked());
}

TEST(Collapsible, HeaderOpensAndClosesTheContent)
{
    struct Case {
        bool open;
    } cases[] = { /* 0 */ { false }, /* 1 */ { true } };
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto* content = new QLabel("תוכן");
        Collapsible section("מתקדם", content, cases[i].open);
        section.show();
        EXPECT_EQ(content->isVisible(), cases[i].open) << "case " << i;
        EXPECT_EQ(section.btn->arrowType(), cases[i].open ? Qt::DownArrow : Qt::LeftArrow) << "case " << i;
        EXPECT_EQ(section.btn->isChecked(), cases[i].open);
        EXPECT_EQ(content->parentWidget(), &section);

        QTest::mouseClick(section.btn, Qt::LeftButton);
        EXPECT_EQ(content->isVisible(), !cases[i].open) << "case " << i;
        EXPECT_EQ(section.btn->arrowType(), !cases[i].open ? Qt::DownArrow : Qt::LeftArrow);
        QTest::mouseClick(section.btn, Qt::LeftButton);
        EXPECT_EQ(content->isVisible(), cases[i].open) << "case " << i;

        // Switching the header from code acts like a click.
        section.btn->setChecked(!cases[i].open);
        EXPECT_EQ(content->isVisible(), !cases[i].open) << "case " << i;
    }
}

TEST(SizeCard, MiniLabelKeepsTheProportionsOfTheSize)
{
    struct Case {
        double w, h, card_width;
        QRectF expected;
    } cases[] = {
        /* 0 */ { 50, 50, 104, QRectF(33, 10, 38, 38) }, // square: fits by height, scale 0.76
        /* 1 */ { 100, 50, 104, QRectF(17, 11.5, 70, 35) }, // wide: fits by width, scale 0.7
        /* 2 */ { 100, 50, 92, QRectF(11, 11.5, 70, 35) }, // the size page's narrower card
        /* 3 */ { 101.6, 152.4, 104, QRectF(39.3333, 10, 25.3333, 38) },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QRectF got = size_card_label_rect(cases[i].w, cases[i].h, cases[i].card_width);
        EXPECT_NEAR(got.x(), cases[i].expected.x(), 1e-3) << "case " << i;
        EXPECT_NEAR(got.y(), cases[i].expected.y(), 1e-3) << "case " << i;
        EXPECT_NEAR(got.width(), cases[i].expected.width(), 1e-3) << "case " << i;
        EXPECT_NEAR(got.height(), cases[i].expected.height(), 1e-3) << "case " << i;
    }
}

TEST(SizeCard, SizeTextUsesTheGeneralNumberForm)
{
    const QString times = QString(QChar(0x00D7));
    struct Case {
        double w, h;
        QString text;
    } cases[] = {
        /* 0 */ { 40, 30, "40" + times + "30" },
        /* 1 */ { 101.6, 152.4, "101.6" + times + "152.4" },
        /* 2 */ { 58.0, 40, "58" + times + "40" },
        /* 3 */ { 2.5, 0.75, "2.5" + times + "0.75" },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(size_text(cases[i].w, cases[i].h), cases[i].text) << "case " << i;
}

TEST(SizeCard, IsAFixedCheckableTileWithItsOwnSheet)
{
    SizeCard card(40, 30, QString::fromUtf8("מדף קטן"));
    EXPECT_EQ(card.size(), QSize(104, 92));
    EXPECT_TRUE(card.isCheckable());
    EXPECT_EQ(card.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(card.styleSheet(),
        "QToolButton { background: #FFFFFF; border: 1px solid #E4E7EE; border-radius: 10px; }"
        "QToolButton:hover { border-color: #C7CBFB; }"
        "QToolButton:checked { border: 2px solid #4F46E5; background: #EEF0FF; }");

    // The mini label's outline turns to the accent colour when the card is checked: sample its left edge.
    const QRectF label = size_card_label_rect(40, 30, 104);
    const QPoint edge(int(label.left()), int(label.center().y()));
    const QColor unchecked = card.grab().toImage().pixelColor(edge);
    card.setChecked(true);
    const QColor checked = card.grab().toImage().pixelColor(edge);
    EXPECT_GT(checked.blue() - checked.red(), 60) << checked.name().toStdString();
    EXPECT_LT(std::abs(unchecked.blue() - unchecked.red()), 40) << unchecked.name().toStdString();
}

} // namespace
} // namespace orvanta
