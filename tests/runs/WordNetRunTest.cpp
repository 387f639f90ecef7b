/*
 * Tests TWordNetRun: Build loads a dictionary into a new word network, and Learn trains it over
 * passes of a token text. Each test works on one fixture's TAppState, parameter grid, memory log
 * and chart. Every Run() call makes a fresh TWordNetRun over that shared state, so the network
 * built by one call is the one the next call trains. TestHost sets a zero yield interval, so
 * ProcessEvents runs at every yield. A test can script there what the user would do, such as
 * pressing stop. Learn reports steps, sigma and error every 30 steps to the log, and plots error
 * against steps on the current chart series.
 */
#include "runs/WordNetRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "neural/Layer.h"
#include "numerics/Error.h"
#include "numerics/NumberText.h"
#include "runs/AppState.h"
#include "runs/ChartModel.h"
#include "runs/LogSink.h"
#include "runs/ParamGrid.h"
#include "support/TempDir.h"
#include "word2vec/W2vFiles.h"
#include "word2vec/Word2Vec.h"

namespace vexa {
namespace {

using test::DictContent;
using test::TextContent;

// Lets "events" run at every yield; a test scripts what happens there.
class TestHost : public TRunHost {
  public:
    explicit TestHost(TAppState& state) : TRunHost(state) {
        // With a zero interval, every yield point lets events run, so onEvents sees each one.
        SetYieldInterval(std::chrono::steady_clock::duration::zero());
    }
    void SaveChartPicture(const std::string&) override {}
    std::function<void()> onEvents;

  protected:
    void ProcessEvents() override {
        if (onEvents) onEvents();
    }
};

// Unlike TextOutputsTest's helper, success here yields the text "no error", so an empty message is
// never mistaken for success.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

// The fields of a report line.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Empty fields are kept, and the text after the last ';' is always pushed. For example, "a;;b"
    // gives "a", "" and "b".
    for (std::size_t semi; (semi = line.find(';', start)) != std::string::npos; start = semi + 1)
        fields.push_back(line.substr(start, semi - start));
    fields.push_back(line.substr(start));
    return fields;
}

class WordNetRunTest : public testing::Test {
  protected:
    TRunContext Context() { return {state, params, log, chart, host}; }
    TWordNetRun Run() { return TWordNetRun(Context()); }

    std::string Dict(int words, const std::string& name = "dict.csv") {
        return dir.Write(name, DictContent(words));
    }
    // tokens words of a five-word dictionary, in turn.
    std::string Text(int tokens) {
        // Tokens cycle 0, 1, 2, 3, 4, 0 and so on, so the dictionary must hold at least five
        // words.
        std::vector<int> t;
        for (int i = 0; i < tokens; ++i)
            t.push_back(i % 5);
        return dir.Write("text.csv", TextContent(t));
    }
    // Learning steps of the output layer since the network was built.
    std::int32_t Steps() const { return state.w2v->Layer(TWord2Vec::kOutputLayer).LastNumTrain(); }

    test::TempDir dir;
    TAppState state;
    TParamGrid params;
    TMemoryLog log;
    TChartModel chart;
    TestHost host{state};
};

TEST(WordNetStatLineTest, FormatsStepsSigmaAndErrorWithTheDecimalSeparator) {
    struct Case {
        char separator;
        std::int64_t steps;
        double sigma, err;
        const char* line;
    };
    const Case cases[] = {
        {',', 60, 0.01234, 0.0123456, "60;0,0123;0,0123456"},
        {'.', 60, 0.01234, 0.0123456, "60;0.0123;0.0123456"},
        {'.', 5, 0.5, 0.25, " 5;0.5000;0.2500000"},
        {',', 123456, 12.34567, 1.5, "123456;12,3457;1,5000000"},
    };
    for (const Case& c : cases) {
        ScopedDecimalSeparator separator(c.separator);
        EXPECT_EQ(W2vStatLine(c.steps, c.sigma, c.err), c.line);
    }
}

TEST_F(WordNetRunTest, BuildReplacesTheNetworkAndLogsItsStructure) {
    Run().Build(Dict(5));
    ASSERT_NE(state.w2v, nullptr);
    const std::vector<std::string> first = state.w2v->GetStructureText();
    EXPECT_EQ(log.Lines(), first);
    EXPECT_EQ(state.w2v->Layer(TWord2Vec::kHiddenLayer).NeuronCount(), kW2vVecRange);

    // The old network is kept so the test can check that the second Build replaces the pointer.
    // Log lines append to the first structure's.
    const auto old = state.w2v;
    Run().Build(Dict(7, "dict7.csv"));
    ASSERT_NE(state.w2v, old);
    EXPECT_EQ(state.w2v->Dict().Count(), 7);
    std::vector<std::string> both = first;
    for (const std::string& line : state.w2v->GetStructureText())
        both.push_back(line);
    EXPECT_EQ(log.Lines(), both);
}

TEST_F(WordNetRunTest, FailedBuildKeepsTheOldNetworkAndLogsNothing) {
    Run().Build(Dict(5));
    const auto old = state.w2v;
    const std::size_t lines = log.Count();
    // The frequency 'x' on the third line fails conversion, and the message names the file.
    const std::string bad = dir.Write("bad.csv", "Id;Word;Frec\r\n1;w0;1\r\n2;w1;x\r\n");
    EXPECT_NE(ErrorOf([&] { Run().Build(bad); }).find("bad.csv"), std::string::npos);
    // A missing file throws some std::exception. Neither failure touches state.w2v or the log.
    EXPECT_THROW(Run().Build(dir.File("missing.csv")), std::exception);
    EXPECT_EQ(state.w2v, old);
    EXPECT_EQ(log.Count(), lines);
}

TEST_F(WordNetRunTest, LearningWithoutANetworkIsRefused) {
    // The refusal comes before flStop is cleared and before any chart series is chosen.
    state.flStop = true;
    EXPECT_EQ(ErrorOf([&] { Run().Learn(Text(30)); }), kWordNetNotCreated);
    EXPECT_TRUE(state.flStop);
    EXPECT_EQ(state.Run.CurRSeries, nullptr);
}

// Four passes over 30 tokens: reports at 30, 60, 90 and 120 steps. The first finds no current
// series, makes Series1 current and draws nothing; the others draw (steps, error).
TEST_F(WordNetRunTest, FourPassesReportEvery30StepsToTheLogAndSeries1) {
    ScopedDecimalSeparator comma(',');
    Run().Build(Dict(5));
    log.Clear();
    state.flStop = true;  // left from an earlier run: cleared at the start

    Run().Learn(Text(30));

    EXPECT_FALSE(state.flStop);
    EXPECT_EQ(Steps(), 4 * 30);
    EXPECT_EQ(state.w2v->CoefLearn(), 0.002);
    // The first report finds no current series and makes Series1 current. It draws nothing, which
    // is why there are four lines but only three points.
    EXPECT_EQ(state.Run.CurRSeries, chart.Series1());
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 4u);
    const auto& points = chart.Series1()->Points();
    ASSERT_EQ(points.size(), 3u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const std::vector<std::string> f = Fields(lines[i]);
        ASSERT_EQ(f.size(), 3u);
        EXPECT_EQ(f[0], std::to_string(30 * (i + 1)));
        // The sigma field is six characters, e.g. "0,0123", and the error field is nine, e.g.
        // "0,0123456".
        EXPECT_EQ(f[1].size(), 6u);
        EXPECT_EQ(f[1][1], ',');
        EXPECT_EQ(f[2].size(), 9u);
        if (i == 0) continue;
        // Each point lags its report line by one, so point i - 1 comes from line i.
        EXPECT_EQ(points[i - 1].X, 30.0 * static_cast<double>(i + 1));
        EXPECT_EQ(FormatFixed(points[i - 1].Y, 7, 8), f[2]);
    }
}

