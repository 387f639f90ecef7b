#include "app/window/ChartExport.h"

#include <QBuffer>
#include <QChart>
#include <QClipboard>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>
#include <QTextDocumentFragment>
#include <functional>

#include "app/window/ChartView.h"
#include "numerics/TextFile.h"

namespace vexa {

namespace {

// Lays the chart out at the geometry, with ticks fitted to the plot area that gives.
void LayOut(QChart& chart, const QRectF& geometry) {
    chart.setGeometry(geometry);
    QGraphicsLayout* layout = chart.layout();
    if (layout) layout->activate();
    FitTicks(chart);
    if (layout) layout->activate();  // again, for the new tick labels
}

// Lays the chart out at the size, lets the painter draw it, and restores the chart's geometry.
// A chart that has never been laid out (its view not yet shown) would draw only a collapsed
// title and legend, so the layout is activated explicitly. Points the view has not drawn yet
// are flushed in first.
void PaintChart(TChartView& view, QSize size, QPainter& painter) {
    const TChartView::TEveryPoint everyPoint(view);  // whatever the screen shows
    QChart* chart = view.chart();
    const QRectF saved = chart->geometry();
    const QRectF target(QPointF(0, 0), QSizeF(size));
    LayOut(*chart, target);
    chart->scene()->render(&painter, target, chart->mapRectToScene(target));
    LayOut(*chart, saved);
}

// The chart title is HTML; the generator writes its title into the XML as it is given.
QString PlainTitle(const QChart& chart) {
    QString title = QTextDocumentFragment::fromHtml(chart.title()).toPlainText();
    title.replace(QChar::LineSeparator, u' ').replace(u'\n', u' ');
    return title.toHtmlEscaped();
}

}  // namespace

QByteArray RenderChartSvg(TChartView& view, QSize size) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(PlainTitle(*view.chart()));
    {
        QPainter painter(&generator);
        PaintChart(view, size, painter);
    }
    return buffer.data();
}

QImage RenderChartImage(TChartView& view, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintChart(view, size, painter);
    return image;
}

std::filesystem::path SaveChartSvg(TChartView& view, const std::filesystem::path& stem) {
    std::filesystem::path path = stem;
    path += ".svg";
    const QByteArray svg = RenderChartSvg(view, kChartPictureSize);
    WriteFileAtomic(path.string(), std::string_view(svg.constData(), svg.size()));
    return path;
}

void CopyChartToClipboard(TChartView& view) {
    QSize size = view.viewport()->size();
    if (!view.isVisible() || size.width() < 50 || size.height() < 50) size = kChartPictureSize;
    const TChartView::TEveryPoint everyPoint(view);  // once for both pictures
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QStringLiteral("image/svg+xml"), RenderChartSvg(view, size));
    mime->setImageData(RenderChartImage(view, size));
    QGuiApplication::clipboard()->setMimeData(mime.release());  // the clipboard owns it
}

}  // namespace vexa
