/*
 * Drives expat over package parts and passes a SaxHandler the elements of the expected vocabulary
 * under their local names. Chunks flow from the archive through feed() into expat, whose callbacks
 * drop foreign elements and extension lists with everything inside them. An exception must not
 * unwind through expat's C code, so the callbacks store it and stop the parser, and feed() throws
 * it again once expat has returned. A second, short-lived parser recovers the namespace
 * declarations in force at an element, written out as attributes.
 */
#include "core/datasource/xml_stream.h"

#include "core/datasource/data_error.h"
#include "core/datasource/xlsx_archive.h"

#include <cstring>
#include <expat.h>
#include <iterator>
#include <vector>

namespace orvanta {

namespace {

// Expat joins a namespace and a local name with this; no XML 1.0 document can hold it.
constexpr char NAMESPACE_SEPARATOR = '\x01';

constexpr std::string_view SPREADSHEET_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view SPREADSHEET_STRICT = "http://purl.oclc.org/ooxml/spreadsheetml/main";
// Workbooks written by the 2006 preview of the format; their elements are the transitional ones.
constexpr std::string_view SPREADSHEET_PREVIEW_2006 = "http://schemas.microsoft.com/office/excel/2006/2";
constexpr std::string_view PACKAGE_RELATIONSHIPS
    = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view RELATIONSHIP_ID_MAIN
    = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view RELATIONSHIP_ID_STRICT = "http://purl.oclc.org/ooxml/officeDocument/relationships";

// Both views point into the name they were split from; for a name passed by expat they are valid
// only during that callback.
struct QualifiedName {
    std::string_view space; // empty for a name without a namespace
    std::string_view local;
};

QualifiedName split_name(const char* name)
{
    const std::string_view view(name);
    const auto separator = view.rfind(NAMESPACE_SEPARATOR);
    if (separator == std::string_view::npos) return { {}, view };
    return { view.substr(0, separator), view.substr(separator + 1) };
}

// The local name of an element of the main spreadsheet namespace, or nullptr. Nearly every
// element of a sheet is one, and this is asked twice for each: the check must stay this cheap.
const char* main_local_name(const char* name)
{
    // The character after the prefix is read only when the whole prefix matched, so the access
    // stays within the string. Testing it for the separator rejects a longer namespace that merely
    // begins the same way.
    return std::strncmp(name, SPREADSHEET_MAIN.data(), SPREADSHEET_MAIN.size()) == 0
            && name[SPREADSHEET_MAIN.size()] == NAMESPACE_SEPARATOR
        ? name + SPREADSHEET_MAIN.size() + 1
        : nullptr;
}

bool in_vocabulary(std::string_view space, XmlVocabulary vocabulary)
{
    // Elements without a namespace are read as the format's own, as they always were.
    if (space.empty()) return true;
    // The three spreadsheet namespaces name the same elements, so handlers need not know which
    // form of the format they read.
    if (vocabulary == XmlVocabulary::Relationships) return space == PACKAGE_RELATIONSHIPS;
    return space == SPREADSHEET_MAIN || space == SPREADSHEET_STRICT || space == SPREADSHEET_PREVIEW_2006;
}

// The caller owns the parser and must free it. Names arrive with their namespace in place of the
// prefix, so the prefixes a document chooses do not matter.
XML_Parser create_parser()
{
    XML_Parser parser = XML_ParserCreateNS("UTF-8", NAMESPACE_SEPARATOR);
    if (!parser) throw std::bad_alloc();
    return parser;
}

// Workbook parts never carry a document type; refusing one shuts out entity expansion attacks.
void on_doctype(void* data, const char*, const char*, const char*, int)
{
    // No failure is stored here: feed() recognizes this case by the abort code that remains once
    // the other reasons to stop are ruled out.
    XML_StopParser(static_cast<XML_Parser>(data), XML_FALSE);
}

} // namespace

// The callbacks receive the parser itself as their argument, so the object is fetched from its
// user data.
SaxParser& SaxParser::of(void* parser)
{
    return *static_cast<SaxParser*>(XML_GetUserData(static_cast<XML_Parser>(parser)));
}

// Called only from within callbacks. They return at once when a failure is stored, so the first
// one is kept.
void SaxParser::fail(std::exception_ptr failure)
{
    failure_ = failure;
    XML_StopParser(parser_, XML_FALSE);
}

// Events may still arrive after a stop (the end of an empty element); they are dropped.
void SaxParser::on_start(void* parser, const char* name, const char** attributes)
{
    SaxParser& self = of(parser);
    if (self.stopped_ || self.failure_) return;
    try {
        // Counted before the skip test, so the depth limit also holds inside skipped elements.
        if (++self.depth_ > MAX_XML_DEPTH)
            throw ReaderError("elements nested deeper than " + std::to_string(MAX_XML_DEPTH) + " at line "
                + std::to_string(XML_GetCurrentLineNumber(self.parser_)));
        // Inside a skipped element only the nesting is counted, so that its own end tag can be
        // told from those of its descendants.
        if (self.skipped_depth_ > 0) {
            ++self.skipped_depth_;
            return;
        }
        const char* main = self.vocabulary_ == XmlVocabulary::Spreadsheet ? main_local_name(name) : nullptr;
        std::string_view local = main ? std::string_view(main) : std::string_view();
        bool own = main != nullptr;
        if (!main) {
            const QualifiedName qualified = split_name(name);
            own = in_vocabulary(qualified.space, self.vocabulary_);
            local = qualified.local;
        }
        // The count starts at 1 for the element itself. An "extLst" with one child goes 1, 2, 1,
        // 0, and the handler sees neither element nor their text.
        if (!own || local == "extLst") {
            self.skipped_depth_ = 1;
            return;
        }
        self.handler_.start(local, attributes);
    } catch (...) {
        self.fail(std::current_exception());
    }
}

void SaxParser::on_end(void* parser, const char* name)
{
    SaxParser& self = of(parser);
    if (self.stopped_ || self.failure_) return;
    --self.depth_;
    if (self.skipped_depth_ > 0) {
        --self.skipped_depth_;
        return;
    }
    try {
        const char* main = self.vocabulary_ == XmlVocabulary::Spreadsheet ? main_local_name(name) : nullptr;
        // No vocabulary check is needed: ends of foreign elements have already returned through
        // the skip count.
        self.handler_.end(main ? std::string_view(main) : split_name(name).local);
    } catch (...) {
        self.fail(std::current_exception());
    }
}

// The text is not null-terminated, and one run of characters may arrive in several calls, so
// handlers have to join them.
void SaxParser::on_text(void* parser, const char* text, int size)
{
    SaxParser& self = of(parser);
    if (self.stopped_ || self.failure_ || self.skipped_depth_ > 0) return;
    try {
        self.handler_.text(text, size);
    } catch (...) {
        self.fail(std::current_exception());
    }
}

SaxParser::SaxParser(SaxHandler& handler, XmlVocabulary vocabulary)
    : handler_(handler)
    , vocabulary_(vocabulary)
    , parser_(create_parser())
{
    // Expat keeps this address for its callbacks, so the object must stay where it is while the
    // parser lives.
    XML_SetUserData(parser_, this);
    XML_UseParserAsHandlerArg(parser_);
    XML_SetElementHandler(parser_, on_start, on_end);
    XML_SetCharacterDataHandler(parser_, on_text);
    XML_SetStartDoctypeDeclHandler(parser_, on_doctype);
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
}

SaxParser::~SaxParser()
{
    XML_ParserFree(parser_);
}

// Ends the reading without an error: the flag makes feed() return false where it would otherwise
// throw.
void SaxParser::stop()
{
    stopped_ = true;
    XML_StopParser(parser_, XML_FALSE);
}

bool SaxParser::feed(const char* data, std::size_t size, bool last, const std::string& part)
{
    // After a failure each further call throws the same exception and parses nothing more.
    if (failure_) std::rethrow_exception(failure_);
    if (XML_Parse(parser_, data, int(size), last) != XML_STATUS_ERROR) return true;
    // A stored failure and a requested stop also surface as parse errors, so both must be ruled
    // out before the error code is read. An abort still left then comes from on_doctype.
    if (failure_) std::rethrow_exception(failure_);
    if (stopped_) return false;
    const XML_Error code = XML_GetErrorCode(parser_);
    std::string reason = code == XML_ERROR_ABORTED ? std::string("document type declaration not allowed")
                                                   : XML_ErrorString(code);
    throw ReaderError(part + ": " + reason + " at line " + std::to_string(XML_GetCurrentLineNumber(parser_)));
}

// Expat passes names and values alternating, closed by a null pointer. An attribute with a prefix
// carries its namespace in the name and so does not match a plain local name.
const char* attribute(const char** attributes, std::string_view name)
{
    for (const char** at = attributes; *at; at += 2)
        if (*at == name) return at[1];
    return nullptr;
}

// Matches by namespace and not by the prefix, which a document may choose freely; a plain "id"
// without a namespace does not count.
const char* relationship_id(const char** attributes)
{
    for (const char** at = attributes; *at; at += 2) {
        const QualifiedName qualified = split_name(*at);
        if (qualified.local == "id"
            && (qualified.space == RELATIONSHIP_ID_MAIN || qualified.space == RELATIONSHIP_ID_STRICT))
            return at[1];
    }
    return nullptr;
}

namespace {

// Follows the namespace declarations of a document's head up to the start tag of one element.
struct ScopeWatch {
    // Kept here because the callbacks receive this struct, not the parser, and need the parser to
    // stop it.
    XML_Parser parser;
    std::string_view local_name;
    std::vector<std::pair<std::string, std::string>> declarations; // prefix (empty: default), namespace
    // Empty optional when the element was not reached or is foreign; an empty string when it was
    // found with no declaration in force.
    std::optional<std::string> in_scope;

