/*
 * Checks the parameter grid: a fixed list of 18 named rows followed by two empty rows, whose text
 * values are read as doubles, integers or raw text. Numeric reads convert under either decimal
 * separator and throw an Error that names the text and the key. Raw text reads do not throw.
 * SetValue writes the text by key or by row and then calls each change listener, in the order they
 * were added, with the row index.
 */
#include "runs/ParamGrid.h"

#include <gtest/gtest.h>

#include "numerics/Error.h"
#include "numerics/NumberText.h"

namespace vexa {
namespace {

// Grid values must read back whatever the user's separator: the defaults carry a comma.
class ParamGridSeparatorTest : public testing::TestWithParam<char> {};

// The defaults are stored with commas and must read as the same numbers whether the separator is
// ',' or '.'.
TEST_P(ParamGridSeparatorTest, EveryDefaultConverts) {
    ScopedDecimalSeparator separator(GetParam());
    TParamGrid grid;
    EXPECT_DOUBLE_EQ(grid.GetParNetD("CoefLearn"), 0.002);
    EXPECT_DOUBLE_EQ(grid.GetParNetD("Mu"), 0.3);
    EXPECT_DOUBLE_EQ(grid.GetParNetD("MuInp"), 0.3);
    EXPECT_DOUBLE_EQ(grid.GetParNetD("Noise"), 0.0);
    EXPECT_DOUBLE_EQ(grid.GetParNetD("InitWeight"), 0.7);
    EXPECT_DOUBLE_EQ(grid.GetParNetD("Min_Err"), 0.1);
    EXPECT_EQ(grid.GetParNetI("Epoch_LearnInv"), 2000000);
    EXPECT_EQ(grid.GetParNetI("EEG_Count"), 50);
    EXPECT_EQ(grid.GetParNetI("Num_Net"), 7);
    EXPECT_EQ(grid.GetParNetI("Num_Cycles"), 40);
    EXPECT_EQ(grid.GetParNetI("L_EEG"), 300);
    EXPECT_EQ(grid.GetParNetI("Step_L_EEG"), 300);
    EXPECT_EQ(grid.GetParNetI("L_EEGMax"), 3000);
    EXPECT_EQ(grid.GetParNetI("ShagOut"), 300);
    EXPECT_EQ(grid.GetParNetI("StepEEG"), 1);
    EXPECT_EQ(grid.GetParNetI("MaxStepEEG"), 20);
    EXPECT_EQ(grid.GetParNetI("StartSample"), 1000);
    EXPECT_EQ(grid.GetParText("Generate"), "Activate");
}

INSTANTIATE_TEST_SUITE_P(BothSeparators, ParamGridSeparatorTest, testing::Values(',', '.'));

TEST(ParamGridTest, RowsAndLinesInOrderWithTwoEmptyRows) {
    TParamGrid grid;
    const std::vector<std::string> expected = {"CoefLearn=0,002",
                                               "Mu=0,3",
                                               "MuInp=0,3",
                                               "Noise=0,0",
                                               "InitWeight=0,7",
                                               "Generate=Activate",
                                               "EEG_Count=50",
                                               "Num_Net=7",
                                               "Num_Cycles=40",
                                               "L_EEG=300",
                                               "Step_L_EEG=300",
                                               "L_EEGMax=3000",
                                               "ShagOut=300",
                                               "Epoch_LearnInv=2000000",
                                               "Min_Err=0,1",
                                               "StepEEG=1",
                                               "MaxStepEEG=20",
                                               "StartSample=1000",
                                               "",
                                               ""};
    EXPECT_EQ(grid.Lines(), expected);
    // The 18 parameter rows plus the two empty rows make 20.
    EXPECT_EQ(grid.RowCount(), 20u);
}

std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(ParamGridTest, ValuesThatDoNotConvertNameKeyAndText) {
    TParamGrid grid;
    // Integer reads reject real-number text and double reads reject words; each message quotes
    // both the text and the key.
    EXPECT_EQ(MessageOf([&] { grid.GetParNetI("Mu"); }),
              "'0,3' is not a valid integer value (parameter \"Mu\")");
    EXPECT_EQ(MessageOf([&] { grid.GetParNetD("Generate"); }),
              "'Activate' is not a valid floating point value (parameter \"Generate\")");
    grid.SetValue("CoefLearn", "NAN");
    EXPECT_THROW(grid.GetParNetD("CoefLearn"), Error);
    grid.SetValue("CoefLearn", "-INF");
    EXPECT_THROW(grid.GetParNetD("CoefLearn"), Error);
    // An integer read never truncates a real or wraps a large value.
    grid.SetValue("Num_Net", "3000000000");
    EXPECT_THROW(grid.GetParNetI("Num_Net"), Error);
    grid.SetValue("Num_Net", "");
    EXPECT_THROW(grid.GetParNetI("Num_Net"), Error);
    EXPECT_THROW(grid.GetParNetD("Num_Net"), Error);
}

TEST(ParamGridTest, MissingKeyRaisesButRawTextIsEmpty) {
    TParamGrid grid;
    // A missing key is refused only by numeric reads and by writes; GetParText returns an empty
    // string. Row 20 is one past the last row.
    EXPECT_EQ(MessageOf([&] { grid.GetParNetD("NoSuchKey"); }),
              "Parameter \"NoSuchKey\" not found in the parameter grid");
    EXPECT_THROW(grid.GetParNetI("mu"), Error);  // keys are case-sensitive
    EXPECT_EQ(grid.GetParText("NoSuchKey"), "");
    EXPECT_THROW(grid.SetValue("NoSuchKey", "1"), Error);
    EXPECT_THROW(grid.SetValue(20, "1"), Error);
}

TEST(ParamGridTest, FirstMatchingRowWinsAndEmptyRowsGetText) {
    TParamGrid grid;
    // Row 18 is the first empty row. Its key stays empty, so FindRow("") still finds it, while
    // StartSample's row 17 is found by name.
    grid.SetValue(18, "5");  // a value typed into an empty row has no key
    EXPECT_EQ(grid.Lines()[18], "=5");
    EXPECT_EQ(grid.FindRow(""), 18u);
    EXPECT_EQ(grid.FindRow("StartSample"), 17u);
}

TEST(ParamGridTest, ListenersHearEveryChangeInOrderAndTheTextStaysWhenOneThrows) {
    TParamGrid grid;
    std::vector<std::string> heard;
    // Noise is row 3 and Mu is row 1; the second listener reads Mu, which throws once Mu holds
    // "x".
    grid.AddChangeListener([&](std::size_t row) { heard.push_back("a" + std::to_string(row)); });
    grid.AddChangeListener([&](std::size_t row) {
        heard.push_back("b" + std::to_string(row));
        grid.GetParNetD("Mu");  // a live push reading a value that no longer converts
    });
    grid.SetValue("Noise", "0,5");
    // The throw comes out of SetValue after both listeners have run for row 1, and the text "x"
    // written before them stays in the grid.
    EXPECT_THROW(grid.SetValue("Mu", "x"), Error);
    EXPECT_EQ(heard, (std::vector<std::string>{"a3", "b3", "a1", "b1"}));
    EXPECT_EQ(grid.GetParText("Mu"), "x");
    EXPECT_DOUBLE_EQ(grid.GetParNetD("Noise"), 0.5);
}

}  // namespace
}  // namespace vexa
