/*
 * Saves small projects and product tables into a temporary folder, builds a catalogue from their
 * paths and checks what comes out. The result has four parts that must agree: the catalogue
 * itself, the product lists and the path mapping, both keyed by project id, and notes about
 * problems. A project that can't be opened or a table that can't be read becomes a note and does
 * not stop the build. The remaining tests cover the limit on products and the width of preview
 * pictures.
 */
#include "core/remote/catalog.h"

#include "tests/core/remote/remote_fixtures.h"
#include "tests/support/temp_environment.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvanta;
using namespace orvanta::testing;

namespace {

// Each test gets its own instance, so files written by one are not there for the next, and the
// folder is deleted when the test ends.
class CatalogTest : public ::testing::Test {
protected:
    TempHome home;
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

QImage decode_preview(const Json& preview)
{
    const QString text = QString::fromStdString(preview.get<std::string>());
    const QString prefix = QStringLiteral("data:image/png;base64,");
    // A null image has width 0, so a preview with the wrong prefix fails the width checks of the
    // callers.
    if (!text.startsWith(prefix)) return {};
    return QImage::fromData(QByteArray::fromBase64(text.mid(prefix.size()).toLatin1()), "PNG");
}

} // namespace

TEST_F(CatalogTest, EmptyListGivesAnEmptyCatalogue)
{
    const Catalog c = build_catalog({});
    EXPECT_EQ(c.catalog.dump(), R"({"version":1,"projects":[]})");
    EXPECT_EQ(c.products, Json::object());
    EXPECT_EQ(c.mapping, Json::object());
    EXPECT_TRUE(c.problems.isEmpty());
}

TEST_F(CatalogTest, ProjectsWithFieldsProductsAndNotes)
{
    Project shop = shop_project(dir.path());
    // The copy has no printer. It is still published, cannot calibrate a sensor, and causes the
    // first of the three notes.
    auto second = shop.templates[0]->clone(QStringLiteral("בלי מדפסת"));
    second->printer.clear();
    second->mode = "driver";
    shop.templates.push_back(second);
    shop.save(path("shop.tvlx"));
    // The second line has a blank name and is dropped, but the numbering doesn't close up: the
    // products keep rows 2 and 4. The blank after the last name is trimmed.
    write_products(path("data.csv"), { "חלב,7290000000015,5.90", " ,1,1", "לחם ,7290000000022,8.50" });

    // A project without a data table: its field has no column to come from and must be published
    // as an input.
    Project plain;
    plain.name.clear();
    plain.fields = { { "a", "", "x" } };
    auto t = std::make_shared<Template>();
    t->id = "tp";
    t->printer = "Office";
    t->mode = "driver";
    t->elements = { field_element("text", "a") };
    plain.templates = { t };
    plain.save(path("labels.tvlx"));
    // Readable JSON, but not a project, so the note differs from the one for a missing file.
    write_text(path("other.json"), R"({"format": "x"})");

    // Two of the four paths can't be opened, and they stand between the good ones to show that the
    // build carries on. With false as the second argument the previews stay null, which the exact
    // dump below relies on.
    const Catalog c = build_catalog(
        { path("shop.tvlx"), path("missing.tvlx"), path("other.json"), path("labels.tvlx") }, false);
    const QString shop_id = project_id(path("shop.tvlx"));
    const Json& projects = c.catalog["projects"];
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0]["id"], shop_id.toStdString());
    EXPECT_EQ(projects[0]["name"], "מעדניה");
    EXPECT_EQ(projects[0]["product_label"], "שם מוצר");
    EXPECT_EQ(projects[0]["products"], 2);
    const Json& first = projects[0]["templates"][0];
    // Comparing the dumped text also fixes the order of the keys and the form of the numbers, 50.0
    // and not 50.
    EXPECT_EQ(first.dump(),
        QStringLiteral(
            R"({"id":"t1","name":"מחיר","width":50.0,"height":30.0,"columns":1,"printer":"TSC TE310",)"
            R"("needs_product":true,"can_calibrate_sensor":true,"fields":[)"
            R"({"name":"name","kind":"text","source":"product","column":"שם מוצר","default":"","sample":"גבינה"},)"
            R"({"name":"barcode","kind":"barcode","source":"product","column":"ברקוד","default":"","sample":"7290000000008"},)"
            R"({"name":"note","kind":"text","source":"input","column":"","default":"טרי","sample":"טרי"},)"
            R"({"name":"price","kind":"text","source":"product","column":"מחיר","default":"","sample":"9.90"}],"preview":null})")
            .toStdString());
    EXPECT_EQ(projects[0]["templates"][1]["can_calibrate_sensor"], false);
    EXPECT_EQ(c.products[shop_id.toStdString()].dump(),
        QStringLiteral(
            R"([{"row":2,"name":"חלב","barcode":"7290000000015"},{"row":4,"name":"לחם","barcode":"7290000000022"}])")
            .toStdString());

    EXPECT_EQ(projects[1]["name"], "labels"); // no name: the file name without its extension
    EXPECT_EQ(projects[1]["product_label"], "");
    EXPECT_EQ(projects[1]["products"], 0);
    EXPECT_EQ(projects[1]["templates"][0]["fields"][0]["source"], "input");
    // Without a table the project has no entry at all, not an empty list.
    EXPECT_FALSE(c.products.contains(project_id(path("labels.tvlx")).toStdString()));

    EXPECT_EQ(c.mapping.size(), 2u);
    EXPECT_EQ(c.mapping[shop_id.toStdString()], path("shop.tvlx").toStdString());
    // Notes follow the order of the paths given, not their severity.
    ASSERT_EQ(c.problems.size(), 3);
    EXPECT_EQ(c.problems[0], QStringLiteral("מעדניה › בלי מדפסת: לא נבחרה מדפסת לתבנית - עבודות ייכשלו"));
    EXPECT_TRUE(c.problems[1].startsWith(QStringLiteral("missing.tvlx: לא נפתח (")));
    EXPECT_EQ(c.problems[2], QStringLiteral("other.json: לא נפתח (הקובץ אינו פרויקט אורבנטה)"));
}

