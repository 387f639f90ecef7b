#include "runs/BrainViewCommands.h"

#include <gtest/gtest.h>

#include "brain/BrainMap.h"
#include "brain/RecordingCanvas.h"
#include "brain/VEXAMap.h"
#include "numerics/Random.h"
#include "support/TempDir.h"

namespace vexa {
namespace {

using Kind = RecordingCanvas::Kind;

constexpr int kFronthal = 0;
constexpr int kSagital = 1;
constexpr int kHorisontal = 2;

bool operator==(const TVoxelCoord& a, const TVoxelCoord& b) {
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

TEST(BrainViewCommandsTest, EachPlaneItemMovesItsOwnCoordinate) {
    const TVoxelCoord start{10, 3, 20};
    struct Case {
        int item;
        TVoxelCoord moved;
    };
    const Case cases[] = {
        {kFronthal, {10, 35, 20}},
        {kSagital, {35, 3, 20}},
        {kHorisontal, {10, 3, 35}},
        {-1, start},  // no item chosen
        {3, start},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(MoveSlice(start, c.item, 35) == c.moved) << c.item;
    EXPECT_TRUE(MoveSlice(start, kSagital, -85) == (TVoxelCoord{-85, 3, 20}));
}

TEST(BrainViewCommandsTest, GainAndLabelTexts) {
    EXPECT_EQ(ColorGainOf(128), 0.5);
    EXPECT_EQ(ColorGainOf(64), 1.0);
    EXPECT_EQ(ColorGainOf(5), 12.8);
    EXPECT_EQ(ColorGainOf(1000), 0.064);

    EXPECT_EQ(SlicePositionText(-85), "-85");
    EXPECT_EQ(SlicePositionText(35), "35");
    // Ties go to the even neighbour.
    EXPECT_EQ(RoundedCoordText(2.5F), "2");
    EXPECT_EQ(RoundedCoordText(3.5F), "4");
    EXPECT_EQ(RoundedCoordText(-2.5F), "-2");
    EXPECT_EQ(RoundedCoordText(-3.6F), "-4");
    EXPECT_EQ(CoordTexts({-3, 3.4F, 71}), (TCoordTexts{"-3", "3", "71"}));
}

// A map laid out as the creation dialog lays it out, drawing on a recording canvas.
class BrainViewTest : public testing::Test {
  protected:
    BrainViewTest() {
        map.SetCanvas(&canvas);
        map.SetBRect(TPlane::plSagital, kSagitalRect);
        map.SetBRect(TPlane::plFrontal, kFrontalRect);
        map.SetBRect(TPlane::plHorizontal, kHorizontalRect);
        map.SetScaleRect({244, 201, 438, 301});
    }

    // Whether the picture was drawn whole: the scale is filled once per full drawing.
    int FullDrawings() { return static_cast<int>(canvas.Of(Kind::FillRect).size()); }

    static constexpr TRect kSagitalRect{0, 0, 240, 200};
    static constexpr TRect kFrontalRect{239, 0, 439, 200};
    static constexpr TRect kHorizontalRect{0, 199, 240, 439};

    RecordingCanvas canvas;
    TBrainMap map;
};

TEST_F(BrainViewTest, SliceBarClearsTheViewsMovesTheTargetAndDrawsWhole) {
    map.SetTargetVoxel({10, 3, 20});
    canvas.SetPenColor(0x123456);  // the current pen, whatever it is
    const TCoordTexts texts = ApplySlicePosition(map, kSagital, 35);
    EXPECT_TRUE(map.TargetVoxel() == (TVoxelCoord{35, 3, 20}));
    EXPECT_EQ(texts, (TCoordTexts{"35", "3", "20"}));

    ASSERT_GE(canvas.Ops().size(), 3u);
    const TRect order[] = {kSagitalRect, kFrontalRect, kHorizontalRect};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(canvas.Ops()[i].kind, Kind::Rectangle);
        EXPECT_EQ(canvas.Ops()[i].rect, order[i]);
        EXPECT_EQ(canvas.Ops()[i].brush, clWhite);
        EXPECT_EQ(canvas.Ops()[i].pen.Color, 0x123456u);
    }
    EXPECT_EQ(FullDrawings(), 1);

    // Without a canvas the target still moves.
    map.SetCanvas(nullptr);
    EXPECT_EQ(ApplySlicePosition(map, kFronthal, -7), (TCoordTexts{"35", "-7", "20"}));
}

// A model that has just set its map, as a run does after every vector, leaves the pen in the
// colour of the last voxel painted, and the slice bar outlines the cleared views with it, as
// painting the setting at once would have left it.
TEST(BrainViewCommandsTest, SliceBarAfterASettingOutlinesWithThePenItLeft) {
    test::TempDir dir;
    const auto slide = [&dir](bool lookFirst) {
        SetRandomizeSeedForTests(5);
        RecordingCanvas canvas;
        TVEXAMap model(nullptr, TArrayLeads{TLeads::Fp1, TLeads::Fp2, TLeads::Cz, TLeads::Pz},
                       TCenterType::ctLobe, 0, false, dir.Path().string());
        model.InitCenterWeights(0.7);
        TBrainMap& map = model.BrainMap();
        map.SetBRect(TPlane::plSagital, {0, 0, 240, 200});
        map.SetBRect(TPlane::plFrontal, {239, 0, 439, 200});
        map.SetBRect(TPlane::plHorizontal, {0, 199, 240, 439});
        map.SetCanvas(&canvas);
        map.SetRepainting(true);
        model.Activate({0.5, -0.3, 0.2, 0.9});
        if (lookFirst) canvas.Ops().clear();
        ApplySlicePosition(map, kSagital, 35);
        std::vector<RecordingCanvas::Op> ops = canvas.Ops();
        SetRandomizeSeedForTests(std::nullopt);
        return ops;
    };
    const std::vector<RecordingCanvas::Op> atOnce = slide(true);
    ASSERT_FALSE(atOnce.empty());
    EXPECT_EQ(atOnce[0].rect, (TRect{0, 0, 240, 200}));
    EXPECT_NE(atOnce[0].pen.Color, clBlack);

    const std::vector<RecordingCanvas::Op> held = slide(false);
    ASSERT_GT(held.size(), atOnce.size());
    // The setting's squares, then exactly what followed the setting painted at once.
    const std::vector<RecordingCanvas::Op> after(held.end() - atOnce.size(), held.end());
    EXPECT_EQ(after, atOnce);
    EXPECT_EQ(held[held.size() - atOnce.size() - 1].brush, atOnce[0].pen.Color);
}

TEST_F(BrainViewTest, ColorBarSetsTheGainAndDrawsWhole) {
    ApplyColorGain(map, 64);
    EXPECT_EQ(map.ColorGrad(), 1.0);
    EXPECT_EQ(FullDrawings(), 1);
}

// The pixel (339, 100) is the frontal view's centre: with the target at (10, 3, 20) it reads
// the voxel nearest to (0, 3, 0), row 738 at (-3, 3, -6).
TEST_F(BrainViewTest, AClickPicksTheVoxelUnderThePixelAndNamesIt) {
    map.SetTargetVoxel({10, 3, 20});
    const std::optional<TVoxelLabelTexts> labels = PickVoxel(map, 339, 100);
    ASSERT_TRUE(labels.has_value());
    EXPECT_TRUE(map.TargetVoxel() == (TVoxelCoord{-3, 3, -6}));
    EXPECT_EQ(labels->Lobe, LobeNames[static_cast<std::size_t>(Ord(BrainVoxelLobes[738]))]);
    EXPECT_EQ(labels->Structure,
              StructureNames[static_cast<std::size_t>(Ord(BrainVoxelStructures[738]))]);
    EXPECT_EQ(labels->BrodmanArea,
              BrodmanAreaNames[static_cast<std::size_t>(Ord(BrainVoxelBAreas[738]))]);
    EXPECT_EQ(FullDrawings(), 1);
}

TEST_F(BrainViewTest, OutsideTheViewsAClickOrAMoveFindsNothing) {
    map.SetTargetVoxel({10, 3, 20});
    for (const auto& [x, y] : {std::pair{445, 5}, {300, 420}, {439, 100}}) {
        EXPECT_FALSE(PickVoxel(map, x, y).has_value());
        EXPECT_FALSE(CoordTextsAt(map, x, y).has_value());
    }
    EXPECT_TRUE(map.TargetVoxel() == (TVoxelCoord{10, 3, 20}));
    EXPECT_TRUE(canvas.Ops().empty());
}

TEST_F(BrainViewTest, TheMouseReadsCoordinatesWithoutMovingTheTarget) {
    map.SetTargetVoxel({10, 3, 20});
    EXPECT_EQ(CoordTextsAt(map, 339, 100), (TCoordTexts{"-3", "3", "-6"}));
    EXPECT_TRUE(map.TargetVoxel() == (TVoxelCoord{10, 3, 20}));
    EXPECT_TRUE(canvas.Ops().empty());
}

}  // namespace
}  // namespace vexa
