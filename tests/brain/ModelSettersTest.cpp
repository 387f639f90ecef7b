// Replacing one cell of a brain model (a centre's, a lead's, a prediction's) or one of its leads:
// whatever named the old one by its number reaches the new one, and a refused replacement
// changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "brain/ModelFixture.h"
#include "brain/VEXAMap.h"
#include "eeg/ExpectError.h"
#include "neural/NetIntegrity.h"

namespace vexa {
namespace {

using enum TCenterType;
using test::ExpectError;
using test::kFourSites;
using test::kLinear;
using test::kPerceptron;

// Cells made here are wired like the layers' own cells so the setters accept them. ExpectUsable
// then checks that a model still learns after a replacement.
class ModelSettersTest : public test::ModelTest {
  protected:
    // A new centre cell read as the layer's own cells read.
    static TNeuron& NewCentreT1(TVEXA& m) {
        TNeuron& cell = m.CentersT1().NewNeuron();
        cell.ConnectToLayer(m.CentersT0());
        cell.ConnectToLayer(m.ManagerLayer());
        return cell;
    }
    // A T0 centre reads different layers by model kind. When flInvMatr() is set (what StateOf
    // records as Linear) it reads the electrodes directly. Otherwise it reads the hidden layer and
    // the manager layer.
    static TNeuron& NewCentreT0(TVEXA& m) {
        TNeuron& cell = m.CentersT0().NewNeuron();
        if (m.flInvMatr()) {
            cell.ConnectToLayer(m.ElectrodesT0());
        } else {
            cell.ConnectToLayer(m.HiddenIC());
            cell.ConnectToLayer(m.ManagerLayer());
        }
        return cell;
    }
    // A prediction reads only the T1 centres, the same source the lead field maps onto the
    // electrodes.
    static TNeuron& NewPrediction(TVEXA& m) {
        TNeuron& cell = m.ElectrodesT1().NewNeuron();
        cell.ConnectToLayer(m.CentersT1());
        return cell;
    }