TEST_F(CatalogTest, UnreadableTablePublishesInputsOnly)
{
    Project shop = shop_project(dir.path());
    // The project is saved but its data.csv is never written, so reading the table must fail.
    shop.save(path("shop.tvlx"));
    const Catalog c = build_catalog({ path("shop.tvlx") }, false);
    // value(0) gives an empty string when there are no notes, so the check fails instead of
    // reading past the end.
    EXPECT_TRUE(c.problems.value(0).startsWith(QStringLiteral("מעדניה: קובץ הנתונים לא נקרא (")));
    EXPECT_EQ(c.catalog["projects"][0]["product_label"], "");
    // With no table there are no products to pick from, so the template must not ask for one; it
    // would be unusable otherwise.
    EXPECT_EQ(c.catalog["projects"][0]["templates"][0]["needs_product"], false);
    EXPECT_EQ(c.products, Json::object());
    // The project is still mapped to its path, since only its table failed.
    EXPECT_EQ(c.mapping.size(), 1u);
}

TEST_F(CatalogTest, AtMostFiveThousandProducts)
{
    Project shop = shop_project(dir.path());
    shop.save(path("shop.tvlx"));
    struct Case {
        int rows;
        size_t published;
        bool note;
    };
    // The limit and one past it: 5000 rows are published without a note, 5001 lose the last one
    // and get it.
    for (const Case c : { Case { 5000, 5000, false }, Case { 5001, 5000, true } }) {
        QStringList lines;
        for (int i = 0; i < c.rows; ++i)
            lines << QStringLiteral("מוצר %1,%2,1").arg(i).arg(i);
        lines << " ,1,1"; // an empty name after the cap is no reason for the note
        write_products(path("data.csv"), lines);
        const Catalog built = build_catalog({ path("shop.tvlx") }, false);
        const Json& list = built.products[project_id(path("shop.tvlx")).toStdString()];
        EXPECT_EQ(list.size(), c.published) << c.rows;
        // Names count from 0, so the last one kept is 4999 in both cases; the cut takes rows from
        // the end.
        EXPECT_EQ(list.back()["name"], "מוצר 4999");
        EXPECT_EQ(built.problems.contains(QStringLiteral("מעדניה: פורסמו רק 5,000 המוצרים הראשונים")), c.note)
            << c.rows;
    }
}

TEST_F(CatalogTest, PreviewsAreNeverWiderThan360Pixels)
{
    struct Case {
        double width_mm; // at 203 dpi: 8 dots a millimetre
        int expected_px;
    };
    // 37.5 mm make 37.5 * 8 = 300 dots and stay as they are, while 50 mm would make 400 and are
    // scaled down to 360.
    for (const Case c : { Case { 37.5, 300 }, Case { 50.0, 360 } }) {
        Project project = shop_project(dir.path());
        project.templates[0]->width = c.width_mm;
        const std::optional<QString> png = preview_png(project, *project.templates[0]);
        ASSERT_TRUE(png);
        const QImage image = decode_preview(Json(png->toStdString()));
        EXPECT_EQ(image.width(), c.expected_px) << c.width_mm;
    }
    Project shop = shop_project(dir.path());
    shop.save(path("shop.tvlx"));
    // Previews are on when the second argument is left out, so this checks that the limit also
    // holds in the built catalogue.
    const Catalog with = build_catalog({ path("shop.tvlx") });
    EXPECT_EQ(decode_preview(with.catalog["projects"][0]["templates"][0]["preview"]).width(), 360);
}
