// Renders the side panels of a sample shop project to PNG files for a person to look at.
// Runs only when ORVANTA_CONTACT_SHEET_DIR names a folder; the pictures are never committed.
#include "core/model/model.h"
#include "ui/panels/field_list.h"
#include "ui/panels/fields_panel.h"
#include "ui/panels/preview_bar.h"
#include "ui/panels/templates_panel.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace orvanta {
namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Empty when the variable is not set, which the test takes as a reason to skip.
QString sheet_dir()
{
    return qEnvironmentVariable("ORVANTA_CONTACT_SHEET_DIR");
}

// The data is chosen to strain the drawing: an "&" in the file name, a long sample and a long
// template name, an empty sample, and one made of blanks only.
Project sample_shop()
{
    Project project;
    project.datasource = DataSource { u8("/home/shop/מחירון & מבצעים.xlsx"), u8("גיליון1") };
    project.fields = { { u8("שם מוצר"), u8("Name"), u8("חלב תנובה 3% בקרטון של ליטר אחד") },
        { u8("מחיר"), u8("Price"), u8("6.90") }, { u8("ברקוד"), u8("Barcode"), u8("7290000000015") },
        { u8("ימי תוקף"), u8("Days"), u8("7") }, { u8("כמות"), u8("Qty"), u8("") },
        { u8("הערה"), u8(""), u8("   ") }, { u8("ספק"), u8("Supplier"), u8("תנובה") } };
    project.copies_field = u8("כמות");
    const struct {
        const char* name;
        double w, h;
        int columns;
    } templates[] = { { "מדף", 50, 30, 1 }, { "מחיר לקילו עם שם ארוך מאוד למדבקה", 100, 50, 2 },
        { "קרטון", 50, 100, 1 } };
    for (const auto& spec : templates) {
        auto t = std::make_shared<Template>();
        t->name = u8(spec.name);
        t->width = spec.w;
        t->height = spec.h;
        t->columns = spec.columns;
        t->elements.push_back(
            std::make_shared<Element>(Element { .type = "text", .source = "field", .field = u8("מחיר") }));
        // The token names a field whose own name contains a space.
        t->elements.push_back(std::make_shared<Element>(
            Element { .type = "text", .source = "mixed", .text = u8("בתוקף עד {{today+ימי תוקף}}") }));
        project.templates.push_back(t);
    }
    return project;
}

TEST(ContactSheet, SidePanels)
{
    // Skips before anything global is changed, so there is nothing to restore on this path.
    if (sheet_dir().isEmpty()) GTEST_SKIP() << "set ORVANTA_CONTACT_SHEET_DIR to render";
    // This is a plain TEST without the ProgramLook fixture, so the direction and the style sheet
    // are set here and put back by hand at the end.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    qApp->setStyleSheet(theme::QSS);
    const Project project = sample_shop();

    // The widgets below are made without a parent. Joining the root's layouts hands them to it,
    // and it deletes them when it leaves scope.
    QWidget root;
    root.setObjectName("Root");
    root.setAttribute(Qt::WA_StyledBackground);
    auto* page = new QVBoxLayout(&root);
    auto* body = new QHBoxLayout;
    auto* side = new QVBoxLayout;
    auto* templates = new TemplatesPanel;
    auto* fields = new FieldsPanel;
    side->addWidget(templates, 2);
    side->addWidget(fields, 3);
    body->addLayout(side);
    auto* canvas = new QLabel(u8("(משטח העריכה)"));
    canvas->setAlignment(Qt::AlignCenter);
    canvas->setMinimumWidth(700);
    body->addWidget(canvas, 1);
    page->addLayout(body, 1);
    auto* bar = new PreviewBar;
    page->addWidget(bar);
    templates->setFixedWidth(290);
    fields->setFixedWidth(290);
    root.resize(1400, 900);

    templates->load(project, project.templates[1]->id);
    // "Price" and "Days" are left out although every template uses their fields, so that the
    // pictures show rows with a missing column.
    fields->load(project, { u8("Name"), u8("Barcode"), u8("Qty"), u8("Supplier") }, 1234);
    fields->list->setCurrentRow(2);
    std::vector<int> rows;
    // Row numbers start at 2 and jump after the eleventh: i = 10 gives 12 and i = 11 gives 16, so
    // 13 to 15 are skipped.
    for (int i = 0; i < 1234; ++i)
        rows.push_back(i + 2 + (i > 10 ? 3 : 0));
    bar->set_rows(rows);
    bar->set_mode("data");
    // Comes after set_rows, which supplies the rows an index is held to. Index 6 is row 8 here.
    bar->set_index(6);
    bar->set_summary(u8("חלב תנובה 3% בקרטון של ליטר אחד · 6.90 ₪ · ברקוד 7290000000015 · ספק תנובה"));
    bar->set_warnings(
        { { u8("e1"), u8("הטקסט חורג מהמסגרת") }, { std::nullopt, u8("שדה \"ספק & שות'\" חסר") } });
    bar->set_zoom(8.0);
    root.show();
    // Layout and painting have to settle before the widgets are grabbed.
    QApplication::processEvents();
    // save returns false when the file cannot be written, for instance because the folder does not
    // exist, and that fails the test.
    EXPECT_TRUE(root.grab().save(sheet_dir() + "/panels.png"));
    EXPECT_TRUE(templates->grab().save(sheet_dir() + "/templates_panel.png"));
    EXPECT_TRUE(fields->grab().save(sheet_dir() + "/fields_panel.png"));
    // The bar is long and low, so it is saved as two halves.
    EXPECT_TRUE(bar->grab(QRect(bar->width() / 2, 0, bar->width() / 2, bar->height()))
                    .save(sheet_dir() + "/preview_bar_right.png"));
    EXPECT_TRUE(
        bar->grab(QRect(0, 0, bar->width() / 2, bar->height())).save(sheet_dir() + "/preview_bar_left.png"));

    // The same with the file failing to load and no problems.
    fields->load(project, {}, 0, u8("הקובץ פתוח בתוכנה אחרת"));
    // Without rows the bar also falls back from data mode to sample mode.
    bar->set_rows({});
    bar->set_warnings({});
    bar->set_summary(QString());
    QApplication::processEvents();
    EXPECT_TRUE(root.grab().save(sheet_dir() + "/panels_error.png"));

    // Both settings belong to the whole application and would otherwise carry over into later
    // tests in the same process.
    qApp->setStyleSheet(QString());
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
} // namespace orvanta