    // Every integrity problem is reported as its own failure before the model is run. Then one
    // activate, learn against a target scaled by 0.25, and context step must leave every
    // prediction finite.
    static void ExpectUsable(TVEXAMap& m) {
        for (const auto& problem : test::IntegrityProblems(m))
            ADD_FAILURE() << problem;
        m.SetCoefLearn(0.002);
        m.Activate(test::Input(m.NumChan()));
        m.Learn(test::Input(m.NumChan(), 0.25));
        m.StepContext();
        for (const double p : m.GetPredictVec())
            EXPECT_TRUE(std::isfinite(p));
    }
};

TEST_F(ModelSettersTest, NewCellsTakeThePlacesOfCentresAndPredictions) {
    // Both model kinds are run, because NewCentreT0 wires a new centre differently for each.
    for (const bool linear : {kPerceptron, kLinear}) {
        SCOPED_TRACE(linear ? "linear" : "perceptron");
        auto model = Make(kFourSites, ctLobe, 0, linear);
        // Taken before the replacement and compared after it, to show that swapping centre 5's
        // cell does not touch the lead field.
        const TArray2D field = model->GetResistanceMatrix();

        TNeuron& t1 = NewCentreT1(*model);
        model->SetCenter(5, t1);
        EXPECT_EQ(&model->Center(5), &t1);
        EXPECT_EQ(&model->Centers()[5].NeuronT1(), &t1);
        // The lead field still carries centre 5 onto every electrode.
        EXPECT_EQ(&model->Predicted(3).SourceOf(5), &t1);
        EXPECT_EQ(model->GetResistanceMatrix(), field);
        EXPECT_TRUE(t1.InSubnet(model->Subnet(0)));
        const TArray1D weights = model->GetWeights();
        // Entries 5*14 to 5*14+13, that is 70 to 83, are read as the new cell's block of weights.
        // They must all be zero, since nothing has set them.
        for (int j = 0; j < 14; ++j)
            EXPECT_EQ(weights[std::size_t(5 * 14 + j)], 0.0);

        TNeuron& t0 = NewCentreT0(*model);
        model->SetCenterIn(3, t0);
        EXPECT_EQ(&model->CenterIn(3), &t0);
        // Centre 0's T1 cell reads input 3 from the new T0 cell, so cells that named the old one
        // by number now reach the new one.
        EXPECT_EQ(&model->Center(0).SourceOf(3), &t0);

        TNeuron& out = NewPrediction(*model);
        model->SetPredicted(1, out);
        EXPECT_EQ(&model->Predicted(1), &out);
        EXPECT_EQ(&model->Leads()[1].GetOutput(), &out);
        ExpectUsable(*model);
    }
}

// Each attempt below must be refused with its message. The final StateOf comparison proves that
// none of them changed sites, centres, weights or the map.
TEST_F(ModelSettersTest, RefusedCellsChangeNothing) {
    auto model = Make(kFourSites, ctLobe, 0, kPerceptron);
    const test::ModelState before = test::StateOf(*model);
    // t1 is made by the T1 layer, so the T0 slot refuses it, and so does a centre's own
    // SetNeuronT0.
    TNeuron& t1 = model->CentersT1().NewNeuron();
    ExpectError([&] { model->SetCenterIn(0, t1); }, {"The cell was not made by this layer"});
    // Number 14 lies past the last centre and is refused with the number in the message.
    ExpectError([&] { model->SetCenter(14, t1); }, {"List index out of bounds (14)"});
    // A cell made by the right layer is still refused when it already holds a place.
    ExpectError([&] { model->SetCenter(0, model->Center(1)); }, {"has a place in its layer"});
    ExpectError([&] { model->Centers()[2].SetNeuronT0(t1); }, {"not made by this layer"});

    // This cell is made by the prediction layer, but once retyped as hidden it is refused both as
    // a prediction and as a lead's output.
    TNeuron& notOutput = model->ElectrodesT1().NewNeuron();
    notOutput.SetCellType(TCellType::clHidden);
    ExpectError([&] { model->SetPredicted(0, notOutput); }, {"not an output cell"});
    ExpectError([&] { model->Leads()[0].SetOutput(notOutput); }, {"not an output cell"});
    TNeuron& notInput = model->ElectrodesT0().NewNeuron();
    notInput.SetCellType(TCellType::clHidden);
    ExpectError([&] { model->Leads()[0].SetInput(notInput); }, {"not an input cell"});
    // A cell of the prediction layer is refused as a lead's input even without retyping.
    ExpectError([&] { model->Leads()[0].SetInput(model->ElectrodesT1().NewNeuron()); },
                {"not an input cell"});

    EXPECT_EQ(test::StateOf(*model), before);
    ExpectUsable(*model);
}

// A centre's own setters replace its cells at its number, so the model's CenterIn(4) and Center(4)
// give the new cells.
TEST_F(ModelSettersTest, ACentresCellsAreReplacedAtItsNumber) {
    auto model = Make(kFourSites, ctLobe, 0, kPerceptron);
    TBrainCenter& centre = model->Centers()[4];
    TNeuron& t0 = NewCentreT0(*model);
    centre.SetNeuronT0(t0);
    EXPECT_EQ(&centre.NeuronT0(), &t0);
    EXPECT_EQ(&model->CenterIn(4), &t0);
    TNeuron& t1 = NewCentreT1(*model);
    centre.SetNeuronT1(t1);
    EXPECT_EQ(&centre.NeuronT1(), &t1);
    EXPECT_EQ(&model->Center(4), &t1);

    model->Activate(test::Input(4));
    EXPECT_EQ(model->Centers().GetActivationsT0()[4], t0.Activation());
    EXPECT_EQ(model->Centers().GetActivationsT1()[4], t1.Activation());
    // Drawing paints every member voxel with the new T0 cell's activation.
    centre.Draw();
    for (const TVoxel* voxel : centre.Voxels())
        EXPECT_EQ(voxel->Activation(), t0.Activation());
    ExpectUsable(*model);
}

TEST_F(ModelSettersTest, ALeadsCellsAreReplacedAtItsNumber) {
    for (const bool linear : {kPerceptron, kLinear}) {
        SCOPED_TRACE(linear ? "linear" : "perceptron");
        auto model = Make(kFourSites, ctLobe, 0, linear);
        TLead& lead = model->Leads()[2];
        TNeuron& in = model->ElectrodesT0().NewNeuron();
        lead.SetInput(in);
        EXPECT_EQ(&lead.GetInput(), &in);
        EXPECT_EQ(&model->ElectrodesT0().Neuron(2), &in);
        // The layer after the electrodes reads the new cell.
        EXPECT_EQ(&model->Layer(2).Neuron(0).SourceOf(2), &in);
        // 0.5 and 0.75 are exact in float and double, so exact comparison holds after the
        // widening.
        lead.SetInputValue(0.5f);
        EXPECT_EQ(in.RawValue(), 0.5);

        TNeuron& out = NewPrediction(*model);
        lead.SetOutput(out);
        EXPECT_EQ(&lead.GetOutput(), &out);
        EXPECT_EQ(&model->Predicted(2), &out);
        lead.SetTargetValue(0.75f);
        EXPECT_EQ(out.D(), 0.75);
        model->Activate(test::Input(4));
        // OutputValue is the output cell's activation narrowed to float.
        EXPECT_EQ(lead.OutputValue(), static_cast<float>(out.Activation()));
        ExpectUsable(*model);
    }
}

TEST_F(ModelSettersTest, ALeadTakesTheSlotsOfASiteAndTheirNumbers) {
    // Fp1 fills slots 0 and 2, so the site set has three members for four leads.
    const TArrayLeads sites{TLeads::Fp1, TLeads::Cz, TLeads::Fp1, TLeads::Pz};
    auto model = Make(sites, ctLobe, 0, kPerceptron);
    TLeadsMap& leads = model->Leads();
    const auto set = [](std::initializer_list<TLeads> in) {
        TLeadSet s;
        for (const TLeads site : in)
            s.set(std::size_t(Ord(site)));
        return s;
    };
    EXPECT_EQ(leads.LeadList(), set({TLeads::Fp1, TLeads::Cz, TLeads::Pz}));

    // An unplaced lead carries number -1 and does not add to Count.
    std::unique_ptr<TLead> o1 = leads.NewLead(TLeads::O1);
    const TLead* given = o1.get();
    EXPECT_EQ(given->Num(), -1);
    EXPECT_EQ(given->GetNum(), -1);
    EXPECT_EQ(leads.Count(), 4);
    // Every slot of Fp1 takes O1. The given lead goes to slot 2, and slot 0 gets a lead of its
    // own.
    model->SetLead(TLeads::Fp1, std::move(o1));
    EXPECT_EQ(leads.Sites(), (TArrayLeads{TLeads::O1, TLeads::Cz, TLeads::O1, TLeads::Pz}));
    // One lead fills one slot, the last, where Lead() finds it; the other gets its like.
    EXPECT_EQ(&leads[2], given);
    EXPECT_EQ(model->Lead(TLeads::O1), given);
    EXPECT_EQ(model->Lead(TLeads::Fp1), nullptr);
    // After the move, every slot is numbered by its index, owned by this list, and reads the
    // electrode cell at that index.
    for (int i = 0; i < leads.Count(); ++i) {
        EXPECT_EQ(leads[i].Num(), i);
        EXPECT_EQ(leads[i].GetNum(), i);
        EXPECT_EQ(&leads[i].Owner(), &leads);
        EXPECT_EQ(&leads[i].GetInput(), &model->ElectrodesT0().Neuron(i));
    }
    EXPECT_EQ(leads.LeadList(), set({TLeads::O1, TLeads::Cz, TLeads::Pz}));

    // A site without a lead takes nothing; a lead of another model is refused.
    model->SetLead(TLeads::Oz, leads.NewLead(TLeads::Oz));
    // A lead made by another model's list is refused, and so is no lead at all. The sites after
    // these stay as SetLead left them.
    auto other = Make(kFourSites, ctLobe, 0, kPerceptron);
    ExpectError([&] { model->SetLead(TLeads::Cz, other->Leads().NewLead(TLeads::Cz)); },
                {"The lead was made for the leads of another model"});
    ExpectError([&] { model->SetLead(TLeads::Cz, nullptr); }, {"No lead"});
    EXPECT_EQ(leads.Sites(), (TArrayLeads{TLeads::O1, TLeads::Cz, TLeads::O1, TLeads::Pz}));
    ExpectUsable(*model);
}

// A lead that NewLead made and nobody placed can outlive its list: a new montage, a loaded model
// file or the model's end frees the list, and the lead then answers without reaching it.
TEST_F(ModelSettersTest, ALeadOutlivingItsListReachesNoFreedList) {
    // A model with other sites is saved, so that loading it replaces this model's list of leads.
    const std::string file = dir.File("other.xml");
    Make({TLeads::O1, TLeads::O2, TLeads::Oz, TLeads::C3}, ctLobe, 0, kPerceptron)->SaveToXML(file);
    const std::vector<std::pair<const char*, std::function<void(std::unique_ptr<TVEXAMap>&)>>>
        ends = {{"a new montage", [](auto& m) { m->SetMontage(kFourSites); }},
                {"a loaded model file", [&](auto& m) { m->LoadFromXML(file); }},
                {"the model's end", [](auto& m) { m.reset(); }}};
    // The model's end resets the unique_ptr, so that case leaves model null.
    for (const auto& [what, end] : ends) {
        SCOPED_TRACE(what);
        auto model = Make(kFourSites, ctLobe, 0, kPerceptron);
        std::unique_ptr<TLead> lead = model->Leads().NewLead(TLeads::Cz);
        EXPECT_EQ(&lead->Owner(), &model->Leads());
        end(model);
        // Number and name still answer without the list; every call that needs the list raises the
        // same message.
        EXPECT_EQ(lead->GetNum(), -1);
        EXPECT_EQ(lead->Num(), -1);
        EXPECT_EQ(lead->Name(), "Cz");
        const std::string gone = "The lead's list of leads no longer exists";
        ExpectError([&] { lead->Owner(); }, {gone});
        ExpectError([&] { lead->GetInput(); }, {gone});
        ExpectError([&] { lead->GetOutput(); }, {gone});
        ExpectError([&] { lead->SetInputValue(1.0f); }, {gone});
        ExpectError([&] { lead->OutputValue(); }, {gone});
        // With the model gone there is no new list to offer the lead to.
        if (model == nullptr) continue;
        // The list that took the old one's place does not take the lead either.
        ExpectError([&] { model->SetLead(TLeads::Cz, std::move(lead)); },
                    {"The lead was made for the leads of another model"});
        ExpectUsable(*model);
    }
}

}  // namespace
}  // namespace vexa
