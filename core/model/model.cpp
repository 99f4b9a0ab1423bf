/*
 * Implements the behaviour of the label document: geometry and refitting of templates, copies and
 * snapshots, lookup and naming of fields, and storage of embedded pictures. A Project reaches its
 * Templates and they reach their Elements through shared pointers, so an edit made through one
 * holder is seen by all holders. Lookups scan the vectors in order and the first match wins.
 * Copying and restoring a template both pass through its dictionary form, which yields separate
 * element objects. Picture bytes enter as Base64 text in add_asset and are turned back only in
 * asset_bytes.
 */
#include "core/model/model.h"

#include "core/model/number_text.h"
#include "platform/data_folders.h"
#include "platform/system_error_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace orvanta {

// Zero padding keeps the id eight characters long for small draws too: 255 becomes 000000ff.
QString uid()
{
    // The first 8 hex digits of a random UUID are 32 random bits; draw them directly.
    return QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Where a file manager shows the projects and a backup finds them; the desktop names the folder
// (xdg-user-dirs), so a Hebrew desktop's "מסמכים" is used.
QString default_projects_dir()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A QDir built from an empty path means the current directory, so an empty answer from Qt is
    // replaced before it is used.
    if (documents.isEmpty()) documents = QDir(home_dir()).filePath(QStringLiteral("Documents"));
    return QDir(documents).filePath(QStringLiteral("Orvanta"));
}

QString DataSource::kind() const
{
    // Both separators count, whatever the platform. With neither present both searches give -1,
    // and separator + 1 = 0 takes the whole path as the file name.
    const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString file_name = path.mid(separator + 1);
    // Leading dots do not start an extension: ".csv" has its last dot at 0 but one leading dot, so
    // the kind is empty. A name without a dot gives -1 and ends the same way.
    qsizetype leading_dots = 0;
    while (leading_dots < file_name.size() && file_name[leading_dots] == u'.')
        ++leading_dots;
    const qsizetype dot = file_name.lastIndexOf(u'.');
    if (dot < leading_dots) return QString();
    const QString extension = file_name.mid(dot).toLower();
    if (extension == u".xlsx" || extension == u".xlsm") return QStringLiteral("xlsx");
    if (extension == u".xls") return QStringLiteral("xls");
    if (extension == u".csv" || extension == u".txt") return QStringLiteral("csv");
    return QString();
}

std::shared_ptr<Element> Element::clone(bool new_id) const
{
    // The copy constructor takes over the id as well; the uid() default in the struct does not run
    // for a copy.
    auto copy = std::make_shared<Element>(*this);
    if (new_id) copy->id = uid();
    return copy;
}

namespace {

// Two null pointers count as equal and a null never equals an element. The four-iterator
// std::equal also makes lists of different length unequal.
bool same_elements(const std::vector<ElementPtr>& a, const std::vector<ElementPtr>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const ElementPtr& x, const ElementPtr& y) { return x == y || (x && y && *x == *y); });
}

} // namespace

// Written out because a defaulted comparison would compare the element pointers by address. A
// field added to Template must be added here too, or a change to it goes unnoticed.
bool Template::operator==(const Template& o) const
{
    return name == o.name && width == o.width && height == o.height && dpi == o.dpi && printer == o.printer
        && mode == o.mode && offset_x == o.offset_x && offset_y == o.offset_y && rotate180 == o.rotate180
        && counter_start == o.counter_start && counter_step == o.counter_step && safe_margin == o.safe_margin
        && columns == o.columns && col_gap == o.col_gap && side_margin == o.side_margin
        && row_gap == o.row_gap && media == o.media && fill_order == o.fill_order && id == o.id
        && same_elements(elements, o.elements);
}

double Template::liner_width() const
{
    // With 2 columns of 50 mm, a 3 mm gap and no side margin the row is 2 * 50 + 1 * 3 = 103 mm.
    const int count = std::max(1, columns);
    return 2 * side_margin + count * width + (count - 1) * col_gap;
}

