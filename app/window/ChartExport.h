// The chart as a picture: SVG files for the runs' result pictures, and the clipboard copy
// (SVG plus a bitmap) of Ctrl+C on the chart.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <filesystem>

namespace vexa {

class TChartView;

// The size of the runs' chart pictures, whatever the window looks like.
inline constexpr QSize kChartPictureSize{800, 600};

// The chart drawn at the given size as an SVG document. The chart is laid out at that size
// for the drawing and put back afterwards, so this works for a view that was never shown.
QByteArray RenderChartSvg(TChartView& view, QSize size);
QImage RenderChartImage(TChartView& view, QSize size);

// Writes the chart at kChartPictureSize to stem + ".svg" (through a temporary file, replacing
// an existing one) and returns that path.
std::filesystem::path SaveChartSvg(TChartView& view, const std::filesystem::path& stem);

// Puts the chart, at the size it is shown (kChartPictureSize when it has none yet), on the
// clipboard as "image/svg+xml" data and as an image.
void CopyChartToClipboard(TChartView& view);

}  // namespace vexa
