/*
 * Paints the report and the dose-response graph through QPainterCanvas onto Qt devices.
 * DrawReportOnDevice is the shared loop: one painter is scaled once, and each report page is drawn
 * on a fresh canvas whose size is the device size in unscaled units. ReportPdf runs that loop on a
 * QPdfWriter that targets an in-memory buffer, and WriteReportPdf hands those bytes to
 * WriteFileSafely. The PNG path works the same way: the graph is rendered into an offscreen image
 * and encoded in memory before any file is written.
 */
#include "qtcanvas/report_export.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <stdexcept>
#include <string>

#include "output/dose_response_graph.h"
#include "output/report_paper.h"
#include "output/safe_file.h"
#include "qtcanvas/byte_view.h"
#include "qtcanvas/qpainter_canvas.h"

namespace milvastrin {
namespace {

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void DrawReportOnDevice(QPaintDevice& device, ReportData& data, const AnalysisContext& context,
                        double scale) {
  QPainter painter;
  // The try below starts only after begin has succeeded, so every path through it ends a painter
  // that is active.
  if (!painter.begin(&device)) throw std::runtime_error("Cannot start drawing the report");
  try {
    painter.scale(scale, scale);
    auto* paged = dynamic_cast<QPagedPaintDevice*>(&device);
    // A device without pages (an image) shows the first one.
    const int pages = paged != nullptr ? ReportPageCount(data) : 1;
    for (int page = 0; page < pages; ++page) {
      // Only a paged device reaches newPage: any other device has one page, so page > 0 never
      // holds and paged is never used while null.
      if (page > 0 && !paged->newPage())
        throw std::runtime_error("Cannot start page " + std::to_string(page + 1) +
                                 " of the report");
      // Dividing by the scale gives the canvas the page in layout units: a device 4960 pixels wide
      // at scale 2 gives a canvas 2480 wide.
      QPainterCanvas canvas(painter, static_cast<int>(device.width() / scale),
                            static_cast<int>(device.height() / scale));
      DrawReportPage(canvas, data, page, context);
    }
  } catch (...) {
    // The printer's job is aborted before the painter ends, so a half-drawn job is dropped, and
    // the error is then rethrown unchanged.
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->abort();
    painter.end();
    throw;
  }
  painter.end();
}

QByteArray ReportPdf(ReportData& data, const AnalysisContext& context, const ReportPaper& paper) {
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&pdf);
    writer.setResolution(kReportDpi);
    writer.setPageLayout(QPageLayout(paper.size, paper.orientation, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(ToQString(data.testInfo.Comments));
    writer.setCreator(QStringLiteral("Milvastrin %1").arg(QLatin1StringView(kVersionText)));
    DrawReportOnDevice(writer, data, context, paper.scale);
  }
  return pdf.data();
}

void WriteReportPdf(const std::string& path, ReportData& data, const AnalysisContext& context,
                    const ReportPaper& paper) {
  const QByteArray pdf = ReportPdf(data, context, paper);
  WriteFileSafely(path, "report", ByteView(pdf));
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
  QBuffer png;
  png.open(QIODevice::WriteOnly);
  // Encoding into memory first means that an encoder failure throws before the file is touched.
  if (!image.save(&png, "PNG"))
    throw std::runtime_error("Cannot write the graph to " + path + ": the PNG encoder failed");
  WriteFileSafely(path, "graph", ByteView(png.data()));
}

}  // namespace milvastrin
