#pragma once
// The Hill dose-response model: B[0] bottom, B[1] top, B[2] half-effect dose,
// B[3] slope exponent; without bottom B[0] is neither fitted nor used.

#include <cstdint>

#include "numeric/num_types.h"

namespace milvastrin {

inline constexpr int32_t HillLastPar = 3;

void FitHill(int32_t Lb, int32_t Ub, bool WithBottom, const TVector& X, const TVector& Y,
             int32_t MaxIter, double Tol, TVector& B, TMatrix& V);
double HillModelValue(double x, const TVector& B);
void HillModelGradient(double x, double y, const TVector& B, TVector& D);
void HillStartValues(int32_t Lb, int32_t Ub, const TVector& X, const TVector& Y, TVector& B);
int32_t HillFirstPar();

}  // namespace milvastrin
