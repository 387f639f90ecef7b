/*
 * Checks the brain atlas tables: the names of lobes, structures and Brodmann areas, the voxel grid
 * BrainCoord with its 7-unit spacing and sort order, the per-voxel label tables, distances from
 * electrodes, and three cluster partitions. Each test scans every voxel row and compares counts or
 * named rows with fixed values. Any edit to a table therefore shows up as a mismatch.
 */
#include "brain/BrainAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "brain/Electrodes.h"
#include "brain/Voxel.h"
#include "numerics/Error.h"

namespace vexa {
namespace {

// Converts an integer grid centre to the float TVoxelCoord that Dist takes.
TVoxelCoord CoordOf(int row) {
    const TGridCoord c = BrainCoord[row];
    return {static_cast<float>(c.X), static_cast<float>(c.Y), static_cast<float>(c.Z)};
}

TEST(AtlasNamesTest, DisplayNames) {
    EXPECT_EQ(GetLobeText(TBrainLobes::NonLobes), "Unnamed");
    EXPECT_EQ(GetLobeText(TBrainLobes::SubLobar), "Sub-lobar");
    EXPECT_EQ(GetLobeText(TBrainLobes::TemporalLobe), "Temporal Lobe");
    EXPECT_EQ(GetStructureText(TBrainStructures::Extra_Nuclear), "Extra-Nuclear");
    EXPECT_EQ(GetStructureText(TBrainStructures::Sub_Gyral), "Sub-Gyral");
    EXPECT_EQ(GetStructureText(TBrainStructures::Angular_Gyrus), "Angular Gyrus");
    EXPECT_EQ(GetStructureText(TBrainStructures::Uncus), "Uncus");
    EXPECT_EQ(GetBrodmanAreaText(TBrodmanAreas::Amygdala), "Amygdala");
    EXPECT_EQ(GetBrodmanAreaText(TBrodmanAreas::Brodmann_area_13), "Brodmann_area_13");
    // Structure names never keep an underscore; only the two named entries use a hyphen.
    int hyphens = 0;
    for (const auto name : StructureNames) {
        EXPECT_EQ(name.find('_'), std::string_view::npos) << name;
        hyphens += name.find('-') != std::string_view::npos ? 1 : 0;
    }
    EXPECT_EQ(hyphens, 2);
    // Out-of-range ordinals, kLobeCount just past the last lobe and 200 for structures, throw
    // Error.
    EXPECT_THROW(GetLobeText(static_cast<TBrainLobes>(kLobeCount)), Error);
    EXPECT_THROW(GetStructureText(static_cast<TBrainStructures>(200)), Error);
}

TEST(AtlasNamesTest, AreaNumbersSkipTheMissingAreas) {
    std::vector<int> numbers;
    // Names from index 2 onward must start with Brodmann_area_, and the number after those 14
    // characters is parsed.
    for (int i = 2; i < kBrodmanAreaCount; ++i) {
        const std::string name(BrodmanAreaNames[i]);
        ASSERT_EQ(name.rfind("Brodmann_area_", 0), 0u) << name;
        numbers.push_back(std::atoi(name.c_str() + 14));
    }
    std::vector<int> expected;
    for (int n = 1; n <= 47; ++n)
        if (n != 12 && (n < 14 || n > 16) && n != 26) expected.push_back(n);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(Ord(TBrodmanAreas::Brodmann_area_27), 23);
    EXPECT_EQ(Ord(TBrodmanAreas::Brodmann_area_33), 29);
}

TEST(AtlasGridTest, RowsLieOnTheGridDistinctAndSorted) {
    std::set<std::tuple<int, int, int>> seen;
    int right = 0, left = 0;
    for (int i = 0; i < kVoxelCount; ++i) {
        const TGridCoord c = BrainCoord[i];
        // The offsets 66, 102 and 41 put each axis on multiples of 7. X therefore runs −66, −59, …
        // up to 67, Y up to 66, and Z through 17 levels up to 71.
        ASSERT_EQ((c.X + 66) % 7, 0) << i;
        ASSERT_EQ((c.Y + 102) % 7, 0) << i;
        ASSERT_EQ((c.Z + 41) % 7, 0) << i;
        ASSERT_TRUE(c.X >= -66 && c.X <= 67 && c.Y >= -102 && c.Y <= 66 && c.Z >= -41 && c.Z <= 71)
            << i;
        // No centre lies on X = 0, so the X > 0 test splits every row into right or left.
        ASSERT_NE(c.X, 0) << i;
        (c.X > 0 ? right : left) += 1;
        ASSERT_TRUE(seen.emplace(c.X, c.Y, c.Z).second) << "row " << i << " repeats a centre";
        if (i > 0) {
            const TGridCoord p = BrainCoord[i - 1];
            // Rows rise by Z, then Y, then X. Because the order is strict, it also rules out
            // repeated centres between neighbours.
            ASSERT_LT(std::tie(p.Z, p.Y, p.X), std::tie(c.Z, c.Y, c.X)) << i;
        }
    }
    // 1190 right plus 1204 left gives all 2394 rows. The per-level counts below add up to the same
    // total.
    EXPECT_EQ(right, 1190);
    EXPECT_EQ(left, 1204);
}

TEST(AtlasGridTest, RowsPerLevel) {
    const int expected[17] = {40,  57,  109, 176, 228, 201, 184, 199, 176,
                              163, 161, 162, 179, 143, 111, 69,  36};
    int counts[17] = {};
    for (const TGridCoord& c : BrainCoord)
        ++counts[(c.Z + 41) / 7];
    for (int k = 0; k < 17; ++k)
        EXPECT_EQ(counts[k], expected[k]) << "Z = " << -41 + 7 * k;
}

TEST(AtlasGridTest, NamedRows) {
    struct Row {
        int row, x, y, z;
    };
    const Row rows[] = {{0, -52, -11, -41}, {1, -45, -11, -41}, {4, 32, -11, -41},
                        {738, -3, 3, -6},   {739, 4, 3, -6},    {kLastVoxel, -17, 10, 71}};
    for (const Row& r : rows) {
        EXPECT_EQ(BrainCoord[r.row].X, r.x) << r.row;
        EXPECT_EQ(BrainCoord[r.row].Y, r.y) << r.row;
        EXPECT_EQ(BrainCoord[r.row].Z, r.z) << r.row;
    }
    // Rows 0-3 are left, row 4 the first right one.
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(BrainCoord[i].X, 0);
    EXPECT_EQ(BrainVoxelLobes[0], TBrainLobes::TemporalLobe);
    EXPECT_EQ(BrainVoxelStructures[0], TBrainStructures::Inferior_Temporal_Gyrus);
    EXPECT_EQ(BrainVoxelBAreas[0], TBrodmanAreas::Brodmann_area_20);
}

// The unknown site Unq sits at the origin; the nearest voxel is row 738, 7.35 mm away, and no
// real electrode comes nearer a voxel centre than C6 to (67, -18, 36), 11.66 mm.
TEST(AtlasGridTest, ElectrodesKeepTheirDistance) {
    int nearestToOrigin = 0;
    double originDist = 1e9;
    double closest = 1e9;
    int closestRow = -1, closestLead = -1;
    for (int i = 0; i < kVoxelCount; ++i) {
        const TVoxelCoord v = CoordOf(i);
        const double d0 = Dist(v, ElectrodesCoord[Ord(TLeads::Unq)]);
        if (d0 < originDist) originDist = d0, nearestToOrigin = i;
        for (int lead = 0; lead < kLeadCount; ++lead) {
            if (lead == Ord(TLeads::Unq)) continue;
            const double d = Dist(v, ElectrodesCoord[lead]);
            if (d < closest) closest = d, closestRow = i, closestLead = lead;
        }
    }
    EXPECT_EQ(nearestToOrigin, 738);
    // Row 738 is (−3, 3, −6), so its distance from the origin is sqrt(9 + 9 + 36) = sqrt(54),
    // about 7.35.
    EXPECT_NEAR(originDist, std::sqrt(54.0), 1e-9);
    EXPECT_GE(closest, 11.65);
    EXPECT_EQ(closestLead, Ord(TLeads::C6));
    ASSERT_GE(closestRow, 0);
    EXPECT_EQ(BrainCoord[closestRow].X, 67);
    EXPECT_EQ(BrainCoord[closestRow].Y, -18);
    EXPECT_EQ(BrainCoord[closestRow].Z, 36);
}

// Every label of the three enumerations occurs on both sides of the midline.
template <typename Label>
void ExpectEveryLabelOnBothSides(const std::array<Label, kVoxelCount>& table, int labelCount,
                                 const char* what) {
    std::vector<int> right(labelCount), left(labelCount);
    for (int i = 0; i < kVoxelCount; ++i) {
        const int ord = static_cast<int>(table[i]);
        // An ordinal at or past labelCount would index outside the count vectors, so the scan
        // stops there.
        ASSERT_LT(ord, labelCount) << what << " row " << i;
        (BrainCoord[i].X > 0 ? right : left)[ord] += 1;
    }
    for (int l = 0; l < labelCount; ++l) {
        EXPECT_GT(right[l], 0) << what << " " << l << " missing on the right";
        EXPECT_GT(left[l], 0) << what << " " << l << " missing on the left";
    }
}

int CountOnSide(TBrodmanAreas area, bool rightSide) {
    int n = 0;
    // Counts the rows that carry the given area on the chosen side of the midline.
    for (int i = 0; i < kVoxelCount; ++i)
        n += BrainVoxelBAreas[i] == area && (BrainCoord[i].X > 0) == rightSide ? 1 : 0;
    return n;
}

TEST(AtlasLabelsTest, EveryLabelOnBothSides) {
    ExpectEveryLabelOnBothSides(BrainVoxelLobes, kLobeCount, "lobe");
    ExpectEveryLabelOnBothSides(BrainVoxelStructures, kStructureCount, "structure");
    ExpectEveryLabelOnBothSides(BrainVoxelBAreas, kBrodmanAreaCount, "area");
}

// The smallest labels have fixed per-side counts: area 27 one voxel a side, the extra-nuclear
// structure and area 33 two a side.
TEST(AtlasLabelsTest, SmallestLabels) {
    for (const bool rightSide : {true, false}) {
        EXPECT_EQ(CountOnSide(TBrodmanAreas::Brodmann_area_27, rightSide), 1);
        EXPECT_EQ(CountOnSide(TBrodmanAreas::Brodmann_area_33, rightSide), 2);
        int extraNuclear = 0;
        for (int i = 0; i < kVoxelCount; ++i)
            extraNuclear += BrainVoxelStructures[i] == TBrainStructures::Extra_Nuclear &&
                                    (BrainCoord[i].X > 0) == rightSide
                                ? 1
                                : 0;
        EXPECT_EQ(extraNuclear, 2);
    }
}

// A partition numbers its clusters 1..N, uses every number, and each cluster is one piece of
// touching voxels (26-neighbourhood on the grid).
void ExpectPartition(std::span<const std::int32_t> clusters, int count, int firstRows, int row4) {
    // Slot 0 is left unused so that cluster numbers 1 to count index the vector directly.
    std::vector<std::vector<int>> members(count + 1);
    for (int i = 0; i < kVoxelCount; ++i) {
        ASSERT_TRUE(clusters[i] >= 1 && clusters[i] <= count) << "row " << i;
        members[clusters[i]].push_back(i);
    }
    for (int c = 1; c <= count; ++c) {
        ASSERT_FALSE(members[c].empty()) << "cluster " << c << " of " << count << " unused";
        std::vector<int> reached = {members[c][0]};
        std::vector<bool> seen(kVoxelCount, false);
        seen[members[c][0]] = true;
        // A breadth-first walk from the cluster's first member. Two members touch when each
        // coordinate differs by at most 7, which is one grid step and includes diagonals.
        for (std::size_t k = 0; k < reached.size(); ++k) {
            const TGridCoord a = BrainCoord[reached[k]];
            for (const int j : members[c]) {
                const TGridCoord b = BrainCoord[j];
                if (!seen[j] && std::abs(a.X - b.X) <= 7 && std::abs(a.Y - b.Y) <= 7 &&
                    std::abs(a.Z - b.Z) <= 7) {
                    seen[j] = true;
                    reached.push_back(j);
                }
            }
        }
        // The walk reaches every member only if the cluster is connected.
        EXPECT_EQ(reached.size(), members[c].size())
            << "cluster " << c << " of " << count << " is not one piece";
    }
    // Rows 0 to 3 and row 4 act as fixed anchors, so renumbering the clusters is caught as well.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(clusters[i], firstRows) << count << " row " << i;
    EXPECT_EQ(clusters[4], row4) << count;
}

TEST(AtlasClustersTest, ThreePartitions) {
    // Arguments are the cluster count, then the cluster of rows 0 to 3, then the cluster of row 4.
    ExpectPartition(BrainVoxelCluster30, 30, 21, 7);
    ExpectPartition(BrainVoxelCluster39, 39, 22, 12);
    ExpectPartition(BrainVoxelCluster55, 55, 29, 28);
}

}  // namespace
}  // namespace vexa
