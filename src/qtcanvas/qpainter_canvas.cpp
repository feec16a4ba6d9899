#include "qtcanvas/qpainter_canvas.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace milvastrin {
namespace {

QColor ToQColor(Rgb color) { return QColor(color.R, color.G, color.B); }

QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The pixels x1..x2-1, y1..y2-1 as Qt's outline rectangle, which a one-pixel
// pen draws one pixel wider and higher than its size.
QRect OutlineRect(const Rect& box) {
  return QRect(box.Left, box.Top, box.Right - box.Left - 1, box.Bottom - box.Top - 1);
}

QRect AreaRect(const Rect& box) {
  return QRect(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top);
}

// 96 dots per inch, the screen resolution the graph's point sizes assume.
constexpr int kScreenDotsPerMeter = 3780;

// The pixels a one-pixel pen may cover inside a clip box: a line at x covers
// the pixel x, so the last column and row of the box are its edges.
QRectF ClipEdges(const Rect& box) {
  return QRectF(box.Left, box.Top, box.Right - box.Left - 1, box.Bottom - box.Top - 1);
}

bool Inside(const QPointF& p, const QRectF& box) {
  return p.x() >= box.left() && p.x() <= box.right() && p.y() >= box.top() && p.y() <= box.bottom();
}

// The part of the segment inside the box (Liang-Barsky), if any.
std::optional<QLineF> ClipSegment(const QLineF& line, const QRectF& box) {
  double t0 = 0;
  double t1 = 1;
  const double dx = line.dx();
  const double dy = line.dy();
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {line.x1() - box.left(), box.right() - line.x1(), line.y1() - box.top(),
                      box.bottom() - line.y1()};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return std::nullopt;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return std::nullopt;
  }
  return QLineF(line.pointAt(t0), line.pointAt(t1));
}

// The runs of a polyline inside the box, cut where it leaves and re-enters.
std::vector<std::vector<QPointF>> ClipPolyline(std::span<const Point> points, const QRectF& box) {
  std::vector<std::vector<QPointF>> runs;
  std::vector<QPointF> run;
  for (size_t k = 0; k + 1 < points.size(); ++k) {
    const QLineF segment(points[k].X, points[k].Y, points[k + 1].X, points[k + 1].Y);
    const std::optional<QLineF> part = ClipSegment(segment, box);
    if (!part) continue;
    if (run.empty() || run.back() != part->p1()) {
      if (run.size() > 1) runs.push_back(run);
      run = {part->p1()};
    }
    run.push_back(part->p2());
  }
  if (run.size() > 1) runs.push_back(run);
  return runs;
}

}  // namespace

QString ResolveFontFamily(const std::string& name) {
  if (name == "Courier New") return QStringLiteral("Liberation Mono");
  if (name == "Arial") return QStringLiteral("Liberation Sans");
  if (name == "Times New Roman") return QStringLiteral("Liberation Serif");
  return ToQString(name);
}

QFont CanvasFont(const FontState& state) {
  QFont font(ResolveFontFamily(state.Name));
  // Where the metric-compatible faces are missing, the style hint picks a
  // face of the same kind, so that fixed-pitch tables keep their columns.
  if (state.Name == "Courier New" || state.Pitch == FontPitch::Fixed) {
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
  } else if (state.Name == "Times New Roman") {
    font.setStyleHint(QFont::Serif);
  } else if (state.Name == "Arial") {
    font.setStyleHint(QFont::SansSerif);
  }
  font.setPointSizeF(state.Size);
  font.setBold(state.Style.Bold);
  font.setItalic(state.Style.Italic);
  font.setUnderline(state.Style.Underline);
  return font;
}

QPainterCanvas::QPainterCanvas(QPainter& painter, int width, int height)
    : painter_(painter), base_(painter.transform()), width_(width), height_(height) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  // A PDF would otherwise store the stretched graphs as JPEG.
  painter_.setRenderHint(QPainter::LosslessImageRendering, true);
  // On a vector device a line of odd width is centred on its pixels' middle,
  // so that it covers whole pixels as on an image.
  const QPaintEngine* engine = painter_.paintEngine();
  vector_ = engine != nullptr && engine->type() != QPaintEngine::Raster;
}

void QPainterCanvas::UsePenAndBrush(bool centreX, bool centreY) {
  QPen pen(ToQColor(Pen().Color));
  pen.setWidth(std::max(1, Pen().Width));
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  if (Pen().Style == PenStyle::Dot) pen.setDashPattern({1.0, 1.0});
  painter_.setPen(pen);
  if (Brush().Style == BrushStyle::Clear) {
    painter_.setBrush(Qt::NoBrush);
  } else {
    painter_.setBrush(ToQColor(Brush().Color));
  }
  const qreal offset = vector_ && Pen().Width % 2 == 1 ? 0.5 : 0.0;
  painter_.setTransform(base_);
  painter_.translate(centreX ? offset : 0.0, centreY ? offset : 0.0);
}

void QPainterCanvas::UseFont() {
  painter_.setTransform(base_);
  painter_.setFont(CanvasFont(Font()));
  painter_.setPen(ToQColor(Font().Color));
  // Text stands on a box of the brush colour, as on a device context with a
  // solid brush.
  const bool clear = Brush().Style == BrushStyle::Clear;
  painter_.setBackgroundMode(clear ? Qt::TransparentMode : Qt::OpaqueMode);
  painter_.setBackground(ToQColor(Brush().Color));
}

