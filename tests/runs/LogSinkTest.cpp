/*
 * Tests TMemoryLog: LastLines returns up to n of the newest lines, oldest first, and SaveLog
 * writes every line followed by CR LF.
 */
#include "runs/LogSink.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace vexa {
namespace {

TEST(MemoryLogTest, LastLinesAreOldestFirstAndLimitedToWhatExists) {
    TMemoryLog log;
    EXPECT_TRUE(log.LastLines(7).empty());
    for (int i = 1; i <= 9; ++i)
        log.Add("line" + std::to_string(i));
    EXPECT_EQ(log.LastLines(3), (std::vector<std::string>{"line7", "line8", "line9"}));
    // Zero lines asked for gives an empty list, and more than exist gives them all.
    EXPECT_EQ(log.LastLines(0), std::vector<std::string>{});
    EXPECT_EQ(log.LastLines(20).size(), 9u);
    EXPECT_EQ(log.LastLines(20).front(), "line1");
    log.Clear();
    EXPECT_EQ(log.Count(), 0u);
}

TEST(MemoryLogTest, SavedWithCrLfAfterEveryLineEmptyLinesIncluded) {
    test::TempDir dir;
    TMemoryLog log({"Memo1"});
    // The empty line and the non-ASCII text are saved byte for byte.
    log.AddLines({"", "1;0,5;Качество"});
    SaveLog(log, dir.File("log.txt"));
    EXPECT_EQ(dir.Read("log.txt"), "Memo1\r\n\r\n1;0,5;Качество\r\n");
    log.Clear();
    // Saving an empty log leaves an empty file rather than appending to the old one.
    SaveLog(log, dir.File("log.txt"));  // replaces the file
    EXPECT_EQ(dir.Read("log.txt"), "");
}

}  // namespace
}  // namespace vexa
