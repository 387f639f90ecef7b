/*
 * Checks the electrode tables: names in both naming schemes, the exact lead order of the two
 * montages, and the mirror symmetry of the site coordinates.
 */
#include "brain/Electrodes.h"

#include <gtest/gtest.h>

#include <bit>

namespace vexa {
namespace {

TEST(ElectrodesTest, Names) {
    EXPECT_EQ(ElectrodeNames[Ord(TLeads::Fp1)], "Fp1");
    EXPECT_EQ(ElectrodeNames[Ord(TLeads::T7_T3)], "T7_T3");
    EXPECT_EQ(ElectrodeNames[Ord(TLeads::Cz)], "Cz");
    EXPECT_EQ(Ord(TLeads::Cz), 46);
    EXPECT_EQ(ElectrodeNames[Ord(TLeads::T2)], "T2");
    EXPECT_EQ(ElectrodeNames[Ord(TLeads::Unq)], "Unqnown");
    EXPECT_EQ(ElectrodeNamesMitsar[Ord(TLeads::Unq)], "Unqnown");
    EXPECT_EQ(ElectrodeNamesMitsar[Ord(TLeads::SO1)], "");
    // Some leads take another name in the second scheme, T7_T3 being named T3.
    EXPECT_EQ(ElectrodeNamesMitsar[Ord(TLeads::T7_T3)], "T3");
    EXPECT_EQ(ElectrodeNamesMitsar[Ord(TLeads::P8_T6)], "T6");
    EXPECT_EQ(ElectrodeNamesMitsar[Ord(TLeads::A2)], "A2");
    // Exactly 35 leads have a name in the second scheme; the rest hold empty strings.
    int named = 0;
    for (const auto name : ElectrodeNamesMitsar)
        named += name.empty() ? 0 : 1;
    EXPECT_EQ(named, 35);
    // Every Mitsar name belongs to the 31-site montage, or is Nz, A1, A2 or Unq.
    for (int i = 0; i < kLeadCount; ++i) {
        if (ElectrodeNamesMitsar[i].empty()) continue;
        const auto lead = static_cast<TLeads>(i);
        const bool inMontage = std::find(Ch31_10_10System.begin(), Ch31_10_10System.end(), lead) !=
                               Ch31_10_10System.end();
        EXPECT_TRUE(inMontage || lead == TLeads::Nz || lead == TLeads::A1 || lead == TLeads::A2 ||
                    lead == TLeads::Unq)
            << ElectrodeNames[i];
    }
}

TEST(ElectrodesTest, MontagesAscend) {
    // Both montages must list exactly these ordinals, in ascending order.
    const int ordinals19[] = {0,  2,  20, 22, 24, 26, 28, 42, 44, 46,
                              48, 50, 64, 66, 68, 70, 72, 85, 87};
    for (std::size_t i = 0; i < Ch19_10_20System.size(); ++i)
        EXPECT_EQ(Ord(Ch19_10_20System[i]), ordinals19[i]);
    const int ordinals31[] = {0,  1,  2,  20, 22, 24, 26, 28, 31, 33, 35, 37, 39, 42, 44, 46,
                              48, 50, 53, 55, 57, 59, 61, 64, 66, 68, 70, 72, 85, 86, 87};
    for (std::size_t i = 0; i < Ch31_10_10System.size(); ++i)
        EXPECT_EQ(Ord(Ch31_10_10System[i]), ordinals31[i]);
}

TEST(ElectrodesTest, PositionsAreMirrorSymmetric) {
    int midline = 0, left = 0;
    // The loop stops before the table's last entry, which is checked separately at the origin.
    for (int i = 0; i < kLeadCount - 1; ++i) {
        const TVoxelCoord c = ElectrodesCoord[i];
        // Only this exact X counts as midline, and such sites are not searched for partners.
        if (c.X == 1.49012E-9f) {
            ++midline;
            continue;
        }
        // Right-side sites are skipped here and are found instead as partners of left ones.
        if (c.X > 0) continue;
        ++left;
        // The right partner has the same Y and Z and the negated X.
        int partners = 0;
        for (const auto& d : ElectrodesCoord)
            if (d.X == -c.X && d.Y == c.Y && d.Z == c.Z) ++partners;
        EXPECT_EQ(partners, 1) << ElectrodeNames[i];
    }
    // 11 midline sites and 44 left sites, each left site with exactly one mirror.
    EXPECT_EQ(midline, 11);
    EXPECT_EQ(left, 44);
    const TVoxelCoord unq = ElectrodesCoord[Ord(TLeads::Unq)];
    EXPECT_EQ(unq.X, 0.0f);
    EXPECT_EQ(unq.Y, 0.0f);
    EXPECT_EQ(unq.Z, 0.0f);
    EXPECT_EQ(ElectrodesCoord[Ord(TLeads::Cz)].Z, 96.5361f);
    EXPECT_LT(ElectrodesCoord[Ord(TLeads::Fp1)].X, 0.0f);
}

}  // namespace
}  // namespace vexa
