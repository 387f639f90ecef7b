#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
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
        TExpArr fields(10, "stale");
        EXPECT_EQ(expanda(';', c.line, fields), static_cast<int>(c.fields.size())) << c.line;
        EXPECT_EQ(fields, c.fields) << c.line;
        EXPECT_EQ(expandl(';', c.line), c.fields) << c.line;
    }
}

TEST(DelimitedTextTest, Arr2CsvUsesTheGeneralFormat) {
    ScopedDecimalSeparator comma(',');
    EXPECT_EQ(Arr2Csv({}, ';'), "");
    EXPECT_EQ(Arr2Csv({1.5}, ';'), "1,5");
    EXPECT_EQ(Arr2Csv({1, 2.25}, ';'), "1;2,25");
    EXPECT_EQ(Arr2Csv({1e-5, -3}, ';'), "1E-5;-3");
    EXPECT_EQ(JoinTerminated({}, ';'), "");
    EXPECT_EQ(JoinTerminated({1.5, -3}, ';'), "1,5;-3;");
}

TEST(DelimitedTextTest, LoadArrayMarksUnparsedFields) {
    const TArray2D rows = loadArray({"1;2", "x;;3", "", "2,5;1.5"}, ';');
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (TArray1D{1, 2}));
    EXPECT_EQ(rows[1], (TArray1D{kUnparsedNumber, kUnparsedNumber, 3}));
    EXPECT_EQ(rows[2], (TArray1D{kUnparsedNumber}));
    EXPECT_EQ(rows[3], (TArray1D{2.5, 1.5}));
}

TEST(TextFileTest, LineEndsAndEncodings) {
    test::TempDir dir;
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
    for (const auto& c : cases) {
        const std::string path = dir.Write(c.name, c.bytes);
        EXPECT_EQ(ReadTextLines(path), c.lines) << c.name;
    }
}

TEST(TextFileTest, GetFileToStringsKeepsTheHeaderLine) {
    test::TempDir dir;
    const std::string path = dir.Write("dict.txt", "Word;Id\r\nmama;1\r\n");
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
        EXPECT_EQ(std::string(e.what()), "File " + path + " not found");
    }
}

TEST(AtomicFileTest, CommitReplacesAndAbandonKeepsTheOldFile) {
    test::TempDir dir;
    const std::string path = dir.Write("out.csv", "old");
    {
        AtomicFileWriter writer(path);
        writer.Write("half");
        // destroyed without Commit
    }
    EXPECT_EQ(dir.Read("out.csv"), "old");
    WriteTextLines(path, {"a;b", "1;2"});
    EXPECT_EQ(dir.Read("out.csv"), "a;b\r\n1;2\r\n");
    // Nothing but the target is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(AtomicFileTest, LargeWritesArriveWhole) {
    test::TempDir dir;
    std::string big(3 << 20, 'x');
    for (std::size_t i = 0; i < big.size(); i += 4096)
        big[i] = static_cast<char>('a' + i % 26);
    AtomicFileWriter writer(dir.File("big"));
    writer.Write("head");
    writer.Write(big);
    writer.Write("tail");
    writer.Commit();
    EXPECT_EQ(dir.Read("big"), "head" + big + "tail");
}

// A save to a symbolic link writes the file the link names, through a chain of links, relative
// or absolute, to a file that may not exist yet, and the links stay links.
TEST(AtomicFileTest, ASaveThroughALinkWritesTheFileItNames) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // link name, what it names
        const char* saved;                                       // the name saved to
        const char* written;                                     // the file that must change
    };
    const std::vector<Case> cases = {
        {"a relative link", {{"out.csv", "data/real.csv"}}, "out.csv", "data/real.csv"},
        {"an absolute link", {{"out.csv", "<dir>/data/real.csv"}}, "out.csv", "data/real.csv"},
        {"a link to a link",
         {{"data/inner.csv", "real.csv"}, {"out.csv", "data/inner.csv"}},
         "out.csv",
         "data/real.csv"},
        {"a link to a file not there yet",
         {{"out.csv", "data/new.csv"}},
         "out.csv",
         "data/new.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        fs::create_directory(dir.Path() / "data");
        dir.Write("data/real.csv", "old");
        fs::permissions(dir.Path() / "data/real.csv", fs::perms(0640));
        for (const auto& [link, named] : c.links) {
            std::string to = named;
            if (to.starts_with("<dir>")) to = dir.Path().string() + to.substr(5);
            fs::create_symlink(to, dir.Path() / link);
        }
        WriteTextLines(dir.File(c.saved), {"new"});
        EXPECT_EQ(dir.Read(c.written), "new\r\n");
        for (const auto& [link, named] : c.links)
            EXPECT_TRUE(fs::is_symlink(dir.Path() / link)) << link << " is no longer a link";
        if (std::string(c.written) == "data/real.csv") {
            EXPECT_EQ(fs::status(dir.Path() / c.written).permissions(), fs::perms(0640));
        }
        // Nothing but the links and the files is left: no temporary file.
        std::set<std::string> expected = {"data", "data/real.csv", c.written};
        for (const auto& link : c.links)
            expected.insert(link.first);
        std::set<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
            found.insert(entry.path().lexically_relative(dir.Path()).string());
        EXPECT_EQ(found, expected);
    }
}

TEST(AtomicFileTest, LinksInALoopAreReported) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    fs::create_symlink("b.csv", dir.Path() / "a.csv");
    fs::create_symlink("a.csv", dir.Path() / "b.csv");
    const std::string path = dir.File("a.csv");
    try {
        WriteFileAtomic(path, "x");
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 2);
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "a.csv"));
}

// A file named only once it is complete: written under one name, put in place under another,
// through a link as a save would be, also where the link leads to another file system.
TEST(AtomicFileTest, CommitAsPutsTheFileInPlaceUnderItsFinalName) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    {
        AtomicFileWriter writer(dir.File("draft.csv"));
        writer.Write("a;b\r\n");
        writer.Flush();
        writer.Write("1;2\r\n");
        writer.CommitAs(dir.File("final.csv"));
    }
    EXPECT_EQ(dir.Read("final.csv"), "a;b\r\n1;2\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);

    const fs::path elsewhere = "/dev/shm";
    std::error_code error;
    if (!fs::is_directory(elsewhere, error) || ::access(elsewhere.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no second file system to link to";
    const fs::path far = elsewhere / ("vexa-test-" + std::to_string(::getpid()) + ".csv");
    fs::create_symlink(far, dir.Path() / "linked.csv");
    const std::string big(3 << 20, 'x');
    {
        AtomicFileWriter writer(dir.File("draft.csv"));
        writer.Write(big);
        writer.CommitAs(dir.File("linked.csv"));
    }
    std::string written;
    {
        std::ifstream in(far, std::ios::binary);
        written.assign(std::istreambuf_iterator<char>(in), {});
    }
    fs::remove(far, error);
    EXPECT_TRUE(written == big);
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "linked.csv"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 2);
}

TEST(AtomicFileTest, UnwritableFolderIsReported) {
    test::TempDir dir;
    const std::string path = dir.File("no/such/folder/out.csv");
    try {
        WriteFileAtomic(path, "x");
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    }
}

}  // namespace
}  // namespace vexa
