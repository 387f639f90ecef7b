/*
 * Builds the statistics report of one electrode-layer window: ReadLearnStat pulls four averaged
 * statistics from the model, LearnStatLine formats them with the run counters into one text line,
 * and CalcStatEvent sends that line to the log, the run's kept lines and the chart series.
 * LearnStatHandler wraps CalcStatEvent as the layer callback. The handler holds references to the
 * application state and log, which supply the model, counters, flags and series on every call.
 */
#include "runs/LearnStatEvent.h"

#include <cmath>
#include <string_view>

#include "brain/VEXAMap.h"
#include "neural/CellStat.h"
#include "neural/Layer.h"
#include "numerics/Error.h"
#include "numerics/NumberText.h"
#include "numerics/Types.h"
#include "runs/AppState.h"
#include "runs/LogSink.h"

namespace vexa {

namespace {

// "%<width>d".
std::string IntField(int value, std::size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

void AddPoint(const std::shared_ptr<TChartSeries>& series, double x, double y) {
    // A missing series or a NaN value adds nothing, so a window without a correlation leaves a gap
    // in the chart.
    if (series && !std::isnan(y)) series->AddXY(x, y);
}

// NaN for a statistic the window cannot give (a lead whose target or prediction did not vary
// has no correlation); any other failure goes on to the caller.
double WindowStat(const TLayer& layer, TParamType param, TStatType stat) {
    try {
        return layer.GetAvgResStat(param, stat);
    } catch (const Error& e) {
        // The error is matched by its message text, so only the statistics-math failure becomes
        // NaN.
        if (std::string_view(e.what()) != msg::kStatMath) throw;
        return NaN;
    }
}

}  // namespace

TLearnStat ReadLearnStat(const TAppState& state) {
    const TLayer& layer = state.VEXAMap->ElectrodesT1();
    TLearnStat stat;
    stat.R = WindowStat(layer, TParamType::ptD, TStatType::stR);
    stat.Err = WindowStat(layer, TParamType::ptErr, TStatType::stMean);
    // sqrt of a NaN variance stays NaN, so StdD and StdY show "NAN" whenever their variance could
    // not be formed.
    stat.StdD = std::sqrt(WindowStat(layer, TParamType::ptD, TStatType::stVariance));
    stat.StdY = std::sqrt(WindowStat(layer, TParamType::ptY, TStatType::stVariance));
    return stat;
}

std::string LearnStatLine(const TRunGlobals& run, const TLearnStat& stat, bool check) {
    std::string line;
    line.reserve(64);
    line += IntField(run.CurLag, 2) + ';';
    line += IntField(run.CurL, 6) + ';';
    line += IntField(run.CurNet, 2) + ';';
    line += IntField(run.CurStep, 6) + ';';
    line += FormatFixed(stat.R, 5, 6) + ';';
    line += FormatFixed(stat.Err, 3, 4) + ';';
    line += FormatFixed(stat.StdD, 4, 5) + ';';
    line += FormatFixed(stat.StdY, 4, 5) + ';';
    line += check ? "ch" : "lr";
    return line;
}

void CalcStatEvent(TAppState& state, TLogSink& log) {
    if (!state.VEXAMap) return;
    const TLearnStat stat = ReadLearnStat(state);
    std::string line = LearnStatLine(state.Run, stat, state.flCheck);
    // The line is logged before it is moved into the kept list, because the move leaves it
    // unusable.
    log.Add(line);
    std::deque<std::string>& own = state.Run.NetStatLines;
    own.push_back(std::move(line));
    // Only one line is pushed per call, so one pop keeps the list at kNetStatLines, dropping the
    // oldest.
    if (own.size() > kNetStatLines) own.pop_front();
    // CurNumPoint is only read here, so repeated reports at the same count land on the same x.
    const double x = state.Run.CurNumPoint;
    if (state.flCheck) {
        AddPoint(state.Run.CheckRSeries, x, stat.R);
        AddPoint(state.Run.CheckESeries, x, stat.Err);
    } else {
        AddPoint(state.Run.CurRSeries, x, stat.R);
        AddPoint(state.Run.CurESeries, x, stat.Err);
    }
}

TOnCalcStat LearnStatHandler(TAppState& state, TLogSink& log) {
    // The state and log are captured by reference and must outlive every call of the handler.
    return [&state, &log](TLayer&, std::int64_t) { CalcStatEvent(state, log); };
}

}  // namespace vexa
