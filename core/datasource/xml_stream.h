#pragma once
// Streaming (SAX) reading of the XML parts of a workbook package on expat.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

typedef struct XML_ParserStruct* XML_Parser;

namespace orvanta {

class XlsxArchive;

// The namespaces whose elements a part's handler reads. Writers differ in the prefixes they give a
// namespace, so elements are told by namespace, not by prefix.
enum class XmlVocabulary {
    // The spreadsheet elements, transitional or strict.
    Spreadsheet,
    // The package relationships (the .rels parts).
    Relationships,
};

// Receives the elements of one part by local name ("x:row" gives "row"). Only elements of the
// parser's vocabulary arrive, and elements without a namespace; an element of any other namespace
// (an extension's, mc:AlternateContent) and an extension list (extLst) never arrive, nor anything
// inside them: an extension's element of the same local name must not stand in for the main one.
class SaxHandler {
public:
    virtual ~SaxHandler() = default;
    virtual void start(std::string_view name, const char** attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(const char* data, int size) = 0;
};

// Workbook parts are flat (a sheet cell's text lies seven elements deep); a deeper document can
// only be hostile, and refusing it at once keeps it from growing the parser's stack of open elements.
inline constexpr int MAX_XML_DEPTH = 64;

class SaxParser {
public:
    explicit SaxParser(SaxHandler& handler, XmlVocabulary vocabulary = XmlVocabulary::Spreadsheet);
    ~SaxParser();
    SaxParser(const SaxParser&) = delete;
    SaxParser& operator=(const SaxParser&) = delete;

    // Parses the next piece of the document. Returns false once a handler has called stop();
    // throws ReaderError (prefixed with `part`) on malformed XML or elements nested deeper than
    // MAX_XML_DEPTH, and passes on what a handler throws.
    bool feed(const char* data, std::size_t size, bool last, const std::string& part);
    // Ends the parse from inside a handler; the rest of the document is never read.
    void stop();

private:
    static void on_start(void* parser, const char* name, const char** attributes);
    static void on_end(void* parser, const char* name);
    static void on_text(void* parser, const char* text, int size);
    static SaxParser& of(void* parser);
    // Ends the parse with the exception in flight, which feed() passes on: exceptions must not
    // unwind through the parser's own frames.
    void fail(std::exception_ptr failure);

    SaxHandler& handler_;
    XmlVocabulary vocabulary_;
    XML_Parser parser_;
    bool stopped_ = false;
    int depth_ = 0;
    int skipped_depth_ = 0; // open elements of the subtree being left out, 0 outside one
    std::exception_ptr failure_;
};

// The value of the attribute of that name without a namespace (as the format writes its own
// attributes), or nullptr.
const char* attribute(const char** attributes, std::string_view name);

// The value of the relationship id attribute (r:id), or nullptr.
const char* relationship_id(const char** attributes);

// The namespace declarations in scope at the start tag of the first element named `local_name`
// in `head` (the start of a document, up to and including that start tag), written as attributes
// (` xmlns:x="..."`), so that a piece cut from inside the element can be parsed on its own. None
// when that element is not of the spreadsheet vocabulary, or the head holds none or does not parse.
std::optional<std::string> namespaces_in_scope(std::string_view head, std::string_view local_name);

// Parses a whole part of the package (at most `max_bytes` once inflated) with the handler. With
// `inflate_ahead`, a second thread inflates while this one parses (worth it for large parts).
// Parsing ends early, without an error, once `abandon` is set (the caller is failing anyway).
void parse_part(const XlsxArchive& archive, const std::string& part, std::uint64_t max_bytes,
    SaxHandler& handler, bool inflate_ahead = false, const std::atomic<bool>* abandon = nullptr,
    XmlVocabulary vocabulary = XmlVocabulary::Spreadsheet);

} // namespace orvanta
