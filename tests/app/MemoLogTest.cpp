/*
 * Checks TMemoLog, which keeps a log in a QPlainTextEdit pane. Lines passed to Add and AddLines
 * are held back until the Qt event loop runs or the log is read. Lines, Count and LastLines read
 * the pane's whole current text, including text put there directly. The tests cover initial text,
 * empty lines, non-ASCII text, clearing, and pending lines that are dropped by Clear or by
 * destroying the log.
 */
#include "app/window/MemoLog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace vexa {
namespace {

using Lines = std::vector<std::string>;

TEST(MemoLogTest, AppendsAfterTheInitialTextAndReadsBackTheLastLines) {
    QPlainTextEdit memo(QStringLiteral("Memo1"));
    TMemoLog log(&memo);
    EXPECT_EQ(log.Lines(), Lines{"Memo1"});
    log.Add("LagWnd;L_EEG;NetNum;CurStep;R;Err;StdD;StdY");
    log.AddLines({" 1;   300; 1;     2;0,12345;0,500;0,1000;0,2000;lr", "", "ch"});
    // The count of 5 is the initial "Memo1", the header and the three AddLines entries, with the
    // empty entry counted as a line.
    EXPECT_EQ(log.Count(), 5u);
    EXPECT_EQ(log.LastLines(2), (Lines{"", "ch"}));
    // Asking for more lines than exist (9 of 5) gives every line, starting from the first.
    EXPECT_EQ(log.LastLines(9).front(), "Memo1");
    EXPECT_EQ(memo.toPlainText(),
              "Memo1\nLagWnd;L_EEG;NetNum;CurStep;R;Err;StdD;StdY\n"
              " 1;   300; 1;     2;0,12345;0,500;0,1000;0,2000;lr\n\nch");
}

TEST(MemoLogTest, EmptyLinesCountInAnEmptiedLog) {
    QPlainTextEdit memo(QStringLiteral("Memo1"));
    TMemoLog log(&memo);
    log.Clear();
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_TRUE(log.Lines().empty());
    // After Clear the log has zero lines, so even an empty Add must produce one line.
    log.Add("");  // a header line with no used lead
    EXPECT_EQ(log.Lines(), Lines{""});
    log.Add("1000;");
    EXPECT_EQ(log.Lines(), (Lines{"", "1000;"}));
    log.Clear();
    // Checks that Cyrillic text comes back unchanged after passing through the pane.
    log.Add("Кириллица");
    EXPECT_EQ(log.Lines(), Lines{"Кириллица"});
}

TEST(MemoLogTest, LinesReachThePaneWhenEventsRunOrTheLogIsRead) {
    QPlainTextEdit memo(QStringLiteral("Memo1"));
    TMemoLog log(&memo);
    log.Add("a");
    log.Add("b");
    EXPECT_EQ(memo.toPlainText(), "Memo1");  // collected until events run
    QCoreApplication::processEvents();
    EXPECT_EQ(memo.toPlainText(), "Memo1\na\nb");
    log.Add("c");
    EXPECT_EQ(log.LastLines(1), Lines{"c"});  // reading takes them in at once
    // Clear also throws away lines still waiting to be written, so the pane is empty after events
    // run.
    log.Add("dropped");
    log.Clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(memo.toPlainText(), "");
}

TEST(MemoLogTest, ScheduledLinesDoNotOutliveTheLog) {
    QPlainTextEdit memo;
    {
        TMemoLog log(&memo);
        log.Add("pending");
    }
    // Only the log object went out of scope; the pane it wrote to still exists here.
    QCoreApplication::processEvents();  // the scheduled flush went with the log
    EXPECT_EQ(memo.toPlainText(), "");
}

TEST(MemoLogTest, TextTypedIntoThePaneIsPartOfTheLog) {
    QPlainTextEdit memo;
    TMemoLog log(&memo);
    log.Add("");
    EXPECT_EQ(log.Count(), 1u);
    memo.setPlainText("typed\nby hand");  // replaces all
    EXPECT_EQ(log.Lines(), (Lines{"typed", "by hand"}));
    memo.clear();  // the user deleted everything
    EXPECT_EQ(log.Count(), 0u);
}

}  // namespace
}  // namespace vexa
