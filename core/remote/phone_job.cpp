/*
 * Carries out one phone job and returns the message for the phone. execute_job_with_clock finds
 * the project through the mapping, then the template and its printer, and branches on the action:
 * two kinds of calibration, or else a label print. For a print, job_qty reads the amount,
 * job_record builds the record from sample, table row and typed values, and the label is drawn
 * once and sent with its number of copies. Failures leave as exceptions. Tables are cached between
 * jobs only on a thread where a JobTablesScope is alive.
 */
#include "core/remote/phone_job.h"

#include "core/datasource/datasource.h"
#include "core/model/number_text.h"
#include "core/model/unicode_text.h"
#include "core/printing/calibration.h"
#include "core/printing/printing.h"
#include "core/printing/stats.h"
#include "core/remote/job_fields.h"
#include "core/render/render.h"
#include "core/tokens/tokens.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

const QString MSG_PROJECT_MISSING = QStringLiteral("הפרויקט לא נמצא בעמדה. פרסם שוב את התבניות באורבנטה");
const QString MSG_TEMPLATE_MISSING = QStringLiteral("התבנית נמחקה או השתנתה. פרסם שוב את התבניות באורבנטה");
const QString MSG_SENSOR_DRIVER
    = QStringLiteral("כיול חיישן זמין רק במסלול RAW (TSPL / ZPL). במסלול Driver - השתמש בכלי של המדפסת");
const QString QUOTE = QStringLiteral("\"");

QString error_text(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// A missing member and one of another type both read as empty, so a malformed project id ends in
// the ordinary message for a missing project.
QString text_of(const Json& job, const char* key)
{
    const auto it = job.find(key);
    if (it == job.end() || !it->is_string()) return QString();
    return QString::fromStdString(it->get<std::string>());
}

// A phone's typed value as a record value: texts, numbers and flags as they are; anything else as
// its JSON text.
Value value_of(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return Value();
    case Json::value_t::string:
        return Value(QString::fromStdString(value.get<std::string>()));
    case Json::value_t::boolean:
        return Value(value.get<bool>());
    case Json::value_t::number_integer:
        return Value(std::int64_t(value.get<std::int64_t>()));
    case Json::value_t::number_unsigned:
        return Value(double(value.get<std::uint64_t>()));
    case Json::value_t::number_float:
        return Value(value.get<double>());
    default:
        return Value(QString::fromStdString(value.dump()));
    }
}

// An object member of the job, or none when empty; anything set that is not an object fails.
const Json* object_member(const Json& job, const char* key)
{
    // Past this test the member is known to exist, so at() below cannot throw.
    if (empty_job_value(job, key)) return nullptr;
    const Json& member = job.at(key);
    if (!member.is_object()) throw std::invalid_argument(std::string(key) + " is not an object");
    return &member;
}

// Fields whose value names a picture file: a phone must not choose which local file is read.
QSet<QString> picture_fields(const Template& t)
{
    QSet<QString> fields;
    for (const ElementPtr& el : t.elements)
        if (el->type == QLatin1String("image") && el->source == QLatin1String("field"))
            fields.insert(el->field);
    return fields;
}

// Typed values for keys the record has; never the row number, a picture path or a bound field.
void apply_typed(Record& record, const Json* values, const QSet<QString>& locked)
{
    if (!values) return;
    for (const auto& [key, value] : values->items()) {
        const QString name = QString::fromStdString(key);
        // Keys the record does not have are ignored without an error, so typed values can never
        // add a field to it.
        if (name == ROW_KEY || locked.contains(name) || !record.contains(name)) continue;
        record.set(name, value_of(value));
    }
}

