/*
 * Checks a brain map that holds the atlas voxels and draws them onto a recording canvas in three
 * slice views plus a colour scale. The fixture lays out the views and the scale with fixed
 * rectangles and attaches the canvas only where drawing should be recorded; without a canvas,
 * values change but nothing is drawn. Expected squares, frames and cross-hairs are rebuilt from
 * the view centres and grid coordinates, and recorded operations are compared in order. Later
 * tests map pixels back to voxels, search for the nearest voxel, and read the distance and
 * lead-field tables.
 */
#include "brain/BrainMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "brain/ColorScale.h"
#include "brain/RecordingCanvas.h"
#include "numerics/ColorTemp.h"
#include "numerics/NumberText.h"

namespace vexa {
namespace {

using Kind = RecordingCanvas::Kind;

// Adjoining views overlap by one pixel: the frontal view begins at column 239, inside the sagittal
// view's right edge of 240, and the horizontal view begins at row 199; the pixel-mapping tests
// check which view wins there.
constexpr TRect kSagittal{0, 0, 240, 200};
constexpr TRect kFrontal{239, 0, 439, 200};
constexpr TRect kHorizontal{0, 199, 240, 439};
constexpr TRect kScale{244, 201, 438, 301};
// Bar lines run from this row down to the scale's bottom, and the ticks and labels are placed
// above it.
constexpr int kScaleMid = 251;

// The fixture's constructor calls this, so every fixture test starts with this layout.
void UseDialogLayout(TBrainMap& map) {
    map.SetBRect(TPlane::plSagital, kSagittal);
    map.SetBRect(TPlane::plFrontal, kFrontal);
    map.SetBRect(TPlane::plHorizontal, kHorizontal);
    map.SetScaleRect(kScale);
}

bool SameCoord(const TVoxelCoord& a, const TVoxelCoord& b) {
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

// The square a voxel at view coordinates (h, v) occupies around the view's centre (cx, cy).
TRect Square(int cx, int cy, int h, int v) {
    return {cx + h - 4, cy - v - 4, cx + h + 4, cy - v + 4};
}

class BrainMapTest : public testing::Test {
  protected:
    BrainMapTest() { UseDialogLayout(map); }

    // Until this runs the map has no canvas and draws nothing.
    void Attach() { map.SetCanvas(&canvas); }

    TBrainMap map;
    RecordingCanvas canvas;
};

TEST_F(BrainMapTest, NewMapHoldsTheAtlasWithNothingToDrawOn) {
    // A separate map, not laid out by the fixture, so its rectangles are still empty.
    const TBrainMap fresh;
    ASSERT_EQ(fresh.Count(), kVoxelCount);
    for (int i = 0; i < fresh.Count(); ++i) {
        const TVoxel& v = fresh[i];
        ASSERT_EQ(v.Num(), i);
        ASSERT_EQ(v.NumCoord(), i);
        ASSERT_EQ(v.Owner(), &fresh);
        ASSERT_EQ(v.Lobe(), BrainVoxelLobes[i]);
        ASSERT_EQ(v.BrodmanArea(), BrainVoxelBAreas[i]);
        ASSERT_FALSE(v.Repainting());
        ASSERT_FALSE(v.ROI());
        ASSERT_EQ(v.Activation(), 0.0);
    }
    EXPECT_EQ(fresh.Owner(), nullptr);
    EXPECT_EQ(fresh.Canvas(), nullptr);
    EXPECT_FALSE(fresh.Repainting());
    EXPECT_EQ(fresh.ColorGrad(), 0.5);
    EXPECT_EQ(fresh.LastPlane(), TPlane::plFrontal);
    EXPECT_EQ(fresh.LastLevel(), 0);
    EXPECT_TRUE(SameCoord(fresh.TargetVoxel(), {0, 0, 0}));
    for (const TPlane p : {TPlane::plFrontal, TPlane::plSagital, TPlane::plHorizontal})
        EXPECT_EQ(fresh.BrainRect(p), TRect{});
    EXPECT_EQ(fresh.ScaleRect(), TRect{});
}

// Without a canvas, Draw leaves LastPlane and LastLevel at their defaults, so not even the plane
// asked for is stored.
TEST_F(BrainMapTest, WithoutACanvasOnlyValuesAreStored) {
    map.SetRepainting(true);
    map[5].SetActivation(3.5);
    map.SetColorGrad(2.0);
    map.Draw3D();
    map.DrawScale();
    map.Draw(TPlane::plHorizontal, 7);
    EXPECT_EQ(map[5].Activation(), 3.5);
    EXPECT_EQ(map.ColorGrad(), 2.0);
    EXPECT_EQ(map.LastPlane(), TPlane::plFrontal);
    EXPECT_EQ(map.LastLevel(), 0);
    EXPECT_TRUE(canvas.Ops().empty());
}

TEST_F(BrainMapTest, RepaintingFollowsTheMapsFlag) {
    Attach();
    map.SetTargetVoxel(map[738].Coord());  // (-3, 3, -6): the voxel lies in all three slices
    // This is set before repainting is on, so nothing is drawn.
    map[738].SetActivation(1000.0);
    EXPECT_TRUE(canvas.Ops().empty());

    // Turning repainting on sets every voxel's flag but draws nothing by itself.
    map.SetRepainting(true);
    EXPECT_TRUE(canvas.Ops().empty());
    for (const TVoxel& v : map.Voxels())
        ASSERT_TRUE(v.Repainting());
    // Each activation change now redraws the voxel once in each view, because all three of the
    // target's slices contain it; -1000 gives the lowest colour, ColorTemp(0.0).
    map[738].SetActivation(-1000.0);
    const std::vector<RecordingCanvas::Op> squares = canvas.Of(Kind::Rectangle);
    ASSERT_EQ(squares.size(), 3u);
    EXPECT_EQ(squares[0].rect, Square(339, 100, -3, -6));  // frontal: X across, Z up
    EXPECT_EQ(squares[1].rect, Square(120, 100, 3, -6));   // sagittal: Y across, Z up
    EXPECT_EQ(squares[2].rect, Square(120, 319, -3, 3));   // horizontal: X across, Y up
    for (const RecordingCanvas::Op& op : squares) {
        EXPECT_EQ(op.brush, ColorTemp(0.0));
        EXPECT_EQ(op.pen.Color, ColorTemp(0.0));
        EXPECT_EQ(op.pen.Style, TPenStyle::psSolid);
        EXPECT_EQ(op.pen.Mode, TPenMode::pmCopy);
        EXPECT_EQ(op.pen.Width, 1);
    }

    // Turning it off clears the voxels' flags as well.
    map.SetRepainting(false);
    canvas.Ops().clear();
    map[738].SetActivation(1.0);
    EXPECT_TRUE(canvas.Ops().empty());
    EXPECT_FALSE(map[0].Repainting());
}

// Only voxels strictly within 4 mm of the level are drawn: level 4 shows the grid plane Y = 3,
// level 7 shows Y = 10 but not Y = 3, which lies exactly 4 mm away.
TEST_F(BrainMapTest, DrawShowsOneGridPlane) {
    Attach();
    struct Case {
        int level;
        float shownY;
    };
    // The shown planes lie 1, 3, 0 and 0 mm from these levels.
    for (const Case c : {Case{4, 3.0f}, Case{7, 10.0f}, Case{3, 3.0f}, Case{-4, -4.0f}}) {
        canvas.Ops().clear();
        map.Draw(TPlane::plFrontal, c.level);
        EXPECT_EQ(map.LastPlane(), TPlane::plFrontal);
        EXPECT_EQ(map.LastLevel(), c.level);

        // The first rectangle is the view's frame, cleared white with a black pen; the squares
        // follow in voxel row order.
        const std::vector<RecordingCanvas::Op> rects = canvas.Of(Kind::Rectangle);
        ASSERT_FALSE(rects.empty());
        EXPECT_EQ(rects[0].rect, kFrontal);
        EXPECT_EQ(rects[0].brush, clWhite);
        EXPECT_EQ(rects[0].pen.Color, clBlack);

        // Frontal squares use X across and Z up around the view centre (339, 100).
        std::vector<TRect> expected;
        for (const TVoxel& v : map.Voxels())
            if (v.Y() == c.shownY)
                expected.push_back(
                    Square(339, 100, static_cast<int>(v.X()), static_cast<int>(v.Z())));
        ASSERT_FALSE(expected.empty());
        std::vector<TRect> drawn;
        for (std::size_t i = 1; i < rects.size(); ++i)
            drawn.push_back(rects[i].rect);
        EXPECT_EQ(drawn, expected) << "level " << c.level;
    }
    // Level 0 shows X = -3, which lies 3 mm away, within the limit.
    const std::size_t atMinus3 = std::count_if(map.Voxels().begin(), map.Voxels().end(),
                                               [](const TVoxel& v) { return v.X() == -3.0f; });
    canvas.Ops().clear();
    map.Draw(TPlane::plSagital, 0);  // X = -3 only; X = 4 lies 4 mm away
    EXPECT_EQ(map.LastPlane(), TPlane::plSagital);
    // One square per voxel with X = -3, plus the frame.
    EXPECT_EQ(canvas.Of(Kind::Rectangle).size(), atMinus3 + 1);
}

TEST_F(BrainMapTest, FullPictureInOrder) {
    Attach();
    // The target lies off the grid in X and Z, so the nearest planes are drawn: Y = 3, X = 11 (1
    // mm off) and Z = 22 (2 mm off).
    map.SetTargetVoxel({10, 3, 20});
    map.Draw3D();
    const std::vector<RecordingCanvas::Op>& ops = canvas.Ops();
    ASSERT_GT(ops.size(), 6u);

    // The three views, cleared white inside black frames.
    const TRect frames[] = {kSagittal, kFrontal, kHorizontal};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ops[i].kind, Kind::Rectangle);
        EXPECT_EQ(ops[i].rect, frames[i]);
        EXPECT_EQ(ops[i].brush, clWhite);
        EXPECT_EQ(ops[i].pen.Color, clBlack);
        EXPECT_EQ(ops[i].pen.Style, TPenStyle::psSolid);
        EXPECT_EQ(ops[i].pen.Mode, TPenMode::pmCopy);
    }
    // Then the scale.
    EXPECT_EQ(ops[3].kind, Kind::FillRect);
    EXPECT_EQ(ops[3].rect, kScale);
    EXPECT_EQ(ops[3].brush, 0xFAFAFAu);

