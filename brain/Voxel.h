// One atlas voxel as a brain map holds it: its row, labels, position, the activation it shows and
// the lead-field value between its centre and a point.
#pragma once

#include <cstdint>
#include <string_view>

#include "brain/BrainAtlas.h"
#include "brain/Electrodes.h"

namespace vexa {

class TBrainMap;

// Euclidean distance in millimetres, summed in extended precision.
double Dist(const TVoxelCoord& t1, const TVoxelCoord& t2);

class TVoxel {
  public:
    // Row 0, no owner, labels at their first members, activation 0, not repainting.
    TVoxel() = default;
    // The voxel of an atlas row as a brain map makes it: number and coordinate row `row`, the
    // row's three labels, ROI off.
    explicit TVoxel(int row, TBrainMap* owner = nullptr);

    // The voxel's index in its map, which is its atlas row (read by the cluster lookup).
    int Num() const { return fNum; }
    void SetNum(int value);
    // The BrainCoord row the position is taken from.
    int NumCoord() const { return fNumCoord; }
    void SetNumCoord(int value);

    // The map that holds the voxel and draws it.
    TBrainMap* Owner() const { return fOwner; }
    void SetOwner(TBrainMap* owner);

    float X() const { return static_cast<float>(BrainCoord[fNumCoord].X); }
    float Y() const { return static_cast<float>(BrainCoord[fNumCoord].Y); }
    float Z() const { return static_cast<float>(BrainCoord[fNumCoord].Z); }
    TVoxelCoord Coord() const { return {X(), Y(), Z()}; }

    TBrainLobes Lobe() const { return fLobe; }
    void SetLobe(TBrainLobes value) { fLobe = value; }
    TBrainStructures BrainStructure() const { return fStructure; }
    void SetBrainStructure(TBrainStructures value) { fStructure = value; }
    TBrodmanAreas BrodmanArea() const { return fBrodmanArea; }
    void SetBrodmanArea(TBrodmanAreas value) { fBrodmanArea = value; }
    std::string_view LobeName() const { return GetLobeText(fLobe); }
    std::string_view StructureName() const { return GetStructureText(fStructure); }
    std::string_view BrodmanAreaName() const { return GetBrodmanAreaText(fBrodmanArea); }

    // The voxel's cluster in the partition into clusterCount clusters (30, 39 or 55); any
    // other count raises "Not found this cluster count".
    std::int32_t GetCluster(int clusterCount) const;
    std::int32_t Cluster(int clusterCount) const { return GetCluster(clusterCount); }

    bool ROI() const { return fRoi; }
    void SetROI(bool value) { fRoi = value; }

    // While the owner holds a setting of the voxel back, the setting's value.
    double Activation() const {
        return fHeldActivation != nullptr ? *fHeldActivation : fActivation;
    }
    // Stores the value; while repainting, the owner redraws the voxel at once.
    void SetActivation(double value);
    bool Repainting() const { return fRepainting; }
    void SetRepainting(bool value);

    // Lead-field value between the voxel centre and a point: ResistCoef / r^2 with r in metres,
    // i.e. 1000 / r^2 for r in mm. A point at the centre itself raises MathError.
    double Resist(const TVoxelCoord& point) const;
    double Resist(float x, float y, float z) const;

  private:
    // The owner holds settings back (TBrainMap::SetActivations) and writes them.
    friend class TBrainMap;

    // Stores the value and, while repainting, has the owner redraw the voxel.
    void Store(double value);
    // Before the voxel changes in a way a setting its owner holds back would show: the setting
    // written and painted first, as it was made first.
    void FlushOwner();

    int fNum = 0;
    int fNumCoord = 0;
    TBrainMap* fOwner = nullptr;
    TBrainLobes fLobe = TBrainLobes::NonLobes;
    TBrainStructures fStructure = TBrainStructures::Angular_Gyrus;
    TBrodmanAreas fBrodmanArea = TBrodmanAreas::Amygdala;
    bool fRoi = false;
    bool fRepainting = false;
    double fActivation = 0.0;
    // Where the owner keeps the value of a setting it holds back; nullptr when none.
    const double* fHeldActivation = nullptr;
};

}  // namespace vexa
