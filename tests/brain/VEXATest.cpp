/*
 * Exercises TVEXA, a network that carries electrode values through a layer of T0 centres and a
 * layer of T1 centres, then back out to predicted electrodes through a lead field, in a linear
 * variant (pseudo-inverse) and a perceptron variant (Hidden IC). The fixture fixes the random seed
 * for each test, so initial weights repeat, and clears it afterwards. Model builds a model, points
 * its exchange files at a temporary folder and installs a lead field that the test keeps for its
 * own arithmetic. Each expected sum, rate and weight step is recomputed by hand with the small
 * helpers (Htanh, Sums, Multiply, Transpose) and compared with what the model stores. Most tests
 * call Activate or Check before Learn, because learning works on the state that the last forward
 * pass left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "brain/LeadFieldFixture.h"
#include "brain/PseudoInverse.h"
#include "brain/VEXA.h"
#include "eeg/ExpectError.h"
#include "neural/NetIntegrity.h"
#include "numerics/NumberText.h"
#include "numerics/Random.h"
#include "numerics/Statistics.h"
#include "support/TempDir.h"

namespace vexa {
namespace {

using enum TLayerType;
using enum TActivationFunctionType;
using test::Multiply;

// The value passed as the constructor's `linear` flag; flInvMatr() reports it back, and true
// selects the pseudo-inverse layout.
constexpr bool kLinear = true;
constexpr bool kPerceptron = false;

// Every weight of the network, layer by layer (cells in order, connections in order).
std::vector<TArray1D> WeightsByLayer(const TNeuronalNet& net) {
    // The outer index is the layer's position in Layers(), which later tests match with NumLayer()
    // to single out one layer.
    std::vector<TArray1D> all;
    for (const auto& layer : net.Layers()) {
        TArray1D w;
        for (const auto& cell : layer->Neurons())
            w.insert(w.end(), cell->Weights().begin(), cell->Weights().end());
        all.push_back(std::move(w));
    }
    return all;
}

// The weighted sums S of every layer, in the same order, used to show that a call left the network
// state untouched.
std::vector<TArray1D> SByLayer(const TNeuronalNet& net) {
    std::vector<TArray1D> all;
    for (const auto& layer : net.Layers())
        all.push_back(layer->GetS());
    return all;
}

class VEXATest : public ::testing::Test {
  protected:
    // A fixed seed makes the random initial weights the same on every run, so exact before/after
    // comparisons are repeatable.
    void SetUp() override { SetRandomizeSeedForTests(20240601); }
    // Clearing the seed keeps it from reaching tests outside this fixture.
    void TearDown() override { SetRandomizeSeedForTests(std::nullopt); }

    // A model with the lead field installed, exchange files going to the test's folder.
    std::unique_ptr<TVEXA> Model(int channels, int centres, bool linear) {
        // The constructor takes the centre count before the channel count.
        auto m =
            std::make_unique<TVEXA>(nullptr, centres, channels, linear, (channels + centres) / 2);
        m->SetOutputDir(dir.Path().string());
        // Kept in the fixture as channels rows by centres columns, so tests can predict electrodes
        // as lead x T1 sums themselves.
        lead = test::LeadField(channels, centres);
        m->SetResistances(lead);
        return m;
    }

    // A fresh folder per test, where the linear model's matr1.csv and matr2.csv are looked for.
    test::TempDir dir;
    TArray2D lead;
};

// ---- structure ----

struct ExpectedLayer {
    // Layer name as the model reports it, also used as the trace label.
    const char* name;
    TLayerType type;
    int cells;
    TActivationFunctionType function;
    double mu, nu, inWeight;  // NaN: not fixed by the layout
    // Expected names of the layer's input layers, in connection order.
    std::vector<const char*> inputs;
};

struct LayoutCase {
    const char* name;
    int channels, centres;
    bool linear;
    // Expected rate of the single "Inputs" subnet.
    double subnetNu;
    std::vector<ExpectedLayer> layers;
    // Lets gtest print a case by its name instead of its raw bytes.
    friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

class LayoutTest : public VEXATest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, LayersCellsAndSubnetAsLaidOut) {
    const LayoutCase& c = GetParam();
    // Built with no lead field installed, so the output-side weights are still in their initial
    // state.
    const TVEXA m(nullptr, c.centres, c.channels, c.linear, 0);
    EXPECT_EQ(m.flInvMatr(), c.linear);
    EXPECT_EQ(m.NumChan(), c.channels);
    EXPECT_EQ(m.NumCenters(), c.centres);
    // A fresh model learns with coefficient 0 until SetCoefLearn is called.
    EXPECT_EQ(m.CoefLearn(), 0.0);
    EXPECT_TRUE(test::IntegrityProblems(m).empty());
    // ASSERT stops here on a count mismatch, so the loop below never indexes past c.layers.
    ASSERT_EQ(m.LayerCount(), static_cast<int>(c.layers.size()));
    int cellCount = 0;
    for (int i = 0; i < m.LayerCount(); ++i) {
        const ExpectedLayer& s = c.layers[static_cast<std::size_t>(i)];
        const TLayer& layer = m.Layer(i);
        SCOPED_TRACE(s.name);
        EXPECT_EQ(layer.Name(), s.name);
        EXPECT_EQ(layer.LayerType(), s.type);
        ASSERT_EQ(layer.NeuronCount(), s.cells);
        cellCount += s.cells;
        EXPECT_EQ(layer.Alfa(), 1.0);
        // Mu is compared exactly, and the expected 0 for input, manager and output layers counts
        // too.
        EXPECT_EQ(layer.Mu(), s.mu);
        if (!std::isnan(s.nu)) {
            EXPECT_NEAR(layer.Nu(), s.nu, 5e-7);
        }
        if (!std::isnan(s.inWeight)) {
            EXPECT_NEAR(layer.InWeight(), s.inWeight, 5e-7);
        }
        // fanIn is the total cell count of the input layers, one connection per source cell; for
        // Hidden IC in Perceptron4x14 that is 4 electrodes + 1 manager = 5.
        std::vector<std::string> inputs;
        int fanIn = 0;
        for (const TLayer* in : layer.InputLayers()) {
            inputs.push_back(in->Name());
            fanIn += in->NeuronCount();
        }
        EXPECT_EQ(inputs, std::vector<std::string>(s.inputs.begin(), s.inputs.end()));
        for (const auto& cell : layer.Neurons()) {
            // The manager layer's single cell is checked on its own below.
            if (s.type == ManageL) continue;
            EXPECT_EQ(cell->ActivationFunction(), s.function);
            EXPECT_EQ(cell->Nu(), layer.Nu());
            EXPECT_EQ(cell->Mu(), layer.Mu());
            EXPECT_EQ(cell->Alfa(), 1.0);
            EXPECT_EQ(cell->ConnectionCount(), fanIn);
            if (s.type == OutputL) {
                EXPECT_EQ(cell->ErrorFunctionType(), TErrorFunctionType::efLinear);
            }
            // Random weights lie within the layer's scale; the others wait for the lead field.
            const bool random = !std::isnan(s.inWeight) && s.inWeight > 0;
            // NaN compares false with 0, so kAny layers count as waiting only by name, as
            // Electrodes T1 does; the linear Centers T0 waits because its inWeight is 0.
            const bool waiting = std::string(s.name) == "Electrodes T1" || s.inWeight == 0;
            for (const double w : cell->Weights()) {
                if (random) {
                    EXPECT_LE(std::fabs(w), layer.InWeight());
                    EXPECT_NE(w, 0.0);
                }
                if (waiting) {
                    EXPECT_EQ(w, 0.0);
                }
            }
        }
    }
    // The manager cell gives a constant 1, which other layers read as their bias.
    const TNeuron& bias = m.ManagerLayer().Neuron(0);
    EXPECT_EQ(bias.Name(), "Manager for Layer 3");
    EXPECT_EQ(bias.CellType(), TCellType::clManage);
    EXPECT_EQ(bias.ActivationFunction(), afLinear);
    EXPECT_EQ(bias.S(), 1.0);
    EXPECT_EQ(bias.StoredActivation(), 1.0);

    // The subnet groups every cell of the model; for Perceptron4x14, 1+4+16+14+14+4 = 53 cells.
    ASSERT_EQ(m.SubnetCount(), 1);
    const TSubnet& inputs = m.Subnet(0);
    EXPECT_EQ(inputs.Name(), "Inputs");
    EXPECT_NEAR(inputs.Nu(), c.subnetNu, 5e-7);
    EXPECT_EQ(inputs.Mu(), 0.3);
    EXPECT_EQ(inputs.NeuronCount(), cellCount);
}

// Marks a layer value the layout leaves free; the checks above skip it through isnan.
const double kAny = NaN;

// The perceptron case has six layers, with Hidden IC between the electrodes and the T0 centres.
// The linear case has five, and its Centers T0 reads the electrodes directly with weights of 0
// until the pseudo-inverse is installed.
INSTANTIATE_TEST_SUITE_P(
    Variants, LayoutTest,
    ::testing::Values(
        LayoutCase{
            "Perceptron4x14",
            4,
            14,
            kPerceptron,
            0.015556,
            {{"Manager Layer", ManageL, 1, afLinear, 0, 0, kAny, {}},
             {"Electrodes T0", InputL, 4, afLinear, 0, 0, kAny, {}},
             {"Hidden IC",
              HiddenL,
              16,
              afHtanh,
              0.3,
              0.174110,
              0.522330,
              {"Electrodes T0", "Manager Layer"}},
             {"Centers T0", OutputL, 14, afHtanh, 0.3, 0, 0.817556, {"Hidden IC", "Manager Layer"}},
             {"Centers T1",
              HiddenL,
              14,
              afLinear,
              0.3,
              0.119236,
              0.834654,
              {"Centers T0", "Manager Layer"}},
             {"Electrodes T1", OutputL, 4, afLinear, 0, 0, kAny, {"Centers T1"}}}},
        LayoutCase{"Linear19x30",
                   19,
                   30,
                   kLinear,
                   0.012245,
                   {{"Manager Layer", ManageL, 1, afLinear, 0, 0, kAny, {}},
                    {"Electrodes T0", InputL, 19, afLinear, 0, 0, kAny, {}},
                    {"Centers T0", OutputL, 30, afHtanh, 0, 0, 0, {"Electrodes T0"}},
                    {"Centers T1",
                     HiddenL,
                     30,
                     afLinear,
                     0.3,
                     0.111596,
                     0.781173,
                     {"Centers T0", "Manager Layer"}},
                    {"Electrodes T1", OutputL, 19, afLinear, 0, 0, kAny, {"Centers T1"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VEXATest, ManagerFeedsTheHiddenAndCentreLayersOfEachVariant) {
    for (const bool linear : {kLinear, kPerceptron}) {
        SCOPED_TRACE(linear ? "linear" : "perceptron");
        const TVEXA m(nullptr, 5, 4, linear, 0);
        const TNeuron& bias = m.ManagerLayer().Neuron(0);
        // True only if every cell of the layer has a connection from the manager cell.
        auto readsBias = [&bias](const TLayer& layer) {
            for (const auto& cell : layer.Neurons())
                if (!cell->GetConnection(bias)) return false;
            return true;
        };
        if (!linear) {
            EXPECT_TRUE(readsBias(m.HiddenIC()));
        }
        // The linear model's T0 centres take no bias, because their weights are exactly the
        // pseudo-inverse.
        EXPECT_EQ(readsBias(m.CentersT0()), !linear);
        EXPECT_TRUE(readsBias(m.CentersT1()));
        // The predicted electrodes never read the manager, so a prediction is a pure lead-field
        // product.
        EXPECT_FALSE(m.ElectrodesT1().Neuron(0).GetConnection(bias));
    }
}

// ---- lead field ----

TEST_F(VEXATest, LeadFieldBecomesTheOutputWeightsAndReadsBackTransposed) {
    // Runs both variants, because installation touches a different set of layers in each.
    for (const bool linear : {kLinear, kPerceptron}) {
        SCOPED_TRACE(linear ? "linear" : "perceptron");
        TVEXA m(nullptr, 5, 3, linear, 0);
        m.SetOutputDir(dir.Path().string());
        // A momentum is set before installing, to show that SetResistances writes weights but
        // leaves momentum as it was.
        m.Predicted(2).Connection(4).SetMomentW(0.25);
        const auto before = WeightsByLayer(m);
        const TArray2D r = test::LeadField(3, 5);
        m.SetResistances(r);
        for (int e = 0; e < 3; ++e)
            for (int c = 0; c < 5; ++c) {
                // Electrode e's connection c comes from centre c, so that connection's weight is
                // lead value r[e][c].
                EXPECT_EQ(m.Resistance(e, c), r[e][c]);
                EXPECT_EQ(&m.Predicted(e).SourceOf(c), &m.Center(c));
            }
        EXPECT_EQ(m.Predicted(2).Connection(4).MomentW(), 0.25);
        // The matrix read back is centres by channels, the transpose of what was installed.
        EXPECT_EQ(m.GetResistanceMatrix(), test::Transpose(r));
        const auto after = WeightsByLayer(m);
        for (int i = 0; i < m.LayerCount(); ++i)
            if (&m.Layer(i) != &m.ElectrodesT1() && (!linear || &m.Layer(i) != &m.CentersT0())) {
                EXPECT_EQ(after[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]);
            }
    }
}

// The linear model reads the electrodes through the pseudo-inverse: connection e of T0 centre c
// weighs Inv[c][e]. Lead field and inverse are left in the output folder.
TEST_F(VEXATest, LinearModelInstallsThePseudoInverseAndItsExchangeFiles) {
    const auto m = Model(4, 6, kLinear);
    // Compared exactly below, so the model's inverse must equal PseudoInverse of the same lead
    // field bit for bit.
    const TArray2D inverse = PseudoInverse(lead);
    for (int c = 0; c < 6; ++c)
        for (int e = 0; e < 4; ++e) {
            // The inverse is centres by channels, so T0 centre c reads electrode e with weight
            // inverse[c][e].
            EXPECT_EQ(m->CenterIn(c).Connection(e).Weight(), inverse[c][e]);
            EXPECT_EQ(&m->CenterIn(c).SourceOf(e), &m->ElectrodesT0().Neuron(e));
        }
    // Expected file content: each CSV line ended by CR LF.
    auto text = [](const TArray2D& matrix) {
        std::string t;
        for (const std::string& line : MatrixCsvLines(matrix))
            t += line + "\r\n";
        return t;
    };
    EXPECT_EQ(dir.Read("matr1.csv"), text(lead));
    EXPECT_EQ(dir.Read("matr2.csv"), text(inverse));
}

struct ShapeCase {
    const char* name;
    // Builds the malformed lead field afresh for each run.
    TArray2D (*make)();
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

class WrongShapeTest : public VEXATest, public ::testing::WithParamInterface<ShapeCase> {};

// NumChan rows of NumCenters values or nothing: a lead field of another shape, even in one row
// only, leaves every weight as it was and runs no pseudo-inverse.
TEST_P(WrongShapeTest, ChangesNothing) {
    // The linear model writes matr1.csv when a lead field is accepted, so the file's absence also
    // shows the rejection.
    for (const bool linear : {kLinear, kPerceptron}) {
        TVEXA m(nullptr, 5, 3, linear, 0);
        m.SetOutputDir(dir.Path().string());
        const auto before = WeightsByLayer(m);
        m.SetResistances(GetParam().make());
        EXPECT_EQ(WeightsByLayer(m), before);
        EXPECT_FALSE(std::filesystem::exists(dir.File("matr1.csv")));
    }
}

// Each case is checked against a model of 3 channels and 5 centres: 3x6, 2x5, a last row of 4
// values and a middle row of 6 values.
INSTANTIATE_TEST_SUITE_P(
    LeadFields, WrongShapeTest,
    ::testing::Values(ShapeCase{"OneCentreTooMany", [] { return test::LeadField(3, 6); }},
                      ShapeCase{"OneLeadTooFew", [] { return test::LeadField(2, 5); }},
                      ShapeCase{"LastRowShort",
                                [] {
                                    TArray2D r = test::LeadField(3, 5);
                                    r[2].pop_back();
                                    return r;
                                }},
                      ShapeCase{"MiddleRowLong",
                                [] {
                                    TArray2D r = test::LeadField(3, 5);
                                    r[1].push_back(1);
                                    return r;
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- forward pass ----

// tanh(S / 2) is the htanh activation at Alfa 1.
TArray1D Htanh(const TArray1D& s) {
    // For example, S = 2 gives tanh(1), about 0.7616.
    TArray1D a(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        a[i] = std::tanh(s[i] / 2);
    return a;
}

// The weighted sums of a layer whose cells read `source` first and then, when `bias`, the
// manager's constant 1.
TArray1D Sums(const TLayer& layer, const TArray1D& source, bool bias) {
    // Assumes each cell's connections list the source cells first and the manager last, so weight
    // source.size() is the bias; a T1 centre of a 6-centre model has weights 0..5 for the T0
    // centres and weight 6 for the manager.
    TArray1D s(static_cast<std::size_t>(layer.NeuronCount()));
    for (int i = 0; i < layer.NeuronCount(); ++i) {
        const auto w = layer.Neuron(i).Weights();
        double sum = 0;
        for (std::size_t k = 0; k < source.size(); ++k)
            sum += w[k] * source[k];
        if (bias) sum += w[source.size()];
        s[static_cast<std::size_t>(i)] = sum;
    }
    return s;
}

void ExpectNear(const TArray1D& actual, const TArray1D& expected, double tolerance) {
    // ASSERT stops before indexing vectors of different sizes; each mismatch is reported with its
    // index.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "at " << i;
}

TEST_F(VEXATest, ActivateCarriesElectrodesThroughTheCentresToThePrediction) {
    const TArray1D x{0.3, -1.2, 0.8, 2.0};
    for (const bool linear : {kLinear, kPerceptron}) {
        SCOPED_TRACE(linear ? "linear" : "perceptron");
        const auto m = Model(4, 6, linear);
        m->Activate(x);
        // Linear: T0 sums are the pseudo-inverse times the electrodes, with no bias. Perceptron:
        // Hidden IC sums with bias go through htanh, then into the T0 sums with bias.
        const TArray1D s0 = linear
                                ? Multiply(PseudoInverse(lead), x)
                                : Sums(m->CentersT0(), Htanh(Sums(m->HiddenIC(), x, true)), true);
        ExpectNear(m->CentersT0().GetS(), s0, 1e-12);
        const TArray1D c0 = Htanh(s0);
        // T1 centres are linear at Alfa 1, so their sums are also their outputs, and the
        // prediction is lead x c1.
        const TArray1D c1 = Sums(m->CentersT1(), c0, true);
        ExpectNear(m->CentersT1().GetS(), c1, 1e-12);
        // A looser tolerance here, since the prediction adds up more products of larger size.
        ExpectNear(m->GetPredictVec(), Multiply(lead, c1), 1e-9);
        // The electrode layer keeps the input values unchanged as its S.
        EXPECT_EQ(m->ElectrodesT0().GetS(), x);
    }
}

TEST_F(VEXATest, ShortInputRaisesAtTheFirstMissingValueAndReadsNoFurther) {
    const auto m = Model(4, 6, kLinear);
    // A first full pass, so a prediction exists to compare against afterwards.
    m->Activate({1, 1, 1, 1});
    const TArray1D predicted = m->GetPredictVec();
    EXPECT_EQ(test::Message([&] { m->Activate({0.5, -0.5}); }), "Error Setting Input coord 1:2");
    // The values given are written before the error is raised: electrodes 0 and 1 take them, while
    // electrodes 2 and 3 keep the earlier 1.
    EXPECT_EQ(m->ElectrodesT0().GetS(), (TArray1D{0.5, -0.5, 1, 1}));
    EXPECT_EQ(m->ElectrodesT0().Neuron(1).RawValue(), -0.5);
    EXPECT_EQ(m->GetPredictVec(), predicted);  // no forward pass
    // An empty vector raises as well.
    EXPECT_EQ(test::Message([&] { m->SetInput({}); }), "Error Setting Input coord 1:0");
    // A longer vector: the extra values are not read.
    m->SetInput({1, 2, 3, 4, 5});
    EXPECT_EQ(m->ElectrodesT0().GetS(), (TArray1D{1, 2, 3, 4}));
}

TEST_F(VEXATest, StepContextMovesTheT1StateIntoT0AndPredictsAgain) {
    const auto m = Model(4, 6, kPerceptron);
    m->Activate({0.3, -1.2, 0.8, 2.0});
    const TArray1D t1 = m->CentersT1().GetS();
    // The T1 sums become the T0 sums; the T0 activations, the T1 sums and the prediction are then
    // computed again from them.
    m->StepContext();
    EXPECT_EQ(m->CentersT0().GetS(), t1);
    const TArray1D c0 = Htanh(t1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m->CenterIn(i).StoredActivation(), c0[static_cast<std::size_t>(i)]);
    const TArray1D c1 = Sums(m->CentersT1(), c0, true);
    ExpectNear(m->CentersT1().GetS(), c1, 1e-12);
    ExpectNear(m->GetPredictVec(), Multiply(lead, c1), 1e-9);
}

// ---- check and learn ----

TEST_F(VEXATest, CheckMeasuresWithoutLearning) {
    const auto m = Model(4, 6, kLinear);
    m->Activate({0.3, -1.2, 0.8, 2.0});
    const TArray1D predicted = m->GetPredictVec();
    const TArray1D target{1, 2, -3, 0.5};
    const auto before = WeightsByLayer(*m);
    // Check stores target minus prediction per electrode and returns the mean absolute difference
    // over the 4 electrodes.
    const double error = m->Check(target);
    double sum = 0, absSum = 0;
    for (std::size_t e = 0; e < 4; ++e) {
        const double d = target[e] - predicted[e];
        EXPECT_DOUBLE_EQ(m->GetErrorTargets()[e], d);
        sum += d;
        absSum += std::fabs(d);
    }
    EXPECT_DOUBLE_EQ(error, absSum / 4);
    // The stored average is the plain signed sum of the differences, not divided by the count.
    EXPECT_DOUBLE_EQ(m->GetAvgErrorTargets(), sum);
    // A second Check returns the same value, so measuring changes no state that affects the error.
    EXPECT_EQ(m->Check(target), error);
    EXPECT_EQ(WeightsByLayer(*m), before);

    // A 3-value target against 4 channels raises kSetTarget and leaves every weight as it was.
    test::ExpectError([&] { m->Check({1, 2, 3}); }, {msg::kSetTarget});
    EXPECT_EQ(WeightsByLayer(*m), before);
}

TEST_F(VEXATest, LearnWithoutCoefficientChangesNothing) {
    for (const bool linear : {kLinear, kPerceptron}) {
        const auto m = Model(4, 6, linear);
        m->Activate({0.3, -1.2, 0.8, 2.0});
        const TArray1D target{1, 2, -3, 0.5};
        const double error = m->Check(target);
        const auto before = WeightsByLayer(*m);
        // With CoefLearn still 0, Learn only measures: it returns the Check error, sets the rate
        // to 0 and moves no weight.
        EXPECT_EQ(m->Learn(target), error);
        EXPECT_EQ(m->Nu(), 0.0);
        for (const auto& cell : m->CentersT1().Neurons())
            EXPECT_EQ(cell->Nu(), 0.0);
        EXPECT_EQ(WeightsByLayer(*m), before);
    }
}

struct RateCase {
    const char* name;
    // Expected Nu as a fraction of CoefLearn.
    double targetFactor;  // target = factor x prediction
    double rateOfCoef;
    friend void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }
};

class RateTest : public VEXATest, public ::testing::WithParamInterface<RateCase> {};

// The rate follows the largest relative output error and never exceeds CoefLearn: a target of
// twice the prediction misses by half of it everywhere (0.5); a target of 0 by far more than 1.
TEST_P(RateTest, RateIsCappedAtCoefLearn) {
    const auto m = Model(4, 6, kLinear);
    m->SetCoefLearn(0.002);
    m->Activate({0.3, -1.2, 0.8, 2.0});
    // The target is derived from the prediction, so the relative error is the same at every
    // electrode; factor 2 gives |2p-p|/|2p| = 0.5 and Nu = 0.001.
    TArray1D target = m->GetPredictVec();
    for (double& t : target)
        t *= GetParam().targetFactor;
    m->Learn(target);
    // With factor 0 every target is 0, so the relative error has a zero divisor, and the rate is
    // still held to CoefLearn, 0.002.
    EXPECT_DOUBLE_EQ(m->Nu(), 0.002 * GetParam().rateOfCoef);
    for (const auto& cell : m->CentersT1().Neurons())
        EXPECT_EQ(cell->Nu(), m->Nu());
}

INSTANTIATE_TEST_SUITE_P(Errors, RateTest,
                         ::testing::Values(RateCase{"HalfMissed", 2.0, 0.5},
                                           RateCase{"ZeroTarget", 0.0, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// One step of the delta rule on the T1 centres only: each T1 centre's error is the output
// errors weighed by its lead-field column, and its weights move by rate x error x the source's
// activation (the momentum starts at 0 and there is no noise). The result is the error before
// the step.
TEST_F(VEXATest, LearnMovesOnlyTheT1CentreWeightsByTheDeltaRule) {
    for (const bool linear : {kLinear, kPerceptron}) {
        SCOPED_TRACE(linear ? "linear" : "perceptron");
        const auto m = Model(4, 6, linear);
        m->SetCoefLearn(0.002);
        m->Activate({0.3, -1.2, 0.8, 2.0});
        const TArray1D target{1, 2, -3, 0.5};
        const TArray1D predicted = m->GetPredictVec();
        const double error = m->Check(target);
        // The sources of each T1 centre in connection order: the 6 T0 activations, with the
        // manager's constant 1 appended to match the seventh weight.
        TArray1D c0(6);
        for (int j = 0; j < 6; ++j)
            c0[static_cast<std::size_t>(j)] = m->CenterIn(j).StoredActivation();
        c0.push_back(1.0);  // the manager
        auto before = WeightsByLayer(*m);

        EXPECT_EQ(m->Learn(target), error);

        double largest = 0;
        TArray1D outputError(4);
        for (std::size_t e = 0; e < 4; ++e) {
            outputError[e] = target[e] - predicted[e];
            // The targets here are all nonzero, so each ratio is finite.
            largest = std::max(largest, std::fabs(outputError[e] / target[e]));
        }
        // The largest relative error times CoefLearn, capped at CoefLearn.
        const double nu = std::min(largest * 0.002, 0.002);
        EXPECT_DOUBLE_EQ(m->Nu(), nu);
        // The lead field is 4x6, so its transpose times the 4 output errors gives one error per
        // centre, 6 in all.
        const TArray1D centreError = Multiply(test::Transpose(lead), outputError);
        auto after = WeightsByLayer(*m);
        const auto t1 = static_cast<std::size_t>(m->CentersT1().NumLayer());
        for (std::size_t i = 0; i < 6; ++i)
            for (std::size_t j = 0; j < 7; ++j) {
                // Each T1 centre has 7 weights (6 T0 centres + manager), so weight j of centre i
                // sits at i*7+j.
                const double w0 = before[t1][i * 7 + j];
                // nu*centreError is grouped first, as in the expected rounding, which allows a
                // 1e-15 tolerance.
                EXPECT_NEAR(after[t1][i * 7 + j], w0 + c0[j] * (nu * centreError[i]), 1e-15);
            }
        // With the T1 entries removed, all other layers must match exactly.
        before.erase(before.begin() + static_cast<std::ptrdiff_t>(t1));
        after.erase(after.begin() + static_cast<std::ptrdiff_t>(t1));
        EXPECT_EQ(after, before);
    }
}

// ---- inverse learning ----

TEST_F(VEXATest, LearnInvOnTheLinearModelRaisesBeforeChangingAnything) {
    const auto m = Model(4, 6, kLinear);
    m->SetCoefLearn(0.002);
    m->Activate({0.3, -1.2, 0.8, 2.0});
    const auto weights = WeightsByLayer(*m);
    const auto s = SByLayer(*m);
    const double nu = m->Nu();
    // A copy of the global generator, used to show that LearnInv draws no random numbers before
    // raising.
    RandomGenerator generator = GlobalRandom();
    EXPECT_EQ(test::Message([&] { m->LearnInv(); }),
              "LearnInv is not used when using pseudoinvert matrix!");
    EXPECT_EQ(WeightsByLayer(*m), weights);
    EXPECT_EQ(SByLayer(*m), s);
    EXPECT_EQ(m->Nu(), nu);
    // The next draws agree, so the global generator was not advanced.
    EXPECT_EQ(GlobalRandom().NextU64(), generator.NextU64());
}

// A random T1 state goes out through the lead field and comes back through Hidden IC; the T0
// centres and Hidden IC learn from the difference, the rest stays.
TEST_F(VEXATest, LearnInvTrainsTheInputSideOnly) {
    const auto m = Model(4, 6, kPerceptron);
    m->SetCoefLearn(0.002);
    const double hiddenNu = m->HiddenIC().Nu();
    auto before = WeightsByLayer(*m);

    // Only the perceptron model supports this; no Activate is needed, because LearnInv sets its
    // own state.
    const double r = m->LearnInv();

    // The drawn T1 state lies in [-1, 1).
    const TArray1D truth = m->CentersT1().GetS();
    for (const double v : truth) {
        EXPECT_GE(v, -1.0);
        EXPECT_LT(v, 1.0);
    }
    ExpectNear(m->GetPredictVec(), Multiply(lead, truth), 1e-9);
    // The prediction is fed back as the electrode input for the return path.
    EXPECT_EQ(m->ElectrodesT0().GetS(), m->GetPredictVec());
    // The result is the correlation between the drawn state and the T0 sums recovered from the
    // prediction.
    EXPECT_EQ(r, Correl(0, 0, 6, truth, m->CentersT0().GetS()));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m->CenterIn(i).D(), truth[static_cast<std::size_t>(i)]);

    // Hidden IC's rate stays as it was, even though its weights move.
    EXPECT_EQ(m->HiddenIC().Nu(), hiddenNu);
    EXPECT_GT(m->CentersT0().Nu(), 0.0);
    EXPECT_LE(m->CentersT0().Nu(), 0.002);
    // The rate used on the T0 centres is also what the model reports as its Nu.
    EXPECT_EQ(m->Nu(), m->CentersT0().Nu());

    auto after = WeightsByLayer(*m);
    for (const TLayer* changed : {&m->HiddenIC(), &m->CentersT0()}) {
        const auto i = static_cast<std::size_t>(changed->NumLayer());
        EXPECT_NE(after[i], before[i]) << changed->Name();
    }
    for (const TLayer* kept : {&m->CentersT1(), &m->ElectrodesT1()}) {
        const auto i = static_cast<std::size_t>(kept->NumLayer());
        EXPECT_EQ(after[i], before[i]) << kept->Name();
    }
}

// ---- read-outs ----

TEST_F(VEXATest, CentreWeightsAreListedByT1CentreThenT0Centre) {
    // 3 centres and 4 channels; weights are written directly, so no lead field is needed.
    TVEXA m(nullptr, 3, 4, kPerceptron, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m.Center(i).GetConnection(m.CenterIn(j))->SetWeight(10 * i + j);
    const TArray1D w = m.GetWeights();
    // Listed row by row: all sources of T1 centre 0 first.
    EXPECT_EQ(w, (TArray1D{0, 1, 2, 10, 11, 12, 20, 21, 22}));
    EXPECT_EQ(w[5], 12);  // from T0 centre 2 into T1 centre 1
    EXPECT_EQ(m.GetWeights2D(), (TArray2D{{0, 1, 2}, {10, 11, 12}, {20, 21, 22}}));
}

TEST_F(VEXATest, CentreWeightsOfRewiredCellsTakeTheLastConnectionOrRaise) {
    TVEXA m(nullptr, 3, 4, kPerceptron, 0);
    // A second connection from T0 centre 1 into T1 centre 2 is the one read; a reused buffer
    // is refilled whole.
    m.Center(2).Connect(m.CenterIn(1), false).SetWeight(7);
    // A larger buffer filled with -1, to show the call resizes it to 3x3 and overwrites every
    // entry.
    TArray1D w(100, -1.0);
    m.GetWeights(w);
    ASSERT_EQ(w.size(), 9u);
    // Index 2*3+1 = 7 shows the later connection's 7.
    EXPECT_EQ(w[7], 7);
    EXPECT_EQ(w[8], m.Center(2).Weights()[2]);
    EXPECT_EQ(w[0], m.Center(0).Weights()[0]);
    EXPECT_EQ(w, m.GetWeights());
    // Once T1 centre 1 has no connection from T0 centre 0, reading the weights raises Error.
    m.Center(1).Disconnect(m.CenterIn(0));
    EXPECT_THROW(m.GetWeights(), Error);
}

TEST_F(VEXATest, TextFormsUseTheUsersSeparatorAndEndEveryValueWithASemicolon) {
    // 2 channels and 4 centres.
    const auto m = Model(2, 4, kPerceptron);
    m->Activate({0.25, 1E-5});
    // Stored activations are set directly, so the expected text is known.
    m->Predicted(0).SetStoredActivation(0.5);
    m->Predicted(1).SetStoredActivation(-1);
    {
        // The separator applies only inside this block.
        const ScopedDecimalSeparator point('.');
        EXPECT_EQ(m->GetPredictStr(), "0.5;-1;");
        // 1E-5 keeps its exponent form under either separator.
        EXPECT_EQ(m->GetInputStr(), "0.25;1E-5;");
    }
    const ScopedDecimalSeparator comma(',');
    EXPECT_EQ(m->GetPredictStr(), "0,5;-1;");
    EXPECT_EQ(m->GetInputStr(), "0,25;1E-5;");
    std::string centres;
    for (int i = 0; i < 4; ++i)
        centres += FormatGeneral(m->Center(i).StoredActivation(), ',') + ";";
    EXPECT_EQ(m->GetCentersStr(), centres);
}

// ---- parameters and counts ----

TEST_F(VEXATest, RateAndMomentumAreThoseOfTheT1Centres) {
    const auto m = Model(4, 6, kLinear);
    // Read through the base class, to show that TVEXA's own Nu and SetNu refer to the T1 centres
    // and leave the network-wide value alone.
    const double netNu = static_cast<const TNeuronalNet&>(*m).Nu();
    m->SetNu(0.05);
    m->SetMu(0.7);
    EXPECT_EQ(m->CentersT1().Nu(), 0.05);
    EXPECT_EQ(m->CentersT1().Mu(), 0.7);
    for (const auto& cell : m->CentersT1().Neurons()) {
        EXPECT_EQ(cell->Nu(), 0.05);
        EXPECT_EQ(cell->Mu(), 0.7);
    }
    // Only the T1 centres take the momentum; the T0 centres keep 0.
    EXPECT_EQ(m->CentersT0().Mu(), 0.0);
    EXPECT_EQ(static_cast<const TNeuronalNet&>(*m).Nu(), netNu);
}

TEST_F(VEXATest, InitCenterWeightsRedrawsOnlyTheT1CentreWeights) {
    const auto m = Model(4, 6, kPerceptron);
    auto before = WeightsByLayer(*m);
    // Sets the T1 scale and draws new T1 weights within plus or minus 0.2.
    m->InitCenterWeights(0.2);
    EXPECT_EQ(m->CentersT1().InWeight(), 0.2);
    auto after = WeightsByLayer(*m);
    const auto t1 = static_cast<std::size_t>(m->CentersT1().NumLayer());
    // With the fixed seed, the new draw differs from the initial one.
    EXPECT_NE(after[t1], before[t1]);
    for (const double w : after[t1])
        EXPECT_LE(std::fabs(w), 0.2);
    after.erase(after.begin() + static_cast<std::ptrdiff_t>(t1));
    before.erase(before.begin() + static_cast<std::ptrdiff_t>(t1));
    EXPECT_EQ(after, before);
}

TEST_F(VEXATest, NewCentreCountRebuildsBothCentreLayersWithZeroWeights) {
    for (const bool linear : {kLinear, kPerceptron}) {
        SCOPED_TRACE(linear ? "linear" : "perceptron");
        const auto m = Model(4, 6, linear);
        const auto before = WeightsByLayer(*m);
        // The same count is a no-op: every weight stays, the lead field included.
        m->SetNumCenters(6);
        EXPECT_EQ(WeightsByLayer(*m), before);

        m->SetNumCenters(9);
        EXPECT_EQ(m->NumCenters(), 9);
        EXPECT_TRUE(test::IntegrityProblems(*m).empty());
        EXPECT_EQ(m->CentersT0().NeuronCount(), 9);
        EXPECT_EQ(m->CentersT1().NeuronCount(), 9);
        // A linear T0 centre reads the 4 electrodes; a perceptron one reads 16 Hidden IC cells +
        // manager = 17.
        EXPECT_EQ(m->CenterIn(0).ConnectionCount(), linear ? 4 : 17);
        // 9 T0 centres + manager = 10.
        EXPECT_EQ(m->Center(0).ConnectionCount(), 10);
        // Each predicted electrode reads all 9 centres and no manager.
        EXPECT_EQ(m->Predicted(0).ConnectionCount(), 9);
        // The rebuilt layers start at zero, so the installed lead field is not carried over.
        for (const TLayer* layer : {&m->CentersT0(), &m->CentersT1(), &m->ElectrodesT1()})
            for (const auto& cell : layer->Neurons())
                for (const double w : cell->Weights())
                    EXPECT_EQ(w, 0.0);
        // 9 T1 centres x 9 T0 centres = 81.
        EXPECT_EQ(m->GetWeights().size(), 81u);
    }
}

TEST_F(VEXATest, NewChannelCountRebuildsBothElectrodeLayers) {
    const auto m = Model(4, 6, kPerceptron);
    // From 4 to 5 channels.
    m->SetNumChan(5);
    EXPECT_EQ(m->NumChan(), 5);
    EXPECT_TRUE(test::IntegrityProblems(*m).empty());
    EXPECT_EQ(m->ElectrodesT0().NeuronCount(), 5);
    EXPECT_EQ(m->ElectrodesT1().NeuronCount(), 5);
    // Hidden IC keeps its 16 cells; each now reads 5 electrodes + manager = 6.
    EXPECT_EQ(m->HiddenIC().NeuronCount(), 16);
    EXPECT_EQ(m->HiddenIC().Neuron(0).ConnectionCount(), 6);
    // T0 centres still read 16 Hidden IC cells + manager = 17.
    EXPECT_EQ(m->CenterIn(0).ConnectionCount(), 17);
    // Each predicted electrode still reads the 6 centres.
    EXPECT_EQ(m->Predicted(4).ConnectionCount(), 6);
    // An input of the new length passes through the rebuilt layers.
    m->Activate({1, 2, 3, 4, 5});
    EXPECT_EQ(m->GetPredictVec().size(), 5u);
}

}  // namespace
}  // namespace vexa
