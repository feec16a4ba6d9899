#pragma once
// Gauss-Jordan inversion, straight-line least squares and fit statistics.

#include <cstdint>

#include "numeric/num_types.h"

namespace milvastrin {

struct TFitQuality {
  double ResidualVariance = 0;
  double R2 = 0;
  double AdjustedR2 = 0;
  double FRatio = 0;
  int32_t DfModel = 0;
  int32_t DfResidual = 0;
};

// Inverts A[Lb..Ub1][Lb..Ub1] in place (full pivoting); columns Ub1+1..Ub2 are
// right-hand sides. Error code 0, -2 (singular) or -3 (Ub1 > Ub2).
void InvertGaussJordan(int32_t Lb, int32_t Ub1, int32_t Ub2, TMatrix& A, double& Det);

// y = B[0] + B[1]·x over Lb..Ub; V receives (X'X)^-1. Error code 0 or -2.
void FitStraightLine(int32_t Lb, int32_t Ub, const TVector& X, const TVector& Y, TVector& B,
                     TMatrix& V);

// The same with weights 1/S[i]^2. Error code 0 or -2.
void FitStraightLineWeighted(int32_t Lb, int32_t Ub, const TVector& X, const TVector& Y,
                             const TVector& S, TVector& B, TMatrix& V);

// Statistics of a fit with parameters FirstPar..LastPar; scales V into the
// covariance matrix. Error code 0 or -2. SST = 0 raises the division trap.
void ComputeFitQuality(int32_t Lb, int32_t Ub, int32_t FirstPar, const TVector& Y,
                       const TVector& Ycalc, TMatrix& V, int32_t LastPar, TFitQuality& Q);

double MeanOf(int32_t Lb, int32_t Ub, const TVector& X);

}  // namespace milvastrin
