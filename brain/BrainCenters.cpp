/*
 * Builds the brain centres of a model and moves values between their cells and the brain map. The
 * free medoid functions pick each centre's voxel from the atlas tables. The list constructor calls
 * them per label and side, or per cluster, and hands each chosen row to Add. Each TBrainCenter
 * then collects its member voxels from the list's brain map. Centres reach the map and the model
 * only through the list's link, so every voxel and cell access first checks that the map still
 * exists. Draw gathers every centre's current value and gives them to the map as one held-back
 * setting over the groups Add recorded.
 */
#include "brain/BrainCenters.h"

#include <limits>
#include <string>
#include <utility>

#include "brain/BrainMap.h"
#include "brain/VEXAMap.h"
#include "neural/NeuralTypes.h"
#include "numerics/Error.h"

namespace vexa {

namespace {

// Right is X strictly above 0, so X = 0 counts as left, matching fLeft in TBrainCenter.
bool OnRight(const TGridCoord& c) {
    return c.X > 0;
}

// True when both voxels lie right of X = 0 or both lie at or left of it; it keeps label groups
// from mixing hemispheres.
bool SameSide(const TVoxel& a, const TVoxel& b) {
    return (a.X() > 0) == (b.X() > 0);
}

// The medoid of the atlas rows Belongs accepts, scanned in row order.
template <class Pred>
TParVox Medoid(Pred Belongs) {
    std::vector<int> rows;
    std::vector<TVoxelCoord> coords;
    for (int i = 0; i < kVoxelCount; ++i) {
        if (!Belongs(i)) continue;
        const TGridCoord& c = BrainCoord[static_cast<std::size_t>(i)];
        rows.push_back(i);
        coords.push_back(
            {static_cast<float>(c.X), static_cast<float>(c.Y), static_cast<float>(c.Z)});
    }
    // Raised, for instance, when a label has no voxel on the requested side; the list constructor
    // lets it propagate and no list is made.
    if (rows.empty()) throw Error("A group of brain voxels without members has no centre voxel");

    TParVox result{rows.front(), 50.0f};
    double minimum = std::numeric_limits<double>::max();
    const std::size_t n = rows.size();
    // Each candidate's sum runs over all members, including its own zero distance, so the search
    // costs n squared distance evaluations.
    for (std::size_t j = 0; j < n; ++j) {
        double sum = 0;
        for (std::size_t k = 0; k < n; ++k)
            sum += Dist(coords[j], coords[k]);
        // Strictly below: of equal sums the earliest row stays.
        if (sum < minimum) {
            minimum = sum;
            // Large is the mean over all n members, the zero self-distance included: rows at X =
            // 0, 1, 2 on a line give sums 3, 2, 3, so the middle row wins with Large 2 / 3.
            result.Large = static_cast<float>(minimum / static_cast<double>(n));
            result.Ind = rows[j];
        }
    }
    return result;
}

template <class Label>
TParVox LabelMedoid(const std::array<Label, kVoxelCount>& Table, Label Value, bool Dextra) {
    // A row matches on the label and on the side: Dextra true keeps X above 0, false keeps X at
    // most 0.
    return Medoid([&](int i) {
        const auto row = static_cast<std::size_t>(i);
        return Table[row] == Value && OnRight(BrainCoord[row]) == Dextra;
    });
}

// The list constructor calls this before building any cluster centre, so a bad count raises before
// any Add.
std::span<const std::int32_t> ClusterTable(int ClusterCount) {
    switch (ClusterCount) {
        case 30:
            return BrainVoxelCluster30;
        case 39:
            return BrainVoxelCluster39;
        case 55:
            return BrainVoxelCluster55;
        default:
            throw Error(
                "Brain centres of the cluster kind need a cluster count of 30, 39 or 55, "
                "not " +
                std::to_string(ClusterCount));
    }
}

// Both go through Model, which raises when the map is gone or belongs to no model.
TLayer& LayerT0(const TBrainCentersList& list) {
    return list.Model().CentersT0();
}

TLayer& LayerT1(const TBrainCentersList& list) {
    return list.Model().CentersT1();
}

}  // namespace

// ---- medoids ----

TParVox GetLobeCenterVox(TBrainLobes Lobe, bool Dextra) {
    return LabelMedoid(BrainVoxelLobes, Lobe, Dextra);
}

TParVox GetStrucCenterVox(TBrainStructures Structure, bool Dextra) {
    return LabelMedoid(BrainVoxelStructures, Structure, Dextra);
}

TParVox GetBrodmACenterVox(TBrodmanAreas Barea, bool Dextra) {
    return LabelMedoid(BrainVoxelBAreas, Barea, Dextra);
}

TParVox GetClusterCenterVox(int Cluster, [[maybe_unused]] int ClusterCount,
                            std::span<const std::int32_t> VoxClusterList) {
    // Rows past the end of a shorter table are never members, and a longer table is read only up
    // to the atlas size.
    const int rows = std::min(static_cast<int>(VoxClusterList.size()), kVoxelCount);
    return Medoid(
        [&](int i) { return i < rows && VoxClusterList[static_cast<std::size_t>(i)] == Cluster; });
}

// ---- one centre ----

TBrainCenter::TBrainCenter(TBrainCentersList& Owner, TCenterType CenterType, TVoxel& CenterVoxel)
    : fType(CenterType), fCenterVox(&CenterVoxel), fLeft(CenterVoxel.X() <= 0), fOwner(&Owner) {
    // These kinds have the centre voxel as their only member, so the map scan is skipped.
    if (CenterType == TCenterType::ctVoxel || CenterType == TCenterType::ctSome) {
        fVoxels.push_back(&CenterVoxel);
        return;
    }
    // The list's requested count names the partition; the list sets it in its initializer before
    // any centre is built, so it is valid here.
    const int clusters = Owner.CenterCount();
    const std::int32_t cluster =
        CenterType == TCenterType::ctCluster ? CenterVoxel.Cluster(clusters) : 0;
    // The scan also takes the centre voxel itself, since it matches its own label and side, and
    // keeps members in map order.
    for (TVoxel& v : Owner.BrainMap().Voxels()) {
        bool member = false;
        switch (CenterType) {
            case TCenterType::ctLobe:
                member = v.Lobe() == CenterVoxel.Lobe() && SameSide(v, CenterVoxel);
                break;
            case TCenterType::ctStructure:
                member =
                    v.BrainStructure() == CenterVoxel.BrainStructure() && SameSide(v, CenterVoxel);
                break;
            case TCenterType::ctBrArea:
                member = v.BrodmanArea() == CenterVoxel.BrodmanArea() && SameSide(v, CenterVoxel);
                break;
            case TCenterType::ctCluster:
                // Cluster membership ignores the side, so one centre can span both hemispheres.
                member = v.Cluster(clusters) == cluster;
                break;
            case TCenterType::ctVoxel:
            case TCenterType::ctSome:
                break;
        }
        if (member) fVoxels.push_back(&v);
    }
}

// The map check raises before the stored voxel pointer, which points into the map, is dereferenced
// after the map is gone.
TVoxel& TBrainCenter::CenterVox() const {
    (void)fOwner->BrainMap();
    return *fCenterVox;
}

// No bounds check: Index must lie in 0 .. Count() - 1.
TVoxel& TBrainCenter::operator[](int Index) const {
    (void)fOwner->BrainMap();
    return *fVoxels[static_cast<std::size_t>(Index)];
}

std::span<TVoxel* const> TBrainCenter::Voxels() const {
    (void)fOwner->BrainMap();
    return fVoxels;
}

// The cell is looked up by Num at each call, so Num must be set, as Add does, before any cell
// access.
TNeuron& TBrainCenter::NeuronT0() const {
    return LayerT0(*fOwner).Neuron(fNum);
}

TNeuron& TBrainCenter::NeuronT1() const {
    return LayerT1(*fOwner).Neuron(fNum);
}

void TBrainCenter::SetNeuronT0(TNeuron& Value) {
    LayerT0(*fOwner).SetNeuron(fNum, Value);
}

void TBrainCenter::SetNeuronT1(TNeuron& Value) {
    LayerT1(*fOwner).SetNeuron(fNum, Value);
}

double TBrainCenter::DrawnValue() const {
    // dtSigmaT1 and any value outside the enumerators fall out of the switch to the T1 error.
    switch (fDrawingType) {
        case TDrawingType::dtActivationT0:
            return NeuronT0().Activation();
        case TDrawingType::dtActivationT1:
            return NeuronT1().Activation();
        case TDrawingType::dtSigmaT0:
            return NeuronT0().GetSigma(0);
        case TDrawingType::dtSigmaT1:
            break;
    }
    return NeuronT1().GetSigma(0);
}

// Voxels() raises if the map is gone, before any voxel is written.
void TBrainCenter::Draw(double value) {
    for (TVoxel* v : Voxels())
        v->SetActivation(value);
}

// ---- the list ----

TBrainCentersList::TBrainCentersList(TBrainMap& Map, TCenterType CRType, int CenterCount)
    : fMap(Map.Link()), fType(CRType), fCenterCount(CenterCount) {
    // Centres are added in the order their numbers take: for labels, each label's right centre
    // precedes its left one, so lobe k gets numbers 2k and 2k + 1.
    switch (CRType) {
        case TCenterType::ctLobe:
            for (int k = 0; k < kLobeCount; ++k) {
                const auto lobe = static_cast<TBrainLobes>(k);
                Add(GetLobeCenterVox(lobe, true).Ind);
                Add(GetLobeCenterVox(lobe, false).Ind);
            }
            break;
        case TCenterType::ctStructure:
            for (int k = 0; k < kStructureCount; ++k) {
                const auto structure = static_cast<TBrainStructures>(k);
                Add(GetStrucCenterVox(structure, true).Ind);
                Add(GetStrucCenterVox(structure, false).Ind);
            }
            break;
        case TCenterType::ctBrArea:
            for (int k = 0; k < kBrodmanAreaCount; ++k) {
                const auto area = static_cast<TBrodmanAreas>(k);
                Add(GetBrodmACenterVox(area, true).Ind);
                Add(GetBrodmACenterVox(area, false).Ind);
            }
            break;
        case TCenterType::ctCluster: {
            const std::span<const std::int32_t> table = ClusterTable(CenterCount);
            // Cluster labels run from 1 to the count, so centre number c - 1 belongs to cluster c.
            for (int cluster = 1; cluster <= CenterCount; ++cluster)
                Add(GetClusterCenterVox(cluster, CenterCount, table).Ind);
            break;
        }
        case TCenterType::ctVoxel:
            fCenters.reserve(static_cast<std::size_t>(Map.Count()));
            for (int i = 0; i < Map.Count(); ++i)
                Add(i);
            break;
        case TCenterType::ctSome: {
            // A count of 0 would divide by zero, 1 selects no voxel (the step is the whole map),
            // and one above the voxel count gives a step of 0 and a single centre, whatever was
            // asked for.
            if (CenterCount < 2 || CenterCount > Map.Count())
                throw Error(
                    "Brain centres of the kind \"some voxels\" need a count between 2 and " +
                    std::to_string(Map.Count()) + ", not " + std::to_string(CenterCount));
            // Rows step, 2 step, and so on are taken while below the map size: a count of 1000
            // gives step 2 and rows 2, 4 .. 2392, which is 1196 centres; a count of 2 gives step
            // 1197 and only row 1197.
            const int step = Map.Count() / CenterCount;
            int counter = 0;
            for (int i = 0; i < Map.Count(); ++i) {
                // Row 0 is never taken, because the counter starts at 0 and first equals step at
                // row step.
                if (counter == step) {
                    Add(i);
                    counter = 0;
                }
                ++counter;
            }
            break;
        }
        default:
            // Reached only by an ordinal outside the enumerators.
            throw Error("No kind of brain centres has the ordinal " + std::to_string(Ord(CRType)));
    }
}

// The held setting's groups are spans into this list's centres, which die with the list, so the
// map must write and release it first; a map that is already gone flushed in its own destructor.
TBrainCentersList::~TBrainCentersList() {
    if (fMap->Map != nullptr) fMap->Map->Flush();
}

void TBrainCentersList::Unreached() const {
    if (fMap->Map == nullptr) throw Error("The brain map of the centres no longer exists");
    throw Error("The brain centres belong to no model");
}

void TBrainCentersList::Draw() {
    fValues.clear();
    try {
        for (const auto& centre : fCenters)
            fValues.push_back(centre->DrawnValue());
    } catch (...) {
        // The centres before it have drawn, as drawing one by one leaves them.
        BrainMap().SetActivations(std::span(fGroups).first(fValues.size()), fValues);
        throw;
    }
    // fGroups keeps the same address and length between calls, so the map replaces the held values
    // in place instead of painting the earlier setting; the shorter span in the catch counts as
    // other groups and flushes it.
    BrainMap().SetActivations(fGroups, fValues);
}

void TBrainCentersList::Add(int voxel) {
    // BrainMap() raises if the map is gone; the voxel index is not checked.
    auto centre = std::make_unique<TBrainCenter>(*this, fType, BrainMap()[voxel]);
    // The number is set before the push, so it equals the centre's position in fCenters.
    centre->SetNum(Count());
    // The span stays valid because the centre lives on the heap and its member vector is only
    // filled in its constructor.
    fGroups.push_back(centre->Voxels());
    fCenters.push_back(std::move(centre));
}

TBrainCenter& TBrainCentersList::operator[](int Index) const {
    if (Index < 0 || Index >= Count()) throw ListIndexError(Index);
    return *fCenters[static_cast<std::size_t>(Index)];
}

TArray1D TBrainCentersList::GetActivationsT0() const {
    // Entries are placed by Num, which Add makes equal to the position, so the order matches
    // fCenters.
    TArray1D values(fCenters.size());
    for (const auto& c : fCenters)
        values[static_cast<std::size_t>(c->Num())] = c->NeuronT0().Activation();
    return values;
}

TArray1D TBrainCentersList::GetActivationsT1() const {
    TArray1D values(fCenters.size());
    for (const auto& c : fCenters)
        values[static_cast<std::size_t>(c->Num())] = c->NeuronT1().Activation();
    return values;
}

TArray1D TBrainCentersList::GetSigmasT0() const {
    TArray1D values(fCenters.size());
    for (const auto& c : fCenters)
        values[static_cast<std::size_t>(c->Num())] = c->NeuronT0().GetSigma(0);
    return values;
}

TArray1D TBrainCentersList::GetSigmasT1() const {
    TArray1D values(fCenters.size());
    for (const auto& c : fCenters)
        values[static_cast<std::size_t>(c->Num())] = c->NeuronT1().GetSigma(0);
    return values;
}

TBrainCenter* TBrainCentersList::GetCenter(TBrainLobes Lobe) const {
    if (fType != TCenterType::ctLobe) throw Error(msg::kNotLobes);
    TBrainCenter* found = nullptr;
    // The scan does not stop at a match, so a later centre with the same label replaces an earlier
    // one.
    for (const auto& c : fCenters)
        if (c->CenterVox().Lobe() == Lobe) found = c.get();
    return found;
}

TBrainCenter* TBrainCentersList::GetCenter(TBrainStructures Structure) const {
    if (fType != TCenterType::ctStructure) throw Error(msg::kNotStructures);
    TBrainCenter* found = nullptr;
    for (const auto& c : fCenters)
        if (c->CenterVox().BrainStructure() == Structure) found = c.get();
    return found;
}

TBrainCenter* TBrainCentersList::GetCenter(TBrodmanAreas BArea) const {
    if (fType != TCenterType::ctBrArea) throw Error(msg::kNotBrodmanAreas);
    TBrainCenter* found = nullptr;
    for (const auto& c : fCenters)
        if (c->CenterVox().BrodmanArea() == BArea) found = c.get();
    return found;
}

}  // namespace vexa
