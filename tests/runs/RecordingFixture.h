// Small recordings and models for the command tests: an export of a few montage channels with
// its ".eeg" file, and a four-lead model whose exchange files stay in a temporary folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "brain/VEXAMap.h"
#include "eeg/EegFixture.h"
#include "support/TempDir.h"

namespace vexa::test {

// <stem>.exp with rows rows over the channels (each against A1) and its <stem>.eeg; returns
// the export's path.
inline std::string WriteRecording(const TempDir& dir, const std::string& stem,
                                  const std::vector<std::string>& channels,
                                  std::size_t rows = 300) {
    RecordingPlan plan = MontagePlan(channels);
    plan.sampleNmb = static_cast<std::uint32_t>(rows);
    dir.Write(stem + ".eeg", BuildEeg(plan));
    return dir.Write(stem + ".exp",
                     ExpBytes(rows, channels.size(), [](std::size_t r, std::size_t c) {
                         return static_cast<float>((r * 7 + c * 3) % 11) - 5.0f;
                     }));
}

inline const TArrayLeads kModelSites{TLeads::Fp1, TLeads::Fp2, TLeads::Cz, TLeads::Pz};

// A lobe model on kModelSites.
inline std::unique_ptr<TVEXAMap> SmallModel(bool linear, const TempDir& dir) {
    return std::make_unique<TVEXAMap>(nullptr, kModelSites, TCenterType::ctLobe, 14, linear,
                                      dir.Path().string());
}

// Every weight of every layer, layer by layer.
inline std::vector<double> LayerWeights(const TLayer& layer) {
    std::vector<double> w;
    for (const auto& cell : layer.Neurons())
        w.insert(w.end(), cell->Weights().begin(), cell->Weights().end());
    return w;
}

}  // namespace vexa::test
