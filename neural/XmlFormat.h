// The XML form of a network (".xml" model files). Element and attribute names are those of the
// files earlier versions wrote, spelling included:
//
//   NeuronalNet  Name ActivationFunctionDef Alfa Thresold Thresold1 Nu Mu Noise ForceContext
//     Layers  LayersCount
//       Layer  Idx Name LayerType ActivationFunctionDef LastNumTrain AlfaDef ThresoldDef
//              Thresold1Def fNuDef fMuDef fNoiseDef fForceContextDef fNumSubNet fInWeight
//              InputLayerCount NeuronCount
//         InputLayersList / InputLayer  LayerNumber
//         NeuronList / Neuron  Idx NumLayer NeyronName Type Activation ActivationFunction S
//                              OldActivation Derivate ContextAct Thresold Thresold1 Nu Mu
//                              Noise ForceContext LastNumTrain SigmaCount SubnetCount
//                              ConnectionCount [Alfa] [D ErrorFunctionType]
//           SubnetList / Subnet  Idx
//           SigmaList / Sigma  Value
//           ConnectionList / Connection  Idx LayerIn IdxNeuronIn MomentW DeltaW Modified,
//                                        the weight as its text
//     SubNets  SubNetCount
//       SubNet  Idx Name AlfaDef ThresoldDef Thresold1Def fNuDef fMuDef fNoiseDef
//               fForceContextDef fNumSubNet
//
// A cell's Alfa, and an output cell's target D and error function, are not among the original
// attributes; without them a reloaded network would not behave as the saved one, so they are
// written after the others (readers that do not know them pass over them) and read when there.
// Numbers keep every double exactly and are read with "." or "," as the separator. Not stored:
// the network's InWeight (a load keeps the network's own), statistics and events, an input
// cell's RawValue, a subnet's activation function; subnet members are rebuilt from the cells'
// lists.
#pragma once

#include <pugixml.hpp>

namespace vexa {

class TNeuronalNet;
class TXmlElement;
class TXmlTextWriter;

namespace msg {
inline constexpr const char* kXmlSubnetIdx =
    "Не совпадают сохраненный номер подсети и создаваемый номер";
inline constexpr const char* kXmlLayerIdx =
    "Не совпадают сохраненный номер слоя и создаваемый номер";
inline constexpr const char* kXmlNeuronIdx = "Неправильный номер нейрона при загрузке";
inline constexpr const char* kXmlConnectionIdx = "Неправильный номер загружаемого нейрона";
}  // namespace msg

// Writes the whole document: the declaration and the root "NeuronalNet" with the network.
// Additions is an element whose attributes join the root's after the network's own and whose
// child elements follow "SubNets".
void WriteNetXML(const TNeuronalNet& Net, pugi::xml_node Additions, TXmlTextWriter& Out);

// Reads the network of Root (a "NeuronalNet" element) into Into, a network as its constructor
// left it. Every number must be finite (FiniteNumbers.h). A fault raises and leaves Into half
// built, to be dropped.
void ReadNetXML(const TXmlElement& Root, TNeuronalNet& Into);

}  // namespace vexa
