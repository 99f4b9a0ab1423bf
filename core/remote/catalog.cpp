/*
 * Turns project files on disk into the JSON a phone browses. For each path build_catalog loads the
 * project, then its table, then walks the templates, and only then the products, because the
 * templates decide whether a product list is wanted and which column holds the barcode. Bound
 * fields and the name column are found with the same helpers job_record uses later, so catalogue
 * and job agree on them. A project or table that cannot be read becomes a line in problems and the
 * loop goes on.
 */
#include "core/remote/catalog.h"

#include "core/datasource/datasource.h"
#include "core/model/unicode_text.h"
#include "core/remote/job_fields.h"
#include "core/remote/phone_job.h"
#include "core/render/render.h"
#include "core/tokens/tokens.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSet>

namespace orvanta {

namespace {

// A whole number goes out as a JSON integer, 50 and not 50.0; a fraction stays a double.
Json number_json(const Number& number)
{
    return number.is_integer() ? Json(std::int64_t(number.value())) : Json(number.value());
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

std::optional<QString> preview_png(const Project& project, const Template& t, int width_px)
{
    try {
        Context ctx(project.sample_record(), t.counter_start);
        const QImage label = render_template(t, &project, ctx, false);
        if (label.isNull()) return std::nullopt;
        // Only the width is compared: a label 720 pixels wide is halved to 360 in both directions,
        // one of 200 keeps its size.
        const QImage scaled
            = label.width() > width_px ? label.scaledToWidth(width_px, Qt::SmoothTransformation) : label;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(scaled)) return std::nullopt;
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Catalog build_catalog(const QStringList& paths, bool previews)
{
    Catalog out { Json::object(), Json::object(), Json::object(), {} };
    Json projects = Json::array();
    for (const QString& path : paths) {
        Project project;
        try {
            project = Project::load(path);
        } catch (const std::exception& error) {
            out.problems << QFileInfo(path).fileName() + QStringLiteral(": לא נפתח (")
                    + QString::fromUtf8(error.what()) + QStringLiteral(")");
            continue;
        }
        const QString pid = project_id(path);
        // Entered before the table is read, so a project whose table fails still has its path in
        // the mapping; one that did not open has been skipped above.
        out.mapping[utf8(pid)] = utf8(path);

        LoadedTable table;
        try {
            table = load_rows(project);
        } catch (const DataError& error) {
            out.problems << project.name + QStringLiteral(": קובץ הנתונים לא נקרא (") + error.message()
                    + QStringLiteral(")");
            // With an empty table no header matches, so every field below turns into an "input"
            // and no product list is made.
            table = LoadedTable();
        }
        const QSet<QString> headers(table.headers.begin(), table.headers.end());

        QString barcode_column;
        bool needs_any_product = false;
        Json templates = Json::array();
        for (const TemplatePtr& t : project.templates) {
            Json fields = Json::array();
            bool needs_product = false;
            for (const TemplateField& used : template_fields(project, *t)) {
                const FieldDef* field = project.get_field(used.name);
                // A field counts as bound only while its column is really in the table; after a
                // header is renamed the phone is asked to type the value instead.
                const bool bound = field && !field->column.isEmpty() && headers.contains(field->column);
                // The first bound barcode field over all templates of the project supplies the
                // barcode of every product.
                if (used.kind == QLatin1String("barcode") && bound && barcode_column.isEmpty())
                    barcode_column = field->column;
                needs_product = needs_product || bound;
                Json entry = Json::object();
                entry["name"] = utf8(used.name);
                entry["kind"] = utf8(used.kind);
                entry["source"] = bound ? "product" : "input";
                entry["column"] = bound ? utf8(field->column) : std::string();
                entry["default"] = bound ? std::string() : utf8(field ? field->sample : QString());
                entry["sample"] = utf8(field ? field->sample : QString());
                fields.push_back(std::move(entry));
            }
            if (t->printer.isEmpty())
                out.problems << project.name + QStringLiteral(" › ") + t->name
                        + QStringLiteral(": לא נבחרה מדפסת לתבנית - עבודות ייכשלו");
            const QString mode = printing_mode(*t);
            Json entry = Json::object();
            entry["id"] = utf8(t->id);
            entry["name"] = utf8(t->name);
            entry["width"] = number_json(t->width);
            entry["height"] = number_json(t->height);
            entry["columns"] = t->columns;
            entry["printer"] = utf8(t->printer);
            entry["needs_product"] = needs_product;
            entry["can_calibrate_sensor"] = mode == QLatin1String("tspl") || mode == QLatin1String("zpl");
            entry["fields"] = std::move(fields);
            const std::optional<QString> preview = previews ? preview_png(project, *t) : std::nullopt;
            entry["preview"] = preview ? Json(utf8(*preview)) : Json();
            templates.push_back(std::move(entry));
            needs_any_product = needs_any_product || needs_product;
        }

        const QString name_column
            = table.headers.isEmpty() ? QString() : guess_name_column(project, table.headers, table.rows);
        Json list = Json::array();
        bool listed = false;
        if (!name_column.isEmpty() && needs_any_product) {
            listed = true;
            for (const DataRow& row : table.rows) {
                const QString name = trim_unicode(display(row.get(name_column)));
                // Nameless rows are passed over before the limit is tested, so they neither use up
                // places nor set off the note about the limit.
                if (name.isEmpty()) continue;
                if (int(list.size()) >= MAX_PRODUCTS) {
                    out.problems << project.name + QStringLiteral(": פורסמו רק 5,000 המוצרים הראשונים");
                    break;
                }
                Json product = Json::object();
                // Without a whole row number the phone gets null, and resolve_row then finds the
                // product by name alone.
                product["row"] = row.get(ROW_KEY).is_integer() ? Json(row.get(ROW_KEY).integer()) : Json();
                product["name"] = utf8(name);
                product["barcode"] = barcode_column.isEmpty()
                    ? std::string()
                    : utf8(trim_unicode(display(row.get(barcode_column))));
                list.push_back(std::move(product));
            }
            // Copied, not moved, since the size of the list is read once more for the project
            // entry.
            out.products[utf8(pid)] = list;
        }

        Json entry = Json::object();
        entry["id"] = utf8(pid);
        entry["name"] = utf8(project.name.isEmpty() ? QFileInfo(path).completeBaseName() : project.name);
        entry["product_label"] = utf8(name_column);
        entry["products"] = listed ? int(list.size()) : 0;
        entry["templates"] = std::move(templates);
        projects.push_back(std::move(entry));
    }
    out.catalog["version"] = 1;
    out.catalog["projects"] = std::move(projects);
    return out;
}

} // namespace orvanta