double Template::column_x(int i) const
{
    const int count = std::max(1, columns);
    // With 3 columns, 30 mm wide and 3 mm apart, "rtl" maps i = 0 to index 2, so its left edge is
    // 66 mm after the side margin. The position i is not range-checked.
    const int index = fill_order == u"rtl" ? count - 1 - i : i;
    return side_margin + index * (width + col_gap);
}

QRectF Template::safe_rect() const
{
    const double m = safe_margin;
    return QRectF(m, m, width - 2 * m, height - 2 * m);
}

QString Template::size_label() const
{
    QString label
        = QString::fromStdString(general_text(width)) + u'×' + QString::fromStdString(general_text(height));
    if (columns > 1) label += QStringLiteral(" · %1 לרוחב").arg(columns);
    return label;
}

// Takes the bounding box of all elements, then scales and shifts every element relative to that
// box, so the layout keeps its arrangement. Width and height have separate factors, so proportions
// can change.
bool Template::fit_to_safe()
{
    if (elements.empty()) return false;
    const double m = safe_margin;
    double x0 = elements.front()->x, y0 = elements.front()->y;
    double x1 = x0 + elements.front()->w, y1 = y0 + elements.front()->h;
    for (const auto& e : elements) {
        x0 = std::min<double>(x0, e->x);
        y0 = std::min<double>(y0, e->y);
        x1 = std::max<double>(x1, e->x + e->w);
        y1 = std::max<double>(y1, e->y + e->h);
    }
    // Positions and sizes are rounded to two decimals below, so a fitted edge can land slightly
    // past the margin. The tolerance accepts that instead of refitting the design.
    const double tolerance = 0.01;
    if (x0 >= m - tolerance && y0 >= m - tolerance && x1 <= (width - m) + tolerance
        && y1 <= (height - m) + tolerance)
        return false;

    const double aw = width - 2 * m;
    const double ah = height - 2 * m;
    // Without room inside the margins every factor would be zero or negative and every box would
    // collapse or turn inside out; leaving the design as it is loses nothing.
    if (!(aw > 0) || !(ah > 0)) return false;

    // The cap of 1.0 prevents enlarging, and the floor of 0.1 avoids dividing by zero for a design
    // without extent, such as a single horizontal line. Example: a 50 mm label with 2.5 mm margins
    // leaves 45 mm, so a box from 0 to 60 gets the factor 0.75.
    const double sx = std::min(1.0, aw / std::max(0.1, x1 - x0));
    const double sy = std::min(1.0, ah / std::max(0.1, y1 - y0));
    // Pushes the box right to the near margin, then left until its scaled far edge fits. On the
    // same 50 mm label an unscaled box from 40 to 60 moves to min(40, 47.5 - 20) = 27.5.
    const double nx0 = std::min(std::max(x0, m), width - m - (x1 - x0) * sx);
    const double ny0 = std::min(std::max(y0, m), height - m - (y1 - y0) * sy);
    // A font has one size for both directions, so it follows the stronger reduction.
    const double sf = std::min(sx, sy);
    for (const auto& e : elements) {
        e->x = round_to(nx0 + (e->x - x0) * sx, 2);
        e->y = round_to(ny0 + (e->y - y0) * sy, 2);
        e->w = round_to(e->w * sx, 2);
        e->h = round_to(e->h * sy, 2);
        // At a factor of 0.75 a 12 point text becomes 9 points; the result is held at 4 points or
        // more.
        if (e->type == u"text" && sf < 1) e->size = round_to(std::max(4.0, e->size * sf), 1);
    }
    return true;
}

std::shared_ptr<Template> Template::clone(const QString& new_name) const
{
    // Template cannot be copied directly, and sharing its elements would let edits to the copy
    // alter the source. The ids are replaced afterwards so that lookups by id tell the two apart.
    auto copy = from_dict(to_dict());
    copy->id = uid();
    copy->name = new_name.isEmpty() ? name + QStringLiteral(" - עותק") : new_name;
    for (auto& e : copy->elements)
        e->id = uid();
    return copy;
}

