// The dictionary form of the records and the project file (".tvlx"): UTF-8 JSON, members in field
// order, written by our own writer and read with nlohmann's ordered parser. Reading checks every
// member's JSON type, so a damaged file is refused with a Hebrew message instead of half-loading.
#include "core/model/json_writer.h"
#include "core/model/model.h"
#include "platform/atomic_file.h"
#include "platform/system_error_text.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <variant>

namespace orvanta {

using Json = nlohmann::ordered_json;

namespace {

const QString kNotProject = QStringLiteral("הקובץ אינו פרויקט אורבנטה");
const QString kNoSavePath = QStringLiteral("לא הוגדר נתיב שמירה");

// Puts one prefix before each detail, so refusals made through it read alike. Being [[noreturn]],
// like wrong_type below, it lets a function such as read_number end on a failed check without a
// return after it.
[[noreturn]] void damaged(const QString& detail)
{
    throw ProjectError(QStringLiteral("קובץ הפרויקט פגום: %1").arg(detail));
}

[[noreturn]] void wrong_type(const std::string& key)
{
    damaged(QStringLiteral("הערך של \"%1\" אינו מהסוג הנכון").arg(QString::fromStdString(key)));
}

// Integers beyond 2^53 cannot be held exactly by a double, so they would not save back unchanged.
constexpr double kLargestExactInteger = 9007199254740992.0;

// Copies the text straight from the string held inside the JSON value, decoding it as UTF-8. The
// size is passed along, so a zero character inside the text does not cut it short.
QString read_text(const Json& value, const std::string& key)
{
    if (!value.is_string()) wrong_type(key);
    const auto& text = value.get_ref<const std::string&>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Takes only true and false; 0, 1 or "true" are refused, so a flag is never guessed from another
// type.
bool read_flag(const Json& value, const std::string& key)
{
    if (!value.is_boolean()) wrong_type(key);
    return value.get<bool>();
}

// Keeps apart the two ways a number can be written: 5.0 arrives as a float and becomes a plain
// Number, 5 arrives as an integer and becomes Number::whole. number_json makes the same
// distinction on the way out, so the form survives a load and a save.
Number read_number(const Json& value, const std::string& key)
{
    if (value.is_number_float()) return Number(value.get<double>());
    if (value.is_number_integer() || value.is_number_unsigned()) {
        const double number = value.get<double>();
        // The bound applies to integers alone. One above 2^53 may already have been rounded by the
        // conversion to double and is refused; a float of that size is accepted as it is.
        if (std::fabs(number) > kLargestExactInteger) wrong_type(key);
        return Number::whole(number);
    }
    wrong_type(key);
}

// A whole number in [low, high]; a float with a whole value (203.0) is taken as that integer.
std::int64_t read_integer(const Json& value, const std::string& key, double low, double high)
{
    if (!value.is_number()) wrong_type(key);
    // nlohmann stores a parsed non-negative integer as unsigned and also answers yes to
    // is_number_integer() for it, so this test has to come first. Read as signed, a value above
    // the int64 range would wrap to a negative number and could slip under the upper limit. The
    // lower limit is not tested here, which relies on callers passing a low of zero or less, as
    // both calls in read_field do.
    if (value.is_number_unsigned()) {
        const std::uint64_t number = value.get<std::uint64_t>();
        if (double(number) > high) wrong_type(key);
        return std::int64_t(number);
    }
    if (value.is_number_integer()) {
        const std::int64_t number = value.get<std::int64_t>();
        if (double(number) < low || double(number) > high) wrong_type(key);
        return number;
    }
    const double number = value.get<double>();
    // 203.5 fails the trunc comparison and is refused, while 203.0 passes. The range test must
    // precede the cast below, because converting a double outside the int64 range is undefined.
    if (std::trunc(number) != number || number < low || number > high) wrong_type(key);
    return std::int64_t(number);
}

// The counterpart of read_number: a Number flagged as integer is stored as a JSON integer,
// anything else as a JSON float.
Json number_json(Number number)
{
    const double value = number.value();
    // The flag alone is not enough for the cast. A NaN is unequal to itself and infinity exceeds
    // the limit, so both fall through to the float form, where save() can report them, instead of
    // reaching an undefined conversion to int64.
    if (number.is_integer() && std::trunc(value) == value && std::fabs(value) <= kLargestExactInteger)
        return Json(std::int64_t(value));
    return Json(value);
}

// toStdString() yields UTF-8, the encoding read_text expects back.
Json text_json(const QString& text)
{
    return Json(text.toStdString());
}

// One field of a record: its key in the file and where it lives in the struct.
template <typename Record> struct FieldSpec {
    // Compared by content in find_spec and also used in error messages. The tables below fill it
    // with string literals, so the pointer stays valid for the whole run.
    const char* key;
    // The alternative held here is chosen by the struct member's declared type, and it alone
    // decides which JSON type is written and accepted. A member of a new type needs an alternative
    // here and a branch in both write_field and read_field; without one, the final else would take
    // it.
    std::variant<QString Record::*, Number Record::*, bool Record::*, int Record::*, std::int64_t Record::*>
        member;
};

// Stores one member under its key. The ordered JSON object appends a new key at its end, so the
// order of calls becomes the order in the file.
template <typename Record> void write_field(Json& object, const Record& record, const FieldSpec<Record>& spec)
{
    std::visit(
        [&](auto member) {
            using Type = std::decay_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<Type, QString>)
                object[spec.key] = text_json(record.*member);
            else if constexpr (std::is_same_v<Type, Number>)
                object[spec.key] = number_json(record.*member);
            else
                object[spec.key] = record.*member;
        },
        spec.member);
}

// Checks and stores one member. The record changes only after the value has passed its check,
// since the readers throw before the assignment takes place.
template <typename Record> void read_field(Record& record, const FieldSpec<Record>& spec, const Json& value)
{
    // The readers take a std::string, which they need only to name the member in an error message.
    const std::string key = spec.key;
    std::visit(
        [&](auto member) {
            using Type = std::decay_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<Type, QString>)
                record.*member = read_text(value, key);
            else if constexpr (std::is_same_v<Type, Number>)
                record.*member = read_number(value, key);
            else if constexpr (std::is_same_v<Type, bool>)
                record.*member = read_flag(value, key);
            else if constexpr (std::is_same_v<Type, int>)
                record.*member = int(read_integer(
                    value, key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
            else
                record.*member = read_integer(value, key, -kLargestExactInteger, kLargestExactInteger);
        },
        spec.member);
}

// Field order is file order.
const std::vector<FieldSpec<Element>> kElementFields = {
    { "type", &Element::type },
    { "x", &Element::x },
    { "y", &Element::y },
    { "w", &Element::w },
    { "h", &Element::h },
    { "rotation", &Element::rotation },
    { "locked", &Element::locked },
    { "id", &Element::id },
    { "source", &Element::source },
    { "field", &Element::field },
    { "text", &Element::text },
    { "font", &Element::font },
    { "size", &Element::size },
    { "bold", &Element::bold },
    { "align", &Element::align },
    { "fit", &Element::fit },
    { "min_size", &Element::min_size },
    { "number_format", &Element::number_format },
    { "date_format", &Element::date_format },
    { "hide_empty", &Element::hide_empty },
    { "show_digits", &Element::show_digits },
    { "symbology", &Element::symbology },
    { "asset", &Element::asset },
    { "stroke", &Element::stroke },
    { "radius", &Element::radius },
    { "filled", &Element::filled },
    { "invert", &Element::invert },
};

// Without "elements", which is read and written apart.
const std::vector<FieldSpec<Template>> kTemplateFields = {
    { "name", &Template::name },
    { "width", &Template::width },
    { "height", &Template::height },
    { "dpi", &Template::dpi },
    { "printer", &Template::printer },
    { "mode", &Template::mode },
    { "offset_x", &Template::offset_x },
    { "offset_y", &Template::offset_y },
    { "rotate180", &Template::rotate180 },
    { "counter_start", &Template::counter_start },
    { "counter_step", &Template::counter_step },
    { "safe_margin", &Template::safe_margin },
    { "columns", &Template::columns },
    { "col_gap", &Template::col_gap },
    { "side_margin", &Template::side_margin },
    { "row_gap", &Template::row_gap },
    { "media", &Template::media },
    { "fill_order", &Template::fill_order },
    { "id", &Template::id },
};

// Used by both Project::to_dict and field_from_dict. A member of FieldDef without a row here is
// not saved, and because reading is strict, a file that has its key is refused.
const std::vector<FieldSpec<FieldDef>> kFieldDefFields = {
    { "name", &FieldDef::name },
    { "column", &FieldDef::column },
    { "sample", &FieldDef::sample },
};

// Serves writing and strict reading alike, so here too a key without a row makes the file be
// refused.
const std::vector<FieldSpec<DataSource>> kDataSourceFields = {
    { "path", &DataSource::path },
    { "sheet", &DataSource::sheet },
    { "header_row", &DataSource::header_row },
};

// Linear search by content; the tables are short. The result points into the table passed in, so
// it must not outlive it, and nullptr means an unknown key. Callers differ in what they do then:
// read_strict throws, while Element and Template skip the key.
template <typename Record>
const FieldSpec<Record>* find_spec(const std::vector<FieldSpec<Record>>& specs, const std::string& key)
{
    for (const auto& spec : specs)
        if (key == spec.key) return &spec;
    return nullptr;
}

// Hands the same value back so that the check can stand inside an expression. The second argument
// is the name shown in the error message, and it may name the containing list, such as "fields",
// and not the single item.
const Json& require_object(const Json& value, const char* what)
{
    if (!value.is_object()) wrong_type(what);
    return value;
}

// Used directly as the range of a for loop. The check matters there because iterating a JSON
// object would visit its values, and a number or a string would act as a single item.
const Json& require_array(const Json& value, const char* what)
{
    if (!value.is_array()) wrong_type(what);
    return value;
}

// Field and data-source objects are taken strictly: an unknown key is an error.
template <typename Record>
void read_strict(Record& record, const std::vector<FieldSpec<Record>>& specs, const Json& object)
{
    // Walks the keys of the file and not the table, so an absent member raises no error and keeps
    // the default of its struct.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const FieldSpec<Record>* spec = find_spec(specs, it.key());
        if (!spec) damaged(QStringLiteral("מפתח לא מוכר \"%1\"").arg(QString::fromStdString(it.key())));
        read_field(record, *spec, it.value());
    }
}

// Only "name" is required; "column" and "sample" may be missing. The object test comes first so
// that a string or number in the list gets the wrong-type message and not the one about a missing
// name.
FieldDef field_from_dict(const Json& d)
{
    require_object(d, "fields");
    if (!d.contains("name")) damaged(QStringLiteral("לשדה חסר \"name\""));
    FieldDef field;
    read_strict(field, kFieldDefFields, d);
    return field;
}

// Python-like emptiness: null, false, 0, "", [] and {} all mean "no data source".
bool is_empty_value(const Json& value)
{
    if (value.is_null()) return true;
    if (value.is_boolean()) return !value.get<bool>();
    if (value.is_number()) return value.get<double>() == 0;
    // nlohmann's empty() is false for every string, so the text is asked itself.
    if (value.is_string()) return value.get_ref<const std::string&>().empty();
    if (value.is_array() || value.is_object()) return value.empty();
    return false;
}

// Emptiness is tested before the type, because the null that Project::to_dict writes for no data
// source would otherwise be refused as a non-object. A value that is neither empty nor an object,
// such as "abc" or 5, is an error.
std::optional<DataSource> datasource_from_dict(const Json& d)
{
    if (is_empty_value(d)) return std::nullopt;
    require_object(d, "datasource");
    DataSource source;
    read_strict(source, kDataSourceFields, d);
    return source;
}

// Turns the members of one asset into a list in file order. A string is held as its plain UTF-8
// bytes, and any other value as its JSON text with the json mark set, which tells asset_to_dict
// how to turn the bytes back.
AssetEntry asset_from_dict(const Json& d, const std::string& key)
{
    // The asset's own key goes into the message, so that the user can tell which entry is damaged.
    if (!d.is_object()) wrong_type(key);
    AssetEntry entry;
    entry.members.reserve(d.size());
    for (auto it = d.begin(); it != d.end(); ++it) {
        const QString member_key = QString::fromStdString(it.key());
        if (!it.value().is_string()) {
            // Members are not examined: a later version's member of another type is kept as it is.
            const std::string json = it.value().dump();
            entry.members.push_back({ member_key, QByteArray(json.data(), qsizetype(json.size())), true });
            continue;
        }
        const auto& text = it.value().get_ref<const std::string&>();
        entry.members.push_back({ member_key, QByteArray(text.data(), qsizetype(text.size())) });
    }
    return entry;
}

// Reverses asset_from_dict, keeping the order of the members.
Json asset_to_dict(const AssetEntry& entry)
{
    Json object = Json::object();
    for (const auto& member : entry.members) {
        const std::string bytes(member.value.constData(), size_t(member.value.size()));
        // Marked bytes must be a complete JSON text, or the parse throws. Without the mark, a
        // stored number 5 would come back as the string "5".
        object[member.key.toStdString()] = member.json ? Json::parse(bytes) : Json(bytes);
    }
    return object;
}

// nlohmann has no exception type of its own for bad UTF-8 inside a string, so the message text is
// the only way to tell it from a syntax error. If that wording changed, the general message would
// be shown instead.
QString parse_failure_message(const nlohmann::json::exception& error)
{
    if (std::string(error.what()).find("UTF-8") != std::string::npos)
        return QStringLiteral("קובץ הפרויקט פגום: הקובץ אינו בקידוד UTF-8");
    return QStringLiteral("קובץ הפרויקט פגום או קטוע: אינו JSON תקין");
}

// The file read in small chunks into one reused buffer, so that a project with megabytes of
// pictures needs no second copy of itself in memory (and no mapping that another program could
// truncate under us).
class FileChunks {
public:
    // Holds a reference to the file, which must be open and outlive this object. The buffer is
    // 65536 bytes and is never resized; position_ <= length_ <= buffer size holds throughout.
    explicit FileChunks(QFile& file)
        : file_(file)
        , buffer_(1 << 16)
    {
    }

