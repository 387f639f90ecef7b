// What the learning-run tests work with: a small recording written as a ".eeg" file with its
// ".exp" export, a small model on its leads with lobe centres, and a run host whose clock
// stands still, which records each chart picture it is asked for and can press StopLearn (or do
// something else) at a chosen event run.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brain/VEXAMap.h"
#include "eeg/EEGBinArray.h"
#include "eeg/EegFixture.h"
#include "numerics/Random.h"
#include "runs/AppState.h"
#include "runs/ChartModel.h"
#include "runs/LogSink.h"
#include "runs/ParamGrid.h"
#include "runs/RunHost.h"
#include "support/TempDir.h"

namespace vexa::test {

using TSampleValue = std::function<float(std::size_t row, std::size_t channel)>;

inline constexpr bool kLinearModel = true;
inline constexpr bool kPerceptronModel = false;

// Two rhythms per channel and a fixed jitter, so every lead varies in every window.
inline float Wave(std::size_t row, std::size_t channel) {
    const double r = static_cast<double>(row);
    const double c = static_cast<double>(channel);
    const double jitter = static_cast<double>((row * 7919 + channel * 104729) % 101) / 101.0;
    return static_cast<float>(40 * std::sin(r * 0.21 * (c + 1) + c) +
                              15 * std::sin(r * 0.037 + 2 * c) + 10 * (jitter - 0.5));
}

inline const std::vector<std::string>& FourLeads() {
    static const std::vector<std::string> names = {"Fp1", "Fp2", "Cz", "Pz"};
    return names;
}

// rec.eeg and rec.exp in dir, every lead in use.
inline std::unique_ptr<TEEGBinArray> OpenRecording(const TempDir& dir, std::size_t rows,
                                                   const TSampleValue& value = Wave) {
    RecordingPlan plan = MontagePlan(FourLeads());
    plan.sampleNmb = static_cast<std::uint32_t>(rows);
    dir.Write("rec.eeg", BuildEeg(plan));
    const std::string exp = dir.Write("rec.exp", ExpBytes(rows, plan.montage.size(), value));
    auto eeg = std::make_unique<TEEGBinArray>(std::vector<std::string>{exp}, true, 29);
    for (std::size_t i = 0; i < eeg->EEGLeads().Count(); ++i)
        eeg->EEGLeads()[i].SetUsed(true);
    return eeg;
}

// A model on the leads of the recording, made as the creation dialog makes it.
inline std::shared_ptr<TVEXAMap> MakeModel(const TEEGBinArray& eeg, bool linear, const TempDir& dir,
                                           TCenterType kind = TCenterType::ctLobe, int count = 0) {
    TArrayLeads sites;
    for (std::size_t i = 0; i < eeg.EEGLeads().Count(); ++i)
        sites.push_back(eeg.EEGLeads()[i].LeadIndex());
    auto model =
        std::make_shared<TVEXAMap>(nullptr, sites, kind, count, linear, dir.Path().string());
    model->SetCoefLearn(0.002);
    model->InitCenterWeights(0.7);
    return model;
}

// The chart as a picture of it was asked for.
struct TPicture {
    std::string Stem;
    std::size_t LogCount = 0;
    std::vector<std::string> Titles;
    std::vector<std::string> SeriesTitles;
    std::vector<std::size_t> Points;
};

class TTestRunHost final : public TRunHost {
  public:
    TTestRunHost(TAppState& state, const TChartModel& chart, const TLogSink& log)
        : TRunHost(state), chart_(chart), log_(log) {
        SetYieldInterval(std::chrono::steady_clock::duration::zero());
    }

    TLocalTime Now() const override { return {2020, 2, 1, 9, 5, 41, 7}; }

    void SaveChartPicture(const std::string& stem) override {
        TPicture p{stem, log_.Count(), chart_.TitleLines(), {}, {}};
        for (const auto& series : chart_.SeriesList()) {
            p.SeriesTitles.push_back(series->Title());
            p.Points.push_back(series->Count());
        }
        Pictures.push_back(std::move(p));
    }

    // The event run (from 1) at which StopLearn is pressed; 0: never.
    int StopAtEvent = 0;
    // What else happens while events run, given the number of the event run.
    std::function<void(int)> OnEvents;
    int EventRuns = 0;
    std::vector<TPicture> Pictures;

  protected:
    void ProcessEvents() override {
        if (++EventRuns == StopAtEvent) State().flStop = true;
        if (OnEvents) OnEvents(EventRuns);
    }

  private:
    const TChartModel& chart_;
    const TLogSink& log_;
};

// The lines of a text file written with CR LF after each line; a missing file or a last line
// without CR LF fails the test.
inline std::vector<std::string> ReadCrLfLines(const TempDir& dir, const std::string& name) {
    const std::string text = dir.Read(name);
    std::vector<std::string> lines;
    EXPECT_TRUE(text.size() >= 2 && text.ends_with("\r\n")) << name;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

}  // namespace vexa::test
