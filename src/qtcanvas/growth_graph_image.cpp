/*
 * Draws a compound's growth graph into a new white offscreen image of the standard graph size and
 * returns that image once its painter has ended.
 */
#include "qtcanvas/growth_graph_image.h"

#include "output/dose_response_graph.h"
#include "qtcanvas/qpainter_canvas.h"

namespace milvastrin {

QImage RenderGrowthGraphImage(const CompoundResult& record, const GrowthMetrics& growth,
                              GrowthGraphKind kind, DoseScale doseScale, Rgb background) {
  QImageOffscreen image(kGraphWidth, kGraphHeight);
  DrawGrowthGraph(image.ImageCanvas(), record, growth, kind, doseScale, background);
  return image.Finished();
}

}  // namespace milvastrin
