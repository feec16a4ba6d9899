#pragma once
// The state one loaded plate and one calculation share: plate, compound rows,
// options and results. Plain records; rows, columns, doses and points are
// numbered from 1 in the user's terms and stored 0-based here (row r, column c
// of the plate is Wells[r - 1][c - 1]; dose d is Doses[d - 1]; point p is
// Points[p - 1]; curve sample k is CurveX[k - 1]).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/extended.h"
#include "model/hill4_result.h"

namespace milvastrin {

// The fixed design: a 96-well plate, three wells per dose, four doses a row.
inline constexpr int kPlateRows = 8;
inline constexpr int kPlateColumns = 12;
inline constexpr int kDosesPerRow = 4;
inline constexpr int kPointsPerRow = 12;
inline constexpr int kWellsPerTriplet = 3;
// The largest plate a plate map can describe: 1536 wells, rows A..Z then
// AA..AF.
inline constexpr int kMaxPlateRows = 32;
inline constexpr int kMaxPlateColumns = 48;
inline constexpr int kCurvePoints = 201;
inline constexpr const char* kVersionText = "1.2.0";

struct Well {
  Extended Absorbance = 0;
  bool Outlier = false;
  bool Discarded = false;
  bool ChangedManually = false;
  Extended AbsorbanceBeforeEdit = 0;
};

// A well by its plate position, 1-based ("B3" is row 2, column 3).
struct WellPosition {
  int Row = 0;
  int Column = 0;
  bool operator==(const WellPosition&) const = default;
};

// Room for the largest plate; Rows × Columns of it are in use (8 × 12 unless a
// plate map asks for 16 × 24 or 32 × 48).
struct Plate {
  std::array<std::array<Well, kMaxPlateColumns>, kMaxPlateRows> Wells{};
  std::array<std::string, kMaxPlateRows> RowLetters{
      "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K",  "L",  "M",  "N",  "O",  "P",
      "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "AA", "AB", "AC", "AD", "AE", "AF"};
  std::string LoadedFileName;
  int Rows = kPlateRows;
  int Columns = kPlateColumns;

  // 1-based access in the plate's own numbering.
  Well& At(int row, int column) { return Wells[row - 1][column - 1]; }
  const Well& At(int row, int column) const { return Wells[row - 1][column - 1]; }
};

struct ControlStats {
  Extended CellsMean = 0;
  Extended CellsSD = 0;
  Extended MediumMean = 0;
  Extended MediumSD = 0;
};

struct CompoundRow {
  bool Enabled = false;
  std::string Name;
  std::string Doses;  // a dose sequence text such as "1000; 100; 10; 1"
};

// The wells of one dose of one compound: three in the fixed design, 1 to 8 on
// a plate map.
struct Triplet {
  Extended Mean = 0;
  Extended SD = 0;
  Extended Inhibition = 0;
  std::vector<Extended> WellInhibition = std::vector<Extended>(kWellsPerTriplet);
  Extended Concentration = 0;
};

struct ResponsePoint {
  Extended Inhibition = 0;
  Extended Concentration = 0;
  // Before the clamp to 0..100, what the four-parameter fit uses; the
  // clamped value when not given.
  std::optional<Extended> Unclamped;
};

enum class CalcMethod : int32_t { TwoPoint = 1, LinearRegression = 2, NonlinearRegression = 3 };
enum class ResponseScale : int32_t { Linear = 1, Probit = 2, Logit = 3, Log10 = 4 };
enum class DoseScale : int32_t { Linear = 1, Log10 = 2, Log5 = 3, Log2 = 4 };
// The Hill curve of the nonlinear regression: without a bottom (held at 0) or
// with the bottom fitted too.
enum class CurveModel : int32_t { Hill3 = 3, Hill4 = 4 };

// Doses highest first (as given, in the fixed design); the points are the
// wells of dose 1, then of dose 2 and so on, so that in the fixed design point
// p is the well in column p.
struct CompoundResult {
  std::vector<Triplet> Doses = std::vector<Triplet>(kDosesPerRow);
  std::vector<ResponsePoint> Points = std::vector<ResponsePoint>(kPointsPerRow);
  std::vector<bool> PointUsed = std::vector<bool>(kPointsPerRow);
  std::string Name;
  Extended Imax = 0;
  Extended Bottom = 0;  // nonlinear regression: the fitted bottom (0 without one)
  Extended IC50 = 0;    // 0 means unavailable
  Extended ResponseLevel = 0;
  Extended CILow = 0;
  Extended CIHigh = 0;
  int32_t ICType = 0;  // 0 absolute, 1 relative
  Extended TargetY = 0;
  Extended X50 = 0;
  Extended CILowX = 0;
  Extended CIHighX = 0;
  std::array<Extended, kCurvePoints> CurveX{};
  std::array<Extended, kCurvePoints> CurveY{};
  bool CurveFitted = false;  // CurveX and CurveY hold a fitted Hill curve
  // The fitted Hill curve's parameters (bottom, top, X50, slope) on the dose
  // scale shifted by CurveShift, when CurveFitted; a four-parameter fit's
  // (Hill4.Fitted) are on the dose itself.
  std::array<Extended, 4> CurveParams{};
  Extended CurveShift = 0;
  Extended Intercept = 0;
  Extended Slope = 0;
  Extended FitR2 = 0;
  int32_t MethodUsed = 0;  // a CalcMethod value, 0 before any estimate
  Hill4Result Hill4;       // the four-parameter fit's extras
};

enum class AssessmentColor { Yellow, Fuchsia };

struct CalcSettings {
  int32_t ControlRow = 0;  // 0 none, else 1..8
  std::array<CompoundRow, kPlateRows> CompoundRows{};
  CalcMethod Method = CalcMethod::NonlinearRegression;
  ResponseScale YScale = ResponseScale::Linear;
  DoseScale XScale = DoseScale::Log10;
  CurveModel Model = CurveModel::Hill3;
  // hill4: parameters held at a value (--fix).
  CurveParameterValues Hill4Held{};
  int32_t ICType = 0;
  int32_t UpperPercent = 52;
  int32_t LowerPercent = 48;
  int32_t OutlierSDs = 2;
  bool DiscardOutliers = false;
  std::string Units = "ug/ml";
  int32_t IC50Digits = 2;
  AssessmentColor AbsorbanceColor = AssessmentColor::Yellow;
  bool PrintAbsorbanceColors = false;
  bool ShowIndividualValues = true;
  bool QuickAbsorbanceColors = false;
};

// Free texts printed on the report only.
struct TestInfo {
  std::string TestName;
  std::string CellLine;
  std::string Researcher;
  std::string CellConcentration;
  std::string WaveLength;
  std::string TestDate;
  std::string Comments;
};

// Item texts of the option lists; an option's value is its position (from 1).
inline constexpr std::array<const char*, 3> kMethodTexts{"Simple (two points)", "Linear regression",
                                                         "Nonlinear regression"};
inline constexpr std::array<const char*, 4> kResponseScaleTexts{"Linear", "Probit", "Logit",
                                                                "Logarithmic (10)"};
inline constexpr std::array<const char*, 4> kDoseScaleTexts{"Linear", "Logarithmic (10)",
                                                            "Logarithmic (5)", "Logarithmic (2)"};
inline constexpr std::array<const char*, 8> kUnitTexts{"mg/ml", "ug/ml", "ng/ml", "pg/ml",
                                                       "mM",    "uM",    "nM",    "pM"};

}  // namespace milvastrin
