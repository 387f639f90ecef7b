/*
 * Checks the TForm1 results window, which is built over a TNetThread. The window starts hidden,
 * with three 24×25 tool buttons, two charts and a memo. Its buttons control the thread, which does
 * not start until Start is clicked.
 */
#include "app/window/ResultsWindow.h"

#include <gtest/gtest.h>

#include "brain/NetThread.h"

namespace vexa {
namespace {

TEST(ResultsWindowTest, IsMadeHiddenWithItsControls) {
    TNetThread thread;
    TForm1 form(thread);
    EXPECT_EQ(form.windowTitle(), "NetShowResults");
    EXPECT_FALSE(form.isVisible());
    // The window's size must equal the kClientSize constant declared on the class.
    EXPECT_EQ(form.size(), TForm1::kClientSize);
    for (const char* name : {"btnStart", "btnPause", "btnStop"}) {
        SCOPED_TRACE(name);
        const auto* button = form.findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->size(), QSize(24, 25));
    }
    EXPECT_NE(form.findChild<QChartView*>("Chart1"), nullptr);
    EXPECT_NE(form.findChild<QChartView*>("Chart2"), nullptr);
    EXPECT_NE(form.findChild<QPlainTextEdit*>("Memo2"), nullptr);
    EXPECT_FALSE(thread.Started());
}

// With its list empty and no pass count the thread makes one empty pass and ends.
TEST(ResultsWindowTest, StartRunsTheThread) {
    TNetThread thread;
    TForm1 form(thread);
    form.btnPause->click();  // nothing to pause yet
    form.btnStart->click();
    // WaitFor blocks until the thread ends, so Started and Finished are read after it has
    // finished.
    thread.WaitFor();
    EXPECT_TRUE(thread.Started());
    EXPECT_TRUE(thread.Finished());
    EXPECT_EQ(thread.NumCicles(), 1);
}

TEST(ResultsWindowTest, StopBeforeStartEndsTheThreadBeforeItsFirstPass) {
    TNetThread thread;
    TForm1 form(thread);
    // Stop clicked before Start makes the started thread finish with zero passes.
    form.btnStop->click();
    form.btnStart->click();
    thread.WaitFor();
    EXPECT_TRUE(thread.Finished());
    EXPECT_EQ(thread.NumCicles(), 0);
}

}  // namespace
}  // namespace vexa
