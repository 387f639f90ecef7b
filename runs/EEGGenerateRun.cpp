/*
 * Generates EEG-like sequences from the current model and then trains the model to recover the
 * weights that produced them. For each network, GenerateTrueDynamics seeds the centre weights and
 * runs the model forward into EEG_Count sequences of L_EEG rows, one value per lead. It retries
 * while the last third of any channel is flat. Those weights are kept as the truth, the centres
 * are reset to 0.5, and LearnNetwork trains on shuffled rows, logging and charting how well the
 * learned weights correlate with the true ones. Each network's model and log are saved under one
 * name, and the summary file is written as the run ends.
 */
#include "runs/EEGGenerateRun.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <new>

#include "brain/VEXAMap.h"
#include "numerics/DelimitedText.h"
#include "numerics/Error.h"
#include "numerics/NumberText.h"
#include "numerics/Random.h"
#include "numerics/Shuffle.h"
#include "numerics/Statistics.h"
#include "numerics/TextFile.h"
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

// Both centre layers set all five of these items on the layer and then hand them to SetAllNeurons.
constexpr TSetting kFullPush{sAlfa, sNu, sMu, sNoise, sAFType};
// A channel whose last third spreads less than this has died out.
constexpr double kFlatSpread = 0.001;
// The last L_EEG div 3 rows are tested, and their spread needs two of them.
constexpr int kMinSequenceLength = 6;
// Given as the reason when ShagOut is below 2.
constexpr const char* kShagOutReason =
    "an output line comes every ShagOut steps and correlates the steps since the line before, "
    "and a correlation over a single step has no spread";

// Right-aligns value in width characters and never cuts a longer text. For example, PadInt(7, 5)
// gives four spaces and then 7, while PadInt(123456, 5) keeps all six characters.
std::string PadInt(long long value, int width) {
    std::string text = std::to_string(value);
    if (text.size() < static_cast<std::size_t>(width))
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

// Sample standard deviation (divisor count - 1); at least two values.
double SampleSpread(const TArray1D& values) {
    // Sums are taken in long double to limit rounding. For example, the values 1, 2, 3 give mean
    // 2, squares 2 and spread sqrt(2 / 2) = 1.
    long double sum = 0;
    for (const double v : values)
        sum += v;
    const long double mean = sum / static_cast<long double>(values.size());
    long double squares = 0;
    for (const double v : values)
        squares += (v - mean) * (v - mean);
    return static_cast<double>(std::sqrt(squares / static_cast<long double>(values.size() - 1)));
}

// A prediction as the Single the leads report; one beyond the Single range would overflow.
double AsSingle(double value) {
    // Infinities and NaN pass through unchanged; only a finite value beyond the float range
    // throws, because float cannot hold it.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        throw MathError(msg::kOverflow);
    // The round trip through float gives stored rows the precision that the feedback inputs carry.
    return static_cast<double>(static_cast<float>(value));
}

}  // namespace

TEEGGenerateRun::TEEGGenerateRun(const TRunContext& context) : context_(context) {}

TEEGGenerateRun::~TEEGGenerateRun() = default;

void TEEGGenerateRun::ReadParams() {
    const TParamGrid& grid = context_.Params;
    const char* run = msg::kGenerateRun;
    // Everything the run reads is converted and checked before anything changes.
    params_.Mu = grid.GetParNetD("Mu");
    params_.Noise = grid.GetParNetD("Noise");
    grid.GetParNetD("InitWeight");  // read again at every generation attempt
    params_.NumCycles = GetParNetIAtLeast(grid, "Num_Cycles", 1, run);
    params_.EEGCount = GetParNetIAtLeast(grid, "EEG_Count", 1, run);
    // A minimum of 6 keeps the tested tail of L / 3 rows at two or more, as SampleSpread needs,
    // and leaves L - 2 start positions for learning.
    params_.L = GetParNetIAtLeast(grid, "L_EEG", kMinSequenceLength, run);
    params_.ShagOut = GetParNetIAtLeast(grid, "ShagOut", 2, run, kShagOutReason);
    params_.NumNet = GetParNetIAtLeast(grid, "Num_Net", 1, run);
    params_.MinErr = grid.GetParNetD("Min_Err");
    // Any text other than exactly "Activate" selects the variant that steps the model's context
    // instead of feeding its prediction back in.
    params_.Feedback = grid.GetParText("Generate") == "Activate";
}

