#include "numeric/linear_fit.h"

#include <cmath>
#include <utility>

#include "numeric/float_trap.h"

namespace milvastrin {

namespace {

constexpr int32_t ErrSingular = -2;
constexpr int32_t ErrDimension = -3;

void SwapRows(TMatrix& A, int32_t r1, int32_t r2, int32_t Lb, int32_t Ub2) {
  for (int32_t j = Lb; j <= Ub2; ++j) std::swap(A[r1][j], A[r2][j]);
}

void SwapColumns(TMatrix& A, int32_t c1, int32_t c2, int32_t Lb, int32_t Ub1) {
  for (int32_t i = Lb; i <= Ub1; ++i) std::swap(A[i][c1], A[i][c2]);
}

}  // namespace

// Gauss-Jordan elimination with complete pivoting, the inverse built in place
// of A (each pivot column becomes the unit column it is replaced by), as in
// W. H. Press et al., Numerical Recipes, 2nd ed. (1992), §2.1. The
// determinant is the product of the pivots, negated for each interchange.
void InvertGaussJordan(int32_t Lb, int32_t Ub1, int32_t Ub2, TMatrix& A, double& Det) {
  if (Ub1 > Ub2) {
    SetNumError(ErrDimension);
    return;
  }
  TIntVector pivotRow, pivotColumn;
  TVector column;
  AllocIntVector(pivotRow, Ub1);
  AllocIntVector(pivotColumn, Ub1);
  AllocVector(column, Ub1);
  Det = 1;

  for (int32_t K = Lb; K <= Ub1; ++K) {
    double pivot = A[K][K];
    int32_t pRow = K, pCol = K;
    for (int32_t I = K; I <= Ub1; ++I)
      for (int32_t J = K; J <= Ub1; ++J)
        if (std::fabs(A[I][J]) > std::fabs(pivot)) {
          pivot = A[I][J];
          pRow = I;
          pCol = J;
        }
    pivotRow[K] = pRow;
    pivotColumn[K] = pCol;

    Det *= pivot;
    if (pRow != K) Det = -Det;
    if (pCol != K) Det = -Det;

    if (std::fabs(pivot) < MachineEpsilon) {
      SetNumError(ErrSingular);
      return;
    }

    if (pRow != K) SwapRows(A, K, pRow, Lb, Ub2);
    if (pCol != K) SwapColumns(A, K, pCol, Lb, Ub1);

    for (int32_t I = Lb; I <= Ub1; ++I) {
      if (I == K) {
        column[I] = 0;
        A[I][K] = 1;
      } else {
        column[I] = A[I][K];
        A[I][K] = 0;
      }
    }

    const double reciprocal = 1 / pivot;
    for (int32_t J = Lb; J <= Ub2; ++J) A[K][J] *= reciprocal;

    for (int32_t I = Lb; I <= Ub1; ++I) {
      if (I == K) continue;
      const double T = column[I];
      for (int32_t J = Lb; J <= Ub2; ++J) A[I][J] -= T * A[K][J];
    }
  }

  // A row interchange of the matrix is a column interchange of its inverse and
  // vice versa, so the records are replayed crosswise in reverse order.
  for (int32_t I = Ub1; I >= Lb; --I)
    if (pivotColumn[I] != I) SwapRows(A, I, pivotColumn[I], Lb, Ub2);
  for (int32_t J = Ub1; J >= Lb; --J)
    if (pivotRow[J] != J) SwapColumns(A, J, pivotRow[J], Lb, Ub1);

  SetNumError(NumOk);
}

// The normal equations solved in closed form: with D = N Sxx - Sx^2,
// (X'X)^-1 = [Sxx, -Sx; -Sx, N] / D and B = (X'X)^-1 (Sy, Sxy)', e.g.
// Numerical Recipes §15.2 (the plain sums, not its centred variant).
void FitStraightLine(int32_t Lb, int32_t Ub, const TVector& X, const TVector& Y, TVector& B,
                     TMatrix& V) {
  const int32_t N = Ub - Lb + 1;
  double Sx = 0, Sy = 0, Sxx = 0, Sxy = 0;
  for (int32_t i = Lb; i <= Ub; ++i) {
    Sx += X[i];
    Sy += Y[i];
    Sxx += X[i] * X[i];
    Sxy += X[i] * Y[i];
  }
  const double D = N * Sxx - Sx * Sx;
  if (!(D > 0)) {
    SetNumError(ErrSingular);
    return;
  }
  SetNumError(NumOk);
  V[0][0] = Sxx / D;
  V[0][1] = -Sx / D;
  V[1][0] = V[0][1];
  V[1][1] = N / D;
  B[0] = V[0][0] * Sy + V[0][1] * Sxy;
  B[1] = V[1][0] * Sy + V[1][1] * Sxy;
}

// The same with every sum weighted by 1/S[i]^2: V is then the covariance
// of B itself (Numerical Recipes §15.2).
void FitStraightLineWeighted(int32_t Lb, int32_t Ub, const TVector& X, const TVector& Y,
                             const TVector& S, TVector& B, TMatrix& V) {
  double Sw = 0, Swx = 0, Swy = 0, Swxx = 0, Swxy = 0;
  for (int32_t i = Lb; i <= Ub; ++i) {
    if (!(S[i] > 0)) {
      SetNumError(ErrSingular);
      return;
    }
    const double w = 1 / (S[i] * S[i]);
    Sw += w;
    Swx += w * X[i];
    Swy += w * Y[i];
    Swxx += w * (X[i] * X[i]);
    Swxy += w * X[i] * Y[i];
  }
  const double D = Swxx * Sw - Swx * Swx;
  if (!(D > 0)) {
    SetNumError(ErrSingular);
    return;
  }
  SetNumError(NumOk);
  V[0][0] = Swxx / D;
  V[0][1] = -Swx / D;
  V[1][0] = V[0][1];
  V[1][1] = Sw / D;
  B[0] = V[0][0] * Swy + V[0][1] * Swxy;
  B[1] = V[1][0] * Swy + V[1][1] * Swxy;
}

// The regression analysis of variance (e.g. N. R. Draper and H. Smith,
// Applied Regression Analysis): R^2 = 1 - SSE/SST, adjusted
// R^2 = 1 - (1 - R^2)(N - 1)/(N - P), s^2 = SSE/(N - P) and
// F = (SSR/(P - 1))/s^2 with SSR taken about the mean of Y; s^2 V is the
// (asymptotic, for a nonlinear model) covariance of the parameters.
void ComputeFitQuality(int32_t Lb, int32_t Ub, int32_t FirstPar, const TVector& Y,
                       const TVector& Ycalc, TMatrix& V, int32_t LastPar, TFitQuality& Q) {
  const int32_t N = Ub - Lb + 1;
  const int32_t P = LastPar - FirstPar + 1;
  if (N <= P) {
    SetNumError(ErrSingular);
    return;
  }
  SetNumError(NumOk);
  const double Ymean = MeanOf(Lb, Ub, Y);

  double SST = 0, SSR = 0, SSE = 0;
  for (int32_t i = Lb; i <= Ub; ++i) {
    const double dy = Y[i] - Ymean;
    const double dc = Ycalc[i] - Ymean;
    const double r = Y[i] - Ycalc[i];
    SST += dy * dy;
    SSR += dc * dc;
    SSE += r * r;
  }

  // A trap below leaves Q as it was.
  TFitQuality q;
  q.DfModel = P - 1;
  q.DfResidual = N - P;
  q.R2 = 1 - TrappedDivide(SSE, SST);
  q.AdjustedR2 = 1 - (1 - q.R2) * (N - 1) / q.DfResidual;
  q.ResidualVariance = SSE / q.DfResidual;
  if (q.ResidualVariance == 0)
    q.FRatio = LargestFloat;
  else
    q.FRatio =
        TrappedDivide(TrappedDivide(SSR, static_cast<double>(q.DfModel)), q.ResidualVariance);
  Q = q;

  for (int32_t I = FirstPar; I <= LastPar; ++I)
    for (int32_t J = I; J <= LastPar; ++J) V[I][J] = Q.ResidualVariance * V[I][J];
  for (int32_t I = FirstPar + 1; I <= LastPar; ++I)
    for (int32_t J = FirstPar; J <= I - 1; ++J) V[I][J] = V[J][I];
}

double MeanOf(int32_t Lb, int32_t Ub, const TVector& X) {
  double sum = 0;
  for (int32_t i = Lb; i <= Ub; ++i) sum += X[i];
  return TrappedDivide(sum, static_cast<double>(Ub - Lb + 1));
}

}  // namespace milvastrin