    // Expat reports the declarations of an element before its start, so those on the sought
    // element itself are included.
    static void on_declaration(void* data, const char* prefix, const char* space)
    {
        auto& self = *static_cast<ScopeWatch*>(data);
        self.declarations.emplace_back(prefix ? prefix : "", space ? space : "");
    }
    static void on_declaration_end(void* data, const char* prefix)
    {
        auto& self = *static_cast<ScopeWatch*>(data);
        const std::string_view name = prefix ? prefix : "";
        for (auto at = self.declarations.rbegin(); at != self.declarations.rend(); ++at)
            if (at->first == name) {
                // The list works as a stack: the search runs from the back, so the innermost
                // declaration of the prefix goes. base() of the next reverse position is the
                // forward iterator to the element found.
                self.declarations.erase(std::next(at).base());
                break;
            }
    }
    static void on_start(void* data, const char* name, const char**)
    {
        auto& self = *static_cast<ScopeWatch*>(data);
        const QualifiedName qualified = split_name(name);
        // The first element of this local name ends the search, even when its namespace is
        // foreign.
        if (qualified.local != self.local_name) return;
        if (in_vocabulary(qualified.space, XmlVocabulary::Spreadsheet)) self.in_scope = self.written();
        XML_StopParser(self.parser, XML_FALSE);
    }
    // Later declarations of a prefix hide earlier ones.
    std::string written() const
    {
        std::string out;
        // A start tag may not declare a prefix twice, so only the last declaration of each is
        // written: an outer default "a" and an inner default "b" give just the one for "b".
        for (std::size_t i = 0; i < declarations.size(); ++i) {
            const auto& [prefix, space] = declarations[i];
            bool hidden = false;
            for (std::size_t j = i + 1; j < declarations.size() && !hidden; ++j)
                hidden = declarations[j].first == prefix;
            if (hidden) continue;
            out += prefix.empty() ? " xmlns=\"" : " xmlns:" + prefix + "=\"";
            // Expat delivers values with entities resolved, so characters that would break a
            // quoted attribute are escaped again.
            for (const char c : space) {
                if (c == '&')
                    out += "&amp;";
                else if (c == '<')
                    out += "&lt;";
                else if (c == '"')
                    out += "&quot;";
                else
                    out += c;
            }
            out += '"';
        }
        return out;
    }
};

} // namespace

std::optional<std::string> namespaces_in_scope(std::string_view head, std::string_view local_name)
{
    ScopeWatch watch { create_parser(), local_name, {}, std::nullopt };
    XML_SetUserData(watch.parser, &watch);
    XML_SetNamespaceDeclHandler(watch.parser, ScopeWatch::on_declaration, ScopeWatch::on_declaration_end);
    XML_SetStartElementHandler(watch.parser, ScopeWatch::on_start);
    XML_SetStartDoctypeDeclHandler(watch.parser, [](void* data, const char*, const char*, const char*, int) {
        XML_StopParser(static_cast<ScopeWatch*>(data)->parser, XML_FALSE);
    });
    XML_SetParamEntityParsing(watch.parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // The head may break off anywhere, so it is not marked as final. The status is ignored because
    // a successful search also ends in a stop; `in_scope` alone tells the outcome.
    XML_Parse(watch.parser, head.data(), int(head.size()), XML_FALSE);
    XML_ParserFree(watch.parser);
    return watch.in_scope;
}

void parse_part(const XlsxArchive& archive, const std::string& part, std::uint64_t max_bytes,
    SaxHandler& handler, bool inflate_ahead, const std::atomic<bool>* abandon, XmlVocabulary vocabulary)
{
    SaxParser parser(handler, vocabulary);
    bool running = true;
    const XlsxArchive::Consumer feed = [&](const char* data, std::size_t size) {
        // A chunk is at most a few hundred KiB, far below the int that expat takes.
        running = !(abandon && *abandon) && parser.feed(data, size, false, part);
        return running;
    };
    if (inflate_ahead)
        archive.stream_part_ahead(part, max_bytes, feed);
    else
        archive.stream_part(part, max_bytes, feed);
    // The empty last call lets expat report a document that ends too soon. It is left out after a
    // stop or an abandoned reading, where the rest is missing on purpose.
    if (running) parser.feed("", 0, true, part);
}

} // namespace orvanta
