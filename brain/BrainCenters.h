// The brain centres of a model: groups of atlas voxels, one per hidden unit of the network. A
// centre's position in its list is its number, which is also the index of its cell in Centers T0
// and Centers T1 and its column in the lead field. Its centre voxel (the medoid of its group)
// stands for it in the lead field; its member voxels are what it paints on the brain slices.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "brain/BrainAtlas.h"
#include "brain/BrainMap.h"
#include "numerics/Types.h"

namespace vexa {

class TNeuron;
class TVEXAMap;
class TVoxel;

// How the centres of a model are formed; the ordinal is what model files store. "Right" is a
// voxel with X above 0, "left" one with X at most 0.
enum class TCenterType : std::uint8_t {
    ctLobe,       // per lobe label, right centre then left: 14
    ctStructure,  // per structure label, right then left: 66
    ctBrArea,     // per Brodmann-area label, right then left: 88
    ctCluster,    // per cluster of the 30-, 39- or 55-cluster partition, both sides
    ctVoxel,      // one centre per voxel: 2394
    ctSome,       // every Step-th voxel, Step = 2394 div the requested count
};
inline constexpr int kCenterTypeCount = 6;

inline constexpr int Ord(TCenterType type) {
    return static_cast<int>(type);
}

// What a centre paints onto its member voxels.
enum class TDrawingType : std::uint8_t { dtActivationT0, dtActivationT1, dtSigmaT0, dtSigmaT1 };

namespace msg {
inline constexpr const char* kNotLobes = "Центры мозга в данной модели не доли мозга";
inline constexpr const char* kNotStructures = "Центры мозга в данной модели не структуры мозга";
inline constexpr const char* kNotBrodmanAreas =
    "Центры мозга в данной модели не Зоны по Бродману мозга";
}  // namespace msg

// A medoid: the atlas row of the group member with the smallest sum of distances to the others
// (the earliest row among equal sums) and that sum's mean in mm.
struct TParVox {
    int Ind = 0;
    float Large = 0;
};

// Medoid of the voxels of one label on one side (Dextra: X above 0). An empty group raises.
TParVox GetLobeCenterVox(TBrainLobes Lobe, bool Dextra);
TParVox GetStrucCenterVox(TBrainStructures Structure, bool Dextra);
TParVox GetBrodmACenterVox(TBrodmanAreas Barea, bool Dextra);
// Medoid of the rows whose entry in VoxClusterList is Cluster, both sides. ClusterCount names
// the partition and does not enter the search.
TParVox GetClusterCenterVox(int Cluster, int ClusterCount,
                            std::span<const std::int32_t> VoxClusterList);

class TBrainCentersList;

class TBrainCenter {
  public:
    // The centre at CenterVoxel (a voxel of the owner's brain map) with its members: the voxels
    // sharing its label and side (lobe, structure, area), its cluster (both sides), or only
    // itself (voxel, some). The list sets Num afterwards.
    TBrainCenter(TBrainCentersList& Owner, TCenterType CenterType, TVoxel& CenterVoxel);
    TBrainCenter(const TBrainCenter&) = delete;
    TBrainCenter& operator=(const TBrainCenter&) = delete;

    int Num() const { return fNum; }
    void SetNum(int Value) { fNum = Value; }
    TCenterType CenterType() const { return fType; }
    // The voxel and the members are the brain map's: Error once the map is gone.
    TVoxel& CenterVox() const;
    bool Left() const { return fLeft; }
    TBrainCentersList& Owner() const { return *fOwner; }
    TDrawingType DrawingType() const { return fDrawingType; }
    void SetDrawingType(TDrawingType Value) { fDrawingType = Value; }

    // Member voxels in brain-map order; the brain map owns them.
    int Count() const { return static_cast<int>(fVoxels.size()); }
    TVoxel& operator[](int Index) const;
    std::span<TVoxel* const> Voxels() const;

    // The centre's cell in Centers T0 / Centers T1 of the model; it is replaced by a cell that
    // layer's NewNeuron made (TVEXA::SetCenterIn / SetCenter at Num).
    TNeuron& NeuronT0() const;
    TNeuron& NeuronT1() const;
    void SetNeuronT0(TNeuron& Value);
    void SetNeuronT1(TNeuron& Value);

