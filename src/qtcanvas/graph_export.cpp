#include "qtcanvas/graph_export.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <stdexcept>

#include "output/dose_response_graph.h"
#include "qtcanvas/qpainter_canvas.h"
#include "qtcanvas/report_export.h"
#include "qtcanvas/safe_file.h"

namespace milvastrin {

namespace {

// The resolution of the window's graph picture, so that fonts given in
// points keep their size against the 180 x 126 frame.
constexpr int kGraphDpi = 96;

struct GraphArgs {
  const CompoundResult& result;
  DoseScale doseScale;
  ResponseScale responseScale;
  bool showIndividualValues;
};

void DrawGraphOn(QPaintDevice& device, const GraphArgs& args) {
  QPainter painter;
  if (!painter.begin(&device)) throw std::runtime_error("Cannot start drawing the graph");
  QPainterCanvas canvas(painter, kGraphWidth, kGraphHeight);
  DrawDoseResponseGraph(canvas, args.result, args.doseScale, args.responseScale, colors::kWhite,
                        args.showIndividualValues);
  painter.end();
}

void WriteSvg(QIODevice& device, const GraphArgs& args) {
  QSvgGenerator generator;
  generator.setOutputDevice(&device);
  generator.setResolution(kGraphDpi);
  generator.setSize(QSize(kGraphWidth, kGraphHeight));
  generator.setViewBox(QRect(0, 0, kGraphWidth, kGraphHeight));
  // QSvgGenerator writes the title as it is: "Dox & Cis <1>" would break the XML.
  generator.setTitle(QString::fromStdString(args.result.Name).toHtmlEscaped());
  DrawGraphOn(generator, args);
}

void WritePdf(QIODevice& device, const GraphArgs& args) {
  QPdfWriter writer(&device);
  writer.setResolution(kGraphDpi);
  const QSizeF points(kGraphWidth * 72.0 / kGraphDpi, kGraphHeight * 72.0 / kGraphDpi);
  writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point), QPageLayout::Portrait,
                                   QMarginsF(0, 0, 0, 0)));
  writer.setTitle(QString::fromStdString(args.result.Name));
  writer.setCreator(QStringLiteral("Milvastrin %1").arg(QLatin1StringView(kVersionText)));
  DrawGraphOn(writer, args);
}

}  // namespace

const char* GraphFormatName(GraphFormat format) {
  switch (format) {
    case GraphFormat::Svg:
      return "svg";
    case GraphFormat::Pdf:
      return "pdf";
    case GraphFormat::Png:
      break;
  }
  return "png";
}

std::optional<GraphFormat> ParseGraphFormat(std::string_view name) {
  for (const GraphFormat format : {GraphFormat::Png, GraphFormat::Svg, GraphFormat::Pdf})
    if (name == GraphFormatName(format)) return format;
  return std::nullopt;
}

void WriteGraphFile(const std::string& path, GraphFormat format, const CompoundResult& result,
                    DoseScale doseScale, ResponseScale responseScale, bool showIndividualValues) {
  if (format == GraphFormat::Png) {
    WriteGraphPng(path, result, doseScale, responseScale, showIndividualValues);
    return;
  }
  const GraphArgs args{result, doseScale, responseScale, showIndividualValues};
  // Both writers say nothing of a failed write: the device tells.
  WriteFileSafely(path, "graph", [&](QIODevice& device) {
    if (format == GraphFormat::Svg)
      WriteSvg(device, args);
    else
      WritePdf(device, args);
  });
}

}  // namespace milvastrin
