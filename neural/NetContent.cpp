// Handing a whole network's content from one object to another, which is how a load that
// fails leaves the network it was meant for untouched: the file is read into a new network
// and only then exchanged.
#include "neural/NeuronalNet.h"

namespace vexa {

void TNeuronalNet::TakeContent(TNeuronalNet& From) {
    std::swap(fName, From.fName);
    std::swap(fParameters, From.fParameters);
    std::swap(fInWeight, From.fInWeight);
    StructureChanged();
    std::swap(fLayers, From.fLayers);
    std::swap(fSubnets, From.fSubnets);
    // Cells reach their network through their layer, so only layers and subnets point back.
    for (TNeuronalNet* net : {this, &From}) {
        for (const auto& layer : net->fLayers)
            layer->fNet = net;
        for (const auto& subnet : net->fSubnets)
            subnet->fNet = net;
    }
}

}  // namespace vexa
