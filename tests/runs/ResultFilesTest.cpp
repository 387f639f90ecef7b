/*
 * Checks how result files get names that overwrite nothing. FreeStem tries the stem, then stem_2,
 * stem_3 and so on, until no file exists with that stem and any of the given extensions; it works
 * through a lookup function that tests can replace to count or fake lookups. ResultStem and
 * ResultPath apply this in the run's output folder and log each renamed file. RunWithEnding runs a
 * closing step after a body however the body leaves. ModelRunTest supplies the folder, a host with
 * a fixed clock, and a memory log.
 */
#include "runs/ResultFiles.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <unistd.h>

#include "numerics/Error.h"
#include "numerics/TextFile.h"
#include "runs/ModelRunFixture.h"
#include "runs/RunEnding.h"

namespace vexa::test {
namespace {

class ResultFilesTest : public ModelRunTest {};

TEST_F(ResultFilesTest, FreeStemCountsOnUntilNoExtensionIsTaken) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string_view> extensions;
        std::string stem;
    };
    // The first number with every extension free wins, so a gap at _2 is used; with a pair of
    // extensions, one taken file moves both names.
    const Case cases[] = {
        {"free", {}, {".csv"}, "ResAll2020_2_1_9_5"},
        {"other extension", {"ResAll2020_2_1_9_5.xml"}, {".csv"}, "ResAll2020_2_1_9_5"},
        {"taken", {"ResAll2020_2_1_9_5.csv"}, {".csv"}, "ResAll2020_2_1_9_5_2"},
        {"taken twice",
         {"ResAll2020_2_1_9_5.csv", "ResAll2020_2_1_9_5_2.csv"},
         {".csv"},
         "ResAll2020_2_1_9_5_3"},
        {"a gap is used",
         {"ResAll2020_2_1_9_5.csv", "ResAll2020_2_1_9_5_3.csv"},
         {".csv"},
         "ResAll2020_2_1_9_5_2"},
        // Files written together move together.
        {"pair, one taken", {"ResAll2020_2_1_9_5.csv"}, {".xml", ".csv"}, "ResAll2020_2_1_9_5_2"},
        {"pair, the next one half taken",
         {"ResAll2020_2_1_9_5.xml", "ResAll2020_2_1_9_5_2.csv"},
         {".xml", ".csv"},
         "ResAll2020_2_1_9_5_3"},
    };
    for (const Case& c : cases) {
        const TempDir folder;
        for (const std::string& file : c.files)
            folder.Write(file, "x");
        EXPECT_EQ(FreeStem(folder.Path(), "ResAll2020_2_1_9_5", c.extensions), c.stem) << c.name;
    }
}

