/*
 * Keeps one cell's incoming connections as parallel arrays of weight, moment, delta and modified
 * flag, indexed by connection position. A run list names each position's source compactly: a run
 * says that Count positions from Start read consecutive cells of one layer, beginning at First.
 * Runs stay ordered by Start and are merged where one continues the last, which Source relies on
 * for its binary search. Remap is the shared path for removals and retargeting: it compacts the
 * arrays in place and rebuilds the runs.
 */
#include "neural/ConnectionList.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "neural/PassPlan.h"

namespace vexa {

// k must lie in [0, Count()); the first run starts at 0, so a run is always found. Example: with
// runs (L, First 10, Count 3, Start 0) and (M, 0, 2, 3), k = 4 gives cell 1 of M.
TSourceRef TConnectionList::Source(int k) const {
    // The last run that starts at or before k.
    auto it = std::upper_bound(fRuns.begin(), fRuns.end(), k,
                               [](int pos, const TSourceRun& r) { return pos < r.Start; });
    const TSourceRun& run = *(it - 1);
    return {run.Layer, run.First + (k - run.Start)};
}

// PushRun merges every run that continues the last one, so two lists reading the same sources in
// the same order hold run lists that compare equal pair by pair.
bool TConnectionList::SameSources(const TConnectionList& other) const {
    if (fRuns.size() != other.fRuns.size()) return false;
    for (std::size_t i = 0; i < fRuns.size(); ++i)
        if (!fRuns[i].SameSources(other.fRuns[i])) return false;
    return true;
}

bool TConnectionList::ReadsLayer(const TLayer* layer) const {
    for (const TSourceRun& r : fRuns)
        if (r.Layer == layer) return true;
    return false;
}

bool TConnectionList::ReadsCell(const TLayer* layer, int index) const {
    return LastIndexOf(layer, index) >= 0;
}

// The search runs from the back, so when several positions read the cell, the highest position is
// returned; the result is -1 when none does.
int TConnectionList::LastIndexOf(const TLayer* layer, int index) const {
    for (auto r = fRuns.rbegin(); r != fRuns.rend(); ++r)
        if (r->Layer == layer && index >= r->First && index < r->First + r->Count)
            return r->Start + (index - r->First);
    return -1;
}

// Positions are pushed in increasing order, so a run that continues the last run's cells in the
// same layer is simply lengthened.
void TConnectionList::PushRun(std::vector<TSourceRun>& runs, TLayer* layer, int first, int count,
                              int start) {
    if (!runs.empty()) {
        TSourceRun& last = runs.back();
        if (last.Layer == layer && last.First + last.Count == first) {
            last.Count += count;
            return;
        }
    }
    runs.push_back({layer, first, count, start});
}

namespace {

void CopyArrays(const TConnectionArrays& from, const TConnectionArrays& to, int count) {
    std::copy_n(from.Weight, count, to.Weight);
    std::copy_n(from.MomentW, count, to.MomentW);
    std::copy_n(from.DeltaW, count, to.DeltaW);
    std::copy_n(from.Modified, count, to.Modified);
}

}  // namespace

TConnectionList::TConnectionList(const TConnectionList& other) : fRuns(other.fRuns) {
    if (other.fCount == 0) return;
    Reallocate(static_cast<std::size_t>(other.fCount));
    CopyArrays(other.fArrays, fArrays, other.fCount);
    fCount = other.fCount;
}

TConnectionList& TConnectionList::operator=(const TConnectionList& other) {
    if (this == &other) return *this;
    StructureChanged();
    std::vector<TSourceRun> runs = other.fRuns;
    if (other.fCount > fCapacity) {
        // fCount is zeroed so that Reallocate copies none of the old connections, which CopyArrays
        // below overwrites anyway.
        fCount = 0;
        Reallocate(static_cast<std::size_t>(other.fCount));
    }
    CopyArrays(other.fArrays, fArrays, other.fCount);
    fCount = other.fCount;
    fRuns = std::move(runs);
    return *this;
}

TConnectionList::~TConnectionList() {
    ReleaseArrays();
}

void TConnectionList::ReleaseArrays() {
    if (fCapacity == 0) return;
    if (fStore)
        fStore->Release(fArrays, static_cast<std::size_t>(fCapacity));
    else
        TConnectionStore::ReleaseAlone(fArrays);
    fArrays = {};
    fCapacity = 0;
}

// The new arrays are taken before the old ones are released, so a failing allocation leaves the
// list intact. The limit follows from fCapacity being 32-bit.
void TConnectionList::Reallocate(std::size_t Capacity) {
    if (Capacity > static_cast<std::size_t>(INT32_MAX))
        throw std::length_error("Too many connections for one cell");
    StructureChanged();
    const TConnectionArrays to =
        fStore ? fStore->Allocate(Capacity) : TConnectionStore::AllocateAlone(Capacity);
    CopyArrays(fArrays, to, fCount);
    ReleaseArrays();
    fArrays = to;
    fCapacity = static_cast<std::int32_t>(Capacity);
}

// Example: a full list of 100 connections that needs one more has 101 needed, and max(101, 100 +
// 12 + 4) gives a capacity of 116.
void TConnectionList::GrowFor(int extra) {
    const std::size_t size = Size();
    const std::size_t needed = size + static_cast<std::size_t>(extra);
    if (needed <= static_cast<std::size_t>(fCapacity)) return;
    // Grow by an eighth at least: appending one connection at a time stays amortised linear,
    // while a bias connection added after a full layer wastes little memory.
    Reallocate(std::max(needed, size + size / 8 + 4));
}

void TConnectionList::Reserve(int count) {
    if (count <= fCapacity) return;
    Reallocate(static_cast<std::size_t>(count));
}

void TConnectionList::Append(TLayer& layer, int first, int count) {
    if (count <= 0) return;
    StructureChanged();
    GrowFor(count);
    const int start = Count();
    // New connections start with zero weight, moment and delta, and are marked as modified.
    std::fill_n(fArrays.Weight + start, count, 0.0);
    std::fill_n(fArrays.MomentW + start, count, 0.0);
    std::fill_n(fArrays.DeltaW + start, count, 0.0);
    std::fill_n(fArrays.Modified + start, count, std::uint8_t{1});
    fCount += count;
    PushRun(fRuns, &layer, first, count, start);
}

void TConnectionList::Clear() {
    StructureChanged();
    fCount = 0;
    fRuns.clear();
}

// map gets each position and its source and returns the new source, or a null layer to drop that
// connection. out never passes in, so moving entries down in place never overwrites one not yet
// read. For example, dropping position 1 of 3 moves position 2 to position 1.
template <class Map>
void TConnectionList::Remap(Map map) {
    StructureChanged();
    std::vector<TSourceRun> runs;
    runs.reserve(fRuns.size() + 1);
    std::size_t out = 0;
    for (const TSourceRun& r : fRuns) {
        for (int t = 0; t < r.Count; ++t) {
            const std::size_t in = static_cast<std::size_t>(r.Start + t);
            const TSourceRef to = map(in, TSourceRef{r.Layer, r.First + t});
            if (to.Layer == nullptr) continue;
            if (out != in) {
                fArrays.Weight[out] = fArrays.Weight[in];
                fArrays.MomentW[out] = fArrays.MomentW[in];
                fArrays.DeltaW[out] = fArrays.DeltaW[in];
                fArrays.Modified[out] = fArrays.Modified[in];
            }
            PushRun(runs, to.Layer, to.Index, 1, static_cast<int>(out));
            ++out;
        }
    }
    fCount = static_cast<std::int32_t>(out);
    fRuns = std::move(runs);
}

void TConnectionList::RemoveSourceLayer(const TLayer* layer) {
    if (!ReadsLayer(layer)) return;
    Remap([layer](std::size_t, TSourceRef s) { return s.Layer == layer ? TSourceRef{} : s; });
}

void TConnectionList::RemoveSourceCell(const TLayer* layer, int index) {
    if (!ReadsCell(layer, index)) return;
    Remap([layer, index](std::size_t, TSourceRef s) {
        return s.Layer == layer && s.Index == index ? TSourceRef{} : s;
    });
}

void TConnectionList::SourceCellReleased(const TLayer* layer, int index) {
    if (!ReadsLayer(layer)) return;
    if (!ReadsCell(layer, index)) {
        // Only renumbering: runs after the released cell move down by one.
        bool shifted = false;
        for (TSourceRun& r : fRuns)
            if (r.Layer == layer && r.First > index) {
                --r.First;
                shifted = true;
            }
        // Shifting can make runs adjacent, so they are merged again. For example, runs on cells
        // 0-2 and 4-5 of the layer become 0-2 and 3-4, which merge into one run of five.
        if (!shifted) return;
        StructureChanged();
        std::vector<TSourceRun> runs;
        runs.reserve(fRuns.size());
        for (const TSourceRun& r : fRuns)
            PushRun(runs, r.Layer, r.First, r.Count, r.Start);
        fRuns = std::move(runs);
        return;
    }
    // The released cell's connections are dropped, and later cells of that layer are renumbered
    // down by one.
    Remap([layer, index](std::size_t, TSourceRef s) {
        if (s.Layer != layer) return s;
        if (s.Index == index) return TSourceRef{};
        if (s.Index > index) --s.Index;
        return s;
    });
}

// Going through Remap splits the run that holds k while keeping k's weight, moment and delta.
void TConnectionList::SetSource(int k, TLayer& layer, int index) {
    const TSourceRef cur = Source(k);
    if (cur.Layer == &layer && cur.Index == index) return;
    const auto pos = static_cast<std::size_t>(k);
    Remap([pos, &layer, index](std::size_t at, TSourceRef s) {
        return at == pos ? TSourceRef{&layer, index} : s;
    });
}

std::size_t TConnectionList::CapacityBytes() const {
    // Each slot costs three double arrays plus a one-byte modified flag.
    return static_cast<std::size_t>(fCapacity) * (3 * sizeof(double) + 1) +
           fRuns.capacity() * sizeof(TSourceRun);
}

}  // namespace vexa
