/*
 * Runs the Learn EEG experiment in a fixed order. CheckReady refuses bad input before any state
 * changes. Prepare turns on the electrode layer's statistics, installs its handler and opens the
 * three summary files. Execute then walks every lag and training length, and RunLength trains
 * Num_Net networks through RunNetwork, RunCycles and the two passes. Each network's chart series
 * go into the shared run state for the statistics handler. After each length, PairStep correlates
 * the weight rows and the summaries are checkpointed. WriteSummaries runs once on every way out.
 */
#include "runs/EEGLearnRun.h"

#include <string_view>

#include "brain/VEXAMap.h"
#include "eeg/EEGBinArray.h"
#include "neural/Layer.h"
#include "numerics/Error.h"
#include "numerics/NumberText.h"
#include "numerics/Shuffle.h"
#include "numerics/Statistics.h"
#include "runs/AppState.h"
#include "runs/ChartModel.h"
#include "runs/LearnStatEvent.h"
#include "runs/LogSink.h"
#include "runs/ParamGrid.h"
#include "runs/ResultFiles.h"
#include "runs/RunEnding.h"
#include "runs/RunPreconditions.h"
#include "runs/SummaryFile.h"

namespace vexa {

namespace {

// The first three headers start the summary files that Prepare opens; the fourth goes to the log
// before the first network.
constexpr const char* kResultsHeader = "LagWnd;L_EEG;NetNum;CurStep;R;Err,StdD,StdY";
constexpr const char* kReliabilityHeader = "LagWnd;L_EEG;NetNum;NetNum1;R";
constexpr const char* kWeightsHeader = "LagWnd;L_EEG;NetNum;Weights___;";
constexpr const char* kLogHeader = "LagWnd;L_EEG;NetNum;CurStep;R;Err;StdD;StdY";

std::string Num(std::int64_t value) {
    return std::to_string(value);
}

// Builds the refusal from key and value, e.g. L_EEG 0 gives "Learn EEG: L_EEG = 0 cannot be used:
// the training length must be at least 1".
void Require(bool ok, const char* key, int value, std::string_view reason) {
    if (!ok)
        throw Error(std::string("Learn EEG: ") + key + " = " + Num(value) +
                    " cannot be used: " + std::string(reason));
}

// Example: lag 2, net 0, centers 16, leads 19, epoch 30, length 100 gives
// "_Lag2_Net0_Centers16_Lead19_Epoch30_Len100_" plus the stamp. Here net is zero-based, while the
// chart series use net + 1.
std::string NetworkPart(int lag, int net, int centers, int leads, int epoch, int length,
                        const std::string& stamp) {
    return "_Lag" + Num(lag) + "_Net" + Num(net) + "_Centers" + Num(centers) + "_Lead" +
           Num(leads) + "_Epoch" + Num(epoch) + "_Len" + Num(length) + "_" + stamp;
}

}  // namespace

// ---- settings and names ----

TEEGLearnSettings TEEGLearnSettings::Read(const TParamGrid& grid) {
    TEEGLearnSettings s;
    s.StepEEG = grid.GetParNetI("StepEEG");
    s.MaxStepEEG = grid.GetParNetI("MaxStepEEG");
    s.Num_Cycles = grid.GetParNetI("Num_Cycles");
    s.Num_Net = grid.GetParNetI("Num_Net");
    s.ShagOut = grid.GetParNetI("ShagOut");
    s.StartSample = grid.GetParNetI("StartSample");
    s.L_EEG = grid.GetParNetI("L_EEG");
    s.Step_L_EEG = grid.GetParNetI("Step_L_EEG");
    s.L_EEGMax = grid.GetParNetI("L_EEGMax");
    return s;
}

// Each Require throws on its own, so the first rule that fails is the one reported. ShagOut is
// refused only at 1; 0 means no statistics.
void TEEGLearnSettings::Check() const {
    Require(StepEEG >= 0, "StepEEG", StepEEG,
            "the first lag must be 0 or more, or vectors would lie before the recording");
    Require(MaxStepEEG >= StepEEG, "MaxStepEEG", MaxStepEEG,
            "it is below StepEEG = " + Num(StepEEG) + ", so no lag would run");
    Require(Num_Cycles >= 1, "Num_Cycles", Num_Cycles,
            "the number of cycles must be at least 1, or no network would learn");
    Require(Num_Net >= 1, "Num_Net", Num_Net, "the number of networks must be at least 1");
    Require(ShagOut != 1, "ShagOut", ShagOut,
            "a statistics window of one vector has no spread (use 2 or more, or 0 for no "
            "statistics)");
    Require(StartSample >= 0, "StartSample", StartSample,
            "the first sample must be 0 or more, or vectors would lie before the recording");
    Require(L_EEG >= 1, "L_EEG", L_EEG, "the training length must be at least 1");
    Require(Step_L_EEG >= 1, "Step_L_EEG", Step_L_EEG,
            "the length step must be at least 1, or the lengths would never end");
    Require(L_EEGMax >= L_EEG, "L_EEGMax", L_EEGMax,
            "it is below L_EEG = " + Num(L_EEG) + ", so no training length would run");
}

// This repeats the conditions Check refuses, so after Check has passed a span is always returned.
// longest is the last length the loop reaches: L_EEG 100, L_EEGMax 250 and Step_L_EEG 60 give 100
// + 150 / 60 * 60 = 220. The step is widened to 64 bits so that MaxStepEEG + 1 and the products
// cannot overflow int.
std::optional<TRowSpan> TEEGLearnSettings::Rows() const {
    if (MaxStepEEG < StepEEG || L_EEG > L_EEGMax || Step_L_EEG < 1 || Num_Net < 1 || Num_Cycles < 1)
        return std::nullopt;
    const std::int64_t longest =
        L_EEG + (static_cast<std::int64_t>(L_EEGMax) - L_EEG) / Step_L_EEG * Step_L_EEG;
    const std::int64_t step = static_cast<std::int64_t>(MaxStepEEG) + 1;
    const std::int64_t reach = TEEGBinArray::SmoothReach(static_cast<int>(step / 2));
    // The check pass starts where the first lag of the grid places it and reads one step
    // further than the learning pass.
    return TRowSpan{StartSample - reach, StartSample + longest * StepEEG + longest * step + reach};
}

// Only the chart stem and the snapshot carry lag, network, epoch and length. The three summary
// names carry only centres, leads and stamp, so a run has one set of them.
std::string LearnChartStem(int lag, int net, int centers, int leads, int epoch, int length,
                           const std::string& stamp) {
    return "GrafEEGLearn" + NetworkPart(lag, net, centers, leads, epoch, length, stamp);
}

std::string LearnSnapshotName(int lag, int net, int centers, int leads, int epoch, int length,
                              const std::string& stamp) {
    return "NetEEGLearn" + NetworkPart(lag, net, centers, leads, epoch, length, stamp) + ".xml";
}

std::string ReliabilityName(int centers, int leads, const std::string& stamp) {
    return "CorrReliability_Cnt" + Num(centers) + "_Lead" + Num(leads) + "_" + stamp + ".csv";
}

std::string WeightsSummaryName(int centers, int leads, const std::string& stamp) {
    return "MatrixRest_Cnt" + Num(centers) + "_Lead" + Num(leads) + "_" + stamp + ".csv";
}

std::string LearnResultsName(int centers, int leads, const std::string& stamp) {
    return "ResEEGLearn_Centers" + Num(centers) + "_Lead" + Num(leads) + "_" + stamp + ".csv";
}

// For 10 cycles the bound is 5 + 2 = 7, so only cycles 8 and 9 (zero-based) can stop early. For 4
// cycles the bound is 3 and no cycle can pass it.
bool LearnEarlyStop(int cycle, int cycles, double learnError, double checkError) {
    return cycle > cycles / 2 + cycles / 4 && !(checkError > learnError);
}

// ---- the run ----

TEEGLearnRun::TEEGLearnRun(const TRunContext& context) : ctx_(context) {}

// Defined here, where TSummaryFile is complete, because the header holds unique_ptrs to a type it
// only declares.
TEEGLearnRun::~TEEGLearnRun() = default;

// Refusals from CheckReady come before Prepare has opened any summary file. Lag and length are
// 64-bit so that length += Step_L_EEG cannot overflow near the int limit. One stopped length ends
// both loops, and WriteSummaries still runs.
void TEEGLearnRun::Execute() {
    CheckReady();
    Prepare();
    RunWithEnding(
        [this] {
            for (std::int64_t lag = settings_.StepEEG; lag <= settings_.MaxStepEEG; ++lag)
                for (std::int64_t length = settings_.L_EEG; length <= settings_.L_EEGMax;
                     length += settings_.Step_L_EEG)
                    if (!RunLength(static_cast<int>(lag), static_cast<int>(length))) return;
        },
        [this] { WriteSummaries(); });
}

void TEEGLearnRun::CheckReady() {
    TAppState& state = ctx_.State;
    model_ = RequireModel(state);
    eeg_ = &RequireRecordings(state, msg::kLearnEEG);
    const int modelLeads = model_->Leads().Count();
    const int usedLeads = eeg_->EEGLeads().UsedCount();
    // The model's lead count is compared with the recording leads in use, because the vectors read
    // are fed straight into the model.
    if (usedLeads != modelLeads)
        throw Error("Learn EEG: the model has " + Num(modelLeads) + " leads, but " +
                    Num(usedLeads) +
                    " leads of the opened recordings are in use; use as many leads as the model "
                    "has, or create the model from these recordings");
    settings_ = TEEGLearnSettings::Read(ctx_.Params);
    settings_.Check();
    // Found now, not after hours of networks; rows outside the recordings would otherwise also
    // shrink the smoothed vectors towards zero unnoticed.
    if (const auto read = settings_.Rows())
        RequireRowsInRecordings(*eeg_, *read, msg::kLearnEEG, "run",
                                "lower StartSample, L_EEGMax or MaxStepEEG",
                                "raise StartSample or lower MaxStepEEG");
    // The weight table needs Num_Net rows of centres² doubles. For example, 100 centres and
    // Num_Net 50 come to about 50 × 80 000 bytes (with 8-byte doubles) plus the vector headers.
    // This is computed in long double so the product cannot overflow.
    const long long cells = static_cast<long long>(model_->NumCenters()) * model_->NumCenters();
    RequireMemory(static_cast<long double>(settings_.Num_Net) *
                      (static_cast<long double>(cells) * sizeof(double) + sizeof(TArray1D)),
                  "Learn EEG: Num_Net = " + Num(settings_.Num_Net) +
                      " cannot be used: the weight table of " + Num(settings_.Num_Net) +
                      " networks x " + Num(cells) + " centre weights");
    // Read again for every network; a value that does not convert ends the run now, not
    // after the first network.
    (void)ctx_.Params.GetParNetD("InitWeight");
}

// Statistics and the handler are set once here. RestartStatistics turns the statistics on again
// before each pass, and the handler stays installed after the run.
void TEEGLearnRun::Prepare() {
    TAppState& state = ctx_.State;
    TLayer& layer = model_->ElectrodesT1();
    layer.SetStatActOn();
    layer.SetStatLearnOn();
    // Stays installed after the run.
    layer.SetOnCalcLearnStat(LearnStatHandler(state, ctx_.Log));

    ctx_.Chart.Series1()->Clear();
    state.flStop = false;
    eeg_->SetChannelVar();

    centers_ = model_->NumCenters();
    leads_ = model_->NumChan();
    const auto cells = static_cast<std::size_t>(centers_) * static_cast<std::size_t>(centers_);
    // Rows start at zero. A row is overwritten only when its network finishes at a length, so
    // later rows can still hold an earlier length's weights.
    weightTable_.assign(static_cast<std::size_t>(settings_.Num_Net), TArray1D(cells, 0.0));

    ctx_.Chart.RemoveAllSeries();
    ctx_.Log.Add(kLogHeader);
    layer.SetStatCount(settings_.ShagOut);
    stamp_ = RunStamp(ctx_.Host.Now());

    const TRunHost& host = ctx_.Host;
    reliability_ = std::make_unique<TSummaryFile>(host, ReliabilityName(centers_, leads_, stamp_),
                                                  kReliabilityHeader);
    weights_ = std::make_unique<TSummaryFile>(host, WeightsSummaryName(centers_, leads_, stamp_),
                                              kWeightsHeader);
    results_ = std::make_unique<TSummaryFile>(host, LearnResultsName(centers_, leads_, stamp_),
                                              kResultsHeader);
}

// CurLag and CurL go into the shared run state before any network of this length runs.
bool TEEGLearnRun::RunLength(int lag, int length) {
    TRunGlobals& run = ctx_.State.Run;
    run.CurLag = lag;
    run.CurL = length;
    bool stopped = false;
    int finished = 0;
    // After a stop or a failure too: the networks finished at this length are summed up.
    RunWithEnding(
        [&] {
            // Networks run in index order, so after a stop, rows 0 to finished - 1 are exactly
            // those written at this length.
            for (int net = 0; net < settings_.Num_Net && !stopped; ++net)
                stopped = !RunNetwork(lag, length, net, finished);
        },
        [&] {
            PairStep(lag, length, finished);
            // A summary that could not be written ends the run here.
            CheckpointAll({reliability_.get(), weights_.get(), results_.get()});
        });
    return !stopped;
}

// Each network starts with empty statistics lines, a point count of 0 and four new series. The
// errors use the right axis; with lag 2 and net 0 the names end in "2_1". The second title line is
// replaced, or appended when the title has fewer than two lines.
bool TEEGLearnRun::RunNetwork(int lag, int length, int net, int& finished) {
    TAppState& state = ctx_.State;
    TChartModel& chart = ctx_.Chart;
    state.Run.CurNet = net + 1;
    state.Run.CurNumPoint = 0;
    state.Run.NetStatLines.clear();

    chart.RemoveAllSeries();
    std::vector<std::string> title = chart.TitleLines();
    std::string setting = "VEXA centers-" + Num(centers_) + ", leads-" + Num(leads_) +
                          ", Step=" + Num(lag) + ", Len-" + Num(length);
    if (title.size() >= 2)
        title[1] = std::move(setting);
    else
        title.push_back(std::move(setting));
    chart.SetTitleLines(std::move(title));
    const std::string suffix = Num(lag) + "_" + Num(net + 1);
    state.Run.CurRSeries = chart.AddSeries("RLearn" + suffix);
    state.Run.CurESeries = chart.AddSeries("ELearn" + suffix, TVertAxis::Right);
    state.Run.CheckRSeries = chart.AddSeries("RTest" + suffix);
    state.Run.CheckESeries = chart.AddSeries("ETest" + suffix, TVertAxis::Right);

    // InitWeight is read again for every network, so each one starts from fresh centre weights.
    model_->InitCenterWeights(ctx_.Params.GetParNetD("InitWeight"));
    const int epoch = RunCycles(lag, length);

    // Its own lines only: the log may also hold lines of commands clicked meanwhile, the notices
    // of result names already in use, and, when this network logged few or none, lines of the
    // networks and runs before it.
    const std::vector<std::string> ownLines(state.Run.NetStatLines.begin(),
                                            state.Run.NetStatLines.end());
    TRunHost& host = ctx_.Host;
    host.SaveChartPicture(ResultStem(
        host, ctx_.Log, LearnChartStem(lag, net, centers_, leads_, epoch, length, stamp_),
        {TRunHost::kChartPictureExtension}));
    // The row is stored and counted before the snapshot is saved. If saving throws, the ending of
    // RunLength still includes this network in PairStep.
    weightTable_[static_cast<std::size_t>(net)] = model_->GetWeights();
    ++finished;
    model_->SaveToXML(
        ResultPath(host, ctx_.Log,
                   LearnSnapshotName(lag, net, centers_, leads_, epoch, length, stamp_))
            .string());
    for (const std::string& line : ownLines)
        results_->Line(line);
    // A network cut short by a stop still gets its picture, weights and snapshot written. The
    // result is read from flStop, not from the passes.
    return !state.flStop;
}

// The step is lag + 1 and the half window is step / 2: lag 3 gives step 4 and half window 2, lag 0
// gives step 1 and half window 0. A stop inside cycle c returns c, an early stop after cycle c
// also returns c, and running to the end returns cycles.
int TEEGLearnRun::RunCycles(int lag, int length) {
    TAppState& state = ctx_.State;
    const std::int64_t step = static_cast<std::int64_t>(lag) + 1;
    const int halfWindow = static_cast<int>(step / 2);
    const int cycles = settings_.Num_Cycles;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        state.Run.CurStep = static_cast<int>(step);
        // A new shuffled order for every cycle, used only by the learning pass.
        ExperStimShuffle(length, length, order_);
        double learnError = 0;
        if (!LearningPass(length, step, halfWindow, learnError)) return cycle;
        double checkError = 0;
        if (!CheckPass(length, step, halfWindow, checkError)) return cycle;
        // Counts the cycles that ran both passes.
        ++state.Run.CurNumPoint;
        if (LearnEarlyStop(cycle, cycles, learnError, checkError)) return cycle;
    }
    return cycles;
}

