#include "qtcanvas/graph_export.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <stdexcept>

#include "output/dose_response_graph.h"
#include "output/safe_file.h"
#include "qtcanvas/byte_view.h"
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

// The generator writes into a buffer so that the font families can be
// completed before the file is written.
QByteArray SvgBytes(const GraphArgs& args) {
  QBuffer svg;
  svg.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&svg);
  generator.setResolution(kGraphDpi);
  generator.setSize(QSize(kGraphWidth, kGraphHeight));
  generator.setViewBox(QRect(0, 0, kGraphWidth, kGraphHeight));
  // QSvgGenerator writes the title as it is: "Dox & Cis <1>" would break the XML.
  generator.setTitle(QString::fromStdString(args.result.Name).toHtmlEscaped());
  DrawGraphOn(generator, args);
  return WithGenericFontFamilies(svg.data());
}

QByteArray PdfBytes(const GraphArgs& args) {
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  QPdfWriter writer(&pdf);
  writer.setResolution(kGraphDpi);
  const QSizeF points(kGraphWidth * 72.0 / kGraphDpi, kGraphHeight * 72.0 / kGraphDpi);
  writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point), QPageLayout::Portrait,
                                   QMarginsF(0, 0, 0, 0)));
  writer.setTitle(QString::fromStdString(args.result.Name));
  writer.setCreator(QStringLiteral("Milvastrin %1").arg(QLatin1StringView(kVersionText)));
  // The document is complete once the painter has ended.
  DrawGraphOn(writer, args);
  return pdf.data();
}

}  // namespace

void WriteGraphFile(const std::string& path, GraphFormat format, const CompoundResult& result,
                    DoseScale doseScale, ResponseScale responseScale, bool showIndividualValues) {
  if (format == GraphFormat::Png) {
    WriteGraphPng(path, result, doseScale, responseScale, showIndividualValues);
    return;
  }
  const GraphArgs args{result, doseScale, responseScale, showIndividualValues};
  const QByteArray bytes = format == GraphFormat::Svg ? SvgBytes(args) : PdfBytes(args);
  WriteFileSafely(path, "graph", ByteView(bytes));
}

}  // namespace milvastrin