    // Every member voxel takes the value the drawing type selects (the activation or error of
    // the centre's cell at T0 or T1) and, while the map repaints, is redrawn.
    void Draw() { Draw(DrawnValue()); }
    // The value Draw writes, as the cell has it now.
    double DrawnValue() const;
    // Every member voxel takes the value, as Draw does.
    void Draw(double value);

  private:
    int fNum = 0;
    TCenterType fType;
    TVoxel* fCenterVox;
    bool fLeft;
    TBrainCentersList* fOwner;
    TDrawingType fDrawingType = TDrawingType::dtActivationT0;
    std::vector<TVoxel*> fVoxels;
};

class TBrainCentersList final {
  public:
    // Every centre of the kind, from the voxels of Map. CenterCount selects the partition of
    // ctCluster (30, 39 or 55; any other count is refused) and the step of ctSome (2 .. 2394;
    // any other count is refused); the other kinds do not use it.
    TBrainCentersList(TBrainMap& Map, TCenterType CRType, int CenterCount);
    TBrainCentersList(const TBrainCentersList&) = delete;
    TBrainCentersList& operator=(const TBrainCentersList&) = delete;
    // A setting the map holds of the centres' voxels is done before the centres go, if the map
    // is still there.
    ~TBrainCentersList();

    // The model of the brain map; nullptr for a map that belongs to none. The map, and so the
    // model, is reached through the map's link: a list that outlives its map (the model owns
    // both and frees the list first, but nothing else keeps a list from living on) raises
    // "The brain map of the centres no longer exists" here, in BrainMap, Draw and the centres'
    // voxel and cell accessors.
    TVEXAMap* Owner() const { return BrainMap().Owner(); }
    TBrainMap& BrainMap() const {
        if (fMap->Map == nullptr) Unreached();
        return *fMap->Map;
    }
    // The model of the brain map, whose centre layers hold the centres' cells; Error when the map
    // belongs to none.
    TVEXAMap& Model() const {
        const TBrainMap* map = fMap->Map;
        TVEXAMap* model = map != nullptr ? map->Owner() : nullptr;
        if (model == nullptr) Unreached();
        return *model;
    }
    TCenterType CenterType() const { return fType; }
    // The count requested at creation, not necessarily the number of centres.
    int CenterCount() const { return fCenterCount; }

    int Count() const { return static_cast<int>(fCenters.size()); }
    TBrainCenter& operator[](int Index) const;  // ListIndexError outside the list
    std::span<const std::unique_ptr<TBrainCenter>> Centers() const { return fCenters; }

    // One entry per centre, entry Num: the activation or the error (channel 0) of its cell.
    TArray1D GetActivationsT0() const;
    TArray1D GetActivationsT1() const;
    TArray1D GetSigmasT0() const;
    TArray1D GetSigmasT1() const;

    // The last centre whose centre voxel carries the label (the label's left centre), or
    // nullptr. A list of another kind raises the kind's message.
    TBrainCenter* GetCenter(TBrainLobes Lobe) const;
    TBrainCenter* GetCenter(TBrainStructures Structure) const;
    TBrainCenter* GetCenter(TBrodmanAreas BArea) const;

    // Every centre draws (TBrainCenter::Draw) with the value its cell has now, as one setting
    // of the map whose painting is held back (TBrainMap::SetActivations): a run sets the map
    // after every vector, and only the last setting before anyone looks needs painting.
    void Draw();

  private:
    void Add(int voxel);
    // Raises for what cannot be reached: the map once it is gone, else the model of a map that
    // belongs to none.
    [[noreturn]] void Unreached() const;

    std::shared_ptr<const TBrainMapLink> fMap;
    TCenterType fType;
    int fCenterCount;
    std::vector<std::unique_ptr<TBrainCenter>> fCenters;
    // Each centre's member voxels, in centre order.
    std::vector<TVoxelGroup> fGroups;
    std::vector<double> fValues;  // scratch of Draw
};

}  // namespace vexa
