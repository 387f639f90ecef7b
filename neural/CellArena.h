// Storage for the cells of one layer. The passes walk a layer's cells in index order, often
// tens of thousands of them several times per step; cells made one after the other by separate
// heap allocations end up scattered between the other blocks allocated meanwhile. Here they
// are laid out one after the other in large blocks, each cell on its own cache lines, and they
// never move: a cell's address stays valid until the cell is released.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace vexa {

class TCellArena {
  public:
    // Slots of SlotSize bytes (made a multiple of the cache line) aligned to the cache line.
    explicit TCellArena(std::size_t SlotSize);
    ~TCellArena();
    TCellArena(const TCellArena&) = delete;
    TCellArena& operator=(const TCellArena&) = delete;

    static constexpr std::size_t kLine = 64;

    // A slot for one cell: a released one if there is any, else the next of the current block.
    void* Allocate();
    // Gives a slot back. Once no cell is left, every block is freed, so a layer that is emptied
    // and refilled gets its cells in order again.
    void Release(void* Slot);
    // The next Count slots come from one block.
    void Reserve(std::size_t Count);

  private:
    struct Block {
        std::byte* Memory;
        std::size_t Bytes;
    };
    void AddBlock(std::size_t Slots);
    void FreeAll();

    std::size_t fSlotSize;
    std::vector<Block> fBlocks;
    std::vector<void*> fReleased;
    std::byte* fNext = nullptr;
    std::byte* fEnd = nullptr;
    std::size_t fLive = 0;
};

}  // namespace vexa
