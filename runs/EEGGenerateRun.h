// The EEG generation run ("Генерация ЭЭГ"): can the model recover known centre dynamics from the
// EEG they produce? For each network the model gets random centre weights (the true dynamics),
// generates EEG_Count electrode sequences of L_EEG rows from random starts, and draws new weights
// until no channel of any sequence dies out; then it starts again from fresh centre weights and
// learns the generated sequences one step ahead (two steps ahead as well once its error is below
// Min_Err), logging how well the learned weights correlate with the true ones. Each network's log
// is saved with its model and then cleared; a summary closes the run.
//
// The run yields after every generated row and every learning step, as the other runs do after
// theirs (the host lets window events run on its own time cadence, whatever the grid); a stop
// request ends it there. However it ends, the summary of the networks finished is written; when
// it cannot be, its lines go to the log, after a line naming the file, for Save Text to keep.
// Weights that always let a channel die out (InitWeight 0, for one) would make the generation
// start again without end: after kMaxGenerationAttempts attempts in a row the run ends with an
// error saying so.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "numerics/Types.h"
#include "runs/RunHost.h"

namespace vexa {

class TChartSeries;
class TVEXAMap;

namespace msg {
inline constexpr const char* kGenerateRun = "Генерация ЭЭГ";
inline constexpr const char* kModelIsSimple = "Model is simle";
}  // namespace msg

class TEEGGenerateRun {
  public:
    // Generation attempts of one network before the run gives up on weights that keep letting
    // a channel die out.
    static constexpr int kMaxGenerationAttempts = 300;

    // The run works on the context's current model; nothing happens until Execute.
    explicit TEEGGenerateRun(const TRunContext& context);
    ~TEEGGenerateRun();
    TEEGGenerateRun(const TEEGGenerateRun&) = delete;
    TEEGGenerateRun& operator=(const TEEGGenerateRun&) = delete;

    // The whole run. Refused (Error) before anything changes when there is no model or a grid
    // value is missing, not a number or too small. Returns false when a stop request ended it;
    // throws Error when every attempt of a network let a channel die out.
    bool Execute();

    // The sequences of the last generation attempt: row r (sequence r / L_EEG, time r % L_EEG)
    // holds one value per lead at [r * LeadCount(), (r + 1) * LeadCount()).
    const std::vector<double>& Sequences() const { return store_; }
    int LeadCount() const { return leads_; }

  private:
    struct TParams {
        int NumCycles = 0;
        int EEGCount = 0;
        int L = 0;
        int ShagOut = 0;
        int NumNet = 0;
        double MinErr = 0;
        bool Feedback = true;
        double Mu = 0;
        double Noise = 0;
    };

    void ReadParams();
    // Freezes the input side and makes the T0 centres a tanh and the T1 centres a linear stage.
    void PrepareLayers();
    // New true weights until no channel dies out; false when stopped.
    bool GenerateTrueDynamics();
    // The networks one after the other; false when stopped.
    bool RunNetworks();
    // The results list with the grid after it, to the summary file, or to the log when the file
    // cannot be written.
    void WriteSummary();
    // One attempt over every sequence; false when stopped, flat set when a channel died out.
    bool GenerateSequences(bool& flat);
    // Learns the sequences from fresh weights and writes the network's files; false when
    // stopped.
    bool LearnNetwork(int net, const TArray1D& trueWeights);

    const double* Row(std::size_t row) const { return store_.data() + row * leads_; }
    double* Row(std::size_t row) { return store_.data() + row * leads_; }
    // Copies a row into a vector the model's interface takes.
    void CopyRow(std::size_t row, TArray1D& to) const;

    TRunContext context_;
    std::shared_ptr<TVEXAMap> model_;
    TParams params_;
    // Count ^ (1 / InputCount) of layer 4, the scale of the T1 rate and weights.
    long double scale_ = 1;
    int leads_ = 0;
    std::vector<double> store_;
    std::vector<std::string> results_;
    // Scratch of the steps.
    TArray1D input_, target_, weights_, tail_;
    TArray1DInt order_;
};

}  // namespace vexa
