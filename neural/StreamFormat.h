// The ".net" stream form of a network: the engine's structure and state as one run of bytes,
// exactly as earlier versions of the program wrote and read it, so files pass both ways.
//
// Encoding: Integer 4 bytes signed little-endian; Double 8 bytes IEEE binary64 little-endian;
// enumeration 1 byte (its ordinal); Boolean 1 byte (0, 1); name = Integer byte count, then the
// bytes (no terminator). No magic, version, padding or end marker. In order:
//
//   header      name, ActivationFunction, Alfa, Thresold, Thresold1, Nu, Mu, Noise,
//               ForceContext, layer count L, subnet count S
//   L layers    name, LayerType, NumLayer, ActivationFunction, LastNumTrain, Alfa, Thresold,
//               Thresold1, Nu, Mu, Noise, ForceContext, NumSubNet, InWeight,
//               k, k input-layer numbers, m, m cells:
//                 name, CellType, ActivationFunction, S, Activation, Derivate, ContextAct,
//                 Alfa, Thresold, Thresold1, Nu, Mu, Noise, ForceContext, LastNumTrain,
//                 s, s error channels, t, t subnet indices
//   S subnets   name, Alfa, Thresold, Thresold1, Nu, Mu, Noise, ForceContext, NumSubNet
//   per cell    (layer by layer, cell by cell) c, then c connections:
//                 source layer index, source cell index, Weight, MomentW, DeltaW, Modified
//
// Not stored: the network's InWeight (a loaded network has 0.005), statistics and events,
// OldActivation, an input cell's RawValue, an output cell's target and error function (a
// loaded output cell has 0 and efLinear), a subnet's activation function; subnet members are
// rebuilt from the cells' subnet indices. Names are written as the engine holds them (UTF-8);
// a stored name that is not valid UTF-8 is read as Windows-1251, the code page of files from
// earlier versions.
#pragma once

#include <string>
#include <string_view>

namespace vexa {

class TNeuronalNet;

// Appends the stream of Net to Out.
void WriteNetStream(const TNeuronalNet& Net, std::string& Out);

// Reads one whole stream (nothing may follow it) into Into, a network as its constructor left
// it. Every count, index, ordinal and length is checked against the data, and every number
// must be finite (FiniteNumbers.h); a fault raises Error naming SourceName and what is wrong,
// and leaves Into half built, to be dropped.
void ReadNetStream(std::string_view Stream, const std::string& SourceName, TNeuronalNet& Into);

}  // namespace vexa
