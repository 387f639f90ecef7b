/*
 * Tests TDict::LoadDict and TTokenText::LoadText. Both read ';'-separated lines after a first line
 * that is skipped unread. Each load appends its entries and numbers them on from the current
 * count. A bad line raises an Error naming the file and the line, and a file that fails adds
 * nothing, while entries from earlier loads remain. LoadText's second argument is a dictionary
 * size used to range-check tokens; without it, any token is kept. The BadDictionary and BadText
 * suites run the same BadFile cases through each loader.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "numerics/Error.h"
#include "support/TempDir.h"
#include "word2vec/Tokens.h"

namespace vexa {
namespace {

using test::TempDir;

// A call that does not throw yields "no error", which no expected message equals.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

TEST(TokensTest, DictionaryFieldsAfterTheHeader) {
    TempDir dir;
    // Extra columns are ignored, blanks around integers are allowed, words are kept as they
    // stand (blanks included), the header is never looked at.
    const std::string file =
        dir.Write("dict.csv", "not;a;header;at all\r\n7;the;120;x\r\n-3; two words ;0\n 12 ;;+5\n");
    TDict dict;
    dict.LoadDict(file);
    ASSERT_EQ(dict.Count(), 3);
    EXPECT_EQ(dict.Item(0).fNum, 0);
    EXPECT_EQ(dict.Item(0).fId, 7);
    EXPECT_EQ(dict.Item(0).fWord, "the");
    EXPECT_EQ(dict.Item(0).fFrec, 120);
    EXPECT_EQ(dict.Item(1).fId, -3);
    EXPECT_EQ(dict.Item(1).fWord, " two words ");
    EXPECT_EQ(dict.Item(2).fNum, 2);
    EXPECT_EQ(dict.Item(2).fId, 12);
    EXPECT_EQ(dict.Item(2).fWord, "");
    EXPECT_EQ(dict.Item(2).fFrec, 5);
    // A second load appends, numbering on.
    dict.LoadDict(file);
    ASSERT_EQ(dict.Count(), 6);
    EXPECT_EQ(dict.Item(3).fNum, 3);
    EXPECT_EQ(dict.Item(3).fWord, "the");
    // Item checks its index on both ends, so 6 (just past Count) and -1 both fail.
    EXPECT_EQ(ErrorOf([&] { dict.Item(6); }), "Argument out of range");
    EXPECT_EQ(ErrorOf([&] { dict.Item(-1); }), "Argument out of range");
}

TEST(TokensTest, TextFieldsAfterTheHeader) {
    TempDir dir;
    // Field order is token, line, three delimiters and file. The seventh field, "extra", is
    // ignored, and empty delimiter fields are allowed.
    const std::string file = dir.Write("text.csv", "header\n4;17; ;,;.;a.txt;extra\n0;18;;;;\n");
    TTokenText text;
    text.LoadText(file);
    ASSERT_EQ(text.Count(), 2);
    const TWordTk& first = text.Item(0);
    EXPECT_EQ(first.fNum, 0);
    EXPECT_EQ(first.fToken, 4);
    EXPECT_EQ(first.fLine, 17);
    EXPECT_EQ(first.fDelim1, " ");
    EXPECT_EQ(first.fDelim2, ",");
    EXPECT_EQ(first.fDelim3, ".");
    EXPECT_EQ(first.fFile, "a.txt");
    const TWordTk& second = text.Item(1);
    EXPECT_EQ(second.fNum, 1);
    EXPECT_EQ(second.fToken, 0);
    EXPECT_EQ(second.fLine, 18);
    EXPECT_EQ(second.fDelim1, "");
    EXPECT_EQ(second.fFile, "");
}

TEST(TokensTest, HeaderOnlyAndEmptyFilesGiveNoEntries) {
    TempDir dir;
    TDict dict;
    dict.LoadDict(dir.Write("header.csv", "Id;Word;Frec\r\n"));
    // An empty file adds no entries and raises no error.
    dict.LoadDict(dir.Write("empty.csv", ""));
    EXPECT_EQ(dict.Count(), 0);
    TTokenText text;
    // A dictionary size of 0 is passed here, but the header-only file has no tokens to check.
    text.LoadText(dir.Write("text.csv", "Token;Line\n"), 0);
    EXPECT_EQ(text.Count(), 0);
}

struct BadFile {
    const char* name;
    const char* content;
    const char* error;  // after "File <path>, "
};

// Names each parameterised case in gtest's output by its name field.
void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class BadDictionary : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadDictionary, NamesFileAndLineAndAppendsNothing) {
    TempDir dir;
    TDict dict;
    dict.LoadDict(dir.Write("good.csv", "h\n1;a;1\n"));
    const std::string file = dir.Write("dict.csv", GetParam().content);
    // The message is "File <path>, " followed by the line-specific error.
    EXPECT_EQ(ErrorOf([&] { dict.LoadDict(file); }), "File " + file + ", " + GetParam().error);
    ASSERT_EQ(dict.Count(), 1);
    EXPECT_EQ(dict.Item(0).fWord, "a");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadDictionary,
    ::testing::Values(
        BadFile{"IdNotInteger", "h\n1;a;1\nx;b;2\n", "line 3: 'x' is not a valid integer value"},
        BadFile{"EmptyId", "h\n;a;1\n", "line 2: '' is not a valid integer value"},
        BadFile{"EmptyLine", "h\n1;a;1\n\n2;b;2\n", "line 3: '' is not a valid integer value"},
        BadFile{"FrequencyNotInteger", "h\n1;a;1.5\n",
                "line 2: '1.5' is not a valid integer value"},
        BadFile{"IdTooLarge", "h\n2147483648;a;1\n",
                "line 2: '2147483648' is not a valid integer value"},
        BadFile{"NoFrequency", "h\n1;a;1\n2;b;3\n3;c\n", "line 4: List index out of bounds (2)"},
        BadFile{"OnlyId", "h\n1\n", "line 2: List index out of bounds (1)"}),
    [](const auto& info) { return std::string(info.param.name); });

class BadText : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadText, NamesFileAndLineAndAppendsNothing) {
    TempDir dir;
    TTokenText text;
    // A dictionary of 5 allows tokens 0 to 4. The good file's token 1 is kept when a bad file
    // fails.
    text.LoadText(dir.Write("good.csv", "h\n1;1;;;;f\n"), 5);
    const std::string file = dir.Write("text.csv", GetParam().content);
    EXPECT_EQ(ErrorOf([&] { text.LoadText(file, 5); }), "File " + file + ", " + GetParam().error);
    ASSERT_EQ(text.Count(), 1);
    EXPECT_EQ(text.Item(0).fToken, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadText,
    ::testing::Values(
        BadFile{"TokenNotInteger", "h\n0;1;;;;f\n1x;1;;;;f\n",
                "line 3: '1x' is not a valid integer value"},
        BadFile{"LineNotInteger", "h\n0;one;;;;f\n", "line 2: 'one' is not a valid integer value"},
        BadFile{"NoFileField", "h\n0;1;;;;f\n0;1;;;\n", "line 3: List index out of bounds (5)"},
        BadFile{"TokenPastDictionary", "h\n0;1;;;;f\n4;1;;;;f\n7;2;;;;f\n",
                "line 4: Argument out of range: token 7, the dictionary has 5 words"},
        BadFile{"NegativeToken", "h\n-1;1;;;;f\n",
                "line 2: Argument out of range: token -1, the dictionary has 5 words"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TokensTest, MissingFileIsNamed) {
    TempDir dir;
    const std::string file = dir.File("none.csv");
    TDict dict;
    // A missing file gives a message with no line part and no comma.
    EXPECT_EQ(ErrorOf([&] { dict.LoadDict(file); }), "File " + file + " not found");
    TTokenText text;
    EXPECT_EQ(ErrorOf([&] { text.LoadText(file); }), "File " + file + " not found");
}

TEST(TokensTest, WithoutDictionarySizeAnyTokenIsKept) {
    TempDir dir;
    TTokenText text;
    // With no dictionary size given, negative and large tokens are kept unchanged.
    text.LoadText(dir.Write("text.csv", "h\n-4;1;;;;f\n70000;1;;;;f\n"));
    ASSERT_EQ(text.Count(), 2);
    EXPECT_EQ(text.Item(0).fToken, -4);
    EXPECT_EQ(text.Item(1).fToken, 70000);
}

}  // namespace
}  // namespace vexa