// Turns both statistics of the electrode output layer on again at the start of every pass, as
// Prepare did once.
void TEEGLearnRun::RestartStatistics() {
    TLayer& layer = model_->ElectrodesT1();
    layer.SetStatActOn();
    layer.SetStatLearnOn();
}

// The input is the smoothed vector at p·step + StartSample, and the target is one step later. For
// step 4, start 1000 and p 5, that is rows 1020 and 1024. flCheck set to false marks the shared
// state as learning. Since length is at least 1, the mean never divides by zero.
bool TEEGLearnRun::LearningPass(int length, std::int64_t step, int halfWindow, double& error) {
    RestartStatistics();
    ctx_.State.flCheck = false;
    const std::int64_t start = settings_.StartSample;
    double sum = 0;
    for (int i = 0; i < length; ++i) {
        const std::int64_t p = order_[static_cast<std::size_t>(i)];
        eeg_->GetVectorSmooth(p * step + start, halfWindow, input_);
        model_->Activate(input_);
        eeg_->GetVectorSmooth((p + 1) * step + start, halfWindow, target_);
        sum += model_->Learn(target_);
        if (ctx_.Host.Yield()) return false;
    }
    error = sum / length;
    return true;
}

// The vectors are read in sample order from base = StartSample + length·StepEEG. For StartSample
// 0, StepEEG 1, length 100 and step 4, base is 100 and the last target is row 100 + 100·4 = 500.
// This is the row Rows() bounds.
bool TEEGLearnRun::CheckPass(int length, std::int64_t step, int halfWindow, double& error) {
    RestartStatistics();
    ctx_.State.flCheck = true;
    // Placed by the first lag of the grid, not the current one.
    const std::int64_t base =
        settings_.StartSample + static_cast<std::int64_t>(length) * settings_.StepEEG;
    double sum = 0;
    for (int i = 0; i < length; ++i) {
        eeg_->GetVectorSmooth(i * step + base, halfWindow, input_);
        model_->Activate(input_);
        eeg_->GetVectorSmooth((i + 1) * step + base, halfWindow, target_);
        sum += model_->Check(target_);
        if (ctx_.Host.Yield()) return false;
    }
    error = sum / length;
    return true;
}

