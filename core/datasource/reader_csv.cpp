/*
 * Reads a CSV or text file into rows of trimmed texts. The usual path is the reader that works on
 * the file in pieces; when it finds no strict encoding for the whole file, the bytes are read at
 * once, decoded with replacement characters and split here. The delimiter and quote are guessed
 * from the start of the text, first from quoted fields and then from how evenly a candidate occurs
 * on the lines. Both paths take their dialect from the same function and split records with the
 * same parser, so a change to the guessing reaches both.
 */
#include "core/datasource/reader_csv.h"

#include "core/datasource/data_error.h"
#include "core/datasource/hebrew_code_pages.h"
#include "core/datasource/reader_csv_stream.h"
#include "core/model/unicode_text.h"
#include "platform/system_error_text.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace orvanta {

namespace {

// Maps each byte to exactly one UTF-16 unit: below 0x80 as it is, above through the table, where 0
// marks a byte the encoding does not define. One such byte rejects the whole text, which lets the
// caller try the next encoding.
std::optional<QString> decode_single_byte(const QByteArray& bytes, const std::array<char16_t, 128>& table)
{
    // Left uninitialized because the loop writes every position before the text is returned.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char byte = in[i];
        if (byte < 0x80) {
            out[i] = byte;
            continue;
        }
        // The table starts at byte 0x80, so 0xE0 reads entry 0x60.
        const char16_t mapped = table[byte - 0x80];
        if (mapped == 0) return std::nullopt;
        out[i] = mapped;
    }
    return text;
}

// One guess of quote and delimiter from quoted fields; delimiter 0 when none was found.
struct QuoteGuess {
    // Stays null when the sample has no quoted field; the caller then puts the double quote in its
    // place.
    QChar quote;
    bool double_quote = false;
    QChar delimiter;
    bool skip_initial_space = false;
};

bool is_candidate(QChar c)
{
    return c == u',' || c == u';' || c == u'\t' || c == u'|';
}

// A delimiter that stands next to quoted fields, as in `,"x",` or a quoted field at a line start.
QuoteGuess guess_quote_and_delimiter(const QString& sample)
{
    // Ordered from strongest to weakest evidence: a quoted field with the same delimiter on both
    // sides, one at a line start, one at a line end, one alone on its line. With Unicode
    // properties on, Hebrew letters are word characters and cannot match as a delimiter.
    static const std::array<QRegularExpression, 4> patterns = [] {
        const auto options = QRegularExpression::DotMatchesEverythingOption
            | QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
        return std::array<QRegularExpression, 4> {
            QRegularExpression(
                R"((?P<delim>[^\w\n"'])(?P<space> ?)(?P<quote>["']).*?(?P=quote)(?P=delim))", options),
            QRegularExpression(
                R"((?:^|\n)(?P<quote>["']).*?(?P=quote)(?P<delim>[^\w\n"'])(?P<space> ?))", options),
            QRegularExpression(
                R"((?P<delim>[^\w\n"'])(?P<space> ?)(?P<quote>["']).*?(?P=quote)(?:$|\n))", options),
            QRegularExpression(R"((?:^|\n)(?P<quote>["']).*?(?P=quote)(?:$|\n))", options),
        };
    }();

    std::vector<std::pair<QChar, int>> quotes; // in order of first sight, like an ordered count
    std::vector<std::pair<QChar, int>> delimiters;
    int spaces = 0;
    auto count = [](std::vector<std::pair<QChar, int>>& counts, QChar key) {
        for (auto& entry : counts)
            if (entry.first == key) {
                ++entry.second;
                return;
            }
        counts.emplace_back(key, 1);
    };
    for (size_t p = 0; p < patterns.size(); ++p) {
        // The last pattern has no delimiter or space group, so it can only tell the quote.
        const bool has_delimiter = p != 3;
        auto it = patterns[p].globalMatch(sample);
        bool matched = false;
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            matched = true;
            const QString quote = match.captured(u"quote");
            if (!quote.isEmpty()) count(quotes, quote.at(0));
            if (!has_delimiter) continue;
            const QString delimiter = match.captured(u"delim");
            // A neighbour that is no candidate, such as a colon, is not counted as a delimiter,
            // but its quote and its space still are.
            if (!delimiter.isEmpty() && is_candidate(delimiter.at(0))) count(delimiters, delimiter.at(0));
            if (!match.captured(u"space").isEmpty()) ++spaces;
        }
        // Later patterns are weaker and would match the same fields again, so the first one that
        // matches decides alone.
        if (matched) break;
    }

    QuoteGuess guess;
    if (quotes.empty()) return guess; // no quoted field seen: no quote, no doubling, no delimiter
    // On equal counts max_element keeps the earliest entry, so the character seen first wins.
    auto most = [](const std::vector<std::pair<QChar, int>>& counts) {
        return std::max_element(
            counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    };
    guess.quote = most(quotes)->first;
    if (!delimiters.empty()) {
        auto best = most(delimiters);
        guess.delimiter = best->first;
        // True only when the spaces equal the delimiter's matches. In the line "a", "b", "c" the
        // first pattern matches once, around "b", giving one comma and one space, so the blanks
        // are skipped.
        guess.skip_initial_space = best->second == spaces;
    }

    // A quote between two others inside one field means quotes are written doubled.
    const QString delimiter = guess.delimiter.isNull() ? QString() : QString(guess.delimiter);
    const QString d = QRegularExpression::escape(delimiter);
    const QString q = QRegularExpression::escape(QString(guess.quote));
    // Keeps the three quotes searched for below within one field. With no delimiter known it
    // excludes only line ends.
    const QString not_delimiter = QStringLiteral("[^%1\\n]*").arg(d);
    const QRegularExpression doubled(
        QStringLiteral("((%1)|^)\\W*%2%3%2%3%2\\W*((%1)|$)").arg(d, q, not_delimiter),
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption);
    guess.double_quote = doubled.match(sample).hasMatch();
    return guess;
}

