#include "qtcanvas/report_export.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <stdexcept>

#include "output/dose_response_graph.h"
#include "qtcanvas/qpainter_canvas.h"
#include "qtcanvas/safe_file.h"

namespace milvastrin {
namespace {

constexpr int kReportDpi = 600;

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void DrawReportOnDevice(QPaintDevice& device, ReportData& data, const AnalysisContext& context) {
  QPainter painter;
  if (!painter.begin(&device)) throw std::runtime_error("Cannot start drawing the report");
  try {
    QPainterCanvas canvas(painter, device.width(), device.height());
    DrawReport(canvas, data, context);
  } catch (...) {
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->abort();
    painter.end();
    throw;
  }
  painter.end();
}

void WriteReportPdf(const std::string& path, ReportData& data, const AnalysisContext& context) {
  // QPdfWriter says nothing of a failed write: the device tells.
  WriteFileSafely(path, "report", [&](QIODevice& device) {
    QPdfWriter writer(&device);
    writer.setResolution(kReportDpi);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(ToQString(data.testInfo.Comments));
    writer.setCreator(QStringLiteral("Milvastrin %1").arg(QLatin1StringView(kVersionText)));
    DrawReportOnDevice(writer, data, context);
  });
}

QImage RenderGraphImage(const CompoundResult& result, DoseScale doseScale,
                        ResponseScale responseScale, Rgb background, bool showIndividualValues) {
  QImageOffscreen image(kGraphWidth, kGraphHeight);
  DrawDoseResponseGraph(image.ImageCanvas(), result, doseScale, responseScale, background,
                        showIndividualValues);
  return image.Finished();
}

void WriteGraphPng(const std::string& path, const CompoundResult& result, DoseScale doseScale,
                   ResponseScale responseScale, bool showIndividualValues) {
  const QImage image =
      RenderGraphImage(result, doseScale, responseScale, colors::kWhite, showIndividualValues);
  WriteFileSafely(path, "graph", [&](QIODevice& device) {
    if (!image.save(&device, "PNG")) throw std::runtime_error("Cannot write the graph to " + path);
  });
}

}  // namespace milvastrin
