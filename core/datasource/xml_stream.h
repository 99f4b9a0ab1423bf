#pragma once
// Streaming (SAX) reading of the XML parts of a workbook package on expat.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

typedef struct XML_ParserStruct* XML_Parser;

namespace orvanta {

class XlsxArchive;

// Receives the elements of one part. Names come without their namespace prefix ("x:row" gives
// "row"): writers differ in the prefixes they use for the same namespace.
class SaxHandler {
public:
    virtual ~SaxHandler() = default;
    virtual void start(std::string_view name, const char** attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(const char* data, int size) = 0;
};

class SaxParser {
public:
    explicit SaxParser(SaxHandler& handler);
    ~SaxParser();
    SaxParser(const SaxParser&) = delete;
    SaxParser& operator=(const SaxParser&) = delete;

    // Parses the next piece of the document. Returns false once a handler has called stop();
    // throws ReaderError (prefixed with `part`) on malformed XML.
    bool feed(const char* data, std::size_t size, bool last, const std::string& part);
    // Ends the parse from inside a handler; the rest of the document is never read.
    void stop();

private:
    XML_Parser parser_;
    bool stopped_ = false;
};

// The value of the attribute with that local name, or nullptr.
const char* attribute(const char** attributes, std::string_view name);

// Parses a whole part of the package (at most `max_bytes` once inflated) with the handler. With
// `inflate_ahead`, a second thread inflates while this one parses (worth it for large parts).
void parse_part(const XlsxArchive& archive, const std::string& part, std::uint64_t max_bytes, SaxHandler& handler,
    bool inflate_ahead = false);

} // namespace orvanta
