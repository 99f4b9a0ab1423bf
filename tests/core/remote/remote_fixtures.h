#pragma once
// Small projects on disk for the station tests: a product table in CSV and templates that use it.
#include "core/model/model.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace orvanta::testing {

inline ElementPtr field_element(const QString& type, const QString& field)
{
    auto el = std::make_shared<Element>(Element { .type = type, .x = 3, .y = 3, .w = 30, .h = 8 });
    el->source = QStringLiteral("field");
    el->field = field;
    return el;
}

inline ElementPtr mixed_element(const QString& type, const QString& text)
{
    auto el = std::make_shared<Element>(Element { .type = type, .x = 3, .y = 12, .w = 30, .h = 8 });
    el->source = QStringLiteral("mixed");
    el->text = text;
    return el;
}

inline void write_text(const QString& path, const QString& text)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
}

// A CSV of products: "שם מוצר" (name), "ברקוד" (barcode), "מחיר" (price).
inline void write_products(const QString& path, const QStringList& lines)
{
    write_text(
        path, QStringLiteral("שם מוצר,ברקוד,מחיר\n") + lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// A project "מעדניה" with fields name, barcode (bound) and note (unbound), data "data.csv" beside it,
// and one template "מחיר" printing to a TSPL printer: a text of the name, an EAN of the barcode and
// the note in a mixed text.
inline Project shop_project(const QString& folder)
{
    Project project;
    project.name = QStringLiteral("מעדניה");
    project.fields = { { QStringLiteral("name"), QStringLiteral("שם מוצר"), QStringLiteral("גבינה") },
        { QStringLiteral("barcode"), QStringLiteral("ברקוד"), QStringLiteral("7290000000008") },
        { QStringLiteral("price"), QStringLiteral("מחיר"), QStringLiteral("9.90") },
        { QStringLiteral("note"), QString(), QStringLiteral("טרי") } };
    project.datasource = DataSource { QStringLiteral("data.csv"), QString(), 1 };
    auto t = std::make_shared<Template>();
    t->name = QStringLiteral("מחיר");
    t->id = QStringLiteral("t1");
    t->printer = QStringLiteral("TSC TE310");
    t->mode = QStringLiteral("tspl");
    t->elements = { field_element("text", "name"), field_element("barcode", "barcode"),
        mixed_element("text", QStringLiteral("{{note}} {{price}}")) };
    project.templates = { t };
    project.path = QDir(folder).filePath(QStringLiteral("shop.tvlx"));
    return project;
}

// A project "עבודות" whose one template "t1" prints a Code 128 symbol of the typed field "code" on
// the TSPL printer "TSC": a label on the roll tells, read back by a decoder, which job printed it.
inline Project coded_project(const QString& folder)
{
    Project project;
    project.name = QStringLiteral("עבודות");
    project.fields = { { QStringLiteral("code"), QString(), QStringLiteral("JOB-0") } };
    ElementPtr code = field_element("barcode", "code");
    code->symbology = QStringLiteral("code128");
    code->x = 4;
    code->y = 6;
    code->w = 42;
    code->h = 16;
    auto t = std::make_shared<Template>();
    t->name = QStringLiteral("קוד");
    t->id = QStringLiteral("t1");
    t->printer = QStringLiteral("TSC");
    t->mode = QStringLiteral("tspl");
    t->elements = { code };
    project.templates = { t };
    project.path = QDir(folder).filePath(QStringLiteral("jobs.tvlx"));
    return project;
}

} // namespace orvanta::testing
