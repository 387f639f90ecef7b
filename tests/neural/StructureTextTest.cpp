/*
 * Checks the text listing that a network gives of its structure, and the block that
 * ExportToStrings writes for one cell. The listing is the network header, then a block per subnet,
 * then a block per layer. The cell block is appended to a caller's vector, with numbers written
 * using the decimal separator in force.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "neural/NeuronalNet.h"
#include "neural/StructureText.h"
#include "numerics/NumberText.h"

namespace vexa {
namespace {

using Lines = std::vector<std::string>;
using enum TLayerType;

TEST(StructureTextTest, NewNetworkIsThreeLines) {
    const TNeuronalNet net;
    // A new network has the default name and no subnets or layers, so only the header lines
    // appear.
    EXPECT_EQ(net.GetStructureText(), (Lines{"Name=Net1", "SubnetCount=0", "LayerCount=0"}));
}

TEST(StructureTextTest, ListsSubnetsThenLayers) {
    TNeuronalNet net;
    net.AddLayer(ManageL).CreateNeuron();
    // The subnet block comes before the layer block, even though the layer was created first.
    net.AddSubnet().AddLayer(net.Layer(0));
    EXPECT_EQ(net.GetStructureText(),
              (Lines{"Name=Net1", "SubnetCount=1", "LayerCount=1", "NumSubNet=0",
                     "NameSubnet=SubNet 0", "NeuronCount=1", "NumLayer=0", "NameLayer=Layer 0",
                     "TypeLayer=ManageL", "NeuronCount=1", "InputCount=0"}));

    // Every layer kind by its name; InputCount counts distinct source cells.
    TNeuronalNet wide;
    wide.SetName("Wide");
    for (const TLayerType type : {HiddenL, InputL, OutputL, ContextInputL, ContextOutputL})
        wide.AddLayer(type).CreateNeurons(2);
    wide.Layer(2).ConnectToLayer(wide.Layer(1));
    // Layer 2 reads every cell of layers 1 and 0, and then gets a second link to cell 0 of layer
    // 1.
    wide.Layer(2).ConnectToLayer(wide.Layer(0));
    wide.Layer(2).Neuron(0).Connect(wide.Layer(1).Neuron(0), false);
    const Lines lines = wide.GetStructureText();
    // There are three header lines plus five per layer (NumLayer, NameLayer, TypeLayer,
    // NeuronCount, InputCount), and no subnet lines.
    ASSERT_EQ(lines.size(), 3u + 5 * 5);
    EXPECT_EQ(lines[0], "Name=Wide");
    const char* types[] = {"HiddenL", "InputL", "OutputL", "ContextInputL", "ContextOutputL"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[3 + 5 * i], "NumLayer=" + std::to_string(i));
        EXPECT_EQ(lines[5 + 5 * i], std::string("TypeLayer=") + types[i]);
    }
    EXPECT_EQ(lines[3 + 5 * 2 + 4], "InputCount=4");
}

TEST(StructureTextTest, CellProperties) {
    TNeuronalNet net;
    TLayer& input = net.AddLayer(InputL);
    TLayer& hidden = net.AddLayer(HiddenL);
    input.CreateNeurons(3);
    hidden.CreateNeurons(2);
    hidden.ConnectToLayer(input);
    net.AddSubnet();
    TSubnet& second = net.AddSubnet();
    TSubnet& third = net.AddSubnet();
    TNeuron& cell = hidden.Neuron(1);
    // The cell joins third, then second, and the SubNet lines list them in that joining order, 2
    // then 1, not sorted.
    cell.AddToSubnet(third);
    cell.AddToSubnet(second);
    cell.SetName("Клетка");
    cell.SetActivationFunction(TActivationFunctionType::afSigmoid);
    cell.SetS(1e-5);
    cell.SetStoredActivation(0.25);
    cell.SetDerivate(1.0 / 3);
    cell.SetContextAct(1e20);
    cell.SetThresold(-2);
    cell.SetThresold1(0.5);
    cell.SetNu(0.1);
    cell.SetMu(0.0001);
    cell.SetNoise(0);
    // Numbers keep 15 significant digits, so this comes out as 1,23456789012346E17 and 1/3 as
    // fifteen 3s.
    cell.SetForceContext(123456789012345678.0);
    cell.SetAlfa(7);  // not shown

    // Numbers below use a comma, and exponents have no plus sign or padding, as in 1E-5 and 1E20.
    const ScopedDecimalSeparator comma(',');
    Lines out{"kept"};
    // The block is appended after "kept". NumSigmas is 3, one channel per subnet in the net, while
    // NumSubNets counts only the two subnets joined.
    ExportToStrings(cell, &out);
    EXPECT_EQ(out, (Lines{"kept",
                          "    Neuron Propertys",
                          "     NeyronNum=1",
                          "     NeyronName=Клетка",
                          "     NeyronType=clHidden",
                          "     NumLayer=1",
                          "     ActivationFunction=afSigmoid",
                          "     S=1E-5",
                          "     Activation=0,25",
                          "     Derivate=0,333333333333333",
                          "     ContextAct=1E20",
                          "     Thresold=-2",
                          "     Thresold1=0,5",
                          "     Nu=0,1",
                          "     Mu=0,0001",
                          "     Noise=0",
                          "     ForceContext=1,23456789012346E17",
                          "     NumSigmas=3",
                          "     NumSubNets=2",
                          "       SubNet[0]=2",
                          "       SubNet[1]=1",
                          "     NumConnections=3",
                          "    End"}));

    ExportToStrings(cell, nullptr);  // nothing to write to: nothing happens
    // The export tables are indexed by enum value, here cell type 5 and function 0.
    EXPECT_EQ(ExportCellType[5], std::string("clManage"));
    EXPECT_EQ(ExportActivationFunction[0], std::string("afThresold"));
}

}  // namespace
}  // namespace vexa
