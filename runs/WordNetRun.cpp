#include "runs/WordNetRun.h"

#include "neural/Layer.h"
#include "numerics/Error.h"
#include "numerics/NumberText.h"
#include "runs/AppState.h"
#include "runs/ChartModel.h"
#include "runs/LogSink.h"
#include "runs/ParamGrid.h"
#include "word2vec/Word2Vec.h"

namespace vexa {

std::shared_ptr<TWord2Vec> RequireWordNet(const TAppState& state) {
    if (!state.w2v) throw Error(kWordNetNotCreated);
    return state.w2v;
}

std::string W2vStatLine(std::int64_t numTrain, double sigma, double err) {
    std::string steps = std::to_string(numTrain);
    if (steps.size() < 2) steps.insert(0, 2 - steps.size(), ' ');
    return steps + ";" + FormatFixed(sigma, 4, 6) + ";" + FormatFixed(err, 7, 8);
}

void CalcStatEventW2v(const TRunContext& context, TLayer& Layer, std::int64_t /*N*/) {
    const double err = Layer.GetAvgResStat(TParamType::ptErr, TStatType::stMean);
    context.Log.Add(W2vStatLine(Layer.LastNumTrain(), Layer.GetSigma(), err));
    // Inside a pass the stop request waits for the pass to end.
    static_cast<void>(context.Host.Yield());
    std::shared_ptr<TChartSeries>& series = context.State.Run.CurRSeries;
    if (series)
        series->AddXY(Layer.LastNumTrain(), err);
    else
        series = context.Chart.Series1();
}

void TWordNetRun::Build(const std::string& dictFile) {
    auto net = std::make_shared<TWord2Vec>(nullptr, dictFile, kW2vVecRange);
    context_.State.w2v = net;
    context_.Log.AddLines(net->GetStructureText());
}

void TWordNetRun::Learn(const std::string& textFile) {
    // Held for the whole run, so the network stays alive whatever happens to the state's.
    const std::shared_ptr<TWord2Vec> net = RequireWordNet(context_.State);
    net->InitWeights();

    TLayer& output = net->Layer(TWord2Vec::kOutputLayer);
    output.SetStatActOn();
    output.SetStatLearnOn();
    output.SetStatCount(kW2vStatCount);
    // The handler stays on the layer after the run; the context names the window's state,
    // log, chart and host, which live as long as the program.
    output.SetOnCalcLearnStat([context = context_](TLayer& layer, std::int64_t n) {
        CalcStatEventW2v(context, layer, n);
    });

    net->SetCoefLearn(context_.Params.GetParNetD("CoefLearn"));
    context_.State.flStop = false;

    for (int pass = 0; pass < kW2vMaxPasses; ++pass) {
        net->LoadText(textFile);
        net->LearnText(kW2vForwWnd, kW2vBackWnd);
        if (context_.Host.Yield()) break;
    }
}

}  // namespace vexa
