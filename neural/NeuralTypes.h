// Enumerations, small value types and messages shared by every class of the network engine.
// The ordinals of the enumerations are stored in both network file formats: never reorder them.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "numerics/Error.h"

namespace vexa {

class TNeuronalNet;
class TLayer;
class TNeuron;
class TSubnet;

// Kind of a cell. Input cells take their value from outside; manage cells are constant bias
// cells; neither may have input connections.
enum class TCellType : std::uint8_t {
    clHidden,
    clInput,
    clOutput,
    clContextInput,
    clContextOutput,
    clManage
};
inline constexpr int kCellTypeCount = 6;

// Kind of a layer: decides the cell type of the cells it creates, which layers it may read
// from, and whether the forward pass visits it (a ManageL layer never is).
enum class TLayerType : std::uint8_t {
    HiddenL,
    InputL,
    OutputL,
    ContextInputL,
    ContextOutputL,
    ManageL
};
inline constexpr int kLayerTypeCount = 6;

enum class TActivationFunctionType : std::uint8_t {
    afThresold,
    afLinear,
    afSemilinear,
    afSigmoid,
    afHtanh,
    afRBF
};
inline constexpr int kActivationFunctionCount = 6;

enum class TErrorFunctionType : std::uint8_t { efLinear, efSquare, efLogistic };
inline constexpr int kErrorFunctionCount = 3;

// One thing that SetAllNeurons pushes down from a network, layer or subnet to its cells.
enum class TSettingItem : std::uint8_t {
    sAlfa,
    sThresold,
    sThresold1,
    sNu,
    sMu,
    sNoise,
    sNumSigma,
    sAFType,
    sInWeight
};

// A set of TSettingItem held in 16 bits, bit n standing for the item of ordinal n.
class TSetting {
  public:
    constexpr TSetting() = default;
    constexpr TSetting(std::initializer_list<TSettingItem> items) {
        for (const TSettingItem item : items)
            fBits |= Bit(item);
    }
    static constexpr TSetting FromBits(std::uint16_t bits) {
        TSetting s;
        s.fBits = bits;
        return s;
    }

    constexpr bool Contains(TSettingItem item) const { return (fBits & Bit(item)) != 0; }
    constexpr std::uint16_t Bits() const { return fBits; }
    constexpr bool operator==(const TSetting&) const = default;

  private:
    static constexpr std::uint16_t Bit(TSettingItem item) {
        return static_cast<std::uint16_t>(1u << static_cast<unsigned>(item));
    }
    std::uint16_t fBits = 0;
};

// The address of a cell: index of its layer in the network, index of the cell in its layer.
struct TNeuronCoord {
    std::int32_t LayerIdx = 0;
    std::int32_t NeuronIdx = 0;
    constexpr bool operator==(const TNeuronCoord&) const = default;
};

// The statistics event: the layer whose window filled and the number of cases in it.
using TOnCalcStat = std::function<void(TLayer& Layer, std::int64_t N)>;

// The derivative that stands for a flat activation function, so that errors still pass.
inline constexpr double kFloorDerivate = 1e-5;

// Texts of the engine's errors, as the user sees them.
namespace msg {
inline constexpr const char* kNoInputConnections =
    "Нельзя создавать входные связи у входных и управляющих нейронов";
inline constexpr const char* kInputLayerConnect = "Нельзя соединить входной слой с другим слоем";
inline constexpr const char* kOutputLayerSource = "Нельзя соединять слой с выходным слоем";
inline constexpr const char* kManageLayerConnect =
    "Нельзя соединить управляющий слой с другим слоем";
inline constexpr const char* kSetInputs =
    "(Proc SetInput) Нельзя загружать входные данные не во входной слой или входной вектор "
    "слишком большой";
inline constexpr const char* kSetTarget =
    "(Proc SetInput) Нельзя загружать выходные данные не в выходной слой, или выходной ывектор "
    "слишком большой";
inline constexpr const char* kTargetToNonOutput =
    "Попытка записать целевое значение в  не выходной нейрон";
inline constexpr const char* kSendSigma = "Error Sending back Error in proc SendSigma";
inline constexpr const char* kSigmaIndex = "Index of sigma in neuron out of bound! ";
inline constexpr const char* kOverflow = "Floating point overflow";
inline constexpr const char* kZeroDivide = "Floating point division by zero";
inline constexpr const char* kInvalidOp = "Invalid floating point operation";
inline constexpr const char* kForeignObject = "The object belongs to another network";
inline constexpr const char* kCellOfOtherLayer = "The cell was not made by this layer";
inline constexpr const char* kCellPlaced = "The cell has a place in its layer already";
inline constexpr const char* kCellNotPlaced = "The cell has no place in its layer yet";
}  // namespace msg

// An index outside one of the engine's lists (layers, cells, subnets, connections).
class ListIndexError : public Error {
  public:
    explicit ListIndexError(long long index)
        : Error("List index out of bounds (" + std::to_string(index) + ")") {}
};

}  // namespace vexa