// Lookups that fail for every user, root included: a folder path through a link to itself, and
// names longer than the file system takes. The lookups are counted, so a search that
// would not end fails the test instead of hanging it.
TEST_F(ResultFilesTest, AFailedLookupEndsTheSearch) {
    // This is the longest name the temp folder's file system takes; it must be above 4 so that a
    // name of limit minus 4 characters plus ".csv" can exist.
    const long limit = ::pathconf(dir.Path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 4) << "the file system takes names of any length";
    const auto nameMax = static_cast<std::size_t>(limit);
    const std::string tooLong(nameMax, 'x');      // its ".csv" name is too long
    // With a limit of 255, for example, longest has 251 characters, its ".csv" name has 255 and
    // its "_2.csv" name has 257.
    const std::string longest(nameMax - 4, 'y');  // its ".csv" name just fits, "_2" not
    dir.Write(longest + ".csv", "x");
    const std::filesystem::path loop = dir.Path() / "loop";
    // A symlink pointing at itself makes every lookup below it fail with a loop error.
    std::filesystem::create_symlink(loop, loop);
    struct Case {
        const char* name;
        std::filesystem::path folder;
        std::string stem;
        std::string result;  // empty: the search gives up
        std::string message;
    };
    // A failed lookup of the bare stem gives back the stem unchanged and leaves the failure to the
    // write; a failed lookup of a numbered name throws an Error with the file system's reason.
    const Case cases[] = {
        {"folder through a loop", loop / "out", "ResAll2020_2_1_9_5", "ResAll2020_2_1_9_5", ""},
        {"name too long", dir.Path(), tooLong, tooLong, ""},
        {"the next name too long", dir.Path(), longest, "",
         "No free name for " + longest + " in the folder " + dir.Path().string() + ": " + longest +
             "_2.csv cannot be looked up (File name too long)"},
    };
    constexpr int kLookupBound = 100;
    const std::string_view csv[] = {".csv"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int lookups = 0;
        bool failed = false;
        // Counts lookups and records whether any failed. Past 100 lookups it throws runtime_error,
        // which the catch of Error does not stop, so a search that would not end fails the test.
        const TPathLookup counted = [&](const std::filesystem::path& path, std::error_code& ec) {
            if (++lookups > kLookupBound) throw std::runtime_error("the search does not end");
            const bool exists = PathExists(path, ec);
            failed = failed || static_cast<bool>(ec);
            return exists;
        };
        try {
            EXPECT_EQ(FreeStem(c.folder, c.stem, csv, counted), c.result);
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_TRUE(failed) << "no lookup failed";
    }

    // Every name taken: the search ends at the last number.
    int lookups = 0;
    // Reports every name as existing; the bound allows one lookup for each candidate name, so a
    // search going past the last number throws runtime_error instead.
    const TPathLookup everything = [&](const std::filesystem::path&, std::error_code&) {
        if (++lookups > kMaxStemNumber) throw std::runtime_error("the search does not end");
        return true;
    };
    try {
        FreeStem(dir.Path(), "NetInp3", csv, everything);
        ADD_FAILURE() << "a name was found";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), "No free name for NetInp3 in the folder " + dir.Path().string() +
                                ": NetInp3 up to NetInp3_10000 are taken");
    }
    // Any failure so far means result names could not be settled, so the test stops before the
    // write checks.
    ASSERT_FALSE(HasFailure()) << "a run would not get past its result names";

    // A result written where the lookups fail reports the file it could not write.
    state.SetOutputDir(loop / "out");
    // ResultPath keeps the name when the folder cannot be looked up and logs nothing; the write
    // then fails with "Cannot create file" and the path.
    const std::filesystem::path path = ResultPath(host, log, "ResAll2020_2_1_9_5.csv");
    EXPECT_EQ(path, loop / "out" / "ResAll2020_2_1_9_5.csv");
    try {
        WriteTextLines(path.string(), {"x"});
        ADD_FAILURE() << "the file was written";
    } catch (const Error& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("Cannot create file " + path.string()))
            << e.what();
    }
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(ResultFilesTest, AChangedNameIsLoggedForEachFileOfTheStem) {
    dir.Write("NetGen0_2020_2_1_9_5.xml", "x");
    // The .xml name is taken, so both files move to _2; the log has one line for the taken file
    // and one for the pair that moved with it.
    EXPECT_EQ(ResultStem(host, log, "NetGen0_2020_2_1_9_5", {".xml", ".csv"}),
              "NetGen0_2020_2_1_9_5_2");
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "File NetGen0_2020_2_1_9_5.xml exists: written as NetGen0_2020_2_1_9_5_2.xml",
                  "File NetGen0_2020_2_1_9_5.csv written as NetGen0_2020_2_1_9_5_2.csv to keep "
                  "the name of its pair"}));
    log.Clear();
    // A free name comes back as it is, and nothing is logged.
    EXPECT_EQ(ResultPath(host, log, "NetInp3.xml"), dir.Path() / "NetInp3.xml");
    EXPECT_EQ(log.Count(), 0u);
}

TEST(RunWithEndingTest, TheEndingRunsOnEveryWayOut) {
    int endings = 0;
    const auto ending = [&endings] { ++endings; };
    // The ending runs once after a normal body and once after a throwing one; the body's MathError
    // is rethrown with its own type and message.
    RunWithEnding([] {}, ending);
    EXPECT_EQ(endings, 1);
    try {
        RunWithEnding([] { throw MathError("Overflow"); }, ending);
        ADD_FAILURE() << "the failure was lost";
    } catch (const MathError& e) {
        EXPECT_STREQ(e.what(), "Overflow");  // the body's own failure, as it was
    }
    EXPECT_EQ(endings, 2);
    try {
        // When the ending throws as well, the two messages are joined with "; afterwards:" into
        // the Error that comes out.
        RunWithEnding([] { throw Error("Cannot write A"); },
                      [] { throw std::runtime_error("Cannot write B"); });
        ADD_FAILURE() << "the failures were lost";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Cannot write A; afterwards: Cannot write B");
    }
}

}  // namespace
}  // namespace vexa::test
