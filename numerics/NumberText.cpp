/*
 * Writes doubles by letting to_chars produce scientific text, splitting it into sign, digits and
 * decimal exponent, and then composing plain or exponent notation with the chosen separator. Reads
 * numbers by copying the text into a local buffer, turning ',' into '.' and dropping '+' so that
 * from_chars accepts it. The separator is a single process-wide value that the writers read when
 * no separator is passed to them.
 */
#include "numerics/NumberText.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "numerics/Error.h"

namespace vexa {

namespace {

// Atomic, so threads may read and set it without a lock; relaxed ordering means it orders no other
// memory.
std::atomic<char> decimalSeparator{'.'};

// Largest number of integer digits still written in plain notation, and the smallest decimal
// exponent (value = 0.d1d2... x 10^exp) written plain: 0.0001 is 0.1 x 10^-3.
constexpr int kMaxPlainExponent = 15;
constexpr int kMinPlainExponent = -3;

// Example: 1.5e-7 is 0.15 x 10^-6, so digits "15" and exponent -6.
struct Digits {
    bool negative = false;
    std::string digits;  // significant digits, no trailing zeros, at least one
    int exponent = 0;    // value = 0.digits x 10^exponent
};

// Splits the output of to_chars(..., scientific[, precision]) into sign, digits and exponent.
Digits SplitScientific(std::string_view text) {
    Digits d;
    std::size_t i = 0;
    if (text[i] == '-') {
        d.negative = true;
        ++i;
    }
    // Both callers pass nonzero finite values, so to_chars always writes an 'e' followed by a
    // signed exponent.
    const std::size_t e = text.find('e', i);
    for (std::size_t k = i; k < e; ++k)
        if (text[k] != '.') d.digits.push_back(text[k]);
    int exp10 = 0;
    // A '+' is skipped because from_chars rejects a plus sign; "-1.2300e+02" gives exp10 2.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    exp10);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    // Scientific text means d.ddd x 10^exp10, which is 0.dddd x 10^(exp10 + 1); "1.23e+02" gives
    // digits "123" and exponent 3.
    d.exponent = exp10 + 1;
    return d;
}

std::string Compose(const Digits& d, char separator) {
    std::string out;
    if (d.negative) out.push_back('-');
    const int k = static_cast<int>(d.digits.size());
    const int e = d.exponent;
    // Three plain layouts: 0.0001 (digits "1", e -3) gives "0" + separator + "000" + "1"; 1500
    // (digits "15", e 4) gives "15" + "00"; 12.5 (digits "125", e 2) gives "12" + separator + "5".
    if (e <= kMaxPlainExponent && e >= kMinPlainExponent) {
        if (e <= 0) {
            out.push_back('0');
            out.push_back(separator);
            out.append(static_cast<std::size_t>(-e), '0');
            out += d.digits;
        } else if (k <= e) {
            out += d.digits;
            out.append(static_cast<std::size_t>(e - k), '0');
        } else {
            out.append(d.digits, 0, static_cast<std::size_t>(e));
            out.push_back(separator);
            out.append(d.digits, static_cast<std::size_t>(e));
        }
        return out;
    }
    // Exponent notation shows d.ddd x 10^(e - 1): digits "15" with e -6 gives "1,5E-7", and 1e20
    // (digits "1", e 21) gives "1E20".
    out.push_back(d.digits[0]);
    if (k > 1) {
        out.push_back(separator);
        out.append(d.digits, 1);
    }
    out.push_back('E');
    const int shown = e - 1;
    if (shown < 0) out.push_back('-');
    out += std::to_string(std::abs(shown));
    return out;
}

std::optional<std::string> NonFinite(double value) {
    if (std::isnan(value)) return std::string("NAN");
    if (std::isinf(value)) return std::string(value < 0 ? "-INF" : "INF");
    return std::nullopt;
}

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x | 0x20) == (y | 0x20);
           });
}

}  // namespace

char DecimalSeparator() {
    return decimalSeparator.load(std::memory_order_relaxed);
}

void SetDecimalSeparator(char separator) {
    decimalSeparator.store(separator, std::memory_order_relaxed);
}