QString print_message(std::int64_t qty, const Template& t, const std::vector<RenderWarning>& warnings)
{
    // The edge notice is recognised by its wording alone, so rewording it where it is produced
    // would let it through here. Equal texts are kept once, since several elements may raise the
    // same one.
    QStringList texts;
    for (const RenderWarning& warning : warnings)
        if (!warning.message.contains(QStringLiteral("קרוב לקצה")) && !texts.contains(warning.message))
            texts << warning.message;
    // Code point order is the order of the UTF-8 bytes.
    std::sort(texts.begin(), texts.end(),
        [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    QString message = QString::number(qty) + QStringLiteral(" מדבקות ל-") + t.printer;
    // Only the first two texts in sorted order are told, to the effect of "3 … · a; b" when a, b
    // and c were raised.
    if (!texts.isEmpty()) message += QStringLiteral(" · ") + texts.mid(0, 2).join(QStringLiteral("; "));
    return message;
}

// One pointer per thread: a scope opened on one thread leaves jobs on other threads without a
// cache.
thread_local JobTables* current_tables = nullptr;

} // namespace

// Tables are kept per project file, data file, sheet and header row, and read again when the data
// file's time or size differs. The returned reference must not be held across another call for the
// same project, which may replace the table in place.
const LoadedTable& JobTables::rows(const Project& project)
{
    static const LoadedTable none;
    const std::optional<QString> path = ds_path(project);
    if (!path) return none;
    const QFileInfo file(*path);
    // Time and size are taken before the read. If the file changes while it is being read, the
    // stored values are the older ones and the next call reads again.
    const QDateTime modified = file.lastModified();
    const qint64 size = file.size();
    Entry& entry = entries_[std::tuple(
        project.path, *path, project.datasource->sheet, long(project.datasource->header_row))];
    if (entry.size < 0 || entry.modified != modified || entry.size != size) {
        // If load_rows throws, the negative size stays behind and the next call tries again
        // instead of handing out the empty table.
        entry.size = -1; // until the new read has succeeded
        entry.table = LoadedTable();
        ++reads_;
        entry.table = load_rows(project);
        entry.modified = modified;
        entry.size = size;
    }
    return entry.table;
}

// Scopes nest: each remembers the one before it and puts it back when it ends. They must therefore
// end in reverse order on the thread that opened them, and the tables must outlive the scope.
JobTablesScope::JobTablesScope(JobTables& tables)
    : previous_(current_tables)
{
    current_tables = &tables;
}

JobTablesScope::~JobTablesScope()
{
    current_tables = previous_;
}

JobTables* JobTablesScope::current()
{
    return current_tables;
}

bool empty_job_value(const Json& job, const char* key)
{
    const auto it = job.find(key);
    return it == job.end() || !truthy(*it);
}

// The amount is not limited here; it stays a double so that the caller can compare a huge or
// negative one with the limits. A missing amount or a flag means 1, 2.9 becomes 2, and a text such
// as " +12 " gives 12.
double job_qty(const Json& job)
{
    if (empty_job_value(job, "qty")) return 1;
    const Json& qty = job.at("qty");
    if (qty.is_boolean()) return 1;
    if (qty.is_number_integer()) return double(qty.get<std::int64_t>());
    if (qty.is_number_unsigned()) return double(qty.get<std::uint64_t>());
    if (qty.is_number_float()) return std::trunc(qty.get<double>());
    if (qty.is_string()) {
        std::string text = trim_unicode_utf8(qty.get<std::string>());
        if (!text.empty() && text.front() == '+') text.erase(0, 1);
        const bool negative = !text.empty() && text.front() == '-';
        const std::string digits = negative ? text.substr(1) : text;
        double value = 0;
        // Only the digits 0 to 9 pass, so "2.5", "1e3" and a lone sign end in QtyError, while "-3"
        // is returned as -3 and refused later by the range check.
        if (!digits.empty()
            && std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; })
            && parse_double(digits, value))
            return negative ? -value : value;
        throw QtyError("qty is not a whole number: " + qty.get<std::string>());
    }
    throw QtyError("qty is not a number: " + qty.dump());
}

// Starts from the sample record and overlays it. A manual job takes typed values only and never
// opens the table. Otherwise fields bound to a column come from the product's row, and typed
// values fill the rest.
Record job_record(const Project& project, const Template& t, const Json& job)
{
    Record record = project.sample_record();
    const QSet<QString> pictures = picture_fields(t);
    const Json* values = object_member(job, "values");
    const Json* product = object_member(job, "product");
    if (truthy_member(job, "manual")) {
        apply_typed(record, values, pictures);
        return record;
    }

    const std::vector<TemplateField> used = template_fields(project, t);
    // A job that names a product, or a template using a field with a column, needs the table;
    // otherwise the file is left alone and cannot fail the job.
    bool table_needed = product != nullptr;
    for (const TemplateField& field : used) {
        const FieldDef* def = project.get_field(field.name);
        if (def && !def->column.isEmpty()) table_needed = true;
    }
    LoadedTable own;
    // Points at the cached table, or at own when there is no cache; own is declared outside the
    // block so that the pointer stays good to the end of the method.
    const LoadedTable* loaded = &own;
    if (table_needed) {
        try {
            if (JobTables* tables = JobTablesScope::current())
                loaded = &tables->rows(project);
            else
                own = load_rows(project);
        } catch (const DataError& error) {
            throw JobError(QStringLiteral("קובץ הנתונים לא נקרא: ") + error.message());
        }
    }
    const LoadedTable& table = *loaded;
    QSet<QString> bound;
    for (const TemplateField& field : used) {
        const FieldDef* def = project.get_field(field.name);
        // The same test as in build_catalog: a field whose column is gone from the table is not
        // bound, so the value the phone was asked to type for it is accepted.
        if (def && !def->column.isEmpty() && table.headers.contains(def->column)) bound.insert(field.name);
    }
    if (!bound.isEmpty()) {
        if (!product) throw JobError(QStringLiteral("לא נבחר מוצר"));
        const DataRow* row
            = resolve_row(table.rows, guess_name_column(project, table.headers, table.rows), *product);
        if (!row) {
            const QString name = text_of(*product, "name");
            throw JobError(
                QStringLiteral("המוצר ") + QUOTE + name + QUOTE + QStringLiteral(" לא נמצא באקסל של העמדה"));
        }
        // Every project field with a column is filled, not just those the template uses, so the
        // whole record describes the same product.
        for (const FieldDef& field : project.fields)
            if (!field.column.isEmpty() && table.headers.contains(field.column))
                record.set(field.name, row->get(field.column));
        record.set(ROW_KEY, row->get(ROW_KEY));
    }
    // Typed values come last and would overwrite the row's, hence the bound fields are locked
    // along with the pictures. A picture field may still take its path from the table.
    QSet<QString> locked = pictures;
    locked.unite(bound);
    apply_typed(record, values, locked);
    return record;
}

