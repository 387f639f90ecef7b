// Networks for the file-format tests, with every feature the formats must carry: several
// subnets, a context input layer fed by a context output layer that stands after it, a
// self-connection, two connections from one source, non-ASCII names and state in every field.
#pragma once

#include <cmath>

#include "neural/NeuronalNet.h"

namespace vexa::test {

// Layers: 0 bias (ManageL, 1), 1 input (InputL, 3), 2 context input (ContextInputL, 2, reads
// layer 4), 3 hidden (HiddenL, 3), 4 context output (ContextOutputL, 2), 5 output (OutputL, 2).
inline void BuildRichNet(TNeuronalNet& net) {
    using enum TLayerType;
    net.SetName("Сеть-1");
    net.SetActivationFunction(TActivationFunctionType::afHtanh);
    net.SetAlfa(0.7);
    net.SetThresold(0.05);
    net.SetThresold1(-0.25);
    net.SetNu(0.002);
    net.SetMu(0.9);
    net.SetNoise(1e-7);
    net.SetForceContext(0.5);

    TLayer& bias = net.AddLayer(ManageL);
    TLayer& input = net.AddLayer(InputL);
    TLayer& context = net.AddLayer(ContextInputL);
    TLayer& hidden = net.AddLayer(HiddenL);
    TLayer& contextOut = net.AddLayer(ContextOutputL);
    TLayer& output = net.AddLayer(OutputL);
    bias.SetName("Смещение");
    hidden.SetName("Скрытый слой");
    bias.CreateNeuron();
    input.CreateNeurons(3);
    context.CreateNeurons(2);
    hidden.CreateNeurons(3);
    contextOut.CreateNeurons(2);
    output.CreateNeurons(2);
    hidden.ConnectToLayer(input);
    hidden.ConnectToLayer(bias);
    hidden.ConnectToLayer(context);
    contextOut.ConnectToLayer(hidden);
    output.ConnectToLayer(hidden);
    output.ConnectToLayer(bias);
    context.ConnectToLayer(contextOut);  // stays before its source
    hidden.Neuron(1).Connect(hidden.Neuron(1), false);
    output.Neuron(0).Connect(hidden.Neuron(2), false);
    hidden.Neuron(0).SetName("Нейрон «первый»");

    TSubnet& all = net.AddSubnet();
    for (int i = 0; i < net.LayerCount(); ++i)
        all.AddLayer(net.Layer(i));
    TSubnet& funnel = net.AddSubnet();
    funnel.AddFunnel(output.Neuron(1), 2);
    TSubnet& named = net.AddSubnet();
    named.SetName("Подсеть");
    named.AddLayer(hidden);
    named.SetAlfa(1.5);
    named.SetNu(0.01);
    named.SetForceContext(0.3);

    hidden.SetNumSubNet(2);
    hidden.SetLastNumTrain(17);
    output.SetInWeight(0.05);
    output.SetActivationFunction(TActivationFunctionType::afSigmoid);
    output.SetAllNeurons({TSettingItem::sAFType});

    // Weights that need all 17 digits, and ones that need few.
    int n = 0;
    for (const auto& layer : net.Layers())
        for (const auto& cell : layer->Neurons())
            for (int k = 0; k < cell->ConnectionCount(); ++k, ++n) {
                cell->Weights()[k] = (n % 3 == 0) ? 0.25 * (n % 5) - 0.5 : std::sin(n + 1.0) / 3;
                cell->MomentWs()[k] = n * 1e-3;
                cell->DeltaWs()[k] = -n * 1e-6;
                cell->Modifieds()[k] = (n % 4 != 1);
            }

    for (int i = 0; i < input.NeuronCount(); ++i)
        input.Neuron(i).SetInput(0.1 * (i + 1));
    net.Activate();
    net.Activate();
    int c = 0;
    for (const auto& layer : net.Layers())
        for (const auto& cell : layer->Neurons()) {
            ++c;
            for (int k = 0; k < cell->NumSigma(); ++k)
                cell->SetSigma(k, 0.01 * c - 0.001 * k);
            cell->SetAlfa(cell->Alfa() + 0.125 * (c % 3));
            cell->SetThresold1(c / 7.0);
        }
    output.Neuron(0).SetD(0.75);
    output.Neuron(1).SetErrorFunctionType(TErrorFunctionType::efLogistic);
}

// A network with other content, to be loaded into.
inline void BuildOtherNet(TNeuronalNet& net) {
    net.SetName("Other");
    net.SetInWeight(0.125);
    TLayer& a = net.AddLayer(TLayerType::InputL);
    TLayer& b = net.AddLayer(TLayerType::OutputL);
    a.CreateNeurons(2);
    b.CreateNeurons(1);
    b.ConnectToLayer(a);
    b.Neuron(0).Weights()[1] = 0.5;
    b.SetStatCount(10);
    net.AddSubnet().AddLayer(b);
}

}  // namespace vexa::test
