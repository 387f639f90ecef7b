#include "neural/ConnectionStore.h"

#include <algorithm>
#include <new>

#include "neural/Sanitizer.h"

namespace vexa {

namespace {

constexpr std::align_val_t kAlignment{64};
// Bytes per connection: weight, momentum term, last change, flag.
constexpr std::size_t kBytesPerConnection = 3 * sizeof(double) + 1;
// Blocks grow with what the layer holds, within these bounds (in connections). The upper bound
// stays moderate: a block is freed only once all its arrays are given back, so when every list
// of a layer grows in turn (a bias connection after a full layer) the old arrays are dead
// weight until their block empties, and small blocks empty soon.
constexpr std::size_t kSmallestBlock = 1024;
constexpr std::size_t kLargestBlock = std::size_t{1} << 18;

std::size_t RoundToLine(std::size_t connections) {
    return (connections + 7) / 8 * 8;  // a plane of doubles then ends on a cache line
}

void MarkUsed(const TConnectionArrays& a, std::size_t n, bool used) {
    auto mark = used ? UnpoisonUsed : PoisonUnused;
    mark(a.Weight, n * sizeof(double));
    mark(a.MomentW, n * sizeof(double));
    mark(a.DeltaW, n * sizeof(double));
    mark(a.Modified, n);
}

}  // namespace

TConnectionStore::~TConnectionStore() {
    for (const Block& b : fBlocks)
        Free(b);
}

TConnectionStore::Block TConnectionStore::MakeBlock(std::size_t Plane) {
    Block b;
    b.Plane = RoundToLine(Plane);
    const std::size_t bytes = b.Plane * kBytesPerConnection;
    b.Memory = static_cast<std::byte*>(::operator new(bytes, kAlignment));
    PoisonUnused(b.Memory, bytes);
    return b;
}

void TConnectionStore::Free(const Block& b) {
    UnpoisonUsed(b.Memory, b.Plane * kBytesPerConnection);
    ::operator delete(b.Memory, kAlignment);
}

TConnectionArrays TConnectionStore::At(const Block& b, std::size_t Offset) {
    auto* planes = reinterpret_cast<double*>(b.Memory);
    TConnectionArrays a;
    a.Weight = planes + Offset;
    a.MomentW = planes + b.Plane + Offset;
    a.DeltaW = planes + 2 * b.Plane + Offset;
    a.Modified = reinterpret_cast<std::uint8_t*>(planes + 3 * b.Plane) + Offset;
    return a;
}

TConnectionArrays TConnectionStore::Allocate(std::size_t Capacity) {
    if (fBlocks.empty() || fBlocks.back().Plane - fBlocks.back().Used < Capacity) {
        fBlocks.reserve(fBlocks.size() + 1);  // nothing is lost if the allocation below fails
        fBlocks.push_back(
            MakeBlock(std::max(Capacity, std::clamp(fHandedOut, kSmallestBlock, kLargestBlock))));
    }
    Block& b = fBlocks.back();
    const TConnectionArrays a = At(b, b.Used);
    b.Used += Capacity;
    ++b.Live;
    fHandedOut += Capacity;
    MarkUsed(a, Capacity, true);
    return a;
}

void TConnectionStore::Release(const TConnectionArrays& Arrays, std::size_t Capacity) {
    const auto* p = reinterpret_cast<const std::byte*>(Arrays.Weight);
    const auto it = std::find_if(fBlocks.begin(), fBlocks.end(), [p](const Block& b) {
        return p >= b.Memory && p < b.Memory + b.Plane * sizeof(double);
    });
    if (it == fBlocks.end()) return;  // not from here: nothing to give back
    MarkUsed(Arrays, Capacity, false);
    fHandedOut -= std::min(fHandedOut, Capacity);
    if (--it->Live > 0) return;
    if (it + 1 == fBlocks.end()) {
        it->Used = 0;  // the block arrays are handed out from starts again
        return;
    }
    Free(*it);
    fBlocks.erase(it);
}

TConnectionArrays TConnectionStore::AllocateAlone(std::size_t Capacity) {
    const Block b = MakeBlock(Capacity);
    UnpoisonUsed(b.Memory, b.Plane * kBytesPerConnection);
    return At(b, 0);
}

void TConnectionStore::ReleaseAlone(const TConnectionArrays& Arrays) {
    ::operator delete(Arrays.Weight, kAlignment);
}

}  // namespace vexa
