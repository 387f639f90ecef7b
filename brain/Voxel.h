// One atlas voxel as a brain map holds it: its row, labels, position, the activation it shows and
// the lead-field value between its centre and a point.
#pragma once

#include <cstdint>
#include <string_view>

#include "brain/BrainAtlas.h"
#include "brain/Electrodes.h"

namespace vexa {

class TVoxel;

// What a voxel needs of the map that holds it: redrawing the voxel in the three slices, and the
// writes into its voxels the map holds back (the centres' values, written after every vector of
// a run) done before the voxel is read or changed. The brain map implements it; the voxel asks
// for a redraw when its activation changes while repainting.
class TVoxelOwner {
  public:
    virtual void DrawVoxel(const TVoxel& voxel) = 0;
    // Held-back writes done now, so the voxels hold what writing at once would have left.
    void CompleteWrites() {
        if (fWritesHeld) DoHeldWrites();
    }

  protected:
    ~TVoxelOwner() = default;
    // Called only while fWritesHeld; clears it.
    virtual void DoHeldWrites() = 0;

    // Kept here so that voxels test it without a call.
    bool fWritesHeld = false;
};

// Euclidean distance in millimetres, summed in extended precision.
double Dist(const TVoxelCoord& t1, const TVoxelCoord& t2);

class TVoxel {
  public:
    // Row 0, no owner, labels at their first members, activation 0, not repainting.
    TVoxel() = default;
    // The voxel of an atlas row as a brain map makes it: number and coordinate row `row`, the
    // row's three labels, ROI off.
    explicit TVoxel(int row, TVoxelOwner* owner = nullptr);

    // The voxel's index in its map, which is its atlas row (read by the cluster lookup).
    int Num() const { return fNum; }
    void SetNum(int value);
    // The BrainCoord row the position is taken from.
    int NumCoord() const { return fNumCoord; }
    void SetNumCoord(int value);

    TVoxelOwner* Owner() const { return fOwner; }
    void SetOwner(TVoxelOwner* owner) {
        CompleteOwnerWrites();
        fOwner = owner;
    }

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

    double Activation() const {
        CompleteOwnerWrites();
        return fActivation;
    }
    // Stores the value; while repainting, the owner redraws the voxel at once.
    void SetActivation(double value);
    bool Repainting() const { return fRepainting; }
    // Held-back writes into the voxel repaint it or not by the flag they were written under.
    void SetRepainting(bool value) {
        CompleteOwnerWrites();
        fRepainting = value;
    }

    // Lead-field value between the voxel centre and a point: ResistCoef / r^2 with r in metres,
    // i.e. 1000 / r^2 for r in mm. A point at the centre itself raises MathError.
    double Resist(const TVoxelCoord& point) const;
    double Resist(float x, float y, float z) const;

  private:
    // Before the voxel is read or changed: the owner's held-back writes first.
    void CompleteOwnerWrites() const {
        if (fOwner != nullptr) fOwner->CompleteWrites();
    }

    int fNum = 0;
    int fNumCoord = 0;
    TVoxelOwner* fOwner = nullptr;
    TBrainLobes fLobe = TBrainLobes::NonLobes;
    TBrainStructures fStructure = TBrainStructures::Angular_Gyrus;
    TBrodmanAreas fBrodmanArea = TBrodmanAreas::Amygdala;
    bool fRoi = false;
    double fActivation = 0.0;
    bool fRepainting = false;
};

}  // namespace vexa
