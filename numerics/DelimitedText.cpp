/*
 * Splits delimited text lines into fields and writes doubles back as delimited text. loadArray and
 * GetFileToStrings both build on expanda's split; number formatting and parsing come from
 * NumberText.
 */
#include "numerics/DelimitedText.h"

#include "numerics/NumberText.h"
#include "numerics/TextFile.h"

namespace vexa {

std::string Arr2Csv(const TArray1D& values, char delim) {
    std::string out;
    AppendCsv(out, values, delim);
    return out;
}

void AppendCsv(std::string& out, std::span<const double> values, char delim) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The delimiter goes before every value except the first, so an empty span gives no text.
        if (i > 0) out.push_back(delim);
        out += FormatGeneral(values[i]);
    }
}

std::string JoinTerminated(const TArray1D& values, char delim) {
    std::string out;
    for (const double v : values) {
        out += FormatGeneral(v);
        out.push_back(delim);
    }
    return out;
}

// E.g. "1;;2" with ';' gives "1", "", "2" and returns 3. An empty line gives one empty field,
// never zero.
int expanda(char delimiter, std::string_view line, TExpArr& expArr) {
    expArr.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == delimiter) {
            expArr.emplace_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    expArr.emplace_back(line.substr(start));
    return static_cast<int>(expArr.size());
}

TStrings expandl(char delimiter, std::string_view line) {
    TStrings fields;
    expanda(delimiter, line, fields);
    return fields;
}

TStringsList GetFileToStrings(const std::string& path, char delimiter) {
    TStringsList result;
    for (const auto& line : ReadTextLines(path))
        result.push_back(expandl(delimiter, line));
    return result;
}

TArray2D loadArray(const TStrings& list, char delim) {
    TArray2D rows;
    rows.reserve(list.size());
    // Reused for every line; expanda clears it first.
    TExpArr fields;
    for (const auto& line : list) {
        expanda(delim, line, fields);
        TArray1D row;
        row.reserve(fields.size());
        for (const auto& field : fields)
            row.push_back(ParseNumber(field).value_or(kUnparsedNumber));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace vexa
