/*
 * Builds an Element, a Template and a Project with nothing set but the element's type and checks
 * what their members then hold, so a changed default in the model shows up here.
 */
#include "core/model.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace orvanta;

namespace {

bool is_identifier(const QString& id)
{
    // Upper-case hex digits fail, as does a length other than eight.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{8}$"));
    return pattern.match(id).hasMatch();
}

} // namespace

TEST(Model, NewRecordsCarryTheirDefaults)
{
    Element e { .type = "text" };
    EXPECT_EQ(e.x, 2.0);
    EXPECT_EQ(e.y, 2.0);
    EXPECT_EQ(e.w, 20.0);
    EXPECT_EQ(e.h, 6.0);
    // The coordinate knows whether it is a whole or a float number. Comparing it with 2.0 does not
    // show which, so the kind is checked apart.
    EXPECT_FALSE(e.x.is_integer());
    EXPECT_EQ(e.rotation, 0);
    EXPECT_FALSE(e.locked);
    EXPECT_TRUE(is_identifier(e.id));
    EXPECT_EQ(e.source, "static");
    EXPECT_EQ(e.size, 12.0);
    EXPECT_EQ(e.align, "right");
    EXPECT_EQ(e.fit, "shrink");
    EXPECT_EQ(e.min_size, 5.0);
    EXPECT_EQ(e.number_format, "none");
    EXPECT_EQ(e.date_format, "dd/MM/yyyy");
    EXPECT_TRUE(e.show_digits);
    EXPECT_FALSE(e.bold || e.hide_empty || e.filled || e.invert);
    EXPECT_EQ(e.symbology, "auto");
    EXPECT_EQ(e.stroke, 0.4);
    EXPECT_EQ(e.radius, 0.0);
    Element other { .type = "text" };
    // A fixed default id would pass the pattern check and fail here.
    EXPECT_NE(e.id, other.id);

    Template t;
    EXPECT_EQ(t.name, "מדבקה");
    EXPECT_EQ(t.width, 50.0);
    EXPECT_EQ(t.height, 30.0);
    EXPECT_EQ(t.dpi, 203);
    EXPECT_EQ(t.columns, 1);
    EXPECT_EQ(t.mode, "auto");
    EXPECT_EQ(t.media, "gap");
    EXPECT_EQ(t.fill_order, "rtl");
    EXPECT_EQ(t.counter_start, 1);
    EXPECT_EQ(t.counter_step, 1);
    EXPECT_EQ(t.safe_margin, 2.5);
    EXPECT_TRUE(t.elements.empty());
    EXPECT_TRUE(is_identifier(t.id));

    Project p;
    EXPECT_EQ(p.name, "פרויקט חדש");
    EXPECT_FALSE(p.datasource.has_value());
    EXPECT_TRUE(p.fields.empty() && p.assets.empty() && p.templates.empty() && p.path.isEmpty());
}
