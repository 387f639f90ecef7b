// Brain models for tests and what is compared of them: the sites of the leads, the voxels of the
// centres, the network's weights and a prediction.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "brain/VEXAMap.h"
#include "numerics/Random.h"
#include "support/TempDir.h"

namespace vexa::test {

constexpr bool kLinear = true;
constexpr bool kPerceptron = false;

inline const TArrayLeads kFourSites{TLeads::Fp1, TLeads::Fp2, TLeads::Cz, TLeads::Pz};

// 1000 / r^2 between an atlas row and a site, r in mm, computed apart from the model.
inline double ExpectedResist(int row, TLeads site) {
    const TGridCoord& v = BrainCoord[static_cast<std::size_t>(row)];
    const TVoxelCoord& e = ElectrodesCoord[static_cast<std::size_t>(Ord(site))];
    const double dx = v.X - static_cast<double>(e.X);
    const double dy = v.Y - static_cast<double>(e.Y);
    const double dz = v.Z - static_cast<double>(e.Z);
    return 1000.0 / (dx * dx + dy * dy + dz * dz);
}

// Centre c as the atlas row of its centre voxel and the rows of its members.
struct CentreRows {
    int Centre;
    std::vector<int> Members;
    bool operator==(const CentreRows&) const = default;
};

inline std::vector<CentreRows> Rows(const TBrainCentersList& list) {
    std::vector<CentreRows> rows;
    for (const auto& c : list.Centers()) {
        CentreRows r{c->CenterVox().Num(), {}};
        for (const TVoxel* v : c->Voxels())
            r.Members.push_back(v->Num());
        rows.push_back(std::move(r));
    }
    return rows;
}

inline std::vector<int> CentreVoxels(const TBrainCentersList& list) {
    std::vector<int> rows;
    for (const auto& c : list.Centers())
        rows.push_back(c->CenterVox().Num());
    return rows;
}

inline std::vector<TArray1D> WeightsByLayer(const TNeuronalNet& net) {
    std::vector<TArray1D> all;
    for (const auto& layer : net.Layers()) {
        TArray1D w;
        for (const auto& cell : layer->Neurons())
            w.insert(w.end(), cell->Weights().begin(), cell->Weights().end());
        all.push_back(std::move(w));
    }
    return all;
}

// An input vector with one value per lead.
inline TArray1D Input(int leads, double scale = 0.5) {
    TArray1D v(static_cast<std::size_t>(leads));
    for (int i = 0; i < leads; ++i)
        v[static_cast<std::size_t>(i)] = scale * (i % 3 - 1) + 0.1 * i;
    return v;
}

// Everything a load may change, to compare a model with what it was.
struct ModelState {
    TArrayLeads Sites;
    TCenterType Kind;
    int CenterCount;
    std::vector<CentreRows> Centres;
    bool Linear;
    int NumChan;
    int NumCenters;
    std::vector<TArray1D> Weights;
    const TBrainMap* Map;
    bool operator==(const ModelState&) const = default;
};

inline ModelState StateOf(const TVEXAMap& m) {
    return {m.Leads().Sites(), m.CenterType(),    m.Centers().CenterCount(),
            Rows(m.Centers()), m.flInvMatr(),     m.NumChan(),
            m.NumCenters(),    WeightsByLayer(m), &m.BrainMap()};
}

// Models built with a fixed seed, exchange files in the test's folder.
class ModelTest : public testing::Test {
  protected:
    void SetUp() override { SetRandomizeSeedForTests(424242); }
    void TearDown() override { SetRandomizeSeedForTests(std::nullopt); }

    std::unique_ptr<TVEXAMap> Make(const TArrayLeads& sites, TCenterType kind, int count,
                                   bool linear) {
        return std::make_unique<TVEXAMap>(nullptr, sites, kind, count, linear, dir.Path().string());
    }

    TempDir dir;
};

}  // namespace vexa::test
