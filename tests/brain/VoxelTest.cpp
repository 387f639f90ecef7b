/*
 * Tests TVoxel against its built-in tables and its owner. Voxel numbers choose one table row for
 * position and brain labels and another for cluster ids, and SetNumCoord can point the position at
 * a different row. Resist gives 1000 / r² from the voxel's coordinate to a point. The repainting
 * flag decides whether a new activation is pushed to the owning TBrainMap, which draws it on that
 * map's canvas.
 */
#include "brain/Voxel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brain/BrainMap.h"
#include "brain/ColorScale.h"
#include "brain/RecordingCanvas.h"
#include "numerics/Error.h"

namespace vexa {
namespace {

TEST(VoxelTest, NewVoxel) {
    // A default voxel has no owner, is neither repainting nor in the ROI, has activation 0 and has
    // number 0.
    const TVoxel v;
    EXPECT_EQ(v.Activation(), 0.0);
    EXPECT_FALSE(v.Repainting());
    EXPECT_FALSE(v.ROI());
    EXPECT_EQ(v.Owner(), nullptr);
    EXPECT_EQ(v.Num(), 0);
}

TEST(VoxelTest, VoxelZero) {
    const TVoxel v(0);
    EXPECT_EQ(v.X(), -52.0f);
    EXPECT_EQ(v.Y(), -11.0f);
    EXPECT_EQ(v.Z(), -41.0f);
    EXPECT_EQ(v.Lobe(), TBrainLobes::TemporalLobe);
    EXPECT_EQ(v.BrainStructure(), TBrainStructures::Inferior_Temporal_Gyrus);
    EXPECT_EQ(v.BrodmanArea(), TBrodmanAreas::Brodmann_area_20);
    EXPECT_EQ(v.LobeName(), "Temporal Lobe");
    EXPECT_EQ(v.StructureName(), "Inferior Temporal Gyrus");
    EXPECT_EQ(v.BrodmanAreaName(), "Brodmann_area_20");
    // Cluster ids exist only for the counts 30, 39 and 55. GetCluster must throw for any other
    // count, including 0, negatives and neighbours such as 31 and 40.
    EXPECT_EQ(v.Cluster(30), 21);
    EXPECT_EQ(v.Cluster(39), 22);
    EXPECT_EQ(v.GetCluster(55), 29);
    for (const int count : {40, 0, -30, 31}) {
        try {
            (void)v.GetCluster(count);
            // Reached only if GetCluster returned normally, so a silent success is reported as a
            // failure rather than passing unnoticed.
            ADD_FAILURE() << count << " did not raise";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Not found this cluster count");
        }
    }
}

// The position comes from the coordinate row, the cluster from the voxel's own number.
TEST(VoxelTest, PositionAndClusterHaveTheirOwnRows) {
    TVoxel v(4);
    // Only the coordinate row moves to 738; the cluster lookups below still use row 4, which shows
    // the two indices are stored separately.
    v.SetNumCoord(738);
    EXPECT_EQ(v.X(), -3.0f);
    EXPECT_EQ(v.Y(), 3.0f);
    EXPECT_EQ(v.Z(), -6.0f);
    EXPECT_EQ(v.Cluster(30), 7);
    EXPECT_EQ(v.Cluster(39), 12);
    EXPECT_EQ(v.Cluster(55), 28);
    // kVoxelCount is one past the last valid row and -1 is below the first. Each setter and the
    // constructor throw on these, and the checks that follow confirm the failed calls left Num at
    // 4 and NumCoord at 738.
    EXPECT_THROW(v.SetNum(kVoxelCount), Error);
    EXPECT_THROW(v.SetNumCoord(-1), Error);
    EXPECT_THROW((void)TVoxel(kVoxelCount), Error);
    EXPECT_EQ(v.Num(), 4);
    EXPECT_EQ(v.NumCoord(), 738);
}

TEST(VoxelTest, Dist) {
    EXPECT_EQ(Dist({0, 0, 0}, {3, 4, 0}), 5.0);
    EXPECT_EQ(Dist({3, 4, 0}, {0, 0, 0}), 5.0);
    EXPECT_EQ(Dist({1, 2, 3}, {1, 2, 3}), 0.0);
}

// 1000 / r^2 for r in mm, for both ways of giving the point.
TEST(VoxelTest, Resist) {
    const TVoxel v(0);  // (-52, -11, -41)
    struct Case {
        TVoxelCoord point;
        double expected;
    };
    // Worked distances from (-52, -11, -41): dz = 10 gives r² = 100 and 1000 / 100 = 10; dy = 20
    // gives 400 and 2.5; dx = 100 gives 10000 and 0.1; (3, 4, 0) gives r = 5, r² = 25 and 40.
    const Case cases[] = {{{-52, -11, -31}, 10.0},
                          {{-52, 9, -41}, 2.5},
                          {{48, -11, -41}, 0.1},
                          {{-49, -7, -41}, 40.0}};
    for (const Case& c : cases) {
        const double r = v.Resist(c.point);
        // The tolerance is one ulp above the expected value, so the division must be almost exact.
        EXPECT_NEAR(r, c.expected, std::nextafter(c.expected, 1e300) - c.expected)
            << c.point.X << " " << c.point.Y << " " << c.point.Z;
        // The three-float overload must return exactly the same double as the overload that takes
        // a TVoxelCoord.
        EXPECT_EQ(v.Resist(c.point.X, c.point.Y, c.point.Z), r);
    }
}

TEST(VoxelTest, ResistAtTheCentreRaises) {
    const TVoxel v(738);
    // A zero distance, or a NaN coordinate, gives MathError instead of an infinite or NaN
    // resistance.
    EXPECT_THROW((void)v.Resist(v.Coord()), MathError);
    EXPECT_THROW((void)v.Resist(-3.0f, 3.0f, -6.0f), MathError);
    EXPECT_THROW((void)v.Resist(NAN, 0.0f, 0.0f), MathError);
    // The unknown site at the origin is 7.35 mm away: 1000 / 54.
    EXPECT_NEAR(v.Resist(0.0f, 0.0f, 0.0f), 1000.0 / 54.0, 1e-12);
}

// While repainting, a write has the owner draw the voxel in its three slices, in the colour of
// the value just stored.
TEST(VoxelTest, ActivationRedrawsOnlyWhileRepainting) {
    RecordingCanvas canvas;
    TBrainMap owner;
    owner.SetCanvas(&canvas);
    TVoxel v(738, &owner);
    owner.SetTargetVoxel(v.Coord());  // (-3, 3, -6): in all three slices
    v.SetActivation(0.5);
    EXPECT_EQ(v.Activation(), 0.5);
    // With repainting off, the value is stored but the canvas records nothing.
    EXPECT_TRUE(canvas.Ops().empty());
    v.SetRepainting(true);
    v.SetActivation(-2.0);
    const std::vector<RecordingCanvas::Op> squares = canvas.Of(RecordingCanvas::Kind::Rectangle);
    // One rectangle per slice, each painted with the owner's colour scale applied to -2.0.
    ASSERT_EQ(squares.size(), 3u);
    for (const RecordingCanvas::Op& square : squares)
        EXPECT_EQ(square.brush, ActivationColor(-2.0, owner.ColorGrad()));
    v.SetRepainting(false);
    v.SetActivation(3.0);
    // The count stays at 3, so turning repainting off stops any further drawing.
    EXPECT_EQ(canvas.Ops().size(), 3u);
    // Without an owner there is nothing to draw on.
    TVoxel loose(12);
    loose.SetRepainting(true);
    loose.SetActivation(1.0);
    // With no owner the write still stores the value and does not fail.
    EXPECT_EQ(loose.Activation(), 1.0);
}

TEST(VoxelTest, LabelsAndRoiAreWritable) {
    TVoxel v(0);
    v.SetLobe(TBrainLobes::NonLobes);
    v.SetBrainStructure(TBrainStructures::Sub_Gyral);
    v.SetBrodmanArea(TBrodmanAreas::Hippocampus);
    v.SetROI(true);
    // The NonLobes label is named "Unnamed" rather than after its enumerator.
    EXPECT_EQ(v.LobeName(), "Unnamed");
    EXPECT_EQ(v.StructureName(), "Sub-Gyral");
    EXPECT_EQ(v.BrodmanAreaName(), "Hippocampus");
    EXPECT_TRUE(v.ROI());
}

}  // namespace
}  // namespace vexa
