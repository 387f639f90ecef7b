/*
 * Covers splitting delimited lines into fields and joining numbers into such lines. It also covers
 * turning lines into numeric rows and reading text files with several line-end styles and
 * encodings into UTF-8 lines. GetFileToStrings reads a file's lines and splits each with the
 * separator, while loadArray splits lines and parses each field as a number.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "numerics/DelimitedText.h"
#include "numerics/Error.h"
#include "numerics/NumberText.h"
#include "numerics/TextFile.h"
#include "support/TempDir.h"

namespace vexa {
namespace {

// Splitting keeps spaces and quotes as they are, gives one empty field for an empty line, and
// gives a trailing empty field after a final separator.
TEST(DelimitedTextTest, SplitRules) {
    const struct {
        const char* line;
        TExpArr fields;
    } cases[] = {
        {"", {""}},
        {";", {"", ""}},
        {"a", {"a"}},
        {"a;", {"a", ""}},
        {"a;b;", {"a", "b", ""}},
        {"a;;b", {"a", "", "b"}},
        {" a ; b", {" a ", " b"}},
        {"\"x;y\"", {"\"x", "y\""}},
    };
    for (const auto& c : cases) {
        // Prefilled with 10 stale entries to show that expanda replaces the vector's contents and
        // returns the field count.
        TExpArr fields(10, "stale");
        EXPECT_EQ(expanda(';', c.line, fields), static_cast<int>(c.fields.size())) << c.line;
        EXPECT_EQ(fields, c.fields) << c.line;
        EXPECT_EQ(expandl(';', c.line), c.fields) << c.line;
    }
}

TEST(DelimitedTextTest, Arr2CsvUsesTheGeneralFormat) {
    // Arr2Csv and JoinTerminated format with the process separator, set to a comma here.
    ScopedDecimalSeparator comma(',');
    EXPECT_EQ(Arr2Csv({}, ';'), "");
    EXPECT_EQ(Arr2Csv({1.5}, ';'), "1,5");
    EXPECT_EQ(Arr2Csv({1, 2.25}, ';'), "1;2,25");
    EXPECT_EQ(Arr2Csv({1e-5, -3}, ';'), "1E-5;-3");
    EXPECT_EQ(JoinTerminated({}, ';'), "");
    // JoinTerminated ends every value, the last included, with the separator.
    EXPECT_EQ(JoinTerminated({1.5, -3}, ';'), "1,5;-3;");
}

TEST(DelimitedTextTest, LoadArrayMarksUnparsedFields) {
    // Empty or unparsable fields become kUnparsedNumber, and an empty line still gives one such
    // field. "2,5;1.5" shows both decimal separators parse in one row.
    const TArray2D rows = loadArray({"1;2", "x;;3", "", "2,5;1.5"}, ';');
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (TArray1D{1, 2}));
    EXPECT_EQ(rows[1], (TArray1D{kUnparsedNumber, kUnparsedNumber, 3}));
    EXPECT_EQ(rows[2], (TArray1D{kUnparsedNumber}));
    EXPECT_EQ(rows[3], (TArray1D{2.5, 1.5}));
}

TEST(TextFileTest, LineEndsAndEncodings) {
    test::TempDir dir;
    // The two UTF-16 strings are built with explicit lengths because their bytes contain zeros,
    // which would end a plain C string early.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"crlf", "Word;Id\r\nmama;1\r\n", {"Word;Id", "mama;1"}},
        {"lf-no-final", "a\nb", {"a", "b"}},
        {"lone-cr", "a\rb\r\rc", {"a", "b", "", "c"}},
        {"blank-lines", "\n\n", {"", ""}},
        {"empty", "", {}},
        {"utf8-bom", "\xEF\xBB\xBFx;\xD0\xAF\r\n", {"x;\xD0\xAF"}},
        {"utf8-plain",
         "\xD0\xBC\xD0\xB0\xD0\xBC\xD0\xB0;1",
         {"\xD0\xBC\xD0\xB0\xD0\xBC\xD0\xB0;1"}},
        // Windows-1251 "мама" (not valid UTF-8) becomes UTF-8.
        {"cp1251", "\xEC\xE0\xEC\xE0;1\r\n", {"\xD0\xBC\xD0\xB0\xD0\xBC\xD0\xB0;1"}},
        {"utf16le",
         std::string("\xFF\xFE"
                     "a\0;\0\x2F\x04\r\0\n\0b\0",
                     14),
         {"a;\xD0\xAF", "b"}},
        {"utf16be", std::string("\xFE\xFF\0a\0;\0\n", 8), {"a;"}},
    };
    // A final line end adds no empty line, a lone CR ends a line as CRLF and LF do, and a byte
    // order mark is removed.
    for (const auto& c : cases) {
        const std::string path = dir.Write(c.name, c.bytes);
        EXPECT_EQ(ReadTextLines(path), c.lines) << c.name;
    }
}

TEST(TextFileTest, GetFileToStringsKeepsTheHeaderLine) {
    test::TempDir dir;
    const std::string path = dir.Write("dict.txt", "Word;Id\r\nmama;1\r\n");
    // The first line is kept and split like the others.
    const TStringsList list = GetFileToStrings(path, ';');
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (TStrings{"Word", "Id"}));
    EXPECT_EQ(list[1], (TStrings{"mama", "1"}));
}

TEST(TextFileTest, MissingFileIsNamed) {
    test::TempDir dir;
    const std::string path = dir.File("absent.txt");
    try {
        GetFileToStrings(path, ';');
        FAIL();
    } catch (const Error& e) {
        // The message carries the full path.
        EXPECT_EQ(std::string(e.what()), "File " + path + " not found");
    }
}

}  // namespace
}  // namespace vexa