    // The next byte, or -1 at the end of the file or on a read error.
    int next()
    {
        // An error and the end of the file look the same to the caller here, so failed() has to be
        // asked once reading has stopped.
        if (position_ == length_ && !refill()) return -1;
        // The cast keeps byte 0xFF at 255. As a signed char it would become -1 and be taken for
        // the end of the file.
        return static_cast<unsigned char>(buffer_[position_++]);
    }
    // Looks ahead without consuming: position_ stays on the first unread byte, so next() still
    // delivers the prefix. A file shorter than the prefix gives false. The prefix must fit into
    // the buffer.
    bool starts_with(const char* prefix, size_t size)
    {
        // One read may return fewer bytes than asked for. If the first gives 2 of 3, the next is
        // appended behind them, until there are enough bytes or no more can be had.
        while (length_ - position_ < size && !failed_ && refill_keeping()) { }
        return length_ - position_ >= size && std::memcmp(buffer_.data() + position_, prefix, size) == 0;
    }
    bool failed() const { return failed_; }

private:
    bool refill()
    {
        // Called only when every buffered byte has been used, so nothing is lost and the whole
        // buffer is free for the next read.
        position_ = length_ = 0;
        return refill_keeping();
    }
    // Appends to what is left in the buffer; false at the end or on an error.
    bool refill_keeping()
    {
        // Unread bytes move to the front to make room behind them. The two ranges can overlap,
        // hence memmove and not memcpy.
        if (position_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + position_, length_ - position_);
            length_ -= position_;
            position_ = 0;
        }
        const qint64 got = file_.read(buffer_.data() + length_, qint64(buffer_.size() - length_));
        // Only a negative result is an error; 0 is the normal end of the file. Both return false,
        // and failed_ keeps them apart.
        if (got < 0) failed_ = true;
        if (got <= 0) return false;
        length_ += size_t(got);
        return true;
    }