void TEEGGenerateRun::PrepareLayers() {
    TVEXAMap& model = *model_;
    const TLayer& layer4 = model.Layer(4);
    const int inputs = layer4.InputCount();
    // With zero inputs, the root taken on the next line would have the exponent 1 / 0.
    if (inputs == 0) throw MathError(msg::kZeroDivide);
    // scale_ is the inputs-th root of the neuron count. For example, 16 neurons over 2 inputs give
    // 4. It scales the centre nu and every initial weight.
    scale_ = std::pow(static_cast<long double>(layer4.NeuronCount()), 1.0L / inputs);

    // Without the inverse-matrix flag, the hidden layer and its neurons get zero nu, mu and noise.
    if (!model.flInvMatr()) {
        TLayer& hidden = model.HiddenIC();
        hidden.SetNu(0);
        hidden.SetMu(0);
        hidden.SetNoise(0);
        hidden.SetAllNeurons({sNu, sMu, sNoise});
    }
    // CentersT0 becomes an htanh layer with unit alpha and zero nu, mu and noise. CentersT1 below
    // becomes linear, with nu 0.01 x scale_ and the grid's Mu and Noise.
    TLayer& centersT0 = model.CentersT0();
    centersT0.SetActivationFunction(afHtanh);
    centersT0.SetAlfa(1.0);
    centersT0.SetMu(0);
    centersT0.SetNoise(0);
    centersT0.SetNu(0);
    centersT0.SetAllNeurons(kFullPush);

    TLayer& centersT1 = model.CentersT1();
    centersT1.SetNu(static_cast<double>(0.01L * scale_));
    centersT1.SetMu(params_.Mu);
    centersT1.SetNoise(params_.Noise);
    centersT1.SetActivationFunction(afLinear);
    centersT1.SetAlfa(1.0);
    centersT1.SetAllNeurons(kFullPush);
    centersT1.SetInWeight(static_cast<double>(
        scale_ * static_cast<long double>(context_.Params.GetParNetD("InitWeight"))));
    centersT1.InitWeights();
}

void TEEGGenerateRun::CopyRow(std::size_t row, TArray1D& to) const {
    // The destination is resized to leads_, so target_ needs no preparation before its first copy.
    const double* values = Row(row);
    to.assign(values, values + leads_);
}

