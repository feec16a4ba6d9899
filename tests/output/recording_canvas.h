#pragma once
// A canvas that draws nothing and logs every operation with the pen, brush
// and font it was made with, so that a drawing can be checked step by step.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/canvas.h"

namespace milvastrin {

enum class CanvasOpKind {
  FillRect,
  Rectangle,
  Line,
  Polyline,
  Ellipse,
  TextOut,
  TextRectAligned,
  TextRectAt,
  StretchDraw
};

struct CanvasOp {
  CanvasOpKind Kind = CanvasOpKind::FillRect;
  Rect Box;                   // boxes; a line as (x1, y1, x2, y2)
  std::vector<Point> Points;  // Polyline
  Point At;                   // TextOut, TextRectAt
  std::string Text;
  TextAlign Align = TextAlign::Right;  // TextRectAligned
  PenState Pen;
  BrushState Brush;
  FontState Font;
  std::optional<Rect> Clip;
  // StretchDraw: the size and the operations of the image drawn.
  int ImageWidth = 0;
  int ImageHeight = 0;
  std::vector<CanvasOp> ImageOps;
};

class RecordingCanvas : public Canvas {
 public:
  // Text is measured as 0.6 em a character and 1.2 em a line, an em being
  // the font size times pixelsPerPoint.
  RecordingCanvas(int width, int height, double pixelsPerPoint = 1.0);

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
  std::unique_ptr<OffscreenImage> CreateImage(int width, int height) override;
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;

  const std::vector<CanvasOp>& Ops() const { return ops_; }

 private:
  CanvasOp& Record(CanvasOpKind kind);

  int width_;
  int height_;
  double pixelsPerPoint_;
  std::vector<CanvasOp> ops_;
};

// Filters for tests.
std::vector<CanvasOp> OpsOfKind(const std::vector<CanvasOp>& ops, CanvasOpKind kind);
// The first operation drawing exactly this text, or nullptr.
const CanvasOp* FindText(const std::vector<CanvasOp>& ops, const std::string& text);

}  // namespace milvastrin
