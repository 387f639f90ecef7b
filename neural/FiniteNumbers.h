// The numbers a network file gives a network must be finite. Every number either form stores is
// one the engine computes with (parameters pushed down to the cells, a cell's state and errors, a
// connection's weight and momentum) or keeps and saves again (Thresold1, the last change DeltaW);
// none is a NaN that stands for "no value", as the statistics have it, for they are not stored.
// A NaN or an infinity would pass silently until the first pass that reads it fails with a
// floating-point error naming neither the file nor the value, and would be written back by every
// later save. So the readers of both forms check the network they have read, before anyone can
// use it; a fault raises Error("Cannot read file <SourceName>: <field> is <value>, not a finite
// number (<place>)"), the place being "the network", "subnet 2", "layer 3", "layer 3, cell 1"
// or "layer 3, cell 1, connection 4".
#pragma once

#include <string>

namespace vexa {

class TNeuronalNet;

// The readers read the subnets at different points; a file with several bad numbers is refused
// for the first one its reader reads.
enum class TSubnetOrder { BeforeLayers, AfterLayers };

// In reading order: the network's parameters (its InWeight is not in the files); each layer's
// parameters and InWeight, then each of its cells' state, parameters and errors; the subnets'
// parameters before or after the layers; last Weight, MomentW and DeltaW of every input
// connection, cell by cell.
void CheckNetNumbers(const TNeuronalNet& Net, const std::string& SourceName, TSubnetOrder Subnets);

}  // namespace vexa
