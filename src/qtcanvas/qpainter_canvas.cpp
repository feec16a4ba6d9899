#include "qtcanvas/qpainter_canvas.h"

#include <QFontMetricsF>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <cmath>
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

}  // namespace

QString ResolveFontFamily(const std::string& name) {
  if (name == "Courier New") return QStringLiteral("Liberation Mono");
  if (name == "Arial") return QStringLiteral("Liberation Sans");
  if (name == "Times New Roman") return QStringLiteral("Liberation Serif");
  return ToQString(name);
}

QPainterCanvas::QPainterCanvas(QPainter& painter, int width, int height)
    : painter_(painter), width_(width), height_(height) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  // A PDF would otherwise store the stretched graphs as JPEG.
  painter_.setRenderHint(QPainter::LosslessImageRendering, true);
}

void QPainterCanvas::UsePenAndBrush() {
  QPen pen(ToQColor(Pen().Color));
  pen.setWidth(std::max(1, Pen().Width));
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  if (Pen().Style == PenStyle::Dot) pen.setDashPattern({1.0, 1.0});
  painter_.setPen(pen);
  painter_.setBrush(ToQColor(Brush().Color));
}

void QPainterCanvas::UseFont() {
  const FontState& state = Font();
  QFont font(ResolveFontFamily(state.Name));
  font.setPointSizeF(state.Size);
  font.setBold(state.Style.Bold);
  font.setItalic(state.Style.Italic);
  font.setUnderline(state.Style.Underline);
  if (state.Pitch == FontPitch::Fixed) font.setStyleHint(QFont::TypeWriter);
  painter_.setFont(font);
  painter_.setPen(ToQColor(state.Color));
  // Text stands on a box of the brush colour, as on a device context with a
  // solid brush.
  painter_.setBackgroundMode(Qt::OpaqueMode);
  painter_.setBackground(ToQColor(Brush().Color));
}

void QPainterCanvas::FillRect(const Rect& box) {
  painter_.fillRect(AreaRect(box), ToQColor(Brush().Color));
}

void QPainterCanvas::Rectangle(const Rect& box) {
  UsePenAndBrush();
  painter_.drawRect(OutlineRect(box));
}

void QPainterCanvas::Line(int x1, int y1, int x2, int y2) {
  UsePenAndBrush();
  painter_.drawLine(QPoint(x1, y1), QPoint(x2, y2));
}

void QPainterCanvas::Polyline(std::span<const Point> points) {
  if (points.empty()) return;
  UsePenAndBrush();
  std::vector<QPoint> qpoints;
  qpoints.reserve(points.size());
  for (const Point& p : points) qpoints.emplace_back(p.X, p.Y);
  painter_.drawPolyline(qpoints.data(), static_cast<int>(qpoints.size()));
}

void QPainterCanvas::Ellipse(const Rect& box) {
  UsePenAndBrush();
  painter_.drawEllipse(OutlineRect(box));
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
