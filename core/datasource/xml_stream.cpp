#include "core/datasource/xml_stream.h"

#include "core/datasource/data_error.h"
#include "core/datasource/xlsx_archive.h"

#include <expat.h>

namespace orvanta {

namespace {

std::string_view local_name(const char* name)
{
    std::string_view view(name);
    const auto colon = view.rfind(':');
    return colon == std::string_view::npos ? view : view.substr(colon + 1);
}

// Workbook parts never carry a document type; refusing one shuts out entity expansion attacks.
void on_doctype(void* data, const char*, const char*, const char*, int)
{
    XML_StopParser(static_cast<XML_Parser>(data), XML_FALSE);
}

} // namespace

SaxParser& SaxParser::of(void* parser)
{
    return *static_cast<SaxParser*>(XML_GetUserData(static_cast<XML_Parser>(parser)));
}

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
        if (++self.depth_ > MAX_XML_DEPTH)
            throw ReaderError("elements nested deeper than " + std::to_string(MAX_XML_DEPTH) + " at line "
                + std::to_string(XML_GetCurrentLineNumber(self.parser_)));
        self.handler_.start(local_name(name), attributes);
    } catch (...) {
        self.fail(std::current_exception());
    }
}

void SaxParser::on_end(void* parser, const char* name)
{
    SaxParser& self = of(parser);
    if (self.stopped_ || self.failure_) return;
    --self.depth_;
    try {
        self.handler_.end(local_name(name));
    } catch (...) {
        self.fail(std::current_exception());
    }
}

void SaxParser::on_text(void* parser, const char* text, int size)
{
    SaxParser& self = of(parser);
    if (self.stopped_ || self.failure_) return;
    try {
        self.handler_.text(text, size);
    } catch (...) {
        self.fail(std::current_exception());
    }
}

SaxParser::SaxParser(SaxHandler& handler)
    : handler_(handler)
    , parser_(XML_ParserCreate("UTF-8"))
{
    if (!parser_) throw std::bad_alloc();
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

void SaxParser::stop()
{
    stopped_ = true;
    XML_StopParser(parser_, XML_FALSE);
}

bool SaxParser::feed(const char* data, std::size_t size, bool last, const std::string& part)
{
    if (failure_) std::rethrow_exception(failure_);
    if (XML_Parse(parser_, data, int(size), last) != XML_STATUS_ERROR) return true;
    if (failure_) std::rethrow_exception(failure_);
    if (stopped_) return false;
    const XML_Error code = XML_GetErrorCode(parser_);
    std::string reason = code == XML_ERROR_ABORTED ? std::string("document type declaration not allowed")
                                                   : XML_ErrorString(code);
    throw ReaderError(part + ": " + reason + " at line " + std::to_string(XML_GetCurrentLineNumber(parser_)));
}

const char* attribute(const char** attributes, std::string_view name)
{
    for (const char** at = attributes; *at; at += 2)
        if (local_name(*at) == name) return at[1];
    return nullptr;
}

void parse_part(const XlsxArchive& archive, const std::string& part, std::uint64_t max_bytes, SaxHandler& handler,
    bool inflate_ahead, const std::atomic<bool>* abandon)
{
    SaxParser parser(handler);
    bool running = true;
    const XlsxArchive::Consumer feed = [&](const char* data, std::size_t size) {
        // A chunk is at most a few hundred KiB, far below the int that expat takes.
        running = !(abandon && *abandon) && parser.feed(data, size, false, part);
        return running;
    };
    if (inflate_ahead) archive.stream_part_ahead(part, max_bytes, feed);
    else archive.stream_part(part, max_bytes, feed);
    if (running) parser.feed("", 0, true, part);
}

} // namespace orvanta
