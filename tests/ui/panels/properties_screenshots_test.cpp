// Pictures of every body of the properties panel for a person to look at (right to left, Hebrew
// text, clipping). Written only when ORVANTA_SCREENSHOT_DIR names a folder.
#include "ui/panels/properties_panel.h"

#include "properties_fake_window.h"
#include "tests/support/program_looks.h"
#include "ui/widgets/widgets.h"

#include <QApplication>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace orvanta::testing {
namespace {

TEST(PropertiesScreenshots, EveryBody)
{
    const QString out = screenshot_dir();
    // Skipping comes first, so a normal run neither builds the panel nor changes the program's
    // looks.
    if (out.isEmpty()) GTEST_SKIP() << "set ORVANTA_SCREENSHOT_DIR to write the pictures";
    ProgramLooks looks;
    {
        // The inner block ends the window and panel before looks goes out of scope. The panel is
        // declared after the window it points to and is therefore destroyed before it.
        PropertiesWindow win;
        win.headers_ = { QStringLiteral("שם מוצר"), QStringLiteral("מחיר"), QStringLiteral("ברקוד") };
        win.project_.fields = { { QStringLiteral("מחיר"), QStringLiteral("מחיר"), QStringLiteral("12.90") },
            { QStringLiteral("הערה"), QString(), QStringLiteral("טרי") } };
        win.record.set(QStringLiteral("מחיר"), Value(QStringLiteral("12.90")));
        win.t().name = QStringLiteral("מדף מעדנייה");
        win.t().columns = 2;
        win.t().printer = QStringLiteral("Zebra ZD220");
        PropertiesPanel panel(&win);
        // The stored Zebra printer is missing from this list on purpose of the picture: the
        // template body then shows its not-connected entry.
        panel.printers = [] { return PrinterList { { "TSC TE210", "Office Laser" }, "Office Laser" }; };
        panel.resize(290, 1400);
        panel.show();

        auto shot = [&](const QString& name, const TemplatePtr& t, const std::vector<ElementPtr>& els) {
            panel.show_for(t, els);
            QApplication::processEvents();
            // The whole body, also what lies below the fold.
            const int full = panel.body()->sizeHint().height() + 4;
            panel.resize(290, std::max(400, full));
            QApplication::processEvents();
            panel.grab().save(out + "/props_" + name + ".png");
        };
        // Each call also appends the element to the template, so the elements pile up from picture
        // to picture; the body shows just those passed to shot.
        auto el = [&](const char* type, const char* source) {
            auto e = std::make_shared<Element>(Element { .type = type, .source = source });
            e->field = QStringLiteral("מחיר");
            e->text = QStringLiteral("מחיר: {{מחיר}}");
            win.t().elements.push_back(e);
            return e;
        };
        shot("template", win.template_, {});
        shot("text_mixed", win.template_, { el("text", "mixed") });
        auto inverted = el("text", "field");
        inverted->invert = true;
        shot("text_field_inverted", win.template_, { inverted });
        shot("barcode_static", win.template_, { el("barcode", "static") });
        shot("barcode_field", win.template_, { el("barcode", "field") });
        shot("image", win.template_, { el("image", "static") });
        shot("rect", win.template_, { el("rect", "static") });
        shot("multi_texts", win.template_, { el("text", "static"), el("text", "mixed"), el("text", "field") });
        shot("empty", nullptr, {});
    }
}

} // namespace
} // namespace orvanta::testing