// With fewer than two networks in the table, this returns before any line, so with Num_Net 1
// neither file gets one. For finished 3, the pairs 1-2, 1-3 and 2-3 are correlated, numbered from
// 1. Each network's weights line follows its pairs.
void TEEGLearnRun::PairStep(int lag, int length, int finished) {
    if (weightTable_.size() < 2) return;
    const auto cells = static_cast<long long>(centers_) * centers_;
    const std::string setting = Num(lag) + ";" + Num(length) + ";";
    const auto count = static_cast<std::size_t>(finished);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j) {
            const double r = Correl(0, 0, cells, weightTable_[i], weightTable_[j]);
            reliability_->Line(setting + Num(static_cast<std::int64_t>(i) + 1) + ";" +
                               Num(static_cast<std::int64_t>(j) + 1) + ";" + FormatFixed(r, 5, 6) +
                               ";");
        }
        weights_->NumbersLine(setting + Num(static_cast<std::int64_t>(i) + 1) + ";",
                              weightTable_[i]);
    }
}

// The grid's lines follow all lengths in the results file before the three files are finished.
void TEEGLearnRun::WriteSummaries() {
    for (const std::string& line : ctx_.Params.Lines())
        results_->Line(line);
    FinishAll({reliability_.get(), weights_.get(), results_.get()}, ctx_.Log);
}

}  // namespace vexa
