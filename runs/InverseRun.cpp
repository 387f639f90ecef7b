/*
 * Trains the input side of the model to invert the centre-to-electrode mapping, or, for a linear
 * model, only clears the chart. Execute checks the block length and epoch count for perceptron
 * models. It then switches Centers T0 to a linear stage, and an ending puts it back to tanh on any
 * exit. RunRepetitions runs Repeat kRepetitions times. Each repetition sets fresh input-side
 * weights and a new series, logs block means and saves the model.
 */
#include "runs/InverseRun.h"

#include <string>

#include "brain/VEXAMap.h"
#include "numerics/NumberText.h"
#include "runs/AppState.h"
#include "runs/ChartModel.h"
#include "runs/LogSink.h"
#include "runs/ParamGrid.h"
#include "runs/ResultFiles.h"
#include "runs/RunEnding.h"
#include "runs/RunPreconditions.h"

namespace vexa {

namespace {

using enum TSettingItem;
using enum TActivationFunctionType;

}  // namespace

TInverseRun::TInverseRun(const TRunContext& context) : context_(context) {}

TInverseRun::~TInverseRun() = default;

// A linear model still reads both values unchecked, so a missing key refuses the run even there.
bool TInverseRun::Execute() {
    model_ = RequireModel(context_.State);
    const TParamGrid& grid = context_.Params;
    TVEXAMap& model = *model_;
    const bool linear = model.flInvMatr();
    if (linear) {
        // Read as always, though only the chart is cleared.
        blockLength_ = grid.GetParNetI("ShagOut");
        epochs_ = grid.GetParNetI("Epoch_LearnInv");
    } else {
        blockLength_ = GetParNetIAtLeast(grid, "ShagOut", 1, msg::kInverseRun);
        epochs_ = GetParNetIAtLeast(grid, "Epoch_LearnInv", 1, msg::kInverseRun);
    }
    context_.State.flStop = false;
    context_.Chart.Clear();
    if (linear) return true;

    TLayer& hidden = model.HiddenIC();
    hidden.SetMu(grid.GetParNetD("MuInp"));
    hidden.SetAllNeurons({sMu});
    // MuInp is read a second time for the T0 centres; the hidden layer already got its value.
    const double muInp = grid.GetParNetD("MuInp");

    bool completed = false;
    TLayer& centersT0 = model.CentersT0();
    // The ending restores tanh with gain 0.5 after a stop or a throw too.
    RunWithEnding(
        [&] {
            centersT0.SetActivationFunction(afLinear);
            centersT0.SetMu(muInp);
            centersT0.SetAllNeurons({sMu, sAFType});
            completed = RunRepetitions();
        },
        [&centersT0] {
            centersT0.SetActivationFunction(afHtanh);
            centersT0.SetAlfa(0.5);
            centersT0.SetAllNeurons({sAlfa, sAFType});
        });
    return completed;
}

bool TInverseRun::RunRepetitions() {
    TVEXAMap& model = *model_;
    TLogSink& log = context_.Log;
    log.Add("Leads=" + std::to_string(model.ElectrodesT0().NeuronCount()) +
            ";Centers=" + std::to_string(model.CentersT1().NeuronCount()));
    log.Add("Cicle;NumVec;r;Err,Trend,Nu");
    log.Add("Learning Inv Matrix");
    for (int run = 0; run < kRepetitions; ++run)
        if (!Repeat(run)) return false;
    return true;
}

// Over each block, trend telescopes to the error at the previous block's end minus the error now.
// With errors 0.5, 0.4, 0.3 from a start of 0, it is −0.3; it is positive when the error falls.
bool TInverseRun::Repeat(int run) {
    TVEXAMap& model = *model_;
    TAppState& state = context_.State;
    int counter = 0;
    double sumR = 0, sumErr = 0, lastErr = 0, trend = 0;
    state.Run.CurNumPoint = 0;
    model.HiddenIC().InitWeights();
    model.CentersT0().InitWeights();
    state.Run.CurRSeries = context_.Chart.AddSeries();

    const TLayer& centersT0 = model.CentersT0();
    for (int i = 1; i <= epochs_; ++i) {
        sumR += model.LearnInv();
        const double previous = lastErr;
        lastErr = centersT0.GetSigma();
        sumErr += lastErr;
        trend -= lastErr - previous;
        // Steps after the last full block are not logged: 10 epochs with a block of 4 log at steps
        // 4 and 8.
        if (++counter == blockLength_) {
            const double meanR = sumR / blockLength_;
            const double meanErr = sumErr / blockLength_;
            context_.Log.Add(std::to_string(run) + ";" + std::to_string(i) + ";" +
                             FormatFixed(meanR, 6, 7) + ";" + FormatFixed(meanErr, 8, 9) + ";" +
                             FormatFixed(trend, 3, 6) + "," +
                             FormatFixed(model.HiddenIC().Nu(), 4, 5));
            // The current series: "InitInWeight" may have started another one meanwhile.
            if (state.Run.CurRSeries) state.Run.CurRSeries->AddXY(i, meanR);
            sumR = 0;
            sumErr = 0;
            ++state.Run.CurNumPoint;
            trend = 0;
            counter = 0;
        }
        // A stopped repetition is not saved.
        if (context_.Host.Yield()) return false;
    }
    // run is zero-based, so the files go from NetInp0.xml to NetInp40.xml.
    model.SaveToXML(
        ResultPath(context_.Host, context_.Log, "NetInp" + std::to_string(run) + ".xml").string());
    return true;
}

}  // namespace vexa
