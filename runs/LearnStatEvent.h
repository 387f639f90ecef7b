// The statistics handler of the EEG learning run. The run installs it on the output electrode
// layer ("Electrodes T1") of the model, whose windows fill on every learning and check vector in
// both variants of the model; each time a window is full it writes one log line and adds the
// window's R and error to the chart series of the pass that is running.
//
// It stays installed after the run, so it depends only on what outlives a run: the application
// state (model, pass flag, series and counters) and the log.
#pragma once

#include <cstddef>
#include <string>

#include "neural/NeuralTypes.h"

namespace vexa {

class TAppState;
class TLogSink;
struct TRunGlobals;

// The statistics lines of a network the run's results summary holds: its last seven.
inline constexpr std::size_t kNetStatLines = 7;

// The averaged statistics of one window of the electrode output layer.
struct TLearnStat {
    double R = 0;     // mean |correlation| of target and prediction per electrode
    double Err = 0;   // mean |mean error| per electrode
    double StdD = 0;  // root of the mean variance of the targets
    double StdY = 0;  // root of the mean variance of the predictions
};

// Reads the window of the current model's "Electrodes T1" (the layer's averages are of absolute
// values, so the variances have real roots). A value the window cannot give is NaN: a lead
// whose target or prediction did not vary over the window has no correlation, so R is NaN.
TLearnStat ReadLearnStat(const TAppState& state);

// "%2d;%6d;%2d;%6d;%6.5f;%4.3f;%5.4f;%5.4f;%s" of lag, length, network, step, R, Err, StdD,
// StdY and "ch" (check pass) or "lr" (learning pass), with the user's decimal separator; a NaN
// is written "NAN" in its field's width.
std::string LearnStatLine(const TRunGlobals& run, const TLearnStat& stat, bool check);

// One report: the log line, kept among the network's last kNetStatLines too, then R and Err at x =
// CurNumPoint on the check series during the check pass, else on the learning series; a NaN has no
// point. Nothing happens without a model.
void CalcStatEvent(TAppState& state, TLogSink& log);

// CalcStatEvent as the layer event; both arguments of the event are ignored.
TOnCalcStat LearnStatHandler(TAppState& state, TLogSink& log);

}  // namespace vexa
