// The input connections of one cell, stored column-wise: weights, momentum terms, last changes
// and flags each in one contiguous array, in connection order. Sources are not stored per
// connection but as runs: a run says "the next Count connections come from cells First,
// First + 1, ... of layer Layer". A cell fully connected to a layer is a single run, so the
// forward pass streams the weights and walks the source layer in order, and structural
// changes (dropping a source, renumbering after a released cell) touch runs, not objects.
//
// The arrays of a cell's list come from its layer's TConnectionStore, so that a layer's weights
// lie together; a list made on its own holds arrays of its own. Like a vector's, the arrays
// move only when the list grows beyond its capacity.
//
// Invariant kept by the engine: every run lies inside its layer's cell list, and adjacent runs
// never continue each other (they are merged).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "neural/ConnectionStore.h"

namespace vexa {

class TLayer;

struct TSourceRun {
    TLayer* Layer = nullptr;  // the layer that holds the source cells
    std::int32_t First = 0;   // index in Layer of the first source cell
    std::int32_t Count = 0;   // number of connections (and consecutive source cells)
    std::int32_t Start = 0;   // position of the run's first connection in the cell's list

    bool SameSources(const TSourceRun& o) const {
        return Layer == o.Layer && First == o.First && Count == o.Count;
    }
};

// One source cell named by its layer and its index there.
struct TSourceRef {
    TLayer* Layer = nullptr;
    std::int32_t Index = 0;
};

class TConnectionList {
  public:
    TConnectionList() = default;
    // A list whose arrays come from Store, which must outlive it.
    explicit TConnectionList(TConnectionStore* Store) : fStore(Store) {}
    // A copy holds arrays of its own.
    TConnectionList(const TConnectionList& other);
    TConnectionList& operator=(const TConnectionList& other);
    ~TConnectionList();

    int Count() const { return fCount; }
    bool Empty() const { return fCount == 0; }

    std::span<double> Weights() { return {fArrays.Weight, Size()}; }
    std::span<const double> Weights() const { return {fArrays.Weight, Size()}; }
    std::span<double> MomentWs() { return {fArrays.MomentW, Size()}; }
    std::span<const double> MomentWs() const { return {fArrays.MomentW, Size()}; }
    std::span<double> DeltaWs() { return {fArrays.DeltaW, Size()}; }
    std::span<const double> DeltaWs() const { return {fArrays.DeltaW, Size()}; }
    std::span<std::uint8_t> Modifieds() { return {fArrays.Modified, Size()}; }
    std::span<const std::uint8_t> Modifieds() const { return {fArrays.Modified, Size()}; }
    std::span<const TSourceRun> Runs() const { return fRuns; }

    // The source of connection k (0 <= k < Count); a binary search over the runs.
    TSourceRef Source(int k) const;

    // True when both lists read the same cells in the same order.
    bool SameSources(const TConnectionList& other) const;
    bool ReadsLayer(const TLayer* layer) const;
    bool ReadsCell(const TLayer* layer, int index) const;
    // Position of the last connection from that cell, or -1.
    int LastIndexOf(const TLayer* layer, int index) const;

    // Appends Count connections from cells First .. First + Count - 1 of Layer: weight,
    // momentum and last change 0, Modified true.
    void Append(TLayer& layer, int first, int count);
    void Reserve(int count);
    void Clear();

    // Drops every connection from the layer, or from one cell of it.
    void RemoveSourceLayer(const TLayer* layer);
    void RemoveSourceCell(const TLayer* layer, int index);
    // Cell `index` has left `layer`: its connections go, and the cells after it moved down.
    void SourceCellReleased(const TLayer* layer, int index);
    // Makes connection k read another cell (its values stay).
    void SetSource(int k, TLayer& layer, int index);

    // Bytes held, for the benchmarks' memory reports.
    std::size_t CapacityBytes() const;

  private:
    std::size_t Size() const { return static_cast<std::size_t>(fCount); }
    // Rebuilds the list in one pass: map(source) gives the new source of each connection, a
    // null layer dropping it; kept connections keep their values and order.
    template <class Map>
    void Remap(Map map);
    void GrowFor(int extra);
    // Moves the connections to arrays for Capacity of them.
    void Reallocate(std::size_t Capacity);
    void ReleaseArrays();
    static void PushRun(std::vector<TSourceRun>& runs, TLayer* layer, int first, int count,
                        int start);

    TConnectionArrays fArrays;
    std::int32_t fCount = 0;
    std::int32_t fCapacity = 0;
    TConnectionStore* fStore = nullptr;
    std::vector<TSourceRun> fRuns;
};

}  // namespace vexa
