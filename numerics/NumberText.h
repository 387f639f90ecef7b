// Numbers as text. Writers use the general format (at most 15 significant digits, plain from
// 0.0001 up to 15 integer digits, exponent notation outside: 0,0001 but 1E-5, 1,5E-7, 1E20)
// with the process-wide decimal separator. Readers accept "." and "," alike, so a file written
// under one locale reads back under any other. No printf/strtod/iostreams: their locale is
// global to the process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexa {

// The user's decimal separator, taken from the system locale by the program at start ("."
// until then).
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// Keeps a separator for the life of a scope (tests, and writers of fixed "." files).
class ScopedDecimalSeparator {
  public:
    explicit ScopedDecimalSeparator(char separator) : saved_(DecimalSeparator()) {
        SetDecimalSeparator(separator);
    }
    ~ScopedDecimalSeparator() { SetDecimalSeparator(saved_); }
    ScopedDecimalSeparator(const ScopedDecimalSeparator&) = delete;
    ScopedDecimalSeparator& operator=(const ScopedDecimalSeparator&) = delete;

  private:
    char saved_;
};

// The general format. NaN is "NAN", infinities "INF" and "-INF".
std::string FormatGeneral(double value, char separator);
inline std::string FormatGeneral(double value) {
    return FormatGeneral(value, DecimalSeparator());
}

// As FormatGeneral, but a value that 15 digits do not reproduce gets the shortest digits that
// read back to the same double (at most 17). Model files keep every weight this way.
std::string FormatExact(double value, char separator);
inline std::string FormatExact(double value) {
    return FormatExact(value, DecimalSeparator());
}

// Fixed notation with the given number of decimals, right-aligned in width characters
// (as "%width.decimalsf" would give, with the chosen separator).
std::string FormatFixed(double value, int decimals, char separator, int width = 0);
inline std::string FormatFixed(double value, int decimals, int width = 0) {
    return FormatFixed(value, decimals, DecimalSeparator(), width);
}

// Parses a decimal number with "." or "," as the separator, an optional sign and exponent,
// blanks around it allowed; "NAN", "INF" and "-INF" read back what FormatGeneral writes.
// nullopt for anything else, an empty text included, and for values out of double's range.
std::optional<double> ParseNumber(std::string_view text);

// As ParseNumber, but throws Error("'text' is not a valid floating point value").
double StrToFloat(std::string_view text);

// A decimal integer with optional sign and blanks around it; nullopt when it does not parse or
// does not fit.
std::optional<std::int64_t> ParseInteger(std::string_view text);

// As ParseInteger, but throws Error("'text' is not a valid integer value").
std::int64_t StrToInt(std::string_view text);

}  // namespace vexa