    // Not owned; parse_file declares the file before the chunks, so it is destroyed after them.
    QFile& file_;
    std::vector<char> buffer_;
    // Bytes from position_ up to length_ have been read from the file but not yet handed out.
    size_t position_ = 0;
    size_t length_ = 0;
    // Never reset, so an error is still known after the parser has given up.
    bool failed_ = false;
};

// An input iterator over FileChunks for nlohmann's parser; the default one is the end.
class ChunkIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    ChunkIterator() = default;
    // Takes the first byte at once, so whatever has to look at the start of the file, such as the
    // byte-order-mark test, must run before an iterator is made.
    explicit ChunkIterator(FileChunks& chunks)
        : chunks_(&chunks)
    {
        advance();
    }

    char operator*() const { return char(current_); }
    ChunkIterator& operator++()
    {
        advance();
        return *this;
    }
    // The copy keeps its own current byte but shares the FileChunks, so advancing either one moves
    // the file position for both. This allows a single pass only.
    ChunkIterator operator++(int)
    {
        ChunkIterator before = *this;
        advance();
        return before;
    }
    // Two iterators are equal when both are at the end or neither is, whatever their positions.
    // That is enough for the parser's comparison with the end iterator and for nothing finer.
    bool operator==(const ChunkIterator& other) const { return at_end() == other.at_end(); }
    bool operator!=(const ChunkIterator& other) const { return !(*this == other); }

private:
    bool at_end() const { return current_ < 0; }
    void advance() { current_ = chunks_ ? chunks_->next() : -1; }

