/*
 * Checks the small shared widgets: the factory functions, the size presets, the segmented row, the
 * collapsible section and the size card. Settings are read back through Qt properties, and
 * behaviour is driven by simulated clicks and keys with signal spies counting the reports. Where
 * only the painted result can tell, as with reading order in a right-to-left window, a widget is
 * grabbed into an image and the extent or colour of its ink is measured. Those tests compare with
 * a reference drawn under the same conditions where they can, so that they depend little on the
 * font in use.
 */
#include "ui/widgets/widgets.h"

#include "tests/ui/widgets/ink_span.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace orvanta {
namespace {

using Props = std::vector<std::pair<const char*, QVariant>>;

// Each case names only the properties that matter to it, and they are read by name through the
// meta-object. One loop can therefore check labels, buttons and spin boxes alike.
TEST(WidgetFactories, MakeExactlyTheirSettings)
{
    const QString mm = QString::fromUtf8(" מ\"מ");
    // Enum and flag values are wrapped in the type the property itself has, so that the two
    // QVariants compare as the same kind of value.
    const auto align_left = QVariant::fromValue(Qt::Alignment(Qt::AlignLeft));
    const auto ltr = QVariant::fromValue(Qt::LeftToRight);
    struct Case {
        // A function instead of a finished widget, so that each widget is built inside the loop
        // and freed before the next case.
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
        // The factories return a widget without a parent, so the caller owns it until it is put
        // into a layout or under a parent. Here the unique_ptr takes that part.
        std::unique_ptr<QWidget> widget(cases[i].make());
        EXPECT_EQ(widget->parent(), nullptr) << "case " << i;
        // The meta-object gives the name of the most derived class that declares Q_OBJECT, so this
        // also shows that the factory returns the plain Qt class.
        EXPECT_STREQ(widget->metaObject()->className(), cases[i].class_name) << "case " << i;
        EXPECT_EQ(widget->objectName(), cases[i].object_name) << "case " << i;
        for (const auto& [name, expected] : cases[i].props)
            EXPECT_EQ(widget->property(name), expected) << "case " << i << " " << name;
        // The icon and the cursor are checked here because a QIcon has no equality to compare in
        // the table. Cases 5 to 7 reach this branch.
        if (auto* button = qobject_cast<QToolButton*>(widget.get())) {
            EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor) << "case " << i;
            EXPECT_FALSE(button->icon().isNull()) << "case " << i;
        }
    }
}

// Two separately built icons have different cache keys even when they look alike. Equal keys
// therefore require that theme::icon hands out the same shared icon each time for one name and
// colour, and that tool passes it on untouched.
TEST(WidgetFactories, ToolDrawsItsIconInTheGivenColourAndCallsBack)
{
    std::unique_ptr<QToolButton> plain(tool("save", "tip"));
    EXPECT_EQ(plain->icon().cacheKey(), theme::icon("save").cacheKey());

    std::unique_ptr<QToolButton> coloured(tool("save", "tip", {}, {}, false, theme::DANGER));
    EXPECT_EQ(coloured->icon().cacheKey(), theme::icon("save", theme::DANGER).cacheKey());

    int clicks = 0;
    // The other buttons are made with an empty callback, which tool must accept. click() runs the
    // callback before it returns, so the count can be read at once.
    std::unique_ptr<QToolButton> wired(tool("save", "tip", [&] { ++clicks; }));
    wired->click();
    wired->click();
    EXPECT_EQ(clicks, 2);
}