void Template::load_state(const nlohmann::ordered_json& d)
{
    // Element pointers obtained earlier keep the old objects alive but no longer belong to this
    // template; holders must fetch them again, for instance through element().
    auto state = from_dict(d);
    *this = std::move(*state);
}

ElementPtr Template::element(const QString& eid) const
{
    for (const auto& e : elements)
        if (e->id == eid) return e;
    return nullptr;
}

const QByteArray* AssetEntry::find(const QString& key) const
{
    // The first member with the key decides, so a non-string one gives nullptr even if a string
    // follows under the same key. The returned pointer refers into members and lasts only until
    // that vector changes.
    for (const auto& member : members)
        if (member.key == key) return member.json ? nullptr : &member.value;
    return nullptr;
}

QString AssetEntry::name() const
{
    const QByteArray* value = find(QStringLiteral("name"));
    return value ? QString::fromUtf8(*value) : QString();
}

bool Project::operator==(const Project& o) const
{
    // The path takes part, so equal content at two file locations compares as different. Fields,
    // assets and templates must also match in order.
    if (!(name == o.name && fields == o.fields && datasource == o.datasource && copies_field == o.copies_field
            && name_column == o.name_column && assets == o.assets && path == o.path))
        return false;
    return std::equal(templates.begin(), templates.end(), o.templates.begin(), o.templates.end(),
        [](const TemplatePtr& x, const TemplatePtr& y) { return x == y || (x && y && *x == *y); });
}

QStringList Project::field_names() const
{
    QStringList names;
    for (const auto& f : fields)
        names << f.name;
    return names;
}

FieldDef* Project::get_field(const QString& field_name)
{
    for (auto& f : fields)
        if (f.name == field_name) return &f;
    return nullptr;
}

const FieldDef* Project::get_field(const QString& field_name) const
{
    // The other overload only searches, so the cast modifies nothing and the lookup rule stays in
    // one place.
    return const_cast<Project*>(this)->get_field(field_name);
}

namespace {

QString numbered(const QString& base, int n)
{
    return QStringLiteral("%1 (%2)").arg(base).arg(n);
}

} // namespace

QString Project::unique_field_name(const QString& base) const
{
    QString candidate = base;
    for (int n = 2; get_field(candidate); ++n)
        candidate = numbered(base, n);
    return candidate;
}

// The binding is tried before the name, so a field renamed by the user is still found by its
// column. Example: if "Price" is bound to column "Cost", asking for column "Price" must not rebind
// it and adds "Price (2)". Appending can invalidate pointers from get_field.
QString Project::field_for_column(const QString& column)
{
    for (const auto& f : fields)
        if (f.column == column) return f.name;
    if (FieldDef* same_name = get_field(column); same_name && same_name->column.isEmpty()) {
        same_name->column = column;
        return same_name->name;
    }
    const QString chosen = unique_field_name(column);
    fields.push_back(FieldDef { chosen, column, QString() });
    return chosen;
}

Record Project::sample_record() const
{
    Record record;
    for (const auto& f : fields)
        record.set(f.name, Value(f.sample));
    return record;
}

void Project::rename_field(const QString& old_name, const QString& new_name)
{
    // old_name must be a separate string, not a reference to the field's own name, because it is
    // still read after that name is overwritten.
    FieldDef* target = get_field(old_name);
    if (!target || new_name.isEmpty() || new_name == old_name) return;
    target->name = new_name;
    // The braces are part of the search text, so renaming "Price" leaves "{{Price list}}"
    // untouched.
    const QString old_token = QStringLiteral("{{") + old_name + QStringLiteral("}}");
    const QString new_token = QStringLiteral("{{") + new_name + QStringLiteral("}}");
    const QString old_ahead = QStringLiteral("{{today+") + old_name + QStringLiteral("}}");
    const QString new_ahead = QStringLiteral("{{today+") + new_name + QStringLiteral("}}");
    for (const auto& t : templates) {
        for (const auto& e : t->elements) {
            if (e->field == old_name) e->field = new_name;
            if (!e->text.isEmpty()) {
                e->text.replace(old_token, new_token);
                e->text.replace(old_ahead, new_ahead);
            }
        }
    }
    if (copies_field == old_name) copies_field = new_name;
}

