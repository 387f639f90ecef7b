#include "neural/ConnectionList.h"

#include <algorithm>

namespace vexa {

TSourceRef TConnectionList::Source(int k) const {
    // The last run that starts at or before k.
    auto it = std::upper_bound(fRuns.begin(), fRuns.end(), k,
                               [](int pos, const TSourceRun& r) { return pos < r.Start; });
    const TSourceRun& run = *(it - 1);
    return {run.Layer, run.First + (k - run.Start)};
}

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

int TConnectionList::LastIndexOf(const TLayer* layer, int index) const {
    for (auto r = fRuns.rbegin(); r != fRuns.rend(); ++r)
        if (r->Layer == layer && index >= r->First && index < r->First + r->Count)
            return r->Start + (index - r->First);
    return -1;
}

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

void TConnectionList::GrowFor(int extra) {
    const std::size_t size = fWeight.size();
    const std::size_t needed = size + static_cast<std::size_t>(extra);
    if (needed <= fWeight.capacity()) return;
    // Grow by an eighth at least: appending one connection at a time stays amortised linear,
    // while a bias connection added after a full layer wastes little memory.
    const std::size_t target = std::max(needed, size + size / 8 + 4);
    fWeight.reserve(target);
    fMomentW.reserve(target);
    fDeltaW.reserve(target);
    fModified.reserve(target);
}

void TConnectionList::Reserve(int count) {
    if (count <= 0) return;
    const auto n = static_cast<std::size_t>(count);
    fWeight.reserve(n);
    fMomentW.reserve(n);
    fDeltaW.reserve(n);
    fModified.reserve(n);
}

void TConnectionList::Append(TLayer& layer, int first, int count) {
    if (count <= 0) return;
    GrowFor(count);
    const int start = Count();
    const std::size_t n = fWeight.size() + static_cast<std::size_t>(count);
    fWeight.resize(n, 0.0);
    fMomentW.resize(n, 0.0);
    fDeltaW.resize(n, 0.0);
    fModified.resize(n, 1);
    PushRun(fRuns, &layer, first, count, start);
}

void TConnectionList::Clear() {
    fWeight.clear();
    fMomentW.clear();
    fDeltaW.clear();
    fModified.clear();
    fRuns.clear();
}

template <class Map>
void TConnectionList::Remap(Map map) {
    std::vector<TSourceRun> runs;
    runs.reserve(fRuns.size() + 1);
    std::size_t out = 0;
    for (const TSourceRun& r : fRuns) {
        for (int t = 0; t < r.Count; ++t) {
            const std::size_t in = static_cast<std::size_t>(r.Start + t);
            const TSourceRef to = map(in, TSourceRef{r.Layer, r.First + t});
            if (to.Layer == nullptr) continue;
            if (out != in) {
                fWeight[out] = fWeight[in];
                fMomentW[out] = fMomentW[in];
                fDeltaW[out] = fDeltaW[in];
                fModified[out] = fModified[in];
            }
            PushRun(runs, to.Layer, to.Index, 1, static_cast<int>(out));
            ++out;
        }
    }
    fWeight.resize(out);
    fMomentW.resize(out);
    fDeltaW.resize(out);
    fModified.resize(out);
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
        if (!shifted) return;
        std::vector<TSourceRun> runs;
        runs.reserve(fRuns.size());
        for (const TSourceRun& r : fRuns)
            PushRun(runs, r.Layer, r.First, r.Count, r.Start);
        fRuns = std::move(runs);
        return;
    }
    Remap([layer, index](std::size_t, TSourceRef s) {
        if (s.Layer != layer) return s;
        if (s.Index == index) return TSourceRef{};
        if (s.Index > index) --s.Index;
        return s;
    });
}

void TConnectionList::SetSource(int k, TLayer& layer, int index) {
    const TSourceRef cur = Source(k);
    if (cur.Layer == &layer && cur.Index == index) return;
    const auto pos = static_cast<std::size_t>(k);
    Remap([pos, &layer, index](std::size_t at, TSourceRef s) {
        return at == pos ? TSourceRef{&layer, index} : s;
    });
}

std::size_t TConnectionList::CapacityBytes() const {
    return fWeight.capacity() * sizeof(double) * 3 + fModified.capacity() +
           fRuns.capacity() * sizeof(TSourceRun);
}

}  // namespace vexa
