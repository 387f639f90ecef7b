// The process-wide state the window's commands and the runs share: the current model, the word
// network, the opened recordings, the stop and check flags, the series and counters of the last
// run, the output directory, and which run is active.
//
// While a run is active it uses the model, the recordings and the word network between its
// yields, when any other command may be clicked; commands that would replace or free what it
// uses are refused with a message instead (CheckNoRunActive), and a second run cannot start.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "eeg/EEGBinArray.h"
#include "runs/ChartModel.h"

namespace vexa {

class TVEXAMap;
class TWord2Vec;

// Where the current run stands; the statistics handlers print these and the commands that add
// points continue from them. They keep the values of the last run.
struct TRunGlobals {
    // The run's main series (learning R, weight correlation, mean inverse r, word network).
    std::shared_ptr<TChartSeries> CurRSeries;
    // Learning error (right axis), check R and check error (right axis) of the learning run.
    std::shared_ptr<TChartSeries> CurESeries;
    std::shared_ptr<TChartSeries> CheckRSeries;
    std::shared_ptr<TChartSeries> CheckESeries;
    int CurNumPoint = 0;  // x of the next point
    int CurLag = 0;
    int CurL = 0;
    int CurNet = 0;  // from 1
    int CurStep = 0;
    // The latest statistics lines of the learning run's current network, oldest first (the
    // handler keeps the few the results summary takes); the run empties it at each network.
    std::deque<std::string> NetStatLines;
};

class TAppState;

// Marks a run active for its lifetime.
class TRunLock {
  public:
    TRunLock(TRunLock&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
    TRunLock(const TRunLock&) = delete;
    TRunLock& operator=(const TRunLock&) = delete;
    TRunLock& operator=(TRunLock&&) = delete;
    ~TRunLock();

  private:
    friend class TAppState;
    explicit TRunLock(TAppState* state) : state_(state) {}
    TAppState* state_;
};

class TAppState {
  public:
    // The output directory starts as the process's working directory.
    TAppState();
    TAppState(const TAppState&) = delete;
    TAppState& operator=(const TAppState&) = delete;
    ~TAppState();

    // The one current model; empty until the creation dialog makes one. Shared so that a
    // model a later creation replaces is released once nothing uses it.
    std::shared_ptr<TVEXAMap> VEXAMap;
    // The word network; empty until it is built.
    std::shared_ptr<TWord2Vec> w2v;
    // The samples of the opened recordings; empty until they are opened.
    std::unique_ptr<TEEGBinArray> EEGArr;

    // Set by StopLearn; each run clears it when it starts and tests it after each yield.
    bool flStop = false;
    // False in the learning pass, true in the check pass of the learning run.
    bool flCheck = false;

    TRunGlobals Run;

    // Where result files go: the folder of the last file picked in a file dialog.
    const std::filesystem::path& OutputDir() const { return outputDir_; }
    void SetOutputDir(std::filesystem::path dir) { outputDir_ = std::move(dir); }
    // The folder of a picked file becomes the output directory.
    void SetOutputDirFromFile(const std::filesystem::path& file);
    // A result file's path: the name inside the output directory.
    std::filesystem::path OutputPath(std::string_view name) const { return outputDir_ / name; }

    bool RunActive() const { return !activeRun_.empty(); }
    const std::string& ActiveRun() const { return activeRun_; }
    // Throws Error naming the command and the active run when a run is active.
    void CheckNoRunActive(std::string_view command) const;
    // Marks the run active until the lock is destroyed; throws as CheckNoRunActive when
    // another run is active.
    [[nodiscard]] TRunLock BeginRun(std::string_view run);

  private:
    friend class TRunLock;

    std::filesystem::path outputDir_;
    std::string activeRun_;
};

}  // namespace vexa