QString Project::add_asset(const QString& file_path)
{
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly))
        throw ProjectError(QStringLiteral("לא ניתן לקרוא את קובץ התמונה: %1\n%2")
                               .arg(file_path, system_error_text(file.errorString())));
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own, so the error state is checked afterwards;
    // otherwise a partly read picture would be stored. The project changes only after both checks
    // pass.
    if (file.error() != QFileDevice::NoError)
        throw ProjectError(QStringLiteral("לא ניתן לקרוא את קובץ התמונה: %1\n%2")
                               .arg(file_path, system_error_text(file.errorString())));
    const QString key = uid();
    AssetEntry entry;
    entry.members.push_back({ QStringLiteral("name"), QFileInfo(file_path).fileName().toUtf8() });
    entry.members.push_back({ QStringLiteral("data"), bytes.toBase64() });
    assets.emplace_back(key, std::move(entry));
    return key;
}

const AssetEntry* Project::asset(const QString& key) const
{
    // The result points into the vector, so a later add_asset can invalidate it.
    for (const auto& [asset_key, entry] : assets)
        if (asset_key == key) return &entry;
    return nullptr;
}

namespace {

bool is_base64_character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Standard Base64 with characters outside the alphabet (line breaks) skipped; a wrong length or
// padding is an error.
std::optional<QByteArray> decode_base64(const QByteArray& text)
{
    QByteArray kept;
    kept.reserve(text.size());
    int padding = 0;
    for (char c : text) {
        if (c == '=') {
            ++padding;
        } else if (is_base64_character(c)) {
            if (padding > 0) return std::nullopt; // data after the padding
            kept += c;
        }
    }
    // The length must be complete including padding: "QQ==" passes with 2 + 2 characters, while
    // "QQ" alone is refused.
    if (padding > 2 || (kept.size() + padding) % 4 != 0) return std::nullopt;
    if (padding > 0 && (kept.size() % 4) + padding != 4) return std::nullopt;
    // Padding was counted but not kept; Qt decodes the text without it.
    auto result = QByteArray::fromBase64Encoding(kept, QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return *result;
}

} // namespace

std::optional<QByteArray> Project::asset_bytes(const QString& key) const
{
    const AssetEntry* entry = asset(key);
    // Having no picture is a normal state and gives no value, whereas an entry with missing or
    // undecodable data throws.
    if (!entry || entry->empty()) return std::nullopt;
    const QByteArray* data = entry->find(QStringLiteral("data"));
    auto decoded = data ? decode_base64(*data) : std::nullopt;
    if (!decoded) throw ProjectError(QStringLiteral("התמונה השמורה בפרויקט פגומה ולא ניתן לקרוא אותה"));
    return decoded;
}

TemplatePtr Project::template_by_id(const QString& tid) const
{
    for (const auto& t : templates)
        if (t->id == tid) return t;
    return nullptr;
}

TemplatePtr Project::template_by_name(const QString& template_name) const
{
    for (const auto& t : templates)
        if (t->name == template_name) return t;
    return nullptr;
}

QString Project::unique_template_name(const QString& base) const
{
    // The names are gathered once so that each numbered candidate needs only a set lookup. The
    // loop needs no limit, since a finite set always leaves some number free.
    QSet<QString> taken;
    for (const auto& t : templates)
        taken.insert(t->name);
    if (!taken.contains(base)) return base;
    for (int n = 2;; ++n)
        if (!taken.contains(numbered(base, n))) return numbered(base, n);
}

} // namespace orvanta
