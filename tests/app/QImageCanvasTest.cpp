/*
 * Checks QImageCanvas, which paints on a QImage passed by pointer, using colour words with red in
 * the low byte, green in the next byte and blue in the third. The tests cover converting colours
 * both ways, rectangles and fills that leave out their right and bottom edges, lines that leave
 * out their end point and continue from the pen position, mask pen mode, dash-dot gaps, and text
 * extent with its painted background.
 */
#include "app/canvas/QImageCanvas.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

class QImageCanvasTest : public testing::Test {
  protected:
    // The fill qRgb(10, 20, 30) reads back as the word 0x1E140A, the value the tests use for
    // untouched pixels.
    QImageCanvasTest() : image(40, 30, QImage::Format_RGB32), canvas(&image) {
        image.fill(qRgb(10, 20, 30));
    }
    TColor At(int x, int y) const { return QImageCanvas::FromQRgb(image.pixel(x, y)); }

    QImage image;
    QImageCanvas canvas;
};

TEST_F(QImageCanvasTest, ColourWordsConvert) {
    EXPECT_EQ(QImageCanvas::ToQRgb(0x00332211), qRgb(0x11, 0x22, 0x33));
    EXPECT_EQ(QImageCanvas::FromQRgb(qRgb(0x11, 0x22, 0x33)), 0x00332211u);
}

TEST_F(QImageCanvasTest, RectangleExcludesRightAndBottom) {
    // 0x0000FF is red because red is held in the low byte.
    canvas.SetBrushColor(0x0000FF);  // red
    canvas.SetPenColor(clBlack);
    // The rectangle {2, 3, 10, 8} covers columns 2 to 9 and rows 3 to 7.
    canvas.Rectangle({2, 3, 10, 8});
    EXPECT_EQ(At(2, 3), clBlack);     // outline corner
    EXPECT_EQ(At(9, 7), clBlack);     // last pixel inside
    EXPECT_EQ(At(5, 5), 0x0000FFu);   // filled
    EXPECT_EQ(At(10, 5), 0x1E140Au);  // Right is outside
    EXPECT_EQ(At(5, 8), 0x1E140Au);   // Bottom is outside
    EXPECT_EQ(At(1, 3), 0x1E140Au);
}

TEST_F(QImageCanvasTest, FillRectHasNoOutline) {
    canvas.SetBrushColor(0xFAFAFA);
    canvas.SetPenColor(clBlack);
    canvas.FillRect({0, 0, 4, 4});
    EXPECT_EQ(At(0, 0), 0xFAFAFAu);
    EXPECT_EQ(At(3, 3), 0xFAFAFAu);
    EXPECT_EQ(At(4, 4), 0x1E140Au);
}

TEST_F(QImageCanvasTest, LinesExcludeTheirEndPoint) {
    canvas.SetPenColor(0x00FF00);
    canvas.MoveTo(5, 2);
    canvas.LineTo(5, 6);
    EXPECT_EQ(At(5, 2), 0x00FF00u);
    EXPECT_EQ(At(5, 5), 0x00FF00u);
    EXPECT_EQ(At(5, 6), 0x1E140Au);
    canvas.LineTo(9, 6);  // continues from the pen position
    EXPECT_EQ(At(5, 6), 0x00FF00u);
    EXPECT_EQ(At(8, 6), 0x00FF00u);
    EXPECT_EQ(At(9, 6), 0x1E140Au);
}

TEST_F(QImageCanvasTest, MaskModeAndsThePenWithTheScreen) {
    image.fill(qRgb(0xF0, 0x0F, 0xFF));
    canvas.SetPen({0x00AAAAAA, TPenStyle::psSolid, TPenMode::pmMask, 1});
    canvas.MoveTo(0, 0);
    canvas.LineTo(3, 0);
    // In mask mode the screen word 0x00FF0FF0, read from qRgb(F0, 0F, FF), is ANDed with the pen
    // word 0x00AAAAAA.
    EXPECT_EQ(At(1, 0), (0x00FF0FF0u & 0x00AAAAAAu));
    // Dash-dot leaves gaps.
    canvas.SetPen({clBlack, TPenStyle::psDashDot, TPenMode::pmCopy, 1});
    canvas.MoveTo(0, 5);
    canvas.LineTo(30, 5);
    EXPECT_EQ(At(0, 5), clBlack);
    EXPECT_EQ(At(8, 5), clBlack);
    // Pixel 10 falls in a gap of the dash-dot pattern, and pixel 15 is back on a stroke.
    EXPECT_NE(At(10, 5), clBlack);
    EXPECT_EQ(At(15, 5), clBlack);
}

TEST_F(QImageCanvasTest, TextHasAStableExtentAndPaintsItsBackground) {
    canvas.SetFontSize(6);
    const TTextExtent e = canvas.TextExtent("-7,0");
    EXPECT_GT(e.Width, 10);
    EXPECT_LT(e.Width, 30);
    EXPECT_GT(e.Height, 5);
    // Measuring the same text again must give the same width.
    EXPECT_EQ(canvas.TextExtent("-7,0").Width, e.Width);
    canvas.SetBrushColor(clWhite);
    canvas.TextOut(1, 1, "-7,0");
    EXPECT_EQ(At(1, 1), clWhite);  // the background box starts at the given corner
    bool inked = false;
    // Scans the measured box from the text origin for any pixel that is not white, which shows
    // that glyphs were drawn over the white background.
    for (int y = 1; y < 1 + e.Height; ++y)
        for (int x = 1; x < 1 + e.Width; ++x)
            inked = inked || At(x, y) != clWhite;
    EXPECT_TRUE(inked);
}

}  // namespace
}  // namespace vexa
