/*
 * Tests the free model commands, each working on a TAppState or a single model. Recordings open
 * and close through the state. File names choose between the .net network format and the .xml
 * whole-model format. Opening a file either becomes the model or loads into the current one, and
 * leaves it unchanged on failure. The setup commands read TParamGrid values into the layers;
 * ModelSetupTest runs each of these for both the linear and the perceptron variant.
 */
#include "runs/ModelCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "brain/RecordingCanvas.h"
#include "numerics/Error.h"
#include "numerics/NumberText.h"
#include "numerics/Random.h"
#include "runs/AppState.h"
#include "runs/ChartModel.h"
#include "runs/LogSink.h"
#include "runs/ModelCreation.h"
#include "runs/ParamGrid.h"
#include "runs/RecordingFixture.h"
#include "runs/RunPreconditions.h"

namespace vexa {
namespace {

using test::LayerWeights;
constexpr bool kLinear = true;
constexpr bool kPerceptron = false;

// Gives the text of a thrown Error, or "no error", so one EXPECT checks both that a call fails and
// its message; other exceptions are not caught and fail the test.
std::string MessageOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

TEST(RecordingCommandsTest, OpenReplacesTheRecordingsAndAFailureKeepsThem) {
    test::TempDir dir;
    TAppState state;
    const std::string first = test::WriteRecording(dir, "a", {"Fp1", "Fp2", "Cz"});
    // Each lead name comes back with "_A1" appended.
    EXPECT_EQ(OpenRecordings(state, {first}),
              (std::vector<std::string>{"Fp1_A1", "Fp2_A1", "Cz_A1"}));
    const TEEGBinArray* opened = state.EEGArr.get();
    ASSERT_TRUE(opened);

    EXPECT_THROW(OpenRecordings(state, {dir.File("missing.exp")}), Error);
    // A failed open keeps the very same recording object.
    EXPECT_EQ(state.EEGArr.get(), opened);

    const std::string second = test::WriteRecording(dir, "b", {"O1", "O2"});
    // The returned names are the leads of the recording ("O1", "O2"), not one per file given.
    EXPECT_EQ(OpenRecordings(state, {second, second}).size(), 2u);
    EXPECT_EQ(state.EEGArr->Rows(), 600u);

    CloseRecordings(state);
    EXPECT_FALSE(state.EEGArr);
    // Closing twice is harmless.
    CloseRecordings(state);  // nothing open: nothing happens
    EXPECT_FALSE(state.EEGArr);
}

TEST(ModelFileKindTest, OnlyTheExactLowerCaseExtensionsAreKnown) {
    EXPECT_EQ(ModelFileKindOf("/a/b/MyNet.net"), TModelFileKind::Net);
    // Only the last extension counts, so "model.v2.xml" is an .xml file.
    EXPECT_EQ(ModelFileKindOf("model.v2.xml"), TModelFileKind::Xml);
    // Matching is case sensitive and looks only at the last component: "dir.net/MyNet" has no
    // extension, and "MyNet.net.bak" ends in ".bak".
    for (const char* name : {"MyNet.Net", "MyNet.NET", "model.XML", "MyNet", "dir.net/MyNet",
                             "MyNet.net.bak", "MyNet."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(MessageOf([&] { ModelFileKindOf(name); }), "Extention not detected");
    }
}

TEST(ModelCommandsTest, EveryModelCommandNeedsAModel) {
    const TAppState none;
    EXPECT_EQ(MessageOf([&] { RequireModel(none); }), "VEXA not Created");
}

class ModelFilesTest : public testing::Test {
  protected:
    ModelFilesTest() { state.SetOutputDir(dir.Path()); }

    test::TempDir dir;
    TAppState state;
    RecordingCanvas canvas;
};

TEST_F(ModelFilesTest, WithoutAModelAnXmlFileBecomesTheModelAndIsDrawn) {
    const auto saved = test::SmallModel(kPerceptron, dir);
    // New weights make the saved ones tell apart from a freshly made model's.
    saved->CentersT1().InitWeights();
    SaveModelFile(*saved, dir.File("m.xml"));
    SaveModelFile(*saved, dir.File("m.net"));

    // A .net file holds only a network, so it needs an existing model and gives the same refusal
    // as RequireModel.
    EXPECT_EQ(MessageOf([&] { OpenModelFile(state, dir.File("m.net"), &canvas, 128, nullptr); }),
              "VEXA not Created");
    EXPECT_FALSE(state.VEXAMap);

    int owner = 0;
    // The 256 passed here sets the colour gradient to 10 / 256 below.
    OpenModelFile(state, dir.File("m.xml"), &canvas, 256, &owner);
    ASSERT_TRUE(state.VEXAMap);
    const TVEXAMap& model = *state.VEXAMap;
    EXPECT_EQ(model.Owner(), &owner);
    EXPECT_EQ(model.Leads().Sites(), test::kModelSites);
    EXPECT_EQ(LayerWeights(model.CentersT1()), LayerWeights(saved->CentersT1()));
    EXPECT_EQ(model.BrainMap().Canvas(), &canvas);
    EXPECT_EQ(model.BrainMap().ScaleRect(), kScaleRect);
    EXPECT_DOUBLE_EQ(model.BrainMap().ColorGrad(), 10.0 / 256);
    EXPECT_TRUE(model.BrainMap().Repainting());
    EXPECT_FALSE(canvas.Of(RecordingCanvas::Kind::Rectangle).empty());
}

TEST_F(ModelFilesTest, WithAModelFilesLoadIntoItAndItsDrawingStaysBound) {
    const auto saved = test::SmallModel(kLinear, dir);
    saved->CentersT1().InitWeights();
    SaveModelFile(*saved, dir.File("m.net"));
    SaveModelFile(*saved, dir.File("m.xml"));

    state.VEXAMap = test::SmallModel(kLinear, dir);
    const TVEXAMap* current = state.VEXAMap.get();
    current->BrainMap().SetCanvas(&canvas);
    OpenModelFile(state, dir.File("m.net"), nullptr, 128, nullptr);
    // Loading goes into the existing model object; the pointer does not change.
    EXPECT_EQ(state.VEXAMap.get(), current);
    EXPECT_EQ(LayerWeights(current->CentersT1()), LayerWeights(saved->CentersT1()));
    current->CentersT1().InitWeights();
    OpenModelFile(state, dir.File("m.xml"), nullptr, 128, nullptr);
    EXPECT_EQ(state.VEXAMap.get(), current);
    EXPECT_EQ(LayerWeights(current->CentersT1()), LayerWeights(saved->CentersT1()));
    EXPECT_EQ(current->BrainMap().Canvas(), &canvas);

    // A broken file changes nothing.
    dir.Write("broken.xml", "<NeuronalNet");
    const std::vector<double> before = LayerWeights(current->CentersT1());
    current->CentersT1().InitWeights();
    const std::vector<double> changed = LayerWeights(current->CentersT1());
    EXPECT_THROW(OpenModelFile(state, dir.File("broken.xml"), nullptr, 128, nullptr), Error);
    // The load is all or nothing: the weights keep the redrawn values rather than the saved or
    // earlier ones.
    EXPECT_EQ(LayerWeights(current->CentersT1()), changed);
    // Makes sure the redraw really changed the weights, so the check above means something.
    EXPECT_NE(changed, before);
    EXPECT_EQ(MessageOf([&] { OpenModelFile(state, dir.File("m.Net"), nullptr, 128, nullptr); }),
              "Extention not detected");
}

// "OpenVEXA" of a network that does not fit the current model (another variant here) is
// refused, naming the file, and the model goes on with its own network.
TEST_F(ModelFilesTest, ANetworkFileOfAnotherShapeLeavesTheModelAsItWas) {
    // A perceptron network has 6 layers, and the linear model has 5.
    SaveModelFile(*test::SmallModel(kPerceptron, dir), dir.File("other.net"));
    state.VEXAMap = test::SmallModel(kLinear, dir);
    const TVEXAMap* current = state.VEXAMap.get();
    const std::vector<double> before = LayerWeights(current->CentersT1());
    const std::string message =
        MessageOf([&] { OpenModelFile(state, dir.File("other.net"), nullptr, 128, nullptr); });
    EXPECT_NE(message.find(dir.File("other.net")), std::string::npos) << message;
    EXPECT_NE(message.find("6 layers, but the model is of the linear variant"), std::string::npos)
        << message;
    EXPECT_EQ(state.VEXAMap.get(), current);
    EXPECT_EQ(current->LayerCount(), 5);
    EXPECT_EQ(LayerWeights(current->CentersT1()), before);
    TMemoryLog log;
    // The model still steps and logs its prediction after the refusal.
    StepModel(*state.VEXAMap, log);
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(ModelFilesTest, SaveWritesTheNetworkOrTheWholeModelByExtension) {
    const auto model = test::SmallModel(kLinear, dir);
    SaveModelFile(*model, dir.File("m.net"));
    SaveModelFile(*model, dir.File("m.xml"));
    // The .net file is exactly the network's stream, and the .xml file carries the model's own
    // attributes.
    EXPECT_EQ(dir.Read("m.net"), model->SaveToStream());
    EXPECT_NE(dir.Read("m.xml").find("NameVEXA=\"VEXA\""), std::string::npos);
    EXPECT_EQ(MessageOf([&] { SaveModelFile(*model, dir.File("m.XML")); }),
              "Extention not detected");
    // An unknown extension is refused before any file is written.
    EXPECT_FALSE(std::filesystem::exists(dir.File("m.XML")));
}

class ModelSetupTest : public testing::TestWithParam<bool> {
  protected:
    // The test parameter is true for the linear variant.
    ModelSetupTest() : model(test::SmallModel(GetParam(), dir)) {}

    test::TempDir dir;
    std::unique_ptr<TVEXAMap> model;
    TParamGrid params;
};

TEST_P(ModelSetupTest, InitCenterLayerTakesMuNoiseAndFreshWeightsFromTheGrid) {
    params.SetValue("Mu", "0,5");
    // Both a decimal comma and a decimal point are accepted.
    params.SetValue("Noise", "0.25");
    params.SetValue("InitWeight", "0,01");
    const std::vector<double> others = LayerWeights(model->ElectrodesT1());
    const std::vector<double> before = LayerWeights(model->CentersT1());
    InitCenterLayer(*model, params);
    const TLayer& centers = model->CentersT1();
    EXPECT_EQ(centers.Mu(), 0.5);
    EXPECT_EQ(centers.Noise(), 0.25);
    EXPECT_EQ(centers.InWeight(), 0.01);
    for (const auto& cell : centers.Neurons()) {
        EXPECT_EQ(cell->Mu(), 0.5);
        EXPECT_EQ(cell->Noise(), 0.25);
    }
    const std::vector<double> after = LayerWeights(centers);
    EXPECT_NE(after, before);
    // Fresh weights stay within the InitWeight magnitude of 0.01.
    for (const double w : after)
        EXPECT_LE(std::fabs(w), 0.01);
    // Only the centre layer is touched.
    EXPECT_EQ(LayerWeights(model->ElectrodesT1()), others);

    params.SetValue("Noise", "none");
    // A value that is not a number throws.
    EXPECT_THROW(InitCenterLayer(*model, params), Error);
}

TEST_P(ModelSetupTest, InitInputWeightsRedrawsOnlyThePerceptronsInputSideAndStartsASeries) {
    const bool linear = GetParam();
    TChartModel chart;
    TRunGlobals run;
    run.CurNumPoint = 17;
    std::vector<std::vector<double>> before;
    for (const auto& layer : model->Layers())
        before.push_back(LayerWeights(*layer));
    InitInputWeights(*model, chart, run);
    for (int i = 0; i < model->LayerCount(); ++i) {
        // Only layers 2 and 3 of the perceptron are redrawn; the linear model keeps all its
        // weights.
        const bool redrawn = !linear && (i == 2 || i == 3);
        EXPECT_EQ(LayerWeights(model->Layer(i)) != before[static_cast<std::size_t>(i)], redrawn)
            << i;
    }
    ASSERT_TRUE(run.CurRSeries);
    // The new series is the chart's last one, untitled and empty.
    EXPECT_EQ(chart.SeriesList().back(), run.CurRSeries);
    EXPECT_EQ(chart.SeriesList().size(), 2u);
    EXPECT_EQ(run.CurRSeries->Title(), "");
    EXPECT_EQ(run.CurRSeries->Count(), 0u);
    // The point counter goes back from 17 to 0 for the new series.
    EXPECT_EQ(run.CurNumPoint, 0);
}

TEST_P(ModelSetupTest, StepLogsThePrediction) {
    model->Activate(TArray1D{0.5, -0.5, 0.25, 1.0});
    TMemoryLog log;
    StepModel(*model, log);
    ASSERT_EQ(log.Count(), 1u);
    const std::string line = log.Lines()[0];
    EXPECT_EQ(line, model->GetPredictStr());
    // Four semicolons in the prediction text.
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 4);
}

TEST_P(ModelSetupTest, DrawFeedsOneRandomValuePerLeadAndPaintsTheBrain) {
    RecordingCanvas canvas;
    model->BrainMap().SetCanvas(&canvas);
    ASSERT_FALSE(model->BrainMap().Repainting());
    // A fixed seed makes the drawn values repeatable; clearing it afterwards gives later tests
    // their usual random sequence.
    SetRandomizeSeedForTests(41);
    TMemoryLog log;
    DrawRandomActivation(*model, log);
    SetRandomizeSeedForTests(std::nullopt);

    // One log line of the lead names, each preceded by a semicolon.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{";Fp1;Fp2;Cz;Pz"});
    EXPECT_TRUE(model->BrainMap().Repainting());
    RandomGenerator expected(41);
    for (int i = 0; i < model->Leads().Count(); ++i) {
        const float value = model->Leads()[i].InputValue();
        // Each value is (r - 0.5) * 2 for the next generator value r in order, so r = 0.75 gives
        // 0.5; the range checks below assume r lies in [0, 1).
        EXPECT_EQ(value, static_cast<float>((expected.Random() - 0.5) * 2.0)) << i;
        EXPECT_GE(value, -1.0f);
        EXPECT_LT(value, 1.0f);
    }
    // The frames, every voxel of the three slices, and the centres painted again.
    EXPECT_GT(canvas.Of(RecordingCanvas::Kind::Rectangle).size(), 100u);
}

TEST_P(ModelSetupTest, GridPushReachesTheLayersOfTheVariant) {
    const bool linear = GetParam();
    // Kept to show the linear variant ignores the grid's Noise.
    const double noiseBefore = model->CentersT1().Noise();
    params.SetValue("CoefLearn", "0,125");
    params.SetValue("Mu", "0,5");
    params.SetValue("Noise", "0,25");
    params.SetValue("MuInp", "0,75");
    PushGridIntoModel(model.get(), params);
    EXPECT_EQ(model->CoefLearn(), 0.125);
    const auto expectLayer = [&](const TLayer& layer, double mu) {
        SCOPED_TRACE(layer.NumLayer());
        EXPECT_EQ(layer.Mu(), mu);
        for (const auto& cell : layer.Neurons())
            EXPECT_EQ(cell->Mu(), mu);
    };
    expectLayer(model->CentersT1(), 0.5);
    if (linear) {
        // The linear variant takes neither Noise nor MuInp.
        EXPECT_EQ(model->CentersT1().Noise(), noiseBefore);
        EXPECT_EQ(model->CentersT1().Neuron(0).Noise(), noiseBefore);
        EXPECT_NE(model->CentersT0().Mu(), 0.75);
    } else {
        EXPECT_EQ(model->CentersT1().Noise(), 0.25);
        for (const auto& cell : model->CentersT1().Neurons())
            EXPECT_EQ(cell->Noise(), 0.25);
        expectLayer(model->HiddenIC(), 0.75);
        expectLayer(model->CentersT0(), 0.75);
    }

    // A value that does not convert ends the push there.
    params.SetValue("CoefLearn", "0,5");
    params.SetValue("Mu", "x");
    // CoefLearn is taken before the bad Mu stops the push; the layers keep the Mu of 0.5 from the
    // first push.
    EXPECT_THROW(PushGridIntoModel(model.get(), params), Error);
    EXPECT_EQ(model->CoefLearn(), 0.5);
    EXPECT_EQ(model->CentersT1().Mu(), 0.5);
}

TEST(GridPushTest, NothingHappensWithoutAModel) {
    TParamGrid params;
    params.SetValue("CoefLearn", "not a number");
    // With no model the grid is never read, so a bad value does not throw.
    EXPECT_NO_THROW(PushGridIntoModel(nullptr, params));
}

INSTANTIATE_TEST_SUITE_P(Variants, ModelSetupTest, testing::Values(kLinear, kPerceptron),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Names the instantiations Linear and Perceptron in test output.
                             return info.param ? "Linear" : "Perceptron";
                         });

}  // namespace
}  // namespace vexa
