// The numbers a network file gives a network must be finite. Every number either form stores is
// one the engine computes with (parameters pushed down to the cells, a cell's state and errors, a
// connection's weight and momentum) or keeps and saves again (Thresold1, the last change DeltaW);
// none is a NaN that stands for "no value", as the statistics have it, for they are not stored.
// A NaN or an infinity would pass silently until the first pass that reads it fails with a
// floating-point error naming neither the file nor the value, and would be written back by every
// later save. The readers of both forms check each object right after reading it, while its
// numbers are still at hand; a fault raises Error("Cannot read file <SourceName>: <field> is
// <value>, not a finite number (<place>)"), the place being "the network", "subnet 2",
// "layer 3", "layer 3, cell 1" or "layer 3, cell 1, connection 4".
#pragma once

#include <string>

namespace vexa {

class TLayer;
class TNeuron;
class TNeuronalNet;
class TSubnet;

// The network's own parameters (its InWeight is not in the files).
void CheckNetNumbers(const TNeuronalNet& Net, const std::string& SourceName);
void CheckSubnetNumbers(const TSubnet& Subnet, const std::string& SourceName);
// The layer's parameters and InWeight, not its cells.
void CheckLayerNumbers(const TLayer& Layer, const std::string& SourceName);
// The cell's state, parameters and errors, not its connections.
void CheckCellNumbers(const TNeuron& Cell, const std::string& SourceName);
// Weight, MomentW and DeltaW of every input connection of the cell.
void CheckConnectionNumbers(const TNeuron& Cell, const std::string& SourceName);

}  // namespace vexa
