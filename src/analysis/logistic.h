#pragma once
// The logistic step of the four-parameter curve, shared by the single and the
// joint fits so both evaluate the curve alike.

#include <cmath>

namespace milvastrin {

// 1 / (1 + e^w) and its derivative by w, without overflow.
inline void Logistic(double w, double& g, double& dg) {
  if (w > 0) {
    const double e = std::exp(-w);
    g = e / (1 + e);
  } else {
    g = 1 / (1 + std::exp(w));
  }
  dg = -g * (1 - g);
}

}  // namespace milvastrin
