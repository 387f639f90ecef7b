// How a layer's passes walk its cells. Neighbouring cells that read the same sources are worked
// together (their sources gathered once); finding them compares every cell's sources with its
// neighbour's, which costs as much as a pass over a wide layer's cells, so a layer keeps what it
// found until the structure of a network changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace vexa {

namespace detail {
inline std::atomic<std::uint64_t> gStructureEpoch{1};
}

// Counts the structural changes of every network in the process: connections made, dropped or
// re-pointed, cells made or released, cell types changed, cells joining or leaving subnets,
// subnets renumbered. A plan made at one count is valid
// while the count stays the same. One count for all networks keeps every change visible to
// every layer at the price of a few needless re-plans.
inline std::uint64_t StructureEpoch() {
    return detail::gStructureEpoch.load(std::memory_order_relaxed);
}
inline void StructureChanged() {
    detail::gStructureEpoch.fetch_add(1, std::memory_order_relaxed);
}

// How the cells of a range are worked: as one group (they read the same sources), each by
// itself, or each by itself knowing it has no connections.
enum class TRangeKind : std::uint8_t { Together, Alone, Unconnected };

// Cells [Begin, End) of a layer, with what the passes may take as known of them.
struct TCellRange {
    std::int32_t Begin = 0;
    std::int32_t End = 0;
    TRangeKind Kind = TRangeKind::Alone;
    bool AnyOutput = false;  // some cell is an output cell
    // Every output cell among them belongs to some subnet and to none numbered otherwise than
    // 0, so with one channel its error goes to channel 0.
    bool ChannelZero = false;
};

struct TPassPlan {
    std::uint64_t Epoch = 0;  // 0: never made
    std::vector<TCellRange> Forward, Backward, Learn;
    bool AllOutput = false;  // every cell of the layer is an output cell
};

}  // namespace vexa