// How often one candidate occurs per line: frequency -> number of lines, in order of first sight.
using FrequencyCounts = std::vector<std::pair<int, int>>;

// The candidate that occurs the same number of times on (nearly) every line, looked for in
// growing chunks of ten lines; among several, comma, then tab, then semicolon.
std::optional<std::pair<QChar, bool>> guess_delimiter(const QString& sample)
{
    std::vector<QStringView> lines;
    // The views point into the sample, which must outlive them. Empty lines are dropped, as they
    // would count as lines with no delimiter.
    for (QStringView line : QStringView(sample).split(u'\n'))
        if (!line.isEmpty()) lines.push_back(line);
    const std::array<QChar, 4> candidates = { u',', u';', u'\t', u'|' };

    // Judges by the first non-empty line alone: "a, b, c" has two commas and two commas with a
    // space, so blanks are skipped. It needs at least one line, which any found delimiter
    // guarantees.
    auto skip_space_after = [&](QChar delimiter) {
        const QStringView first = lines.front();
        const QString with_space = QString(delimiter) + u' ';
        return first.count(delimiter) == first.count(with_space);
    };

    const size_t chunk = std::min<size_t>(10, lines.size());
    std::array<FrequencyCounts, 4> frequencies;
    std::array<std::optional<std::pair<int, int>>, 4> modes;
    std::vector<std::pair<QChar, std::pair<int, int>>> found;
    int iteration = 0;
    // Counts add up over the chunks, so each round judges all lines so far. An empty sample has a
    // chunk of 0 and never enters the loop.
    for (size_t start = 0, end = chunk; start < lines.size(); start = end, end += chunk) {
        ++iteration;
        for (size_t i = start; i < std::min(end, lines.size()); ++i)
            for (size_t c = 0; c < candidates.size(); ++c) {
                const int frequency = int(lines[i].count(candidates[c]));
                auto& counts = frequencies[c];
                auto it = std::find_if(
                    counts.begin(), counts.end(), [&](const auto& e) { return e.first == frequency; });
                if (it == counts.end())
                    counts.emplace_back(frequency, 1);
                else
                    ++it->second;
            }
        for (size_t c = 0; c < candidates.size(); ++c) {
            const FrequencyCounts& counts = frequencies[c];
            if (counts.size() == 1 && counts[0].first == 0) continue;
            // The mode, weakened by every line that strays from it.
            auto mode = std::max_element(counts.begin(), counts.end(),
                [](const auto& a, const auto& b) { return a.second < b.second; });
            int others = 0;
            for (auto it = counts.begin(); it != counts.end(); ++it)
                if (it != mode) others += it->second;
            // With ten lines, nine holding 2 commas and one holding 3, the mode is 2 with weight 9
            // - 1 = 8. That is 0.8 of the lines, below the 0.9 needed, so the next chunk is read.
            modes[c] = std::make_pair(mode->first, mode->second - others);
        }
        const double total = double(std::min(chunk * size_t(iteration), lines.size()));
        // The threshold drops only until some candidate passes, so weaker ones are not admitted
        // beside a stronger one. Once several have passed together, later chunks leave the list as
        // it is and the preference order below decides.
        for (double consistency = 1.0; found.empty() && consistency >= 0.9; consistency -= 0.01)
            for (size_t c = 0; c < candidates.size(); ++c)
                if (modes[c] && modes[c]->first > 0 && modes[c]->second > 0
                    && modes[c]->second / total >= consistency)
                    found.emplace_back(candidates[c], *modes[c]);
        if (found.size() == 1) return std::make_pair(found[0].first, skip_space_after(found[0].first));
    }
    if (found.empty()) return std::nullopt;
    for (QChar preferred : { QChar(u','), QChar(u'\t'), QChar(u';') })
        for (const auto& entry : found)
            if (entry.first == preferred) return std::make_pair(preferred, skip_space_after(preferred));
    const auto best = std::max_element(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::make_pair(a.second, a.first.unicode()) < std::make_pair(b.second, b.first.unicode());
    });
    return std::make_pair(best->first, skip_space_after(best->first));
}

