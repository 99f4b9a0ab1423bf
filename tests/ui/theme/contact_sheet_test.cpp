// Renders every icon and a gallery of the styled kit widgets to PNG files for a person to look at.
// Runs only when ORVANTA_CONTACT_SHEET_DIR names a folder; the pictures are never committed.
#include "core/model/model.h"
#include "ui/theme/icons.h"
#include "ui/theme/splash.h"
#include "ui/widgets/stock_diagram.h"
#include "ui/theme/theme.h"
#include "ui/widgets/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Empty when the variable is unset, which both tests take as the sign to skip. The folder has to
// exist already, since saving an image does not create it.
QString sheet_dir()
{
    return qEnvironmentVariable("ORVANTA_CONTACT_SHEET_DIR");
}

// Draws one row per icon: the name in the first 120-unit cell, then the icon at 16, 24 and 48 in
// the next three.
TEST(ContactSheet, IconsAtThreeSizes)
{
    if (sheet_dir().isEmpty()) GTEST_SKIP() << "set ORVANTA_CONTACT_SHEET_DIR to render";
    const int sizes[] = { 16, 24, 48 };
    const int cell = 120;
    std::vector<QString> names(theme::ICON_NAMES.begin(), theme::ICON_NAMES.end());
    names.push_back("logo");
    // Sizes are in device pixels at two per logical unit: four cells of 120 give 960 across, and
    // each 60-unit row takes 120 down.
    QImage sheet(cell * 4 * 2, int(names.size()) * 60 * 2, QImage::Format_ARGB32);
    // Has to come before the painter starts, so that its coordinates are logical units from the
    // first call on.
    sheet.setDevicePixelRatio(2);
    // A new QImage holds undefined pixels, so the fill must cover it before drawing.
    sheet.fill(QColor(theme::BG));
    QPainter p(&sheet);
    p.setFont(QFont(theme::UI_FONT, 9));
    for (size_t row = 0; row < names.size(); ++row) {
        const int y = int(row) * 60;
        p.setPen(QColor(theme::INK));
        p.drawText(QRect(4, y, cell - 8, 60), Qt::AlignVCenter | Qt::AlignLeft, names[row]);
        for (int k = 0; k < 3; ++k) {
            // The middle size, 24, is drawn in the accent colour and the other two in ink, so one
            // row shows both.
            const QString colour = k == 1 ? theme::ACCENT : theme::INK;
            // Asking for ratio 2 matches the sheet, so a 24-unit icon can be drawn from 48 device
            // pixels and stay sharp.
            const QPixmap pixmap
                = theme::icon(names[row], colour, sizes[k]).pixmap(QSize(sizes[k], sizes[k]), 2.0);
            p.fillRect(QRect(cell * (k + 1), y + 4, 52, 52), QColor(theme::PANEL));
            // Centres the icon in its 52-unit panel: the inset is 18 for size 16, 14 for 24 and 2
            // for 48.
            p.drawPixmap(cell * (k + 1) + (52 - sizes[k]) / 2, y + 4 + (52 - sizes[k]) / 2, pixmap);
        }
    }
    // Ends painting before the image is read for saving.
    p.end();
    EXPECT_TRUE(sheet.save(sheet_dir() + "/icons.png"));
    EXPECT_TRUE(splash_pixmap(0.7, QString::fromUtf8("טוען פרויקט")).save(sheet_dir() + "/splash.png"));
    EXPECT_TRUE(theme::app_icon().pixmap(QSize(256, 256), 1.0).save(sheet_dir() + "/app_icon.png"));
}

// Hands the widget back so a call can be nested inside addWidget. The result is a plain QWidget
// pointer, so a caller that needs the real class has to cast, as the Status button does.
QWidget* named(QWidget* widget, const char* object_name)
{
    widget->setObjectName(object_name);
    return widget;
}

