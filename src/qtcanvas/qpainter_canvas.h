#pragma once
// The drawing surface on a QPainter: an image, the PDF writer or a printer.
// Boxes follow the raster rule of the canvas; line ends are left out as a
// device context leaves them. Font sizes in points follow the resolution of
// the painter's device.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTransform>
#include <memory>
#include <span>
#include <string>

#include "output/canvas.h"

namespace milvastrin {

// "Courier New", "Arial" and "Times New Roman" as their metric-compatible
// Liberation faces; other names unchanged.
QString ResolveFontFamily(const std::string& name);
// The font of a canvas font state, with the style hint of its kind.
QFont CanvasFont(const FontState& state);

class QPainterCanvas : public Canvas {
 public:
  QPainterCanvas(QPainter& painter, int width, int height);

  int Width() const override { return width_; }
  int Height() const override { return height_; }

  void FillRect(const Rect& box) override;
  void Rectangle(const Rect& box) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void Polyline(std::span<const Point> points) override;
  void Ellipse(const Rect& box) override;
  void TextOut(int x, int y, const std::string& text) override;
  void TextRect(const Rect& box, const std::string& text, TextAlign align) override;
  void TextRect(const Rect& box, int x, int y, const std::string& text) override;
  void StretchDraw(const Rect& box, OffscreenImage& image) override;
  // A screen-resolution (96 dpi) image, white until drawn on.
  std::unique_ptr<OffscreenImage> CreateImage(int width, int height) override;
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;

 private:
  // centreX, centreY: move odd-width lines to pixel centres on a vector device.
  void UsePenAndBrush(bool centreX = true, bool centreY = true);
  void UseFont();
  bool CrossesClip(std::span<const Point> points) const;

  QPainter& painter_;
  // The painter's transform when the canvas was made (a page scaled to fit
  // the paper): every drawing starts from it.
  QTransform base_;
  bool vector_ = false;
  int width_;
  int height_;
};

// An image with its own painter and canvas; the painter ends before the
// image is drawn elsewhere.
class QImageOffscreen : public OffscreenImage {
 public:
  QImageOffscreen(int width, int height);
  ~QImageOffscreen() override;
  QImageOffscreen(const QImageOffscreen&) = delete;
  QImageOffscreen& operator=(const QImageOffscreen&) = delete;

  Canvas& ImageCanvas() override { return *canvas_; }
  // Ends the drawing and gives the finished image.
  const QImage& Finished();

 private:
  QImage image_;
  QPainter painter_;
  std::unique_ptr<QPainterCanvas> canvas_;
};

}  // namespace milvastrin