    // The voxels: one square per voxel in each slice through (10, 3, 20).
    std::size_t expectedSquares = 0;
    // A voxel lying in two or three slices is counted once per slice, since each view draws it.
    for (const TVoxel& v : map.Voxels())
        expectedSquares += (v.Y() == 3.0f) + (v.X() == 11.0f) + (v.Z() == 22.0f);
    EXPECT_EQ(canvas.Of(Kind::Rectangle).size(), 3 + expectedSquares);

    // Last, the cross-hairs: dash-dot, masked, black, vertical then horizontal in each view.
    const std::vector<TRect> hairs = {
        {349, 0, 349, 200},   {239, 80, 439, 80},  // frontal: x = 339 + 10, y = 100 - 20
        {123, 0, 123, 200},   {0, 80, 240, 80},    // sagittal: x = 120 + 3
        {130, 199, 130, 439}, {0, 316, 240, 316},  // horizontal: y = 319 - 3
    };
    // The cross-hairs are the last six operations and sit at the target's own coordinates, not at
    // the grid planes: the horizontal view's vertical hair is at 120 + 10 = 130.
    const std::size_t first = ops.size() - hairs.size();
    for (std::size_t i = 0; i < hairs.size(); ++i) {
        const RecordingCanvas::Op& op = ops[first + i];
        EXPECT_EQ(op.kind, Kind::Line);
        EXPECT_EQ(op.rect, hairs[i]) << i;
        EXPECT_EQ(op.pen.Color, clBlack);
        EXPECT_EQ(op.pen.Style, TPenStyle::psDashDot);
        EXPECT_EQ(op.pen.Mode, TPenMode::pmMask);
        EXPECT_EQ(op.pen.Width, 1);
        EXPECT_EQ(op.brush, clWhite);
    }
}

// Columns run from the left edge to the right edge inclusive, each coloured ColorTemp(x / width),
// so the two ends are exactly 0 and 1.
TEST_F(BrainMapTest, ScaleBarHasOneColumnMoreThanItsWidth) {
    Attach();
    map.DrawScale();
    std::vector<RecordingCanvas::Op> lines = canvas.Of(Kind::Line);
    const int width = kScale.Width();
    ASSERT_GE(lines.size(), static_cast<std::size_t>(width + 1));
    for (int x = 0; x <= width; ++x) {
        const RecordingCanvas::Op& op = lines[static_cast<std::size_t>(x)];
        ASSERT_EQ(op.rect, (TRect{244 + x, kScaleMid, 244 + x, 301})) << x;
        ASSERT_EQ(op.pen.Color, ColorTemp(static_cast<double>(x) / width)) << x;
    }
    EXPECT_EQ(lines.front().pen.Color, ColorTemp(0.0));
    EXPECT_EQ(lines[static_cast<std::size_t>(width)].pen.Color, ColorTemp(1.0));
}

struct ScaleCase {
    double gain;
    std::vector<std::string> labels;
    std::vector<int> ticks;  // offsets from the scale's left edge
};

// Parameterised over the gain; each case lists the seven labels and their tick offsets.
class ScaleTicksTest : public BrainMapTest, public testing::WithParamInterface<ScaleCase> {};

TEST_P(ScaleTicksTest, TicksAndLabels) {
    const ScaleCase& c = GetParam();
    // Labels are compared with a comma separator, so it is fixed for the length of the test.
    const ScopedDecimalSeparator comma(',');
    Attach();
    map.SetColorGrad(c.gain);
    canvas.Ops().clear();
    map.DrawScale();

    const std::vector<RecordingCanvas::Op> texts = canvas.Of(Kind::Text);
    std::vector<RecordingCanvas::Op> lines = canvas.Of(Kind::Line);
    const std::size_t barColumns = static_cast<std::size_t>(kScale.Width()) + 1;
    ASSERT_EQ(texts.size(), 7u);
    // The bar's columns come first among the lines, and the seven ticks follow.
    ASSERT_EQ(lines.size(), barColumns + 7);
    for (std::size_t k = 0; k < 7; ++k) {
        const int xk = 244 + c.ticks[k];
        const RecordingCanvas::Op& text = texts[k];
        EXPECT_EQ(text.text, c.labels[k]);
        EXPECT_EQ(text.fontSize, 6);
        // Each label is centred on its tick using the recording canvas's fixed character width.
        const int width = static_cast<int>(c.labels[k].size()) * RecordingCanvas::kCharWidth;
        EXPECT_EQ(text.rect.Left, xk - width / 2) << k;
        // Even labels sit 22 pixels above the bar and odd ones 14, so neighbouring labels
        // alternate between two rows.
        EXPECT_EQ(text.rect.Top, k % 2 == 0 ? kScaleMid - 22 : kScaleMid - 14) << k;
        EXPECT_EQ(text.brush, 0xFAFAFAu);

        const RecordingCanvas::Op& tick = lines[barColumns + k];
        // Each tick is a 5-pixel black line ending at the bar's top row.
        EXPECT_EQ(tick.rect, (TRect{xk, kScaleMid - 5, xk, kScaleMid})) << k;
        EXPECT_EQ(tick.pen.Color, clBlack);
    }
}

// The labels are ScaleRange's value, two thirds and one third of it, their negatives and zero:
// gain 0.5 gives range 7, so ±7, ±4.7 and ±2.3. Each offset equals width × shade, rounded: for
// gain 1 and label 4, logistic(4) ≈ 0.982, and 0.982 × 194 ≈ 190.5 gives 191. At gain 20 the
// shades saturate at 0 and 194.
INSTANTIATE_TEST_SUITE_P(
    Gains, ScaleTicksTest,
    testing::Values(ScaleCase{0.5,
                              {"-7,0", "-4,7", "-2,3", "0,0", "2,3", "4,7", "7,0"},
                              {6, 17, 46, 97, 148, 177, 188}},
                    ScaleCase{1.0,
                              {"-4,0", "-2,7", "-1,3", "0,0", "1,3", "2,7", "4,0"},
                              {3, 13, 40, 97, 154, 181, 191}},
                    ScaleCase{20.0,
                              {"-1,0", "-0,7", "-0,3", "0,0", "0,3", "0,7", "1,0"},
                              {0, 0, 0, 97, 194, 194, 194}},
                    ScaleCase{0.003,
                              {"-1,00E+3", "-667,0", "-334,0", "0,0", "334,0", "667,0", "1,00E+3"},
                              {9, 23, 52, 97, 142, 171, 185}}));

// Changing the gain redraws only the voxel squares: no bar, ticks, cross-hairs or filled scale.
TEST_F(BrainMapTest, SetColorGradRepaintsOnlyTheVoxels) {
    Attach();
    map[738].SetActivation(2.0);
    map.SetColorGrad(4.0);
    EXPECT_EQ(map.ColorGrad(), 4.0);
    EXPECT_TRUE(canvas.Of(Kind::Line).empty());
    EXPECT_TRUE(canvas.Of(Kind::FillRect).empty());
    const std::vector<RecordingCanvas::Op> squares = canvas.Of(Kind::Rectangle);
    ASSERT_FALSE(squares.empty());
    const auto at738 = std::find_if(squares.begin(), squares.end(), [](const auto& op) {
        // Voxel 738 lies 3 mm from the default frontal slice at Y = 0, so it is among the redrawn
        // squares.
        return op.rect == Square(339, 100, -3, -6);
    });
    ASSERT_NE(at738, squares.end());
    EXPECT_EQ(at738->brush, ActivationColor(2.0, 4.0));
}

TEST_F(BrainMapTest, SearchFindsTheNearestVoxelAndTheLowestOfATie) {
    // (0.5, 3, -6) lies 3.5 mm from both (-3, 3, -6), row 738, and (4, 3, -6), row 739.
    EXPECT_EQ(map.Search(0.5f, 3.0f, -6.0f).Num(), 738);
    // At 0.6, row 739 is nearer: 3.4 mm against 3.6.
    EXPECT_EQ(map.Search(0.6f, 3.0f, -6.0f).Num(), 739);
    // The origin is nearer row 738: a squared distance of 54 against 61.
    EXPECT_EQ(map.Search(0.0f, 0.0f, 0.0f).Num(), 738);
    // Voxel 0's own coordinate finds row 0, and a point far above the grid finds the last row.
    EXPECT_EQ(map.Search(-52.0f, -11.0f, -41.0f).Num(), 0);
    EXPECT_EQ(map.Search(-17.0f, 10.0f, 500.0f).Num(), kLastVoxel);
}

// The pixel's offset from its view's centre gives two coordinates and the target gives the third;
// the voxel nearest that point is returned.
TEST_F(BrainMapTest, Point2CoordReadsTheViewUnderThePixel) {
    map.SetTargetVoxel({10, 3, 20});
    struct Case {
        int x, y;
        TVoxelCoord expected;
    };
    const Case cases[] = {
        {339, 100, {-3, 3, -6}},    // frontal centre: search from (0, 3, 0)
        {88, 50, {11, -32, 50}},    // sagittal: search from (10, -32, 50)
        {100, 309, {-10, 10, 29}},  // horizontal: search from (-20, 10, 20)
        // Shared column: the sagittal view wins, searching from (10, 119, 50), not the frontal
        // one, which would search from (-100, 3, 50).
        {239, 50, {11, 59, 22}},
        // Shared row: the horizontal view wins, searching from (-20, 120, 20).
        {100, 199, {-10, 66, 15}},
    };
    for (const Case& c : cases) {
        const std::optional<TVoxelCoord> coord = map.Point2Coord(c.x, c.y);
        ASSERT_TRUE(coord.has_value()) << c.x << "," << c.y;
        EXPECT_TRUE(SameCoord(*coord, c.expected))
            << c.x << "," << c.y << " gave " << coord->X << " " << coord->Y << " " << coord->Z;
    }
    // Reading a coordinate leaves the target unchanged.
    EXPECT_TRUE(SameCoord(map.TargetVoxel(), {10, 3, 20}));
}

TEST_F(BrainMapTest, PixelsOutsideTheViewsGiveNoCoordinate) {
    map.SetTargetVoxel({10, 3, 20});
    // The scale, the empty corner, and just past each view's Right and Bottom.
    const std::pair<int, int> outside[] = {{300, 250}, {445, 440}, {439, 50}, {240, 300},
                                           {100, 439}, {-1, 10},   {10, -1}};
    for (const auto& [x, y] : outside) {
        EXPECT_FALSE(map.Point2Coord(x, y).has_value()) << x << "," << y;
        EXPECT_FALSE(map.Point2Target(x, y).has_value());
        // A miss leaves the target where it was.
        EXPECT_TRUE(SameCoord(map.TargetVoxel(), {10, 3, 20}));
    }
    // A map with no layout has only empty rectangles, so no pixel maps to a coordinate.
    const TBrainMap unlaid;
    EXPECT_FALSE(unlaid.Point2Coord(0, 0).has_value());
}

TEST_F(BrainMapTest, Point2TargetMovesTheTarget) {
    // The frontal centre, with the default target's Y of 0, searches from the origin, finds voxel
    // 738, and makes it the new target.
    const std::optional<TVoxelCoord> found = map.Point2Target(339, 100);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(SameCoord(*found, {-3, 3, -6}));
    EXPECT_TRUE(SameCoord(map.TargetVoxel(), {-3, 3, -6}));
}

TEST_F(BrainMapTest, DistancesBetweenAllVoxels) {
    // GetDists gives a square table of all pairwise distances; symmetry is checked on a sample of
    // rows and columns.
    const TArray2D d = map.GetDists();
    ASSERT_EQ(d.size(), static_cast<std::size_t>(kVoxelCount));
    for (std::size_t i = 0; i < d.size(); ++i) {
        ASSERT_EQ(d[i].size(), d.size());
        ASSERT_EQ(d[i][i], 0.0);
    }
    for (std::size_t i = 0; i < d.size(); i += 97)
        for (std::size_t j = 0; j < d.size(); j += 13)
            ASSERT_EQ(d[i][j], d[j][i]);
    // Rows 738 and 739 are neighbours 7 mm apart along X.
    EXPECT_EQ(d[738][739], 7.0);  // (-3, 3, -6) to (4, 3, -6)
    EXPECT_EQ(d[0][1], 7.0);      // (-52, -11, -41) to (-45, -11, -41)
    EXPECT_EQ(d[0][4], 84.0);     // to (32, -11, -41)
    EXPECT_EQ(d[738][kLastVoxel], Dist(map[738].Coord(), map[kLastVoxel].Coord()));
}

TEST_F(BrainMapTest, LeadFieldOfEveryVoxelAtAPoint) {
    // GetRes gives one value per voxel, each equal to that voxel's Resist to the point; the point
    // lies 10 mm from voxel 0 along Z.
    const TArray1D res = map.GetRes(TVoxelCoord{-52, -11, -31});
    ASSERT_EQ(res.size(), static_cast<std::size_t>(kVoxelCount));
    EXPECT_NEAR(res[0], 10.0, 1e-12);  // 10 mm from voxel 0
    for (int i = 0; i < kVoxelCount; i += 101)
        EXPECT_EQ(res[static_cast<std::size_t>(i)], map[i].Resist(-52, -11, -31));
    // The three-number overload must give the same table.
    EXPECT_EQ(map.GetRes(-52, -11, -31), res);
}

}  // namespace
}  // namespace vexa
