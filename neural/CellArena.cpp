/*
 * Hands out cache-line-aligned slots of one size from blocks filled in order. Allocate reuses the
 * last released slot, or else takes the next slot of the current block, opening a new block when
 * that one is used up. Released slots are poisoned and stacked in fReleased. When the last live
 * slot is given back, FreeAll returns every block, so the next fill starts from a fresh block.
 */
#include "neural/CellArena.h"

#include <algorithm>
#include <new>

#include "neural/Sanitizer.h"

namespace vexa {

namespace {

// Blocks grow with the layer, from a few cells up to this many.
constexpr std::size_t kFirstBlock = 4;
constexpr std::size_t kLargestBlock = 4096;

}  // namespace

TCellArena::TCellArena(std::size_t SlotSize)
    : fSlotSize((std::max<std::size_t>(SlotSize, 1) + kLine - 1) / kLine * kLine) {}

TCellArena::~TCellArena() {
    FreeAll();
}

void TCellArena::AddBlock(std::size_t Slots) {
    fBlocks.reserve(fBlocks.size() + 1);  // nothing is lost if the allocation below fails
    const std::size_t bytes = Slots * fSlotSize;
    auto* memory = static_cast<std::byte*>(::operator new (bytes, std::align_val_t{kLine}));
    PoisonUnused(memory, bytes);
    fBlocks.push_back({memory, bytes});
    // Slots left over in the previous block are abandoned; that block stays in fBlocks only so it
    // can be freed.
    fNext = memory;
    fEnd = memory + bytes;
}

void TCellArena::Reserve(std::size_t Count) {
    if (Count == 0) return;
    if (static_cast<std::size_t>(fEnd - fNext) / fSlotSize >= Count) return;
    AddBlock(Count);
}

void* TCellArena::Allocate() {
    void* slot;
    if (!fReleased.empty()) {
        slot = fReleased.back();
        fReleased.pop_back();
    } else {
        // Release must never allocate: room for every slot handed out is kept here.
        const std::size_t handedOut = fLive + 1;
        if (fReleased.capacity() < handedOut)
            fReleased.reserve(std::max(handedOut, 2 * fReleased.capacity()));
        if (fNext == fEnd) {
            std::size_t total = 0;
            for (const Block& b : fBlocks)
                total += b.Bytes / fSlotSize;
            // Each new block matches the number of slots made so far, clamped, so sizes run 4, 4,
            // 8, 16 and onward up to 4096.
            AddBlock(std::clamp(total, kFirstBlock, kLargestBlock));
        }
        slot = fNext;
        fNext += fSlotSize;
    }
    UnpoisonUsed(slot, fSlotSize);
    ++fLive;
    return slot;
}

void TCellArena::Release(void* Slot) {
    PoisonUnused(Slot, fSlotSize);
    --fLive;
    if (fLive == 0) {
        FreeAll();
        return;
    }
    fReleased.push_back(Slot);
}

void TCellArena::FreeAll() {
    for (const Block& b : fBlocks) {
        UnpoisonUsed(b.Memory, b.Bytes);
        ::operator delete (b.Memory, std::align_val_t{kLine});
    }
    fBlocks.clear();
    fReleased.clear();
    fNext = fEnd = nullptr;
}

}  // namespace vexa
