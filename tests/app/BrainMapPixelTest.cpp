// The brain picture as it lands on the main window's image, pixel by pixel.
#include <gtest/gtest.h>

#include "app/canvas/QImageCanvas.h"
#include "brain/BrainMap.h"
#include "numerics/ColorTemp.h"

namespace vexa {
namespace {

constexpr TColor kBackground = 0x808080;  // what the image held before the map drew
constexpr TColor kRed = 0x4040BF;         // ColorTemp(1)
constexpr TColor kCyan = 0xBFBF40;        // ColorTemp(0)

class BrainMapPixelTest : public testing::Test {
  protected:
    BrainMapPixelTest() : image(448, 443, QImage::Format_RGB32), canvas(&image) {
        image.fill(QImageCanvas::ToQRgb(kBackground));
        map.SetCanvas(&canvas);
        map.SetBRect(TPlane::plSagital, {0, 0, 240, 200});
        map.SetBRect(TPlane::plFrontal, {239, 0, 439, 200});
        map.SetBRect(TPlane::plHorizontal, {0, 199, 240, 439});
        map.SetScaleRect({244, 201, 438, 301});
    }

    // The picture as the window reads it, the painting waiting on the canvas done.
    const QImage& Picture() { return *canvas.Image(); }
    TColor At(int x, int y) { return QImageCanvas::FromQRgb(Picture().pixel(x, y)); }

    // Every pixel of [left, right) x [top, bottom) has the colour.
    void ExpectBlock(int left, int top, int right, int bottom, TColor colour) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                ASSERT_EQ(At(x, y), colour) << "(" << x << ", " << y << ")";
    }

    QImage image;
    QImageCanvas canvas;
    TBrainMap map;
};

TEST_F(BrainMapPixelTest, ViewsAreWhiteInsideBlackFrames) {
    map.Draw3D();
    struct View {
        int left, top, right, bottom;  // last pixels inside
    };
    for (const View v : {View{0, 0, 239, 199}, View{239, 0, 438, 199}, View{0, 199, 239, 438}}) {
        for (const int x : {v.left, v.right})
            for (const int y : {v.top, v.top + 7, v.bottom - 7, v.bottom})
                EXPECT_EQ(At(x, y), clBlack) << x << "," << y;
    }
    // Right and Bottom lie outside: the pixels just past the frontal and horizontal views.
    EXPECT_EQ(At(439, 20), kBackground);
    EXPECT_EQ(At(20, 439), kBackground);
    EXPECT_EQ(At(240, 420), kBackground);
    // Corners inside each view that no voxel reaches.
    ExpectBlock(1, 1, 12, 20, clWhite);
    ExpectBlock(420, 1, 438, 20, clWhite);
    ExpectBlock(1, 200, 40, 240, clWhite);
    ExpectBlock(200, 420, 239, 438, clWhite);
    // Beyond the views and the scale nothing is drawn.
    EXPECT_EQ(At(445, 5), kBackground);
    EXPECT_EQ(At(300, 420), kBackground);
}

// Row 2393, (-17, 10, 71), is the last voxel drawn, so nothing covers its square: with the
// target's Y at 10 it lies in the frontal view at x = 339 - 17, y = 100 - 71.
TEST_F(BrainMapPixelTest, AVoxelIsAnEightPixelSquareAroundItsCentre) {
    map.SetTargetVoxel({0, 10, 0});
    map[kLastVoxel].SetActivation(1000.0);
    map.Draw3D();
    ExpectBlock(318, 25, 326, 33, kRed);
    for (int i = 25; i < 33; ++i) {
        EXPECT_NE(At(317, i), kRed);
        EXPECT_NE(At(326, i), kRed);
    }
    for (int i = 318; i < 326; ++i) {
        EXPECT_NE(At(i, 24), kRed);
        EXPECT_NE(At(i, 33), kRed);
    }
}

// A voxel with X = 4 and Z = 1 fills (339, 95) .. (346, 102) of the frontal view; repainting
// redraws it in the slices whose level lies strictly within 4 mm, so the sagittal slice at X = 0
// leaves it out.
TEST_F(BrainMapPixelTest, RepaintingDrawsTheVoxelInItsSlices) {
    map.SetTargetVoxel({0, 38, 0});
    map.Draw3D();
    const QImage before = Picture().copy();
    map.SetRepainting(true);
    map[959].SetActivation(1000.0);  // (4, 38, 1)

    ExpectBlock(339, 95, 347, 103, kRed);   // frontal
    ExpectBlock(120, 277, 128, 285, kRed);  // horizontal: x = 120 + 4, y = 319 - 38
    const QImage& after = Picture();
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const bool frontal = x >= 339 && x < 347 && y >= 95 && y < 103;
            const bool horizontal = x >= 120 && x < 128 && y >= 277 && y < 285;
            if (!frontal && !horizontal) {
                ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
            }
        }
}

