#include "neural/FiniteNumbers.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>

#include "neural/CellParameters.h"
#include "neural/NeuronalNet.h"
#include "neural/RowKernels.h"
#include "numerics/NumberText.h"

namespace vexa {

namespace {

struct Field {
    const char* Name;
    double Value;
};

template <class T>
std::array<Field, kParameterNames.size()> Parameters(const T& x) {
    const TParameterValues values = ParameterValues(x);
    std::array<Field, kParameterNames.size()> fields{};
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i] = {kParameterNames[i], values[i]};
    return fields;
}

[[noreturn]] void Refuse(const std::string& source, const std::string& field, double value,
                         const std::string& place) {
    throw Error("Cannot read file " + source + ": " + field + " is " + FormatGeneral(value) +
                ", not a finite number (" + place + ")");
}

// Place() words the place, only for an error.
template <class Place>
void Check(std::span<const Field> fields, const std::string& source, Place place) {
    std::uint64_t flags = 0;
    for (const Field& f : fields)
        flags |= kernels::NonFiniteFlag(f.Value);
    if (!kernels::AnyNonFinite(flags)) return;
    for (const Field& f : fields)
        if (!std::isfinite(f.Value)) Refuse(source, f.Name, f.Value, place());
}

// A row of values tested at once; Name(k) and Place(k) word the first bad one.
template <class Name, class Place>
void CheckRow(std::span<const double> values, const std::string& source, Name name, Place place) {
    if (kernels::AllFinite(values.data(), values.size())) return;
    for (std::size_t k = 0; k < values.size(); ++k)
        if (!std::isfinite(values[k])) Refuse(source, name(k), values[k], place(k));
}

std::string LayerPlace(const TLayer& layer) {
    return "layer " + std::to_string(layer.NumLayer());
}

std::string CellPlace(const TNeuron& cell) {
    return LayerPlace(cell.Layer()) + ", cell " + std::to_string(cell.Index());
}

}  // namespace

void CheckNetNumbers(const TNeuronalNet& Net, const std::string& SourceName) {
    Check(Parameters(Net), SourceName, [] { return std::string("the network"); });
}

void CheckSubnetNumbers(const TSubnet& Subnet, const std::string& SourceName) {
    Check(Parameters(Subnet), SourceName,
          [&Subnet] { return "subnet " + std::to_string(Subnet.NumSubNet()); });
}

void CheckLayerNumbers(const TLayer& Layer, const std::string& SourceName) {
    const auto place = [&Layer] { return LayerPlace(Layer); };
    Check(Parameters(Layer), SourceName, place);
    const Field inWeight[] = {{"InWeight", Layer.InWeight()}};
    Check(inWeight, SourceName, place);
}

void CheckCellNumbers(const TNeuron& Cell, const std::string& SourceName) {
    const auto place = [&Cell] { return CellPlace(Cell); };
    const Field state[] = {{"S", Cell.S()},
                           {"Activation", Cell.StoredActivation()},
                           {"OldActivation", Cell.OldActivation()},
                           {"Derivate", Cell.Derivate()},
                           {"ContextAct", Cell.ContextAct()},
                           {"D", Cell.D()}};
    Check(state, SourceName, place);
    Check(Parameters(Cell), SourceName, place);
    CheckRow(
        Cell.Sigmas(), SourceName, [](std::size_t k) { return "Sigma[" + std::to_string(k) + "]"; },
        [&place](std::size_t) { return place(); });
}

void CheckConnectionNumbers(const TNeuron& Cell, const std::string& SourceName) {
    const TConnectionList& list = Cell.Connections();
    const auto place = [&Cell](std::size_t k) {
        return CellPlace(Cell) + ", connection " + std::to_string(k);
    };
    const std::pair<const char*, std::span<const double>> columns[] = {
        {"Weight", list.Weights()}, {"MomentW", list.MomentWs()}, {"DeltaW", list.DeltaWs()}};
    for (const auto& column : columns) {
        const char* name = column.first;
        CheckRow(
            column.second, SourceName, [name](std::size_t) { return std::string(name); }, place);
    }
}

}  // namespace vexa
