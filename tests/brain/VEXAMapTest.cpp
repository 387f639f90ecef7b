/*
 * Tests a brain model built from electrode sites, a centre kind, a count and a variant. It checks
 * the numbering of the leads, the counts of centres and layers, and the lead field installed as
 * weights, using ExpectedResist, which gives a voxel's value for a site. It also checks per-site
 * access to lead values, the input checks of Activate, the painting of the brain map, and
 * SetMontage, which replaces the sites without changing their number.
 */
#include "brain/VEXAMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brain/ModelFixture.h"
#include "eeg/ExpectError.h"

namespace vexa {
namespace {

using enum TCenterType;
using test::ExpectedResist;
using test::ExpectError;
using test::kFourSites;
using test::kLinear;
using test::kPerceptron;

class VEXAMapTest : public test::ModelTest {};

TEST_F(VEXAMapTest, FourSiteLobeModelIsBuiltInOrderWithTheLeadFieldOfItsCentreVoxels) {
    // The perceptron variant has 6 layers and the linear one 5, so the electrode T1 layer is the
    // last in each.
    for (const bool linear : {kPerceptron, kLinear}) {
        SCOPED_TRACE(linear);
        // The lobe kind ignores the count: 99 still gives 14 centres.
        auto model = Make(kFourSites, ctLobe, 99, linear);
        const TLeadsMap& leads = model->Leads();
        ASSERT_EQ(leads.Count(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(leads[i].Num(), i);
            EXPECT_EQ(leads[i].GetNum(), i);
            EXPECT_EQ(leads[i].Lead(), kFourSites[std::size_t(i)]);
        }
        EXPECT_EQ(leads[2].Name(), "Cz");
        EXPECT_EQ(model->CenterType(), ctLobe);
        EXPECT_EQ(model->Centers().Count(), 14);
        EXPECT_EQ(model->NumChan(), 4);
        EXPECT_EQ(model->NumCenters(), 14);
        EXPECT_EQ(model->flInvMatr(), linear);
        EXPECT_EQ(model->LayerCount(), linear ? 5 : 6);
        EXPECT_EQ(model->BrainMap().Owner(), model.get());
        EXPECT_EQ(model->Centers().Owner(), model.get());

        // Electrodes T1 (layer 5 or 4) carries 1000 / r^2 of each centre's centre voxel.
        const TLayer& out = model->Layer(linear ? 4 : 5);
        for (int e = 0; e < 4; ++e)
            for (int c = 0; c < 14; ++c) {
                const TBrainCenter& centre = model->Centers()[c];
                const double expected = ExpectedResist(centre.CenterVox().Num(), kFourSites[e]);
                // The tolerance is relative, expected × 1e-12, since the values differ widely in
                // size across centres and sites.
                EXPECT_NEAR(out.Neuron(e).Weights()[std::size_t(c)], expected, expected * 1e-12);
            }
        // Only the centre voxel counts: another member of the frontal lobe lies elsewhere.
        const TBrainCenter& frontal = model->Centers()[2];
        ASSERT_GT(frontal.Count(), 1);
        // If the first member is the centre voxel, the second is taken instead.
        const int other =
            frontal[0].Num() == frontal.CenterVox().Num() ? frontal[1].Num() : frontal[0].Num();
        EXPECT_NE(model->Resistance(0, 2), ExpectedResist(other, TLeads::Fp1));
    }
}

TEST_F(VEXAMapTest, C6ReachesTheLargestLeadFieldValueOfAnySite) {
    // Step 149 puts centre 11 on the atlas row nearest to C6.
    auto model = Make({TLeads::Fz, TLeads::C6}, ctSome, 16, kLinear);
    ASSERT_EQ(model->Centers().Count(), 16);
    const TVoxel& nearest = model->Centers()[11].CenterVox();
    EXPECT_EQ(nearest.Num(), 1788);
    EXPECT_EQ(nearest.X(), 67);
    EXPECT_EQ(nearest.Y(), -18);
    EXPECT_EQ(nearest.Z(), 36);
    // The value is checked both against a fixed number and against ExpectedResist for the same
    // voxel and site.
    EXPECT_NEAR(model->Resistance(1, 11), 7.3609, 1e-4);
    EXPECT_NEAR(model->Resistance(1, 11), ExpectedResist(1788, TLeads::C6), 1e-12);

    double largest = 0;
    // Scans every voxel against every site but the last one of the table, so the C6 weight of
    // centre 11 must equal the maximum found.
    for (int site = 0; site < kLeadCount - 1; ++site)
        for (const TVoxel& v : model->BrainMap().Voxels())
            largest = std::max(largest, v.Resist(ElectrodesCoord[std::size_t(site)]));
    EXPECT_EQ(largest, model->Resistance(1, 11));
}

TEST_F(VEXAMapTest, VoxelModelHasACentrePerVoxelAndTheMapsLeadField) {
    auto model = Make({TLeads::Cz, TLeads::C6, TLeads::O1, TLeads::Unq}, ctVoxel, 4, kLinear);
    ASSERT_EQ(model->NumCenters(), kVoxelCount);
    ASSERT_EQ(model->Centers().Count(), kVoxelCount);
    // Each voxel centre refers to the map's own voxel object.
    EXPECT_EQ(&model->Centers()[1234].CenterVox(), &model->BrainMap()[1234]);
    const TArray2D field = model->GetResistanceMatrix();  // [centre][lead]
    const TArray1D c6 = model->BrainMap().GetRes(ElectrodesCoord[Ord(TLeads::C6)]);
    const TArray1D unq = model->BrainMap().GetRes(ElectrodesCoord[Ord(TLeads::Unq)]);
    for (int c = 0; c < kVoxelCount; ++c) {
        // Column 1 is C6 and column 3 is Unq, and each must match the map's own GetRes for that
        // site at every voxel.
        ASSERT_EQ(field[std::size_t(c)][1], c6[std::size_t(c)]);
        ASSERT_EQ(field[std::size_t(c)][3], unq[std::size_t(c)]);
    }
    EXPECT_NEAR(field[738][3], 1000.0 / 54, 1e-9);  // Unq lies at the origin

    model->SetCoefLearn(0.002);
    // A learning step on the full voxel model must still give a finite error and finite
    // predictions.
    model->Activate(test::Input(4));
    const double error = model->Learn(test::Input(4, -0.3));
    EXPECT_TRUE(std::isfinite(error));
    for (const double p : model->GetPredictVec())
        EXPECT_TRUE(std::isfinite(p));
}

TEST_F(VEXAMapTest, BySiteAccessReadsTheLastLeadOfASiteAndWritesAllOfThem) {
    const TArrayLeads sites{TLeads::Fp1, TLeads::Cz, TLeads::Fp1, TLeads::Unq, TLeads::Unq};
    auto model = Make(sites, ctLobe, 0, kLinear);
    TLeadsMap& leads = model->Leads();
    ASSERT_EQ(leads.Count(), 5);
    EXPECT_EQ(leads[3].Name(), "Unqnown");
    // A site that appears twice is read from its last lead: Fp1 from lead 2, Unq from lead 4; Pz
    // is not in the montage.
    EXPECT_EQ(model->Lead(TLeads::Fp1), &leads[2]);
    EXPECT_EQ(model->Lead(TLeads::Unq), &leads[4]);
    EXPECT_EQ(model->Lead(TLeads::Pz), nullptr);

    model->Activate({0.25, 0.5, -0.75, 1.5, -2.0});
    // Fp1's input is the third value, -0.75, and Unq's the fifth, -2.0.
    EXPECT_EQ(leads.Input(TLeads::Fp1), -0.75f);
    EXPECT_EQ(leads.Input(TLeads::Unq), -2.0f);
    EXPECT_EQ(leads.Output(TLeads::Fp1), static_cast<float>(model->GetPredictVec()[2]));
    model->Learn({1, 2, 3, 4, 5});
    // The error at Fp1 is lead 2's error target, and the learning step makes it nonzero.
    EXPECT_EQ(leads.Sigma(TLeads::Fp1), static_cast<float>(model->GetErrorTargets()[2]));
    EXPECT_NE(leads.Sigma(TLeads::Fp1), 0.0f);

    // SetInput writes every lead of the site, here leads 0 and 2, and leaves the others.
    leads.SetInput(TLeads::Fp1, 0.125f);
    EXPECT_EQ(leads[0].InputValue(), 0.125f);
    EXPECT_EQ(leads[2].InputValue(), 0.125f);
    EXPECT_EQ(leads[1].InputValue(), 0.5f);

    // Writing a site outside the montage changes no lead, and reading it gives NaN.
    leads.SetInput(TLeads::Pz, 9.0f);
    const std::vector<float> inputs{0.125f, 0.5f, 0.125f, 1.5f, -2.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(leads[i].InputValue(), inputs[std::size_t(i)]);
    EXPECT_TRUE(std::isnan(leads.Input(TLeads::Pz)));
    EXPECT_TRUE(std::isnan(leads.Output(TLeads::Pz)));
    EXPECT_TRUE(std::isnan(leads.Sigma(TLeads::Pz)));

    leads[1].SetTargetValue(0.75f);
    EXPECT_EQ(leads[1].TargetValue(), 0.75f);
    // A lead's target value becomes the D of its neuron in the electrode T1 layer.
    EXPECT_EQ(model->ElectrodesT1().Neuron(1).D(), 0.75);
}

TEST_F(VEXAMapTest, ActivateTakesOneSingleValuePerLead) {
    auto model = Make(kFourSites, ctLobe, 0, kPerceptron);
    model->Activate({0.1, 0.2, 0.3, 0.4, 1e300});  // the fifth is not read
    // Inputs are stored in single precision: 0.1 comes back as the nearest float, which differs
    // from the double 0.1.
    EXPECT_EQ(model->ElectrodesT0().Neuron(0).RawValue(), static_cast<double>(0.1f));
    EXPECT_NE(model->ElectrodesT0().Neuron(0).RawValue(), 0.1);
    const TArray1D before = model->ElectrodesT0().GetS();

    // Too few values raise an error naming the coordinate, and a value beyond float range raises
    // an overflow; neither changes the T0 layer.
    ExpectError([&] { model->Activate({1, 2, 3}); }, {"Error Setting Input coord 1:3"});
    ExpectError([&] { model->Activate({1, 2, 3, 1e300}); }, {"overflow"});
    EXPECT_EQ(model->ElectrodesT0().GetS(), before);
}

TEST_F(VEXAMapTest, TheMapIsPaintedOnlyWhileItRepaints) {
    auto model = Make(kFourSites, ctLobe, 0, kLinear);
    model->InitCenterWeights(0.7);
    model->Activate(test::Input(4));
    // Without repainting, activation leaves every voxel at zero.
    for (const TVoxel& v : model->BrainMap().Voxels())
        ASSERT_EQ(v.Activation(), 0.0);

    model->BrainMap().SetRepainting(true);
    model->Activate(test::Input(4, -1));
    // Every voxel of a centre must show that centre's T0 activation.
    auto expectPainted = [&] {
        for (const auto& c : model->Centers().Centers())
            for (const TVoxel* v : c->Voxels())
                ASSERT_EQ(v->Activation(), model->CentersT0().Neuron(c->Num()).Activation());
    };
    expectPainted();
    const TArray1D t1 = model->CentersT1().GetS();
    // StepContext copies the T1 centres into T0, and the voxels then follow the new T0 values.
    model->StepContext();
    EXPECT_EQ(model->CentersT0().GetS(), t1);
    expectPainted();
}

TEST_F(VEXAMapTest, SetMontageRenumbersTheLeadsAndInstallsTheirLeadField) {
    auto model = Make(kFourSites, ctLobe, 0, kPerceptron);
    const TArrayLeads other{TLeads::O2, TLeads::Fp1, TLeads::T8_T4, TLeads::Oz};
    // The sites are replaced in order, each lead renumbered to its position, and the lead field of
    // the new sites installed.
    model->SetMontage(other);
    EXPECT_EQ(model->Leads().Sites(), other);
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(model->Leads()[e].Num(), e);
        for (int c = 0; c < 14; ++c) {
            const double expected =
                ExpectedResist(model->Centers()[c].CenterVox().Num(), other[std::size_t(e)]);
            EXPECT_NEAR(model->Resistance(e, c), expected, expected * 1e-12);
        }
    }

    // The network has a cell per lead: another number of electrodes is refused, and the model
    // still saves a file that loads back.
    const TArray2D field = model->GetResistanceMatrix();
    for (const TArrayLeads& sites :
         {TArrayLeads{TLeads::Cz, TLeads::Pz},
          TArrayLeads{TLeads::Cz, TLeads::Pz, TLeads::O1, TLeads::O2, TLeads::Fz}}) {
        // Two and five electrodes both differ from the network's four cells; the message names the
        // montage size and the 4 leads.
        ExpectError([&] { model->SetMontage(sites); },
                    {"montage of " + std::to_string(sites.size()) + " electrodes", "4 leads"});
        EXPECT_EQ(model->Leads().Sites(), other);
        EXPECT_EQ(model->GetResistanceMatrix(), field);
    }
    model->SaveToXML(dir.File("montage.xml"));
    EXPECT_EQ(TVEXAMap::FromXMLFile(dir.File("montage.xml"))->Leads().Sites(), other);

    // A site that does not exist changes nothing.
    ExpectError(
        [&] {
            // A site value outside the enumeration is refused, the error naming its number.
            model->SetMontage(
                TArrayLeads{TLeads::Cz, TLeads::Pz, TLeads::O1, static_cast<TLeads>(120)});
        },
        {"120"});
    EXPECT_EQ(model->Leads().Sites(), other);
}

}  // namespace
}  // namespace vexa
