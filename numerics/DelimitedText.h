// ';'-separated text: splitting lines into fields, reading files of such lines, numeric tables,
// and a vector as one line.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "numerics/Types.h"

namespace vexa {

// The values in the general format, Delim between them, none before the first or after the last.
std::string Arr2Csv(const TArray1D& values, char delim);
// Arr2Csv's text of the values, appended to out.
void AppendCsv(std::string& out, std::span<const double> values, char delim);

// Each value in the general format followed by Delim (the form the model's text outputs use).
std::string JoinTerminated(const TArray1D& values, char delim);

// Splits Line at every Delim: n delimiters give n + 1 fields, empty ones included; nothing is
// trimmed or unquoted. ExpArr holds exactly the fields afterwards; returns their count.
int expanda(char delimiter, std::string_view line, TExpArr& expArr);

// The same split as a new list.
TStrings expandl(char delimiter, std::string_view line);

// Every line of the text file at Path (the first included), split with Delimiter. Throws
// "File <path> not found" when there is no such file.
TStringsList GetFileToStrings(const std::string& path, char delimiter);

// One row per entry, one number per field; a field that is not a number becomes
// kUnparsedNumber.
inline constexpr double kUnparsedNumber = -99999999.0;
TArray2D loadArray(const TStrings& list, char delim);

}  // namespace vexa
