/*
 * Implements a Canvas that draws nothing and instead appends one CanvasOp per drawing call. Each
 * op carries the pen, brush, font and clip in force at that call. Every drawing method goes
 * through Record and then fills the fields its kind uses. Text is measured from the current font
 * size by a fixed formula, so layout tests get predictable numbers. Images made here record into a
 * canvas of their own, and StretchDraw copies their size and operations into its op, so a nested
 * drawing can be inspected.
 */
#include "recording_canvas.h"

#include <cmath>

namespace milvastrin {
namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). For example "µg" is 3 bytes
// but counts as 2, so text width goes by characters.
int CodePoints(const std::string& text) {
  int count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

class RecordingImage : public OffscreenImage {
 public:
  RecordingImage(int width, int height, double pixelsPerPoint)
      : canvas_(width, height, pixelsPerPoint) {}
  Canvas& ImageCanvas() override { return canvas_; }
  const RecordingCanvas& Recorded() const { return canvas_; }

 private:
  RecordingCanvas canvas_;
};

}  // namespace

RecordingCanvas::RecordingCanvas(int width, int height, double pixelsPerPoint)
    : width_(width), height_(height), pixelsPerPoint_(pixelsPerPoint) {}

// The returned reference is only good until the next Record, because emplace_back may reallocate
// ops_, so each caller fills the op at once.
CanvasOp& RecordingCanvas::Record(CanvasOpKind kind) {
  CanvasOp& op = ops_.emplace_back();
  op.Kind = kind;
  op.Pen = Pen();
  op.Brush = Brush();
  op.Font = Font();
  op.Clip = ClipRect();
  return op;
}

void RecordingCanvas::FillRect(const Rect& box) { Record(CanvasOpKind::FillRect).Box = box; }

void RecordingCanvas::Rectangle(const Rect& box) { Record(CanvasOpKind::Rectangle).Box = box; }

void RecordingCanvas::Line(int x1, int y1, int x2, int y2) {
  // The endpoints are stored in order, as they were given, and are not sorted into a box.
  Record(CanvasOpKind::Line).Box = {x1, y1, x2, y2};
}

void RecordingCanvas::Polyline(std::span<const Point> points) {
  Record(CanvasOpKind::Polyline).Points.assign(points.begin(), points.end());
}

void RecordingCanvas::Ellipse(const Rect& box) { Record(CanvasOpKind::Ellipse).Box = box; }

void RecordingCanvas::TextOut(int x, int y, const std::string& text) {
  CanvasOp& op = Record(CanvasOpKind::TextOut);
  op.At = {x, y};
  op.Text = text;
}

void RecordingCanvas::TextRect(const Rect& box, const std::string& text, TextAlign align) {
  CanvasOp& op = Record(CanvasOpKind::TextRectAligned);
  op.Box = box;
  op.Text = text;
  op.Align = align;
}

void RecordingCanvas::TextRect(const Rect& box, int x, int y, const std::string& text) {
  CanvasOp& op = Record(CanvasOpKind::TextRectAt);
  op.Box = box;
  op.At = {x, y};
  op.Text = text;
}

void RecordingCanvas::StretchDraw(const Rect& box, OffscreenImage& image) {
  CanvasOp& op = Record(CanvasOpKind::StretchDraw);
  op.Box = box;
  // Only images from CreateImage carry a log. Any other OffscreenImage leaves the size at 0 and
  // ImageOps empty.
  if (const auto* recorded = dynamic_cast<const RecordingImage*>(&image)) {
    op.ImageWidth = recorded->Recorded().Width();
    op.ImageHeight = recorded->Recorded().Height();
    op.ImageOps = recorded->Recorded().Ops();
  }
}

std::unique_ptr<OffscreenImage> RecordingCanvas::CreateImage(int width, int height) {
  // Images record at 1.0 pixel per point whatever this canvas's scale, so text inside them is
  // measured in points.
  return std::make_unique<RecordingImage>(width, height, 1.0);
}

int RecordingCanvas::TextWidth(const std::string& text) {
  // For example, 10 characters at size 12 and 600/72 pixels per point give 10 × 0.6 × 12 × 8.33 =
  // 600.
  return static_cast<int>(std::lround(CodePoints(text) * 0.6 * Font().Size * pixelsPerPoint_));
}

int RecordingCanvas::TextHeight(const std::string&) {
  return static_cast<int>(std::lround(1.2 * Font().Size * pixelsPerPoint_));
}

std::vector<CanvasOp> OpsOfKind(const std::vector<CanvasOp>& ops, CanvasOpKind kind) {
  std::vector<CanvasOp> result;
  for (const CanvasOp& op : ops) {
    if (op.Kind == kind) result.push_back(op);
  }
  return result;
}

// Matches only the three text kinds, by exact equality. Ops nested in ImageOps are not searched.
const CanvasOp* FindText(const std::vector<CanvasOp>& ops, const std::string& text) {
  for (const CanvasOp& op : ops) {
    const bool isText = op.Kind == CanvasOpKind::TextOut ||
                        op.Kind == CanvasOpKind::TextRectAligned ||
                        op.Kind == CanvasOpKind::TextRectAt;
    if (isText && op.Text == text) return &op;
  }
  return nullptr;
}

}  // namespace milvastrin
