/*
 * Pixel tests for QPainterCanvas: the PixelCanvas fixture begins a painter on a white 40×30 RGB32
 * image at 96 dpi and builds the canvas over it, each test draws through the canvas, and Finish
 * ends the painter before pixels are read. Map turns a region into rows of "#", "." and "?", so
 * the expected shapes can be written as text. Text tests paint on their own images and compare the
 * bounding box of the ink with the requested position. Font tests check how ResolveFontFamily and
 * CanvasFont turn font names and pitch into installed faces and style hints.
 */
#include "qtcanvas/qpainter_canvas.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qt_app_environment.h"

namespace milvastrin {
namespace {

constexpr QRgb kWhitePixel = 0xFFFFFFFF;

// A white 96-dpi image to draw on and then read back.
class PixelCanvas : public testing::Test {
 protected:
  // 3780 dots per metre is 96 dpi; the painter is begun on the image before the canvas is built
  // over it.
  PixelCanvas() : image_(40, 30, QImage::Format_RGB32) {
    image_.setDotsPerMeterX(3780);
    image_.setDotsPerMeterY(3780);
    image_.fill(Qt::white);
    painter_.begin(&image_);
    canvas_ = std::make_unique<QPainterCanvas>(painter_, 40, 30);
  }

  // Ends the painter at most once, so every read sees the finished drawing and later calls only
  // return the image.
  const QImage& Finish() {
    if (painter_.isActive()) painter_.end();
    return image_;
  }