// With keyboard tracking on, typing "123.5" would report intermediate values such as 1, 12 and
// 123. With it off, the value is held back until Return ends the edit, and listeners see one
// change.
TEST(WidgetFactories, SpinBoxReportsOnceWhenTypingEnds)
{
    std::unique_ptr<QDoubleSpinBox> spin(mm_spin());
    spin->show();
    QSignalSpy spy(spin.get(), &QDoubleSpinBox::valueChanged);
    // Selects the number without the suffix, so the typed digits replace the old value instead of
    // being inserted into it.
    spin->selectAll();
    QTest::keyClicks(spin.get(), "123.5");
    EXPECT_EQ(spy.count(), 0);
    QTest::keyClick(spin.get(), Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(spin->value(), 123.5);
}

// Inside a right-to-left window the spin boxes still read left to right: the digits begin at the
// left edge, where a bare number begins, and the Hebrew suffix follows them on the right.
TEST(WidgetFactories, SpinBoxesReadLeftToRightInARightToLeftWindow)
{
    // Both boxes of a pair show the same number. The bare one serves as the measure of where the
    // digits begin and end, so no pixel positions for the digits need to be known in advance.
    struct Case {
        std::function<QAbstractSpinBox*()> with_suffix;
        std::function<QAbstractSpinBox*()> bare;
    } cases[] = {
        /* 0 */ { [] {
                     auto* spin = mm_spin();
                     spin->setValue(12.5);
                     return spin;
                 },
            [] {
                auto* spin = mm_spin(0, 500, 0.5, 1, "");
                spin->setValue(12.5);
                return spin;
            } },
        /* 1 */ { [] {
                     auto* spin = int_spin(0, 99, QString::fromUtf8(" עותקים"));
                     spin->setValue(42);
                     return spin;
                 },
            [] {
                auto* spin = int_spin(0, 99);
                spin->setValue(42);
                return spin;
            } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        auto* column = new QVBoxLayout(&window);
        // The spin boxes start without a parent. Adding them to the layout hands them to window,
        // which deletes them at the end of each case.
        QAbstractSpinBox* spins[] = { cases[i].with_suffix(), cases[i].bare() };
        for (QAbstractSpinBox* spin : spins) {
            spin->setFixedWidth(180);
            column->addWidget(spin);
        }
        window.show();
        testing::InkSpan spans[2];
        for (int k = 0; k < 2; ++k) {
            const QLineEdit* editor = spins[k]->findChild<QLineEdit*>();
            ASSERT_NE(editor, nullptr);
            // The editor's geometry is relative to the spin box, which is also what is grabbed, so
            // the two share coordinates. The inset of 2 keeps the editor's border out of the ink.
            spans[k] = testing::ink_span(spins[k]->grab().toImage(), editor->geometry().adjusted(2, 2, -2, -2));
            ASSERT_GT(spans[k].width(), 0) << "case " << i;
        }
        // Equal starts show that the suffix does not push the digits aside, and the later end
        // shows that it follows them. Neither says where in the box the text stands, so the last
        // check pins the start to the left edge.
        EXPECT_NEAR(spans[0].first, spans[1].first, 1) << "case " << i << ": the digits are not at the left";
        EXPECT_GT(spans[0].last, spans[1].last + 8) << "case " << i << ": no suffix right of the digits";
        EXPECT_LT(spans[1].first, 12) << "case " << i;
    }
}

// The last preset is 4 x 6 inches: 4 x 25.4 = 101.6 and 6 x 25.4 = 152.4. The doubles are compared
// exactly, so a preset rounded to whole millimetres would fail. The note uses the multiplication
// sign U+00D7, not the letter x.
TEST(SizePresets, RowsInOrderWithTheInchSizeExact)
{
    ASSERT_EQ(SIZE_PRESETS.size(), 8u);
    EXPECT_EQ(SIZE_PRESETS[0].width_mm, 40);
    EXPECT_EQ(QString::fromUtf8(SIZE_PRESETS[1].note), QString::fromUtf8("מדף / מחיר"));
    EXPECT_EQ(SIZE_PRESETS[7].width_mm, 101.6);
    EXPECT_EQ(SIZE_PRESETS[7].height_mm, 152.4);
    EXPECT_EQ(QString::fromUtf8(SIZE_PRESETS[7].note), QString::fromUtf8("משלוח 4") + QChar(0x00D7) + "6");
}

// Builds n key and caption pairs with the keys k0, k1 and so on, which the tests below use to
// address single segments.
std::vector<std::pair<QString, QString>> options(int n)
{
    std::vector<std::pair<QString, QString>> list;
    for (int i = 0; i < n; ++i)
        list.emplace_back(QString("k%1").arg(i), QString("אפשרות %1").arg(i));
    return list;
}

// A lone segment is named SegFirst and never SegLast, and Seg appears only from three segments on.
// An empty option list is allowed and gives a row without buttons.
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
        // The buttons are walked in the order of the options, so the collected names can be
        // compared by position.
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
    // Nothing is selected until set or a click chooses a segment, so callers must be ready for an
    // empty value.
    EXPECT_EQ(row.value(), std::nullopt);

    row.set("k1");
    EXPECT_EQ(row.value(), "k1");
    row.set("k1");
    // An unknown key is ignored: it neither clears the selection nor reports a change.
    row.set("missing");
    EXPECT_EQ(row.value(), "k1");
    EXPECT_EQ(changed.count(), 0);

    // A click on the segment that is already on reports it again and leaves it on.
    QTest::mouseClick(row.button("k1"), Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "k1");
    EXPECT_EQ(row.value(), "k1");

    // Moving from k1 to k2 switches two buttons but adds a single report, for the segment that was
    // clicked. A report for the one going off would bring the count to 3.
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
        // The section becomes the content's parent, as checked below, and deletes it. The content
        // must therefore be on the heap and must not be freed here.
        auto* content = new QLabel("תוכן");
        Collapsible section("מתקדם", content, cases[i].open);
        // isVisible() is false for any child of a window that has not been shown, so without this
        // the open case could not be told from the closed one.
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

// In a right-to-left window the section header keeps its arrow at the start (the right) with a
// gap before the caption: the ink of the whole header spans at least the arrow's ink, the
// caption's and a gap. Headers keep their own width; positions are taken from their right edge.
TEST(Collapsible, ArrowKeepsItsGapFromTheCaptionInRightToLeft)
{
    const QString caption = QString::fromUtf8("הגדרות מתקדמות");
    // With the application's style sheet an open header is a checked button with a background of
    // its own, which the style draws by another road than the closed one: both are measured.
    for (const auto& [open, styled] :
        { std::pair { false, false }, { true, false }, { false, true }, { true, true } }) {
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        if (styled) window.setStyleSheet(theme::QSS);
        auto* column = new QVBoxLayout(&window);
        // The same header is built whole, with its arrow alone and with its caption alone, so the
        // parts give the widths the whole must at least reach. The three are declared after window
        // and are destroyed before it, so window never deletes them.
        Collapsible whole(caption, new QLabel("x"), open);
        Collapsible arrow_only(QString(), new QLabel("x"), open);
        Collapsible caption_only(caption, new QLabel("x"), open);
        caption_only.btn->setArrowType(Qt::NoArrow);
        for (Collapsible* section : { &whole, &arrow_only, &caption_only }) column->addWidget(section);
        window.show();
        // Inside the button's frame, the caption and the arrow are the only marks darker than the ground.
        // Measured on the window as it shows, so a header without a ground of its own is seen over
        // the window's and not over the transparent pixels of its own picture.
        const QImage shown = window.grab().toImage();
        // Finds the ink of one header in the picture of the window. The result is shifted to count
        // from the header's own left edge, because headers of different widths start at different
        // places in the window.
        const auto span = [&](const Collapsible& section) {
            const QRect header(section.btn->mapTo(&window, QPoint(0, 0)), section.btn->size());
            testing::InkSpan found = testing::ink_span(shown, header.adjusted(3, 4, -3, -4), 200);
            found.first -= header.left();
            found.last -= header.left();
            return found;
        };
        const testing::InkSpan all = span(whole), arrow = span(arrow_only), text = span(caption_only);
        ASSERT_GT(arrow.width(), 2) << "open " << open << " styled " << styled;
        ASSERT_GT(text.width(), 20) << "open " << open << " styled " << styled;
        // An arrow 8 wide and a caption 90 wide must span at least 8 + 90 + 2 = 100 together. If
        // they overlapped, the span would be smaller than the sum.
        EXPECT_GE(all.width(), arrow.width() + text.width() + 2)
            << "open " << open << " styled " << styled << ": the arrow runs into the caption";
        // The header is wide enough for its whole caption: the last letter keeps clear of the end.
        EXPECT_GT(all.first, 5) << "open " << open << " styled " << styled << ": the caption is cut";
        // The arrow stands at the start: as far from the right edge in the whole header as alone.
        EXPECT_NEAR(whole.btn->width() - all.last, arrow_only.btn->width() - arrow.last, 1)
            << "open " << open << " styled " << styled;
    }
}

// The size reads "101.6×152.4", width first, also when the card stands in a right-to-left window
// (a right-to-left paragraph would show "152.4×101.6"). The card's text band is compared, pixel by
// pixel, with both orders drawn left to right in the card's bold font.
TEST(SizeCard, SizeTextReadsWidthFirstInRightToLeft)
{
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(&window);
    SizeCard card(101.6, 152.4);
    column->addWidget(&card);
    window.show();
    const QImage image = card.grab().toImage();
    // The strip that holds the size text, 18 high from y 52. It starts 4 inside the card on both
    // sides to leave out the border.
    const QRect band(4, 52, card.width() - 8, 18);
    // Flattens the band row by row into ink or no ink. Reducing to two values keeps the card's
    // background and faint edge pixels from counting as differences.
    const auto inked_pixels = [&](const QImage& picture) {
        std::vector<bool> pixels;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x) pixels.push_back(qGray(picture.pixel(x, y)) < 160);
        return pixels;
    };
    // Draws the reference on a picture of the card's size, with the text at the same height and in
    // the same font, so that a matching order falls on nearly the same pixels.
    const auto drawn = [&](const QString& text) {
        QImage picture(card.size(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        QFont font = card.font();
        font.setBold(true);
        painter.setFont(font);
        painter.setLayoutDirection(Qt::LeftToRight);
        painter.drawText(QRectF(0, 52, card.width(), 18), Qt::AlignHCenter, text);
        return picture;
    };
    // Both lists must come from the same band, since the loop runs over the length of the first
    // and indexes the second with it.
    const auto differing = [](const std::vector<bool>& a, const std::vector<bool>& b) {
        int count = 0;
        for (size_t x = 0; x < a.size(); ++x) count += a[x] != b[x];
        return count;
    };
    const std::vector<bool> shown = inked_pixels(image);
    const int from_width_first = differing(shown, inked_pixels(drawn(QString::fromUtf8("101.6×152.4"))));
    const int from_height_first = differing(shown, inked_pixels(drawn(QString::fromUtf8("152.4×101.6"))));
    EXPECT_LE(from_width_first, 8); // antialiased edges may differ by a few pixels
    // Both orders hold the same characters and are equally wide, so only the position of the ink
    // separates them. The wrong order must differ by more than 30 pixels beyond the right one.
    EXPECT_GT(from_height_first, from_width_first + 30);
}

// The label is scaled to fit a box 70 wide and 38 high whose top is at y 10, and is centred in it.
// For 100 x 50 the scale is the smaller of 70 / 100 = 0.7 and 38 / 50 = 0.76, which gives 70 x 35
// at x (104 - 70) / 2 = 17 and y 10 + (38 - 35) / 2 = 11.5.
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

// Whole numbers lose their decimals, so 58.0 reads "58", while fractions keep as many digits as
// they have, as in 0.75. A fixed number of decimals would fail one or the other.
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
    // For 40 x 30 the scale is 38 / 30, so the label is about 50.67 wide, starts at x 26.67 and is
    // centred at y 29. The sampled pixel is (26, 29).
    const QPoint edge(int(label.left()), int(label.center().y()));
    const QColor unchecked = card.grab().toImage().pixelColor(edge);
    card.setChecked(true);
    const QColor checked = card.grab().toImage().pixelColor(edge);
    EXPECT_GT(checked.blue() - checked.red(), 60) << checked.name().toStdString();
    // The unchecked outline has to be close to grey. Otherwise the strong blue of the checked
    // state would not prove that the colour changed.
    EXPECT_LT(std::abs(unchecked.blue() - unchecked.red()), 40) << unchecked.name().toStdString();
}

} // namespace
} // namespace orvanta
