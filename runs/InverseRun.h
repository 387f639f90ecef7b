// The inverse-matrix learning run ("CorrelInputOutpur"): the input side of a perceptron model
// (Electrodes T0 through Hidden IC to Centers T0) learns to recover the centre activity from the
// electrode potentials it causes. The training is repeated from fresh input-side weights 41
// times; block means of the recovery correlation r and of the Centers T0 error go to the log, r to
// the chart, and the model is saved after every repetition ("NetInp<n>.xml"). A linear model,
// whose input side is the fixed pseudo-inverse, only has its chart cleared.
//
// The run yields after every step (the host lets window events run on its own time cadence),
// and a stop request ends it there. The T0 centres learn as a linear stage; on every way out
// of the run they become the tanh stage of gain 0.5 they end as.
#pragma once

#include <memory>

#include "runs/RunHost.h"

namespace vexa {

class TVEXAMap;

namespace msg {
inline constexpr const char* kInverseRun = "CorrelInputOutpur";
}  // namespace msg

class TInverseRun {
  public:
    static constexpr int kRepetitions = 41;

    explicit TInverseRun(const TRunContext& context);
    ~TInverseRun();
    TInverseRun(const TInverseRun&) = delete;
    TInverseRun& operator=(const TInverseRun&) = delete;

    // The whole run. Refused (Error) before anything changes when there is no model or, for a
    // perceptron model, when ShagOut or Epoch_LearnInv is missing, not a number or below 1.
    // Returns false when a stop request ended it.
    bool Execute();

  private:
    // The repetitions one after the other; false when stopped.
    bool RunRepetitions();
    // One repetition from fresh input-side weights; false when stopped.
    bool Repeat(int run);

    TRunContext context_;
    std::shared_ptr<TVEXAMap> model_;
    int blockLength_ = 0;
    int epochs_ = 0;
};

}  // namespace vexa
