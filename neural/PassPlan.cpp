#include "neural/PassPlan.h"

#include <algorithm>

#include "neural/Layer.h"
#include "neural/Subnet.h"

namespace vexa {

namespace {

// Above this many runs a cell is passed back cell by cell (the overlap test is quadratic).
constexpr std::size_t kMaxRunsTogether = 8;

// True when no two runs read the same cell, so that each source has one place in a gathered
// row.
bool RunsDisjoint(const TConnectionList& list) {
    const auto runs = list.Runs();
    for (std::size_t a = 0; a < runs.size(); ++a)
        for (std::size_t b = a + 1; b < runs.size(); ++b)
            if (runs[a].Layer == runs[b].Layer && runs[a].First < runs[b].First + runs[b].Count &&
                runs[b].First < runs[a].First + runs[a].Count)
                return false;
    return true;
}

// Splits cells [0, count) into ranges: a cell for which alone(i) holds is worked by itself
// (neighbours of that kind share one range, apart from those without connections); any other
// cell starts a group that the following cells join while joins(first, next) holds.
template <class Cell, class Alone, class Joins>
void Split(int count, Cell cell, std::vector<TCellRange>& ranges, Alone alone, Joins joins) {
    auto kind = [&](int i) {
        if (!alone(i)) return TRangeKind::Together;
        return cell(i).Connections().Empty() ? TRangeKind::Unconnected : TRangeKind::Alone;
    };
    ranges.clear();
    int i = 0;
    while (i < count) {
        const TRangeKind k = kind(i);
        int end = i + 1;
        if (k != TRangeKind::Together) {
            while (end < count && kind(end) == k)
                ++end;
        } else {
            while (end < count && joins(i, end))
                ++end;
        }
        ranges.push_back({i, end, k});
        i = end;
    }
}

}  // namespace

const TPassPlan& TLayer::Plan() {
    if (fPlan.Epoch != StructureEpoch()) MakePlan();
    return fPlan;
}

void TLayer::MakePlan() {
    const int count = NeuronCount();
    auto cell = [this](int i) -> const TNeuron& { return *fNeurons[static_cast<std::size_t>(i)]; };
    auto sameSources = [&cell](int a, int b) {
        return cell(b).Connections().SameSources(cell(a).Connections());
    };

    // A cell reading its own layer must see the cells before it already updated, so it goes
    // alone; so do cells that hold their value (input and manage cells).
    Split(
        count, cell, fPlan.Forward,
        [&](int i) { return !cell(i).SumsInputs() || cell(i).Connections().ReadsLayer(this); },
        [&](int first, int next) { return cell(next).SumsInputs() && sameSources(first, next); });

    // A cell that reads its own layer changes errors of cells still to come (or already passed
    // on): it goes alone, as do cells whose sources cannot be gathered in one row. Cells of one
    // group must also have as many channels; that is checked at each pass, as channels can be
    // resized without any change of structure.
    Split(
        count, cell, fPlan.Backward,
        [&](int i) {
            const TConnectionList& list = cell(i).Connections();
            return list.Empty() || list.Runs().size() > kMaxRunsTogether || list.ReadsLayer(this) ||
                   !RunsDisjoint(list);
        },
        sameSources);

    // The context rule writes to its sources: such cells go alone.
    auto contextInput = [&](int i) { return cell(i).CellType() == TCellType::clContextInput; };
    Split(
        count, cell, fPlan.Learn,
        [&](int i) { return contextInput(i) || cell(i).Connections().Empty(); },
        [&](int first, int next) { return !contextInput(next) && sameSources(first, next); });

    auto output = [&cell](int i) { return cell(i).CellType() == TCellType::clOutput; };
    auto toChannelZero = [&](int i) {
        const auto& subnets = cell(i).SubNets();
        return !subnets.empty() &&
               std::all_of(subnets.begin(), subnets.end(),
                           [](const TSubnet* s) { return s->NumSubNet() == 0; });
    };
    for (auto* ranges : {&fPlan.Forward, &fPlan.Backward, &fPlan.Learn})
        for (TCellRange& range : *ranges) {
            range.AnyOutput = false;
            range.ChannelZero = true;
            for (int i = range.Begin; i < range.End; ++i)
                if (output(i)) {
                    range.AnyOutput = true;
                    range.ChannelZero = range.ChannelZero && toChannelZero(i);
                }
        }
    fPlan.AllOutput = true;
    for (int i = 0; i < count; ++i)
        fPlan.AllOutput = fPlan.AllOutput && output(i);

    fPlan.Epoch = StructureEpoch();
}

}  // namespace vexa