TEST_F(WordNetRunTest, ACurrentSeriesOfAnotherRunGetsEveryPoint) {
    Run().Build(Dict(5));
    const auto other = chart.AddSeries("other run");
    state.Run.CurRSeries = other;
    Run().Learn(Text(30));
    // A series already current before the run receives all four reports, and stays current
    // afterwards.
    EXPECT_EQ(other->Count(), 4u);
    EXPECT_EQ(chart.Series1()->Count(), 0u);
    EXPECT_EQ(state.Run.CurRSeries, other);
}

TEST_F(WordNetRunTest, StopDuringTheFirstPassEndsTheRunAfterThatPass) {
    Run().Build(Dict(5));
    log.Clear();
    // StopLearn is pressed while the first report lets events run, 30 steps into the pass.
    host.onEvents = [&] { state.flStop = true; };
    Run().Learn(Text(60));
    EXPECT_EQ(Steps(), 60);
    EXPECT_EQ(log.Count(), 2u);
}

// The statistics window runs on across passes: 29 tokens report nothing in the first pass and
// once in the second, at step 30.
TEST_F(WordNetRunTest, StatisticsWindowContinuesAcrossPasses) {
    Run().Build(Dict(5));
    log.Clear();
    std::vector<std::pair<std::int32_t, std::size_t>> atEvents;  // steps, log lines
    host.onEvents = [&] { atEvents.emplace_back(Steps(), log.Count()); };
    Run().Learn(Text(29));
    using P = std::pair<std::int32_t, std::size_t>;
    // Each pass ends after 29 more steps (29, 58, 87, 116), and reports come every 30 steps
    // regardless of pass boundaries. So three reports fall inside four passes.
    const std::vector<P> expected = {{29, 0}, {30, 1}, {58, 1}, {60, 2},
                                     {87, 2}, {90, 3}, {116, 3}};
    EXPECT_EQ(atEvents, expected);
    EXPECT_EQ(Fields(log.Lines().front())[0], "30");
}

TEST_F(WordNetRunTest, FailuresEndTheRunBeforeItsFirstStep) {
    Run().Build(Dict(5));
    log.Clear();
    const std::string text = Text(30);

    // The grid value is read after the weights and the handler, before flStop is cleared.
    params.SetValue("CoefLearn", "abc");
    state.flStop = true;
    EXPECT_NE(ErrorOf([&] { Run().Learn(text); }).find("abc"), std::string::npos);
    EXPECT_TRUE(state.flStop);
    // The learning-statistics handler was set before the grid value failed to convert.
    EXPECT_TRUE(state.w2v->Layer(TWord2Vec::kOutputLayer).OnCalcLearnStat());

    // A token outside the dictionary: the text is refused before any learning.
    params.SetValue("CoefLearn", "0,002");
    // Token 7 is outside the five-word dictionary. The text is rejected while loading, so no step
    // runs and nothing is logged.
    const std::string bad = dir.Write("bad.csv", TextContent({0, 1, 7, 2}));
    EXPECT_NE(ErrorOf([&] { Run().Learn(bad); }).find("bad.csv"), std::string::npos);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(log.Count(), 0u);
}

}  // namespace
}  // namespace vexa
