/*
 * Tests TAppState, which holds the loaded data pointers, the stop and check flags, run progress
 * and the output directory. It also tests TRunLock, the scoped guard from BeginRun that marks one
 * named run as active until the guard is destroyed. TRunHost runs pending events during a long run
 * and reports the stop flag, and RunStamp formats a local time for output file names.
 */
#include "runs/AppState.h"

#include <gtest/gtest.h>

#include "numerics/Error.h"
#include "runs/RunHost.h"

namespace vexa {
namespace {

// A new state has no loaded data and no flags set, and it writes into the current working
// directory.
TEST(AppStateTest, StartsEmptyInTheWorkingDirectory) {
    TAppState state;
    EXPECT_EQ(state.VEXAMap, nullptr);
    EXPECT_EQ(state.w2v, nullptr);
    EXPECT_EQ(state.EEGArr, nullptr);
    EXPECT_FALSE(state.flStop);
    EXPECT_FALSE(state.flCheck);
    EXPECT_EQ(state.Run.CurRSeries, nullptr);
    EXPECT_EQ(state.Run.CurNumPoint, 0);
    EXPECT_EQ(state.OutputDir(), std::filesystem::current_path());
    EXPECT_FALSE(state.RunActive());
}

TEST(AppStateTest, PickedFileSetsTheOutputDirectory) {
    TAppState state;
    // The output directory becomes the picked file's folder, and OutputPath appends a name to it.
    state.SetOutputDirFromFile("/data/rec/a.exp");
    EXPECT_EQ(state.OutputDir(), "/data/rec");
    EXPECT_EQ(state.OutputPath("ResAll2020_2_1_9_5.csv"), "/data/rec/ResAll2020_2_1_9_5.csv");
    state.SetOutputDirFromFile("bare.net");  // no folder: stays
    EXPECT_EQ(state.OutputDir(), "/data/rec");
}

TEST(AppStateTest, ActiveRunRefusesCommandsAndSecondRunsUntilItEnds) {
    TAppState state;
    // With no run active, any command passes.
    EXPECT_NO_THROW(state.CheckNoRunActive("OpenEEG"));
    {
        TRunLock lock = state.BeginRun("Learn EEG");
        EXPECT_TRUE(state.RunActive());
        EXPECT_EQ(state.ActiveRun(), "Learn EEG");
        try {
            // The message names both the refused command and the active run.
            state.CheckNoRunActive("CloseEEG");
            ADD_FAILURE() << "CloseEEG was let through during a run";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(),
                         "\"CloseEEG\" cannot be used while \"Learn EEG\" is running: press "
                         "StopLearn and wait until it ends");
        }
        EXPECT_THROW((void)state.BeginRun("Генерация ЭЭГ"), Error);
        EXPECT_EQ(state.ActiveRun(), "Learn EEG");  // the refused run did not take over
        // The run stays active through the move and ends when the block closes.
        TRunLock moved = std::move(lock);
        EXPECT_TRUE(state.RunActive());
    }
    EXPECT_FALSE(state.RunActive());
    EXPECT_NO_THROW(state.CheckNoRunActive("CloseEEG"));
}

TEST(AppStateTest, LockReleasedWhenTheRunThrows) {
    TAppState state;
    EXPECT_THROW(
        {
            TRunLock lock = state.BeginRun("CorrelInputOutpur");
            throw Error("VEXA not Created");
        },
        Error);
    // The lock's destructor runs during unwinding, so a run that throws leaves no stale lock.
    EXPECT_FALSE(state.RunActive());
}

TEST(RunStampTest, NoLeadingZeros) {
    // Fields are joined with "_" without padding; seconds and milliseconds are left out.
    EXPECT_EQ(RunStamp({2020, 2, 1, 9, 5, 59, 999}), "2020_2_1_9_5");
    EXPECT_EQ(RunStamp({2024, 12, 31, 23, 59, 0, 0}), "2024_12_31_23_59");
    const TLocalTime now = SystemLocalTime();
    EXPECT_GE(now.Month, 1);
    EXPECT_LE(now.Month, 12);
    EXPECT_LE(now.Millisecond, 999);
}

// A host whose events are scripted: the n-th event run presses StopLearn.
class ScriptedHost : public TRunHost {
  public:
    ScriptedHost(TAppState& state, int stopAt) : TRunHost(state), stopAt_(stopAt) {}
    void SaveChartPicture(const std::string&) override {}
    int eventRuns = 0;

  protected:
    // Counts every event run and sets flStop on call number stopAt_. With stopAt_ 0 the count,
    // which starts from 1, never matches.
    void ProcessEvents() override {
        if (++eventRuns == stopAt_) State().flStop = true;
    }

  private:
    int stopAt_;
};

TEST(RunHostTest, YieldReportsTheStopSetWhileEventsRan) {
    TAppState state;
    ScriptedHost host(state, 3);
    // A zero interval lets every Yield run events.
    host.SetYieldInterval(std::chrono::steady_clock::duration::zero());
    EXPECT_FALSE(host.Yield());
    EXPECT_FALSE(host.Yield());
    // Yield returns true when flStop was set during its own event run.
    EXPECT_TRUE(host.Yield());
    EXPECT_EQ(host.eventRuns, 3);
    // The host's OutputPath joins the name to the state's output directory.
    EXPECT_EQ(host.OutputPath("a.csv"), state.OutputDir() / "a.csv");
}

TEST(RunHostTest, EventsRunAtTheFirstYieldAndThenNotBeforeTheInterval) {
    TAppState state;
    ScriptedHost host(state, 0);
    // With an hour between event runs, only the first Yield runs events.
    host.SetYieldInterval(std::chrono::hours(1));
    for (int i = 0; i < 1000; ++i)
        host.Yield();
    EXPECT_EQ(host.eventRuns, 1);
    state.flStop = true;  // the flag is reported even when no events ran
    EXPECT_TRUE(host.Yield());
}

}  // namespace
}  // namespace vexa