// With the target at Y = 4 the frontal view shows the plane Y = 3; at Y = 7 the plane Y = 10,
// and not Y = 3, which lies exactly 4 mm away. Rows 21 and 29 share X = 25 and Z = -41.
TEST_F(BrainMapPixelTest, FrontalLevelChoosesTheGridPlane) {
    map[21].SetActivation(1000.0);   // (25, 3, -41)
    map[29].SetActivation(-1000.0);  // (25, 10, -41)
    map.SetTargetVoxel({0, 4, 0});
    map.Draw3D();
    EXPECT_EQ(At(364, 141), kRed);
    map.SetTargetVoxel({0, 7, 0});
    map.Draw3D();
    EXPECT_EQ(At(364, 141), kCyan);
    // The level is the target rounded half to even: 6.5 gives 6, which shows Y = 3 only;
    // 7.5 gives 8, which shows Y = 10 only.
    map.SetTargetVoxel({0, 6.5f, 0});
    map.Draw3D();
    EXPECT_EQ(At(364, 141), kRed);
    map.SetTargetVoxel({0, 7.5f, 0});
    map.Draw3D();
    EXPECT_EQ(At(364, 141), kCyan);
}

TEST_F(BrainMapPixelTest, ScaleRunsFromCyanToRedWithTicks) {
    map.Draw3D();
    const int mid = 251;
    for (int y = mid; y < 301; ++y) {
        ASSERT_EQ(At(244, y), kCyan);
        ASSERT_EQ(At(438, y), kRed);  // the last column lies on the right edge
        ASSERT_EQ(At(244 + 97, y), ColorTemp(0.5));
    }
    EXPECT_EQ(At(244, 301), kBackground);
    EXPECT_EQ(At(300, 205), 0xFAFAFAu);
    EXPECT_EQ(At(243, 260), kBackground);
    // Gain 0.5: ticks at 244 + 6, 17, 46, 97, 148, 177, 188, five pixels tall above the bar.
    for (const int x : {250, 261, 290, 341, 392, 421, 432}) {
        for (int y = mid - 5; y < mid; ++y)
            EXPECT_EQ(At(x, y), clBlack) << x << "," << y;
    }
    EXPECT_EQ(At(255, mid - 3), 0xFAFAFAu);
    // Labels above the ticks: ink in both rows, around the outer ticks and the middle one.
    const auto inkIn = [&](int left, int top, int right, int bottom) {
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                ink += At(x, y) != 0xFAFAFAu;
        return ink;
    };
    EXPECT_GT(inkIn(244, mid - 22, 262, mid - 14), 5);  // "-7.0" on the upper row
    EXPECT_GT(inkIn(331, mid - 14, 352, mid - 6), 5);   // "0.0" on the lower row
    EXPECT_GT(inkIn(250, mid - 14, 272, mid - 6), 5);   // "-4.7" on the lower row
    EXPECT_EQ(inkIn(300, 202, 320, mid - 22), 0);       // nothing above the labels
}

// The horizontal hair of the frontal view at Z = 85 runs above the brain, over white: dash-dot
// from the view's left edge, 9 on, 6 off, 3 on, 6 off.
TEST_F(BrainMapPixelTest, CrossHairsAreDashDotThroughTheTarget) {
    map.SetTargetVoxel({0, 0, 85});
    map.Draw3D();
    const int y = 100 - 85;
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(At(239 + i, y), clBlack) << i;
    for (int i = 9; i < 15; ++i)
        EXPECT_EQ(At(239 + i, y), clWhite) << i;
    for (int i = 15; i < 18; ++i)
        EXPECT_EQ(At(239 + i, y), clBlack) << i;
    for (int i = 18; i < 24; ++i)
        EXPECT_EQ(At(239 + i, y), clWhite) << i;
    EXPECT_EQ(At(239 + 24, y), clBlack);
    // The horizontal view at Z = 85 holds no voxel: its hairs cross at (120, 319) on white.
    EXPECT_EQ(At(120, 199 + 4), clBlack);
    EXPECT_EQ(At(120, 199 + 10), clWhite);
    EXPECT_EQ(At(4, 319), clBlack);
    EXPECT_EQ(At(10, 319), clWhite);
}

}  // namespace
}  // namespace vexa
