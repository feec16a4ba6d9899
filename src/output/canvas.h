#pragma once
// The drawing surface the graph and the report are drawn on. It keeps the
// current pen, brush and font like a device context; every operation uses the
// state it finds. Boxes follow the raster rule: (x1, y1)-(x2, y2) covers the
// pixels x1..x2-1 and y1..y2-1.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace milvastrin {

struct Rgb {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  bool operator==(const Rgb&) const = default;
};

namespace colors {
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 128, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kGrey{128, 128, 128};
inline constexpr Rgb kSilver{192, 192, 192};
inline constexpr Rgb kPink{255, 204, 204};
inline constexpr Rgb kFuchsia{255, 0, 255};
inline constexpr Rgb kYellow{255, 255, 0};
}  // namespace colors

struct Point {
  int X = 0;
  int Y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const Rect&) const = default;
};

enum class PenStyle { Solid, Dot };

struct PenState {
  Rgb Color = colors::kBlack;
  int Width = 1;
  PenStyle Style = PenStyle::Solid;
  bool operator==(const PenState&) const = default;
};

// A clear brush fills nothing: shapes keep only their outline and texts have
// no background box.
enum class BrushStyle { Solid, Clear };

struct BrushState {
  Rgb Color = colors::kWhite;
  BrushStyle Style = BrushStyle::Solid;
  bool operator==(const BrushState&) const = default;
};

struct FontStyle {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool operator==(const FontStyle&) const = default;
};

enum class FontPitch { Default, Fixed, Variable };

struct FontState {
  std::string Name = "Arial";
  int Size = 10;  // points
  FontStyle Style;
  FontPitch Pitch = FontPitch::Default;
  Rgb Color = colors::kBlack;
  bool operator==(const FontState&) const = default;
};

// Horizontal placement of a one-line text inside a rectangle; the text is
// always centred vertically.
enum class TextAlign { Right, Center };

class Canvas;

// An image made by a canvas, drawn on through its own canvas and then
// stretched onto the canvas that made it.
class OffscreenImage {
 public:
  virtual ~OffscreenImage() = default;
  virtual Canvas& ImageCanvas() = 0;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual int Width() const = 0;
  virtual int Height() const = 0;

  const PenState& Pen() const { return pen_; }
  const BrushState& Brush() const { return brush_; }
  const FontState& Font() const { return font_; }
  // Lines, polylines and ellipses are cut to this box; FillRect, Rectangle
  // and texts are not.
  const std::optional<Rect>& ClipRect() const { return clip_; }

  void SetPenColor(Rgb color) { pen_.Color = color; }
  void SetPenWidth(int width) { pen_.Width = width; }
  void SetPenStyle(PenStyle style) { pen_.Style = style; }
  void SetBrushColor(Rgb color) { brush_.Color = color; }
  void SetBrushStyle(BrushStyle style) { brush_.Style = style; }
  void SetFontName(const std::string& name) { font_.Name = name; }
  void SetFontSize(int points) { font_.Size = points; }
  void SetFontStyle(FontStyle style) { font_.Style = style; }
  void SetFontPitch(FontPitch pitch) { font_.Pitch = pitch; }
  void SetFontColor(Rgb color) { font_.Color = color; }
  void SetClipRect(std::optional<Rect> box) { clip_ = box; }

  // Fills with the brush, no outline.
  virtual void FillRect(const Rect& box) = 0;
  // Outlined with the pen and filled with the brush.
  virtual void Rectangle(const Rect& box) = 0;
  // From (x1, y1) towards (x2, y2); the end point itself is not drawn.
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  virtual void Polyline(std::span<const Point> points) = 0;
  // Inscribed in the box; outlined with the pen and filled with the brush.
  virtual void Ellipse(const Rect& box) = 0;
  // The text's top-left corner at (x, y); the text's background takes the
  // brush colour.
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  // One line placed in the box by the alignment, centred vertically.
  virtual void TextRect(const Rect& box, const std::string& text, TextAlign align) = 0;
  // The text's top-left corner at (x, y) inside the box.
  virtual void TextRect(const Rect& box, int x, int y, const std::string& text) = 0;
  // Scales an image made by CreateImage of this canvas into the box.
  virtual void StretchDraw(const Rect& box, OffscreenImage& image) = 0;
  virtual std::unique_ptr<OffscreenImage> CreateImage(int width, int height) = 0;

  // In the current font, in this canvas's pixels.
  virtual int TextWidth(const std::string& text) = 0;
  virtual int TextHeight(const std::string& text) = 0;

 private:
  PenState pen_;
  BrushState brush_;
  FontState font_;
  std::optional<Rect> clip_;
};

}  // namespace milvastrin
