#pragma once
// What the four-parameter fit on the dose adds to a compound's result.

#include <array>
#include <cstdint>
#include <optional>

#include "model/extended.h"

namespace milvastrin {

enum class IC50Beyond : int32_t { None = 0, Highest = 1, Lowest = 2 };

// Values at which bottom, top, EC50 and slope are held (--fix), by position.
using CurveParameterValues = std::array<std::optional<double>, 4>;

// How the IC50's interval was found: none, the residual bootstrap of older
// analyses, or exp(ln IC50 ± t · SE(ln IC50)) with the delta method's SE.
enum class CIMethod : int32_t { None = 0, Bootstrap = 1, WaldLogT = 2 };

// The method's name in results (ci_method); null for None.
inline const char* CIMethodName(CIMethod method) {
  switch (method) {
    case CIMethod::Bootstrap:
      return "bootstrap";
    case CIMethod::WaldLogT:
      return "wald-log-t";
    case CIMethod::None:
      break;
  }
  return nullptr;
}

struct Hill4Result {
  bool Fitted = false;
  Extended RSS = 0;
  Extended Sigma = 0;  // residual standard error
  int32_t Df = 0;
  // Standard errors of bottom, top, EC50 and slope, when they could be
  // computed; a held parameter's is 0 and not written.
  std::optional<std::array<Extended, 4>> SE;
  std::array<bool, 4> Held{};
  // The fitted curve does not cross the level within the tested doses widened ten-fold.
  IC50Beyond Beyond = IC50Beyond::None;
  // The slope ended on its upper bound: the IC50 lies between these tested doses.
  std::optional<std::array<Extended, 2>> Between;
  CIMethod Interval = CIMethod::None;
  // Refits of the bootstrap that found no IC50, when the bootstrap ran.
  std::optional<int32_t> FailedRefits;
};

}  // namespace milvastrin
