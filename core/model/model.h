#pragma once
// The document a user edits: a project with its data fields, the binding to one data table, its
// embedded pictures and its label templates, each holding the items drawn on the label.
// Records are plain structs with their fields in file order (the order of the keys in the
// project file). Lengths are millimetres, font sizes points, resolutions dots per inch.
//
// Templates and elements are shared objects: the canvas, the properties panel and the undo steps
// hold the very object, so they live in std::shared_ptr and are compared by pointer when identity
// matters. `Template::load_state` puts new element objects into the same template object.
#include "core/datasource/value_map.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <concepts>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orvanta {

// A length or size as the project file holds it. The file tells integers from floats (the built-in
// formats write "w": 47, a design edited on the canvas "w": 47.0), and a saved file must read back
// and save again byte for byte, so the number remembers which of the two it is. It reads as a
// double everywhere; assigning an int keeps an integer, assigning a double (any computed value)
// makes a float. Only +=, -= and *= of two integers stay integers.
class Number {
public:
    constexpr Number() = default;
    constexpr Number(double value)
        : value_(value)
    {
    }
    template <std::integral T>
    requires(!std::same_as<T, bool>) constexpr Number(T value)
        : value_(double(value))
        , integer_(true)
    {
    }

    // A whole value that is written without a fraction.
    static constexpr Number whole(double value)
    {
        Number number(value);
        number.integer_ = true;
        return number;
    }

    constexpr operator double() const { return value_; }
    constexpr double value() const { return value_; }
    constexpr bool is_integer() const { return integer_; }

    Number& operator+=(Number other) { return *this = combine(value_ + other.value_, other); }
    Number& operator-=(Number other) { return *this = combine(value_ - other.value_, other); }
    Number& operator*=(Number other) { return *this = combine(value_ * other.value_, other); }
    // Division always gives a float, as 30 / 2 reads 15.0 in the file.
    Number& operator/=(Number other) { return *this = Number(value_ / other.value_); }

private:
    Number combine(double result, Number other) const
    {
        return integer_ && other.integer_ ? whole(result) : Number(result);
    }

    double value_ = 0.0;
    bool integer_ = false;
};

// Errors of loading and saving a project, with the Hebrew text the user sees.
class ProjectError : public std::runtime_error {
public:
    explicit ProjectError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The extension of project files.
inline const QString FILE_EXT = QStringLiteral(".tvlx");
// Written as "version" into every project file; never examined when reading.
inline constexpr int FORMAT_VERSION = 1;
// The "format" tag that marks a project file.
inline const QString FORMAT_TAG = QStringLiteral("tarvel-mirelune");

// A new identifier: 8 lowercase hexadecimal digits, 32 random bits. Uniqueness is not checked.
QString uid();

// The default folder of project files: "Orvanta" in the desktop's documents folder. Not created.
QString default_projects_dir();

// One item on a label. `type` must be given ("text", "barcode", "image", "line", "rect");
// an aggregate so that layouts can name attributes in field order: Element{.type = "text", .x = 1.5}.
struct Element {
    QString type {};
    Number x = 2.0;
    Number y = 2.0;
    Number w = 20.0;
    Number h = 6.0;
    int rotation = 0; // degrees, taken modulo 360 by the renderer
    bool locked = false;
    QString id = uid();
    QString source = QStringLiteral("static"); // "static", "field" or "mixed"
    QString field {};
    QString text {};
    QString font {}; // empty: the renderer's default font
    Number size = 12.0; // points
    bool bold = false;
    QString align = QStringLiteral("right"); // "right", "center" or "left"
    QString fit = QStringLiteral("shrink"); // "shrink", "wrap" or "clip"
    Number min_size = 5.0; // points
    QString number_format = QStringLiteral("none");
    QString date_format = QStringLiteral("dd/MM/yyyy");
    bool hide_empty = false;
    bool show_digits = true;
    QString symbology = QStringLiteral("auto");
    QString asset {}; // key in Project::assets
    Number stroke = 0.4;
    Number radius = 0.0;
    bool filled = false;
    bool invert = false;

    bool operator==(const Element&) const = default;

    // A separate copy of every field; with new_id a fresh identifier, else the same one.
    std::shared_ptr<Element> clone(bool new_id = true) const;

    // The element object of the project file; fails with ProjectError when "type" is missing
    // or a member has the wrong JSON type. Keys that are not fields are ignored.
    static std::shared_ptr<Element> from_dict(const nlohmann::ordered_json& d);
    nlohmann::ordered_json to_dict() const;
};

using ElementPtr = std::shared_ptr<Element>;

// One label design with its label stock and printing settings. Not copyable: copies that would
// share element objects are made through clone() or the dictionary form instead.
struct Template {
    QString name = QStringLiteral("מדבקה");
    Number width = 50.0;
    Number height = 30.0;
    int dpi = 203;
    QString printer {}; // empty: none chosen
    QString mode = QStringLiteral("auto"); // "auto", "driver", "tspl", "zpl"
    Number offset_x = 0.0;
    Number offset_y = 0.0;
    bool rotate180 = false;
    std::int64_t counter_start = 1;
    std::int64_t counter_step = 1;
    Number safe_margin = 2.5;
    int columns = 1; // below 1 counts as 1 in the geometry
    Number col_gap = 3.0;
    Number side_margin = 0.0;
    Number row_gap = 3.0;
    QString media = QStringLiteral("gap"); // "gap", "mark", "continuous" or "printer"
    QString fill_order = QStringLiteral("rtl"); // only "rtl" exactly fills from the right
    QString id = uid();
    std::vector<ElementPtr> elements; // drawing order: later elements on top

