/*
 * Checks that every number of a network read from a file is finite and throws Error on the first
 * one that is not. NumberCheck keeps a reference to the source name and offers two tests. Fields
 * takes a few named values and Row takes a span of them. Each first runs a branch-free test over
 * all values and walks them again with std::isfinite only on a fault, to name the bad value. Place
 * text is built only then. CheckNetNumbers calls the per-object helpers in a fixed order, so that
 * order decides which bad number a file is refused for.
 */
#include "neural/FiniteNumbers.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>

#include "neural/CellParameters.h"
#include "neural/FiniteBits.h"
#include "neural/NeuronalNet.h"
#include "neural/RowKernels.h"
#include "numerics/NumberText.h"

namespace vexa {

namespace {

struct Field {
    const char* Name;
    double Value;
};

// Reads each parameter through the member pointer in kCellParameterFields, in that table's order,
// so a fault is named by the table's name for it.
std::array<Field, kCellParameterFields.size()> ParameterFields(const TCellParameters& p) {
    std::array<Field, kCellParameterFields.size()> fields{};
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i] = {kCellParameterFields[i].Name, p.*kCellParameterFields[i].Value};
    return fields;
}

// Holds only a reference to the source name, so the string given to the constructor must outlive
// the check.
class NumberCheck {
  public:
    explicit NumberCheck(const std::string& source) : source_(source) {}

    // Place() words the place, only for an error.
    template <class Place>
    void Fields(std::span<const Field> fields, Place place) const {
        // The exponent flags of all fields are OR-ed, so a clean set costs one branch. Only a set
        // with a fault is walked again, and Refuse, which never returns, names the first bad field
        // in array order.
        std::uint64_t flags = 0;
        for (const Field& f : fields)
            flags |= NonFiniteFlag(f.Value);
        if (!AnyNonFinite(flags)) return;
        for (const Field& f : fields)
            if (!std::isfinite(f.Value)) Refuse(f.Name, f.Value, place());
    }

    // A row of values tested at once; Name(k) and Place(k) word the first bad one.
    template <class Name, class Place>
    void Row(std::span<const double> values, Name name, Place place) const {
        // The fast test covers the whole row. The index loop runs only when it fails and reports
        // the lowest bad index k.
        if (kernels::AllFinite(values.data(), values.size())) return;
        for (std::size_t k = 0; k < values.size(); ++k)
            if (!std::isfinite(values[k])) Refuse(name(k), values[k], place(k));
    }

  private:
    [[noreturn]] void Refuse(const std::string& field, double value,
                             const std::string& place) const {
        throw Error("Cannot read file " + source_ + ": " + field + " is " + FormatGeneral(value) +
                    ", not a finite number (" + place + ")");
    }

    const std::string& source_;
};

std::string LayerPlace(const TLayer& layer) {
    return "layer " + std::to_string(layer.NumLayer());
}

std::string CellPlace(const TNeuron& cell) {
    return LayerPlace(cell.Layer()) + ", cell " + std::to_string(cell.Index());
}

void CheckSubnets(const TNeuronalNet& net, const NumberCheck& check) {
    for (const auto& subnet : net.Subnets())
        check.Fields(ParameterFields(subnet->Parameters()),
                     [&subnet] { return "subnet " + std::to_string(subnet->NumSubNet()); });
}

void CheckCell(const TNeuron& cell, const NumberCheck& check) {
    const auto place = [&cell] { return CellPlace(cell); };
    // The order of this array is the order of reporting: with both S and D non-finite, S is named.
    const Field state[] = {{"S", cell.S()},
                           {"Activation", cell.StoredActivation()},
                           {"OldActivation", cell.OldActivation()},
                           {"Derivate", cell.Derivate()},
                           {"ContextAct", cell.ContextAct()},
                           {"D", cell.D()}};
    check.Fields(state, place);
    check.Fields(ParameterFields(cell.Parameters()), place);
    // Sigma faults carry their index in the field name; the place ignores k, since every sigma
    // belongs to the same cell.
    check.Row(
        cell.Sigmas(), [](std::size_t k) { return "Sigma[" + std::to_string(k) + "]"; },
        [&place](std::size_t) { return place(); });
}

void CheckConnections(const TNeuron& cell, const NumberCheck& check) {
    const TConnectionList& list = cell.Connections();
    const auto place = [&cell](std::size_t k) {
        return CellPlace(cell) + ", connection " + std::to_string(k);
    };
    // Checked column by column, not connection by connection. With MomentW bad at connection 0 and
    // Weight bad at connection 5, the Weight at connection 5 is reported.
    const std::pair<const char*, std::span<const double>> columns[] = {
        {"Weight", list.Weights()}, {"MomentW", list.MomentWs()}, {"DeltaW", list.DeltaWs()}};
    for (const auto& column : columns) {
        const char* name = column.first;
        // The name ignores k; the connection index goes into the place instead.
        check.Row(
            column.second, [name](std::size_t) { return std::string(name); }, place);
    }
}

}  // namespace

void CheckNetNumbers(const TNeuronalNet& Net, const std::string& SourceName, TSubnetOrder Subnets) {
    const NumberCheck check(SourceName);
    check.Fields(ParameterFields(Net.Parameters()), [] { return std::string("the network"); });
    // Only one of the two subnet checks runs, chosen by the reader's order.
    if (Subnets == TSubnetOrder::BeforeLayers) CheckSubnets(Net, check);
    for (const auto& layer : Net.Layers()) {
        const auto place = [&layer] { return LayerPlace(*layer); };
        check.Fields(ParameterFields(layer->Parameters()), place);
        const Field inWeight[] = {{"InWeight", layer->InWeight()}};
        check.Fields(inWeight, place);
        for (const auto& cell : layer->Neurons())
            CheckCell(*cell, check);
    }
    if (Subnets == TSubnetOrder::AfterLayers) CheckSubnets(Net, check);
    // Connections are checked in a second walk over the layers. This comes after every layer, cell
    // and subnet check, so a bad weight is reported only when nothing else is wrong.
    for (const auto& layer : Net.Layers())
        for (const auto& cell : layer->Neurons())
            CheckConnections(*cell, check);
}

}  // namespace vexa
