// Driving a run without a display: a host whose events are scripted and whose clock stands
// still, a small brain model (four leads, lobe centres), and a folder for the result files.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brain/VEXAMap.h"
#include "numerics/Random.h"
#include "numerics/TextFile.h"
#include "runs/AppState.h"
#include "runs/ChartModel.h"
#include "runs/LogSink.h"
#include "runs/ParamGrid.h"
#include "runs/RunHost.h"
#include "support/TempDir.h"

namespace vexa::test {

class ScriptedRunHost final : public TRunHost {
  public:
    explicit ScriptedRunHost(TAppState& state) : TRunHost(state) {
        SetYieldInterval(std::chrono::steady_clock::duration::zero());
    }

    // What happens while events run, given the number of the event run (from 1); a click on
    // StopLearn sets the state's flStop.
    std::function<void(int)> OnEvents;
    int EventRuns = 0;
    TLocalTime Time{2020, 2, 1, 9, 5, 30, 0};

    TLocalTime Now() const override { return Time; }
    void SaveChartPicture(const std::string&) override {}

  protected:
    void ProcessEvents() override {
        ++EventRuns;
        if (OnEvents) OnEvents(EventRuns);
    }
};

constexpr bool kLinear = true;
constexpr bool kPerceptron = false;

inline const TArrayLeads kRunSites{TLeads::Fp1, TLeads::Fp2, TLeads::Cz, TLeads::Pz};
inline constexpr const char* kStamp = "2020_2_1_9_5";

class ModelRunTest : public testing::Test {
  protected:
    void SetUp() override {
        SetRandomizeSeedForTests(20200201);
        state.SetOutputDir(dir.Path());
    }
    void TearDown() override { SetRandomizeSeedForTests(std::nullopt); }

    // A model as the creation dialog leaves it: lobe centres, learning coefficient 0.002,
    // centre weights within +-0.7.
    TVEXAMap& MakeModel(bool linear) {
        state.VEXAMap = std::make_shared<TVEXAMap>(nullptr, kRunSites, TCenterType::ctLobe, 0,
                                                   linear, dir.Path().string());
        state.VEXAMap->SetCoefLearn(0.002);
        state.VEXAMap->InitCenterWeights(0.7);
        return *state.VEXAMap;
    }

    void SetGrid(const std::vector<std::pair<const char*, const char*>>& values) {
        for (const auto& [key, value] : values)
            grid.SetValue(key, value);
    }

    TRunContext Context() { return {state, grid, log, chart, host}; }

    bool Exists(const std::string& name) const {
        return std::filesystem::exists(dir.Path() / name);
    }
    std::vector<std::string> FileLines(const std::string& name) const {
        return ReadTextLines(dir.File(name));
    }
    std::size_t FileCount() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            ++n;
        return n;
    }

    TempDir dir;
    TAppState state;
    TParamGrid grid;
    TMemoryLog log;
    TChartModel chart;
    ScriptedRunHost host{state};
};

// The fields of a ';'-separated line (an empty last field is dropped).
inline std::vector<std::string> Fields(const std::string& line, char separator = ';') {
    std::vector<std::string> fields;
    std::string field;
    for (const char c : line) {
        if (c == separator) {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty()) fields.push_back(field);
    return fields;
}

}  // namespace vexa::test
