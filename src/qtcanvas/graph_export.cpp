#include "qtcanvas/graph_export.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <stdexcept>

#include "output/dose_response_graph.h"
#include "qtcanvas/qpainter_canvas.h"
#include "qtcanvas/report_export.h"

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

// The generic family a viewer falls back on when the named face is missing.
QString GenericFamily(const QString& family) {
  if (family.contains(QStringLiteral("Mono")) || family.contains(QStringLiteral("Courier")) ||
      QFontDatabase::isFixedPitch(family))
    return QStringLiteral("monospace");
  if (family.contains(QStringLiteral("Serif")) && !family.contains(QStringLiteral("Sans")))
    return QStringLiteral("serif");
  return QStringLiteral("sans-serif");
}

// Each font-family attribute with a generic family after its face.
QByteArray WithGenericFontFamilies(const QByteArray& svg) {
  static const QRegularExpression kFamily(QStringLiteral("font-family=\"([^\"]*)\""));
  QString text = QString::fromUtf8(svg);
  QString result;
  qsizetype done = 0;
  for (const QRegularExpressionMatch& match : kFamily.globalMatch(text)) {
    const QString family = match.captured(1);
    result += text.mid(done, match.capturedStart() - done);
    result += QStringLiteral("font-family=\"%1, %2\"").arg(family, GenericFamily(family));
    done = match.capturedEnd();
  }
  result += text.mid(done);
  return result.toUtf8();
}

void WriteSvg(const QString& fileName, const GraphArgs& args) {
  QBuffer svg;
  svg.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&svg);
  generator.setResolution(kGraphDpi);
  generator.setSize(QSize(kGraphWidth, kGraphHeight));
  generator.setViewBox(QRect(0, 0, kGraphWidth, kGraphHeight));
  generator.setTitle(QString::fromStdString(args.result.Name));
  DrawGraphOn(generator, args);
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(WithGenericFontFamilies(svg.data())) < 0)
    throw std::runtime_error("Cannot write the graph to " + fileName.toStdString() + ": " +
                             file.errorString().toStdString());
}

void WritePdf(const QString& fileName, const GraphArgs& args) {
  QPdfWriter writer(fileName);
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
  const QString fileName = QString::fromStdString(path);
  {
    // Both writers fail silently on a file they cannot open.
    QFile probe(fileName);
    if (!probe.open(QIODevice::WriteOnly))
      throw std::runtime_error("Cannot write the graph to " + path + ": " +
                               probe.errorString().toStdString());
  }
  const GraphArgs args{result, doseScale, responseScale, showIndividualValues};
  try {
    if (format == GraphFormat::Svg)
      WriteSvg(fileName, args);
    else
      WritePdf(fileName, args);
  } catch (...) {
    QFile::remove(fileName);
    throw;
  }
}

}  // namespace milvastrin
