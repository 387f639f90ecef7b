// A worker that runs inverse learning over a list of models for a set number of passes. It is
// cooperative: pause and stop take effect between two learning steps, never inside one, and the
// worker is joined when the object goes away. An error inside a step ends the worker and is kept
// for the owner to show; it never reaches std::terminate.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vexa {

enum class TTypeLearn : std::uint8_t { tlTrainInput, tlTrainCenters };

// What the worker needs of a model: one inverse-learning step. The models stay their
// creators'; while the worker runs, nobody else may use a model in its list.
class TInverseLearner {
  public:
    virtual double LearnInv() = 0;

  protected:
    ~TInverseLearner() = default;
};

class TNetThread {
  public:
    // Created suspended, with an empty list and CiclesCount 0.
    TNetThread() = default;
    ~TNetThread();
    TNetThread(const TNetThread&) = delete;
    TNetThread& operator=(const TNetThread&) = delete;

    TTypeLearn TypeLearn() const { return fTypeLearn; }
    void SetTypeLearn(TTypeLearn value) { fTypeLearn = value; }

    // The list is read at the start of every pass.
    std::vector<TInverseLearner*> NetList() const;
    void SetNetList(std::vector<TInverseLearner*> list);

    std::int64_t NumCicles() const { return fNumCicles.load(); }
    std::int64_t CiclesCount() const { return fCiclesCount.load(); }
    void SetCiclesCount(std::int64_t value) { fCiclesCount.store(value); }
    bool Started() const { return fStarted.load(); }
    bool Finished() const { return fFinished.load(); }
    bool Paused() const;

    // Starts the worker, or resumes it after Pause. Does nothing once it has ended.
    void Start();
    // Halts the worker before its next learning step until Start.
    void Pause();
    // Asks the worker to end before its next pass (a pass in progress completes). A paused worker
    // stays paused until Start or destruction.
    void Terminate();
    // Waits until the worker has ended (returns at once when it never started).
    void WaitFor();

    // The message of the error that ended the worker, if one did.
    std::optional<std::string> Error() const;
    // Called on the worker thread when an error ends it.
    void SetOnError(std::function<void(const std::string&)> handler);

  private:
    void Execute(std::stop_token stop);
    // Blocks while paused; false when the worker is to end.
    bool WaitWhilePaused(const std::stop_token& stop);

    TTypeLearn fTypeLearn = TTypeLearn::tlTrainInput;
    std::vector<TInverseLearner*> fNetList;
    std::atomic<std::int64_t> fNumCicles{0};
    std::atomic<std::int64_t> fCiclesCount{0};
    std::atomic<bool> fStarted{false};
    std::atomic<bool> fFinished{false};

    mutable std::mutex mutex_;
    std::condition_variable_any resumed_;
    bool paused_ = false;
    bool launched_ = false;
    bool terminateRequested_ = false;
    std::optional<std::string> error_;
    std::function<void(const std::string&)> onError_;
    std::jthread worker_;
};

}  // namespace vexa