  // "#" for a pixel of the colour, "." for white, "?" for anything else, row
  // by row over the columns x0..x1 and rows y0..y1.
  std::vector<std::string> Map(Rgb color, int x0, int y0, int x1, int y1) {
    const QImage& image = Finish();
    const QRgb target = qRgb(color.R, color.G, color.B);
    std::vector<std::string> rows;
    for (int y = y0; y <= y1; ++y) {
      std::string row;
      for (int x = x0; x <= x1; ++x) {
        const QRgb pixel = image.pixel(x, y);
        // "?" catches antialiased edges or any third colour, which the expected maps never
        // contain.
        row += pixel == target ? '#' : pixel == kWhitePixel ? '.' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }

  QImage image_;
  QPainter painter_;
  // Members are destroyed in reverse order, so the canvas goes before the painter it was built
  // with, and the painter before the image it paints.
  std::unique_ptr<QPainterCanvas> canvas_;
};

TEST_F(PixelCanvas, FillRectCoversTheBoxLessItsLastRowAndColumn) {
  canvas_->SetBrushColor(colors::kBlue);
  // The box {2,1,6,4} fills columns 2..5 and rows 1..3; the map starts one column and one row
  // earlier, so white surrounds the blue.
  canvas_->FillRect({2, 1, 6, 4});
  EXPECT_EQ(Map(colors::kBlue, 1, 0, 6, 4),
            (std::vector<std::string>{"......", ".####.", ".####.", ".####.", "......"}));
}

TEST_F(PixelCanvas, RectangleOutlineOnTheRasterRule) {
  canvas_->SetPenColor(colors::kBlack);
  canvas_->SetBrushColor(colors::kRed);
  // The outline covers columns 2..6 and rows 1..4; the red interior is checked separately over
  // columns 3..5 and rows 2..3.
  canvas_->Rectangle({2, 1, 7, 5});
  const auto black = Map(colors::kBlack, 1, 0, 7, 5);
  EXPECT_EQ(black, (std::vector<std::string>{".......", ".#####.", ".#???#.", ".#???#.", ".#####.",
                                             "......."}));
  EXPECT_EQ(Map(colors::kRed, 3, 2, 5, 3), (std::vector<std::string>{"###", "###"}));
}

TEST_F(PixelCanvas, LinesLeaveOutTheirEndPoint) {
  canvas_->SetPenColor(colors::kBlack);
  // From x 2 to 8 colours columns 2..7, six pixels; the vertical line from y 3 to 6 likewise stops
  // at row 5.
  canvas_->Line(2, 1, 8, 1);
  canvas_->Line(1, 3, 1, 6);
  EXPECT_EQ(Map(colors::kBlack, 0, 0, 9, 6),
            (std::vector<std::string>{"..........", "..######..", "..........", ".#........",
                                      ".#........", ".#........", ".........."}));
}

TEST_F(PixelCanvas, DottedLineSkipsEveryOtherPixel) {
  canvas_->SetPenColor(colors::kBlack);
  canvas_->SetPenStyle(PenStyle::Dot);
  canvas_->Line(0, 2, 10, 2);
  // Dots fall at 0, 2, 4, 6 and 8; column 10 is the end point and is left out.
  EXPECT_EQ(Map(colors::kBlack, 0, 2, 10, 2), std::vector<std::string>{"#.#.#.#.#.."});
}

TEST_F(PixelCanvas, EllipseStaysInsideItsBox) {
  canvas_->SetPenColor(colors::kBlack);
  canvas_->SetBrushColor(colors::kGreen);
  canvas_->Ellipse({10, 10, 20, 20});
  const QImage& image = Finish();
  int left = 40, right = -1, top = 30, bottom = -1;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (image.pixel(x, y) == kWhitePixel) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  EXPECT_EQ(left, 10);
  EXPECT_EQ(right, 19);
  EXPECT_EQ(top, 10);
  EXPECT_EQ(bottom, 19);
  // The centre carries the brush, so colors::kGreen has to come out as qRgb(0, 128, 0).
  EXPECT_EQ(image.pixel(15, 15), qRgb(0, 128, 0));
}

TEST_F(PixelCanvas, ClipCutsLinesAndEllipses) {
  // Only columns 10..29 and rows 10..19 may receive ink; clearing the clip afterwards must not
  // bring back what was cut.
  canvas_->SetClipRect(Rect{10, 10, 30, 20});
  canvas_->SetPenColor(colors::kBlack);
  canvas_->SetBrushColor(colors::kBlack);
  const Point zigzag[] = {{2, 2}, {20, 15}, {38, 2}};
  canvas_->Polyline(zigzag);
  canvas_->Line(0, 25, 39, 12);
  canvas_->Ellipse({26, 16, 34, 24});  // across the corner
  canvas_->SetClipRect(std::nullopt);
  const QImage& image = Finish();
  int inside = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (image.pixel(x, y) == kWhitePixel) continue;
      EXPECT_TRUE(x >= 10 && x < 30 && y >= 10 && y < 20) << x << "," << y;
      ++inside;
    }
  }
  EXPECT_GT(inside, 20);  // the parts inside are drawn
}

TEST_F(PixelCanvas, StretchDrawScalesPixelByPixel) {
  auto small = canvas_->CreateImage(2, 1);
  small->ImageCanvas().SetBrushColor(colors::kRed);
  // The 2×1 image gets its right pixel red; stretched to 10×5, each source pixel covers five
  // columns, so columns 5..9 turn red in rows 0..4 and row 5 stays white.
  small->ImageCanvas().FillRect({1, 0, 2, 1});
  canvas_->StretchDraw({0, 0, 10, 5}, *small);
  EXPECT_EQ(Map(colors::kRed, 0, 0, 10, 0), std::vector<std::string>{".....#####."});
  EXPECT_EQ(Map(colors::kRed, 0, 4, 10, 5),
            (std::vector<std::string>{".....#####.", "..........."}));
}

// Bounding box of the pixels that are not white.
QRect InkBox(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // QRect's |= takes the union, so the box grows to take in every non-white pixel; it stays
      // empty if nothing was drawn.
      if (image.pixel(x, y) != kWhitePixel) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

TEST(QPainterCanvasText, PlacementAndMeasure) {
  QImage image(300, 60, QImage::Format_RGB32);
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  const auto draw = [&image](const std::function<void(Canvas&)>& paint) {
    image.fill(Qt::white);
    QPainter painter(&image);
    QPainterCanvas canvas(painter, image.width(), image.height());
    canvas.SetFontName("Courier New");
    canvas.SetFontSize(8);
    // A white brush keeps any text background from adding ink, so the box holds only the glyphs.
    canvas.SetBrushColor(colors::kWhite);
    paint(canvas);
    painter.end();
    return InkBox(image);
  };
  int width = 0;
  const QRect out = draw([&width](Canvas& canvas) {
    canvas.TextOut(20, 10, "ABC");
    width = canvas.TextWidth("ABC");
  });
  EXPECT_GE(out.left(), 20);
  EXPECT_LE(out.left(), 22);
  EXPECT_GE(out.top(), 10);
  EXPECT_LE(out.top(), 14);
  EXPECT_LE(out.right(), 20 + width);
  // 8 points at 96 dpi: a monospaced cell of 0.6 em is about 6.4 pixels.
  EXPECT_NEAR(width, 3 * 6.4, 2);

  const QRect right = draw([](Canvas& canvas) {
    // Right-aligned in a box spanning x 0..99, the ink must end within four pixels of the right
    // edge and be centred near y 30.
    canvas.TextRect({0, 20, 100, 40}, "IC", TextAlign::Right);
  });
  EXPECT_LE(right.right(), 99);
  EXPECT_GE(right.right(), 95);
  EXPECT_NEAR(right.center().y(), 30, 3);

  const QRect centred = draw([](Canvas& canvas) {
    canvas.TextRect({0, 0, 100, 20}, "1000", TextAlign::Center);
  });
  EXPECT_NEAR(centred.center().x(), 50, 3);
}

TEST(QPainterCanvasText, FontsResolveToTheLiberationFaces) {
  const struct {
    const char* name;
    const char* family;
  } cases[] = {{"Courier New", "Liberation Mono"},
               {"Arial", "Liberation Sans"},
               {"Times New Roman", "Liberation Serif"}};
  for (const auto& c : cases) {
    // Depends on the Liberation fonts being installed; QFontInfo reports the face actually chosen,
    // not the one requested.
    const QFontInfo info(QFont(ResolveFontFamily(c.name)));
    EXPECT_EQ(info.family().toStdString(), c.family);
  }
}

// Without its metric-compatible face a fixed-pitch font still falls back on
// a fixed-pitch face, so that the report's tables keep their columns.
TEST(QPainterCanvasText, MissingFacesFallBackByKind) {
  FontState courier;
  courier.Name = "Courier New";
  FontState missingFixed;
  missingFixed.Name = "No Such Face Anywhere";
  missingFixed.Pitch = FontPitch::Fixed;
  // A known fixed-pitch name and an unknown name marked fixed-pitch must both end up monospace.
  for (const FontState& state : {courier, missingFixed}) {
    const QFont font = CanvasFont(state);
    EXPECT_EQ(font.styleHint(), QFont::Monospace);
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
  }
  FontState times;
  times.Name = "Times New Roman";
  EXPECT_EQ(CanvasFont(times).styleHint(), QFont::Serif);
}

TEST(QPainterCanvasText, PointSizesFollowTheDeviceResolution) {
  QImage screen(10, 10, QImage::Format_RGB32);
  screen.setDotsPerMeterX(3780);
  screen.setDotsPerMeterY(3780);
  QImage page(10, 10, QImage::Format_RGB32);
  page.setDotsPerMeterX(23622);  // 600 dpi
  page.setDotsPerMeterY(23622);
  const auto height = [](QImage& image) {
    QPainter painter(&image);
    QPainterCanvas canvas(painter, 10, 10);
    canvas.SetFontName("Arial");
    canvas.SetFontSize(12);
    return canvas.TextHeight("X");
  };
  const int onScreen = height(screen);
  const int onPage = height(page);
  // At 12 points the height should scale with resolution, by about 600/96 = 6.25; the 0.5 margin
  // allows for rounding in font metrics.
  EXPECT_NEAR(onPage / static_cast<double>(onScreen), 600.0 / 96.0, 0.5);
}

}  // namespace
}  // namespace milvastrin