std::string FormatGeneral(double value, char separator) {
    if (auto special = NonFinite(value)) return *special;
    if (value == 0.0) return "0";
    char buf[64];
    // A precision of 14 after the point gives 15 significant digits.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    return Compose(SplitScientific(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf))),
                   separator);
}

std::string FormatExact(double value, char separator) {
    if (auto special = NonFinite(value)) return *special;
    if (value == 0.0) return "0";
    const std::string general = FormatGeneral(value, '.');
    // The round-trip test uses '.' text, which ParseNumber reads under any separator; a value it
    // reproduces is then reformatted with the requested separator.
    if (ParseNumber(general) == value) {
        if (separator == '.') return general;
        return FormatGeneral(value, separator);
    }
    char buf[64];
    // Without a precision, to_chars writes the shortest digits that read back to the same double.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return Compose(SplitScientific(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf))),
                   separator);
}

std::string FormatFixed(double value, int decimals, char separator, int width) {
    std::string out;
    if (auto special = NonFinite(value)) {
        out = *special;
    } else {
        // Fixed notation with at most 60 decimals fits: the largest double has 309 integer digits,
        // plus sign, point and decimals.
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                                     std::clamp(decimals, 0, 60));
        out.assign(buf, r.ptr);
        std::replace(out.begin(), out.end(), '.', separator);
    }
    // Only pads with spaces on the left; a longer text is never cut to width.
    if (width > 0 && out.size() < static_cast<std::size_t>(width))
        out.insert(0, static_cast<std::size_t>(width) - out.size(), ' ');
    return out;
}

std::optional<double> ParseNumber(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    if (EqualsIgnoreCase(text, "NAN")) return std::nan("");
    if (EqualsIgnoreCase(text, "INF") || EqualsIgnoreCase(text, "+INF")) return HUGE_VAL;
    if (EqualsIgnoreCase(text, "-INF")) return -HUGE_VAL;

    char buf[128];
    // The copy goes into a fixed buffer, so texts of 128 or more characters are rejected.
    if (text.size() >= sizeof buf) return std::nullopt;
    std::size_t n = 0;
    bool seenSeparator = false;
    bool seenDigit = false;
    bool seenExponent = false;
    // Example: "-1,5e+3" is copied as "-1.5e3" and gives -1500; "1,2,3", "1e2.5", "e5" and "1-2"
    // return nullopt.
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            seenDigit = true;
        } else if (c == '.' || c == ',') {
            if (seenSeparator || seenExponent) return std::nullopt;
            seenSeparator = true;
            c = '.';
        } else if (c == 'e' || c == 'E') {
            if (seenExponent || !seenDigit) return std::nullopt;
            seenExponent = true;
        } else if (c == '+' || c == '-') {
            const bool leading = i == 0;
            const bool afterExponent = i > 0 && (text[i - 1] == 'e' || text[i - 1] == 'E');
            if (!leading && !afterExponent) return std::nullopt;
            if (c == '+') continue;  // from_chars takes no plus sign
        } else {
            return std::nullopt;
        }
        buf[n++] = c;
    }
    if (!seenDigit) return std::nullopt;
    double value = 0.0;
    const auto r = std::from_chars(buf, buf + n, value, std::chars_format::general);
    // An out-of-range value reports an error code, and any text from_chars leaves unread (such as
    // "1e", which it stops reading after "1") gives nullopt.
    if (r.ec != std::errc() || r.ptr != buf + n) return std::nullopt;
    return value;
}

double StrToFloat(std::string_view text) {
    if (auto value = ParseNumber(text)) return *value;
    throw Error("'" + std::string(text) + "' is not a valid floating point value");
}

std::optional<std::int64_t> ParseInteger(std::string_view text) {
    text = Trim(text);
    // from_chars takes no plus sign; the minus it does take must not follow one.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    // from_chars reports values that do not fit in int64 as out of range, so they return nullopt
    // as well.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::int64_t StrToInt(std::string_view text) {
    if (auto value = ParseInteger(text)) return *value;
    throw Error("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace vexa
