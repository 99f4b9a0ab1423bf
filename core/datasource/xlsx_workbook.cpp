/*
 * Turns the package's XML parts into plain tables: the part behind each sheet, the format kind
 * behind each cell style, and the shared strings. Small SAX handlers collect raw values, and the
 * read functions resolve them once parsing has ended. Sheets take two steps: the workbook part
 * gives names and relationship ids, and the relationships part maps those ids to package paths.
 * Shared strings are parsed in pieces on several threads when there are cores enough, and in one
 * sequential pass otherwise or when the pieces cannot be parsed apart. Their texts have escapes
 * decoded and outer white space trimmed before they are stored.
 */
#include "core/datasource/xlsx_workbook.h"

#include "core/datasource/data_error.h"
#include "core/datasource/xlsx_archive.h"
#include "core/datasource/xlsx_split.h"
#include "core/datasource/xml_stream.h"
#include "core/model/unicode_text.h"
#include "platform/cpu_cores.h"

#include <QStringDecoder>

#include <QHash>
#include <charconv>
#include <cstring>

namespace orvanta {

namespace {

// `part` is already a path from the package root, so users of the list need not know which part
// owned the relationship.
struct Relationship {
    std::string id;
    std::string type;
    std::string part;
};

// Relationship types are matched by their tail because the transitional and strict forms of the
// format put different URIs before the same last segment. The size test must come first: the
// subtraction would wrap around for a text shorter than the tail.
bool ends_with(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// A missing attribute arrives as nullptr and counts as false.
bool is_true(const char* value)
{
    return value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0);
}

// Keeps the trailing slash, so a relative target can be appended directly: "xl/workbook.xml" gives
// "xl/", and a part at the root gives an empty string.
std::string folder_of(const std::string& part)
{
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target as a package path: absolute targets start at the package root,
// relative ones at the folder of the part that owns the relationships.
std::string resolve_target(const std::string& folder, std::string_view target)
{
    std::string joined = !target.empty() && target.front() == '/' ? std::string(target.substr(1))
                                                                  : folder + std::string(target);
    // Rebuilding the path from its segments gives one spelling to look up: folder "xl/worksheets/"
    // with target "../tables/a.xml" pushes "xl" and "worksheets", ".." removes "worksheets", and
    // the result is "xl/tables/a.xml".
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t slash = joined.find('/', start);
        // The last segment has no slash after it; ending it at the text's size moves `start` past
        // the size, which ends the loop.
        if (slash == std::string::npos) slash = joined.size();
        const std::string segment = joined.substr(start, slash - start);
        if (segment == "..") {
            // A ".." above the package root is ignored, so the result stays a path inside the
            // package.
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string path;
    for (const auto& segment : segments)
        path += (path.empty() ? "" : "/") + segment;
    return path;
}

// For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels".
std::string relationships_part(const std::string& part)
{
    const std::string folder = folder_of(part);
    return folder + "_rels/" + part.substr(folder.size()) + ".rels";
}

// `folder` is that of the part owning the relationships, not the "_rels" folder they are stored
// in. The handler writes straight into the caller's vector, which must outlive it.
class RelationshipsHandler : public SaxHandler {
public:
    RelationshipsHandler(std::string folder, std::vector<Relationship>& out)
        : folder_(std::move(folder))
        , out_(out)
    {
    }
    void start(std::string_view name, const char** attributes) override
    {
        if (name != "Relationship") return;
        const char* mode = attribute(attributes, "TargetMode");
        // An external target is an address outside the package and must not be resolved as a part
        // path.
        if (mode && std::strcmp(mode, "External") == 0) return;
        const char* id = attribute(attributes, "Id");
        const char* type = attribute(attributes, "Type");
        const char* target = attribute(attributes, "Target");
        // An incomplete entry is skipped and does not fail the whole part.
        if (!id || !type || !target) return;
        out_.push_back({ id, type, resolve_target(folder_, target) });
    }
    void end(std::string_view) override { }
    void text(const char*, int) override { }

private:
    std::string folder_;
    std::vector<Relationship>& out_;
};

std::vector<Relationship> read_relationships(
    const XlsxArchive& archive, const std::string& owner_folder, const std::string& rels_part)
{
    std::vector<Relationship> relationships;
    // A missing part gives an empty list, not an error; the workbook path then falls back to its
    // usual place, and sheets keep an empty part.
    if (!archive.has_part(rels_part)) return relationships;
    RelationshipsHandler handler(owner_folder, relationships);
    // The vocabulary must be named here, because these elements lie in a namespace of their own
    // and would be skipped as foreign in a spreadsheet part.
    parse_part(
        archive, rels_part, MAX_SMALL_PART_BYTES, handler, false, nullptr, XmlVocabulary::Relationships);
    return relationships;
}

std::string find_workbook_part(const XlsxArchive& archive)
{
    // Targets of the package's own relationships are relative to the root, hence the empty folder.
    // The first match wins.
    for (const auto& relation : read_relationships(archive, "", "_rels/.rels"))
        if (ends_with(relation.type, "/officeDocument")) return relation.part;
    return "xl/workbook.xml";
}

struct SheetEntry {
    QString name;
    std::string relationship_id;
};

class WorkbookHandler : public SaxHandler {
public:
    std::vector<SheetEntry> sheets;
    bool date1904 = false;

    void start(std::string_view name, const char** attributes) override
    {
        if (name == "sheet") {
            const char* sheet_name = attribute(attributes, "name");
            const char* id = relationship_id(attributes);
            // A sheet lacking a name or an id is still listed, with empty strings, so the others
            // keep their positions.
            sheets.push_back({ QString::fromUtf8(sheet_name ? sheet_name : ""), id ? id : "" });
        } else if (name == "workbookPr") {
            date1904 = is_true(attribute(attributes, "date1904"));
        }
    }
    void end(std::string_view) override { }
    void text(const char*, int) override { }
};

// Elements named "xf" also occur in the list of named cell styles, but cells index only those in
// "cellXfs". The two flags mark which list is open, so that entries of the same name elsewhere are
// passed over.
class StylesHandler : public SaxHandler {
public:
    std::vector<int> xf_format_ids;
    std::vector<std::pair<int, QString>> custom_formats;

    void start(std::string_view name, const char** attributes) override
    {
        if (name == "cellXfs") {
            in_cell_xfs_ = true;
        } else if (name == "numFmts") {
            in_number_formats_ = true;
        } else if (name == "xf" && in_cell_xfs_) {
            // Each entry must be pushed, even without a format id, since its position is the style
            // index cells refer to.
            xf_format_ids.push_back(number_attribute(attributes, "numFmtId"));
        } else if (name == "numFmt" && in_number_formats_) {
            // Only the workbook's own formats: a differential format (of a conditional format) may
            // reuse an id with another code.
            const char* code = attribute(attributes, "formatCode");
            custom_formats.emplace_back(
                number_attribute(attributes, "numFmtId"), QString::fromUtf8(code ? code : ""));
        }
    }
    void end(std::string_view name) override
    {
        if (name == "cellXfs") in_cell_xfs_ = false;
        if (name == "numFmts") in_number_formats_ = false;
    }
    void text(const char*, int) override { }

private:
    // A missing or unreadable number gives 0, because from_chars leaves its output untouched on
    // failure.
    static int number_attribute(const char** attributes, std::string_view name)
    {
        const char* value = attribute(attributes, name);
        int number = 0;
        if (value) std::from_chars(value, value + std::strlen(value), number);
        return number;
    }
    bool in_cell_xfs_ = false;
    bool in_number_formats_ = false;
};

ReaderError too_many_strings()
{
    return ReaderError(
        "more than " + std::to_string(MAX_SHARED_STRINGS) + " shared strings", ReaderFault::too_large);
}

// Collects one string at a time: "si" clears the buffer, each "t" outside a phonetic run adds to
// it, and the end of "si" stores it. Rich text with the runs "ab" and "cd" therefore becomes the
// single string "abcd".
class SharedStringsHandler : public SaxHandler {
public:
    explicit SharedStringsHandler(XlsxSharedStrings& out)
        : out_(out)
    {
    }
    void start(std::string_view name, const char** attributes) override
    {
        if (name == "sst") {
            // The declared count only sizes the list; it is never trusted beyond the limit.
            const char* count = attribute(attributes, "uniqueCount");
            // A count that is missing or no number leaves 0, and a declared 5,000,000 reserves
            // 1,048,576 entries; beyond that the list grows as strings arrive.
            std::size_t declared = 0;
            if (count) std::from_chars(count, count + std::strlen(count), declared);
            out_.reserve(std::min<std::size_t>(declared, 1u << 20));
        } else if (name == "si") {
            in_item_ = true;
            buffer_.clear();
        } else if (name == "rPh") {
            ++phonetic_depth_;
        } else if (name == "t") {
            in_text_ = in_item_ && phonetic_depth_ == 0;
        }
    }
    void end(std::string_view name) override
    {
        if (name == "t") {
            in_text_ = false;
        } else if (name == "rPh") {
            --phonetic_depth_;
        } else if (name == "si") {
            // Tested before appending, so exactly MAX_SHARED_STRINGS strings are still accepted.
            if (out_.size() >= MAX_SHARED_STRINGS) throw too_many_strings();
            out_.append(buffer_);
            in_item_ = false;
        }
    }
    void text(const char* data, int size) override
    {
        if (!in_text_) return;
        // The parser may deliver one text in several calls, so the limit applies to the sum and is
        // tested before the buffer grows.
        if (buffer_.size() + std::size_t(size) > MAX_CELL_TEXT_BYTES)
            throw ReaderError(
                "a shared string is longer than " + std::to_string(MAX_CELL_TEXT_BYTES >> 20) + " MiB",
                ReaderFault::too_large);
        buffer_.append(data, std::size_t(size));
    }

private:
    XlsxSharedStrings& out_;
    std::string buffer_;
    bool in_item_ = false;
    bool in_text_ = false;
    int phonetic_depth_ = 0;
};

int hex_digit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

} // namespace

XlsxWorkbook read_xlsx_workbook(const XlsxArchive& archive)
{
    const std::string workbook_part = find_workbook_part(archive);
    WorkbookHandler handler;
    parse_part(archive, workbook_part, MAX_SMALL_PART_BYTES, handler);
    const auto relationships
        = read_relationships(archive, folder_of(workbook_part), relationships_part(workbook_part));

    XlsxWorkbook workbook;
    workbook.date1904 = handler.date1904;
    // When several relationships share a type, the last one wins.
    for (const auto& relation : relationships) {
        if (ends_with(relation.type, "/styles")) workbook.styles_part = relation.part;
        if (ends_with(relation.type, "/sharedStrings")) workbook.shared_strings_part = relation.part;
    }
    for (const auto& sheet : handler.sheets) {
        XlsxSheetRef ref { sheet.name, {}, false };
        // A sheet whose id matches no relationship keeps an empty part and is not marked as a
        // worksheet.
        for (const auto& relation : relationships) {
            if (relation.id != sheet.relationship_id) continue;
            ref.part = relation.part;
            ref.worksheet = ends_with(relation.type, "/worksheet");
        }
        workbook.sheets.push_back(ref);
    }
    return workbook;
}

std::vector<NumberFormatKind> read_xlsx_styles(const XlsxArchive& archive, const std::string& part)
{
    StylesHandler handler;
    parse_part(archive, part, MAX_SMALL_PART_BYTES, handler);
    // Kinds are worked out only now, with both lists complete, so styles and format codes may
    // stand in either order in the part.
    return style_format_kinds(handler.xf_format_ids, handler.custom_formats);
}

void XlsxSharedStrings::append(const std::string& utf8)
{
    if (utf8.find("_x") != std::string::npos) {
        // Escaped characters are rare; the text takes the long way, kept as it reads back from UTF-8.
        const QString text = QString::fromUtf8(xlsx_text(utf8).toUtf8());
        cells_.emplace_back(text.isEmpty() ? QString::fromUtf8(utf8.data(), 0) : text); // empty, not none
        return;
    }
    // A string decodes to no more UTF-16 units than it has bytes.
    char16_t* const units = blocks_.room(utf8.size());
    // Each string is decoded on its own, with no half-read sequence carried over to the next one.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const auto* const end = reinterpret_cast<const char16_t*>(decoder.appendToBuffer(
        reinterpret_cast<QChar*>(units), QByteArrayView(utf8.data(), qsizetype(utf8.size()))));
    const char16_t* begin = units;
    const char16_t* last = end;
    // Trims by moving the two ends inward: for "  ab " `begin` stops at 2 and `last` at 4, leaving
    // two units. Comparing the ends first stops a text of nothing but spaces at an empty range.
    while (begin < last && is_unicode_space(*begin))
        ++begin;
    while (last > begin && is_unicode_space(last[-1]))
        --last;
    if (begin == last)
        cells_.emplace_back(QString::fromUtf8(utf8.data(), 0)); // empty, not none
    else
        cells_.emplace_back(blocks_.keep(begin, std::size_t(last - begin)));
}

void XlsxSharedStrings::append(XlsxSharedStrings&& more)
{
    if (cells_.empty()) {
        // The first piece's vector is taken over whole, which saves moving its cells one by one.
        cells_ = std::move(more.cells_);
        return;
    }
    cells_.insert(cells_.end(), std::make_move_iterator(more.cells_.begin()),
        std::make_move_iterator(more.cells_.end()));
    more.cells_.clear();
}

XlsxSharedStrings read_xlsx_shared_strings(
    const XlsxArchive& archive, const std::string& part, const std::atomic<bool>* abandon)
{
    // The cores this process may run on, as for the sheet, which is read at the same time.
    const std::size_t cores = std::size_t(usable_cpu_count());
    // Below four cores the single pass is used, which also keeps `cores - 2` from wrapping around.
    // Four cores give 2 workers, and ten or more give 8.
    if (cores >= 4) {
        try {
            // Declared inside the try block, so strings already gathered are dropped when the part
            // is read again from its start.
            XlsxSharedStrings strings;
            read_in_pieces<XlsxSharedStrings>(
                archive, part, MAX_SHARED_STRINGS_BYTES, "sst", "si", std::min<std::size_t>(cores - 2, 8),
                abandon,
                [&part](const std::string& bytes, const PieceFrame& frame) {
                    // Each piece fills a list and handler of its own, so the parsing threads share
                    // no mutable state here.
                    XlsxSharedStrings piece;
                    SharedStringsHandler handler(piece);
                    parse_piece(bytes, frame, handler, part);
                    return piece;
                },
                [&strings](XlsxSharedStrings&& piece) {
                    // The handler counts only the strings of its own piece, so the limit for the
                    // whole part has to be checked again as pieces are joined.
                    if (strings.size() + piece.size() > MAX_SHARED_STRINGS) throw too_many_strings();
                    strings.append(std::move(piece));
                    return true;
                });
            return strings;
        } catch (const ReadInOrder&) {
            // Read again in one piece, which also describes a fault exactly.
        }
    }
    XlsxSharedStrings strings;
    SharedStringsHandler handler(strings);
    parse_part(archive, part, MAX_SHARED_STRINGS_BYTES, handler, true, abandon);
    return strings;
}

// `at` is the candidate being examined and `copied` the end of the input already written out. In
// "a_x000D_b" the match at 1 appends "a" and U+000D, both positions move to 8, and the last append
// adds "b".
QString decode_xml_escapes(const QString& text)
{
    qsizetype at = text.indexOf(u"_x");
    if (at < 0) return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (; at >= 0; at = text.indexOf(u"_x", at)) {
        // An escape takes seven units, the seventh being the closing underscore. A failed
        // candidate advances by one unit only, so the escape at 2 in "_x_x0041_" is still found.
        if (at + 7 > text.size() || text[at + 6] != u'_') {
            ++at;
            continue;
        }
        int code = 0;
        bool hex = true;
        for (int i = 2; i < 6 && hex; ++i) {
            const int digit = hex_digit(text[at + i].unicode());
            hex = digit >= 0;
            code = code * 16 + digit;
        }
        if (!hex) {
            ++at;
            continue;
        }
        out += QStringView(text).mid(copied, at - copied);
        out += QChar(char16_t(code));
        // Continuing behind the whole escape keeps decoded characters from forming a new one:
        // "_x005F_x0041_" becomes the literal text "_x0041_", not "A".
        at += 7;
        copied = at;
    }
    out += QStringView(text).mid(copied);
    return out;
}

QString xlsx_text(const std::string& utf8)
{
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (utf8.find("_x") != std::string::npos) text = decode_xml_escapes(text);
    // Trimming comes after decoding, so it also sees the characters that escapes at either end
    // stood for.
    return trim_unicode(text);
}

} // namespace orvanta
