/*
 * Makes voxels from their atlas rows, checks every row against 0..kLastVoxel, and computes
 * distances and lead-field values in long double. A change of coordinate row, owner, activation or
 * repainting first calls FlushOwner, so that a setting the owner holds back is written before the
 * voxel changes. Store then has the owner redraw the voxel while repainting is on.
 */
#include "brain/Voxel.h"

#include <cmath>
#include <string>

#include "brain/BrainMap.h"
#include "numerics/Error.h"

namespace vexa {

namespace {

int CheckedRow(int row, const char* what) {
    // A row outside 0..kLastVoxel raises before any atlas table is indexed with it.
    if (row < 0 || row > kLastVoxel)
        throw Error(std::string(what) + " " + std::to_string(row) +
                    " is outside the atlas rows 0.." + std::to_string(kLastVoxel));
    return row;
}

}  // namespace

double Dist(const TVoxelCoord& t1, const TVoxelCoord& t2) {
    const long double dx = static_cast<long double>(t1.X) - t2.X;
    const long double dy = static_cast<long double>(t1.Y) - t2.Y;
    const long double dz = static_cast<long double>(t1.Z) - t2.Z;
    // The sum of squares stays in long double and becomes a double only after the square root.
    return static_cast<double>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// The label tables are indexed with row unchecked; this works only because fNum, whose initializer
// checks the row, is declared before them.
TVoxel::TVoxel(int row, TBrainMap* owner)
    : fNum(CheckedRow(row, "Voxel number")),
      fNumCoord(row),
      fOwner(owner),
      fLobe(BrainVoxelLobes[row]),
      fStructure(BrainVoxelStructures[row]),
      fBrodmanArea(BrainVoxelBAreas[row]) {}

void TVoxel::SetNum(int value) {
    fNum = CheckedRow(value, "Voxel number");
}

void TVoxel::SetNumCoord(int value) {
    const int row = CheckedRow(value, "Voxel coordinate row");
    // The row is checked before flushing, so a bad row leaves the owner untouched.
    FlushOwner();
    fNumCoord = row;
}

void TVoxel::SetOwner(TBrainMap* owner) {
    FlushOwner();
    fOwner = owner;
}

std::int32_t TVoxel::GetCluster(int clusterCount) const {
    switch (clusterCount) {
        case 30:
            // The cluster is indexed by fNum, not by fNumCoord.
            return BrainVoxelCluster30[fNum];
        case 39:
            return BrainVoxelCluster39[fNum];
        case 55:
            return BrainVoxelCluster55[fNum];
        default:
            throw Error("Not found this cluster count");
    }
}

void TVoxel::SetActivation(double value) {
    FlushOwner();
    Store(value);
}

void TVoxel::Store(double value) {
    fActivation = value;
    // With no owner, nothing is redrawn even while repainting is on.
    if (fRepainting && fOwner != nullptr) fOwner->Draw3D(*this);
}

void TVoxel::SetRepainting(bool value) {
    FlushOwner();
    fRepainting = value;
}

void TVoxel::FlushOwner() {
    if (fOwner != nullptr) fOwner->Flush();
}

double TVoxel::Resist(const TVoxelCoord& point) const {
    return Resist(point.X, point.Y, point.Z);
}

double TVoxel::Resist(float x, float y, float z) const {
    // Millimetres to metres, accumulated X, Y, Z in extended precision.
    const long double dx = (static_cast<long double>(X()) - x) * 0.001L;
    const long double dy = (static_cast<long double>(Y()) - y) * 0.001L;
    const long double dz = (static_cast<long double>(Z()) - z) * 0.001L;
    const long double r2 = dx * dx + dy * dy + dz * dz;
    // Only an exact zero raises. A site 10 mm away gives r2 = 1e-4 m² and a value of 10, matching
    // 1000 / 10².
    if (r2 == 0.0L)
        throw MathError("Lead-field value undefined: the point lies at the centre of voxel " +
                        std::to_string(fNum));
    return CheckFinite(static_cast<double>(ResistCoef * 1.0L / r2),
                       "Lead-field value out of range");
}

}  // namespace vexa