    // Null in the end iterator, whose advance() then keeps current_ at -1.
    FileChunks* chunks_ = nullptr;
    // An int, so that -1 for the end stays distinct from all 256 byte values.
    int current_ = -1;
};

QString read_failure(const QString& path, const QFile& file)
{
    return QStringLiteral("לא ניתן לקרוא את הקובץ: %1\n%2").arg(path, system_error_text(file.errorString()));
}

// Reads and parses the whole file, turning failures to open, read or parse into a ProjectError
// with a message for the user. Whether the JSON describes a project is left to load().
Json parse_file(const QString& path)
{
    QFile file(path);
    // Qt's own buffering is switched off because FileChunks already reads in large blocks.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) throw ProjectError(read_failure(path, file));
    FileChunks chunks(file);
    // nlohmann skips a byte-order mark silently; files with one were never written by us.
    if (chunks.starts_with("\xEF\xBB\xBF", 3))
        throw ProjectError(QStringLiteral("קובץ הפרויקט פגום: הקובץ מתחיל בסימן BOM"));
    Json parsed;
    try {
        parsed = Json::parse(ChunkIterator(chunks), ChunkIterator());
    } catch (const nlohmann::json::exception& error) {
        // A read error cuts the input short, which the parser reports as broken JSON. Asking for
        // it first keeps a disk or network fault from being shown as a damaged file. The exception
        // type is shared by nlohmann's ordered and unordered JSON, so this catch covers both.
        if (chunks.failed()) throw ProjectError(read_failure(path, file));
        throw ProjectError(parse_failure_message(error));
    }
    // Parsing can succeed despite an error: if the read fails just after the closing brace, the
    // parser sees an ordinary end of input.
    if (chunks.failed()) throw ProjectError(read_failure(path, file));
    return parsed;
}

} // namespace

