// The input connections of one cell, stored column-wise: weights, momentum terms, last changes
// and flags each in one contiguous array, in connection order. Sources are not stored per
// connection but as runs: a run says "the next Count connections come from cells First,
// First + 1, ... of layer Layer". A cell fully connected to a layer is a single run, so the
// forward pass streams the weights and walks the source layer in order, and structural
// changes (dropping a source, renumbering after a released cell) touch runs, not objects.
//
// Invariant kept by the engine: every run lies inside its layer's cell list, and adjacent runs
// never continue each other (they are merged).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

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
    int Count() const { return static_cast<int>(fWeight.size()); }
    bool Empty() const { return fWeight.empty(); }

    std::span<double> Weights() { return fWeight; }
    std::span<const double> Weights() const { return fWeight; }
    std::span<double> MomentWs() { return fMomentW; }
    std::span<const double> MomentWs() const { return fMomentW; }
    std::span<double> DeltaWs() { return fDeltaW; }
    std::span<const double> DeltaWs() const { return fDeltaW; }
    std::span<std::uint8_t> Modifieds() { return fModified; }
    std::span<const std::uint8_t> Modifieds() const { return fModified; }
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
    // Rebuilds the list in one pass: map(source) gives the new source of each connection, a
    // null layer dropping it; kept connections keep their values and order.
    template <class Map>
    void Remap(Map map);
    void GrowFor(int extra);
    static void PushRun(std::vector<TSourceRun>& runs, TLayer* layer, int first, int count,
                        int start);

    std::vector<double> fWeight;
    std::vector<double> fMomentW;
    std::vector<double> fDeltaW;
    std::vector<std::uint8_t> fModified;
    std::vector<TSourceRun> fRuns;
};

}  // namespace vexa