bool TEEGGenerateRun::Execute() {
    model_ = RequireModel(context_.State);
    ReadParams();
    TVEXAMap& model = *model_;
    leads_ = model.Leads().Count();
    // For example, EEG_Count 10 and L_EEG 300 give 3000 rows, each leads_ values wide.
    const auto rows = static_cast<std::size_t>(params_.EEGCount) * params_.L;
    // The byte count is formed in long double, so very large settings cannot wrap before
    // RequireMemory checks them.
    RequireMemory(static_cast<long double>(rows) * leads_ * sizeof(double),
                  "\"" + std::string(msg::kGenerateRun) +
                      "\": EEG_Count = " + std::to_string(params_.EEGCount) +
                      " and L_EEG = " + std::to_string(params_.L) +
                      " cannot be used: the generated sequences (EEG_Count x L_EEG rows of " +
                      std::to_string(leads_) + " leads)");
    try {
        // A failed allocation is turned into an Error that names the row and lead counts.
        store_.assign(rows * static_cast<std::size_t>(leads_), 0.0);
    } catch (const std::bad_alloc&) {
        throw Error("\"" + std::string(msg::kGenerateRun) + "\": not enough memory for " +
                    std::to_string(rows) + " generated rows (EEG_Count x L_EEG) of " +
                    std::to_string(leads_) + " leads");
    }

    TAppState& state = context_.State;
    TChartModel& chart = context_.Chart;
    TLogSink& log = context_.Log;
    // The stop flag is cleared before any layer changes, so a stop left over from an earlier run
    // cannot end this one at its first yield.
    state.flStop = false;
    PrepareLayers();

    chart.AddSeries();
    results_.clear();
    model.BrainMap().SetRepainting(false);
    input_.assign(static_cast<std::size_t>(leads_), 0.0);
    // tail_ holds one channel's last L / 3 samples; for example, L = 300 tests 100 rows.
    tail_.assign(static_cast<std::size_t>(params_.L / 3), 0.0);
    // The list is emptied here, so only the per-network series added in RunNetworks are shown.
    chart.RemoveAllSeries();
    // Each network's line from LearnNetwork fills these columns in order and then adds its file
    // name.
    results_.emplace_back("Net;Cicle;EEG;NumLearnEEGVec;NumSampleEEG;Err;R");

    bool completed = false;
    // A stop or a failure keeps the summary of the networks finished before it.
    RunWithEnding([&] { completed = RunNetworks(); },
                  [&] {
                      // "End All Learning" is logged only when every network finished.
                      if (completed) log.Add("End All Learning");
                      WriteSummary();
                  });
    return completed;
}

bool TEEGGenerateRun::RunNetworks() {
    TVEXAMap& model = *model_;
    TAppState& state = context_.State;
    for (int net = 0; net < params_.NumNet; ++net) {
        // The point counter restarts, and the new series Net1, Net2, ... receives this network's
        // correlations.
        context_.Log.Add("Learning Network №" + std::to_string(net + 1));
        state.Run.CurNumPoint = 0;
        state.Run.CurRSeries = context_.Chart.AddSeries("Net" + std::to_string(net + 1));
        // A false return means a stop was asked for during a yield.
        if (!GenerateTrueDynamics()) return false;
        // The weights that produced the sequences become the truth that learning is scored
        // against.
        const TArray1D trueWeights = model.GetWeights();
        // Learning starts from centre weights of 0.5, not from the generating ones.
        model.InitCenterWeights(0.5);
        if (!LearnNetwork(net, trueWeights)) return false;
    }
    return true;
}

void TEEGGenerateRun::WriteSummary() {
    // The parameter lines follow the network lines, so the summary also records the settings.
    for (std::string& line : context_.Params.Lines())
        results_.push_back(std::move(line));
    const std::string name = "ResAll" + RunStamp(context_.Host.Now()) + ".csv";
    TLogSink& log = context_.Log;
    try {
        WriteTextLines(ResultPath(context_.Host, log, name).string(), results_);
    } catch (const Error& e) {
        // The lines are nowhere else: in the log, Save Text can keep them.
        log.Add(std::string(e.what()) + "; its lines follow");
        for (const std::string& line : results_)
            log.Add(line);
        throw Error(std::string(e.what()) +
                    "; its lines are in the log, where Save Text can keep them");
    }
}

bool TEEGGenerateRun::GenerateTrueDynamics() {
    // Each attempt reinitialises the centre weights from the scaled InitWeight, which is read anew
    // every time.
    for (int attempt = 0; attempt < kMaxGenerationAttempts; ++attempt) {
        const double initWeight = context_.Params.GetParNetD("InitWeight");
        model_->InitCenterWeights(
            static_cast<double>(scale_ * static_cast<long double>(initWeight)));
        bool flat = false;
        // A false return means stop; a flat result leads to another attempt.
        if (!GenerateSequences(flat)) return false;
        if (!flat) return true;
    }
    // This is reached only when every attempt let some channel go flat.
    throw Error("\"" + std::string(msg::kGenerateRun) +
                "\": " + std::to_string(kMaxGenerationAttempts) +
                " attempts in a row let a generated channel die out (\"" + msg::kModelIsSimple +
                "\"); try a larger InitWeight or another model");
}