Json Element::to_dict() const
{
    Json object = Json::object();
    for (const auto& spec : kElementFields)
        write_field(object, *this, spec);
    return object;
}

// Only "type" is required. Other absent members keep the defaults of Element, and unknown keys are
// skipped, unlike in read_strict; they are not kept, so to_dict will not write them back.
std::shared_ptr<Element> Element::from_dict(const Json& d)
{
    require_object(d, "elements");
    auto type = d.find("type");
    if (type == d.end()) damaged(QStringLiteral("לרכיב חסר \"type\""));
    auto element = std::make_shared<Element>();
    for (auto it = d.begin(); it != d.end(); ++it)
        if (const FieldSpec<Element>* spec = find_spec(kElementFields, it.key()))
            read_field(*element, *spec, it.value());
    return element;
}

// Writes the table's members first and "elements" last. The pointers in the list must not be null,
// since each is followed without a test.
Json Template::to_dict() const
{
    Json object = Json::object();
    for (const auto& spec : kTemplateFields)
        write_field(object, *this, spec);
    Json items = Json::array();
    for (const auto& e : elements)
        items.push_back(e->to_dict());
    object["elements"] = std::move(items);
    return object;
}

// No member is required here; absent ones keep the defaults of Template, and unknown keys are
// skipped. An error in a single element throws and so refuses the whole file.
std::shared_ptr<Template> Template::from_dict(const Json& d)
{
    require_object(d, "templates");
    auto result = std::make_shared<Template>();
    for (auto it = d.begin(); it != d.end(); ++it) {
        if (it.key() == "elements") {
            for (const auto& item : require_array(it.value(), "elements"))
                result->elements.push_back(Element::from_dict(item));
        } else if (const FieldSpec<Template>* spec = find_spec(kTemplateFields, it.key())) {
            read_field(*result, *spec, it.value());
        }
    }
    return result;
}