QByteArray read_file_bytes(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Cleared so that an error code left by an earlier call is not taken for this one's.
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(native.constData(), "rb"), &std::fclose);
    if (!file) {
        const int error = errno;
        // Denied access has its own exception type, so it can be told apart from other system
        // failures.
        if (error == EACCES || error == EPERM) throw FileAccessDenied(system_error_text(error).toStdString());
        throw ReaderError(system_error_text(error).toStdString(), ReaderFault::system);
    }
    QByteArray bytes;
    // Reserving the size up front keeps a large file from being copied on every chunk.
    const QFileInfo info(path);
    if (info.isFile() && info.size() > 0) bytes.reserve(qsizetype(info.size()) + 1);
    constexpr size_t kChunk = size_t(1) << 20;
    for (;;) {
        const qsizetype used = bytes.size();
        // Growing to at least double keeps the total copying proportional to the file when its
        // size was unknown or has grown.
        if (bytes.capacity() < used + qsizetype(kChunk))
            bytes.reserve(std::max(used * 2, used + qsizetype(kChunk)));
        bytes.resize(used + qsizetype(kChunk));
        errno = 0;
        const size_t got = std::fread(bytes.data() + used, 1, kChunk, file.get());
        bytes.resize(used + qsizetype(got));
        // A short read means either the end of the file or an error, and only ferror tells which.
        // If errno was not set, EIO stands in.
        if (got < kChunk) {
            if (std::ferror(file.get())) {
                const int error = errno;
                if (error == EACCES || error == EPERM) throw FileAccessDenied(system_error_text(error).toStdString());
                throw ReaderError(system_error_text(error ? error : EIO).toStdString(), ReaderFault::system);
            }
            break;
        }
    }
    return bytes;
}

} // namespace

// The order matters: a single-byte table can accept UTF-8 bytes as wrong letters, so the strict
// UTF-8 check comes first.
DecodedText decode_csv(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (is_strict_utf8(data, size_t(bytes.size()))) {
        const bool has_bom = bytes.startsWith("\xEF\xBB\xBF");
        const qsizetype skip = has_bom ? 3 : 0;
        return { QString::fromUtf8(bytes.constData() + skip, bytes.size() - skip),
            QStringLiteral("utf-8-sig") };
    }
    if (auto text = decode_single_byte(bytes, CP1255_HIGH_BYTES)) return { *text, QStringLiteral("cp1255") };
    if (auto text = decode_single_byte(bytes, ISO8859_8_HIGH_BYTES)) return { *text, QStringLiteral("iso8859-8") };
    return { QString::fromUtf8(bytes), QStringLiteral("utf-8-replace") };
}

std::optional<CsvDialect> sniff_csv_dialect(QStringView sample_view)
{
    const QString sample = sample_view.toString();
    QuoteGuess guess = guess_quote_and_delimiter(sample);
    CsvDialect dialect;
    dialect.quote = guess.quote.isNull() ? QChar(u'"') : guess.quote;
    dialect.double_quote = guess.double_quote;
    // Quoted fields outrank line counts, which also see delimiters inside quotes. For the single
    // line "a,b";"c" the quotes give a semicolon, while the counts would find one comma and one
    // semicolon and prefer the comma.
    if (!guess.delimiter.isNull()) {
        dialect.delimiter = guess.delimiter;
        dialect.skip_initial_space = guess.skip_initial_space;
        return dialect;
    }
    auto by_lines = guess_delimiter(sample);
    if (!by_lines) return std::nullopt;
    dialect.delimiter = by_lines->first;
    dialect.skip_initial_space = by_lines->second;
    return dialect;
}

CsvDialect csv_dialect_of(const QString& text)
{
    // Cut by code points, so a surrogate pair is not split at the end of the sample.
    const QString sample = first_code_points(text, CSV_SNIFF_CHARS);
    return sniff_csv_dialect(sample).value_or(CsvDialect());
}

Table parse_csv(const QString& text, const CsvDialect& dialect, long max_rows, std::size_t max_cells)
{
    // Must stay alive through the call, which gets only a pointer into it. The conversion yields
    // well-formed UTF-8, so the parser's failure for other bytes does not arise here.
    const QByteArray utf8 = text.toUtf8();
    return parse_csv_utf8(reinterpret_cast<const unsigned char*>(utf8.constData()), std::size_t(utf8.size()), dialect,
        max_rows, max_cells);
}

Table read_csv(const QString& path, long max_rows)
{
    // None means only that no strict encoding fits the whole file; a file that cannot be read or
    // has too many cells throws instead and does not reach the second reading.
    if (std::optional<Table> table = read_csv_in_pieces(path, max_rows)) return std::move(*table);
    // Not one of the strict encodings: UTF-8 with replacement characters, decoded whole.
    QString text;
    {
        // The inner block frees the raw bytes before the parse starts to build the table.
        const QByteArray bytes = read_file_bytes(path);
        text = decode_csv(bytes).text;
    }
    const CsvDialect dialect = csv_dialect_of(text);
    return parse_csv(text, dialect, max_rows);
}

} // namespace orvanta
