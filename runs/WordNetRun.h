// The word network's two commands: building the network from a dictionary file, and learning a
// tokenised text in up to four passes while the output layer reports its statistics to the log
// and the chart every 30 learning steps. The window picks the files; everything else is here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runs/RunHost.h"

namespace vexa {

class TLayer;
class TWord2Vec;

// Hidden cells of every network built here.
inline constexpr int kW2vVecRange = 30;
// Learning steps between two statistics reports of the output layer.
inline constexpr int kW2vStatCount = 30;
// Words learnt on each side of the current one.
inline constexpr int kW2vForwWnd = 2;
inline constexpr int kW2vBackWnd = 2;
inline constexpr int kW2vMaxPasses = 4;

// The text of the error raised when "LearnW2V" finds no network.
inline constexpr const char* kWordNetNotCreated =
    "Word network not created: build it with \"W2V сеть\" first";

// The network of the state; throws Error(kWordNetNotCreated) when there is none.
std::shared_ptr<TWord2Vec> RequireWordNet(const TAppState& state);

// A report's log line, "%2d;%6.4f;%8.7f" of the step count, the layer's mean error and the
// mean absolute error, with the process-wide decimal separator.
std::string W2vStatLine(std::int64_t numTrain, double sigma, double err);

// The statistics handler of the output layer: logs the report, lets events run, and adds the
// point (steps, error) to the current series; with no current series it makes Series1 current
// and adds nothing.
void CalcStatEventW2v(const TRunContext& context, TLayer& Layer, std::int64_t N);

class TWordNetRun {
  public:
    explicit TWordNetRun(const TRunContext& context) : context_(context) {}

    // "W2V сеть": a new network from the dictionary replaces the state's, and its structure
    // goes to the log. A dictionary that does not load leaves the old network in place.
    void Build(const std::string& dictFile);

    // "LearnW2V": fresh weights, the statistics handler on the output layer, the learning
    // coefficient from the grid, then up to four passes over the text, each reading the file
    // anew. A stop request is honoured after a pass, never inside one.
    void Learn(const std::string& textFile);

  private:
    TRunContext context_;
};

}  // namespace vexa
