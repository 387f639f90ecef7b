// What a run needs of the program around it: a yield that lets the window stay responsive and
// reports a stop request, the output directory for its result files, the clock for its time
// stamps, and a picture of the chart. The program's host lets pending window events run; tests
// drive a run with a host of their own, without a display.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace vexa {

class TAppState;
class TChartModel;
class TLogSink;
class TParamGrid;

struct TLocalTime {
    int Year = 0;
    int Month = 0;  // 1 .. 12
    int Day = 0;    // 1 .. 31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

// The local time now.
TLocalTime SystemLocalTime();

// "%d_%d_%d_%d_%d" of year, month, day, hour and minute, without leading zeros: 2020_2_1_9_5.
std::string RunStamp(const TLocalTime& time);

class TRunHost {
  public:
    explicit TRunHost(TAppState& state) : state_(state) {}
    TRunHost(const TRunHost&) = delete;
    TRunHost& operator=(const TRunHost&) = delete;
    virtual ~TRunHost() = default;

    // Lets pending events run, at most once per YieldInterval so that a run calling it after
    // every vector is not slowed down, and returns the stop flag.
    bool Yield();
    std::chrono::steady_clock::duration YieldInterval() const { return interval_; }
    // Zero lets events run at every yield (tests that script when a stop arrives).
    void SetYieldInterval(std::chrono::steady_clock::duration interval) { interval_ = interval; }

    // The output directory of the application state, and a file name inside it.
    const std::filesystem::path& OutputDir() const;
    std::filesystem::path OutputPath(std::string_view name) const;

    virtual TLocalTime Now() const { return SystemLocalTime(); }

    // The extension SaveChartPicture gives its files.
    static constexpr std::string_view kChartPictureExtension = ".svg";
    // Writes the chart as it stands to the output directory as stem + kChartPictureExtension.
    virtual void SaveChartPicture(const std::string& stem) = 0;

    TAppState& State() const { return state_; }

  protected:
    // Runs pending window events; the stop button sets the state's flStop from there.
    virtual void ProcessEvents() = 0;

  private:
    TAppState& state_;
    std::chrono::steady_clock::duration interval_ = std::chrono::milliseconds(20);
    std::chrono::steady_clock::time_point lastEvents_{};
    bool eventsRan_ = false;
};

// Everything a run works with, handed to it by the window (or a test).
struct TRunContext {
    TAppState& State;
    TParamGrid& Params;
    TLogSink& Log;
    TChartModel& Chart;
    TRunHost& Host;
};

}  // namespace vexa
