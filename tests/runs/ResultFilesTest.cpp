#include "runs/ResultFiles.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "numerics/Error.h"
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

TEST_F(ResultFilesTest, AChangedNameIsLoggedForEachFileOfTheStem) {
    dir.Write("NetGen0_2020_2_1_9_5.xml", "x");
    EXPECT_EQ(ResultStem(host, log, "NetGen0_2020_2_1_9_5", {".xml", ".csv"}),
              "NetGen0_2020_2_1_9_5_2");
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "File NetGen0_2020_2_1_9_5.xml exists: written as NetGen0_2020_2_1_9_5_2.xml",
                  "File NetGen0_2020_2_1_9_5.csv written as NetGen0_2020_2_1_9_5_2.csv to keep "
                  "the name of its pair"}));
    log.Clear();
    EXPECT_EQ(ResultPath(host, log, "NetInp3.xml"), dir.Path() / "NetInp3.xml");
    EXPECT_EQ(log.Count(), 0u);
}

TEST(RunWithEndingTest, TheEndingRunsOnEveryWayOut) {
    int endings = 0;
    const auto ending = [&endings] { ++endings; };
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
        RunWithEnding([] { throw Error("Cannot write A"); },
                      [] { throw std::runtime_error("Cannot write B"); });
        ADD_FAILURE() << "the failures were lost";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Cannot write A; afterwards: Cannot write B");
    }
}

}  // namespace
}  // namespace vexa::test
