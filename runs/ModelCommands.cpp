/*
 * Carries out the main window's model and recording commands on the application state: swapping
 * recordings, loading and saving models by file extension, initialising layer weights, stepping,
 * random activation and pushing grid settings. Layers are reached by fixed indices whose meaning
 * depends on the variant, which flInvMatr tells apart. Commands that need a current model take it
 * directly; loading and opening write the state's model or recordings.
 */
#include "runs/ModelCommands.h"

#include "brain/VEXAMap.h"
#include "eeg/EEGBinArray.h"
#include "numerics/Error.h"
#include "numerics/Random.h"
#include "runs/AppState.h"
#include "runs/ChartModel.h"
#include "runs/LogSink.h"
#include "runs/ModelCreation.h"
#include "runs/ParamGrid.h"
#include "runs/RunPreconditions.h"

namespace vexa {

namespace {

// Layers by index: in the perceptron variant 2 Hidden IC, 3 Centers T0, 4 Centers T1; in the
// linear variant 3 is Centers T1.
constexpr int kHiddenIC = 2;
constexpr int kLayer3 = 3;
constexpr int kPerceptronCentersT1 = 4;

const TSetting kMuNoise{TSettingItem::sMu, TSettingItem::sNoise};
const TSetting kMu{TSettingItem::sMu};

}  // namespace

std::vector<std::string> OpenRecordings(TAppState& state, const std::vector<std::string>& files) {
    // The recordings are built and named in locals and stored only at the end, so a throw anywhere
    // before leaves the old ones in place.
    auto opened = std::make_unique<TEEGBinArray>(files, true, kRecordingChannels);
    std::vector<std::string> names;
    const TEEGLeadList& leads = opened->EEGLeads();
    names.reserve(leads.Count());
    for (std::size_t i = 0; i < leads.Count(); ++i)
        names.push_back(leads[i].Name());
    state.EEGArr = std::move(opened);
    return names;
}

void CloseRecordings(TAppState& state) {
    state.EEGArr.reset();
}

TModelFileKind ModelFileKindOf(std::string_view fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t point = fileName.find_last_of('.');
    // Only a point after the last '/' counts, so "dir.v2/model" has no extension and throws.
    const bool hasExtension =
        point != std::string_view::npos && (slash == std::string_view::npos || point > slash);
    const std::string_view extension = hasExtension ? fileName.substr(point) : std::string_view();
    if (extension == ".net") return TModelFileKind::Net;
    if (extension == ".xml") return TModelFileKind::Xml;
    throw Error(msg::kExtentionNotDetected);
}

void OpenModelFile(TAppState& state, const std::string& fileName, TCanvas* canvas,
                   int colorGainPosition, void* owner) {
    const TModelFileKind kind = ModelFileKindOf(fileName);
    // With a model present, both kinds load into it, and its existing brain drawing binding stays.
    if (state.VEXAMap) {
        if (kind == TModelFileKind::Net)
            state.VEXAMap->LoadFromStreamFile(fileName);
        else
            state.VEXAMap->LoadFromXML(fileName);
        return;
    }
    if (kind == TModelFileKind::Net) throw Error(msg::kVEXANotCreated);
    // A model built from XML is stored only after its drawing is bound, so a failure there leaves
    // the state without it.
    std::shared_ptr<TVEXAMap> model =
        TVEXAMap::FromXMLFile(fileName, owner, state.OutputDir().string());
    BindBrainDrawing(*model, canvas, colorGainPosition);
    state.VEXAMap = std::move(model);
}

void SaveModelFile(const TVEXAMap& model, const std::string& fileName) {
    if (ModelFileKindOf(fileName) == TModelFileKind::Net)
        model.SaveToStreamFile(fileName);
    else
        model.SaveToXML(fileName);
}

void InitCenterLayer(TVEXAMap& model, const TParamGrid& params) {
    TLayer& centers = model.CentersT1();
    centers.SetMu(params.GetParNetD("Mu"));
    centers.SetNoise(params.GetParNetD("Noise"));
    centers.SetAllNeurons(kMuNoise);
    centers.SetInWeight(params.GetParNetD("InitWeight"));
    centers.InitWeights();
}

void InitInputWeights(TVEXAMap& model, TChartModel& chart, TRunGlobals& run) {
    // flInvMatr marks the linear (pseudo-inverse) variant, whose input weights are kept.
    if (!model.flInvMatr()) {
        model.Layer(kHiddenIC).InitWeights();
        model.Layer(kLayer3).InitWeights();
    }
    // Learning-pass R points are added to CurRSeries, so they go to this new series.
    run.CurRSeries = chart.AddSeries();
    run.CurNumPoint = 0;
}

void StepModel(TVEXAMap& model, TLogSink& log) {
    model.StepContext();
    log.Add(model.GetPredictStr());
}

void DrawRandomActivation(TVEXAMap& model, TLogSink& log) {
    const TLeadsMap& leads = model.Leads();
    TArray1D v(static_cast<std::size_t>(leads.Count()));
    // Reseeding first makes each call draw a different activation.
    Randomize();
    TBrainMap& map = model.BrainMap();
    map.SetRepainting(true);
    RandomGenerator& random = GlobalRandom();
    for (double& value : v)
        value = (random.Random() - 0.5) * 2.0;
    map.Draw3D();
    model.Activate(v);
    model.SetMap();

    // Each name is preceded by ';', so leads A and B log ";A;B".
    std::string line;
    for (const auto& lead : leads.Leads()) {
        line += ';';
        line += lead->Name();
    }
    log.Add(line);
}

void PushGridIntoModel(TVEXAMap* model, const TParamGrid& params) {
    if (!model) return;
    model->SetCoefLearn(params.GetParNetD("CoefLearn"));
    // Layer 3 takes Mu in the linear variant but MuInp in the perceptron variant.
    if (model->flInvMatr()) {
        model->Layer(kLayer3).SetMu(params.GetParNetD("Mu"));
    } else {
        TLayer& centersT1 = model->Layer(kPerceptronCentersT1);
        TLayer& hiddenIC = model->Layer(kHiddenIC);
        centersT1.SetMu(params.GetParNetD("Mu"));
        centersT1.SetNoise(params.GetParNetD("Noise"));
        hiddenIC.SetMu(params.GetParNetD("MuInp"));
        // Each layer's cells are set only after its Mu and Noise, so the cells receive the new
        // values.
        centersT1.SetAllNeurons(kMuNoise);
        model->Layer(kLayer3).SetMu(params.GetParNetD("MuInp"));
        hiddenIC.SetAllNeurons(kMu);
    }
    // Runs in both variants, after layer 3's Mu was set in the branch above.
    model->Layer(kLayer3).SetAllNeurons(kMu);
}

}  // namespace vexa