bool TEEGGenerateRun::GenerateSequences(bool& flat) {
    TVEXAMap& model = *model_;
    TLogSink& log = context_.Log;
    const TLeadsMap& leads = model.Leads();
    const int L = params_.L;
    // The lead names, each followed by ';', are logged before every sequence.
    std::string names;
    for (int c = 0; c < leads_; ++c) {
        names += leads[c].Name();
        names += ';';
    }

    for (int s = 0; s < params_.EEGCount; ++s) {
        // Each sequence starts from its own random input, shifted down by 0.5.
        Randomize();
        RandomGenerator& random = GlobalRandom();
        for (double& v : input_)
            v = random.Random() - 0.5;
        log.Add(names);
        model.Activate(input_);
        const std::size_t first = static_cast<std::size_t>(s) * L;
        double* start = Row(first);
        for (int c = 0; c < leads_; ++c)
            start[c] = static_cast<float>(leads[c].GetInput().S());

        // Rows 1 to L - 1 each take the model's output after one more step.
        for (int t = 1; t < L; ++t) {
            double* row = Row(first + t);
            for (int c = 0; c < leads_; ++c)
                row[c] = AsSingle(leads[c].GetOutput().Activation());
            if (params_.Feedback) {
                // The row holds the prediction as the leads take it (Singles).
                CopyRow(first + t, input_);
                model.Activate(input_);
            } else {
                model.StepContext();
            }
            // With ShagOut 5, rows 5, 10, 15, ... log a prediction line.
            if (t % params_.ShagOut == 0) log.Add(model.GetPredictStr());
            if (context_.Host.Yield()) return false;
        }

        std::string spreads;
        const int tail = L / 3;
        for (int ch = 0; ch < leads_; ++ch) {
            // Reads channel ch over the last L / 3 rows, newest first; for example, L = 9 reads
            // rows first + 8, + 7 and + 6.
            for (int j = 0; j < tail; ++j)
                tail_[static_cast<std::size_t>(j)] = Row(first + L - 1 - j)[ch];
            const double sd = SampleSpread(tail_);
            spreads += FormatGeneral(sd);
            spreads += ';';
            // A flat channel only marks the attempt for a retry: the other channels and sequences
            // are still generated and logged.
            if (sd < kFlatSpread) {
                flat = true;
                log.Add(msg::kModelIsSimple);
            }
        }
        log.Add(spreads);
    }
    return true;
}

