// "Learn EEG", the main experiment: the current model learns to predict the EEG vector one step
// ahead from the opened recordings, over a grid of lags and training lengths, with several
// networks started from fresh centre weights at each setting. Each network runs cycles of a
// learning pass in shuffled order and a check pass in sample order until its cycles are done,
// its check error is no longer above its learning error late in the cycles, or StopLearn is
// pressed. After each network the chart picture and a model snapshot are written; after each
// length the centre weights of its networks are correlated pairwise. Three ';'-separated
// summaries take their lines as each length is finished, so the run holds none of them, and their
// names on every way out of the run: its end, a stop request (StopLearn, or closing the window)
// and a failure. A summary that can no longer be written ends the run at the end of the length
// and keeps its finished lengths where they wait; the others still take their names; a summary
// that cannot take its name keeps its lines where they wait, and the error says where
// (SummaryFile.h).
//
// Statistics lines and chart points come from the handler of LearnStatEvent.h, installed on the
// electrode output layer. All result files go to the output directory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "numerics/Types.h"
#include "runs/RunHost.h"
#include "runs/RunPreconditions.h"

namespace vexa {

class TEEGBinArray;
class TParamGrid;
class TSummaryFile;
class TVEXAMap;

namespace msg {
inline constexpr const char* kLearnEEG = "Learn EEG";
}  // namespace msg

// The integer settings of the run, in the order it reads them from the grid.
struct TEEGLearnSettings {
    int StepEEG = 0;     // first lag; also places the check pass
    int MaxStepEEG = 0;  // last lag
    int Num_Cycles = 0;
    int Num_Net = 0;
    int ShagOut = 0;  // statistics period, in vectors of a pass
    int StartSample = 0;
    int L_EEG = 0;  // first training length, in vectors
    int Step_L_EEG = 0;
    int L_EEGMax = 0;

    // Throws the grid's error for a missing or unconverted value.
    static TEEGLearnSettings Read(const TParamGrid& grid);
    // Throws Error naming the key and its value when the run cannot work with it: a length or
    // length step below 1 (division by zero, a length loop without end), a last length below
    // the first or a last lag below the first (no length or no lag would run), a negative first
    // lag or first sample (vectors before the recording), a cycle or network count below 1
    // (nothing to learn, or untrained networks written as results), or a statistics period of 1
    // (a window of one vector has no spread).
    void Check() const;
    // The first and last row of the recordings the run reads, smoothing windows included: the
    // first learning vector and the last check target of the longest length, both at the last
    // lag, whose window is the widest. None when no vector is read (no lag, no length, no
    // network or no cycle).
    std::optional<TRowSpan> Rows() const;
};

// Result file names; stamp is the run's RunStamp. The chart picture's stem gets ".svg" from the
// host.
std::string LearnChartStem(int lag, int net, int centers, int leads, int epoch, int length,
                           const std::string& stamp);
std::string LearnSnapshotName(int lag, int net, int centers, int leads, int epoch, int length,
                              const std::string& stamp);
std::string ReliabilityName(int centers, int leads, const std::string& stamp);
std::string WeightsSummaryName(int centers, int leads, const std::string& stamp);
std::string LearnResultsName(int centers, int leads, const std::string& stamp);

// Whether a network stops after the cycle: once more than three quarters of its cycles have run
// (cycle > cycles div 2 + cycles div 4), as soon as its check error is not above its learning
// error, which includes an error that is not a number.
bool LearnEarlyStop(int cycle, int cycles, double learnError, double checkError);

class TEEGLearnRun {
  public:
    explicit TEEGLearnRun(const TRunContext& context);
    ~TEEGLearnRun();
    TEEGLearnRun(const TEEGLearnRun&) = delete;
    TEEGLearnRun& operator=(const TEEGLearnRun&) = delete;

    // The whole run. Refused before anything changes when there is no model, no opened
    // recording, another number of leads in use than the model has, a grid value it cannot
    // work with, a grid that would read past the last row of the recordings, or so many
    // networks that their weight table would not fit in the machine's memory.
    void Execute();

  private:
    void CheckReady();
    void Prepare();
    // Each returns false once a stop request ended it.
    bool RunLength(int lag, int length);
    // Counts the network in finished once its weight row holds its weights at this length.
    bool RunNetwork(int lag, int length, int net, int& finished);
    // The cycles of one network; returns its Epoch.
    int RunCycles(int lag, int length);
    bool LearningPass(int length, std::int64_t step, int halfWindow, double& error);
    bool CheckPass(int length, std::int64_t step, int halfWindow, double& error);
    void RestartStatistics();
    // The reliability and weights lines of the first finished networks of the length.
    void PairStep(int lag, int length, int finished);
    void WriteSummaries();

    TRunContext ctx_;
    std::shared_ptr<TVEXAMap> model_;
    TEEGBinArray* eeg_ = nullptr;
    TEEGLearnSettings settings_;
    int centers_ = 0;
    int leads_ = 0;
    std::string stamp_;

    TArray1DInt order_;
    TArray1D input_;
    TArray1D target_;
    // Row n: the centre weights of network n at the latest length it ran.
    TArray2D weightTable_;
    // Written as the run goes, so that what it holds does not grow with its lags and lengths.
    std::unique_ptr<TSummaryFile> results_;
    std::unique_ptr<TSummaryFile> reliability_;
    std::unique_ptr<TSummaryFile> weights_;
};

}  // namespace vexa
