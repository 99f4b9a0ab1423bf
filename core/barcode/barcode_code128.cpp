#include "core/barcode/barcode_code128.h"

#include <string>
#include <vector>

namespace orvanta {

namespace {

bool is_printable_ascii(QChar c)
{
    return c.unicode() >= 32 && c.unicode() <= 126;
}

bool is_ascii_digit(char c)
{
    return c >= '0' && c <= '9';
}

int set_b_value(char c)
{
    return int(c) - 32;
}

int set_c_value(char tens, char units)
{
    return (tens - '0') * 10 + (units - '0');
}

void check_characters(const QString& s)
{
    for (const QChar c : s)
        if (!is_printable_ascii(c))
            throw BarcodeError(QStringLiteral("'") + s
                + QStringLiteral("' מכיל תווים שלא נתמכים ב-Code 128 (רק אנגלית, ספרות וסימנים)"));
}

// The start value is counted once, every later value weighted by its place after the start.
int check_value(const std::vector<int>& vals)
{
    long sum = vals.front();
    for (size_t j = 1; j < vals.size(); ++j)
        sum += long(j) * vals[j];
    return int(sum % 103);
}

std::string bars_of(const std::vector<int>& vals, int chk)
{
    std::string bars;
    bars.reserve(11 * (vals.size() + 1) + C128_STOP.size());
    for (int value : vals)
        bars.append(C128[size_t(value)].data(), 11);
    bars.append(C128[size_t(chk)].data(), 11);
    bars.append(C128_STOP);
    return bars;
}

} // namespace

// Set C is entered only with an even number of digits ahead, so its pairs use up a run exactly: an odd
// run gives its first digit to set B (at the start, or where the run ends the text), and an odd inner
// run of five or more switches one character later, where what is left is even.
Encoded _code128(const QString& s)
{
    check_characters(s);
    const std::string text = s.toLatin1().toStdString();
    const size_t n = text.size();
    auto digit_run = [&](size_t at) {
        size_t run = 0;
        while (at + run < n && is_ascii_digit(text[at + run]))
            ++run;
        return run;
    };

    std::vector<int> vals;
    vals.reserve(n + 3);
    size_t i = 0;
    size_t run = digit_run(0);
    bool set_c = (run == n && n % 2 == 0 && n >= 2) || run >= 4;
    if (set_c && run % 2 == 1) set_c = false;
    vals.push_back(set_c ? START_C : START_B);

    while (i < n) {
        run = digit_run(i);
        if (!set_c && run >= 4 && (run % 2 == 0 || i + run == n)) {
            if (run % 2 == 1) {
                vals.push_back(set_b_value(text[i]));
                ++i;
                --run;
            }
            vals.push_back(CODE_C);
            set_c = true;
        }
        if (set_c) {
            if (run >= 2) {
                vals.push_back(set_c_value(text[i], text[i + 1]));
                i += 2;
                continue;
            }
            vals.push_back(CODE_B);
            set_c = false;
        }
        vals.push_back(set_b_value(text[i]));
        ++i;
    }

    Encoded out;
    out.kind = QStringLiteral("code128");
    out.text = s;
    out.bars = bars_of(vals, check_value(vals));
    out.quiet_left = C128_QUIET;
    out.quiet_right = C128_QUIET;
    out.groups = { { 0, int(out.bars.size()), s } };
    return out;
}

} // namespace orvanta