bool TEEGGenerateRun::LearnNetwork(int net, const TArray1D& trueWeights) {
    TVEXAMap& model = *model_;
    TAppState& state = context_.State;
    TLogSink& log = context_.Log;
    const int L = params_.L;
    const int S = params_.ShagOut;
    const auto weightCount = static_cast<long long>(trueWeights.size());

    log.Add("Leads=" + std::to_string(model.ElectrodesT0().NeuronCount()) +
            ";Centers=" + std::to_string(model.Centers().Count()));
    log.Add("Learning Centers");
    log.Add("Cicle;EEG;NumLearnEEGVec;NumSampleEEG;Err;R;TimeLearn");

    int counter = 0;
    {
        // Statistics are read from the electrode output layer in both variants.
        TLayer& electrodesT1 = model.ElectrodesT1();
        // Statistics are reset and switched on before the first learning step.
        electrodesT1.SetStatCount(0);
        electrodesT1.SetStatLearnOn();
        electrodesT1.SetStatActOn();
    }

    int lastCycle = 0, lastSequence = 0, lastPosition = 0, lastSample = 0;
    double err = 0, cor = 0;
    // Two-step learning is allowed only after the first fifth of the cycles. For example, 20
    // cycles give 4, so it starts at cycle 5.
    const int twoStepCycle = params_.NumCycles / 5;
    for (int c = 0; c < params_.NumCycles; ++c) {
        for (int s = 0; s < params_.EEGCount; ++s) {
            // Each position p taken from order_ is used together with rows p + 1 and p + 2 of the
            // same sequence, so the positions must stay at most L - 3.
            ExperStimShuffle(L - 2, L - 2, order_);
            const std::size_t first = static_cast<std::size_t>(s) * L;
            for (int j = 0; j <= L - 3; ++j) {
                const int p = order_[static_cast<std::size_t>(j)];
                const std::size_t row = first + static_cast<std::size_t>(p);
                CopyRow(row, input_);
                model.Activate(input_);
                // The clock starts after Activate, so the logged time covers only learning.
                const auto started = std::chrono::steady_clock::now();
                CopyRow(row + 1, target_);
                err = model.Learn(target_);
                // Late in training, a one-step error below Min_Err adds training on the row two
                // ahead. err then reports that second step.
                if (err < params_.MinErr && c > twoStepCycle) {
                    // Two steps ahead through the model's own dynamics.
                    model.StepContext();
                    CopyRow(row + 2, target_);
                    err = model.Learn(target_);
                }
                // Whole minutes are dropped, as the step's duration was always read.
                const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - started)
                                         .count() %
                                     60000;
                model.GetWeights(weights_);
                // cor compares all learned weights with the true ones, and it is the value
                // charted.
                cor = Correl(0, 0, weightCount, trueWeights, weights_);

                // counter starts at 0 and grows after this test, so with S = 3 lines come at steps
                // 3, 6, 9, ... counting from 0.
                if (counter == S) {
                    TLayer& electrodesT1 = model.ElectrodesT1();
                    // The average R since the previous line is read, and then statistics are
                    // switched on again for the next interval.
                    const double r = electrodesT1.GetAvgResStat(TParamType::ptD, TStatType::stR);
                    electrodesT1.SetStatLearnOn();
                    electrodesT1.SetStatActOn();
                    log.Add(PadInt(c, 5) + ";" + PadInt(s, 5) + ";" + PadInt(j, 5) + ";" +
                            PadInt(p, 5) + ";" + FormatFixed(err, 3, 7) + ";" +
                            FormatFixed(cor, 6, 7) + ";" + PadInt(elapsed, 2) + ";" +
                            FormatFixed(r, 4, 5));
                    if (state.Run.CurRSeries)
                        state.Run.CurRSeries->AddXY(state.Run.CurNumPoint, cor);
                    ++state.Run.CurNumPoint;
                    counter = 0;
                }
                ++counter;
                if (context_.Host.Yield()) return false;
                // After a full pass these hold NumCycles - 1, EEG_Count - 1, L - 3 and that step's
                // position, for the summary line.
                lastCycle = c;
                lastSequence = s;
                lastPosition = j;
                lastSample = p;
            }
        }
    }

    // The true weights and then the learned weights are logged for comparison.
    log.Add(JoinTerminated(trueWeights, ';'));
    log.Add(JoinTerminated(model.GetWeights(), ';'));
    // The model and the log keep one name, which the summary line gives.
    const std::string name = ResultStem(
        context_.Host, log, "NetGen" + std::to_string(net) + "_" + RunStamp(context_.Host.Now()),
        {".xml", ".csv"});
    results_.push_back(std::to_string(net) + ";" + PadInt(lastCycle, 5) + ";" +
                       PadInt(lastSequence, 5) + ";" + PadInt(lastPosition, 5) + ";" +
                       PadInt(lastSample, 5) + ";" + FormatFixed(err, 3, 7) + ";" +
                       FormatFixed(cor, 6, 7) + ";" + name);
    log.Add("End Learning Net");
    model.SaveToXML(context_.Host.OutputPath(name + ".xml").string());
    SaveLog(log, context_.Host.OutputPath(name + ".csv").string());
    // The log is cleared after saving, so the next network's file holds only its own lines.
    log.Clear();
    return true;
}

}  // namespace vexa
