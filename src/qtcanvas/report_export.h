#pragma once
// The report and the graphs on Qt devices: a printer, a PDF file, a PNG.
// All of these need a QGuiApplication (the offscreen platform will do).

#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <string>

#include "analysis/analysis_context.h"
#include "model/assay_model.h"
#include "output/canvas.h"
#include "output/report.h"

namespace milvastrin {

// Draws the report on the device in its own device units (a 600-dpi A4
// printer gives the page it is laid out for), every page on a paged device,
// scaled by the given factor. Throws std::runtime_error when the device
// cannot be painted on; an error while drawing aborts a QPrinter's job and
// propagates.
void DrawReportOnDevice(QPaintDevice& device, ReportData& data, const AnalysisContext& context,
                        double scale = 1.0);

// The paper of a PDF report: A4 portrait unless a printer's paper is used.
struct ReportPaper {
  QPageSize size{QPageSize::A4};
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  // 1 draws the page as it is laid out, from the paper's corner.
  double scale = 1.0;
};

// The report as a PDF document, painted in memory: pages of the paper at
// 600 dpi, no margins.
QByteArray ReportPdf(ReportData& data, const AnalysisContext& context,
                     const ReportPaper& paper = {});

// The PDF document in a file. Throws std::runtime_error when the file cannot
// be written; no partial file is left and a file that was there stays.
void WriteReportPdf(const std::string& path, ReportData& data, const AnalysisContext& context,
                    const ReportPaper& paper = {});

// The 180 x 126 graph on the given background.
QImage RenderGraphImage(const CompoundResult& result, DoseScale doseScale,
                        ResponseScale responseScale, Rgb background, bool showIndividualValues);

// The graph on white as a PNG file. Throws std::runtime_error when the file
// cannot be written.
void WriteGraphPng(const std::string& path, const CompoundResult& result, DoseScale doseScale,
                   ResponseScale responseScale, bool showIndividualValues);

}  // namespace milvastrin
