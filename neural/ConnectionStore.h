// Storage for the connection arrays of one layer's cells. A pass over a layer reads one array
// (the weights) of every cell in turn. Held in separate heap blocks, each cell's weights would
// lie between its own momentum terms and last changes, and the hardware would stream those in
// too; here every array of a kind lies with the same kind of the cells made before and after
// it: a block holds a plane of weights, one of momentum terms, one of last changes and one of
// flags, and a list takes the same span of each plane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexa {

struct TConnectionArrays {
    double* Weight = nullptr;
    double* MomentW = nullptr;
    double* DeltaW = nullptr;
    std::uint8_t* Modified = nullptr;
};

class TConnectionStore {
  public:
    TConnectionStore() = default;
    ~TConnectionStore();
    TConnectionStore(const TConnectionStore&) = delete;
    TConnectionStore& operator=(const TConnectionStore&) = delete;

    // Arrays for Capacity connections (Capacity > 0), taken after the last ones handed out.
    TConnectionArrays Allocate(std::size_t Capacity);
    // Gives arrays back. A block is freed once nothing in it is used any more.
    void Release(const TConnectionArrays& Arrays, std::size_t Capacity);

    // Arrays of their own for a list outside any layer.
    static TConnectionArrays AllocateAlone(std::size_t Capacity);
    static void ReleaseAlone(const TConnectionArrays& Arrays);

  private:
    struct Block {
        std::byte* Memory = nullptr;
        std::size_t Plane = 0;  // connections per plane
        std::size_t Used = 0;   // connections handed out from the start of each plane
        std::size_t Live = 0;   // arrays handed out and not yet given back
    };
    static Block MakeBlock(std::size_t Plane);
    static TConnectionArrays At(const Block& b, std::size_t Offset);
    static void Free(const Block& b);

    std::vector<Block> fBlocks;  // the last one hands out arrays
    std::size_t fHandedOut = 0;  // connections in all blocks, for the size of the next one
};

}  // namespace vexa