void QPainterCanvas::FillRect(const Rect& box) {
  painter_.setTransform(base_);
  painter_.fillRect(AreaRect(box), ToQColor(Brush().Color));
}

void QPainterCanvas::Rectangle(const Rect& box) {
  UsePenAndBrush();
  painter_.drawRect(OutlineRect(box));
}

void QPainterCanvas::Line(int x1, int y1, int x2, int y2) {
  const Point ends[] = {{x1, y1}, {x2, y2}};
  if (CrossesClip(ends)) {
    Polyline(ends);
    return;
  }
  // A horizontal or vertical line keeps its ends on pixel edges, so that its
  // dots cover whole pixels.
  UsePenAndBrush(y1 != y2 || x1 == x2, x1 != x2 || y1 == y2);
  painter_.drawLine(QPoint(x1, y1), QPoint(x2, y2));
}

// Cut by hand: not every paint engine clips (the SVG one does not).
bool QPainterCanvas::CrossesClip(std::span<const Point> points) const {
  if (!ClipRect()) return false;
  const QRectF edges = ClipEdges(*ClipRect());
  return std::any_of(points.begin(), points.end(),
                     [&](const Point& p) { return !Inside(QPointF(p.X, p.Y), edges); });
}

void QPainterCanvas::Polyline(std::span<const Point> points) {
  if (points.empty()) return;
  if (CrossesClip(points)) {
    UsePenAndBrush();
    for (const std::vector<QPointF>& run : ClipPolyline(points, ClipEdges(*ClipRect())))
      painter_.drawPolyline(run.data(), static_cast<int>(run.size()));
    return;
  }
  UsePenAndBrush();
  std::vector<QPoint> qpoints;
  qpoints.reserve(points.size());
  for (const Point& p : points) qpoints.emplace_back(p.X, p.Y);
  painter_.drawPolyline(qpoints.data(), static_cast<int>(qpoints.size()));
}

void QPainterCanvas::Ellipse(const Rect& box) {
  const Point corners[] = {{box.Left, box.Top}, {box.Right - 1, box.Bottom - 1}};
  UsePenAndBrush();
  if (!CrossesClip(corners)) {
    painter_.drawEllipse(OutlineRect(box));
    return;
  }
  QPainterPath ellipse;
  ellipse.addEllipse(QRectF(OutlineRect(box)));
  QPainterPath edges;
  edges.addRect(ClipEdges(*ClipRect()));
  const QPainterPath cut = ellipse.intersected(edges);
  if (!cut.isEmpty()) painter_.drawPath(cut);
}

void QPainterCanvas::TextOut(int x, int y, const std::string& text) {
  UseFont();
  const QFontMetricsF metrics(painter_.font(), painter_.device());
  painter_.drawText(QPointF(x, y + metrics.ascent()), ToQString(text));
  painter_.setBackgroundMode(Qt::TransparentMode);
}

void QPainterCanvas::TextRect(const Rect& box, const std::string& text, TextAlign align) {
  UseFont();
  const int horizontal = align == TextAlign::Right ? Qt::AlignRight : Qt::AlignHCenter;
  painter_.drawText(AreaRect(box),
                    horizontal | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextSingleLine,
                    ToQString(text));
  painter_.setBackgroundMode(Qt::TransparentMode);
}

void QPainterCanvas::TextRect(const Rect&, int x, int y, const std::string& text) {
  // Text wider than its box runs on rather than being cut.
  TextOut(x, y, text);
}

void QPainterCanvas::StretchDraw(const Rect& box, OffscreenImage& image) {
  painter_.setTransform(base_);
  auto* offscreen = dynamic_cast<QImageOffscreen*>(&image);
  if (offscreen == nullptr) return;
  const QRect target = AreaRect(box);
  if (target.isEmpty()) return;
  // Scaled here, pixel by pixel, so that no viewer or printer smooths it.
  painter_.drawImage(target, offscreen->Finished().scaled(target.size(), Qt::IgnoreAspectRatio,
                                                          Qt::FastTransformation));
}

std::unique_ptr<OffscreenImage> QPainterCanvas::CreateImage(int width, int height) {
  return std::make_unique<QImageOffscreen>(width, height);
}

int QPainterCanvas::TextWidth(const std::string& text) {
  UseFont();
  painter_.setBackgroundMode(Qt::TransparentMode);
  const QFontMetricsF metrics(painter_.font(), painter_.device());
  return static_cast<int>(std::ceil(metrics.horizontalAdvance(ToQString(text))));
}

int QPainterCanvas::TextHeight(const std::string&) {
  UseFont();
  painter_.setBackgroundMode(Qt::TransparentMode);
  const QFontMetricsF metrics(painter_.font(), painter_.device());
  return static_cast<int>(std::ceil(metrics.height()));
}

QImageOffscreen::QImageOffscreen(int width, int height)
    : image_(std::max(1, width), std::max(1, height), QImage::Format_RGB32) {
  image_.setDotsPerMeterX(kScreenDotsPerMeter);
  image_.setDotsPerMeterY(kScreenDotsPerMeter);
  image_.fill(Qt::white);
  painter_.begin(&image_);
  canvas_ = std::make_unique<QPainterCanvas>(painter_, width, height);
}

QImageOffscreen::~QImageOffscreen() {
  if (painter_.isActive()) painter_.end();
}

const QImage& QImageOffscreen::Finished() {
  if (painter_.isActive()) painter_.end();
  return image_;
}

}  // namespace milvastrin