    Template() = default;
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;
    Template(Template&&) = default;
    Template& operator=(Template&&) = default;

    // Equal when every field is equal, elements compared by value in order.
    bool operator==(const Template& other) const;

    // Width of one liner row carrying max(1, columns) labels, side margins and gaps included.
    double liner_width() const;
    // Left edge of the label at position i of a liner row in fill order ("rtl": 0 is rightmost).
    double column_x(int i) const;
    // The area inside safe_margin: (m, m, width - 2m, height - 2m), not clamped.
    QRectF safe_rect() const;
    // "50×30", or "50×30 · 2 לרוחב" with more than one column; no unit.
    QString size_label() const;
    // Moves and, where needed, shrinks the whole design into the safe area (never enlarges).
    // True when the elements changed. A safe area without positive width or height leaves the
    // design untouched and gives false.
    bool fit_to_safe();

    // A copy with a new id and new element ids, named `name`, or this name + " - עותק" when empty.
    std::shared_ptr<Template> clone(const QString& name = QString()) const;
    // Puts this very object into the state of a snapshot (a dictionary form); its elements become
    // new objects. Builds the whole state first: on a bad snapshot it throws and changes nothing.
    void load_state(const nlohmann::ordered_json& d);
    // The first element with this id, or nullptr.
    ElementPtr element(const QString& eid) const;

    static std::shared_ptr<Template> from_dict(const nlohmann::ordered_json& d);
    nlohmann::ordered_json to_dict() const;
};

using TemplatePtr = std::shared_ptr<Template>;

// One data field of a project.
struct FieldDef {
    QString name {};
    QString column {}; // header of the bound table column; empty: a manual field
    QString sample {}; // preview value, and the value of an unbound field

    bool operator==(const FieldDef&) const = default;
};

// The project's binding to one data table.
struct DataSource {
    QString path {}; // absolute, or relative to the project file's folder
    QString sheet {}; // empty: the first sheet
    int header_row = 1; // 1-based

    bool operator==(const DataSource&) const = default;

    // "xlsx" (.xlsx, .xlsm), "xls", "csv" (.csv, .txt) from the extension in any letter case,
    // else empty.
    QString kind() const;
};

// One embedded picture as the file holds it: normally {"name": base name, "data": Base64 text}.
// Entries are kept member by member as read, so an entry of another shape saves back unchanged.
// One member of an asset entry. Entries are kept as the file gives them: a member that is no string
// (a later version's "size": 1) holds its JSON text, so that saving writes it back unchanged.
struct AssetMember {
    QString key;
    QByteArray value; // the string's UTF-8 bytes, or the JSON text when `json`
    bool json = false;

    bool operator==(const AssetMember&) const = default;
};

struct AssetEntry {
    std::vector<AssetMember> members; // in the file's order

    bool operator==(const AssetEntry&) const = default;
    bool empty() const { return members.empty(); }
    // The string member of that key, or nullptr (none, or not a string).
    const QByteArray* find(const QString& key) const;
    // The picture file's base name shown to the user; empty when the entry has none.
    QString name() const;
};

// Asset key to entry, in insertion order (the order of the file).
using AssetMap = std::vector<std::pair<QString, AssetEntry>>;

// The open document. Not copyable: it owns its templates.
struct Project {
    QString name = QStringLiteral("פרויקט חדש");
    std::vector<FieldDef> fields;
    std::optional<DataSource> datasource;
    QString copies_field {}; // field whose value gives a row's default copies; empty: none
    QString name_column {}; // table header that names a product; empty: chosen by the screens
    AssetMap assets;
    std::vector<TemplatePtr> templates;
    QString path {}; // file loaded from or last saved to; never written into the file

    Project() = default;
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;
    Project(Project&&) = default;
    Project& operator=(Project&&) = default;

    bool operator==(const Project& other) const;

    nlohmann::ordered_json to_dict() const;
    static Project from_dict(const nlohmann::ordered_json& d);
    // Writes the project file to path, or to this->path when path is empty, through a temporary
    // file renamed over the target; then sets this->path. Throws ProjectError; the old file stays.
    void save(const QString& path = QString());
    // Reads a project file. Throws ProjectError with a Hebrew message on any fault; nothing is
    // half-loaded.
    static Project load(const QString& path);

    QStringList field_names() const;
    // The first field of that exact name, or nullptr (valid until fields changes).
    FieldDef* get_field(const QString& name);
    const FieldDef* get_field(const QString& name) const;
    // base when no field has it, else "base (n)" with the smallest free n from 2.
    QString unique_field_name(const QString& base) const;
    // The field bound to column, binding an unbound field of that name or appending a new one.
    QString field_for_column(const QString& column);
    // Field name to sample, in field order (a later field of the same name wins).
    Record sample_record() const;
    // Renames a field and rewrites "{{old}}", "{{today+old}}", bound elements and copies_field.
    void rename_field(const QString& old_name, const QString& new_name);
    // Embeds a picture file; returns the new asset key. Throws ProjectError when it cannot be read.
    QString add_asset(const QString& path);
    // The decoded picture, or none for a missing key or an empty entry. Throws ProjectError when
    // the entry has no "data" or it is not Base64.
    std::optional<QByteArray> asset_bytes(const QString& key) const;
    const AssetEntry* asset(const QString& key) const;

    // The first template with that id ("template" itself is a keyword here), or nullptr.
    TemplatePtr template_by_id(const QString& tid) const;
    TemplatePtr template_by_name(const QString& name) const;
    QString unique_template_name(const QString& base) const;
};

} // namespace orvanta