// Builds the complete tree in memory in the order of the file. The path is left out, since load()
// sets it from where the file was found.
Json Project::to_dict() const
{
    Json object = Json::object();
    // The mark that load() looks for before it reads anything else.
    object["format"] = FORMAT_TAG.toStdString();
    object["version"] = FORMAT_VERSION;
    object["name"] = text_json(name);
    Json field_items = Json::array();
    for (const auto& field : fields) {
        Json item = Json::object();
        for (const auto& spec : kFieldDefFields)
            write_field(item, field, spec);
        field_items.push_back(std::move(item));
    }
    object["fields"] = std::move(field_items);
    if (datasource) {
        Json source = Json::object();
        for (const auto& spec : kDataSourceFields)
            write_field(source, *datasource, spec);
        object["datasource"] = std::move(source);
    } else {
        // An explicit null keeps the key in the file, and datasource_from_dict reads it back as no
        // data source.
        object["datasource"] = nullptr;
    }
    object["copies_field"] = text_json(copies_field);
    object["name_column"] = text_json(name_column);
    Json asset_items = Json::object();
    for (const auto& [key, entry] : assets)
        asset_items[key.toStdString()] = asset_to_dict(entry);
    object["assets"] = std::move(asset_items);
    Json template_items = Json::array();
    for (const auto& t : templates)
        template_items.push_back(t->to_dict());
    object["templates"] = std::move(template_items);
    return object;
}

Project Project::from_dict(const Json& d)
{
    require_object(d, "project");
    Project project;
    // Set before the loop, so it remains only when the file has no "name"; an empty name in the
    // file is kept as empty.
    project.name = QStringLiteral("פרויקט");
    // Unknown keys fall through all the branches and are ignored. "format" is among them, as
    // load() has already checked it.
    for (auto it = d.begin(); it != d.end(); ++it) {
        const std::string& key = it.key();
        const Json& value = it.value();
        if (key == "name") {
            project.name = read_text(value, key);
        } else if (key == "fields") {
            for (const auto& item : require_array(value, "fields"))
                project.fields.push_back(field_from_dict(item));
        } else if (key == "datasource") {
            project.datasource = datasource_from_dict(value);
        } else if (key == "copies_field") {
            project.copies_field = read_text(value, key);
        } else if (key == "name_column") {
            project.name_column = read_text(value, key);
        } else if (key == "assets") {
            require_object(value, "assets");
            project.assets.reserve(value.size());
            for (auto asset = value.begin(); asset != value.end(); ++asset)
                project.assets.emplace_back(
                    QString::fromStdString(asset.key()), asset_from_dict(asset.value(), asset.key()));
        } else if (key == "templates") {
            for (const auto& item : require_array(value, "templates"))
                project.templates.push_back(Template::from_dict(item));
        }
    }
    return project;
}

// The whole text is built before the target is touched, so a value that cannot be written leaves
// an existing file as it was. An empty argument means saving to the current path.
void Project::save(const QString& target_path)
{
    const QString target = target_path.isEmpty() ? path : target_path;
    if (target.isEmpty()) throw ProjectError(kNoSavePath);
    std::string text;
    try {
        text = write_json(to_dict());
    } catch (const std::invalid_argument&) {
        // A value that JSON cannot hold (not a number) would make the file unreadable.
        throw ProjectError(QStringLiteral("שמירה נכשלה: בפרויקט יש מספר לא תקין"));
    }
    try {
        write_file_atomically(target, QByteArrayView(text));
    } catch (const FileWriteError& error) {
        throw ProjectError(error.message());
    }
    // Reached only after a successful write, so a failed save under a new name leaves the project
    // tied to its former file.
    path = target;
}

Project Project::load(const QString& file_path)
{
    const Json d = parse_file(file_path);
    // The type is tested again in the condition below, where short-circuiting keeps the iterator
    // from being followed unless it points at a string member.
    const auto format = d.is_object() ? d.find("format") : d.end();
    // Checked before from_dict so that some other valid JSON file is reported as not a project,
    // not as a damaged one.
    if (!d.is_object() || format == d.end() || !format->is_string()
        || format->get_ref<const std::string&>() != FORMAT_TAG.toStdString())
        throw ProjectError(kNotProject);
    Project project = from_dict(d);
    project.path = file_path;
    return project;
}

} // namespace orvanta
