/*
 * Tests a background worker that runs LearnInv over a list of models in passes, one model after
 * another. Each test hands it FakeLearner models that share one log and one mutex. A model can be
 * made to throw at a chosen call, or to spin inside a call until the test releases it. This lets
 * each test check, from the log and call counts, how many passes ran and in what order, and how
 * error, pause, resume, terminate and destruction behave.
 */
#include "brain/NetThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "numerics/Error.h"

namespace vexa {
namespace {

// Records which model learned when; can fail at a chosen call or block until released.
class FakeLearner : public TInverseLearner {
  public:
    FakeLearner(int id, std::vector<int>* log, std::mutex* logMutex)
        : id_(id), log_(log), logMutex_(logMutex) {}

    // The call number is taken before anything else, so failAt and holdAt count from 1. The id is
    // logged under the shared mutex because the worker thread writes the log while the test reads
    // it. The id is logged before the throw, so a failing call still appears in the log.
    double LearnInv() override {
        const int call = ++calls;
        {
            std::lock_guard lock(*logMutex_);
            log_->push_back(id_);
        }
        if (call == failAt) throw Error("LearnInv failed");
        while (holdAt == call && !released.load())
            std::this_thread::yield();
        return 0.5;
    }

    // Atomic so the test thread can poll it while the worker increments it.
    std::atomic<int> calls{0};
    int failAt = -1;
    int holdAt = -1;
    std::atomic<bool> released{false};

  private:
    int id_;
    std::vector<int>* log_;
    std::mutex* logMutex_;
};

class NetThreadTest : public testing::Test {
  protected:
    std::vector<int> log;
    std::mutex logMutex;
    FakeLearner a{1, &log, &logMutex};
    FakeLearner b{2, &log, &logMutex};
};

// Even with no models one pass is counted and no error is left, so Started, Finished and NumCicles
// are all set after WaitFor.
TEST_F(NetThreadTest, EmptyListRunsOnePass) {
    TNetThread thread;
    EXPECT_FALSE(thread.Started());
    EXPECT_EQ(thread.CiclesCount(), 0);
    EXPECT_EQ(thread.TypeLearn(), TTypeLearn::tlTrainInput);
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(thread.Started());
    EXPECT_TRUE(thread.Finished());
    EXPECT_EQ(thread.NumCicles(), 1);
    EXPECT_FALSE(thread.Error().has_value());
}

// A second Start on a finished worker runs no further call. A Pause after that leaves it unpaused,
// so the count stays at 1.
TEST_F(NetThreadTest, AnEndedWorkerDoesNotRunAgain) {
    TNetThread thread;
    thread.SetNetList({&a});
    thread.Start();
    thread.WaitFor();
    ASSERT_EQ(a.calls.load(), 1);
    thread.Start();
    thread.WaitFor();
    thread.Pause();
    EXPECT_EQ(a.calls.load(), 1);
    EXPECT_EQ(thread.NumCicles(), 1);
    EXPECT_FALSE(thread.Paused());
}

// Each pass calls every model once in list order, so 3 passes over a, b log 1,2,1,2,1,2.
TEST_F(NetThreadTest, PassesAlternateBetweenModels) {
    TNetThread thread;
    thread.SetNetList({&a, &b});
    thread.SetCiclesCount(3);
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(thread.NumCicles(), 3);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 1, 2, 1, 2}));
}

// Terminate before Start ends the worker at once: Started is true but no pass runs.
TEST_F(NetThreadTest, TerminateBeforeStartRunsNoPass) {
    TNetThread thread;
    thread.SetNetList({&a});
    thread.SetCiclesCount(5);
    thread.Terminate();
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(thread.NumCicles(), 0);
    EXPECT_EQ(a.calls.load(), 0);
    EXPECT_TRUE(thread.Started());
}

// With failAt = 2, pass 1 logs a then b, and pass 2 logs a, which throws. The log is 1,2,1, only
// the one whole pass is counted, and b never runs again. The same message is kept in Error() and
// handed to the OnError callback.
TEST_F(NetThreadTest, AnErrorEndsTheWorkerAndIsReported) {
    TNetThread thread;
    std::string reported;
    thread.SetOnError([&](const std::string& message) { reported = message; });
    a.failAt = 2;
    thread.SetNetList({&a, &b});
    thread.SetCiclesCount(10);
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(thread.Error(), "LearnInv failed");
    EXPECT_EQ(reported, "LearnInv failed");
    EXPECT_EQ(thread.NumCicles(), 1);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 1}));
}

// holdAt = 1 keeps a inside its first call until released. The Pause therefore arrives mid-step,
// and b must not start during the 50 ms wait.
TEST_F(NetThreadTest, PauseHoldsBetweenStepsAndStartResumes) {
    TNetThread thread;
    a.holdAt = 1;
    thread.SetNetList({&a, &b});
    thread.SetCiclesCount(2);
    thread.Start();
    while (a.calls.load() < 1)
        std::this_thread::yield();
    thread.Pause();  // takes effect once the step in progress is done
    a.released = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(b.calls.load(), 0);
    EXPECT_TRUE(thread.Paused());
    // Start resumes from where the worker held: b finishes pass 1, then pass 2 runs, giving
    // 1,2,1,2.
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(thread.NumCicles(), 2);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 1, 2}));
}

// With a million passes the worker would not end on its own, so the scope's end only returns if
// destruction wakes the paused worker and joins it. At most one more call may follow the release.
TEST_F(NetThreadTest, DestructionWhilePausedJoins) {
    a.holdAt = 1;
    {
        TNetThread thread;
        thread.SetNetList({&a});
        thread.SetCiclesCount(1000000);
        thread.Start();
        while (a.calls.load() < 1)
            std::this_thread::yield();
        thread.Pause();
        a.released = true;
    }  // must return: the paused worker is woken, stops and is joined
    EXPECT_LE(a.calls.load(), 2);
}

}  // namespace
}  // namespace vexa