TEST(ContactSheet, StyledWidgetGallery)
{
    if (sheet_dir().isEmpty()) GTEST_SKIP() << "set ORVANTA_CONTACT_SHEET_DIR to render";
    // As in the program: the whole interface right to left, the kit's number fields left to right.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // Becomes the parent of what the grid holds, so the widgets made with new below are freed with
    // it.
    QWidget root;
    root.setObjectName("Root");
    root.setAttribute(Qt::WA_StyledBackground);
    root.setLayoutDirection(Qt::RightToLeft);
    root.setStyleSheet(theme::QSS);
    auto* grid = new QGridLayout(&root);

    // The last cell of each line uses row++ to step down. Under the right-to-left direction column
    // 0 is the rightmost.
    int row = 0;
    grid->addWidget(named(new QLabel(QString::fromUtf8(theme::APP_NAME)), "Hero"), row, 0);
    grid->addWidget(named(new QLabel(QString::fromUtf8(theme::APP_SUB)), "Brand"), row, 1);
    grid->addWidget(named(new QLabel(QString::fromUtf8("כותרת דו־שיח")), "H2"), row++, 2);
    grid->addWidget(title(QString::fromUtf8("תבניות")), row, 0);
    grid->addWidget(title(QString::fromUtf8("מלאי מדבקות"), "SectionTitle"), row, 1);
    grid->addWidget(named(new QLabel(QString::fromUtf8("שדה מחובר")), "Chip"), row++, 2, Qt::AlignRight);
    grid->addWidget(
        muted(QString::fromUtf8("הערה ארוכה שנשברת לכמה שורות כשהיא לא נכנסת ברוחב התא שלה.")), row, 0);
    grid->addWidget(muted(QString::fromUtf8("רמז חלש"), "Faint"), row, 1);
    auto* bar = new QFrame;
    bar->setObjectName("TopBar");
    auto* bar_row = new QHBoxLayout(bar);
    bar_row->addWidget(tool("new", QString::fromUtf8("חדש")));
    bar_row->addWidget(tool("open", QString::fromUtf8("פתיחה")));
    bar_row->addWidget(vsep());
    bar_row->addWidget(tool("print", QString::fromUtf8("הדפסה"), {}, QString::fromUtf8("הדפסה")));
    auto* checked = tool("thermal", QString::fromUtf8("תצוגה תרמית"), {}, {}, true);
    checked->setChecked(true);
    bar_row->addWidget(checked);
    // With an alignment the bar keeps its own height instead of stretching to the tallest cell of
    // its row.
    grid->addWidget(bar, row++, 2, Qt::AlignTop);

    grid->addWidget(named(new QPushButton(QString::fromUtf8("הדפסה")), "Primary"), row, 0);
    grid->addWidget(named(new QPushButton(QString::fromUtf8("ניתוק")), "Danger"), row, 1);
    grid->addWidget(named(new QPushButton(QString::fromUtf8("פרויקט לדוגמה")), "Link"), row++, 2);
    grid->addWidget(named(new QPushButton(QString::fromUtf8("פרויקט חדש")), "Big"), row, 0);
    grid->addWidget(new QPushButton(QString::fromUtf8("ביטול")), row, 1);
    auto* disabled = named(new QPushButton(QString::fromUtf8("לא זמין")), "Primary");
    disabled->setEnabled(false);
    grid->addWidget(disabled, row++, 2);

    auto* source = new Segmented({ { "static", QString::fromUtf8("קבוע") },
        { "field", QString::fromUtf8("מעמודה") }, { "mixed", QString::fromUtf8("משולב") } });
    source->set("field");
    grid->addWidget(source, row, 0);
    auto* pair = new Segmented(
        { { "sample", QString::fromUtf8("דוגמה") }, { "data", QString::fromUtf8("נתונים") } });
    pair->set("sample");
    grid->addWidget(pair, row, 1);
    auto* status = named(new QToolButton, "Status");
    static_cast<QToolButton*>(status)->setText(QString::fromUtf8("✓ אין בעיות"));
    grid->addWidget(status, row++, 2);

    grid->addWidget(mm_spin(), row, 0);
    grid->addWidget(int_spin(1, 12, QString::fromUtf8(" עמודות")), row, 1);
    auto* edit = new QLineEdit(QString::fromUtf8("חלב 3% 1 ליטר"));
    grid->addWidget(edit, row++, 2);
    auto* combo = new QComboBox;
    combo->addItems({ QString::fromUtf8("מדפסת מדבקות"), "TSC TE200" });
    grid->addWidget(combo, row, 0);
    grid->addWidget(new QCheckBox(QString::fromUtf8("הסתר כשריק")), row, 1);
    grid->addWidget(new QRadioButton(QString::fromUtf8("משמאל לימין")), row++, 2);

    auto* advanced = new QWidget;
    auto* advanced_rows = new QVBoxLayout(advanced);
    advanced_rows->addWidget(muted(QString::fromUtf8("היסט אופקי ואנכי")));
    grid->addWidget(new Collapsible(QString::fromUtf8("כיול מתקדם"), advanced, true), row, 0);
    grid->addWidget(new Collapsible(QString::fromUtf8("סגור"), new QLabel("x")), row, 1);
    auto* list = new QListWidget;
    list->addItems({ QString::fromUtf8("מדבקת מדף"), QString::fromUtf8("מדבקת משקל") });
    list->setCurrentRow(0);
    list->setMaximumHeight(70);
    grid->addWidget(list, row++, 2);

    auto* cards = new QWidget;
    auto* cards_row = new QHBoxLayout(cards);
    for (size_t i = 0; i < theme::TYPE_NAMES.size() && i < 4; ++i) {
        // Takes every second preset from index 1: 1, 3, 5 and 7 for four cards, with index 3 shown
        // checked.
        const SizePreset& preset = SIZE_PRESETS[i * 2 + 1];
        auto* card = new SizeCard(preset.width_mm, preset.height_mm, QString::fromUtf8(preset.note));
        card->setChecked(i == 1);
        cards_row->addWidget(card);
    }
    grid->addWidget(cards, row++, 0, 1, 3);

    // Three columns with a gap and side margin, shown beside a default Template so the two
    // diagrams can be compared.
    auto three = std::make_shared<Template>();
    three->columns = 3;
    three->col_gap = 2.5;
    three->side_margin = 1.5;
    three->width = 32.0;
    three->height = 25.0;
    auto* diagram = new StockDiagram(three);
    grid->addWidget(diagram, row, 0, 1, 2);
    grid->addWidget(new StockDiagram(std::make_shared<Template>()), row++, 2);

    auto* table = new QTableWidget(2, 3);
    table->setHorizontalHeaderLabels(
        { QString::fromUtf8("מוצר"), QString::fromUtf8("מחיר"), QString::fromUtf8("ברקוד") });
    // Only one of the six cells gets an item; the others have none and stay blank.
    table->setItem(0, 0, new QTableWidgetItem(QString::fromUtf8("גבינה צהובה")));
    table->setMaximumHeight(110);
    grid->addWidget(table, row++, 0, 1, 3);

    root.resize(900, 1000);
    root.show();
    EXPECT_TRUE(root.grab().save(sheet_dir() + "/gallery.png"));
    // The direction belongs to the whole application, so it is put back for later tests in the
    // same process. The checks above are EXPECT, which do not return early, so this line is
    // reached even when saving fails.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
} // namespace orvanta