// When the effective mode cannot be determined, the mode saved in the template is given, so that a
// catalogue can still be built.
QString printing_mode(const Template& t)
{
    try {
        return effective_mode(t);
    } catch (const std::exception&) {
        return t.mode;
    }
}

QString execute_job(const Json& job, const Json& mapping)
{
    return execute_job_with_clock(job, mapping, {});
}

QString execute_job_with_clock(const Json& job, const Json& mapping, const WallClock& clock)
{
    QString path;
    const QString pid = text_of(job, "project_id");
    if (!pid.isEmpty() && mapping.is_object()) {
        const auto it = mapping.find(pid.toStdString());
        if (it != mapping.end() && it->is_string()) path = QString::fromStdString(it->get<std::string>());
    }
    // The file is looked for at each job, as it may have been moved or deleted since the mapping
    // was made.
    if (path.isEmpty() || !QFileInfo::exists(path)) throw JobError(MSG_PROJECT_MISSING);

    Project project;
    try {
        project = Project::load(path);
    } catch (const std::exception& error) {
        throw JobError(QStringLiteral("הפרויקט לא נפתח: ") + error_text(error));
    }
    const TemplatePtr t = project.template_by_id(text_of(job, "template_id"));
    if (!t) throw JobError(MSG_TEMPLATE_MISSING);
    // Tested before the action is read, because calibrating needs a printer just as printing does.
    if (t->printer.isEmpty())
        throw JobError(QStringLiteral("לא נבחרה מדפסת לתבנית ") + QUOTE + t->name + QUOTE
            + QStringLiteral(" בעמדה. בחר מדפסת באורבנטה ושמור"));

    const QString action = text_of(job, "action");
    if (action == QLatin1String("calibrate_labels")) {
        // Five rows of labels are sent and each label is counted: 3 columns give 15, and a column
        // count of 0 is taken as 1 and gives 5.
        const int n = std::max(1, t->columns) * 5;
        try {
            send_rows(*t, calibration_rows(*t, 5), t->printer, effective_mode(*t));
        } catch (const std::exception& error) {
            throw JobError(QStringLiteral("ההדפסה נכשלה: ") + error_text(error));
        }
        // Counted only after the rows were sent; a failed send has thrown before this.
        stats::add(n, QStringLiteral("calibration"));
        return QString::number(n) + QStringLiteral(" מדבקות כיול ל-") + t->printer;
    }
    if (action == QLatin1String("calibrate_sensor")) {
        const std::optional<QByteArray> payload = sensor_calibration_payload(effective_mode(*t));
        // No payload means the mode has no sensor command, which is told to the user and nothing
        // is sent.
        if (!payload) throw JobError(MSG_SENSOR_DRIVER);
        try {
            send_raw(t->printer, *payload, QStringLiteral("Orvanta - sensor calibration"));
        } catch (const std::exception& error) {
            throw JobError(QStringLiteral("הכיול נכשל: ") + error_text(error));
        }
        return QStringLiteral("פקודת כיול חיישן נשלחה ל-") + t->printer;
    }

    const double qty = job_qty(job);
    // The limits are tested on the double, before the cast: converting a double outside the 64-bit
    // range is undefined. A fraction below 1, such as 0.5, was already cut to 0 and is refused
    // here.
    if (qty < 1 || qty > MAX_JOB_QTY) throw JobError(MSG_BAD_QTY);
    const auto copies = std::int64_t(qty);
    // The copies are copies of this one label, so the whole job carries the moment it started.
    Context ctx(job_record(project, *t, job), t->counter_start, read_clock(clock));
    // Set to an empty list before drawing, so that warnings can be gathered and the dereference in
    // the last line has something to read.
    ctx.warnings = std::vector<RenderWarning>();
    const QImage label = render_template(*t, &project, ctx, true);
    try {
        // One entry with a count, so the label is drawn once however many copies are asked for.
        print_labels(*t, LabelBatch { LabelEntry { label, int(copies) } }, QString(), QString(),
            QStringLiteral("phone"));
    } catch (const std::exception& error) {
        throw JobError(QStringLiteral("ההדפסה נכשלה: ") + error_text(error));
    }
    return print_message(copies, *t, *ctx.warnings);
}

} // namespace orvanta
